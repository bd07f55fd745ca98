#include "access/restore.h"

#include "app/app_state.h"
#include "ledger/ledger_table.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

void CopyLedgerTable(const LedgerTable &source, LedgerTable &target) {
  LedgerTable::BulkUpdate bulk(target);
  const int sourceRows = std::max(source.storedRows(), source.rowCount());
  const int targetRows = std::max(target.storedRows(), target.rowCount());
  // Show every row while writing, so that no cell falls outside the table.
  target.setRowCount(std::max(sourceRows, targetRows));
  for (int row = 0; row < sourceRows; ++row)
    for (int column = 0; column < LedgerTable::kColumns; ++column)
      target.setCell(column, row, source.cell(column, row));
  for (int row = sourceRows; row < targetRows; ++row)
    for (int column = 0; column < LedgerTable::kColumns; ++column)
      target.setCell(column, row, QString());
  target.setRowCount(source.rowCount());
}

RestoreCandidate ReadRestoreCandidate(const QString &file, qint32 bookPassword) {
  RestoreCandidate candidate;
  candidate.file = file;
  candidate.password = bookPassword;
  candidate.status = LoadLedger(file, candidate.table, candidate.password);
  const QFileInfo info(file);
  if (info.exists()) candidate.modified = info.lastModified();
  return candidate;
}

int EntryCount(const LedgerTable &table) {
  int count = 0;
  // Row 0 is the header in every file, fixed in the grid or not.
  for (int row = 1; row < table.rowCount(); ++row)
    for (int column = 0; column < LedgerTable::kColumns; ++column)
      if (!table.cell(column, row).isEmpty()) {
        ++count;
        break;
      }
  return count;
}

RestoreOutcome RestoreLedgerFrom(AppState &state, const QString &file,
                                 const std::function<bool(qint32)> &unlock,
                                 const std::function<bool()> &dropPassword) {
  // The picked file is read first: it may be today's safety copy itself,
  // picked to undo a mistaken restore.
  return RestoreLedgerFrom(state, ReadRestoreCandidate(file, state.storedPassword), unlock,
                           dropPassword);
}

RestoreOutcome RestoreLedgerFrom(AppState &state, RestoreCandidate candidate,
                                 const std::function<bool(qint32)> &unlock,
                                 const std::function<bool()> &dropPassword) {
  RestoreOutcome outcome;
  const int dateKey = DateKey(state.today);
  LedgerTable &scratch = candidate.table;
  const qint32 password = candidate.password;
  const LoadStatus status = candidate.status;
  if (status == LoadStatus::Complete && password != 0 && password != state.storedPassword &&
      unlock && !unlock(password)) {
    outcome.status = status;
    outcome.refused = true;
    return outcome;
  }
  // A copy without a password would take the book's away unasked.
  if (status == LoadStatus::Complete && password == 0 && state.storedPassword != 0 &&
      dropPassword && !dropPassword()) {
    outcome.status = status;
    outcome.refused = true;
    return outcome;
  }

  // Its plan is read only once its password is known, before anything is
  // written: a damaged one stops the restore as a damaged book does.
  BudgetPlan plan;
  if (status == LoadStatus::Complete) {
    outcome.budgetStatus =
        LoadBudgetPlan(BudgetPathFor(candidate.file), plan, &outcome.budgetError);
    if (outcome.budgetStatus == BudgetStatus::Damaged) {
      outcome.status = status;
      return outcome;
    }
  }

  // Each restore leaves a copy of its own, the time in its name: a second
  // restore on the same day does not replace the first one's copy.
  outcome.safetyCopy = SaveSafetyCopy(state.dataFolder, dateKey, QTime::currentTime(), state.table,
                                      state.storedPassword);
  // The book's plan beside its safety copy.
  if (outcome.safetyCopy.ok && CarriedPlan(state)) {
    const SaveResult side = SaveBudgetPlan(outcome.safetyCopy.path, *CarriedPlan(state), {});
    if (!side.ok) {
      outcome.safetyCopy.ok = false;
      outcome.safetyCopy.error = side.error;
    }
  }
  // Without the copy the book would have no way back: leave it untouched.
  if (!outcome.safetyCopy.ok) return outcome;

  outcome.status = status;
  if (outcome.status != LoadStatus::Complete) return outcome;

  CopyLedgerTable(scratch, state.table);
  // As after a load at start-up: the first entry is current, so the totals
  // that follow the cursor count the restored book, not the row the cursor
  // was on (the header row, after an emptied book was saved).
  state.table.setCurrentRow(1);
  state.storedPassword = password;
  // A copy made before there were plans, or by an older program, says
  // nothing of one: the plan stays as it is (it is beside the safety copy too).
  if (outcome.budgetStatus == BudgetStatus::Complete) state.budget = plan;
  // Another book: nothing of the one before can be undone into it.
  state.history.clear();
  outcome.replaced = true;
  return outcome;
}
