// The two reports over generated books of 10,000 to 1,000,000 entries that
// span 1390 to 1403: the statement over the whole range with every box
// ticked (the largest listing), a narrow statement with a word, and the
// comparison table.
#include "ledger/ledger_generator.h"
#include "reports/comparison.h"
#include "reports/statement.h"
#include "text/amount_text.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {
// Builds reports repeatedly over generated books and gives the speed in book entries per second.
// Each benchmark fetches its book before the timed loop; a size is generated when first asked for
// and kept until the program ends, so later runs reuse the same rows and generation stays out of
// the times.
const LedgerTable &Book(int rows) {
  static std::map<int, std::unique_ptr<LedgerTable>> books;
  auto &book = books[rows];
  if (!book) book = std::make_unique<LedgerTable>(GenerateLedger(rows, 42));
  return *book;
}

StatementFilter WholeRange() {
  StatementFilter f;
  // The keys read as year times 100 plus month, so 138801 to 140412 encloses the books' 1390 to
  // 1403 with room at both ends.
  f.fromKey = 138801;
  f.toKey = 140412;
  f.categories.fill(true);
  return f;
}

void BM_StatementAllBoxes(benchmark::State &state) {
  // Set in each benchmark, as there is no main of our own to do it, so any one of them can run
  // alone.
  SetDecimalSeparator(QLatin1Char('.'));
  const LedgerTable &book = Book(int(state.range(0)));
  const StatementFilter filter = WholeRange();
  for (auto _ : state) {
    StatementResult r = BuildStatement(book, filter);
    benchmark::DoNotOptimize(r);
    // A statement that stopped early would have done less work, and its time would not stand for a
    // full listing.
    if (r.stop != StatementResult::Stop::None) state.SkipWithError("statement stopped");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StatementOneYearWithWord(benchmark::State &state) {
  SetDecimalSeparator(QLatin1Char('.'));
  const LedgerTable &book = Book(int(state.range(0)));
  StatementFilter filter;
  filter.fromKey = 139501;
  filter.toKey = 139512;
  // Four of the ten boxes are ticked, so year, category and word all narrow the listing.
  filter.categories = {true, false, true, false, false, false, false, true, false, true};
  filter.word = QStringLiteral("نان");
  for (auto _ : state) {
    StatementResult r = BuildStatement(book, filter);
    benchmark::DoNotOptimize(r);
  }
  // The rate counts all entries of the book, not just those listed, so it compares directly with
  // the full statement's.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComparisonTable(benchmark::State &state) {
  SetDecimalSeparator(QLatin1Char('.'));
  const LedgerTable &book = Book(int(state.range(0)));
  for (auto _ : state) {
    ComparisonResult r = BuildComparisonTable(book);
    benchmark::DoNotOptimize(r);
    if (r.stop != ComparisonResult::Stop::None) state.SkipWithError("table stopped");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_StatementAllBoxes)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementOneYearWithWord)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComparisonTable)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
