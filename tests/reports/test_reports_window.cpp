/*
 * Drives the statement window and the comparison window through their own widgets and reads back
 * the grid, the total and the messages. A test builds a window over the shared state and prompter;
 * for a statement it picks a range, ticks category boxes and clicks Button1, while the comparison
 * fills itself when shown. Both windows read the ledger table at that moment, so a test can change
 * a cell after building the window and see the effect at the next run or showing. Several tests
 * are about what must survive: the old listing through a message, the inputs through a reopening,
 * column widths through a second listing.
 */
#include "support/queued_prompter.h"

#include "app/app_state.h"
#include "ledger/ledger_file.h"
#include "reports/comparison.h"
#include "reports/report_grid.h"
#include "reports/statement.h"
#include "reports/tfm_goz.h"
#include "reports/tfm_goz1.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"
#include "text/bidi_text.h"
#include "text/conversion_error.h"
#include "ui/main/persian_keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The headings exactly as the book's rows carry them and the grids show them. In the statement
// window c[0] selects the income entries and c[2] the food entries.
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");

// Reads one grid row into a list, so that a whole row is compared at once. The grid's cell() takes
// the column first, then the row.
QStringList GridRow(const ReportGrid *g, int row, int columns) {
  QStringList r;
  for (int c = 0; c < columns; ++c) r << g->cell(c, row);
  return r;
}

// Selects by text and not by index. A text the box does not list fails the running test; the check
// returns from this helper only, with the box's selection unchanged.
void Choose(QComboBox *box, const QString &text) {
  const int i = box->findText(text);
  QVERIFY2(i >= 0, qPrintable(text));
  box->setCurrentIndex(i);
}

// Month and year of the start, then month and year of the end. The order of the two is not checked
// here, so a test can set a reversed range on purpose.
void SetRange(Tfm_goz &w, const QString &m1, const QString &y1, const QString &m2,
              const QString &y2) {
  Choose(w.cm_mah1, m1);
  Choose(w.cm_sal1, y1);
  Choose(w.cm_mah2, m2);
  Choose(w.cm_sal2, y2);
}

// Drags the line at `from` in the grid's viewport by `by` pixels.
void DragLine(ReportGrid *g, QPoint from, QPoint by) {
  // Mouse events go to the viewport because the cells and their lines are in its coordinates. The
  // drag takes two moves: for -40 the pointer stands 20 and then 40 pixels left of the start, so a
  // column of 200 must end at 240, measured from the press, and not at 260 from adding both
  // distances.
  QWidget *v = g->viewport();
  QTest::mouseMove(v, from);
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(v, from + by / 2);
  QTest::mouseMove(v, from + by);
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, from + by);
}

// Shows real message boxes over the window, as the program does.
class BoxPrompter : public QueuedPrompter {
 public:
  // Holds a reference to the caller's pointer, not its value. The window needs a prompter when it
  // is built, so the prompter comes first and the parent is filled in afterwards; the pointer
  // variable has to outlive this object.
  explicit BoxPrompter(QWidget *&parent) : parent_(parent) {}
  void showMessage(const QString &text) override {
    // Recorded before the box opens, since exec() does not return until the box is closed.
    QueuedPrompter::showMessage(text);
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent_);
    // The name by which a timer in the test finds this box among modal widgets and closes it.
    box.setObjectName(QStringLiteral("message"));
    box.exec();
  }
  void showError(const QString &text) override {
    QueuedPrompter::showError(text);
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("message"));
    box.exec();
  }

 private:
  QWidget *&parent_;
};
}  // namespace

// Qt Test runs the private slots as tests and calls init() before each of them, and before each
// data row, so the members below are shared but start afresh every time.
class TestReportsWindow : public QObject {
  Q_OBJECT
 private:
  AppState state;
  QueuedPrompter prompter;

