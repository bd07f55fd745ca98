#include "ledger/ledger_table.h"

#include <algorithm>
#include <cstring>
#include <new>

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

// The bulk and tidy depths stay out, as they count the guards open on each table itself.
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
  // Checked against the stored rows, not rowCount_: a hidden row still gives its text, and a shown
  // row not yet stored reads as empty.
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
  // Comes before the cursor moves: with one row left it lands on row 0, which a fixed header rules
  // out.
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

namespace {
// Qt's texts may be moved in memory as bytes, as Qt's own containers move
// them: a deletion in a book of a million rows then moves its rows at the
// speed of memory instead of four text assignments a row.
static_assert(QTypeInfo<QString>::isRelocatable);

template <typename Row>
void RelocateRows(Row *to, const Row *from, size_t count) {
  std::memmove(static_cast<void *>(to), static_cast<const void *>(from), count * sizeof(Row));
}
}  // namespace

LedgerTable::RowStore::Block &LedgerTable::RowStore::writableBlock(size_t block) {
  // The same unsharing as a write of one of its rows.
  writable(block << kBlockBits);
  return *blocks_[block];
}

LedgerTable::Row LedgerTable::RowStore::removeAndShiftUp(size_t row, size_t end) {
  Row removed = std::move(writable(row));
  const size_t first = row >> kBlockBits, last = (end - 1) >> kBlockBits;
  for (size_t b = first; b <= last; ++b) {
    Block &block = writableBlock(b);
    const size_t lo = b == first ? (row & (kBlock - 1)) : 0;
    const size_t hi = b == last ? ((end - 1) & (kBlock - 1)) : kBlock - 1;
    // block[lo] holds nothing (moved out, or carried up into the block
    // before): the rows after it slide over it.
    block[lo].~Row();
    RelocateRows(&block[lo], &block[lo + 1], hi - lo);
    if (b < last) {
      // The next block's first row comes up into this block's last place.
      Block &next = writableBlock(b + 1);
      RelocateRows(&block[hi], &next[0], 1);
      new (&next[0]) Row();
    } else {
      new (&block[hi]) Row();
    }
  }
  return removed;
}

void LedgerTable::RowStore::shiftDownAndPut(size_t row, size_t end, Row &&cells) {
  const size_t first = row >> kBlockBits, last = end >> kBlockBits;
  for (size_t b = last + 1; b-- > first;) {
    Block &block = writableBlock(b);
    const size_t lo = b == first ? (row & (kBlock - 1)) : 0;
    const size_t hi = b == last ? (end & (kBlock - 1)) : kBlock - 1;
    // block[hi] is free: the empty row at `end`, or carried down into the
    // block after.
    if (b == last) block[hi].~Row();
    RelocateRows(&block[lo + 1], &block[lo], hi - lo);
    if (b > first) {
      Block &before = writableBlock(b - 1);
      RelocateRows(&block[0], &before[kBlock - 1], 1);
    } else {
      new (&block[lo]) Row(std::move(cells));
    }
  }
}

void LedgerTable::removeRow(int row) {
  const int count = rowCount_;
  if (row < 1 || row > count - 2 || count <= 2) return;
  if (int(rows_.size()) < count) rows_.resize(size_t(count));
  Row removed = rows_.removeAndShiftUp(size_t(row), size_t(count));
  rowCount_ = count - 1;
  if (journal_) journal_->rowRemoved(row, count, std::move(removed));
  notify([&](Listener *l) { l->rowRemoved(row); });
  if (currentRow_ >= rowCount_) {
    const int oldRow = currentRow_;
    currentRow_ = rowCount_ - 1;
    notify([&](Listener *l) { l->currentChanged(currentColumn_, oldRow); });
  }
}

void LedgerTable::insertRow(int row, const Cells &cells) {
  const int count = rowCount_;
  if (row < 1 || row > count) return;
  if (int(rows_.size()) < count + 1) rows_.resize(size_t(count) + 1);
  // The row after the last in sight is the one a removal left empty.
  rows_.shiftDownAndPut(size_t(row), size_t(count), Row(cells));
  rowCount_ = count + 1;
  if (journal_) journal_->rowInserted(row, count);
  notify([&](Listener *l) { l->rowInserted(row); });
}

void LedgerTable::setCurrent(int column, int row) {
  column = std::clamp(column, 0, kColumns - 1);
  // The inner max keeps the upper bound from falling below the lower one, as std::clamp requires.
  // With 5 rows and a fixed header, row 0 becomes 1 and row 9 becomes 4.
  row = std::clamp(row, firstSelectableRow(), std::max(rowCount_ - 1, firstSelectableRow()));
  if (column == currentColumn_ && row == currentRow_) return;
  const int oldColumn = currentColumn_, oldRow = currentRow_;
  currentColumn_ = column;
  currentRow_ = row;
  notify([&](Listener *l) { l->currentChanged(oldColumn, oldRow); });
}

void LedgerTable::resetColumn(int column) {
  if (column < 0 || column >= kColumns) return;
  // The journal still gets each changed cell. Outside an action or the tidying, the history takes
  // such changes for a new book and starts again.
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
  // Only the outermost guard sends the reset, and the depth is already 0 by then, so notify() lets
  // it through.
  if (--table_.bulkDepth_ == 0) table_.notify([](Listener *l) { l->tableReset(); });
}
