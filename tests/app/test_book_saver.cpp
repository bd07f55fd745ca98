#include "app/app_state.h"
#include "app/book_saver.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "support/ledger_books.h"
#include "support/queued_prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight into the file, around the saver, to play another program. A failed check returns
// from this helper only.
void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A book opened as the start-up opens it: locked, read, watched.
struct OpenBook {
  // Members are destroyed in reverse order, so the saver goes first, while the table, prompter and
  // folder it works with still exist. Keep it declared last.
  QTemporaryDir dir;
  AppState state;
  QueuedPrompter prompter;
  SolarDate day{1403, 4, 12};
  std::unique_ptr<BookSaver> saver;

  // With no entries no file is written, which gives a start without a book. mayReplace = false
  // stands for a book that was not read whole.
  explicit OpenBook(const QList<LedgerEntry> &entries = {}, bool mayReplace = true) {
    state.dataFolder = dir.path();
    state.ledgerPath = LedgerFileIn(dir.path());
    if (!entries.isEmpty()) {
      LedgerTable table = Book(entries);
      SaveLedger(state.ledgerPath, table, 0, BackupPlan{});
    }
    saver = std::make_unique<BookSaver>(state, prompter);
    // The clock reads the day field at each call, so a test moves past midnight by assigning to
    // it.
    saver->setClock([this] { return day; });
    saver->setPauseMs(30);
    // The order matters: the lock comes before the read, so no other program holds the book
    // meanwhile, and bookLoaded() comes after it, so that filling the table does not count as a
    // change to save.
    saver->lockBook();
    LoadLedger(state.ledgerPath, state.table, state.storedPassword);
    saver->bookLoaded(mayReplace);
  }
  // Follows the day field: a test that changes the day must keep the earlier path first.
  QString backup() const { return DailyBackupPath(dir.path(), DateKey(day)); }
  QString onDisk(int row) const {
    LedgerTable t;
    qint32 p = 0;
    LoadLedger(state.ledgerPath, t, p);
    return row < t.rowCount() ? t.cell(LedgerTable::Amount, row) : QString();
  }
};

const LedgerEntry kRent{QStringLiteral("1,000"), QStringLiteral("rent"), QStringLiteral("h"),
                        QStringLiteral("d")};

}  // namespace

