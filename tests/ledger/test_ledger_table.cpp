/*
 * Pins down how LedgerTable treats its rows, the current cell, its listeners and its copies, all
 * in memory with no file involved. Row 0 is the header; lowering the row count hides rows but
 * keeps their cells, so several checks lower the count and raise it again to see what was kept.
 * Notifications are checked through a listener that writes each call down as a short string. Each
 * test builds its own table, and a slot whose name ends in _data supplies the rows that the slot
 * of the same name fetches.
 */
#include "ledger/ledger_table.h"

#include <QtTest>

namespace {

// Strings rather than counters, so that one comparison covers which calls came, with what
// arguments and in what order. Column comes before row, as in setCell.
class RecordingListener : public LedgerTable::Listener {
 public:
  QStringList events;
  void cellChanged(int c, int r) override { events << QStringLiteral("cell %1 %2").arg(c).arg(r); }
  void rowCountChanged(int o, int n) override {
    events << QStringLiteral("rows %1 %2").arg(o).arg(n);
  }
  // The position told is the one being left: cutting a new table to one row moves the current row
  // from 1 to 0 and gives "current from 0 1".
  void currentChanged(int c, int r) override {
    events << QStringLiteral("current from %1 %2").arg(c).arg(r);
  }
  void headerFixedChanged() override { events << QStringLiteral("header"); }
  void tableReset() override { events << QStringLiteral("reset"); }
};

}  // namespace

class TestLedgerTable : public QObject {
  Q_OBJECT

 private slots:
  // A line deleted by moving the rows below it up gives exactly what the
  // grid's cell-by-cell deletion gives, across the table's blocks of rows
  // and with rows hidden past the count; putting it back gives the table
  // it was. A copy taken before shares nothing that changes.
  void removeRowAsTheCellByCellDeletion_data() {
    QTest::addColumn<int>("row");
    // Row 1 is the first below the header and 2998 the last but one shown; the others sit around
    // 1024 and 2048, where cells have to cross from one block to another.
    for (int row : {1, 2, 1022, 1023, 1024, 1025, 2047, 2048, 2998})
      QTest::addRow("row %d", row) << row;
  }
  void removeRowAsTheCellByCellDeletion() {
    QFETCH(int, row);
    const int shown = 3000, stored = 3005;
    LedgerTable t;
    t.setRowCount(stored);
    for (int r = 1; r < stored; ++r)
      for (int c = 0; c < LedgerTable::kColumns; ++c)
        t.setCell(c, r, QStringLiteral("%1:%2").arg(r).arg(c));
    // Rows 3000 to 3004 keep their text but leave the count, so the deletion has hidden rows below
    // it.
    t.setRowCount(shown);
    const LedgerTable before = t;
    LedgerTable expected = t;
    const int last = shown - 1;
    // For row 2998 this is a single copy from 2999, after which 2999 is blanked and leaves the
    // count. Hidden rows 3000 to 3004 stay where they are, so removeRow must not pull them up.
    for (int r = row; r < last; ++r)
      for (int c = 0; c < LedgerTable::kColumns; ++c)
        expected.setCell(c, r, expected.cell(c, r + 1));
    for (int c = 0; c < LedgerTable::kColumns; ++c) expected.setCell(c, last, QString());
    expected.setRowCount(last);

    // Taken before the removal, since insertRow needs the text to put the row back.
    LedgerTable::Cells cells;
    for (int c = 0; c < LedgerTable::kColumns; ++c) cells[size_t(c)] = t.cell(c, row);
    t.removeRow(row);
    auto same = [](const LedgerTable &a, const LedgerTable &b) {
      if (a.rowCount() != b.rowCount()) return false;
      // Reads past rowCount to the last stored row, so a hidden row that moved or was lost counts
      // as a difference.
      for (int r = 0; r < 3005; ++r)
        for (int c = 0; c < LedgerTable::kColumns; ++c)
          if (a.cell(c, r) != b.cell(c, r)) return false;
      return true;
    };
    QVERIFY(same(t, expected));
    QCOMPARE(before.cell(LedgerTable::Amount, row), QStringLiteral("%1:0").arg(row));
    t.insertRow(row, cells);
    QVERIFY(same(t, before));
  }

