/*
 * Runs the kazhvan-tool binary as a separate process on a small book and checks its exit code, its
 * output and the files it leaves behind. Each test that imports first calls makeBook, which writes
 * a one-entry book to the same path again, then imports a bank statement of five readable entries
 * through tool(). All tests share one temporary folder, so backups and saved mappings outlive the
 * test that made them, and tests that depend on their absence remove them. Refused runs are
 * checked by comparing the book's bytes before and after.
 */
#include "calendar/solar_calendar.h"
#include "import/import_plan.h"
#include "ledger/book_guard.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#ifndef KAZHVAN_TOOL_PATH
#error "KAZHVAN_TOOL_PATH must name the kazhvan-tool binary"
#endif

namespace {

struct Run {
  // Stays -1 when the tool crashed or did not end in time.
  int exitCode = -1;
  QString out, err;
};

QString Text(const char16_t *s) {
  return QString::fromUtf16(s);
}

// A file that cannot be opened gives an empty array.
QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// kazhvan-tool import: the book's lock, its password, the listing of what
// cannot be read, the duplicate rule, and nothing written on --dry-run.
class TestToolImport : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Path of the book under test, empty until makeBook sets it.
  QString book_;

  // Runs the tool to its end, at most 30 s. Input is written at once and the channel closed, so
  // --password-stdin reads its line and then meets the end of file.
  Run tool(const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The mappings it remembers go to a folder of the test's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(30000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  static QString bank() { return QFINDTESTDATA("../import/fixtures/bank_1256.csv"); }

  // Replaces the book at the fixed path with one of two rows, row 0 and a single entry in row 1,
  // so whatever an earlier test imported is gone. The entry matches nothing in the statement, so a
  // first import adds all five. Password 0 means none.
  void makeBook(qint32 password) {
    book_ = dir_.filePath(QStringLiteral("data/doraradi.zrv"));
    QDir().mkpath(QFileInfo(book_).absolutePath());
    LedgerTable t;
    t.setRowCount(2);
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("5,000"));
    t.setCell(LedgerTable::Description, 1, Text(u"قبض برق"));
    t.setCell(LedgerTable::Heading, 1, Text(u"هزینه آب و برق و گاز"));
    t.setCell(LedgerTable::Date, 1, Text(u"آذر 1405"));
    QVERIFY(SaveLedger(book_, t, password, {}).ok);
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void dryRunListsAndWritesNothing() {
    makeBook(0);
    const QByteArray before = FileBytes(book_);
    const Run r = tool({"import", book_, bank(), "--dry-run"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Windows-1256")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("delimiter ;")));
    QVERIFY(r.out.contains(QStringLiteral("line 5: ")));
    QVERIFY(r.out.contains(QStringLiteral("line 7: ")));
    QVERIFY(r.out.contains(QStringLiteral("would add: 5")));
    QCOMPARE(FileBytes(book_), before);
  }

  void importAddsOnceThenFindsDuplicates() {
    makeBook(0);
    Run r = tool({"import", book_, bank()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("added: 5")), qPrintable(r.out + r.err));
    LedgerTable t;
    qint32 password = 0;
    QCOMPARE(LoadLedger(book_, t, password), LoadStatus::Complete);
    // The book's own two rows stay and the five imported ones follow, so the first of them is row
    // 2.
    QCOMPARE(t.rowCount(), 2 + 5);
    QCOMPARE(t.cell(LedgerTable::Amount, 2), QStringLiteral("1,250,000"));
    QCOMPARE(t.cell(LedgerTable::Date, 2), Text(u"دی 1405"));
    // The same statement again: all five are in the book already.
    r = tool({"import", book_, bank()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("duplicates: 5 (left out)")));
    QVERIFY(r.out.contains(QStringLiteral("added: 0")));
    QCOMPARE(LoadLedger(book_, t, password), LoadStatus::Complete);
    QCOMPARE(t.rowCount(), 7);
    // The flag turns the duplicate rule off, so the same five go in once more.
    r = tool({"import", book_, bank(), "--with-duplicates"});
    QVERIFY(r.out.contains(QStringLiteral("added: 5")));
  }

  // The plan beside the book gets the day's backup with the book's; a
  // damaged one is left as it was, with no backup made of it.
  void planBackedUpWithTheBook() {
    makeBook(0);
    const QString folder = QFileInfo(book_).absolutePath();
    // Imports of earlier tests may have left today's backup in this folder. With the m_ files
    // gone, the backup found below must come from this run.
    for (const QString &f : QDir(folder).entryList({QStringLiteral("m_*")}, QDir::Files))
      QFile::remove(QDir(folder).filePath(f));
    BudgetPlan plan;
    BudgetAmounts a;
    a.set(7, 900'000);
    plan.setFrom(140501, a);
    const QString planPath = BudgetPathFor(book_);
    {
      // The block closes the file, so the plan is on disk before the tool starts.
      QFile f(planPath);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(BudgetPlanText(plan));
    }
    Run r = tool({"import", book_, bank()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QString dayBook = DailyBackupPath(folder, DateKey(SolarToday()));
    QVERIFY(QFile::exists(dayBook));
    BudgetPlan backup;
    QCOMPARE(LoadBudgetPlan(BudgetPathFor(dayBook), backup), BudgetStatus::Complete);
    QVERIFY(backup == plan);
    BudgetPlan now;
    QCOMPARE(LoadBudgetPlan(planPath, now), BudgetStatus::Complete);
    QVERIFY(now == plan);

    // Both backups of the first import go, or the checks after the second one would find the old
    // files and prove nothing.
    QFile::remove(BudgetPathFor(dayBook));
    QFile::remove(dayBook);
    {
      QFile f(planPath);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("kazhvan-budget 1\nfrom 1405/01\n1 12");
    }
    const QByteArray damaged = FileBytes(planPath);
    // The first import already put the five entries in the book; without the flag this run would
    // have none to add.
    r = tool({"import", book_, bank(), "--with-duplicates"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(FileBytes(planPath), damaged);
    QVERIFY(QFile::exists(dayBook));
    QVERIFY(!QFile::exists(BudgetPathFor(dayBook)));
  }

  void mapOption() {
    makeBook(0);
    // Withdrawals only, read as the amounts: every one an expense.
    const Run r = tool({"import", book_, bank(), "--dry-run", "--map", "amount=3,expense=0"});
    QCOMPARE(r.exitCode, 0);
    // The guessed mapping finds five entries; the withdrawal column alone gives four.
    QVERIFY2(r.out.contains(QStringLiteral("would add: 4")), qPrintable(r.out));
    // colour is no field of a mapping, so this is a usage error, 64, and not a failed import.
    QCOMPARE(tool({"import", book_, bank(), "--map", "colour=1"}).exitCode, 64);
  }

  // The map the window saved for this header is the tool's too.
  void mapSavedByTheWindow() {
    makeBook(0);
    const QString config = dir_.filePath(QStringLiteral("config"));
    // This is the folder that tool() hands over as XDG_CONFIG_HOME, so the store saved here is the
    // one the tool opens.
    ImportMappingStore store(QDir(config).filePath(QStringLiteral("Durozuza/import_maps.json")));
    const ImportSheet sheet = ReadImportFile(bank());
    ImportMapping m = GuessMapping(sheet);
    m.fileUnit = AmountUnit::Toman;
    // The key is made from the sheet and its header row; the tool reads the same statement, so it
    // arrives at the same key.
    QVERIFY(store.save(MappingKey(sheet, m.headerRow), m));
    const Run r = tool({"import", book_, bank(), "--dry-run"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("unit=toman")), qPrintable(r.out));
    // One toman is ten rials: the 1,250,000 of the plain import is now read as 12,500,000.
    QVERIFY(r.out.contains(QStringLiteral("12,500,000")));
    // The config folder is shared, so a mapping left here would turn later imports of this
    // statement into toman.
    QVERIFY(QFile::remove(store.path()));
  }

  void passwordAsked() {
    makeBook(12345);
    const QByteArray before = FileBytes(book_);
    Run r = tool({"import", book_, bank(), "--password-stdin"}, "999999\n");
    // A wrong password gives 3, and the book must not have been written at all.
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(FileBytes(book_), before);
    r = tool({"import", book_, bank(), "--password-stdin"}, "12345\n");
    QCOMPARE(r.exitCode, 0);
    LedgerTable t;
    qint32 password = 0;
    QCOMPARE(LoadLedger(book_, t, password), LoadStatus::Complete);
    // LoadLedger hands back the password stored in the book: the import must save under the one it
    // was opened with.
    QCOMPARE(password, 12345);
    QCOMPARE(t.rowCount(), 7);
  }

  void refusedWhileTheProgramHoldsTheBook() {
    makeBook(0);
    const QByteArray before = FileBytes(book_);
    // The lock covers the book's folder and is held by this process until the test returns, so the
    // tool runs wholly within it.
    BookLock lock(QFileInfo(book_).absolutePath());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
    const Run r = tool({"import", book_, bank()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(FileBytes(book_), before);
  }

  void garbageRefused() {
    makeBook(0);
    const QByteArray before = FileBytes(book_);
    const QString garbage = dir_.filePath(QStringLiteral("garbage.csv"));
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
    // A fixed pattern, so a failure can be repeated. The low byte of the shifted product is kept:
    // i = 1 gives 7919 >> 3 = 989, byte 0xDD, and i = 2 gives 1979, byte 0xBB. The product passes
    // 32 bits near the end of the 10 MiB, which a 64-bit qsizetype holds.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) >> 3);
    f.write(bytes);
    // Flushes the last bytes, as f is still open when the tool reads the file.
    f.close();
    const Run r = tool({"import", book_, garbage});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(FileBytes(book_), before);
  }
};

QTEST_GUILESS_MAIN(TestToolImport)
#include "test_tool_import.moc"
