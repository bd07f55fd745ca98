#include "app/tool_commands.h"

int RunStatementCommand(const QStringList &, QTextStream &, QTextStream &err) {
  err << "not yet\n";
  return 70;
}
int RunCompareCommand(const QStringList &, QTextStream &, QTextStream &err) {
  err << "not yet\n";
  return 70;
}
