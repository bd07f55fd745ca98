#include "access/restore.h"
#include "app/app_state.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_table.h"
#include "text/amount_text.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A tidy table (amounts grouped, as every save leaves them).
void Fill(LedgerTable &t, const QList<int> &amounts) {
  t.setRowCount(int(amounts.size()) + 1);
  for (int i = 0; i < amounts.size(); ++i) {
    t.setCell(LedgerTable::Amount, i + 1, GroupThousands(QString::number(amounts[i])));
    t.setCell(LedgerTable::Description, i + 1, QStringLiteral("d%1").arg(i + 1));
    t.setCell(LedgerTable::Heading, i + 1, QStringLiteral("هزینه مواد غذایی"));
    t.setCell(LedgerTable::Date, i + 1, QStringLiteral("فروردین 1405"));
  }
}

QStringList Cells(const LedgerTable &t) {
  QStringList out;
  for (int r = 0; r < t.rowCount(); ++r)
    for (int c = 0; c < LedgerTable::kColumns; ++c) out << t.cell(c, r);
  return out;
}

// What a table reads back as from its file (the file's code page has one Yeh).
QStringList RoundTrip(const LedgerTable &t) {
  LedgerTable back;
  qint32 password = 0;
  const QByteArray bytes = LedgerFileBytes(t, 0);
  LoadLedgerFromBytes(bytes.constData(), bytes.size(), back, password);
  return Cells(back);
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

struct CountingListener : LedgerTable::Listener {
  int resets = 0, others = 0;
  void cellChanged(int, int) override { ++others; }
  void rowCountChanged(int, int) override { ++others; }
  void tableReset() override { ++resets; }
};
}  // namespace

