// The book kept safe while the program runs: the real windows over real
// files in temporary folders.
#include "access/tfm_pass.h"
#include "app/application.h"
#include "app/book_saver.h"
#include "app/platform.h"
#include "ledger/book_guard.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "support/app_harness.h"
#include "support/ledger_books.h"
#include "ui/main/tfm_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The empty BackupPlan leaves no daily backup, so one found later in a test came from the
// program's own save. A failed QVERIFY returns from this helper alone: the calling test is marked
// failed but runs on.
void WriteBook(const QString &path, const QList<LedgerEntry> &entries) {
  LedgerTable table = Book(entries);
  QVERIFY(SaveLedger(path, table, 0, BackupPlan{}).ok);
}

// In a book of {kRent} this is row 1, below header row 0, so an entry typed afterwards lands in
// row 2, where the tests look for it on disk.
const LedgerEntry kRent{QStringLiteral("1,000"), QStringLiteral("rent"), NewEntryHeading(1),
                        QString::fromUtf16(u"تیر 1403")};

// Types an amount for a new food entry, as the user does.
void TypeEntry(Tfm_main &w, const QString &keys) {
  // focusWidget() is null while no window of the program is active, so activation comes before the
  // click. The click moves the focus to the new entry's amount, where the keys then go. A plus
  // stands for three zeros: "4+" reaches the file as "4,000".
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
  w.categoryButton(2)->click();
  QTest::keyClicks(QApplication::focusWidget(), keys);
}

// Reads the file afresh, not the program's table. The load status is dropped; a row the file does
// not have gives a null string, which is how a test shows that a typed entry was not written.
QString AmountOnDisk(const QString &path, int row) {
  LedgerTable t;
  qint32 p = 0;
  LoadLedger(path, t, p);
  return row < t.rowCount() ? t.cell(LedgerTable::Amount, row) : QString();
}

}  // namespace