  // The first entry here is table row 1, and later setCell calls count the same way. The entries
  // are not in date order: row 1 is of Farvardin 1404 and row 2 of Esfand 1403, so a listing by
  // month can be told from one in table order.
  void Book() {
    FillBook(state.table,
             {{"1,500", QStringLiteral("حقوق"), hIncome, QStringLiteral("فروردین 1404")},
              {"400", QStringLiteral("نان"), hFood, QStringLiteral("اسفند 1403")},
              {"2,000", QStringLiteral("اجاره"), QStringLiteral("هزینه اجاره و منزل"),
               QStringLiteral("فروردین 1404")},
              {"250", QStringLiteral("نان و شیر"), hFood, QStringLiteral("فروردین 1404")}});
  }

 private slots:
  void initTestCase() {
    // Turns the standard paths to test locations, so that a run does not touch the user's own
    // settings or data.
    QStandardPaths::setTestModeEnabled(true);
    // Fixed here so that the amounts are read and written alike whatever the machine's locale.
    SetDecimalSeparator(QLatin1Char('.'));
  }
  void init() {
    state = AppState();
    // A fixed day, the tenth of Khordad 1405, from which the windows take their starting month and
    // year.
    state.today = SolarDate{1405, 3, 10};
    prompter.clear();
    Book();
  }

  void statementWindowStartsFromToday() {
    Tfm_goz w(state, prompter);
    QCOMPARE(w.size(), QSize(1006, 657));
    // No title, and not the program's file name in its place either.
    QVERIFY(!w.windowTitle().isEmpty());
    QVERIFY(w.windowTitle().trimmed().isEmpty());
    QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(w.pl_key->geometry(), QRect(610, 542, 393, 107));
    for (QComboBox *year : {w.cm_sal1, w.cm_sal2}) {
      // 19 years, from 1388 to one past the current 1405.
      QCOMPARE(year->count(), 1406 - 1388 + 1);
      QCOMPARE(year->itemText(0), QStringLiteral("1388"));
      QCOMPARE(year->currentText(), QStringLiteral("1405"));
    }
    for (QComboBox *month : {w.cm_mah1, w.cm_mah2}) {
      QCOMPARE(month->count(), 12);
      QCOMPARE(month->currentText(), QStringLiteral("خرداد"));
      QCOMPARE(month->maxVisibleItems(), 12);
    }
    for (int i = 0; i < 10; ++i) {
      QCOMPARE(w.c[size_t(i)]->text(), StatementCategoryCaptions()[i]);
      QVERIFY(!w.c[size_t(i)]->isChecked());
    }
    QVERIFY(w.ed_ch->text().isEmpty());
    // Only the titles: nothing is listed before Button1 is clicked.
    QCOMPARE(w.sg_goz->rowCount(), 1);
    QCOMPARE(GridRow(w.sg_goz, 0, 4), StatementTitles());
    QCOMPARE(w.sg_goz->columnWidth(1), 200);
  }

  // Enter in the word box runs the statement; Esc closes the window, as it
  // closes the comparison table's.
  void statementKeys() {
    Tfm_goz w(state, prompter);
    w.c[0]->setChecked(true);
    w.c[1]->setChecked(true);
    // Wide enough to take in the whole book, so that Enter surely adds rows below the titles.
    SetRange(w, QStringLiteral("فروردین"), QStringLiteral("1388"), QStringLiteral("اسفند"),
             QStringLiteral("1405"));
    w.show();
    // Made active directly, so that the word box can take the focus and the keys without waiting
    // for the window system.
    QApplication::setActiveWindow(&w);
    w.ed_ch->setFocus();
    QTest::keyClick(w.ed_ch, Qt::Key_Return);
    QVERIFY(w.sg_goz->rowCount() > 1);
    QVERIFY(w.isVisible());
    QTest::keyClick(w.ed_ch, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    Tfm_goz1 table(state, prompter);
    table.show();
    QApplication::setActiveWindow(&table);
    // Nothing in the table window need have the focus; the key then goes to the window itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &table,
                    Qt::Key_Escape);
    QVERIFY(!table.isVisible());
  }

