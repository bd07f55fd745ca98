// The start-up over a data folder that is not as it should be: a lock left
// behind, no room for a lock, a relative path in the settings. The real
// program over real files in temporary folders.
#include "app/application.h"
#include "app/book_saver.h"
#include "app/platform.h"
#include "app/settings_store.h"
#include "ledger/book_guard.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "support/app_harness.h"
#include "support/ledger_books.h"
#include "ui/main/tfm_main.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

void WriteBook(const QString &path, const QList<LedgerEntry> &entries) {
  LedgerTable table = Book(entries);
  QVERIFY(SaveLedger(path, table, 0, BackupPlan{}).ok);
}

const LedgerEntry kRent{QStringLiteral("1,000"), QStringLiteral("rent"), NewEntryHeading(1),
                        QString::fromUtf16(u"تیر 1403")};

void Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A lock left by the program on the family's other computer.
void WriteSilentLock(const QString &folder, int ageSeconds) {
  const QString path = BookLock::LockPathIn(folder);
  Write(path, "4242\nkazhvan\nkitchen-pc\nkitchen-id\nkitchen-boot\nmaryam\n1700000000000\n");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                           QFileDevice::FileModificationTime));
}

}  // namespace

class TestStartFolderGui : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { SetEndProcessHandler({}); }

  // Read from wherever the program happens to be started, a relative folder
  // would show an empty book and be overwritten: it is asked for instead.
  void aRelativeDataFolderCountsAsUnset() {
    AppHarness h;
    WriteBook(h.ledgerPath(), {kRent});
    h.registerDataFolder(QStringLiteral("data"));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(h.root.path());  // where "data" would even be found
    h.onFindPath = [&] { h.app->state().dataFolder = h.dataFolder(); };
    h.start();
    QDir::setCurrent(cwd);
    QCOMPARE(h.findPathShown, 1);
    QCOMPARE(h.app->state().ledgerPath, LedgerFileIn(h.dataFolder()));
    auto store = CreateIniSettingsStore(h.settingsPath());
    QCOMPARE(ReadDataFolder(*store, false), h.dataFolder());
  }

  // A folder where no lock can be made: another folder may be chosen, with
  // the data-folder window of the first start, and is kept for next time.
  void aFolderWithoutRoomForALockMayBeExchanged_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("not made for files") << false;
    QTest::newRow("read only") << true;
  }
  void aFolderWithoutRoomForALockMayBeExchanged() {
    QFETCH(bool, readOnly);
    if (readOnly && geteuid() == 0) QSKIP("permissions do not bind the superuser");
    AppHarness h;
    WriteBook(h.ledgerPath(), {kRent});
    QString bad = QStringLiteral("/proc");
    if (readOnly) {
      bad = h.root.filePath(QStringLiteral("locked"));
      QVERIFY(QDir().mkpath(bad));
      QVERIFY(QFile::setPermissions(bad, QFile::ReadOwner | QFile::ExeOwner));
    }
    h.registerDataFolder(bad);
    h.prompter.choiceAnswers << 0 << 1;  // try again, then another folder
    h.onFindPath = [&] { h.app->state().dataFolder = h.dataFolder(); };
    QList<int> codes;
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    if (readOnly)
      QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(codes.isEmpty());
    QCOMPARE(h.prompter.choices.size(), 2);
    QVERIFY2(h.prompter.choices[0].contains(QStringLiteral("doraradi.lock")),
             qPrintable(h.prompter.choices[0]));
    QCOMPARE(h.findPathShown, 1);
    QCOMPARE(h.app->state().ledgerPath, LedgerFileIn(h.dataFolder()));
    QCOMPARE(h.app->state().table.cell(LedgerTable::Description, 1), QStringLiteral("rent"));
    auto store = CreateIniSettingsStore(h.settingsPath());
    QCOMPARE(ReadDataFolder(*store, false), h.dataFolder());
    QVERIFY(h.close());
  }

  // The other computer's program has given no sign for an hour: the user is
  // told who had the book and since when, and decides.
  void aSilentLockIsTakenOverOnlyWhenTheUserAgrees_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("opened");
    QTest::newRow("open it here") << QList<int>{0} << true;
    QTest::newRow("try again, then open it here") << QList<int>{1, 0} << true;
    QTest::newRow("leave") << QList<int>{2} << false;
    QTest::newRow("box closed") << QList<int>{-1} << false;
  }
  void aSilentLockIsTakenOverOnlyWhenTheUserAgrees() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, opened);
    AppHarness h;
    WriteBook(h.ledgerPath(), {kRent});
    h.registerDataFolder();
    WriteSilentLock(h.dataFolder(), 3600);
    const QDateTime seen = QFileInfo(BookLock::LockPathIn(h.dataFolder())).lastModified();
    for (int a : answers) h.prompter.choiceAnswers << a;
    QList<int> codes;
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    QCOMPARE(h.prompter.choices.size(), answers.size());
    const QString told = h.prompter.choices[0];
    QVERIFY2(told.contains(QStringLiteral("maryam")) && told.contains(QStringLiteral("kitchen-pc")),
             qPrintable(told));
    // The time of its last sign, as a Solar date and a time of day.
    QVERIFY2(told.contains(seen.toString(QStringLiteral("HH:mm"))), qPrintable(told));
    const SolarDate day = SolarToday(seen);
    QVERIFY2(told.contains(QString::number(day.year)), qPrintable(told));
    if (!opened) {
      QCOMPARE(codes, QList<int>{0});
      QVERIFY(h.app->state().ledgerPath.isEmpty());
      BookLock probe(h.dataFolder());
      QCOMPARE(probe.tryLock(), BookLock::Outcome::Stale);  // left as it was
      QCOMPARE(probe.holder().user, QStringLiteral("maryam"));
      return;
    }
    QVERIFY(codes.isEmpty());
    QCOMPARE(h.app->state().table.cell(LedgerTable::Description, 1), QStringLiteral("rent"));
    BookLock probe(h.dataFolder());
    QCOMPARE(probe.tryLock(), BookLock::Outcome::HeldByOther);
    QCOMPARE(probe.holder().pid, QCoreApplication::applicationPid());
  }

  // Refreshed lately, the other computer's lock keeps the book closed here.
  void aLockRefreshedLatelyIsNotOfferedForTakingOver() {
    AppHarness h;
    WriteBook(h.ledgerPath(), {kRent});
    h.registerDataFolder();
    WriteSilentLock(h.dataFolder(), 60);
    h.prompter.choiceAnswers << 1;  // leave
    QList<int> codes;
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    QCOMPARE(codes, QList<int>{0});
    QCOMPARE(h.prompter.choices.size(), 1);
    QVERIFY(h.prompter.choices[0].contains(QStringLiteral("kitchen-pc")));
  }

  // A program of this machine that died leaves a lock that asks nothing.
  void aDeadProgramsLockAsksNothing() {
    AppHarness h;
    WriteBook(h.ledgerPath(), {kRent});
    h.registerDataFolder();
    Write(BookLock::LockPathIn(h.dataFolder()),
          "2147483632\nkazhvan\n" + BookLock::CurrentHost().toUtf8() + "\n");
    h.start();
    QVERIFY(h.prompter.choices.isEmpty());
    QCOMPARE(h.app->state().table.cell(LedgerTable::Description, 1), QStringLiteral("rent"));
  }
};

QTEST_MAIN(TestStartFolderGui)
#include "test_start_folder_gui.moc"
