#include "ui/fit_text_delegate.h"

#include <QFontInfo>
#include <QFontMetrics>

void FitTextDelegate::initStyleOption(QStyleOptionViewItem *option,
                                      const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The room the style leaves for the text: the cell less its margins.
  const int room = option->rect.width() - 8;
  if (room <= 0 || option->text.isEmpty()) return;
  QFont font = option->font;
  int pixels = QFontInfo(font).pixelSize();
  if (QFontMetrics(font).horizontalAdvance(option->text) <= room) return;
  while (pixels > kSmallestPixelSize) {
    font.setPixelSize(--pixels);
    if (QFontMetrics(font).horizontalAdvance(option->text) <= room) break;
  }
  option->font = font;
  option->fontMetrics = QFontMetrics(font);
}
