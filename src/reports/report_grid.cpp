#include "reports/report_grid.h"

#include "ui/fit_text_delegate.h"
#include "ui/fonts.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace {
// How far from a line the pointer may be and still take it.
constexpr int kGripMargin = 3;
}  // namespace

class ReportGrid::Model : public QAbstractTableModel {
 public:
  explicit Model(int columns, QObject *parent) : QAbstractTableModel(parent), columns_(columns) {
    rows_.emplace_back(columns);
  }
  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : columns_;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return rows_[size_t(index.row())].value(index.column());
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  void cutBack(const QStringList &titles) {
    beginResetModel();
    rows_.clear();
    rows_.push_back(titles);
    endResetModel();
  }
  void append(std::vector<QStringList> rows) {
    if (rows.empty()) return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
  }
  QString text(int column, int row) const {
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)].value(column);
  }

 private:
  int columns_;
  std::vector<QStringList> rows_;
};

ReportGrid::ReportGrid(const QList<int> &columnWidths, QWidget *parent)
    : QTableView(parent), model_(new Model(int(columnWidths.size()), this)) {
  setModel(model_);
  setItemDelegate(new FitTextDelegate(this));
  setFont(UiFont(15));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  for (int c = 0; c < columnWidths.size(); ++c) setColumnWidth(c, columnWidths[c]);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setMouseTracking(true);
}

void ReportGrid::cutBackToTitles(const QStringList &titles) {
  model_->cutBack(titles);
  setCurrentIndex(model_->index(0, 0));
}

void ReportGrid::appendRows(std::vector<QStringList> rows) {
  model_->append(std::move(rows));
}

void ReportGrid::followLastRow() {
  const int column = std::max(currentIndex().column(), 0);
  const QModelIndex last = model_->index(model_->rowCount() - 1, column);
  selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
  scrollTo(last);
}

int ReportGrid::rowCount() const {
  return model_->rowCount();
}

QString ReportGrid::cell(int column, int row) const {
  return model_->text(column, row);
}

ReportGrid::Grip ReportGrid::gripAt(const QPoint &pos) const {
  const bool rtl = isRightToLeft();
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    // A column closes on its left in a right-to-left grid.
    const int left = columnViewportPosition(c);
    const int edge = rtl ? left : left + columnWidth(c);
    if (std::abs(pos.x() - edge) <= kGripMargin) return {Sizing::Column, c};
  }
  const int row = rowAt(pos.y());
  for (int r : {row - 1, row, row + 1}) {
    if (r < 0 || r >= model_->rowCount()) continue;
    const int edge = rowViewportPosition(r) + rowHeight(r);
    if (std::abs(pos.y() - edge) <= kGripMargin) return {Sizing::Row, r};
  }
  return {};
}

void ReportGrid::mousePressEvent(QMouseEvent *event) {
  const Grip grip =
      event->button() == Qt::LeftButton ? gripAt(event->position().toPoint()) : Grip{};
  if (grip.kind == Sizing::None) {
    QTableView::mousePressEvent(event);
    return;
  }
  drag_ = grip;
  const QPoint pos = event->position().toPoint();
  dragStart_ = grip.kind == Sizing::Column ? pos.x() : pos.y();
  dragSize_ = grip.kind == Sizing::Column ? columnWidth(grip.index) : rowHeight(grip.index);
  event->accept();
}

void ReportGrid::mouseMoveEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  if (drag_.kind == Sizing::Column) {
    const int moved = pos.x() - dragStart_;
    setColumnWidth(drag_.index, std::max(1, dragSize_ + (isRightToLeft() ? -moved : moved)));
    event->accept();
    return;
  }
  if (drag_.kind == Sizing::Row) {
    setRowHeight(drag_.index, std::max(1, dragSize_ + pos.y() - dragStart_));
    event->accept();
    return;
  }
  if (event->buttons() == Qt::NoButton) {
    const Sizing kind = gripAt(pos).kind;
    if (kind == Sizing::Column)
      viewport()->setCursor(Qt::SplitHCursor);
    else if (kind == Sizing::Row)
      viewport()->setCursor(Qt::SplitVCursor);
    else
      viewport()->unsetCursor();
  }
  QTableView::mouseMoveEvent(event);
}

void ReportGrid::mouseReleaseEvent(QMouseEvent *event) {
  if (drag_.kind != Sizing::None) {
    drag_ = {};
    event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

void ReportGrid::mouseDoubleClickEvent(QMouseEvent *event) {
  // A double click on a line is two presses on it, not a click on a cell.
  if (gripAt(event->position().toPoint()).kind != Sizing::None) {
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}
