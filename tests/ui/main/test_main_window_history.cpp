// The main window's undo, redo and repetition of entries, driven as a user
// would: keys, mouse clicks, the grid's context menu.
#include "app/application.h"
#include "app/book_saver.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "reports/report_xlsx.h"
#include "support/app_harness.h"
#include "support/table_shot.h"
#include "ui/main/ledger_grid_model.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {
const QString kMordad = QStringLiteral("مرداد");
}  // namespace

class TestMainWindowHistory : public QObject {
  Q_OBJECT

  std::unique_ptr<AppHarness> h;
  // Borrowed from the application inside h, as is t below; both are valid only from startWindow
  // until cleanup resets h.
  Tfm_main *w = nullptr;
  LedgerTable *t = nullptr;

  // Has to come first in a test, since the helpers below use w and t. The prompter is cleared
  // last, so that questions recorded later come from the test's own steps and not from the start.
  void startWindow(bool realPrompter) {
    h = std::make_unique<AppHarness>();
    h->realPrompter = realPrompter;
    h->registerDataFolder();
    h->start();
    w = &h->app->fm_main();
    t = &h->app->state().table;
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    h->prompter.clear();
  }

  QWidget *focus() { return QApplication::focusWidget(); }
  // Looks up the focus again for each character, because a key may open an editor or move on to
  // another cell. A carriage return becomes the Return key; a letter outside ASCII has no key code
  // here and is sent as text with Key_unknown.
  void type(const QString &keys) {
    for (QChar c : keys) {
      if (c == QLatin1Char('\r'))
        QTest::keyClick(focus(), Qt::Key_Return);
      else if (c.unicode() < 128)
        QTest::keyClick(focus(), c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::KeyAction::Click, focus(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
  }
  // Adds an entry through its category button. In the amount keys a plus multiplies by 1,000 and a
  // minus by 100: "25+" gives 25,000, "2++" gives 2,000,000 and "3-" gives 300. Without a
  // description no Return is sent, so the amount is still being edited when this returns.
  void enter(int category, const QString &amountKeys, const QString &description = {}) {
    w->categoryButton(category)->click();
    type(amountKeys);
    if (!description.isEmpty()) {
      type(QStringLiteral("\r"));
      type(description);
      type(QStringLiteral("\r"));
    }
  }
  // Acts on the window as a user's choice would: it sets the month for new entries, but with the
  // current cell in the date column it re-dates that entry after a question, as reDatingUndone
  // shows.
  void pickMonth(const QString &month) { w->cm_mah->setCurrentIndex(w->cm_mah->findText(month)); }
  // Takes a row of the ledger table, where the first entry is row 1. The grid model has one row
  // fewer, so indexOfCell does the conversion. The point is in viewport coordinates, which is why
  // clicks go to the viewport.
  QPoint cellCentre(int column, int tableRow) {
    return w->sg1->visualRect(w->gridModel().indexOfCell(column, tableRow)).center();
  }
  void clickCell(int column, int tableRow, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(w->sg1->viewport(), Qt::LeftButton, modifiers, cellCentre(column, tableRow));
  }
  // Label i lands at index i - 1, so food, shown in label 4, is element 3 of the list.
  QStringList labels() {
    QStringList out;
    for (int i = 1; i <= 10; ++i) out << w->totalLabel(i)->text();
    return out;
  }
  // Goes to whatever has the focus, so an open editor gets the key before the grid does.
  void undoKey() { QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier); }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { h.reset(); }

  // Enter after a description lands on the heading; the next picture asks
  // to change the heading. Yes, chosen on purpose, re-files the entry, and
  // Ctrl+Z takes it back.
  void headingChangeUndone() {
    startWindow(true);
    enter(2, QStringLiteral("25+"), QStringLiteral("نان"));
    QCOMPARE(t->currentColumn(), int(LedgerTable::Heading));
    QCOMPARE(focus(), w->sg1);
    QString asked;
    AppHarness::answerNextModal([&](QWidget *modal) {
      if (auto *label = modal->findChild<QLabel *>(QStringLiteral("lb_ques")))
        asked = label->text();
      if (auto *yes = modal->findChild<QPushButton *>(QStringLiteral("btn_yes"))) yes->click();
    });
    w->categoryButton(3)->click();
    QCOMPARE(asked, QStringLiteral("سرفصل ثبت تغییر داده شود؟"));
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(3));
    // The clothing total has the amount at once, the food total lost it.
    QCOMPARE(w->totalLabel(6)->text(), QStringLiteral("25,000"));
    QCOMPARE(w->totalLabel(4)->text(), QString());
    // The offscreen platform does not give the activation back by itself.
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(focus(), w->sg1);

    undoKey();
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(2));
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("25,000"));
    QCOMPARE(t->cell(LedgerTable::Description, 1), QStringLiteral("نان"));
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("25,000"));
    QCOMPARE(w->totalLabel(6)->text(), QString());

    // Redo with either key, and back again.
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(3));
    QCOMPARE(w->totalLabel(6)->text(), QStringLiteral("25,000"));
    undoKey();
    QTest::keyClick(focus(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(3));
  }

  // A history that must forget its oldest steps says so once in the run,
  // in Persian, however many more go; the newest steps still come back.
  void forgettingIsToldOnce() {
    startWindow(false);
    enter(2, QStringLiteral("100"), QStringLiteral("نان"));
    LedgerHistory &history = h->app->state().history;
    history.setByteLimit(history.bytesHeld() * 3 / 2);
    for (const char *amount : {"200", "300", "400", "500"})
      enter(2, QString::fromLatin1(amount), QStringLiteral("شیر"));
    QVERIFY(history.forgotSteps());
    QTRY_COMPARE(h->prompter.messages.size(), 1);
    QVERIFY(h->prompter.messages.front().contains(QStringLiteral("حافظه برگرداندن")));
    QVERIFY(h->prompter.messages.front().contains(QStringLiteral("Ctrl+Z")));
    QTest::qWait(50);
    QCOMPARE(h->prompter.messages.size(), 1);
    // The last entry's steps are kept: its description, then its amount.
    undoKey();
    QCOMPARE(t->cell(LedgerTable::Description, 5), QString());
    undoKey();
    QCOMPARE(t->cell(LedgerTable::Amount, 5), QString());
  }

  void deletedLineComesBack() {
    startWindow(false);
    // Amounts 1,000 to 5,000, 15,000 together. Row 3 holds 3,000, so deleting it leaves the 12,000
    // checked below.
    for (int i = 1; i <= 5; ++i) enter(2, QString::number(i) + QLatin1Char('+'));
    clickCell(1, 3);
    const Shot before = ShotOf(*t);
    const QStringList totals = labels();
    // Queued before the key, since the deletion asks at once; 1 is the answer that lets it go
    // ahead.
    h->prompter.answers.enqueue(1);
    QTest::keyClick(focus(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(t->rowCount(), 5);
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("12,000"));

    undoKey();
    QCOMPARE(ShotOf(*t), before);
    QCOMPARE(t->currentRow(), 3);
    // The undo also has to bring the cursor back to the cell it was in, in the view as well as in
    // the table.
    QCOMPARE(w->sg1->currentIndex(), w->gridModel().indexOfCell(1, 3));
    QCOMPARE(w->gridModel().rowCount(), 5);
    QCOMPARE(labels(), totals);
  }

  void everyEntryDeletedComesBackFromTheMenu() {
    startWindow(false);
    for (int i = 1; i <= 4; ++i) enter(i, QString::number(i) + QLatin1Char('-'));
    const Shot before = ShotOf(*t);
    h->prompter.answers.enqueue(1);
    w->menuItem(QStringLiteral("N23"))->trigger();
    // Four entries made five rows; deleting them all leaves two, not one, so a line stays under
    // row 0.
    QCOMPARE(t->rowCount(), 2);
    w->menuItem(QStringLiteral("NUndo"))->trigger();
    QCOMPARE(ShotOf(*t), before);
    QCOMPARE(w->gridModel().rowCount(), 4);
    QCOMPARE(focus(), w->sg1);
    w->menuItem(QStringLiteral("NRedo"))->trigger();
    QCOMPARE(t->rowCount(), 2);
  }

  // Three entries picked with the mouse, Shift and Ctrl go into another month: three
  // rows more, dated with that month, and its totals grow by their amounts.
  void repeatThreeSelectedEntries() {
    startWindow(false);
    enter(2, QStringLiteral("1+"));    // food 1,000
    enter(10, QStringLiteral("2++"));  // income 2,000,000
    enter(7, QStringLiteral("3-"));    // utilities 300
    enter(1, QStringLiteral("4+"));    // rent 4,000
    pickMonth(kMordad);
    enter(2, QStringLiteral("10"));  // food 10 in Mordad
    const QStringList mordadBefore = labels();
    QCOMPARE(mordadBefore[3], QStringLiteral("10"));
    QCOMPARE(mordadBefore[1], QString());
    QCOMPARE(mordadBefore[0], QString());

    // The three clicks fall in different columns on purpose: what counts is the row. Shift extends
    // from row 1 to row 2, and Ctrl adds row 4 while passing over the utilities in row 3.
    clickCell(1, 1);
    clickCell(0, 2, Qt::ShiftModifier);
    clickCell(2, 4, Qt::ControlModifier);
    QCOMPARE(w->selectedRows(), (std::vector<int>{1, 2, 4}));

    // From the context menu, as a right click opens it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, cellCentre(2, 4),
                            w->sg1->viewport()->mapToGlobal(cellCentre(2, 4)));
    QApplication::sendEvent(w->sg1->viewport(), &click);
    QTRY_VERIFY(w->pm_sg1->isVisible());
    // For this kind of question 0 is the choice that goes ahead, unlike the 1 queued in answers
    // for a deletion.
    h->prompter.choiceAnswers.enqueue(0);
    QAction *repeat = w->menuItem(QStringLiteral("NRepeat"));
    QTest::mouseClick(w->pm_sg1, Qt::LeftButton, {}, w->pm_sg1->actionGeometry(repeat).center());
    QTRY_VERIFY(!w->pm_sg1->isVisible());

    QCOMPARE(h->prompter.choices,
             QStringList{QStringLiteral("3 ثبت با تاریخ مرداد 1403 به انتهای دفتر افزوده شود؟")});
    // Row 0 and five entries make six rows; three copies bring nine, at rows 6 to 8 and in the
    // order of the originals.
    QCOMPARE(t->rowCount(), 9);
    const QString mordad = QStringLiteral("مرداد 1403");
    const char *amounts[] = {"1,000", "2,000,000", "4,000"};
    const int categories[] = {2, 10, 1};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(t->cell(LedgerTable::Amount, 6 + i), QString::fromLatin1(amounts[i]));
      QCOMPARE(t->cell(LedgerTable::Heading, 6 + i), NewEntryHeading(categories[i]));
      QCOMPARE(t->cell(LedgerTable::Date, 6 + i), mordad);
    }
    QCOMPARE(t->currentRow(), 8);
    QCOMPARE(w->sg1->currentIndex(), w->gridModel().indexOfCell(0, 8));
    // Food grows from 10 to 1,010, while income and rent appear for the first time. Utilities were
    // not picked, so their label must stay as it was; comparing the whole list catches that too.
    QStringList mordadAfter = mordadBefore;
    mordadAfter[3] = QStringLiteral("1,010");
    mordadAfter[1] = QStringLiteral("2,000,000");
    mordadAfter[0] = QStringLiteral("4,000");
    QCOMPARE(labels(), mordadAfter);
    // Tir keeps its own totals.
    clickCell(0, 1);
    // The labels follow the month of the clicked entry. Food there would read 2,000 if the copy
    // had been counted in Tir.
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("1,000"));

    // One undo takes back all three.
    undoKey();
    QCOMPARE(t->rowCount(), 6);
  }

  // Repeating the previous month is done in two steps: the first command only selects that month's
  // entries, and NRepeat then copies the selection into the chosen month.
  void repeatPreviousMonthSelectsItsEntries() {
    startWindow(false);
    enter(2, QStringLiteral("1+"));
    enter(8, QStringLiteral("5-"));
    pickMonth(kMordad);
    enter(10, QStringLiteral("9+"));
    w->menuItem(QStringLiteral("NRepeatPrevious"))->trigger();
    QCOMPARE(w->selectedRows(), (std::vector<int>{1, 2}));
    QCOMPARE(t->currentRow(), 1);
    // Whole rows are shown selected.
    for (int c = 0; c < LedgerTable::kColumns; ++c)
      QVERIFY(w->sg1->selectionModel()->isSelected(w->gridModel().indexOfCell(c, 2)));
    QVERIFY(h->prompter.choices.isEmpty());  // nothing is added yet
    h->prompter.choiceAnswers.enqueue(0);
    w->menuItem(QStringLiteral("NRepeat"))->trigger();
    // Row 0, three entries and two copies. Row 5 is the copy of "5-", hence 500.
    QCOMPARE(t->rowCount(), 6);
    QCOMPARE(t->cell(LedgerTable::Date, 5), QStringLiteral("مرداد 1403"));
    QCOMPARE(t->cell(LedgerTable::Amount, 5), QStringLiteral("500"));

    // The month before Aban is Mehr, which has no entries, so a message comes instead of a
    // selection.
    pickMonth(QStringLiteral("آبان"));
    w->menuItem(QStringLiteral("NRepeatPrevious"))->trigger();
    QCOMPARE(h->prompter.messages.last(), QStringLiteral("در ماه مهر 1403 ثبتی با مبلغ نیست"));
  }

  void contextMenuFromTheMenuKeyAtTheCurrentCell() {
    startWindow(false);
    enter(2, QStringLiteral("1"));
    enter(2, QStringLiteral("2"));
    QVERIFY(!w->menuItem(QStringLiteral("NRedo"))->isEnabled());
    QVERIFY(w->menuItem(QStringLiteral("NUndo"))->isEnabled());
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(w->sg1, &key);
    QTRY_VERIFY(w->pm_sg1->isVisible());
    QStringList items;
    for (QAction *a : w->pm_sg1->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items, QStringList(
                        {QStringLiteral("تکرار در ماه انتخاب شده"), QStringLiteral("تکرار ماه قبل"),
                         "-", QStringLiteral("برگرداندن"), QStringLiteral("انجام دوباره"), "-",
                         QStringLiteral("رونوشت"), QStringLiteral("ذخیره به صورت CSV…"), "-",
                         QStringLiteral("چاپ…"), QStringLiteral("ذخیره به صورت PDF…"),
                         (XlsxExportAvailable()
                              ? QStringLiteral("ذخیره به صورت Excel…")
                              : QStringLiteral("ذخیره به صورت Excel (در این نسخه برنامه نیست)"))}));
    QCOMPARE(w->pm_sg1->layoutDirection(), Qt::RightToLeft);
    // At the current cell's middle, not at the pointer (the screen may push
    // it sideways).
    const QPoint middle =
        w->sg1->viewport()->mapToGlobal(w->sg1->visualRect(w->sg1->currentIndex()).center());
    QCOMPARE(w->pm_sg1->geometry().top(), middle.y());
    w->pm_sg1->close();

    // The same items end the menu N2, before the monthly plan's.
    const QList<QAction *> n2 = w->menuItem(QStringLiteral("N2"))->menu()->actions();
    QStringList tail;
    for (qsizetype i = n2.size() - 9; i >= 0 && i < n2.size(); ++i)
      tail << (n2[i]->isSeparator() ? QStringLiteral("-") : n2[i]->objectName());
    QCOMPARE(tail, QStringList({"-", "NRepeat", "NRepeatPrevious", "-", "NUndo", "NRedo", "-",
                                "NBudget", "NBudgetReport"}));
  }

  // In an open description editor Ctrl+Z first takes back what was typed
  // there; with nothing left to take back it undoes the book's last step.
  void ctrlZInTheDescriptionEditor() {
    startWindow(false);
    enter(2, QStringLiteral("7"), QStringLiteral("نان"));
    clickCell(1, 1);
    type(QStringLiteral("x"));
    auto *edit = qobject_cast<QLineEdit *>(focus());
    QVERIFY(edit);
    // A key that opens the editor types over the text, as in any grid.
    QCOMPARE(edit->text(), QStringLiteral("x"));
    // Handled by the line edit's own undo, so the book is not touched yet.
    undoKey();
    QCOMPARE(edit->text(), QStringLiteral("نان"));
    QCOMPARE(t->cell(LedgerTable::Description, 1), QStringLiteral("نان"));
    undoKey();  // the description itself
    QCOMPARE(t->cell(LedgerTable::Description, 1), QString());
    // Amount and description are separate steps, so undoing the second leaves the first.
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("7"));
  }

  // Ctrl+Z while the amount's editor shows the amount being typed.
  void amountBeingTypedUndone() {
    startWindow(false);
    enter(2, QStringLiteral("5"));
    enter(3, QStringLiteral("125+"));
    QVERIFY(w->sg1->isAncestorOf(focus()));
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QStringLiteral("125,000"));
    // The four keys of "125+" are one step: a single undo empties the amount but keeps the entry.
    undoKey();
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QString());
    QCOMPARE(t->cell(LedgerTable::Heading, 2), NewEntryHeading(3));
    QCOMPARE(t->currentRow(), 2);
    // The entry still stands under heading 3 without an amount, so the total reads "0" rather than
    // blank.
    QCOMPARE(w->totalLabel(6)->text(), QStringLiteral("0"));
    undoKey();  // the new entry itself
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("5"));
  }

  void reDatingUndone() {
    startWindow(false);
    enter(2, QStringLiteral("7"));
    // The date cell must be current before the month is picked, or no entry would be re-dated.
    clickCell(3, 1);
    h->prompter.answers.enqueue(1);
    pickMonth(QStringLiteral("آبان"));
    QCOMPARE(t->cell(LedgerTable::Date, 1), QStringLiteral("آبان 1403"));
    undoKey();
    QCOMPARE(t->cell(LedgerTable::Date, 1), QStringLiteral("تیر 1403"));
    QCOMPARE(t->currentColumn(), int(LedgerTable::Date));
  }

  // The save at a pause writes the book as the undo left it, and keeps the
  // way forward.
  void pauseSaveAfterUndo() {
    startWindow(false);
    // A short pause lets the save come soon after the last change. The spy is connected before the
    // first entry so that no save is missed.
    w->saver().setPauseMs(50);
    QSignalSpy saved(&w->saver(), &BookSaver::saved);
    enter(2, QStringLiteral("7"));
    enter(3, QStringLiteral("8+"));
    QTRY_COMPARE(saved.count(), 1);
    // Two steps go back, the amount 8,000 and then its entry, leaving only the 7.
    undoKey();
    undoKey();
    QCOMPARE(t->rowCount(), 2);
    QTRY_COMPARE(saved.count(), 2);
    // Read into a separate table, so the checks see what the file holds and not what is in memory.
    LedgerTable onDisk;
    qint32 password = 0;
    QCOMPARE(LoadLedger(h->ledgerPath(), onDisk, password), LoadStatus::Complete);
    QCOMPARE(onDisk.rowCount(), 2);
    QCOMPARE(onDisk.cell(LedgerTable::Amount, 1), QStringLiteral("7"));
    QVERIFY(w->menuItem(QStringLiteral("NRedo"))->isEnabled());
    QTest::keyClick(focus(), Qt::Key_Y, Qt::ControlModifier);  // the new entry
    QCOMPARE(t->cell(LedgerTable::Heading, 2), NewEntryHeading(3));
    QTest::keyClick(focus(), Qt::Key_Y, Qt::ControlModifier);  // and its amount
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QStringLiteral("8,000"));
  }

  // Saving, as the close does, keeps the history.
  void savingKeepsTheHistory() {
    startWindow(false);
    enter(2, QStringLiteral("7"));
    enter(3, QStringLiteral("8"));
    QVERIFY(h->close());
    // The application outlives its closed window until cleanup, so its state can still be read
    // here.
    QVERIFY(h->app->state().history.canUndo());
  }
};

QTEST_MAIN(TestMainWindowHistory)
#include "test_main_window_history.moc"
