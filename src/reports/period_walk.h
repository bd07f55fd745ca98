#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/ledger_table.h"

#include <QString>

#include <vector>

// The month after k: k + 1, except that month 12 of a year is followed by
// month 1 of the next (whenever the last two digits of k + 1 would be 13).
PeriodKey NextPeriodKey(PeriodKey k);

// Stepping with NextPeriodKey from `from` visits an increasing run of keys;
// this is the first of them at or after `atLeast`. It lets a report skip
// over months that hold no entry without walking them one by one.
qint64 FirstReachedFrom(qint64 from, qint64 atLeast);

// The entry rows (1 to the last) grouped by the PeriodKey of their date
// cell: distinct keys ascending, and within a key the rows in ledger order.
struct MonthGroups {
  std::vector<qint64> keys;
  std::vector<int> start;  // rows of keys[i] are rows[start[i] .. start[i + 1])
  std::vector<int> rows;
  qint64 lo = 0;  // the reports' scan bounds, widened by every key
  qint64 hi = 0;
  bool failed = false;  // a date cell without a year; nothing else is set
  QString failedText;
};

// One pass over the date cells. lo and hi start at the given values and
// widen to every key, as the reports' scans do; the first date cell in row
// order that does not read stops the pass.
MonthGroups GroupRowsByMonth(const LedgerTable &table, qint64 lo, qint64 hi);

// Calls visit(group index) for every month that stepping with NextPeriodKey
// from lo up to hi (inclusive) reaches and that holds entries, in that order.
// visit returns false to stop the walk.
template <typename Visit>
void WalkMonths(const MonthGroups &groups, qint64 lo, qint64 hi, Visit &&visit) {
  qint64 m = lo;
  auto it = groups.keys.begin();
  const auto end = groups.keys.end();
  while (m <= hi) {
    while (it != end && *it < m) ++it;
    if (it == end || *it > hi) return;
    if (*it != m) {
      m = FirstReachedFrom(m, *it);
      continue;
    }
    if (!visit(int(it - groups.keys.begin()))) return;
    m = NextPeriodKey(PeriodKey(m));
  }
}
