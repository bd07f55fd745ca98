#include "ledger/ledger_history.h"

namespace {

// Clears a flag when it goes, also when a listener throws.
class Raised {
 public:
  explicit Raised(bool &flag) : flag_(flag) { flag_ = true; }
  ~Raised() { flag_ = false; }
  Raised(const Raised &) = delete;
  Raised &operator=(const Raised &) = delete;

 private:
  bool &flag_;
};

}  // namespace

LedgerHistory::LedgerHistory(LedgerTable &table) : table_(table) {
  table_.setJournal(this);
  table_.addListener(this);
}

LedgerHistory::~LedgerHistory() {
  // A later history may have taken the journal slot, so it is emptied only while it still points
  // here. The table has to outlive the history, since both calls reach into it.
  if (table_.journal() == this) table_.setJournal(nullptr);
  table_.removeListener(this);
}

LedgerHistory::Action::Action(LedgerHistory *history) : history_(history) {
  if (history_) history_->beginAction(std::nullopt);
}

LedgerHistory::Action::Action(LedgerHistory *history, Place cell) : history_(history) {
  if (history_) history_->beginAction(cell);
}

LedgerHistory::Action::~Action() {
  if (history_) history_->endAction();
}

bool LedgerHistory::canUndo() const {
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
    if (!it->tidy) return true;
  return false;
}

bool LedgerHistory::canRedo() const {
  return !redo_.empty();
}

int LedgerHistory::undoSteps() const {
  int n = 0;
  for (const Step &s : undo_) n += s.tidy ? 0 : 1;
  return n;
}

std::optional<LedgerHistory::Place> LedgerHistory::undo() {
  if (!canUndo()) return std::nullopt;
  takeBackTidying();
  // canUndo() found a user step, so with the tidying above it gone, back() is that step.
  Step step = std::move(undo_.back());
  undo_.pop_back();
  step.open = false;
  apply(step, false);
  const Place place = step.before;
  redo_.push_back(std::move(step));
  notifyChanged();
  return place;
}

std::optional<LedgerHistory::Place> LedgerHistory::redo() {
  if (redo_.empty()) return std::nullopt;
  // The step was recorded on the book as the undo left it.
  takeBackTidying();
  Step step = std::move(redo_.back());
  redo_.pop_back();
  apply(step, true);
  const Place place = step.after;
  sealTop();
  undo_.push_back(std::move(step));
  notifyChanged();
  return place;
}

void LedgerHistory::pushOutsideStep(std::function<void(bool forward)> apply) {
  if (!apply) return;
  Step step;
  step.outside = std::move(apply);
  step.before = step.after = cursor();
  push(std::move(step));
}

void LedgerHistory::clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
  foreignChange_ = false;
  notifyChanged();
}

// ---- recording

LedgerHistory::Route LedgerHistory::route() const {
  if (applying_) return Route::Ignore;
  if (depth_ > 0) return Route::Pending;
  if (table_.tidyingUp()) return Route::Tidy;
  if (table_.inBulkUpdate()) return Route::Ignore;
  return Route::Implicit;
}

LedgerHistory::Step &LedgerHistory::tidyStep() {
  if (undo_.empty() || !undo_.back().tidy) {
    Step step;
    step.tidy = true;
    // Not through push(), which would drop the redo steps for a change the user did not make.
    undo_.push_back(std::move(step));
  }
  return undo_.back();
}

void LedgerHistory::cellWritten(int column, int row, QString &&before, const QString &after) {
  if (route() == Route::Pending && pending_.move) splitPending();
  auto record = [&](Step &step) {
    if (!step.cells.empty() && step.cells.back().row == row && step.cells.back().column == column) {
      step.cells.back().after = after;
      return false;
    }
    step.cells.push_back({qint32(row), qint32(column), std::move(before), after});
    return true;
  };
  switch (route()) {
    case Route::Ignore:
      if (!applying_) foreignChange_ = true;
      return;
    case Route::Pending:
      record(pending_);
      return;
    case Route::Tidy:
      // With nothing to undo or redo, nothing needs taking back.
      if (!canUndo() && !canRedo()) return;
      if (record(tidyStep())) bytes_ += BytesOf(undo_.back().cells.back());
      return;
    case Route::Implicit:
      beginAction(Place{column, row});
      record(pending_);
      endAction();
      return;
  }
}

