/*
 * Checks the conversion between single bytes and UTF-16 code units in both directions. Tables of
 * pairs drive the one-unit functions and the whole-text functions side by side, so the two cannot
 * drift apart, and a sweep over all 256 byte values proves that decoding can be undone. The
 * directions are not symmetric: decoding gives each byte its own unit, while encoding folds some
 * units into one byte and turns units without a byte into a question mark.
 */
#include "text/ansi_codec.h"

#include <QtTest>

class TestAnsiCodec : public QObject {
  Q_OBJECT

 private slots:
  void decodesBytes_data();
  void decodesBytes();
  void everyByteRoundTrips();
  void encodesUnits_data();
  void encodesUnits();
  void textKeepsOneBytePerCodeUnit_data();
  void textKeepsOneBytePerCodeUnit();
  void decodesZeroAndEmpty();
};

void TestAnsiCodec::decodesBytes_data() {
  QTest::addColumn<int>("byte");
  QTest::addColumn<int>("unit");
  QTest::newRow("ascii A") << 0x41 << 0x41;
  QTest::newRow("comma") << 0x2C << 0x2C;
  QTest::newRow("euro") << 0x80 << 0x20AC;
  QTest::newRow("peh") << 0x81 << 0x067E;
  QTest::newRow("tcheh") << 0x8D << 0x0686;
  QTest::newRow("jeh") << 0x8E << 0x0698;
  QTest::newRow("gaf") << 0x90 << 0x06AF;
  QTest::newRow("persian kaf") << 0x98 << 0x06A9;
  QTest::newRow("zwnj") << 0x9D << 0x200C;
  QTest::newRow("nbsp") << 0xA0 << 0x00A0;
  QTest::newRow("arabic comma") << 0xA1 << 0x060C;
  QTest::newRow("heh goal") << 0xC0 << 0x06C1;
  QTest::newRow("alef") << 0xC7 << 0x0627;
  QTest::newRow("beh") << 0xC8 << 0x0628;
  QTest::newRow("multiplication") << 0xD7 << 0x00D7;
  QTest::newRow("arabic kaf") << 0xDF << 0x0643;
  QTest::newRow("lam") << 0xE1 << 0x0644;
  QTest::newRow("meem") << 0xE3 << 0x0645;
  QTest::newRow("alef maksura") << 0xEC << 0x0649;
  QTest::newRow("yeh reads persian") << 0xED << 0x06CC;
  QTest::newRow("rlm") << 0xFE << 0x200F;
  QTest::newRow("yeh barree") << 0xFF << 0x06D2;
}

void TestAnsiCodec::decodesBytes() {
  QFETCH(int, byte);
  QFETCH(int, unit);
  QCOMPARE(int(DecodeAnsiByte((unsigned char)byte)), unit);
  // Where char is signed, bytes from 0x80 up arrive here as negative numbers, so the text decoder
  // must widen them without the sign: 0xED still has to give U+06CC.
  const char b = char(byte);
  QCOMPARE(DecodeAnsi(&b, 1), QString(QChar(unit)));
}

void TestAnsiCodec::everyByteRoundTrips() {
  // The code page maps every byte to its own character, so encoding the
  // decoded byte must give the byte back.
  QSet<int> seen;
  for (int b = 0; b < 256; ++b) {
    const char16_t u = DecodeAnsiByte((unsigned char)b);
    // A unit seen twice would mean two bytes share a character, and the encoder could then give
    // back only one of them. The message names the byte in hex.
    QVERIFY2(!seen.contains(u), qPrintable(QString::number(b, 16)));
    seen.insert(u);
    QCOMPARE(int(EncodeAnsiUnit(u)), b);
  }
}

void TestAnsiCodec::encodesUnits_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<int>("byte");
  QTest::newRow("persian yeh") << 0x06CC << 0xED;
  // This byte decodes to U+06CC, so an Arabic yeh does not survive a round trip: it comes back as
  // the Persian one.
  QTest::newRow("arabic yeh as the same byte") << 0x064A << 0xED;
  QTest::newRow("persian kaf") << 0x06A9 << 0x98;
  QTest::newRow("arabic kaf") << 0x0643 << 0xDF;
  QTest::newRow("farsi digit four as 4") << 0x06F4 << int('4');
  QTest::newRow("farsi digit zero as 0") << 0x06F0 << int('0');
  QTest::newRow("farsi digit nine as 9") << 0x06F9 << int('9');
  QTest::newRow("arabic-indic digit four as 4") << 0x0664 << int('4');
  QTest::newRow("latin A grave lacks") << 0x00C0 << int('?');
  QTest::newRow("cjk lacks") << 0x4E2D << int('?');
  // Surrogates are encoded one by one, without looking for a partner, so half a pair is just a
  // unit that has no byte.
  QTest::newRow("lone high surrogate") << 0xD83D << int('?');
  QTest::newRow("replacement char") << 0xFFFD << int('?');
  QTest::newRow("nul") << 0x0000 << 0x00;
  QTest::newRow("del") << 0x7F << 0x7F;
}

void TestAnsiCodec::encodesUnits() {
  QFETCH(int, unit);
  QFETCH(int, byte);
  QCOMPARE(int(EncodeAnsiUnit(char16_t(unit))), byte);
  const QString text = QString(QChar(char16_t(unit)));
  QCOMPARE(EncodeAnsi(text), QByteArray(1, char(byte)));
}

void TestAnsiCodec::textKeepsOneBytePerCodeUnit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("empty") << QString() << QByteArray();
  QTest::newRow("amount") << QStringLiteral("1,250,000") << QByteArray("1,250,000");
  QTest::newRow("header amount") << QStringLiteral("مبلغ") << QByteArray("\xE3\xC8\xE1\xDB");
  QTest::newRow("month with persian yeh")
      << QStringLiteral("دی 1391") << QByteArray("\xCF\xED 1391");
  QTest::newRow("emoji is two units, two marks")
      << QString::fromUtf8("a\xF0\x9F\x98\x80z") << QByteArray("a??z");
}

void TestAnsiCodec::textKeepsOneBytePerCodeUnit() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  const QByteArray encoded = EncodeAnsi(text);
  QCOMPARE(encoded, bytes);
  QCOMPARE(encoded.size(), text.size());
}

void TestAnsiCodec::decodesZeroAndEmpty() {
  // The explicit length 3 carries the zero byte in; it must be decoded as a character and not end
  // the text.
  QCOMPARE(DecodeAnsi(QByteArray("a\0b", 3)), QString(QStringLiteral("a") + QChar(0) + "b"));
  QVERIFY(DecodeAnsi(nullptr, 0).isEmpty());
  // A negative length means empty here, not "measure the string" as it does for QByteArray, which
  // would give x.
  QVERIFY(DecodeAnsi("x", -1).isEmpty());
}

QTEST_GUILESS_MAIN(TestAnsiCodec)
#include "test_ansi_codec.moc"
