#include "ledger/budget_file.h"

#include "ledger/ledger_table.h"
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
  QString path = bookPath;
  if (path.endsWith(QStringLiteral(".zrv"), Qt::CaseInsensitive)) path.chop(4);
  return path + QStringLiteral(".budget");
}

QString UnreadableBudgetMessage() {
  return QStringLiteral("فایل بودجه قابل خواندن نیست");
}

BudgetStatus LoadBudgetPlan(const QString &path, BudgetPlan &plan, QString *why) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return BudgetStatus::Missing;
  QFile file(path);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
    if (why) *why = file.errorString();
    return BudgetStatus::Damaged;
  }
  if (file.size() > kMaxPlanBytes) {
    if (why) *why = QStringLiteral("فایل بیش از اندازه بزرگ است");
    return BudgetStatus::Damaged;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (why) *why = file.errorString();
    return BudgetStatus::Damaged;
  }
  return ParseBudgetPlan(bytes, plan, why);
}

SaveResult SaveBudgetPlan(const QString &bookPath, const BudgetPlan &plan,
                          const BackupPlan &backup) {
  SaveResult result;
  const QString path = BudgetPathFor(bookPath);
  const QByteArray bytes = BudgetPlanText(plan);
  QString reason;
  if (!WriteFileWhole(path, bytes, reason)) {
    result.error = QStringLiteral("فایل %1 نوشته نشد%2").arg(Shown(path), Because(reason));
    return result;
  }
  result.ok = true;
  if (backup.ledgerPath.isEmpty() || bookPath != backup.ledgerPath) return result;

  const QString target = BudgetPathFor(DailyBackupPath(backup.dataFolder, backup.dateKey));
  const QFileInfo existing(target);
  if (existing.exists() || existing.isSymLink()) {
    if (ReadsWhole(target)) return result;  // the day's backup is there
    QString aside = SetAsideBackupPath(target, QDateTime::currentDateTime());
    aside.chop(4);
    aside += QStringLiteral(".budget");
    QFile damaged(target);
    if (!existing.isFile() || !damaged.rename(aside)) {
      result.backupError = QStringLiteral("پشتیبان روزانه %1 خراب است و کنار گذاشته نشد%2")
                               .arg(Shown(target), Because(damaged.errorString()));
      return result;
    }
    result.backupSetAside = aside;
  }
  if (!WriteFileWhole(target, bytes, reason)) {
    result.backupError =
        QStringLiteral("پشتیبان روزانه %1 نوشته نشد%2").arg(Shown(target), Because(reason));
    return result;
  }
  result.backupMade = true;
  return result;
}

SaveResult SaveBookAndPlan(const QString &bookPath, LedgerTable &table, qint32 storedPassword,
                           const BudgetPlan *plan, const BackupPlan &backup) {
  SaveResult book = SaveLedger(bookPath, table, storedPassword, backup);
  if (!book.ok || !plan) return book;
  const SaveResult side = SaveBudgetPlan(bookPath, *plan, backup);
  if (!side.ok) {
    book.ok = false;
    book.error = side.error;
    return book;
  }
  if (book.backupError.isEmpty()) book.backupError = side.backupError;
  if (book.backupSetAside.isEmpty()) book.backupSetAside = side.backupSetAside;
  return book;
}

QString KeepDamagedBudget(const QString &budgetPath, const QDateTime &now) {
  const QFileInfo info(budgetPath);
  const QString stem = info.completeBaseName() + QStringLiteral("-damaged-") +
                       now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = info.dir().filePath(stem + QStringLiteral(".budget"));
  for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
    target = info.dir().filePath(stem + QStringLiteral("-%1.budget").arg(n));
  return QFile::copy(budgetPath, target) ? target : QString();
}

void RemoveLeftoverBudgetFiles(const QString &folder) {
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
  if (!a) return s;
  s.planned = true;
  s.plannedAmount = a->amount;
  for (size_t i = 0; i < 9; ++i) s.level[i] = LevelOf(a->amount[i], spent[i]);
  return s;
}
