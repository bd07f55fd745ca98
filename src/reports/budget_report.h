#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/budget_plan.h"
#include "ledger/ledger_table.h"
#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The budget report: for a range of months, each cost category's plan
// against what was spent, with the costs' totals and the expected income
// against the income received. Entries are recognised by the reports'
// keywords and their amounts read as the totals under the pictures read them.
struct BudgetReportRow {
  int category = 0;  // CategoryId; 0 for the costs' total
  QString name;
  qint64 planned = 0;
  qint64 spent = 0;
  qint64 left() const { return planned - spent; }
  // "85٪", or empty when nothing was planned.
  QString percentText() const;
  // The five cells of the row, as CSV holds them.
  QStringList texts() const;
  // The same for the grid and the pages: a negative amount kept left to
  // right, its minus before the digits in the right-to-left row.
  QStringList shownTexts() const;
};

struct BudgetReport {
  PeriodKey from = 0;
  PeriodKey to = 0;
  int months = 0;                     // months in the range
  std::vector<BudgetReportRow> rows;  // the nine costs, in the pictures' order
  BudgetReportRow costs;              // their total
  BudgetReportRow income;             // expected and received
  bool failed = false;                // a date or amount did not read: no rows
  QString message;                    // the sentence for the error box then

  // The rows as the grid lists them: the nine costs, the total, the income.
  std::vector<BudgetReportRow> listed() const;
};

// The five column titles: category, plan, spent, left, percent used.
const QStringList &BudgetReportTitles();

// The months from `from` to `to` inclusive (a reversed range is swapped).
BudgetReport BuildBudgetReport(const LedgerTable &table, const BudgetPlan &plan, PeriodKey from,
                               PeriodKey to);

// The plan's total of costs for each month of the range, for the comparison
// chart's line; 0 for months without a plan.
QList<double> PlannedCostsOf(const BudgetPlan &plan, const QList<PeriodKey> &months);

ReportSheet BudgetSheet(const BudgetReport &report, const SolarDate &printed);
QList<QStringList> BudgetRecords(const BudgetReport &report);
// The workbook: the plain figures (no direction marks), amounts as numbers;
// its totals are the report's own rows.
XlsxReport BudgetXlsx(const BudgetReport &report, const SolarDate &printed);
