#include "app/output_file.h"
#include "app/tool_chart_command.h"
#include "app/tool_commands.h"
#include "app/tool_output.h"
#include "app/tool_password.h"

#include "calendar/solar_calendar.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "reports/budget_report.h"
#include "reports/chart_data.h"
#include "reports/comparison.h"
#include "reports/report_keywords.h"
#include "reports/report_print.h"
#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"
#include "reports/statement.h"
#include "text/amount_text.h"

#include <QGuiApplication>

#include <functional>

namespace {

// 1: the report stopped where the window shows a message or an error box,
// or the file could not be read whole.
// 74: the output file could not be written, as for standard output.
enum ExitStatus { kDone = 0, kStopped = 1, kMissing = 2, kUsage = 64, kUnwritten = 74 };

const char kStatementUsage[] =
    "usage: kazhvan-tool statement FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "--categories LIST [--word WORD] [--format csv|pdf|xlsx] [--output OUT] [--raw] "
    "[--password-stdin]\n"
    "  LIST: the category boxes, comma-separated, by number or name:\n"
    "    1 درآمد (income)  2 اجاره (rent, home)  3 غذا (food)  4 مسافرت (travel, car)\n"
    "    5 فرزندان (children)  6 پوشاک (clothing)  7 تلفن (telephone)\n"
    "    8 آب،برق،گاز (water, power, gas)  9 کادو (gifts)  10 سایر (other costs)\n"
    "  csv goes to standard output unless OUT is given; pdf and xlsx need OUT\n";
const char kCompareUsage[] =
    "usage: kazhvan-tool compare FILE [--format csv|pdf|xlsx|png] [--output OUT] [--raw] "
    "[--password-stdin]\n"
    "  csv goes to standard output unless OUT is given; pdf, xlsx and png need OUT\n"
    "  png: the table's chart\n";

const char kBudgetUsage[] =
    "usage: kazhvan-tool budget FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "[--format csv|pdf|xlsx] [--output OUT] [--password-stdin]\n"
    "  csv goes to standard output unless OUT is given; pdf and xlsx need OUT\n";

// Where and how a report goes out.
struct Output {
  QString format = QStringLiteral("csv");
  QString path;  // empty: standard output
  CsvCells cells = CsvCells::Neutralised;
  bool read(const QString &option, const QStringList &args, qsizetype &i, bool &ok) {
    if (option == QLatin1String("--raw")) {
      // For scripts: fields as they are, formulas not made text.
      cells = CsvCells::Raw;
      ok = true;
      return true;
    }
    if (option != QLatin1String("--format") && option != QLatin1String("--output")) return false;
    ok = i + 1 < args.size();
    if (ok) (option == QLatin1String("--format") ? format : path) = args[++i];
    return true;
  }
  bool valid() const {
    if (format == QLatin1String("csv")) return true;
    return (format == QLatin1String("pdf") || format == QLatin1String("xlsx")) && !path.isEmpty();
  }
};

QString UnwrittenMessage(const QString &path, const QString &why = QString()) {
  QString text = QStringLiteral("فایل «%1» نوشته نشد").arg(path);
  if (!why.isEmpty()) text += QStringLiteral(": ") + why;
  return text;
}

// Writes the report in the chosen format; false (with the message written)
// when the output file could not be written.
bool WriteReport(const Output &output, const QList<QStringList> &records,
                 const std::function<ReportSheet()> &sheet,
                 const std::function<XlsxReport(const ReportSheet &)> &workbook, QTextStream &out,
                 QTextStream &err) {
  bool written = true;
  QString why;
  if (output.format == QLatin1String("xlsx")) {
    if (!XlsxExportAvailable()) {
      err << XlsxExportMissingMessage() << '\n';
      return false;
    }
    written = WriteXlsxReport(workbook(sheet()), output.path, &why);
  } else if (output.format == QLatin1String("pdf")) {
    // The pages need Qt GUI, which main() starts for this format.
    written = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
              WriteSheetPdf(sheet(), output.path, &why);
  } else if (output.path.isEmpty()) {
    for (const QStringList &r : records) WriteCsvRecord(out, r, output.cells);
    out.flush();
  } else {
    // Scripts read the file as they read standard output: no byte-order mark.
    written =
        WriteOutputFile(output.path, CsvBytes(records, ByteOrderMark::Without, output.cells), &why);
  }
  if (!written) err << UnwrittenMessage(output.path, why) << '\n';
  return written;
}

// Loads the book for a report. Returns -1 when it was read whole and its
// password (if any) given, an exit status otherwise (with the message
// written).
int LoadBook(const QString &path, const PasswordSource &source, LedgerTable &table,
             QTextStream &err) {
  qint32 password = 0;
  const LoadStatus status = LoadLedger(path, table, password);
  if (status == LoadStatus::Missing) {
    err << MissingFileMessage(path) << '\n';
    return kMissing;
  }
  if (int code = CheckBookPassword(password, source, err); code >= 0) return code;
  if (status == LoadStatus::Damaged) {
    // A part of a book would give figures that look right and are not.
    err << UnreadableLedgerMessage() << '\n';
    return kStopped;
  }
  return -1;
}

// Persian text as an Arabic keyboard may type it: the Arabic Yeh and Kaf
// as the Persian letters.
QString PersianLetters(QString text) {
  text.replace(QChar(0x064A), QChar(0x06CC));
  text.replace(QChar(0x0643), QChar(0x06A9));
  return text;
}

// "MONTH YEAR" with a month name as the window's selectors list it, also
// typed with the Arabic Yeh ("دي", "تير") as an Arabic keyboard writes it,
// and the year in Persian or Arabic-Indic digits as well ("دی ۱۴۰۲").
bool ReadMonth(const QString &text, PeriodKey &key) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return false;
  const QString name = PersianLetters(parts[0]);
  const int month = int(MonthNames().indexOf(name)) + 1;
  bool ok = false;
  const QString digits = LatinDigits(parts[1]);
  for (QChar c : digits)
    if (c.unicode() < '0' || c.unicode() > '9') return false;
  const int year = digits.toInt(&ok, 10);
  if (month < 1 || !ok || year < 0 || year > 9999) return false;
  key = year * 100 + month;
  return true;
}

