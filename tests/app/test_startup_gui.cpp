#include "app/application.h"
#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "support/app_harness.h"
#include "text/amount_text.h"
#include "ui/main/tfm_main.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "dialogs/tfm_splash.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The text expected for a row whose amount is empty; it is compared as a whole, so a change of
// wording in the program has to be made here too.
const QString kNoAmount = QString::fromUtf16(u"مبلغ وارد نشده است");

// A book written as an earlier run would have left it.
void WriteLedger(const QString &path, const QList<LedgerEntry> &entries, qint32 password = 0) {
  // Row 0 holds the headers, so entry i goes into row i + 1 and two entries need three rows.
  LedgerTable table;
  table.setRowCount(int(entries.size()) + 1);
  for (int i = 0; i < entries.size(); ++i) {
    const LedgerEntry &e = entries[i];
    table.setCell(0, i + 1, e.amount);
    table.setCell(1, i + 1, e.description);
    table.setCell(2, i + 1, e.heading);
    table.setCell(3, i + 1, e.date);
  }
  // QVERIFY returns from this helper only: a failed save is recorded as a failure, but the calling
  // test runs on.
  QVERIFY(SaveLedger(path, table, password, BackupPlan{}).ok);
}

// The amount is plain ASCII, with its thousands commas already in place, as the table holds it.
// The heading text comes from the category number, so the tests need not spell it out.
LedgerEntry Entry(const char *amount, int category, const QString &date, const QString &text = {}) {
  return {QString::fromLatin1(amount), text, NewEntryHeading(category), date};
}
}  // namespace

class TestStartupGui : public QObject {
  Q_OBJECT
  const QString tir = QString::fromUtf16(u"تیر 1403");
  // A second month beside tir, so that a test can tell whether a total counts one month or the
  // whole book.
  const QString mordad = QString::fromUtf16(u"مرداد 1403");

 private slots:
  // Test mode moves the QStandardPaths locations away from the user's real ones, so the tests that
  // ask for the own data folder do not touch a real book.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // Runs after every test and data row, also when a check has failed halfway. Otherwise a handler
  // holding a reference to a finished test's local list, or the separator '/', would reach the
  // following tests.
  void cleanup() {
    SetEndProcessHandler({});
    SetDecimalSeparator(QLatin1Char('.'));
  }

  // No data folder is registered here, so the start has to go through the folder window, and what
  // that window proposes becomes the data folder.
  void firstRunProposesTheOwnFolderAndSavesAtExit() {
    AppHarness h;
    h.start();
    AppState &s = h.app->state();
    QCOMPARE(h.splashShown, 1);
    QCOMPARE(h.findPathShown, 1);
    // Only Windows keeps the book beside the program, and never in a build
    // folder; everywhere else it goes to the user's own folder.
#if defined(Q_OS_WIN)
    const QString proposed = h.programFolder();
#else
    const QString proposed = h.ownDataFolder();
#endif
    QCOMPARE(QDir(s.dataFolder).absolutePath(), QDir(proposed).absolutePath());
    // The comparison above goes through absolutePath(), which drops a trailing separator, so the
    // separator is checked on its own.
    QVERIFY(s.dataFolder.endsWith(QDir::separator()));
    // The folder went into the settings.
    auto store = CreateIniSettingsStore(h.settingsPath());
    // Read back through a separate store on the settings path, not from the program's state, which
    // would hold the folder even if it had never been stored.
    QCOMPARE(store->readText(QStringLiteral("Software\\Durozuza"), QStringLiteral("doraradi")),
             s.dataFolder);
    // With no book on disk the table has the header row 0 and one row, row 1, for the first entry.
    QCOMPARE(s.table.rowCount(), 2);
    QCOMPARE(h.passwordShown, 0);
    QVERIFY(h.prompter.messages.isEmpty());
    QVERIFY(h.close());
    const QDir folder(proposed);
    QVERIFY(folder.exists(QStringLiteral("doraradi.zrv")));
    QVERIFY(folder.exists(QStringLiteral("m_%1.zrv").arg(DateKey(h.today))));
  }

