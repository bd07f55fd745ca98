// A program killed at any moment of a save leaves the book, its plan and
// every backup of both whole, each holding either the old or the new contents.
//
// The number of kills is KAZHVAN_KILLS (40 unless set); KAZHVAN_SAVE_LOOP
// names another build of the saving program.
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The saving program gets this same count on its command line. The byte comparisons below hold
// only while both sides generate tables of equal size.
constexpr int kRows = 20000;

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the saving program writes for each of its books.
QByteArray BookBytes(quint32 seed, const QString &scratch) {
  LedgerTable t = GenerateLedger(kRows, seed);
  const QString file = QDir(scratch).filePath(QStringLiteral("ref%1.zrv").arg(seed));
  // A failed save gives an empty array, which the caller's isEmpty check turns into a test
  // failure.
  if (!SaveLedger(file, t, 0, {}).ok) return {};
  return ReadFile(file);
}

// The plans the saving program writes beside its books.
QByteArray PlanBytes(int b) {
  BudgetPlan plan;
  for (int m = 0; m < 600; ++m) {
    BudgetAmounts a;
    for (int c = 1; c <= 10; ++c) a.set(c, (b + 1) * 1000000 + m * 1000 + c);
    plan.setFrom(138801 + (m / 12) * 100 + m % 12, a);
  }
  return BudgetPlanText(plan);
}

}  // namespace

class TestLedgerKill : public QObject {
  Q_OBJECT

 private slots:
  void killedSavesLeaveWholeFiles();
};

void TestLedgerKill::killedSavesLeaveWholeFiles() {
  const int kills = qEnvironmentVariableIsSet("KAZHVAN_KILLS")
                        ? qEnvironmentVariableIntValue("KAZHVAN_KILLS")
                        : 40;
  SetDecimalSeparator(QLatin1Char('.'));
  QTemporaryDir scratch, data;
  QVERIFY(scratch.isValid() && data.isValid());
  const QByteArray books[2] = {BookBytes(1, scratch.path()), BookBytes(2, scratch.path())};
  QVERIFY(!books[0].isEmpty() && !books[1].isEmpty() && books[0] != books[1]);
  const QString ledger = LedgerFileIn(data.path());
  {
    QFile f(ledger);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(books[0]) == books[0].size());
  }
  const QByteArray plans[2] = {PlanBytes(0), PlanBytes(1)};
  const QString planPath = BudgetPathFor(ledger);
  const QRegularExpression backupName(QStringLiteral("^m_[0-9]+\\.zrv$"));
  const QRegularExpression planBackupName(QStringLiteral("^m_[0-9]+\\.budget$"));
  QRandomGenerator random(QRandomGenerator::global()->generate());
  // Kills come at random moments over a few saves; the first saves tell how
  // long one takes on this machine.
  int saveMs = 20;
  int midRun = 0, backupsChecked = 0, plansChecked = 0;
  for (int k = 0; k < kills; ++k) {
    QProcess child;
    child.start(qEnvironmentVariable("KAZHVAN_SAVE_LOOP", QStringLiteral(KAZHVAN_SAVE_LOOP)),
                {data.path(), QString::number(kRows), QString::number(10000000 + k * 1000)});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QVERIFY2(child.waitForReadyRead(20000), "the saving program did not start");
    QVERIFY(child.readLine() == "ready\n");
    QElapsedTimer clock;
    clock.start();
    QTest::qSleep(int(random.bounded(3 * saveMs + 1)));
    child.kill();
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const int saves = int(child.readAll().count("saved\n"));
    if (saves >= 3 && k < 5) saveMs = std::max(1, int(clock.elapsed() / saves));
    if (saves > 0) ++midRun;

    RemoveLeftoverSaveFiles(data.path());
    RemoveLeftoverBudgetFiles(data.path());
    const QByteArray book = ReadFile(ledger);
    QVERIFY2(book == books[0] || book == books[1], qPrintable(QString("kill %1").arg(k)));
    QVERIFY(LedgerFileIsWhole(ledger));
    // The plan: not there before the first save, then always one of the two.
    if (QFileInfo::exists(planPath)) {
      const QByteArray plan = ReadFile(planPath);
      QVERIFY2(plan == plans[0] || plan == plans[1], qPrintable(QString("plan, kill %1").arg(k)));
      BudgetPlan read;
      QCOMPARE(LoadBudgetPlan(planPath, read), BudgetStatus::Complete);
      ++plansChecked;
    }
    for (const QFileInfo &entry : QDir(data.path()).entryInfoList(QDir::Files)) {
      if (entry.fileName() == QLatin1String("doraradi.zrv") ||
          entry.fileName() == QLatin1String("doraradi.budget"))
        continue;
      if (planBackupName.match(entry.fileName()).hasMatch()) {
        const QByteArray backup = ReadFile(entry.filePath());
        QVERIFY2(backup == plans[0] || backup == plans[1],
                 qPrintable(QString("kill %1, %2").arg(k).arg(entry.fileName())));
        ++backupsChecked;
        QVERIFY(QFile::remove(entry.filePath()));
        continue;
      }
      QVERIFY2(backupName.match(entry.fileName()).hasMatch(), qPrintable(entry.fileName()));
      const QByteArray backup = ReadFile(entry.filePath());
      QVERIFY2(backup == books[0] || backup == books[1],
               qPrintable(QString("kill %1, %2").arg(k).arg(entry.fileName())));
      QVERIFY(LedgerFileIsWhole(entry.filePath()));
      ++backupsChecked;
      QVERIFY(QFile::remove(entry.filePath()));
    }
  }
  qInfo(
      "%d kills, %d after at least one finished save, %d backups and %d plans checked, about "
      "%d ms a save",
      kills, midRun, backupsChecked, plansChecked, saveMs);
  QVERIFY(plansChecked > 0);
}

QTEST_GUILESS_MAIN(TestLedgerKill)
#include "test_ledger_kill.moc"