void LedgerHistory::rowCountWritten(int before, int after) {
  if (route() == Route::Pending && pending_.move) splitPending();
  auto record = [&](Step &step) {
    if (step.countBefore < 0) step.countBefore = before;
    step.countAfter = after;
  };
  switch (route()) {
    case Route::Ignore:
      if (!applying_) foreignChange_ = true;
      return;
    case Route::Pending:
      record(pending_);
      return;
    case Route::Tidy:
      if (!canUndo() && !canRedo()) return;
      record(tidyStep());
      return;
    case Route::Implicit:
      beginAction(std::nullopt);
      record(pending_);
      endAction();
      return;
  }
}

void LedgerHistory::rowRemoved(int row, int countBefore, LedgerTable::Cells &&cells) {
  RowMove move{true, qint32(row), qint32(countBefore), std::move(cells)};
  switch (route()) {
    case Route::Ignore:
      if (!applying_) foreignChange_ = true;
      return;
    case Route::Pending:
      if (pending_.move) splitPending();
      if (pending_.empty())
        pending_.move = std::move(move);
      else
        recordRemovalAsWrites(pending_, std::move(move));
      return;
    case Route::Tidy: {
      if (!canUndo() && !canRedo()) return;
      Step &tidy = tidyStep();
      const size_t had = tidy.cells.size();
      recordRemovalAsWrites(tidy, std::move(move));
      for (size_t i = had; i < tidy.cells.size(); ++i) bytes_ += BytesOf(tidy.cells[i]);
      return;
    }
    case Route::Implicit:
      beginAction(std::nullopt);
      pending_.move = std::move(move);
      endAction();
      return;
  }
}

void LedgerHistory::rowInserted(int row, int countBefore) {
  // Only an undo of a removal inserts rows; anyone else's insertion is
  // kept the same way, as the row that came.
  if (applying_) return;
  LedgerTable::Cells cells;
  for (int c = 0; c < LedgerTable::kColumns; ++c) cells[size_t(c)] = table_.cell(c, row);
  RowMove move{false, qint32(row), qint32(countBefore), std::move(cells)};
  if (route() == Route::Ignore) {
    foreignChange_ = true;
    return;
  }
  if (route() == Route::Pending) {
    if (!pending_.empty()) splitPending();
    pending_.move = std::move(move);
    return;
  }
  beginAction(std::nullopt);
  pending_.move = std::move(move);
  endAction();
}

void LedgerHistory::splitPending() {
  // A step with a row move holds nothing else: what the action does after
  // it becomes a step of its own.
  Step step = std::move(pending_);
  pending_ = Step{};
  pending_.cell = step.cell;
  pending_.before = cursor();
  if (step.empty()) return;
  step.after = step.cell ? *step.cell : cursor();
  step.open = false;
  push(std::move(step));
}

void LedgerHistory::recordRemovalAsWrites(Step &step, RowMove &&move) {
  // The table has moved the rows already: what each row held before is the
  // row above it now (the removed row's own cells for the first), and what
  // it holds after is itself; the last row in sight was left empty.
  const int row = move.row, count = move.countBefore;
  auto push = [&](int r, int c, QString before, const QString &after) {
    if (before != after) step.cells.push_back({qint32(r), qint32(c), std::move(before), after});
  };
  for (int r = row; r < count; ++r) {
    for (int c = 0; c < LedgerTable::kColumns; ++c) {
      QString before = r == row ? move.cells[size_t(c)] : table_.cell(c, r - 1);
      push(r, c, std::move(before), r < count - 1 ? table_.cell(c, r) : QString());
    }
  }
  if (step.countBefore < 0) step.countBefore = count;
  step.countAfter = count - 1;
}

void LedgerHistory::tableReplaced() {
  if (!applying_) clear();
}

void LedgerHistory::currentChanged(int, int) {
  // A move of the cursor ends the amount or description being typed; moves
  // made by an action itself do not.
  if (!applying_ && depth_ == 0) sealTop();
}

void LedgerHistory::tableReset() {
  if (applying_ || depth_ > 0 || !foreignChange_) return;
  // A load or a restore: the steps belong to another book.
  clear();
}

void LedgerHistory::beginAction(std::optional<Place> cell) {
  // A nested action only raises the depth; its cell is ignored and the outermost one's decides.
  if (depth_++ > 0) return;
  pending_ = Step{};
  pending_.cell = cell;
  pending_.before = cell ? *cell : cursor();
}

