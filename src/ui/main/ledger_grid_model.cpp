/*
 * Presents the ledger table to a Qt view by reading cell text on demand, keeping only the row
 * count and header state the view was last told of. Edits go from setData into the table, while
 * table changes arrive as listener calls and leave as Qt's change signals. Row changes are
 * bracketed by applying_, and tableChangeApplied follows once it has dropped again. A single-row
 * change that does not fit the remembered shape falls back to reset, which rereads the table.
 */
#include "ui/main/ledger_grid_model.h"

#include "text/amount_text.h"
#include "ui/fonts.h"

LedgerGridModel::LedgerGridModel(LedgerTable &table, QObject *parent)
    : QAbstractTableModel(parent), table_(table) {
  // offset() reads fixed_, so it must be set before rows_. Five table rows with a fixed header
  // give four model rows.
  fixed_ = table_.headerFixed();
  rows_ = table_.rowCount() - offset();
  table_.addListener(this);
}

LedgerGridModel::~LedgerGridModel() {
  // The table must outlive the model, because it is still called here.
  table_.removeListener(this);
}

// Checks against rows_, not the table's own count, so the answer fits what the view knows during a
// change. A fixed header row gives -1.
int LedgerGridModel::modelRow(int tableRow) const {
  const int r = tableRow - offset();
  return (r >= 0 && r < rows_) ? r : -1;
}

QModelIndex LedgerGridModel::indexOfCell(int column, int tableRow) const {
  const int r = modelRow(tableRow);
  if (r < 0 || column < 0 || column >= LedgerTable::kColumns) return {};
  return index(r, column);
}

int LedgerGridModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rows_;
}

int LedgerGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : LedgerTable::kColumns;
}

void LedgerGridModel::setConcealed(bool concealed) {
  if (concealed_ == concealed) return;
  concealed_ = concealed;
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, LedgerTable::kColumns - 1));
  emit headerDataChanged(Qt::Horizontal, 0, LedgerTable::kColumns - 1);
}

QVariant LedgerGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (concealed_) return QString();
      if (index.column() == LedgerTable::Amount)
        return ShownAmount(table_.cell(index.column(), tableRow(index.row())));
      return table_.cell(index.column(), tableRow(index.row()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignLeading | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool LedgerGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  // Only the description is written by the view's editor; the amount comes
  // through the amount buffer, heading and date through their commands.
  if (role != Qt::EditRole || !index.isValid() || index.column() != LedgerTable::Description)
    return false;
  // No dataChanged is emitted here; cellChanged does that when the table reports the write.
  table_.setCell(index.column(), tableRow(index.row()), value.toString());
  return true;
}

QVariant LedgerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= LedgerTable::kColumns) return {};
  if (role == Qt::DisplayRole) return fixed_ && !concealed_ ? table_.cell(section, 0) : QString();
  if (role == Qt::FontRole) return UiFont(15);
  return {};
}

Qt::ItemFlags LedgerGridModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The amount cell has an editor too, but a read-only one that shows the
  // amount buffer.
  if (index.column() == LedgerTable::Amount || index.column() == LedgerTable::Description)
    f |= Qt::ItemIsEditable;
  return f;
}

void LedgerGridModel::cellChanged(int column, int row) {
  if (fixed_ && row == 0) {
    emit headerDataChanged(Qt::Horizontal, column, column);
    return;
  }
  const QModelIndex i = indexOfCell(column, row);
  if (i.isValid()) emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

// Rows come and go at the end only. With a fixed header and four model rows, a new count of 8
// gives target 7 and inserts rows 4 to 6.
void LedgerGridModel::rowCountChanged(int, int newCount) {
  const int target = newCount - offset();
  ++applying_;
  if (target > rows_) {
    beginInsertRows({}, rows_, target - 1);
    rows_ = target;
    endInsertRows();
  } else if (target < rows_) {
    beginRemoveRows({}, target, rows_ - 1);
    rows_ = target;
    endRemoveRows();
  }
  --applying_;
  emit tableChangeApplied();
}

void LedgerGridModel::rowRemoved(int row) {
  const int r = row - offset();
  // The table has already dropped the row, so its count must be exactly one below rows_; removing
  // a fixed header gives r = -1 and also resets.
  if (r < 0 || r >= rows_ || table_.rowCount() - offset() != rows_ - 1) {
    reset();
    return;
  }
  ++applying_;
  beginRemoveRows({}, r, r);
  --rows_;
  endRemoveRows();
  --applying_;
  emit tableChangeApplied();
}

void LedgerGridModel::rowInserted(int row) {
  const int r = row - offset();
  // r may equal rows_ here, which is an insertion after the last row.
  if (r < 0 || r > rows_ || table_.rowCount() - offset() != rows_ + 1) {
    reset();
    return;
  }
  ++applying_;
  beginInsertRows({}, r, r);
  ++rows_;
  endInsertRows();
  --applying_;
  emit tableChangeApplied();
}

void LedgerGridModel::headerFixedChanged() {
  reset();
}

void LedgerGridModel::tableReset() {
  reset();
}

void LedgerGridModel::reset() {
  ++applying_;
  beginResetModel();
  fixed_ = table_.headerFixed();
  rows_ = table_.rowCount() - offset();
  endResetModel();
  // Lowered before the signals below, so their receivers no longer see the change as being
  // applied.
  --applying_;
  emit headerDataChanged(Qt::Horizontal, 0, LedgerTable::kColumns - 1);
  emit tableChangeApplied();
}
