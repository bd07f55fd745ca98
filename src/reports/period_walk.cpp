#include "reports/period_walk.h"

#include "text/conversion_error.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace {
qint64 FloorDiv100(qint64 k) {
  return k >= 0 ? k / 100 : -((-k + 99) / 100);
}

// Within each block of a hundred keys, the residue from which the stepping
// jumps to residue 1 of the next block: 12 for years from 0 on; for negative
// keys the "last two digits are 13" test sees the digits of the magnitude.
qint64 JumpResidue(qint64 block) {
  return block >= 0 ? 12 : 86;
}
}  // namespace

PeriodKey NextPeriodKey(PeriodKey k) {
  const qint64 next = qint64(k) + 1;
  if (std::llabs(next) % 100 == 13) return PeriodKey((FloorDiv100(k) + 1) * 100 + 1);
  return PeriodKey(next);
}

qint64 FirstReachedFrom(qint64 from, qint64 atLeast) {
  if (atLeast <= from) return from;
  // Every key from `from` up to the next jump is visited.
  const qint64 b = FloorDiv100(from);
  const qint64 r = from - 100 * b;
  const qint64 jump =
      r <= JumpResidue(b) ? 100 * b + JumpResidue(b) : 100 * (b + 1) + JumpResidue(b + 1);
  if (atLeast <= jump) return atLeast;
  // After a jump the stepping visits residues 1 to the jump residue of every
  // block.
  const qint64 k = std::max(atLeast, (FloorDiv100(jump) + 1) * 100 + 1);
  const qint64 kb = FloorDiv100(k);
  const qint64 kr = k - 100 * kb;
  if (kr == 0) return k + 1;
  if (kr <= JumpResidue(kb)) return k;
  return (kb + 1) * 100 + 1;
}

MonthGroups GroupRowsByMonth(const LedgerTable &table, qint64 lo, qint64 hi) {
  MonthGroups g;
  const int last = table.rowCount() - 1;
  std::vector<qint64> rowKey(size_t(std::max(last, 0)));
  // Dates repeat a lot; reading each distinct text once keeps the pass cheap.
  QHash<QString, qint64> known;
  const QString *previousText = nullptr;
  qint64 previousKey = 0;
  try {
    for (int r = 1; r <= last; ++r) {
      const QString &text = table.cell(LedgerTable::Date, r);
      qint64 k;
      if (previousText && *previousText == text) {
        k = previousKey;
      } else {
        auto found = known.constFind(text);
        if (found != known.constEnd()) {
          k = *found;
        } else {
          k = PeriodKeyOf(text);
          known.insert(text, k);
        }
        previousText = &text;
        previousKey = k;
      }
      rowKey[size_t(r - 1)] = k;
      lo = std::min(lo, k);
      hi = std::max(hi, k);
    }
  } catch (const ConversionError &e) {
    g.failed = true;
    g.failedText = e.text();
    return g;
  }
  g.lo = lo;
  g.hi = hi;

  // Counting sort of the rows by key: stable, so ledger order stays within
  // a month.
  std::unordered_map<qint64, int> slot;
  for (qint64 k : rowKey)
    if (slot.emplace(k, 0).second) g.keys.push_back(k);
  std::sort(g.keys.begin(), g.keys.end());
  for (size_t i = 0; i < g.keys.size(); ++i) slot[g.keys[i]] = int(i);
  g.start.assign(g.keys.size() + 1, 0);
  std::vector<int> group(rowKey.size());
  for (size_t i = 0; i < rowKey.size(); ++i) {
    group[i] = slot[rowKey[i]];
    ++g.start[size_t(group[i]) + 1];
  }
  for (size_t i = 1; i < g.start.size(); ++i) g.start[i] += g.start[i - 1];
  std::vector<int> fill(g.start.begin(), g.start.end() - 1);
  g.rows.resize(rowKey.size());
  for (size_t i = 0; i < rowKey.size(); ++i) g.rows[size_t(fill[size_t(group[i])]++)] = int(i) + 1;
  return g;
}