  void newTable();
  void countKeepsCells_data();
  void countKeepsCells();
  void headerAloneBecomesOrdinary_data();
  void headerAloneBecomesOrdinary();
  void currentRowClamps_data();
  void currentRowClamps();
  void cellsPastCountShowLater();
  void resetColumnEmptiesEveryStoredRow();
  void listenersHearChangesOnce();
  void copiesAreOtherTables();
  void cellCopiedFarPastTheStoredRows();
};

void TestLedgerTable::newTable() {
  LedgerTable t;
  // The count includes the header: a new table is the header and one blank row, which is current.
  QCOMPARE(t.rowCount(), 2);
  QVERIFY(t.headerFixed());
  QCOMPARE(t.currentRow(), 1);
  QCOMPARE(t.currentColumn(), 0);
  const QStringList headers = {QStringLiteral("مبلغ"), QStringLiteral("شرح"),
                               QStringLiteral("سرفصل"), QStringLiteral("تاریخ")};
  const int widths[] = {120, 300, 150, 150};
  for (int c = 0; c < 4; ++c) {
    QCOMPARE(t.cell(c, 0), headers[c]);
    QCOMPARE(LedgerTable::HeaderText(c), headers[c]);
    QCOMPARE(LedgerTable::ColumnWidth(c), widths[c]);
    QVERIFY(t.cell(c, 1).isEmpty());
  }
}

void TestLedgerTable::countKeepsCells_data() {
  QTest::addColumn<int>("lowered");
  QTest::newRow("one less") << 3;
  QTest::newRow("to header and one") << 2;
  QTest::newRow("to header alone") << 1;
  QTest::newRow("to zero") << 0;
  QTest::newRow("negative") << -7;
}

void TestLedgerTable::countKeepsCells() {
  QFETCH(int, lowered);
  LedgerTable t;
  t.setRowCount(4);
  for (int r = 1; r < 4; ++r) t.setCell(LedgerTable::Description, r, QString::number(r));
  t.setRowCount(lowered);
  // A count below one is taken as one, so 0 and -7 both leave the header row.
  QCOMPARE(t.rowCount(), std::max(lowered, 1));
  t.setRowCount(6);
  QCOMPARE(t.rowCount(), 6);
  for (int r = 1; r < 4; ++r) QCOMPARE(t.cell(LedgerTable::Description, r), QString::number(r));
  // Rows that never held text come back empty.
  for (int c = 0; c < 4; ++c) {
    QVERIFY(t.cell(c, 4).isEmpty());
    QVERIFY(t.cell(c, 5).isEmpty());
  }
  QCOMPARE(t.cell(LedgerTable::Amount, 0), LedgerTable::HeaderText(LedgerTable::Amount));
}

void TestLedgerTable::headerAloneBecomesOrdinary_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("fixedAfter");
  QTest::newRow("zero") << 0 << false;
  QTest::newRow("one") << 1 << false;
  QTest::newRow("two") << 2 << true;
}

void TestLedgerTable::headerAloneBecomesOrdinary() {
  QFETCH(int, count);
  QFETCH(bool, fixedAfter);
  LedgerTable t;
  t.setRowCount(3);
  t.setRowCount(count);
  // The header stays fixed down to a count of two. Once it is the only row left it turns ordinary.
  QCOMPARE(t.headerFixed(), fixedAfter);
  t.setRowCount(5);
  QCOMPARE(t.headerFixed(), fixedAfter);  // raising the count does not fix it again
  t.setCurrentRow(0);
  // A fixed header cannot be current, so asking for row 0 gives row 1; an ordinary one can.
  QCOMPARE(t.currentRow(), fixedAfter ? 1 : 0);
}

void TestLedgerTable::currentRowClamps_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("expectedColumn");
  QTest::addColumn<int>("expectedRow");
  QTest::newRow("inside") << 2 << 3 << 2 << 3;
  QTest::newRow("header row while fixed") << 1 << 0 << 1 << 1;
  QTest::newRow("negative") << -3 << -3 << 0 << 1;
  // Column and row are clamped separately: with four columns and five rows, 9 and 99 become 3 and
  // 4.
  QTest::newRow("past the end") << 9 << 99 << 3 << 4;
}

void TestLedgerTable::currentRowClamps() {
  QFETCH(int, column);
  QFETCH(int, row);
  QFETCH(int, expectedColumn);
  QFETCH(int, expectedRow);
  LedgerTable t;
  t.setRowCount(5);
  t.setCurrent(column, row);
  QCOMPARE(t.currentColumn(), expectedColumn);
  QCOMPARE(t.currentRow(), expectedRow);
}

