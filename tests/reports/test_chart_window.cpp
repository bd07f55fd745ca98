/*
 * Drives the statement window and the comparison window through their real widgets, opens the
 * chart window from them, and holds what it draws against the grid the report shows. Before each
 * test, init rebuilds the shared state with the family book and empties the prompter, which stands
 * in for the user's file picker and records messages. Tests then show a report, open its chart
 * with OpenChart and look at series, legend, tooltips, menus, saved files or printed pages. A
 * statement has to be made with MakeStatement before its chart can be opened, while the comparison
 * is ready once shown. The PDF checks need pdfinfo, pdffonts and pdftotext on the path, and one
 * test runs the command-line tool.
 */
#include "support/queued_prompter.h"

#include "app/app_state.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "reports/chart_data.h"
#include "reports/comparison.h"
#include "reports/report_charts.h"
#include "reports/report_grid.h"
#include "reports/statement.h"
#include "reports/tfm_chart.h"
#include "reports/tfm_goz.h"
#include "reports/tfm_goz1.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"
#include "ui/fonts.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {
// These are the ledger's own category texts, and they route an entry to its column. The table and
// charts show shorter titles: an entry under this file's rent text appears as "اجاره". A text that
// is not a known category lands in no column.
const QString hIncome = QStringLiteral("درآمد");
const QString hRent = QStringLiteral("هزینه اجاره و منزل");
const QString hFood = QStringLiteral("هزینه مواد غذایی");
const QString hClothes = QStringLiteral("هزینه پوشاک");
const QString hPower = QStringLiteral("هزینه آب و برق و گاز");
const QString hTravel = QStringLiteral("هزینه مسافرت و تفریحات");
const QString hGifts = QStringLiteral("هزینه کادو و برج");
const QString hPhone = QStringLiteral("هزینه تلفن و موبایل");
const QString hOther = QStringLiteral("سایر مخارج");

// The book of the README's pictures: three months of a family's year.
QList<LedgerEntry> FamilyBook() {
  // Fields are amount, description, category and month. Income is 9,500,000 in each month; costs
  // come to 8,600,000, 9,200,000 and 8,550,000, together 26,350,000. Tooltip, colour and PDF tests
  // rely on these amounts and on the spread of categories, so a change here reaches beyond one
  // test.
  return {
      {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("اسفند 1403")},
      {"1,250,000", QStringLiteral("نان و شیر و میوه"), hFood, QStringLiteral("اسفند 1403")},
      {"4,000,000", QStringLiteral("اجاره خانه"), hRent, QStringLiteral("اسفند 1403")},
      {"950,000", QStringLiteral("قبض برق"), hPower, QStringLiteral("اسفند 1403")},
      {"2,400,000", QStringLiteral("لباس عید بچه‌ها"), hClothes,
       QStringLiteral("اسفند 1403")},
      {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("فروردین 1404")},
      {"3,500,000", QStringLiteral("سفر نوروز به شمال"), hTravel, QStringLiteral("فروردین 1404")},
      {"600,000", QStringLiteral("هدیه تولد"), hGifts, QStringLiteral("فروردین 1404")},
      {"1,100,000", QStringLiteral("نان و گوشت"), hFood, QStringLiteral("فروردین 1404")},
      {"4,000,000", QStringLiteral("اجاره خانه"), hRent, QStringLiteral("فروردین 1404")},
      {"350,000", QStringLiteral("شارژ موبایل"), hPhone, QStringLiteral("اردیبهشت 1404")},
      {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("اردیبهشت 1404")},
      {"400,000", QStringLiteral("دارو"), hOther, QStringLiteral("اردیبهشت 1404")},
      {"4,000,000", QStringLiteral("اجاره خانه"), hRent, QStringLiteral("اردیبهشت 1404")},
      {"1,300,000", QStringLiteral("خرید ماه"), hFood, QStringLiteral("اردیبهشت 1404")},
      {"700,000", QStringLiteral("قبض گاز"), hPower, QStringLiteral("اردیبهشت 1404")},
      {"1,800,000", QStringLiteral("کلاس زبان"), QStringLiteral("هزینه فرزندان"),
       QStringLiteral("اردیبهشت 1404")},
  };
}

// Selects by exact text, so a renamed month or a year missing from the box fails here with the
// text in the message. The check leaves this helper only; the calling test runs on, already marked
// as failed.
void Choose(QComboBox *box, const QString &text) {
  const int i = box->findText(text);
  QVERIFY2(i >= 0, qPrintable(text));
  box->setCurrentIndex(i);
}

// Gives null both when no series has the type and when two have it, so a single null check in a
// test proves presence and uniqueness together.
template <typename T>
T *OnlySeries(QChart *chart) {
  T *found = nullptr;
  for (QAbstractSeries *s : chart->series())
    if (auto *t = qobject_cast<T *>(s)) {
      if (found) return nullptr;
      found = t;
    }
  return found;
}

