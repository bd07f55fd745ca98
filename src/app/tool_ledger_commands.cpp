#include "app/tool_commands.h"

int RunInfoCommand(const QStringList &, QTextStream &, QTextStream &err) {
  err << "not yet\n";
  return 70;
}
int RunExportCommand(const QStringList &, QTextStream &, QTextStream &err) {
  err << "not yet\n";
  return 70;
}
