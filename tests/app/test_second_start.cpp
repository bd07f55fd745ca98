// Starting the program twice, as two real processes of one user.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <csignal>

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
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    dir.mkpath(QStringLiteral("tmp"));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
  }
  // Where the guard goes without a runtime folder of the user's own.
  QString homeLock() const {
    return QDir(home.path())
        .filePath(QStringLiteral(".cache/Durozuza/kazhvan/instance/dizoveza.lock"));
  }

  // Starts the program; it waits at its splash screen for the user.
  void start(QProcess &p) const {
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAZHVAN_PATH), {});
  }
  QString lock() const { return QDir(home.path()).filePath(QStringLiteral("run/dizoveza.lock")); }
};

int ModeOf(const QString &path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Ends a program of the test, stopped or not.
void End(QProcess &p) {
  ::kill(pid_t(p.processId()), SIGCONT);
  p.kill();
  p.waitForFinished();
}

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

  // Without a runtime folder of the user's own (su, ssh, or one others may
  // enter), the guard lives under the home, closed to others, and never in
  // the shared temporary folder.
  void withoutARuntimeFolderTheGuardStaysInTheHome_data() {
    QTest::addColumn<bool>("openRuntime");
    QTest::newRow("no runtime folder") << false;
    QTest::newRow("a runtime folder others may enter") << true;
  }
  void withoutARuntimeFolderTheGuardStaysInTheHome() {
    QFETCH(bool, openRuntime);
    Session s;
    if (openRuntime)
      QFile::setPermissions(QDir(s.home.path()).filePath(QStringLiteral("run")),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadOther | QFile::ExeOther);
    else
      s.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess first;
    s.start(first);
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(s.homeLock()), 10000);
    QCOMPARE(ModeOf(QFileInfo(s.homeLock()).path()), 0700);
    QVERIFY(!QFile::exists(s.lock()));
    QVERIFY(QDir(QDir(s.home.path()).filePath(QStringLiteral("tmp")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .filter(QStringLiteral("dizoveza"))
                .isEmpty());
    QTest::qWait(300);
    QProcess second;
    s.start(second);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    End(first);
  }

  // A guard whose holder does not answer (stopped, hung) keeps nobody out
  // for more than a moment.
  void aCopyThatDoesNotAnswerKeepsNobodyOut() {
    Session s;
    QProcess first;
    s.start(first);
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(s.lock()), 10000);
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess second;
    s.start(second);
    QVERIFY(second.waitForStarted());
    QVERIFY(!second.waitForFinished(5000));  // it runs, waiting at its splash
    End(second);
    End(first);
  }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "test_second_start.moc"
