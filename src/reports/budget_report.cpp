/*
 * Sums the planned and spent amounts of a range of months by category and turns the result into a
 * printed sheet, plain records or a workbook. BuildBudgetReport fills the report in one pass over
 * the plan's months and one over the ledger's rows; the other builders take their rows through
 * listed(), so a failed report gives them titles and headings but no rows. Planned and spent sums
 * sit at category minus one, with income, category 10, last.
 */
#include "reports/budget_report.h"

#include "ledger/categories.h"
#include "reports/period_walk.h"
#include "reports/report_keywords.h"
#include "text/amount_text.h"
#include "text/bidi_text.h"
#include "text/conversion_error.h"

#include <algorithm>

namespace {

// The reports' keywords in their order, and the category each stands for.
constexpr int kCategoryOfKeyword[kReportKeywordCount] = {10, 1, 2, 6, 4, 3, 8, 7, 5, 9};

// The costs in the order of the pictures, rent first.
constexpr int kCostOrder[9] = {1, 2, 6, 3, 4, 5, 8, 7, 9};

// A number outside 1 to 10 gives a null string; the costs' total, category 0, gets its name in
// BuildBudgetReport.
QString CategoryName(int category) {
  switch (category) {
    case 1:
      return QStringLiteral("اجاره و منزل");
    case 2:
      return QStringLiteral("مواد غذایی");
    case 3:
      return QStringLiteral("پوشاک");
    case 4:
      return QStringLiteral("فرزندان");
    case 5:
      return QStringLiteral("کادو و برج");
    case 6:
      return QStringLiteral("مسافرت و خودرو");
    case 7:
      return QStringLiteral("آب و برق و گاز");
    case 8:
      return QStringLiteral("تلفن و موبایل");
    case 9:
      return QStringLiteral("سایر مخارج");
    case 10:
      return QStringLiteral("درآمد");
  }
  return {};
}

}  // namespace

QString BudgetReportRow::percentText() const {
  if (planned <= 0) return {};
  // Adding half the divisor rounds a positive quotient to the nearest whole: 200 spent of 300
  // planned is (20000 + 150) / 300 = 67, where plain division gives 66.
  const qint64 percent = (spent * 100 + planned / 2) / planned;
  return QString::number(percent) + QChar(0x066A);
}

// The order of the cells must match BudgetReportTitles, the column weights in BudgetSheet and the
// amount flags in BudgetXlsx.
QStringList BudgetReportRow::texts() const {
  return {name, GroupedAmount(planned), GroupedAmount(spent), GroupedAmount(left()), percentText()};
}

QStringList BudgetReportRow::shownTexts() const {
  QStringList cells = texts();
  for (QString &cell : cells)
    if (cell.startsWith(QLatin1Char('-'))) cell = LeftToRightIsolate(cell);
  return cells;
}

std::vector<BudgetReportRow> BudgetReport::listed() const {
  // Without this a failed report would still list the total and the income as two rows of zeros.
  if (failed) return {};
  std::vector<BudgetReportRow> out = rows;
  out.push_back(costs);
  out.push_back(income);
  return out;
}

const QStringList &BudgetReportTitles() {
  static const QStringList titles = {
      QStringLiteral("سرفصل"), QStringLiteral("بودجه"),     QStringLiteral("خرج شده"),
      QStringLiteral("مانده"), QStringLiteral("درصد مصرف"),
  };
  return titles;
}

