/*
 * Puts the question dialog through its texts, keys, buttons, focus and colours, and checks the
 * number AskQuestion returns: 1 for yes, 2 for cancel, 3 for no and 0 when it was closed without
 * an answer. Since AskQuestion does not return until the dialog is done, each test first gives
 * ModalScript a step for the window named fm_question. The step looks at the open dialog and ends
 * it, and the checks on what it saw mostly follow after the call.
 */
#include "access/modal_helper.h"
#include "dialogs/tfm_question.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

// Drives the real question dialog: every answer is given by keys or clicks
// while AskQuestion waits in its own event loop.
class TestQuestionWindow : public QObject {
  Q_OBJECT

 private:
  static void Key(QWidget *dialog, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A real key press goes to the widget with the focus, so Enter and Space have to reach the
    // focused button. The dialog itself gets the key only when nothing in it has the focus.
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key(key), mods);
  }

 private slots:
  // Runs once before the other tests and points QStandardPaths at test directories, so that
  // nothing done here touches the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void questionTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << QStringLiteral("کلیه عملیات حذف شود مطمئن هستید؟");
    QTest::newRow("2") << 2 << QStringLiteral("خطی که مکان نما روی آن قرار دارد پاک شود؟");
    QTest::newRow("3") << 3 << QStringLiteral("اطلاعات از مسیر تعیین شده برگردانده شود؟");
    QTest::newRow("4") << 4 << QStringLiteral("سرفصل ثبت تغییر داده شود؟");
    QTest::newRow("5") << 5 << QStringLiteral("تاریخ ثبت تغییر داده شود؟");
  }
  void questionTexts() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    Tfm_question q;
    QString shown;
    ModalScript script;
    // The step has to be in place before AskQuestion is called, and must end the dialog, or the
    // call would not come back.
    script.when("fm_question", [&](QWidget *) {
      shown = q.lb_ques->text();
      q.btn_yes->click();
    });
    QCOMPARE(q.AskQuestion(kind, 1, false), 1);
    QCOMPARE(shown, text);
    QCOMPARE(q.QuestionKind, kind);
  }

  // Which key, with which modifiers, gives which answer.
  void keys_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answer");  // -1: the dialog stays open
    const int none = Qt::NoModifier;
    QTest::newRow("esc, cancel hidden") << 2 << 1 << false << int(Qt::Key_Escape) << none << 2;
    QTest::newRow("esc, cancel shown") << 2 << 1 << true << int(Qt::Key_Escape) << none << 2;
    QTest::newRow("shift+esc") << 2 << 1 << false << int(Qt::Key_Escape) << int(Qt::ShiftModifier)
                               << -1;
    QTest::newRow("alt+esc") << 2 << 1 << false << int(Qt::Key_Escape) << int(Qt::AltModifier)
                             << -1;
    QTest::newRow("ctrl+esc") << 2 << 1 << false << int(Qt::Key_Escape) << int(Qt::ControlModifier)
                              << -1;
    // Shift or Ctrl alone keeps Esc from answering, yet the two together let it through as cancel.
    // A plain test for no modifiers would fail this row.
    QTest::newRow("shift+ctrl+esc") << 2 << 1 << false << int(Qt::Key_Escape)
                                    << int(Qt::ShiftModifier | Qt::ControlModifier) << 2;
    QTest::newRow("enter, kind 1 default no")
        << 1 << 3 << false << int(Qt::Key_Return) << none << 3;
    QTest::newRow("enter, kind 2 default yes")
        << 2 << 1 << false << int(Qt::Key_Return) << none << 1;
    QTest::newRow("keypad enter, kind 5") << 5 << 1 << false << int(Qt::Key_Enter) << none << 1;
    QTest::newRow("enter, default cancel") << 3 << 2 << true << int(Qt::Key_Return) << none << 2;
    QTest::newRow("space, kind 1 default no") << 1 << 3 << false << int(Qt::Key_Space) << none << 3;
    QTest::newRow("space, kind 4 default yes")
        << 4 << 1 << false << int(Qt::Key_Space) << none << 1;
  }
  void keys() {
    QFETCH(int, kind);
    QFETCH(int, defaultButton);
    QFETCH(bool, showCancel);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, answer);
    Tfm_question q;
    bool stillOpen = false;
    ModalScript script;
    script.when("fm_question", [&](QWidget *dialog) {
      Key(dialog, key, Qt::KeyboardModifiers(modifiers));
      // keyClick delivers the key before it returns, so visibility at this point already tells
      // whether the key ended the question. While the dialog is open the answer must still be 0.
      stillOpen = dialog->isVisible();
      if (stillOpen) {
        QCOMPARE(q.QuestionAnswer, 0);
        q.btn_no->click();  // end the question so the test goes on
      }
    });
    const int got = q.AskQuestion(kind, defaultButton, showCancel);
    // For a key that must do nothing, the 3 comes from the step's own click on No. Since 3 is also
    // a proper answer in other rows, stillOpen is what tells the two cases apart.
    if (answer == -1) {
      QVERIFY(stillOpen);
      QCOMPARE(got, 3);
    } else {
      QVERIFY(!stillOpen);
      QCOMPARE(got, answer);
    }
  }

  void buttonsAndFocus_data() {
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<QString>("focused");
    QTest::newRow("yes") << 1 << false << "btn_yes";
    QTest::newRow("cancel") << 2 << true << "Btn_esc";
    QTest::newRow("no") << 3 << false << "btn_no";
  }
  void buttonsAndFocus() {
    QFETCH(int, defaultButton);
    QFETCH(bool, showCancel);
    QFETCH(QString, focused);
    Tfm_question q;
    QString focusName, title, yes, no, cancel;
    // Starts as the opposite of what is expected, as the direction below does, so that the
    // comparisons fail if the step never runs.
    bool cancelVisible = !showCancel;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::WindowFlags flags;
    ModalScript script;
    script.when("fm_question", [&](QWidget *dialog) {
      focusName = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
      title = dialog->windowTitle();
      yes = q.btn_yes->text();
      no = q.btn_no->text();
      cancel = q.Btn_esc->text();
      cancelVisible = q.Btn_esc->isVisible();
      direction = dialog->layoutDirection();
      flags = dialog->windowFlags();
      // Two of the three rows hide this button. click() works on a hidden button as well, so the
      // answer is 2 in every row.
      q.Btn_esc->click();
    });
    QCOMPARE(q.AskQuestion(2, defaultButton, showCancel), 2);
    QCOMPARE(focusName, focused);
    QCOMPARE(title, QStringLiteral("سوال؟"));
    // Yes and No are spelled with the Arabic Yeh, U+064A, and not the Persian one. Written as
    // escapes, the letter cannot be mistaken for its look-alike when the text is edited.
    QCOMPARE(yes, QStringLiteral("\u0628\u0644\u064A"));
    QCOMPARE(no, QStringLiteral("\u062E\u064A\u0631"));
    QCOMPARE(cancel, QStringLiteral("انصراف"));
    QCOMPARE(cancelVisible, showCancel);
    QCOMPARE(direction, Qt::RightToLeft);
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(q.size(), QSize(543, 102));
  }

  // The red of a kind 1 question must not stay for the next one, and the
  // title is set every time.
  void colourAndTitleEachShowing() {
    Tfm_question q;
    QList<QColor> colours;
    QStringList titles;
    ModalScript script;
    // One step is registered for each of the three showings below. Kinds 1, 2, 1 check that the
    // red goes away and also that it comes back.
    for (int i = 0; i < 3; ++i)
      script.when("fm_question", [&](QWidget *dialog) {
        colours << q.lb_ques->palette().color(QPalette::WindowText);
        titles << dialog->windowTitle();
        // Spoils the title on purpose: a dialog that set it only once would show x the next time.
        dialog->setWindowTitle(QStringLiteral("x"));
        q.btn_yes->click();
      });
    q.AskQuestion(1, 3, false);
    q.AskQuestion(2, 1, false);
    q.AskQuestion(1, 3, false);
    QCOMPARE(colours.size(), 3);
    QCOMPARE(colours[0], QColor(255, 0, 0));
    QCOMPARE(colours[1], q.palette().color(QPalette::WindowText));
    QVERIFY(colours[1] != QColor(255, 0, 0));
    QCOMPARE(colours[2], QColor(255, 0, 0));
    QCOMPARE(titles, QStringList(3, QStringLiteral("سوال؟")));
  }

  // Closed by other means than its buttons and Esc: not answered.
  void closedOtherwiseIsZero() {
    Tfm_question q;
    // A stale answer is planted first, so the 0 below can only come from AskQuestion clearing it.
    q.QuestionAnswer = 1;
    ModalScript script;
    // Calling reject() directly goes past both the buttons and the key handling.
    script.when("fm_question", [&](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    QCOMPARE(q.AskQuestion(4, 1, false), 0);
    QCOMPARE(q.QuestionAnswer, 0);
  }

  void clicks_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << "btn_yes" << 1;
    QTest::newRow("cancel") << "Btn_esc" << 2;
    QTest::newRow("no") << "btn_no" << 3;
  }
  void clicks() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    Tfm_question q;
    ModalScript script;
    script.when("fm_question", [&](QWidget *dialog) {
      QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    // Cancel is shown for all rows because one of them clicks it with the mouse, and a mouse
    // click, unlike click(), needs a visible button.
    QCOMPARE(q.AskQuestion(3, 1, true), answer);
    QCOMPARE(q.QuestionAnswer, answer);
  }
};

QTEST_MAIN(TestQuestionWindow)
#include "test_question_window.moc"
