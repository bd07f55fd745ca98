#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/budget_plan.h"
#include "ledger/ledger_history.h"
#include "ledger/ledger_table.h"

#include <QString>

// The values the windows share for the whole run. One instance lives in
// main(); tests make their own.
struct AppState {
  SolarDate today;     // set once at start, not updated across midnight
  QString dataFolder;  // folder holding the book and its backups
  QString ledgerPath;  // the book file the save at exit writes
  bool wow64Detected = false;
  qint32 storedPassword = 0;  // 0: no password
  int passwordMode = 0;       // 0 start-up, 1 from the menu, 2 copy / removed
  LedgerTable table;
  // The monthly plan kept beside the book (doraradi.budget).
  BudgetPlan budget;
  // The plan file could not be read whole nor kept aside: saves leave it alone.
  bool budgetHeld = false;
  // Undo and redo of the user's changes to the table in this run.
  LedgerHistory history{table};
};

// The plan written beside the book and its copies: the one in memory, unless
// the plan file could not be read whole nor kept aside (then none is written).
inline const BudgetPlan *CarriedPlan(const AppState &state) {
  return state.budgetHeld ? nullptr : &state.budget;
}