// Lines are found by name because the comparison chart carries two of them, income and savings.
// Null means that no line series has the name.
QLineSeries *Line(QChart *chart, const QString &name) {
  for (QAbstractSeries *s : chart->series())
    if (auto *l = qobject_cast<QLineSeries *>(s); l && l->name() == name) return l;
  return nullptr;
}

// What a grid cell reads as a number, the empty cell as 0.
double Number(const QString &cell) {
  return cell.isEmpty() ? 0 : ParseAmount(cell);
}

// Runs a program to its end and captures its standard output as UTF-8. A program that cannot
// start, runs beyond 30 seconds or exits with a non-zero code gives false, and out is then left
// untouched.
bool Tool(const QString &program, const QStringList &args, QString *out) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
  *out = QString::fromUtf8(p.readAllStandardOutput());
  return true;
}

// The lines a PDF's text holds, as pdftotext reads them.
QString PdfText(const QString &path) {
  QString out;
  // The final "-" sends the text to standard output, where Tool picks it up. On failure the result
  // is empty, so a later search for expected text fails too.
  if (!Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")},
            &out))
    return {};
  return out;
}
}  // namespace

// One object serves the whole run, so its fields carry over from test to test unless init resets
// them. Qt Test calls initTestCase once, init before each test and data row, and a slot ending in
// _data to supply the rows of its namesake.
class TestChartWindow : public QObject {
  Q_OBJECT
 private:
  // The report windows are built on this state and on the prompter but live as locals inside the
  // tests, so both fields outlive them.
  AppState state;
  QueuedPrompter prompter;
  // Shared by the whole run and not emptied between tests. A test that checks for a written file
  // therefore removes an older one of that name first.
  QTemporaryDir dir;

  // A statement over the whole family book with every box ticked.
  void MakeStatement(Tfm_goz &w, const QString &word = {}) {
    // The range, the ticks and the word must be set before Button1, which makes the statement from
    // them. The range covers the three months of the family book.
    Choose(w.cm_mah1, QStringLiteral("اسفند"));
    Choose(w.cm_sal1, QStringLiteral("1403"));
    Choose(w.cm_mah2, QStringLiteral("اردیبهشت"));
    Choose(w.cm_sal2, QStringLiteral("1404"));
    w.Button2->click();
    w.ed_ch->setText(word);
    w.Button1->click();
  }

  // Requests the chart by signal name, as both reports have that signal, and then fetches the
  // window through chartOf. The call is direct within one thread, so the chart exists by the next
  // line if the report agreed to make it. Null means that no chart was made or that its window did
  // not appear in time.
  Tfm_chart *OpenChart(QDialog &report, Tfm_chart *(*chartOf)(QDialog &)) {
    QMetaObject::invokeMethod(&report, "chartRequested");
    Tfm_chart *chart = chartOf(report);
    if (chart && !QTest::qWaitForWindowExposed(chart)) return nullptr;
    return chart;
  }
  // The cast is unchecked: this function must be paired with a Tfm_goz and the next one with a
  // Tfm_goz1.
  static Tfm_chart *ChartOfStatement(QDialog &d) { return static_cast<Tfm_goz &>(d).fm_chart(); }
  static Tfm_chart *ChartOfComparison(QDialog &d) { return static_cast<Tfm_goz1 &>(d).fm_chart(); }

