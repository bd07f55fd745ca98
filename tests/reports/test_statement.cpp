/*
 * Checks the statement builder: month-by-month listing of ledger entries for ticked categories,
 * the total line, and the ways a run can stop. Most cases build a small book with Book(), turn
 * month texts and box numbers into a filter, call BuildStatement and compare the result's stop,
 * rows and texts. The period-key helpers that the month walk relies on are tested on their own
 * first. A randomised case then compares thousands of results with reference::Statement, and the
 * last case adds up the closing sums. The decimal separator is shared state that some cases
 * change, so it is reset before each run.
 */
#include "report_references.h"

#include "reports/period_walk.h"
#include "reports/statement.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"

#include <QtTest>

// QTest::addColumn and QFETCH pass values through Qt's meta-type system. These declarations let
// whole books and filters be column types, and they must stand at global scope ahead of the first
// use.
Q_DECLARE_METATYPE(LedgerTable)
Q_DECLARE_METATYPE(StatementFilter)

namespace {
using Stop = StatementResult::Stop;

// In the filters below, box 1 selects income, 2 rent, 3 food and 10 other costs. Income adds to
// the net, the other three subtract from it.
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");
const QString hRent = QStringLiteral("هزینه اجاره و منزل");
const QString hOther = QStringLiteral("سایر مخارج");
// Spelled with the Arabic Yeh (U+064A) instead of the Persian one (U+06CC). Box 10 must list this
// spelling too.
const QString hOtherArabicYeh = QStringLiteral("ساير مخارج");

// One row is the header alone, so there is no entry to read. That differs from a default
// LedgerTable, whose blank entry row makes the scan fail.
LedgerTable HeaderOnly() {
  LedgerTable t;
  t.setRowCount(1);
  return t;
}

// `from` and `to` are month texts such as "فروردین 1390", which become keys of the form year * 100
// + month, here 139001. An empty `word` leaves the descriptions unrestricted.
StatementFilter Filter(const QString &from, const QString &to, QList<int> boxes,
                       const QString &word = {}) {
  StatementFilter f;
  f.fromKey = PeriodKeyOf(from);
  f.toKey = PeriodKeyOf(to);
  f.word = word;
  // Boxes are numbered from 1 and the array from 0, so box 10 sets categories[9]. A box number
  // below 1 would index outside the array.
  for (int b : boxes) f.categories[size_t(b - 1)] = true;
  return f;
}

// `net` is the number as it should be displayed, sign and thousands commas included, so the cases
// check the formatting as well as the sum.
QString Total(const QString &net) {
  return QStringLiteral("جمع ") + net;
}

// The descriptions of the listed rows, which the cases use as row names.
QStringList Listed(const StatementResult &r) {
  QStringList d;
  for (const LedgerEntry &e : r.rows) d << e.description;
  return d;
}

// A book used by several cases; descriptions name the rows.
LedgerTable Mixed() {
  // The rows are deliberately out of date order: r1 is in 139001, r2 in 138912 and r4 in 138910.
  // r6 has a heading that holds both the income word and the rent word, so boxes 1 and 2 both
  // match it.
  return Book({
      {QStringLiteral("1,500"), QStringLiteral("r1"), hIncome, QStringLiteral("فروردین 1390")},
      {QStringLiteral("400"), QStringLiteral("r2"), hFood, QStringLiteral("اسفند 1389")},
      {QStringLiteral("2,000"), QStringLiteral("r3 nan"), hRent, QStringLiteral("فروردین 1390")},
      {QStringLiteral("50"), QStringLiteral("r4"), hFood, QStringLiteral("دی 1389")},
      {QStringLiteral("7"), QStringLiteral("r5"), hOtherArabicYeh, QStringLiteral("اسفند 1389")},
      {QStringLiteral("30"), QStringLiteral("r6"), QStringLiteral("درآمد اجاره"),
       QStringLiteral("اردیبهشت 1390")},
  });
}
}  // namespace

