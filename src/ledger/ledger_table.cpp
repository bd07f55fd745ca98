#include "ledger/ledger_table.h"

#include <algorithm>

namespace {
const QString &EmptyText() {
  static const QString empty;
  return empty;
}
}  // namespace

LedgerTable::LedgerTable() {
  rows_.resize(2);
  for (int c = 0; c < kColumns; ++c) rows_.writable(0)[size_t(c)] = HeaderText(c);
}

LedgerTable::LedgerTable(const LedgerTable &other) : rows_(other.rows_) {
  takeShape(other);
}

LedgerTable::LedgerTable(LedgerTable &&other) noexcept : rows_(std::move(other.rows_)) {
  takeShape(other);
}

LedgerTable &LedgerTable::operator=(const LedgerTable &other) {
  if (this == &other) return *this;
  rows_ = other.rows_;
  takeShape(other);
  replaced();
  return *this;
}

LedgerTable &LedgerTable::operator=(LedgerTable &&other) {
  if (this == &other) return *this;
  rows_ = std::move(other.rows_);
  takeShape(other);
  replaced();
  return *this;
}

void LedgerTable::takeShape(const LedgerTable &other) {
  rowCount_ = other.rowCount_;
  currentRow_ = other.currentRow_;
  currentColumn_ = other.currentColumn_;
  headerFixed_ = other.headerFixed_;
}

void LedgerTable::replaced() {
  if (journal_) journal_->tableReplaced();
  notify([](Listener *l) { l->tableReset(); });
}

QString LedgerTable::HeaderText(int column) {
  switch (column) {
    case Amount:
      return QStringLiteral("مبلغ");
    case Description:
      return QStringLiteral("شرح");
    case Heading:
      return QStringLiteral("سرفصل");
    case Date:
      return QStringLiteral("تاریخ");
  }
  return {};
}

int LedgerTable::ColumnWidth(int column) {
  static const int widths[kColumns] = {120, 300, 150, 150};
  return column >= 0 && column < kColumns ? widths[column] : 0;
}

const QString &LedgerTable::cell(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= int(rows_.size())) return EmptyText();
  return rows_[size_t(row)][size_t(column)];
}

void LedgerTable::setCell(int column, int row, const QString &text) {
  if (column < 0 || column >= kColumns || row < 0) return;
  if (row >= int(rows_.size())) {
    if (text.isEmpty()) return;  // an unwritten cell already reads as empty
    // The text may be one of this table's cells, which the growth moves.
    const QString kept = text;
    rows_.resize(size_t(row) + 1);
    write(column, row, kept);
    return;
  }
  write(column, row, text);
}

void LedgerTable::write(int column, int row, const QString &text) {
  if (rows_[size_t(row)][size_t(column)] == text) return;
  QString &target = rows_.writable(size_t(row))[size_t(column)];
  if (journal_) {
    QString before = std::move(target);
    target = text;
    journal_->cellWritten(column, row, std::move(before), target);
  } else {
    target = text;
  }
  if (row < rowCount_) notify([&](Listener *l) { l->cellChanged(column, row); });
}

LedgerEntry LedgerTable::entry(int row) const {
  return {cell(Amount, row), cell(Description, row), cell(Heading, row), cell(Date, row)};
}

void LedgerTable::setRowCount(int count) {
  count = std::max(count, 1);
  const int old = rowCount_;
  if (count == 1 && headerFixed_) {
    headerFixed_ = false;
    notify([](Listener *l) { l->headerFixedChanged(); });
  }
  if (count != old) {
    rowCount_ = count;
    if (journal_) journal_->rowCountWritten(old, count);
    notify([&](Listener *l) { l->rowCountChanged(old, count); });
  }
  if (currentRow_ >= rowCount_) {
    const int oldRow = currentRow_;
    currentRow_ = rowCount_ - 1;
    notify([&](Listener *l) { l->currentChanged(currentColumn_, oldRow); });
  }
}

void LedgerTable::setCurrent(int column, int row) {
  column = std::clamp(column, 0, kColumns - 1);
  row = std::clamp(row, firstSelectableRow(), std::max(rowCount_ - 1, firstSelectableRow()));
  if (column == currentColumn_ && row == currentRow_) return;
  const int oldColumn = currentColumn_, oldRow = currentRow_;
  currentColumn_ = column;
  currentRow_ = row;
  notify([&](Listener *l) { l->currentChanged(oldColumn, oldRow); });
}

void LedgerTable::resetColumn(int column) {
  if (column < 0 || column >= kColumns) return;
  BulkUpdate bulk(*this);
  if (rows_.empty()) rows_.resize(1);
  for (size_t r = 1; r < rows_.size(); ++r) write(column, int(r), QString());
  write(column, 0, HeaderText(column));
}

void LedgerTable::reserve(int rows) {
  if (rows > 0) rows_.reserve(size_t(rows));
}

void LedgerTable::addListener(Listener *listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void LedgerTable::removeListener(Listener *listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <typename F>
void LedgerTable::notify(F &&f) {
  if (bulkDepth_ > 0) return;
  // A listener may remove itself while being told.
  const std::vector<Listener *> copy = listeners_;
  for (Listener *l : copy) f(l);
}

LedgerTable::BulkUpdate::BulkUpdate(LedgerTable &table) : table_(table) {
  ++table_.bulkDepth_;
}

LedgerTable::BulkUpdate::~BulkUpdate() {
  if (--table_.bulkDepth_ == 0) table_.notify([](Listener *l) { l->tableReset(); });
}
