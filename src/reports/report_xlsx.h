#pragma once

#include "reports/report_sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// A report as an Excel workbook of one right-to-left sheet: the title row
// frozen at the top, amounts as numbers with the grouping format (negative
// ones too), months and words as text, the summary row as formulas over the
// rows above it, column widths fitted, the program's Persian face.
struct XlsxReport {
  QString sheetName;  // at most 31 letters
  QStringList titles;
  QList<QStringList> rows;
  std::vector<bool> amountColumns;  // which columns are amounts

  enum class Summary {
    None,
    // The statement: incomes (a heading holding "درآمد") less all else,
    // under the amount column.
    NetOfIncomes,
    // The comparison: each amount column's sum.
    ColumnSums,
  };
  Summary summary = Summary::None;
  QString summaryLabel;  // "جمع", in the first text column of the summary row
  // What follows the table as text, under it (the statement's range and
  // filter), and a small table of titles over values (the main window's
  // ten totals), values as numbers.
  QStringList notes;
  QStringList totalsTitles;
  QStringList totalsValues;
};

// From the sheets the printed pages are made of, so that the workbook
// holds what the grid shows.
XlsxReport StatementXlsx(const ReportSheet &statement);
XlsxReport ComparisonXlsx(const ReportSheet &comparison);
XlsxReport LedgerXlsx(const ReportSheet &ledger);

// Whether this build writes Excel workbooks.
bool XlsxExportAvailable();
// The sentence for a build without it.
QString XlsxExportMissingMessage();

// Writes the workbook whole or not at all: made in a private temporary
// folder, then put in place through the output writer the other exports use.
// False when it could not be written (or the build has no Excel writer).
bool WriteXlsxReport(const XlsxReport &report, const QString &path);

// An amount cell's number: "1,250,000" → 1250000, "-,150,000" → -150000,
// "12.5" → 12.5. False for a text that is no plain amount.
bool XlsxAmountValue(const QString &text, double &value);
