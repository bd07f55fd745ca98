// The budget report's figures against sums made here the slow way, its
// pages and CSV, and the comparison chart's planned line.
#include "ledger/budget_plan.h"
#include "ledger/categories.h"
#include "ledger/ledger_generator.h"
#include "reports/budget_report.h"
#include "reports/chart_data.h"
#include "reports/comparison.h"
#include "text/amount_text.h"

#include <QtTest>

namespace {

// The category of a heading by its whole text, as the program writes it.
int CategoryOfHeading(const QString &heading) {
  // Compares whole headings, unlike the keyword search of the reports, and accepts both the
  // wording of a new entry and that of a changed one. A heading that is neither gives 0.
  for (int c = 1; c <= 10; ++c)
    if (heading == NewEntryHeading(c) || heading == ChangedHeading(c)) return c;
  return 0;
}

// Needs exactly a month name, one space and a year: "تیر 1406" gives 1406 * 100 + 3 + 1 = 140604.
// Untidy dates are not handled, so it suits generated books only.
PeriodKey MonthOfDate(const QString &date) {
  const QStringList parts = date.split(QLatin1Char(' '));
  return parts[1].toInt() * 100 + int(MonthNames().indexOf(parts[0])) + 1;
}

// The plan of a month by a walk over the revisions from the start.
const BudgetAmounts *PlanOfMonth(const BudgetPlan &plan, PeriodKey month) {
  // Takes the last revision that starts on or before the month, which relies on the revisions
  // coming in ascending order. It is null before the first one. The result points into the plan's
  // revisions, so the plan must outlive it.
  const BudgetAmounts *found = nullptr;
  for (const auto &[from, amounts] : plan.revisions())
    if (from <= month) found = &amounts;
  return found;
}

// Three revisions. From 139506 each category c has c million; from 139801 category 2 rises to
// 9,000,000 and category 9 drops to 0; from 140207 the income, category 10, is 123,456,789. The
// same amounts object is changed and stored again, so a later revision keeps the earlier changes.
BudgetPlan SomePlan() {
  BudgetPlan plan;
  BudgetAmounts a;
  for (int c = 1; c <= 10; ++c) a.set(c, 1'000'000 * c);
  plan.setFrom(139506, a);
  a.set(2, 9'000'000);
  a.set(9, 0);
  plan.setFrom(139801, a);
  a.set(10, 123'456'789);
  plan.setFrom(140207, a);
  return plan;
}

}  // namespace

class TestBudgetReport : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before the other slots. The separator is shared by the whole program, so it
  // is set here rather than left to whatever it was.
  void initTestCase() { SetDecimalSeparator(QLatin1Char('.')); }
  void figuresMatchSumsMadeIndependently_data();
  void figuresMatchSumsMadeIndependently();
  void rowsAndTexts();
  void unreadableAmountStopsTheReport();
  void comparisonChartCarriesThePlannedLine();
};

void TestBudgetReport::figuresMatchSumsMadeIndependently_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  // This range ends before 139506, so all planned sums must be zero while the months are still
  // counted.
  QTest::newRow("before any plan") << 139001 << 139412;
  // The first eight months, 139410 to 139505, have no plan; the rest cross all three revisions.
  QTest::newRow("across three revisions") << 139410 << 140312;
  // The month a revision starts in must already use its amounts.
  QTest::newRow("one month") << 139801 << 139801;
  // The ends may come in either order; the sums are made over 139703 to 140112, which is 58
  // months.
  QTest::newRow("reversed") << 140112 << 139703;
  // The last revision has no end, so the plan goes on: 24 months of income give 24 * 123,456,789 =
  // 2,962,962,936.
  QTest::newRow("after the book") << 140501 << 140612;
}

