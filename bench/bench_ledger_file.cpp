// LoadLedger and SaveLedger over generated household books, and the opening
// of damaged files of 200 MB.
//   ./build/bench/bench_ledger_file --benchmark_counters_tabular=true
// peak_rss_MB is the peak resident size while the benchmark ran: the kernel's
// record of it is reset first (Linux), so each size shows its own peak, the
// book in memory included. Where that reset is not possible it is the
// process's peak so far; run one size alone with --benchmark_filter then.
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <memory>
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

// The walk that tells a whole file from a damaged one, without a table: the
// first of the reader's two passes, and the check of the day's backup.
void BM_LedgerFileIsWhole(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  {
    LedgerTable book = GenerateLedger(rows, 42);
    if (!SaveLedger(file, book, 0, {}).ok) state.SkipWithError("could not write the book");
  }
  for (auto _ : state)
    if (!LedgerFileIsWhole(file)) state.SkipWithError("book did not read whole");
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

// A save of the book itself with the day's backup already there: what the
// save after every pause costs (the backup of the day is checked each time).
void BM_AutosaveLedger(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString file = LedgerFileIn(dir.path());
  LedgerTable table = GenerateLedger(rows, 42);
  const BackupPlan plan{file, dir.path(), 14030101};
  if (!SaveLedger(file, table, 0, plan).backupMade) state.SkipWithError("no backup");
  ResetPeakRss();
  for (auto _ : state) {
    table.setCell(LedgerTable::Description, rows / 2, QString::number(state.iterations()));
    const SaveResult result = SaveLedger(file, table, 0, plan);
    if (!result.ok || result.backupMade) state.SkipWithError("save failed or made a backup");
  }
  Counters(state, rows, file);
}

void Append32(std::string &out, qint32 v) {
  char b[4];
  qToLittleEndian<qint32>(v, b);
  out.append(b, 4);
}

// About 200 MB of damaged file, of four kinds:
//   0: a header asking for 2^31 - 1 rows over zero bytes (empty cells),
//   1: a book of 3.4 million rows whose row count lost a bit (leftover cells),
//   2: the same book cut short 1,000 bytes before its end,
//   3: a header asking for 2^31 - 1 rows over 40 million one-letter cells.
void WriteDamaged(const QString &path, int kind) {
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  constexpr qint64 kTarget = 200ll * 1024 * 1024;
  std::string header;
  if (kind == 0 || kind == 3) {
    Append32(header, 4);
    Append32(header, 0x7FFFFFFF);
    Append32(header, 0);
    out << header;
    std::string block;
    for (int i = 0; i < (1 << 16); ++i) {
      if (kind == 0) {
        Append32(block, 0);
      } else {
        Append32(block, 1);
        block.push_back('1');
      }
    }
    for (qint64 written = 0; written < kTarget; written += qint64(block.size())) out << block;
    return;
  }
  // A real book made of one generated book's rows over and over, column by column.
  constexpr int kRows = 100000, kRepeats = 34;
  LedgerTable piece = GenerateLedger(kRows, 7);
  const QByteArray pieceBytes = LedgerFileBytes(piece, 0);
  const qint32 rows = kRows * kRepeats + 1;
  Append32(header, 4);
  Append32(header, kind == 1 ? (rows ^ (1 << 20)) : rows);  // 3,400,001 reads as 2,351,425
  Append32(header, 0);
  out << header;
  // Cell offsets of each column within the piece's bytes.
  const char *p = pieceBytes.constData() + 12;
  std::string all;
  for (int c = 0; c < LedgerTable::kColumns; ++c) {
    std::string headerCell, cells;
    for (int r = 0; r <= kRows; ++r) {
      const qint32 length = qFromLittleEndian<qint32>(p);
      std::string &to = r == 0 ? headerCell : cells;
      to.append(p, size_t(4 + length));
      p += 4 + length;
    }
    all += headerCell;
    for (int k = 0; k < kRepeats; ++k) all += cells;
  }
  if (kind == 2) all.resize(all.size() - 1000);
  out << all;
}

void BM_OpenDamagedLedger(benchmark::State &state) {
  const int kind = int(state.range(0));
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("damaged.zrv"));
  WriteDamaged(file, kind);
  ResetPeakRss();
  const double before = PeakRssMegabytes();
  int rows = 0;
  for (auto _ : state) {
    auto table = std::make_unique<LedgerTable>();
    qint32 password = 0;
    if (LoadLedger(file, *table, password) != LoadStatus::Damaged)
      state.SkipWithError("the file did not read as damaged");
    rows = table->rowCount();
    // Opening is what is timed, in a heap as fresh as a starting program's:
    // the table is freed, and the heap tidied, outside the timing.
    state.PauseTiming();
    table.reset();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    state.ResumeTiming();
  }
  Counters(state, rows, file);
  state.counters["rss_before_MB"] = before;
  state.counters["peak_per_file_size"] =
      (PeakRssMegabytes() - before) / (double(QFileInfo(file).size()) / (1024.0 * 1024.0));
}

}  // namespace

BENCHMARK(BM_AutosaveLedger)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDamagedLedger)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LedgerFileIsWhole)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLedger)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
