// Starting the program twice, as two real processes of one user.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One user's session: its own runtime folder, settings and data folder.
struct Session {
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

  Session() {
    const QDir dir(home.path());
    dir.mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.mkpath(QStringLiteral("config/Durozuza"));
    dir.mkpath(QStringLiteral("book"));
    QFile ini(dir.filePath(QStringLiteral("config/Durozuza/registry.ini")));
    if (ini.open(QIODevice::WriteOnly))
      ini.write("[Software\\\\Durozuza]\ndoraradi=" +
                dir.filePath(QStringLiteral("book")).toUtf8() + "\n");
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  // Starts the program; it waits at its splash screen for the user.
  void start(QProcess &p) const {
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAZHVAN_PATH), {});
  }
  QString lock() const { return QDir(home.path()).filePath(QStringLiteral("run/dizoveza.lock")); }
};

}  // namespace

class TestSecondStart : public QObject {
  Q_OBJECT
 private slots:
  void aSecondStartEndsAtOnceWhileTheFirstRuns() {
    Session s;
    QProcess first;
    s.start(first);
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(s.lock()), 10000);
    QTest::qWait(300);  // let it listen for later starts

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    s.start(second);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(first.state(), QProcess::Running);

    // The first dies without a word: its lock does not keep the next start out.
    first.kill();
    QVERIFY(first.waitForFinished());
    QProcess third;
    s.start(third);
    QVERIFY(third.waitForStarted());
    QVERIFY(!third.waitForFinished(2000));  // it runs, waiting at its splash
    third.kill();
    third.waitForFinished();
  }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "test_second_start.moc"
