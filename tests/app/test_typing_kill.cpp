// The real program, typing as a user does, killed at a random moment in the
// three seconds after the typing: the book and every backup are whole each
// time, and the book holds everything typed more than 2.5 s before the kill
// (the pause of 2 s and the save). A description left open in its editor
// counts as typed. At the end, SIGTERM and then SIGHUP each save everything
// before the program goes.
//
// The number of kills is KAZHVAN_KILLS (6 unless set); KAZHVAN_TYPE_LOOP
// names another build of the typing program.
#include "app/settings_store.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kBookRows = 20000;

// The entries typed so far, as amount -> description, from the book.
QHash<QString, QString> Typed(const LedgerTable &t) {
  QHash<QString, QString> typed;
  for (int r = 1; r < t.rowCount(); ++r) {
    const QString d = t.cell(LedgerTable::Description, r);
    if (d.startsWith(QLatin1Char('e'))) typed.insert(t.cell(LedgerTable::Amount, r), d);
  }
  return typed;
}

QString Grouped(int amount) {
  return GroupThousands(QString::number(amount));
}

}  // namespace

class TestTypingKill : public QObject {
  Q_OBJECT

 private slots:
  void killedWhileTypingLosesNothingOlderThanThePause();
};

void TestTypingKill::killedWhileTypingLosesNothingOlderThanThePause() {
  const int kills = qEnvironmentVariableIsSet("KAZHVAN_KILLS")
                        ? qEnvironmentVariableIntValue("KAZHVAN_KILLS")
                        : 6;
  SetDecimalSeparator(QLatin1Char('.'));
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString data = root.filePath(QStringLiteral("data"));
  const QString settings = root.filePath(QStringLiteral("registry.ini"));
  QVERIFY(QDir().mkpath(data));
  WriteDataFolder(*CreateIniSettingsStore(settings), data);
  const QString ledger = LedgerFileIn(data);
  {
    LedgerTable book = GenerateLedger(kBookRows, 5);
    QVERIFY(SaveLedger(ledger, book, 0, {}).ok);
  }
  QRandomGenerator random(QRandomGenerator::global()->generate());
  QSet<int> mustHave;  // amounts typed long enough before a kill, or found saved
  int saved = 0, lateKills = 0, openEditors = 0, duringPause = 0;
  auto run = [&](int k, int endSignal) {
    const bool terminate = endSignal != 0;
    const int first = 100000 + k * 10;
    const int count = 1 + k % 3;
    const bool leaveOpen = k % 2 == 1;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(qEnvironmentVariable("KAZHVAN_TYPE_LOOP", QStringLiteral(KAZHVAN_TYPE_LOOP)),
                {settings, QString::number(first), QString::number(count),
                 QString::number(leaveOpen ? 1 : 0)});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("typed\n") && wait.elapsed() < 60000) {
      child.waitForReadyRead(100);
      out += child.readAll();
    }
    QVERIFY2(out.contains("typed\n"), "the program did not type");
    QElapsedTimer clock;
    clock.start();
    // Half of the kills anywhere in the 3 s, half about the end of the pause,
    // where the save runs.
    const int delay = terminate    ? 100
                      : k % 2 == 0 ? int(random.bounded(3001))
                                   : 1900 + int(random.bounded(701));
    QTest::qSleep(delay);
    const qint64 killedAt = clock.elapsed();
    if (terminate) {
      ::kill(pid_t(child.processId()), endSignal);
      QVERIFY(child.waitForFinished(30000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
    } else {
      child.kill();
      QVERIFY(child.waitForFinished(30000));
    }
    const QString at = QStringLiteral("kill %1 at %2 ms").arg(k).arg(killedAt);
    QVERIFY2(LedgerFileIsWhole(ledger), qPrintable(at));
    LedgerTable t;
    qint32 password = 0;
    QCOMPARE(LoadLedger(ledger, t, password), LoadStatus::Complete);
    const QHash<QString, QString> typed = Typed(t);
    for (int amount : std::as_const(mustHave))
      QVERIFY2(typed.value(Grouped(amount)) == QStringLiteral("e%1").arg(amount),
               qPrintable(at + QStringLiteral(": lost %1").arg(amount)));
    int present = 0;
    for (int i = 0; i < count; ++i)
      if (typed.value(Grouped(first + i)) == QStringLiteral("e%1").arg(first + i)) ++present;
    // One save holds the whole burst or none of it.
    QVERIFY2(present == 0 || present == count, qPrintable(at));
    if (terminate || killedAt > 2500) {
      QVERIFY2(present == count, qPrintable(at + QStringLiteral(": not saved")));
      ++lateKills;
    }
    if (killedAt >= 2000 && killedAt <= 2500) ++duringPause;
    if (present == count) {
      ++saved;
      if (leaveOpen) ++openEditors;
      for (int i = 0; i < count; ++i) mustHave.insert(first + i);
    }
    for (const QFileInfo &entry :
         QDir(data).entryInfoList({QStringLiteral("m_*.zrv")}, QDir::Files))
      QVERIFY2(LedgerFileIsWhole(entry.filePath()),
               qPrintable(at + QLatin1Char(' ') + entry.fileName()));
  };
  for (int k = 0; k < kills; ++k) {
    run(k, 0);
    if (QTest::currentTestFailed()) return;
  }
  // What logout or shutdown sends, and a closed terminal: both save first.
  run(kills, SIGTERM);
  if (QTest::currentTestFailed()) return;
  run(kills + 1, SIGHUP);
  qInfo(
      "%d kills, a SIGTERM and a SIGHUP: %d rounds saved (%d with an open description), %d checked "
      "after 2.5 s, %d between 2 and 2.5 s, %d entries kept",
      kills, saved, openEditors, lateKills, duringPause, int(mustHave.size()));
}

int main(int argc, char **argv) {
  // Each kill takes a start of the program: many kills last longer than
  // QtTest's watchdog allows one test by default.
  if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
    const int kills = qEnvironmentVariableIsSet("KAZHVAN_KILLS")
                          ? qEnvironmentVariableIntValue("KAZHVAN_KILLS")
                          : 6;
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qMax(300, kills * 20) * 1000));
  }
  QCoreApplication app(argc, argv);
  TestTypingKill test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_typing_kill.moc"
