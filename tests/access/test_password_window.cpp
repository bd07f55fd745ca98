/*
 * Types into Tfm_pass as a user would, then compares the stored password, the messages, the mode
 * and the window's visibility with what the situation should leave. Each test builds its own
 * AppState, QueuedPrompter and window, so a password set in one row cannot reach the next. The
 * tests share ended_, which the handler from initTestCase() fills and init() empties. That handler
 * returns instead of ending the process, so a test can go on to look at the window after the
 * program would have ended.
 */
#include "access/tfm_pass.h"
#include "app/app_state.h"
#include "app/platform.h"
#include "support/queued_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {
// The messages are compared word for word and in order, so a change of wording in the window must
// be made here too.
const QString kTooShort = QStringLiteral("رمز عبور باید حداقل عدد چهار رقمی باشد");
const QString kWrong = QStringLiteral("رمز عبور صحیح وارد نشده است");
const QString kDiffer = QStringLiteral("رمز ها یکسان وارد نشده اند");
const QString kSet = QStringLiteral("رمز عبور تعیین شد");
const QString kZeros = QStringLiteral("رمز عبور نمی تواند فقط از صفر تشکیل شود");
}  // namespace

class TestPasswordWindow : public QObject {
  Q_OBJECT

  QList<int> ended_;

  // Any character other than 1 or 2 selects Edit3.
  QLineEdit *Field(Tfm_pass &w, QChar n) {
    return n == QLatin1Char('1') ? w.Edit1 : n == QLatin1Char('2') ? w.Edit2 : w.Edit3;
  }

  // Steps: "1:1234>" types 1234 into Edit1 and presses Enter; "2:12" types
  // without Enter; "B" clicks Button1; "X" tries to close the window.
  void Run(Tfm_pass &w, const QStringList &steps) {
    for (const QString &step : steps) {
      if (step == QLatin1String("B")) {
        QTest::mouseClick(w.Button1, Qt::LeftButton);
      } else if (step == QLatin1String("X")) {
        w.close();
      } else {
        // For "1:1234>" the first character picks Edit1, mid(2) gives "1234>", and the chopped ">"
        // becomes a Return key after the four digits.
        QLineEdit *e = Field(w, step.at(0));
        QString text = step.mid(2);
        const bool enter = text.endsWith(QLatin1Char('>'));
        if (enter) text.chop(1);
        // keyClicks() types at the cursor and clears nothing. Steps such as "1:4321>", "1:1234>"
        // therefore rely on the window to empty or select the refused text; otherwise the second
        // try would read 43211234.
        QTest::keyClicks(e, text);
        if (enter) QTest::keyClick(e, Qt::Key_Return);
      }
    }
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Installed once for the whole run; it captures this object, which lives until the last test
    // is done.
    SetEndProcessHandler([this](int code) { ended_ << code; });
  }
  // The tests compare the whole list, so a code left from an earlier row would fail the next one.
  void init() { ended_.clear(); }

  void situations_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<bool>("open");  // window still shown at the end
    QTest::addColumn<int>("modeAfter");

    // Start-up.
    QTest::newRow("start: right") << 0 << 1234 << QStringList{"1:1234>"} << QStringList{} << 1234
                                  << false << 0;
    QTest::newRow("start: wrong") << 0 << 1234 << QStringList{"1:4321>"} << QStringList{kWrong}
                                  << 1234 << true << 0;
    QTest::newRow("start: wrong then right") << 0 << 1234 << QStringList{"1:4321>", "1:1234>"}
                                             << QStringList{kWrong} << 1234 << false << 0;
    // Passwords are compared as numbers: 01234 reads as 1234 and matches, although it has five
    // characters.
    QTest::newRow("start: leading zeros")
        << 0 << 1234 << QStringList{"1:01234>"} << QStringList{} << 1234 << false << 0;
    // The length rule comes before the comparison, so three characters give kTooShort and not
    // kWrong.
    QTest::newRow("start: three characters")
        << 0 << 1234 << QStringList{"1:123>"} << QStringList{kTooShort} << 1234 << true << 0;
    // With four or more characters typed, the close box runs the same check as Enter. A wrong
    // password gives the message and keeps the window open; with fewer characters, closing ends
    // the program, which closingAtStartUpEndsProgram() covers.
    QTest::newRow("start: close box with wrong one")
        << 0 << 1234 << QStringList{"1:9999", "X"} << QStringList{kWrong} << 1234 << true << 0;
    QTest::newRow("start: close box with right one")
        << 0 << 1234 << QStringList{"1:1234", "X"} << QStringList{} << 1234 << false << 0;
    QTest::newRow("start: eight digits")
        << 0 << 87654321 << QStringList{"1:87654321>"} << QStringList{} << 87654321 << false << 0;
    // The 9 is not taken into the field, so what Enter checks is 87654321, the stored number.
    QTest::newRow("start: ninth digit dropped")
        << 0 << 87654321 << QStringList{"1:876543219>"} << QStringList{} << 87654321 << false << 0;

