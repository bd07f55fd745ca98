// The monthly plan: its revisions, its text file beside the book, the save
// with the book and the daily backup, damaged and missing files.
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_history.h"
#include "ledger/ledger_table.h"
#include "text/amount_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each category gets its own amount, so a mix-up of categories shows: Amounts(1000) gives 2,000
// for category 2 and 10,000 for category 10.
BudgetAmounts Amounts(qint64 base) {
  BudgetAmounts a;
  for (int c = 1; c <= 10; ++c) a.set(c, base * c);
  return a;
}

// A file that cannot be opened reads as empty, so a missing file fails a comparison with any text
// that is not empty.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Only row 1 is filled. Tests that need more rows enlarge the table themselves.
LedgerTable SmallBook() {
  LedgerTable t;
  t.setRowCount(2);
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("25,000"));
  t.setCell(LedgerTable::Heading, 1, QStringLiteral("هزینه مواد غذایی"));
  t.setCell(LedgerTable::Date, 1, QStringLiteral("تیر 1406"));
  return t;
}

}  // namespace

// Tests that touch files each make their own temporary folder, so they share nothing but the
// decimal separator and can run in any order.
class TestBudgetPlan : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this once before the first test, so amounts are read and written with the same
  // separator in all of them.
  void initTestCase() { SetDecimalSeparator(QLatin1Char('.')); }
  void changeFromAMonthKeepsEarlierMonths();
  void changeFromAMonthDropsLaterRevisions();
  void textReadsBack();
  // QtTest runs the slot ending in _data first, then the test of the same name once for each row.
  void damagedTexts_data();
  void damagedTexts();
  void mutatedTextsNeverHalfRead();
  void missingFileIsEmptyPlan();
  void savedWithTheBookAndItsBackup();
  void damagedBackupOfTheDayIsSetAside();
  void failedPlanWriteLeavesOldFile();
  void planBackupsGoWithTheBooks();
  void damagedPlanAtStartIsKeptAside();
  void damagedPlanThatCannotBeKeptIsHeld();
  void noPlanLeavesThePlanFileAlone();
  void levels_data();
  void levels();
  void tipText();
  void outsideStepUndoesAndRedoes();
};

// Months are written as year times 100 plus month, so 140512 is followed by 140601. A revision
// holds from its start until the next one begins.
void TestBudgetPlan::changeFromAMonthKeepsEarlierMonths() {
  BudgetPlan plan;
  plan.setFrom(140301, Amounts(1000));
  plan.setFrom(140601, Amounts(2000));
  // No revision has started yet in this month, and the answer is a null pointer, not a plan of
  // zeros.
  QVERIFY(plan.planFor(140212) == nullptr);
  QCOMPARE(plan.planFor(140301)->of(2), 2000);
  QCOMPARE(plan.planFor(140512)->of(2), 2000);  // Esfand 1405: the old plan
  QCOMPARE(plan.planFor(140601)->of(2), 4000);  // Farvardin 1406 on: the new one
  // The last revision has no end: years later, category 10 still gets 2000 * 10.
  QCOMPARE(plan.planFor(141010)->of(10), 20000);
  // The start returned is that of the revision in force, not the month asked for.
  QCOMPARE(plan.revisionStart(140512), 140301);
  QCOMPARE(plan.revisionStart(140602), 140601);
}

void TestBudgetPlan::changeFromAMonthDropsLaterRevisions() {
  BudgetPlan plan;
  plan.setFrom(140301, Amounts(1000));
  plan.setFrom(140701, Amounts(3000));
  // "From Farvardin 1406 onward": the revision of 1407 is part of "onward".
  plan.setFrom(140601, Amounts(2000));
  // The revisions left start at 140301 and 140601. The one at 140701 is gone, so 140801 now gives
  // 2,000 where it would have given 3,000.
  QCOMPARE(int(plan.revisions().size()), 2);
  QCOMPARE(plan.planFor(140801)->of(1), 2000);
  // The same amounts as before add no revision; all zero from the start is no plan.
  plan.setFrom(140901, Amounts(2000));
  QCOMPARE(int(plan.revisions().size()), 2);
  // This start lies before both revisions, so it drops them, and zeros with nothing before them
  // are not stored either.
  plan.setFrom(140101, BudgetAmounts{});
  QVERIFY(plan.empty());
}

