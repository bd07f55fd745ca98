/*
 * Checks the figures and texts behind the charts without drawing them: month labels, amounts, axis
 * scales, tooltips and colours. Most tests build a small ledger with Book, run it through
 * BuildComparisonTable or BuildStatement, and turn that result into chart data, so a chart is held
 * to the numbers of its table. Others fill a result by hand where only the chart step matters. A
 * chart that cannot show its amounts is marked tooLarge, while the report behind it still
 * succeeds. Expected texts depend on the decimal separator set once at the start.
 */
#include "reports/chart_data.h"
#include "reports/period_walk.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"

#include <QFile>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// Full heading texts. The reports look for keywords inside them, so two joined together make a
// heading that belongs to two categories.
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");
const QString hRent = QStringLiteral("هزینه اجاره و منزل");
const QString hGifts = QStringLiteral("هزینه کادو و برج");

// Leaves the search word unset, so only the two months, both included, limit what the statement
// lists.
StatementFilter AllBoxes(PeriodKey from, PeriodKey to) {
  StatementFilter f;
  f.fromKey = from;
  f.toKey = to;
  f.categories.fill(true);
  return f;
}
}  // namespace

class TestChartData : public QObject {
  Q_OBJECT
 private slots:
  // Sets program-wide state that the formatting and parsing of amounts use, so it has to come
  // before the other tests.
  void initTestCase() { SetDecimalSeparator(QLatin1Char('.')); }