class TestBookSaver : public QObject {
  Q_OBJECT
 private slots:
  void aPauseAfterAChangeSaves() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    // More than three pauses of 30 ms, so a save without a change would have shown.
    QTest::qWait(100);
    QCOMPARE(saved.count(), 0);  // nothing changed, nothing written
    // Typed without a separator on purpose: the file gets "2,500", since saving groups the
    // thousands.
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("2500"));
    QVERIFY(b.saver->unsaved());
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(b.onDisk(1), QStringLiteral("2,500"));
    QVERIFY(!b.saver->unsaved());
    // The first save of the day leaves the day's backup.
    QVERIFY(QFile::exists(b.backup()));
  }

  void keysAndClicksPutTheSaveOff() {
    OpenBook b({kRent});
    // Far longer than the steps below, so that a busy machine does not
    // end the pause between two of them.
    b.saver->setPauseMs(1000);
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("7"));
    // Twelve waits of 100 ms make 1200 ms, longer than the 1000 ms pause. Without the activity()
    // calls the save would come inside the loop; with them it comes about a second after the last.
    for (int i = 0; i < 12; ++i) {
      QTest::qWait(100);
      b.saver->activity();
    }
    QCOMPARE(saved.count(), 0);
    QTRY_COMPARE(saved.count(), 1);
  }

  void theSaveAtAPauseLeavesTheTableAsItIs() {
    // A new entry row without its amount yet: the file drops it, the grid
    // under the user's cursor must not.
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    b.state.table.setRowCount(3);
    b.state.table.setCell(LedgerTable::Heading, 2, QStringLiteral("food"));
    // Left ungrouped to show that the tidying happens outside the live table: the file gets
    // "1,000" and the grid keeps "1000", along with its unfinished row 2.
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(b.state.table.rowCount(), 3);
    QCOMPARE(b.state.table.cell(LedgerTable::Amount, 1), QStringLiteral("1000"));
    QCOMPARE(b.onDisk(1), QStringLiteral("1,000"));
  }

  void theBackupDayIsTheDayOfTheSave() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1"));
    QTRY_COMPARE(saved.count(), 1);
    const QString first = b.backup();
    b.day = SolarDate{1403, 4, 13};  // past midnight, still running
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("2"));
    QTRY_COMPARE(saved.count(), 2);
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(b.backup()));
    QVERIFY(first != b.backup());
  }

  void aFailedSaveIsToldOnceAndTriedAgain() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    // The folder went away (a memory stick pulled out).
    const QString gone = QDir(b.dir.path()).filePath(QStringLiteral("gone/doraradi.zrv"));
    b.state.ledgerPath = gone;
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("5"));
    QTRY_COMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].contains(QStringLiteral("doraradi.zrv")),
             qPrintable(b.prompter.messages[0]));
    QVERIFY(b.saver->unsaved());
    // Each round lasts two pauses, time for another attempt to fail. The book stays unsaved and no
    // second message appears.
    for (int i = 0; i < 3; ++i) {
      b.saver->activity();
      QTest::qWait(60);
    }
    QCOMPARE(b.prompter.messages.size(), 1);
    QCOMPARE(saved.count(), 0);
    QVERIFY(QDir().mkpath(QFileInfo(gone).path()));
    // No cell changes here: the book is still unsaved, so activity alone is enough to bring the
    // next attempt.
    b.saver->activity();
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(QFile::exists(gone));
    QVERIFY(!b.saver->unsaved());
  }

  void aBookNotReadWholeIsNotSavedAtAPause() {
    OpenBook b({kRent}, false);
    const QByteArray before = Bytes(b.state.ledgerPath);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("9"));
    QTest::qWait(150);
    // The end of a session does not ask about a held book. It reports NotSaved and leaves the file
    // alone, unlike an exit, which lets the user choose.
    QCOMPARE(b.saver->save(BookSaver::Occasion::SessionEnd), BookSaver::Outcome::NotSaved);
    QCOMPARE(Bytes(b.state.ledgerPath), before);
    QVERIFY(b.prompter.choices.isEmpty());
    QVERIFY(b.saver->held());
  }

  // Button 0 stays, 1 leaves without saving, 2 saves anyway; a closed box (-1) counts as staying.
  // Only 2 touches the file, and only then is there a daily backup.
  void atExitTheUserChoosesForABookNotReadWhole_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("written");
    QTest::newRow("stay") << 0 << int(BookSaver::Outcome::Stay) << false;
    QTest::newRow("box closed") << -1 << int(BookSaver::Outcome::Stay) << false;
    QTest::newRow("leave without saving") << 1 << int(BookSaver::Outcome::NotSaved) << false;
    QTest::newRow("save anyway") << 2 << int(BookSaver::Outcome::Saved) << true;
  }
  void atExitTheUserChoosesForABookNotReadWhole() {
    QFETCH(int, choice);
    QFETCH(int, outcome);
    QFETCH(bool, written);
    OpenBook b({kRent}, false);
    const QByteArray before = Bytes(b.state.ledgerPath);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("9"));
    b.prompter.choiceAnswers.enqueue(choice);
    QCOMPARE(int(b.saver->save(BookSaver::Occasion::Exit)), outcome);
    QCOMPARE(b.prompter.choices.size(), 1);
    QVERIFY(b.prompter.choices[0].contains(QStringLiteral("doraradi.zrv")));
    QCOMPARE(Bytes(b.state.ledgerPath) != before, written);
    QCOMPARE(QFile::exists(b.backup()), written);
  }

  // Here 0 saves over the other program's file and 1 does not; a closed box counts as 1, so
  // overwriting takes a definite answer.
  void aFileChangedElsewhereIsNotOverwrittenSilently_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("do not save") << 1 << false;
    QTest::newRow("box closed") << -1 << false;
    QTest::newRow("save over it") << 0 << true;
  }
  void aFileChangedElsewhereIsNotOverwrittenSilently() {
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    // Another program wrote the book: same size, the time put back.
    const QFileInfo info(b.state.ledgerPath);
    const QDateTime time = info.lastModified();
    QByteArray theirs = Bytes(b.state.ledgerPath);
    // Changing the last byte keeps the length, and the old time is set back below, so neither size
    // nor modification time gives the change away.
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    {
      // Opened again because the time has to be set after the writing is done; ReadWrite does not
      // truncate the file.
      QFile f(b.state.ledgerPath);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    b.prompter.choiceAnswers.enqueue(answer);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    QTRY_COMPARE(b.prompter.choices.size(), 1);
    QTest::qWait(100);
    QCOMPARE(saved.count(), overwritten ? 1 : 0);
    QCOMPARE(Bytes(b.state.ledgerPath) == theirs, !overwritten);
    if (overwritten) return;
    // Asked once: later pauses leave it alone, and the exit asks again.
    b.saver->activity();
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("4000"));
    QTest::qWait(100);
    QCOMPARE(b.prompter.choices.size(), 1);
    b.prompter.choiceAnswers.enqueue(1);  // leave without saving
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::NotSaved);
    QCOMPARE(b.prompter.choices.size(), 2);
    QCOMPARE(Bytes(b.state.ledgerPath), theirs);
  }

  void aBookCreatedElsewhereMeanwhileIsNotOverwritten() {
    OpenBook b;  // no book at start
    // That there was no file is remembered too, so one that turns up later counts as a change made
    // elsewhere.
    QVERIFY(!b.saver->known().exists);
    WriteBytes(b.state.ledgerPath, "theirs");
    b.prompter.choiceAnswers.enqueue(1);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1"));
    QTRY_COMPARE(b.prompter.choices.size(), 1);
    QCOMPARE(Bytes(b.state.ledgerPath), QByteArray("theirs"));
  }

  void ourOwnSavesAreNotTakenForChangesElsewhere() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    for (int i = 1; i <= 3; ++i) {
      b.state.table.setCell(LedgerTable::Amount, 1, QString::number(i));
      // Waiting for each save keeps the three changes from merging into one. After each, the saver
      // must take the new file as the known one, or the next save would ask.
      QTRY_COMPARE(saved.count(), i);
    }
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(b.prompter.choices.isEmpty());
    QVERIFY(b.prompter.messages.isEmpty());
  }

  void aFileTouchedButNotChangedIsSavedWithoutAsking() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    {
      QFile f(b.state.ledgerPath);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                            QFileDevice::FileModificationTime));
    }
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(b.prompter.choices.isEmpty());
    QCOMPARE(b.onDisk(1), QStringLiteral("3,000"));
  }

  void bothFilesMayBeKept_data() {
    QTest::addColumn<int>("occasion");
    QTest::addColumn<int>("answer");
    QTest::newRow("at a pause") << int(BookSaver::Occasion::Pause) << 2;
    QTest::newRow("at exit") << int(BookSaver::Occasion::Exit) << 3;
  }
  void bothFilesMayBeKept() {
    QFETCH(int, occasion);
    QFETCH(int, answer);
    OpenBook b({kRent});
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    b.prompter.choiceAnswers.enqueue(answer);
    QCOMPARE(b.saver->save(BookSaver::Occasion(occasion)), BookSaver::Outcome::Saved);
    QCOMPARE(b.onDisk(1), QStringLiteral("3,000"));
    const QStringList aside =
        QDir(b.dir.path()).entryList({QStringLiteral("doraradi-other-*.zrv")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(Bytes(QDir(b.dir.path()).filePath(aside[0])), theirs);
    // Where it went is told.
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].contains(aside[0]), qPrintable(b.prompter.messages[0]));
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::None);
  }

  // The other program's file kept aside takes the book's mode; a link put
  // in the book's place is not followed into the file it names.
  void theOtherFileIsKeptAsTheBookIs() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no Unix modes, and QFile::link makes a shortcut there, no symbolic link");