void TestBudgetPlan::textReadsBack() {
  BudgetPlan plan;
  plan.setFrom(140301, Amounts(1250000));
  plan.setFrom(140601, Amounts(7));
  const QByteArray text = BudgetPlanText(plan);
  // The version line comes first, then a "from" line for each revision with its numbered rows
  // below it.
  QVERIFY(text.startsWith("kazhvan-budget 1\nfrom 1403/01\n1 1,250,000 "));
  // The closing word is what lets a reader tell a finished file from one cut off after a full row.
  QVERIFY(text.endsWith("\nend\n"));
  // Readable: the names of the categories, in UTF-8.
  QVERIFY(QString::fromUtf8(text).contains(QStringLiteral("هزینه مواد غذایی")));
  BudgetPlan read;
  QCOMPARE(ParseBudgetPlan(text, read), BudgetStatus::Complete);
  QVERIFY(read == plan);
  // The empty plan is a file too.
  BudgetPlan empty;
  QCOMPARE(ParseBudgetPlan(BudgetPlanText(BudgetPlan{}), empty), BudgetStatus::Complete);
  QVERIFY(empty.empty());
  // Windows line ends and a byte order mark, from a hand-mended file.
  QByteArray mended = "\xEF\xBB\xBF" + text;
  // The line ends are replaced after the mark is put in front, so the text has both changes at
  // once.
  mended.replace("\n", "\r\n");
  QCOMPARE(ParseBudgetPlan(mended, read), BudgetStatus::Complete);
  QVERIFY(read == plan);
}

// Each row but the empty and binary ones spoils one thing in a valid text, so the reader has to
// catch that very fault.
void TestBudgetPlan::damagedTexts_data() {
  QTest::addColumn<QByteArray>("text");
  BudgetPlan plan;
  plan.setFrom(140301, Amounts(1000));
  const QByteArray whole = BudgetPlanText(plan);
  QTest::newRow("empty file") << QByteArray();
  // Five bytes are exactly the last line break plus "end" and its own line break, so all ten rows
  // are still there.
  QTest::newRow("cut short") << whole.left(whole.size() - 5);
  // Keeps the line break, the 5 and the blank, which leaves a category number without an amount.
  QTest::newRow("cut in a row") << whole.left(whole.indexOf("\n5 ") + 3);
  // replace() works in place, so it is given a copy and the whole text stays usable for the next
  // rows.
  QTest::newRow("other version") << QByteArray(whole).replace("kazhvan-budget 1",
                                                              "kazhvan-budget 2");
  QTest::newRow("letters in an amount") << QByteArray(whole).replace("1 1,000", "1 1,0x0");
  QTest::newRow("negative amount") << QByteArray(whole).replace("1 1,000", "1 -1,000");
  // Twenty nines are more than a qint64 holds; its largest value has 19 digits.
  QTest::newRow("huge amount") << QByteArray(whole).replace("1 1,000", "1 99999999999999999999");
  // The line break in the pattern ties the match to the start of a row. Category 1 now stands
  // twice and category 2 is missing.
  QTest::newRow("category twice") << QByteArray(whole).replace("\n2 2,000", "\n1 2,000");
  QTest::newRow("category 11") << QByteArray(whole).replace("\n2 2,000", "\n11 2,000");
  QTest::newRow("month 13") << QByteArray(whole).replace("from 1403/01", "from 1403/13");
  QTest::newRow("months out of order")
      << QByteArray(whole).replace("end\n", BudgetPlanText(plan).mid(17).replace("1403", "1402"));
  QTest::newRow("after the end") << whole + "from 1404/01\n";
  // The length is given because the bytes contain zeros; without it the array would end after the
  // first byte.
  QTest::newRow("binary") << QByteArray("\x04\x00\x00\x00\x02\x00\x00\x00", 8);
}

