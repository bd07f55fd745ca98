// LoadLedger and SaveLedger over generated household books.
//   ./build/bench/bench_ledger_file --benchmark_counters_tabular=true
// peak_rss_MB is the peak resident size while the benchmark ran: the kernel's
// record of it is reset first (Linux), so each size shows its own peak, the
// book in memory included. Where that reset is not possible it is the
// process's peak so far; run one size alone with --benchmark_filter then.
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Starts a new record of the peak resident size (Linux 4.0 and later), after
// handing the memory that earlier sizes freed back to the system, so that a
// small book's figure does not carry a large one's heap.
void ResetPeakRss() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double PeakRssMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Counters(benchmark::State &state, int rows, const QString &file) {
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
  state.counters["rows"] = rows;
  state.counters["file_MB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

void BM_LoadLedger(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  {
    LedgerTable book = GenerateLedger(rows, 42);
    if (!SaveLedger(file, book, 0, {}).ok) state.SkipWithError("could not write the book");
  }
  ResetPeakRss();
  for (auto _ : state) {
    LedgerTable table;
    qint32 password = 0;
    const LoadStatus status = LoadLedger(file, table, password);
    if (status != LoadStatus::Complete) state.SkipWithError("book did not read whole");
    benchmark::DoNotOptimize(table.rowCount());
  }
  Counters(state, rows, file);
}

// Loading over a table that already holds a book, as a restore does.
void BM_ReloadLedger(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  LedgerTable table = GenerateLedger(rows, 42);
  if (!SaveLedger(file, table, 0, {}).ok) state.SkipWithError("could not write the book");
  qint32 password = 0;
  ResetPeakRss();
  for (auto _ : state) {
    if (LoadLedger(file, table, password) != LoadStatus::Complete)
      state.SkipWithError("book did not read whole");
    benchmark::DoNotOptimize(table.rowCount());
  }
  Counters(state, rows, file);
}

void BM_SaveLedger(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  LedgerTable table = GenerateLedger(rows, 42);
  ResetPeakRss();
  for (auto _ : state) {
    const SaveResult result = SaveLedger(file, table, 0, {});
    if (!result.ok) state.SkipWithError("save failed");
  }
  Counters(state, rows, file);
}

// The bytes alone, without the file system.
void BM_EncodeLedger(benchmark::State &state) {
  const int rows = int(state.range(0));
  LedgerTable table = GenerateLedger(rows, 42);
  qint64 size = 0;
  for (auto _ : state) {
    const QByteArray bytes = LedgerFileBytes(table, 0);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.constData());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["file_MB"] = double(size) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_LoadLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