void TestBudgetReport::figuresMatchSumsMadeIndependently() {
  QFETCH(int, from);
  QFETCH(int, to);
  const LedgerTable t = GenerateLedger(6000, 7);
  const BudgetPlan plan = SomePlan();
  const BudgetReport r = BuildBudgetReport(t, plan, from, to);
  QVERIFY(!r.failed);
  const int lo = std::min(from, to), hi = std::max(from, to);

  // Indexed by category, 1 to 10. Place 0 collects entries whose heading is not recognised, and no
  // comparison below reads it.
  std::array<qint64, 11> spent{}, planned{};
  for (int row = 1; row < t.rowCount(); ++row) {
    const PeriodKey m = MonthOfDate(t.cell(LedgerTable::Date, row));
    if (m < lo || m > hi) continue;
    QString amount = t.cell(LedgerTable::Amount, row);
    amount.remove(QLatin1Char(','));
    // Whole numbers are added as qint64, so the figures can be compared exactly. An empty amount
    // counts as zero.
    spent[size_t(CategoryOfHeading(t.cell(LedgerTable::Heading, row)))] +=
        amount.isEmpty() ? 0 : amount.toLongLong();
  }
  int months = 0;
  // Steps through years and months separately, because keys are not consecutive across a new year:
  // 140012 is followed by 140101.
  for (int y = lo / 100; y <= hi / 100; ++y)
    for (int mo = 1; mo <= 12; ++mo) {
      const int m = y * 100 + mo;
      if (m < lo || m > hi) continue;
      ++months;
      if (const BudgetAmounts *a = PlanOfMonth(plan, m))
        for (int c = 1; c <= 10; ++c) planned[size_t(c)] += a->of(c);
    }
  QCOMPARE(r.months, months);
  // Only the nine cost categories have rows; the income stands apart in r.income and must stay out
  // of the cost totals.
  QCOMPARE(int(r.rows.size()), 9);
  qint64 costPlanned = 0, costSpent = 0;
  for (const BudgetReportRow &row : r.rows) {
    QCOMPARE(row.planned, planned[size_t(row.category)]);
    QCOMPARE(row.spent, spent[size_t(row.category)]);
    costPlanned += planned[size_t(row.category)];
    costSpent += spent[size_t(row.category)];
  }
  QCOMPARE(r.costs.planned, costPlanned);
  QCOMPARE(r.costs.spent, costSpent);
  QCOMPARE(r.income.planned, planned[10]);
  QCOMPARE(r.income.spent, spent[10]);
}

