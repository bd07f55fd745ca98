/*
 * Checks that negative numbers inside right-to-left text are wrapped in direction isolates, so the
 * minus stays on the left of its digits, and that removing the isolates gives the original text
 * back.
 */
#include "text/bidi_text.h"

#include <QtTest>

class TestBidiText : public QObject {
  Q_OBJECT
 private slots:
  void isolateSignedNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // U+2066 opens a left-to-right isolate and U+2069 closes it; both are invisible, so they are
    // named here.
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    QTest::newRow("net loss") << "جمع -400,000"
                              << "جمع " + lri + "-400,000" + pdi;
    QTest::newRow("alone") << "-2,500.5" << lri + "-2,500.5" + pdi;
    QTest::newRow("two losses") << "-209,840,149 و -1,005,493,495"
                                << lri + "-209,840,149" + pdi + " و " + lri + "-1,005,493,495" +
                                       pdi;
    // The Persian comma ends the number and stays outside, while a "," between digits is kept
    // inside.
    QTest::newRow("sentence comma after") << "جمع: -70، بعد"
                                          << "جمع: " + lri + "-70" + pdi + "، بعد";
    QTest::newRow("sentence point after") << "شد -70."
                                          << "شد " + lri + "-70" + pdi + ".";
    QTest::newRow("share") << "-339.8%" << lri + "-339.8%" + pdi;
    QTest::newRow("positive stays") << "جمع 1,030"
                                    << "جمع 1,030";
    // A dash with no digit behind it is not a sign.
    QTest::newRow("dash between words") << "الف - ب"
                                        << "الف - ب";
    QTest::newRow("empty") << ""
                           << "";
  }
  void isolateSignedNumbers() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(IsolateSignedNumbers(text), expected);
    QCOMPARE(WithoutIsolates(IsolateSignedNumbers(text)), text);
  }
};

QTEST_GUILESS_MAIN(TestBidiText)
#include "test_bidi_text.moc"