 private slots:
  // Test mode turns the standard paths away from the user's real settings and data. Fixing the
  // decimal separator keeps parsing and the expected amount texts independent of the machine's
  // locale.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    SetDecimalSeparator(QLatin1Char('.'));
    QVERIFY(dir.isValid());
  }
  // The fresh state comes first, since assigning it later would wipe the filled table. The save
  // queue is emptied so that an unused answer from one test cannot be handed to the next one's
  // picker.
  void init() {
    state = AppState();
    state.today = SolarDate{1405, 3, 10};
    prompter.clear();
    prompter.saveFiles.clear();
    prompter.saveFilesStartedAt.clear();
    prompter.saveFilters.clear();
    FillBook(state.table, FamilyBook());
  }

  // The three months expected below come from this book alone, so filling the table has to replace
  // what init put there.
  void comparisonChartHoldsTheTablesNumbers() {
    // A month with an income only, one with costs above income (negative
    // savings) and an entry routed nowhere.
    FillBook(state.table, {{"2,000", "", hIncome, QStringLiteral("دی 1405")},
                           {"1,000", "", hIncome, QStringLiteral("بهمن 1405")},
                           {"1,500", "", hFood, QStringLiteral("بهمن 1405")},
                           {"250", "", hFood, QStringLiteral("بهمن 1405")},
                           {"3,000,000", "", hRent, QStringLiteral("اسفند 1405")},
                           {"12", "", QStringLiteral("چیزی"), QStringLiteral("اسفند 1405")},
                           {"700", "", hOther, QStringLiteral("اسفند 1405")}});
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm && fm->isVisible());
    QCOMPARE(fm->windowTitle(), QStringLiteral("نمودار جدول مقایسه ای"));
    QChart *chart = fm->chart();
    auto *bars = OnlySeries<QStackedBarSeries>(chart);
    QVERIFY(bars);
    // Columns 2 to 10 are the cost categories, hence nine sets: column 2 is set 0 and column 10 is
    // set 8. Columns 1 and 11, income and savings, are drawn as lines instead.
    QCOMPARE(bars->count(), 9);
    // Row 0 holds the titles, so month m of the chart stands in grid row m + 1.
    const int months = w.sg_goz->rowCount() - 1;
    QCOMPARE(months, 3);
    for (int c = 2; c <= 10; ++c) {
      QBarSet *set = bars->barSets()[c - 2];
      QCOMPARE(set->label(), ComparisonTitles()[c]);
      QCOMPARE(set->count(), months);
      for (int m = 0; m < months; ++m) {
        const QString cell = w.sg_goz->cell(c, m + 1);
        QCOMPARE(set->at(m), Number(cell));
        // Formatting the bar's value must give back the cell's exact text, which shows that no
        // digits were lost. Empty cells are left out because they stand for 0 without showing it.
        if (!cell.isEmpty()) QCOMPARE(GroupThousands(FormatNumber(set->at(m))), cell);
      }
    }
    for (auto [column, name] :
         {std::pair{1, QStringLiteral("درآمد")}, std::pair{11, QStringLiteral("پس انداز")}}) {
      QLineSeries *line = Line(chart, name);
      QVERIFY2(line, qPrintable(name));
      QCOMPARE(line->count(), months);
      for (int m = 0; m < months; ++m) {
        // A point's x is the month's index from 0, the same position its bar stack has, so lines
        // and bars line up.
        QCOMPARE(line->at(m).x(), double(m));
        QCOMPARE(line->at(m).y(), Number(w.sg_goz->cell(column, m + 1)));
      }
    }
    // The second month has an income of 1,000 against 1,500 + 250 in food: 1,000 - 1,750 = -750.
    // Negative savings must keep their sign.
    QCOMPARE(Line(chart, "پس انداز")->at(1).y(), -750.0);
    // value(0) gives null for an empty list, so a missing axis fails the check below instead of
    // reading out of bounds.
    auto *axis = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->categoriesLabels(),
             (QStringList{QStringLiteral("دی 1405"), QStringLiteral("بهمن 1405"),
                          QStringLiteral("اسفند 1405")}));
    // The amounts' axis reaches from the lowest savings to the highest stack,
    // in grouped labels.
    auto *amounts = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(amounts);
    // The last month has 3,000,000 + 700 in costs and no income, so its stack reaches 3,000,700
    // and its savings -3,000,700. With steps of 2,000,000 the axis must run from -4,000,000 to
    // 4,000,000 to hold both.
    QVERIFY(amounts->min() <= -3000700);
    QVERIFY(amounts->max() >= 3000700);
    QCOMPARE(amounts->categoriesLabels(),
             (QStringList{"-4,000,000", "-2,000,000", "0", "2,000,000", "4,000,000"}));
  }

  // The expected figures are summed from the grid instead of being written out, so one test body
  // serves the full statement and the one narrowed by a word.
  void statementDonutHoldsTheStatementsNumbers_data() {
    QTest::addColumn<QString>("word");
    QTest::newRow("whole") << QString();
    QTest::newRow("word") << QStringLiteral("نان");
  }
  void statementDonutHoldsTheStatementsNumbers() {
    QFETCH(QString, word);
    Tfm_goz w(state, prompter);
    w.show();
    MakeStatement(w, word);
    QVERIFY(w.sg_goz->rowCount() > 1);
    Tfm_chart *fm = OpenChart(w, ChartOfStatement);
    QVERIFY(fm && fm->isVisible());
    QCOMPARE(fm->windowTitle(), QStringLiteral("نمودار صورتحساب"));
    auto *pie = OnlySeries<QPieSeries>(fm->chart());
    QVERIFY(pie);
    QVERIFY(pie->holeSize() > 0);
    // The grid's rows summed by category.
    QMap<int, double> costs;
    double income = 0;
    for (int r = 1; r < w.sg_goz->rowCount(); ++r) {
      // Grid column 2 holds the category and column 0 the amount. Column 1 of the comparison is
      // income, which is kept out of the donut and checked in the summary instead.
      const int column = ComparisonColumn(w.sg_goz->cell(2, r));
      const double amount = Number(w.sg_goz->cell(0, r));
      if (column == 1)
        income += amount;
      else
        costs[column] += amount;
    }
    double all = 0;
    for (double v : costs) all += v;
    QCOMPARE(pie->count(), int(costs.size()));
    int i = 0;
    for (auto it = costs.cbegin(); it != costs.cend(); ++it, ++i) {
      QPieSlice *slice = pie->slices()[i];
      QCOMPARE(slice->value(), it.value());
      // Shares are of costs alone, with one decimal. Over the whole book rent is 12,000,000 of
      // 26,350,000, so its label ends in 45.5%.
      const QString percent = QString::number(it.value() / all * 100, 'f', 1) + "%";
      QCOMPARE(slice->label(), ChartCategoryOfColumn(it.key()).name + " " + percent);
      QCOMPARE(slice->color(), QColor::fromRgb(ChartCategoryOfColumn(it.key()).rgb));
    }
    QCOMPARE(pie->sum(), all);
    // Income and the statement's own total beside the donut.
    QGraphicsTextItem *summary = nullptr;
    // Graphics items are not QObjects in general, so the search needs dynamic_cast, and the object
    // name tells the summary from other texts on the chart.
    for (QGraphicsItem *item : fm->chart()->childItems())
      if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->objectName() == "summary")
        summary = t;
    QVERIFY(summary);
    const QString text = summary->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("درآمد: ") + GroupThousands(FormatNumber(income))),
             qPrintable(text));
    QVERIFY(
        text.contains(QStringLiteral("هزینه‌ها: ") + GroupThousands(FormatNumber(all))));
    // mid(4) drops the word before the amount and its space: "جمع 0" becomes "0". The summary must
    // repeat the total that the statement itself shows.
    QVERIFY(text.contains(QStringLiteral("جمع: ") + w.Label1->text().mid(4)));
    QVERIFY(fm->chart()->title().endsWith(QStringLiteral("اسفند 1403 تا اردیبهشت 1404")));
  }

  // Collects the bar colours by category label, then looks up each donut slice's category among
  // them.
  void everyChartGivesACategoryTheSameColour() {
    Tfm_goz1 comparison(state, prompter);
    comparison.show();
    Tfm_chart *bars = OpenChart(comparison, ChartOfComparison);
    QVERIFY(bars);
    auto *stack = OnlySeries<QStackedBarSeries>(bars->chart());
    QHash<QString, QColor> colours;
    for (QBarSet *set : stack->barSets()) colours[set->label()] = set->color();
    bars->close();

    Tfm_goz statement(state, prompter);
    statement.show();
    MakeStatement(statement);
    Tfm_chart *donut = OpenChart(statement, ChartOfStatement);
    QVERIFY(donut);
    auto *pie = OnlySeries<QPieSeries>(donut->chart());
    // The lower bound keeps the test from passing on a nearly empty donut, where the comparisons
    // below would prove little.
    QVERIFY(pie->count() >= 6);
    QSet<QRgb> distinct;
    for (QPieSlice *slice : pie->slices()) {
      // A slice label is the category name, a space and the percentage. Dropping the last word
      // leaves the name whole even when it contains spaces itself.
      const QString name = slice->label().section(' ', 0, -2);
      QVERIFY2(colours.contains(name), qPrintable(name));
      QCOMPARE(slice->color(), colours[name]);
      distinct << slice->color().rgb();
    }
    // Equal sizes mean that no two slices share a colour.
    QCOMPARE(distinct.size(), pie->count());
  }

  void legendAndLabelsReadRightToLeft() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    QCOMPARE(fm->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(fm->chart()->layoutDirection(), Qt::RightToLeft);
    // The legend starts on the right, and each colour stands on the right
    // of its name.
    ChartLegend *legend = LegendOf(fm->chart());
    QVERIFY(legend);
    QStringList labels;
    for (const ChartLegend::Entry &e : legend->entries()) labels << e.label;
    // Nine categories from column 2 onward, then the two lines, in the order the chart draws them.
    QCOMPARE(labels, ComparisonTitles().mid(2, 9) + QStringList({"درآمد", "پس انداز"}));
    for (int i = 0; i < labels.size(); ++i) {
      QVERIFY(legend->swatchRect(i).left() >= legend->textRect(i).right());
      // Neighbours are compared only when they stand on the same row, because an entry wrapped to
      // the next row starts again at the right.
      if (i > 0 && legend->swatchRect(i).top() == legend->swatchRect(i - 1).top())
        QVERIFY(legend->swatchRect(i).right() < legend->textRect(i - 1).left());
    }
    QVERIFY(legend->swatchRect(0).right() > legend->swatchRect(1).right());
    // The legend's rectangle is mapped into the chart's coordinates before it is compared with the
    // chart's area and the bottom of the plot.
    const QRectF onChart = legend->mapRectToParent(legend->boundingRect());
    QVERIFY(fm->chart()->rect().contains(onChart));
    QVERIFY(onChart.top() >= fm->chart()->plotArea().bottom());
    QCOMPARE(fm->chart()->axes(Qt::Vertical).value(0)->alignment(), Qt::AlignRight);
  }

  void tooltipsTellMonthCategoryAndAmount() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    auto *stack = OnlySeries<QStackedBarSeries>(fm->chart());
    QBarSet *rent = stack->barSets()[0];
    // Emitting the signal stands in for moving the mouse over a bar. Index 1 is the second month
    // of the book, and the first set is column 2, rent.
    emit rent->hovered(true, 1);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("فروردین 1404\nاجاره: 4,000,000"));
    emit rent->hovered(false, 1);
    QLineSeries *income = Line(fm->chart(), "درآمد");
    // The point lies between months: x 2.2 must resolve to month 2, and the tooltip must give that
    // month's 9,500,000 and not the pointer's height of 1,000,000.
    emit income->hovered(QPointF(2.2, 1e6), true);
    QCOMPARE(QToolTip::text(), QStringLiteral("اردیبهشت 1404\nدرآمد: 9,500,000"));
    emit income->hovered(QPointF(2.2, 1e6), false);
  }

  // Shrinks and then grows the window, expecting the view to fill it exactly. The checks retry
  // because layout follows a resize through the event loop.
  void chartFollowsTheWindowsSize() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    fm->resize(700, 450);
    QTRY_COMPARE(fm->ch1->size(), QSize(700, 450));
    QTRY_VERIFY(fm->chart()->size().width() <= 700);
    fm->resize(1200, 800);
    QTRY_COMPARE(fm->ch1->size(), QSize(1200, 800));
    QTRY_COMPARE(fm->chart()->size(), QSizeF(1200, 800));
  }

  // "نمودار" in the grids' context menus opens the chart.
  void theGridsChartItemOpensTheChart() {
    // Goes through the menu action, unlike OpenChart, which calls the signal directly. No wait
    // follows, so the chart must be visible by the time trigger returns.
    Tfm_goz1 comparison(state, prompter);
    comparison.show();
    QCOMPARE(comparison.chartAction->text(), QStringLiteral("نمودار"));
    comparison.chartAction->trigger();
    QVERIFY(comparison.fm_chart() && comparison.fm_chart()->isVisible());
    comparison.fm_chart()->close();
    Tfm_goz statement(state, prompter);
    statement.show();
    MakeStatement(statement);
    statement.chartAction->trigger();
    QVERIFY(statement.fm_chart() && statement.fm_chart()->isVisible());
    QVERIFY(OnlySeries<QPieSeries>(statement.fm_chart()->chart()));
  }

  // Without MakeStatement the request must end in exactly one message. Either outcome for the
  // window is accepted: never created, or created but not shown.
  void aStatementNotMadeHasNoChart() {
    Tfm_goz w(state, prompter);
    w.show();
    QMetaObject::invokeMethod(&w, "chartRequested");
    QCOMPARE(
        prompter.messages,
        QStringList{QStringLiteral("نمودار فقط برای گزارشی که کامل تهیه شده است ساخته می شود")});
    QVERIFY(!w.fm_chart() || !w.fm_chart()->isVisible());
  }

  // Takes the report through losing and regaining activation, and checks that neither this nor
  // closing the chart clears the grid or its total.
  void theStatementStaysAfterItsChart() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    MakeStatement(w);
    const int rows = w.sg_goz->rowCount();
    Tfm_chart *fm = OpenChart(w, ChartOfStatement);
    QVERIFY(fm);
    QVERIFY(QTest::qWaitForWindowActive(fm));
    fm->close();
    // Activation is requested explicitly, since a closing window does not hand it back to a
    // particular window on every platform.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.sg_goz->rowCount(), rows);
    QVERIFY(!w.Label1->text().isEmpty());
    // The chart opens again from the same statement.
    fm = OpenChart(w, ChartOfStatement);
    QVERIFY(fm->isVisible());
    QVERIFY(prompter.messages.isEmpty());
  }

  void contextMenuSaves_data() {
    QTest::addColumn<int>("item");  // 0 PNG, 1 PDF, 2 print
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("png") << 0 << "chart.png"
                         << "chart.png";
    // The picker may return a name without a suffix; the file must then appear with .png added.
    QTest::newRow("png without suffix") << 0 << "chart"
                                        << "chart.png";
    QTest::newRow("pdf") << 1 << "chart.pdf"
                         << "chart.pdf";
  }
  void contextMenuSaves() {
    QFETCH(int, item);
    QFETCH(QString, name);
    QFETCH(QString, written);
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    QCOMPARE(fm->pm_chart->actions().size(), 4);  // with a separator
    QCOMPARE(fm->mi_png->text(), QStringLiteral("ذخیره به صورت PNG…"));
    QCOMPARE(fm->mi_pdf->text(), QStringLiteral("ذخیره به صورت PDF…"));
    QCOMPARE(fm->mi_print->text(), QStringLiteral("چاپ…"));
    QCOMPARE(fm->mi_print->shortcut(), QKeySequence(QKeySequence::Print));
    const QString path = dir.filePath(name);
    const QString target = dir.filePath(written);
    // Two of the data rows write the same chart.png, so without this the second could pass on the
    // file left by the first.
    QFile::remove(target);
    prompter.saveFiles.enqueue(path);
    // Indexed by the data column item, for which the rows supply 0 and 1. Printing opens a modal
    // preview and is tested separately.
    QAction *actions[] = {fm->mi_png, fm->mi_pdf};
    actions[item]->trigger();
    QVERIFY2(QFileInfo::exists(target), qPrintable(target));
    QVERIFY(prompter.messages.isEmpty());
    if (item == 0) {
      QCOMPARE(prompter.saveFilters.value(0), QStringLiteral("تصویر PNG|*.png"));
      QImage image(target);
      // The picture is in device pixels: a view of 700 x 450 at a pixel ratio of 2 must give 1400
      // x 900.
      QCOMPARE(image.size(), fm->ch1->size() * fm->ch1->devicePixelRatio());
      return;
    }
    QCOMPARE(prompter.saveFilters.value(0), QStringLiteral("سند PDF|*.pdf"));
    QString info;
    QVERIFY(Tool(QStringLiteral("pdfinfo"), {target}, &info));
    // The whole chart has to fit on one page; the page size printed by pdfinfo is wider than high,
    // so it is landscape.
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    QVERIFY2(info.contains("842 x 595 pts (A4)"), qPrintable(info));  // landscape
    // Its faces travel with it.
    QString fonts;
    QVERIFY(Tool(QStringLiteral("pdffonts"), {target}, &fonts));
    // pdffonts prints two heading lines before the fonts, and mid(2) skips them. A PDF without
    // fonts would leave the list empty, which means its texts were drawn as shapes.
    const QStringList fontLines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!fontLines.isEmpty(), qPrintable(fonts));
    for (const QString &line : fontLines) {
      const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
      // Counted from the end because a font's type may contain spaces. The last five words are
      // embedded, subset, unicode and the two numbers of the object ID, so the fifth from the end
      // says whether the font is embedded.
      QVERIFY2(columns.size() >= 5 && columns[columns.size() - 5] == "yes", qPrintable(fonts));
    }
    // The chart's texts are real text, in Persian, with grouped amounts.
    const QString text = PdfText(target);
    QVERIFY2(text.contains(QStringLiteral("4,000,000")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("1404")));
  }

  // Printing goes through a preview, as the grids' printing does: one
  // landscape page.
  void printPreviewShowsTheChart() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    QVERIFY(QTest::qWaitForWindowActive(fm));
    // Starts at -1 so that a preview that was never found cannot be mistaken for a page count.
    int pages = -1;
    bool landscape = false;
    // The preview is modal and holds the key press below until it closes. The timer must be queued
    // beforehand: its function then runs inside the preview's own event loop, reads the figures
    // and closes it.
    QTimer::singleShot(0, [&] {
      auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
      if (!preview) return;
      if (auto *widget = preview->findChild<QPrintPreviewWidget *>()) {
        // Lays out the pages at once, since pageCount is only meaningful after the preview has
        // been generated.
        widget->updatePreview();
        pages = widget->pageCount();
        landscape = widget->orientation() == QPageLayout::Landscape;
      }
      preview->reject();
    });
    // The shortcut is sent to the view, so the test also shows that it works with the focus where
    // the chart window keeps it.
    fm->ch1->setFocus();
    QTest::keyClick(fm->ch1, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(pages, 1);
    QVERIFY(landscape);
    QVERIFY(fm->isVisible());
  }

  // init leaves the save queue empty, so both pickers come back without a file name. Two recorded
  // starts prove that the pickers were really asked, and the unchanged entry count shows that
  // nothing was written.
  void cancelledPickersWriteNothing() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    const int before = int(QDir(dir.path()).count());
    fm->mi_png->trigger();
    fm->mi_pdf->trigger();
    QCOMPARE(prompter.saveFilesStartedAt.size(), 2);
    QCOMPARE(int(QDir(dir.path()).count()), before);
    QVERIFY(prompter.messages.isEmpty());
  }

  void aFailedSaveIsTold() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    // The folder does not exist, so the write must fail. The message has to name the path in the
    // platform's own notation.
    const QString path = dir.filePath("no such folder/chart.png");
    prompter.saveFiles.enqueue(path);
    fm->mi_png->trigger();
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].startsWith(QStringLiteral("نمودار در این مسیر ذخیره نشد:")));
    QVERIFY(prompter.messages[0].contains(QDir::toNativeSeparators(path)));
  }

  void contextMenuOpensOnTheChart() {
    Tfm_goz1 w(state, prompter);
    w.show();
    Tfm_chart *fm = OpenChart(w, ChartOfComparison);
    QVERIFY(fm);
    QVERIFY(QTest::qWaitForWindowActive(fm));
    // The Menu key reaches the widget that has the focus, so the view must hold it as soon as the
    // window is active.
    QVERIFY(fm->ch1->hasFocus());
    // The Menu key, as a right click would.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10),
                        fm->ch1->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(fm->ch1, &e);
    QTRY_VERIFY(fm->pm_chart->isVisible());
    fm->pm_chart->close();
  }

  void emptyReportsGiveEmptyCharts() {
    // A new book (its blank row stops the table's scan): the table has its
    // titles only; both charts open, with nothing to draw but their frames.
    state.table = LedgerTable();
    Tfm_goz1 comparison(state, prompter);
    comparison.show();
    Tfm_chart *bars = OpenChart(comparison, ChartOfComparison);
    QVERIFY(bars && bars->isVisible());
    auto *stack = OnlySeries<QStackedBarSeries>(bars->chart());
    QVERIFY(stack);
    // The category sets stay in place and merely hold no months, so the legend can still name
    // them.
    for (QBarSet *set : stack->barSets()) QCOMPARE(set->count(), 0);
    // Grabbing forces a real paint, which exercises the drawing code with no data.
    QVERIFY(!bars->ch1->grab().isNull());
    // It says why it is empty.
    bool noted = false;
    for (QGraphicsItem *item : bars->chart()->childItems())
      if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->objectName() == "emptyNote")
        noted = t->toPlainText() == ComparisonChartEmptyNote();
    QVERIFY(noted);
    bars->close();

    // A statement of months without entries.
    FillBook(state.table, {{"1,000", "", hFood, QStringLiteral("تیر 1390")}});
    Tfm_goz statement(state, prompter);
    statement.show();
    MakeStatement(statement);
    QCOMPARE(statement.Label1->text(), QStringLiteral("جمع 0"));
    Tfm_chart *donut = OpenChart(statement, ChartOfStatement);
    QVERIFY(donut && donut->isVisible());
    QCOMPARE(OnlySeries<QPieSeries>(donut->chart())->count(), 0);
    QVERIFY(!donut->ch1->grab().isNull());
  }

  // A book with an absurd amount (1e308, as an old file may hold): the
  // charts of both reports open with a note in place of a plot, and Qt is
  // never handed an axis it cannot hold.
  void hugeAmountsGiveANoteNotAPlot() {
    // A 1 followed by 308 zeros still fits a double, whose limit is about 1.8e308, but rounding an
    // axis up to 2e308 would already give infinity.
    const QString huge = QLatin1Char('1') + QString(308, QLatin1Char('0'));
    FillBook(state.table, {{huge, "", hIncome, QStringLiteral("فروردین 1404")},
                           {"1,000", "", hFood, QStringLiteral("فروردین 1404")}});
    QStringList warnings;
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture the list
    // and reaches it through a static pointer.
    static QStringList *seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
          if (seen) *seen << m;
        });
    // Gives the note's text, or an empty string when the chart has none, so a missing note cannot
    // equal the expected one.
    auto noteOf = [](QChart *chart) {
      for (QGraphicsItem *item : chart->childItems())
        if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->objectName() == "emptyNote")
          return t->toPlainText();
      return QString();
    };
    Tfm_goz1 comparison(state, prompter);
    comparison.show();
    Tfm_chart *bars = OpenChart(comparison, ChartOfComparison);
    QVERIFY(bars && bars->isVisible());
    // Painting happens while the handler is installed, so warnings raised during drawing are
    // collected as well.
    QVERIFY(!bars->ch1->grab().isNull());
    QCOMPARE(noteOf(bars->chart()), ChartTooLargeNote());
    QVERIFY(bars->chart()->series().isEmpty());
    if (const QString shots = qEnvironmentVariable("KAZHVAN_SHOTS"); !shots.isEmpty())
      QVERIFY(bars->grab().save(QDir(shots).filePath("comparison_huge_chart.png")));
    bars->close();

    Tfm_goz statement(state, prompter);
    statement.show();
    MakeStatement(statement);
    Tfm_chart *donut = OpenChart(statement, ChartOfStatement);
    QVERIFY(donut && donut->isVisible());
    QVERIFY(!donut->ch1->grab().isNull());
    QCOMPARE(noteOf(donut->chart()), ChartTooLargeNote());
    // The earlier handler goes back first. The pointer is then cleared because, being static, it
    // outlives the local list.
    qInstallMessageHandler(previous);
    seen = nullptr;
    // Looks for complaints about ranges or NaN; unrelated Qt messages do not fail the test.
    for (const QString &w : warnings)
      QVERIFY2(!w.contains(QLatin1String("range")) && !w.contains(QLatin1String("NaN")),
               qPrintable(w));
  }

  // kazhvan-tool draws the very picture the window's chart gives at its size.
  void toolDrawsTheWindowsChart() {
    const QString book = dir.filePath("family.zrv");
    {
      // The inner block closes the file, and so flushes it, before the tool opens it.
      QFile f(book);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(LedgerFileBytes(state.table, 0));
    }
    const QString png = dir.filePath("tool.png");
    QFile::remove(png);
    QString out;
    QVERIFY(Tool(QStringLiteral(KAZHVAN_TOOL_PATH),
                 {"compare", book, "--format", "png", "--output", png}, &out));
    qint32 password = 0;
    // The window works from the book as read back from disk, so both pictures start from the same
    // stored data.
    QCOMPARE(LoadLedger(book, state.table, password), LoadStatus::Complete);
    Tfm_goz1 w(state, prompter);
    w.show();
    QChartView view;
    // The chart is built anew from the window's result with a fixed font, and the view takes
    // ownership of it. Drawing it at the fixed picture size makes the image independent of the
    // window's size.
    view.setChart(NewComparisonChart(ComparisonChartDataOf(w.shownResult()), UiFont(13)));
    const QImage drawn = ChartImage(view, QSize(kChartPictureWidth, kChartPictureHeight));
    const QImage fromTool(png);
    QCOMPARE(fromTool.size(), drawn.size());
    // QImage equality also depends on the pixel format, so both sides are converted to one format
    // before the pixel-by-pixel comparison.
    QVERIFY(fromTool.convertToFormat(QImage::Format_RGB32) ==
            drawn.convertToFormat(QImage::Format_RGB32));
  }

  // With KAZHVAN_SHOTS set to a folder, the charts of both reports are saved
  // there as pictures of the real windows.
  void screenshots() {
    const QString folder = qEnvironmentVariable("KAZHVAN_SHOTS");
    if (folder.isEmpty()) QSKIP("KAZHVAN_SHOTS not set");
    Tfm_goz1 comparison(state, prompter);
    comparison.show();
    Tfm_chart *bars = OpenChart(comparison, ChartOfComparison);
    QVERIFY(bars);
    // Gives pending layout and paint events time to finish before the picture is taken.
    QTest::qWait(50);
    QVERIFY(bars->grab().save(QDir(folder).filePath("comparison_chart.png")));
    bars->close();
    Tfm_goz statement(state, prompter);
    statement.show();
    MakeStatement(statement);
    Tfm_chart *donut = OpenChart(statement, ChartOfStatement);
    QVERIFY(donut);
    QTest::qWait(50);
    QVERIFY(donut->grab().save(QDir(folder).filePath("statement_chart.png")));
    donut->close();
    // Income alone: the chart says there are no costs.
    statement.Button3->click();
    statement.c[0]->setChecked(true);
    statement.Button1->click();
    donut = OpenChart(statement, ChartOfStatement);
    QVERIFY(donut);
    QTest::qWait(50);
    QVERIFY(donut->grab().save(QDir(folder).filePath("statement_income_chart.png")));
    donut->close();
    // Fourteen years at the window's size.
    state.table = GenerateLedger(900, 7);
    Tfm_goz1 years(state, prompter);
    years.show();
    bars = OpenChart(years, ChartOfComparison);
    QVERIFY(bars);
    QTest::qWait(50);
    QVERIFY(bars->grab().save(QDir(folder).filePath("comparison_years_chart.png")));
  }

  // A statement of income alone has no costs for its donut: the chart says
  // so where the donut would be, and still gives the income beside it.
  void incomeOnlyStatementSaysSo() {
    Tfm_goz w(state, prompter);
    w.show();
    MakeStatement(w);
    // The range chosen by MakeStatement stays. The ticks must be cleared before box 0 is set, and
    // Button1 must come last to remake the statement from income alone.
    w.Button3->click();
    w.c[0]->setChecked(true);
    w.Button1->click();
    Tfm_chart *fm = OpenChart(w, ChartOfStatement);
    QVERIFY(fm);
    // The donut series is still present but has no slices, so the note takes its place without
    // changing the chart's structure.
    QCOMPARE(OnlySeries<QPieSeries>(fm->chart())->count(), 0);
    QGraphicsTextItem *note = nullptr;
    for (QGraphicsItem *item : fm->chart()->childItems())
      if (auto *t = dynamic_cast<QGraphicsTextItem *>(item); t && t->objectName() == "emptyNote")
        note = t;
    QVERIFY(note);
    QCOMPARE(
        note->toPlainText(),
        QStringLiteral(
            "این صورتحساب هزینه‌ای ندارد؛ فقط درآمد در آن "
            "است"));
    QVERIFY(note->isVisible());
    // The note's rectangle is mapped to the chart's coordinates; its centre must fall inside the
    // plot area, where the donut would stand.
    QVERIFY(fm->chart()->plotArea().contains(note->mapRectToParent(note->boundingRect()).center()));
  }
};

// Supplies main with a QApplication, which the widgets need. The .moc include belongs with it,
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestChartWindow)
#include "test_chart_window.moc"
