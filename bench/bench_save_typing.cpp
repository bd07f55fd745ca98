// The window while the book is saved, over a generated household book:
// how long a key typed just as the pause's save starts takes to reach the
// screen (the save on its own thread, and, for comparison, on the window's
// thread), and how long closing the window takes (the exit's save).
//   ./build/bench/bench_save_typing --benchmark_counters_tabular=true
#include "app/application.h"
#include "app/book_saver.h"
#include "app/settings_store.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "support/queued_prompter.h"
#include "text/amount_text.h"
#include "ui/main/tfm_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One program over a book of `rows` entries, kept for all the runs of a size.
struct Program {
  QTemporaryDir root;
  QueuedPrompter prompter;
  std::unique_ptr<Application> app;

  explicit Program(int rows) {
    const QString data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString settings = root.filePath(QStringLiteral("registry.ini"));
    WriteDataFolder(*CreateIniSettingsStore(settings), data);
    {
      LedgerTable book = GenerateLedger(rows, 42);
      SaveLedger(LedgerFileIn(data), book, 0, {});
    }
    Application::Options options;
    options.settingsPath = settings;
    options.prompter = &prompter;
    options.today = SolarDate{1403, 4, 12};
    options.hooks.showSplash = [] {};
    options.hooks.showFindPath = [] {};
    options.hooks.showPassword = [] { return true; };
    app = std::make_unique<Application>(options);
    Tfm_main &w = app->fm_main();
    w.show();
    while (!w.started()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    w.saver().setPauseMs(3600 * 1000);  // the benchmark says when the pause ends
  }
};

Program &ProgramOf(int rows) {
  static std::map<int, std::unique_ptr<Program>> programs;
  auto &p = programs[rows];
  if (!p) {
    programs.clear();  // one big book in memory at a time
    auto &fresh = programs[rows];
    fresh = std::make_unique<Program>(rows);
    return *fresh;
  }
  return *p;
}

// A key typed into the description of the last entry just as the pause's
// save starts, until the grid has painted it.
enum class SaveMode { None, OnItsThread, OnWindowThread };

void KeyDuringSave(benchmark::State &state, SaveMode mode) {
  const int rows = int(state.range(0));
  Program &p = ProgramOf(rows);
  Tfm_main &w = p.app->fm_main();
  BookSaver &saver = w.saver();
  LedgerTable &table = p.app->state().table;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.finishEditing();
    table.setCell(LedgerTable::Description, 1, QString::number(++n));  // a change to save
    table.setCurrent(LedgerTable::Description, table.rowCount() - 1);
    w.sg1->setFocus();
    QApplication::processEvents();
    state.ResumeTiming();

    QElapsedTimer clock;
    clock.start();
    // The pause ends, and the key comes behind it in the queue.
    QMetaObject::invokeMethod(
        &saver,
        [&saver, mode] {
          if (mode == SaveMode::OnItsThread)
            saver.saveAtPause();
          else if (mode == SaveMode::OnWindowThread)
            saver.save(BookSaver::Occasion::Pause);
        },
        Qt::QueuedConnection);
    QCoreApplication::postEvent(
        w.sg1, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QLineEdit *edit = nullptr;
    while (!(edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) ||
           !edit->text().endsWith(QLatin1Char('a')))
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    w.sg1->viewport()->repaint();
    edit->repaint();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

    state.PauseTiming();
    saver.waitForBackground();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}

// The same key with no save: what the window itself takes.
void BM_KeyWithoutSave(benchmark::State &state) {
  KeyDuringSave(state, SaveMode::None);
}
void BM_KeyDuringPauseSave(benchmark::State &state) {
  KeyDuringSave(state, SaveMode::OnItsThread);
}
// As the pause's save ran before it had a thread of its own.
void BM_KeyDuringPauseSaveOnWindowThread(benchmark::State &state) {
  KeyDuringSave(state, SaveMode::OnWindowThread);
}

// Closing the window with a change not yet saved (the exit's save), or
// after the pause's save.
void CloseWindow(benchmark::State &state, bool savedAtPause) {
  const int rows = int(state.range(0));
  Program &p = ProgramOf(rows);
  Tfm_main &w = p.app->fm_main();
  LedgerTable &table = p.app->state().table;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!w.isVisible()) w.show();
    QApplication::processEvents();
    table.setCell(LedgerTable::Description, 1, QString::number(++n));
    if (savedAtPause) {
      w.saver().saveAtPause();
      w.saver().waitForBackground();
    }
    state.ResumeTiming();
    w.close();
    if (w.isVisible()) state.SkipWithError("the window stayed open");
  }
  state.counters["rows"] = rows;
}

void BM_CloseWindow(benchmark::State &state) {
  CloseWindow(state, false);
}
void BM_CloseWindowAfterPauseSave(benchmark::State &state) {
  CloseWindow(state, true);
}

}  // namespace

BENCHMARK(BM_KeyWithoutSave)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDuringPauseSave)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyDuringPauseSaveOnWindowThread)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWindow)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWindowAfterPauseSave)
    ->Arg(1000000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  SetDecimalSeparator(QLatin1Char('.'));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