  // A first start under the usual umask 022: the folder it makes and every
  // file of the book are the user's alone.
  void aFirstStartLeavesPrivateFiles() {
#ifndef Q_OS_UNIX
    QSKIP("POSIX modes");
#else
    const mode_t saved = ::umask(022);
    AppHarness h;
    h.start();
    const bool closed = h.close();
    ::umask(saved);
    QVERIFY(closed);
    const QDir folder(h.ownDataFolder());
    QCOMPARE(FileModeNoFollow(folder.path()), 0700);
    QCOMPARE(FileModeNoFollow(folder.filePath(QStringLiteral("doraradi.zrv"))), 0600);
    QCOMPARE(FileModeNoFollow(folder.filePath(QStringLiteral("m_%1.zrv").arg(DateKey(h.today)))),
             0600);
    QCOMPARE(FileModeNoFollow(h.settingsPath()), 0600);
#endif
  }

  void aDataFolderThatExistsIsUsedAsItIs() {
    AppHarness h;
    h.registerDataFolder();
    h.start();
    QCOMPARE(h.findPathShown, 0);
    QCOMPARE(h.app->state().dataFolder, h.dataFolder());
    // Both sides are made absolute first, so a difference in how the folder and file name were
    // joined does not count.
    QCOMPARE(QFileInfo(h.app->state().ledgerPath).absoluteFilePath(),
             QFileInfo(h.ledgerPath()).absoluteFilePath());
  }

  void theDataFolderWindowIsShownUntilTheFolderExists() {
    AppHarness h;
    // A folder is registered but was never made, so the stored setting alone must not be enough to
    // skip the window.
    h.registerDataFolder(h.root.filePath(QStringLiteral("gone")));
    int shown = 0;
    // The first showing picks a folder that does not exist, the second a real one.
    h.onFindPath = [&] {
      ++shown;
      // The handler stands in for the user's choice by writing the folder straight into the state.
      // The program has to check it after the window returns: "nowhere" is refused and brings the
      // window back, the real folder ends the loop at two showings.
      h.app->state().dataFolder =
          shown == 1 ? h.root.filePath(QStringLiteral("nowhere")) : h.dataFolder();
    };
    h.start();
    QCOMPARE(shown, 2);
    QCOMPARE(h.app->state().dataFolder, h.dataFolder());
    QCOMPARE(h.app->state().passwordMode, 0);
  }

  void anUnwritableProgramFolderIsNotProposed() {
    // A program folder that cannot take a file (here: one that is not there).
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString proposed =
        Tfm_main::ProposedDataFolder(QStringLiteral("/nonexistent/kazhvan/bin"));
    QCOMPARE(QDir(proposed).absolutePath(), QDir(own).absolutePath());
    QTemporaryDir writable;
    const QString fromWritable = Tfm_main::ProposedDataFolder(writable.path());
#if defined(Q_OS_WIN)
    QCOMPARE(QDir(fromWritable).absolutePath(), QDir(writable.path()).absolutePath());
#else
    QCOMPARE(QDir(fromWritable).absolutePath(), QDir(own).absolutePath());
#endif
  }

  // The proposed folder is made once it is taken, not when it is proposed:
  // a family that chooses another folder finds no empty one left behind.
  void theProposedFolderIsMadeOnlyWhenTaken() {
    {
      AppHarness h;
      QTemporaryDir other;
      h.onFindPath = [&] { h.app->state().dataFolder = other.path(); };
      h.start();
      QCOMPARE(h.findPathShown, 1);
      QCOMPARE(h.app->state().dataFolder, other.path());
      QVERIFY(!QFileInfo::exists(h.ownDataFolder()));
    }
    {
      AppHarness h;
      h.start();
      QCOMPARE(h.findPathShown, 1);
      QVERIFY(QFileInfo(h.ownDataFolder()).isDir());
      QCOMPARE(QDir(h.app->state().dataFolder).absolutePath(),
               QDir(h.ownDataFolder()).absolutePath());
    }
  }

