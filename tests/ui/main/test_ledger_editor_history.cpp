// Undo and redo of every kind of change the editing rules make, and the
// repetition of entries into a month.
#include "ui/main/ledger_editor.h"

#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "ledger/ledger_generator.h"
#include "support/queued_prompter.h"
#include "support/reference_totals.h"
#include "support/table_shot.h"
#include "text/amount_text.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// Its three callbacks do nothing, so the tests judge the editor by the table, the total labels,
// the prompter and the history alone.
class NullHost : public GridHost {
 public:
  void focusGrid() override {}
  void openCellEditor() override {}
  void totalsChanged() override {}
};

const QString kTir90 = QStringLiteral("تیر 1390");
const QString kKhordad90 = QStringLiteral("خرداد 1390");
const QString kMordad90 = QStringLiteral("مرداد 1390");

// One line of a starting book. A category of 0 stands for an entry without a heading, and start()
// then writes an empty heading cell.
struct Entry {
  const char *amount;
  const char16_t *description;
  int category;
  QString date;
};

}  // namespace

// QtTest runs each private slot as a test, once per row where a matching _data slot exists, with
// init() before and cleanup() after each run. The members are destroyed in reverse order of
// declaration, so the editor goes before the history, prompter, host and table it was built with;
// keep that order when adding members.
class TestLedgerEditorHistory : public QObject {
  Q_OBJECT

  LedgerTable table;
  QueuedPrompter prompter;
  NullHost host;
  std::unique_ptr<LedgerHistory> history;
  std::unique_ptr<LedgerEditor> editor;

  // Entries after the header row, and `hidden` more rows left past the count
  // with their cells, as a shortened book keeps them.
  void start(const QList<Entry> &entries, int hidden = 2) {
    // The editor holds a plain pointer to the history, and the history is built on the table, so
    // they are dropped in that order before the table is replaced.
    editor.reset();
    history.reset();
    table = LedgerTable();
    const int rows = int(entries.size()) + 1;
    // The count is first raised to take in the hidden rows, so that their cells can be written,
    // and lowered again after the loop. With five entries and two hidden rows it goes to 8 and
    // then back to 6.
    table.setRowCount(rows + hidden);
    for (int i = 0; i < rows - 1 + hidden; ++i) {
      const Entry e = i < entries.size()
                          ? entries[i]
                          : Entry{"999", u"پنهان", 9, MonthName(1) + QStringLiteral(" 1389")};
      // Row 0 is the header, so entry i lands in row i + 1.
      table.setCell(LedgerTable::Amount, i + 1, QString::fromLatin1(e.amount));
      table.setCell(LedgerTable::Description, i + 1, QString::fromUtf16(e.description));
      table.setCell(LedgerTable::Heading, i + 1,
                    e.category ? NewEntryHeading(e.category) : QString());
      table.setCell(LedgerTable::Date, i + 1, e.date);
    }
    table.setRowCount(rows);
    // setCurrent takes the column first and the row second: this is column 0 of the first entry.
    table.setCurrent(0, 1);
    prompter = QueuedPrompter();
    // Made only once the table is filled, so the filling does not count as a step; the tests rely
    // on starting with zero undo steps.
    history = std::make_unique<LedgerHistory>(table);
    editor = std::make_unique<LedgerEditor>(table, prompter, host, history.get());
    selectDate(4, QStringLiteral("1390"));
    editor->RecomputeTotals();
  }
  // The common book of five entries, rows 1 to 5, each with an amount. The actions below name rows
  // by number, so adding, removing or reordering entries here changes the rows that the tests
  // expect.
  void startFamily() {
    start({{"1,000", u"نان", 2, kTir90},
           {"2,500,000", u"حقوق", 10, kTir90},
           {"300", u"قبض", 7, kKhordad90},
           {"45,000", u"اجاره", 1, kKhordad90},
           {"700", u"", 8, kTir90}});
  }
  void selectDate(int month, const QString &year) {
    editor->setSelectedMonth(MonthName(month));
    editor->setSelectedYear(year);
  }
  // Plays each character as key down, key press and key up. A key that sg1KeyDown refuses gets no
  // press, but its key up is still sent.
  void type(const QString &keys) {
    for (QChar c : keys) {
      if (editor->sg1KeyDown(c.unicode(), Qt::NoModifier) != LedgerEditor::KeyVerdict::Refuse)
        editor->sg1KeyPress(c);
      editor->sg1KeyUp();
    }
  }
  // The labels are numbered from 1 to 10, while the list, like the reference totals, counts from
  // 0: label 2 is element 1.
  QStringList labels() const {
    QStringList out;
    for (int i = 1; i <= 10; ++i) out << editor->totalLabel(i);
    return out;
  }
  // Computes the totals separately from the table, in the scope the editor is set to, so that
  // labels the editor failed to refresh after an undo show up as a difference.
  QStringList referenceLabels() const {
    const auto reference = ReferenceTotals(table, editor->scopeAll());
    return QStringList(reference.begin(), reference.end());
  }
  int row() const { return table.currentRow(); }