class TestRestore : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  AppState state_;

  QString folder() const { return dir_.path(); }
  QString safetyCopy() const { return NewestSafetyCopy(folder(), DateKey(state_.today)); }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    state_.today = SolarDate{1405, 2, 9};
    state_.dataFolder = folder();
    state_.ledgerPath = LedgerFileIn(folder());
    state_.storedPassword = 1111;
    Fill(state_.table, {1000, 2000, 3000});
    state_.history.clear();
  }

  void copyReplacesEverything() {
    LedgerTable source;
    Fill(source, {5, 6});
    LedgerTable target;
    Fill(target, {1, 2, 3, 4, 5, 6, 7});
    CountingListener listener;
    target.addListener(&listener);
    CopyLedgerTable(source, target);
    target.removeListener(&listener);
    QCOMPARE(Cells(target), Cells(source));
    QCOMPARE(listener.resets, 1);
    QCOMPARE(listener.others, 0);
    // Rows of the old book must not come back when the row count grows.
    target.setRowCount(8);
    for (int r = 3; r < 8; ++r)
      for (int c = 0; c < LedgerTable::kColumns; ++c) QVERIFY(target.cell(c, r).isEmpty());
  }

  void copyOfHeaderOnlyTable() {
    LedgerTable source;
    source.setRowCount(1);
    LedgerTable target;
    Fill(target, {1, 2});
    CopyLedgerTable(source, target);
    QCOMPARE(target.rowCount(), 1);
    QCOMPARE(target.headerFixed(), source.headerFixed());
    QCOMPARE(Cells(target), Cells(source));
  }

  void completeFileReplacesBookAndPassword() {
    LedgerTable other;
    Fill(other, {7000, 8000});
    const QString picked = QDir(folder()).filePath(QStringLiteral("copy.zrv"));
    WriteFile(picked, LedgerFileBytes(other, 4321));
    state_.table.setCell(LedgerTable::Description, 1, QStringLiteral("undoable"));
    QVERIFY(state_.history.canUndo());
    const QStringList before = RoundTrip(state_.table);
    LedgerTable *const tableAddress = &state_.table;

    const RestoreOutcome outcome = RestoreLedgerFrom(state_, picked);
    QVERIFY(outcome.safetyCopy.ok);
    QCOMPARE(outcome.status, LoadStatus::Complete);
    QVERIFY(outcome.replaced);
    // A restore is not undone: it has its safety copy.
    QVERIFY(!state_.history.canUndo());
    QVERIFY(!state_.history.canRedo());
    QCOMPARE(Cells(state_.table), RoundTrip(other));
    QCOMPARE(&state_.table, tableAddress);
    QCOMPARE(state_.storedPassword, 4321);

    // The safety copy holds the book as it was, with its password.
    LedgerTable copy;
    qint32 password = 0;
    QCOMPARE(LoadLedger(safetyCopy(), copy, password), LoadStatus::Complete);
    QCOMPARE(Cells(copy), before);
    QCOMPARE(password, 1111);
    // It is not the book itself, so no daily backup is made.
    QVERIFY(!QFile::exists(DailyBackupPath(folder(), DateKey(state_.today))));
  }

  void unreadableFileKeepsBook_data() {
    QTest::addColumn<int>("keep");  // bytes of a good file kept; -1 missing
    QTest::addColumn<int>("status");
    QTest::newRow("missing") << -1 << int(LoadStatus::Missing);
    QTest::newRow("empty") << 0 << int(LoadStatus::Damaged);
    QTest::newRow("half a header") << 6 << int(LoadStatus::Damaged);
    QTest::newRow("header only") << 12 << int(LoadStatus::Damaged);
    QTest::newRow("cut in the cells") << 60 << int(LoadStatus::Damaged);
  }
  void unreadableFileKeepsBook() {
    QFETCH(int, keep);
    QFETCH(int, status);
    LedgerTable other;
    Fill(other, {7000, 8000, 9000});
    const QString picked = QDir(folder()).filePath(QStringLiteral("bad.zrv"));
    if (keep >= 0) WriteFile(picked, LedgerFileBytes(other, 4321).left(keep));
    state_.table.setCell(LedgerTable::Description, 1, QStringLiteral("undoable"));
    const QStringList before = Cells(state_.table);

    const RestoreOutcome outcome = RestoreLedgerFrom(state_, picked);
    // Nothing was restored: what the user did can still be undone.
    QCOMPARE(state_.history.undoSteps(), 1);
    QVERIFY(outcome.safetyCopy.ok);
    QCOMPARE(int(outcome.status), status);
    QVERIFY(!outcome.replaced);
    QCOMPARE(Cells(state_.table), before);
    QCOMPARE(state_.storedPassword, 1111);
    QVERIFY(QFile::exists(safetyCopy()));
  }

  // Without a safety copy the book has no way back, so it stays.
  void noSafetyCopyNoRestore() {
    WriteFile(QDir(folder()).filePath(QStringLiteral("back")), "a file where the folder goes");
    LedgerTable other;
    Fill(other, {7000});
    const QString picked = QDir(folder()).filePath(QStringLiteral("copy.zrv"));
    WriteFile(picked, LedgerFileBytes(other, 0));
    const QStringList before = Cells(state_.table);
    const RestoreOutcome outcome = RestoreLedgerFrom(state_, picked);
    QVERIFY(!outcome.safetyCopy.ok);
    QVERIFY(!outcome.safetyCopy.error.isEmpty());
    QVERIFY(!outcome.replaced);
    QCOMPARE(Cells(state_.table), before);
    QCOMPARE(state_.storedPassword, 1111);
  }

  // Two restores on one day: the newest safety copy holds the book as it was
  // before the second, and the first one's copy is still there beside it.
  void twoRestoresSameDay() {
    const QStringList original = RoundTrip(state_.table);
    LedgerTable first, second;
    Fill(first, {10, 20});
    Fill(second, {30});
    const QString a = QDir(folder()).filePath(QStringLiteral("a.zrv"));
    const QString b = QDir(folder()).filePath(QStringLiteral("b.zrv"));
    WriteFile(a, LedgerFileBytes(first, 0));
    WriteFile(b, LedgerFileBytes(second, 0));
    QVERIFY(RestoreLedgerFrom(state_, a).replaced);
    QVERIFY(RestoreLedgerFrom(state_, b).replaced);
    LedgerTable copy;
    qint32 password = -1;
    QCOMPARE(LoadLedger(safetyCopy(), copy, password), LoadStatus::Complete);
    QCOMPARE(Cells(copy), RoundTrip(first));
    QCOMPARE(Cells(state_.table), RoundTrip(second));
    QCOMPARE(password, 0);
    const QStringList copies = SafetyCopiesOfDay(folder(), DateKey(state_.today));
    QCOMPARE(copies.size(), 2);
    QCOMPARE(LoadLedger(copies.front(), copy, password), LoadStatus::Complete);
    QCOMPARE(Cells(copy), original);
    QCOMPARE(password, 1111);
  }

  // Undoing a mistaken restore by picking today's safety copy: the copy is
  // read before it is written over, so the book comes back as it was.
  void restoreFromTodaysSafetyCopy() {
    const QStringList original = RoundTrip(state_.table);
    LedgerTable mistaken;
    Fill(mistaken, {40, 50});
    const QString a = QDir(folder()).filePath(QStringLiteral("a.zrv"));
    WriteFile(a, LedgerFileBytes(mistaken, 2222));
    QVERIFY(RestoreLedgerFrom(state_, a).replaced);
    QCOMPARE(state_.storedPassword, 2222);

    const RestoreOutcome outcome = RestoreLedgerFrom(state_, safetyCopy());
    QVERIFY(outcome.safetyCopy.ok);
    QCOMPARE(outcome.status, LoadStatus::Complete);
    QVERIFY(outcome.replaced);
    QCOMPARE(Cells(state_.table), original);
    QCOMPARE(state_.storedPassword, 1111);
    // The safety copy now holds the book as it was before this restore.
    LedgerTable copy;
    qint32 password = 0;
    QCOMPARE(LoadLedger(safetyCopy(), copy, password), LoadStatus::Complete);
    QCOMPARE(Cells(copy), RoundTrip(mistaken));
    QCOMPARE(password, 2222);
  }

  // A restore reads the file like a start does: the first entry becomes
  // current, so the totals follow the restored book, not the cursor's old row
  // (which may be the header row once the book had been emptied and saved).
  void restoreMakesFirstEntryCurrent_data() {
    QTest::addColumn<QList<int>>("book");
    QTest::addColumn<int>("cursorRow");
    QTest::addColumn<QList<int>>("file");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("cursor on the last row")
        << QList<int>{1000, 2000, 3000} << 3 << QList<int>{7000, 8000, 9000, 9500} << 1;
    QTest::newRow("file without entries") << QList<int>{1000, 2000} << 2 << QList<int>{} << 0;
    // Last: a header made ordinary stays so for the rest of the run.
    QTest::newRow("emptied book, cursor on the header")
        << QList<int>{} << 0 << QList<int>{7000, 8000} << 1;
  }

  void restoreMakesFirstEntryCurrent() {
    QFETCH(QList<int>, book);
    QFETCH(int, cursorRow);
    QFETCH(QList<int>, file);
    QFETCH(int, expectedRow);
    if (book.isEmpty())
      state_.table.setRowCount(1);  // as deleting every entry and saving leaves it
    else
      Fill(state_.table, book);
    state_.table.setCurrent(LedgerTable::Amount, cursorRow);
    QCOMPARE(state_.table.currentRow(), cursorRow);

    LedgerTable other;
    if (file.isEmpty())
      other.setRowCount(1);
    else
      Fill(other, file);
    const QString picked = QDir(folder()).filePath(QStringLiteral("copy.zrv"));
    WriteFile(picked, LedgerFileBytes(other, 0));

    QVERIFY(RestoreLedgerFrom(state_, picked).replaced);
    QCOMPARE(state_.table.currentRow(), expectedRow);
    QCOMPARE(state_.table.currentColumn(), int(LedgerTable::Amount));
  }
};

QTEST_MAIN(TestRestore)
#include "test_restore.moc"
