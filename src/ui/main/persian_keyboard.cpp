/*
 * Builds the on-screen keyboard from one static table of keys. The constructor turns each entry
 * into a push button, and a click on it emits letterClicked with that button's letter; the widget
 * itself keeps no typing state and writes to no text.
 */
#include "ui/main/persian_keyboard.h"

#include "ui/fonts.h"

#include <QPushButton>

// Entries give name, letter, x, y and width; the height is kKeyHeight for all. The panel must
// enclose them: the last top key ends at 362 + 27 = 389 of 393, the bottom row at 69 + 30 = 99 of
// 107.
const std::vector<PersianKeyboard::Key> &PersianKeyboard::Keys() {
  // Top row, middle row, bottom row; x and width in pixels from the left.
  static const std::vector<Key> keys = {
      {"Button22", 0x0636, 3, 8, 31},    {"Button23", 0x0635, 33, 8, 31},
      {"Button24", 0x062B, 63, 8, 31},   {"Button25", 0x0642, 93, 8, 30},
      {"Button26", 0x0641, 123, 8, 30},  {"Button27", 0x063A, 154, 8, 30},
      {"Button28", 0x0639, 184, 8, 30},  {"Button29", 0x0647, 214, 8, 30},
      {"Button30", 0x062E, 244, 8, 30},  {"Button31", 0x062D, 274, 8, 29},
      {"Button32", 0x062C, 303, 8, 29},  {"Button43", 0x0686, 332, 8, 29},
      {"Button72", 0x067E, 362, 8, 27},

      {"Button11", 0x0634, 18, 38, 30},  {"Button12", 0x0633, 48, 38, 30},
      {"Button13", 0x06CC, 78, 38, 30},  {"Button14", 0x0628, 108, 38, 30},
      {"Button15", 0x0644, 138, 38, 30}, {"Button16", 0x0627, 169, 38, 30},
      {"Button17", 0x062A, 199, 38, 30}, {"Button18", 0x0646, 229, 38, 30},
      {"Button19", 0x0645, 259, 38, 30}, {"Button20", 0x06A9, 289, 38, 30},
      {"Button21", 0x06AF, 318, 38, 30},

      {"Button33", 0x0638, 0, 69, 30},   {"Button34", 0x0637, 30, 69, 30},
      {"Button68", 0x0698, 62, 69, 30},  {"Button35", 0x0632, 93, 69, 30},
      {"Button36", 0x0631, 123, 69, 30}, {"Button37", 0x0630, 153, 69, 30},
      {"Button38", 0x062F, 184, 69, 30}, {"Button39", 0x0626, 214, 69, 30},
      {"Button40", 0x0648, 244, 69, 30},
  };
  return keys;
}

PersianKeyboard::PersianKeyboard(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pl_key"));
  // Absolute positions from the left: the keys must not be mirrored.
  setLayoutDirection(Qt::LeftToRight);
  setFixedSize(kWidth, kHeight);
  // A child widget paints no background by default, so what lies behind would show between the
  // keys.
  setAutoFillBackground(true);
  for (const Key &k : Keys()) {
    const QString letter(QChar(k.letter));
    auto *button = new QPushButton(letter, this);
    button->setObjectName(QString::fromLatin1(k.name));
    // Enter belongs to the text the letters go to, never to a key.
    button->setAutoDefault(false);
    button->setFont(UiFont(15));
    button->setGeometry(k.x, k.y, k.width, kKeyHeight);
    // The letter is captured by value because the loop variable is gone by the time a click
    // arrives.
    connect(button, &QPushButton::clicked, this, [this, letter] { emit letterClicked(letter); });
  }
}

QPushButton *PersianKeyboard::key(const QString &objectName) const {
  // The name must match exactly, including case; only the panel's own children are searched.
  return findChild<QPushButton *>(objectName, Qt::FindDirectChildrenOnly);
}
