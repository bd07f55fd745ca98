#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

// The on-screen Persian keyboard (panel pl_key): 33 letter keys laid out like
// the letter rows of a Persian keyboard. Key positions count from the panel's
// left edge whatever the layout direction, as on the physical keyboard.
// The keys are ordinary push buttons: a click takes the focus, so the control
// that had it sees it leave; the letter's receiver takes the focus back.
class PersianKeyboard : public QWidget {
  Q_OBJECT
 public:
  struct Key {
    const char *name;  // object name, e.g. "Button22"
    char16_t letter;
    int x;
    int y;
    int width;
  };
  static const std::vector<Key> &Keys();
  static constexpr int kWidth = 393;
  static constexpr int kHeight = 107;
  static constexpr int kKeyHeight = 30;

  explicit PersianKeyboard(QWidget *parent = nullptr);

  // The key with this object name, or nullptr.
  QPushButton *key(const QString &objectName) const;

 signals:
  void letterClicked(const QString &letter);
};
