/*
 * Picks the Qt application object the arguments call for, runs one command, and turns its result
 * and the state of standard output into the exit status. The application has to exist before a
 * command runs, so its kind is chosen from the raw argv, ahead of the command's own parsing.
 * Commands write through two UTF-8 text streams, out over the bare descriptor and err over stderr.
 * Whether out took all its text is checked once, after the command returns, and a failed write
 * replaces the command's status.
 */
#include "app/program_options.h"
#include "app/tool_chart_command.h"
#include "app/tool_commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Pages are drawn with Qt GUI; everything else needs Qt Core alone and no
// display.
bool NeedsPages(int argc, char **argv) {
  // The bound keeps argv[i + 1] a real argument, so a last --format without a value does not
  // match. In compare b.zrv --format pdf --output r.pdf the pair is found at i = 3. The command
  // word plays no part, and pdf must be spelled exactly so, as in WriteReport.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--format") == 0 && std::strcmp(argv[i + 1], "pdf") == 0) return true;
  return false;
}
}  // namespace

namespace {

// The same commands and options as the manual page, kazhvan-tool(1).
const char kUsage[] =
    "usage: kazhvan-tool info FILE\n"
    "       kazhvan-tool export FILE [--raw] [--password-stdin]\n"
    "       kazhvan-tool statement FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "--categories LIST [--word WORD] [--format csv|pdf|xlsx] [--output OUT] [--raw] "
    "[--password-stdin]\n"
    "       kazhvan-tool compare FILE [--format csv|pdf|xlsx|png] [--output OUT] [--raw] "
    "[--password-stdin]\n"
    "       kazhvan-tool budget FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "[--format csv|pdf|xlsx] [--output OUT] [--password-stdin]\n"
    "       kazhvan-tool import FILE SOURCE [--map MAP] [--dry-run] [--with-duplicates] "
    "[--password-stdin]\n"
    "       kazhvan-tool --help | --version\n";

// Printed straight after kUsage, so the empty first line separates the two. The statuses at its
// end repeat constants such as kPasswordRefused (3) and kOutputFailed (74) and have to change with
// them.
const char kHelp[] =
    "\n"
    "The household book (a .zrv ledger file) outside the program.\n"
    "\n"
    "Commands:\n"
    "  info FILE        columns, rows, password set or not, read whole or not,\n"
    "                   and the monthly plan beside it (hidden for a book with\n"
    "                   a password)\n"
    "  export FILE      the table as CSV (UTF-8) on standard output\n"
    "  statement FILE   the statement of a range of months, as CSV or PDF\n"
    "  compare FILE     the comparison table, one row per month, as CSV or PDF,\n"
    "                   or its chart as a PNG picture\n"
    "  budget FILE      per cost category the monthly plan (FILE's .budget beside\n"
    "                   it), the spending, what is left and the share used, for a\n"
    "                   range of months, as CSV, PDF or an Excel workbook\n"
    "  import FILE SOURCE  adds the entries of SOURCE (CSV, Excel .xlsx or QIF) at\n"
    "                   the end of the book, as one step; rows it cannot read are\n"
    "                   listed with their lines, entries the book holds already\n"
    "                   (same month, amount and description) are left out\n"
    "\n"
    "Options of statement:\n"
    "  --from \"MONTH YEAR\"  the first month, e.g. \"فروردین 1399\" or \"دی ۱۴۰۲\"\n"
    "  --to \"MONTH YEAR\"    the last month\n"
    "  --categories LIST    the category boxes, comma-separated, by number or name:\n"
    "                         1 درآمد      income\n"
    "                         2 اجاره      rent, repairs and the home\n"
    "                         3 غذا        food\n"
    "                         4 مسافرت     travel, car, outings\n"
    "                         5 فرزندان    children\n"
    "                         6 پوشاک      clothing\n"
    "                         7 تلفن       telephone and mobile\n"
    "                         8 آب،برق،گاز  water, power and gas\n"
    "                         9 کادو       gifts\n"
    "                        10 سایر       other costs\n"
    "  --word WORD          only entries whose description holds WORD\n"
    "\n"
    "Options of budget: --from and --to as for statement.\n"
    "\n"
    "Options of statement, compare and budget:\n"
    "  --format csv|pdf     csv (the default) or the printed pages as an A4 PDF\n"
    "  --format xlsx        an Excel workbook: amounts as numbers, the sums as\n"
    "                       formulas; needs --output\n"
    "  --output OUT         write to the file OUT; csv goes to standard output\n"
    "                       without it, pdf and xlsx need it\n"
    "  --format png         compare only: the table's chart, 1280 x 720 pixels;\n"
    "                       needs --output\n"
    "\n"
    "Options of import:\n"
    "  --map MAP            which column is what, counted from 1, e.g.\n"
    "                       date=1,amount=3,expense=4,description=2,category=5,\n"
    "                       header=1,unit=toman,book=rial (without it: the map the\n"
    "                       program last saved for this file's header, else a guess)\n"
    "  --dry-run            list what would be added and what cannot be read\n"
    "  --with-duplicates    add the entries the book holds already too\n"
    "\n"
    "Options of export, statement, compare, budget and import:\n"
    "  --password-stdin     a book with a password: read it from the first line\n"
    "                       of standard input; without it, it is asked on the\n"
    "                       terminal, unechoed\n"
    "  --raw                CSV fields as they are: without it a field that a\n"
    "                       spreadsheet would run as a formula (one beginning\n"
    "                       with = + - @, a tab or a carriage return, but not a\n"
    "                       negative number) gets a leading '\n"
    "\n"
    "A report that stops (an amount or a date that does not read) writes\n"
    "nothing: no CSV, PDF or PNG, and an older OUT stays as it was.\n"
    "\n"
    "Options:\n"
    "  -h, --help           print this help and exit\n"
    "  -v, --version        print the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 damaged book or report stopped, 2 missing file,\n"
    "3 the book's password not given right, 64 wrong usage, 74 the output\n"
    "could not be written.\n";

// The output could not be written (a full disk, a closed pipe).
constexpr int kOutputFailed = 74;

// Takes args by value because the command word is removed from it: a handler gets just what
// follows, so info b.zrv reaches RunInfoCommand as one argument.
int RunCommand(QStringList args, QTextStream &out, QTextStream &err) {
  // takeFirst needs a list that is not empty; without arguments the empty command matches no name
  // and ends at the usage text.
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  if (command == QLatin1String("info")) return RunInfoCommand(args, out, err);
  if (command == QLatin1String("export")) return RunExportCommand(args, out, err);
  if (command == QLatin1String("statement")) return RunStatementCommand(args, out, err);
  if (command == QLatin1String("compare")) return RunCompareCommand(args, out, err);
  if (command == QLatin1String("budget")) return RunBudgetCommand(args, out, err);
  if (command == QLatin1String("import")) return RunImportCommand(args, out, err);
  // Accepted only alone: --help with anything after it falls through to the usage error. Help that
  // was asked for is output, hence out and status 0.
  if (args.isEmpty() && (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
    out << QString::fromUtf8(kUsage) << QString::fromUtf8(kHelp);
    return 0;
  }
  if (args.isEmpty() && (command == QLatin1String("--version") || command == QLatin1String("-v"))) {
    out << ProgramVersionText(QStringLiteral("kazhvan-tool"));
    return 0;
  }
  // Reached without a command, with an unknown one, or with --help or --version followed by more.
  // Writing to err keeps the usage text out of a script's redirected output.
  err << QString::fromUtf8(kUsage);
  return 64;
}

}  // namespace

// kazhvan-tool: the household book outside the program, for users and scripts.
int main(int argc, char **argv) {
#ifdef SIGPIPE
  // A reader that went away is a failed write to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Null passes the choice on to the branches below; app is set by one of the three before
  // app->arguments() needs it.
  std::unique_ptr<QCoreApplication> app = NewPictureApplication(argc, argv);
  if (app) {
    // A chart picture: widgets, off screen too.
  } else if (NeedsPages(argc, argv)) {
    // The pages are drawn off screen: the tool needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads QT_QPA_PLATFORM while this constructor runs, so the variable is set first.
    // WriteReport casts the running instance to QGuiApplication and writes no PDF when that fails.
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  // Standard output goes straight to its descriptor, unbuffered: every
  // failed write (a full disk, a reader that went away) shows at once in the
  // stream's status, with no C library buffer in between to lose it.
#ifdef _WIN32
  const int outDescriptor = _fileno(stdout);
#else
  const int outDescriptor = fileno(stdout);
#endif
  // Declared before out, which keeps a pointer to it: locals are destroyed in reverse order, so
  // the file outlives the stream.
  QFile stdoutFile;
  stdoutFile.open(outDescriptor, QIODevice::WriteOnly | QIODevice::Unbuffered);
  QTextStream out(&stdoutFile);
  QTextStream err(stderr);
  out.setEncoding(QStringConverter::Utf8);
  err.setEncoding(QStringConverter::Utf8);
  const int code = RunCommand(app->arguments().mid(1), out, err);
  // out has a buffer of its own; its text must reach the file before the checks, or a failure in
  // the last part would go unseen.
  out.flush();
  // Clears what earlier calls left in errno, so the fallback reason below cannot come from one of
  // them.
  errno = 0;
  // The stream's status keeps its first error, so a write that failed during the command still
  // shows here, even where WriteReport flushed and the command returned 0. The fflush and ferror
  // calls cover text that went through the C library's stdout instead.
  const bool written = out.status() == QTextStream::Ok && stdoutFile.flush() &&
                       stdoutFile.error() == QFileDevice::NoError && std::fflush(stdout) == 0 &&
                       !std::ferror(stdout);
  // Overrides whatever the command returned: a damaged book exported to a full disk ends with 74,
  // not 1. The message goes to err because standard output is what failed.
  if (!written) {
    // The system's reason, from the failed write itself.
    const QString why = stdoutFile.error() != QFileDevice::NoError
                            ? stdoutFile.errorString()
                            : QString::fromLocal8Bit(std::strerror(errno));
    err << QStringLiteral("خروجی نوشته نشد");
    if (!why.isEmpty()) err << ": " << why;
    err << '\n';
    err.flush();
    return kOutputFailed;
  }
  return code;
}
