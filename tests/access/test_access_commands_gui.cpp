/*
 * Runs the commands that copy, move and restore the book and set its password through their real
 * windows, then checks the messages, files, settings and locks they leave behind. The fixture is
 * rebuilt in one scratch folder before each test function and each data row, so no test sees
 * another's book. A command blocks while its window is open, so a test first queues a ModalScript
 * step and the prompter's answers, then calls the command, and last checks that no step is
 * pending. Tests about locking also wire a local BookSaver into the commands through callbacks,
 * and a second BookLock plays the other program.
 */
#include "access/access_commands.h"
#include "access/modal_helper.h"
#include "access/tfm_findpath.h"
#include "access/tfm_pass.h"
#include "app/app_state.h"
#include "app/book_saver.h"
#include "app/settings_store.h"
#include "ledger/book_guard.h"
#include "ledger/ledger_file.h"
#include "support/queued_prompter.h"
#include "text/amount_text.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Compared as a whole with the prompter's list of messages, so the comparison also fails when an
// extra message was shown.
const QString kSaved = QStringLiteral("اطلاعات در مسیر تعیین شده ثبت شد");
const QString kWrong = QStringLiteral("رمز عبور صحیح وارد نشده است");

// Appends after the last row. Callers first set the row count to 1, so the first entry lands in
// row 1 and row 0 never holds one. Heading and date are the same for each row; tests tell entries
// apart by description.
void AddRow(LedgerTable &t, const QString &amount, const QString &description) {
  const int row = t.rowCount();
  t.setRowCount(row + 1);
  t.setCell(LedgerTable::Amount, row, amount);
  t.setCell(LedgerTable::Description, row, description);
  t.setCell(LedgerTable::Heading, row, QStringLiteral("درآمد"));
  t.setCell(LedgerTable::Date, row, QStringLiteral("خرداد 1405"));
}

// Starts at row 1 because row 0 is no entry: a table with a row count of 3 gives two descriptions.
QStringList Descriptions(const LedgerTable &t) {
  QStringList out;
  for (int r = 1; r < t.rowCount(); ++r) out << t.cell(LedgerTable::Description, r);
  return out;
}

// The book a later start finds: the registered folder's file.
QStringList NextStartBook(const SettingsStore &store, qint32 *password = nullptr) {
  // The folder comes from the settings store and not from AppState, so a move that changed only
  // the running program's state shows up here as the old book.
  LedgerTable t;
  qint32 p = 0;
  LoadLedger(LedgerFileIn(ReadDataFolder(store, false)), t, p);
  if (password) *password = p;
  return Descriptions(t);
}

// The field is cleared first because key clicks add to what is already there. Return submits the
// text, so a second call on the same field is a fresh attempt.
void Type(QLineEdit *e, const QString &text) {
  e->clear();
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}
}  // namespace

