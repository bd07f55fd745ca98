/*
 * Loads and saves the budget plan kept beside a book, with its daily backups and its handling of
 * damaged files. A save of the main book first secures the day's plan backup and then writes the
 * plan itself; trouble with the backup is reported in the result but does not stop the save. At
 * start-up a damaged plan is copied aside, and if that fails the caller is told to hold off
 * writing. Loading goes through the parser in budget_plan, which fills the caller's plan only from
 * a complete text.
 */
#include "ledger/budget_file.h"

#include "ledger/ledger_table.h"
#include "ledger/safe_file.h"
#include "text/bidi_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A plan is a few hundred bytes a year; anything far larger is not one.
constexpr qint64 kMaxPlanBytes = 16 << 20;

QString Shown(const QString &path) {
  return LeftToRightIsolate(QDir::toNativeSeparators(path));
}

QString Because(const QString &reason) {
  return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

bool ReadsWhole(const QString &path) {
  BudgetPlan scratch;
  return QFileInfo(path).isFile() && LoadBudgetPlan(path, scratch) == BudgetStatus::Complete;
}

}  // namespace

QString BudgetPathFor(const QString &bookPath) {
  // doraradi.zrv gives doraradi.budget; a name without the .zrv ending keeps all of itself and
  // gets .budget added.
  QString path = bookPath;
  if (path.endsWith(QStringLiteral(".zrv"), Qt::CaseInsensitive)) path.chop(4);
  return path + QStringLiteral(".budget");
}

QString UnreadableBudgetMessage() {
  return QStringLiteral("فایل بودجه قابل خواندن نیست");
}

BudgetStatus LoadBudgetPlan(const QString &path, BudgetPlan &plan, QString *why) {
  const QFileInfo info(path);
  // A dangling link does not exist to QFileInfo, yet it is not a missing plan: it goes on to the
  // read, which refuses links, and ends as Damaged. Calling it Missing would let the program start
  // with an empty plan without a word.
  if (!info.exists() && !IsSymbolicLink(path)) return BudgetStatus::Missing;
  if (info.isFile() && info.size() > kMaxPlanBytes) {
    if (why) *why = QStringLiteral("فایل بیش از اندازه بزرگ است");
    return BudgetStatus::Damaged;
  }
  // Read as the book is: never through a link, never a pipe.
  QByteArray bytes;
  FileFailure failure;
  if (!ReadRegularFile(path, bytes, failure)) {
    if (why) *why = failure.text;
    return BudgetStatus::Damaged;
  }
  return ParseBudgetPlan(bytes, plan, why);
}

namespace {

bool IsPlanBackupName(const QString &name, QString *bookBackup) {
  // The captured digits lead to the book's backup of the same day: m_14060105.budget belongs to
  // m_14060105.zrv. Names with anything more in them do not match, so thinning leaves them alone.
  static const QRegularExpression backup(QStringLiteral("^m_([0-9]{1,9})\\.budget$"));
  const QRegularExpressionMatch m = backup.match(name);
  if (!m.hasMatch()) return false;
  if (bookBackup) *bookBackup = QStringLiteral("m_%1.zrv").arg(m.captured(1));
  return true;
}

// The book's backups are thinned as they age; a plan's backup goes with the
// book's backup of its day.
void ThinPlanBackups(const QString &dataFolder, const QString &keep) {
  QDir dir(dataFolder);
  const QStringList names =
      dir.entryList({QStringLiteral("m_*.budget")}, QDir::Files | QDir::System);
  for (const QString &name : names) {
    QString book;
    if (name == keep || !IsPlanBackupName(name, &book)) continue;
    const QString bookPath = dir.filePath(book);
    // The plan's backup goes only when nothing stands at the book backup's name; even a dangling
    // link there keeps it.
    if (QFileInfo::exists(bookPath) || IsSymbolicLink(bookPath)) continue;
    FileFailure ignored;
    RemoveRegularFile(dir.filePath(name), ignored);
  }
}

void MakePlanBackup(const QByteArray &bytes, const QString &planPath, const BackupPlan &backup,
                    SaveResult &result) {
  const QString target = BudgetPathFor(DailyBackupPath(backup.dataFolder, backup.dateKey));
  const bool link = IsSymbolicLink(target);
  if (QFileInfo::exists(target) || link) {
    // The first whole backup of the day stays, so later saves that day cannot replace the older
    // plan in it.
    if (!link && IsRegularFileNoFollow(target) && ReadsWhole(target)) return;  // there already
    if (!link) {
      const QString aside = SetAsideBackupPath(target, QDateTime::currentDateTime());
      FileFailure failure;
      // A damaged backup has to be moved away before the name is used again. If it cannot be, no
      // backup is written and the damaged file stays where it is.
      if (!IsRegularFileNoFollow(target) || !RenameNoReplace(target, aside, failure)) {
        result.backupError = QStringLiteral("پشتیبان روزانه %1 خراب است و کنار گذاشته نشد%2")
                                 .arg(Shown(target), Because(failure.text));
        return;
      }
      result.backupSetAside = aside;
    }
  }
  // As the book's: the plan as it stood before the day's first save.
  QByteArray before;
  FileFailure unread;
  BudgetPlan scratch;
  // On the first save ever, or when the plan on disk is damaged, there is no earlier plan worth
  // keeping, and the backup takes the new bytes instead.
  const bool keepBefore = ReadRegularFile(planPath, before, unread) &&
                          ParseBudgetPlan(before, scratch) == BudgetStatus::Complete;
  WholeWriteOptions options;
  options.refuseLink = false;  // a link there is replaced, never followed
  // The plan's backup is as open to others as the book's backup of that day; a negative mode means
  // none could be read, and the private mode applies.
  const int mode = FileModeNoFollow(DailyBackupPath(backup.dataFolder, backup.dateKey));
  options.forcedMode = mode >= 0 ? mode : kPrivateFileMode;
  FileFailure failure;
  if (!WriteFileWhole(target, keepBefore ? before : bytes, failure, options)) {
    result.backupError =
        QStringLiteral("پشتیبان روزانه %1 نوشته نشد%2").arg(Shown(target), Because(failure.text));
    return;
  }
  result.backupMade = true;
  // Thinning runs only after a new backup is written, and is given its name so that it survives
  // even when the book has no backup for the day.
  ThinPlanBackups(backup.dataFolder, QFileInfo(target).fileName());
}

}  // namespace

