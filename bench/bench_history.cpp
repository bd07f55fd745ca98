// Undo and redo must feel instant on a large book: taking back the deletion
// of every entry, and repeating many entries into a month, are the largest
// steps a family makes.
//
//   ./bench_history --benchmark_counters_tabular=true
#include "app/prompter.h"
#include "calendar/solar_calendar.h"
#include "ledger/ledger_generator.h"
#include "ledger/ledger_history.h"
#include "ui/main/ledger_editor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Says yes to every question.
class YesPrompter : public Prompter {
 public:
  void showMessage(const QString &) override {}
  void showError(const QString &) override {}
  int askQuestion(int, int, bool) override { return 1; }
  int choose(const QString &, const QStringList &, int) override { return 0; }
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

// The book, its history and the editing rules, as the main window holds them.
struct Desk {
  LedgerTable table;
  LedgerHistory history{table};
  YesPrompter prompter;
  NullHost host;
  LedgerEditor editor{table, prompter, host, &history};
  explicit Desk(int rows) {
    table = GenerateLedger(rows, 42);
    history.clear();
    table.setCurrent(0, table.rowCount() - 1);
    editor.setSelectedMonth(MonthName(10));
    editor.setSelectedYear(QStringLiteral("1399"));
  }
};

// Undo of "every entry deleted": all cells of the book written back, the
// totals' row facts rebuilt and the totals recomputed.
void BM_UndoDeleteAll(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  desk.editor.N23Click();
  for (auto _ : state) {
    desk.editor.Undo();
    state.PauseTiming();
    desk.editor.Redo();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

// The deletion done again by redo.
void BM_RedoDeleteAll(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  desk.editor.N23Click();
  desk.editor.Undo();
  for (auto _ : state) {
    desk.editor.Redo();
    state.PauseTiming();
    desk.editor.Undo();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

// The deletion itself while the history records it.
void BM_DeleteAllRecorded(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  for (auto _ : state) {
    desk.editor.N23Click();
    state.PauseTiming();
    desk.editor.Undo();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

// The same deletion without a history, for what the recording costs.
void BM_DeleteAllUnrecorded(benchmark::State &state) {
  const LedgerTable book = GenerateLedger(int(state.range(0)), 42);
  LedgerTable table = book;
  YesPrompter prompter;
  NullHost host;
  LedgerEditor editor(table, prompter, host);
  for (auto _ : state) {
    editor.N23Click();
    state.PauseTiming();
    table = book;
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

// Repeating this many selected entries, spread over a book of 100,000 rows.
void BM_RepeatSelected(benchmark::State &state) {
  Desk desk(100000);
  const int n = int(state.range(0));
  std::vector<int> rows;
  for (int i = 0; i < n; ++i) rows.push_back(1 + i * (99999 / n));
  for (auto _ : state) {
    benchmark::DoNotOptimize(desk.editor.RepeatIntoMonth(rows));
    state.PauseTiming();
    desk.editor.Undo();
    state.ResumeTiming();
  }
  state.counters["entries"] = double(n);
}

// And taking the repetition back.
void BM_UndoRepeat(benchmark::State &state) {
  Desk desk(100000);
  const int n = int(state.range(0));
  std::vector<int> rows;
  for (int i = 0; i < n; ++i) rows.push_back(1 + i * (99999 / n));
  for (auto _ : state) {
    state.PauseTiming();
    desk.editor.RepeatIntoMonth(rows);
    state.ResumeTiming();
    desk.editor.Undo();
  }
  state.counters["entries"] = double(n);
}

// Deleting the third entry of the book: the rows below move up by one, the
// totals follow and the history keeps the row.
void BM_DeleteLineNearTop(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  for (auto _ : state) {
    desk.table.setCurrent(0, 3);
    desk.editor.N13Click();
    state.PauseTiming();
    desk.editor.Undo();
    state.ResumeTiming();
  }
  state.counters["rows"] = double(state.range(0));
}

void BM_UndoDeleteLine(benchmark::State &state) {
  Desk desk(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    desk.table.setCurrent(0, 3);
    desk.editor.N13Click();
    state.ResumeTiming();
    desk.editor.Undo();
  }
  state.counters["rows"] = double(state.range(0));
}

}  // namespace

BENCHMARK(BM_DeleteLineNearTop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteLine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDeleteAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllRecorded)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllUnrecorded)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatSelected)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRepeat)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
