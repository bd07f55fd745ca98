/*
 * Adds the entries of a bank or spreadsheet file to a book from the command line. The run goes
 * through arguments, lock, load, mapping and plan, and the book's file is written only after all
 * of these have succeeded. Results go to out and reasons for stopping to err, with the exit status
 * telling the kind of failure. A dry run follows the same path without the lock and ends before
 * the table is changed.
 */
#include "app/tool_commands.h"
#include "app/tool_output.h"
#include "app/tool_password.h"

#include "calendar/solar_calendar.h"
#include "import/import_plan.h"
#include "ledger/book_guard.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "text/conversion_error.h"

#include <QDir>
#include <QFileInfo>

namespace {

// 1: the book is damaged or held by another program, or nothing could be
// read from the file; 74: the book could not be written.
enum ExitStatus { kDone = 0, kStopped = 1, kMissing = 2, kUsage = 64, kUnwritten = 74 };

const char kImportUsage[] =
    "usage: kazhvan-tool import BOOK FILE [--map MAP] [--dry-run] [--with-duplicates] "
    "[--password-stdin]\n"
    "  FILE: CSV (UTF-8 or Windows-1256; comma, semicolon or tab), Excel .xlsx or QIF\n"
    "  MAP: columns from 1, e.g. date=1,amount=3,expense=4,description=2,category=5,\n"
    "       header=1,unit=rial|toman,book=rial|toman,dayfirst=0|1\n"
    "       (without it: the map last saved for this file's header, else a guess)\n"
    "  --dry-run: list what would be added and what cannot be read; write nothing\n";

QString Shown(const QString &path) {
  return QDir::toNativeSeparators(path);
}

}  // namespace

int RunImportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  QStringList args = arguments;
  // Works on the copy of the arguments and comes before the loop, which refuses every "--" word it
  // does not know.
  const PasswordSource source = TakePasswordOption(args);
  QString book, file, mapText;
  bool dryRun = false, withDuplicates = false, haveMap = false;
  // Options may stand anywhere; of the other words the first is the book, the second the file, and
  // a third is a usage error.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == QLatin1String("--dry-run")) {
      dryRun = true;
    } else if (a == QLatin1String("--with-duplicates")) {
      withDuplicates = true;
    } else if (a == QLatin1String("--map")) {
      if (i + 1 >= args.size()) return err << kImportUsage, kUsage;
      // The word after --map is taken as it is, even one that starts with "--".
      mapText = args[++i];
      haveMap = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      return err << kImportUsage, kUsage;
    } else if (book.isEmpty()) {
      book = a;
    } else if (file.isEmpty()) {
      file = a;
    } else {
      return err << kImportUsage, kUsage;
    }
  }
  if (book.isEmpty() || file.isEmpty()) return err << kImportUsage, kUsage;
  // Both paths are checked before the lock, so a mistyped name ends with 2 and no lock is tried.
  if (!QFileInfo::exists(book)) {
    err << MissingFileMessage(book) << '\n';
    return kMissing;
  }
  if (!QFileInfo::exists(file)) {
    err << MissingFileMessage(file) << '\n';
    return kMissing;
  }

  // One program per book: the window may not save over what is added here.
  const QString folder = QFileInfo(book).absolutePath();
  // Declared at function level so that it lives until the return, across the load, the save and
  // the budget's backup; taking it only around the save would let another program change the book
  // after it was read.
  BookLock lock(folder);
  if (!dryRun) {
    const BookLock::Outcome outcome = lock.tryLock();
    if (outcome == BookLock::Outcome::HeldByOther) {
      const BookHolder h = lock.holder();
      err << QStringLiteral(
                 "این دفتر هم اکنون در برنامه دیگری باز است (کاربر %1 روی رایانه %2): %3")
                 .arg(h.user, h.host, Shown(book))
          << '\n';
      return kStopped;
    }
    if (outcome == BookLock::Outcome::Failed) {
      err << QStringLiteral("کنار این دفتر قفل ساخته نشد: %1").arg(Shown(lock.lockPath())) << '\n';
      return kStopped;
    }
  }

  LedgerTable table;
  qint32 password = 0;
  const LoadStatus status = LoadLedger(book, table, password);
  // A code of 0 or more is the exit status to end with, a negative one means go on. This comes
  // before the status test, so a password problem is reported ahead of an unreadable book.
  if (int code = CheckBookPassword(password, source, err); code >= 0) return code;
  if (status != LoadStatus::Complete) {
    // Writing entries after a part of a book would lose the rest.
    err << UnreadableLedgerMessage() << '\n';
    return kStopped;
  }

  const ImportSheet sheet = ReadImportFile(file);
  if (!sheet.ok()) {
    err << sheet.error << '\n';
    return kStopped;
  }
  // Three sources in rising order: the guess, the map saved for this header, then --map. The guess
  // is needed even when a saved map exists, because its headerRow is part of the key for the
  // search.
  ImportMapping mapping = GuessMapping(sheet);
  ImportMappingStore store(ImportMappingStore::DefaultPath());
  ImportMapping saved;
  if (store.find(MappingKey(sheet, mapping.headerRow), saved)) mapping = saved;
  // haveMap, not the text, decides, so an empty --map is still handed to ReadMappingText.
  if (haveMap) {
    QString error;
    if (!ReadMappingText(mapText, mapping, error)) {
      err << error << '\n' << kImportUsage;
      return kUsage;
    }
  }
  const ImportPlan plan = PlanImport(sheet, mapping, table);
  if (!plan.missing.isEmpty()) {
    err << plan.missing << '\n';
    return kStopped;
  }

  out << "file: "
      << (sheet.format == ImportFormat::Xlsx  ? "xlsx"
          : sheet.format == ImportFormat::Qif ? "qif"
                                              : "csv");
  if (!sheet.encoding.isEmpty()) out << ", " << sheet.encoding;
  if (sheet.format == ImportFormat::Csv)
    out << ", delimiter "
        << (sheet.delimiter == QLatin1Char('\t') ? QStringLiteral("tab")
                                                 : QString(sheet.delimiter));
  out << "\nmap: " << MappingText(mapping) << '\n';
  // Unreadable lines are reported but do not stop the import; the other entries still go in.
  for (const ImportProblem &p : plan.problems) out << "line " << p.line << ": " << p.reason << '\n';
  if (dryRun) {
    for (const ImportedEntry &e : plan.entries)
      out << "line " << e.line << (e.duplicate ? " (duplicate)" : "") << ": " << e.entry.date
          << " | " << e.entry.heading << " | " << e.entry.amount << " | " << e.entry.description
          << '\n';
  }
  // The duplicates figure printed below is the same with or without --with-duplicates; only count
  // depends on the option.
  const int count = plan.toAdd(withDuplicates);
  out << "read: " << plan.entries.size() << ", unreadable: " << plan.problems.size()
      << ", duplicates: " << plan.duplicates << (withDuplicates ? " (added)" : " (left out)")
      << '\n';
  // With a count of 7 a dry run prints "would add: 7"; a real run with nothing to add prints
  // "added: 0" and ends with 0, leaving the book's file unwritten and making no backup.
  if (dryRun || count == 0) {
    out << (dryRun ? "would add: " : "added: ") << (dryRun ? count : 0) << '\n';
    return kDone;
  }

  ApplyImport(table, nullptr, plan, withDuplicates);
  // One plan, with absolute paths and today's solar date, serves both the book and the budget
  // beside it.
  const BackupPlan backup{QFileInfo(book).absoluteFilePath(), folder, DateKey(SolarToday())};
  SaveResult saved2;
  try {
    saved2 = SaveLedger(book, table, password, backup);
  } catch (const ConversionError &) {
    // A text that cannot be converted ends like any failed save, with status 74; when no error
    // text is set, the general message naming the book is shown.
    saved2.ok = false;
  }
  if (!saved2.ok) {
    err << (saved2.error.isEmpty() ? QStringLiteral("دفتر نوشته نشد: %1").arg(Shown(book))
                                   : saved2.error)
        << '\n';
    return kUnwritten;
  }
  out << "added: " << count << '\n';
  // From here the entries are in the book, so a failed backup or budget save is only reported on
  // err and the status stays 0; a failure status could lead a script to import the same file
  // again.
  if (!saved2.backupError.isEmpty()) err << saved2.backupError << '\n';
  // The plan beside the book gets its day's backup with the book's, as a save
  // in the window gives it; a damaged or missing plan is left as it is.
  BudgetPlan budget;
  if (LoadBudgetPlan(BudgetPathFor(backup.ledgerPath), budget) == BudgetStatus::Complete) {
    const SaveResult side = SaveBudgetPlan(backup.ledgerPath, budget, backup);
    if (!side.ok) err << side.error << '\n';
    if (!side.backupError.isEmpty()) err << side.backupError << '\n';
  }
  return kDone;
}
