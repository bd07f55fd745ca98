/*
 * Checks the conversions between typed amounts, stored cell texts and numbers: grouping, lenient
 * and strict reading, the filter for an entry box, digit replacement and number formatting. Qt
 * Test runs a slot once for every row its _data partner adds, and QFETCH picks the columns up by
 * name. Failing input is expected to raise a ConversionError carrying the untouched input, which
 * ThrowsConversionError checks. The decimal separator lives outside the test object and is shared
 * by the tests, so init and cleanup reset it around every run, and the separator found at the
 * start is put back at the end.
 */
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QtTest>

#include <clocale>
#include <cmath>

namespace {
// Runs call and reports whether it threw ConversionError naming failedText.
template <typename Call>
bool ThrowsConversionError(Call call, const QString &failedText) {
  // Only ConversionError is caught; an exception of another type leaves this function instead of
  // turning into a plain false.
  try {
    call();
  } catch (const ConversionError &e) {
    // An error with another text counts as a failure, so a converter that reports its stripped
    // working copy does not pass. For "2,147,483,648" the commas must still be in the error.
    return e.text() == failedText;
  }
  // Reached when call returned normally, which means the bad text was accepted.
  return false;
}
}  // namespace

class TestAmountText : public QObject {
  Q_OBJECT

  QChar systemSeparator_;

 private slots:
  // Reads the separator before the first init() overwrites it with "."; Qt Test runs this slot
  // once, ahead of the tests.
  void initTestCase() { systemSeparator_ = DecimalSeparator(); }
  // Every test starts and ends with "." as the user's separator.
  void init() { SetDecimalSeparator(QLatin1Char('.')); }
  // Runs after a failed row too, because a failing QCOMPARE or QVERIFY only returns from the test
  // slot. A row that set another separator therefore cannot affect the next one.
  void cleanup() { SetDecimalSeparator(QLatin1Char('.')); }
  // Runs after the last cleanup(), so the saved separator is the one that stays in force.
  void cleanupTestCase() { SetDecimalSeparator(systemSeparator_); }

