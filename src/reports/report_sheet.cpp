#include "reports/report_sheet.h"

#include "reports/report_amounts.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <cmath>

namespace {
// The panel's labels in the order of the comparison's columns 1 .. 10, so
// the printed totals stand in the same order as the comparison's titles.
constexpr int kLabelOfColumn[10] = {2, 1, 4, 6, 8, 3, 5, 7, 9, 10};

QStringList Cells(const LedgerEntry &e) {
  return {e.amount, e.description, e.heading, e.date};
}

// An entry's cells for a spreadsheet. An amount typed with a point is
// stored as the file groups it ("250,0.5" for 2500.5), which a spreadsheet
// takes for text: it goes out as the statement reads it ("2,500.5").
QStringList SpreadsheetCells(const LedgerEntry &e) {
  QStringList cells = Cells(e);
  if (e.amount.contains(QLatin1Char('.'))) {
    try {
      cells[0] = GroupedAmount(StrictAmount(e.amount));
    } catch (const ConversionError &) {
      // The row the statement stopped at: as it is.
    }
  }
  return cells;
}

// The short heading of every page: program, report, months and the date of
// printing on one line.
QString PageHeading(const ReportSheet &s, const QString &months, const SolarDate &printed) {
  QStringList parts{s.programName, s.reportName};
  if (!months.isEmpty()) parts << months;
  parts << QStringLiteral("تاریخ چاپ: ") + SolarDateText(printed);
  return parts.join(QStringLiteral(" – "));
}
}  // namespace

QString ProgramNameForPages() {
  return QStringLiteral("کاژوان ویِژه مخارج خانواده");
}

QString SolarDateText(const SolarDate &date) {
  return QStringLiteral("%1 %2 %3").arg(date.day).arg(MonthName(date.month)).arg(date.year);
}

// The key is year * 100 + month: 140304 gives month 4 and year 1403.
QString PeriodText(PeriodKey key) {
  return MonthName(key % 100) + QLatin1Char(' ') + QString::number(key / 100);
}

QString PeriodRangeText(PeriodKey from, PeriodKey to) {
  if (from == to) return PeriodText(from);
  return PeriodText(from) + QStringLiteral(" تا ") + PeriodText(to);
}

ReportSheet StatementSheet(const StatementFilter &filter, const StatementResult &result,
                           const SolarDate &printed) {
  ReportSheet s;
  s.programName = ProgramNameForPages();
  s.reportName = QStringLiteral("گزارش صورتحساب");
  s.headingLines << QStringLiteral("از ") + PeriodRangeText(filter.fromKey, filter.toKey);
  QStringList ticked;
  const QStringList &captions = StatementCategoryCaptions();
  for (size_t i = 0; i < filter.categories.size(); ++i)
    if (filter.categories[i]) ticked << captions[qsizetype(i)];
  s.headingLines << QStringLiteral("سرفصل ها: ") + (ticked.isEmpty()
                                                        ? QStringLiteral("هیچ")
                                                        : ticked.join(QStringLiteral("، ")));
  if (!filter.word.isEmpty())
    s.headingLines << QStringLiteral("با کلمه در شرح: «%1»").arg(filter.word);
  s.headingLines << QStringLiteral("تاریخ چاپ: ") + SolarDateText(printed);
  s.titles = StatementTitles();
  s.rows.reserve(result.rows.size());
  for (const LedgerEntry &e : result.rows) s.rows << Cells(e);
  s.columnWeights = {100, 200, 150, 100};
  for (const auto &[title, amount] : StatementClosingSums(result))
    s.closingLines << title + QLatin1Char(' ') + amount;
  // Each category's total under the closing lines, in the comparison's
  // order of columns.
  if (result.hasTotal) {
    const QStringList &titles = ComparisonTitles();
    for (size_t c = 0; c < result.columnSums.size(); ++c) {
      if (!result.columnListed[c]) continue;
      s.summaryTitles << titles[qsizetype(c + 1)];
      s.summaryValues << GroupedAmount(result.columnSums[c]);
    }
  }
  s.pageHeading = PageHeading(s, PeriodRangeText(filter.fromKey, filter.toKey), printed);
  return s;
}

