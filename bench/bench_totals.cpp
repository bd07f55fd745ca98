// The totals panel is recomputed on every key release and cursor move in the
// grid, so it has to stay well under a frame for large books.
//
//   ./bench_totals --benchmark_counters_tabular=true
#include "app/prompter.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"
#include "ui/main/ledger_editor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <memory>

namespace {

class SilentPrompter : public Prompter {
 public:
  void showMessage(const QString &) override {}
  void showError(const QString &) override {}
  int askQuestion(int, int, bool) override { return 0; }
  int choose(const QString &, const QStringList &, int) override { return -1; }
  QString pickFolder(const QString &) override { return {}; }
  QString pickOpenFile(const QString &, const QString &) override { return {}; }
  QString pickSaveFile(const QString &, const QString &) override { return {}; }
};

class NullHost : public GridHost {
 public:
  void focusGrid() override {}
  void openCellEditor() override {}
  void totalsChanged() override {}
};

// One generated book per size, made once: generating a million rows takes
// longer than everything measured here.
LedgerTable &Book(int rows) {
  static std::map<int, std::unique_ptr<LedgerTable>> books;
  auto &book = books[rows];
  if (!book) {
    book = std::make_unique<LedgerTable>(GenerateLedger(rows, 42));
    book->setCurrent(0, book->rowCount() - 1);
  }
  return *book;
}

// The recomputation read straight from the cells, each row's heading searched
// and its amount parsed anew: what the editor would cost without its row facts.
std::array<QString, 10> PlainScan(const LedgerTable &t, bool all) {
  static const std::pair<QString, int> keywords[] = {
      {QStringLiteral("اجاره"), 1}, {QStringLiteral("درآمد"), 2}, {QStringLiteral("مواد"), 4},
      {QStringLiteral("مسا"), 3},   {QStringLiteral("پوشا"), 6},  {QStringLiteral("آب"), 5},
      {QStringLiteral("فرزند"), 8}, {QStringLiteral("تلفن"), 7},  {QStringLiteral("کادو"), 9},
      {QStringLiteral("مخارج"), 10}};
  std::array<qint64, 10> sums{};
  std::array<bool, 10> counted{};
  const QString &scope = t.cell(LedgerTable::Date, t.currentRow());
  for (int r = 1; r < t.rowCount(); ++r) {
    if (!all && t.cell(LedgerTable::Date, r) != scope) continue;
    const QString &heading = t.cell(LedgerTable::Heading, r);
    for (const auto &k : keywords) {
      if (!heading.contains(k.first)) continue;
      QString amount = t.cell(LedgerTable::Amount, r);
      amount.remove(QLatin1Char(','));
      sums[size_t(k.second - 1)] += DigitsToInt64(amount);
      counted[size_t(k.second - 1)] = true;
      break;
    }
  }
  std::array<QString, 10> labels;
  for (size_t i = 0; i < 10; ++i)
    if (counted[i]) labels[i] = GroupThousands(QString::number(sums[i]));
  return labels;
}

void BM_PlainScan(benchmark::State &state) {
  LedgerTable &t = Book(int(state.range(0)));
  const bool all = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(t, all));
  state.counters["rows"] = double(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What every key release costs.
void BM_RecomputeTotals(benchmark::State &state) {
  LedgerTable &t = Book(int(state.range(0)));
  SilentPrompter prompter;
  NullHost host;
  LedgerEditor editor(t, prompter, host);
  editor.setScopeAll(state.range(1) != 0);
  for (auto _ : state) {
    editor.RecomputeTotals();
    benchmark::DoNotOptimize(editor.totalLabel(1));
  }
  state.counters["rows"] = double(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A typed amount digit on the last row: the cell changes, its facts follow,
// and the key release recomputes.
void BM_TypeDigitAndRelease(benchmark::State &state) {
  LedgerTable &t = Book(int(state.range(0)));
  SilentPrompter prompter;
  NullHost host;
  LedgerEditor editor(t, prompter, host);
  const int row = t.rowCount() - 1;
  const QString kept = t.cell(LedgerTable::Amount, row);
  for (auto _ : state) {
    editor.sg1KeyPress(QLatin1Char('5'));
    editor.sg1KeyUp();
    if (editor.amountBuffer().size() > 12) editor.sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
  }
  t.setCell(LedgerTable::Amount, row, kept);
  state.counters["rows"] = double(state.range(0));
}

// Building the row facts from scratch, as after a load or a restore.
void BM_RebuildAfterLoad(benchmark::State &state) {
  LedgerTable &t = Book(int(state.range(0)));
  SilentPrompter prompter;
  NullHost host;
  LedgerEditor editor(t, prompter, host);
  for (auto _ : state) editor.tableReset();
  state.counters["rows"] = double(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark *b) {
  for (int rows : {10000, 100000, 1000000})
    for (int all : {0, 1}) b->Args({rows, all});
  b->ArgNames({"rows", "all"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_PlainScan)->Apply(Sizes);
BENCHMARK(BM_RecomputeTotals)->Apply(Sizes);
BENCHMARK(BM_TypeDigitAndRelease)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildAfterLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