void TestBudgetPlan::damagedTexts() {
  QFETCH(QByteArray, text);
  BudgetPlan plan;
  // The plan starts out filled, so a reader that cleared it or stored a few rows before failing
  // would be caught.
  plan.setFrom(139001, Amounts(5));
  const BudgetPlan before = plan;
  QString why;
  QCOMPARE(ParseBudgetPlan(text, plan, &why), BudgetStatus::Damaged);
  QVERIFY(!why.isEmpty());
  QVERIFY(plan == before);  // nothing taken from a damaged file
}

// A file mended by hand, or broken: whatever its bytes, it reads whole and
// writes back the same plan, or it is damaged and nothing is taken.
void TestBudgetPlan::mutatedTextsNeverHalfRead() {
  BudgetPlan plan;
  plan.setFrom(140301, Amounts(1000));
  plan.setFrom(140601, Amounts(2500));
  const QByteArray whole = BudgetPlanText(plan);
  // A fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  QRandomGenerator random(19);
  int complete = 0;
  for (int n = 0; n < 3000; ++n) {
    QByteArray text = whole;
    // The upper bound is left out, so each text gets one to three changes.
    for (int k = int(random.bounded(1, 4)); k > 0; --k) {
      const int at = int(random.bounded(text.size()));
      switch (random.bounded(3)) {
        case 0:
          // A replaced byte may take any value, also one that is not valid UTF-8; an inserted one
          // below is printable ASCII.
          text[at] = char(random.bounded(256));
          break;
        case 1:
          text.remove(at, 1);
          break;
        default:
          text.insert(at, char(random.bounded(32, 127)));
          break;
      }
    }
    BudgetPlan read;
    read.setFrom(139001, Amounts(3));
    const BudgetPlan before = read;
    if (ParseBudgetPlan(text, read) == BudgetStatus::Complete) {
      ++complete;
      BudgetPlan again;
      // The plan is compared with its own second reading, not with the original: a changed digit
      // may give another valid amount.
      QCOMPARE(ParseBudgetPlan(BudgetPlanText(read), again), BudgetStatus::Complete);
      QVERIFY(again == read);
    } else {
      QVERIFY(read == before);
    }
  }
  QVERIFY(complete > 0);  // names and blanks can change and the plan still reads
}

void TestBudgetPlan::missingFileIsEmptyPlan() {
  QTemporaryDir dir;
  BudgetPlan plan;
  // Set to true beforehand, so the check below proves that the load cleared it.
  bool held = true;
  const QString book = LedgerFileIn(dir.path());
  QVERIFY(LoadPlanBesideBook(book, plan, held, QDateTime::currentDateTime()).isEmpty());
  QVERIFY(plan.empty());
  QVERIFY(!held);
  // The plan's path is the book's with another ending, and the same rule gives the path of its
  // daily backup.
  QCOMPARE(BudgetPathFor(book), QDir(dir.path()).filePath(QStringLiteral("doraradi.budget")));
  QCOMPARE(BudgetPathFor(DailyBackupPath(dir.path(), 14060105)),
           QDir(dir.path()).filePath(QStringLiteral("m_14060105.budget")));
}

