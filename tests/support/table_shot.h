#pragma once

// What a table holds, for comparing a book before and after an undo.

#include "ledger/ledger_table.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <algorithm>

// Everything of a table that an undo must give back: the row count and every
// stored cell, those past the count included.
struct Shot {
  int count = 0;
  QList<QStringList> rows;
  bool operator==(const Shot &o) const {
    if (count != o.count) return false;
    const qsizetype n = std::max(rows.size(), o.rows.size());
    const QStringList blank(LedgerTable::kColumns);
    for (qsizetype r = 0; r < n; ++r)
      if (rows.value(r, blank) != o.rows.value(r, blank)) return false;
    return true;
  }
};

inline Shot ShotOf(const LedgerTable &t) {
  Shot s;
  s.count = t.rowCount();
  const int extent = std::max(t.storedRows(), t.rowCount());
  for (int r = 0; r < extent; ++r) {
    QStringList cells;
    for (int c = 0; c < LedgerTable::kColumns; ++c) cells << t.cell(c, r);
    s.rows << cells;
  }
  return s;
}

inline char *Describe(const Shot &s) {
  QStringList lines{QStringLiteral("count %1").arg(s.count)};
  for (const QStringList &r : s.rows) lines << r.join(QLatin1Char('|'));
  return qstrdup(lines.join(QLatin1Char('\n')).toUtf8().constData());
}

namespace QTest {
template <>
inline char *toString(const Shot &s) {
  return Describe(s);
}
}  // namespace QTest
