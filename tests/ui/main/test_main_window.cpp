/*
 * Drives the main window by keys, clicks and menu items, and checks the ledger table, the grid and
 * the messages that result. init() gives each test, and each data row of a test, a fresh harness
 * with an active window; w and t point into that harness, so tests that build another one fetch
 * both again. Keys go to whatever widget has the focus, as the focus moves between the grid and
 * its cell editor. Questions are answered from a queue filled before the action, and messages are
 * recorded by the harness's prompter. Table row 0 is the header, so while the header is fixed,
 * table row 1 is model row 0.
 */
#include "app/application.h"
#include "ledger/categories.h"
#include "support/app_harness.h"
#include "text/amount_text.h"
#include "ui/main/ledger_grid_model.h"
#include "ui/main/persian_keyboard.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// Message texts are compared whole, so any change of wording in the window has to be made here as
// well.
const QString kNoAmount = QString::fromUtf16(u"مبلغ وارد نشده است");
const QString kNoHeading =
    QString::fromUtf16(u"ابتدا نوع درآمد یا هزینه را از تصویر های موجود انتخاب کنید");
const QString kNewLine =
    QString::fromUtf16(u"برای ایجاد خط جدید نوع درآمد یا هزینه را از روی تصویرها انتخاب کنید");
const QString kTir = QString::fromUtf16(u"تیر");
const QString kMordad = QString::fromUtf16(u"مرداد");
const QString kAban = QString::fromUtf16(u"آبان");
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<AppHarness> h;
  // Both pointers are borrowed from h->app and dangle once h is reset. A test that makes a new
  // harness must set them again before using any helper.
  Tfm_main *w = nullptr;
  LedgerTable *t = nullptr;
  QString defaultStyle_;

  QWidget *focus() { return QApplication::focusWidget(); }
  // Types into whatever has the focus, as the keyboard does.
  void type(const QString &keys) {
    // The focus is looked up anew for each key, because a key can open or close the cell editor.
    // Characters beyond ASCII have no Latin-1 key code and are sent as text; '\b' and '\r' stand
    // for Backspace and Enter.
    for (QChar c : keys) {
      if (c == QLatin1Char('\b'))
        QTest::keyClick(focus(), Qt::Key_Backspace);
      else if (c == QLatin1Char('\r'))
        QTest::keyClick(focus(), Qt::Key_Return);
      else if (c.unicode() < 128)
        QTest::keyClick(focus(), c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::KeyAction::Click, focus(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
  }
  // Null when the focus is on anything but a line edit, so it also serves to check that no editor
  // is open.
  QLineEdit *openEditor() { return qobject_cast<QLineEdit *>(focus()); }
  // A row as the user would leave it: picture, amount, description.
  void enter(int category, const QString &amountKeys, const QString &description = {}) {
    // Without a description the cursor stays in the amount with its editor open. With one, the
    // first Enter goes to the description and the second writes it, which leaves the cursor on the
    // heading.
    w->categoryButton(category)->click();
    type(amountKeys);
    if (!description.isEmpty()) {
      type(QStringLiteral("\r"));
      type(description);
      type(QStringLiteral("\r"));
    }
  }
  bool inGrid() { return focus() == w->sg1 || w->sg1->isAncestorOf(focus()); }
  // A drag with the left button, as the mouse makes it.
  static void drag(QWidget *widget, QPoint from, QPoint to) {
    // The buttons argument is the state after the event: held during the press and the moves, none
    // at the release.
    auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(widget, &e);
    };
    // A move without buttons comes first, so the widget sees the pointer over the line before the
    // press.
    QMouseEvent hover(QEvent::MouseMove, from, widget->mapToGlobal(from), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &hover);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  // A QVERIFY that fails in here only returns from this helper, so the caller has to ask
  // currentTestFailed() before going on. The old harness goes before the style changes, and the
  // new window is then built under the new style.
  void restartWithStyle(const QString &style) {
    h.reset();
    QApplication::setStyle(QStyleFactory::create(style));
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    h->start();
    w = &h->app->fm_main();
    t = &h->app->state().table;
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
  }
  // The text must be in the list: findText() gives -1 for an unknown one, which would clear the
  // selection. Picking the entry already shown changes nothing.
  void pickMonth(const QString &month) { w->cm_mah->setCurrentIndex(w->cm_mah->findText(month)); }
  void pickYear(const QString &year) { w->cm_sal->setCurrentIndex(w->cm_sal->findText(year)); }

 private slots:
  // Test mode moves the standard paths away from the user's own folders. The style name is kept
  // because a test may replace the application's style, which outlives the harness.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    defaultStyle_ = QApplication::style()->name();
  }

  // The window must be active before keys are sent, since focusWidget() is null in an inactive
  // application. The messages are cleared last, so a test sees none from the start-up.
  void init() {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    h->start();
    w = &h->app->fm_main();
    t = &h->app->state().table;
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QCOMPARE(focus(), w->sg1);
    QVERIFY(h->mainWindowAtOwnSize());
    h->prompter.clear();
  }
  void cleanup() {
    SetDecimalSeparator(QLatin1Char('.'));
    h.reset();
    // Compared first, so the style is created again only after a test that changed it.
    if (QApplication::style()->name() != defaultStyle_)
      QApplication::setStyle(QStyleFactory::create(defaultStyle_));
  }

  void frameAndLayout() {
    QCOMPARE(w->windowTitle(),
             QString::fromUtf16(u"کاژوان ویِژه مخارج خانواده ( ثبت درآمدها و هزینه ها ) "));
    QCOMPARE(w->clientArea()->size(), QSize(1018, 669));
    QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    // It can be resized and maximised; its own size is the one above.
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The grid sits inside the frame Shape2, which spans x 8 to 794 and y 61 to 660. The grid
    // spans 12 to 789 and 65 to 654, so the frame stays visible on each side. Changing one
    // rectangle means checking the other.
    QCOMPARE(w->sg1->geometry(), QRect(12, 65, 778, 590));
    // QRect::right() is x + width - 1, hence 1017 in an area 1018 wide; with a width of 213 the
    // panel starts at x 805.
    QCOMPARE(w->Panel1->geometry().right(), 1017);  // at the right-hand edge
    QCOMPARE(w->Panel1->size(), QSize(213, 656));
    QCOMPARE(w->Shape1->geometry(), QRect(8, 5, 787, 53));
    QCOMPARE(w->Shape2->geometry(), QRect(8, 61, 787, 600));
    QCOMPARE(w->label11->geometry(), QRect(303, 8, 482, 47));
    QCOMPARE(w->cm_sal->x(), 15);
    QCOMPARE(w->cm_mah->x(), 152);
    // Column 0, the amount, stands at the grid's right-hand edge.
    QHeaderView *header = w->sg1->horizontalHeader();
    QVERIFY(header->sectionViewportPosition(0) > header->sectionViewportPosition(3));
    for (int c = 0; c < 4; ++c) QCOMPARE(w->sg1->columnWidth(c), LedgerTable::ColumnWidth(c));
    QCOMPARE(w->sg1->verticalHeader()->defaultSectionSize(), 30);
    QCOMPARE(w->totalLabel(2)->geometry(), QRect(105, 104, 100, 20));
    QCOMPARE(w->rg1->geometry(), QRect(5, 603, 202, 41));
    QVERIFY(w->pl_key->isHidden());
  }

  void selectorsStartAtToday() {
    // The harness's today is Tir 1403; the years run to the year after.
    QCOMPARE(w->cm_sal->currentText(), QStringLiteral("1403"));
    QCOMPARE(w->cm_sal->itemText(0), QStringLiteral("1388"));
    // 1388 to 1404 makes 17 years, more than the drop-down list shows at once; the scroll bar
    // check in yearListDropsDownTwelveLines relies on that.
    QCOMPARE(w->cm_sal->itemText(w->cm_sal->count() - 1), QStringLiteral("1404"));
    QCOMPARE(w->cm_mah->currentText(), kTir);
    QCOMPARE(w->cm_mah->count(), 12);
  }

  void pictureAddsDatedHeadedRow_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<QString>("menuItem");
    for (int c = 1; c <= 10; ++c) QTest::addRow("button %d", c) << c << false << QString();
    // The menu items repeat their controls.
    QTest::newRow("N5 food") << 2 << true << "N5";
    QTest::newRow("N10 utilities") << 7 << true << "N10";
    QTest::newRow("N11 other") << 9 << true << "N11";
    QTest::newRow("N3 income") << 10 << true << "N3";
    QTest::newRow("N6 travel") << 6 << true << "N6";
  }
  void pictureAddsDatedHeadedRow() {
    QFETCH(int, category);
    QFETCH(bool, viaMenu);
    QFETCH(QString, menuItem);
    // A month and year other than today's, so the date checked below can only have come from the
    // selectors.
    pickYear(QStringLiteral("1399"));
    pickMonth(QString::fromUtf16(u"اسفند"));
    if (viaMenu)
      w->menuItem(menuItem)->trigger();
    else
      w->categoryButton(category)->click();
    // A new book has its header and one empty entry row. The first picture fills that empty row,
    // so the count stays 2.
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(category));
    QCOMPARE(t->cell(LedgerTable::Date, 1), QString::fromUtf16(u"اسفند 1399"));
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(t->currentColumn(), 0);
    QCOMPARE(w->sg1->currentIndex(), w->gridModel().indexOfCell(0, 1));
    QCOMPARE(focus(), w->sg1);
    // Shown in the grid too.
    QCOMPARE(w->gridModel().index(0, 2).data().toString(), NewEntryHeading(category));
  }

  void pictureButtonsTakeNoFocusAndShowHints() {
    for (int c = 1; c <= 10; ++c) {
      QAbstractButton *b = w->categoryButton(c);
      // Category 9 has a caption instead of a picture and is left out of the focus and hint
      // checks. Several tests below use Button9 just because it does take the focus.
      if (c == 9) {
        QCOMPARE(b->text(), QString::fromUtf16(u"سایر مخارج "));
        continue;
      }
      QCOMPARE(b->focusPolicy(), Qt::NoFocus);
      QVERIFY(!b->toolTip().isEmpty());
      QVERIFY(!b->icon().isNull());
      QVERIFY(!b->icon().pixmap(QSize(100, 99)).isNull());
    }
    QCOMPARE(w->categoryButton(8)->toolTip(), QString::fromUtf16(u"هزینه تلفن ثابت و همراه "));
  }

  void typingAnAmountShowsTheGroupedText_data() {
    QTest::addColumn<QString>("keys");
    // One entry for each key, including keys that change nothing: the "a" in "1a2" repeats "1".
    QTest::addColumn<QStringList>("shown");  // after each key
    QTest::newRow("grouping") << "125000"
                              << QStringList{"1", "12", "125", "1,250", "12,500", "125,000"};
    // "+" multiplies by 1,000 and "-" by 100, so 25 becomes 25,000 or 2,500. The grouping is
    // redone after each key.
    QTest::newRow("thousand") << "25+" << QStringList{"2", "25", "25,000"};
    QTest::newRow("hundred") << "25-" << QStringList{"2", "25", "2,500"};
    QTest::newRow("twice thousand") << "2++" << QStringList{"2", "2,000", "2,000,000"};
    QTest::newRow("backspace") << "1250\b" << QStringList{"1", "12", "125", "1,250", "125"};
    QTest::newRow("letters vanish") << "1a2" << QStringList{"1", "1", "12"};
    // The point is kept while typing, and the factor applies to the fraction too: 1.5 times 1,000
    // is 1,500.
    QTest::newRow("point") << "1.5+" << QStringList{"1", "1.", "1.5", "1,500"};
  }
  void typingAnAmountShowsTheGroupedText() {
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    w->categoryButton(2)->click();
    for (int i = 0; i < keys.size(); ++i) {
      type(keys.mid(i, 1));
      QCOMPARE(t->cell(LedgerTable::Amount, 1), shown[i]);
      // The cell editor is open on the amount and shows the same text, but
      // the typed character never reached it.
      QLineEdit *edit = openEditor();
      QVERIFY2(edit, "amount editor not open");
      QCOMPARE(edit->text(), shown[i]);
      // Read-only, because the keys act on the table and the editor only mirrors the cell. An
      // editor that took the key itself would show the character twice or ungrouped.
      QVERIFY(edit->isReadOnly());
    }
    QVERIFY(h->prompter.messages.isEmpty());
  }

  void cellEditorLeavesTheLinesBetweenCells_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("amount") << QStringLiteral("34");
    QTest::newRow("description") << QStringLiteral("34\rx");
  }
  void cellEditorLeavesTheLinesBetweenCells() {
    QFETCH(QString, keys);
    // The keys are passed as the amount, without a description, so no closing Enter follows and
    // the editor is still open for measuring.
    enter(2, keys);
    QLineEdit *edit = openEditor();
    QVERIFY(edit);
    QCOMPARE(edit->parentWidget(), w->sg1->viewport());
    const int column = t->currentColumn();
    const int left = w->sg1->columnViewportPosition(column);
    const QRect r = edit->geometry();
    // Right to left the line on a cell's left edge parts it from the next
    // column; the editor stays inside its own cell and leaves that line.
    QCOMPARE(r.left(), left + 1);
    // For a column at x 100 and 50 wide, the cell covers 100 to 149 and the editor 101 to 149: one
    // pixel less, on the left only.
    QCOMPARE(r.right(), left + w->sg1->columnWidth(column) - 1);
  }

  void anAmountIsAlwaysTypedAnew() {
    enter(2, QStringLiteral("5+"));
    enter(3, QStringLiteral("12"));
    // Click the first row's amount and type 3.
    const QModelIndex first = w->gridModel().indexOfCell(0, 1);
    QTest::mouseClick(w->sg1->viewport(), Qt::LeftButton, {}, w->sg1->visualRect(first).center());
    QCOMPARE(t->currentRow(), 1);
    type(QStringLiteral("3"));
    // Coming back to a cell starts a new number: 5,000 becomes 3, not 50,003. The other row keeps
    // its 12.
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("3"));
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QStringLiteral("12"));
  }

  void enterWalksTheColumnsAndEditsTheDescription() {
    w->categoryButton(2)->click();
    type(QStringLiteral("7"));
    QList<int> columns;
    for (int i = 0; i < 6; ++i) {
      type(QStringLiteral("\r"));
      columns << t->currentColumn();
    }
    // Enter goes round amount, description and heading and passes over the date, column 3. After
    // six steps the cursor is on the amount again, so the next Enter lands in the description.
    QCOMPARE(columns, (QList<int>{1, 2, 0, 1, 2, 0}));
    // Enter into the description opens its editor; letters go there and
    // the next Enter writes them into the table.
    type(QStringLiteral("\r"));
    QVERIFY(openEditor());
    QVERIFY(!openEditor()->isReadOnly());
    type(QString::fromUtf16(u"نان"));
    type(QStringLiteral("\r"));
    QCOMPARE(t->currentColumn(), 2);
    QCOMPARE(t->cell(LedgerTable::Description, 1), QString::fromUtf16(u"نان"));
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("7"));
  }

  void headingAndDateTakeNoTyping_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("heading") << 2;
    QTest::newRow("date") << 3;
  }
  void headingAndDateTakeNoTyping() {
    QFETCH(int, column);
    w->categoryButton(5)->click();
    const QString before = t->cell(column, 1);
    // The cursor is moved through the table, because Enter never stops on the date column.
    t->setCurrentColumn(column);
    type(QStringLiteral("x9\b"));
    QCOMPARE(t->cell(column, 1), before);
    QCOMPARE(focus(), w->sg1);  // no editor opened
    QVERIFY(h->prompter.messages.isEmpty());
  }

  void digitOnARowWithoutHeadingIsRefusedWithMessage() {
    type(QStringLiteral("5"));
    // The new book's only entry row has no heading yet, and an amount is accepted only under a
    // heading.
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QString());
    QCOMPARE(h->prompter.messages, QStringList{kNoHeading});
  }

  void keysWithAltOrCtrlTypeNothing_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("headed");
    QTest::newRow("Alt, no heading") << int(Qt::AltModifier) << false;
    QTest::newRow("Alt, headed row") << int(Qt::AltModifier) << true;
    QTest::newRow("Ctrl, headed row") << int(Qt::ControlModifier) << true;
  }
  void keysWithAltOrCtrlTypeNothing() {
    // Alt+digit is a menu's access key, Ctrl+digit no character: neither
    // reaches the character rules, so no message and no amount.
    QFETCH(int, modifiers);
    QFETCH(bool, headed);
    if (headed) enter(2, QStringLiteral("5"));
    const QString before = t->cell(LedgerTable::Amount, 1);
    QTest::keyClick(focus(), Qt::Key_7, Qt::KeyboardModifiers(modifiers));
    QTest::keyClick(focus(), Qt::Key_9, Qt::KeyboardModifiers(modifiers));
    QVERIFY(h->prompter.messages.isEmpty());
    QCOMPARE(t->cell(LedgerTable::Amount, 1), before);
    if (headed) {
      type(QStringLiteral("8"));  // the buffer was left alone
      // The cursor never left the cell, so the 8 is appended to the 5. Had the Ctrl or Alt keys
      // been taken as input, or the buffer been reset, this would read 57958 or 8, give or take
      // the grouping.
      QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("58"));
    }
  }

  void downOnTheLastRowAndUpDownOnAnEmptyRow() {
    // One empty entry row: nothing happens, nothing is shown.
    QTest::keyClick(w->sg1, Qt::Key_Down);
    QTest::keyClick(w->sg1, Qt::Key_Up);
    QVERIFY(h->prompter.messages.isEmpty());
    enter(2, QStringLiteral("5"));
    QTest::keyClick(focus(), Qt::Key_Down);
    // Down never makes a row: on the last one, once it is filled in, it tells the user to pick a
    // picture, and the cursor stays.
    QCOMPARE(h->prompter.messages, QStringList{kNewLine});
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->currentRow(), 1);
  }

  void upAndDownCheckTheAmount() {
    enter(2, QStringLiteral("5"));
    enter(3, QStringLiteral("0"));
    h->prompter.clear();
    QTest::keyClick(focus(), Qt::Key_Up);
    // An amount of 0 counts as no amount, so the cursor may not leave the row.
    QCOMPARE(h->prompter.messages, QStringList{kNoAmount});
    QCOMPARE(t->currentRow(), 2);
    // With an amount the cursor moves up, and the view follows.
    type(QStringLiteral("\b7"));
    h->prompter.clear();
    QTest::keyClick(focus(), Qt::Key_Up);
    QVERIFY(h->prompter.messages.isEmpty());
    QCOMPARE(t->currentRow(), 1);
    // Table row 1 is view row 0 under the fixed header.
    QCOMPARE(w->sg1->currentIndex().row(), 0);
  }

  void leavingTheGridChecksTheAmount() {
    enter(2, QStringLiteral("5"));
    w->categoryButton(3)->click();  // a new row, no amount yet
    h->prompter.clear();
    // Button9 takes the focus: the leave check runs before its AddEntry.
    QTest::mouseClick(w->Button9, Qt::LeftButton);
    QCOMPARE(h->prompter.messages, QStringList{kNoAmount});
    // The message warns but does not stop the click: the new row is added all the same.
    QCOMPARE(t->cell(LedgerTable::Heading, t->rowCount() - 1), NewEntryHeading(9));
    QCOMPARE(focus(), w->sg1);
    // Moving into the grid's own editor is not leaving it.
    h->prompter.clear();
    type(QStringLiteral("4\r"));
    QVERIFY(openEditor());
    // This Enter closes the description's editor and hands the focus back to the grid, which must
    // not count as leaving it either.
    type(QStringLiteral("\r"));
    QVERIFY(h->prompter.messages.isEmpty());
  }

  void tabLeavesTheGrid_data() {
    QTest::addColumn<QString>("keys");  // typed before Tab
    QTest::newRow("amount editor open") << QStringLiteral("5");
    QTest::newRow("description editor open") << QStringLiteral("5\rx");
    QTest::newRow("heading, no editor") << QStringLiteral("5\rx\r");
  }
  void tabLeavesTheGrid() {
    // Tab moves the focus to the next control, from the grid and from its
    // cell editor alike: it never walks to another cell.
    QFETCH(QString, keys);
    enter(2, keys);
    // An editor is open on the amount and the description but not on the heading, so the three
    // data rows cover both kinds of focus that Tab can start from.
    QCOMPARE(openEditor() != nullptr, t->currentColumn() != LedgerTable::Heading);
    const int column = t->currentColumn();
    QTest::keyClick(focus(), Qt::Key_Tab);
    QVERIFY(focus() != w->sg1 && !w->sg1->isAncestorOf(focus()));
    QCOMPARE(t->currentColumn(), column);
    QCOMPARE(t->currentRow(), 1);
    // Tab writes the unfinished description into the table rather than dropping it.
    if (keys.endsWith(QLatin1Char('x'))) QCOMPARE(t->cell(LedgerTable::Description, 1), "x");
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("5"));
  }

  void ctrlDeleteAsksAndDeletesTheLine_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("inEditor");
    // The question answers 1 for yes and 3 for no; 0 is a question closed without an answer, which
    // must keep the line as no does.
    QTest::newRow("yes") << 1 << false;
    QTest::newRow("no") << 3 << false;
    QTest::newRow("unanswered") << 0 << false;
    QTest::newRow("yes, description editor open") << 1 << true;
  }
  void ctrlDeleteAsksAndDeletesTheLine() {
    QFETCH(int, answer);
    QFETCH(bool, inEditor);
    for (int i = 1; i <= 5; ++i) enter(2, QString::number(i));
    // The column comes first and the row second, as in cell(). Row 3 holds the amount 3.
    t->setCurrent(0, 3);
    if (inEditor) {
      t->setCurrentColumn(1);
      type(QStringLiteral("x"));
      QVERIFY(openEditor());
    }
    h->prompter.clear();
    // The answer is queued before the key, because the question is asked while the key is being
    // handled.
    h->prompter.answers.enqueue(answer);
    QTest::keyClick(focus(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(h->prompter.questionsAsked, QList<int>{2});
    if (answer == 1) {
      QCOMPARE(t->rowCount(), 5);
      // The rows below move up: row 3 now holds the 4, and the cursor stays on row 3, which is
      // view row 2.
      QCOMPARE(t->cell(0, 3), QStringLiteral("4"));
      QCOMPARE(t->currentRow(), 3);
      QCOMPARE(w->gridModel().rowCount(), 4);
      QCOMPARE(w->sg1->currentIndex().row(), 2);
    } else {
      QCOMPARE(t->rowCount(), 6);
      QCOMPARE(t->cell(0, 3), QStringLiteral("3"));
    }
  }

  void deleteAllAsksWithNoAsDefault() {
    enter(10, QStringLiteral("15-"));
    enter(2, QStringLiteral("3"));
    // Label numbers are not category numbers: income is category 10 but label 2, while rent is 1
    // in both.
    QVERIFY(!w->totalLabel(2)->text().isEmpty());
    h->prompter.answers.enqueue(3);
    w->menuItem(QStringLiteral("N23"))->trigger();
    QCOMPARE(h->prompter.questionsAsked, QList<int>{1});
    // The default is 3, the "no" button, so a stray Enter does not empty the book.
    QCOMPARE(h->prompter.questionDefaults, QList<int>{3});
    QCOMPARE(t->rowCount(), 3);
    h->prompter.answers.enqueue(1);
    w->menuItem(QStringLiteral("N23"))->trigger();
    // Deleting the whole book leaves the header and one empty row, the same as a new book, and the
    // totals become empty text rather than 0.
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->cell(0, 1), QString());
    QCOMPARE(t->currentRow(), 1);
    for (int i = 1; i <= 10; ++i) QCOMPARE(w->totalLabel(i)->text(), QString());
  }

  void scopeSwitchAndTotals() {
    pickMonth(kTir);
    enter(1, QStringLiteral("1+"));  // 1,000 rent in Tir
    pickMonth(kMordad);
    enter(1, QStringLiteral("5-"));  // 500 rent in Mordad
    QTest::keyClick(focus(), Qt::Key_Up);
    QCOMPARE(t->currentRow(), 1);
    // The total belongs to the month of the row under the cursor, Tir, although Mordad was the
    // last month picked.
    QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("1,000"));
    // "All" counts both and gives the grid the focus back.
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("rg1_1")), Qt::LeftButton);
    // 1,000 from Tir and 500 from Mordad.
    QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("1,500"));
    QCOMPARE(focus(), w->sg1);
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("rg1_0")), Qt::LeftButton);
    QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("1,000"));
    QCOMPARE(w->totalLabel(2)->text(), QString());
  }

  void totalsFollowKeyReleases() {
    w->categoryButton(10)->click();
    type(QStringLiteral("4"));
    // The total is up to date after a single key, before the amount is finished or the cell is
    // left. Label 2 is the income total.
    QCOMPARE(w->totalLabel(2)->text(), QStringLiteral("4"));
    type(QStringLiteral("+"));
    QCOMPARE(w->totalLabel(2)->text(), QStringLiteral("4,000"));
  }

  void monthSelectorRedatesAfterAsking_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("redated");
    QTest::newRow("date cell, yes") << 3 << 1 << true << true;
    QTest::newRow("date cell, no") << 3 << 3 << true << false;
    QTest::newRow("amount cell") << 0 << 1 << false << false;
  }
  void monthSelectorRedatesAfterAsking() {
    QFETCH(int, column);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, redated);
    pickYear(QStringLiteral("1390"));
    enter(4, QStringLiteral("2+"), QStringLiteral("x"));
    const QString before = t->cell(LedgerTable::Date, 1);
    // The cursor's column decides whether picking a month is about the entry: only on the date
    // cell does the window offer to change its date.
    t->setCurrentColumn(column);
    h->prompter.answers.enqueue(answer);
    pickMonth(kAban);
    // On the amount cell the queued answer stays unused; the empty list shows that nothing was
    // asked.
    QCOMPARE(h->prompter.questionsAsked, asked ? QList<int>{5} : QList<int>{});
    // Only the month changes. The entry was made in 1390, and the year stays.
    QCOMPARE(t->cell(LedgerTable::Date, 1), redated ? kAban + QStringLiteral(" 1390") : before);
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("2,000"));
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(4));
  }

  void keyboardShownAndHiddenTwice() {
    QAction *N25 = w->menuItem(QStringLiteral("N25"));
    QCOMPARE(N25->text(), QString::fromUtf16(u"&1- استفاده از صفحه کلید مجازی"));
    N25->trigger();
    // The grid gives up 113 pixels, 590 down to 477, to make room for the keyboard, and must get
    // exactly these back when it is hidden.
    QCOMPARE(w->sg1->height(), 477);
    QVERIFY(w->pl_key->isVisible());
    QCOMPARE(w->pl_key->pos(), QPoint(15, 548));
    QCOMPARE(N25->text(), QString::fromUtf16(u"حذف صفحه کلید مجازی"));
    QCOMPARE(t->currentColumn(), 1);
    N25->trigger();
    QCOMPARE(w->sg1->height(), 590);
    QVERIFY(!w->pl_key->isVisible());
    // The caption comes back without the "&1- " it had at the start, so the first and the last
    // text are compared separately.
    QCOMPARE(N25->text(), QString::fromUtf16(u"استفاده از صفحه کلید مجازی"));
    QCOMPARE(t->currentColumn(), 1);
  }

  void keyboardLettersGoToTheDescription() {
    w->menuItem(QStringLiteral("N25"))->trigger();
    enter(2, QStringLiteral("3"), QString::fromUtf16(u"نان"));
    // Put on the amount on purpose: the on-screen letters must go to the end of the description
    // wherever the cursor is.
    t->setCurrentColumn(0);
    QTest::mouseClick(w->pl_key->key(QStringLiteral("Button13")), Qt::LeftButton);
    QTest::mouseClick(w->pl_key->key(QStringLiteral("Button11")), Qt::LeftButton);
    QCOMPARE(t->cell(LedgerTable::Description, 1), QString::fromUtf16(u"نانیش"));
    QCOMPARE(t->currentColumn(), 1);
    QLineEdit *edit = openEditor();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString::fromUtf16(u"نانیش"));
    // Typing on goes on after the letters, nothing is replaced.
    type(QString::fromUtf16(u"ک\r"));
    QCOMPARE(t->cell(LedgerTable::Description, 1), QString::fromUtf16(u"نانیشک"));
  }

  void headerRowFixedThenOrdinary() {
    LedgerGridModel &m = w->gridModel();
    QVERIFY(w->sg1->horizontalHeader()->isVisible());
    QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             LedgerTable::HeaderText(0));
    QCOMPARE(m.rowCount(), 1);
    enter(2, QStringLiteral("5"));
    // Delete the only entry: the header row is alone and becomes ordinary.
    h->prompter.answers.enqueue(1);
    w->menuItem(QStringLiteral("N13"))->trigger();
    QCOMPARE(t->rowCount(), 1);
    QVERIFY(!t->headerFixed());
    QVERIFY(!w->sg1->horizontalHeader()->isVisible());
    // Still one row, as at the start, but another one: the model now shows table row 0, the header
    // itself, where it showed the empty entry before.
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.index(0, 0).data().toString(), LedgerTable::HeaderText(0));
    QCOMPARE(t->currentRow(), 0);
    // Entries again: the header stays an ordinary, editable row.
    enter(2, QStringLiteral("6"));
    QCOMPARE(m.rowCount(), 2);
    QVERIFY(!w->sg1->horizontalHeader()->isVisible());
    QCOMPARE(m.index(1, 0).data().toString(), QStringLiteral("6"));
    t->setCurrent(1, 0);
    // With an ordinary header, table and model rows have the same numbers. Code that turns one
    // into the other must go through indexOfCell() instead of subtracting 1.
    QCOMPARE(w->sg1->currentIndex(), m.index(0, 1));
    type(QStringLiteral("z\r"));
    QCOMPARE(t->cell(1, 0), QStringLiteral("z"));
  }

  void clickOnTheFixedHeaderMovesNothing() {
    for (int i = 1; i <= 3; ++i) enter(2, QString::number(i));
    QCOMPARE(t->currentRow(), 3);
    QHeaderView *header = w->sg1->horizontalHeader();
    const QPoint description(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, description);
    QCOMPARE(t->currentRow(), 3);
    QCOMPARE(t->currentColumn(), int(LedgerTable::Amount));
    // A header click normally selects the whole column, which would be three cells here; one cell
    // means the selection was left alone.
    QCOMPARE(w->sg1->selectionModel()->selectedIndexes().size(), 1);
  }

  void conversionFailureShowsTheErrorBoxAndGoesOn() {
    // An amount that does not read, a lone "-" (a "." reads as the point in
    // every locale now, so "1.5" no longer serves here).
    enter(2, QStringLiteral("1"));
    // Set directly in the table, because typing "-" is the key that multiplies by 100.
    t->setCell(0, 1, QStringLiteral("-"));
    QVERIFY(h->prompter.errors.isEmpty());
    // The next picture reads the amount: the error box, then the program goes on.
    w->categoryButton(3)->click();
    QCOMPARE(h->prompter.errors.size(), 1);
    QVERIFY(w->isVisible());
    // A second failure shows that the first did not leave the window stuck: the picture still
    // works and reports again.
    w->categoryButton(3)->click();
    QCOMPARE(h->prompter.errors.size(), 2);
    t->setCell(0, 1, QStringLiteral("1.5"));
    w->categoryButton(3)->click();
    QCOMPARE(t->cell(LedgerTable::Heading, t->rowCount() - 1), NewEntryHeading(3));
  }

  void realQuestionDialogAnsweredByPolling() {
    // The same delete, through the real question dialog.
    h.reset();
    h = std::make_unique<AppHarness>();
    // Must be set before start(), so that the window asks through real dialogs. The prompter's
    // queue of answers plays no part in this test.
    h->realPrompter = true;
    h->registerDataFolder();
    h->start();
    w = &h->app->fm_main();
    t = &h->app->state().table;
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    enter(2, QStringLiteral("5"));
    enter(3, QStringLiteral("6"));
    bool seen = false;
    // Arranged before the menu item is triggered: the dialog runs its own event loop, so trigger()
    // returns only after it is closed.
    AppHarness::answerNextModal([&](QWidget *modal) {
      seen = true;
      QTest::keyClick(modal, Qt::Key_Return);  // default: yes
    });
    w->menuItem(QStringLiteral("N13"))->trigger();
    // Without this, a deletion that never asked would pass as well.
    QVERIFY(seen);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->cell(0, 1), QStringLiteral("5"));
  }

  void leaveCheckWithTheRealMessageBoxKeepsTheClick_data() {
    QTest::addColumn<bool>("button9");
    QTest::newRow("Button9") << true;
    QTest::newRow("rg1 item 1") << false;
  }
  void leaveCheckWithTheRealMessageBoxKeepsTheClick() {
    // The user presses a control that takes the focus and lets go while the
    // "no amount" box is up: the click must still do its work once the box
    // is closed, and the box must come before it.
    QFETCH(bool, button9);
    h.reset();
    h = std::make_unique<AppHarness>();
    h->realPrompter = true;
    h->registerDataFolder();
    h->start();
    w = &h->app->fm_main();
    t = &h->app->state().table;
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    enter(2, QStringLiteral("5"));
    enter(3, QStringLiteral("0"));           // an amount of 0 fails the leave check
    QVERIFY(w->sg1->isAncestorOf(focus()));  // the amount's editor
    QAbstractButton *target = button9 ? static_cast<QAbstractButton *>(w->Button9)
                                      : w->findChild<QRadioButton *>(QStringLiteral("rg1_1"));
    QString shown;
    // Start values that fail the checks below, so the test cannot pass if the box never opened.
    int rowsWhenShown = -1;
    bool scopeWhenShown = true;
    bool released = false;
    AppHarness::answerNextModal([&](QWidget *modal) {
      // "qt_msgbox_label" is the object name Qt gives to the text label of a QMessageBox.
      if (auto *label = modal->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        shown = label->text();
      rowsWhenShown = t->rowCount();
      scopeWhenShown = h->app->fm_main().editor().scopeAll();
      // A box that opens on the press is up when the mouse button comes up.
      if (!released) {
        // Set before the release is sent, so that events handled during it cannot release the
        // button a second time.
        released = true;
        QTest::mouseRelease(target, Qt::LeftButton);
      }
      QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mousePress(target, Qt::LeftButton);
    // If the press returned without the box, the button is let go here, so exactly one release is
    // sent in either case.
    if (!released) {
      released = true;
      QTest::mouseRelease(target, Qt::LeftButton);
    }
    // Waited for, since the box may open only once the event loop runs after the click.
    QTRY_COMPARE(shown, kNoAmount);
    QVERIFY(!target->isDown());
    if (button9) {
      // The header and two entries. The row from Button9 is the fourth, and it must come only
      // after the box.
      QCOMPARE(rowsWhenShown, 3);  // the check came first
      QCOMPARE(t->rowCount(), 4);
      QCOMPARE(t->cell(LedgerTable::Heading, 3), NewEntryHeading(9));
    } else {
      QVERIFY(!scopeWhenShown);
      QVERIFY(w->editor().scopeAll());
    }
  }
  void menuFromTheKeyboardIsNotLeavingTheGrid_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("before");  // typed before the menu
    QTest::addColumn<QString>("after");   // typed once the menu is done
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    // Three ways into the menu and three states of the grid, nine rows in all. The local w hides
    // the window pointer and holds the name of the way.
    for (const char *way : {"Alt", "Alt+2, Esc", "mouse, Esc"}) {
      const QString w = QString::fromLatin1(way);
      QTest::addRow("%s, amount", way) << w << QString() << "78" << 0 << "78";
      // The amount buffer goes on where it was.
      QTest::addRow("%s, amount 0 in its editor", way)
          << w << "0"
          << "7" << 0 << GroupThousands(QStringLiteral("07"));
      QTest::addRow("%s, description editor", way) << w << "\rx"
                                                   << "y\r" << 1 << "xy";
    }
  }
  void menuFromTheKeyboardIsNotLeavingTheGrid() {
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, column);
    QFETCH(QString, cell);
    enter(2, QStringLiteral("5"));
    w->categoryButton(3)->click();  // a row without an amount: leaving it shows a message
    type(before);
    // With nothing typed the focus is on the grid itself; any of the typed texts opens a cell
    // editor, and the menu must give the focus back to the same one.
    const bool editing = !before.isEmpty();
    QCOMPARE(openEditor() != nullptr, editing);
    h->prompter.clear();
    QMenuBar *bar = w->menuBar();
    QMenu *N2 = w->menuItem(QStringLiteral("N2"))->menu();
    if (way == QLatin1String("Alt")) {
      // Alt pressed and let go on its own moves the focus to the menu bar without opening a menu.
      QTest::keyClick(focus(), Qt::Key_Alt, Qt::AltModifier);
      QCOMPARE(focus(), bar);
    } else {
      if (way.startsWith(QLatin1String("Alt")))
        QTest::keyClick(focus(), Qt::Key_2, Qt::AltModifier);
      else
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(N2->menuAction()).center());
      QTRY_VERIFY(N2->isVisible());
      QCOMPARE(QApplication::activePopupWidget(), N2);
      QTest::keyClick(N2, Qt::Key_Escape);
      QTRY_VERIFY(!N2->isVisible());
    }
    QVERIFY(h->prompter.messages.isEmpty());
    // Esc leaves the menu bar, and the focus is back where it was.
    if (focus() == bar) QTest::keyClick(bar, Qt::Key_Escape);
    QVERIFY(inGrid());
    QCOMPARE(openEditor() != nullptr, editing);
    QVERIFY(h->prompter.messages.isEmpty());
    type(after);
    QCOMPARE(t->cell(column, t->rowCount() - 1), cell);
    QVERIFY(h->prompter.messages.isEmpty());
  }

  void menuBarGivingTheFocusToAControlLeavesTheGrid() {
    enter(2, QStringLiteral("5"));
    w->categoryButton(3)->click();
    h->prompter.clear();
    QTest::keyClick(focus(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(focus(), w->menuBar());
    // The check is only put off while the menu bar has the focus. It runs when the focus goes on
    // to a control, not when it returns to the grid.
    QVERIFY(h->prompter.messages.isEmpty());
    // From the menu bar straight to Button9: the grid was left after all.
    QTest::mouseClick(w->Button9, Qt::LeftButton);
    QCOMPARE(h->prompter.messages, QStringList{kNoAmount});
    QCOMPARE(t->cell(LedgerTable::Heading, t->rowCount() - 1), NewEntryHeading(9));
    QVERIFY(inGrid());
  }

  void onScreenKeyRunsTheLeaveCheck_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("message");
    QTest::newRow("row without an amount") << QString() << true;
    QTest::newRow("amount 0") << QStringLiteral("0") << true;
    QTest::newRow("row with an amount") << QStringLiteral("4") << false;
  }
  void onScreenKeyRunsTheLeaveCheck() {
    QFETCH(QString, amount);
    QFETCH(bool, message);
    w->menuItem(QStringLiteral("N25"))->trigger();
    enter(2, QStringLiteral("5"));
    w->categoryButton(3)->click();
    type(amount);
    h->prompter.clear();
    QPushButton *key = w->pl_key->key(QStringLiteral("Button13"));
    // An ordinary push button, like Button9.
    QCOMPARE(key->focusPolicy(), w->Button9->focusPolicy());
    QTest::mouseClick(key, Qt::LeftButton);
    // Clicking the key takes the focus from the grid, which runs the leave check first; the letter
    // is then written whether or not there was a message.
    QCOMPARE(h->prompter.messages, message ? QStringList{kNoAmount} : QStringList{});
    QCOMPARE(t->cell(LedgerTable::Description, 2), QString::fromUtf16(u"ی"));
    QCOMPARE(t->currentColumn(), 1);
    // The grid has the focus back, in the description's editor.
    QVERIFY(openEditor());
    QVERIFY(w->sg1->isAncestorOf(focus()));
    // The next key leaves the editor: the check runs again.
    h->prompter.clear();
    QTest::mouseClick(w->pl_key->key(QStringLiteral("Button11")), Qt::LeftButton);
    // The row still has no amount, so the message comes again with each key clicked.
    QCOMPARE(h->prompter.messages, message ? QStringList{kNoAmount} : QStringList{});
    QCOMPARE(t->cell(LedgerTable::Description, 2), QString::fromUtf16(u"یش"));
    QVERIFY(w->sg1->isAncestorOf(focus()));
  }

  void gridLinesCanBeDragged_data() {
    QTest::addColumn<bool>("ordinaryHeader");
    QTest::newRow("header row fixed") << false;
    QTest::newRow("header an ordinary row") << true;
  }
  void gridLinesCanBeDragged() {
    QFETCH(bool, ordinaryHeader);
    if (ordinaryHeader) {
      enter(2, QStringLiteral("5"));
      // Deleting the only entry leaves the header alone, which makes it an ordinary row for good;
      // entries added later do not fix it again.
      h->prompter.answers.enqueue(1);
      w->menuItem(QStringLiteral("N13"))->trigger();  // the header row alone: ordinary
    }
    enter(2, QStringLiteral("6"));
    enter(3, QStringLiteral("7"));
    QCOMPARE(w->sg1->horizontalHeader()->isVisible(), !ordinaryHeader);
    QTableView *g = w->sg1;
    QWidget *viewport = g->viewport();
    const int x = g->columnViewportPosition(1) + 40;  // inside the description column
    // The line under the first row, dragged down by 20 pixels.
    const int line = g->rowViewportPosition(0) + g->rowHeight(0) - 1;
    QMouseEvent hover(QEvent::MouseMove, QPointF(x, line), viewport->mapToGlobal(QPointF(x, line)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &hover);
    QCOMPARE(viewport->cursor().shape(), Qt::SplitVCursor);
    drag(viewport, QPoint(x, line), QPoint(x, line + 20));
    // 30 + 20 pixels. Only the dragged row changes; the one below keeps its 30 and moves down.
    QCOMPARE(g->rowHeight(0), 50);
    QCOMPARE(g->rowHeight(1), 30);
    // And back up to 12 pixels.
    const int moved = g->rowViewportPosition(0) + g->rowHeight(0);
    // This press is one pixel below the row's last one, so the line can be caught from either
    // side. 50 - 38 leaves 12.
    drag(viewport, QPoint(x, moved), QPoint(x, moved - 38));
    QCOMPARE(g->rowHeight(0), 12);
    // Right to left, a column's line is its left edge; dragging it to the
    // left widens the column.
    const int y = g->rowViewportPosition(1) + 10;
    const int edge = g->columnViewportPosition(1);
    drag(viewport, QPoint(edge, y), QPoint(edge - 40, y));
    // The column grows by the 40 pixels dragged, and its neighbour to the right keeps its width.
    QCOMPARE(g->columnWidth(1), LedgerTable::ColumnWidth(1) + 40);
    QCOMPARE(g->columnWidth(0), LedgerTable::ColumnWidth(0));
    // The drags moved neither the cursor nor the selection.
    QCOMPARE(t->currentRow(), t->rowCount() - 1);
    QCOMPARE(t->currentColumn(), int(LedgerTable::Amount));
    QCOMPARE(g->selectionModel()->selectedIndexes(), QModelIndexList{g->currentIndex()});
    // Away from the lines the mouse still picks cells.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      g->visualRect(w->gridModel().indexOfCell(1, t->rowCount() - 2)).center());
    // Both data rows have three table rows here, so the cursor goes from row 2 to row 1. That is
    // view row 0 under a fixed header and view row 1 under an ordinary one, which is why
    // indexOfCell() finds the place to click.
    QCOMPARE(t->currentRow(), t->rowCount() - 2);
    QCOMPARE(t->currentColumn(), 1);
  }

  void yearListDropsDownTwelveLines_data() {
    // Styles differ in how a combo box opens its list, so the window is built once under each.
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
  }
  void yearListDropsDownTwelveLines() {
    QFETCH(QString, style);
    restartWithStyle(style);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(QApplication::style()->name().toLower(), style.toLower());
    for (QComboBox *box : {w->cm_sal, w->cm_mah}) {
      QVERIFY(box->count() >= 12);
      box->showPopup();
      QAbstractItemView *list = box->view();
      QTRY_VERIFY(list->isVisible());
      // A list below the box, not a menu over it.
      QVERIFY(list->window()->geometry().top() > box->mapToGlobal(box->rect().center()).y());
      const int line = list->sizeHintForRow(0);
      QVERIFY(line > 0);
      // Whole lines are counted: the division drops a few spare pixels, so with lines of 20 a list
      // 245 high still counts as 12.
      QCOMPARE(list->viewport()->height() / line, 12);
      // The years beyond the twelve lines are a scroll away.
      QCOMPARE(list->verticalScrollBar()->isVisible(), box->count() > 12);
      // The selected year is among the lines shown.
      QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
      // Closed before the next box opens, as an open list would take the mouse and the keys.
      box->hidePopup();
    }
    QCOMPARE(w->cm_sal->maxVisibleItems(), 12);
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
