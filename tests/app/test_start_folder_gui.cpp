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
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <QProcess>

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

// A copy of a book with `entries` entries, written `ageHours` ago.
void WriteCopy(const QString &path, int entries, int ageHours, qint32 password = 0) {
  QList<LedgerEntry> rows;
  for (int i = 1; i <= entries; ++i)
    rows << LedgerEntry{QString::number(i * 1000), QStringLiteral("copy%1").arg(i),
                        NewEntryHeading(1), QString::fromUtf16(u"تیر 1403")};
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(LedgerFileBytes(Book(rows), password));
  QVERIFY(file.flush());
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours),
                           QFileDevice::FileModificationTime));
}

// The backups a folder holds in the tests below: two whole ones beside the
// book (the newer with three entries), one cut short, a safety copy.
void WriteBackups(const QString &folder) {
  const QDir d(folder);
  WriteCopy(d.filePath(QStringLiteral("m_14030410.zrv")), 2, 48);
  WriteCopy(d.filePath(QStringLiteral("m_14030411.zrv")), 3, 24);
  WriteCopy(d.filePath(QStringLiteral("m_14030412.zrv")), 5, 1);
  QFile cut(d.filePath(QStringLiteral("m_14030412.zrv")));
  QVERIFY(cut.open(QIODevice::ReadWrite));
  QVERIFY(cut.resize(cut.size() / 2));
  WriteCopy(d.filePath(QStringLiteral("back/m_14030409.zrv")), 1, 72);
}

QStringList Descriptions(const LedgerTable &t) {
  QStringList out;
  for (int r = 1; r < t.rowCount(); ++r) out << t.cell(LedgerTable::Description, r);
  return out;
}

QStringList OnDisk(const QString &path) {
  LedgerTable t;
  qint32 p = 0;
  if (LoadLedger(path, t, p) != LoadStatus::Complete) return {QStringLiteral("(not whole)")};
  return Descriptions(t);
}

