// A month typed from the keyboard as a family types it: amount, Enter,
// description, Enter, the next picture, Enter. The real question window
// answers, and keys typed ahead of it must land nowhere old.
#include "app/application.h"
#include "dialogs/tfm_help.h"
#include "ledger/categories.h"
#include "support/app_harness.h"
#include "text/amount_text.h"
#include "ui/main/ledger_editor.h"
#include "ui/main/persian_keyboard.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

class TestMainWindowFlow : public QObject {
  Q_OBJECT

  std::unique_ptr<AppHarness> h;
  Tfm_main *w = nullptr;
  LedgerTable *t = nullptr;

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
  void type(const QString &keys, QWidget *to = nullptr) {
    for (QChar c : keys) {
      QWidget *target = to ? to : focus();
      if (c == QLatin1Char('\r'))
        QTest::keyClick(target, Qt::Key_Return);
      else if (c == QLatin1Char('\t'))
        QTest::keyClick(target, Qt::Key_Tab);
      else if (c.unicode() < 128)
        QTest::keyClick(target, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::KeyAction::Click, target, Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
  }
  QString row(int r) {
    QStringList cells;
    for (int c = 0; c < 4; ++c) cells << t->cell(c, r);
    return cells.join(QLatin1Char('|'));
  }
  // Waits for the question window, runs `whileOpen` on it, then presses Enter.
  void answerWithEnter(QString *asked, std::function<void(QWidget *)> whileOpen = {}) {
    AppHarness::answerNextModal([asked, whileOpen](QWidget *modal) {
      if (auto *label = modal->findChild<QLabel *>(QStringLiteral("lb_ques")))
        *asked = label->text();
      if (whileOpen) whileOpen(modal);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal,
                      Qt::Key_Return);
    });
  }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { h.reset(); }

  // Enter on the heading question starts a new line: the entry just typed
  // keeps its heading, amount and description.
  void enterOnTheHeadingQuestionStartsANewLine() {
    startWindow(true);
    w->categoryButton(1)->click();
    type(QStringLiteral("12-\r"));
    type(QStringLiteral("اجاره\r"));
    QCOMPARE(t->currentColumn(), int(LedgerTable::Heading));
    const QString rent = row(1);
    QString asked;
    answerWithEnter(&asked);
    w->categoryButton(2)->click();
    QCOMPARE(asked, QStringLiteral("سرفصل ثبت تغییر داده شود؟"));
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(focus(), w->sg1);
    QCOMPARE(row(1), rent);
    QCOMPARE(t->cell(LedgerTable::Heading, 1), NewEntryHeading(1));
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("1,200"));
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->currentRow(), 2);
    QCOMPARE(t->cell(LedgerTable::Heading, 2), NewEntryHeading(2));
    // And on: the next amount goes to the new line.
    type(QStringLiteral("35-\r"));
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QStringLiteral("3,500"));
    QCOMPARE(row(1), rent);
    // The totals show both: rent and food in this month.
    QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("1,200"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("3,500"));
  }

  // Keys that arrive while the question is up (typed ahead of it) never
  // reach the entry behind it, neither the grid nor its cell editor; the
  // question takes them, so the typist's Enter answers it.
  void keysTypedAheadOfTheQuestionLandNowhereOld_data() {
    QTest::addColumn<QString>("ahead");
    QTest::addColumn<QString>("newAmount");  // of the line the question starts
    QTest::newRow("digits") << QStringLiteral("999") << QString();
    QTest::newRow("digits and Enter") << QStringLiteral("77\r") << QString();
    // Enter answers the question; the digits after it start the new amount.
    QTest::newRow("Enter and digits") << QStringLiteral("\r77") << QStringLiteral("77");
    QTest::newRow("letters") << QStringLiteral("ab") << QString();
  }
  void keysTypedAheadOfTheQuestionLandNowhereOld() {
    QFETCH(QString, ahead);
    QFETCH(QString, newAmount);
    startWindow(true);
    w->categoryButton(2)->click();
    type(QStringLiteral("5+\r"));
    type(QStringLiteral("نان\r"));
    const QString bread = row(1);
    QString asked;
    QWidget *grid = w->sg1;
    bool answeredAhead = false;
    AppHarness::answerNextModal([&](QWidget *modal) {
      asked = modal->findChild<QLabel *>(QStringLiteral("lb_ques"))->text();
      // Sent where the keyboard was before the box came up.
      type(ahead, grid);
      answeredAhead = !modal->isVisible();
      if (modal->isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    w->categoryButton(2)->click();
    QApplication::setActiveWindow(w);
    QTRY_COMPARE(focus(), w->sg1);
    QCoreApplication::processEvents();  // keys that waited for the answer
    QVERIFY(!asked.isEmpty());
    QCOMPARE(answeredAhead, ahead.contains(QLatin1Char('\r')));
    QCOMPARE(row(1), bread);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->cell(LedgerTable::Amount, 2), newAmount);
    QCOMPARE(t->cell(LedgerTable::Heading, 2), NewEntryHeading(2));
  }

  // Re-filing with the mouse: yes on the question moves the amount from the
  // old category's total to the new one's at once.
  void totalsFollowAReFiling() {
    startWindow(true);
    w->categoryButton(2)->click();
    type(QStringLiteral("4000\r\r"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("4,000"));
    AppHarness::answerNextModal([](QWidget *modal) {
      modal->findChild<QPushButton *>(QStringLiteral("btn_yes"))->click();
    });
    w->categoryButton(3)->click();
    QCOMPARE(t->cell(LedgerTable::Heading, 1), ChangedHeading(3));
    QCOMPARE(w->totalLabel(6)->text(), QStringLiteral("4,000"));
    QCOMPARE(w->totalLabel(4)->text(), QString());
  }

  // Re-filing from the keyboard: the menu's item by its access keys, the
  // question answered "بلي" with Tab and Space (Enter would say no). The
  // totals follow at once, before any move of the cursor.
  void totalsFollowAReFilingByKeyboard() {
    startWindow(true);
    w->categoryButton(2)->click();
    type(QStringLiteral("4000\r\r"));
    QCOMPARE(t->currentColumn(), int(LedgerTable::Heading));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("4,000"));
    QString asked;
    AppHarness::answerNextModal([&](QWidget *modal) {
      asked = modal->findChild<QLabel *>(QStringLiteral("lb_ques"))->text();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btn_yes"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    QTest::keyClick(w->sg1, Qt::Key_2, Qt::AltModifier);
    QMenu *menu = w->menuItem(QStringLiteral("N2"))->menu();
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_5);
    QTRY_COMPARE(asked, QStringLiteral("سرفصل ثبت تغییر داده شود؟"));
    QTRY_COMPARE(t->cell(LedgerTable::Heading, 1), ChangedHeading(3));
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->currentRow(), 1);
    QCOMPARE(t->currentColumn(), int(LedgerTable::Heading));
    QCOMPARE(w->totalLabel(6)->text(), QStringLiteral("4,000"));
    QCOMPARE(w->totalLabel(4)->text(), QString());
  }

  // An amount with a fraction counts as typed: 2,500.5 and 1,000 make
  // 3,500.5 under the food picture; the point is named on the line under
  // the grid and a second one is refused there.
  void aFractionCountsAsTyped() {
    startWindow(false);
    w->categoryButton(2)->click();
    type(QStringLiteral("2500."));
    QCOMPARE(w->statusBar()->currentMessage(), LedgerEditor::PointTypedNote());
    // While it is typed the cell's editor shows it as the grid does after.
    auto *edit = qobject_cast<QLineEdit *>(focus());
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("2,500."));
    type(QStringLiteral("5"));
    QCOMPARE(qobject_cast<QLineEdit *>(focus())->text(), QStringLiteral("2,500.5"));
    type(QStringLiteral("."));
    QCOMPARE(w->statusBar()->currentMessage(), LedgerEditor::SecondPointRefusedNote());
    QCOMPARE(ParseAmount(t->cell(LedgerTable::Amount, 1)), 2500.5);
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("2,500.5"));
    // The cell holds the file's grouping; the grid shows the total's.
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("250,0.5"));
    QCOMPARE(w->sg1->currentIndex().data().toString(), QStringLiteral("2,500.5"));
    type(QStringLiteral("\rنان\r"));
    w->categoryButton(2)->click();
    type(QStringLiteral("1+"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("3,500.5"));
    QVERIFY(h->prompter.messages.isEmpty());
  }

  // A line just started from a picture has no amount yet; the month's
  // totals stay in sight meanwhile.
  void totalsStayWhileANewLineHasNoAmount() {
    startWindow(false);
    w->categoryButton(1)->click();
    type(QStringLiteral("700"));
    w->categoryButton(2)->click();
    type(QStringLiteral("300"));
    QCOMPARE(t->currentColumn(), int(LedgerTable::Amount));
    w->categoryButton(10)->click();  // from the amount column: no column move
    QCOMPARE(t->cell(LedgerTable::Amount, 3), QString());
    QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("700"));
    QCOMPARE(w->totalLabel(4)->text(), QStringLiteral("300"));
    QCOMPARE(w->totalLabel(2)->text(), QStringLiteral("0"));
  }

  // Tab leaves the grid and keeps the description being typed, however the
  // editor was opened.
  void tabKeepsTheDescription_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("after Enter") << QStringLiteral("5\rنان کهنه");
    QTest::newRow("typed straight in") << QStringLiteral("5\rن\rنان");
  }
  void tabKeepsTheDescription() {
    QFETCH(QString, keys);
    startWindow(false);
    w->categoryButton(2)->click();
    type(keys);
    const QString typed = qobject_cast<QLineEdit *>(focus())
                              ? qobject_cast<QLineEdit *>(focus())->text()
                              : t->cell(LedgerTable::Description, 1);
    QVERIFY(!typed.isEmpty());
    type(QStringLiteral("\t"));
    QVERIFY(focus() != w->sg1 && !w->sg1->isAncestorOf(focus()));
    QCOMPARE(t->cell(LedgerTable::Description, 1), typed);
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("5"));
  }

  // The line under the grid says what "+" and "-" do while the amount is
  // current, and names a letter it refused.
  void theAmountColumnExplainsItsKeys() {
    startWindow(false);
    auto *hint = w->findChild<QLabel *>(QStringLiteral("amountHint"));
    QVERIFY(hint);
    w->categoryButton(2)->click();
    QCOMPARE(hint->text(), LedgerEditor::AmountKeysHint());
    QVERIFY(hint->isVisible());
    type(QStringLiteral("12x"));
    QCOMPARE(t->cell(LedgerTable::Amount, 1), QStringLiteral("12"));
    QCOMPARE(w->statusBar()->currentMessage(), LedgerEditor::LetterRefusedNote(QLatin1Char('x')));
    type(QStringLiteral("\r"));
    QCOMPARE(hint->text(), QString());
  }

  // The window grows: the grid takes the room, the pictures keep to the
  // right-hand edge at their size. A little smaller than its own size, the
  // grid and the pictures give up height; smaller still, the client area
  // scrolls instead of being cut off. It never starts larger than the
  // screen's free area.
  void theWindowGrowsAndFitsTheScreen() {
    startWindow(false);
    const QRect free = w->screen()->availableGeometry();
    QVERIFY(free.contains(w->frameGeometry()));
    // Its own size where the screen has room for it (the offscreen screen
    // is 800 x 800: too narrow, so it scrolls sideways too).
    if (free.width() >= 1100 && free.height() >= 800)
      QCOMPARE(w->clientArea()->size(), QSize(1018, 669));
    else
      QVERIFY(w->clientArea()->height() >= 569);
    w->resize(1400, 1000);
    QTRY_VERIFY(w->clientArea()->width() > 1018);
    const int grow = w->clientArea()->width() - 1018;
    const int tall = w->clientArea()->height() - 669;
    QVERIFY(tall > 0);
    QCOMPARE(w->sg1->geometry(), QRect(12, 65, 778 + grow, 590 + tall));
    QCOMPARE(w->Panel1->geometry(), QRect(805 + grow, 5, 213, 656));
    QCOMPARE(w->Shape2->geometry(), QRect(8, 61, 787 + grow, 600 + tall));
    QCOMPARE(w->totalLabel(2)->geometry(), QRect(105, 104, 100, 20));
    // The on-screen keyboard takes its place under the taller grid.
    w->menuItem(QStringLiteral("N25"))->trigger();
    QCOMPARE(w->sg1->height(), 477 + tall);
    QCOMPARE(w->pl_key->y(), 548 + tall);
    w->menuItem(QStringLiteral("N25"))->trigger();
    QCOMPARE(w->sg1->height(), 590 + tall);
    // A little shorter than its own size (a task bar at 1.5x), the grid and
    // the rows of pictures give up height, each total still under its
    // picture, the scope switch still at the bottom: all in sight.
    w->resize(1018, w->height() - tall - 50);
    QTRY_COMPARE(w->clientArea()->height(), 619);
    QCOMPARE(w->clientScroll()->verticalScrollBar()->maximum(), 0);
    QCOMPARE(w->sg1->geometry().height(), 540);
    QCOMPARE(w->Panel1->height(), 606);
    const int labelUnder[11] = {0, 1, 4, 6, 8, 9, 3, 5, 7, 10, 2};  // by category
    for (int c = 1; c <= 10; ++c) {
      const QRect picture = w->categoryButton(c)->geometry();
      const QRect total = w->totalLabel(labelUnder[c])->geometry();
      QCOMPARE(total.size(), QSize(100, 20));
      QVERIFY(picture.height() >= 89);
      QVERIFY2(total.top() >= picture.bottom() && total.top() - picture.bottom() <= 4,
               qPrintable(QString::number(c)));
      // As at its own size, where the last totals reach the switch's frame.
      QVERIFY(total.bottom() <= w->rg1->geometry().top() + 1);
    }
    QVERIFY(w->rg1->geometry().bottom() < w->Panel1->height());
    // Shorter still, the client area scrolls instead of being cut off.
    // (A few pixels of width go from the grid, for a fractional scale's
    // rounding.)
    w->resize(700, 500);
    QTRY_COMPARE(w->clientArea()->size(), QSize(1010, 569));
    QVERIFY(w->clientScroll()->verticalScrollBar()->maximum() > 0);
    QCOMPARE(w->sg1->geometry(), QRect(12, 65, 770, 490));
    QCOMPARE(w->Panel1->x(), 1010 - 213);
    // Back at its own size, every control where it always stood.
    w->resize(w->width() + 400, w->height() + 300);
    QTRY_VERIFY(w->clientArea()->height() > 669);
    w->resize(w->width() - (w->clientArea()->width() - 1018),
              w->height() - (w->clientArea()->height() - 669));
    QTRY_COMPARE(w->clientArea()->size(), QSize(1018, 669));
    QCOMPARE(w->categoryButton(6)->geometry(), QRect(105, 122, 100, 99));
    QCOMPARE(w->totalLabel(9)->geometry(), QRect(2, 585, 100, 20));
    QCOMPARE(w->rg1->geometry().topLeft(), QPoint(5, 603));
  }

  // A status line that comes out taller once polished (as the Windows style
  // and fonts make it) takes room from the window, not from the client area:
  // on a screen tall enough, the client area has its whole height without
  // scrolling. (The test screen is narrower than the window, so it scrolls
  // sideways.)
  void aTallerStatusLineGrowsTheWindow() {
    qApp->setStyleSheet(QStringLiteral("QStatusBar { min-height: 60px; }"));
    startWindow(false);
    qApp->setStyleSheet(QString());
    QScrollArea *scroll = w->clientScroll();
    QCOMPARE(w->statusBar()->height(), 60);
    QVERIFY(w->screen()->availableGeometry().height() >= w->frameGeometry().height());
    QCOMPARE(scroll->maximumViewportSize().height(), 669);
  }

  // F1 and the last item of "3- سایر" open the Persian guide, right to left,
  // with its picture.
  void theGuideOpensFromF1AndTheMenu() {
    startWindow(false);
    QAction *item = w->menuItem(QStringLiteral("NHelp"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("راهنما"));
    QMenu *other = w->menuItem(QStringLiteral("N24"))->menu();
    QCOMPARE(other->actions().last(), item);
    QTest::keyClick(w->sg1, Qt::Key_F1);
    QVERIFY(w->fm_help());
    QTRY_VERIFY(w->fm_help()->isVisible());
    QTextBrowser *guide = w->fm_help()->browser;
    const QString text = guide->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("راهنمای کاژوان")));
    // Every topic a family needs has a section of its own, and the text
    // names what a user looks for.
    for (const char16_t *topic : {u"قدم‌های اول",
                                  u"ده تصویر",
                                  u"کلیدهای + و -",
                                  u"کلیدها",
                                  u"گزارش‌ها",
                                  u"نمودارها",
                                  u"چاپ، PDF",
                                  u"تکرار ماه",
                                  u"برگرداندن تغییرات",
                                  u"رمز عبور",
                                  u"آنچه رمز نمی‌کند",
                                  u"نسخه در مسیر دلخواه",
                                  u"برگرداندن:",
                                  u"نسخه پشتیبان روزانه",
                                  u"محل نگهداری دفتر",
                                  u"doraradi.zrv",
                                  u"Ctrl+Z",
                                  u"ممیز",
                                  u"بودجه ماهانه…",
                                  u"گزارش بودجه…",
                                  u"doraradi.budget"})
      QVERIFY2(text.contains(QString::fromUtf16(topic)), qPrintable(QString::fromUtf16(topic)));
    QCOMPARE(guide->document()->begin().textDirection(), Qt::RightToLeft);
    // Its pictures, every one of them there.
    QStringList pictures;
    for (QTextBlock b = guide->document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
          pictures << it.fragment().charFormat().toImageFormat().name();
    QVERIFY2(pictures.size() >= 7, qPrintable(pictures.join(QLatin1Char(' '))));
    for (const QString &picture : pictures) {
      const QVariant image =
          guide->document()->resource(QTextDocument::ImageResource, QUrl(picture));
      QVERIFY2(!image.isNull(), qPrintable(picture));
    }
    if (qEnvironmentVariableIsSet("KAZHVAN_GUIDE_SHOT")) {
      const QString shot = qEnvironmentVariable("KAZHVAN_GUIDE_SHOT");
      w->fm_help()->grab().save(shot);
      guide->scrollToAnchor(QStringLiteral("budget"));
      w->fm_help()->grab().save(
          QString(shot).replace(QStringLiteral(".png"), QStringLiteral("_budget.png")));
    }
    // The menu item brings the same window back.
    w->fm_help()->hide();
    item->trigger();
    QVERIFY(w->fm_help()->isVisible());
  }

  // Ctrl+Shift+R selects the month before's entries, Ctrl+R repeats the
  // selection into the chosen month, from the grid and its editor alike.
  void theRepeatCommandsHaveShortKeys() {
    startWindow(false);
    QCOMPARE(w->menuItem(QStringLiteral("NRepeat"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(w->menuItem(QStringLiteral("NRepeatPrevious"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    w->categoryButton(1)->click();
    type(QStringLiteral("500\rاجاره\r"));
    const int tir = w->cm_mah->currentIndex();
    w->cm_mah->setCurrentIndex(tir + 1);
    QTest::keyClick(w->sg1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->selectedRows(), std::vector<int>{1});
    h->prompter.choiceAnswers << 0;  // yes, add them
    QTest::keyClick(focus(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(t->cell(LedgerTable::Amount, 2), QStringLiteral("500"));
    QCOMPARE(t->cell(LedgerTable::Date, 2), w->cm_mah->currentText() + QStringLiteral(" 1403"));
  }
};

QTEST_MAIN(TestMainWindowFlow)
#include "test_main_window_flow.moc"
