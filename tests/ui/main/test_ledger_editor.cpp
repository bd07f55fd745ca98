/*
 * Drives a LedgerEditor through its key, character, menu and month-selector calls on a real
 * LedgerTable, with a scripted prompter and a counting host standing where the windows would be.
 * Rows are written and compared as text joined by "|": Fill puts them below the header row, the
 * editor works on them, and Dump reads them back. start() rebuilds the table, prompter, host and
 * editor, so a test must call it before it touches the editor. Where a slot has a "_data" partner,
 * Qt Test runs it once for each row of that table. Totals are checked against literal labels and
 * against ReferenceTotals, which works from the table.
 */
#include "ui/main/ledger_editor.h"

#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "support/queued_prompter.h"
#include "support/reference_totals.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// These messages are compared whole with what the prompter received, so they must match the
// editor's wording to the letter. This one is expected when the check finds an empty or zero
// amount.
const QString kNoAmount = QStringLiteral("مبلغ وارد نشده است");
// Expected when an amount is typed into a row that has no heading yet.
const QString kNoHeading =
    QStringLiteral("ابتدا نوع درآمد یا هزینه را از تصویر های موجود انتخاب کنید");
// Expected when Down is pressed on a last row that holds an amount: a new row comes from choosing
// a category, not from the arrow key.
const QString kNewLine =
    QStringLiteral("برای ایجاد خط جدید نوع درآمد یا هزینه را از روی تصویرها انتخاب کنید");

// The date as AddEntry writes it: month name, one space, year. start() selects this same month and
// year, so a row that ends in this text carries the default selection.
QString Tir() {
  return MonthName(4) + QStringLiteral(" 1390");
}
// A second month, used for rows that must stay apart from the selected one. A row still dated
// Mordad after AddEntry was not dated anew.
QString Mordad() {
  return MonthName(5) + QStringLiteral(" 1390");
}

// One row as "amount|description|heading|date"; a heading given as a
// category number stands for that category's new-entry heading.
QString Row(const QString &amount, const QString &description = {}, int category = 0,
            const QString &date = {}) {
  // Category 0 leaves the heading empty, so Row("") is "|||", which is also what Dump gives for a
  // wholly blank row.
  return QStringList{amount, description, category ? NewEntryHeading(category) : QString(), date}
      .join(QLatin1Char('|'));
}

// For headings that NewEntryHeading does not give, such as the changed travel heading or a text
// that belongs to no category. The description stays empty.
QString RowWithHeading(const QString &amount, const QString &heading, const QString &date) {
  return QStringList{amount, QString(), heading, date}.join(QLatin1Char('|'));
}

// The row count includes the header, so n rows need a count of n + 1, and list index r lands in
// table row r + 1. A missing part becomes an empty cell, because value() gives an empty string
// past the end. No cell text may itself contain "|".
void Fill(LedgerTable &t, const QStringList &rows) {
  t.setRowCount(int(rows.size()) + 1);
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = rows[r].split(QLatin1Char('|'));
    for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, r + 1, cells.value(c));
  }
}

// Starts at row 1 to leave the header out, so a table with the header alone gives an empty list.
// Rows beyond the count are not listed even when they still hold text.
QStringList Dump(const LedgerTable &t) {
  QStringList rows;
  for (int r = 1; r < t.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < LedgerTable::kColumns; ++c) cells << t.cell(c, r);
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Counts or records the calls the editor makes to its view, and moves nothing itself. Tests
// compare the counters exactly, so one extra recompute or focus call fails them.
class FakeHost : public GridHost {
 public:
  int focus = 0;
  int editorOpened = 0;
  int totals = 0;
  // Not owned. It is null until start() sets it after the editor is built, so a call made during
  // construction would be counted but would read no label.
  const LedgerEditor *editor = nullptr;
  QStringList label1Seen;  // Label1 at each totalsChanged()
  QStringList notes;       // the line under the grid

  void focusGrid() override { ++focus; }
  void openCellEditor() override { ++editorOpened; }
  void showNote(const QString &text) override { notes << text; }
  void totalsChanged() override {
    ++totals;
    if (editor) label1Seen << editor->totalLabel(1);
  }
};

}  // namespace

class TestLedgerEditor : public QObject {
  Q_OBJECT

  LedgerTable table;
  // Answers are queued here before the call that may ask. In these tests 1 is yes, 2 is cancel, 3
  // is no, and 0 stands for a question left unanswered.
  QueuedPrompter prompter;
  FakeHost host;
  // Declared after the table, prompter and host it is built on, so it is destroyed before them.
  std::unique_ptr<LedgerEditor> editor;

  // A fresh editor over rows; the cursor on (column, row).
  // Totals are computed once, as at start-up, unless told not to.
  void start(const QStringList &rows, int column = 0, int row = 1, bool recompute = true) {
    // The old editor goes first, so that it does not react while the table under it is emptied and
    // filled again. Qt Test runs the slots on one object, so whatever is not reset here would
    // carry over to the next test.
    editor.reset();
    table = LedgerTable();
    Fill(table, rows);
    // The cursor is placed before the editor exists, so this move causes no recompute and adds
    // nothing to the counters.
    table.setCurrent(column, row);
    prompter = QueuedPrompter();
    host = FakeHost();
    editor = std::make_unique<LedgerEditor>(table, prompter, host);
    host.editor = editor.get();
    editor->setSelectedMonth(MonthName(4));
    editor->setSelectedYear(QStringLiteral("1390"));
    // Must be skipped when a counted row holds an amount that cannot be read, since
    // RecomputeTotals then throws ConversionError and the test would end here.
    if (recompute) editor->RecomputeTotals();
  }

  // The labels are numbered from 1 and the list from 0: Label1 is at index 0 and Label10 at index
  // 9.
  QStringList labels() const {
    QStringList out;
    for (int i = 1; i <= 10; ++i) out << editor->totalLabel(i);
    return out;
  }

  // Types each character as the view does: key-down, character, key-up.
  QStringList type(const QString &keys) {
    // Holds the amount cell of the current row after each key, refused keys included, so the list
    // is as long as the key string.
    QStringList shown;
    for (QChar c : keys) {
      // For digits, "+", "-" and "." the character code equals the Qt key code. Backspace is the
      // exception: the character is 8 but the key is Qt::Key_Backspace, so it is mapped by hand.
      int key = c.unicode();
      if (c == QChar(8)) key = Qt::Key_Backspace;
      // A refused key-down sends no character, while the key-up follows either way. The
      // character's own verdict is dropped here; tests that need it call sg1KeyPress directly.
      if (editor->sg1KeyDown(key, Qt::NoModifier) != LedgerEditor::KeyVerdict::Refuse)
        editor->sg1KeyPress(c);
      editor->sg1KeyUp();
      shown << table.cell(LedgerTable::Amount, table.currentRow());
    }
    return shown;
  }

 private slots:
  // Runs before each test and each data row. The separator is shared by the whole process, and one
  // test sets a Persian one, so it is put back here.
  void init() { SetDecimalSeparator(QLatin1Char('.')); }
  // Runs even when a failed check has left the slot early, so no editor outlives its test.
  void cleanup() { editor.reset(); }

  // ---- starting entries

