/*
 * Shows report rows in a table view whose model keeps the titles and the results in one vector,
 * titles at row 0. cutBackToTitles resets the model to that single row, appendRows then adds
 * batches beneath it, and followLastRow moves the current cell to the end. Callers count rows the
 * same way, so rowCount includes the title row and cell(column, 0) reads a title.
 */
#include "reports/report_grid.h"

#include "ui/fit_text_delegate.h"
#include "ui/fonts.h"
#include "ui/grid_line_sizer.h"

#include <QHeaderView>

#include <algorithm>

class ReportGrid::Model : public QAbstractTableModel {
 public:
  explicit Model(int columns, QObject *parent) : QAbstractTableModel(parent), columns_(columns) {
    // A blank row stands in for the titles until cutBack supplies them, so row 0 exists from the
    // start.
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
    // value() gives an empty string when a row has fewer fields than the grid has columns.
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
    // An empty batch must stop here: its last row would come before its first, which
    // beginInsertRows does not accept. With one row present and three new ones the range is 1 to
    // 3.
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
  // Widths can be set only now, because the header has no sections until the model is attached.
  for (int c = 0; c < columnWidths.size(); ++c) setColumnWidth(c, columnWidths[c]);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  // There is no header to drag: the lines between cells size columns and rows.
  new GridLineSizer(this);
}

void ReportGrid::cutBackToTitles(const QStringList &titles) {
  model_->cutBack(titles);
  // The reset dropped the current cell, so it is put back on the first title.
  setCurrentIndex(model_->index(0, 0));
}

void ReportGrid::appendRows(std::vector<QStringList> rows) {
  model_->append(std::move(rows));
}

void ReportGrid::followLastRow() {
  // The column is -1 when no cell is current; column 0 is used then.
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