  void aBuildFolderIsNeverProposed() {
    // The program as it runs from build/src/app: a clean build would take
    // the book with it.
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("build/src/app")));
    // An empty CMakeCache.txt two levels above the program folder is enough to mark it, so the
    // search has to climb from build/src/app up to build.
    QFile cache(tree.filePath(QStringLiteral("build/CMakeCache.txt")));
    QVERIFY(cache.open(QIODevice::WriteOnly));
    cache.close();
    const QString program = tree.filePath(QStringLiteral("build/src/app"));
    QVERIFY(LooksLikeBuildFolder(program));
    // This path lies beside build, not below it, so the cache file must not count for it.
    QVERIFY(!LooksLikeBuildFolder(tree.filePath(QStringLiteral("elsewhere"))));
    QVERIFY(!ProgramFolderMayHoldTheBook(program));
    QTemporaryDir own;
    // The own folder is passed in as a second argument, which keeps this check independent of the
    // standard location.
    QCOMPARE(QDir(Tfm_main::ProposedDataFolder(program, own.path())).absolutePath(),
             QDir(own.path()).absolutePath());
  }

  void entriesComeBackAtTheNextStart() {
    AppHarness h;
    h.registerDataFolder();
    h.start();
    Tfm_main &w = h.app->fm_main();
    QApplication::setActiveWindow(&w);
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // events below are sent to it.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.categoryButton(10)->click();
    // A "+" after the number adds three zeros, so "25+" becomes 25,000; the "-" used further down
    // adds two, so "3-" becomes 300.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25+"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // opens the description
    // The focus widget is asked for again with every call, because Return has moved the typing
    // from the amount to the description.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("salary"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    w.categoryButton(2)->click();
    // No Return follows this amount: closing has to take over the cell still being edited, or the
    // second entry would be lost.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3-"));
    QVERIFY(h.close());

    // The same harness starts again on the same folder, so what follows was read from the file
    // written by close().
    h.start();
    const LedgerTable &t = h.app->state().table;
    // The header row and the two entries.
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.cell(0, 1), QStringLiteral("25,000"));
    QCOMPARE(t.cell(1, 1), QStringLiteral("salary"));
    QCOMPARE(t.cell(2, 1), NewEntryHeading(10));
    // The file's code page has one Yeh only: the month comes back readable,
    // not necessarily with the selector's letter.
    QCOMPARE(PeriodKeyOf(t.cell(3, 1)), 140304);
    QCOMPARE(t.cell(3, 2), t.cell(3, 1));
    QCOMPARE(t.cell(0, 2), QStringLiteral("300"));
    QCOMPARE(t.currentRow(), 2);
    // The label numbers are not the category numbers: the entry of category 10 is totalled in
    // label 2, that of category 2 in label 4.
    QCOMPARE(h.app->fm_main().totalLabel(2)->text(), QStringLiteral("25,000"));
    QCOMPARE(h.app->fm_main().totalLabel(4)->text(), QStringLiteral("300"));
  }

  void startupWalksTheRowsAndEndsOnTheLastRow() {
    AppHarness h;
    h.registerDataFolder();
    WriteLedger(h.ledgerPath(), {Entry("1,000", 1, tir), Entry("", 2, tir), Entry("", 3, tir),
                                 Entry("2,000", 1, mordad), Entry("700", 10, mordad)});
    h.start();
    Tfm_main &w = h.app->fm_main();
    const LedgerTable &t = h.app->state().table;
    QCOMPARE(h.prompter.messages, QStringList{kNoAmount});  // once, for the first such row
    QCOMPARE(t.currentRow(), 5);
    QCOMPARE(w.sg1->currentIndex().row(), 4);
    // The totals follow the last row's month, the rent total too.
    QCOMPARE(w.totalLabel(1)->text(), QStringLiteral("2,000"));
    QCOMPARE(w.totalLabel(2)->text(), QStringLiteral("700"));
    QCOMPARE(h.app->state().passwordMode, 0);
  }

  void aPasswordIsAskedOnlyWhenSet_data() {
    QTest::addColumn<int>("password");
    QTest::addColumn<int>("asked");
    // A stored password of 0 means that the book has none.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("set") << 4321 << 1;
  }
  void aPasswordIsAskedOnlyWhenSet() {
    QFETCH(int, password);
    QFETCH(int, asked);
    AppHarness h;
    h.registerDataFolder();
    WriteLedger(h.ledgerPath(), {Entry("5", 2, tir)}, password);
    h.start();
    QCOMPARE(h.passwordShown, asked);
    // The number is read from the file in both cases; only whether the question is asked depends
    // on it.
    QCOMPARE(h.app->state().storedPassword, password);
  }

  void aFailureAfterTheLoadStillAsksThePassword_data() {
    QTest::addColumn<int>("row");  // the row holding an amount too long to read
    QTest::newRow("first row, in the totals' month") << 1;
    QTest::newRow("second row, met by the row walk") << 2;
  }
  void aFailureAfterTheLoadStillAsksThePassword() {
    // A damaged or foreign book can hold an amount that no integer holds.
    // The error box shows it, but a book with a password never opens
    // without asking for it.
    QFETCH(int, row);
    AppHarness h;
    h.registerDataFolder();
    QList<LedgerEntry> rows{Entry("5", 2, tir), Entry("6", 3, mordad)};
    // The amount has 24 digits, while the largest signed 64-bit integer has 19, so the conversion
    // fails whichever integer type is used. The data row counts from 1, the list from 0.
    rows[row - 1].amount = QStringLiteral("123,456,789,012,345,678,901,234");
    WriteLedger(h.ledgerPath(), rows, 4321);
    h.start();
    QVERIFY(!h.prompter.errors.isEmpty());
    // The error must neither skip the question nor make it come twice.
    QCOMPARE(h.passwordShown, 1);
    QCOMPARE(h.app->state().storedPassword, 4321);
  }

  // The messages of the totals and the row walk come only once the book may
  // be seen: without its password they would show its amounts.
  void withoutThePasswordNothingOfTheBookIsShown() {
    AppHarness h;
    h.registerDataFolder();
    // Row 1 would bring up an error and row 2 the message about an empty amount, so both lists
    // checked below would fill if the rows were looked at too early.
    QList<LedgerEntry> rows{Entry("5", 2, tir), Entry("", 3, tir)};
    rows[0].amount = QStringLiteral("123,456,789,012,345,678,901,234");
    WriteLedger(h.ledgerPath(), rows, 4321);
    QFile file(h.ledgerPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are taken before the start, to be compared with the file after closing.
    const QByteArray before = file.readAll();
    file.close();
    h.passwordRight = false;
    h.start();
    QCOMPARE(h.passwordShown, 1);
    QCOMPARE(h.prompter.errors, QStringList());
    QCOMPARE(h.prompter.messages, QStringList());
    QVERIFY(h.app->fm_main().bookConcealed());
    // Nothing was opened, so closing writes nothing.
    QVERIFY(h.close());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }

  void withoutRightToLeftSupportTheProgramEnds() {
    AppHarness h;
    h.registerDataFolder();
    h.languageSupported = false;
    QList<int> codes;
    // This handler returns instead of ending the process, so start() runs on and must itself keep
    // from loading anything.
    SetEndProcessHandler([&](int code) { codes << code; });
    h.start();
    QCOMPARE(codes, QList<int>{0});
    QCOMPARE(h.prompter.messages,
             QStringList{QStringLiteral("First activate farsi language in windows,then enjoy the "
                                        "program\r\rzabane farsi ra fa al namaeid va az barnameh "
                                        "estefadeh konid")});
    // The language check comes before the splash.
    QCOMPARE(h.splashShown, 0);
    // Nothing was loaded, so nothing is saved.
    QVERIFY(h.app->state().ledgerPath.isEmpty());
    QVERIFY(h.close());
    QVERIFY(!QFile::exists(h.ledgerPath()));
  }

  void aFailedSaveLetsTheUserChoose_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("closes");
    QTest::newRow("stay") << 0 << false;
    // Closing the box without an answer counts as staying, so no entry is lost by it.
    QTest::newRow("box closed") << -1 << false;
    QTest::newRow("leave without saving") << 1 << true;
  }
  void aFailedSaveLetsTheUserChoose() {
    QFETCH(int, choice);
    QFETCH(bool, closes);
    AppHarness h;
    h.registerDataFolder();
    h.start();
    h.app->fm_main().categoryButton(2)->click();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    // The book's folder went away while the program ran.
    const QString lost = h.root.filePath(QStringLiteral("lost/doraradi.zrv"));
    // The folder "lost" does not exist, so the save at exit has nowhere to write.
    h.app->state().ledgerPath = lost;
    // The answer has to be queued before close(), which asks the question while it runs.
    h.prompter.choiceAnswers.enqueue(choice);
    QCOMPARE(h.close(), closes);
    QCOMPARE(h.prompter.choices.size(), 1);
    QVERIFY2(h.prompter.choices[0].contains(QStringLiteral("doraradi.zrv")),
             qPrintable(h.prompter.choices[0]));
    if (!closes) {
      QVERIFY(h.app->fm_main().isVisible());
      // The refused exit must leave the typed amount in the table.
      QCOMPARE(h.app->state().table.cell(0, 1), QStringLiteral("9"));
      // Once the folder is back, leaving saves.
      QDir().mkpath(QFileInfo(lost).path());
      // No answer is queued for this second close: with the folder there, the save goes through
      // without a question.
      QVERIFY(h.close());
      QVERIFY(QFile::exists(lost));
    }
  }

  void aConversionErrorAtExitKeepsTheWindowOpen() {
    AppHarness h;
    h.registerDataFolder();
    h.start();
    // An amount that does not read: a lone "-".
    h.app->state().table.setCell(0, 1, QStringLiteral("-"));
    QVERIFY(!h.close());
    QCOMPARE(h.prompter.errors.size(), 1);
    QVERIFY(!QFile::exists(h.ledgerPath()));
    h.app->state().table.setCell(0, 1, QStringLiteral("1.5"));
    QVERIFY(h.close());
    QVERIFY(QFile::exists(h.ledgerPath()));
  }

  void aDamagedLedgerIsKeptAside() {
    AppHarness h;
    h.registerDataFolder();
    WriteLedger(h.ledgerPath(), {Entry("1,000", 1, tir, QStringLiteral("rent")),
                                 Entry("2,000", 2, tir, QStringLiteral("bread")),
                                 Entry("3,000", 3, tir, QStringLiteral("shoes"))});
    QFile file(h.ledgerPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Seven bytes fewer leave the cells shorter than the file itself says they are.
    QVERIFY(file.resize(file.size() - 7));
    file.seek(0);
    const QByteArray damaged = file.readAll();
    file.close();

    h.start();
    // First comes the notice that the book cannot be read, then one that names the copy.
    QCOMPARE(h.prompter.messages.size(), 2);
    QCOMPARE(h.prompter.messages[0], UnreadableLedgerMessage());
    const QStringList kept =
        QDir(h.dataFolder()).entryList({QStringLiteral("doraradi-damaged-*.zrv")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(h.prompter.messages[1].contains(kept[0]));
    // Eight digits for the date and six for the time, as in 20240702-101112.
    QVERIFY(QRegularExpression(QStringLiteral("^doraradi-damaged-\\d{8}-\\d{6}\\.zrv$"))
                .match(kept[0])
                .hasMatch());
    // Leaving writes the book anew; the damaged bytes stay in the copy.
    QVERIFY(h.close());
    QFile copy(QDir(h.dataFolder()).filePath(kept[0]));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
  }

  // A link planted in the book's place in a shared folder: its target is not
  // read as the book, not copied aside as damage, and not written at exit.
  void aLinkAsTheBookIsRefused() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links");
#else
    AppHarness h;
    h.registerDataFolder();
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("someones.zrv"));
    WriteLedger(victim, {Entry("9,000", 1, tir, QStringLiteral("theirs"))});
    QFile original(victim);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    QVERIFY(QFile::link(victim, h.ledgerPath()));

    h.start();
    QCOMPARE(h.prompter.messages, QStringList{LinkedBookMessage(h.ledgerPath())});
    QVERIFY(!h.app->state().table.cell(1, 1).contains(QStringLiteral("theirs")));
    QVERIFY(QDir(h.dataFolder()).entryList({QStringLiteral("doraradi-damaged-*")}).isEmpty());
    h.prompter.choiceAnswers << 1 << 1 << 1;  // leave without saving, when asked
    h.close();
    QVERIFY(QFileInfo(h.ledgerPath()).isSymLink());
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);
#endif
  }

  // The copy of a damaged book never goes through a link planted at its name.
  void keepingTheDamagedFileDoesNotFollowALink() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links");
