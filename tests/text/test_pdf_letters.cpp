#include "text/pdf_letters.h"

#include <QtTest>

class TestPdfLetters : public QObject {
  Q_OBJECT
 private slots:
  // The maps as Qt's writer makes them: the joined forms become their
  // letters, every byte stays where it was.
  void cmapsGetTheLetters_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("changed");
    QTest::newRow("list") << QByteArray("<0001> <0004> [<FE91> <FEE8> <FEB0> <0031> ]\n")
                          << QByteArray("<0001> <0004> [<0628><0646><0632><0031>    ]\n") << 3;
    // Lam with alef: two letters in the room of the blanks.
    QTest::newRow("ligature") << QByteArray("<0001> <0004> [<FEFB> <FE8E> <0628> <0646> ]\n")
                              << QByteArray("<0001> <0004> [<06440627><0627><0628><0646>]\n") << 2;
    // Without the room, the ligature keeps its code; the others change.
    QTest::newRow("ligature without room")
        << QByteArray("<0001> <0003> [<FEFB> <FE8E> <0628> ]\n")
        << QByteArray("<0001> <0003> [<FEFB><0627><0628>   ]\n") << 1;
    QTest::newRow("one glyph") << QByteArray("<0005> <0005> <FEB3>\n")
                               << QByteArray("<0005> <0005> <0633>\n") << 1;
    // A ligature alone has no room: it stays.
    QTest::newRow("one ligature") << QByteArray("<0005> <0005> <FEFB>\n")
                                  << QByteArray("<0005> <0005> <FEFB>\n") << 0;
    QTest::newRow("latin") << QByteArray("<0001> <0002> [<0041> <0042> ]\n")
                           << QByteArray("<0001> <0002> [<0041> <0042> ]\n") << 0;
    // A run of codes in a row is left alone.
    QTest::newRow("linear run") << QByteArray("<0010> <0020> <0030>\n")
                                << QByteArray("<0010> <0020> <0030>\n") << 0;
  }
  void cmapsGetTheLetters() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, changed);
    const QByteArray head = "%PDF-1.4\n1 0 obj\n<< /Length 99 >>\nstream\n1 beginbfrange\n";
    const QByteArray tail = "endbfrange\nendcmap\nendstream\nendobj\n";
    QByteArray pdf = head + before + tail;
    const qsizetype size = pdf.size();
    QCOMPARE(RestoreTypedLetters(pdf), changed);
    QCOMPARE(pdf.size(), size);
    QCOMPARE(pdf, head + after + tail);
  }

  // Bytes outside the maps (page contents, fonts) are never touched.
  void leavesTheRestAlone() {
    QByteArray pdf = "stream\n<FE91> [<FEE8> ]\nendstream\n";
    const QByteArray before = pdf;
    QCOMPARE(RestoreTypedLetters(pdf), 0);
    QCOMPARE(pdf, before);
  }
};

QTEST_GUILESS_MAIN(TestPdfLetters)
#include "test_pdf_letters.moc"
