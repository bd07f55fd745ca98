#include "app/program_options.h"
#include "app/tool_commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The same commands and options as the manual page, kazhvan-tool(1).
const char kUsage[] =
    "usage: kazhvan-tool info FILE\n"
    "       kazhvan-tool export FILE\n"
    "       kazhvan-tool statement FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
    "--categories LIST [--word WORD]\n"
    "       kazhvan-tool compare FILE\n"
    "       kazhvan-tool --help | --version\n";

const char kHelp[] =
    "\n"
    "The household book (a .zrv ledger file) outside the program.\n"
    "\n"
    "Commands:\n"
    "  info FILE        columns, rows, password set or not, read whole or not\n"
    "  export FILE      the table as CSV (UTF-8) on standard output\n"
    "  statement FILE   the statement of a range of months, as CSV\n"
    "  compare FILE     the comparison table, one row per month, as CSV\n"
    "\n"
    "Options of statement:\n"
    "  --from \"MONTH YEAR\"  the first month, e.g. \"فروردین 1399\"\n"
    "  --to \"MONTH YEAR\"    the last month\n"
    "  --categories LIST    the category boxes 1 to 10, comma-separated\n"
    "  --word WORD          only entries whose description holds WORD\n"
    "\n"
    "Options:\n"
    "  -h, --help           print this help and exit\n"
    "  -v, --version        print the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 damaged book or report stopped, 2 missing file,\n"
    "64 wrong usage.\n";

}  // namespace

// kazhvan-tool: the household book outside the program, for users and scripts.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout);
  QTextStream err(stderr);
  out.setEncoding(QStringConverter::Utf8);
  err.setEncoding(QStringConverter::Utf8);
  const QString command = args.isEmpty() ? QString() : args.takeFirst();
  if (command == QLatin1String("info")) return RunInfoCommand(args, out, err);
  if (command == QLatin1String("export")) return RunExportCommand(args, out, err);
  if (command == QLatin1String("statement")) return RunStatementCommand(args, out, err);
  if (command == QLatin1String("compare")) return RunCompareCommand(args, out, err);
  if (args.isEmpty() && (command == QLatin1String("--help") || command == QLatin1String("-h"))) {
    out << QString::fromUtf8(kUsage) << QString::fromUtf8(kHelp);
    return 0;
  }
  if (args.isEmpty() && (command == QLatin1String("--version") || command == QLatin1String("-v"))) {
    out << ProgramVersionText(QStringLiteral("kazhvan-tool"));
    return 0;
  }
  err << QString::fromUtf8(kUsage);
  return 64;
}
