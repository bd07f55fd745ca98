// The statement on paper: a PDF of 10,000 rows (every box ticked over a
// generated book), laid out and written, as the window's "ذخیره به صورت PDF…"
// and `kazhvan-tool statement --format pdf` make it. The layout alone is
// measured too, as the print preview starts with it.
#include "ledger/ledger_generator.h"
#include "reports/report_print.h"
#include "reports/report_sheet.h"
#include "reports/statement.h"
#include "text/amount_text.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
ReportSheet Sheet(int rows) {
  SetDecimalSeparator(QLatin1Char('.'));
  static const LedgerTable book = GenerateLedger(rows, 42);
  StatementFilter f;
  f.fromKey = 138801;
  f.toKey = 140412;
  f.categories.fill(true);
  const StatementResult r = BuildStatement(book, f);
  return StatementSheet(f, r, SolarDate{1403, 4, 12});
}

void BM_StatementPdf(benchmark::State &state) {
  const ReportSheet sheet = Sheet(int(state.range(0)));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("statement.pdf"));
  for (auto _ : state) {
    if (!WriteSheetPdf(sheet, path)) state.SkipWithError("not written");
  }
  state.counters["rows"] = double(sheet.rows.size());
  state.counters["bytes"] = double(QFileInfo(path).size());
  state.SetItemsProcessed(state.iterations() * sheet.rows.size());
}

void BM_StatementPageLayout(benchmark::State &state) {
  const ReportSheet sheet = Sheet(int(state.range(0)));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  SetSheetPageLayout(sheet, writer);
  const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
  int pages = 0;
  for (auto _ : state) {
    const SheetPages laidOut(sheet, writer, QRectF(QPointF(0, 0), QSizeF(paint.size())));
    pages = laidOut.pageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * sheet.rows.size());
}
}  // namespace

BENCHMARK(BM_StatementPdf)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementPageLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Pages need Qt GUI, off screen as in kazhvan-tool.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