void TestBudgetReport::rowsAndTexts() {
  LedgerTable t;
  t.setRowCount(4);
  const QString rows[3][3] = {
      {QStringLiteral("150,000"), NewEntryHeading(2), QStringLiteral("تیر 1406")},
      {QStringLiteral("50,000"), NewEntryHeading(2), QStringLiteral("مرداد 1406")},
      {QStringLiteral("30,000,000"), NewEntryHeading(10), QStringLiteral("تیر 1406")},
  };
  for (int r = 0; r < 3; ++r) {
    t.setCell(LedgerTable::Amount, r + 1, rows[r][0]);
    t.setCell(LedgerTable::Heading, r + 1, rows[r][1]);
    t.setCell(LedgerTable::Date, r + 1, rows[r][2]);
  }
  BudgetPlan plan;
  BudgetAmounts a;
  a.set(2, 100'000);
  a.set(10, 40'000'000);
  // The plan starts at 140601 and the report covers two months, so each planned amount counts
  // twice: 2 * 100,000 for food and 2 * 40,000,000 for income.
  plan.setFrom(140601, a);
  const BudgetReport r = BuildBudgetReport(t, plan, 140604, 140605);
  // The list holds the nine costs at 0 to 8, their sum at 9 and the income at 10.
  const std::vector<BudgetReportRow> listed = r.listed();
  QCOMPARE(int(listed.size()), 11);
  QCOMPARE(listed[1].texts(), QStringList({QStringLiteral("مواد غذایی"), "200,000", "200,000", "0",
                                           QStringLiteral("100٪")}));
  // With nothing planned there is no percentage to give, so the text is empty rather than "0٪".
  QCOMPARE(listed[0].texts(),
           QStringList({QStringLiteral("اجاره و منزل"), "0", "0", "0", QString()}));
  QCOMPARE(listed[9].texts(), QStringList({QStringLiteral("جمع هزینه ها"), "200,000", "200,000",
                                           "0", QStringLiteral("100٪")}));
  // 30,000,000 of 80,000,000 is 37.5 percent, shown rounded as 38.
  QCOMPARE(listed[10].texts(), QStringList({QStringLiteral("درآمد"), "80,000,000", "30,000,000",
                                            "50,000,000", QStringLiteral("38٪")}));
  // Tir alone: past the plan.
  const BudgetReport tir = BuildBudgetReport(t, plan, 140604, 140604);
  QCOMPARE(tir.rows[1].texts(), QStringList({QStringLiteral("مواد غذایی"), "100,000", "150,000",
                                             "-50,000", QStringLiteral("150٪")}));
  // Pages and CSV carry the same rows under the same titles.
  const QList<QStringList> records = BudgetRecords(r);
  // The CSV has the titles first, so record n + 1 is listed row n: 1 + 11 = 12. The sheet's rows
  // leave the titles out, hence one fewer.
  QCOMPARE(records.size(), 12);
  QCOMPARE(records[0], BudgetReportTitles());
  QCOMPARE(records[2], listed[1].texts());
  const ReportSheet sheet = BudgetSheet(r, SolarDate{1406, 6, 1});
  QCOMPARE(sheet.reportName, QStringLiteral("گزارش بودجه"));
  QCOMPARE(sheet.rows.size(), records.size() - 1);
  // Food has no negative amount here, so page and CSV texts are equal; in the overspent month
  // below, the page wraps the amount in direction marks.
  QCOMPARE(sheet.rows[1], records[2]);
  // A negative amount reads with its minus first in the right-to-left page.
  QCOMPARE(BudgetSheet(tir, SolarDate{1406, 6, 1}).rows[1][3],
           QStringLiteral("\u2066-50,000\u2069"));
  QVERIFY(sheet.headingLines.first().contains(QStringLiteral("تیر 1406")));
}

void TestBudgetReport::unreadableAmountStopsTheReport() {
  LedgerTable t;
  t.setRowCount(2);
  // Twenty nines are more than a qint64 holds, at most 9,223,372,036,854,775,807. The report must
  // fail with a message and list nothing, not show a wrong sum.
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("99999999999999999999"));
  t.setCell(LedgerTable::Heading, 1, NewEntryHeading(2));
  t.setCell(LedgerTable::Date, 1, QStringLiteral("تیر 1406"));
  const BudgetReport r = BuildBudgetReport(t, BudgetPlan{}, 140601, 140612);
  QVERIFY(r.failed);
  QVERIFY(!r.message.isEmpty());
  QVERIFY(r.listed().empty());
}

void TestBudgetReport::comparisonChartCarriesThePlannedLine() {
  const LedgerTable t = GenerateLedger(800, 3);
  const ComparisonResult table = BuildComparisonTable(t);
  // No plan and a plan without revisions both give no line at all, which differs from a line of
  // zeros.
  QVERIFY(ComparisonChartDataOf(table).planned.isEmpty());
  QVERIFY(ComparisonChartDataOf(table, BudgetPlan{}).planned.isEmpty());
  const BudgetPlan plan = SomePlan();
  const ComparisonChartData data = ComparisonChartDataOf(table, plan);
  QCOMPARE(data.planned.size(), table.rows.size());
  for (qsizetype i = 0; i < table.rows.size(); ++i) {
    const BudgetAmounts *a = PlanOfMonth(plan, table.rows[i].key);
    // The line has one point for each month of the table, so months before the first revision get
    // 0 and keep the indexes in step.
    QCOMPARE(data.planned[i], a ? double(a->costs()) : 0.0);
    // The axis must take the plan into account, or a plan above the real amounts would leave the
    // plot.
    QVERIFY(data.planned[i] <= data.scale.high);
  }
  const BudgetReport report = BuildBudgetReport(t, plan, 139801, 139812);
  const BudgetChartData bars = BudgetChartDataOf(report);
  // The bars show the cost rows only, in the report's order; the income has none.
  QCOMPARE(bars.names.size(), 9);
  QCOMPARE(bars.planned[1], double(report.rows[1].planned));
  QCOMPARE(bars.spent[1], double(report.rows[1].spent));
}

QTEST_GUILESS_MAIN(TestBudgetReport)
#include "test_budget_report.moc"
