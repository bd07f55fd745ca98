#pragma once

#include "ledger/ledger_table.h"
#include "text/amount_text.h"

#include <QString>

#include <array>
#include <cmath>
#include <utility>

// The totals panel computed straight from the cells, the slow way: every
// amount read as a decimal number ("2,500.5" is 2500.5). Exact for the
// books of the tests, whose sums stay far below 2^53.
inline std::array<QString, 10> ReferenceTotals(const LedgerTable &t, bool all) {
  static const std::pair<QString, int> keywords[] = {
      {QStringLiteral("اجاره"), 1}, {QStringLiteral("درآمد"), 2}, {QStringLiteral("مواد"), 4},
      {QStringLiteral("مسا"), 3},   {QStringLiteral("پوشا"), 6},  {QStringLiteral("آب"), 5},
      {QStringLiteral("فرزند"), 8}, {QStringLiteral("تلفن"), 7},  {QStringLiteral("کادو"), 9},
      {QStringLiteral("مخارج"), 10}};
  std::array<double, 10> sums{};
  std::array<bool, 10> counted{};
  // Dates are compared with the two Yeh letters taken as one.
  auto month = [&t](int r) {
    return QString(t.cell(LedgerTable::Date, r)).replace(QChar(0x064A), QChar(0x06CC));
  };
  const QString scope = month(t.currentRow());
  for (int r = 1; r < t.rowCount(); ++r) {
    if (!all && month(r) != scope) continue;
    for (const auto &k : keywords) {
      if (!t.cell(LedgerTable::Heading, r).contains(k.first)) continue;
      sums[size_t(k.second - 1)] += ParseAmount(t.cell(LedgerTable::Amount, r));
      counted[size_t(k.second - 1)] = true;
      break;
    }
  }
  std::array<QString, 10> labels;
  for (size_t i = 0; i < 10; ++i)
    if (counted[i])
      labels[i] = sums[i] == std::trunc(sums[i]) ? GroupThousands(QString::number(qint64(sums[i])))
                                                 : GroupedAmount(sums[i]);
  return labels;
}
