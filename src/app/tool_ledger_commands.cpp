#include "app/tool_commands.h"
#include "app/tool_output.h"
#include "app/tool_password.h"
#include "reports/report_sheet.h"

#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"

#include <QFileInfo>

namespace {

enum ExitStatus { kWhole = 0, kDamaged = 1, kMissing = 2, kUsage = 64 };

// Loads the file named by the single argument. Returns -1 when it read (whole
// or damaged) and an exit status otherwise.
int LoadForCommand(const QStringList &args, const char *command, QTextStream &err,
                   LedgerTable &table, qint32 &password, LedgerFileInfo &info, LoadStatus &status) {
  if (args.size() != 1) {
    err << "usage: kazhvan-tool " << command << " FILE\n";
    return kUsage;
  }
  // A named pipe would keep the reading waiting, a device would never end:
  // only a regular file (a link to one included) is read.
  const QFileInfo file(args.front());
  if (file.exists() && !file.isFile()) {
    err << NotRegularFileMessage(args.front()) << '\n';
    return kMissing;
  }
  status = LoadLedger(args.front(), table, password, &info);
  if (status == LoadStatus::Missing) {
    err << MissingFileMessage(args.front()) << '\n';
    return kMissing;
  }
  return -1;
}

// Flushes the output first, so that the error text follows the data when both streams reach the
// same terminal.
int FinishLoaded(LoadStatus status, QTextStream &out, QTextStream &err) {
  out.flush();
  if (status == LoadStatus::Damaged) {
    err << UnreadableLedgerMessage() << '\n';
    err.flush();
    return kDamaged;
  }
  return kWhole;
}

}  // namespace

int RunInfoCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  LedgerTable table;
  qint32 password = 0;
  LedgerFileInfo info;
  LoadStatus status = LoadStatus::Missing;
  if (int code = LoadForCommand(args, "info", err, table, password, info, status); code >= 0)
    return code;
  const bool passwordRead = info.headerFieldsRead >= 3;
  // The header as the file gives it; fields the file ends before are "?".
  out << "columns: " << (info.headerFieldsRead >= 1 ? QString::number(info.columns) : "?") << "\n";
  out << "rows: " << (info.headerFieldsRead >= 2 ? QString::number(info.rows) : "?") << "\n";
  // A field no one could type is damage, and no password is asked for it.
  const bool typeable = info.password >= 0 && info.password <= 99999999;
  out << "password: "
      << (!passwordRead   ? "unknown"
          : !typeable     ? "out of range"
          : password != 0 ? "set"
                          : "not set")
      << "\n";
  out << "read: " << (status == LoadStatus::Complete ? "whole" : "damaged") << "\n";
  // The plan beside the book: a book with a password keeps even whether it
  // has one to itself.
  if (passwordRead && password != 0) {
    out << "budget: hidden\n";
  } else {
    BudgetPlan plan;
    const BudgetStatus budget = LoadBudgetPlan(BudgetPathFor(args.front()), plan);
    out << "budget: "
        << (budget == BudgetStatus::Missing   ? "none"
            : budget == BudgetStatus::Damaged ? "damaged"
            : plan.empty()
                ? "empty"
                : QStringLiteral("present, %1 from %2/%3")
                      .arg(plan.revisions().size())
                      .arg(plan.revisions().begin()->first / 100)
                      .arg(plan.revisions().begin()->first % 100, 2, 10, QLatin1Char('0')))
        << "\n";
  }
  return FinishLoaded(status, out, err);
}

int RunExportCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
  QStringList rest = args;
  const PasswordSource source = TakePasswordOption(rest);
  // For scripts: fields as they are, formulas not made text.
  const CsvCells cells =
      rest.removeAll(QStringLiteral("--raw")) > 0 ? CsvCells::Raw : CsvCells::Neutralised;
  LedgerTable table;
  qint32 password = 0;
  LedgerFileInfo info;
  LoadStatus status = LoadStatus::Missing;
  if (int code = LoadForCommand(rest, "export [--raw] [--password-stdin]", err, table, password,
                                info, status);
      code >= 0)
    return code;
  if (int code = CheckBookPassword(password, source, err); code >= 0) return code;
  // A damaged file still gives what could be read, then the message.
  for (const QStringList &fields : LedgerRecords(table)) WriteCsvRecord(out, fields, cells);
  return FinishLoaded(status, out, err);
}
