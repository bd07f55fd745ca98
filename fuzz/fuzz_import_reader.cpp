// Feeds arbitrary bytes to the import's readers (CSV, QIF and Excel) and to
// the plan over what they read. Besides the sanitizers' findings it checks
// what the readers promise: a refused file has no rows, a read one keeps to
// the limits, lines go forward, and every planned entry is a book row.
#include "import/import_plan.h"
#include "import/import_sheet.h"
#include "ledger/ledger_table.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char *what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_import_reader: %s\n", what);
    std::abort();
  }
}

void CheckSheet(const ImportSheet &sheet, const ImportLimits &limits) {
  if (!sheet.ok()) {
    Check(sheet.rows.isEmpty(), "a refused file has rows");
    return;
  }
  Check(sheet.rows.size() <= limits.maxRows + 1, "more rows than the limit");
  int line = -1;
  for (const ImportRow &row : sheet.rows) {
    Check(row.line > line, "lines do not go forward");
    line = row.line;
    Check(row.cells.size() <= limits.maxColumns, "more columns than the limit");
    for (const QString &cell : row.cells)
      Check(cell.size() <= limits.maxCellChars + 1, "a cell longer than the limit");
  }
  LedgerTable book;
  const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), book);
  for (const ImportedEntry &e : plan.entries) {
    Check(!e.entry.amount.isEmpty(), "an entry without an amount");
    Check(!e.entry.heading.isEmpty(), "an entry without a heading");
    Check(e.entry.date.contains(QLatin1Char(' ')), "an entry without a date");
  }
  Check(ApplyImport(book, nullptr, plan, true) == int(plan.entries.size()),
        "not every entry was added");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ImportLimits limits;
  limits.maxRows = 2000;
  limits.maxCellChars = 512;
  limits.maxPartBytes = 4 * 1024 * 1024;
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  CheckSheet(ReadCsvBytes(bytes, limits), limits);
  CheckSheet(ReadQifBytes(bytes, limits), limits);
  CheckSheet(ReadXlsxBytes(bytes, limits), limits);
  return 0;
}
