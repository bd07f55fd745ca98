// A program killed at any moment of a save leaves the book and every backup
// whole, each holding either the old or the new contents.
//
// The number of kills is KAZHVAN_KILLS (40 unless set); KAZHVAN_SAVE_LOOP
// names another build of the saving program.
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int kRows = 20000;

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the saving program writes for each of its books.
QByteArray BookBytes(quint32 seed, const QString &scratch) {
  LedgerTable t = GenerateLedger(kRows, seed);
  const QString file = QDir(scratch).filePath(QStringLiteral("ref%1.zrv").arg(seed));
  if (!SaveLedger(file, t, 0, {}).ok) return {};
  return ReadFile(file);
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
  const QRegularExpression backupName(QStringLiteral("^m_[0-9]+\\.zrv$"));
  QRandomGenerator random(QRandomGenerator::global()->generate());
  // Kills come at random moments over a few saves; the first saves tell how
  // long one takes on this machine.
  int saveMs = 20;
  int midRun = 0, backupsChecked = 0;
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
    const QByteArray book = ReadFile(ledger);
    QVERIFY2(book == books[0] || book == books[1], qPrintable(QString("kill %1").arg(k)));
    QVERIFY(LedgerFileIsWhole(ledger));
    for (const QFileInfo &entry : QDir(data.path()).entryInfoList(QDir::Files)) {
      if (entry.fileName() == QLatin1String("doraradi.zrv")) continue;
      QVERIFY2(backupName.match(entry.fileName()).hasMatch(), qPrintable(entry.fileName()));
      const QByteArray backup = ReadFile(entry.filePath());
      QVERIFY2(backup == books[0] || backup == books[1],
               qPrintable(QString("kill %1, %2").arg(k).arg(entry.fileName())));
      QVERIFY(LedgerFileIsWhole(entry.filePath()));
      ++backupsChecked;
      QVERIFY(QFile::remove(entry.filePath()));
    }
  }
  qInfo("%d kills, %d after at least one finished save, %d backups checked, about %d ms a save",
        kills, midRun, backupsChecked, saveMs);
}

QTEST_GUILESS_MAIN(TestLedgerKill)
#include "test_ledger_kill.moc"
