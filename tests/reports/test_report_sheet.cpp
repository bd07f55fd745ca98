/*
 * Checks the text that ends up in printed reports and CSV output, without laying out a page or
 * writing a file. A test builds a small ledger with Book, runs it through BuildStatement or
 * BuildComparisonTable where a report needs that, and compares the resulting ReportSheet or
 * records with literal Persian text. The CSV tests call CsvBytes directly and compare bytes or
 * decoded text. Slots whose names end in _data fill a table, and Qt Test runs the slot of the same
 * name once per row. The tests share only the category names below, so they do not depend on the
 * order they run in.
 */
#include "reports/report_sheet.h"
#include "support/ledger_books.h"
#include "text/amount_text.h"
#include "text/csv_writer.h"

#include <QtTest>

namespace {
// These names go into the entries and are compared again in the sheets' rows, so their exact
// spelling counts, down to the blank before the comma in hRent.
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");
const QString hRent = QStringLiteral("هزینه اجاره ، تعمیرات وبازسازی منزل");
}  // namespace

class TestReportSheet : public QObject {
  Q_OBJECT
 private slots:
  void periodRangeText_data() {
    // Keys are year * 100 + month: 140312 is month 12 of 1403 and 140402 is month 2 of 1404. Equal
    // ends give the month once, without the joining word.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("across the new year") << 140312 << 140402 << "اسفند 1403 تا اردیبهشت 1404";
    QTest::newRow("one month") << 139004 << 139004 << "تیر 1390";
  }
  void periodRangeText() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QCOMPARE(PeriodRangeText(from, to), text);
  }

  // Only the bread entry passes both conditions: salary is in a chosen category but has no "b",
  // and rent fails on the word and on the category. The totals follow from that one row: income 0,
  // costs 400, net 0 - 400 = -400.
  void statementSheetCarriesTheFilterAndTheTotal() {
    const LedgerTable t = Book({{"1,500", "salary", hIncome, "اسفند 1403"},
                                {"400", "bread", hFood, "فروردین 1404"},
                                {"90", "rent", hRent, "فروردین 1404"}});
    StatementFilter f;
    f.fromKey = 140312;
    f.toKey = 140402;
    // Index 0 is income and 2 is food, as the heading line expected below names them.
    f.categories[0] = f.categories[2] = true;
    f.word = QStringLiteral("b");
    const StatementResult r = BuildStatement(t, f);
    const ReportSheet s = StatementSheet(f, r, SolarDate{1404, 2, 15});
    QCOMPARE(s.programName, QStringLiteral("کاژوان ویِژه مخارج خانواده"));
    QCOMPARE(s.reportName, QStringLiteral("گزارش صورتحساب"));
    QCOMPARE(s.headingLines,
             (QStringList{"از اسفند 1403 تا اردیبهشت 1404", "سرفصل ها: درآمدها، هزینه مواد غذایی",
                          "با کلمه در شرح: «b»", "تاریخ چاپ: 15 اردیبهشت 1404"}));
    QCOMPARE(s.titles, StatementTitles());
    QCOMPARE(s.rows, (QList<QStringList>{{"400", "bread", hFood, "فروردین 1404"}}));
    // Income, costs and the net, the sign before the digits (the net once
    // read "جمع -,400" alone).
    QCOMPARE(s.closingLines, (QStringList{"جمع درآمد 0", "جمع هزینه ها 400", "جمع -400"}));
    // Each category's total beneath them.
    QCOMPARE(s.summaryTitles, QStringList{QStringLiteral("غذا")});
    // Income was chosen too but listed nothing, so it gets neither a title nor a value here.
    // Titles and values pair up by position.
    QCOMPARE(s.summaryValues, QStringList{QStringLiteral("400")});
    QVERIFY(!s.landscape);
    // The CSV holds what the grid shows, then each sum in the amount column.
    QCOMPARE(StatementRecords(r), (QList<QStringList>{StatementTitles(),
                                                      s.rows.front(),
                                                      {"0", "جمع درآمد"},
                                                      {"400", "جمع هزینه ها"},
                                                      {"-400", "جمع"}}));
  }

  // The second entry's empty amount stops the statement. Both rows are still listed, the failing
  // one included, but no sum is given: a total over part of the rows would pass for the whole. The
  // records are therefore the title row and two entries, 3 in all.
  void statementStoppedInTheListingHasNoTotal() {
    const LedgerTable t = Book({{"5", "a", hIncome, "تیر 1390"}, {"", "b", hIncome, "تیر 1390"}});
    StatementFilter f;
    f.fromKey = f.toKey = 139004;
    f.categories[0] = true;
    const StatementResult r = BuildStatement(t, f);
    QCOMPARE(int(r.stop), int(StatementResult::Stop::ListingFailure));
    const ReportSheet s = StatementSheet(f, r, SolarDate{1390, 4, 1});
    QCOMPARE(s.rows.size(), 2);
    QVERIFY(s.closingLines.isEmpty());
    QCOMPARE(StatementRecords(r).size(), 3);
  }

  void comparisonSheetIsLandscapeWithMonthNamesAndSavings() {
    const LedgerTable t = Book({{"2,000", "", hIncome, "اسفند 1389"},
                                {"500", "", hFood, "اسفند 1389"},
                                {"1,000", "", hIncome, "فروردین 1390"},
                                {"1,500", "", hFood, "فروردین 1390"}});
    const ComparisonResult r = BuildComparisonTable(t);
    const ReportSheet s = ComparisonSheet(r, SolarDate{1390, 2, 3});
    QVERIFY(s.landscape);
    QCOMPARE(s.reportName, QStringLiteral("جدول مقایسه ای"));
    QCOMPARE(s.headingLines.front(), QStringLiteral("از اسفند 1389 تا فروردین 1390"));
    QCOMPARE(s.titles, ComparisonTitles());
    QCOMPARE(s.rows.size(), 2);
    QCOMPARE(s.rows[0][0], QStringLiteral("اسفند 1389"));
    // The month cell is checked by itself above; from column 1 on, the sheet must carry the
    // table's texts unchanged.
    QCOMPARE(s.rows[0].mid(1), r.rows[0].texts().mid(1));
    // Column 11 holds the savings, after the month and ten categories: 1,000 - 1,500 = -500.
    QCOMPARE(s.rows[1][11], QStringLiteral("-500"));
    // 1,500 and -500: the months' savings added.
    QCOMPARE(s.closingLines, QStringList{"جمع پس انداز 1,000"});
    // The month rows, then two years' subtotals, the total, the average and
    // the shares, on paper as in the CSV.
    QCOMPARE(s.totalRows.size(), 5);
    // 3 is the title row and two months; 5 is the subtotals of 1389 and 1390, the total, the
    // average and the shares.
    QCOMPARE(ComparisonRecords(r).size(), 3 + 5);
    QCOMPARE(ComparisonRecords(r).mid(3), s.totalRows);
    QCOMPARE(ComparisonRecords(r)[1], r.rows[0].texts());
  }

  // Each month's savings is a number, their sum is none: no line that would
  // read "inf", and huge sums in plain digits.
  void comparisonSheetSavingsNeverLie() {
    // 10^308 still fits a double, whose largest value is about 1.8 * 10^308, but twice that
    // overflows to infinity. So the table itself builds without a stop and only the closing line
    // is dropped.
    const QString big = "1" + QString(308, '0');
    const LedgerTable past =
        Book({{big, "", hIncome, "اسفند 1389"}, {big, "", hIncome, "فروردین 1390"}});
    const ComparisonResult r = BuildComparisonTable(past);
    QCOMPARE(int(r.stop), int(ComparisonResult::Stop::None));
    QVERIFY(ComparisonSheet(r, SolarDate{1390, 2, 3}).closingLines.isEmpty());

    // One month of 10^300 keeps the sum finite, so the line must appear, with all 301 digits
    // grouped and no exponent.
    const QString e300 = "1" + QString(300, '0');
    const LedgerTable huge = Book({{e300, "", hIncome, "اسفند 1389"}});
    QCOMPARE(ComparisonSheet(BuildComparisonTable(huge), SolarDate{1390, 2, 3}).closingLines,
             QStringList{QStringLiteral("جمع پس انداز ") + GroupThousands(e300)});
  }

  void ledgerSheetFollowsTheScopeSwitch_data() {
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("scope");
    QTest::newRow("this month") << false << 2 << "تیر 1390";
    QTest::newRow("all") << true << 3 << "همه ماه ها";
  }
  void ledgerSheetFollowsTheScopeSwitch() {
    QFETCH(bool, all);
    QFETCH(int, rows);
    QFETCH(QString, scope);
    // The entry of the other month stands in the middle, so the last row is the same under both
    // scopes and only the count tells them apart.
    LedgerTable t = Book({{"1,000", "a", hRent, "تیر 1390"},
                          {"500", "b", hRent, "مرداد 1390"},
                          {"7", "c", hIncome, "تیر 1390"}});
    t.setCurrent(0, 3);
    // The totals are taken from these labels, not added up from the rows: with all months shown
    // the rent rows come to 1,500, yet 1,000 is expected. Labels left unset stay empty strings and
    // show as blanks, not zeros.
    std::array<QString, 10> labels;
    labels[0] = QStringLiteral("1,000");  // Label1, rent
    labels[1] = QStringLiteral("7");      // Label2, income
    const ReportSheet s = LedgerSheet(t, all, labels, SolarDate{1390, 5, 1});
    QCOMPARE(s.rows.size(), rows);
    QCOMPARE(s.rows.back(), (QStringList{"7", "c", hIncome, "تیر 1390"}));
    QCOMPARE(s.headingLines.front(), scope);
    // The totals in the comparison's order: income first, then rent.
    QCOMPARE(s.summaryTitles, ComparisonTitles().mid(1, 10));
    QCOMPARE(s.summaryValues.mid(0, 3), (QStringList{"7", "1,000", ""}));
  }

  void csvBytes_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<QByteArray>("bytes");
    // A comma or a quote puts the field in quotes, inner quotes are doubled, and the last record
    // ends in CR LF like the others. Records may differ in length.
    const QByteArray body = QStringLiteral("a,\"b,c\",\"say \"\"hi\"\"\"\r\nجمع\r\n").toUtf8();
    QTest::newRow("for scripts") << int(ByteOrderMark::Without) << body;
    QTest::newRow("for spreadsheets") << int(ByteOrderMark::With) << "\xEF\xBB\xBF" + body;
  }
  void csvBytes() {
    QFETCH(int, mark);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CsvBytes({{"a", "b,c", "say \"hi\""}, {"جمع"}}, ByteOrderMark(mark)), bytes);
  }

  // Fields a spreadsheet would run as formulas get a leading "'"; negative
  // numbers as the reports write them stay numbers; a tab is quoted.
  void csvCells_data() {
    // Expected texts leave out the line end, which csvCells adds. The "neutralised" column is the
    // default mode, "raw" is CsvCells::Raw; quoting applies in both.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("neutralised");
    QTest::addColumn<QString>("raw");
    QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                             << "\"'=HYPERLINK(\"\"x\"\")\""
                             << "\"=HYPERLINK(\"\"x\"\")\"";
    // A leading plus is marked even before a plain number; only a minus may open a number.
    QTest::newRow("plus") << "+1"
                          << "'+1"
                          << "+1";
    QTest::newRow("minus text") << "-x"
                                << "'-x"
                                << "-x";
    // The whole field has to be a number: starting with "-2" is not enough.
    QTest::newRow("minus sum") << "-2+3"
                               << "'-2+3"
                               << "-2+3";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)"
                        << "@SUM(A1)";
    QTest::newRow("tab first") << "\tb"
                               << "\"'\tb\""
                               << "\"\tb\"";
    QTest::newRow("carriage return first") << "\rc"
                                           << "\"'\rc\""
                                           << "\"\rc\"";
    // Only the first character calls for the "'"; a tab further in just causes quoting.
    QTest::newRow("tab inside") << "a\tb"
                                << "\"a\tb\""
                                << "\"a\tb\"";
    // Quoted for its comma alone, with no "'" added, so it still reads as a number.
    QTest::newRow("loss") << "-400,000"
                          << "\"-400,000\""
                          << "\"-400,000\"";
    QTest::newRow("small loss") << "-400"
                                << "-400"
                                << "-400";
    QTest::newRow("loss with a fraction") << "-2,500.5"
                                          << "\"-2,500.5\""
                                          << "\"-2,500.5\"";
    QTest::newRow("negative share") << "-12.5%"
                                    << "-12.5%"
                                    << "-12.5%";
    // The file's grouping of a sign is no number.
    QTest::newRow("sign as a digit") << "-,400"
                                     << "\"'-,400\""
                                     << "\"-,400\"";
    // A comma must be followed by a group of three digits; "00" is two, so this counts as text.
    QTest::newRow("badly grouped") << "-40,00"
                                   << "\"'-40,00\""
                                   << "\"-40,00\"";
    QTest::newRow("lone minus") << "-"
                                << "'-"
                                << "-";
    QTest::newRow("plain") << "نان"
                           << "نان"
                           << "نان";
    // An empty field is written as nothing, not as a pair of quotes.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
  }
  void csvCells() {
    QFETCH(QString, field);
    QFETCH(QString, neutralised);
    QFETCH(QString, raw);
    QCOMPARE(QString::fromUtf8(CsvBytes({{field}}, ByteOrderMark::Without)), neutralised + "\r\n");
    QCOMPARE(QString::fromUtf8(CsvBytes({{field}}, ByteOrderMark::Without, CsvCells::Raw)),
             raw + "\r\n");
  }

  // Every page after the first names the program, the report, its months
  // and the date of printing.
  void sheetsCarryAPageHeading() {
    const LedgerTable t = Book({{"400", "bread", hFood, "فروردین 1404"}});
    StatementFilter f;
    f.fromKey = 140312;
    f.toKey = 140402;
    f.categories.fill(true);
    // The range comes from the filter, not from the entries: the only entry is in the month
    // between the two ends.
    const ReportSheet s = StatementSheet(f, BuildStatement(t, f), SolarDate{1404, 2, 15});
    for (const QString &part :
         {ProgramNameForPages(), s.reportName, QStringLiteral("اسفند 1403 تا اردیبهشت 1404"),
          QStringLiteral("تاریخ چاپ: 15 اردیبهشت 1404")})
      QVERIFY2(s.pageHeading.contains(part), qPrintable(part));
    // The comparison has no filter, so its heading names the ledger's one month.
    const ReportSheet c = ComparisonSheet(BuildComparisonTable(t), SolarDate{1404, 2, 15});
    QVERIFY(c.pageHeading.contains(QStringLiteral("جدول مقایسه ای")));
    QVERIFY(c.pageHeading.contains(QStringLiteral("فروردین 1404")));
  }
};

// Runs on a QCoreApplication, so no display or GUI platform plugin is needed; a test that paints
// or uses fonts could not live here.
QTEST_GUILESS_MAIN(TestReportSheet)
#include "test_report_sheet.moc"
