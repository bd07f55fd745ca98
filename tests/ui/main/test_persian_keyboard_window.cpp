/*
 * Checks the on-screen Persian keyboard as a real widget: its size, the place and caption of its
 * keys, and the letter each click sends. A table of sample keys drives one test inside a
 * right-to-left window, where a key is found by its object name, measured and clicked with the
 * mouse. A last test goes through all the buttons of a panel without a parent, to find wrong
 * letters, repeated letters and overlaps. In both, letterClicked is watched with a spy and must
 * carry the button's caption.
 */
#include "ui/main/persian_keyboard.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestPersianKeyboardWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void panelSizeAndKeyCount() {
    PersianKeyboard keyboard;
    QCOMPARE(keyboard.size(), QSize(393, 107));
    QCOMPARE(keyboard.objectName(), QStringLiteral("pl_key"));
    QCOMPARE(keyboard.findChildren<QPushButton *>().size(), 33);
  }

  // key() fetches these columns by name, so names and types must match on both sides.
  void key_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QRect>("geometry");
    // A sample from each row, both ends, and the two letters that differ
    // between Persian and Arabic.
    QTest::newRow("first top") << "Button22" << QString(QChar(0x0636)) << QRect(3, 8, 31, 30);
    QTest::newRow("last top") << "Button72" << QString(QChar(0x067E)) << QRect(362, 8, 27, 30);
    QTest::newRow("narrow top") << "Button31" << QString(QChar(0x062D)) << QRect(274, 8, 29, 30);
    QTest::newRow("yeh") << "Button13" << QString(QChar(0x06CC)) << QRect(78, 38, 30, 30);
    QTest::newRow("kaf") << "Button20" << QString(QChar(0x06A9)) << QRect(289, 38, 30, 30);
    QTest::newRow("gaf") << "Button21" << QString(QChar(0x06AF)) << QRect(318, 38, 30, 30);
    QTest::newRow("first bottom") << "Button33" << QString(QChar(0x0638)) << QRect(0, 69, 30, 30);
    QTest::newRow("zhe") << "Button68" << QString(QChar(0x0698)) << QRect(62, 69, 30, 30);
    QTest::newRow("last bottom") << "Button40" << QString(QChar(0x0648)) << QRect(244, 69, 30, 30);
  }
  void key() {
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QFETCH(QRect, geometry);
    // Inside a right-to-left window the keys must still count from the left.
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    // Owned by the window, and takes its right-to-left direction from it.
    auto *keyboard = new PersianKeyboard(&window);
    keyboard->move(15, 548);
    window.resize(1018, 669);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPushButton *button = keyboard->key(name);
    QVERIFY(button);
    QCOMPARE(button->text(), letter);
    QCOMPARE(button->geometry(), geometry);
    // For yeh this is (15 + 78, 548 + 38) = (93, 586); a mirrored layout would give another x.
    QCOMPARE(button->mapTo(&window, QPoint(0, 0)), QPoint(15, 548) + geometry.topLeft());
    // An ordinary push button: a click takes the focus.
    QCOMPARE(button->focusPolicy(), QPushButton().focusPolicy());
    QVERIFY(button->focusPolicy() & Qt::ClickFocus);

    QSignalSpy spy(keyboard, &PersianKeyboard::letterClicked);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), letter);
  }

  void everyKeyTypesItsCaptionAndNoKeysOverlap() {
    PersianKeyboard keyboard;
    QSignalSpy spy(&keyboard, &PersianKeyboard::letterClicked);
    const auto buttons = keyboard.findChildren<QPushButton *>();
    QSet<QString> letters;
    for (QPushButton *b : buttons) {
      b->click();
      // Taking the signal out leaves the spy empty for the next key.
      QCOMPARE(spy.takeFirst().at(0).toString(), b->text());
      QCOMPARE(b->text().size(), 1);
      letters.insert(b->text());
      QVERIFY(QRect(0, 0, 393, 107).contains(b->geometry()));
      // Neighbours may share one pixel column: kaf covers x 289 to 318 and gaf starts at 318.
      // Trimmed by one pixel on each side, kaf covers 290 to 317 and the two no longer meet.
      for (QPushButton *other : buttons)
        if (other != b)
          QVERIFY2(!other->geometry().intersects(b->geometry().adjusted(1, 0, -1, 0)),
                   qPrintable(b->objectName() + " " + other->objectName()));
    }
    // The set drops duplicates, so 33 means that no two keys type the same letter.
    QCOMPARE(letters.size(), 33);
    // Arabic yeh and kaf are not Persian letters.
    QVERIFY(!letters.contains(QString(QChar(0x064A))));
    QVERIFY(!letters.contains(QString(QChar(0x0643))));
  }
};

QTEST_MAIN(TestPersianKeyboardWindow)
#include "test_persian_keyboard_window.moc"