// The box (1 .. 10) a name stands for: the box's caption, its column's title
// in the comparison ("غذا") or its keyword ("مواد"); 0 for none.
int CategoryBoxOfName(const QString &name) {
  // The comparison's column of each box, c1 .. c10.
  static constexpr int kColumnOfBox[10] = {1, 2, 3, 6, 5, 4, 8, 7, 9, 10};
  const QString wanted = PersianLetters(name);
  for (int box = 1; box <= 10; ++box) {
    if (wanted == StatementCategoryCaptions()[box - 1] ||
        wanted == ComparisonTitles()[kColumnOfBox[box - 1]] ||
        wanted == ReportKeywords()[size_t(box - 1)])
      return box;
  }
  return 0;
}

// "1,3", "۱،۳" or "درآمد,غذا": boxes by number or by name, separated by
// commas (the Persian one too).
bool ReadCategories(const QString &text, std::array<bool, 10> &flags) {
  flags = {};
  QString list = text;
  list.replace(QChar(0x060C), QLatin1Char(','));
  for (const QString &raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString item = LatinDigits(raw.trimmed());
    bool ok = false;
    int n = item.toInt(&ok, 10);
    if (!ok) n = CategoryBoxOfName(item);
    if (n < 1 || n > 10) return false;
    flags[size_t(n - 1)] = true;
  }
  return true;
}

QString NotWrittenMessage() {
  return QStringLiteral("گزارش کامل تهیه نشد؛ چیزی نوشته نشد");
}

int Usage(QTextStream &err, const char *usage) {
  err << usage;
  return kUsage;
}

}  // namespace

int RunStatementCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  QStringList args = arguments;
  const PasswordSource source = TakePasswordOption(args);
  QString file, from, to, categories, word;
  bool haveFrom = false, haveTo = false, haveCategories = false;
  Output output;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    auto value = [&](QString &target, bool *seen) {
      if (i + 1 >= args.size()) return false;
      target = args[++i];
      if (seen) *seen = true;
      return true;
    };
    bool ok = true;
    if (output.read(a, args, i, ok))
      ;
    else if (a == QLatin1String("--from"))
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
      !ReadCategories(categories, filter.categories) || !output.valid())
    return Usage(err, kStatementUsage);

  LedgerTable table;
  if (int code = LoadBook(file, source, table, err); code >= 0) return code;
  const StatementResult result = BuildStatement(table, filter);
  if (result.stop != StatementResult::Stop::None) {
    // A report cut short would read as a whole one: nothing is written.
    err << result.message << '\n';
    if (result.stop == StatementResult::Stop::ListingFailure) err << NotWrittenMessage() << '\n';
    return kStopped;
  }
  if (!WriteReport(
          output, StatementRecords(result),
          [&] { return StatementSheet(filter, result, SolarToday()); }, StatementXlsx, out, err))
    return kUnwritten;
  return kDone;
}

int RunCompareCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  QStringList args = arguments;
  const PasswordSource source = TakePasswordOption(args);
  QString file;
  Output output;
  for (qsizetype i = 0; i < args.size(); ++i) {
    bool ok = true;
    if (output.read(args[i], args, i, ok)) {
      if (!ok) return Usage(err, kCompareUsage);
    } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
      file = args[i];
    } else {
      return Usage(err, kCompareUsage);
    }
  }
  const bool picture = output.format == QLatin1String("png");
  if (file.isEmpty() || (picture ? output.path.isEmpty() : !output.valid()))
    return Usage(err, kCompareUsage);
  LedgerTable table;
  if (int code = LoadBook(file, source, table, err); code >= 0) return code;
  const ComparisonResult result = BuildComparisonTable(table);
  if (result.stop != ComparisonResult::Stop::None) {
    // A table cut short would read as a whole one: nothing is written.
    err << result.message << '\n';
    if (result.stop == ComparisonResult::Stop::AmountFailure) err << NotWrittenMessage() << '\n';
    return kStopped;
  }
  if (picture) {
    // The plan beside the book, once its password was given: its costs of
    // each month as a line (a damaged one draws none).
    BudgetPlan plan;
    LoadBudgetPlan(BudgetPathFor(file), plan);
    // A picture of nothing but the note would pass for a chart: none is
    // written.
    if (ComparisonChartDataOf(result, plan).tooLarge) {
      err << ChartTooLargeNote() << '\n';
      return kStopped;
    }
    QString why;
    if (!WriteComparisonPicture(result, output.path, &why, plan)) {
      err << UnwrittenMessage(output.path, why) << '\n';
      return kUnwritten;
    }
    return kDone;
  }
  if (!WriteReport(
          output, ComparisonRecords(result), [&] { return ComparisonSheet(result, SolarToday()); },
          ComparisonXlsx, out, err))
    return kUnwritten;
  return kDone;
}

int RunBudgetCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  QStringList args = arguments;
  const PasswordSource source = TakePasswordOption(args);
  QString file, from, to;
  bool haveFrom = false, haveTo = false;
  Output output;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    bool ok = true;
    if (output.read(a, args, i, ok)) {
    } else if ((a == QLatin1String("--from") || a == QLatin1String("--to")) &&
               i + 1 < args.size()) {
      (a == QLatin1String("--from") ? from : to) = args[++i];
      (a == QLatin1String("--from") ? haveFrom : haveTo) = true;
    } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
      file = a;
    } else {
      ok = false;
    }
    if (!ok) return Usage(err, kBudgetUsage);
  }
  PeriodKey fromKey = 0, toKey = 0;
  if (file.isEmpty() || !haveFrom || !haveTo || !ReadMonth(from, fromKey) ||
      !ReadMonth(to, toKey) || !output.valid())
    return Usage(err, kBudgetUsage);

  LedgerTable table;
  // The password first: the plan of a book with one is read only after it.
  if (int code = LoadBook(file, source, table, err); code >= 0) return code;
  BudgetPlan plan;
  QString why;
  if (LoadBudgetPlan(BudgetPathFor(file), plan, &why) == BudgetStatus::Damaged) {
    err << UnreadableBudgetMessage() << ": " << why << '\n';
    return kStopped;
  }
  const BudgetReport report = BuildBudgetReport(table, plan, fromKey, toKey);
  if (report.failed) {
    err << report.message << '\n';
    return kStopped;
  }
  const auto workbook = [&](const ReportSheet &) { return BudgetXlsx(report, SolarToday()); };
  if (!WriteReport(
          output, BudgetRecords(report), [&] { return BudgetSheet(report, SolarToday()); },
          workbook, out, err))
    return kUnwritten;
  return kDone;
}