BudgetReport BuildBudgetReport(const LedgerTable &table, const BudgetPlan &plan, PeriodKey from,
                               PeriodKey to) {
  // Both the month loop and the date test below need from <= to.
  if (from > to) std::swap(from, to);
  BudgetReport report;
  report.from = from;
  report.to = to;
  std::array<qint64, 10> planned{}, spent{};
  for (qint64 m = from; m <= to; m = NextPeriodKey(PeriodKey(m))) {
    ++report.months;
    if (const BudgetAmounts *a = plan.planFor(PeriodKey(m)))
      for (int c = 1; c <= 10; ++c) planned[size_t(c - 1)] += a->of(c);
  }
  try {
    KeywordMasks masks;
    QString lastDate;
    bool lastIn = false, haveDate = false;
    for (int r = 1; r < table.rowCount(); ++r) {
      const int mask = masks(table.cell(LedgerTable::Heading, r));
      if (mask == 0) continue;
      // Dates repeat from row to row: each run is read once.
      const QString &date = table.cell(LedgerTable::Date, r);
      // haveDate makes the first date get read even when it is empty, since an empty text equals
      // the initial lastDate.
      if (!haveDate || date != lastDate) {
        lastDate = date;
        haveDate = true;
        const PeriodKey key = PeriodKeyOf(date);
        lastIn = key >= from && key <= to;
      }
      // Amounts outside the range are never converted, so an unreadable one there does not fail
      // the report.
      if (!lastIn) continue;
      // The lowest set bit decides when a heading holds several keywords: mask 6 gives keyword 1,
      // so category 1. The search ends because mask is not zero here.
      int keyword = 0;
      while (!(mask & (1 << keyword))) ++keyword;
      QString amount = table.cell(LedgerTable::Amount, r);
      amount.remove(QLatin1Char(','));
      qint64 &sum = spent[size_t(kCategoryOfKeyword[keyword] - 1)];
      // A sum past 64 bits fails the report just as an unreadable amount does.
      if (__builtin_add_overflow(sum, DigitsToInt64(amount), &sum))
        throw ConversionError(table.cell(LedgerTable::Amount, r));
    }
  } catch (const ConversionError &e) {
    // Sums gathered so far are dropped; only the range, the month count and the message remain.
    report.failed = true;
    report.message = e.message();
    return report;
  }
  for (int c : kCostOrder) {
    BudgetReportRow row{c, CategoryName(c), planned[size_t(c - 1)], spent[size_t(c - 1)]};
    report.costs.planned += row.planned;
    report.costs.spent += row.spent;
    report.rows.push_back(row);
  }
  report.costs.name = QStringLiteral("جمع هزینه ها");
  // Income stays out of the costs' total, and its left() is negative when more came in than
  // expected.
  report.income = {10, CategoryName(10), planned[9], spent[9]};
  return report;
}

// Gives one value per month in the order of months, so the chart can use the same index for both.
QList<double> PlannedCostsOf(const BudgetPlan &plan, const QList<PeriodKey> &months) {
  QList<double> out;
  out.reserve(months.size());
  for (PeriodKey m : months) {
    const BudgetAmounts *a = plan.planFor(m);
    out << (a ? double(a->costs()) : 0.0);
  }
  return out;
}

ReportSheet BudgetSheet(const BudgetReport &report, const SolarDate &printed) {
  ReportSheet s;
  s.programName = ProgramNameForPages();
  s.reportName = QStringLiteral("گزارش بودجه");
  s.headingLines << QStringLiteral("از ") + PeriodRangeText(report.from, report.to);
  s.headingLines << QStringLiteral("تاریخ چاپ: ") + SolarDateText(printed);
  s.titles = BudgetReportTitles();
  for (const BudgetReportRow &row : report.listed()) s.rows << row.shownTexts();
  s.columnWeights = {150, 110, 110, 110, 80};
  return s;
}

QList<QStringList> BudgetRecords(const BudgetReport &report) {
  QList<QStringList> records;
  records << BudgetReportTitles();
  for (const BudgetReportRow &row : report.listed()) records << row.texts();
  return records;
}

XlsxReport BudgetXlsx(const BudgetReport &report, const SolarDate &printed) {
  const ReportSheet sheet = BudgetSheet(report, printed);
  XlsxReport x;
  x.sheetName = sheet.reportName;
  x.titles = sheet.titles;
  // The first record holds the titles, which the workbook takes separately.
  x.rows = BudgetRecords(report).mid(1);
  // The percent column is not an amount, as its cells are text with a percent sign or empty.
  x.amountColumns = {false, true, true, true, false};
  x.notes = sheet.headingLines;
  return x;
}
