/*
 * Exercises undo and redo of ledger edits against a real table, with no window. The table reports
 * its changes to the history attached to it, which groups them into steps; the tests edit the
 * table, call undo or redo, and compare whole-table snapshots taken before and after. Grouping
 * comes from the cursor standing still or from a scoped action, so the braces around an action
 * matter: its step is counted only after the scope closes. Listeners attached to the table check
 * how many notices a replay sends, and the later tests cover saving, the memory limit and row
 * removal.
 */
#include "ledger/ledger_file.h"
#include "ledger/ledger_history.h"
#include "ledger/ledger_table.h"
#include "support/table_shot.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three entries, and two more rows hidden past the count.
void Fill(LedgerTable &t) {
  // The count includes row 0, which is left unfilled here, so a count of 4 shows entries 1 to 3.
  // Lowering the count from 6 to 4 below keeps the cells of rows 4 and 5 in storage, and several
  // tests rely on finding "4,000" and "5,000" there.
  t.setRowCount(6);
  for (int r = 1; r < 6; ++r) {
    t.setCell(LedgerTable::Amount, r, QStringLiteral("%1,000").arg(r));
    t.setCell(LedgerTable::Description, r, QStringLiteral("ثبت %1").arg(r));
    t.setCell(LedgerTable::Heading, r, QStringLiteral("درآمد"));
    t.setCell(LedgerTable::Date, r, QStringLiteral("تیر 1390"));
  }
  t.setRowCount(4);
}

}  // namespace

class TestLedgerHistory : public QObject {
  Q_OBJECT

  LedgerTable t;
  // Declared after the table it is attached to, so it is destroyed first and can still detach from
  // a living table.
  std::unique_ptr<LedgerHistory> h;

 private slots:
  // Qt Test runs this before each test function and each data row. The old history goes before the
  // table is reassigned, and the new one is attached only after the fill, so every test starts
  // with no steps to undo.
  void init() {
    h.reset();
    t = LedgerTable();
    Fill(t);
    h = std::make_unique<LedgerHistory>(t);
  }
  void cleanup() { h.reset(); }

  void writesOfOneCellMakeOneStepUntilTheCursorMoves() {
    t.setCurrent(LedgerTable::Description, 2);
    const Shot before = ShotOf(t);
    t.setCell(LedgerTable::Description, 2, QStringLiteral("ن"));
    t.setCell(LedgerTable::Description, 2, QStringLiteral("نا"));
    t.setCell(LedgerTable::Description, 2, QStringLiteral("نان"));
    QCOMPARE(h->undoSteps(), 1);
    const Shot typed = ShotOf(t);
    // Moving away and back leaves the cursor where it was, yet the move itself closes the run of
    // typing. The next write to the same cell therefore opens a second step instead of extending
    // the first.
    t.setCurrentRow(3);
    t.setCurrentRow(2);
    t.setCell(LedgerTable::Description, 2, QStringLiteral("نان و شیر"));
    QCOMPARE(h->undoSteps(), 2);
    // Another cell is another step even without a move.
    t.setCell(LedgerTable::Description, 3, QStringLiteral("چای"));
    QCOMPARE(h->undoSteps(), 3);

    // Two undos take back the row 3 write and then the longer text in row 2, which leaves the text
    // as it stood when the first run ended.
    QVERIFY(h->undo());
    QVERIFY(h->undo());
    QCOMPARE(ShotOf(t), typed);
    const auto place = h->undo();
    QVERIFY(place);
    QCOMPARE(place->row, 2);
    QCOMPARE(place->column, int(LedgerTable::Description));
    QCOMPARE(ShotOf(t), before);
    QVERIFY(!h->canUndo());
    QCOMPARE(h->redoSteps(), 3);
  }

  void actionsMakeOneStep() {
    t.setCurrent(LedgerTable::Amount, 2);
    const Shot before = ShotOf(t);
    {
      LedgerHistory::Action outer(h.get());
      t.setRowCount(5);
      t.setCell(LedgerTable::Amount, 4, QStringLiteral("9"));
      {
        // An action inside another makes no step of its own. The write after the inner scope
        // closes still belongs to the outer one, so the new count, the cells and the cursor move
        // all come back with a single undo.
        LedgerHistory::Action inner(h.get());
        t.setCell(LedgerTable::Date, 4, QStringLiteral("دی 1391"));
        t.setCurrent(LedgerTable::Heading, 4);
      }
      t.setCell(LedgerTable::Amount, 1, QString());
    }
    QCOMPARE(h->undoSteps(), 1);
    const Shot after = ShotOf(t);
    const auto back = h->undo();
    QCOMPARE(ShotOf(t), before);
    // Back where the cursor stood when the action began.
    QCOMPARE(back->row, 2);
    QCOMPARE(back->column, int(LedgerTable::Amount));
    const auto again = h->redo();
    QCOMPARE(ShotOf(t), after);
    // Redo returns the place where the cursor stood when the action ended, not where it began.
    QCOMPARE(again->row, 4);
    QCOMPARE(again->column, int(LedgerTable::Heading));
  }

