#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/ledger_table.h"
#include "reports/comparison.h"
#include "reports/statement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// A report as it goes onto paper: a heading, one table and what follows it.
// The sheets are made from the same results the windows show, so a printed
// page never differs from the grid it came from.
struct ReportSheet {
  QString programName;
  QString reportName;
  QStringList headingLines;  // range of months, categories, word, date of printing
  QStringList titles;        // the table's title row, repeated on every page
  QList<QStringList> rows;
  // Rows after the table's own, drawn as its title row is: the
  // comparison's sums, averages and shares.
  QList<QStringList> totalRows;
  int averageMonths = 0;     // what the comparison's monthly average divides by
  QList<int> columnWeights;  // relative widths, the windows' column widths
  QStringList closingLines;  // the net total, the savings
  // A second small table after the closing lines: titles over values (the
  // main window's ten totals).
  QStringList summaryTitles;
  QStringList summaryValues;
  bool landscape = false;
  // One line at the top of every page after the first: program, report,
  // months and date of printing, so that a loose page still says what it is.
  QString pageHeading;
};

// The program's name as its pages carry it.
QString ProgramNameForPages();
// "12 تیر 1403".
QString SolarDateText(const SolarDate &date);
// "تیر 1403" for a PeriodKey.
QString PeriodText(PeriodKey key);
// "اسفند 1403 تا اردیبهشت 1404", or one month alone when both are the same.
QString PeriodRangeText(PeriodKey from, PeriodKey to);

// The statement made with this filter; an empty result stands for a window
// that has not listed anything yet.
ReportSheet StatementSheet(const StatementFilter &filter, const StatementResult &result,
                           const SolarDate &printed);
ReportSheet ComparisonSheet(const ComparisonResult &result, const SolarDate &printed);
// The main window's entries: those of the current row's month, or all of
// them, with the ten totals (Label1 .. Label10 as the panel shows them).
ReportSheet LedgerSheet(const LedgerTable &table, bool allMonths,
                        const std::array<QString, 10> &totalLabels, const SolarDate &printed);

// CSV records, one list of fields each. The statement: the titles, the rows
// and, when complete, its income, costs and net, each amount in the amount
// column with its title beside it; the comparison: the titles, the months and
// the summary rows; the book: every row from the header on.
QList<QStringList> StatementRecords(const StatementResult &result);
QList<QStringList> ComparisonRecords(const ComparisonResult &result);
QList<QStringList> LedgerRecords(const LedgerTable &table);