QStringList FilesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files, QDir::Name);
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

  // A data folder on a disk that holds nothing (perhaps another stick than
  // the book's): told before an empty book is begun there.
  void anEmptyDiskIsToldBeforeAnEmptyBookIsBegun_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("outcome");
    // Buttons: try again, new book, another folder, leave.
    QTest::newRow("new book") << QList<int>{1} << "new";
    QTest::newRow("try again, then new book") << QList<int>{0, 1} << "new";
    QTest::newRow("another folder") << QList<int>{2} << "other";
    QTest::newRow("leave") << QList<int>{3} << "left";
    QTest::newRow("box closed") << QList<int>{-1} << "left";
  }
  void anEmptyDiskIsToldBeforeAnEmptyBookIsBegun() {
    QFETCH(QList<int>, answers);
    QFETCH(QString, outcome);
    AppHarness h;
    const QString disk = h.root.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(disk));
    h.registerDataFolder(disk);
    h.isMountPoint = [&](const QString &folder) {
      return QFileInfo(folder).absoluteFilePath() == QFileInfo(disk).absoluteFilePath();
    };
    WriteBook(h.ledgerPath(), {kRent});
    h.onFindPath = [&] { h.app->state().dataFolder = h.dataFolder(); };
    for (int a : answers) h.prompter.choiceAnswers << a;
    QList<int> codes;
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    QCOMPARE(h.prompter.choices.size(), answers.size());
    QVERIFY2(h.prompter.choices[0].contains(QStringLiteral("stick")),
             qPrintable(h.prompter.choices[0]));
    if (outcome == QLatin1String("left")) {
      QCOMPARE(codes, QList<int>{0});
      QVERIFY(h.app->state().ledgerPath.isEmpty());
      QVERIFY(FilesIn(disk).isEmpty());  // not even a lock was left on it
      return;
    }
    QVERIFY(codes.isEmpty());
    if (outcome == QLatin1String("other")) {
      QCOMPARE(h.app->state().ledgerPath, LedgerFileIn(h.dataFolder()));
      QCOMPARE(Descriptions(h.app->state().table), QStringList{QStringLiteral("rent")});
      return;
    }
    QCOMPARE(h.app->state().ledgerPath, LedgerFileIn(disk));
    QVERIFY(Descriptions(h.app->state().table).join(QString()).isEmpty());
  }

  // The same over a real disk: a memory filesystem mounted by the test.
  void anEmptyMountedFilesystemIsTold() {
    if (geteuid() != 0) QSKIP("only the superuser may mount a filesystem");
    AppHarness h;
    const QString disk = h.root.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(disk));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=1m"), QStringLiteral("tmpfs"), disk}) != 0)
      QSKIP("a memory filesystem could not be mounted here");
    h.registerDataFolder(disk);
    h.prompter.choiceAnswers << 3;  // leave
    QList<int> codes;
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    h.stop();
    // Nothing of the program's is held open there: the disk may be taken out.
    const int unmounted = QProcess::execute(QStringLiteral("umount"), {disk});
    QCOMPARE(codes, QList<int>{0});
    QCOMPARE(h.prompter.choices.size(), 1);
    QCOMPARE(unmounted, 0);
  }

  // Copies of the book but no book: the whole ones are offered, newest
  // first, and the chosen one restored.
  void aFolderWithOnlyBackupsOffersThem_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QStringList>("book");
    const QStringList three{"copy1", "copy2", "copy3"};
    // Buttons: restore one, new book, another folder, leave.
    QTest::newRow("the newest") << QList<int>{0} << QList<int>{0} << three;
    QTest::newRow("an older one") << QList<int>{0} << QList<int>{1}
                                  << QStringList{"copy1", "copy2"};
    QTest::newRow("none picked, then the newest") << QList<int>{0, 0} << QList<int>{-1, 0} << three;
    QTest::newRow("a new book") << QList<int>{1} << QList<int>{} << QStringList{};
  }
  void aFolderWithOnlyBackupsOffersThem() {
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, picks);
    QFETCH(QStringList, book);
    AppHarness h;
    h.registerDataFolder();
    WriteBackups(h.dataFolder());
    for (int a : answers) h.prompter.choiceAnswers << a;
    for (int p : picks) h.prompter.listAnswers << p;
    h.start();
    QCOMPARE(h.prompter.choices.size(), answers.size());
    QVERIFY2(h.prompter.choices[0].contains(QStringLiteral("data")),
             qPrintable(h.prompter.choices[0]));
    QCOMPARE(h.prompter.listItems.size(), picks.size());
    if (!picks.isEmpty()) {
      const QStringList items = h.prompter.listItems[0];
      QCOMPARE(items.size(), 3);  // the cut one is not offered
      QVERIFY2(items[0].contains(QStringLiteral("m_14030411.zrv")) &&
                   items[0].contains(QString::fromUtf16(u"3⁩ قلم")),
               qPrintable(items[0]));
      QVERIFY(items[1].contains(QStringLiteral("m_14030410.zrv")));
      QVERIFY(items[2].contains(QStringLiteral("m_14030409.zrv")));
      const QDateTime written =
          QFileInfo(QDir(h.dataFolder()).filePath("m_14030411.zrv")).lastModified();
      QVERIFY2(items[0].contains(written.toString(QStringLiteral("HH:mm"))), qPrintable(items[0]));
    }
    Tfm_main &w = h.app->fm_main();
    QCOMPARE(Descriptions(h.app->state().table).join(QString()), book.join(QString()));
    if (book.isEmpty()) return;
    // Saved at the next pause, with the book's first backup of the day.
    w.saver().setPauseMs(20);
    QTRY_COMPARE(OnDisk(h.ledgerPath()), book);
  }

  // A damaged book: besides keeping it aside, the copies that read whole are
  // offered, newest first; the chosen one is restored as a restore is, the
  // book as it was read going into back/ first.
  void aDamagedBookOffersTheWholeBackups_data() {
    QTest::addColumn<int>("pick");
    QTest::addColumn<QStringList>("book");
    QTest::newRow("the newest") << 0 << QStringList{"copy1", "copy2", "copy3"};
    QTest::newRow("the safety copy") << 2 << QStringList{"copy1"};
    QTest::newRow("none: what was read stays") << -1 << QStringList{};
  }
  void aDamagedBookOffersTheWholeBackups() {
    QFETCH(int, pick);
    QFETCH(QStringList, book);
    AppHarness h;
    h.registerDataFolder();
    WriteBackups(h.dataFolder());
    WriteCopy(h.ledgerPath(), 10, 0);
    {
      QFile file(h.ledgerPath());
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.resize(file.size() * 6 / 10));
    }
    const QStringList safetyBefore = FilesIn(QDir(h.dataFolder()).filePath(QStringLiteral("back")));
    h.prompter.listAnswers << pick;
    h.start();
    QCOMPARE(h.prompter.messages.value(0), UnreadableLedgerMessage());
    QCOMPARE(h.prompter.listItems.size(), 1);
    QCOMPARE(h.prompter.listItems[0].size(), 3);
    QVERIFY(h.prompter.listItems[0][0].contains(QStringLiteral("m_14030411.zrv")));
    QVERIFY(h.prompter.listItems[0][2].contains(QStringLiteral("back/m_14030409.zrv")));
    const QStringList shown = Descriptions(h.app->state().table);
    if (pick < 0) {
      QVERIFY(shown.size() >= 1 && shown[0] == QStringLiteral("copy1"));  // what was read
      QCOMPARE(FilesIn(QDir(h.dataFolder()).filePath(QStringLiteral("back"))), safetyBefore);
      return;
    }
    QCOMPARE(shown, book);
    // The way back: the book as it was read is in back/, whole.
    const QString back = QDir(h.dataFolder()).filePath(QStringLiteral("back"));
    QStringList added = FilesIn(back);
    for (const QString &old : safetyBefore) added.removeAll(old);
    // The safety copy, with the book's plan beside it.
    const QStringList plans = added.filter(QStringLiteral(".budget"));
    for (const QString &plan : plans) added.removeAll(plan);
    QCOMPARE(plans.size(), 1);
    QCOMPARE(added.size(), 1);
    QCOMPARE(plans[0], QFileInfo(added[0]).completeBaseName() + QStringLiteral(".budget"));
    const QStringList kept = OnDisk(QDir(back).filePath(added[0]));
    QCOMPARE(kept.size(), 10);
    QCOMPARE(kept[0], QStringLiteral("copy1"));
    h.app->fm_main().saver().setPauseMs(20);
    QTRY_COMPARE(OnDisk(h.ledgerPath()), book);
  }
};

QTEST_MAIN(TestStartFolderGui)
#include "test_start_folder_gui.moc"
