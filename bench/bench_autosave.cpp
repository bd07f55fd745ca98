// The save at a pause over a generated household book: the check that the
// file is still the one last saved (a digest of all its bytes), the copy of
// the table, the write, and the digest of what was written.
//   ./build/bench/bench_autosave --benchmark_counters_tabular=true
#include "app/app_state.h"
#include "app/book_saver.h"
#include "app/prompter.h"
#include "ledger/book_guard.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Nobody to ask: a benchmark that asked would stop there.
class SilentPrompter : public Prompter {
 public:
  int asked = 0;
  void showMessage(const QString &) override { ++asked; }
  void showError(const QString &) override { ++asked; }
  int askQuestion(int, int, bool) override { return ++asked, 0; }
  int choose(const QString &, const QStringList &, int) override { return ++asked, -1; }
  QString pickFolder(const QString &) override { return {}; }
  QString pickOpenFile(const QString &, const QString &) override { return {}; }
  QString pickSaveFile(const QString &, const QString &) override { return {}; }
};

void BM_AutosaveAtPause(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  AppState app;
  app.dataFolder = dir.path();
  app.ledgerPath = LedgerFileIn(dir.path());
  {
    LedgerTable book = GenerateLedger(rows, 42);
    SaveLedger(app.ledgerPath, book, 0, {});
  }
  SilentPrompter prompter;
  BookSaver saver(app, prompter);
  saver.setClock([] { return SolarDate{1403, 4, 12}; });
  if (!saver.lockBook()) state.SkipWithError("book locked");
  qint32 password = 0;
  LoadLedger(app.ledgerPath, app.table, password);
  saver.bookLoaded(true);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // One change, as a key in the grid makes it.
    app.table.setCell(LedgerTable::Description, 1, QString::number(++n));
    state.ResumeTiming();
    if (saver.save(BookSaver::Occasion::Pause) != BookSaver::Outcome::Saved)
      state.SkipWithError("not saved");
  }
  if (prompter.asked) state.SkipWithError("the save asked something");
  state.counters["rows"] = rows;
  state.counters["file_MB"] = double(QFileInfo(app.ledgerPath).size()) / (1024.0 * 1024.0);
}

// The check alone: reading and digesting the book.
void BM_FingerprintOfBook(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  LedgerTable book = GenerateLedger(rows, 42);
  SaveLedger(file, book, 0, {});
  for (auto _ : state) benchmark::DoNotOptimize(FileFingerprint::Of(file).hash.size());
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
  state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_AutosaveAtPause)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FingerprintOfBook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // The saver's pause timer wants an application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
