#include "reports/report_xlsx.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kIncomeKeyword = QStringLiteral("درآمد");

QString ColumnLetters(int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters;
}

// The cell of a column in a sheet row counted from 1; "$A$2" when fixed.
QString Cell(int column, int sheetRow, bool fixed = false) {
  const QString mark = fixed ? QStringLiteral("$") : QString();
  return mark + ColumnLetters(column) + mark + QString::number(sheetRow);
}

// "B2:B41": the data rows of a column (rows 2 .. rows + 1 under the titles).
QString DataRange(int column, int rows, bool fixed = false) {
  return Cell(column, 2, fixed) + QLatin1Char(':') + Cell(column, rows + 1, fixed);
}

XlsxReport FromSheet(const ReportSheet &sheet, std::vector<bool> amounts) {
  XlsxReport x;
  x.sheetName = sheet.reportName.left(31);
  x.titles = sheet.titles;
  x.rows = sheet.rows;
  x.amountColumns = std::move(amounts);
  x.amountColumns.resize(size_t(sheet.titles.size()), false);
  x.notes = sheet.headingLines;
  x.totalsTitles = sheet.summaryTitles;
  x.totalsValues = sheet.summaryValues;
  return x;
}

}  // namespace

XlsxReport StatementXlsx(const ReportSheet &statement) {
  XlsxReport x = FromSheet(statement, {true});
  // The sums only when the window has them: a listing stopped by an amount
  // that does not read has none. Each closing line is "TITLE AMOUNT":
  // incomes, costs, net.
  const int n = int(statement.rows.size());
  const int headings = int(statement.titles.indexOf(QStringLiteral("سرفصل")));
  if (statement.closingLines.size() != 3 || n == 0 || headings < 0) return x;
  const int first = n + 2;  // the sheet row of the first sum
  const QString amountRange = DataRange(0, n), headingRange = DataRange(headings, n);
  const QStringList formulas = {
      QStringLiteral("=SUMIF(%1,\"*%3*\",%2)").arg(headingRange, amountRange, kIncomeKeyword),
      QStringLiteral("=SUMIF(%1,\"<>*%3*\",%2)").arg(headingRange, amountRange, kIncomeKeyword),
      QStringLiteral("=%1-%2").arg(Cell(0, first), Cell(0, first + 1)),
  };
  for (int i = 0; i < 3; ++i) {
    const QString &line = statement.closingLines[i];
    const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
    x.summaryRows.append({{line.mid(space + 1), line.left(space)}, {formulas[i], QString()}});
  }
  return x;
}

XlsxReport ComparisonXlsx(const ReportSheet &comparison) {
  std::vector<bool> amounts(12, true);
  amounts[0] = false;  // the month, as text
  XlsxReport x = FromSheet(comparison, amounts);
  const int n = int(comparison.rows.size());
  if (n == 0) return x;
  const int first = n + 2;  // the sheet row of the first summary row
  int totalRow = 0;
  for (int i = 0; i < comparison.totalRows.size(); ++i) {
    const QStringList &texts = comparison.totalRows[i];
    const QString &title = texts.value(0);
    QStringList formulas(texts.size(), QString());
    if (title == QStringLiteral("جمع کل")) totalRow = first + i;
    for (int c = 1; c < texts.size(); ++c) {
      if (texts[c].isEmpty()) continue;
      if (title.startsWith(QStringLiteral("جمع سال "))) {
        // The months read "فروردین 1403": those of the year end with it.
        const QString year = title.mid(8);
        formulas[c] = QStringLiteral("=SUMIF(%1,\"* %2\",%3)")
                          .arg(DataRange(0, n, true), year, DataRange(c, n));
      } else if (title == QStringLiteral("جمع کل")) {
        formulas[c] = QStringLiteral("=SUM(%1)").arg(DataRange(c, n));
      } else if (title == QStringLiteral("میانگین ماهانه") && totalRow > 0 &&
                 comparison.averageMonths > 0) {
        formulas[c] =
            QStringLiteral("=ROUND(%1/%2,0)").arg(Cell(c, totalRow)).arg(comparison.averageMonths);
      } else if (title == QStringLiteral("درصد از درآمد") && totalRow > 0) {
        formulas[c] = QStringLiteral("=%1/%2").arg(Cell(c, totalRow), Cell(1, totalRow, true));
      }
    }
    x.summaryRows.append({texts, formulas});
  }
  return x;
}

XlsxReport LedgerXlsx(const ReportSheet &ledger) {
  return FromSheet(ledger, {true});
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