void TestBudgetPlan::savedWithTheBookAndItsBackup() {
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  BudgetPlan plan;
  plan.setFrom(140601, Amounts(1000));
  LedgerTable t = SmallBook();
  // The day is year, month and day in one number, and it becomes part of the backup's name.
  const BackupPlan backup{book, dir.path(), 14060105};
  SaveResult r = SaveBookAndPlan(book, t, 0, &plan, backup);
  QVERIFY2(r.ok, qPrintable(r.error));
  QVERIFY(r.backupError.isEmpty());
  const QString planFile = BudgetPathFor(book);
  const QString planBackup = BudgetPathFor(DailyBackupPath(dir.path(), 14060105));
  QCOMPARE(ReadFile(planFile), BudgetPlanText(plan));
  QCOMPARE(ReadFile(planBackup), BudgetPlanText(plan));
  // The same mode as the book: written by the same routine.
  QCOMPARE(QFileInfo(planFile).permissions(), QFileInfo(book).permissions());
  QCOMPARE(QFileInfo(planBackup).permissions(),
           QFileInfo(DailyBackupPath(dir.path(), 14060105)).permissions());
  // A later save of the day changes the plan, not its backup of the day.
  BudgetPlan changed = plan;
  changed.setFrom(140701, Amounts(9));
  // The backup of the day exists and is whole by now, so it keeps the first plan of the day, while
  // the plan file follows the change.
  r = SaveBookAndPlan(book, t, 0, &changed, backup);
  QVERIFY(r.ok);
  QCOMPARE(ReadFile(planFile), BudgetPlanText(changed));
  QCOMPARE(ReadFile(planBackup), BudgetPlanText(plan));
  // A copy elsewhere carries its plan beside it, and makes no backup.
  QTemporaryDir other;
  const QString copy = LedgerFileIn(other.path());
  // The backup plan still names the first book as its source, not this copy, so the save leaves
  // only two files in the folder.
  QVERIFY(SaveBookAndPlan(copy, t, 0, &changed, backup).ok);
  QCOMPARE(ReadFile(BudgetPathFor(copy)), BudgetPlanText(changed));
  QCOMPARE(QDir(other.path()).entryList(QDir::Files).size(), 2);
}

void TestBudgetPlan::damagedBackupOfTheDayIsSetAside() {
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  const QString planBackup = BudgetPathFor(DailyBackupPath(dir.path(), 14060105));
  // A backup cut in the middle of its first "from" line already stands under the day's name.
  WriteFile(planBackup, "kazhvan-budget 1\nfrom 14");
  BudgetPlan plan;
  plan.setFrom(140601, Amounts(1000));
  const SaveResult r = SaveBudgetPlan(book, plan, BackupPlan{book, dir.path(), 14060105});
  QVERIFY(r.ok);
  QVERIFY(r.backupMade);
  QVERIFY(!r.backupSetAside.isEmpty());
  // The damaged bytes are moved aside unchanged, and a whole backup then takes over the day's
  // name.
  QCOMPARE(ReadFile(r.backupSetAside), QByteArray("kazhvan-budget 1\nfrom 14"));
  QVERIFY(r.backupSetAside.endsWith(QStringLiteral(".budget")));
  QCOMPARE(ReadFile(planBackup), BudgetPlanText(plan));
}

// The book's old backups are thinned; a plan's backup goes with its day's.
void TestBudgetPlan::planBackupsGoWithTheBooks() {
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  // Only the second day has a book backup beside its plan. The content plays no part, so one
  // letter will do.
  for (const char *name : {"m_13990101.budget", "m_13990102.budget", "m_13990102.zrv"})
    WriteFile(QDir(dir.path()).filePath(QString::fromLatin1(name)), "x");
  BudgetPlan plan;
  plan.setFrom(140601, Amounts(1000));
  LedgerTable t = SmallBook();
  // Saving is what thins the backups: the plan of 13990101 has no book backup and goes, that of
  // 13990102 has one and stays.
  QVERIFY(SaveBookAndPlan(book, t, 0, &plan, BackupPlan{book, dir.path(), 14060105}).ok);
  QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("m_13990101.budget"))));
  QVERIFY(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("m_13990102.budget"))));
  QVERIFY(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("m_14060105.budget"))));
}

void TestBudgetPlan::failedPlanWriteLeavesOldFile() {
  {
    // A folder where the plan should be: the save fails and says where.
    QTemporaryDir dir;
    const QString book = LedgerFileIn(dir.path());
    // A folder under the plan's own name cannot be replaced by a file, so this failure needs no
    // change of permissions.
    QVERIFY(QDir().mkpath(BudgetPathFor(book)));
    BudgetPlan plan;
    plan.setFrom(140601, Amounts(1000));
    LedgerTable t = SmallBook();
    const SaveResult r = SaveBookAndPlan(book, t, 0, &plan, {});
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QStringLiteral("doraradi.budget")));
    QVERIFY(QFileInfo(BudgetPathFor(book)).isDir());
  }