// Qt Test runs the private slots as cases. A slot ending in _data fills the table that its
// namesake reads with QFETCH, so the column names and types must agree in both.
class TestStatement : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test function and each data row. Without it, the separator set by failures()
  // or matchesPlainRescan() would leak into the cases that follow.
  void init() { SetDecimalSeparator(QLatin1Char('.')); }

  void nextPeriodKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("next");
    QTest::newRow("within year") << 139001 << 139002;
    QTest::newRow("eleven") << 139011 << 139012;
    // Only month 12 jumps to the next year: 139012 + 89 = 139101. Month numbers outside the
    // calendar, such as 50 or 99 below, just go up by one, so 139099 becomes 139100, which is
    // month 0 of the next year.
    QTest::newRow("new year") << 139012 << 139101;
    QTest::newRow("month 0") << 139000 << 139001;
    QTest::newRow("odd month 50") << 139050 << 139051;
    QTest::newRow("odd month 99") << 139099 << 139100;
    QTest::newRow("year 0 to 1") << 12 << 101;
    QTest::newRow("minus one") << -1 << 0;
    // Keys below zero have a jump of their own: -14 goes to 1 and -114 to -99, both 15 higher,
    // while -13 only moves up to -12.
    QTest::newRow("negative jump") << -14 << 1;
    QTest::newRow("negative jump 2") << -114 << -99;
    QTest::newRow("negative plain") << -13 << -12;
  }
  void nextPeriodKey() {
    QFETCH(int, key);
    QFETCH(int, next);
    QCOMPARE(NextPeriodKey(key), next);
  }

  // The shortcut over empty months must land where stepping one by one does.
  void firstReachedMatchesStepping() {
    // The fixed seed repeats the same sequence on each run. Starts from -700 to 700 cover negative
    // keys, odd months and several year ends; a distance of 0 checks that a target equal to the
    // start is returned unchanged.
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i) {
      const qint64 from = std::uniform_int_distribution<int>(-700, 700)(rng);
      const qint64 target = from + std::uniform_int_distribution<int>(0, 600)(rng);
      qint64 m = from;
      while (m < target) m = NextPeriodKey(PeriodKey(m));
      // Stepping may pass over the target, so the expected value is the first key at or after it,
      // not always the target itself.
      QCOMPARE(FirstReachedFrom(from, target), m);
    }
    // Far ahead: months only.
    QCOMPARE(FirstReachedFrom(139001, 99999901), qint64(99999901));
    // Month 0 is not a stop on a walk that began in month 1, so the answer is month 1 of the same
    // year. Month 13 in the next check is likewise passed over, and the walk lands on month 1 of
    // the following year.
    QCOMPARE(FirstReachedFrom(139001, 99999900), qint64(99999901));
    QCOMPARE(FirstReachedFrom(139001, 99999913), qint64(100000001));
  }

  void messagesComeBeforeTheScan_data() {
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("message");
    // Both faults are present here, which fixes the order of the checks: the missing category is
    // reported before the reversed range.
    QTest::newRow("no box, reversed range")
        << QList<int>{} << QStringLiteral("مهر 1390") << QStringLiteral("تیر 1390")
        << int(Stop::NoCategory) << QStringLiteral("هیچ سرفصلی انتخاب نشده است");
    QTest::newRow("reversed range")
        << QList<int>{1} << QStringLiteral("مهر 1390") << QStringLiteral("تیر 1390")
        << int(Stop::ReversedRange) << QStringLiteral("از تاریخ باید قبل از تا تاریخ باشد");
    // The months alone, 1 and 12, would look well ordered. The keys 139101 and 139012 show that
    // the year has to weigh more.
    QTest::newRow("reversed across years")
        << QList<int>{3} << QStringLiteral("فروردین 1391") << QStringLiteral("اسفند 1390")
        << int(Stop::ReversedRange) << QStringLiteral("از تاریخ باید قبل از تا تاریخ باشد");
  }
  void messagesComeBeforeTheScan() {
    QFETCH(QList<int>, boxes);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, stop);
    QFETCH(QString, message);
    // The blank entry row would stop the scan: the messages come first.
    const StatementResult r = BuildStatement(LedgerTable(), Filter(from, to, boxes));
    QCOMPARE(int(r.stop), stop);
    QCOMPARE(r.message, message);
    QVERIFY(r.rows.isEmpty());
    QVERIFY(!r.hasTotal);
    // A refused filter must leave the current view in place, unlike a failure in the middle of the
    // listing, which failures() expects to replace it.
    QVERIFY(!r.replacesView());
  }

  void listing_data() {
    QTest::addColumn<LedgerTable>("book");
    QTest::addColumn<StatementFilter>("filter");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("total");

    const QString f90 = QStringLiteral("فروردین 1390");
    const QString e89 = QStringLiteral("اسفند 1389");
    // r1 adds 1,500 and r3 takes off 2,000, giving -500. r6 is also an income row but lies one
    // month later.
    QTest::newRow("one month") << Mixed() << Filter(f90, f90, {1, 2}) << QStringList{"r1", "r3 nan"}
                               << Total("-500");
    // r2 stands after r1 in the book but belongs to an earlier month, so it is listed first: -400
    // + 1,500 = 1,100.
    QTest::newRow("across the new year")
        << Mixed() << Filter(e89, f90, {1, 3}) << QStringList{"r2", "r1"} << Total("1,100");
    QTest::newRow("income and food") << Mixed() << Filter(QStringLiteral("دی 1389"), f90, {1, 3})
                                     << QStringList{"r4", "r2", "r1"} << Total("1,050");
    QTest::newRow("food only, negative")
        << Mixed() << Filter(e89, e89, {3}) << QStringList{"r2"} << Total("-400");
    QTest::newRow("costs above income")
        << Mixed() << Filter(f90, f90, {2}) << QStringList{"r3 nan"} << Total("-2,000");
    // An empty listing is still a finished statement: it has a total line, and that line reads
    // "0".
    QTest::newRow("nothing in range")
        << Mixed() << Filter(QStringLiteral("تیر 1395"), QStringLiteral("مهر 1395"), {1, 2, 3})
        << QStringList{} << Total("0");
    QTest::newRow("header only") << HeaderOnly() << Filter(f90, f90, {1}) << QStringList{}
                                 << Total("0");
    // The blank is searched for as it is, not trimmed away to an empty word. Only "r3 nan"
    // contains one, so the other rows drop out although all their boxes are ticked.
    QTest::newRow("word of one blank")
        << Mixed() << Filter(e89, QStringLiteral("خرداد 1390"), {1, 2, 3, 10}, " ")
        << QStringList{"r3 nan"} << Total("-2,000");
    QTest::newRow("word exact") << Mixed() << Filter(e89, f90, {1, 2, 3}, "nan")
                                << QStringList{"r3 nan"} << Total("-2,000");
    // The rent box brings r6 in, but the income word in its heading decides the sign, so the total
    // is 30 and not -30.
    QTest::newRow("rent box lists an income heading once, as income")
        << Mixed() << Filter(QStringLiteral("اردیبهشت 1390"), QStringLiteral("اردیبهشت 1390"), {2})
        << QStringList{"r6"} << Total("30");
    QTest::newRow("both boxes of one heading: listed once")
        << Mixed()
        << Filter(QStringLiteral("اردیبهشت 1390"), QStringLiteral("اردیبهشت 1390"), {1, 2})
        << QStringList{"r6"} << Total("30");
    QTest::newRow("other costs with the Arabic Yeh")
        << Mixed() << Filter(e89, e89, {10}) << QStringList{"r5"} << Total("-7");
    // All four boxes are ticked, so only the dates hold rows back: r4 is too early, r1, r3 and r6
    // are too late, and -400 - 7 = -407.
    QTest::newRow("range clamps the months")
        << Mixed() << Filter(e89, e89, {1, 2, 3, 10}) << QStringList{"r2", "r5"} << Total("-407");

    // Entries of a month in ledger order, after all earlier months.
    const LedgerTable order = Book({{"1", "a", hFood, QStringLiteral("مهر 1390")},
                                    {"2", "b", hFood, QStringLiteral("تیر 1390")},
                                    {"3", "c", hFood, QStringLiteral("مهر 1390")},
                                    {"4", "d", hFood, QStringLiteral("تير 1390")},  // Arabic Yeh
                                    {"5", "e", hFood, QStringLiteral("مهر 1389")}});
    // Month 4 of 1390 gives b and d, month 7 gives a and c, each pair in book order. d sits beside
    // b because month names are read alike with either Yeh, in contrast to the word test below.
    QTest::newRow("ledger order within a month")
        << order << Filter(QStringLiteral("فروردین 1389"), QStringLiteral("اسفند 1390"), {3})
        << QStringList{"e", "b", "d", "a", "c"} << Total("-15");

    // The word test is exact: Arabic Yeh and Kaf are other letters.
    const LedgerTable words = Book({{"1", QStringLiteral("علی"), hFood, f90},
                                    {"2", QStringLiteral("علي"), hFood, f90},
                                    {"4", QStringLiteral("كتاب"), hFood, f90},
                                    {"8", QStringLiteral("کتاب"), hFood, f90}});
    // The amounts 1, 2, 4 and 8 give each set of rows a different sum, so the total alone shows
    // which rows were counted.
    QTest::newRow("word Persian Yeh") << words << Filter(f90, f90, {3}, QStringLiteral("علی"))
                                      << QStringList{"علی"} << Total("-1");
    QTest::newRow("word Arabic Kaf") << words << Filter(f90, f90, {3}, QStringLiteral("كتاب"))
                                     << QStringList{"كتاب"} << Total("-4");

    const LedgerTable amounts = Book({{"1,250,000", "big", hIncome, f90},
                                      {"12.5", "point", hFood, f90},
                                      {".", "dot", hFood, f90},
                                      {"+5", "plus", hFood, f90}});
    // A lone "." is listed and counts as 0, and "+5" is 5: 1,250,000 - 12.5 - 0 - 5 = 1,249,982.5.
    QTest::newRow("amount forms") << amounts << Filter(f90, f90, {1, 3})
                                  << QStringList{"big", "point", "dot", "plus"}
                                  << Total("1,249,982.5");
    // Never in exponent form: "جمع -,1e+,300" would read as -1,300.
    const QString e300 = GroupThousands("1" + QString(300, '0'));
    const QString e21 = GroupThousands("1" + QString(21, '0'));
    // A double cannot hold 10^300 exactly. The total must still read as 1 followed by zeros, not
    // as the long digits of the nearest binary value.
    QTest::newRow("huge totals in plain digits")
        << Book({{e300, "huge", hFood, f90}}) << Filter(f90, f90, {3}) << QStringList{"huge"}
        << Total("-" + e300);
    // 2 * 10^21 is beyond a 64-bit integer, so the total cannot be formatted by way of one.
    QTest::newRow("past 10^21") << Book({{e21, "a", hIncome, f90}, {e21, "b", hIncome, f90}})
                                << Filter(f90, f90, {1}) << QStringList{"a", "b"}
                                << Total(GroupThousands("2" + QString(21, '0')));
    // Qt's default number format would write this value as 1e-05.
    QTest::newRow("a small fraction")
        << Book({{"0.00001", "tiny", hIncome, f90}}) << Filter(f90, f90, {1}) << QStringList{"tiny"}
        << Total("0.00001");
  }
  void listing() {
    QFETCH(LedgerTable, book);
    QFETCH(StatementFilter, filter);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    const StatementResult r = BuildStatement(book, filter);
    // Each row of the table must run to its end; the books that stop a statement are in
    // failures_data.
    QCOMPARE(int(r.stop), int(Stop::None));
    QCOMPARE(Listed(r), rows);
    QVERIFY(r.hasTotal);
    QCOMPARE(r.totalLine, total);
  }

  // Result rows are copies of the four cells, unchanged.
  void rowsCopyAllFourCells() {
    const StatementResult r = BuildStatement(
        Mixed(), Filter(QStringLiteral("اسفند 1389"), QStringLiteral("اسفند 1389"), {10}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].amount, QStringLiteral("7"));
    QCOMPARE(r.rows[0].description, QStringLiteral("r5"));
    // The Arabic Yeh survives the copy: the heading is matched in either spelling but not
    // rewritten in the result.
    QCOMPARE(r.rows[0].heading, hOtherArabicYeh);
    QCOMPARE(r.rows[0].date, QStringLiteral("اسفند 1389"));
    QCOMPARE(r.net, -7.0);
  }

  void failures_data() {
    QTest::addColumn<LedgerTable>("book");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("failedText");

    const QString f90 = QStringLiteral("فروردین 1390");
    // The cell that fails is blank, so the expected failed text is empty too.
    QTest::newRow("single blank entry row")
        << LedgerTable() << QChar('.') << int(Stop::ScanFailure) << QStringList{} << QString();
    // Dates are read for the whole book before anything is listed. That is why a, which is valid
    // and in range, does not appear, and why the first bad date, b's, is the one reported.
    QTest::newRow("date without a year, outside the range")
        << Book({{"1", "a", hFood, f90},
                 {"2", "b", hFood, QStringLiteral("مهر")},
                 {"3", "c", hFood, QStringLiteral("آبان")}})
        << QChar('.') << int(Stop::ScanFailure) << QStringList{} << QStringLiteral("مهر");
    // Amounts are read while listing, and a row is added before its amount is converted. So b is
    // shown although it failed, and c is never reached.
    QTest::newRow("empty amount stops the listing after its row")
        << Book({{"1", "a", hFood, f90}, {"", "b", hFood, f90}, {"3", "c", hFood, f90}})
        << QChar('.') << int(Stop::ListingFailure) << QStringList{"a", "b"} << QString();
    QTest::newRow("junk amount") << Book({{"5", "a", hIncome, f90}, {"12a", "b", hFood, f90}})
                                 << QChar('.') << int(Stop::ListingFailure) << QStringList{"a", "b"}
                                 << QStringLiteral("12a");
    // A "." is the point in every locale (it once stopped the listing here).
    QTest::newRow("point where the separator is another")
        << Book({{"12.5", "a", hFood, f90}}) << QChar(0x066B) << int(Stop::None) << QStringList{"a"}
        << QString();
    // Each amount is a number; their total is none, and no digits would tell it.
    const QString big = "1" + QString(308, '0');
    // 10^308 fits in a double, whose limit is about 1.8 * 10^308, but twice that overflows to
    // infinity. This counts as a listing failure, with the text of an amount as the failed text.
    QTest::newRow("total past the largest number")
        << Book({{big, "a", hFood, f90}, {big, "b", hFood, f90}}) << QChar('.')
        << int(Stop::ListingFailure) << QStringList{"a", "b"} << big;
    // Row a is outside the range and b's box is not ticked, so their empty amounts are never
    // converted. Converting amounts ahead of the filter would break this case.
    QTest::newRow("unlisted bad amounts do not matter")
        << Book({{"", "a", hFood, QStringLiteral("مهر 1395")},
                 {"", "b", hRent, f90},
                 {"9", "c", hFood, f90}})
        << QChar('.') << int(Stop::None) << QStringList{"c"} << QString();
  }
  void failures() {
    QFETCH(LedgerTable, book);
    QFETCH(QChar, separator);
    QFETCH(int, stop);
    QFETCH(QStringList, rows);
    QFETCH(QString, failedText);
    // Must come before BuildStatement, which reads the amounts under the current separator. init()
    // puts the point back for the next row.
    SetDecimalSeparator(separator);
    const StatementResult r = BuildStatement(
        book, Filter(QStringLiteral("فروردین 1390"), QStringLiteral("فروردین 1390"), {1, 3}));
    QCOMPARE(int(r.stop), stop);
    QCOMPARE(Listed(r), rows);
    // The checks below describe a stopped statement: no total, the text that failed and its
    // message.
    if (stop == int(Stop::None)) return;
    QVERIFY(!r.hasTotal);
    QVERIFY(r.totalLine.isEmpty());
    QCOMPARE(r.failedText, failedText);
    QCOMPARE(r.message, ConversionError(failedText).message());
    // A listing failure shows the rows gathered so far, while a scan failure has none to show and
    // leaves the view as it was.
    QCOMPARE(r.replacesView(), stop == int(Stop::ListingFailure));
  }

  // An unknown month name reads as month 0: the stepping reaches that key
  // only when the walk starts on it.
  void monthZeroOnlyAtTheStart() {
    const LedgerTable t = Book({{"1", "zero", hFood, QStringLiteral("نامعلوم 1390")},
                                {"2", "mehr", hFood, QStringLiteral("مهر 1390")}});
    // The earliest entry has key 139000, and the walk starts there rather than at the filter's
    // first month, 138901. From month 0 it steps to 139001 and on to 139007, so both rows are
    // listed.
    QCOMPARE(Listed(BuildStatement(
                 t, Filter(QStringLiteral("فروردین 1389"), QStringLiteral("اسفند 1390"), {3}))),
             (QStringList{"zero", "mehr"}));
    const LedgerTable earlier = Book({{"1", "zero", hFood, QStringLiteral("نامعلوم 1390")},
                                      {"3", "dey", hFood, QStringLiteral("دی 1389")},
                                      {"2", "mehr", hFood, QStringLiteral("مهر 1390")}});
    // Now the walk starts at 138910 and goes from 138912 straight to 139001. Key 139000 is never
    // visited, so the row "zero" is left out without stopping the statement.
    QCOMPARE(Listed(BuildStatement(earlier, Filter(QStringLiteral("فروردین 1389"),
                                                   QStringLiteral("اسفند 1390"), {3}))),
             (QStringList{"dey", "mehr"}));
  }

  void matchesPlainRescan_data() {
    QTest::addColumn<QChar>("separator");
    QTest::newRow("point") << QChar('.');
    QTest::newRow("momayyez") << QChar(0x066B);
  }
  void matchesPlainRescan() {
    QFETCH(QChar, separator);
    SetDecimalSeparator(separator);
    // The fixed seed makes a failure repeatable. `where` then names the book and the filter, for
    // instance "12/3", so the case can be found again.
    reference::UntidyBooks gen(20240611);
    int listed = 0, failedScan = 0, failedListing = 0;
    for (int i = 0; i < 1500; ++i) {
      const LedgerTable book = gen.book(24);
      for (int j = 0; j < 4; ++j) {
        const StatementFilter filter = gen.filter();
        const StatementResult want = reference::Statement(book, filter);
        const StatementResult got = BuildStatement(book, filter);
        const QByteArray where = QByteArray::number(i) + "/" + QByteArray::number(j);
        QVERIFY2(got.stop == want.stop, where);
        // Must pass before the loop: QVERIFY2 leaves the function on failure, so the indexing
        // below stays within both lists.
        QVERIFY2(got.rows.size() == want.rows.size(), where);
        for (int k = 0; k < got.rows.size(); ++k) {
          QVERIFY2(got.rows[k].amount == want.rows[k].amount, where);
          QVERIFY2(got.rows[k].description == want.rows[k].description, where);
          QVERIFY2(got.rows[k].heading == want.rows[k].heading, where);
          QVERIFY2(got.rows[k].date == want.rows[k].date, where);
        }
        QVERIFY2(got.hasTotal == want.hasTotal, where);
        QVERIFY2(got.totalLine == want.totalLine, where);
        QVERIFY2(got.failedText == want.failedText, where);
        QVERIFY2(got.message == want.message, where);
        listed += got.rows.size();
        failedScan += got.stop == Stop::ScanFailure;
        failedListing += got.stop == Stop::ListingFailure;
      }
    }
    // The generated books reach every outcome.
    QVERIFY(listed > 1000);
    QVERIFY(failedScan > 100);
    QVERIFY(failedListing > 100);
  }

  // The closing sums against sums made here from the listed entries.
  void closingSumsAgainstTheEntries() {
    const QString f90 = QStringLiteral("فروردین 1390");
    const LedgerTable t = Book({{"1,500", "a", hIncome, f90},
                                {"400", "b", hFood, f90},
                                {"2,000", "c", hFood, f90},
                                {"300", "d", hOtherArabicYeh, f90},
                                {"50", "e", QStringLiteral("هزینه اجاره"), f90}});
    const StatementResult r = BuildStatement(
        t, Filter(QStringLiteral("فروردین 1390"), QStringLiteral("فروردین 1390"), {1, 2, 3, 10}));
    QCOMPARE(int(r.stop), int(Stop::None));
    const auto sums = StatementClosingSums(r);
    QCOMPARE(sums.size(), 3);
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // more macro arguments.
    QCOMPARE(sums[0], (QPair<QString, QString>{"جمع درآمد", "1,500"}));
    // All costs go into one positive sum, whatever their column: 400 + 2,000 + 300 + 50 = 2,750.
    // The net below is 1,500 - 2,750 = -1,250, the same figure as in the total line.
    QCOMPARE(sums[1], (QPair<QString, QString>{"جمع هزینه ها", "2,750"}));
    QCOMPARE(sums[2], (QPair<QString, QString>{"جمع", "-1,250"}));
    QCOMPARE(r.totalLine, QStringLiteral("جمع -1,250"));
    // By the comparison's columns: income, rent, food, other costs.
    QCOMPARE(r.columnSums[0], 1500.0);
    QCOMPARE(r.columnSums[1], 50.0);
    // Column sums are positive for costs as well. The two food rows b and c make 400 + 2,000.
    QCOMPARE(r.columnSums[2], 2400.0);
    QCOMPARE(r.columnSums[9], 300.0);
    // A column that no entry fell into is marked as not listed, which tells it apart from one
    // whose entries add up to 0.
    QVERIFY(!r.columnListed[3]);
    // A statement that stopped has none.
    const StatementResult stopped =
        BuildStatement(Book({{"", "a", hFood, f90}}),
                       Filter(QStringLiteral("فروردین 1390"), QStringLiteral("فروردین 1390"), {3}));
    QVERIFY(StatementClosingSums(stopped).isEmpty());
  }
};

// Runs the cases without creating an application object, so code tested here must not depend on
// one or on its event loop.
QTEST_APPLESS_MAIN(TestStatement)
#include "test_statement.moc"