  void statementMessages_data() {
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no box") << QList<int>{} << false << NoCategoryMessage();
    // With both mistakes made, the missing category is reported and the range is not.
    QTest::newRow("no box and reversed") << QList<int>{} << true << NoCategoryMessage();
    // Boxes are numbered from 1 here, so 3 is c[2].
    QTest::newRow("reversed") << QList<int>{3} << true << ReversedRangeMessage();
  }
  void statementMessages() {
    QFETCH(QList<int>, boxes);
    QFETCH(bool, reversed);
    QFETCH(QString, message);
    Tfm_goz w(state, prompter);
    w.show();
    // A statement on screen stays through the message.
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[0]->setChecked(true);
    w.Button1->click();
    // The titles and the salary, the one income entry in the range.
    QCOMPARE(w.sg_goz->rowCount(), 2);
    const QString total = w.Label1->text();
    QVERIFY(!total.isEmpty());

    // Button3 unticks the boxes, so that only those of the data row are set for the second run.
    w.Button3->click();
    for (int b : boxes) w.c[size_t(b - 1)]->setChecked(true);
    if (reversed) SetRange(w, "تیر", "1404", "فروردین", "1404");
    w.Button1->click();
    // The whole list is compared, so the first, valid run must have been silent and the second
    // must have given one message only.
    QCOMPARE(prompter.messages, QStringList{message});
    QVERIFY(prompter.errors.isEmpty());
    QCOMPARE(w.sg_goz->rowCount(), 2);
    QCOMPARE(w.Label1->text(), total);
  }

  void statementListsAndTotals() {
    Tfm_goz w(state, prompter);
    w.show();
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[0]->setChecked(true);
    w.c[2]->setChecked(true);
    w.Button1->click();
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(w.sg_goz->rowCount(), 4);
    QCOMPARE(GridRow(w.sg_goz, 0, 4), StatementTitles());
    // Esfand 1403 comes first although it is the second entry of the book. The rent of 2,000 is in
    // the range but its box is not ticked.
    QCOMPARE(GridRow(w.sg_goz, 1, 4), (QStringList{"400", "نان", hFood, "اسفند 1403"}));
    QCOMPARE(GridRow(w.sg_goz, 2, 4), (QStringList{"1,500", "حقوق", hIncome, "فروردین 1404"}));
    QCOMPARE(GridRow(w.sg_goz, 3, 4), (QStringList{"250", "نان و شیر", hFood, "فروردین 1404"}));
    // Income less costs: 1,500 - 400 - 250 = 850.
    QCOMPARE(w.Label1->text(), QStringLiteral("جمع 850"));
    // The last row listed becomes the current one.
    QCOMPARE(w.sg_goz->currentIndex().row(), 3);

    // With a word, and a second statement replaces the first.
    w.ed_ch->setText(QStringLiteral("نان"));
    w.Button1->click();
    // The salary drops out though its box is still ticked, because its description lacks the word.
    // That leaves the two food entries.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    // 0 - 400 - 250 = -650. A negative total carries invisible direction marks around the number,
    // removed here to compare the plain text.
    QCOMPARE(WithoutIsolates(w.Label1->text()), QStringLiteral("جمع -650"));
    // The loss is set left to right, so the sign is drawn before its digits.
    QVERIFY(w.Label1->text().contains(QStringLiteral("\u2066-650\u2069")));

    w.Button2->click();
    for (QCheckBox *b : w.c) QVERIFY(b->isChecked());
    w.Button3->click();
    for (QCheckBox *b : w.c) QVERIFY(!b->isChecked());
  }