// QtTest calls the private slots by name: init and cleanup surround each run, and a slot ending in
// _data supplies the rows for the slot of the same name.
class TestAccessCommandsGui : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<QueuedPrompter> prompter_;
  std::unique_ptr<Tfm_findpath> findpath_;
  std::unique_ptr<Tfm_pass> pass_;
  std::unique_ptr<AccessCommands> commands_;
  // Counts the calls of the callback handed to AccessCommands, which the N20 tests expect once
  // after a completed restore and not at all otherwise.
  int restores_ = 0;

  // Only builds the path; the folder or file need not exist.
  QString sub(const QString &name) const { return QDir(dir_.path()).filePath(name); }

  // A copy of the book with other rows and another password, in `folder`.
  QString WriteOtherBook(const QString &folder, qint32 password, const QStringList &rows) {
    // The bytes are written straight to the file, past SaveLedger and any BookSaver, so no lock is
    // asked for, no backup is made and a saver in the test does not learn of the write. That is
    // what lets it play another program's save. Returns an empty text when the file cannot be
    // opened.
    LedgerTable t;
    t.setRowCount(1);
    for (const QString &r : rows) AddRow(t, QStringLiteral("5,000"), r);
    QDir().mkpath(folder);
    const QString path = LedgerFileIn(folder);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(LedgerFileBytes(t, password));
    return path;
  }

 private slots:
  // Sends the standard per-user locations to Qt's test folders, so a run does not touch the real
  // user's data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Removing the tree deletes the scratch folder itself too; mkpath makes it again together with
  // its subfolders. No book file is written here: the entries a and b exist only in memory until a
  // test saves them, and some tests rely on the data folder holding no file.
  void init() {
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(sub("data"));
    QDir().mkpath(sub("new"));
    state_ = std::make_unique<AppState>();
    store_ = CreateIniSettingsStore(sub("settings.ini"));
    prompter_ = std::make_unique<QueuedPrompter>();
    // A fixed day makes the names of backups and safety copies predictable.
    state_->today = SolarDate{1405, 3, 20};
    state_->dataFolder = sub("data");
    // The setting and the state must start out naming the same folder, or the checks on which of
    // them a command changed would mean nothing.
    WriteDataFolder(*store_, state_->dataFolder);
    state_->ledgerPath = LedgerFileIn(state_->dataFolder);
    state_->storedPassword = 1357;
    state_->table.setRowCount(1);
    AddRow(state_->table, QStringLiteral("1,000"), QStringLiteral("a"));
    AddRow(state_->table, QStringLiteral("2,000"), QStringLiteral("b"));
    findpath_ = std::make_unique<Tfm_findpath>(*state_, *store_, *prompter_);
    pass_ = std::make_unique<Tfm_pass>(*state_, *prompter_);
    restores_ = 0;
    commands_ = std::make_unique<AccessCommands>(*state_, *store_, *prompter_, *findpath_, *pass_,
                                                 [this] { ++restores_; });
  }

  // The commands were built on references to both windows, so they go first, and the windows go
  // before init replaces the state and the prompter they use.
  void cleanup() {
    commands_.reset();
    pass_.reset();
    findpath_.reset();
  }

  void n15SavesACopy() {
    // Set to 0 so that the 2 expected afterwards can only come from the command.
    state_->passwordMode = 0;
    ModalScript script;
    // Must be queued before N15Click, which returns only once the window is closed; the script's
    // timer runs the step from inside the window's own event loop.
    script.when("fm_findpath", [&](QWidget *) {
      QVERIFY(findpath_->bt_save->isVisible());
      QVERIFY(!findpath_->bt_sabt->isVisible());
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_save->click();
    });
    commands_->N15Click();
    // Shows that the window really opened. Without this check a window that never appeared would
    // skip the checks inside the step unnoticed.
    QCOMPARE(script.pending(), 0);
    QCOMPARE(state_->passwordMode, 2);
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QCOMPARE(state_->dataFolder, sub("data"));
    LedgerTable copy;
    qint32 password = 0;
    // The copy holds the entries and the password in force, while the book's own folder stays the
    // data folder.
    QCOMPARE(LoadLedger(LedgerFileIn(sub("new")), copy, password), LoadStatus::Complete);
    QCOMPARE(Descriptions(copy), (QStringList{"a", "b"}));
    QCOMPARE(password, 1357);
  }

  // Moving the book: registered, it is in the new folder now and at the next
  // start, with what was entered after the move.
  void n27MovesRegisteredFolder() {
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(state_->passwordMode, 1);
    // After a registered move the state's folder, the stored setting and the path used for saving
    // must agree. If one lagged behind, this run and the next start would work on different files.
    QCOMPARE(state_->dataFolder, sub("new"));
    QCOMPARE(ReadDataFolder(*store_, false), sub("new"));
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("new")));
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b"}));

    // An entry after the move, then the save on leaving.
    AddRow(state_->table, QStringLiteral("3,000"), QStringLiteral("c"));
    // There is no BookSaver in this test, so the save on leaving is made by hand with the path the
    // move left in the state.
    QVERIFY(SaveLedger(state_->ledgerPath, state_->table, state_->storedPassword,
                       BackupPlan{state_->ledgerPath, state_->dataFolder, DateKey(state_->today)})
                .ok);
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b", "c"}));
  }

  // A copy goes only where no other program has a book open; a copy over the
  // book itself is then the file last saved, not a change made elsewhere.
  void n15KeepsToFoldersNoOtherProgramHolds_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("heldThere");
    QTest::newRow("free folder") << QStringLiteral("new") << false;
    QTest::newRow("held by another program") << QStringLiteral("new") << true;
    QTest::newRow("the book's own folder") << QStringLiteral("data") << false;
  }
  void n15KeepsToFoldersNoOtherProgramHolds() {
    QFETCH(QString, target);
    QFETCH(bool, heldThere);
    // The saver has to hold the lock and be told how the load went before the guard is used. The
    // callbacks refer to this local object, so they must not be called after the test returns;
    // cleanup then destroys the window that keeps them.
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    findpath_->setCopyGuard(
        [&](const QString &folder) { return saver.mayWriteCopyIn(folder); },
        [&](const QString &path, const SaveResult &result) { saver.fileWritten(path, result); });
    // A second BookLock is refused by one already held even inside the same process, so it can
    // stand for another program.
    BookLock other(sub(target));
    if (heldThere) QCOMPARE(other.tryLock(), BookLock::Outcome::Locked);
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *w) {
      findpath_->Edit1->setText(sub(target));
      findpath_->bt_save->click();
      // A refused folder leaves the window open, and N15Click would never return unless the step
      // closed it.
      if (heldThere) static_cast<QDialog *>(w)->reject();  // it stays open for another folder
    });
    commands_->N15Click();
    QCOMPARE(script.pending(), 0);
    if (heldThere) {
      QCOMPARE(prompter_->messages.size(), 1);
      // The refusal names the holder, here the current user, since the competing lock was taken by
      // this same process.
      QVERIFY(prompter_->messages[0].contains(BookLock::CurrentUser()));
      QVERIFY(!QFile::exists(LedgerFileIn(sub(target))));
      return;
    }
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QVERIFY(QFile::exists(LedgerFileIn(sub(target))));
    // Writing a copy must not leave the target folder locked. The row for the book's own folder is
    // left out, because the saver rightly keeps that one.
    if (target == QLatin1String("new")) QCOMPARE(other.tryLock(), BookLock::Outcome::Locked);
    // For the row that copies over the book itself, this shows that the write was reported through
    // the guard's second callback: the saver takes the file for its own and has no foreign change
    // to ask about.
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(prompter_->choices.isEmpty());
  }

  // A copy into the book's own folder replaces the book: one not read whole
  // at start-up, or changed by another program, only when the user says so.
  void n15OverAHeldBookAsks_data() {
    QTest::addColumn<bool>("readWhole");
    QTest::addColumn<int>("answer");
    // The answer is the index of the chosen button: 0 replaces, 1 declines, and -1 means the box
    // was closed without a choice, which must count as declining.
    QTest::newRow("not read whole, not replaced") << false << 1;
    QTest::newRow("not read whole, box closed") << false << -1;
    QTest::newRow("not read whole, replaced") << false << 0;
    QTest::newRow("changed elsewhere, not replaced") << true << 1;
    QTest::newRow("changed elsewhere, replaced") << true << 0;
  }
  void n15OverAHeldBookAsks() {
    QFETCH(bool, readWhole);
    QFETCH(int, answer);
    // The file holds x while memory holds a and b, so replacing it is sure to change its bytes.
    const QString book = WriteOtherBook(sub("data"), 1357, {"x"});
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(readWhole);
    findpath_->setCopyGuard(
        [&](const QString &f) { return saver.mayWriteCopyIn(f); },
        [&](const QString &path, const SaveResult &result) { saver.fileWritten(path, result); });
    // Has to come after bookLoaded, so that the saver knows the file with x and finds y and z as a
    // change made elsewhere.
    if (readWhole) WriteOtherBook(sub("data"), 1357, {"y", "z"});  // another program's save
    QFile file(book);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read after the foreign write, so that a difference later on can only come from the copy
    // command.
    const QByteArray before = file.readAll();
    file.close();
    prompter_->choiceAnswers << answer;
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *w) {
      findpath_->Edit1->setText(sub("data"));
      findpath_->bt_save->click();
      // The window closes itself after a successful copy and stays open after a declined one, so
      // only the latter needs closing here.
      if (w->isVisible()) static_cast<QDialog *>(w)->reject();
    });
    commands_->N15Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->choices.size(), 1);
    QVERIFY(prompter_->choices[0].contains(QStringLiteral("doraradi.zrv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const bool replaced = file.readAll() != before;
    file.close();
    QCOMPARE(replaced, answer == 0);
    QCOMPARE(prompter_->messages, answer == 0 ? QStringList{kSaved} : QStringList{});
    // Replaced by choice, the book is this program's own again: saves ask nothing.
    QCOMPARE(saver.held(), answer != 0);
    if (answer == 0) {
      prompter_->clear();
      // The new entry gives the pause save something to write, so finding c at the next start
      // proves that saving is on again.
      AddRow(state_->table, QStringLiteral("3,000"), QStringLiteral("c"));
      QCOMPARE(saver.save(BookSaver::Occasion::Pause), BookSaver::Outcome::Saved);
      QVERIFY(prompter_->choices.isEmpty());
      QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b", "c"}));
    }
  }

  // The book goes only where no other program has one open; once moved, its
  // lock moves along and the next save asks nothing.
  void n27KeepsToFoldersNoOtherProgramHolds_data() {
    QTest::addColumn<bool>("heldThere");
    QTest::newRow("free") << false;
    QTest::newRow("held by another program") << true;
  }
  void n27KeepsToFoldersNoOtherProgramHolds() {
    QFETCH(bool, heldThere);
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    // The first callback is asked before anything is written into the chosen folder; the second
    // gets the result of the write, so that the saver can follow the book to its new place.
    commands_->setMayWriteIn([&](const QString &folder) { return saver.mayWriteIn(folder); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    BookLock other(sub("new"));
    if (heldThere) QCOMPARE(other.tryLock(), BookLock::Outcome::Locked);
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    if (heldThere) {
      QCOMPARE(prompter_->messages.size(), 1);
      QVERIFY(prompter_->messages[0].contains(BookLock::CurrentHost()));
      QVERIFY(!QFile::exists(LedgerFileIn(sub("new"))));
      // A refused move must leave no trace: no file in the new folder, and the state, the setting
      // and the save path all still on the old one.
      QCOMPARE(state_->dataFolder, sub("data"));
      QCOMPARE(ReadDataFolder(*store_, false), sub("data"));
      QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("data")));
      return;
    }
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("new")));
    // In this row it is the first attempt of this lock, and it fails because the saver took the
    // new folder over during the move.
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    BookLock old(sub("data"));
    QCOMPARE(old.tryLock(), BookLock::Outcome::Locked);  // let go
    AddRow(state_->table, QStringLiteral("3,000"), QStringLiteral("c"));
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(prompter_->choices.isEmpty());
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b", "c"}));
  }

  // The data folder was renamed while the book was open, and the user
  // chooses it under its new name: the lock there is the program's own.
  void n27IntoTheRenamedFolderIsNotRefusedByTheProgramsOwnLock() {
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    commands_->setMayWriteIn([&](const QString &folder) { return saver.mayWriteIn(folder); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    // Renamed after the lock was taken, so the folder carries the saver's own lock to its new
    // name. No book file has been written yet, so there is none to ask about either.
    QVERIFY(QDir().rename(sub("data"), sub("renamed")));
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("renamed"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("renamed")));
    // Still held against other programs, and saved without a question.
    BookLock other(sub("renamed"));
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    AddRow(state_->table, QStringLiteral("3,000"), QStringLiteral("c"));
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(prompter_->choices.isEmpty());
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b", "c"}));
  }

  // The same with the book saved before the rename: the file found there is
  // the one this program wrote last, so nothing is asked; once another
  // program has changed it, the move asks before writing over it.
  void n27IntoTheRenamedFolderHoldingTheBookAsksOnlyWhenItChanged_data() {
    QTest::addColumn<bool>("changedThere");
    QTest::newRow("as saved") << false;
    QTest::newRow("changed since") << true;
  }
  void n27IntoTheRenamedFolderHoldingTheBookAsksOnlyWhenItChanged() {
    QFETCH(bool, changedThere);
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    commands_->setMayWriteIn([&](const QString &folder) { return saver.mayWriteIn(folder); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    // Lets the move tell the program's own last save from a foreign file by what the file holds,
    // as the path no longer matches after the rename.
    commands_->setIsTheBook([&](const QString &path) { return saver.holdsLastSaved(path); });
    // Puts the book on disk and gives the saver a record of it. Without this save, before the
    // rename, there would be nothing to compare the found file with.
    QCOMPARE(saver.save(BookSaver::Occasion::Command), BookSaver::Outcome::Saved);
    QVERIFY(QDir().rename(sub("data"), sub("renamed")));
    const QString there = LedgerFileIn(sub("renamed"));
    if (changedThere) {
      LedgerTable other;
      other.setRowCount(1);
      AddRow(other, QStringLiteral("9,000"), QStringLiteral("theirs"));
      QVERIFY(SaveLedger(there, other, 0, BackupPlan{}).ok);
    }
    // Queued for both rows but used only when a question comes up; the number of recorded choices
    // tells whether it did.
    prompter_->choiceAnswers.enqueue(1);  // when asked: do not save
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("renamed"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->choices.size(), changedThere ? 1 : 0);
    LedgerTable t;
    qint32 password = 0;
    QCOMPARE(LoadLedger(there, t, password), LoadStatus::Complete);
    // The last row tells the books apart: a, b and row 0 make a row count of 3, so index 2 is b,
    // while the foreign book has a row count of 2 and theirs at index 1.
    QCOMPARE(t.cell(LedgerTable::Description, t.rowCount() - 1),
             changedThere ? QStringLiteral("theirs") : QStringLiteral("b"));
    if (!changedThere) {
      QCOMPARE(prompter_->messages, QStringList{kSaved});
      QCOMPARE(state_->ledgerPath, there);
    }
  }

  // Picked but not registered: the book is written there for this run, but
  // the setting and the save on leaving stay with the old folder.
  void n27PickedOnly() {
    // The prompter hands this folder out when Button2 opens the folder picker. Closing the window
    // without bt_sabt then leaves the folder picked but not registered.
    prompter_->folders << sub("new");
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *w) {
      findpath_->Button2->click();
      w->close();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    // Here the state's folder and the save path differ on purpose: the folder follows the pick,
    // while the setting and the ledger path keep the old place.
    QCOMPARE(state_->dataFolder, sub("new"));
    QCOMPARE(ReadDataFolder(*store_, false), sub("data"));
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("data")));
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QVERIFY(QFile::exists(LedgerFileIn(sub("new"))));
  }

  void n27Unchanged_data() {
    QTest::addColumn<bool>("registerSame");
    QTest::newRow("closed") << false;
    QTest::newRow("registered the same folder") << true;
  }
  void n27Unchanged() {
    QFETCH(bool, registerSame);
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *w) {
      // Edit1 is left untouched, so the same folder is registered as before and the command has
      // nothing to move.
      if (registerSame)
        findpath_->bt_sabt->click();
      else
        w->close();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->messages, QStringList());
    // init writes no book file, so its absence proves that the command did not save at all.
    QVERIFY(!QFile::exists(LedgerFileIn(sub("data"))));
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("data")));
  }

  // A book that could not be written into the new folder stays where it
  // was: this run saves it there, the next start reads it there, and the
  // new folder is not held.
  void n27SaveFails_data() {
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("unreadableAmount");
    QTest::newRow("registered, not written") << true << false;
    QTest::newRow("picked, not written") << false << false;
    QTest::newRow("registered, last amount unreadable") << true << true;
  }
  void n27SaveFails() {
    QFETCH(bool, registered);
    QFETCH(bool, unreadableAmount);
    // Two ways to make the write fail: an amount of "-" cannot be read as a number, so the table
    // itself cannot be saved, and a folder standing at the book file's path keeps the file from
    // being opened for writing.
    if (unreadableAmount)
      state_->table.setCell(LedgerTable::Amount, state_->table.rowCount() - 1, QStringLiteral("-"));
    else
      QDir().mkpath(LedgerFileIn(sub("new")));  // a folder where the file goes
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    commands_->setMayWriteIn([&](const QString &folder) { return saver.mayWriteIn(folder); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    prompter_->folders << sub("new");
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *w) {
      if (registered) {
        findpath_->Edit1->setText(sub("new"));
        findpath_->bt_sabt->click();
      } else {
        findpath_->Button2->click();
        w->close();
      }
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    // An unreadable amount is reported as an error and a failed write as a message naming the
    // file; in neither case may the saved message appear.
    if (unreadableAmount) {
      QCOMPARE(prompter_->errors.size(), 1);
      QVERIFY(prompter_->messages.isEmpty());
    } else {
      QCOMPARE(prompter_->messages.size(), 1);
      QVERIFY(prompter_->messages.first() != kSaved);
      QVERIFY(prompter_->messages.first().contains(QStringLiteral("doraradi.zrv")));
    }
    QCOMPARE(state_->dataFolder, sub("data"));
    QCOMPARE(ReadDataFolder(*store_, false), sub("data"));
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("data")));
    // Taking this lock proves that the move let go of the new folder after the failure. The next
    // check is its counterpart: the old folder is still held by the saver.
    BookLock there(sub("new"));
    QCOMPARE(there.tryLock(), BookLock::Outcome::Locked);
    BookLock here(sub("data"));
    QCOMPARE(here.tryLock(), BookLock::Outcome::HeldByOther);
  }

  // A book already in the new folder (another one, or an older copy) is
  // written over only when the user chooses so; otherwise nothing moves.
  void n27OverABookThereAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("not replaced") << 1;
    QTest::newRow("box closed") << -1;
    QTest::newRow("replaced") << 0;
  }
  void n27OverABookThereAsks() {
    QFETCH(int, answer);
    // Its single entry x shows afterwards which book the file holds: x when the move was declined,
    // a and b when it went ahead.
    const QString there = WriteOtherBook(sub("new"), 0, {"x"});
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    commands_->setMayWriteIn([&](const QString &f) { return saver.mayWriteIn(f); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    prompter_->choiceAnswers << answer;
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->choices.size(), 1);
    QVERIFY(prompter_->choices[0].contains(QDir::toNativeSeparators(there)));
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedger(there, t, p), LoadStatus::Complete);
    // Only an explicit 0 moves the book. For 1 and -1 the file, the state, the setting, the save
    // path and the lock must all stay as they were.
    const bool moved = answer == 0;
    QCOMPARE(Descriptions(t), moved ? QStringList({"a", "b"}) : QStringList({"x"}));
    QCOMPARE(state_->dataFolder, moved ? sub("new") : sub("data"));
    QCOMPARE(ReadDataFolder(*store_, false), moved ? sub("new") : sub("data"));
    QCOMPARE(state_->ledgerPath, LedgerFileIn(moved ? sub("new") : sub("data")));
    QCOMPARE(prompter_->messages, moved ? QStringList{kSaved} : QStringList{});
    BookLock other(sub("new"));
    QCOMPARE(other.tryLock(), moved ? BookLock::Outcome::HeldByOther : BookLock::Outcome::Locked);
  }

  // The book's own folder, spelt otherwise, is no other book to ask about.
  void n27IntoItsOwnFolderAsksNothing() {
    // The book has to be on disk first, since without a file in the folder there would be nothing
    // a question could be about.
    QVERIFY(SaveLedger(state_->ledgerPath, state_->table, state_->storedPassword, BackupPlan{}).ok);
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      // The trailing slash makes the text differ from the stored folder, so the two must be
      // matched as places and not as strings.
      findpath_->Edit1->setText(sub("data") + QStringLiteral("/"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QVERIFY(prompter_->choices.isEmpty());
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b"}));
  }

  // Past midnight the backup of a copy over the book, or of a moved book,
  // is the new day's, as at any save.
  void theBackupIsNamedAfterTheDayOfTheSave_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copy into the book's own folder") << false;
    QTest::newRow("registered move") << true;
  }
  void theBackupIsNamedAfterTheDayOfTheSave() {
    QFETCH(bool, move);
    // One day later than the state's day, which stays at 20. The backup must take its name from
    // the callbacks, asked at the time of the save, and not from the state.
    const SolarDate nextDay{1405, 3, 21};
    findpath_->setBackupDay([&] { return DateKey(nextDay); });
    commands_->setBackupDay([&] { return DateKey(nextDay); });
    const QString folder = move ? sub("new") : sub("data");
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(folder);
      (move ? findpath_->bt_sabt : findpath_->bt_save)->click();
    });
    if (move)
      commands_->N27Click();
    else
      commands_->N15Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->messages, QStringList{kSaved});
    QVERIFY(QFile::exists(DailyBackupPath(folder, DateKey(nextDay))));
    // Catches a backup still named after the day in the state.
    QVERIFY(!QFile::exists(DailyBackupPath(folder, DateKey(state_->today))));
  }

  // The message that the book moved lets a pause save it: that save goes to
  // the moved book, held and known, and asks nothing.
  void n27PauseDuringMessageSavesMovedBook() {
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    commands_->setMayWriteIn([&](const QString &f) { return saver.mayWriteIn(f); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    // Added after bookLoaded, so the book counts as unsaved when the move starts.
    AddRow(state_->table, QStringLiteral("3,000"), QStringLiteral("c"));
    QVERIFY(saver.unsaved());
    // Starts as NotSaved, so the comparison below fails if the message never appears and the save
    // inside it never runs.
    BookSaver::Outcome during = BookSaver::Outcome::NotSaved;
    // Runs while the message is up, so the state, the lock and the saver's record must already
    // point to the new folder before the user is told.
    prompter_->whileShown = [&](const QString &text) {
      if (text == kSaved) during = saver.save(BookSaver::Occasion::Pause);
    };
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(during, BookSaver::Outcome::Saved);
    QVERIFY(prompter_->choices.isEmpty());
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b", "c"}));
  }

  // A copy written over the book itself, and a move, make the day's backup;
  // one that fails is told, after the book itself was saved.
  void failedBackupIsTold_data() {
    QTest::addColumn<bool>("move");
    QTest::newRow("copy into the book's own folder") << false;
    QTest::newRow("registered move") << true;
  }
  void failedBackupIsTold() {
    QFETCH(bool, move);
    const QString folder = move ? sub("new") : sub("data");
    const QString backup = DailyBackupPath(folder, DateKey(state_->today));
    // A folder at the backup's path makes only the backup fail; the book file beside it can still
    // be written.
    QVERIFY(QDir().mkpath(backup));  // a folder where the backup goes
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    // Both commands are wired because the rows use different ones: the copy reports through the
    // window's guard, the move through the command's callbacks.
    findpath_->setCopyGuard(
        [&](const QString &f) { return saver.mayWriteCopyIn(f); },
        [&](const QString &path, const SaveResult &result) { saver.fileWritten(path, result); });
    commands_->setMayWriteIn([&](const QString &f) { return saver.mayWriteIn(f); });
    commands_->setAfterMove([&](const SaveResult &result) { saver.bookMoved(result); });
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(folder);
      (move ? findpath_->bt_sabt : findpath_->bt_save)->click();
    });
    if (move)
      commands_->N27Click();
    else
      commands_->N15Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(prompter_->messages.size(), 2);
    QVERIFY(prompter_->messages.contains(kSaved));
    // Picks out the message that names the backup, whichever of the two came first. With no match
    // value(0) gives an empty text, so the next check fails instead of reading past the list.
    const QString told = prompter_->messages.filter(QStringLiteral("m_")).value(0);
    QVERIFY2(told.contains(QDir::toNativeSeparators(backup)), qPrintable(told));
    QCOMPARE(NextStartBook(*store_), (QStringList{"a", "b"}));
    // Told once, as the saver tells its own: the next save says nothing more.
    prompter_->clear();
    // The folder still blocks the backup, so silence here means that the saver remembers the
    // failure was already told.
    QCOMPARE(saver.save(BookSaver::Occasion::Exit), BookSaver::Outcome::Saved);
    QVERIFY(prompter_->messages.isEmpty());
    QVERIFY(prompter_->choices.isEmpty());
  }

  void n20Restores() {
    // Has the same password as the open book, so the restore goes ahead without the password
    // window.
    const QString picked = WriteOtherBook(sub("stick"), 1357, {"x", "y", "z"});
    prompter_->files << picked;
    prompter_->choiceAnswers << 0;
    commands_->N20Click();
    QCOMPARE(prompter_->filesStartedAt, QStringList{sub("data")});
    // The question names both files, with what each holds.
    QCOMPARE(prompter_->choices.size(), 1);
    const QString asked = prompter_->choices[0];
    QVERIFY2(asked.startsWith(QStringLiteral("اطلاعات از مسیر تعیین شده برگردانده شود؟")),
             qPrintable(asked));
    QVERIFY(asked.contains(QDir::toNativeSeparators(picked)));
    QVERIFY(asked.contains(QDir::toNativeSeparators(state_->ledgerPath)));
    // Counts entries, not table rows: a and b make 2 although the table's row count is 3.
    QVERIFY2(asked.contains(QStringLiteral("دفتر کنونی: 2 ثبت")), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("فایل انتخاب شده: 3 ثبت")), qPrintable(asked));
    QCOMPARE(Descriptions(state_->table), (QStringList{"x", "y", "z"}));
    QCOMPARE(restores_, 1);
    QCOMPARE(prompter_->messages, QStringList());
    LedgerTable safety;
    qint32 password = 0;
    // The safety copy must hold the book as it was before the restore, a and b, so that the
    // replaced entries can be brought back.
    QCOMPARE(LoadLedger(NewestSafetyCopy(sub("data"), DateKey(state_->today)), safety, password),
             LoadStatus::Complete);
    QCOMPARE(Descriptions(safety), (QStringList{"a", "b"}));
  }

  void n20NotRestored_data() {
    QTest::addColumn<bool>("pick");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("safetyCopy");
    QTest::newRow("picker cancelled") << false << 0 << false;
    QTest::newRow("answered no") << true << 1 << false;
    QTest::newRow("not answered") << true << -1 << false;
  }
  void n20NotRestored() {
    QFETCH(bool, pick);
    QFETCH(int, answer);
    QFETCH(bool, safetyCopy);
    if (pick) prompter_->files << WriteOtherBook(sub("stick"), 0, {"x"});
    // Also queued when the picker is cancelled; there no question may come up and the answer stays
    // unused.
    prompter_->choiceAnswers << answer;
    commands_->N20Click();
    QCOMPARE(prompter_->choices.size(), pick ? 1 : 0);
    QCOMPARE(Descriptions(state_->table), (QStringList{"a", "b"}));
    QCOMPARE(restores_, 0);
    QCOMPARE(QFile::exists(NewestSafetyCopy(sub("data"), DateKey(state_->today))), safetyCopy);
  }

  // A file cut short keeps the book and its password, after the message.
  void n20DamagedKeepsBook() {
    // The password differs from the book's as well, yet no window step is queued: a file that
    // cannot be read whole is refused without asking for its password.
    const QString picked = WriteOtherBook(sub("stick"), 9999, {"x", "y"});
    QFile f(picked);
    QVERIFY(f.resize(f.size() - 3));
    prompter_->files << picked;
    prompter_->choiceAnswers << 0;
    commands_->N20Click();
    QCOMPARE(prompter_->messages, QStringList{UnreadableLedgerMessage()});
    QCOMPARE(Descriptions(state_->table), (QStringList{"a", "b"}));
    QCOMPARE(state_->storedPassword, 1357);
    QCOMPARE(restores_, 0);
    // The safety copy exists even though nothing was replaced, unlike when the user declines a
    // question.
    QVERIFY(QFile::exists(NewestSafetyCopy(sub("data"), DateKey(state_->today))));
  }

  void n20MissingFileKeepsBook() {
    // init has cleared the scratch folder, so not even the folder of this path exists.
    prompter_->files << sub("stick/none.zrv");
    prompter_->choiceAnswers << 0;
    commands_->N20Click();
    QCOMPARE(prompter_->messages, QStringList());
    QCOMPARE(Descriptions(state_->table), (QStringList{"a", "b"}));
    QVERIFY(QFile::exists(NewestSafetyCopy(sub("data"), DateKey(state_->today))));
  }

  // A copy with another password is asked for it before anything of it is
  // taken; a wrong one is refused. Then its password is in force at once:
  // the password window wants it, not the old one; and the next start asks
  // for it.
  void n20TakesOverPassword() {
    prompter_->files << WriteOtherBook(sub("stick"), 8642, {"x"});
    prompter_->choiceAnswers << 0;
    // Filled while the password window is open, to show that the table still holds the old book at
    // that moment.
    QStringList bookWhileAsked;
    bool refusedKeptOpen = false;
    {
      ModalScript ask;
      ask.when("fm_pass", [&](QWidget *w) {
        QVERIFY(pass_->Edit1->isVisible());
        // The window only asks for the copy's password here; the fields for setting a new one stay
        // hidden.
        QVERIFY(!pass_->Edit2->isVisible());
        bookWhileAsked = Descriptions(state_->table);
        Type(pass_->Edit1, QStringLiteral("1357"));  // the book's own is not the copy's
        refusedKeptOpen = w->isVisible();
        // The leading zero must not matter, because the password is kept as a number: 08642 reads
        // as 8642.
        Type(pass_->Edit1, QStringLiteral("08642"));
      });
      commands_->N20Click();
      QCOMPARE(ask.pending(), 0);
    }
    QVERIFY(refusedKeptOpen);
    QCOMPARE(bookWhileAsked, (QStringList{"a", "b"}));
    QCOMPARE(Descriptions(state_->table), QStringList{"x"});
    QCOMPARE(restores_, 1);
    QCOMPARE(state_->storedPassword, 8642);
    QCOMPARE(state_->passwordMode, 0);
    QCOMPARE(prompter_->messages, QStringList{kWrong});
    prompter_->clear();
    // Both start at the value that fails the checks below, so a step that never ran cannot pass
    // for a right result.
    bool unlockedWithOld = true, unlockedWithNew = false;
    ModalScript script;
    script.when("fm_pass", [&](QWidget *) {
      Type(pass_->Edit1, QStringLiteral("1357"));
      // Edit2 becomes usable only once the current password was accepted, which makes it the sign
      // of which password is in force.
      unlockedWithOld = pass_->Edit2->isEnabled();
      Type(pass_->Edit1, QStringLiteral("8642"));
      unlockedWithNew = pass_->Edit2->isEnabled();
      pass_->close();
    });
    commands_->N30Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(state_->passwordMode, 1);
    QVERIFY(!unlockedWithOld);
    QVERIFY(unlockedWithNew);
    QCOMPARE(prompter_->messages, QStringList{kWrong});

    // Saved and read back from disk, to show that the taken-over password reaches the file and so
    // the next start.
    QVERIFY(SaveLedger(state_->ledgerPath, state_->table, state_->storedPassword, BackupPlan{}).ok);
    qint32 password = 0;
    NextStartBook(*store_, &password);
    QCOMPARE(password, 8642);
  }

  // Closing the window instead gives the restore up: the book, its password
  // and the folder stay as they were.
  void n20WithoutTheCopysPasswordKeepsBook() {
    prompter_->files << WriteOtherBook(sub("stick"), 8642, {"x"});
    prompter_->choiceAnswers << 0;
    ModalScript ask;
    ask.when("fm_pass", [&](QWidget *w) {
      // Part of the password without Return, so nothing is submitted before the window closes.
      QTest::keyClicks(pass_->Edit1, QStringLiteral("86"));
      w->close();
    });
    commands_->N20Click();
    QCOMPARE(ask.pending(), 0);
    QVERIFY(!pass_->isVisible());
    QCOMPARE(Descriptions(state_->table), (QStringList{"a", "b"}));
    QCOMPARE(state_->storedPassword, 1357);
    QCOMPARE(restores_, 0);
    // Giving up at the password comes before the safety copy is made, so none may be left behind.
    QVERIFY(!QFile::exists(NewestSafetyCopy(sub("data"), DateKey(state_->today))));
  }

  // A copy without a password, or with the book's own, is taken at once.
  void n20AsksOnlyForAnotherPassword_data() {
    QTest::addColumn<int>("password");
    QTest::newRow("none") << 0;
    QTest::newRow("the book's own") << 1357;
  }
  void n20AsksOnlyForAnotherPassword() {
    QFETCH(int, password);
    prompter_->files << WriteOtherBook(sub("stick"), password, {"x"});
    prompter_->choiceAnswers << 0;
    // A copy without one would take the book's password away: that is asked.
    if (password == 0) prompter_->choiceAnswers << 0;
    // Reversed use of the script: the step must stay pending. Should the window open after all,
    // the step closes it, so the test fails instead of hanging.
    ModalScript notAsked;
    notAsked.when("fm_pass", [](QWidget *w) { w->close(); });
    commands_->N20Click();
    QCOMPARE(notAsked.pending(), 1);
    QCOMPARE(prompter_->choices.size(), password == 0 ? 2 : 1);
    QCOMPARE(Descriptions(state_->table), QStringList{"x"});
    // The copy's password replaces the book's, so a copy without one leaves the stored password at
    // 0.
    QCOMPARE(state_->storedPassword, password);
  }

  // Answered no (or not at all), the book and its password stay as they are.
  void n20KeepsThePasswordUnlessTheUserLetsItGo_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("do not restore") << 1;
    QTest::newRow("box closed") << -1;
  }
  void n20KeepsThePasswordUnlessTheUserLetsItGo() {
    QFETCH(int, answer);
    prompter_->files << WriteOtherBook(sub("stick"), 0, {"x"});
    // The first answer agrees to the restore and the second goes to the question about losing the
    // password, so declining there must undo the earlier consent.
    prompter_->choiceAnswers << 0 << answer;
    commands_->N20Click();
    QCOMPARE(prompter_->choices.size(), 2);
    QVERIFY2(prompter_->choices[1].contains(QStringLiteral("رمز عبور")),
             qPrintable(prompter_->choices[1]));
    QCOMPARE(Descriptions(state_->table), (QStringList{"a", "b"}));
    QCOMPARE(state_->storedPassword, 1357);
    QCOMPARE(restores_, 0);
    QVERIFY(!QFile::exists(NewestSafetyCopy(sub("data"), DateKey(state_->today))));
  }

  void n30SetsPassword() {
    // With no password in force there is no current one to ask for, so Edit1 stays hidden and
    // Edit2 can be typed into at once.
    state_->storedPassword = 0;
    state_->passwordMode = 0;
    ModalScript script;
    script.when("fm_pass", [&](QWidget *) {
      QVERIFY(!pass_->Edit1->isVisible());
      Type(pass_->Edit2, QStringLiteral("2222"));
      Type(pass_->Edit3, QStringLiteral("2222"));
    });
    commands_->N30Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(state_->storedPassword, 2222);
    // The window closes itself once the repeated password matches; the step does not close it.
    QVERIFY(!pass_->isVisible());
  }
};

// Makes the QApplication that windows and key events need. The moc file is included below because
// a Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TestAccessCommandsGui)
#include "test_access_commands_gui.moc"