    // First password.
    QTest::newRow("first: set") << 1 << 0 << QStringList{"2:4321>", "3:4321>"} << QStringList{kSet}
                                << 4321 << false << 1;
    QTest::newRow("first: repetition differs")
        << 1 << 0 << QStringList{"2:4321>", "3:4322>"} << QStringList{kDiffer} << 0 << true << 1;
    // Only the repetition is typed again: the new password in Edit2 must survive a failed
    // comparison.
    QTest::newRow("first: differs, then right")
        << 1 << 0 << QStringList{"2:4321>", "3:4322>", "3:4321>"} << QStringList{kDiffer, kSet}
        << 4321 << false << 1;
    QTest::newRow("first: short new")
        << 1 << 0 << QStringList{"2:432>"} << QStringList{kTooShort} << 0 << true << 1;
    QTest::newRow("first: short repetition")
        << 1 << 0 << QStringList{"2:4321>", "3:432>"} << QStringList{kTooShort} << 0 << true << 1;
    // 0000 is long enough, but its number is 0, the value that stands for no password, so storing
    // it would set none.
    QTest::newRow("first: zeros refused")
        << 1 << 0 << QStringList{"2:0000>", "3:0000>"} << QStringList{kZeros} << 0 << true << 1;
    // The number is what gets stored, so this password is 1234 and the zero is lost.
    QTest::newRow("first: leading zero kept as number")
        << 1 << 0 << QStringList{"2:01234>", "3:01234>"} << QStringList{kSet} << 1234 << false << 1;
    // When a password is being set, closing just gives up: two characters bring no message, and
    // the program does not end as it would at start-up.
    QTest::newRow("first: close box")
        << 1 << 0 << QStringList{"2:12", "X"} << QStringList{} << 0 << false << 1;