ReportSheet ComparisonSheet(const ComparisonResult &result, const SolarDate &printed) {
  ReportSheet s;
  s.programName = ProgramNameForPages();
  s.reportName = QStringLiteral("جدول مقایسه ای");
  if (!result.rows.isEmpty())
    s.headingLines << QStringLiteral("از ") +
                          PeriodRangeText(result.rows.front().key, result.rows.back().key);
  s.headingLines << QStringLiteral("تاریخ چاپ: ") + SolarDateText(printed);
  s.titles = ComparisonTitles();
  s.rows.reserve(result.rows.size());
  double savings = 0;
  bool readable = true;
  for (const ComparisonRow &row : result.rows) {
    QStringList cells = row.texts();
    // On paper the month reads by its name.
    cells[0] = PeriodText(row.key);
    s.rows << cells;
    try {
      savings += ParseAmount(row.savings);
    } catch (const ConversionError &) {
      readable = false;
    }
  }
  s.totalRows = ComparisonSummaryRows(result);
  s.averageMonths = ComparisonAverageMonths(result);
  s.columnWeights = QList<int>(12, 80);
  s.columnWeights[0] = 110;
  // A sum past the largest number has no digits to show.
  if (!std::isfinite(savings)) readable = false;
  if (!result.rows.isEmpty() && readable && result.stop == ComparisonResult::Stop::None)
    s.closingLines << QStringLiteral("جمع پس انداز ") + GroupedAmount(savings);
  s.landscape = true;
  s.pageHeading = PageHeading(
      s,
      result.rows.isEmpty() ? QString()
                            : PeriodRangeText(result.rows.front().key, result.rows.back().key),
      printed);
  return s;
}

ReportSheet LedgerSheet(const LedgerTable &table, bool allMonths,
                        const std::array<QString, 10> &totalLabels, const SolarDate &printed) {
  ReportSheet s;
  s.programName = ProgramNameForPages();
  s.reportName = QStringLiteral("ثبت درآمدها و هزینه ها");
  const QString month = table.cell(LedgerTable::Date, table.currentRow());
  s.headingLines << (allMonths ? QStringLiteral("همه ماه ها") : month);
  s.headingLines << QStringLiteral("تاریخ چاپ: ") + SolarDateText(printed);
  for (int c = 0; c < LedgerTable::kColumns; ++c) {
    s.titles << LedgerTable::HeaderText(c);
    s.columnWeights << LedgerTable::ColumnWidth(c);
  }
  // The same rows the totals count: the whole date text must match.
  for (int r = 1; r < table.rowCount(); ++r) {
    if (!allMonths && table.cell(LedgerTable::Date, r) != month) continue;
    s.rows << Cells(table.entry(r));
  }
  const QStringList &titles = ComparisonTitles();
  for (int column = 1; column <= 10; ++column) {
    s.summaryTitles << titles[column];
    s.summaryValues << totalLabels[size_t(kLabelOfColumn[column - 1] - 1)];
  }
  s.pageHeading = PageHeading(s, allMonths ? QStringLiteral("همه ماه ها") : month, printed);
  return s;
}

QList<QStringList> StatementRecords(const StatementResult &result) {
  QList<QStringList> records;
  records.reserve(result.rows.size() + 2);
  records << StatementTitles();
  for (const LedgerEntry &e : result.rows) records << SpreadsheetCells(e);
  // Each sum in the amount column, its title beside it, so that a
  // spreadsheet reads the amounts as numbers.
  for (const auto &[title, amount] : StatementClosingSums(result))
    records << QStringList{amount, title};
  return records;
}

QList<QStringList> ComparisonRecords(const ComparisonResult &result) {
  QList<QStringList> records;
  records.reserve(result.rows.size() + 1);
  records << ComparisonTitles();
  for (const ComparisonRow &row : result.rows) records << row.texts();
  records << ComparisonSummaryRows(result);
  return records;
}

QList<QStringList> LedgerRecords(const LedgerTable &table) {
  QList<QStringList> records;
  records.reserve(table.rowCount());
  // Starts at 0, unlike LedgerSheet, because the header row serves as the titles record.
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList fields;
    for (int c = 0; c < LedgerTable::kColumns; ++c) fields << table.cell(c, r);
    records << fields;
  }
  return records;
}
