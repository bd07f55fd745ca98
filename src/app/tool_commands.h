#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of kazhvan-tool. Each takes the arguments after its name and
// returns the process exit status.
int RunInfoCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunExportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunStatementCommand(const QStringList &args, QTextStream &out, QTextStream &err);
int RunCompareCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// The budget report of a range of months: the plan beside the book against the spending.
int RunBudgetCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// Adds the entries of a CSV, Excel or QIF file to the book.
int RunImportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