  void anActionThatChangesNothingMakesNoStep() {
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("7"));
    QVERIFY(h->undo());
    QCOMPARE(h->redoSteps(), 1);
    {
      LedgerHistory::Action nothing(h.get());
      // Writing a cell's own value back is no change, and neither is a cursor move. The action
      // closes empty, so the step undone above stays available to redo.
      t.setCell(LedgerTable::Amount, 2, t.cell(LedgerTable::Amount, 2));
      t.setCurrentRow(3);
    }
    QCOMPARE(h->undoSteps(), 0);
    QCOMPARE(h->redoSteps(), 1);  // and nothing is lost to redo
  }

  void actionsForOneCellGrowUntilTheCursorMoves() {
    // An action may name the cell it is for. Successive actions naming the same place join into
    // one step while the cursor stays put, so "1", "12" and "125" undo together, straight back to
    // "3,000". Naming row 2 instead starts a new step.
    const LedgerHistory::Place amount{LedgerTable::Amount, 3};
    for (const char *text : {"1", "12", "125"}) {
      LedgerHistory::Action key(h.get(), amount);
      t.setCell(LedgerTable::Amount, 3, QString::fromLatin1(text));
    }
    QCOMPARE(h->undoSteps(), 1);
    {
      LedgerHistory::Action other(h.get(), LedgerHistory::Place{LedgerTable::Amount, 2});
      t.setCell(LedgerTable::Amount, 2, QStringLiteral("4"));
    }
    QCOMPARE(h->undoSteps(), 2);
    h->undo();
    const auto place = h->undo();
    QCOMPARE(*place, amount);
    QCOMPARE(t.cell(LedgerTable::Amount, 3), QStringLiteral("3,000"));
  }

  void newStepDropsRedo() {
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("7"));
    t.setCell(LedgerTable::Amount, 2, QStringLiteral("8"));
    h->undo();
    QVERIFY(h->canRedo());
    t.setCell(LedgerTable::Amount, 3, QStringLiteral("9"));
    QVERIFY(!h->canRedo());
    // Row 1's step and the new row 3 step remain; the undone row 2 step was dropped with the redo
    // side.
    QCOMPARE(h->undoSteps(), 2);
  }

  void hiddenCellsComeBack() {
    // Rows 4 and 5 lie past the count with their cells.
    const Shot before = ShotOf(t);
    {
      LedgerHistory::Action a(h.get());
      // The loop runs to the stored rows rather than the row count, so it blanks the hidden rows 4
      // and 5 too. Undo has to restore cells that no visible row shows.
      for (int r = 1; r < t.storedRows(); ++r)
        for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, r, QString());
      t.setRowCount(2);
    }
    QVERIFY(t.cell(LedgerTable::Amount, 5).isEmpty());
    h->undo();
    QCOMPARE(ShotOf(t), before);
    QCOMPARE(t.cell(LedgerTable::Amount, 5), QStringLiteral("5,000"));
    t.setRowCount(6);
    QCOMPARE(t.cell(LedgerTable::Description, 5), QStringLiteral("ثبت 5"));
  }

  void largeStepsComeBackInOneReset() {
    t.setRowCount(200);
    // Growing the table was recorded as a step of its own; clearing leaves the action below as the
    // only one.
    h->clear();
    {
      LedgerHistory::Action a(h.get());
      for (int r = 1; r < 200; ++r) t.setCell(LedgerTable::Description, r, QString::number(r));
    }
    struct Counter : LedgerTable::Listener {
      int cells = 0, resets = 0;
      void cellChanged(int, int) override { ++cells; }
      void tableReset() override { ++resets; }
    } counter;
    t.addListener(&counter);
    // QCOMPARE returns from the function when it fails. The guard is declared after the counter
    // and so runs before the counter is destroyed, which keeps the table from holding a dangling
    // listener in the next test.
    auto leave = qScopeGuard([&] { t.removeListener(&counter); });
    h->undo();
    // Undoing 199 changed cells is announced as one reset, with no notice per cell.
    QCOMPARE(counter.resets, 1);
    QCOMPARE(counter.cells, 0);
    QCOMPARE(h->redoSteps(), 1);  // its own reset does not end the history
    h->redo();
    QCOMPARE(counter.resets, 2);
    QCOMPARE(t.cell(LedgerTable::Description, 199), QStringLiteral("199"));
  }

  // Rows added at the end go first when undone, so their cells change out of
  // sight: one notice of the count, none per cell.
  void rowsAddedAtTheEndGoQuietly() {
    {
      LedgerHistory::Action a(h.get());
      // Rows 4 and 5 already hold hidden cells, so this overwrites real content as well as adding
      // rows. Undo must lower the count from 1004 to 4 and also bring back "5,000" in row 5, while
      // redo fills the cells before raising the count again.
      for (int r = 4; r < 1004; ++r)
        for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, r, QStringLiteral("x"));
      t.setRowCount(1004);
    }
    struct Counter : LedgerTable::Listener {
      QStringList events;
      void cellChanged(int, int) override { events << QStringLiteral("cell"); }
      void rowCountChanged(int o, int n) override {
        events << QStringLiteral("rows %1 %2").arg(o).arg(n);
      }
      void tableReset() override { events << QStringLiteral("reset"); }
    } counter;
    t.addListener(&counter);
    auto leave = qScopeGuard([&] { t.removeListener(&counter); });
    h->undo();
    QCOMPARE(counter.events, QStringList{QStringLiteral("rows 1004 4")});
    QCOMPARE(t.cell(LedgerTable::Amount, 5), QStringLiteral("5,000"));
    counter.events.clear();
    h->redo();
    QCOMPARE(counter.events, QStringList{QStringLiteral("rows 4 1004")});
    QCOMPARE(t.cell(LedgerTable::Amount, 5), QStringLiteral("x"));
  }

  void aLoadOrRestoreEndsTheHistory_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("load") << 0;
    QTest::newRow("bulk copy") << 1;
    QTest::newRow("assignment") << 2;
  }
  void aLoadOrRestoreEndsTheHistory() {
    QFETCH(int, how);
    // Two edits and one undo leave one step on each side, so the checks at the end prove that both
    // undo and redo were emptied.
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("7"));
    t.setCell(LedgerTable::Amount, 2, QStringLiteral("8"));
    h->undo();
    QVERIFY(h->canUndo() && h->canRedo());
    if (how == 0) {
      LedgerTable other;
      other.setCell(LedgerTable::Amount, 1, QStringLiteral("5"));
      const QByteArray bytes = LedgerFileBytes(other, 0);
      qint32 password = 0;
      LoadLedgerFromBytes(bytes.constData(), bytes.size(), t, password);
    } else if (how == 1) {
      // The write inside the bulk scope is what ends the history; a bulk update that only moves
      // the cursor leaves it alone, as the next test shows.
      LedgerTable::BulkUpdate bulk(t);
      t.setCell(LedgerTable::Amount, 1, QStringLiteral("5"));
    } else {
      t = LedgerTable();
    }
    QVERIFY(!h->canUndo());
    QVERIFY(!h->canRedo());
  }

  void aBulkUpdateWithoutChangesKeepsTheHistory() {
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("7"));
    {
      // As the start-up's walk over the rows does.
      LedgerTable::BulkUpdate bulk(t);
      t.setCurrentRow(2);
      t.setCurrentRow(3);
    }
    QCOMPARE(h->undoSteps(), 1);
  }

  // The save drops an unfinished last row and regroups amounts: that is no
  // step, and undo and redo stay exact across it.
  void savingIsNoStepAndKeepsUndoExact() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doraradi.zrv"));
    const Shot start = ShotOf(t);
    {
      // The new row has a heading and a date but no amount or description, which is what makes the
      // save treat it as unfinished. Blanking those two cells matters because row 4 still holds
      // hidden text from the fill.
      LedgerHistory::Action add(h.get());
      t.setRowCount(5);
      t.setCell(LedgerTable::Amount, 4, QString());
      t.setCell(LedgerTable::Description, 4, QString());
      t.setCell(LedgerTable::Heading, 4, QStringLiteral("درآمد"));
      t.setCell(LedgerTable::Date, 4, QStringLiteral("دی 1391"));
    }
    const Shot added = ShotOf(t);
    t.setCell(LedgerTable::Amount, 2, QStringLiteral("12000"));  // not grouped
    const Shot typed = ShotOf(t);

    QVERIFY(SaveLedger(path, t, 0, BackupPlan{}).ok);
    QCOMPARE(t.rowCount(), 4);  // the unfinished row went
    QCOMPARE(t.cell(LedgerTable::Amount, 2), QStringLiteral("12,000"));
    QCOMPARE(h->undoSteps(), 2);

    // The save changed the table after the last step was recorded, so undo cannot simply reverse
    // that step on what it finds. It must give back the fifth row the save dropped, and the redo
    // after the second save must give back the ungrouped "12000".
    h->undo();
    QCOMPARE(ShotOf(t), added);
    QVERIFY(SaveLedger(path, t, 0, BackupPlan{}).ok);  // tidies again
    QCOMPARE(t.rowCount(), 4);
    h->redo();
    QCOMPARE(ShotOf(t), typed);
    h->undo();
    h->undo();
    QCOMPARE(ShotOf(t), start);
    QVERIFY(!h->canUndo());
    h->redo();
    QCOMPARE(ShotOf(t), added);
  }

  void savingWithNothingToUndoKeepsNothing() {
    t.setCell(LedgerTable::Amount, 2, QStringLiteral("12000"));
    // With no steps held, the regrouping done by the save must not create one.
    h->clear();
    QTemporaryDir dir;
    QVERIFY(SaveLedger(dir.filePath(QStringLiteral("b.zrv")), t, 0, BackupPlan{}).ok);
    QVERIFY(!h->canUndo());
    QVERIFY(!h->canRedo());
  }

  void oldestStepsGoPastTheLimit() {
    int told = 0;
    h->setForgetHandler([&] { ++told; });
    auto step = [&](int n) {
      LedgerHistory::Action a(h.get());
      for (int c = 0; c < LedgerTable::kColumns; ++c)
        t.setCell(c, 1, QStringLiteral("%1-%2").arg(n).arg(c));
    };
    step(0);
    // Room for two and a half such steps.
    h->setByteLimit(h->bytesHeld() * 5 / 2);
    step(1);
    QCOMPARE(told, 0);
    step(2);
    step(3);
    QCOMPARE(told, 1);  // once, however many go
    QVERIFY(h->forgotSteps());
    QCOMPARE(h->undoSteps(), 2);
    h->undo();
    h->undo();
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("1-0"));
    QVERIFY(!h->canUndo());
  }

  // A deleted line is kept as the row and its place: undo and redo give the
  // book back exactly, the rows past the count included, in one notice each.
  void aRemovedRowIsOneStep() {
    const Shot before = ShotOf(t);
    t.setCurrentRow(2);
    struct Counter : LedgerTable::Listener {
      int removed = 0, inserted = 0, cells = 0;
      void rowRemoved(int) override { ++removed; }
      void rowInserted(int) override { ++inserted; }
      void cellChanged(int, int) override { ++cells; }
    } seen;
    t.addListener(&seen);
    {
      LedgerHistory::Action a(h.get());
      t.removeRow(1);
    }
    const Shot after = ShotOf(t);
    QCOMPARE(t.rowCount(), 3);
    // The entries below the removed row move up by one, and only within the count: rows 2 and 3
    // become 1 and 2, slot 3 is emptied, and hidden row 4 does not shift.
    QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("2,000"));
    QCOMPARE(t.cell(LedgerTable::Amount, 3), QString());                // left empty
    QCOMPARE(t.cell(LedgerTable::Amount, 4), QStringLiteral("4,000"));  // out of sight, in place
    QCOMPARE(h->undoSteps(), 1);
    QVERIFY(h->bytesHeld() < 2000);
    h->undo();
    QCOMPARE(ShotOf(t), before);
    h->redo();
    QCOMPARE(ShotOf(t), after);
    h->undo();
    QCOMPARE(ShotOf(t), before);
    // Two removals are the original and the redo; two insertions are the two undos.
    QCOMPARE(seen.removed, 2);
    QCOMPARE(seen.inserted, 2);
    QCOMPARE(seen.cells, 0);
    t.removeListener(&seen);
  }

  // A removal among other changes of one action, and one outside any.
  void aRemovalAmongOtherChangesComesBackExactly() {
    const Shot before = ShotOf(t);
    {
      LedgerHistory::Action a(h.get());
      // Row numbers shift within the action. The entry given "x" in row 2 becomes row 1 after the
      // first removal, receives "9" there, and is then removed itself. Undo has to run in strict
      // reverse order for each change to meet the row it was made on.
      t.setCell(LedgerTable::Description, 2, QStringLiteral("x"));
      t.removeRow(1);
      t.setCell(LedgerTable::Amount, 1, QStringLiteral("9"));
      t.removeRow(1);
    }
    const Shot after = ShotOf(t);
    t.setRowCount(5);
    t.removeRow(2);  // its own step
    const Shot last = ShotOf(t);
    while (h->canUndo()) h->undo();
    QCOMPARE(ShotOf(t), before);
    while (h->canRedo()) h->redo();
    QCOMPARE(ShotOf(t), last);
    // The count change and the last removal are separate steps, so two undos from the end land
    // just after the mixed action.
    h->undo();
    h->undo();
    QCOMPARE(ShotOf(t), after);
  }

  void theJournalLetsGoWithTheHistory() {
    QVERIFY(t.journal() != nullptr);
    // Destroying the history detaches it from the table, which must go on accepting writes with no
    // journal set.
    h.reset();
    QCOMPARE(t.journal(), nullptr);
    t.setCell(LedgerTable::Amount, 1, QStringLiteral("1"));  // no one to tell
  }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestLedgerHistory)
#include "test_ledger_history.moc"
