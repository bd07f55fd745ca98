#pragma once

#include <QStyledItemDelegate>

// Draws a cell's text a little smaller when it does not fit the column, so
// that a long amount or heading still shows whole in the fixed column widths
// (the fallback faces for Tahoma run wider). Only below the smallest size it
// tries is the text cut short.
class FitTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr int kSmallestPixelSize = 10;

 protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
