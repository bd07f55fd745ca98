#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// One entry row of the book.
struct LedgerEntry {
  QString amount;       // column 0, grouped by thousands
  QString description;  // column 1
  QString heading;      // column 2, a category heading
  QString date;         // column 3, "month year"
};

// The whole household book: a header row and one row per entry, four text
// columns. It behaves like a string grid: lowering the row count hides rows
// but keeps their cells, raising it brings them back.
class LedgerTable {
 public:
  enum Column { Amount = 0, Description = 1, Heading = 2, Date = 3 };
  static constexpr int kColumns = 4;

  // Told about every change, so that a view can follow the table without
  // copying it. While a bulk update runs, only tableReset() is sent, at its end.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void cellChanged(int /*column*/, int /*row*/) {}
    virtual void rowCountChanged(int /*oldCount*/, int /*newCount*/) {}
    virtual void currentChanged(int /*oldColumn*/, int /*oldRow*/) {}
    virtual void headerFixedChanged() {}
    virtual void tableReset() {}
    // removeRow() and insertRow(): one row left or came back, the rows
    // below it moved by one and the count changed by one. A listener that
    // does not follow them one by one takes them as a reset.
    virtual void rowRemoved(int /*row*/) { tableReset(); }
    virtual void rowInserted(int /*row*/) { tableReset(); }
  };

  using Cells = std::array<QString, 4>;

  // Told the old and the new text of every cell write and every change of
  // the row count, hidden rows and bulk updates included: what an undo
  // history needs to put the book back exactly. The header row's turning
  // into an ordinary row is not told: it lasts for the run.
  class Journal {
   public:
    virtual ~Journal() = default;
    virtual void cellWritten(int column, int row, QString &&before, const QString &after) = 0;
    virtual void rowCountWritten(int before, int after) = 0;
    // The whole table was assigned from another.
    virtual void tableReplaced() {}
    // removeRow(row) with the count it had before; `cells` are the row's.
    virtual void rowRemoved(int row, int countBefore, Cells &&cells) = 0;
    // insertRow(row, cells) with the count it had before.
    virtual void rowInserted(int row, int countBefore) = 0;
  };

  // A new table: the header row and one empty entry row, header fixed.
  LedgerTable();
  // A copy is another table: it has none of the listeners or the journal. An
  // assignment keeps the target's own, and tells them the table was reset.
  LedgerTable(const LedgerTable &other);
  LedgerTable(LedgerTable &&other) noexcept;
  LedgerTable &operator=(const LedgerTable &other);
  LedgerTable &operator=(LedgerTable &&other);

  static QString HeaderText(int column);
  static int ColumnWidth(int column);

  // Empty for a row that was never written.
  const QString &cell(int column, int row) const;
  void setCell(int column, int row, const QString &text);
  LedgerEntry entry(int row) const;

  int rowCount() const { return rowCount_; }
  // A count below 1 becomes 1. Setting it to 1 makes the header row an
  // ordinary row for the rest of the run. A current row past the new end
  // moves to the new last row.
  void setRowCount(int count);

  // While true, row 0 cannot be current (the grid shows it as a fixed row).
  bool headerFixed() const { return headerFixed_; }

  int currentRow() const { return currentRow_; }
  int currentColumn() const { return currentColumn_; }
  // Clamped to the rows that can be current. Moving to the cell that is
  // already current tells no listener.
  void setCurrent(int column, int row);
  void setCurrentRow(int row) { setCurrent(currentColumn_, row); }
  void setCurrentColumn(int column) { setCurrent(column, currentRow_); }

  // Empties every stored cell of the column and writes its header into row 0.
  void resetColumn(int column);

  // Deletes an entry row the way the grid deletes its current line: the
  // rows below it in sight move up one, the last row in sight is left empty
  // and the count falls by one; rows out of sight stay where they are. It
  // costs one move of the rows below, one notice and one journal entry, not
  // a write per cell. Defined for rows 1 to rowCount() - 2 of a table with
  // more than two rows (a deletion of the last row or of the only entry row
  // is a few cell writes). The current row keeps its number.
  void removeRow(int row);
  // The exact inverse: the rows from `row` down to the last in sight move
  // down one into the empty row after them, `row` takes `cells`, and the
  // count grows by one.
  void insertRow(int row, const Cells &cells);

  // Rows that hold stored cells, shown or not.
  int storedRows() const { return int(rows_.size()); }
  // Room for this many rows, so that a large load does not reallocate.
  void reserve(int rows);

  void addListener(Listener *listener);
  void removeListener(Listener *listener);
  // One journal at a time; nullptr for none.
  void setJournal(Journal *journal) { journal_ = journal; }
  Journal *journal() const { return journal_; }

  // Groups many changes into one tableReset() for the listeners.
  class BulkUpdate {
   public:
    explicit BulkUpdate(LedgerTable &table);
    ~BulkUpdate();
    BulkUpdate(const BulkUpdate &) = delete;
    BulkUpdate &operator=(const BulkUpdate &) = delete;

   private:
    LedgerTable &table_;
  };
  bool inBulkUpdate() const { return bulkDepth_ > 0; }

  // Marks changes that only put the book in its tidy form, as the save's
  // regrouping of amounts and dropping of an unfinished last row do: they
  // are not the user's.
  class TidyUp {
   public:
    explicit TidyUp(LedgerTable &table) : table_(table) { ++table_.tidyDepth_; }
    ~TidyUp() { --table_.tidyDepth_; }
    TidyUp(const TidyUp &) = delete;
    TidyUp &operator=(const TidyUp &) = delete;

   private:
    LedgerTable &table_;
  };
  bool tidyingUp() const { return tidyDepth_ > 0; }

 private:
  using Row = std::array<QString, kColumns>;
  // The rows in blocks that copies of the table share until one of them
  // writes into a block: a copy of a million rows costs four thousand shared
  // pointers, and a write copies the one block it lands in (a save takes
  // its copy without holding up the window).
  class RowStore {
   public:
    RowStore() = default;
    RowStore(const RowStore &) = default;
    RowStore &operator=(const RowStore &) = default;
    // What is moved from is left empty, as a moved vector is.
    RowStore(RowStore &&other) noexcept
        : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {
      other.blocks_.clear();
    }
    RowStore &operator=(RowStore &&other) noexcept {
      blocks_ = std::move(other.blocks_);
      other.blocks_.clear();
      size_ = std::exchange(other.size_, 0);
      return *this;
    }
    static constexpr size_t kBlockBits = 8;
    static constexpr size_t kBlock = size_t(1) << kBlockBits;
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Row &operator[](size_t row) const {
      return (*blocks_[row >> kBlockBits])[row & (kBlock - 1)];
    }
    // The row to write into, in a block no other table shares.
    Row &writable(size_t row) {
      std::shared_ptr<Block> &block = blocks_[row >> kBlockBits];
      if (block.use_count() != 1) {
        block = std::make_shared<Block>(*block);
      } else {
        // Pairs with the release of a copy let go of on another thread.
        std::atomic_thread_fence(std::memory_order_acquire);
      }
      return (*block)[row & (kBlock - 1)];
    }
    // Only grows: rows past the end were never written and read as empty.
    void resize(size_t rows) {
      if (rows <= size_) return;
      const size_t blocks = (rows + kBlock - 1) >> kBlockBits;
      while (blocks_.size() < blocks) blocks_.push_back(std::make_shared<Block>());
      size_ = rows;
    }
    void reserve(size_t rows) { blocks_.reserve((rows + kBlock - 1) >> kBlockBits); }
    // Takes row `row` out of rows row .. end - 1: those below it move up one
    // and row end - 1 is left empty; rows from `end` on stay. Returns it.
    Row removeAndShiftUp(size_t row, size_t end);
    // The inverse: rows row .. end - 1 move down one over row `end` (empty),
    // and `row` takes `cells`.
    void shiftDownAndPut(size_t row, size_t end, Row &&cells);

   private:
    using Block = std::array<Row, kBlock>;
    Block &writableBlock(size_t block);
    std::vector<std::shared_ptr<Block>> blocks_;
    size_t size_ = 0;
  };
  template <typename F>
  void notify(F &&f);
  void write(int column, int row, const QString &text);
  void takeShape(const LedgerTable &other);
  void replaced();
  int firstSelectableRow() const { return headerFixed_ ? 1 : 0; }

  RowStore rows_;
  int rowCount_ = 2;
  int currentRow_ = 1;
  int currentColumn_ = 0;
  bool headerFixed_ = true;
  int bulkDepth_ = 0;
  int tidyDepth_ = 0;
  std::vector<Listener *> listeners_;
  Journal *journal_ = nullptr;
};
