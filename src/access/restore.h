#pragma once

#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct AppState;
class LedgerTable;

// Makes `target` hold exactly the cells, row count and header state of
// `source`, as one bulk update, keeping the target object (windows hold
// references to it). Cells the target kept past its row count are emptied,
// so that raising the row count later brings back nothing of the old book.
void CopyLedgerTable(const LedgerTable &source, LedgerTable &target);

struct RestoreOutcome {
  SaveResult safetyCopy;                    // the copy of the book as it was
  LoadStatus status = LoadStatus::Missing;  // of the picked file
  bool replaced = false;                    // the book now holds the file
  bool refused = false;  // its password was not given: nothing written or replaced
  // The plan beside the picked file: missing keeps the plan as it is;
  // damaged keeps the book and its plan as they were (nothing replaced).
  BudgetStatus budgetStatus = BudgetStatus::Missing;
  QString budgetError;
};

// Reads `file` into a scratch table, then leaves a safety copy of the book
// in <dataFolder>/back (reading first, so that today's safety copy can itself
// be restored); only a file read whole replaces the book and the password. When the safety copy
// could not be written the book is not touched. Throws ConversionError when the book's last amount
// does not read (before any file is written).
// A file read whole that holds another password than the book's is only
// taken when `unlock`, given that password, returns true; it is asked before
// anything is written, so a book whose password is not known is never shown.
// The plan beside the file comes with it, and the safety copy keeps the
// book's plan beside it.
// A copy with no password over a book that has one is only taken when
// `dropPassword` returns true (asked before anything is written).
RestoreOutcome RestoreLedgerFrom(AppState &state, const QString &file,
                                 const std::function<bool(qint32)> &unlock = {},
                                 const std::function<bool()> &dropPassword = {});

// The picked file as read, so that the question before a restore can say
// what it holds.
struct RestoreCandidate {
  QString file;
  LoadStatus status = LoadStatus::Missing;
  LedgerTable table;
  qint32 password = 0;  // the book's own when the file does not say
  QDateTime modified;   // invalid when there is no file
};
RestoreCandidate ReadRestoreCandidate(const QString &file, qint32 bookPassword);
// The same restore over a file already read.
RestoreOutcome RestoreLedgerFrom(AppState &state, RestoreCandidate candidate,
                                 const std::function<bool(qint32)> &unlock = {},
                                 const std::function<bool()> &dropPassword = {});
// Entry rows that hold anything.
int EntryCount(const LedgerTable &table);
