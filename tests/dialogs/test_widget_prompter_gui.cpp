/*
 * Runs WidgetPrompter's boxes, list and file pickers for real and answers them from code. Because
 * a prompter call blocks until its dialog closes, each test first registers a handler with
 * ModalScript under the dialog's name; the handler looks at the open dialog, stores what it saw in
 * locals captured by reference, and closes it. The checks on those locals come after the call
 * returns, and a pending() of zero shows that the handler was used.
 */
#include "access/modal_helper.h"
#include "dialogs/file_filter.h"
#include "dialogs/tfm_question.h"
#include "dialogs/widget_prompter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestWidgetPrompterGui : public QObject {
  Q_OBJECT

  struct Seen {
    QString text, title;
    QStringList buttons;
    // Starts as the opposite of what the tests expect, so a box that was never looked at fails the
    // direction check.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };
  // Copies the values out while the box is open, since the tests compare them only after the
  // prompter has returned. A widget that is not a QMessageBox gives a default Seen, which then
  // fails the comparisons.
  static Seen Look(QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    Seen s;
    if (!box) return s;
    s.text = box->text();
    s.title = box->windowTitle();
    for (QAbstractButton *b : box->buttons()) s.buttons << b->text();
    s.direction = box->layoutDirection();
    s.icon = box->icon();
    return s;
  }

 private slots:
  // Test mode points the standard paths at separate test folders, so a run does not touch the
  // user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void boxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("icon");
    QTest::newRow("message") << false << "messageBox" << int(QMessageBox::NoIcon);
    QTest::newRow("error") << true << "errorBox" << int(QMessageBox::Critical);
  }
  void boxes() {
    QFETCH(bool, error);
    QFETCH(QString, name);
    QFETCH(int, icon);
    WidgetPrompter prompter(nullptr, nullptr);
    Seen seen;
    ModalScript script;
    script.when(name, [&](QWidget *w) {
      seen = Look(w);
      // Return presses the single button and ends the modal loop; until then showError() or
      // showMessage() does not return.
      QTest::keyClick(w, Qt::Key_Return);
    });
    const QString text = QStringLiteral("مبلغ وارد نشده است");
    if (error)
      prompter.showError(text);
    else
      prompter.showMessage(text);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("تایید")});
    QCOMPARE(seen.direction, Qt::RightToLeft);
    QCOMPARE(int(seen.icon), icon);
    // The program's own name, never the file name the platform would put there.
    QCOMPARE(seen.title, error ? QStringLiteral("خطا") : QStringLiteral("کاژوان"));
  }

  // Each lone carriage return becomes one line feed, while a CR LF pair becomes one and not two:
  // "\r\r" gives a blank line, "\r\n" a plain break.
  void carriageReturnsBreakLines() {
    WidgetPrompter prompter(nullptr, nullptr);
    Seen seen;
    ModalScript script;
    script.when("messageBox", [&](QWidget *w) {
      seen = Look(w);
      QTest::keyClick(w, Qt::Key_Return);
    });
    prompter.showMessage(QStringLiteral("one\r\rtwo\r\nthree"));
    QCOMPARE(script.pending(), 0);
    QCOMPARE(seen.text, QStringLiteral("one\n\ntwo\nthree"));
  }

  void choose_data() {
    QTest::addColumn<int>("click");  // -1: Esc
    QTest::addColumn<int>("result");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("second") << 1 << 1;
    QTest::newRow("closed") << -1 << -1;
  }
  void choose() {
    QFETCH(int, click);
    QFETCH(int, result);
    WidgetPrompter prompter(nullptr, nullptr);
    const QStringList buttons{QStringLiteral("ماندن"), QStringLiteral("خروج بدون ذخیره")};
    Seen seen;
    ModalScript script;
    script.when("chooseBox", [&](QWidget *w) {
      seen = Look(w);
      auto *box = static_cast<QMessageBox *>(w);
      // QDialog answers the Esc key by calling reject(), so this takes the same path, and choose()
      // must then give -1 and not a button's index.
      if (click < 0) {
        box->reject();
        return;
      }
      // The button is found by its text, so the test does not depend on the order in which the box
      // keeps its buttons. The result must still be the index in the list passed to choose().
      for (QAbstractButton *b : box->buttons())
        if (b->text() == buttons[click]) b->click();
    });
    QCOMPARE(prompter.choose(QStringLiteral("?"), buttons, 0), result);
    QCOMPARE(seen.direction, Qt::RightToLeft);
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(seen.title, QStringLiteral("کاژوان"));
  }

  // A list too long for buttons: the backups offered at start-up.
  void chooseFromList_data() {
    QTest::addColumn<int>("row");  // -1: the dialog cancelled
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("result");
    QTest::newRow("the first, as offered") << 0 << false << 0;
    QTest::newRow("another, accepted") << 2 << false << 2;
    QTest::newRow("another, double-clicked") << 1 << true << 1;
    QTest::newRow("cancelled") << -1 << false << -1;
  }
  void chooseFromList() {
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    QFETCH(int, result);
    WidgetPrompter prompter(nullptr, nullptr);
    QStringList items;
    for (int i = 0; i < 30; ++i) items << QStringLiteral("1403/04/%1 m_%2.zrv").arg(i).arg(i);
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Neither a row nor the -1 that Qt gives for no current row, so a handler that did not get
    // this far can't look like a valid answer.
    int offered = -2;
    int shown = 0;
    ModalScript script;
    script.when("listBox", [&](QWidget *w) {
      direction = w->layoutDirection();
      auto *list = w->findChild<QListWidget *>(QStringLiteral("listItems"));
      // A failed QVERIFY in here leaves only the handler, not the test function, but the failure
      // is still recorded against the test.
      QVERIFY(list);
      shown = list->count();
      offered = list->currentRow();
      auto *dialog = static_cast<QDialog *>(w);
      if (row < 0) {
        dialog->reject();
        return;
      }
      // Both ways of accepting start from a row other than the offered one in two of the cases, so
      // a result of 2 or 1 can't come from the initial selection.
      list->setCurrentRow(row);
      if (doubleClick) {
        // The signal is emitted directly instead of sending mouse events, so the item need not be
        // scrolled into view.
        emit list->itemDoubleClicked(list->item(row));
        return;
      }
      for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->isDefault()) b->click();
    });
    QCOMPARE(prompter.chooseFromList(QStringLiteral("کدام؟"), items, 0), result);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(direction, Qt::RightToLeft);
    QCOMPARE(shown, 30);
    QCOMPARE(offered, 0);
  }

  // The file pickers in a right-to-left program: the filter's patterns
  // (after the mark that keeps them left to right) still filter the files,
  // the folder's path reads left to right, and the chosen file comes back.
  void filePickersFilterByTheirPatterns_data() {
    // The names in "listed" must be in sorted order, because the handler sorts what the dialog
    // shows before the two are compared. The first one is also the file that the open cases type
    // in.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("import") << QStringLiteral("فایل های حساب|*.csv;*.txt;*.xlsx;*.qif") << false
                            << QStringList{"a.csv", "b.txt", "c.qif", "d.xlsx"};
    QTest::newRow("restore") << QStringLiteral("فایل اطلاعات کاژوان ویژه مخارج خانواده|*.zrv")
                             << false << QStringList{"e.zrv"};
    QTest::newRow("save as CSV") << QStringLiteral("CSV|*.csv") << true << QStringList{"a.csv"};
  }
  void filePickersFilterByTheirPatterns() {
    QFETCH(QString, filter);
    QFETCH(bool, save);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Empty files are enough, as only names are filtered. No row's filter matches f.png, so it
    // would show up if filtering stopped working.
    for (const char *name : {"a.csv", "b.txt", "c.qif", "d.xlsx", "e.zrv", "f.png"}) {
      QFile f(dir.filePath(QLatin1String(name)));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Set on the application as well as the window, and it stays set for the tests that run after
    // this one. The left-to-right path checked below therefore has to come from the picker itself.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    WidgetPrompter prompter(&window, nullptr);
    QString shownFilter;
    QStringList shown;
    Qt::LayoutDirection pathDirection = Qt::RightToLeft;
    ModalScript script;
    script.when("QFileDialog", [&](QWidget *w) {
      // These object names belong to Qt's own widget dialog, not a platform's native one. If a
      // combo is missing, its variable keeps a starting value that fails the later comparison.
      if (auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        shownFilter = types->currentText();
      if (auto *folders = w->findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        pathDirection = folders->view()->layoutDirection();
      auto *list = w->findChild<QListView *>(QStringLiteral("listView"));
      QVERIFY(list);
      // The folder is read in the background.
      QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
      // The wait above ends at the first row; this pause lets the rest arrive and the filter
      // settle before the rows are read.
      QTest::qWait(50);
      for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
        shown << list->model()->index(r, 0, list->rootIndex()).data().toString();
      shown.sort();
      // Screenshots are taken only when the variable names a folder. Spaces in the row's tag
      // become underscores, so "save as CSV" is written as file_picker_save_as_CSV.png.
      const QString shots = qEnvironmentVariable("KAZHVAN_SHOTS");
      if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(
            QStringLiteral("file_picker_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'))));
      // Typed as a user would; a new name, which the save dialog takes
      // without asking.
      auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(save ? QStringLiteral("new.csv") : listed.front());
      QTest::keyClick(name, Qt::Key_Return);
    });
    const QString picked = save ? prompter.pickSaveFile(dir.filePath("a.csv"), filter)
                                : prompter.pickOpenFile(dir.path(), filter);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(shown, listed);
    // Holds because each row has a single filter entry, which makes the combo's current text the
    // whole converted string.
    QCOMPARE(shownFilter, QtFileFilter(filter));
    QCOMPARE(pathDirection, Qt::LeftToRight);
    // Compared as QFileInfo and not as text, so that two spellings of one path count as equal.
    QCOMPARE(QFileInfo(picked),
             QFileInfo(dir.filePath(save ? QStringLiteral("new.csv") : listed.front())));
  }

  void folderPickerGivesTheFolder() {
    QTemporaryDir dir;
    // The chosen folder lies below the starting one, so handing back the start unchanged would
    // fail.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("books")));
    WidgetPrompter prompter(nullptr, nullptr);
    ModalScript script;
    Qt::LayoutDirection pathDirection = Qt::RightToLeft;
    script.when("QFileDialog", [&](QWidget *w) {
      if (auto *folders = w->findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        pathDirection = folders->view()->layoutDirection();
      auto *name = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(dir.filePath(QStringLiteral("books")));
      QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(QFileInfo(prompter.pickFolder(dir.path())),
             QFileInfo(dir.filePath(QStringLiteral("books"))));
    QCOMPARE(pathDirection, Qt::LeftToRight);
    // Cancelled: nothing.
    script.when("QFileDialog", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    // The same script takes a second handler after the first is used up, and the pending() check
    // below covers both.
    QVERIFY(prompter.pickFolder(dir.path()).isEmpty());
    QCOMPARE(script.pending(), 0);
  }

  void askQuestionUsesTheDialog() {
    // Declared before the prompter that holds its address, so it is destroyed after it.
    Tfm_question question;
    WidgetPrompter prompter(nullptr, &question);
    ModalScript script;
    script.when("fm_question", [&](QWidget *) { question.btn_no->click(); });
    // The first argument has to arrive in QuestionKind, and clicking btn_no has to come back as 3.
    QCOMPARE(prompter.askQuestion(2, 1, false), 3);
    QCOMPARE(question.QuestionKind, 2);
  }
};

QTEST_MAIN(TestWidgetPrompterGui)
#include "test_widget_prompter_gui.moc"
