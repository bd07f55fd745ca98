#include "ui/fit_text_delegate.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace {
// The room the style leaves for the text: the cell less its margins.
int Room(const QStyleOptionViewItem &option) {
  // May be zero or negative in a very narrow column, so callers test for a positive room before
  // fitting.
  return option.rect.width() - 8;
}

// Takes the font, now at pixels, a size smaller at a time down to the
// smallest size, until the text fits the room.
void ShrinkToFit(QFont &font, int pixels, const QString &text, int room) {
  // The caller passes the size because a font set in points reports no pixel size of its own. A
  // font already at or below the smallest size is left alone.
  while (pixels > FitTextDelegate::kSmallestPixelSize &&
         QFontMetrics(font).horizontalAdvance(text) > room)
    font.setPixelSize(--pixels);
}
}  // namespace

QString FitTextDelegate::NumberTooWideMark() {
  return QString(QChar(0x2026));
}

bool FitTextDelegate::IsNumberText(const QString &text) {
  bool digit = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669))
      digit = true;
    else if (u != ',' && u != '.' && u != '-' && u != '+' && u != 0x066B && u != 0x066C &&
             u != 0x060C)
      return false;
  }
  // Separators or signs alone, such as "-", do not count as a number.
  return digit;
}

bool FitTextDelegate::TooWide(const QStyleOptionViewItem &option, const QString &text) {
  const int room = Room(option);
  return room > 0 && !text.isEmpty() && QFontMetrics(option.font).horizontalAdvance(text) > room;
}

void FitTextDelegate::initStyleOption(QStyleOptionViewItem *option,
                                      const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  fitText(option);
  // A negative number in a right-to-left cell would show its sign at the
  // right of the digits, where it reads as a dash: a left-to-right mark
  // before it keeps the sign in front. Only what is drawn changes.
  if (option->text.startsWith(QLatin1Char('-')) && IsNumberText(option->text))
    option->text.prepend(QChar(0x200E));
}

void FitTextDelegate::fitText(QStyleOptionViewItem *option) {
  const int room = Room(*option);
  if (room <= 0 || option->text.isEmpty()) return;
  // A description far longer than its cell shows only its beginning, at the
  // smallest size and cut with the mark. Measuring and shaping it whole, at
  // every size, would cost a page of them a frame's time many times over:
  // only as many letters as could ever show are looked at.
  const qsizetype sight = room / 2 + 8;
  if (option->text.size() > sight && !IsNumberText(option->text)) {
    QFont smallest = option->font;
    smallest.setPixelSize(kSmallestPixelSize);
    const QString begin = option->text.left(sight);
    if (QFontMetrics(smallest).horizontalAdvance(begin) > room) {
      option->font = smallest;
      option->fontMetrics = QFontMetrics(smallest);
      option->text = begin;  // the style cuts it to the room, with the mark
      return;
    }
  }
  QFont font = option->font;
  if (QFontMetrics(font).horizontalAdvance(option->text) <= room) return;
  ShrinkToFit(font, QFontInfo(font).pixelSize(), option->text, room);
  option->font = font;
  option->fontMetrics = QFontMetrics(font);
  if (TooWide(*option, option->text) && IsNumberText(option->text))
    option->text = NumberTooWideMark();
}

bool FitTextDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index) {
  if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
    const QString whole = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem shown = option;
    QStyledItemDelegate::initStyleOption(&shown, index);
    fitText(&shown);
    if (!whole.isEmpty() && (shown.text != whole || TooWide(shown, whole))) {
      QToolTip::showText(event->globalPos(), whole, view->viewport(), view->visualRect(index));
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ShowFittedNumber(QLabel *label, const QString &text, int pixelSize) {
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  const int room = label->contentsRect().width() - 2;
  ShrinkToFit(font, pixelSize, text, room);
  const bool tooWide = QFontMetrics(font).horizontalAdvance(text) > room;
  label->setFont(font);
  label->setText(tooWide ? FitTextDelegate::NumberTooWideMark() : text);
  // The empty tooltip clears the one left by an earlier, wider number.
  label->setToolTip(tooWide ? text : QString());
}
