#pragma once

#include "calendar/solar_calendar.h"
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
  // Undo and redo of the user's changes to the table in this run.
  LedgerHistory history{table};
};
