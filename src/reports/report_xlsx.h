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

  // The rows under the table that the grid's CSV and pages end with. A cell
  // with a formula (over the rows above or the summary rows before it) is
  // written as one, the text beside it giving the value the program computed
  // for readers that do not compute; "12.5%" is a share. Other cells are
  // written as their text (the row's title).
  struct SummaryRow {
    QStringList texts;
    QStringList formulas;
  };
  QList<SummaryRow> summaryRows;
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
// False when it could not be written (or the build has no Excel writer),
// with the reason in Persian in *why.
bool WriteXlsxReport(const XlsxReport &report, const QString &path, QString *why = nullptr);

// An amount cell's number: "1,250,000" → 1250000, "-,150,000" → -150000,
// "12.5" → 12.5. False for a text that is no plain amount.
bool XlsxAmountValue(const QString &text, double &value);