  // The grid shows an amount with a fraction grouped apart from it, as the
  // totals do; whole amounts and texts that are no plain number stay.
  void shownAmount_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "1,250,000"
                           << "1,250,000";
    // Counting three characters at a time from the right of "2500.5" puts the comma inside the
    // whole part: 250,0.5. Shown, only the digits before the point are grouped, which gives
    // 2,500.5.
    QTest::newRow("file grouping of 2500.5") << "250,0.5"
                                             << "2,500.5";
    QTest::newRow("already grouped") << "2,500.5"
                                     << "2,500.5";
    // The whole part 1234 becomes 1,234, while the four digits after the point get no comma.
    QTest::newRow("long fraction") << "123,4.5678"
                                   << "1,234.5678";
    QTest::newRow("point at the end") << "2,500."
                                      << "2,500.";
    QTest::newRow("point first") << ".5"
                                 << ".5";
    // The minus takes no place in a group: -15000.5 becomes -15,000.5, with no comma straight
    // after the sign.
    QTest::newRow("negative") << "-,150,00.5"
                              << "-15,000.5";
    // A second point makes this no plain number, so even its misplaced comma comes back unchanged.
    QTest::newRow("two points") << "1,..5"
                                << "1,..5";
    QTest::newRow("letters") << "12.5x"
                             << "12.5x";
    QTest::newRow("sign inside") << "1-2.5"
                                 << "1-2.5";
    QTest::newRow("empty") << ""
                           << "";
  }
  void shownAmount() {
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    // The read-back that follows is left out for unchanged cells, where it would parse one and the
    // same string twice.
    QCOMPARE(ShownAmount(cell), shown);
    // Shown or not, it reads as the same amount.
    if (shown != cell) QCOMPARE(ParseAmount(shown), ParseAmount(cell));
  }

  void groupThousands_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one digit") << "7"
                               << "7";
    // Exactly three characters fill one group, and no comma may stand in front of the first group.
    QTest::newRow("three digits") << "123"
                                  << "123";
    QTest::newRow("four digits") << "1234"
                                 << "1,234";
    QTest::newRow("six digits") << "123456"
                                << "123,456";
    QTest::newRow("seven digits") << "1234567"
                                  << "1,234,567";
    // Commas go where nine, six and three characters are left, so ten digits split as 1, 234, 567
    // and 890.
    QTest::newRow("ten digits") << "1234567890"
                                << "1,234,567,890";
    // The sign is a character like any other.
    QTest::newRow("-1234") << "-1234"
                           << "-1,234";
    // Four characters with the sign, so the comma falls between the minus and the digits. Readers
    // of stored cells have to accept "-,123".
    QTest::newRow("-123") << "-123"
                          << "-,123";
    QTest::newRow("-500") << "-500"
                          << "-,500";
    QTest::newRow("-150000") << "-150000"
                             << "-,150,000";
    // With the sign this is only three characters, one full group, so no comma is added.
    QTest::newRow("-12") << "-12"
                         << "-12";
    // So is the point, and a "," already there.
    QTest::newRow("12.5") << "12.5"
                          << "1,2.5";
    // Six characters split into "123" and "4.5". This is the stored form that ShownAmount puts
    // right for the grid.
    QTest::newRow("1234.5") << "1234.5"
                            << "123,4.5";
    // The old comma is counted as one of five characters, "1," and "234", so grouping twice
    // doubles it. Text must be stripped of its commas before it is grouped again.
    QTest::newRow("already grouped") << "1,234"
                                     << "1,,234";
  }
  void groupThousands() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(GroupThousands(text), expected);
  }

  void digitsToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("grouped") << "1,250,000" << 1250000;
    // The point is skipped like a letter, so 12.5 turns into 125 here, while ParseAmount reads the
    // same text as 12.5.
    QTest::newRow("point dropped") << "12.5" << 125;
    // No digits and no leading minus means zero, not an error; the next two rows keep the same
    // rule for letters and for separators.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no digits") << "abc" << 0;
    QTest::newRow("only separators") << ",.," << 0;
    QTest::newRow("leading minus") << "-5" << -5;
    QTest::newRow("trailing minus dropped") << "5-" << 5;
    // A minus counts only as the very first character. Behind the "a" it is dropped, even though
    // it stands before the first digit.
    QTest::newRow("minus not first") << "a-5" << 5;
    QTest::newRow("second minus dropped") << "--5" << -5;
    // The form GroupThousands gives to -150000; the comma after the sign must not stop the minus
    // from counting.
    QTest::newRow("minus then grouping") << "-,150,000" << -150000;
    QTest::newRow("plus dropped") << "+5" << 5;
    QTest::newRow("leading zeros") << "0007" << 7;
    QTest::newRow("largest") << "2,147,483,647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // in front would have a wider type.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    // Only the 3 is kept, so the result is 3 and not 123. Text with such digits needs LatinDigits
    // first.
    QTest::newRow("Persian digits are not digits") << QStringLiteral("۱۲3") << 3;
  }
  void digitsToInt() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(DigitsToInt(text), expected);
  }

  void digitsToIntFails_data() {
    QTest::addColumn<QString>("text");
    // A leading minus is kept, and with no digit behind it there is no number to read. That is why
    // "-" fails while "" and "abc" give 0.
    QTest::newRow("lone minus") << "-";
    QTest::newRow("minus among non-digits") << "-abc";
    // The largest int plus one must raise the error instead of wrapping round to a negative
    // amount.
    QTest::newRow("one past the largest") << "2,147,483,648";
    QTest::newRow("one below the smallest") << "-2147483649";
    QTest::newRow("far too many digits") << "99999999999999999999999";
  }
  void digitsToIntFails() {
    QFETCH(QString, text);
    // The lambda throws the result away, since only the error matters, and the error must name the
    // text with its commas and letters.
    QVERIFY(ThrowsConversionError([&] { DigitsToInt(text); }, text));
  }

  void digitsToInt64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("small") << "1,250,000" << qint64(1250000) << false;
    // Above 2147483647, the limit of DigitsToInt, so this row shows why totals need the 64-bit
    // reader.
    QTest::newRow("past two billion") << "3,000,000,000" << qint64(3000000000LL) << false;
    QTest::newRow("negative total") << "-,150,000,000,000" << qint64(-150000000000LL) << false;
    QTest::newRow("empty") << "" << qint64(0) << false;
    QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL) << false;
    // The smallest 64-bit value is also built by subtraction, because its positive counterpart
    // does not fit in a qint64.
    QTest::newRow("smallest") << "-9223372036854775808" << qint64(-9223372036854775807LL - 1)
                              << false;
    // Where fails is true the expected value is never compared; the 0 only fills the column.
    QTest::newRow("one past the largest") << "9223372036854775808" << qint64(0) << true;
    QTest::newRow("lone minus") << "-" << qint64(0) << true;
  }
  void digitsToInt64() {
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QFETCH(bool, fails);
    if (fails)
      QVERIFY(ThrowsConversionError([&] { DigitsToInt64(text); }, text));
    else
      QCOMPARE(DigitsToInt64(text), expected);
  }

  void parseAmount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("grouped") << "1,250,000" << 1250000.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("comma alone") << "," << 0.0;
    QTest::newRow("no digits") << "abc" << 0.0;
    QTest::newRow("fraction") << "12.5" << 12.5;
    // The text is split at the first point and later points are dropped from the tail: "1" and
    // "23" make 1.23.
    QTest::newRow("two points") << "1.2.3" << 1.23;
    QTest::newRow("point alone") << "." << 0.0;
    // Letters are dropped on both sides, which leaves a point with no digits, and that reads as 0
    // like the point alone.
    QTest::newRow("no digits around the point") << "a.b" << 0.0;
    QTest::newRow("point at the end") << "12." << 12.0;
    QTest::newRow("point at the start") << ".5" << 0.5;
    QTest::newRow("trailing point dropped from the tail") << "12.5." << 12.5;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("negative grouped") << "-,150,000" << -150000.0;
    QTest::newRow("trailing minus dropped") << "5-" << 5.0;
    QTest::newRow("negative fraction") << "-.5" << -0.5;
    // Unlike a lone "-", a minus followed by a point is accepted and gives 0. The sign check in
    // parseAmount also requires that this is not negative zero.
    QTest::newRow("minus and point alone") << "-." << 0.0;
    // Letters go from either side of the point separately: "1a2" gives 12 and "b5" gives 5, so
    // 12.5.
    QTest::newRow("letters in both parts") << "1a2.b5" << 12.5;
    QTest::newRow("grouped with a fraction") << "1,234.75" << 1234.75;
    // Only the first 100 characters after the point are read.
    QTest::newRow("long tail") << QStringLiteral("1.") + QString(100, QLatin1Char('0')) + "9"
                               << 1.0;
  }
  void parseAmount() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double v = ParseAmount(text);
    QCOMPARE(v, expected);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit is tested apart. It may be set only
    // where a negative amount is expected.
    QVERIFY(!std::signbit(v) || expected < 0);
  }

  void parseAmountFails_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("lone minus") << "-";
    QTest::newRow("minus among letters") << "-abc";
    // With the commas gone only the minus is left, so this fails like "-", yet the error still has
    // to name ",-,".
    QTest::newRow("grouped minus") << ",-,";
    // A minus is dropped after digits in the whole part, as in "5-", but one that opens the
    // fraction is an error.
    QTest::newRow("minus after the point") << "5.-3";
    // Four hundred nines lie far above the largest double, about 1.8e308, so the reader must fail
    // and not return infinity.
    QTest::newRow("beyond a double") << QString(400, QLatin1Char('9'));
  }
  // The error names the text as it stood in the cell.
  void parseAmountFails() {
    QFETCH(QString, text);
    QVERIFY(ThrowsConversionError([&] { ParseAmount(text); }, text));
  }

  // Where the user's separator is not ".", every amount that holds a "."
  // fails; the others still read.
  void parseAmountWithAnotherSeparator_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("fails");
    // A "." is the decimal point whatever the user's separator: "2500.5"
    // once stopped every report and every save under a Persian locale.
    QTest::newRow("fraction") << "12.5" << 12.5 << false;
    QTest::newRow("grouped fraction") << "2,500.5" << 2500.5 << false;
    QTest::newRow("point alone") << "." << 0.0 << false;
    QTest::newRow("two points") << "1.2.3" << 1.23 << false;
    QTest::newRow("grouped") << "1,250,000" << 1250000.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("comma alone") << "," << 0.0 << false;
    QTest::newRow("negative") << "-5" << -5.0 << false;
    // The only failing row, and it fails under "." as well, so the outcome does not depend on the
    // separator.
    QTest::newRow("lone minus") << "-" << 0.0 << true;
  }
  void parseAmountWithAnotherSeparator() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, fails);
    // Set inside the slot because init() has just put "." back for this row; cleanup() undoes it
    // afterwards.
    SetDecimalSeparator(QChar(0x066B));  // Arabic decimal separator
    // Makes sure the setting took hold; otherwise the rows would pass without testing another
    // separator.
    QCOMPARE(DecimalSeparator(), QChar(0x066B));
    if (fails)
      QVERIFY(ThrowsConversionError([&] { ParseAmount(text); }, text));
    else
      QCOMPARE(ParseAmount(text), expected);
  }

  // The C library's own locale does not change how amounts read.
  void parseAmountIgnoresTheCLocale() {
    const char *locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "fa_IR.UTF-8"};
    // A null locale only asks for the current one. The name is copied because later setlocale
    // calls may overwrite the string returned here.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char *set = nullptr;
    for (const char *l : locales) {
      // setlocale returns null for a locale that is not installed and changes nothing, so the loop
      // stops at the first one that took effect. If none did, the skip below has nothing to
      // restore.
      if ((set = std::setlocale(LC_NUMERIC, l))) break;
    }
    if (!set) QSKIP("no locale with a decimal comma is installed");
    const double v = ParseAmount(QStringLiteral("12.5"));
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave the
    // changed locale to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QCOMPARE(v, 12.5);
  }

  void strictParseDecimal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("whole") << "42" << 42.0 << false;
    QTest::newRow("fraction") << "-2.25" << -2.25 << false;
    QTest::newRow("plus sign") << "+3" << 3.0 << false;
    // The strict reader drops nothing and assumes nothing: an empty text, a blank, a comma or a
    // second point is an error, where ParseAmount would read "" as 0 and "1.2.3" as 1.23.
    QTest::newRow("empty") << "" << 0.0 << true;
    QTest::newRow("sign alone") << "+" << 0.0 << true;
    // An exponent is refused although ordinary number parsers would read 1e5 as 100000.
    QTest::newRow("exponent") << "1e5" << 0.0 << true;
    QTest::newRow("blank") << " 1" << 0.0 << true;
    QTest::newRow("grouping") << "1,000" << 0.0 << true;
    QTest::newRow("two separators") << "1.2.3" << 0.0 << true;
  }
  void strictParseDecimal() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, fails);
    if (fails)
      QVERIFY(ThrowsConversionError([&] { StrictParseDecimal(text); }, text));
    else
      QCOMPARE(StrictParseDecimal(text), expected);
  }

  void filterNumericEntry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "0";
    // The sign multiplies the value and does not append zeros to the text: 0 times 1000 is still
    // "0".
    QTest::newRow("zero then plus") << "0+"
                                    << "0";
    QTest::newRow("digits") << "1234"
                            << "1234";
    QTest::newRow("letters among digits") << "1a2b3"
                                          << "123";
    QTest::newRow("letter after digits") << "123x"
                                         << "123";
    QTest::newRow("plus: times 1000") << "25+"
                                      << "25000";
    QTest::newRow("minus: times 100") << "25-"
                                      << "2500";
    // The digits are collected first, 25, and the sign is applied to the whole number wherever it
    // was typed.
    QTest::newRow("sign anywhere") << "2+5"
                                   << "25000";
    // The point goes before the sign is applied, so 12.5 counts as 125 and gives 125000, not
    // 12500.
    QTest::newRow("point ignored") << "12.5+"
                                   << "125000";
    // Only one sign takes effect. 25 times 1000 is 25000, and it is not multiplied by 100 again
    // although 2500000 would still be within the limit.
    QTest::newRow("both signs: plus first") << "25+-"
                                            << "25000";
    // 99999 times 1000 is 99999000, still within 99999999. Plus wins even when the minus was typed
    // first.
    QTest::newRow("both signs, just below the plus limit") << "99999-+"
                                                           << "99999000";
    // 100000 times 1000 passes the limit, so the minus gets its turn: times 100 gives 10000000.
    QTest::newRow("both signs, too large for plus") << "100000+-"
                                                    << "10000000";
    QTest::newRow("both signs, just below the minus limit") << "999999-+"
                                                            << "99999900";
    // Even times 100 gives 100000000, one past the limit, so neither sign is applied and the
    // digits stay as typed.
    QTest::newRow("both signs, too large for either") << "1000000+-"
                                                      << "1000000";
    QTest::newRow("plus alone, too large") << "100000+"
                                           << "100000";
    QTest::newRow("minus alone, too large") << "1000000-"
                                            << "1000000";
    QTest::newRow("the maximum") << "99999999"
                                 << "99999999";
    // Without a sign, a value above the limit loses its last digit, as if the key had not been
    // pressed.
    QTest::newRow("nine digits lose one") << "123456789"
                                          << "12345678";
    // The cut is made once and not repeated until the value fits: 123456789 is still above the
    // limit of 99999999.
    QTest::newRow("ten digits lose only one") << "1234567890"
                                              << "123456789";
    // The limit is on the value, not on the length: nine characters, but only 12345678.
    QTest::newRow("nine digits after a zero stay") << "012345678"
                                                   << "012345678";
    QTest::newRow("leading zeros stay without a sign") << "0012"
                                                       << "0012";
    // Applying the sign rewrites the number from its value, 12 times 1000, and the leading zeros
    // are lost with it.
    QTest::newRow("leading zeros go with a sign") << "0012+"
                                                  << "12000";
    QTest::newRow("zeros then minus") << "000-"
                                      << "0";
    // Too long for any built-in integer. The three zeros go, the sign cannot be applied within the
    // limit, and one of the 400 nines is cut, leaving 399.
    QTest::newRow("far too many digits with a sign")
        << QString(3, '0') + QString(400, '9') + "+" << QString(399, '9');
  }
  void filterNumericEntry() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FilterNumericEntry(text, 99999999), expected);
  }

  // A non-empty text without a digit fails; the box keeps what was typed.
  void filterNumericEntryFails_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("a letter") << "a";
    QTest::newRow("letters") << "abc";
    // An empty box is accepted, but a sign with no digit gives nothing to multiply, so it is an
    // error.
    QTest::newRow("plus alone") << "+";
    QTest::newRow("minus alone") << "-";
    QTest::newRow("blank") << " ";
  }
  void filterNumericEntryFails() {
    QFETCH(QString, text);
    QVERIFY(ThrowsConversionError([&] { FilterNumericEntry(text, 99999999); }, text));
  }

  void isAmountKey_data() {
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("accepted");
    for (char d = '0'; d <= '9'; ++d) QTest::addRow("digit %c", d) << QChar(d) << true;
    QTest::newRow("plus") << QChar('+') << true;
    QTest::newRow("minus") << QChar('-') << true;
    QTest::newRow("point") << QChar('.') << true;
    // Backspace arrives as a control character, not as a digit or sign, and has to be let through
    // by its own rule.
    QTest::newRow("backspace") << QChar(8) << true;
    QTest::newRow("letter") << QChar('a') << false;
    QTest::newRow("capital") << QChar('Z') << false;
    QTest::newRow("Persian letter") << QChar(0x06CC) << false;
    QTest::newRow("blank") << QChar(' ') << false;
    // Refused although stored and shown amounts contain commas: those come from grouping, not from
    // typing.
    QTest::newRow("comma") << QChar(',') << false;
    QTest::newRow("slash") << QChar('/') << false;
    QTest::newRow("star") << QChar('*') << false;
    QTest::newRow("carriage return") << QChar('\r') << false;
    QTest::newRow("tab") << QChar('\t') << false;
    // QChar::isDigit() is true for this character, so the key test must compare with the Latin
    // range '0' to '9' itself.
    QTest::newRow("Persian five") << QChar(0x06F5) << false;
    QTest::newRow("Arabic-Indic five") << QChar(0x0665) << false;
    QTest::newRow("Arabic decimal separator") << QChar(0x066B) << false;
  }
  void isAmountKey() {
    QFETCH(QChar, c);
    QFETCH(bool, accepted);
    QCOMPARE(IsAmountKey(c), accepted);
  }

  void latinDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    // Persian and Arabic-Indic digits are two separate Unicode ranges, U+06F0 and U+0660 onwards,
    // so each needs its own row.
    QTest::newRow("persian") << QString::fromUtf8("۰۱۲۳۴۵۶۷۸۹") << "0123456789";
    QTest::newRow("arabic-indic") << QString::fromUtf8("٠١٢٣٤٥٦٧٨٩") << "0123456789";
    QTest::newRow("mixed with letters")
        << QString::fromUtf8("قسط ۳ از 12") << QString::fromUtf8("قسط 3 از 12");
    // U+066B between the digits is no digit, so it is not turned into "." and the result is not
    // yet a plain decimal.
    QTest::newRow("decimal separator stays")
        << QString::fromUtf8("۱٫۵") << QString::fromUtf8("1٫5");
    QTest::newRow("empty") << QString() << QString();
  }
  void latinDigits() {
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QCOMPARE(LatinDigits(text), latin);
  }

  void formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar point('.');
    const QChar comma(',');
    QTest::newRow("zero") << 0.0 << point << "0";
    // A negative zero must lose its sign, or the cell would show "-0".
    QTest::newRow("negative zero") << -0.0 << point << "0";
    QTest::newRow("whole") << 1250000.0 << point << "1250000";
    QTest::newRow("negative whole") << -150000.0 << point << "-150000";
    QTest::newRow("past two billion") << 3e9 << point << "3000000000";
    QTest::newRow("sixteen digits, whole") << 1e15 << point << "1000000000000000";
    QTest::newRow("fraction") << 12.5 << point << "12.5";
    QTest::newRow("negative fraction") << -0.25 << point << "-0.25";
    QTest::newRow("fifteen significant digits") << 1.0 / 3 << point << "0.333333333333333";
    // The sum is stored as 0.30000000000000004; rounding to fifteen significant digits brings back
    // 0.3.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << point << "0.3";
    QTest::newRow("fraction of a large amount") << 1234567.25 << point << "1234567.25";
    // The text reads back in every locale: always ".".
    QTest::newRow("user's separator") << 12.5 << comma << "12.5";
    QTest::newRow("whole with another separator") << 42.0 << comma << "42";
    // Never in exponent form: grouped, "1e+300" would read as 1300.
    QTest::newRow("10^21") << 1e21 << point << "1" + QString(21, '0');
    QTest::newRow("-10^21") << -1e21 << point << "-1" + QString(21, '0');
    // No double is exactly 10^23, so printing the stored value digit by digit would give
    // 99999999999999991611392. The text expected is the short form that reads back as the same
    // double.
    QTest::newRow("10^23, as typed") << 1e23 << point << "1" + QString(23, '0');
    QTest::newRow("10^300") << 1e300 << point << "1" + QString(300, '0');
    // Seventeen significant digits and 292 zeros make the 309 digits of the largest double; fewer
    // significant digits would not read back as the same number.
    QTest::newRow("largest double")
        << 1.7976931348623157e308 << point << "17976931348623157" + QString(292, '0');
    // Whole values are not cut to fifteen digits, which would give 9007199254740990 here. Doubles
    // of this size are two apart.
    QTest::newRow("2^53 and one more step") << 9007199254740994.0 << point << "9007199254740994";
    // A value with a fraction is rounded to fifteen significant digits, even where that changes
    // the whole part: ...3456.5 becomes ...3460.
    QTest::newRow("fraction past 10^15") << 1234567890123456.5 << point << "1234567890123460";
    QTest::newRow("small fraction") << 0.00001 << point << "0.00001";
    QTest::newRow("small fraction, separator") << -0.000125 << comma << "-0.000125";
    // Zeros after the point are not significant: six of them stand before the fifteen threes.
    QTest::newRow("third of a millionth") << 1.0 / 3e6 << point << "0.000000333333333333333";
  }
  void formatNumber() {
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // Set after init() has chosen ".", so the comma rows prove that FormatNumber does not take up
    // the user's separator.
    SetDecimalSeparator(separator);
    const QString text = FormatNumber(value);
    QCOMPARE(text, expected);
    QVERIFY(!text.contains(QLatin1Char('e')));
    // Whole values read back as the very same number.
    if (value == std::trunc(value)) QCOMPARE(ParseAmount(text), value);
  }

  // The message goes to the user's error box: Persian, naming the text.
  void conversionErrorMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << "12x";
    QTest::newRow("Persian") << QStringLiteral("تیر");
    // Text inserted with QString::arg can have its own %1 replaced by a later arg, so the message
    // must carry this text unchanged.
    QTest::newRow("placeholder-like") << "%1 %2";
    QTest::newRow("empty") << "";
  }
  void conversionErrorMessage() {
    QFETCH(QString, text);
    const ConversionError e(text);
    QCOMPARE(e.text(), text);
    QVERIFY(e.message().contains(QStringLiteral("«") + text + QStringLiteral("»")));
    // Persian Yeh is U+06CC and the Arabic one U+064A. They look alike in many places, so both the
    // presence of the first and the absence of the second are checked.
    QVERIFY(e.message().contains(QChar(0x06CC)));  // written with the Persian Yeh
    QVERIFY(!e.message().contains(QChar(0x064A)));
    // what() returns bytes, which must be the UTF-8 form of the same message.
    QCOMPARE(QString::fromUtf8(e.what()), e.message());
  }

  // The reports' grouping: the sign and the point apart from the digits.
  void groupedAmount_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // GroupThousands would count the sign and give "-,400,000"; here the minus is set aside before
    // grouping.
    QTest::newRow("loss of 400,000") << -400000.0 << "-400,000";
    QTest::newRow("loss of 500") << -500.0 << "-500";
    QTest::newRow("loss of 1,234") << -1234.0 << "-1,234";
    QTest::newRow("fraction") << 2500.5 << "2,500.5";
    QTest::newRow("negative fraction") << -1234567.25 << "-1,234,567.25";
    // Only the whole part is grouped, so the five digits after the point stay together.
    QTest::newRow("small") << 0.00001 << "0.00001";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("three digits") << 123.0 << "123";
    QTest::newRow("10^21") << 1e21 << "1,000,000,000,000,000,000,000";
  }
  void groupedAmount() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(GroupedAmount(value), expected);
    // Read back, it is the same number.
    QCOMPARE(ParseAmount(expected), value);
    // Under another separator too.
    SetDecimalSeparator(QChar(0x066B));
    // Repeated after the separator changed: both the text and its reading must stay the same as
    // under ".".
    QCOMPARE(GroupedAmount(value), expected);
    QCOMPARE(ParseAmount(expected), value);
  }
};

// Runs on a QCoreApplication, so no display is needed. The .moc has to be included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAmountText)
#include "test_amount_text.moc"
