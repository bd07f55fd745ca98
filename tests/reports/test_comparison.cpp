/*
 * Checks the monthly comparison that BuildComparisonTable makes from a ledger book and the summary
 * rows that ComparisonSummaryRows adds to it. Expected rows are built with Row and set against the
 * result through Texts, so a test compares the very texts shown in the twelve columns. Data-driven
 * cases cover the routing of headings to columns, the order of months, the sums and the ways a
 * build stops early. Two randomized tests compare with a second implementation and with integer
 * sums kept in the test itself. The decimal separator is shared state that some tests change, so
 * init puts it back.
 */
#include "report_references.h"

#include "ledger/categories.h"
#include "reports/comparison.h"
#include "reports/report_sheet.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"

#include <QElapsedTimer>
#include <QMap>

#include <QtTest>
#include <random>

namespace {
using Stop = ComparisonResult::Stop;

// ComparisonColumn sends these three to columns 1, 3 and 2 in this order; the cell numbers in the
// expected rows below depend on that.
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");
const QString hRent = QStringLiteral("هزینه اجاره");

// The rows as the grid shows them, one list of twelve texts per month.
QList<QStringList> Texts(const ComparisonResult &r) {
  QList<QStringList> t;
  for (const ComparisonRow &row : r.rows) t << row.texts();
  return t;
}

// A month row: key, then column:text pairs for the filled category cells,
// then the savings.
QStringList Row(const QString &month, const QList<QPair<int, QString>> &cells,
                const QString &savings) {
  // Twelve empty texts to start with, so a column missing from cells is expected blank, not "0".
  // Column numbers index the list directly and must stay within 0 to 11.
  QStringList t(12);
  t[0] = month;
  for (const auto &c : cells) t[c.first] = c.second;
  t[11] = savings;
  return t;
}
}  // namespace

// addColumn and QFETCH carry values by their meta type, which this declares. The macro belongs at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(LedgerTable)

