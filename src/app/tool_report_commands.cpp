#include "app/tool_commands.h"
#include "app/tool_output.h"

#include "calendar/solar_calendar.h"
#include "ledger/ledger_file.h"
#include "reports/comparison.h"
#include "reports/statement.h"

namespace {

// 1: the report stopped where the window shows a message or an error box,
// or the file could not be read whole.
enum ExitStatus { kDone = 0, kStopped = 1, kMissing = 2, kUsage = 64 };

const char kStatementUsage[] =
    "usage: kazhvan-tool statement FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "--categories LIST [--word WORD]\n"
    "  LIST: the category boxes 1 to 10, comma-separated\n";
const char kCompareUsage[] = "usage: kazhvan-tool compare FILE\n";

// Loads the book for a report. Returns -1 when it was read whole, an exit
// status otherwise (with the message written).
int LoadBook(const QString &path, LedgerTable &table, QTextStream &err) {
  qint32 password = 0;
  switch (LoadLedger(path, table, password)) {
    case LoadStatus::Missing:
      err << MissingFileMessage(path) << '\n';
      return kMissing;
    case LoadStatus::Damaged:
      // A part of a book would give figures that look right and are not.
      err << UnreadableLedgerMessage() << '\n';
      return kStopped;
    case LoadStatus::Complete:
      break;
  }
  return -1;
}

// "MONTH YEAR" with a month name as the window's selectors list it.
bool ReadMonth(const QString &text, PeriodKey &key) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return false;
  const int month = int(MonthNames().indexOf(parts[0])) + 1;
  bool ok = false;
  const int year = parts[1].toInt(&ok, 10);
  if (month < 1 || !ok || year < 0 || year > 9999) return false;
  key = year * 100 + month;
  return true;
}

bool ReadCategories(const QString &text, std::array<bool, 10> &flags) {
  flags = {};
  for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = item.trimmed().toInt(&ok, 10);
    if (!ok || n < 1 || n > 10) return false;
    flags[size_t(n - 1)] = true;
  }
  return true;
}

int Usage(QTextStream &err, const char *usage) {
  err << usage;
  return kUsage;
}

}  // namespace

int RunStatementCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  QString file, from, to, categories, word;
  bool haveFrom = false, haveTo = false, haveCategories = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    auto value = [&](QString &target, bool *seen) {
      if (i + 1 >= args.size()) return false;
      target = args[++i];
      if (seen) *seen = true;
      return true;
    };
    bool ok = true;
    if (a == QLatin1String("--from"))
      ok = value(from, &haveFrom);
    else if (a == QLatin1String("--to"))
      ok = value(to, &haveTo);
    else if (a == QLatin1String("--categories"))
      ok = value(categories, &haveCategories);
    else if (a == QLatin1String("--word"))
      ok = value(word, nullptr);
    else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
      file = a;
    else
      ok = false;
    if (!ok) return Usage(err, kStatementUsage);
  }
  StatementFilter filter;
  filter.word = word;
  if (file.isEmpty() || !haveFrom || !haveTo || !haveCategories ||
      !ReadMonth(from, filter.fromKey) || !ReadMonth(to, filter.toKey) ||
      !ReadCategories(categories, filter.categories))
    return Usage(err, kStatementUsage);

  LedgerTable table;
  if (int code = LoadBook(file, table, err); code >= 0) return code;
  const StatementResult result = BuildStatement(table, filter);
  if (result.replacesView()) {
    WriteCsvRecord(out, StatementTitles());
    for (const LedgerEntry &e : result.rows)
      WriteCsvRecord(out, {e.amount, e.description, e.heading, e.date});
    if (result.hasTotal) WriteCsvRecord(out, {result.totalLine});
  }
  out.flush();
  if (result.stop == StatementResult::Stop::None) return kDone;
  err << result.message << '\n';
  return kStopped;
}

int RunCompareCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  if (args.size() != 1 || args.front().startsWith(QLatin1String("--")))
    return Usage(err, kCompareUsage);
  LedgerTable table;
  if (int code = LoadBook(args.front(), table, err); code >= 0) return code;
  const ComparisonResult result = BuildComparisonTable(table);
  // What the window shows: the titles, and the months as far as built.
  WriteCsvRecord(out, ComparisonTitles());
  for (const ComparisonRow &row : result.rows) WriteCsvRecord(out, row.texts());
  out.flush();
  if (result.stop == ComparisonResult::Stop::None) return kDone;
  err << result.message << '\n';
  return kStopped;
}
