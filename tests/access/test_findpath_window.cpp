/*
 * Drives Tfm_findpath through its three passwordMode values by filling Edit1, clicking a button
 * and then checking the window, the shared state, the settings store, the recorded prompts and the
 * files on disk. The window, the state, the store and the prompter are tied together by reference,
 * so a test prepares them first, shows the window next and clicks last. Everything happens under
 * one temporary folder that is rebuilt before each test row, so rows don't depend on one another.
 */
#include "access/tfm_findpath.h"
#include "app/app_state.h"
#include "app/settings_store.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "support/queued_prompter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace {
const QString kNoFolder = QStringLiteral("فولدر انتخاب شده وجود ندارد");
const QString kSaved = QStringLiteral("اطلاعات در مسیر تعیین شده ثبت شد");
}  // namespace

// A slot whose name ends in _data supplies the rows for the slot without that ending. Qt Test runs
// init() before every row, not just once per slot.
class TestFindpathWindow : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  AppState state_;
  QueuedPrompter prompter_;
  // Replaced by each init(). The windows are locals of the test slots, so none outlives the store
  // it was given.
  std::unique_ptr<SettingsStore> store_;

  QString sub(const QString &name) const { return QDir(dir_.path()).filePath(name); }
  // Reads through the same store the window writes to. An empty result means that no folder is
  // set.
  QString storedFolder() const { return ReadDataFolder(*store_, false); }

 private slots:
  // Points QStandardPaths at test locations, so a run does not touch the user's own settings and
  // data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    // Removes the temporary folder itself as well as its contents; the mkpath calls on the next
    // line bring it back. The ini goes with it, which is why button2() can expect an unset folder.
    QDir(dir_.path()).removeRecursively();
    for (const char *f : {"data", "other", "copies"}) QDir().mkpath(sub(QString::fromLatin1(f)));
    store_ = CreateIniSettingsStore(sub("settings.ini"));
    // A fresh prompter drops recorded messages and errors, and also any queued folder an earlier
    // row left unused.
    prompter_ = QueuedPrompter();
    // A fixed day makes the name of the daily backup predictable for the save tests.
    state_.today = SolarDate{1405, 3, 1};
    state_.dataFolder = sub("data");
    // Derived from dataFolder, so it has to be set after it; a test that saves into the data
    // folder expects the book at exactly this path.
    state_.ledgerPath = LedgerFileIn(state_.dataFolder);
    // Not zero, so saveCopy() can tell a password read from the file from its own initial 0.
    state_.storedPassword = 2468;
    state_.table = LedgerTable();
    state_.table.setCell(LedgerTable::Amount, 1, QStringLiteral("12,000"));
    state_.table.setCell(LedgerTable::Description, 1, QStringLiteral("نان"));
  }

  void modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("sabt");
    QTest::addColumn<bool>("save");
    QTest::newRow("start-up") << 0
                              << QStringLiteral(
                                     "لطفا مسیر نگهداری اطلاعات را مشخض نمایید اگر مسیر پیشنهادی "
                                     "را قبول دارید فقط کلید ثبت را فشار دهید ")
                              << true << false;
    QTest::newRow("move") << 1 << QStringLiteral("بعد از تعیین مسیر کلید ثبت مسیر را بزنید") << true
                          << false;
    QTest::newRow("copy") << 2 << QStringLiteral("بعد از تعیین مسیر کلید ثبت اطلاعات را بزنید")
                          << false << true;
  }
  void modes() {
    QFETCH(int, mode);
    QFETCH(QString, hint);
    QFETCH(bool, sabt);
    QFETCH(bool, save);
    Tfm_findpath w(state_, *store_, prompter_);
    // A mode seen before must not stay: show another first.
    state_.passwordMode = (mode + 1) % 3;
    w.show();
    w.hide();
    state_.passwordMode = mode;
    w.show();
    QCOMPARE(w.label11->text(), hint);
    QCOMPARE(w.Edit1->text(), state_.dataFolder);
    QCOMPARE(w.bt_sabt->isVisible(), sabt);
    QCOMPARE(w.bt_save->isVisible(), save);
    QVERIFY(w.Button2->isVisible());
    QCOMPARE(w.windowTitle(), QStringLiteral("تعیین مسیر نگهداری اطلاعات "));
    QCOMPARE(w.size(), QSize(766, 170));
    QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(w.Edit1->layoutDirection(), Qt::LeftToRight);
  }

  // The picker starts at the data folder; the pick changes the data folder
  // in modes 0 and 1 only.
  void button2_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("folderChanges");
    QTest::newRow("start-up, picked") << 0 << true << true;
    QTest::newRow("move, picked") << 1 << true << true;
    QTest::newRow("copy, picked") << 2 << true << false;
    QTest::newRow("move, cancelled") << 1 << false << false;
  }
  void button2() {
    QFETCH(int, mode);
    QFETCH(bool, pick);
    QFETCH(bool, folderChanges);
    state_.passwordMode = mode;
    const QString before = state_.dataFolder;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    // Differs from the data folder, so the test can tell whether the picker starts from the state
    // or from the edit.
    w.Edit1->setText(QStringLiteral("typed by hand"));
    // With nothing queued the prompter plays a cancelled picker, and the typed text must survive.
    if (pick) prompter_.folders << sub("other");
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(prompter_.foldersStartedAt, QStringList{before});
    QCOMPARE(w.Edit1->text(), pick ? sub("other") : QStringLiteral("typed by hand"));
    // In the row "copy, picked" Edit1 becomes "other" while dataFolder stays "data": the pick is
    // only a target for the copy.
    QCOMPARE(state_.dataFolder, folderChanges ? sub("other") : before);
    QVERIFY(w.isVisible());
    QVERIFY(storedFolder().isEmpty());  // only bt_sabt writes the setting
  }

  // registry.ini cannot be written (a full disk): the user is told, with the
  // reason, and the old setting stays whole.
  void sabtOnAFullDisk() {
    const QString previous = sub("data");
    // Must come before the fault is set, since this write has to succeed to leave an old setting
    // to compare with.
    QVERIFY(WriteDataFolder(*store_, previous));
    state_.passwordMode = 1;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    w.Edit1->setText(sub("other"));
    SetWriteFaultForTesting({WriteFault::Stage::Write, ENOSPC, 4, 1});
    QTest::mouseClick(w.bt_sabt, Qt::LeftButton);
    // Cleared before the checks: a failing QCOMPARE returns from the slot at once and would leave
    // the fault active for later tests.
    SetWriteFaultForTesting({});
    QCOMPARE(storedFolder(), previous);
    // The size is checked first because the lines below index messages[0].
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY2(prompter_.messages[0].contains(QStringLiteral("ثبت نشد")),
             qPrintable(prompter_.messages[0]));
    QVERIFY(prompter_.messages[0].contains(QStringLiteral("جای خالی روی دیسک نمانده است")));
    // For this run the folder holds.
    QCOMPARE(state_.dataFolder, sub("other"));
    // The window closes even though the setting could not be stored.
    QVERIFY(!w.isVisible());
  }

  void sabt_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");  // relative to the temporary folder
    QTest::addColumn<bool>("takes");
    QTest::newRow("start-up, existing") << 0 << "other" << true;
    QTest::newRow("move, existing") << 1 << "other" << true;
    QTest::newRow("move, missing") << 1 << "nowhere" << false;
    // This path exists but is not a folder, so a bare existence check would wrongly accept it.
    QTest::newRow("move, a file") << 1 << "settings.ini" << false;
    QTest::newRow("move, empty") << 1 << "" << false;
  }
  void sabt() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(bool, takes);
    // The ini exists, with a folder of its own (absolute: a relative one
    // reads as unset).
    const QString untouched = QDir::rootPath() + QStringLiteral("x");
    store_->writeText(kDataFolderWriteKey, kDataFolderValue, untouched);
    state_.passwordMode = mode;
    const QString before = state_.dataFolder;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    // sub("") would give the temporary folder itself, which exists and would be accepted, so the
    // empty row needs a truly empty string.
    const QString path = typed.isEmpty() ? QString() : sub(typed);
    w.Edit1->setText(path);
    QTest::mouseClick(w.bt_sabt, Qt::LeftButton);
    QCOMPARE(w.registered(), takes);
    QCOMPARE(w.isVisible(), !takes);
    QCOMPARE(state_.dataFolder, takes ? path : before);
    QCOMPARE(storedFolder(), takes ? path : untouched);
    // Holds for refused rows as well: the window just stays open, without a message.
    QCOMPARE(prompter_.messages, QStringList());
    // The next showing starts unregistered.
    if (takes) {
      w.show();
      QVERIFY(!w.registered());
    }
  }

  void saveCopy() {
    state_.passwordMode = 2;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    w.Edit1->setText(sub("copies"));
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    QCOMPARE(prompter_.messages, QStringList{kSaved});
    QVERIFY(!w.isVisible());
    QCOMPARE(state_.dataFolder, sub("data"));
    LedgerTable copy;
    qint32 password = 0;
    QCOMPARE(LoadLedger(LedgerFileIn(sub("copies")), copy, password), LoadStatus::Complete);
    QCOMPARE(copy.cell(LedgerTable::Amount, 1), QStringLiteral("12,000"));
    QCOMPARE(password, 2468);
    // A copy elsewhere is not the book: no daily backup.
    QVERIFY(!QFile::exists(DailyBackupPath(sub("copies"), DateKey(state_.today))));
    QVERIFY(!QFile::exists(DailyBackupPath(sub("data"), DateKey(state_.today))));
  }

  // Saving into the data folder itself writes the book, and makes the day's backup.
  void saveIntoDataFolderIsTheBook() {
    state_.passwordMode = 2;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    // Edit1 is left alone, because showing the window has already filled it with the data folder.
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    QCOMPARE(prompter_.messages, QStringList{kSaved});
    QVERIFY(QFile::exists(state_.ledgerPath));
    QVERIFY(QFile::exists(DailyBackupPath(sub("data"), DateKey(state_.today))));
  }

  void saveRefused_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("blocker");  // a folder in the way of the file
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");  // empty: the failure's own text
    QTest::addColumn<int>("errors");
    QTest::newRow("missing folder") << "nowhere"
                                    << ""
                                    << "12,000" << kNoFolder << 0;
    QTest::newRow("empty path") << ""
                                << ""
                                << "12,000" << kNoFolder << 0;
    QTest::newRow("file cannot be written") << "copies"
                                            << "copies/doraradi.zrv"
                                            << "12,000" << QString() << 0;
    QTest::newRow("last amount unreadable") << "copies"
                                            << ""
                                            << "-" << QString() << 1;
  }
  void saveRefused() {
    QFETCH(QString, folder);
    QFETCH(QString, blocker);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(int, errors);
    // Creates a folder with the ledger file's own name, so the save finds its target path taken.
    if (!blocker.isEmpty()) QDir().mkpath(sub(blocker));
    state_.table.setCell(LedgerTable::Amount, 1, amount);
    state_.passwordMode = 2;
    Tfm_findpath w(state_, *store_, prompter_);
    w.show();
    w.Edit1->setText(folder.isEmpty() ? QString() : sub(folder));
    QTest::mouseClick(w.bt_save, Qt::LeftButton);
    QVERIFY(w.isVisible());
    // An unreadable amount is reported through errors, while a bad folder or a failed write
    // arrives in messages.
    QCOMPARE(prompter_.errors.size(), errors);
    QVERIFY(!prompter_.messages.contains(kSaved));
    if (!message.isEmpty()) QCOMPARE(prompter_.messages, QStringList{message});
    // Only the row "file cannot be written" gets here; its text is not fixed, so the test asks for
    // one message that names the file.
    if (errors == 0 && message.isEmpty()) {
      QCOMPARE(prompter_.messages.size(), 1);
      QVERIFY(prompter_.messages.first().contains(QStringLiteral("doraradi.zrv")));
    }
    // Limited to the amount row because QFile::exists is also true for a folder, and the blocker
    // row has one at this path.
    if (errors) QVERIFY(!QFile::exists(LedgerFileIn(sub("copies"))));
  }
};

// Supplies a main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFindpathWindow)
#include "test_findpath_window.moc"
