// The comparison's chart over 240 months (twenty years, ten entries a
// month): the table, the chart's data and its Qt Charts objects, and the
// drawing of a 1280 x 720 picture, as kazhvan-tool and the chart window do.
#include "ledger/categories.h"
#include "reports/chart_data.h"
#include "reports/comparison.h"
#include "reports/report_charts.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>

#include <benchmark/benchmark.h>

namespace {
// Three benchmarks draw on one synthetic book: a comparison table is built from it, turned into
// chart data and then into a chart set on a view. The first stops there, the second goes on to a
// picture, and the third builds the chart once and times the pictures alone. The book is cached
// for one size at a time, so asking for another size refills the same table behind references
// handed out earlier.
const LedgerTable &Book(int months) {
  static LedgerTable book;
  static int made = -1;
  if (made == months) return book;
  const QString headings[] = {QStringLiteral("درآمد"),
                              QStringLiteral("هزینه اجاره و منزل"),
                              QStringLiteral("هزینه مواد غذایی"),
                              QStringLiteral("هزینه پوشاک"),
                              QStringLiteral("هزینه فرزندان"),
                              QStringLiteral("هزینه مسافرت و تفریحات"),
                              QStringLiteral("هزینه آب و برق و گاز"),
                              QStringLiteral("هزینه تلفن و موبایل"),
                              QStringLiteral("هزینه کادو و برج"),
                              QStringLiteral("سایر مخارج")};
  QList<LedgerEntry> entries;
  int year = 1385, month = 1;
  for (int m = 0; m < months; ++m) {
    for (int c = 0; c < 10; ++c) {
      // Income grows by 10,000 a month from 9,500,000, while expenses step through a fixed cycle
      // of 50 offsets: at m = 1, 7919 % 50 is 19, so c = 1 gives 200,000 + 19,000 = 219,000.
      const qint64 amount =
          c == 0 ? 9500000 + m * 10000 : 100000 * (c + 1) + (m * 7919 % 50) * 1000;
      entries.append({GroupThousands(QString::number(amount)), QString(), headings[c],
                      MonthName(month) + QLatin1Char(' ') + QString::number(year)});
    }
    // The thirteenth month rolls into the next year, so 240 months run from month 1 of 1385 to
    // month 12 of 1404.
    if (++month > 12) month = 1, ++year;
  }
  FillBook(book, entries);
  made = months;
  return book;
}

// The table and the chart's objects.
void BM_ComparisonChartBuild(benchmark::State &state) {
  const LedgerTable &book = Book(int(state.range(0)));
  for (auto _ : state) {
    const ComparisonResult table = BuildComparisonTable(book);
    // The view is made anew in each pass, so setting it up and tearing it down count in the time.
    QChartView view;
    view.setChart(NewComparisonChart(ComparisonChartDataOf(table), UiFont(13)));
    benchmark::DoNotOptimize(view.chart());
    // One row is expected for each month; a shorter table would make a smaller chart and a
    // misleadingly good time.
    if (table.rows.size() != state.range(0)) state.SkipWithError("months missing");
  }
}
BENCHMARK(BM_ComparisonChartBuild)->Arg(12)->Arg(240)->Unit(benchmark::kMillisecond);

// The same and the picture: what `kazhvan-tool compare --format png` does
// after reading the book.
void BM_ComparisonChartBuildAndRender(benchmark::State &state) {
  const LedgerTable &book = Book(int(state.range(0)));
  for (auto _ : state) {
    const ComparisonResult table = BuildComparisonTable(book);
    QChartView view;
    view.setChart(NewComparisonChart(ComparisonChartDataOf(table), UiFont(13)));
    const QImage image = ChartImage(view, QSize(kChartPictureWidth, kChartPictureHeight));
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ComparisonChartBuildAndRender)->Arg(12)->Arg(240)->Unit(benchmark::kMillisecond);

// Redrawing a chart already built, as the window does when it changes size.
void BM_ComparisonChartRender(benchmark::State &state) {
  const LedgerTable &book = Book(int(state.range(0)));
  QChartView view;
  view.setChart(NewComparisonChart(ComparisonChartDataOf(BuildComparisonTable(book)), UiFont(13)));
  int w = kChartPictureWidth;
  for (auto _ : state) {
    // The width switches between the full one and one pixel less, so no two pictures in a row ask
    // for the same size and a layout kept from the last one cannot serve.
    w = w == kChartPictureWidth ? kChartPictureWidth - 1 : kChartPictureWidth;
    const QImage image = ChartImage(view, QSize(w, kChartPictureHeight));
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ComparisonChartRender)->Arg(240)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin while the application object is constructed, so this has to come
  // first; no display is needed then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SetDecimalSeparator(QLatin1Char('.'));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