    // Change or remove.
    QTest::newRow("change: wrong current")
        << 1 << 1234 << QStringList{"1:1111>"} << QStringList{kWrong} << 1234 << true << 1;
    QTest::newRow("change: short current")
        << 1 << 1234 << QStringList{"1:12>"} << QStringList{kTooShort} << 1234 << true << 1;
    QTest::newRow("change: set new") << 1 << 1234 << QStringList{"1:1234>", "2:5555>", "3:5555>"}
                                     << QStringList{kSet} << 5555 << false << 1;
    QTest::newRow("change: current with leading zeros")
        << 1 << 1234 << QStringList{"1:001234>", "2:5555>", "3:5555>"} << QStringList{kSet} << 5555
        << false << 1;
    // Removal stores 0, shows no message and sets passwordMode to 2; in the other rows the mode
    // stays as it was.
    QTest::newRow("change: remove")
        << 1 << 1234 << QStringList{"1:1234>", "B"} << QStringList{} << 0 << false << 2;
    // Zeros do not serve as a way to remove the password: 1234 stays stored, and Button1 is the
    // way to do that.
    QTest::newRow("change: zeros refused")
        << 1 << 1234 << QStringList{"1:1234>", "2:00000>", "3:00000>"} << QStringList{kZeros}
        << 1234 << true << 1;
    // Enter in a field never presses Button1.
    QTest::newRow("change: enter in short new field")
        << 1 << 1234 << QStringList{"1:1234>", "2:1>"} << QStringList{kTooShort} << 1234 << true
        << 1;
  }
  void situations() {
    QFETCH(int, mode);
    QFETCH(int, stored);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(int, storedAfter);
    QFETCH(bool, open);
    QFETCH(int, modeAfter);
    AppState state;
    state.passwordMode = mode;
    state.storedPassword = stored;
    // Puts a step into the history, so that canUndo() has something to lose. Going from 1234 to
    // 5555 must leave it false, while a refused change must leave it true.
    state.table.setCell(LedgerTable::Description, 1, QStringLiteral("undoable"));
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    Run(w, steps);
    // A change of password ends the history; anything else keeps it.
    QCOMPARE(state.history.canUndo(), state.storedPassword == stored);
    QCOMPARE(prompter.messages, messages);
    QCOMPARE(prompter.errors, QStringList());
    QCOMPARE(state.storedPassword, storedAfter);
    QCOMPARE(w.isVisible(), open);
    QCOMPARE(state.passwordMode, modeAfter);
    // No row here may end the program, not even those that use the close box.
    QCOMPARE(ended_, QList<int>());
  }

  // What each situation shows and lets the user use.
  void controls_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    // Shown/usable flags: Edit1, Edit2, Edit3, Button1 as "su" pairs, "--" hidden.
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("focus");
    QTest::newRow("start-up") << 0 << 1234 << "su ---- --"
                              << "Edit1";
    // Mode 2 is what removing a password leaves behind; with a password stored, the window treats
    // it like start-up.
    QTest::newRow("start-up from mode 2") << 2 << 1234 << "su ---- --"
                                          << "Edit1";
    QTest::newRow("first password") << 1 << 0 << "-- susu --"
                                    << "Edit2";
    // Together with the rows for 0 and 1234, this pins the rule that only a number above zero
    // counts as a password.
    QTest::newRow("negative stored counts as none") << 1 << -5 << "-- susu --"
                                                    << "Edit2";
    // Read as: Edit1 shown and usable, Edit2, Edit3 and Button1 shown but disabled until the
    // current password is accepted.
    QTest::newRow("change or remove") << 1 << 1234 << "su s-s- s-"
                                      << "Edit1";
  }
  void controls() {
    QFETCH(int, mode);
    QFETCH(int, stored);
    QFETCH(QString, look);
    QFETCH(QString, focus);
    AppState state;
    state.passwordMode = mode;
    state.storedPassword = stored;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    // A hidden control gives "--" whatever its enabled state, so the look column says nothing
    // about controls that the user cannot see.
    auto flags = [](QWidget *c) {
      return QString(c->isVisible() ? QLatin1Char('s') : QLatin1Char('-')) +
             (c->isVisible() && c->isEnabled() ? QLatin1Char('u') : QLatin1Char('-'));
    };
    const QString got = flags(w.Edit1) + QLatin1Char(' ') + flags(w.Edit2) + flags(w.Edit3) +
                        QLatin1Char(' ') + flags(w.Button1);
    QCOMPARE(got, look);
    QCOMPARE(w.Label1->isVisible(), w.Edit1->isVisible());
    QCOMPARE(w.Label2->isVisible(), w.Edit2->isVisible());
    QCOMPARE(w.Label3->isVisible(), w.Edit3->isVisible());
    // A failed QVERIFY returns from the test, so the next line never follows a null pointer.
    // focusWidget() is the window's own record of focus and does not need the window to be active.
    QVERIFY(w.focusWidget());
    QCOMPARE(w.focusWidget()->objectName(), focus);
    QCOMPARE(w.windowTitle(), QStringLiteral("رمز عبور"));
    QCOMPARE(w.size(), QSize(537, 223));
    QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
  }

  // After the current password, the other fields and Button1 open up.
  void changeUnlocks() {
    AppState state;
    state.passwordMode = 1;
    state.storedPassword = 1234;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    Run(w, {"1:1234>"});
    QVERIFY(w.Edit2->isEnabled() && w.Edit3->isEnabled() && w.Button1->isEnabled());
    // Enter on an accepted field moves the focus on, from Edit1 to Edit2 and then to Edit3.
    QCOMPARE(w.focusWidget(), w.Edit2);
    Run(w, {"2:5555>"});
    QCOMPARE(w.focusWidget(), w.Edit3);
  }

  void filtering_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("errors");
    QTest::newRow("digits") << "1234"
                            << "1234" << 0;
    // Once the field holds digits, a letter is dropped without an error.
    QTest::newRow("letter after digits") << "12a"
                                         << "12" << 0;
    QTest::newRow("ninth digit") << "123456789"
                                 << "12345678" << 0;
    // The limit is on the number, not on the length: these nine characters make 12345678, which
    // has eight digits, so all of them stay.
    QTest::newRow("leading zero then eight") << "012345678"
                                             << "012345678" << 0;
    // "+" adds three zeros, turning 12 into 12000; "-" in the next row adds two, giving 1200.
    QTest::newRow("thousands shortcut") << "12+"
                                        << "12000" << 0;
    QTest::newRow("hundreds shortcut") << "12-"
                                       << "1200" << 0;
    // Three more zeros would make 100000000, nine digits, so the key changes nothing.
    QTest::newRow("shortcut past the maximum") << "100000+"
                                               << "100000" << 0;
    // A Persian keyboard's digits are the same digits.
    QTest::newRow("persian digits") << QString::fromUtf8("۱۲۳۴") << "1234" << 0;
    // The digits are turned into Latin ones, and the leading zero stays in the text.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٠٥٦٧") << "0567" << 0;
    // A letter in an empty field cannot be read: the error box, and the field
    // keeps it.
    QTest::newRow("letter in empty field") << "a"
                                           << "a" << 1;
  }
  void filtering() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, errors);
    AppState state;
    state.passwordMode = 0;
    state.storedPassword = 1234;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    // keyClicks takes Latin-1 only; other letters arrive as key events with text.
    for (QChar c : typed) {
      // Below 0x80 a character is plain ASCII, which keyClick() can send as it is.
      if (c.unicode() < 0x80) {
        QTest::keyClick(w.Edit1, c.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Press, w.Edit1, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w.Edit1, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
    QCOMPARE(w.Edit1->text(), kept);
    QCOMPARE(prompter.errors.size(), errors);
    QVERIFY(w.isVisible());
  }

  // Leaving the start-up window before four characters ends the program,
  // with no message and no save.
  void closingAtStartUpEndsProgram_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing") << "";
    // Three is the longest entry that still ends the program; a fourth character makes the close
    // box check the password instead.
    QTest::newRow("three characters") << "123";
  }
  void closingAtStartUpEndsProgram() {
    QFETCH(QString, typed);
    AppState state;
    state.passwordMode = 0;
    state.storedPassword = 1234;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    QTest::keyClicks(w.Edit1, typed);
    w.close();
    // The handler must be called exactly once, with exit code 0.
    QCOMPARE(ended_, QList<int>{0});
    QCOMPARE(prompter.messages, QStringList());
    // The handler returned (a test): the window still does not let anyone in.
    QVERIFY(w.isVisible());
  }

  // Closing every window (as a session end does) passes a hidden start-up
  // window by.
  void hiddenWindowClosesQuietly() {
    AppState state;
    state.passwordMode = 0;
    state.storedPassword = 1234;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    // The state is that of closingAtStartUpEndsProgram(), but show() was never called, so the
    // close must not be taken as leaving the program.
    w.close();
    QCOMPARE(ended_, QList<int>());
    QCOMPARE(prompter.messages, QStringList());
  }

  void escDoesNotClose() {
    AppState state;
    state.passwordMode = 0;
    state.storedPassword = 1234;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    // A QDialog answers Escape with reject() by default, which would hide the window with no
    // password given.
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(ended_, QList<int>());
  }

  // Each showing starts with empty fields.
  void showingEmptiesFields() {
    AppState state;
    state.passwordMode = 1;
    state.storedPassword = 0;
    QueuedPrompter prompter;
    Tfm_pass w(state, prompter);
    w.show();
    // "X" hides the window with text still in two fields; the same object is then shown again, so
    // the emptying must happen between the two showings.
    Run(w, {"2:4321", "3:43", "X"});
    QVERIFY(!w.isVisible());
    w.show();
    QVERIFY(w.Edit1->text().isEmpty() && w.Edit2->text().isEmpty() && w.Edit3->text().isEmpty());
  }
  // Every character shows as "*", whatever dot the style would draw.
  void fieldsShowStars_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
    QTest::newRow("Windows") << QStringLiteral("Windows");
  }
  void fieldsShowStars() {
    QFETCH(QString, style);
    // The name is kept instead of the pointer, because setStyle() deletes the style it replaces.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(style));
    {
      // The inner block destroys the window before the style it was drawn with is replaced.
      AppState state;
      state.passwordMode = 1;
      state.storedPassword = 0;
      QueuedPrompter prompter;
      Tfm_pass w(state, prompter);
      w.show();
      for (QLineEdit *e : {w.Edit1, w.Edit2, w.Edit3}) {
        // displayText() gives one mask character for each character typed, so 90817 must come out
        // as five stars while text() keeps the digits.
        e->setText(QStringLiteral("90817"));
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        QCOMPARE(e->displayText(), QStringLiteral("*****"));
        QCOMPARE(e->text(), QStringLiteral("90817"));
      }
      // The rest of the window keeps the program's style.
      QCOMPARE(w.Button1->style(), QApplication::style());
      // The star comes from a style that belongs to the field, a proxy over the program's style.
      // Its base must be the style under test, so that everything but the mask is still drawn that
      // way.
      auto *own = qobject_cast<QProxyStyle *>(w.Edit1->style());
      QVERIFY(own);
      QCOMPARE(own->baseStyle()->name().toLower(), style.toLower());
    }
    QApplication::setStyle(QStyleFactory::create(before));
  }
};

QTEST_MAIN(TestPasswordWindow)
#include "test_password_window.moc"
