#pragma once

#include <QStyledItemDelegate>

class QLabel;

// Draws a cell's text a little smaller when it does not fit the column, so
// that a long amount or heading still shows whole in the fixed column widths
// (the fallback faces for Tahoma run wider). Only below the smallest size it
// tries is the text shortened: a number then shows only the mark "…", since
// any part of its digits would read as another number; other text is cut
// with the mark. Either way the whole text shows in the cell's tooltip.
class FitTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr int kSmallestPixelSize = 10;
  // What a number too wide for its cell shows instead of its digits.
  static QString NumberTooWideMark();
  // Digits with the signs and separators of amounts, and nothing else.
  static bool IsNumberText(const QString &text);

  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

 private:
  // The smaller font, or the mark, for text too wide for its cell.
  static void fitText(QStyleOptionViewItem *option);
  // Whether the cell cannot show its whole text even at the smallest size.
  static bool TooWide(const QStyleOptionViewItem &option, const QString &text);
};

// The same for a label of fixed width that shows a number: drawn from
// pixelSize down to the smallest size until it fits; where even that does
// not, the label shows the mark and its tooltip the whole number.
void ShowFittedNumber(QLabel *label, const QString &text, int pixelSize);
