#pragma once

#include "ledger/ledger_table.h"

#include <QList>

// Fills a table with the given entry rows after its header row.
inline void FillBook(LedgerTable &t, const QList<LedgerEntry> &entries) {
  t.setRowCount(int(entries.size()) + 1);
  for (int i = 0; i < entries.size(); ++i) {
    t.setCell(LedgerTable::Amount, i + 1, entries[i].amount);
    t.setCell(LedgerTable::Description, i + 1, entries[i].description);
    t.setCell(LedgerTable::Heading, i + 1, entries[i].heading);
    t.setCell(LedgerTable::Date, i + 1, entries[i].date);
  }
}

// A new book holding the given entry rows.
inline LedgerTable Book(const QList<LedgerEntry> &entries) {
  LedgerTable t;
  FillBook(t, entries);
  return t;
}