#ifdef Q_OS_UNIX
  // Root ignores permission bits, so the save would succeed; a writable "/" is the sign of it. The
  // block above has already run by then.
  if (QFileInfo(QStringLiteral("/")).isWritable()) QSKIP("root writes into any folder");
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  BudgetPlan old;
  old.setFrom(140001, Amounts(1));
  QVERIFY(SaveBudgetPlan(book, old, {}).ok);
  // Without the write bit no file can be created or renamed in the folder, though the old plan can
  // still be read.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  BudgetPlan plan;
  plan.setFrom(140601, Amounts(1000));
  LedgerTable t = SmallBook();
  const SaveResult r = SaveBookAndPlan(book, t, 0, &plan, {});
  // Restored before the first check: a failed QVERIFY returns at once, and the temporary folder
  // could then not be removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(!r.ok);
  QVERIFY(!r.error.isEmpty());
  QCOMPARE(ReadFile(BudgetPathFor(book)), BudgetPlanText(old));
#else
  QSKIP("folder permissions are POSIX");
#endif
}

void TestBudgetPlan::damagedPlanAtStartIsKeptAside() {
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  const QByteArray damaged = "kazhvan-budget 1\nfrom 1406/01\n1 2,0";
  WriteFile(BudgetPathFor(book), damaged);
  BudgetPlan plan;
  // Filled beforehand, to show that a damaged file leads to an empty plan and not to the one held
  // before.
  plan.setFrom(139001, Amounts(5));
  bool held = true;
  const QString message = LoadPlanBesideBook(book, plan, held, QDateTime::currentDateTime());
  QVERIFY(message.startsWith(UnreadableBudgetMessage()));
  QVERIFY(plan.empty());
  // A copy was kept aside, so the plan is not held, unlike in the next test.
  QVERIFY(!held);
  // The damaged file is there twice: in place and aside, never replaced unasked.
  QStringList aside = QDir(dir.path()).entryList({QStringLiteral("doraradi-damaged-*.budget")});
  QCOMPARE(aside.size(), 1);
  QCOMPARE(ReadFile(QDir(dir.path()).filePath(aside.first())), damaged);
  QVERIFY(message.contains(aside.first()));
  QCOMPARE(ReadFile(BudgetPathFor(book)), damaged);
}

void TestBudgetPlan::damagedPlanThatCannotBeKeptIsHeld() {
#ifdef Q_OS_UNIX
  if (QFileInfo(QStringLiteral("/")).isWritable()) QSKIP("root writes into any folder");
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  WriteFile(BudgetPathFor(book), "not a plan");
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  BudgetPlan plan;
  // Starts as false, so only the load can have set it: the folder takes no new file, and the
  // damaged plan cannot be copied aside.
  bool held = false;
  const QString message = LoadPlanBesideBook(book, plan, held, QDateTime::currentDateTime());
  // Write access comes back before any check can leave the test, so the folder can be removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(held);
  QVERIFY(message.startsWith(UnreadableBudgetMessage()));
#else
  QSKIP("folder permissions are POSIX");
#endif
}

void TestBudgetPlan::noPlanLeavesThePlanFileAlone() {
  QTemporaryDir dir;
  const QString book = LedgerFileIn(dir.path());
  WriteFile(BudgetPathFor(book), "not a plan");
  LedgerTable t = SmallBook();
  // A null plan means that only the book is saved. An empty plan would be different: it has a text
  // of its own to write.
  QVERIFY(SaveBookAndPlan(book, t, 0, nullptr, {book, dir.path(), 14060105}).ok);
  QCOMPARE(ReadFile(BudgetPathFor(book)), QByteArray("not a plan"));
  QVERIFY(LedgerFileIsWhole(book));
}

