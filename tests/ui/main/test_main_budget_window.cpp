// The budget in the main window, driven as a user would: the bars under the
// pictures while typing, the note when an entry passes the budget (the
// focus stays in the grid), the plan window and its undo step, and a book
// with a password that keeps its plan out of sight.
#include "app/application.h"
#include "app/book_saver.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "reports/report_grid.h"
#include "reports/report_print.h"
#include "reports/tfm_budget_report.h"
#include "reports/tfm_chart.h"
#include "support/app_harness.h"
#include "ui/grid_export_actions.h"
#include "ui/main/main_budget.h"
#include "ui/main/tfm_budget.h"
#include "ui/main/tfm_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QtCharts/QBarSeries>
#include <QtCharts/QChart>

namespace {

BudgetPlan FoodPlan(qint64 food, PeriodKey from = 140301) {
  BudgetPlan plan;
  BudgetAmounts a;
  a.set(2, food);
  a.set(1, 1'000'000);
  a.set(10, 20'000'000);
  plan.setFrom(from, a);
  return plan;
}

void WritePlan(const QString &bookPath, const BudgetPlan &plan) {
  QFile f(BudgetPathFor(bookPath));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(BudgetPlanText(plan));
}

}  // namespace

class TestMainBudgetWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<AppHarness> h;
  Tfm_main *w = nullptr;

  void startWindow(const BudgetPlan &plan, qint32 password = 0) {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    if (password) {
      LedgerTable t;
      QVERIFY(SaveLedger(h->ledgerPath(), t, password, {}).ok);
    }
    WritePlan(h->ledgerPath(), plan);
    h->start();
    w = &h->app->fm_main();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(h->mainWindowAtOwnSize());
    h->prompter.clear();
  }

  QWidget *focus() { return QApplication::focusWidget(); }
  void type(const QString &keys) {
    for (QChar c : keys) QTest::keyClick(focus(), c.toLatin1());
  }
  BudgetBar *bar(int category) { return w->budget().bar(category); }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { h.reset(); }

  void typingPastTheBudgetTurnsTheBarRedWithANote() {
    startWindow(FoodPlan(100'000));
    QVERIFY(!bar(2)->isVisible());  // nothing entered in the month yet
    w->categoryButton(2)->click();
    type(QStringLiteral("50+"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("50,000"));
    QVERIFY(bar(2)->isVisible());
    QCOMPARE(bar(2)->level(), BudgetLevel::Green);
    QVERIFY(w->categoryButton(2)->toolTip().endsWith(
        QStringLiteral("بودجه 100,000 — خرج شده 50,000 — مانده 50,000")));
    // The bar lies inside the picture: the picture keeps its place and size.
    QCOMPARE(w->categoryButton(2)->geometry(), QRect(2, 123, 100, 99));
    QVERIFY(w->categoryButton(2)->rect().contains(bar(2)->geometry()));
    // A window short of room shrinks the pictures: the bar stays at the
    // bottom of its own.
    w->resize(w->width(), w->height() - 50);
    QTRY_COMPARE(w->categoryButton(2)->height(), 89);
    QCOMPARE(bar(2)->geometry().bottom(), w->categoryButton(2)->height() - 3);
    QVERIFY(h->mainWindowAtOwnSize());
    QCOMPARE(bar(2)->geometry().bottom(), 99 - 3);

    w->categoryButton(2)->click();
    type(QStringLiteral("35+"));
    QCOMPARE(bar(2)->level(), BudgetLevel::Amber);
    QVERIFY(!w->budget().note()->isVisible());

    w->categoryButton(2)->click();
    type(QStringLiteral("20+"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("105,000"));
    QCOMPARE(bar(2)->level(), BudgetLevel::Red);
    QVERIFY(w->categoryButton(2)->toolTip().endsWith(
        QStringLiteral("بودجه 100,000 — خرج شده 105,000 — مانده \u2066-5,000\u2069")));
    QLabel *note = w->budget().note();
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(QStringLiteral("هزینه مواد غذایی")));
    QVERIFY(note->text().contains(QStringLiteral("5,000")));
    // No box, and the typing goes on in the grid.
    QVERIFY(!QApplication::activeModalWidget());
    // The grid or its amount cell's editor.
    QVERIFY(focus() == w->sg1 || w->sg1->isAncestorOf(focus()));
    QCOMPARE(QApplication::activeWindow(), w);
    QVERIFY(h->prompter.messages.isEmpty());
    type(QStringLiteral("5"));
    QCOMPARE(h->app->state().table.cell(LedgerTable::Amount, 3), QStringLiteral("200,005"));

    // "All months": the totals show no month, so no bars.
    w->rg1Click(1);
    QVERIFY(!bar(2)->isVisible());
    QVERIFY(!w->categoryButton(2)->toolTip().contains(QStringLiteral("بودجه")));
  }

  // The note stays over the grid's corner as the window grows, and goes when
  // the window is minimised.
  void noteFollowsTheWindow() {
    startWindow(FoodPlan(100'000));
    w->categoryButton(2)->click();
    type(QStringLiteral("150+"));
    QLabel *note = w->budget().note();
    QVERIFY(note->isVisible());
    auto corner = [&] {
      QWidget *grid = w->sg1;
      return grid->mapToGlobal(
          QPoint(grid->width() - note->width() - 8, grid->height() - note->height() - 8));
    };
    QCOMPARE(note->pos(), corner());
    const QPoint before = note->pos();
    w->resize(w->width() + 200, w->height() + 120);
    QTRY_VERIFY(note->pos() != before);
    QCOMPARE(note->pos(), corner());
    QVERIFY(note->isVisible());
    w->showMinimized();
    QTRY_VERIFY(!note->isVisible());
  }

  void planWindowChangesFromAMonthAsOneUndoStep() {
    startWindow(FoodPlan(100'000));
    w->categoryButton(2)->click();
    type(QStringLiteral("90+"));
    QCOMPARE(bar(2)->level(), BudgetLevel::Amber);
    Tfm_budget &fm = h->app->fm_budget();
    bool shown = false;
    AppHarness::answerNextModal([&](QWidget *modal) {
      shown = modal == &fm;
      QCOMPARE(fm.chosenMonth(), 140304);  // the month the totals show
      QCOMPARE(fm.ed_amount[1]->text(), QStringLiteral("100,000"));
      QCOMPARE(fm.layoutDirection(), Qt::RightToLeft);
      fm.ed_amount[1]->setFocus();
      fm.ed_amount[1]->selectAll();
      QTest::keyClicks(fm.ed_amount[1], QStringLiteral("2+"));
      QCOMPARE(fm.ed_amount[1]->text(), QStringLiteral("2,000"));
      QTest::keyClicks(fm.ed_amount[1], QStringLiteral("-"));
      QCOMPARE(fm.ed_amount[1]->text(), QStringLiteral("200,000"));
      fm.bt_sabt->click();
    });
    w->menuItem(QStringLiteral("NBudget"))->trigger();
    QVERIFY(shown);
    const AppState &state = h->app->state();
    QCOMPARE(state.budget.planFor(140304)->of(2), 200'000);
    QCOMPARE(state.budget.planFor(140303)->of(2), 100'000);  // the month before keeps its plan
    QCOMPARE(bar(2)->level(), BudgetLevel::Green);
    QVERIFY(h->app->fm_main().saver().unsaved());

    QApplication::setActiveWindow(w);
    QTRY_COMPARE(focus(), w->sg1);
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(state.budget == FoodPlan(100'000));
    QCOMPARE(bar(2)->level(), BudgetLevel::Amber);
    QCOMPARE(state.table.cell(LedgerTable::Amount, 1), QStringLiteral("90,000"));
    QTest::keyClick(focus(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(state.budget.planFor(140304)->of(2), 200'000);

    // Saved beside the book at exit, and there at the next start.
    QVERIFY(h->close());
    h->start();
    QCOMPARE(h->app->state().budget.planFor(140304)->of(2), 200'000);
  }

  void budgetReportWindowAndChart() {
    startWindow(FoodPlan(100'000, 140101));
    w->categoryButton(2)->click();
    type(QStringLiteral("120+"));
    Tfm_budget_report &fm = h->app->fm_budget_report();
    QStringList food;
    QStringList menu;
    AppHarness::answerNextModal([&](QWidget *modal) {
      QCOMPARE(modal, &fm);
      // This year up to today's month: Farvardin to Tir 1403.
      QCOMPARE(fm.shownReport().from, 140301);
      QCOMPARE(fm.shownReport().to, 140304);
      QCOMPARE(fm.sg_budget->rowCount(), 12);  // titles, nine costs, total, income
      for (int c = 0; c < 5; ++c) food << fm.sg_budget->cell(c, 2);
      fm.FormChartRequested();
      QVERIFY(fm.fm_chart());
      QTRY_VERIFY(fm.fm_chart()->isVisible());
      QChart *chart = fm.fm_chart()->chart();
      QVERIFY(chart);
      QCOMPARE(chart->series().size(), 1);
      QVERIFY(qobject_cast<QBarSeries *>(chart->series().first()));
      fm.fm_chart()->close();
      for (QAction *a : {fm.exportActions->copyAction(), fm.exportActions->csvAction(),
                         fm.exportActions->printAction(), fm.exportActions->pdfAction()})
        menu << a->text();
      // The Excel item as in the other reports, when this build writes workbooks.
      QCOMPARE(fm.exportActions->xlsxAction()->isEnabled(), XlsxExportAvailable());
      fm.reject();
    });
    w->menuItem(QStringLiteral("NBudgetReport"))->trigger();
    QCOMPARE(food, QStringList({QStringLiteral("مواد غذایی"), "400,000", "120,000", "280,000",
                                QStringLiteral("30٪")}));
    QCOMPARE(menu.size(), 4);
  }

  // With KAZHVAN_SHOTS set to a folder: the main window with bars at three
  // levels and the note, the plan window, the budget report, its chart and
  // its first PDF page, as pictures for the documentation.
  void screenshots() {
    const QString folder = qEnvironmentVariable("KAZHVAN_SHOTS");
    if (folder.isEmpty()) QSKIP("KAZHVAN_SHOTS not set");
    BudgetPlan plan;
    BudgetAmounts a;
    const qint64 amounts[10] = {12'000'000, 6'000'000, 3'000'000, 2'000'000, 1'500'000,
                                4'000'000,  2'500'000, 800'000,   1'000'000, 45'000'000};
    for (int c = 1; c <= 10; ++c) a.set(c, amounts[c - 1]);
    plan.setFrom(140301, a);
    startWindow(plan);
    // The test screen is smaller than the window: shown at its own size,
    // without the scroll bars that fitting it to the screen gave it.
    auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("clientScroll"));
    QVERIFY(scroll);
    const QSize own = w->clientArea()->minimumSize();
    for (int i = 0; i < 3 && scroll->viewport()->size() != own; ++i) {
      w->resize(w->size() + own - scroll->viewport()->size());
      QTest::qWait(20);
    }
    QCOMPARE(scroll->viewport()->size(), own);
    struct Entry {
      int category;
      const char *keys;
    };
    // Rent amber (92 %), food green (50 %), travel red (115 %), the rest under way.
    const Entry entries[] = {{10, "45++"}, {1, "11++"}, {2, "3++"}, {6, "46+-"},
                             {3, "12+-"},  {7, "9+-"},  {8, "5+-"}, {4, "7+-"}};
    for (const Entry &e : entries) {
      w->categoryButton(e.category)->click();
      type(QString::fromLatin1(e.keys));
    }
    QCOMPARE(bar(6)->level(), BudgetLevel::Red);
    QCOMPARE(bar(1)->level(), BudgetLevel::Amber);
    QCOMPARE(bar(2)->level(), BudgetLevel::Green);
    QImage shot = w->grab().toImage();
    {
      // The note is a window of its own: drawn where it stands over the grid.
      QPainter p(&shot);
      QLabel *note = w->budget().note();
      if (note->isVisible()) p.drawPixmap(w->mapFromGlobal(note->pos()), note->grab());
    }
    QVERIFY(shot.save(QDir(folder).filePath("budget_main.png")));

    Tfm_budget &plans = h->app->fm_budget();
    AppHarness::answerNextModal([&](QWidget *) {
      QVERIFY(plans.grab().save(QDir(folder).filePath("budget_plan.png")));
      plans.reject();
    });
    plans.openAt(140304);

    Tfm_budget_report &report = h->app->fm_budget_report();
    AppHarness::answerNextModal([&](QWidget *) {
      QVERIFY(report.grab().save(QDir(folder).filePath("budget_report.png")));
      report.FormChartRequested();
      Tfm_chart *chart = report.fm_chart();
      chart->resize(1000, 600);
      QTest::qWait(50);
      QVERIFY(chart->grab().save(QDir(folder).filePath("budget_chart.png")));
      chart->close();
      const QString pdf = QDir(folder).filePath("budget.pdf");
      QVERIFY(WriteSheetPdf(BudgetSheet(report.shownReport(), SolarDate{1403, 4, 12}), pdf));
      QProcess::execute("pdftoppm", {"-f", "1", "-l", "1", "-r", "80", "-png", "-singlefile", pdf,
                                     QDir(folder).filePath("budget_pdf")});
      QFile::remove(pdf);
      report.reject();
    });
    report.openFor(140304, 140304);
  }

  // A damaged plan at the start: told, kept aside, the plan empty; the save
  // then writes the empty plan in its place.
  void damagedPlanAtTheStart() {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    QFile f(BudgetPathFor(h->ledgerPath()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kazhvan-budget 1\nfrom 1403/0");
    f.close();
    h->start();
    QVERIFY(h->prompter.messages.value(0).startsWith(UnreadableBudgetMessage()));
    QVERIFY(h->app->state().budget.empty());
    QVERIFY(!h->app->state().budgetHeld);
    const QStringList aside =
        QDir(h->dataFolder()).entryList({QStringLiteral("doraradi-damaged-*.budget")});
    QCOMPARE(aside.size(), 1);
    QVERIFY(h->prompter.messages.value(0).contains(aside.first()));
  }

  void menuItemsAtTheEnd() {
    startWindow(FoodPlan(100'000));
    QMenu *edit = nullptr;
    for (QAction *a : w->menuBar()->actions())
      if (a->objectName() == QLatin1String("N2")) edit = a->menu();
    QVERIFY(edit);
    const QList<QAction *> items = edit->actions();
    QCOMPARE(items.at(items.size() - 2)->text(), QStringLiteral("بودجه ماهانه…"));
    QCOMPARE(items.last()->text(), QStringLiteral("گزارش بودجه…"));
    // A right click on a picture offers the same two items; the picture gets no menu arrow.
    QCOMPARE(w->categoryButton(2)->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(w->categoryButton(2)->actions().isEmpty());
    emit w->categoryButton(2)->customContextMenuRequested(QPoint(10, 10));
    QMenu *menu = w->budget().pictureMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions(), (QList<QAction *>{w->menuItem(QStringLiteral("NBudget")),
                                                w->menuItem(QStringLiteral("NBudgetReport"))}));
    menu->close();
  }

  void passwordKeepsThePlanOutOfSight() {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    LedgerTable t;
    t.setRowCount(2);
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("150,000"));
    t.setCell(LedgerTable::Heading, 1, QStringLiteral("هزینه مواد غذایی"));
    t.setCell(LedgerTable::Date, 1, QStringLiteral("تیر 1403"));
    QVERIFY(SaveLedger(h->ledgerPath(), t, 4321, {}).ok);
    WritePlan(h->ledgerPath(), FoodPlan(100'000));
    bool hiddenWhileAsked = false;
    h->onPassword = [&] {
      Tfm_main &m = h->app->fm_main();
      BudgetBar *b = m.budget().bar(2);
      hiddenWhileAsked = !b->isVisible() && !m.menuBar()->isEnabled() &&
                         !m.categoryButton(2)->toolTip().contains(QStringLiteral("بودجه"));
    };
    h->passwordRight = false;
    h->start();
    QVERIFY(hiddenWhileAsked);
    QVERIFY(h->app->fm_main().bookConcealed());
    QVERIFY(!h->app->fm_main().budget().bar(2)->isVisible());
    h->stop();
    // The right password: the bar is there.
    h->passwordRight = true;
    h->start();
    QVERIFY(!h->app->fm_main().bookConcealed());
    QTRY_VERIFY(h->app->fm_main().budget().bar(2)->isVisibleTo(&h->app->fm_main()));
    QCOMPARE(h->app->fm_main().budget().bar(2)->level(), BudgetLevel::Red);
  }
};

QTEST_MAIN(TestMainBudgetWindow)
#include "test_main_budget_window.moc"
