// The main window on large books, as the user meets it: start-up to a usable
// window, deleting a line, scrolling a page of long descriptions, the totals
// with the budget's bars and tooltips after a key. On the
// offscreen platform, with the program's own windows and fonts.
//
//   QT_QPA_PLATFORM=offscreen ./bench_main_window --benchmark_counters_tabular=true
#include "app/application.h"
#include "app/prompter.h"
#include "app/settings_store.h"
#include "calendar/solar_calendar.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "ledger/ledger_history.h"
#include "ui/main/ledger_editor.h"
#include "ui/main/ledger_grid_model.h"
#include "ui/main/main_budget.h"
#include "ui/main/tfm_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Says yes to every question and shows nothing.
class YesPrompter : public Prompter {
 public:
  void showMessage(const QString &) override {}
  void showError(const QString &) override {}
  int askQuestion(int, int, bool) override { return 1; }
  int choose(const QString &, const QStringList &, int) override { return 0; }
  QString pickFolder(const QString &) override { return {}; }
  QString pickOpenFile(const QString &, const QString &) override { return {}; }
  QString pickSaveFile(const QString &, const QString &) override { return {}; }
};

// A data folder holding a book of `rows` entries, written once per size.
struct Book {
  QTemporaryDir root;
  QString settings;
  explicit Book(int rows, int descriptionLength = 0) {
    const QString data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    settings = root.filePath(QStringLiteral("registry.ini"));
    WriteDataFolder(*CreateIniSettingsStore(settings), data);
    LedgerTable table = GenerateLedger(rows, 42);
    if (descriptionLength > 0) {
      const QString words = QStringLiteral("خرید هفتگی میوه و نان و سبزی از بازار محله ");
      for (int r = 1; r < table.rowCount(); ++r) {
        QString text = QString::number(r) + QLatin1Char(' ');
        while (text.size() < descriptionLength) text += words;
        table.setCell(LedgerTable::Description, r, text.left(descriptionLength));
      }
    }
    SaveLedger(LedgerFileIn(data), table, 0, BackupPlan{});
  }
};

Book &BookOf(int rows, int descriptionLength = 0) {
  static std::map<std::pair<int, int>, std::unique_ptr<Book>> books;
  auto &book = books[{rows, descriptionLength}];
  if (!book) book = std::make_unique<Book>(rows, descriptionLength);
  return *book;
}

std::unique_ptr<Application> StartOn(Book &book, YesPrompter &prompter) {
  Application::Options options;
  options.settingsPath = book.settings;
  options.prompter = &prompter;
  options.today = SolarDate{1399, 10, 5};
  options.hooks.showSplash = [] {};
  options.hooks.languageSupported = [] { return true; };
  auto app = std::make_unique<Application>(options);
  Tfm_main &window = app->fm_main();
  window.show();
  while (!window.started()) QCoreApplication::processEvents();
  // Drawn once: the grid, the pictures and the totals are on the screen.
  window.repaint();
  QCoreApplication::processEvents();
  return app;
}

// From an empty program to the main window drawn over the loaded book,
// every start-up step and check included.
void BM_StartToUsableWindow(benchmark::State &state) {
  Book &book = BookOf(int(state.range(0)));
  YesPrompter prompter;
  for (auto _ : state) {
    auto app = StartOn(book, prompter);
    state.PauseTiming();
    app->fm_main().hide();  // leave without saving
    app.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

// Ctrl+Delete on the third entry of the book, the view and the totals
// following, the history recording it; then its undo.
void BM_DeleteLineNearTop(benchmark::State &state) {
  Book &book = BookOf(int(state.range(0)));
  YesPrompter prompter;
  auto app = StartOn(book, prompter);
  Tfm_main &window = app->fm_main();
  LedgerTable &table = app->state().table;
  for (auto _ : state) {
    table.setCurrent(0, 3);
    window.N13Click();
    QCoreApplication::processEvents();
    state.PauseTiming();
    window.NUndoClick();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  window.hide();
  state.counters["rows"] = double(state.range(0));
}

void BM_UndoDeleteLine(benchmark::State &state) {
  Book &book = BookOf(int(state.range(0)));
  YesPrompter prompter;
  auto app = StartOn(book, prompter);
  Tfm_main &window = app->fm_main();
  LedgerTable &table = app->state().table;
  for (auto _ : state) {
    state.PauseTiming();
    table.setCurrent(0, 3);
    window.N13Click();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window.NUndoClick();
    QCoreApplication::processEvents();
  }
  window.hide();
  state.counters["rows"] = double(state.range(0));
}

// What follows a key in the amount column: the ten totals recomputed, their
// labels, and each picture's bar and tooltip against the month's plan.
void BM_TotalsWithBudgetBars(benchmark::State &state) {
  // A book of its own: the plan beside it is for this one only.
  static std::map<int, std::unique_ptr<Book>> books;
  auto &book = books[int(state.range(0))];
  if (!book) {
    book = std::make_unique<Book>(int(state.range(0)));
    BudgetPlan plan;
    BudgetAmounts a;
    for (int c = 1; c <= 10; ++c) a.set(c, 2'000'000 * c);
    plan.setFrom(130001, a);
    QFile f(BudgetPathFor(LedgerFileIn(book->root.filePath(QStringLiteral("data")))));
    if (!f.open(QIODevice::WriteOnly) || f.write(BudgetPlanText(plan)) < 0) {
      state.SkipWithError("the plan could not be written");
      return;
    }
  }
  YesPrompter prompter;
  auto app = StartOn(*book, prompter);
  Tfm_main &window = app->fm_main();
  app->state().table.setCurrent(0, 3);
  for (auto _ : state) window.editor().RecomputeTotals();
  if (!window.budget().bar(1)->isVisible()) state.SkipWithError("no bar shown");
  window.hide();
  state.counters["rows"] = double(state.range(0));
}

// One page down the grid and drawn, over descriptions of this many letters.
void BM_PageOfLongDescriptions(benchmark::State &state) {
  Book &book = BookOf(20000, int(state.range(0)));
  YesPrompter prompter;
  auto app = StartOn(book, prompter);
  Tfm_main &window = app->fm_main();
  QScrollBar *bar = window.sg1->verticalScrollBar();
  bar->setValue(0);
  for (auto _ : state) {
    bar->setValue(bar->value() + bar->pageStep());
    if (bar->value() >= bar->maximum()) bar->setValue(0);
    window.sg1->viewport()->repaint();
  }
  window.hide();
  state.counters["letters"] = double(state.range(0));
}

}  // namespace

BENCHMARK(BM_StartToUsableWindow)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DeleteLineNearTop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteLine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalsWithBudgetBars)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageOfLongDescriptions)->Arg(40)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