  void statementConversionFailures() {
    Tfm_goz w(state, prompter);
    w.show();
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[2]->setChecked(true);
    w.Button1->click();
    QCOMPARE(w.sg_goz->rowCount(), 3);

    // A date without a year: the error box, and the view stays.
    state.table.setCell(LedgerTable::Date, 4, QStringLiteral("فروردین"));
    w.Button1->click();
    // The error names the text that could not be read.
    QCOMPARE(prompter.errors, QStringList{ConversionError(QStringLiteral("فروردین")).message()});
    // The old listing is still whole, so the bad date must stop the run before anything in the
    // grid is replaced.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    QCOMPARE(WithoutIsolates(w.Label1->text()), QStringLiteral("جمع -650"));

    // An amount never typed: the rows up to it stay, the total stays empty.
    prompter.clear();
    // The date is mended first, so that the empty amount is the only thing left to fail.
    state.table.setCell(LedgerTable::Date, 4, QStringLiteral("فروردین 1404"));
    state.table.setCell(LedgerTable::Amount, 2, QString());
    w.Button1->click();
    QCOMPARE(prompter.errors, QStringList{ConversionError(QString()).message()});
    // The titles and the Esfand entry, listed with its amount empty. The 250 of Farvardin comes
    // after it and is not reached.
    QCOMPARE(w.sg_goz->rowCount(), 2);
    QCOMPARE(GridRow(w.sg_goz, 1, 4), (QStringList{"", "نان", hFood, "اسفند 1403"}));
    QVERIFY(w.Label1->text().isEmpty());
  }

  // Coming back from the window's own box is not a new activation.
  void statementSurvivesItsOwnBox() {
    QWidget *parent = nullptr;
    BoxPrompter boxes(parent);
    Tfm_goz w(state, boxes);
    // Set before anything can open a box, so that the box belongs to this window and takes the
    // activation from it.
    parent = &w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[2]->setChecked(true);
    state.table.setCell(LedgerTable::Amount, 4, QStringLiteral("x"));
    QTimer closer;
    closer.setInterval(10);
    // The click below does not return while the box is open, so the box has to be closed from a
    // timer running in its event loop. The name check keeps the cast to the box's dialog type
    // valid.
    connect(&closer, &QTimer::timeout, [] {
      if (QWidget *m = QApplication::activeModalWidget())
        if (m->objectName() == QLatin1String("message")) static_cast<QDialog *>(m)->accept();
    });
    closer.start();
    w.Button1->click();
    QCOMPARE(boxes.errors.size(), 1);
    // Where the platform does not give the activation back by itself, the
    // window takes it as the user would.
    QTest::qWait(50);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The titles, the 400 and the entry whose amount is "x". A reset on return from the box would
    // have left one row.
    QCOMPARE(w.sg_goz->rowCount(), 3);

    // A real activation later resets.
    QEvent activate(QEvent::WindowActivate);
    // Sent straight to the window, so this part does not depend on how the platform handles
    // activation.
    QApplication::sendEvent(&w, &activate);
    QCOMPARE(w.sg_goz->rowCount(), 1);
  }

