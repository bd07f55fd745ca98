// The settings file is read at every start: a file grown large (many groups
// or many values, written by hand or by another program) must still read in
// time linear in its size.
//
//   ./bench_settings_store --benchmark_counters_tabular=true
#include "app/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// groups groups of `values` values each, the data folder in the last one.
QString WriteIni(const QTemporaryDir &dir, int groups, int values) {
  QByteArray text;
  for (int g = 0; g < groups; ++g) {
    text += "[Software\\\\Group" + QByteArray::number(g) + "]\n";
    for (int v = 0; v < values; ++v)
      text += "value" + QByteArray::number(v) + "=" + QByteArray::number(g * values + v) + "\n";
  }
  text += "[Software\\\\Durozuza]\ndoraradi=/home/u/book\n";
  const QString path = QDir(dir.path()).filePath(QStringLiteral("registry.ini"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
  return path;
}

void BM_ReadDataFolderManyGroups(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = WriteIni(dir, int(state.range(0)), 1);
  auto store = CreateIniSettingsStore(path);
  for (auto _ : state) {
    const QString folder = ReadDataFolder(*store, false);
    if (folder.isEmpty()) state.SkipWithError("data folder not found");
    benchmark::DoNotOptimize(folder);
  }
  state.counters["groups"] = double(state.range(0));
}
BENCHMARK(BM_ReadDataFolderManyGroups)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_ReadDataFolderManyValues(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = WriteIni(dir, 1, int(state.range(0)));
  auto store = CreateIniSettingsStore(path);
  for (auto _ : state) benchmark::DoNotOptimize(ReadDataFolder(*store, false));
  state.counters["values"] = double(state.range(0));
}
BENCHMARK(BM_ReadDataFolderManyValues)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