  void monthLabels_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("label");
    // When both ends are the same month, its name stands once, without the word for "to".
    QTest::newRow("one month") << 140510 << 140510 << QStringLiteral("دی 1405");
    QTest::newRow("across the new year")
        << 140312 << 140402 << QStringLiteral("اسفند 1403 تا اردیبهشت 1404");
  }
  void monthLabels() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, label);
    QCOMPARE(ChartRangeLabel(from, to), label);
  }

  void amounts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("hundreds") << 400.0 << "400";
    QTest::newRow("millions") << 9500000.0 << "9,500,000";
    // The sign stands before the groups, never inside them.
    QTest::newRow("negative hundreds") << -400.0 << "-400";
    QTest::newRow("negative thousands") << -750000.0 << "-750,000";
  }
  void amounts() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ChartAmountText(value), text);
  }

  void axisScales_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    // With no amounts the axis still gets a height, 0 to 1000, rather than an empty range.
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 1000.0 << 200.0;
    QTest::newRow("small") << 0.0 << 1500.0 << 0.0 << 1500.0 << 250.0;
    // The ends go out to whole steps: 9,200,000 with a step of 2,000,000 needs a top of
    // 10,000,000.
    QTest::newRow("millions") << 0.0 << 9200000.0 << 0.0 << 10000000.0 << 2000000.0;
    // 3,000,700 is just past three steps of a million, so the top is 4,000,000; the small loss of
    // 750 costs one whole step below zero.
    QTest::newRow("negative savings")
        << -750.0 << 3000700.0 << -1000000.0 << 4000000.0 << 1000000.0;
    // Zero belongs to the axis even when no amount reaches it, so the top is 0 and not -100.
    QTest::newRow("only negative") << -4500.0 << -100.0 << -5000.0 << 0.0 << 1000.0;
    QTest::newRow("tiny") << 0.0 << 3.0 << 0.0 << 3.0 << 1.0;
  }
  void axisScales() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    const ChartAxisScale s = NiceAxisScale(min, max);
    QCOMPARE(s.low, low);
    QCOMPARE(s.high, high);
    QCOMPARE(s.step, step);
    const QList<double> ticks = s.ticks();
    QCOMPARE(ticks.front(), low);
    QCOMPARE(ticks.back(), high);
    // An exact comparison: the ticks must hit zero itself, not a rounding error close to it.
    QVERIFY(ticks.contains(0.0));
    QVERIFY(ticks.size() <= 12);
  }

  // Ranges at the edge of what a double holds: the ends and every tick stay
  // numbers (Qt refuses an axis of "0 - inf" and draws nothing on it).
  void axisScalesStayFinite_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    const double most = std::numeric_limits<double>::max();
    QTest::newRow("largest double") << 0.0 << most;
    // Rounding this up to a tidy 2e308 would pass the largest double, about 1.797e308, and give
    // infinity.
    QTest::newRow("rounded up past it") << 0.0 << 1.7e308;
    // Each end is finite, but their distance, 3.4e308, is not, so a step worked out from that
    // distance would be infinite.
    QTest::newRow("either side") << -1.7e308 << 1.7e308;
    QTest::newRow("largest loss") << -most << 0.0;
  }
  void axisScalesStayFinite() {
    QFETCH(double, min);
    QFETCH(double, max);
    const ChartAxisScale s = NiceAxisScale(min, max);
    QVERIFY(std::isfinite(s.low) && std::isfinite(s.high) && std::isfinite(s.step));
    // Keeping the ends finite must not cut the data off: both given amounts still lie within the
    // axis.
    QVERIFY(s.low <= min);
    QVERIFY(s.high >= max);
    const QList<double> ticks = s.ticks();
    QVERIFY(!ticks.isEmpty());
    QVERIFY(ticks.size() <= 12);
    QVERIFY(ticks.contains(0.0));
    for (double t : ticks)
      QVERIFY2(std::isfinite(t) && t >= s.low && t <= s.high, qPrintable(QString::number(t)));
  }

  // An amount no axis can show whole, as an old file may hold: the chart
  // has no plot, and says why. Up to 2^53 it is drawn as ever.
  void hugeAmountsGiveNoPlot_data() {
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("food");
    QTest::addColumn<QString>("rent");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("household") << "12,500,000"
                               << "1,250,000"
                               << "4,000,000" << false;
    // 2^53 is 9,007,199,254,740,992, up to which a double holds every whole number exactly. The
    // bound itself still counts as drawable.
    QTest::newRow("at the bound") << "9,007,199,254,740,992"
                                  << "1"
                                  << "1" << false;
    QTest::newRow("21 digits") << "999,999,999,999,999,999,999"
                               << "1"
                               << "1" << true;
    QTest::newRow("1e308") << QLatin1Char('1') + QString(308, QLatin1Char('0')) << "1"
                           << "1" << true;
    QTest::newRow("a cost alone") << "1"
                                  << "99,999,999,999,999,999,999"
                                  << "1" << true;
    // Each cost fits; their stack does not.
    QTest::newRow("stack past the bound") << "1"
                                          << "5,000,000,000,000,000"
                                          << "5,000,000,000,000,000" << true;
  }
  void hugeAmountsGiveNoPlot() {
    QFETCH(QString, income);
    QFETCH(QString, food);
    QFETCH(QString, rent);
    QFETCH(bool, tooLarge);
    const QString month = QStringLiteral("تیر 1390");
    const LedgerTable book =
        Book({{income, "", hIncome, month}, {food, "", hFood, month}, {rent, "", hRent, month}});
    const ComparisonResult table = BuildComparisonTable(book);
    // The table must take these amounts without stopping, so that tooLarge is the chart's own
    // answer and not the result of a failed report.
    QCOMPARE(table.stop, ComparisonResult::Stop::None);
    const ComparisonChartData data = ComparisonChartDataOf(table);
    QCOMPARE(data.tooLarge, tooLarge);
    // The scale must be finite even when there is no plot.
    QVERIFY(std::isfinite(data.scale.low) && std::isfinite(data.scale.high));
    if (!tooLarge) QVERIFY(data.scale.high >= ParseAmount(income));

    // The key 139004 is the month of the three entries, so all of them reach the statement.
    const StatementFilter filter = AllBoxes(139004, 139004);
    const StatementResult statement = BuildStatement(book, filter);
    // Being too large does not take the chart away: it still exists, and it carries the flag
    // instead of slices.
    QVERIFY(HasStatementChart(statement));
    const StatementChartData donut = StatementChartDataOf(statement, filter);
    QCOMPARE(donut.tooLarge, tooLarge);
    QCOMPARE(donut.slices.isEmpty(), tooLarge);
    for (const StatementChartSlice &slice : donut.slices) QVERIFY(std::isfinite(slice.share));
  }

  void hugeBudgetGivesNoPlot() {
    // Filled by hand, since only the step from report to chart is tested. Eighteen zeros after the
    // one fit a qint64 but are far past 2^53.
    BudgetReport report;
    report.from = report.to = 139004;
    BudgetReportRow row;
    row.category = 2;
    row.name = QStringLiteral("غذا");
    row.planned = 1000;
    row.spent = 1000000000000000000;  // an old file's 19 digits
    report.rows.push_back(row);
    QVERIFY(BudgetChartDataOf(report).tooLarge);
    report.rows.back().spent = 900;
    const BudgetChartData fits = BudgetChartDataOf(report);
    QVERIFY(!fits.tooLarge);
    // The same report with 900 spent fits again, and the planned 1000 sets the top of the axis.
    QCOMPARE(fits.scale.high, 1000.0);
  }

  void comparisonSeriesAreTheTablesCells() {
    // The two food entries of the second month must be added in one cell: 1,500 + 250 = 1,750. Its
    // savings are 1,000 - 1,750 - 600 = -1,350.
    const LedgerTable book = Book({{"2,000", "", hIncome, QStringLiteral("دی 1405")},
                                   {"1,500", "", hFood, QStringLiteral("بهمن 1405")},
                                   {"250", "", hFood, QStringLiteral("بهمن 1405")},
                                   {"1,000", "", hIncome, QStringLiteral("بهمن 1405")},
                                   {"600", "", hGifts, QStringLiteral("بهمن 1405")}});
    const ComparisonResult table = BuildComparisonTable(book);
    QCOMPARE(table.rows.size(), 2);
    const ComparisonChartData data = ComparisonChartDataOf(table);
    QCOMPARE(data.months, (QStringList{QStringLiteral("دی 1405"), QStringLiteral("بهمن 1405")}));
    for (int m = 0; m < 2; ++m) {
      const ComparisonRow &row = table.rows[m];
      // A category without entries is an empty cell in the table but must be 0 in the series, so
      // that each series has a value for each month.
      QCOMPARE(data.income[m], row.cells[0].isEmpty() ? 0.0 : ParseAmount(row.cells[0]));
      // Two offsets meet here: column c is cell c - 1, because cells leave out the month, and cost
      // series c - 2, because the series leave out the income too.
      for (int c = 2; c <= 10; ++c) {
        const QString &cell = row.cells[size_t(c - 1)];
        QCOMPARE(data.costs[size_t(c - 2)][m], cell.isEmpty() ? 0.0 : ParseAmount(cell));
      }
      QCOMPARE(data.savings[m], ParseAmount(row.savings));
    }
    QCOMPARE(data.costs[1][1], 1750.0);  // food, column 3
    QCOMPARE(data.costs[7][1], 600.0);   // gifts, column 9
    QCOMPARE(data.savings[1], -1350.0);
    QVERIFY(data.scale.low <= -1350);
    // The costs are stacked, so the axis must reach their sum, 1,750 + 600 = 2,350, and not just
    // the largest one.
    QVERIFY(data.scale.high >= 2350);
    // The cost tip takes an index into the cost series, where 1 is food, but the line tip takes a
    // table column: 11 for savings and 1 for income.
    QCOMPARE(ComparisonCostTip(data, 1, 1), QStringLiteral("بهمن 1405\nغذا: 1,750"));
    QCOMPARE(ComparisonLineTip(data, 11, 1), QStringLiteral("بهمن 1405\nپس انداز: -1,350"));
    QCOMPARE(ComparisonLineTip(data, 1, 0), QStringLiteral("دی 1405\nدرآمد: 2,000"));
  }

  void monthLabelsThinOut_data() {
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("step");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("a year") << 12 << 1;
    QTest::newRow("thirteen") << 13 << 2;
    // Every third month and the last would be 13 labels.
    QTest::newRow("three years") << 36 << 4;
    // The labels 0, 24, up to 216 are ten, and month 239 is the eleventh.
    QTest::newRow("twenty years") << 240 << 24;
  }
  void monthLabelsThinOut() {
    QFETCH(int, months);
    QFETCH(int, step);
    ComparisonResult table;
    PeriodKey key = 139001;
    // NextPeriodKey carries the key over the new year, from 139012 to 139101; adding 1 would give
    // a month 13.
    for (int i = 0; i < months; ++i, key = NextPeriodKey(key)) {
      ComparisonRow row;
      row.key = key;
      row.savings = "0";
      table.rows << row;
    }
    const ComparisonChartData data = ComparisonChartDataOf(table);
    QCOMPARE(data.months.size(), months);
    QVERIFY(data.labelled.size() <= kMostMonthLabels);
    // An empty list has no front or back, so the checks below must not run for it.
    if (months == 0) {
      QVERIFY(data.labelled.isEmpty());
      return;
    }
    // A regular step from the first month, and the last month always.
    QCOMPARE(data.labelled.front(), 0);
    QCOMPARE(data.labelled.back(), months - 1);
    // The last label is left out of the loop because it marks the last month, which need not fall
    // on the step.
    for (int i = 0; i + 1 < data.labelled.size(); ++i) QCOMPARE(data.labelled[i], i * step);
    // Keeps the last two labels from crowding each other: they must be at least half a step apart,
    // rounded up. For 36 months that is 35 - 32 = 3 against a least gap of 2.
    if (data.labelled.size() > 2)
      QVERIFY(data.labelled.back() - data.labelled[data.labelled.size() - 2] >= (step + 1) / 2);
  }

  void donutHoldsTheStatementsCosts() {
    const LedgerTable book = Book({{"9,500", "", hIncome, QStringLiteral("اسفند 1403")},
                                   {"1,250", "", hFood, QStringLiteral("اسفند 1403")},
                                   {"4,000", "", hRent, QStringLiteral("فروردین 1404")},
                                   {"750", "", hFood, QStringLiteral("فروردین 1404")},
                                   {"7", "", hGifts, QStringLiteral("خرداد 1404")},
                                   // Income and rent in one heading: income.
                                   {"500", "", hIncome + hRent, QStringLiteral("فروردین 1404")}});
    // The filter ends at 140402, so the gift of 7 in the month after must not appear among the
    // costs or as a slice.
    const StatementFilter filter = AllBoxes(140312, 140402);
    const StatementResult statement = BuildStatement(book, filter);
    QVERIFY(HasStatementChart(statement));
    const StatementChartData data = StatementChartDataOf(statement, filter);
    QCOMPARE(data.range, QStringLiteral("اسفند 1403 تا اردیبهشت 1404"));
    // 9,500 plus the 500 whose heading names both income and rent. Were that entry taken as rent,
    // the rent slice would be 4,500.
    QCOMPARE(data.income, 10000.0);
    QCOMPARE(data.costs, 6000.0);
    QCOMPARE(data.net, statement.net);
    // The chart splits the entries into income and costs by itself, so their difference must lead
    // back to the statement's own net amount.
    QCOMPARE(data.income - data.costs, statement.net);
    // Categories without costs get no slice. The two that remain stand in column order, not by the
    // order of the entries, where food comes first.
    QCOMPARE(data.slices.size(), 2);
    QCOMPARE(data.slices[0].column, 2);
    QCOMPARE(data.slices[0].amount, 4000.0);
    QCOMPARE(data.slices[1].column, 3);
    QCOMPARE(data.slices[1].amount, 2000.0);
    // Shares are parts of the costs, not of the income: 4,000 of 6,000 is 66.7%.
    QCOMPARE(StatementSliceLabel(data.slices[0]), QStringLiteral("اجاره 66.7%"));
    QCOMPARE(StatementSliceTip(data.slices[1]), QStringLiteral("غذا: 2,000\n33.3%"));
    QCOMPARE(StatementSummaryLines(data), (QStringList{QStringLiteral("درآمد: 10,000"),
                                                       QStringLiteral("هزینه‌ها: 6,000"),
                                                       QStringLiteral("جمع: 4,000")}));
  }

  void onlyACompleteStatementHasAChart() {
    QVERIFY(!HasStatementChart(StatementResult()));
    // An empty amount stops the statement partway, and a chart of the rows listed up to then would
    // show wrong totals.
    const LedgerTable book = Book({{"", "", hFood, QStringLiteral("اسفند 1403")}});
    const StatementResult failed = BuildStatement(book, AllBoxes(140312, 140312));
    QCOMPARE(failed.stop, StatementResult::Stop::ListingFailure);
    QVERIFY(!HasStatementChart(failed));
    // A book without entries still gives a complete statement, so it has a chart, though one
    // without slices. That keeps "nothing spent" apart from "failed".
    const StatementResult empty = BuildStatement(Book({}), AllBoxes(140312, 140312));
    QVERIFY(HasStatementChart(empty));
    QVERIFY(StatementChartDataOf(empty, AllBoxes(140312, 140312)).slices.isEmpty());
  }

  // Every category keeps one colour, its own, taken from its picture in the
  // main window (other costs have a button, not a picture).
  void coloursComeFromThePictures() {
    const char *pictures[] = {"income", "home",      "food",      "clothing", "children",
                              "travel", "utilities", "telephone", "gifts"};
    QSet<ChartRgb> seen;
    // Columns 1 to 9 take their picture from place column - 1. Column 10 has none and leaves the
    // loop before the file is opened, but only after its name and colour are checked.
    for (int column = 1; column <= 10; ++column) {
      const ChartCategory &c = ChartCategoryOfColumn(column);
      QCOMPARE(c.column, column);
      QCOMPARE(c.name, ComparisonTitles()[column]);
      QVERIFY2(!seen.contains(c.rgb), qPrintable(c.name));
      seen << c.rgb;
      if (column == 10) continue;
      // The pictures are read from the source tree, through a path the build must define, so the
      // test needs those files where it runs.
      QFile svg(QStringLiteral(KAZHVAN_SOURCE_DIR "/resources/icons/%1.svg")
                    .arg(QLatin1String(pictures[column - 1])));
      QVERIFY2(svg.open(QIODevice::ReadOnly), qPrintable(svg.fileName()));
      // Padded to six hexadecimal digits, since a colour with little red would otherwise lose its
      // leading zeros and not be found. The search ignores case because a picture may write its
      // digits in capitals.
      const QString colour = QStringLiteral("#%1").arg(c.rgb, 6, 16, QLatin1Char('0'));
      QVERIFY2(QString::fromUtf8(svg.readAll()).contains(colour, Qt::CaseInsensitive),
               qPrintable(colour + " in " + svg.fileName()));
    }
    // The savings line has a colour outside the ten categories, so it cannot be taken for one of
    // them.
    QVERIFY(!seen.contains(ChartSavingsRgb()));
  }
};

QTEST_GUILESS_MAIN(TestChartData)
#include "test_chart_data.moc"