class TestBookSafetyGui : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Runs after each test function and each data row. The handler set in the second-program test
  // refers to a local list, so it must not outlive that test.
  void cleanup() { SetEndProcessHandler({}); }

  void aPauseAfterTypingSaves() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(100);
    QSignalSpy saved(&w.saver(), &BookSaver::saved);
    TypeEntry(w, QStringLiteral("4+"));
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(AmountOnDisk(h.ledgerPath(), 2), QStringLiteral("4,000"));
    // Nothing was closed: a power cut now would keep the entry.
    QVERIFY(w.isVisible());
    QVERIFY(QFile::exists(DailyBackupPath(h.dataFolder(), DateKey(h.today))));
  }

  void startingAndLookingAroundSavesNothing() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent, kRent});
    // Taken before start(), so that a rewrite during start-up shows as well as one after the key
    // press.
    const QByteArray before = Bytes(h.ledgerPath());
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(50);
    QSignalSpy saved(&w.saver(), &BookSaver::saved);
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(static_cast<QWidget *>(w.sg1), Qt::Key_Up);  // moving changes nothing
    // 200 ms is four pauses of 50 ms: a save set off by the start or by the key would have come by
    // now.
    QTest::qWait(200);
    QCOMPARE(saved.count(), 0);
    QVERIFY(!w.saver().unsaved());
    QCOMPARE(Bytes(h.ledgerPath()), before);
    QVERIFY(!QFile::exists(DailyBackupPath(h.dataFolder(), DateKey(h.today))));
  }

  // A description typed and left open is saved at the pause, and the
  // editor stays open for more typing.
  void textInAnOpenEditorIsSavedAtAPause() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(100);
    QSignalSpy saved(&w.saver(), &BookSaver::saved);
    TypeEntry(w, QStringLiteral("4+"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // opens the description
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bread"));
    auto described = [&] {
      LedgerTable t;
      qint32 p = 0;
      LoadLedger(h.ledgerPath(), t, p);
      return t.rowCount() > 2 ? t.cell(LedgerTable::Description, 2) : QString();
    };
    QTRY_COMPARE(described(), QStringLiteral("bread"));
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("bread"));
    QTest::keyClicks(edit, QStringLiteral(" and tea"));
    QTRY_COMPARE(described(), QStringLiteral("bread and tea"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const int count = saved.count();
    QTest::qWait(250);
    QCOMPARE(saved.count(), count);  // closing it changed nothing more
    QCOMPARE(AmountOnDisk(h.ledgerPath(), 2), QStringLiteral("4,000"));
  }

  // Saving that is off stays in sight, below the client area, until the
  // user saves again.
  void savingOffStaysInSightUntilSavedAgain() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(50);
    const QRect client = w.clientArea()->geometry();
    const QRect grid = w.sg1->geometry();
    QVERIFY(!w.pn_saving->isVisible());
    QByteArray theirs = Bytes(h.ledgerPath());
    theirs[theirs.size() - 1] = 'X';
    {
      QFile f(h.ledgerPath());
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(theirs);
    }
    h.prompter.choiceAnswers.enqueue(1);  // do not save
    TypeEntry(w, QStringLiteral("6+"));
    QTRY_VERIFY(w.pn_saving->isVisible());
    QCOMPARE(w.lb_saving->text(), w.saver().savingOffText());
    QVERIFY(!w.lb_saving->text().isEmpty());
    QCOMPARE(w.clientArea()->geometry(), client);
    QCOMPARE(w.sg1->geometry(), grid);
    // Below the client area as far as it is in sight (it scrolls on a small
    // screen), inside the window.
    const QWidget *inSight = w.clientArea()->parentWidget();
    const QRect line(w.pn_saving->mapTo(&w, QPoint(0, 0)), w.pn_saving->size());
    QVERIFY(line.top() >= inSight->mapTo(&w, QPoint(0, inSight->height())).y());
    QVERIFY(w.rect().contains(line));
    QTest::qWait(200);  // later pauses save nothing
    QCOMPARE(Bytes(h.ledgerPath()), theirs);
    h.prompter.choiceAnswers.enqueue(0);  // write over it
    QTest::mouseClick(w.bt_saveAgain, Qt::LeftButton);
    QTRY_VERIFY(!w.pn_saving->isVisible());
    QCOMPARE(AmountOnDisk(h.ledgerPath(), 2), QStringLiteral("6,000"));
    QCOMPARE(w.clientArea()->geometry(), client);
  }

  // "Set" means in the file: a crash right after must not open the book
  // without its password, nor with the old one after it was removed.
  void aPasswordIsInTheFileAtOnce() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(60000);  // no pause comes
    auto passwordOnDisk = [&] {
      LedgerTable t;
      qint32 p = -1;
      LoadLedger(h.ledgerPath(), t, p);
      return p;
    };
    AppHarness::answerNextModal([](QWidget *modal) {
      auto *pass = qobject_cast<Tfm_pass *>(modal);
      QVERIFY(pass);
      for (QLineEdit *e : {pass->Edit2, pass->Edit3}) {
        QTest::keyClicks(e, QStringLiteral("2468"));
        QTest::keyClick(e, Qt::Key_Return);
      }
    });
    w.menuItem(QStringLiteral("N30"))->trigger();
    QCOMPARE(h.app->state().storedPassword, 2468);
    QCOMPARE(passwordOnDisk(), 2468);
    AppHarness::answerNextModal([](QWidget *modal) {
      auto *pass = qobject_cast<Tfm_pass *>(modal);
      QVERIFY(pass);
      QTest::keyClicks(pass->Edit1, QStringLiteral("2468"));
      QTest::keyClick(pass->Edit1, Qt::Key_Return);
      pass->Button1->click();
    });
    w.menuItem(QStringLiteral("N30"))->trigger();
    QCOMPARE(h.app->state().storedPassword, 0);
    QCOMPARE(passwordOnDisk(), 0);
  }

  // Both rows expect the same silence: with nothing wrong with the file there is nothing to ask,
  // even when asking is allowed.
  void theEndOfTheSessionSavesWithoutClosing_data() {
    QTest::addColumn<bool>("mayAsk");
    QTest::newRow("may ask") << true;
    QTest::newRow("may not ask") << false;
  }
  void theEndOfTheSessionSavesWithoutClosing() {
    QFETCH(bool, mayAsk);
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(60000);  // no pause comes first
    TypeEntry(w, QStringLiteral("5+"));
    QVERIFY(w.saver().unsaved());
    // The save is done when this call returns: the next line reads the file without waiting for
    // events.
    h.app->saveAtSessionEnd(mayAsk);
    QCOMPARE(AmountOnDisk(h.ledgerPath(), 2), QStringLiteral("5,000"));
    QVERIFY(!w.saver().unsaved());
    QVERIFY(w.isVisible());
    QVERIFY(h.prompter.messages.isEmpty() && h.prompter.choices.isEmpty());
  }

  // The session ends (or SIGTERM comes) while saving is off because the
  // book was changed elsewhere: the other program's file stays as it is,
  // and what was typed goes into a copy beside it, unasked.
  void theEndOfTheSessionKeepsWhatCouldNotBeSavedInACopy() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(50);
    QByteArray theirs = Bytes(h.ledgerPath());
    theirs[theirs.size() - 1] = 'X';
    {
      QFile f(h.ledgerPath());
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(theirs);
    }
    h.prompter.choiceAnswers.enqueue(1);  // do not save over it
    TypeEntry(w, QStringLiteral("6+"));
    QTRY_COMPARE(w.saver().savingOff(), BookSaver::SavingOff::ChangedElsewhere);
    const int told = h.prompter.messages.size() + h.prompter.choices.size();
    h.app->saveAtSessionEnd(false);
    QCOMPARE(Bytes(h.ledgerPath()), theirs);
    QCOMPARE(h.prompter.messages.size() + h.prompter.choices.size(), told);
    const QStringList copies = QDir(QFileInfo(h.ledgerPath()).absolutePath())
                                   .entryList({QStringLiteral("doraradi-unsaved-*.zrv")});
    QCOMPARE(copies.size(), 1);
    const QString copy = QDir(QFileInfo(h.ledgerPath()).absolutePath()).filePath(copies[0]);
    QCOMPARE(AmountOnDisk(copy, 2), QStringLiteral("6,000"));
    QCOMPARE(FileModeNoFollow(copy), 0600);
  }

  // The session's end may be the program's end: text typed in an open
  // description goes into the saved book.
  void theEndOfTheSessionSavesAnOpenDescription() {
    AppHarness h;
    h.registerDataFolder();
    WriteBook(h.ledgerPath(), {kRent});
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(60000);
    TypeEntry(w, QStringLiteral("4+"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // opens the description
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bread"));
    // No Return was pressed after "bread", so the text is still in the editor, and this call has
    // to bring it into the table before writing.
    h.app->saveAtSessionEnd(false);
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(h.ledgerPath(), t, p), LoadStatus::Complete);
    QCOMPARE(t.cell(LedgerTable::Amount, 2), QStringLiteral("4,000"));
    QCOMPARE(t.cell(LedgerTable::Description, 2), QStringLiteral("bread"));
    QVERIFY(!w.saver().unsaved());
  }

  // Answers are the box's buttons: 0 tries the lock again, 1 leaves, and -1, a closed box, counts
  // as leaving. The first program keeps the folder throughout, so a 0 leads to another box: {0, 1}
  // gives two.
  void aSecondProgramOnTheSameFolderIsRefused_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("leave") << QList<int>{1};
    QTest::newRow("try again, then leave") << QList<int>{0, 1};
    QTest::newRow("box closed") << QList<int>{-1};
  }
  void aSecondProgramOnTheSameFolderIsRefused() {
    QFETCH(QList<int>, answers);
    // Two users of one computer: two settings files, one data folder.
    AppHarness first;
    first.registerDataFolder();
    WriteBook(first.ledgerPath(), {kRent});
    first.start();
    TypeEntry(first.app->fm_main(), QStringLiteral("6+"));

    AppHarness second;
    second.registerDataFolder(first.dataFolder());
    for (int a : answers) second.prompter.choiceAnswers.enqueue(a);
    QList<int> codes;
    // The handler takes the exit code in place of the process ending, so the test can go on. One
    // code is expected, however often the user tried again.
    SetEndProcessHandler([&](int code) { codes << code; });
    second.start();
    QCOMPARE(codes, QList<int>{0});
    QCOMPARE(second.prompter.choices.size(), answers.size());
    const QString told = second.prompter.choices[0];
    QVERIFY2(told.contains(BookLock::CurrentUser()) && told.contains(BookLock::CurrentHost()),
             qPrintable(told));
    // It read nothing and writes nothing.
    QVERIFY(second.app->state().ledgerPath.isEmpty());
    QCOMPARE(second.app->state().table.rowCount(), 2);
    const QByteArray before = Bytes(first.ledgerPath());
    QVERIFY(second.close());
    QCOMPARE(Bytes(first.ledgerPath()), before);
    // The first keeps its entries.
    QVERIFY(first.close());
    QCOMPARE(AmountOnDisk(first.ledgerPath(), 2), QStringLiteral("6,000"));
    QVERIFY(first.prompter.choices.isEmpty());
  }

  // An empty ledgerPath marks a refused start, as in the test above, so a path set here shows that
  // stop() gave up the first program's lock.
  void afterTheFirstLeavesTheSecondMayOpen() {
    AppHarness first;
    first.registerDataFolder();
    first.start();
    first.stop();
    AppHarness second;
    second.registerDataFolder(first.dataFolder());
    second.start();
    QVERIFY(second.prompter.choices.isEmpty());
    QVERIFY(!second.app->state().ledgerPath.isEmpty());
  }

  // Button 0 stays and 1 leaves without saving. A closed box counts as staying here, unlike in the
  // second-program box, so closing it does not lose the typed entry.
  void aBookThatCannotBeOpenedIsNeverReplacedUnasked_data() {
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("closes");
    QTest::newRow("write-only file, stay") << false << 0 << false;
    QTest::newRow("write-only file, leave") << false << 1 << true;
    QTest::newRow("write-only file, box closed") << false << -1 << false;
    QTest::newRow("folder in its place, leave") << true << 1 << true;
    QTest::newRow("folder in its place, stay") << true << 0 << false;
  }
  void aBookThatCannotBeOpenedIsNeverReplacedUnasked() {
    QFETCH(bool, folderInItsPlace);
    QFETCH(int, choice);
    QFETCH(bool, closes);
    if (!folderInItsPlace && geteuid() == 0) QSKIP("permissions do not bind the superuser");
    AppHarness h;
    h.registerDataFolder();
    if (folderInItsPlace) {
      // A folder under the book's name cannot be read as a file whatever the permissions, so these
      // rows run for the superuser too.
      QVERIFY(QDir().mkpath(h.ledgerPath()));
    } else {
      WriteBook(h.ledgerPath(), {kRent});
      // Write permission alone: the book cannot be read, yet the permissions would let it be
      // written, so its survival depends on the program holding back.
      QVERIFY(QFile::setPermissions(h.ledgerPath(), QFile::WriteOwner));
    }
    h.start();
    // Told that it did not read and was not kept, and that it stays as it is
    // (the row walk may add its own message after these).
    QVERIFY(h.prompter.messages.size() >= 2);
    QCOMPARE(h.prompter.messages[0], UnreadableLedgerMessage());
    QVERIFY(h.prompter.messages[1].contains(QStringLiteral("doraradi.zrv")));
    Tfm_main &w = h.app->fm_main();
    w.saver().setPauseMs(50);
    TypeEntry(w, QStringLiteral("8+"));
    QTest::qWait(200);  // pauses pass: no save
    // Queued before close(), which asks before it returns. The single choice counted afterwards
    // shows that the pauses asked nothing.
    h.prompter.choiceAnswers.enqueue(choice);
    QCOMPARE(h.close(), closes);
    QCOMPARE(h.prompter.choices.size(), 1);
    if (folderInItsPlace) {
      QVERIFY(QFileInfo(h.ledgerPath()).isDir());
    } else {
      // Reading is allowed again only for the check: without it AmountOnDisk would find no entries
      // at all.
      QFile::setPermissions(h.ledgerPath(), QFile::ReadOwner | QFile::WriteOwner);
      QCOMPARE(AmountOnDisk(h.ledgerPath(), 1), QStringLiteral("1,000"));
      QCOMPARE(AmountOnDisk(h.ledgerPath(), 2), QString());
    }
    QVERIFY(!QFile::exists(DailyBackupPath(h.dataFolder(), DateKey(h.today))));
  }

  void aSecondStartBringsTheRunningWindowForward() {
    QTemporaryDir runtime;
    auto running = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    QVERIFY(running->acquire());
    int raised = 0;
    QVERIFY(running->listen([&] { ++raised; }));
    auto later = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    QVERIFY(!later->acquire());
    // The later start waits for the running copy's answer: from a thread of
    // its own here, while this one's event loop answers.
    std::atomic<int> woke{-1};
    std::thread waker([&] { woke = later->wakeRunningCopy() ? 1 : 0; });
    QTRY_VERIFY(woke.load() != -1);
    waker.join();
    QCOMPARE(woke.load(), 1);
    QTRY_COMPARE(raised, 1);
    // With nobody running, a wake reaches no one.
    running.reset();
    auto alone = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    QVERIFY(!InstanceWakeReachesAnyone(runtime.path()));
    QVERIFY(alone->acquire());
  }

  void theMainWindowComesBackFromTheTaskBar() {
    AppHarness h;
    h.registerDataFolder();
    h.start();
    Tfm_main &w = h.app->fm_main();
    w.showMinimized();
    // The window system may report the new state late. Without this wait, the check after
    // raiseMainWindow() could pass on a window that was not yet minimized.
    QTRY_VERIFY(w.windowState() & Qt::WindowMinimized);
    h.app->raiseMainWindow();
    QVERIFY(!(w.windowState() & Qt::WindowMinimized));
    QVERIFY(w.isVisible());
  }

  void aRuntimeLockNamingAnotherMachineIsStale() {
    // A home folder shared over the network: that machine's copy is no
    // copy of this user's here.
    QTemporaryDir runtime;
    QFile lock(QDir(runtime.path()).filePath(QStringLiteral("dizoveza.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The process id is the test's own, so it names a living process: only the machine name on the
    // last line can make this lock stale.
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) +
               "\nkazhvan\nanother-machine\n");
    lock.close();
    auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    QVERIFY(guard->acquire());
  }

  // A lock cut short as it was made names no copy: once it is not new it
  // keeps no start out; nor does a runtime folder where no lock can be made.
  void aRuntimeLockThatNamesNobodyDoesNotBlockStarts_data() {
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("starts");
    QTest::newRow("old") << 60 << true;
    QTest::newRow("being made") << 0 << false;
  }
  void aRuntimeLockThatNamesNobodyDoesNotBlockStarts() {
    QFETCH(int, ageSeconds);
    QFETCH(bool, starts);
    QTemporaryDir runtime;
    QFile lock(QDir(runtime.path()).filePath(QStringLiteral("dizoveza.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The file stays empty, so its age alone tells the rows apart. Setting the time by hand spares
    // the "old" row a minute's wait.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    lock.close();
    auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    QCOMPARE(guard->acquire(), starts);
  }

  void aRuntimeFolderWithoutRoomForALockDoesNotBlockStarts() {
    if (geteuid() == 0) QSKIP("permissions do not bind the superuser");
    QTemporaryDir runtime;
    // Without write permission on the folder no file can be created in it, though it can still be
    // listed and entered.
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::ExeOwner));
    auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime.path());
    // Kept in a variable until the permissions are back: a failing QVERIFY returns at once and
    // would leave the folder read-only.
    const bool acquired = guard->acquire();
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(acquired);
  }

 private:
  // The probe does not call acquire(), so it takes no lock from the guard tested next. As a plain
  // private function and not a slot, it is not run as a test.
  static bool InstanceWakeReachesAnyone(const QString &runtime) {
    auto probe = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), runtime);
    return probe->wakeRunningCopy();
  }
};

QTEST_MAIN(TestBookSafetyGui)
#include "test_book_safety_gui.moc"