  // Going over to another program and back is not an activation from within
  // the program: the statement stays.
  void statementSurvivesASwitchToAnotherProgram() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[2]->setChecked(true);
    w.Button1->click();
    QCOMPARE(w.sg_goz->rowCount(), 3);
    // What the platform does when the focus leaves the program and comes back.
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!w.isActiveWindow());
    QApplication::setActiveWindow(&w);
    QVERIFY(w.isActiveWindow());
    // No other window of the program was active in between, so the return does not reset the
    // listing.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    QCOMPARE(WithoutIsolates(w.Label1->text()), QStringLiteral("جمع -650"));

    // Activated from another window of the program, it resets.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    // The same call as before, but now the activation comes from another window of the same
    // program.
    QCOMPARE(w.sg_goz->rowCount(), 1);
    QVERIFY(w.Label1->text().isEmpty());
  }

  void reopeningResetsOnlyTheResult() {
    Tfm_goz w(state, prompter);
    w.show();
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[0]->setChecked(true);
    w.c[9]->setChecked(true);
    w.ed_ch->setText(QStringLiteral("حقوق"));
    w.Button1->click();
    // Boxes 0 and 9 are ticked, yet only the salary matches the word: one entry under the titles.
    QCOMPARE(w.sg_goz->rowCount(), 2);
    QCOMPARE(w.Label1->text(), QStringLiteral("جمع 1,500"));
    w.hide();
    w.show();
    // Showing the window again clears the grid and the total. The range, the word and the boxes
    // are the user's input and stay, as checked below.
    QCOMPARE(w.sg_goz->rowCount(), 1);
    QCOMPARE(GridRow(w.sg_goz, 0, 4), StatementTitles());
    QVERIFY(w.Label1->text().isEmpty());
    QCOMPARE(w.cm_mah1->currentText(), QStringLiteral("اسفند"));
    QCOMPARE(w.cm_sal1->currentText(), QStringLiteral("1403"));
    QCOMPARE(w.cm_mah2->currentText(), QStringLiteral("فروردین"));
    QCOMPARE(w.cm_sal2->currentText(), QStringLiteral("1404"));
    QCOMPARE(w.ed_ch->text(), QStringLiteral("حقوق"));
    for (int i = 0; i < 10; ++i) QCOMPARE(w.c[size_t(i)]->isChecked(), i == 0 || i == 9);
  }

  void keyboardTypesIntoTheWordBox() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ed_ch->setText(QStringLiteral("آب"));
    // The cursor is put before the text on purpose: the letter must still go to the end, giving
    // three letters with the cursor at 3.
    w.ed_ch->setCursorPosition(0);
    w.Button1->setFocus();
    w.pl_key->key(QStringLiteral("Button13"))->click();
    QCOMPARE(w.ed_ch->text(), QStringLiteral("آبی"));
    QCOMPARE(w.ed_ch->cursorPosition(), 3);
    QTRY_VERIFY(w.ed_ch->hasFocus());
    // Typing on goes after the letter.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ش"));
    QApplication::sendEvent(w.ed_ch, &press);
    QCOMPARE(w.ed_ch->text(), QStringLiteral("آبیش"));
  }

  void clickedKeyGivesTheFocusBackToTheWordBox() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ed_ch->setFocus();
    QTRY_VERIFY(w.ed_ch->hasFocus());
    // The key takes the focus like any push button, and hands it back.
    QPushButton *key = w.pl_key->key(QStringLiteral("Button20"));
    // Press and release are sent apart, so that the focus can be looked at while the key is held
    // down.
    QTest::mousePress(key, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), key);
    QTest::mouseRelease(key, Qt::LeftButton);
    QCOMPARE(w.ed_ch->text(), QStringLiteral("ک"));
    QCOMPARE(QApplication::focusWidget(), w.ed_ch);
    QTest::keyClick(w.ed_ch, Qt::Key_Return);  // Enter is not a click of the key
    QCOMPARE(w.ed_ch->text(), QStringLiteral("ک"));
  }

  void yearListsDropDownTwelveLines_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
  }
  void yearListsDropDownTwelveLines() {
    QFETCH(QString, style);
    // The style belongs to the whole application, so its name is kept to put it back for the tests
    // that follow.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(style));
    {
      // The inner block destroys the window before the style is changed back.
      Tfm_goz w(state, prompter);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      for (QComboBox *box : {w.cm_sal1, w.cm_sal2, w.cm_mah1}) {
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        // The visible height divided by the height of one row gives the number of lines on view.
        QCOMPARE(list->viewport()->height() / list->sizeHintForRow(0), 12);
        // The 19 years need a scroll bar; the 12 months fit exactly and must not have one.
        QCOMPARE(list->verticalScrollBar()->isVisible(), box->count() > 12);
        box->hidePopup();
      }
    }
    QApplication::setStyle(QStyleFactory::create(before));
  }

  void keysInTheListingGoToButton1() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[2]->setChecked(true);
    w.Button1->click();
    w.sg_goz->setFocus();
    QTRY_VERIFY(w.sg_goz->hasFocus());
    const int row = w.sg_goz->currentIndex().row();
    QTest::keyClick(w.sg_goz, Qt::Key_Up);
    // The key does not move the current row; it only sends the focus to Button1.
    QCOMPARE(w.sg_goz->currentIndex().row(), row);
    QTRY_VERIFY(w.Button1->hasFocus());
  }

  // The lines between cells size the columns and rows; the statement keeps
  // its column widths from one listing to the next.
  void statementLinesCanBeDragged() {
    Tfm_goz w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SetRange(w, "اسفند", "1403", "فروردین", "1404");
    w.c[2]->setChecked(true);
    w.Button1->click();
    ReportGrid *g = w.sg_goz;
    QCOMPARE(g->rowCount(), 3);
    // Right to left: the description column closes on its left side.
    const int edge = g->columnViewportPosition(1);
    // Ten pixels into the row, away from the lines between rows, so that only the column's line is
    // caught.
    const int y = g->rowViewportPosition(1) + 10;
    DragLine(g, QPoint(edge, y), QPoint(-40, 0));
    QCOMPARE(g->columnWidth(1), 240);
    QCOMPARE(g->columnWidth(0), 100);
    QCOMPARE(g->currentIndex().row(), 2);  // the press took no cell

    // The line under the title row. The press below is 20 pixels inside a column, clear of the
    // column lines, and lengthens the row from 30 to 50.
    const int line = g->rowViewportPosition(0) + g->rowHeight(0);
    DragLine(g, QPoint(g->columnViewportPosition(2) + 20, line), QPoint(0, 20));
    QCOMPARE(g->rowHeight(0), 50);
    QCOMPARE(g->rowHeight(1), 30);

    w.Button1->click();
    // A new listing refills the rows but leaves the dragged width alone.
    QCOMPARE(g->columnWidth(1), 240);
  }

  void comparisonLinesCanBeDragged() {
    Tfm_goz1 w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ReportGrid *g = w.sg_goz;
    const int edge = g->columnViewportPosition(3);
    DragLine(g, QPoint(edge, g->rowViewportPosition(1) + 10), QPoint(-25, 0));
    // 80 + 25: the column widens as its left line moves left.
    QCOMPARE(g->columnWidth(3), 105);
    // Every showing sets the columns back.
    w.hide();
    w.show();
    QCOMPARE(g->columnWidth(3), 80);
  }

  void comparisonRebuildsOnEachShowing() {
    Tfm_goz1 w(state, prompter);
    QCOMPARE(w.size(), QSize(1018, 669));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.windowTitle(), QStringLiteral("جدول مقایسه ای "));
    QCOMPARE(w.sg_goz->geometry(), QRect(8, 8, 1002, 653));
    for (int c = 0; c < 12; ++c) QCOMPARE(w.sg_goz->columnWidth(c), 80);
    QCOMPARE(w.sg_goz->rowHeight(0), 30);
    w.show();
    // The titles and one row for each month with entries: Esfand 1403 and Farvardin 1404.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    QCOMPARE(GridRow(w.sg_goz, 0, 12), ComparisonTitles());
    // The first cell is the year times 100 plus the month, so 140312 is the twelfth month of 1403.
    // The last is income less costs, here 0 - 400; for 140401 it is 1,500 - 2,000 - 250 = -750.
    QCOMPARE(GridRow(w.sg_goz, 1, 12),
             (QStringList{"140312", "", "", "400", "", "", "", "", "", "", "", "-400"}));
    QCOMPARE(GridRow(w.sg_goz, 2, 12),
             (QStringList{"140401", "1,500", "2,000", "250", "", "", "", "", "", "", "", "-750"}));
    w.hide();

    // Row 0 is not an entry and the book fills rows 1 to 4, so six rows make room for a fifth
    // entry at row 5.
    state.table.setRowCount(6);
    state.table.setCell(LedgerTable::Amount, 5, QStringLiteral("3,000"));
    state.table.setCell(LedgerTable::Heading, 5, hIncome);
    state.table.setCell(LedgerTable::Date, 5, QStringLiteral("اسفند 1403"));
    w.show();
    // Still three rows: the new income joins the Esfand row that is already there, and its savings
    // become 3,000 - 400 = 2,600.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    QCOMPARE(GridRow(w.sg_goz, 1, 12),
             (QStringList{"140312", "3,000", "", "400", "", "", "", "", "", "", "", "2,600"}));
    w.hide();

    // A date without a year: titles only, and the error box.
    state.table.setCell(LedgerTable::Date, 5, QString());
    w.show();
    QCOMPARE(w.sg_goz->rowCount(), 1);
    QCOMPARE(GridRow(w.sg_goz, 0, 12), ComparisonTitles());
    QCOMPARE(prompter.errors, QStringList{ConversionError(QString()).message()});
    // The failure empties the table but does not keep the window from opening.
    QVERIFY(w.isVisible());
  }

  void comparisonDropsCharactersOnly() {
    Tfm_goz1 w(state, prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.sg_goz->setFocus();
    w.sg_goz->setCurrentIndex(w.sg_goz->model()->index(0, 0));
    // A typed digit would otherwise jump to the month starting with it.
    QTest::keyClicks(w.sg_goz, QStringLiteral("14"));
    QCOMPARE(w.sg_goz->currentIndex().row(), 0);
    // The arrow does move the row here, unlike in the statement's listing.
    QTest::keyClick(w.sg_goz, Qt::Key_Down);
    QCOMPARE(w.sg_goz->currentIndex().row(), 1);
    QCOMPARE(w.sg_goz->selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(w.sg_goz->editTriggers(), QAbstractItemView::NoEditTriggers);
  }

  // With KAZHVAN_SHOTS set to a folder, both windows are saved there as
  // pictures with a small book.
  void screenshots() {
    // Skipped in an ordinary run; it writes pictures and checks only that the saving works.
    const QString folder = qEnvironmentVariable("KAZHVAN_SHOTS");
    if (folder.isEmpty()) QSKIP("KAZHVAN_SHOTS not set");
    FillBook(
        state.table,
        {{"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("اسفند 1403")},
         {"1,250,000", QStringLiteral("نان و شیر و میوه"), hFood, QStringLiteral("اسفند 1403")},
         {"4,000,000", QStringLiteral("اجاره خانه"), QStringLiteral("هزینه اجاره و منزل"),
          QStringLiteral("اسفند 1403")},
         {"950,000", QStringLiteral("قبض برق"), QStringLiteral("هزینه آب و برق و گاز"),
          QStringLiteral("اسفند 1403")},
         {"2,400,000", QStringLiteral("لباس عید بچه‌ها"),
          QStringLiteral("هزینه پوشاک"), QStringLiteral("اسفند 1403")},
         {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("فروردین 1404")},
         {"3,500,000", QStringLiteral("سفر نوروز به شمال"),
          QStringLiteral("هزینه مسافرت و تفریحات"), QStringLiteral("فروردین 1404")},
         {"600,000", QStringLiteral("هدیه تولد"), QStringLiteral("هزینه کادو و برج"),
          QStringLiteral("فروردین 1404")},
         {"1,100,000", QStringLiteral("نان و گوشت"), hFood, QStringLiteral("فروردین 1404")},
         {"350,000", QStringLiteral("شارژ موبایل"), QStringLiteral("هزینه تلفن و موبایل"),
          QStringLiteral("اردیبهشت 1404")},
         {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, QStringLiteral("اردیبهشت 1404")},
         {"400,000", QStringLiteral("دارو"), QStringLiteral("سایر مخارج"),
          QStringLiteral("اردیبهشت 1404")}});
    // As the family sees it after a restart: written to a file and read back.
    QTemporaryDir disk;
    const QString file = disk.filePath(QStringLiteral("doraradi.zrv"));
    QVERIFY(SaveLedger(file, state.table, 0, BackupPlan{}).ok);
    qint32 password = 0;
    // Loading writes over the same table, so the windows below show what the file gave back.
    QCOMPARE(LoadLedger(file, state.table, password), LoadStatus::Complete);
    Tfm_goz goz(state, prompter);
    goz.show();
    SetRange(goz, "اسفند", "1403", "اردیبهشت", "1404");
    goz.Button2->click();
    goz.ed_ch->setText(QStringLiteral("نان"));
    // This listing by word is replaced by the next one, which with the word cleared covers the
    // whole book and is the one pictured.
    goz.Button1->click();
    goz.ed_ch->clear();
    goz.Button1->click();
    QVERIFY(goz.grab().save(QDir(folder).filePath("statement.png")));
    Tfm_goz1 goz1(state, prompter);
    goz1.show();
    QVERIFY(goz1.grab().save(QDir(folder).filePath("comparison.png")));
  }
};

// Creates a QApplication, which widgets need before they can be built.
QTEST_MAIN(TestReportsWindow)
#include "test_reports_window.moc"
