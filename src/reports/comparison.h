#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/ledger_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One month of the comparison table.
struct ComparisonRow {
  PeriodKey key = 0;
  QString month;                  // column 0: the key's digits, e.g. 139004
  std::array<QString, 10> cells;  // columns 1 .. 10: grouped sums, or empty
  QString savings;                // column 11: income minus all costs, grouped

  // The twelve texts of the row, column 0 first.
  QStringList texts() const;
};

struct ComparisonResult {
  enum class Stop {
    None,           // complete
    ScanFailure,    // a date without a year: no rows
    AmountFailure,  // an amount or a sum that does not read: rows as far as built
  };
  Stop stop = Stop::None;
  QList<ComparisonRow> rows;
  QString failedText;  // the text that did not convert
  QString message;     // the sentence for the error box
};

// Titles of the twelve columns (row 0 of the grid).
const QStringList &ComparisonTitles();

// The column (1 .. 10) that an entry with this heading adds to, or 0.
int ComparisonColumn(const QString &heading);
// The same from the heading's keyword mask (bit i: keyword i), or 0.
int ComparisonColumnOfMask(int mask);

// One row per month that holds an entry, from the earliest month of the
// ledger to the latest, with each category's sum and the savings. Sums are
// carried from addition to addition as their grouped decimal text.
ComparisonResult BuildComparisonTable(const LedgerTable &table);

// The rows that follow the months on paper and in the CSV, twelve texts each
// as the month rows: a subtotal per year when the months cover more than one
// year ("جمع سال 1403"), "جمع کل", "میانگین ماهانه" (the total over the
// months from the first to the last, those without entries too, rounded to
// whole amounts) and "درصد از درآمد" (each cost and the savings as a share
// of the income). Nothing for a table that stopped or has no months.
QList<QStringList> ComparisonSummaryRows(const ComparisonResult &result);
// The months from the first to the last, both included, months without
// entries too; 0 when a key is not a month.
int MonthsSpanned(PeriodKey first, PeriodKey last);
// What "میانگین ماهانه" divides by: the months the table spans (its rows
// when a key is not a month).
int ComparisonAverageMonths(const ComparisonResult &result);
// "25.3%": part of whole in percent with one decimal; empty when whole is 0.
QString ComparisonShareText(double part, double whole);