#else
    QTemporaryDir dir, elsewhere;
    const QString ledger = dir.filePath(QStringLiteral("doraradi.zrv"));
    QFile f(ledger);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("theirs");
    v.close();
    const QDateTime now(QDate(2024, 7, 2), QTime(10, 11, 12));
    const QString planted = dir.filePath(QStringLiteral("doraradi-damaged-20240702-101112.zrv"));
    QVERIFY(QFile::link(victim, planted));
    const QString kept = Tfm_main::KeepDamagedLedger(ledger, now);
    QVERIFY(!kept.isEmpty() && kept != planted);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("theirs"));
    QFile copy(kept);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("abc"));
    QCOMPARE(FileModeNoFollow(kept), 0600);
#endif
  }

  void keepingTheDamagedFileNeverOverwritesAnEarlierCopy() {
    QTemporaryDir dir;
    const QString ledger = dir.filePath(QStringLiteral("doraradi.zrv"));
    QFile f(ledger);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // Both calls get the same second, so they would arrive at the same file name.
    const QDateTime now(QDate(2024, 7, 2), QTime(10, 11, 12));
    const QString first = Tfm_main::KeepDamagedLedger(ledger, now);
    const QString second = Tfm_main::KeepDamagedLedger(ledger, now);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("doraradi-damaged-20240702-101112.zrv"));
    // Checked before the comparison, since an empty name would also differ from the first one.
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);
    QVERIFY(QFile::exists(first) && QFile::exists(second));
  }

  void oneRunningCopyOnly() {
    QTemporaryDir dir;
    auto first = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), dir.path());
    QVERIFY(first->acquire());
    auto second = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), dir.path());
    QVERIFY(!second->acquire());
    first.reset();  // the first copy ended
    // The same guard object that was refused can try again once the first has been destroyed.
    QVERIFY(second->acquire());
  }

  void aCrashedCopyDoesNotBlockTheNext() {
    QTemporaryDir dir;
    // What a copy that died leaves behind: its lock, naming a process that
    // no longer runs, on this machine.
    QFile lock(dir.filePath(QStringLiteral("dizoveza.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // 0x7ffffff0 is 2,147,483,632, above the highest process id Linux gives out (4,194,304), so no
    // running process has it. The host name has to be this machine's, because only here can one
    // tell that the process is gone.
    lock.write(QByteArray::number(0x7ffffff0) + "\nkazhvan\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"), dir.path());
    QVERIFY(guard->acquire());
  }

  void realSplashAnsweredByAKey() {
    AppHarness h;
    h.registerDataFolder();
    h.realStartupWindows = true;
    bool closedSplash = false;
    // Set up before start(), which does not return while the splash is open. The lambda only notes
    // whether the modal was the splash; the check waits until start() is back, since a QVERIFY in
    // the lambda would leave just the lambda.
    AppHarness::answerNextModal([&](QWidget *modal) {
      closedSplash = modal == static_cast<QWidget *>(&h.app->fm_splash());
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    h.start();
    QVERIFY(closedSplash);
    QVERIFY(h.app->fm_main().started());
    QVERIFY(h.close());
  }
};

// QTEST_MAIN creates the QApplication that the windows need.
QTEST_MAIN(TestStartupGui)
#include "test_startup_gui.moc"
