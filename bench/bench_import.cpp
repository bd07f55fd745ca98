// Bringing a family's years in must take seconds, not minutes: 100,000 rows
// of a CSV file and of an Excel workbook, read, planned against a book of
// the same size (the duplicate rule looks at every entry) and appended as
// one undoable step.
//
//   ./bench_import --benchmark_counters_tabular=true
#include "import/import_plan.h"
#include "import/import_sheet.h"
#include "ledger/ledger_generator.h"
#include "ledger/ledger_history.h"
#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"
#include "text/csv_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;

struct Files {
  QTemporaryDir dir;
  QString csv, xlsx;
  Files() {
    const LedgerTable source = GenerateLedger(kRows, 11);
    csv = dir.filePath(QStringLiteral("book.csv"));
    QFile f(csv);
    f.open(QIODevice::WriteOnly);
    f.write(CsvBytes(LedgerRecords(source), ByteOrderMark::With));
    f.close();
    if (XlsxExportAvailable()) {
      xlsx = dir.filePath(QStringLiteral("book.xlsx"));
      ReportSheet sheet;
      sheet.reportName = QStringLiteral("book");
      for (int c = 0; c < LedgerTable::kColumns; ++c) sheet.titles << LedgerTable::HeaderText(c);
      for (int r = 1; r < source.rowCount(); ++r) {
        const LedgerEntry e = source.entry(r);
        sheet.rows << QStringList{e.amount, e.description, e.heading, e.date};
      }
      if (!WriteXlsxReport(LedgerXlsx(sheet), xlsx)) xlsx.clear();
    }
  }
};

Files &TheFiles() {
  static Files files;
  return files;
}

void Import(benchmark::State &state, const QString &path) {
  if (path.isEmpty()) {
    state.SkipWithError("no such file in this build");
    return;
  }
  // Another book of the same size, so that no row is a duplicate but each
  // is looked for.
  const LedgerTable book = GenerateLedger(kRows, 12);
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LedgerTable target = book;
    LedgerHistory history(target);
    state.ResumeTiming();
    const ImportSheet sheet = ReadImportFile(path);
    const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), target);
    added = ApplyImport(target, &history, plan, false);
    benchmark::DoNotOptimize(added);
  }
  state.counters["rows"] = added;
  state.counters["rows/s"] = benchmark::Counter(double(added) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_ImportCsv(benchmark::State &state) { Import(state, TheFiles().csv); }
void BM_ImportXlsx(benchmark::State &state) {
  if (!XlsxImportAvailable()) {
    state.SkipWithError("built without minizip");
    return;
  }
  Import(state, TheFiles().xlsx);
}

// Reading alone, without the plan.
void BM_ReadCsv(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadImportFile(TheFiles().csv).rows.size());
}
void BM_ReadXlsx(benchmark::State &state) {
  if (!XlsxImportAvailable() || TheFiles().xlsx.isEmpty()) {
    state.SkipWithError("built without the Excel libraries");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadImportFile(TheFiles().xlsx).rows.size());
}

// A 10 MB file of random bytes is refused.
void BM_RefuseGarbage(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("garbage.csv"));
  QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
  quint32 x = 20;
  for (char &b : bytes) b = char((x = x * 1664525u + 1013904223u) >> 24);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  f.close();
  for (auto _ : state) benchmark::DoNotOptimize(ReadImportFile(path).ok());
}

}  // namespace

BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseGarbage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
