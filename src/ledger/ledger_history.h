#pragma once

#include "ledger/ledger_table.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Undo and redo over the ledger table, for the run. It keeps the old and the
// new text of every cell that each user action wrote, and the row count
// before and after it, so that a step goes back or forward exactly, hidden
// rows included, at the cost of the cells it touched and no more.
//
// What makes a step:
// - Everything written while an Action lasts (the outermost one of nested
//   actions). An action given a cell extends the step before it when that
//   step was made for the same cell and the cursor has not moved since: the
//   keys of one amount, the letters of one description.
// - A write outside any action is an action of its own for that cell (the
//   grid's editor committing a description).
// - The save's tidying (LedgerTable::TidyUp) is no user action: it is kept
//   apart and taken back before the next undo or redo, so both stay exact.
// - A change inside a bulk update outside any action (a load, a restore)
//   replaces the book: the history starts again.
// - A deleted line (LedgerTable::removeRow) is kept as the row and where it
//   was, not as the writes of the rows that moved up: a step of its own.
//
// The steps are bounded by the memory they hold, in bytes. When the oldest
// must go, the forget handler is told (once per run), so the user can be.
class LedgerHistory : private LedgerTable::Journal, private LedgerTable::Listener {
 public:
  struct Place {
    int column = 0;
    int row = 1;
    bool operator==(const Place &o) const { return column == o.column && row == o.row; }
  };

  explicit LedgerHistory(LedgerTable &table);
  ~LedgerHistory() override;
  LedgerHistory(const LedgerHistory &) = delete;
  // The history stays with its own table; assigning one forgets every step,
  // as the book it was kept for is gone.
  LedgerHistory &operator=(const LedgerHistory &) {
    clear();
    return *this;
  }

  // One user action. A null history makes it do nothing, so that code that
  // may run without a history needs no test of its own.
  class Action {
   public:
    explicit Action(LedgerHistory *history);
    Action(LedgerHistory *history, Place cell);
    ~Action();
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

   private:
    LedgerHistory *history_;
  };

  bool canUndo() const;
  bool canRedo() const;
  // Takes the book back before the last step; returns where the cursor
  // stood when that step began (or the cell it was made for).
  std::optional<Place> undo();
  // Does the last undone step again; returns where the cursor stood when it
  // ended (or the cell it was made for).
  std::optional<Place> redo();
  // Forgets every step (a restore, a change of password).
  void clear();

  // A change made beside the table (the budget plan) as one step of its
  // own: `apply(false)` takes it back, `apply(true)` does it again. The
  // change itself is already made when this is called.
  void pushOutsideStep(std::function<void(bool forward)> apply);

  int undoSteps() const;
  int redoSteps() const { return int(redo_.size()); }

  // Called whenever canUndo() or canRedo() may have changed.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  // Called once, the first time old steps had to be forgotten.
  void setForgetHandler(std::function<void()> handler) { forgot_ = std::move(handler); }
  bool forgotSteps() const { return forgotSteps_; }

  // Steps holding more than this together lose their oldest. Taking back
  // "every entry deleted" of a book of a million entries takes about 400 MB.
  static constexpr qint64 kMaxBytes = qint64(768) << 20;
  void setByteLimit(qint64 bytes) { limit_ = bytes; }
  qint64 bytesHeld() const { return bytes_; }
  // A step writing more cells in sight than this is put back inside one
  // bulk update.
  static constexpr int kBulkFrom = 64;

 private:
  struct CellWrite {
    qint32 row;
    qint32 column;
    QString before;
    QString after;
  };
  // A line deleted (removed) or brought back by the table's row moves.
  struct RowMove {
    bool removed = true;
    qint32 row = 0;
    qint32 countBefore = 0;
    LedgerTable::Cells cells;
  };
  struct Step {
    std::vector<CellWrite> cells;
    std::optional<RowMove> move;  // then nothing else
    int countBefore = -1;         // -1: the count did not change
    int countAfter = -1;
    Place before, after;
    std::optional<Place> cell;          // made for this cell; may grow while open
    bool open = false;                  // may still grow
    bool tidy = false;                  // the save's tidying, not the user's
    std::function<void(bool)> outside;  // a change beside the table
    bool empty() const { return cells.empty() && countBefore < 0 && !move && !outside; }
  };

  // LedgerTable::Journal
  void cellWritten(int column, int row, QString &&before, const QString &after) override;
  void rowCountWritten(int before, int after) override;
  void tableReplaced() override;
  void rowRemoved(int row, int countBefore, LedgerTable::Cells &&cells) override;
  void rowInserted(int row, int countBefore) override;
  // LedgerTable::Listener
  void currentChanged(int oldColumn, int oldRow) override;
  void tableReset() override;
  void rowRemoved(int) override {}
  void rowInserted(int) override {}

  enum class Route { Ignore, Pending, Tidy, Implicit };
  Route route() const;
  Step &tidyStep();
  void beginAction(std::optional<Place> cell);
  void endAction();
  void push(Step &&step);
  void sealTop();
  void takeBackTidying();
  void apply(const Step &step, bool forward);
  void trim();
  static qint64 BytesOf(const Step &step);
  static qint64 BytesOf(const CellWrite &write);
  // The removal as the writes it stands for, into a step that holds more.
  void recordRemovalAsWrites(Step &step, RowMove &&move);
  void splitPending();
  Place cursor() const;
  void notifyChanged();

  LedgerTable &table_;
  std::deque<Step> undo_;   // oldest first
  std::vector<Step> redo_;  // the next to redo last
  Step pending_;            // the step the open action is building
  int depth_ = 0;
  bool applying_ = false;
  bool foreignChange_ = false;
  qint64 bytes_ = 0;  // held by all steps but the pending one
  qint64 limit_ = kMaxBytes;
  bool forgotSteps_ = false;
  std::function<void()> changed_;
  std::function<void()> forgot_;
};
