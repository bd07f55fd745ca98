#pragma once

#include "ledger/ledger_table.h"

#include <QtGlobal>

// Books of made-up but realistic household entries, for benchmarks, fuzz
// seeds and tests: the same seed always gives the same book.
struct LedgerGeneratorOptions {
  // Roughly one row in this many has no amount (0: every row has one).
  int rowsWithoutAmountOneIn = 0;
};

// A new table (header row fixed) with entryRows entry rows after the header.
LedgerTable GenerateLedger(int entryRows, quint32 seed = 1,
                           const LedgerGeneratorOptions &options = {});

// Replaces the table's contents with the header row and entryRows entries.
void FillLedger(LedgerTable &table, int entryRows, quint32 seed,
                const LedgerGeneratorOptions &options = {});