void TestLedgerTable::cellsPastCountShowLater() {
  LedgerTable t;
  t.setRowCount(5);
  t.setCurrentRow(4);
  t.setRowCount(3);
  QCOMPARE(t.currentRow(), 2);  // moved to the new last row
  // Row 7 lies beyond the three counted rows: the text is stored, the count stays, and a count of
  // 8 later makes it the last row shown.
  t.setCell(LedgerTable::Amount, 7, QStringLiteral("1,000"));
  QCOMPARE(t.rowCount(), 3);
  t.setRowCount(8);
  QCOMPARE(t.cell(LedgerTable::Amount, 7), QStringLiteral("1,000"));
}

void TestLedgerTable::resetColumnEmptiesEveryStoredRow() {
  LedgerTable t;
  t.setRowCount(4);
  // Starts at row 0, so the header text is overwritten too and the reset has to bring it back, not
  // blank it.
  for (int r = 0; r < 4; ++r) t.setCell(LedgerTable::Date, r, QStringLiteral("x"));
  // Rows 2 and 3 are hidden during the reset; raising the count afterwards shows whether they were
  // emptied as well.
  t.setRowCount(2);
  t.resetColumn(LedgerTable::Date);
  t.setRowCount(4);
  QCOMPARE(t.cell(LedgerTable::Date, 0), LedgerTable::HeaderText(LedgerTable::Date));
  for (int r = 1; r < 4; ++r) QVERIFY(t.cell(LedgerTable::Date, r).isEmpty());
}

void TestLedgerTable::listenersHearChangesOnce() {
  LedgerTable t;
  RecordingListener l;
  t.addListener(&l);
  t.setCell(1, 1, QStringLiteral("a"));
  t.setCell(1, 1, QStringLiteral("a"));  // unchanged: nothing told
  t.setCurrent(0, 1);                    // already current: nothing told
  t.setCell(1, 5, QStringLiteral("hidden"));
  // One call, three events in this order: the header turns ordinary, the count goes from 2 to 1,
  // the current row falls back to 0.
  t.setRowCount(1);
  {
    // Both changes in this block reach the listener as a single "reset", so the events are
    // compared after the block has ended.
    LedgerTable::BulkUpdate bulk(t);
    t.setRowCount(3);
    t.setCell(0, 2, QStringLiteral("b"));
  }
  QCOMPARE(l.events, QStringList({"cell 1 1", "header", "rows 2 1", "current from 0 1", "reset"}));
  // The listener was declared after the table and is destroyed first, so it is taken off while
  // both still exist.
  t.removeListener(&l);
}

void TestLedgerTable::copiesAreOtherTables() {
  LedgerTable t;
  RecordingListener l;
  t.addListener(&l);
  t.setCell(0, 1, QStringLiteral("a"));
  {
    // A copy tells the original's listeners nothing.
    LedgerTable copy = t;
    copy.setCell(0, 1, QStringLiteral("b"));
    LedgerTable moved = std::move(copy);
    moved.setRowCount(5);
  }
  QCOMPARE(l.events, QStringList({"cell 0 1"}));
  // An assignment keeps the target's own listeners and tells them.
  LedgerTable other;
  other.setRowCount(3);
  other.setCell(1, 2, QStringLiteral("c"));
  t = other;
  QCOMPARE(l.events.last(), QStringLiteral("reset"));
  QCOMPARE(t.rowCount(), 3);
  QCOMPARE(t.cell(1, 2), QStringLiteral("c"));
  // After the assignment a write to one table must not show in the other, even if they share
  // storage until then.
  t.setCell(1, 2, QStringLiteral("d"));
  QCOMPARE(l.events.last(), QStringLiteral("cell 1 2"));
  QCOMPARE(other.cell(1, 2), QStringLiteral("c"));
  t.removeListener(&l);
}

void TestLedgerTable::cellCopiedFarPastTheStoredRows() {
  // The source cell lives in the storage that the write makes grow.
  LedgerTable t;
  t.setCell(1, 1, QStringLiteral("نان و شیر"));
  t.setCell(1, 5000, t.cell(1, 1));
  QCOMPARE(t.cell(1, 5000), QStringLiteral("نان و شیر"));
}

QTEST_GUILESS_MAIN(TestLedgerTable)
#include "test_ledger_table.moc"
