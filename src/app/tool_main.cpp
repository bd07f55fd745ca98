#include "app/tool_commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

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
  err << "usage: kazhvan-tool info FILE\n"
         "       kazhvan-tool export FILE\n"
         "       kazhvan-tool statement FILE --from \"MONTH YEAR\" --to \"MONTH YEAR\" "
         "--categories LIST [--word WORD]\n"
         "       kazhvan-tool compare FILE\n";
  return 64;
}