void LedgerHistory::endAction() {
  if (--depth_ > 0) return;
  Step step = std::move(pending_);
  pending_ = Step{};
  if (step.empty()) return;
  step.after = step.cell ? *step.cell : cursor();
  if (step.cell && !undo_.empty()) {
    Step &top = undo_.back();
    if (top.open && top.cell && *top.cell == *step.cell) {
      for (CellWrite &w : step.cells) {
        CellWrite *last = top.cells.empty() ? nullptr : &top.cells.back();
        if (last && last->row == w.row && last->column == w.column) {
          last->after = std::move(w.after);
        } else {
          bytes_ += BytesOf(w);
          top.cells.push_back(std::move(w));
        }
      }
      if (step.countBefore >= 0) {
        if (top.countBefore < 0) top.countBefore = step.countBefore;
        top.countAfter = step.countAfter;
      }
      top.after = step.after;
      return;
    }
  }
  step.open = step.cell.has_value();
  push(std::move(step));
}

void LedgerHistory::push(Step &&step) {
  sealTop();
  for (const Step &s : redo_) bytes_ -= BytesOf(s);
  redo_.clear();
  bytes_ += BytesOf(step);
  undo_.push_back(std::move(step));
  trim();
  notifyChanged();
}

void LedgerHistory::sealTop() {
  // The step under the save's tidying too: it must not grow across it later.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    it->open = false;
    // Older user steps were sealed when this one was pushed.
    if (!it->tidy) break;
  }
}

void LedgerHistory::takeBackTidying() {
  while (!undo_.empty() && undo_.back().tidy) {
    apply(undo_.back(), false);
    bytes_ -= BytesOf(undo_.back());
    undo_.pop_back();
  }
}

void LedgerHistory::apply(const Step &step, bool forward) {
  Raised applying(applying_);
  if (step.move) {
    const RowMove &m = *step.move;
    if (m.removed == forward)
      table_.removeRow(m.row);
    else
      table_.insertRow(m.row, m.cells);
    return;
  }
  // The cells and the row count are independent, so the order is free: a
  // shrinking count goes first and a growing one last, so that cells of rows
  // out of sight change without a notice to anyone.
  const int target = forward ? step.countAfter : step.countBefore;
  const bool shrink = target >= 0 && target < table_.rowCount();
  const int shown = shrink ? target : table_.rowCount();
  int shownWrites = 0;
  for (const CellWrite &w : step.cells) shownWrites += w.row < shown ? 1 : 0;
  // Many cells in sight: one reset for the views instead of a notice each.
  std::optional<LedgerTable::BulkUpdate> bulk;
  if (shownWrites > kBulkFrom) bulk.emplace(table_);
  if (shrink) table_.setRowCount(target);
  if (forward) {
    for (const CellWrite &w : step.cells) table_.setCell(w.column, w.row, w.after);
  } else {
    for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it)
      table_.setCell(it->column, it->row, it->before);
  }
  if (target >= 0 && !shrink) table_.setRowCount(target);
  if (step.outside) step.outside(forward);
}

void LedgerHistory::trim() {
  bool dropped = false;
  while (bytes_ > limit_ && undo_.size() > 1) {
    bytes_ -= BytesOf(undo_.front());
    dropped = dropped || !undo_.front().tidy;
    undo_.pop_front();
  }
  if (dropped && !forgotSteps_) {
    forgotSteps_ = true;
    if (forgot_) forgot_();
  }
}

qint64 LedgerHistory::BytesOf(const CellWrite &write) {
  // Each text's own block, whether or not the table shares it.
  auto text = [](const QString &t) { return t.isNull() ? 0 : 32 + 2 * qint64(t.capacity()); };
  return qint64(sizeof(CellWrite)) + text(write.before) + text(write.after);
}

qint64 LedgerHistory::BytesOf(const Step &step) {
  qint64 bytes = qint64(sizeof(Step)) +
                 qint64(step.cells.capacity() - step.cells.size()) * qint64(sizeof(CellWrite));
  for (const CellWrite &w : step.cells) bytes += BytesOf(w);
  if (step.move)
    for (const QString &t : step.move->cells) bytes += 32 + 2 * qint64(t.capacity());
  return bytes;
}

LedgerHistory::Place LedgerHistory::cursor() const {
  return Place{table_.currentColumn(), table_.currentRow()};
}

void LedgerHistory::notifyChanged() {
  if (changed_) changed_();
}