  // The actions of the family, by name; each leaves the cursor as a user's
  // next action would find it.
  std::function<void()> action(const QString &name) {
    if (name == "amount")
      return [this] {
        table.setCurrent(0, 3);
        // The plus key appends three zeros, as "5+" giving "5,000" in a later test shows. All four
        // keys together must make one undo step.
        type(QStringLiteral("125+"));
      };
    if (name == "description")
      return [this] {  // the grid's editor commits its text
        table.setCurrent(1, 2);
        // The cell is written straight into the table, without the editor, and still has to become
        // an undo step.
        table.setCell(LedgerTable::Description, 2, QStringLiteral("حقوق تیر"));
      };
    if (name == "keyboard letters")
      return [this] {
        table.setCurrent(0, 1);
        // A space and three letters, sent one at a time, are expected to join into a single step.
        for (const char16_t *letter : {u" ", u"ش", u"ی", u"ر"})
          editor->TypeLetterIntoGrid(QString::fromUtf16(letter));
      };
    if (name == "new entry")
      return [this] {
        // The cursor is on the last of the five rows, so the new entry becomes row 6.
        table.setCurrent(1, 5);
        editor->AddEntry(3);
      };
    if (name == "heading")
      return [this] {
        table.setCurrent(2, 2);
        // The answer must be queued before the call that asks for it; 1 accepts. Here AddEntry
        // changes the heading of row 2 instead of adding a row.
        prompter.answers << 1;
        editor->AddEntry(6);
      };
    if (name == "re-dating")
      return [this] {
        table.setCurrent(3, 4);
        prompter.answers << 1;
        // cm_mahChange works from the month and year already selected, so these are set first.
        selectDate(8, QStringLiteral("1390"));
        editor->cm_mahChange();
      };
    if (name == "deleted line")
      return [this] {
        table.setCurrent(1, 2);
        prompter.answers << 1;
        editor->N13Click();
      };
    if (name == "every entry")
      return [this] {
        table.setCurrent(0, 3);
        prompter.answers << 1;
        editor->N23Click();
      };
    if (name == "repetition")
      return [this] {
        table.setCurrent(0, 1);
        selectDate(10, QStringLiteral("1391"));
        prompter.choiceAnswers << 0;
        // Row 0 is the header and is passed over, so three entries are copied, to rows 6, 7 and 8.
        // The question is answered from choiceAnswers, a queue apart from answers, where 0
        // accepts.
        editor->RepeatIntoMonth({0, 1, 3, 5});
      };
    return {};
  }

 private slots:
  void init() { SetDecimalSeparator(QLatin1Char('.')); }
  // Runs after a failed test too. The editor goes first because it points into the history.
  void cleanup() {
    editor.reset();
    history.reset();
  }