class TestComparison : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this before each test and again before each data row, so a separator set for one
  // row does not reach the next.
  void init() { SetDecimalSeparator(QLatin1Char('.')); }

  void titles() {
    const QStringList want = {"تاریخ",       "درآمد",   "اجاره",      "غذا",
                              "پوشاک",       "فرزندان", "مسافرت",     "آب،برق،گاز",
                              "تلفن،موبایل", "کادو",    "سایر مخارج", "پس انداز"};
    QCOMPARE(ComparisonTitles(), want);
    // The Arabic comma is hard to tell from an ASCII one in the list above, so its code point is
    // pinned separately.
    QVERIFY(ComparisonTitles()[7].contains(QChar(0x060C)));
    QVERIFY(ComparisonTitles()[8].contains(QChar(0x060C)));
  }

  // Columns 1 to 10 are categories. Column 0 belongs to the month, which leaves 0 free to mean
  // that a heading routes nowhere.
  void routing_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("column");
    QTest::newRow("income") << NewEntryHeading(kIncome) << 1;
    QTest::newRow("rent") << NewEntryHeading(kRentAndHome) << 2;
    QTest::newRow("food") << NewEntryHeading(kFood) << 3;
    QTest::newRow("clothing") << NewEntryHeading(kClothing) << 4;
    QTest::newRow("children") << NewEntryHeading(kChildren) << 5;
    QTest::newRow("travel, new") << NewEntryHeading(kTravel) << 6;
    // A category can stand in the book under two headings, one for new entries and one for changed
    // ones; both have to add up in the same column.
    QTest::newRow("travel, changed") << ChangedHeading(kTravel) << 6;
    QTest::newRow("utilities") << NewEntryHeading(kUtilities) << 7;
    QTest::newRow("telephone") << NewEntryHeading(kTelephone) << 8;
    QTest::newRow("gifts") << NewEntryHeading(kGifts) << 9;
    QTest::newRow("other costs") << NewEntryHeading(kOtherCosts) << 10;
    // Spelled with U+064A where the Persian heading has U+06CC. The letters look alike in
    // mid-word, but a plain text search would take them for different words.
    QTest::newRow("other costs, Arabic Yeh") << QStringLiteral("ساير مخارج") << 10;
    // Words of two categories in one heading: the order of the tests decides, and it is not the
    // column order, as 6 wins over 5 here. In the next case income wins although the first word is
    // that of column 10.
    QTest::newRow("travel before children") << QStringLiteral("مسافرت فرزند") << 6;
    QTest::newRow("income first") << QStringLiteral("سایر درآمد") << 1;
    QTest::newRow("no keyword") << QStringLiteral("چیز دیگر") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("Arabic Kaf is not gifts' keyword") << QStringLiteral("كادو") << 9;
  }
  void routing() {
    QFETCH(QString, heading);
    QFETCH(int, column);
    QCOMPARE(ComparisonColumn(heading), column);
  }

  void table_data() {
    QTest::addColumn<LedgerTable>("book");
    QTest::addColumn<QList<QStringList>>("rows");

    // Row 0 holds the titles, so a table of one row has no entries and yields neither rows nor a
    // failure. A default LedgerTable is another case: it has a blank entry row and stops the scan,
    // see failures_data.
    LedgerTable header;
    header.setRowCount(1);
    QTest::newRow("header only") << header << QList<QStringList>{};
    // The first column is year * 100 + month: the first month of 1390 is 139001 and the third
    // 139003. 139002 lies between them and is left out. A cost lowers the savings, hence "-1" and
    // "-2".
    QTest::newRow("months without entries get no row")
        << Book({{"1", "", hFood, "فروردین 1390"}, {"2", "", hFood, "خرداد 1390"}})
        << QList<QStringList>{Row("139001", {{3, "1"}}, "-1"), Row("139003", {{3, "2"}}, "-2")};
    // The later month is entered first; the rows must still come out by key, with 138912 directly
    // before 139001.
    QTest::newRow("across the new year")
        << Book({{"1", "", hFood, "فروردین 1390"}, {"2", "", hFood, "اسفند 1389"}})
        << QList<QStringList>{Row("138912", {{3, "2"}}, "-2"), Row("139001", {{3, "1"}}, "-1")};
    QTest::newRow("income alone") << Book({{"2,000", "", hIncome, "تیر 1390"}})
                                  << QList<QStringList>{Row("139004", {{1, "2,000"}}, "2,000")};
    QTest::newRow("negative savings")
        << Book({{"1,000", "", hIncome, "تیر 1390"}, {"1,500", "", hFood, "تیر 1390"}})
        << QList<QStringList>{Row("139004", {{1, "1,000"}, {3, "1,500"}}, "-500")};
    // The month keeps its row although its one amount enters no column, and the savings stay "0"
    // rather than "-1,000".
    QTest::newRow("heading without keyword") << Book({{"1,000", "", "چیز دیگر", "تیر 1390"}})
                                             << QList<QStringList>{Row("139004", {}, "0")};
    // The cell is filled with "0", not left blank: an entry did use the column, even though it
    // adds nothing.
    QTest::newRow("empty amount counts as 0") << Book({{"", "", hFood, "تیر 1390"}})
                                              << QList<QStringList>{Row("139004", {{3, "0"}}, "0")};
    // Food is 1,000 + 2,500 + 700 = 4,200. The two spellings of the other costs meet in column 10
    // as 999,999 + 1 = 1,000,000, and the savings are the negative of both, 1,004,200.
    QTest::newRow("sums grouped") << Book({{"1,000", "", hFood, "تیر 1390"},
                                           {"2,500", "", hFood, "تیر 1390"},
                                           {"700", "", hFood, "تیر 1390"},
                                           {"999,999", "", "سایر مخارج", "تیر 1390"},
                                           {"1", "", "ساير مخارج", "تیر 1390"}})
                                  << QList<QStringList>{Row("139004",
                                                            {{3, "4,200"}, {10, "1,000,000"}},
                                                            "-1,004,200")};
    // In binary 0.1 + 0.2 gives 0.30000000000000004; no such tail may show in the cell or in the
    // savings.
    QTest::newRow("sums read back from their text")
        << Book({{"0.1", "", hFood, "تیر 1390"},
                 {"0.2", "", hFood, "تیر 1390"},
                 {"0.1", "", hFood, "تیر 1390"}})
        << QList<QStringList>{Row("139004", {{3, "0.4"}}, "-0.4")};
    {
      // Sums past 10^21 in plain digits: "1e+,300" would read as 1,300.
      const QString e21 = GroupThousands("1" + QString(21, '0'));
      const QString e300 = GroupThousands("1" + QString(300, '0'));
      // 0.00001 tests the small end, where the default number format would give "1e-05". The
      // savings are simply the negative of the largest amount, since a double of 10^300 cannot
      // register the other two.
      QTest::newRow("huge sums in plain digits")
          << Book({{e21, "", hIncome, "تیر 1390"},
                   {e300, "", hFood, "تیر 1390"},
                   {"0.00001", "", hRent, "تیر 1390"}})
          << QList<QStringList>{Row("139004", {{1, e21}, {2, "0.00001"}, {3, e300}}, "-" + e300)};
    }
    QTest::newRow("earliest month before 1380")
        << Book({{"5", "", hIncome, "مهر 1370"}, {"6", "", hIncome, "آبان 1370"}})
        << QList<QStringList>{Row("137007", {{1, "5"}}, "5"), Row("137008", {{1, "6"}}, "6")};
    // Keys are padded with zeros for display but ordered as numbers: year 5 gives 507, shown
    // "000507", ahead of 99904, shown "099904".
    QTest::newRow("years below 1000 keep six digits")
        << Book({{"5", "", hIncome, "تیر 999"}, {"6", "", hIncome, "مهر 5"}})
        << QList<QStringList>{Row("000507", {{1, "6"}}, "6"), Row("099904", {{1, "5"}}, "5")};
  }
  void table() {
    QFETCH(LedgerTable, book);
    QFETCH(QList<QStringList>, rows);
    const ComparisonResult r = BuildComparisonTable(book);
    QCOMPARE(int(r.stop), int(Stop::None));
    QCOMPARE(Texts(r), rows);
  }

  // The two failures leave different remains. A scan failure, from a date that cannot be read,
  // gives no rows at all. An amount failure keeps the month rows with the cells summed so far and
  // leaves the savings blank. failedText is the text that could not be used.
  void failures_data() {
    QTest::addColumn<LedgerTable>("book");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("stop");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("failedText");
    QTest::newRow("blank entry row") << LedgerTable() << QChar('.') << int(Stop::ScanFailure)
                                     << QList<QStringList>{} << QString();
    // The good entry before the bad date does not survive as a row: dates are settled for the
    // whole book before a row is made.
    QTest::newRow("date without a year")
        << Book({{"1", "", hFood, "تیر 1390"}, {"1", "", hFood, "مرداد"}}) << QChar('.')
        << int(Stop::ScanFailure) << QList<QStringList>{} << QStringLiteral("مرداد");
    // A "." is the point in every locale: the book reads whole where the
    // system's separator is another (it once stopped at "12.5").
    QTest::newRow("point where the separator is another")
        << Book({{"1", "", hFood, "تیر 1390"}, {"12.5", "", hIncome, "مرداد 1390"}})
        << QChar(0x066B) << int(Stop::None)
        << QList<QStringList>{Row("139004", {{3, "1"}}, "-1"), Row("139005", {{1, "12.5"}}, "12.5")}
        << QString();
    // A sign without digits is an error, unlike an empty amount, which counts as 0 in table_data.
    QTest::newRow("lone minus") << Book({{"-", "", hFood, "تیر 1390"}}) << QChar('.')
                                << int(Stop::AmountFailure)
                                << QList<QStringList>{Row("139004", {}, "")} << QStringLiteral("-");
    // The heading has no column, so its amount is not converted and cannot stop the table.
    QTest::newRow("unrouted bad amount is not read")
        << Book({{"-", "", "چیز", "تیر 1390"}}) << QChar('.') << int(Stop::None)
        << QList<QStringList>{Row("139004", {}, "0")} << QString();
    // Well-formed digits, but past the largest double, about 1.8 * 10^308. The earlier month keeps
    // its "5", yet its savings are blank too, so a stopped table shows no savings even for months
    // already summed.
    QTest::newRow("amount beyond a double")
        << Book({{"5", "", hFood, "تیر 1390"},
                 {QString(400, QLatin1Char('9')), "", hFood, "مرداد 1390"}})
        << QChar('.') << int(Stop::AmountFailure)
        << QList<QStringList>{Row("139004", {{3, "5"}}, ""), Row("139005", {}, "")}
        << QString(400, QLatin1Char('9'));
  }

  void sumsPastTheLargestNumber() {
    // Each amount is a number; their sum is none, and no digits would tell it.
    const QString big = "1" + QString(308, '0');
    // Both amounts go to one column: 10^308 fits a double, 2 * 10^308 does not. The failure is
    // laid to the amount that was being added.
    const ComparisonResult cell =
        BuildComparisonTable(Book({{big, "", hFood, "تیر 1390"}, {big, "", hFood, "تیر 1390"}}));
    QCOMPARE(int(cell.stop), int(Stop::AmountFailure));
    QCOMPARE(cell.failedText, big);
    // Here the two columns hold 10^308 apiece, both valid, and the overflow comes only when the
    // savings are taken.
    const ComparisonResult savings =
        BuildComparisonTable(Book({{big, "", hFood, "تیر 1390"}, {big, "", hRent, "تیر 1390"}}));
    QCOMPARE(int(savings.stop), int(Stop::AmountFailure));
    // "inf" and "nan" both contain an n and written numbers do not, so one letter rules out both.
    for (const ComparisonRow &row : savings.rows) QVERIFY(!row.savings.contains(QLatin1Char('n')));
  }

  void failures() {
    QFETCH(LedgerTable, book);
    QFETCH(QChar, separator);
    QFETCH(int, stop);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, failedText);
    // Has to come before the table is built, as the amounts are read under the separator then in
    // force; init has just set it to a point.
    SetDecimalSeparator(separator);
    const ComparisonResult r = BuildComparisonTable(book);
    QCOMPARE(int(r.stop), stop);
    QCOMPARE(Texts(r), rows);
    QCOMPARE(r.failedText, failedText);
    // The message is compared only for a stopped build and must be the one ConversionError gives
    // for the same text.
    if (stop != int(Stop::None)) QCOMPARE(r.message, ConversionError(failedText).message());
  }

  // A year typed far ahead must not make the table walk every month up to it.
  void farYearDoesNotWalkEveryMonth() {
    const LedgerTable t = Book({{"1", "", hFood, "اسفند 1389"},
                                {"2", "", hFood, "فروردین 999999"},
                                {"3", "", hFood, "دی -5"}});
    QElapsedTimer timer;
    timer.start();
    const ComparisonResult r = BuildComparisonTable(t);
    QCOMPARE(int(r.stop), int(Stop::None));
    // Year -5, month 10 gives -500 + 10 = -490, so a negative year sorts first by the same key.
    // Three entries centuries apart give three rows and nothing between them.
    QCOMPARE(Texts(r),
             (QList<QStringList>{Row("-490", {{3, "3"}}, "-3"), Row("138912", {{3, "1"}}, "-1"),
                                 Row("99999901", {{3, "2"}}, "-2")}));
  }

  void matchesPlainRescan_data() {
    QTest::addColumn<QChar>("separator");
    QTest::newRow("point") << QChar('.');
    QTest::newRow("momayyez") << QChar(0x066B);
  }
  // Runs the same random book through reference::Comparison and BuildComparisonTable and requires
  // the same stop, texts, keys, failed text and message. The round number is the failure message,
  // which tells the book that differed.
  void matchesPlainRescan() {
    QFETCH(QChar, separator);
    SetDecimalSeparator(separator);
    reference::UntidyBooks gen(977);
    int rows = 0, failedScan = 0, failedAmount = 0;
    for (int i = 0; i < 2500; ++i) {
      const LedgerTable book = gen.book(24);
      const ComparisonResult want = reference::Comparison(book);
      const ComparisonResult got = BuildComparisonTable(book);
      const QByteArray where = QByteArray::number(i);
      QVERIFY2(got.stop == want.stop, where);
      QVERIFY2(Texts(got) == Texts(want), where);
      // Indexing want.rows by the size of got.rows relies on the comparison of texts just above,
      // which has already shown the two to be equally long.
      for (int k = 0; k < got.rows.size(); ++k)
        QVERIFY2(got.rows[k].key == want.rows[k].key, where);
      QVERIFY2(got.failedText == want.failedText, where);
      QVERIFY2(got.message == want.message, where);
      rows += got.rows.size();
      failedScan += got.stop == Stop::ScanFailure;
      failedAmount += got.stop == Stop::AmountFailure;
    }
    // Two implementations also agree on books that test nothing. These floors make sure that the
    // generator still delivers plenty of rows and both kinds of failure.
    QVERIFY(rows > 1000);
    QVERIFY(failedScan > 100);
    QVERIFY(failedAmount > 100);
  }

  // The rows after the months against sums made here from the entries
  // themselves, not from the table's cells: random whole amounts over 30
  // months of three years.
  void summaryRowsAgainstTheEntries() {
    // The standard fixes the output of mt19937, and the draws below use % instead of a library
    // distribution, so the same books come out on every platform.
    std::mt19937 random(17);
    // The program's own headings, and one that routes nowhere.
    QStringList headings{QStringLiteral("یادداشت")};
    for (int c = 1; c <= 10; ++c) headings << NewEntryHeading(c) << ChangedHeading(c);
    for (int round = 0; round < 40; ++round) {
      QList<LedgerEntry> entries;
      const int first = int(random() % 12);
      const int months = 1 + int(random() % 30);
      std::array<qint64, 11> total{};  // columns 1 .. 10, then savings
      QMap<int, std::array<qint64, 11>> years;
      std::array<bool, 10> used{};
      for (int m = first; m < first + months; ++m) {
        // m counts months from the first of 1400: 11 gives 140012 and 12 gives 140101.
        const PeriodKey key = (1400 + m / 12) * 100 + m % 12 + 1;
        // The first and last months always hold an entry: they make the range.
        const int count =
            (m == first || m == first + months - 1) ? 1 + int(random() % 3) : int(random() % 3);
        for (int e = 0; e < count; ++e) {
          const QString heading = headings[qsizetype(random() % headings.size())];
          // At most 90 amounts of up to 5,000,000 stay within 450,000,000, which a double holds
          // exactly. The integer sums kept here can therefore be compared with the table digit for
          // digit.
          const qint64 amount = 1 + qint64(random() % 5000000);
          entries << LedgerEntry{GroupThousands(QString::number(amount)), "", heading,
                                 PeriodText(key)};
          const int column = ComparisonColumn(heading);
          // The entry is already in the book, so it still stretches the range of months that the
          // average divides by, though it adds to no sum.
          if (column == 0) continue;
          const qint64 signedAmount = column == 1 ? amount : -amount;
          total[size_t(column - 1)] += amount;
          total[10] += signedAmount;
          // The first routed entry of a year creates its sums, all zero. A year whose entries
          // route nowhere is thus absent from the map and is expected to get no subtotal.
          years[int(key / 100)][size_t(column - 1)] += amount;
          years[int(key / 100)][10] += signedAmount;
          used[size_t(column - 1)] = true;
        }
      }
      const ComparisonResult r = BuildComparisonTable(Book(entries));
      QCOMPARE(int(r.stop), int(Stop::None));
      const QList<QStringList> rows = ComparisonSummaryRows(r);
      // Writes one expected row, dividing the sums by the given number: 1 for totals, the count of
      // months for the average. Unused category columns stay blank, while savings, at index 10,
      // are written in any case.
      auto expect = [&](const QString &title, const std::array<qint64, 11> &sums, double by) {
        QStringList t{title};
        for (size_t c = 0; c < 11; ++c) {
          if (c < 10 && !used[c]) {
            t << QString();
            continue;
          }
          const double v = std::round(double(sums[c]) / by);
          QString digits = QString::number(std::fabs(v), 'f', 0);
          // Commas go in from the right, so the positions still to come do not shift: "1234567"
          // becomes "1234,567" and then "1,234,567".
          for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, ',');
          // The sign is taken after rounding, so -0.4 becomes "0" and not "-0".
          t << (v < 0 ? "-" + digits : digits);
        }
        return t;
      };
      QList<QStringList> want;
      if (years.size() > 1)
        for (auto it = years.cbegin(); it != years.cend(); ++it) {
          QStringList y =
              expect(QStringLiteral("جمع سال ") + QString::number(it.key()), it.value(), 1);
          // A column used in the range but not in that year stays empty.
          for (size_t c = 0; c < 10; ++c)
            if (it.value()[c] == 0) y[qsizetype(c + 1)] = QString();
          want << y;
        }
      want << expect(QStringLiteral("جمع کل"), total, 1);
      want << expect(QStringLiteral("میانگین ماهانه"), total, months);
      QStringList share{QStringLiteral("درصد از درآمد"), QString()};
      // Income has no share of itself, so its cell is blank and the loop starts at 1. Without
      // income there is nothing to divide by, and the whole row is blank, savings included.
      for (size_t c = 1; c < 11; ++c)
        share << ((c < 10 && !used[c]) || total[0] == 0
                      ? QString()
                      : QString::number(double(total[c]) / double(total[0]) * 100, 'f', 1) + "%");
      // Savings of -1,000 against an income of 3,000,000 are -0.03 percent, which prints as
      // "-0.0%"; the row is expected without the minus.
      for (QString &s : share)
        if (s == QLatin1String("-0.0%")) s = QStringLiteral("0.0%");
      want << share;
      QCOMPARE(rows, want);
    }
  }

  // A single year gives no subtotal; a stopped table, no summary at all.
  void summaryRowsOfOneYearAndOfAStoppedTable() {
    const ComparisonResult one = BuildComparisonTable(
        Book({{"1,000", "", hIncome, "تیر 1390"}, {"250", "", hFood, "مهر 1390"}}));
    const QList<QStringList> rows = ComparisonSummaryRows(one);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], Row("جمع کل", {{1, "1,000"}, {3, "250"}}, "750"));
    // تیر to مهر: four months, those without entries too.
    QCOMPARE(rows[1], Row("میانگین ماهانه", {{1, "250"}, {3, "63"}}, "188"));
    QCOMPARE(rows[2], Row("درصد از درآمد", {{3, "25.0%"}}, "75.0%"));
    // The second date has no year, so the build stops in the scan.
    const ComparisonResult stopped =
        BuildComparisonTable(Book({{"1", "", hFood, "تیر 1390"}, {"1", "", hFood, "مرداد"}}));
    QVERIFY(ComparisonSummaryRows(stopped).isEmpty());
  }
};

// No application object is created, so nothing in this class may depend on an event loop or on
// widgets. The include below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestComparison)
#include "test_comparison.moc"