SaveResult SaveBudgetPlan(const QString &bookPath, const BudgetPlan &plan,
                          const BackupPlan &backup) {
  SaveResult result;
  const QString path = BudgetPathFor(bookPath);
  const QByteArray bytes = BudgetPlanText(plan);
  // The day's backup first, as the book's: it keeps the plan before this save.
  if (!backup.ledgerPath.isEmpty() && bookPath == backup.ledgerPath)
    MakePlanBackup(bytes, path, backup, result);
  FileFailure failure;
  if (!WriteFileWhole(path, bytes, failure)) {
    result.error = QStringLiteral("فایل %1 نوشته نشد%2").arg(Shown(path), Because(failure.text));
    return result;
  }
  result.ok = true;
  result.path = path;
  return result;
}

SaveResult SaveBookAndPlan(const QString &bookPath, LedgerTable &table, qint32 storedPassword,
                           const BudgetPlan *plan, const BackupPlan &backup) {
  // The book goes first: the plan's backup takes its mode from the book's backup of the day, and a
  // plan is never written for a book that failed to save.
  SaveResult book = SaveLedger(bookPath, table, storedPassword, backup);
  if (!book.ok || !plan) return book;
  const SaveResult side = SaveBudgetPlan(bookPath, *plan, backup);
  // By now the new book is already on disk and is not rolled back; ok turns false only to report
  // the plan's failure.
  if (!side.ok) {
    book.ok = false;
    book.error = side.error;
    return book;
  }
  // The result has room for one message and one path, so the book's own come before the plan's.
  if (book.backupError.isEmpty()) book.backupError = side.backupError;
  if (book.backupSetAside.isEmpty()) book.backupSetAside = side.backupSetAside;
  return book;
}

QString KeepDamagedBudget(const QString &budgetPath, const QDateTime &now) {
  const QString target = FreeTimedNameBeside(budgetPath, QStringLiteral("damaged"), now);
  FileFailure failure;
  return CopyFileWhole(budgetPath, target, failure) ? target : QString();
}

void RemoveLeftoverBudgetFiles(const QString &folder) {
  // Six letters after the full name mark a temporary file, as in doraradi.budget.aBcDeF. A
  // finished plan ends at .budget and cannot match.
  static const QRegularExpression ours(
      QStringLiteral("^(doraradi\\.budget|m_[0-9]+\\.budget)\\.[A-Za-z]{6}$"));
  QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QFileInfo &entry : entries)
    if (ours.match(entry.fileName()).hasMatch()) QFile::remove(entry.filePath());
}

QString LoadPlanBesideBook(const QString &bookPath, BudgetPlan &plan, bool &held,
                           const QDateTime &now) {
  plan.clear();
  held = false;
  const QString path = BudgetPathFor(bookPath);
  QString why;
  BudgetPlan read;
  const BudgetStatus status = LoadBudgetPlan(path, read, &why);
  // The caller's plan was cleared above, so both a missing and a damaged file leave it empty; only
  // Damaged goes on to build a message.
  if (status == BudgetStatus::Complete) plan = read;
  if (status != BudgetStatus::Damaged) return {};
  QString text = UnreadableBudgetMessage() + QLatin1Char('\n') + Shown(path);
  if (!why.isEmpty()) text += QLatin1Char('\n') + why;
  const QString kept = KeepDamagedBudget(path, now);
  if (!kept.isEmpty()) {
    return text + QLatin1Char('\n') +
           QStringLiteral(
               "نسخه ای از آن در این مسیر کنار گذاشته شد و برنامه با بودجه خالی ادامه "
               "می دهد:") +
           QLatin1Char('\n') + Shown(kept);
  }
  // The file on disk is now the only copy of the damaged plan, so the caller must pass no plan to
  // SaveBookAndPlan while this is set.
  held = true;
  return text + QLatin1Char('\n') +
         QStringLiteral(
             "از آن نسخه ای ساخته نشد؛ برنامه تا وقتی این فایل درست نشود آن را تغییر "
             "نمی دهد.");
}

BudgetStanding StandingOf(const BudgetPlan &plan, PeriodKey month,
                          const std::array<qint64, 10> &spent) {
  BudgetStanding s;
  s.spent = spent;
  const BudgetAmounts *a = plan.planFor(month);
  // Without a plan for the month the spending is still returned, with planned false and each level
  // None.
  if (!a) return s;
  s.planned = true;
  s.plannedAmount = a->amount;
  // Stops before index 9, the income, whose level stays None.
  for (size_t i = 0; i < 9; ++i) s.level[i] = LevelOf(a->amount[i], spent[i]);
  return s;
}