  // The two numbers are the cursor's row after undo and after redo. Undo returns to where the
  // action began, redo to where it ended: a new entry made from row 5 gives 5 and 6, a repetition
  // started on row 1 ends on its last copy, row 8.
  void eachKindUndoneAndRedone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rowAfterUndo");
    QTest::addColumn<int>("rowAfterRedo");
    QTest::newRow("finished amount") << "amount" << 3 << 3;
    QTest::newRow("description") << "description" << 2 << 2;
    QTest::newRow("letters of the on-screen keyboard") << "keyboard letters" << 1 << 1;
    QTest::newRow("new entry") << "new entry" << 5 << 6;
    QTest::newRow("change of heading") << "heading" << 2 << 2;
    QTest::newRow("re-dating") << "re-dating" << 4 << 4;
    QTest::newRow("deleted line") << "deleted line" << 2 << 2;
    QTest::newRow("every entry deleted") << "every entry" << 3 << 1;
    QTest::newRow("repetition") << "repetition" << 1 << 8;
  }
  void eachKindUndoneAndRedone() {
    QFETCH(QString, kind);
    QFETCH(int, rowAfterUndo);
    QFETCH(int, rowAfterRedo);
    startFamily();
    const Shot before = ShotOf(table);
    action(kind)();
    const Shot after = ShotOf(table);
    // Without this check an action that did nothing would pass the comparisons of the book that
    // follow.
    QVERIFY(!(after == before));
    QCOMPARE(history->undoSteps(), 1);

    QVERIFY(editor->Undo());
    QCOMPARE(ShotOf(table), before);
    QCOMPARE(row(), rowAfterUndo);
    QCOMPARE(labels(), referenceLabels());
    // Digits typed before the undo must not linger, or the next key would continue an amount that
    // is no longer in the cell.
    QVERIFY(editor->amountBuffer().isEmpty());
    QVERIFY(!editor->Undo());

    QVERIFY(editor->Redo());
    QCOMPARE(ShotOf(table), after);
    QCOMPARE(row(), rowAfterRedo);
    // (A change of heading or date leaves the panel as it was; the redo
    // recomputes.)
    QCOMPARE(labels(), referenceLabels());
    QVERIFY(!editor->Redo());

    // A second undo shows that the redo put back a step that can itself be undone.
    QVERIFY(editor->Undo());
    QCOMPARE(ShotOf(table), before);
  }

  void undoOfAnAmountTakesTheWholeAmount() {
    startFamily();
    table.setCurrent(0, 3);
    type(QStringLiteral("12"));
    // Leaving the cell and coming back ends the first amount. The 7 then starts a new one in place
    // of the 12, and the two amounts make two steps.
    table.setCurrent(1, 3);  // Enter to the description
    table.setCurrent(0, 3);
    type(QStringLiteral("7"));
    QCOMPARE(history->undoSteps(), 2);
    editor->Undo();
    QCOMPARE(table.cell(LedgerTable::Amount, 3), QStringLiteral("12"));
    // Typing goes on afresh: the undone key is not in the buffer.
    type(QStringLiteral("4"));
    // The cell must read 4: a leftover 7 in the buffer would give 74, and carrying on from the
    // restored text would give 124.
    QCOMPARE(table.cell(LedgerTable::Amount, 3), QStringLiteral("4"));
  }

  void refusedOrUnansweredActionsMakeNoStep_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("delete line, no") << 0;
    QTest::newRow("delete all, no") << 1;
    QTest::newRow("re-dating, no") << 2;
    QTest::newRow("repetition, closed") << 3;
    QTest::newRow("new entry refused") << 4;
  }
  void refusedOrUnansweredActionsMakeNoStep() {
    QFETCH(int, which);
    startFamily();
    // This edit and its undo leave one step to redo. A refused action must not discard it, which
    // the canRedo check at the end confirms.
    table.setCell(LedgerTable::Amount, 1, QStringLiteral("5"));
    editor->Undo();
    const Shot before = ShotOf(table);
    // An answer other than 1 declines. The repetition asks through choiceAnswers, which is left
    // empty here, and that stands for a closed question.
    prompter.answers << 3;
    switch (which) {
      case 0:
        editor->N13Click();
        break;
      case 1:
        editor->N23Click();
        break;
      case 2:
        table.setCurrent(3, 2);
        editor->cm_mahChange();
        break;
      case 3:
        editor->RepeatIntoMonth({1, 2});
        break;
      case 4:
        // The cursor on an entry without an amount that is not the last.
        table.setCell(LedgerTable::Amount, 3, QString());
        // Emptying the amount was itself a change, so the history is cleared to leave canUndo
        // reporting on AddEntry alone. That also drops the redo step, and the book now differs
        // from the first shot, which is why this case returns before the common checks.
        history->clear();
        table.setCurrent(0, 3);
        {
          const Shot unchanged = ShotOf(table);
          editor->AddEntry(2);
          QCOMPARE(ShotOf(table), unchanged);
        }
        QVERIFY(!editor->canUndo());
        return;
    }
    QCOMPARE(ShotOf(table), before);
    QVERIFY(!editor->canUndo());
    QVERIFY(editor->canRedo());
  }

  void deletingTheOnlyLineComesBack() {
    // With no hidden rows the book is just the header and one line, so the deletion leaves a row
    // count of 1.
    start({{"1,000", u"نان", 2, kTir90}}, 0);
    const Shot before = ShotOf(table);
    prompter.answers << 1;
    editor->N13Click();
    QCOMPARE(table.rowCount(), 1);
    QVERIFY(editor->Undo());
    QCOMPARE(ShotOf(table), before);
    QCOMPARE(row(), 1);
    // The header row stays an ordinary row for the run, as after any time
    // the book held it alone.
    QVERIFY(!table.headerFixed());
  }

  // Twenty actions of every kind, undone one by one to the start and done
  // again to the end: each book on the way comes back.
  void twentyMixedActions() {
    startFamily();
    const QStringList script = {"amount",       "new entry",  "description",  "heading",
                                "repetition",   "re-dating",  "deleted line", "keyboard letters",
                                "new entry",    "amount",     "every entry",  "new entry",
                                "amount",       "repetition", "heading",      "description",
                                "deleted line", "re-dating",  "repetition",   "keyboard letters"};
    QCOMPARE(script.size(), 20);
    // books[n] is the book after n steps, and books[0] is the start. Both loops at the end depend
    // on this numbering.
    QList<Shot> books{ShotOf(table)};
    // Every step leaves its book.
    auto record = [&] {
      if (history->undoSteps() == books.size()) books << ShotOf(table);
      QCOMPARE(history->undoSteps(), int(books.size()) - 1);
    };
    int actionsMade = 0;
    for (const QString &name : script) {
      // After a deletion the family types more entries.
      if (table.rowCount() <= 5 && name != "new entry" && name != "repetition") {
        selectDate(4, QStringLiteral("1390"));
        // The starting category is read from the row count once: with two rows the loop runs for
        // categories 2, 3, 4 and 5. The actions use rows up to 5, so a shorter book is filled up
        // first.
        for (int category = table.rowCount(); category <= 5; ++category) {
          // The row count is read anew on each pass to put the cursor on the last row, and each
          // entry gets its amount before the next, since AddEntry refuses when the cursor is on an
          // entry without an amount that is not the last.
          table.setCurrent(0, table.rowCount() - 1);
          editor->AddEntry(category);
          record();
          type(QStringLiteral("3+"));
          record();
        }
      }
      const int steps = history->undoSteps();
      action(name)();
      // Each scripted action must make exactly one step, whatever state the earlier ones left the
      // book in.
      QCOMPARE(history->undoSteps(), steps + 1);
      ++actionsMade;
      record();
    }
    QCOMPARE(actionsMade, 20);
    // The last shot is the present book, so the first undo is compared with the one before it. The
    // index is signed, which lets the loop end after books[0].
    for (qsizetype i = books.size() - 2; i >= 0; --i) {
      QVERIFY(editor->Undo());
      QCOMPARE(ShotOf(table), books[i]);
      QCOMPARE(labels(), referenceLabels());
    }
    QVERIFY(!editor->canUndo());
    for (qsizetype i = 1; i < books.size(); ++i) {
      QVERIFY(editor->Redo());
      QCOMPARE(ShotOf(table), books[i]);
      QCOMPARE(labels(), referenceLabels());
    }
    QVERIFY(!editor->canRedo());
  }

  // ---- repetition

  void repetitionCopiesTheEntriesThatHoldAnAmount() {
    // Row 2 has no amount and row 3 has zero; both count as nothing to copy.
    start({{"1,000", u"نان", 2, kTir90},
           {"", u"بی مبلغ", 2, kTir90},
           {"0", u"صفر", 3, kTir90},
           {"45,000", u"اجاره", 1, kKhordad90},
           {"2,000", u"شیر", 2, kKhordad90}});
    selectDate(10, QStringLiteral("1391"));
    prompter.choiceAnswers << 0;
    // The header row and rows without an amount are in the selection.
    QCOMPARE(editor->RepeatIntoMonth({4, 0, 1, 2, 3, 1, 5}), 3);
    QCOMPARE(prompter.choices,
             QStringList{QStringLiteral("3 ثبت با تاریخ دی 1391 به انتهای دفتر افزوده شود؟")});
    QCOMPARE(table.rowCount(), 9);
    const QString dey = MonthName(10) + QStringLiteral(" 1391");
    const LedgerEntry copies[] = {{"1,000", QStringLiteral("نان"), NewEntryHeading(2), dey},
                                  {"45,000", QStringLiteral("اجاره"), NewEntryHeading(1), dey},
                                  {"2,000", QStringLiteral("شیر"), NewEntryHeading(2), dey}};
    for (int i = 0; i < 3; ++i) {
      const LedgerEntry e = table.entry(6 + i);
      QCOMPARE(e.amount, copies[i].amount);
      QCOMPARE(e.description, copies[i].description);
      QCOMPARE(e.heading, copies[i].heading);
      QCOMPARE(e.date, copies[i].date);
    }
    // The copies took the hidden rows' place; the last is current, and the
    // totals are those of its month.
    QCOMPARE(row(), 8);
    QCOMPARE(table.currentColumn(), 0);
    // The sum of the two copies made with category 2, 1,000 and 2,000. Label numbers are therefore
    // not the category numbers given to NewEntryHeading.
    QCOMPARE(editor->totalLabel(4), QStringLiteral("3,000"));
    QCOMPARE(editor->totalLabel(1), QStringLiteral("45,000"));
    QCOMPARE(labels(), referenceLabels());
  }

  void repetitionTakesTheUnfinishedLastRowsPlace() {
    start({{"1,000", u"نان", 2, kTir90}, {"", u"", 7, kTir90}}, 0);
    prompter.choiceAnswers << 0;
    QCOMPARE(editor->RepeatIntoMonth({1}), 1);
    // The count stays at 3, as before the copy: the last row had no amount, so the copy overwrites
    // it, and its heading of category 7 becomes that of category 2.
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.cell(LedgerTable::Amount, 2), QStringLiteral("1,000"));
    QCOMPARE(table.cell(LedgerTable::Heading, 2), NewEntryHeading(2));
  }

  void repetitionIntoAnEmptyBook() {
    // The new book's one empty row; the copy source is a typed entry.
    start({{"", u"", 0, QString()}}, 0);
    // The entry fills the one empty row instead of adding another, so the header, this entry and
    // its copy make the three rows expected below.
    editor->AddEntry(10);
    type(QStringLiteral("5+"));
    prompter.choiceAnswers << 0;
    QCOMPARE(editor->RepeatIntoMonth({1}), 1);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.cell(LedgerTable::Amount, 2), QStringLiteral("5,000"));
  }

  void repetitionWithNothingToCopySaysSo() {
    start({{"", u"بی مبلغ", 2, kTir90}, {"1,000", u"نان", 2, kTir90}});
    // Row 2 does hold an amount but is not selected. With only the header and an empty amount
    // chosen, the user gets a message and no question.
    QCOMPARE(editor->RepeatIntoMonth({0, 1}), 0);
    QVERIFY(prompter.choices.isEmpty());
    QCOMPARE(prompter.messages,
             QStringList{QStringLiteral(
                 "در ردیف‌های انتخاب شده ثبتی با مبلغ نیست")});
    QVERIFY(!editor->canUndo());
  }

  void repetitionAnsweredNoAddsNothing() {
    startFamily();
    const Shot before = ShotOf(table);
    // For a choice, 0 accepts and 1 declines.
    prompter.choiceAnswers << 1;
    QCOMPARE(editor->RepeatIntoMonth({1, 2}), 0);
    QCOMPARE(ShotOf(table), before);
    QVERIFY(!editor->canUndo());
  }

  // The first month of a year steps back to the twelfth of the year before, 1403 to 1402; the
  // other months keep their year.
  void monthBefore_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("before");
    QTest::newRow("tir") << 4 << "1390" << kKhordad90;
    QTest::newRow("farvardin") << 1 << "1403" << QStringLiteral("اسفند 1402");
    QTest::newRow("esfand") << 12 << "1399" << QStringLiteral("بهمن 1399");
  }
  void monthBefore() {
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, before);
    // The book's content plays no part here; start() is what creates the editor that selectDate
    // needs.
    startFamily();
    selectDate(month, year);
    QCOMPARE(editor->monthBeforeText(), before);
  }

  void entriesOfTheMonthBefore() {
    // The book's code page writes the Arabic Yeh in month names.
    QString tirArabic = kTir90;
    tirArabic.replace(QChar(0x06CC), QChar(0x064A));
    // Makes sure the month name really contained the letter being replaced; otherwise row 3 would
    // not test the other spelling.
    QVERIFY(tirArabic != kTir90);
    start({{"1,000", u"نان", 2, kTir90},
           {"2,000", u"شیر", 2, kMordad90},
           {"300", u"قبض", 7, tirArabic},
           {"", u"بی مبلغ", 7, kTir90},
           {"45,000", u"اجاره", 1, kTir90 + QStringLiteral(" ")}});
    selectDate(5, QStringLiteral("1390"));
    // The month before is Tir 1390. Row 3 matches despite its other Yeh, row 4 is left out for
    // want of an amount, and row 5 because the trailing space makes its date a different text.
    QCOMPARE(editor->EntriesOfMonthBefore(), (std::vector<int>{1, 3}));
    selectDate(6, QStringLiteral("1390"));
    QCOMPARE(editor->EntriesOfMonthBefore(), (std::vector<int>{2}));
    selectDate(7, QStringLiteral("1390"));
    QVERIFY(editor->EntriesOfMonthBefore().empty());
    editor->reportNothingInMonthBefore();
    QCOMPARE(prompter.messages.last(), QStringLiteral("در ماه شهریور 1390 ثبتی با مبلغ نیست"));
    // With no month selected there is no month before, and the result is empty.
    editor->setSelectedMonth(QString());
    QVERIFY(editor->EntriesOfMonthBefore().empty());
  }

  void withoutHistoryNothingIsUndone() {
    startFamily();
    // The new editor is built without a history and replaces the old one before the history is
    // destroyed, so no editor is left holding a dead pointer. The deletion must still work, only
    // without undo.
    editor = std::make_unique<LedgerEditor>(table, prompter, host);
    selectDate(4, QStringLiteral("1390"));
    history.reset();
    prompter.answers << 1;
    editor->N23Click();
    QVERIFY(!editor->canUndo());
    QVERIFY(!editor->Undo());
  }

  // A book of a million entries: three lines deleted near the top come
  // back one by one, in order, and the history forgets nothing.
  void aMillionEntriesThreeDeletionsUndoneInOrder() {
    editor.reset();
    history.reset();
    table = GenerateLedger(1'000'000, 7);
    QCOMPARE(table.rowCount(), 1'000'001);
    prompter = QueuedPrompter();
    history = std::make_unique<LedgerHistory>(table);
    editor = std::make_unique<LedgerEditor>(table, prompter, host, history.get());
    bool forgot = false;
    history->setForgetHandler([&] { forgot = true; });
    // Takes the first eight entries and the last one, enough to notice a row missing or out of
    // place at either end without comparing a million.
    auto top = [&] {
      QStringList rows;
      for (int r = 1; r <= 8; ++r) rows << table.entry(r).amount + table.entry(r).description;
      return rows << table.entry(table.rowCount() - 1).description;
    };
    QList<QStringList> seen{top()};
    for (int i = 0; i < 3; ++i) {
      // Each deletion moves the later rows up, so current rows 3, 4 and 5 are entries 3, 5 and 7
      // of the first book, all within the eight rows that top() reads.
      table.setCurrent(0, 3 + i);
      prompter.answers << 1;
      editor->N13Click();
      seen << top();
    }
    QCOMPARE(table.rowCount(), 1'000'001 - 3);
    QCOMPARE(history->undoSteps(), 3);
    for (int i = 3; i > 0; --i) {
      QCOMPARE(top(), seen[i]);
      QVERIFY(editor->Undo());
      QCOMPARE(top(), seen[i - 1]);
      // The cursor returns to the row of the deletion just undone: 5, then 4, then 3.
      QCOMPARE(table.currentRow(), 3 + i - 1);
    }
    QCOMPARE(table.rowCount(), 1'000'001);
    QVERIFY(!history->canUndo());
    QVERIFY(!forgot);
    // The totals follow: those of the book as it was.
    QCOMPARE(editor->totalLabel(2), ReferenceTotals(table, false)[1]);
  }
};

// Runs the tests under a QCoreApplication, without a GUI, so nothing here may create a widget. The
// moc include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLedgerEditorHistory)
#include "test_ledger_editor_history.moc"