  void addEntry_data() {
    // The values follow in this order: the rows, the cursor's column and row, the category chosen,
    // the answer queued, the number of questions expected, the rows afterwards and the row the
    // cursor ends on.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("currentRow");

    const QString d = Tir();
    const QString m = Mordad();
    QTest::newRow("empty ledger") << QStringList{Row("")} << 1 << 1 << 2 << 0 << 0
                                  << QStringList{Row("", "", 2, d)} << 1;
    QTest::newRow("only row keeps its description")
        << QStringList{Row("", "note")} << 3 << 1 << 7 << 0 << 0
        << QStringList{Row("", "note", 7, d)} << 1;
    // With an amount in both the current and the last row, the entry is appended: two rows become
    // three and the cursor goes to row 3. The row under the cursor need not be the last.
    QTest::newRow("last and current hold amounts")
        << QStringList{Row("5,000", "", 1, m), Row("7", "", 2, m)} << 1 << 1 << 10 << 0 << 0
        << QStringList{Row("5,000", "", 1, m), Row("7", "", 2, m), Row("", "", 10, d)} << 3;
    QTest::newRow("unfinished last row replaced, cursor above")
        << QStringList{Row("5,000", "", 2, m), Row("", "", 3, m)} << 1 << 1 << 1 << 0 << 0
        << QStringList{Row("5,000", "", 2, m), Row("", "", 1, d)} << 2;
    // The row count stays the same: the last row's heading 3 and its Mordad date give way to
    // heading 1 and Tir, but the description "x" survives.
    QTest::newRow("unfinished last row replaced, cursor on it")
        << QStringList{Row("5,000", "", 2, m), Row("", "x", 3, m)} << 0 << 2 << 1 << 0 << 0
        << QStringList{Row("5,000", "", 2, m), Row("", "x", 1, d)} << 2;
    // Two effects at once. The empty row 5 is dropped, and then nothing is added, because the
    // cursor's row 3 has no amount and is not the last of the four rows left.
    QTest::newRow("current empty, not last: refused, last dropped")
        << QStringList{Row("1"), Row("2"), Row(""), Row("4"), Row("")} << 0 << 3 << 2 << 0 << 0
        << QStringList{Row("1"), Row("2"), Row(""), Row("4")} << 3;
    QTest::newRow("current empty, last full: refused")
        << QStringList{Row("1"), Row(""), Row("3")} << 0 << 2 << 2 << 0 << 0
        << QStringList{Row("1"), Row(""), Row("3")} << 2;
    // The second row is dropped, which makes the first the last one. It may then be used for the
    // entry: it takes heading 4 and the date and keeps "a".
    QTest::newRow("two empty rows, cursor on first")
        << QStringList{Row("", "a"), Row("", "b")} << 0 << 1 << 4 << 0 << 0
        << QStringList{Row("", "a", 4, d)} << 1;
    // The cursor's own row is the one dropped, so the cursor falls back to row 1, and the result
    // is the same as with the cursor on the first row.
    QTest::newRow("two empty rows, cursor on second")
        << QStringList{Row("", "a"), Row("", "b")} << 0 << 2 << 4 << 0 << 0
        << QStringList{Row("", "a", 4, d)} << 1;
    // On yes only the heading changes: the amount, the description and the Mordad date stay, and
    // no row is added.
    QTest::newRow("heading changed on yes") << QStringList{Row("25,000", "d", 2, m)} << 2 << 1 << 3
                                            << 1 << 1 << QStringList{Row("25,000", "d", 3, m)} << 1;
    // Category 6 has one heading for a new entry and another for a changed one. The expected row
    // is built by swapping the heading text inside the joined string, which works because that
    // text occurs there once.
    QTest::newRow("travel heading changed to the car text")
        << QStringList{Row("25,000", "d", 2, m)} << 2 << 1 << 6 << 1 << 1
        << QStringList{Row("25,000", "d", 2, m).replace(NewEntryHeading(2), ChangedHeading(6))}
        << 1;
    QTest::newRow("heading question: no starts a new entry")
        << QStringList{Row("25,000", "d", 2, m)} << 2 << 1 << 3 << 3 << 1
        << QStringList{Row("25,000", "d", 2, m), Row("", "", 3, d)} << 2;
    QTest::newRow("heading question: unanswered starts a new entry")
        << QStringList{Row("25,000", "d", 2, m)} << 2 << 1 << 6 << 0 << 1
        << QStringList{Row("25,000", "d", 2, m), Row("", "", 6, d)} << 2;
    // An amount of 0 is handled in two ways: it is too little to ask about a change of heading,
    // yet the row is not taken for an empty one, so a new row is appended after it. The queued yes
    // stays unused.
    QTest::newRow("amount 0 on heading asks nothing")
        << QStringList{Row("0", "", 2, m)} << 2 << 1 << 3 << 1 << 0
        << QStringList{Row("0", "", 2, m), Row("", "", 3, d)} << 2;
    QTest::newRow("heading question only in the heading column")
        << QStringList{Row("25,000", "", 2, m)} << 3 << 1 << 3 << 1 << 0
        << QStringList{Row("25,000", "", 2, m), Row("", "", 3, d)} << 2;
    // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, and must still be
    // seen as an amount.
    QTest::newRow("big amount counts as present")
        << QStringList{Row("3,000,000,000", "", 2, m)} << 1 << 1 << 9 << 0 << 0
        << QStringList{Row("3,000,000,000", "", 2, m), Row("", "", 9, d)} << 2;
  }
  void addEntry() {
    QFETCH(QStringList, rows);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, category);
    QFETCH(int, answer);
    QFETCH(int, asked);
    QFETCH(QStringList, after);
    QFETCH(int, currentRow);
    start(rows, column, row);
    // Queued even when no question is expected; the count of questions asked shows whether one was
    // put.
    prompter.answers << answer;
    editor->AddEntry(category);
    QCOMPARE(Dump(table), after);
    QCOMPARE(table.currentRow(), currentRow);
    QCOMPARE(int(prompter.questionsAsked.size()), asked);
    if (asked) {
      // Question 4 is the one about changing the heading.
      QCOMPARE(prompter.questionsAsked.front(), 4);
      // Enter answers "no": the entry just typed keeps its heading.
      QCOMPARE(prompter.questionDefaults.front(), 3);
    }
    QVERIFY(prompter.messages.isEmpty());
    const bool changedHeading = asked && answer == 1;
    // The rows given in the data are dated Mordad or not at all, so a last row that ends in Tir
    // can only be the new entry. The size check comes first because last() must not be called on
    // an empty list.
    const bool added = Dump(table).size() > 0 && Dump(table).last().endsWith(Tir());
    if (added && !changedHeading) {
      // A new entry leaves the cursor in the amount column, ready for typing, and asks for the
      // focus exactly once. A changed heading is left out of this check.
      QCOMPARE(table.currentColumn(), 0);
      QCOMPARE(host.focus, 1);
    }
  }

  void addEntryWithoutEntryRows() {
    start({Row("", "old")});
    // Lowering the count hides row 1 but keeps its text, and the cursor falls back to row 0. That
    // is why "old" is back in the description once AddEntry raises the count again.
    table.setRowCount(1);  // the header row alone: it is an ordinary row now
    QCOMPARE(table.currentRow(), 0);
    editor->AddEntry(2);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(Dump(table), QStringList{Row("", "old", 2, Tir())});
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.currentColumn(), 0);
  }

  void addEntryDateText_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::newRow("esfand 1399") << MonthName(12) << "1399";
    QTest::newRow("dey 1391") << MonthName(10) << "1391";
  }
  // The date is joined from the selected texts as they are, so it must follow a selection made
  // after start() and not the default one.
  void addEntryDateText() {
    QFETCH(QString, month);
    QFETCH(QString, year);
    start({Row("")});
    editor->setSelectedMonth(month);
    editor->setSelectedYear(year);
    editor->AddEntry(7);
    QCOMPARE(table.cell(LedgerTable::Date, 1), month + QLatin1Char(' ') + year);
    QCOMPARE(table.cell(LedgerTable::Heading, 1), NewEntryHeading(7));
  }

  void addEntryWithoutSelectedItemChangesNothing_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::newRow("no month") << QString() << "1390";
    QTest::newRow("no year") << MonthName(4) << QString();
  }
  void addEntryWithoutSelectedItemChangesNothing() {
    QFETCH(QString, month);
    QFETCH(QString, year);
    // The same layout as the case where an unfinished last row is replaced. With a month and a
    // year selected, AddEntry would rewrite row 2, so unchanged rows show that it stopped before
    // its first change.
    const QStringList rows{Row("5,000", "", 2, Mordad()), Row("", "", 3, Mordad())};
    start(rows, 1, 1);
    editor->setSelectedMonth(month);
    editor->setSelectedYear(year);
    editor->AddEntry(1);
    QCOMPARE(Dump(table), rows);  // not even the unfinished row is dropped
    QCOMPARE(table.currentRow(), 1);
    // A change of heading needs no date.
    table.setCurrent(LedgerTable::Heading, 1);
    prompter.answers << 1;
    editor->AddEntry(1);
    QCOMPARE(table.cell(LedgerTable::Heading, 1), ChangedHeading(1));
  }

  // 0 and 11 are the numbers just outside the categories 1 to 10.
  void addEntryIgnoresUnknownCategory() {
    start({Row("5", "", 2, Tir())});
    editor->AddEntry(0);
    editor->AddEntry(11);
    QCOMPARE(Dump(table), QStringList{Row("5", "", 2, Tir())});
  }

  void addEntryRecomputesBeforeAndAfterDating() {
    // The row move recomputes with the new row still undated (its scope is
    // the empty date), the column move again with the date in place.
    start({Row("1,000", "", 1, Tir())}, 1, 1);
    // start() has already recomputed with the host watching, so the labels seen so far are dropped
    // before the call under test.
    host.label1Seen.clear();
    editor->AddEntry(1);
    // The empty label comes from the row move, as no undated row has heading 1. The column move
    // from 1 to 0 then counts Tir again and gives 1,000.
    QCOMPARE(host.label1Seen, (QStringList{QString(), QStringLiteral("1,000")}));
  }

  // With the cursor on the amount column already, no column move follows
  // the row move: the totals must not stay on the undated row's (empty) month.
  void addEntryFromTheAmountColumnShowsTheMonth() {
    start({Row("1,000", "", 1, Tir()), Row("250", "", 2, Tir())}, 0, 2);
    editor->AddEntry(2);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(editor->totalLabel(1), QStringLiteral("1,000"));
    // The new line has no amount yet: it counts as 0, the panel stays.
    QCOMPARE(editor->totalLabel(4), QStringLiteral("250"));
  }

  // A change of heading moves the amount to its new category at once.
  void addEntryHeadingChangeRecomputes() {
    start({Row("25,000", "", 2, Tir())}, 2, 1);
    // Category 2 is shown in Label4 and category 10 in Label2, so the amount has to leave one
    // label and appear in the other.
    QCOMPARE(editor->totalLabel(4), QStringLiteral("25,000"));
    const int before = host.totals;
    prompter.answers << 1;
    editor->AddEntry(10);
    QVERIFY(host.totals > before);
    QCOMPARE(editor->totalLabel(2), QStringLiteral("25,000"));
    // Empty and not "0": no row counts under this label any more.
    QCOMPARE(editor->totalLabel(4), QString());
  }

  void addEntryUnreadableAmountLeavesTableAlone() {
    // An amount past the largest number does not read ("12.5" under a
    // decimal comma once did not either; a "." now reads as the point in
    // every locale).
    // The totals would stop at it first; they are not the subject here.
    start({Row(QString(400, QLatin1Char('9')), "", 2, Tir()), Row("", "", 2, Tir())}, 2, 1, false);
    // 400 nines lie far above the largest double, about 1.8e308. The exception must come before
    // the unfinished last row is dropped, so the count stays 3 with the header.
    const QStringList before = Dump(table);
    QVERIFY_THROWS_EXCEPTION(ConversionError, editor->AddEntry(3));
    QCOMPARE(Dump(table), before);
    QCOMPARE(table.rowCount(), 3);
  }

  // ---- the amount buffer

  void typing_data() {
    // Each case gives the text already in the cell, the keys typed, and the cell after each key.
    // Typing starts from an empty buffer and not from the old cell text.
    QTest::addColumn<QString>("cellBefore");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");
    const QString bs(QChar(8));
    QTest::newRow("digits") << ""
                            << "125000"
                            << QStringList{"1", "12", "125", "1,250", "12,500", "125,000"};
    // "+" multiplies by 1000: 25 becomes 25,000.
    QTest::newRow("plus") << ""
                          << "25+" << QStringList{"2", "25", "25,000"};
    // "-" multiplies by 100 and is no sign here: 25 becomes 2,500.
    QTest::newRow("minus") << ""
                           << "25-" << QStringList{"2", "25", "2,500"};
    QTest::newRow("plus twice") << ""
                                << "2++" << QStringList{"2", "2,000", "2,000,000"};
    QTest::newRow("point and plus") << ""
                                    << "1.5+" << QStringList{"1", "1.", "1.5", "1,500"};
    // Commas are set by counting three characters from the right, with the point counted as one.
    // "1.23" has four characters and becomes "1,.23", and "1.2345" becomes "1.2,345". The product
    // 1234.5 has six, so it reads "123,4.5".
    QTest::newRow("short fraction under plus")
        << ""
        << "1.2345+" << QStringList{"1", "1.", "1.2", "1,.23", "1.,234", "1.2,345", "123,4.5"};
    // Zeros in front stay while digits are typed and go when a product is formed: 007 times 1000
    // is 7,000.
    QTest::newRow("leading zeros go") << ""
                                      << "007+" << QStringList{"0", "00", "007", "7,000"};
    // The buffer is empty although the cell shows 5,000, so there is nothing to multiply and the
    // cell is emptied. "-" and backspace do the same.
    QTest::newRow("plus on empty empties") << "5,000"
                                           << "+" << QStringList{""};
    QTest::newRow("minus on empty empties") << "5,000"
                                            << "-" << QStringList{""};
    QTest::newRow("backspace on empty empties") << "5,000" << bs << QStringList{""};
    QTest::newRow("backspace") << ""
                               << "1250" + bs << QStringList{"1", "12", "125", "1,250", "125"};
    // Backspace does not take away a lone 0, so the cell keeps "0" instead of becoming empty.
    QTest::newRow("backspace on 0 keeps it") << ""
                                             << "0" + bs << QStringList{"0", "0"};
    QTest::newRow("backspace on 0.5") << ""
                                      << "0.5" + bs << QStringList{"0", "0.", "0.5", "0."};
    // The 7 replaces 5,000 instead of extending it to 50,007, because the buffer starts empty in a
    // row just entered.
    QTest::newRow("always typed anew") << "5,000"
                                       << "7" << QStringList{"7"};
    // Persian digits are put into the cell as 0 to 9, so they group and multiply like the others.
    QTest::newRow("persian digits")
        << "" << QString::fromUtf8("۲۵+") << QStringList{"2", "25", "25,000"};
    QTest::newRow("letters vanish") << "5,000"
                                    << "a" << QStringList{"5,000"};
    QTest::newRow("a second point is refused")
        << ""
        << "1..5+" << QStringList{"1", "1.", "1.", "1.5", "1,500"};
    // Amounts stop at 15 digits: the key that would pass them is refused.
    QTest::newRow("no product past 15 digits") << ""
                                               << "2+++++" + bs
                                               << QStringList{"2",
                                                              "2,000",
                                                              "2,000,000",
                                                              "2,000,000,000",
                                                              "2,000,000,000,000",
                                                              "2,000,000,000,000",
                                                              "200,000,000,000"};
    // Ten digits, past the signed 32-bit range. Backspace must still take off just the last digit:
    // 3,000,000,000 becomes 300,000,000.
    QTest::newRow("backspace past two billion")
        << ""
        << "3000000000" + bs
        << QStringList{"3",          "30",        "300",        "3,000",       "30,000",
                       "300,000",    "3,000,000", "30,000,000", "300,000,000", "3,000,000,000",
                       "300,000,000"};
    // The sixteenth key leaves the fifteen digits as they were, so the last two expected texts are
    // equal.
    QTest::newRow("no digit past 15") << ""
                                      << "1234567890123456"
                                      << QStringList{"1",
                                                     "12",
                                                     "123",
                                                     "1,234",
                                                     "12,345",
                                                     "123,456",
                                                     "1,234,567",
                                                     "12,345,678",
                                                     "123,456,789",
                                                     "1,234,567,890",
                                                     "12,345,678,901",
                                                     "123,456,789,012",
                                                     "1,234,567,890,123",
                                                     "12,345,678,901,234",
                                                     "123,456,789,012,345",
                                                     "123,456,789,012,345"};
  }
  void typing() {
    QFETCH(QString, cellBefore);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    start({Row(cellBefore, "", 2, Tir()), Row("", "", 3, Tir())}, 0, 2);
    type("1");  // something in the buffer of another row first
    // The move to another row empties the buffer, so the "1" typed in row 2 must not show up in
    // front of the keys under test.
    table.setCurrentRow(1);
    QCOMPARE(type(keys), shown);
  }

  // Digits after a point count as well: DigitsToInt reads them all.
  void amountStopsAtFifteenDigits() {
    start({Row("", "", 2, Tir())});
    // Works on the buffer alone, and false means refused. The point is not counted as a digit: 13
    // digits before it and 2 after it make 15, so the whole string is accepted and the next digit
    // is not.
    for (QChar c : QStringLiteral("1234567890123.45")) QVERIFY(editor->ApplyAmountKey(c));
    QVERIFY(!editor->ApplyAmountKey(QLatin1Char('6')));
    QVERIFY(!editor->ApplyAmountKey(QLatin1Char('+')));
    QCOMPARE(editor->amountBuffer(), QStringLiteral("1234567890123.45"));
    // Typed as keys: refused with a message, and the cell keeps the amount.
    editor->sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
    type("123456789012345");
    const QString shown = table.cell(LedgerTable::Amount, 1);
    // Called directly and not through type(), because the verdict is needed. After the refusal the
    // cell and the buffer must both hold the old fifteen digits.
    QCOMPARE(editor->sg1KeyPress(QLatin1Char('9')), LedgerEditor::CharVerdict::Refuse);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages.front().contains(QStringLiteral("15")));
    QCOMPARE(table.cell(LedgerTable::Amount, 1), shown);
    QCOMPARE(editor->amountBuffer(), QStringLiteral("123456789012345"));
  }

  // A letter in the amount column is refused with a note that names it;
  // Enter and Esc pass without one. "+" and "-" say what they did.
  void amountKeysExplainThemselves() {
    start({Row("", "", 2, Tir())});
    // The two letters leave the cell at "12", and the buffer too, which is why the "-" below gives
    // 1,200.
    QCOMPARE(type("12ab"), (QStringList{"1", "12", "12", "12"}));
    QCOMPARE(host.notes.size(), 2);
    QVERIFY(host.notes[0].contains(QLatin1Char('a')));
    QVERIFY(host.notes[1].contains(QLatin1Char('b')));
    host.notes.clear();
    editor->sg1KeyPress(QChar(13));
    editor->sg1KeyPress(QChar(27));
    QVERIFY(host.notes.isEmpty());
    // The note for a product must name the factor and the result: 12 times 100 is 1,200.
    QCOMPARE(type("-"), QStringList{"1,200"});
    QCOMPARE(host.notes.size(), 1);
    QVERIFY(host.notes[0].contains(QStringLiteral("100")));
    QVERIFY(host.notes[0].contains(QStringLiteral("1,200")));
    QVERIFY(LedgerEditor::AmountKeysHint().contains(QStringLiteral("1000")));
    QVERIFY(LedgerEditor::AmountKeysHint().contains(QStringLiteral("100")));
  }

  // A typed point says what it is; a second one is refused with a note, and
  // the amount stays one that reads.
  void thePointExplainsItself() {
    start({Row("", "", 2, Tir())});
    QCOMPARE(type("25."), (QStringList{"2", "25", "25."}));
    QCOMPARE(host.notes, QStringList{LedgerEditor::PointTypedNote()});
    host.notes.clear();
    // The first "." is refused as the buffer is already "25.". The 5 makes "25.5", four characters
    // and so grouped as "2,5.5", and the last "." is refused again.
    QCOMPARE(type(".5."), (QStringList{"25.", "2,5.5", "2,5.5"}));
    QCOMPARE(host.notes, (QStringList{LedgerEditor::SecondPointRefusedNote(),
                                      LedgerEditor::SecondPointRefusedNote()}));
    // A second point is answered by a note under the grid, not by a message the user must close.
    QVERIFY(prompter.messages.isEmpty());
    // The odd grouping does no harm to the value: "2,5.5" still reads as 25.5.
    QCOMPARE(ParseAmount(table.cell(LedgerTable::Amount, 1)), 25.5);
    QVERIFY(LedgerEditor::AmountKeysHint().contains(QStringLiteral("ممیز")));
  }

  // The point is "." whatever the user's number format: the book reads it
  // so everywhere, so "+" and "-" multiply a fraction under a Persian
  // locale too, and write the product with ".".
  void pointIsThePointInEveryLocale() {
    // U+066B is the decimal separator of Persian and Arabic text. init() puts "." back before the
    // next test.
    SetDecimalSeparator(QChar(0x066B));
    start({Row("", "", 2, Tir())});
    QCOMPARE(type("12+"), (QStringList{"1", "12", "12,000"}));
    table.setCurrentRow(1);
    editor->sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
    // 1.5 times 1000 is 1,500, and a second factor of 100 gives 150,000: a product goes back into
    // the buffer and can be multiplied again.
    QCOMPARE(type("1.5+-"), (QStringList{"1", "1.", "1.5", "1,500", "150,000"}));
    editor->sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
    QCOMPARE(type("1.2345-"),
             (QStringList{"1", "1.", "1.2", "1,.23", "1.,234", "1.2,345", "123,.45"}));
    // The Persian keyboard's decimal separator types the point.
    editor->sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
    // The key is U+066B but the cell gets ".", so the stored text does not depend on the keyboard.
    QCOMPARE(type(QString::fromUtf16(u"2\u066B5")), (QStringList{"2", "2.", "2.5"}));
    editor->RecomputeTotals();
    QCOMPARE(editor->totalLabel(4), QStringLiteral("2.5"));
  }

  // An amount with a fraction is kept in the file's grouping, and the
  // notes and messages about it name it as the grid shows it.
  void notesNameAFractionAsTheGridShowsIt() {
    start({Row("", "", 2, Tir())});
    QCOMPARE(type("1.2345-"),
             (QStringList{"1", "1.", "1.2", "1,.23", "1.,234", "1.2,345", "123,.45"}));
    QCOMPARE(host.notes.size(), 2);  // the point, then the product
    // The cell holds "123,.45", grouped by characters, but the note must give the number in its
    // plain form.
    QVERIFY2(host.notes.back().endsWith(QStringLiteral(": 123.45")), qPrintable(host.notes.back()));
    editor->sg1KeyDown(Qt::Key_Escape, Qt::NoModifier);
    type("1234567890123.45");
    // Sixteen characters grouped by threes from the right: ".45" is the last group, so a comma
    // stands directly before the point.
    QCOMPARE(table.cell(LedgerTable::Amount, 1), QStringLiteral("1,234,567,890,123,.45"));
    QCOMPARE(editor->sg1KeyPress(QLatin1Char('6')), LedgerEditor::CharVerdict::Refuse);
    QCOMPARE(prompter.messages.size(), 1);
    // The spaces at both ends make sure the whole number is found in the message and not a piece
    // of a longer one.
    QVERIFY2(prompter.messages.front().contains(QStringLiteral(" 1,234,567,890,123.45 ")),
             qPrintable(prompter.messages.front()));
  }

  void amountOpensEditorAndSaysSo() {
    start({Row("", "", 2, Tir())});
    // An accepted key both shows the amount and has the view open its cell editor. The refused
    // letter below must not open it a second time.
    QCOMPARE(editor->sg1KeyPress(QLatin1Char('4')), LedgerEditor::CharVerdict::AmountShown);
    QCOMPARE(host.editorOpened, 1);
    QCOMPARE(editor->sg1KeyPress(QLatin1Char('x')), LedgerEditor::CharVerdict::Refuse);
    QCOMPARE(host.editorOpened, 1);
  }

  void bufferFollowsRowNotColumn() {
    start({Row("", "", 2, Tir()), Row("", "", 2, Tir())});
    type("12");
    table.setCurrentColumn(1);
    table.setCurrentColumn(0);
    // Going to another column and back keeps the buffer, so 3 extends 12 to 123. A new row then
    // empties it, and the same key gives 3.
    QCOMPARE(type("3"), QStringList{"123"});
    table.setCurrentRow(2);
    QCOMPARE(editor->amountBuffer(), QString());
    QCOMPARE(type("3"), QStringList{"3"});
    QCOMPARE(table.cell(LedgerTable::Amount, 1), QStringLiteral("123"));
  }

  void keysThatEmptyTheBuffer_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("empties");
    QTest::newRow("tab") << int(Qt::Key_Tab) << true;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << true;
    QTest::newRow("esc") << int(Qt::Key_Escape) << true;
    QTest::newRow("end") << int(Qt::Key_End) << true;
    QTest::newRow("home") << int(Qt::Key_Home) << true;
    // Up and Down are refused here because the amount is 0, but the buffer is emptied all the
    // same. A refused key is not a key without effect.
    QTest::newRow("up, refused") << int(Qt::Key_Up) << true;
    QTest::newRow("down, refused") << int(Qt::Key_Down) << true;
    QTest::newRow("left") << int(Qt::Key_Left) << false;
    QTest::newRow("right") << int(Qt::Key_Right) << false;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << false;
  }
  void keysThatEmptyTheBuffer() {
    QFETCH(int, key);
    QFETCH(bool, empties);
    start({Row("", "", 2, Tir())});
    editor->sg1KeyPress(QLatin1Char('0'));  // an amount of 0: Up and Down refuse
    QCOMPARE(editor->amountBuffer(), QStringLiteral("0"));
    // Only the key-down is sent, so what happens to the buffer comes from the key and not from a
    // character after it.
    editor->sg1KeyDown(key, Qt::NoModifier);
    QCOMPARE(editor->amountBuffer().isEmpty(), empties);
  }

  // ---- characters by column

  void characterRules_data() {
    // The message column is empty where the prompter must stay silent, and the verdict is stored
    // as int so that a plain column type can carry it.
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("headed");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    using V = LedgerEditor::CharVerdict;
    const QChar enter(13), esc(27), bs(8);
    QTest::newRow("heading column") << 2 << true << QChar('5') << int(V::Refuse) << QString();
    QTest::newRow("date column") << 3 << true << QChar('a') << int(V::Refuse) << QString();
    QTest::newRow("description") << 1 << true << QChar('a') << int(V::ToCellEditor) << QString();
    // A description may be typed before a heading is chosen; it is the amount that needs one.
    QTest::newRow("description, no heading")
        << 1 << false << QChar('a') << int(V::ToCellEditor) << QString();
    QTest::newRow("amount, no heading") << 0 << false << QChar('5') << int(V::Refuse) << kNoHeading;
    // The heading is checked before the character, so a letter in a row without a heading gets the
    // message about the heading and not a note about the letter.
    QTest::newRow("letter, no heading") << 0 << false << QChar('a') << int(V::Refuse) << kNoHeading;
    QTest::newRow("amount digit") << 0 << true << QChar('5') << int(V::AmountShown) << QString();
    QTest::newRow("amount letter") << 0 << true << QChar('a') << int(V::Refuse) << QString();
    QTest::newRow("persian digit")
        << 0 << true << QChar(0x06F5) << int(V::AmountShown) << QString();
    QTest::newRow("persian decimal separator")
        << 0 << true << QChar(0x066B) << int(V::AmountShown) << QString();
    QTest::newRow("enter in amount") << 0 << true << enter << int(V::Refuse) << QString();
    QTest::newRow("esc in amount") << 0 << true << esc << int(V::Refuse) << QString();
    QTest::newRow("backspace in amount") << 0 << true << bs << int(V::AmountShown) << QString();
    QTest::newRow("enter in description")
        << 1 << true << enter << int(V::ToCellEditor) << QString();
  }
  void characterRules() {
    QFETCH(int, column);
    QFETCH(bool, headed);
    QFETCH(QChar, character);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    start({Row("9", "d", headed ? 2 : 0, Tir())}, 0, 1);
    // With a heading the 7 replaces the 9. Without one it is refused with a message, so the
    // prompter is cleared before the key under test.
    editor->sg1KeyPress(QLatin1Char('7'));  // buffer "7" when headed
    table.setCurrentColumn(column);
    prompter.clear();
    const QString before = table.cell(LedgerTable::Amount, 1);
    QCOMPARE(int(editor->sg1KeyPress(character)), verdict);
    // With no messages the index is -1, and value() then gives an empty string, which is what a
    // silent case expects.
    QCOMPARE(prompter.messages.value(prompter.messages.size() - 1), message);
    if (verdict != int(LedgerEditor::CharVerdict::AmountShown))
      QCOMPARE(table.cell(LedgerTable::Amount, 1), before);
    // The change of column alone would have kept the "7"; it is the character typed in the
    // description that empties the buffer.
    if (column == 1) QVERIFY(editor->amountBuffer().isEmpty());
    // The verdict hands the character to the cell editor, and sg1KeyPress itself writes nothing
    // into the description.
    QCOMPARE(table.cell(LedgerTable::Description, 1), QStringLiteral("d"));
  }

  void enterWalksTheColumns_data() {
    QTest::addColumn<bool>("headed");
    QTest::addColumn<int>("messages");
    QTest::newRow("headed row") << true << 0;
    QTest::newRow("row without heading") << false << 2;  // each arrival in column 0
  }
  void enterWalksTheColumns() {
    QFETCH(bool, headed);
    QFETCH(int, messages);
    start({Row("5", "", headed ? 2 : 0, Tir())});
    QList<int> columns;
    QList<int> verdicts;
    for (int i = 0; i < 6; ++i) {
      // Enter goes through columns 0, 1 and 2 and skips the date column. The view sends character
      // 13 after the key-down, so that character is judged by the column just reached, not by the
      // one that was left.
      QCOMPARE(editor->sg1KeyDown(Qt::Key_Return, Qt::NoModifier),
               LedgerEditor::KeyVerdict::Handled);
      columns << table.currentColumn();
      verdicts << int(editor->sg1KeyPress(QChar(13)));
    }
    QCOMPARE(columns, (QList<int>{1, 2, 0, 1, 2, 0}));
    using V = LedgerEditor::CharVerdict;
    const QList<int> expected{int(V::ToCellEditor), int(V::Refuse), int(V::Refuse),
                              int(V::ToCellEditor), int(V::Refuse), int(V::Refuse)};
    QCOMPARE(verdicts, expected);
    QCOMPARE(int(prompter.messages.size()), messages);
    QCOMPARE(table.currentRow(), 1);
    // The keypad's Enter does the same; the date column goes back to 0 too.
    table.setCurrentColumn(3);
    editor->sg1KeyDown(Qt::Key_Enter, Qt::NoModifier);
    QCOMPARE(table.currentColumn(), 0);
  }

  // ---- Up, Down and the amount check

  void upDown_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    using V = LedgerEditor::KeyVerdict;
    const int up = Qt::Key_Up, down = Qt::Key_Down;
    // The middle row holds 0 and the last one an amount, so the same three rows cover a free move,
    // the end of the table and the amount check.
    const QStringList three{Row("1,000", "", 2), Row("0", "", 2), Row("500", "", 2)};
    QTest::newRow("down in the middle") << three << 1 << down << int(V::Default) << QString();
    QTest::newRow("up from the last") << three << 3 << up << int(V::Default) << QString();
    QTest::newRow("down on the last row") << three << 3 << down << int(V::Refuse) << kNewLine;
    QTest::newRow("down on 0") << three << 2 << down << int(V::Refuse) << kNoAmount;
    QTest::newRow("up on 0") << three << 2 << up << int(V::Refuse) << kNoAmount;
    // A lone empty row is refused without a word, while a lone row with 0 gets the message: a
    // ledger not yet begun is no mistake to point out.
    QTest::newRow("one empty row, up")
        << QStringList{Row("")} << 1 << up << int(V::Refuse) << QString();
    QTest::newRow("one empty row, down")
        << QStringList{Row("")} << 1 << down << int(V::Refuse) << QString();
    QTest::newRow("one row with 0")
        << QStringList{Row("0")} << 1 << down << int(V::Refuse) << kNoAmount;
    QTest::newRow("empty among several")
        << QStringList{Row("1"), Row("")} << 2 << up << int(V::Refuse) << kNoAmount;
    QTest::newRow("past two billion")
        << QStringList{Row("3,000,000,000"), Row("1")} << 1 << down << int(V::Default) << QString();
    // Cut down to a whole number, 0.5 would be 0 and the move would be refused; it has to count as
    // an amount.
    QTest::newRow("fraction reads by its digits")
        << QStringList{Row("0.5"), Row("1")} << 1 << down << int(V::Default) << QString();
  }
  void upDown() {
    QFETCH(QStringList, rows);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    start(rows, 0, row);
    QCOMPARE(int(editor->sg1KeyDown(key, Qt::NoModifier)), verdict);
    QCOMPARE(prompter.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(table.rowCount(), int(rows.size()) + 1);
    QCOMPARE(table.currentRow(), row);  // the view moves the cursor, not the rules
  }

  void checkAmountWithoutEntryRows() {
    start({Row("")});
    table.setRowCount(1);
    // With the header alone the check fails but says nothing, so leaving an empty grid shows no
    // message.
    QVERIFY(!editor->CheckAmount());
    editor->sg1Exit();
    QVERIFY(prompter.messages.isEmpty());
  }

  // The start-up's walk goes past the rows NextRowToCheck skips: each of
  // them passes CheckAmount without a word, and the row it stops at is one
  // the check may refuse.
  void theRowsSkippedPassTheCheck() {
    const QStringList amounts{
        "5", "1,000", "0.5", "", "0", "-3", ",-4", "7-", "x", "99999999999999999999", "12", "0,0"};
    QStringList rows;
    for (const QString &a : amounts) rows << Row(a, "", 2, Tir());
    start(rows, 0, 1, false);  // the totals would stop at the amount past 64 bits
    QList<int> stops;
    // NextRowToCheck gives the first row from "from" on that needs the check: from row 1 it is row
    // 4, the empty amount. The rows before it are tested one by one, and a row that is its own
    // answer is recorded as a stop.
    for (int from = 1; from < table.rowCount(); ++from) {
      const int next = editor->NextRowToCheck(from);
      QVERIFY(next >= from);
      for (int r = from; r < next; ++r) {
        table.setCurrentRow(r);
        QVERIFY2(editor->CheckAmount(), qPrintable(amounts[r - 1]));
        QVERIFY(prompter.messages.isEmpty());
      }
      if (next == from) stops << from;
    }
    // "", "0", "-3", ",-4" (a sign after a comma reads as one in the facts),
    // "x", the amount past 64 bits, "0,0".
    QCOMPARE(stops, (QList<int>{4, 5, 6, 7, 9, 10, 12}));
    QCOMPARE(editor->NextRowToCheck(12), 12);
    // Past the last row the answer is the row count, which ends a walk over the rows. The "7-" in
    // row 8 is not among the stops: a sign at the end does not make the row doubtful.
    QCOMPARE(editor->NextRowToCheck(13), table.rowCount());
  }

  void leavingTheGridChecksButIsNeverRefused() {
    start({Row("1"), Row("")}, 0, 2);
    editor->sg1Exit();
    QCOMPARE(prompter.messages, QStringList{kNoAmount});
  }

  // ---- deleting

  void deleteLine_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("currentRow");
    const QStringList five{Row("1", "a", 1, Tir()), Row("2", "b", 1, Tir()),
                           Row("3", "c", 1, Tir()), Row("4", "d", 1, Tir()),
                           Row("5", "e", 1, Tir())};
    QStringList third = five, last = five;
    third.removeAt(2);
    last.removeAt(4);
    // Row 4 moves up into the gap and the cursor stays on row 3. After the last row is deleted the
    // cursor has to step back to row 4.
    QTest::newRow("third of five") << 3 << 1 << third << 3;
    QTest::newRow("the last row") << 5 << 1 << last << 4;
    QTest::newRow("no") << 3 << 3 << five << 3;
    QTest::newRow("cancel") << 3 << 2 << five << 3;
    QTest::newRow("unanswered") << 3 << 0 << five << 3;
  }
  void deleteLine() {
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    QFETCH(int, currentRow);
    start({Row("1", "a", 1, Tir()), Row("2", "b", 1, Tir()), Row("3", "c", 1, Tir()),
           Row("4", "d", 1, Tir()), Row("5", "e", 1, Tir())},
          0, row);
    // Fills the buffer without changing the cell, so the test can see whether the buffer was
    // emptied by the deletion or kept after a no.
    editor->ApplyAmountKey(QLatin1Char('9'));
    const QString totalBefore = editor->totalLabel(1);
    prompter.answers << answer;
    editor->N13Click();
    QCOMPARE(prompter.questionsAsked, QList<int>{2});
    // Enter answers yes for one line, while deleting everything has no as its default.
    QCOMPARE(prompter.questionDefaults, QList<int>{1});
    QCOMPARE(Dump(table), after);
    QCOMPARE(table.currentRow(), currentRow);
    if (answer == 1) {
      QVERIFY(editor->amountBuffer().isEmpty());
      QCOMPARE(editor->totalLabel(1), ReferenceTotals(table, false)[0]);
      // Nothing of the deleted row comes back when the count is raised.
      table.setRowCount(table.rowCount() + 1);
      QCOMPARE(Dump(table).last(), Row(""));
    } else {
      QCOMPARE(editor->totalLabel(1), totalBefore);
      QCOMPARE(editor->amountBuffer(), QStringLiteral("9"));
    }
  }

  void deleteOnlyLineLeavesTheHeaderAlone() {
    start({Row("5", "a", 10, Tir())});
    prompter.answers << 1;
    editor->N13Click();
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(editor->totalLabel(2), QString());
    // The header row is current now: deleting asks nothing.
    editor->N13Click();
    // The count is still 1, so the second click put no question. The header text below must also
    // have survived both clicks.
    QCOMPARE(prompter.questionsAsked.size(), 1);
    QCOMPARE(table.cell(LedgerTable::Amount, 0), LedgerTable::HeaderText(0));
  }

  void deleteAll_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("no") << 3 << false;
    QTest::newRow("unanswered") << 0 << false;
  }
  void deleteAll() {
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    const QStringList rows{Row("1,000", "a", 10, Tir()), Row("2", "b", 1, Tir()),
                           Row("", "c", 2, Tir())};
    start(rows, 2, 2);
    // The count includes the header, so two entries stay in view and the third, with "c", lies
    // beyond the end.
    table.setRowCount(3);  // the unfinished row is hidden but kept
    prompter.answers << answer;
    editor->N23Click();
    QCOMPARE(prompter.questionsAsked, QList<int>{1});
    QCOMPARE(prompter.questionDefaults, QList<int>{3});
    if (deleted) {
      // One blank row is left to type in, not the header alone. The cursor goes to row 1 and keeps
      // its column.
      QCOMPARE(Dump(table), QStringList{Row("")});
      QCOMPARE(table.currentRow(), 1);
      QCOMPARE(table.currentColumn(), 2);
      QCOMPARE(labels(), QStringList(10, QString()));
      // Raising the count to 4 would bring "c" back if the deletion had cleared just the visible
      // rows.
      table.setRowCount(4);
      QCOMPARE(Dump(table), (QStringList{Row(""), Row(""), Row("")}));
    } else {
      QCOMPARE(Dump(table), rows.mid(0, 2));
      QCOMPARE(editor->totalLabel(2), QStringLiteral("1,000"));
    }
  }

  // ---- totals

  void totals_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("labels");  // Label1 .. Label10
    const QString t = Tir(), m = Mordad();
    const QStringList rent{Row("1,000,000", "", 1, t), Row("500,000", "", 1, m)};
    // Ten empty labels with one filled in. The label is given by its number from 1, hence the - 1.
    auto only = [](int label, const QString &text) {
      QStringList l(10, QString());
      l[label - 1] = text;
      return l;
    };
    QTest::newRow("this month, tir") << rent << 1 << false << only(1, "1,000,000");
    // The scope is the date of the cursor's row: on row 2 it is Mordad, and the 1,000,000 of Tir
    // is left out.
    QTest::newRow("this month, mordad") << rent << 2 << false << only(1, "500,000");
    QTest::newRow("all") << rent << 1 << true << only(1, "1,500,000");
    QTest::newRow("same month other year")
        << QStringList{Row("1", "", 2, t), Row("2", "", 2, MonthName(4) + " 1391")} << 1 << false
        << only(4, "1");
    // A month read back from the file carries the Arabic Yeh.
    QTest::newRow("either yeh is the same month")
        << QStringList{Row("1", "", 2, QStringLiteral("تير 1390")), Row("2", "", 2, t),
                       Row("4", "", 2, QStringLiteral("فروردين 1390"))}
        << 2 << false << only(4, "3");
    // The cursor is on an undated row, so the empty date is the scope: 2 + 4 is 6, and the 1 dated
    // Tir is not counted.
    QTest::newRow("empty scope counts undated rows")
        << QStringList{Row("1", "", 2, t), Row("2", "", 2), Row("4", "", 2)} << 2 << false
        << only(4, "6");
    QTest::newRow("income") << QStringList{Row("1,500,000", "", 10, t), Row("2,500,000", "", 10, t)}
                            << 1 << false << only(2, "4,000,000");
    QTest::newRow("other costs") << QStringList{Row("7", "", 9, t)} << 1 << false << only(10, "7");
    // The heading holds both the word for income and the word for rent. It must go to Label1 with
    // the rent and not to Label2 with the income, so the order in which the words are looked for
    // matters.
    QTest::newRow("rent comes before income")
        << QStringList{RowWithHeading("5", QStringLiteral("درآمد اجاره"), t)} << 1 << false
        << only(1, "5");
    QTest::newRow("both travel headings")
        << QStringList{Row("1", "", 6, t), RowWithHeading("2", ChangedHeading(6), t)} << 1 << false
        << only(3, "3");
    // A label is empty when no row counts under it and "0" when one does but has no amount.
    QTest::newRow("empty amount shows 0")
        << QStringList{Row("", "", 3, t)} << 1 << false << only(6, "0");
    // A "." is the decimal point, as the reports and the file read it.
    QTest::newRow("point is the decimal point")
        << QStringList{Row("12.5", "", 5, t)} << 1 << false << only(9, "12.5");
    QTest::newRow("fraction with thousands")
        << QStringList{Row("2,500.5", "", 2, t), Row("1,000", "", 2, t)} << 1 << false
        << only(4, "3,500.5");
    // "1,0.5" is how typing stores 10.5. The sum 0.5 + 10.5 + 7 is 18, shown without a point as
    // nothing is left after it.
    QTest::newRow("fractions that make a whole")
        << QStringList{Row("0.5", "", 2, t), Row("1,0.5", "", 2, t), Row("7", "", 2, t)} << 1
        << false << only(4, "18");
    QTest::newRow("a point with nothing after it")
        << QStringList{Row("2,500.", "", 2, t)} << 1 << false << only(4, "2,500");
    QTest::newRow("unknown heading counts nowhere")
        << QStringList{RowWithHeading("5", "x", t)} << 1 << false << QStringList(10, QString());
    QTest::newRow("past 32 bits")
        << QStringList{Row("2,000,000,000", "", 10, t), Row("2,000,000,000", "", 10, t),
                       Row("5,000,000,000", "", 7, t)}
        << 1 << false
        << QStringList{"", "4,000,000,000", "", "", "5,000,000,000", "", "", "", "", ""};
    QStringList every;
    QStringList expected(10, QString());
    // Indexed by category, with place 0 unused: category 2 is shown in Label4, category 10 in
    // Label2. Each amount equals its category number, so a total under the wrong label can be told
    // at once.
    const int labelOf[11] = {0, 1, 4, 6, 8, 9, 3, 5, 7, 10, 2};
    for (int c = 1; c <= 10; ++c) {
      every << Row(QString::number(c), "", c, t);
      expected[labelOf[c] - 1] = QString::number(c);
    }
    QTest::newRow("each category under its own label") << every << 1 << false << expected;
  }
  void totals() {
    QFETCH(QStringList, rows);
    QFETCH(int, row);
    QFETCH(bool, all);
    QFETCH(QStringList, labels);
    start(rows, 0, row);
    const int before = host.totals;
    // One call has to recompute once and give the focus back once, even when the scope is already
    // the one asked for.
    editor->setScopeAll(all);
    // The column fetched above hides the method of the same name, hence "this->".
    QCOMPARE(this->labels(), labels);
    QCOMPARE(host.totals, before + 1);
    QCOMPARE(host.focus, 1);
    // The scan over kept row facts agrees with the cells read anew.
    const auto reference = ReferenceTotals(table, all);
    QCOMPARE(this->labels(), QStringList(reference.begin(), reference.end()));
  }

  void totalsFailures_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("throws");
    const QString t = Tir(), m = Mordad();
    // Each amount fits in a signed 64-bit number, whose largest value is about 9.22e18, but the
    // sum of 1.8e19 does not. The check therefore has to cover the adding as well as the reading.
    QTest::newRow("total past 64 bits") << QStringList{Row("9,000,000,000,000,000,000", "", 1, t),
                                                       Row("9,000,000,000,000,000,000", "", 1, t)}
                                        << true;
    QTest::newRow("amount past 64 bits")
        << QStringList{Row("1", "", 1, t), Row("10,000,000,000,000,000,000", "", 2, t)} << true;
    QTest::newRow("lone minus") << QStringList{Row("1", "", 1, t), Row("-", "", 2, t)} << true;
    // A row outside the scope is not read for the totals, so its bad amount must not stop them.
    // The same holds for a row without a heading.
    QTest::newRow("unreadable in another month")
        << QStringList{Row("1", "", 1, t), Row("-", "", 2, m)} << false;
    QTest::newRow("unreadable without heading")
        << QStringList{Row("1", "", 1, t), Row("-", "", 0, t)} << false;
  }
  void totalsFailures() {
    QFETCH(QStringList, rows);
    QFETCH(bool, throws);
    start(rows, 0, 1, false);
    if (throws) {
      QVERIFY_THROWS_EXCEPTION(ConversionError, editor->RecomputeTotals());
      // Row 1 alone would give 1 in Label1; the failure in row 2 must keep that partial sum from
      // being shown.
      QCOMPARE(labels(), QStringList(10, QString()));  // no half sums shown
    } else {
      editor->RecomputeTotals();
      QCOMPARE(editor->totalLabel(1), QStringLiteral("1"));
    }
  }

  void cursorMovesRecompute() {
    start({Row("1,000,000", "", 1, Tir()), Row("500,000", "", 1, Mordad())});
    editor->RecomputeTotals();
    const int before = host.totals;
    table.setCurrent(0, 1);  // the same cell: nothing
    QCOMPARE(host.totals, before);
    table.setCurrentRow(2);
    QCOMPARE(host.totals, before + 1);
    QCOMPARE(editor->totalLabel(1), QStringLiteral("500,000"));
    table.setCurrentColumn(3);
    QCOMPARE(host.totals, before + 2);
    // A key-up recomputes even though the cursor has not moved, as the key may have changed the
    // amount.
    editor->sg1KeyUp();
    QCOMPARE(host.totals, before + 3);
  }

  void failureInACursorMoveReachesEveryListener() {
    // A counted amount that cannot be read: a move of the cursor shows the
    // error box but the table still tells its other listeners, and the
    // operation that moved the cursor completes.
    struct Counter : LedgerTable::Listener {
      int moves = 0;
      void currentChanged(int, int) override { ++moves; }
    } later;
    start({Row("1", "", 1, Tir()), Row("-", "", 1, Tir())}, 0, 1, false);
    // Added after the editor was built on the table, so it shows whether a failure in the editor's
    // own handling keeps the move from those who listen later.
    table.addListener(&later);
    table.setCurrentRow(2);
    QCOMPARE(later.moves, 1);
    QCOMPARE(prompter.errors.size(), 1);
    QCOMPARE(labels(), QStringList(10, QString()));
    table.setCell(LedgerTable::Amount, 2, QStringLiteral("5"));  // the row may be left now
    // Changing a cell adds no error by itself; the unreadable amount is met at the next move of
    // the cursor.
    table.setCell(LedgerTable::Amount, 1, QStringLiteral("-"));
    table.setCurrentColumn(1);
    QCOMPARE(prompter.errors.size(), 2);
    editor->AddEntry(2);  // the column move at its end counts row 1 again
    QCOMPARE(prompter.errors.size(), 3);
    QCOMPARE(Dump(table).last(), Row("", "", 2, Tir()));
    QCOMPARE(table.currentRow(), 3);
    QCOMPARE(table.currentColumn(), 0);
    // Four moves: one to row 2, one to column 1, and two in AddEntry, first to the new row and
    // then to the amount column.
    QCOMPARE(later.moves, 4);
    // The listener lives on this slot's stack, so the table has to let go of it before the slot
    // returns.
    table.removeListener(&later);
  }

  void loadRecomputesAndEmptiesTheBuffer() {
    start({Row("", "", 1, Tir())});
    editor->sg1KeyPress(QLatin1Char('4'));
    {
      // The changes are grouped while this guard lives, and the results are checked after its
      // scope ends. Row 1 holds the 4 just typed and row 2 gets 8, which makes 12. The buffer must
      // be empty although the cursor's row is still the same.
      LedgerTable::BulkUpdate bulk(table);
      table.setRowCount(3);
      table.setCell(0, 2, QStringLiteral("8"));
      table.setCell(2, 2, NewEntryHeading(1));
      table.setCell(3, 2, Tir());
    }
    QCOMPARE(editor->totalLabel(1), QStringLiteral("12"));
    QVERIFY(editor->amountBuffer().isEmpty());
  }

  // Every kind of change to the table, at random: the kept row facts must
  // give the totals that the cells give.
  void totalsFollowEveryChange() {
    start({Row("1", "", 1, Tir())});
    // The seed is fixed, so each run takes the same path and the step number in a failure leads
    // back to the same state.
    QRandomGenerator rng(7);
    const QStringList dates{Tir(), Mordad(), QString()};
    const QStringList amounts{"", "0", "12", "1,500", "3,000,000,000", "0.5"};
    for (int step = 0; step < 3000; ++step) {
      const int rows = table.rowCount();
      switch (rng.bounded(8)) {
        case 0:
          // The upper bound is not included, so the count is 1 to 11 and the header row is never
          // removed.
          table.setRowCount(int(rng.bounded(1, 12)));
          break;
        case 1:  // cells beyond the count too
          // Rows 0 to 13 may be written, so the header and rows beyond the largest count are hit
          // as well. Text put into a hidden row must be counted once the count is raised over it.
          table.setCell(int(rng.bounded(4)), int(rng.bounded(14)),
                        amounts[int(rng.bounded(amounts.size()))]);
          break;
        case 2:
          table.setCell(2, int(rng.bounded(14)),
                        rng.bounded(4) ? NewEntryHeading(int(rng.bounded(1, 11))) : QString());
          break;
        case 3:
          table.setCell(3, int(rng.bounded(14)), dates[int(rng.bounded(dates.size()))]);
          break;
        case 4:
          // Row 0 is included, so the cursor also lands on the header.
          table.setCurrent(int(rng.bounded(4)), int(rng.bounded(rows)));
          break;
        case 5:
          prompter.answers << 1;
          editor->N13Click();
          // On the header row nothing is asked and the yes would stay queued, to be taken by a
          // later question. It is cleared here, and again after AddEntry.
          prompter.answers.clear();
          break;
        case 6:
          editor->setSelectedMonth(MonthName(int(rng.bounded(1, 13))));
          prompter.answers << int(rng.bounded(4));
          editor->AddEntry(int(rng.bounded(1, 11)));
          prompter.answers.clear();
          break;
        case 7:
          // Without a heading an amount key is refused, so the key is sent only where it can
          // change the cell.
          if (table.currentColumn() == 0 && !table.cell(2, table.currentRow()).isEmpty())
            type(QString(QChar("0123456789+-"[rng.bounded(12)])));
          break;
      }
      const bool all = rng.bounded(2);
      if (all != editor->scopeAll()) editor->setScopeAll(all);
      // A plain cell change does not recompute, so the labels are brought up to date before they
      // are compared.
      editor->RecomputeTotals();
      const auto reference = ReferenceTotals(table, all);
      if (labels() != QStringList(reference.begin(), reference.end()))
        QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
    }
  }

  // ---- the month selector

  void monthChange_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("changed");
    // The question is put only with the cursor in the date column and an amount other than 0; the
    // cases after these break one of the two conditions.
    QTest::newRow("yes") << "2,000" << 3 << 1 << true << true;
    QTest::newRow("no") << "2,000" << 3 << 3 << true << false;
    QTest::newRow("unanswered") << "2,000" << 3 << 0 << true << false;
    QTest::newRow("amount column") << "2,000" << 0 << 1 << false << false;
    QTest::newRow("heading column") << "2,000" << 2 << 1 << false << false;
    QTest::newRow("empty amount") << "" << 3 << 1 << false << false;
    QTest::newRow("amount 0") << "0" << 3 << 1 << false << false;
  }
  void monthChange() {
    QFETCH(QString, amount);
    QFETCH(int, column);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, changed);
    start({Row(amount, "d", 2, Tir())}, column, 1);
    const int totals = host.totals;
    // Setting the month changes no row. It is cm_mahChange that looks at the cursor's row and may
    // ask.
    editor->setSelectedMonth(MonthName(8));
    prompter.answers << answer;
    editor->cm_mahChange();
    QCOMPARE(prompter.questionsAsked, asked ? QList<int>{5} : QList<int>{});
    if (asked) QCOMPARE(prompter.questionDefaults, QList<int>{1});
    QCOMPARE(Dump(table),
             QStringList{Row(amount, "d", 2, changed ? MonthName(8) + " 1390" : Tir())});
    // A re-dated entry is counted in its new month at once; nothing else
    // recomputes.
    QCOMPARE(host.totals, changed ? totals + 1 : totals);
    // The scope follows the row to its new month, so the total stays 2,000 instead of going empty.
    if (changed) QCOMPARE(editor->totalLabel(4), QStringLiteral("2,000"));
  }

  void monthChangeWithoutItemAsksNothing() {
    start({Row("2,000", "d", 2, Tir())}, 3, 1);
    // No month is selected, so there is no date to write. The cell is in the right column with an
    // amount, and still no question may be put.
    editor->setSelectedMonth(QString());
    prompter.answers << 1;
    editor->cm_mahChange();
    QVERIFY(prompter.questionsAsked.isEmpty());
    QCOMPARE(table.cell(LedgerTable::Date, 1), Tir());
  }

  // ---- the on-screen keyboard

  void typeLetter_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("recomputed");
    // The one recompute comes from the cursor's move to the description. When the cursor is there
    // already, nothing moves and nothing is recomputed.
    QTest::newRow("from the amount column") << 0 << 1;
    QTest::newRow("from the date column") << 3 << 1;
    QTest::newRow("already in the description") << 1 << 0;
  }
  void typeLetter() {
    QFETCH(int, column);
    QFETCH(int, recomputed);
    start({Row("", "ab"), Row("5", "x", 1, Tir())}, column, 1);
    const int totals = host.totals;
    // The letter goes to the end of the description in the cursor's row, whatever column the
    // cursor was in: "ab" gains one letter. The second row is there to show that no other row is
    // touched.
    editor->TypeLetterIntoGrid(QString(QChar(0x06A9)));
    QCOMPARE(table.cell(LedgerTable::Description, 1), "ab" + QString(QChar(0x06A9)));
    QCOMPARE(table.cell(LedgerTable::Description, 2), QStringLiteral("x"));
    QCOMPARE(table.currentColumn(), 1);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(host.focus, 1);
    QCOMPARE(host.editorOpened, 1);
    QCOMPARE(host.totals, totals + recomputed);
  }
};

// Runs with a core application and no display, which is enough because the table, prompter and
// host need no widgets. The include below brings in the meta-object code for the class, needed
// because Q_OBJECT stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLedgerEditor)
#include "test_ledger_editor.moc"