#endif
    OpenBook b({kRent});
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    QVERIFY(QFile::setPermissions(b.state.ledgerPath,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    b.prompter.choiceAnswers.enqueue(2);  // keep both
    QCOMPARE(b.saver->save(BookSaver::Occasion::Pause), BookSaver::Outcome::Saved);
    const QStringList aside =
        QDir(b.dir.path()).entryList({QStringLiteral("doraradi-other-*.zrv")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(FileModeNoFollow(QDir(b.dir.path()).filePath(aside[0])), 0640);

    // Another user puts a link to a file of the victim's in the book's place.
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("secret"));
    WriteBytes(secret, "the victim's own file");
    QVERIFY(QFile::remove(b.state.ledgerPath));
    QVERIFY(QFile::link(secret, b.state.ledgerPath));
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("4000"));
    b.prompter.choiceAnswers.enqueue(2);
    QVERIFY(b.saver->save(BookSaver::Occasion::Pause) != BookSaver::Outcome::Saved);
    QCOMPARE(Bytes(secret), QByteArray("the victim's own file"));
    QCOMPARE(QDir(b.dir.path()).entryList({QStringLiteral("doraradi-other-*.zrv")}).size(), 1);
    QVERIFY(IsSymbolicLink(b.state.ledgerPath));
  }

  void savingOffIsToldAndSavingAgainAsksAgain() {
    OpenBook b({kRent});
    QSignalSpy state(b.saver.get(), &BookSaver::savingStateChanged);
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.prompter.choiceAnswers.enqueue(1);  // do not save
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    QTRY_COMPARE(b.saver->savingOff(), BookSaver::SavingOff::ChangedElsewhere);
    QVERIFY(state.count() >= 1);
    QVERIFY(!b.saver->savingOffText().isEmpty());
    QCOMPARE(Bytes(b.state.ledgerPath), theirs);
    // Saving again asks again, the line in sight all the while: answered no
    // again, it never went away.
    const int changes = state.count();
    b.prompter.choiceAnswers.enqueue(1);
    QCOMPARE(b.saver->saveAgain(), BookSaver::Outcome::NotSaved);
    QCOMPARE(b.prompter.choices.size(), 2);
    QCOMPARE(state.count(), changes);
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::ChangedElsewhere);
    // This time the user writes over it.
    b.prompter.choiceAnswers.enqueue(0);
    QCOMPARE(b.saver->saveAgain(), BookSaver::Outcome::Saved);
    QCOMPARE(b.prompter.choices.size(), 3);
    QCOMPARE(b.onDisk(1), QStringLiteral("3,000"));
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::None);
    QVERIFY(b.saver->savingOffText().isEmpty());
  }

  // The other program's change was undone meanwhile: saving again writes
  // the book without a question.
  void savingAgainOverAFileBackAsItWasAsksNothing() {
    OpenBook b({kRent});
    const QByteArray ours = Bytes(b.state.ledgerPath);
    QByteArray theirs = ours;
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.prompter.choiceAnswers.enqueue(1);  // do not save
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    QTRY_COMPARE(b.saver->savingOff(), BookSaver::SavingOff::ChangedElsewhere);
    WriteBytes(b.state.ledgerPath, ours);
    QCOMPARE(b.saver->saveAgain(), BookSaver::Outcome::Saved);
    QCOMPARE(b.prompter.choices.size(), 1);
    QCOMPARE(b.onDisk(1), QStringLiteral("3,000"));
  }

  // A memory stick pulled out leaves an empty folder under the same path,
  // on another disk: nothing goes there, and it is said.
  void aFolderThatIsNoLongerTheOneOpenedIsNotWritten() {
    QTemporaryDir outer;
    const QString folder = QDir(outer.path()).filePath(QStringLiteral("stick"));
    const QString away = QDir(outer.path()).filePath(QStringLiteral("pulled"));
    QVERIFY(QDir().mkpath(folder));
    AppState state;
    state.dataFolder = folder;
    state.ledgerPath = LedgerFileIn(folder);
    {
      LedgerTable table = Book({kRent});
      QVERIFY(SaveLedger(state.ledgerPath, table, 0, BackupPlan{}).ok);
    }
    QueuedPrompter prompter;
    BookSaver saver(state, prompter);
    saver.setPauseMs(30);
    saver.setClock([] { return SolarDate{1403, 4, 12}; });
    QVERIFY(saver.lockBook());
    LoadLedger(state.ledgerPath, state.table, state.storedPassword);
    saver.bookLoaded(true);
    const QByteArray before = Bytes(state.ledgerPath);

    QVERIFY(QDir().rename(folder, away));
    QVERIFY(QDir().mkpath(folder));  // the bare mount point
    state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("7000"));
    QTRY_COMPARE(saver.savingOff(), BookSaver::SavingOff::FolderGone);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
    QVERIFY(saver.unsaved());
    // Saving again while it is still away writes nothing either, and says so.
    QCOMPARE(saver.saveAgain(), BookSaver::Outcome::NotSaved);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(QDir(folder).isEmpty());
    // At exit the user may stay.
    prompter.choiceAnswers.enqueue(0);
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Stay);
    QVERIFY(QDir(folder).isEmpty());
    // Or leave with this run's book in a copy where they pick (not on the
    // bare mount point); a copy not made keeps them in the program.
    QTemporaryDir other;
    const QString picked = other.filePath(QStringLiteral("kept"));
    prompter.choiceAnswers.enqueue(2);
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Stay);  // picker cancelled
    prompter.choiceAnswers.enqueue(2);
    prompter.saveFiles.enqueue(picked);
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::NotSaved);
    {
      LedgerTable kept;
      qint32 p = 0;
      QCOMPARE(LoadLedger(picked + QStringLiteral(".zrv"), kept, p), LoadStatus::Complete);
      QCOMPARE(kept.cell(LedgerTable::Amount, 1), QStringLiteral("7,000"));
    }
    QVERIFY(QDir(folder).isEmpty());

    // The stick is back: saving again writes the book there.
    QVERIFY(QDir().rmdir(folder));
    QVERIFY(QDir().rename(away, folder));
    QCOMPARE(Bytes(state.ledgerPath), before);
    QCOMPARE(saver.saveAgain(), BookSaver::Outcome::Saved);
    QCOMPARE(saver.savingOff(), BookSaver::SavingOff::None);
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(state.ledgerPath, t, p), LoadStatus::Complete);
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("7,000"));
  }

  void aCopyBesideTheBookHoldsItAsItIs() {
    OpenBook b({kRent});
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("8000"));
    const QByteArray before = Bytes(b.state.ledgerPath);
    const QString copy = b.saver->saveCopyBeside();
    QVERIFY(!copy.isEmpty());
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(b.state.ledgerPath).absolutePath());
    QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("doraradi-copy-")));
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(copy, t, p), LoadStatus::Complete);
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("8,000"));
    QCOMPARE(Bytes(b.state.ledgerPath), before);  // the book itself waits for its pause
    QCOMPARE(b.prompter.messages.size(), 1);
    // A second copy never replaces the first.
    const QString second = b.saver->saveCopyBeside();
    QVERIFY(!second.isEmpty() && second != copy && QFile::exists(copy));
  }

  // The book's disk is full: the copy beside it fails, is told, and goes
  // where the user picks instead.
  void aCopyThatCannotGoBesideTheBookGoesWhereTheUserPicks() {
    OpenBook b({kRent});
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("8000"));
    QTemporaryDir other;
    const QString picked = other.filePath(QStringLiteral("copy.zrv"));
    b.prompter.saveFiles.enqueue(picked);
    WriteFault full;
    full.stage = WriteFault::Stage::Write;
    full.afterBytes = 8;
    full.nth = 1;
    SetWriteFaultForTesting(full);
    const QString copy = b.saver->saveCopyBeside();
    SetWriteFaultForTesting({});
    QCOMPARE(copy, picked);
    QCOMPARE(b.prompter.messages.size(), 2);  // the failure beside the book, then where it went
    QVERIFY(b.prompter.messages[1].contains(QStringLiteral("copy.zrv")));
    QCOMPARE(QDir(b.dir.path()).entryList({QStringLiteral("doraradi-copy-*")}), QStringList{});
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(picked, t, p), LoadStatus::Complete);
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("8,000"));
  }

  // The pause's save runs beside the window: what the user changes while it
  // writes stays to be saved, and is saved at the next pause.
  void aChangeDuringABackgroundSaveIsSavedNext() {
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    b.saver->saveAtPause();
    QVERIFY(b.saver->saving());
    // Its end is told through the event loop: this change comes during it.
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("2000"));
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(!b.saver->saving());
    QCOMPARE(b.onDisk(1), QStringLiteral("1,000"));
    QVERIFY(b.saver->unsaved());
    b.saver->saveAtPause();
    QTRY_COMPARE(saved.count(), 2);
    QCOMPARE(b.onDisk(1), QStringLiteral("2,000"));
    QVERIFY(!b.saver->unsaved());
    // Its own file is not taken for a change elsewhere.
    QVERIFY(b.prompter.choices.isEmpty());
  }

  // Leaving while the pause's save writes: it is waited for, then the exit
  // writes the book as it is, alone.
  void theExitWaitsForABackgroundSave() {
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    b.saver->saveAtPause();
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("3000"));
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(!b.saver->saving());
    QCOMPARE(b.onDisk(1), QStringLiteral("3,000"));
    QVERIFY(b.prompter.choices.isEmpty() && b.prompter.messages.isEmpty());
    QVERIFY(LedgerFileIsWhole(b.state.ledgerPath));
  }

  // The session ends (SIGTERM) while the pause's save runs and that save
  // comes back with something to ask or tell: nobody is there to answer, so
  // nothing is shown, and the end goes on to keep the book.
  void theSessionsEndAsksNothingOfABackgroundSave_data() {
    QTest::addColumn<bool>("changedElsewhere");
    QTest::newRow("file changed elsewhere") << true;
    QTest::newRow("file not written") << false;
  }
  void theSessionsEndAsksNothingOfABackgroundSave() {
    QFETCH(bool, changedElsewhere);
#ifdef Q_OS_WIN
    if (!changedElsewhere)
      QSKIP(
          "Windows takes the documents and home folders from the user's profile, not from "
          "HOME: the copy would land in the real ones");
#endif
    // The copy of a book whose folder is gone goes into the user's home.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    QByteArray theirs = Bytes(b.state.ledgerPath);
    if (changedElsewhere) {
      theirs[theirs.size() - 1] = 'X';
      WriteBytes(b.state.ledgerPath, theirs);
    } else {
      b.state.ledgerPath = QDir(b.dir.path()).filePath(QStringLiteral("gone/doraradi.zrv"));
    }
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    b.saver->saveAtPause();
    QVERIFY(b.saver->saving());
    QVERIFY(b.saver->save(BookSaver::Occasion::SessionEnd, false) != BookSaver::Outcome::Saved);
    QVERIFY(!b.saver->saving());
    QVERIFY(b.prompter.choices.isEmpty());
    QVERIFY(b.prompter.messages.isEmpty() && b.prompter.errors.isEmpty());
    QVERIFY(b.saver->unsaved());
    const QString kept = b.saver->keepUnsavedCopy();
    QVERIFY(!kept.isEmpty());
    QVERIFY(kept.startsWith(changedElsewhere ? b.dir.path() : home.path()));
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(kept, t, p), LoadStatus::Complete);
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("1,000"));
    if (changedElsewhere) QCOMPARE(Bytes(LedgerFileIn(b.dir.path())), theirs);
  }

  // A copy over the book itself asks about a file changed elsewhere; a pause
  // that comes while the question is open saves nothing and asks nothing.
  void noPauseSaveUnderTheQuestionOfACopyOverTheBook() {
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    bool savedDuring = false;
    b.prompter.whileChoosing = [&](const QString &) {
      b.saver->saveAtPause();
      savedDuring = savedDuring || b.saver->saving();
    };
    b.prompter.choiceAnswers.enqueue(1);  // do not write over it
    QVERIFY(!b.saver->mayWriteCopyIn(b.dir.path()));
    QVERIFY(!savedDuring);
    QTest::qWait(100);
    QCOMPARE(b.prompter.choices.size(), 1);
    QCOMPARE(Bytes(b.state.ledgerPath), theirs);
    QVERIFY(b.saver->unsaved());
  }

  // A file changed elsewhere is found by the background save and asked
  // about here, with the book as it is then.
  void aBackgroundSaveAsksAboutAFileChangedElsewhere() {
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    b.prompter.choiceAnswers.enqueue(1);  // do not save
    b.saver->saveAtPause();
    QTRY_COMPARE(b.prompter.choices.size(), 1);
    QTRY_VERIFY(!b.saver->saving());
    QCOMPARE(Bytes(b.state.ledgerPath), theirs);
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::ChangedElsewhere);
  }

  // Closing after the pause's save: the file already holds the book, so
  // nothing is written again, unless the day's backup is still to be made.
  void theExitWritesAgainOnlyWhatIsNotOnDisk() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    QTRY_COMPARE(saved.count(), 1);
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QCOMPARE(saved.count(), 1);
    // Past midnight: the new day's backup comes with a save.
    b.day = SolarDate{1403, 4, 13};
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QCOMPARE(saved.count(), 2);
    QVERIFY(QFile::exists(b.backup()));
    // Changed elsewhere since: asked, never taken for the book.
    QByteArray theirs = Bytes(b.state.ledgerPath);
    theirs[theirs.size() - 1] = 'X';
    WriteBytes(b.state.ledgerPath, theirs);
    b.prompter.choiceAnswers.enqueue(1);  // leave without saving
    QCOMPARE(b.saver->save(BookSaver::Occasion::Exit), BookSaver::Outcome::NotSaved);
    QCOMPARE(b.prompter.choices.size(), 1);
  }

  void leftoversOfInterruptedSavesGoOnlyWithTheLock() {
    QTemporaryDir dir;
    const QString leftover = QDir(dir.path()).filePath(QStringLiteral("doraradi.zrv.AbCdEf"));
    WriteBytes(leftover, "half a book");
    AppState state;
    state.dataFolder = dir.path();
    QueuedPrompter prompter;
    {
      // Another program holds the book: its save may be writing that file now.
      BookLock other(dir.path());
      QCOMPARE(other.tryLock(), BookLock::Outcome::Locked);
      BookSaver refused(state, prompter);
      // A single answer, leave: the lock is held by another, so lockBook() asks once and gives up
      // without clearing anything.
      prompter.choiceAnswers << 1;
      QVERIFY(!refused.lockBook());
      QVERIFY(QFile::exists(leftover));
    }
    // The block above has ended and released the other lock, so this saver gets the folder and
    // clears the leftover while locking.
    BookSaver saver(state, prompter);
    QVERIFY(saver.lockBook());
    QVERIFY(!QFile::exists(leftover));
  }

  void aFailedBackupIsToldOnce() {
    OpenBook b({kRent});
    QSignalSpy saved(b.saver.get(), &BookSaver::saved);
    // Something that is not a file where the day's backup goes.
    QVERIFY(QDir().mkpath(b.backup() + QStringLiteral("/in-the-way")));
    for (int i = 1; i <= 2; ++i) {
      b.state.table.setCell(LedgerTable::Amount, 1, QString::number(i));
      QTRY_COMPARE(saved.count(), i);
    }
    QCOMPARE(b.prompter.messages.size(), 1);
    QVERIFY2(b.prompter.messages[0].contains(QFileInfo(b.backup()).fileName()),
             qPrintable(b.prompter.messages[0]));
    // The book itself was saved all the same.
    QCOMPARE(b.onDisk(1), QStringLiteral("2"));
  }

  void aSecondProgramOnTheFolderIsToldWhoHasIt() {
    OpenBook first({kRent});
    AppState state;
    state.dataFolder = first.dir.path();
    QueuedPrompter prompter;
    BookSaver second(state, prompter);
    prompter.choiceAnswers << 0 << 1;  // try again, then leave
    QVERIFY(!second.lockBook());
    QCOMPARE(prompter.choices.size(), 2);
    QVERIFY2(prompter.choices[0].contains(BookLock::CurrentUser()),
             qPrintable(prompter.choices[0]));
    QVERIFY(prompter.choices[0].contains(BookLock::CurrentHost()));
    // Once the first has gone, the second gets it.
    first.saver.reset();
    QVERIFY(second.lockBook());
  }

  // Taken over by another program after its user agreed (this machine
  // slept): the saves stop, and say why.
  // The lock is taken over while the pause's save writes (this machine woke
  // up): that save ends, and the saves stay off.
  void aLockTakenOverDuringABackgroundSaveStopsTheSaves() {
#ifdef Q_OS_WIN
    QSKIP("Windows lets nobody remove or replace a lock file its program holds open");
#endif
    OpenBook b({kRent});
    b.saver->setPauseMs(60000);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("1000"));
    b.saver->saveAtPause();
    QVERIFY(b.saver->saving());
    BookLock *lock = b.saver->lock();
    QVERIFY(QFile::remove(lock->lockPath()));
    WriteBytes(lock->lockPath(), "4242\nkazhvan\nkitchen-pc\nid\nboot\nmaryam\n1\n");
    QVERIFY(!lock->refresh());
    QTRY_VERIFY(!b.saver->saving());
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::HeldByOther);
    b.state.table.setCell(LedgerTable::Amount, 1, QStringLiteral("2000"));
    b.saver->saveAtPause();
    QVERIFY(!b.saver->saving());
    QCOMPARE(b.onDisk(1), QStringLiteral("1,000"));
  }

  void aLockTakenOverElsewhereStopsTheSaves() {
#ifdef Q_OS_WIN
    QSKIP("Windows lets nobody remove or replace a lock file its program holds open");
#endif
    OpenBook b({kRent});
    BookLock *lock = b.saver->lock();
    QVERIFY(lock && lock->isLocked());
    QVERIFY(QFile::remove(lock->lockPath()));
    WriteBytes(lock->lockPath(), "4242\nkazhvan\nkitchen-pc\nid\nboot\nmaryam\n1\n");
    QVERIFY(!lock->refresh());
    QCOMPARE(b.saver->savingOff(), BookSaver::SavingOff::HeldByOther);
    QVERIFY(!b.saver->savingOffText().isEmpty());
  }
};

// Timers and signals need only an event loop, so these tests run without a display.
QTEST_GUILESS_MAIN(TestBookSaver)
#include "test_book_saver.moc"
