#include "reports/report_xlsx.h"

#include <QRegularExpression>

#include <cmath>

namespace {

XlsxReport FromSheet(const ReportSheet &sheet, std::vector<bool> amounts,
                     XlsxReport::Summary summary) {
  XlsxReport x;
  x.sheetName = sheet.reportName.left(31);
  x.titles = sheet.titles;
  x.rows = sheet.rows;
  x.amountColumns = std::move(amounts);
  x.amountColumns.resize(size_t(sheet.titles.size()), false);
  x.summary = summary;
  x.summaryLabel = QStringLiteral("جمع");
  x.notes = sheet.headingLines;
  x.totalsTitles = sheet.summaryTitles;
  x.totalsValues = sheet.summaryValues;
  return x;
}

}  // namespace

XlsxReport StatementXlsx(const ReportSheet &statement) {
  // The total only when the window has one: a listing stopped by an amount
  // that does not read has none.
  return FromSheet(statement, {true},
                   statement.closingLines.isEmpty() ? XlsxReport::Summary::None
                                                    : XlsxReport::Summary::NetOfIncomes);
}

XlsxReport ComparisonXlsx(const ReportSheet &comparison) {
  std::vector<bool> amounts(12, true);
  amounts[0] = false;  // the month, as text
  return FromSheet(
      comparison, amounts,
      comparison.rows.isEmpty() ? XlsxReport::Summary::None : XlsxReport::Summary::ColumnSums);
}

XlsxReport LedgerXlsx(const ReportSheet &ledger) {
  return FromSheet(ledger, {true}, XlsxReport::Summary::None);
}

bool XlsxAmountValue(const QString &text, double &value) {
  static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  QString t = text;
  t.remove(QLatin1Char(','));
  if (!plain.match(t).hasMatch()) return false;
  bool ok = false;
  value = t.toDouble(&ok);
  return ok && std::isfinite(value);
}