// Amber starts at exactly 80 percent and still holds at exactly 100; red needs at least one unit
// more than planned.
void TestBudgetPlan::levels_data() {
  QTest::addColumn<qint64>("planned");
  QTest::addColumn<qint64>("spent");
  QTest::addColumn<int>("level");
  // Without a planned amount there is no share to work out, so the level is None whatever was
  // spent.
  QTest::newRow("nothing planned") << qint64(0) << qint64(5) << int(BudgetLevel::None);
  QTest::newRow("79 %") << qint64(100) << qint64(79) << int(BudgetLevel::Green);
  QTest::newRow("80 %") << qint64(100) << qint64(80) << int(BudgetLevel::Amber);
  QTest::newRow("100 %") << qint64(100) << qint64(100) << int(BudgetLevel::Amber);
  QTest::newRow("past it") << qint64(100) << qint64(101) << int(BudgetLevel::Red);
  // One unit below 80 percent, which is 3,200,000,000,000. A percentage rounded to a whole number
  // would give 80 and the wrong colour.
  QTest::newRow("large") << qint64(4'000'000'000'000LL) << qint64(3'199'999'999'999LL)
                         << int(BudgetLevel::Green);
}

void TestBudgetPlan::levels() {
  QFETCH(qint64, planned);
  QFETCH(qint64, spent);
  QFETCH(int, level);
  QCOMPARE(int(LevelOf(planned, spent)), level);
}

void TestBudgetPlan::tipText() {
  // 2,000,000 less 2,500,000 is negative. The two invisible marks isolate the number from left to
  // right, so the minus stays in front of it in right-to-left text.
  QCOMPARE(BudgetTipText(2000000, 2500000),
           QStringLiteral("بودجه 2,000,000 — خرج شده 2,500,000 — مانده \u2066-500,000\u2069"));
  QCOMPARE(BudgetTipText(1000, 250), QStringLiteral("بودجه 1,000 — خرج شده 250 — مانده 750"));
}

void TestBudgetPlan::outsideStepUndoesAndRedoes() {
  LedgerTable t = SmallBook();
  t.setRowCount(4);  // the last line stays, as in the grid
  t.setCell(LedgerTable::Amount, 2, QStringLiteral("8,000"));
  LedgerHistory history(t);
  BudgetPlan plan;
  // Changes the plan and records how to go back. The step keeps both plans by value but the
  // current one by reference, so that variable must live as long as steps are run.
  auto change = [&](const BudgetPlan &after) {
    const BudgetPlan before = plan;
    plan = after;
    history.pushOutsideStep(
        [&plan, before, after](bool forward) { plan = forward ? after : before; });
  };
  BudgetPlan first;
  first.setFrom(140601, Amounts(1000));
  change(first);
  {
    // The block ends the action's life before the next change starts, which keeps the two apart as
    // separate steps.
    LedgerHistory::Action typing(&history, {0, 1});
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("30,000"));
  }
  {
    // A line deleted between two changes of the plan: a step of its own.
    LedgerHistory::Action removal(&history);
    t.removeRow(2);
  }
  BudgetPlan second = first;
  second.setFrom(140701, Amounts(2000));
  change(second);
  // In order: the first plan, the typed amount, the removed line and the second plan.
  QCOMPARE(history.undoSteps(), 4);
  QVERIFY(history.undo());
  // Only the newest step is taken back: the plan is the first one again, while the removed line is
  // still gone.
  QVERIFY(plan == first);
  QCOMPARE(t.rowCount(), 3);
  QVERIFY(history.undo());
  QCOMPARE(t.rowCount(), 4);
  // The line comes back with its content, not as an empty row.
  QCOMPARE(t.cell(LedgerTable::Amount, 2), QStringLiteral("8,000"));
  QVERIFY(plan == first);
  QVERIFY(history.undo());
  QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("25,000"));
  QVERIFY(plan == first);
  QVERIFY(history.undo());
  // The oldest step had the empty plan as its "before".
  QVERIFY(plan.empty());
  QVERIFY(!history.canUndo());
  // Redo runs the same four steps forward, oldest first, and must end where the changes ended.
  for (int i = 0; i < 4; ++i) QVERIFY(history.redo());
  QVERIFY(plan == second);
  QCOMPARE(t.rowCount(), 3);
  QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("30,000"));
}

QTEST_GUILESS_MAIN(TestBudgetPlan)
#include "test_budget_plan.moc"
