// The budget: its report over a large book, and the totals' recomputation
// with the pictures' budget standing, which follows every key release in the
// grid and so has to stay far under a frame (1 ms at 100,000 entries).
//
//   ./bench_budget --benchmark_counters_tabular=true
#include "app/prompter.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_generator.h"
#include "reports/budget_report.h"
#include "text/amount_text.h"
#include "ui/main/ledger_editor.h"

#include <benchmark/benchmark.h>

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

LedgerTable &Book(int rows) {
  static std::map<int, std::unique_ptr<LedgerTable>> books;
  auto &book = books[rows];
  if (!book) {
    book = std::make_unique<LedgerTable>(GenerateLedger(rows, 42));
    book->setCurrent(0, book->rowCount() - 1);
  }
  return *book;
}

// A revision every month over the generated book's fourteen years.
const BudgetPlan &Plan() {
  static const BudgetPlan plan = [] {
    BudgetPlan p;
    for (int y = 1390; y <= 1403; ++y)
      for (int m = 1; m <= 12; ++m) {
        BudgetAmounts a;
        for (int c = 1; c <= 10; ++c) a.set(c, 1'000'000 * c + y * 100 + m);
        p.setFrom(y * 100 + m, a);
      }
    return p;
  }();
  return plan;
}

// The whole book's years, and one year.
void BM_BudgetReport(benchmark::State &state) {
  const LedgerTable &t = Book(int(state.range(0)));
  const PeriodKey from = state.range(1) ? 139001 : 140301;
  for (auto _ : state) benchmark::DoNotOptimize(BuildBudgetReport(t, Plan(), from, 140312));
  state.counters["rows"] = double(t.rowCount() - 1);
}
BENCHMARK(BM_BudgetReport)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "allYears"})
    ->Unit(benchmark::kMillisecond);

// What follows a key release: the ten totals, then the month's plan against
// them for the bars and tooltips.
void BM_TotalsWithBudget(benchmark::State &state) {
  LedgerTable &t = Book(int(state.range(0)));
  SilentPrompter prompter;
  NullHost host;
  LedgerEditor editor(t, prompter, host);
  static const int kLabelOfCategory[10] = {1, 4, 6, 8, 9, 3, 5, 7, 10, 2};
  for (auto _ : state) {
    editor.RecomputeTotals();
    std::array<qint64, 10> spent{};
    for (int c = 1; c <= 10; ++c)
      spent[size_t(c - 1)] = DigitsToInt64(editor.totalLabel(kLabelOfCategory[c - 1]));
    const PeriodKey month = PeriodKeyOf(t.cell(LedgerTable::Date, t.currentRow()));
    benchmark::DoNotOptimize(StandingOf(Plan(), month, spent));
  }
  state.counters["rows"] = double(t.rowCount() - 1);
}
BENCHMARK(BM_TotalsWithBudget)
    ->Arg(10000)
    ->Arg(100000)
    ->ArgName("rows")
    ->Unit(benchmark::kMicrosecond);

// The plan's file, written and read back.
void BM_PlanText(benchmark::State &state) {
  for (auto _ : state) {
    BudgetPlan back;
    benchmark::DoNotOptimize(ParseBudgetPlan(BudgetPlanText(Plan()), back));
  }
}
BENCHMARK(BM_PlanText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
