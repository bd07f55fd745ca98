#include "calendar/solar_calendar.h"
#include "text/conversion_error.h"

#include <QTimeZone>
#include <QtTest>

#include <limits>

// Makes SolarDate known to Qt's meta-type system, without which it could not be a column type in
// addColumn and QFETCH. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SolarDate)

namespace {
// One day at a time, the plainest reading of the calendar, to check the
// faster walk against.
SolarDate StepDays(SolarDate date, int days) {
  for (int i = 0; i < days; ++i) {
    // 1390-12-29 plus one gives day 30, above 29, so day and month fall back to 1 and the year
    // becomes 1391. The walk takes its lengths from SolarMonthLength, so an error there would pass
    // into the expected dates too; the literals in solarMonthLength_data are what pin the lengths
    // down.
    if (++date.day > SolarMonthLength(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
  }
  return date;
}

QString Text(const SolarDate &d) {
  return QStringLiteral("%1-%2-%3").arg(d.year).arg(d.month).arg(d.day);
}

// The two Yehs look alike in many fonts but are different code points, so a name spelled with one
// does not equal the same name spelled with the other.
const QChar kPersianYeh(0x06CC);
const QChar kArabicYeh(0x064A);
const QChar kArabicKaf(0x0643);

// Month names as the main window's month selector lists them.
const QStringList kSelectorMonths = {
    QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
    QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
    QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
    QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
};
}  // namespace

class TestSolarCalendar : public QObject {
  Q_OBJECT

 private slots:
  void solarToday_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<SolarDate>("expected");
    auto at = [](int y, int m, int d, int h = 0, int min = 0) {
      return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    QTest::newRow("anchor, count 0") << at(2004, 1, 1) << SolarDate{1382, 10, 11};
    QTest::newRow("anchor at 23:59") << at(2004, 1, 1, 23, 59) << SolarDate{1382, 10, 11};
    QTest::newRow("next day") << at(2004, 1, 2) << SolarDate{1382, 10, 12};
    QTest::newRow("21 Mar 2011, count 2636") << at(2011, 3, 21) << SolarDate{1390, 1, 1};
    QTest::newRow("20 Mar 2012, count 3001") << at(2012, 3, 20) << SolarDate{1391, 1, 1};
    QTest::newRow("20 Mar 2025, count 7749") << at(2025, 3, 20, 12) << SolarDate{1403, 12, 30};
    QTest::newRow("21 Mar 2025") << at(2025, 3, 21) << SolarDate{1404, 1, 1};
    // Nowruz 1408 falls on 20 March 2029: 1407 is no leap year.
    QTest::newRow("19 Mar 2029") << at(2029, 3, 19) << SolarDate{1407, 12, 29};
    QTest::newRow("20 Mar 2029, count 9210") << at(2029, 3, 20) << SolarDate{1408, 1, 1};
    QTest::newRow("20 Mar 2030") << at(2030, 3, 20) << SolarDate{1408, 12, 30};
    QTest::newRow("21 Mar 2030") << at(2030, 3, 21) << SolarDate{1409, 1, 1};
    // Before the anchor the count has no sign and its fraction is dropped.
    QTest::newRow("noon before anchor, count 0") << at(2003, 12, 31, 12) << SolarDate{1382, 10, 11};
    QTest::newRow("midnight a day before, count 1") << at(2003, 12, 31) << SolarDate{1382, 10, 12};
    QTest::newRow("23:59 two days before, count 1")
        << at(2003, 12, 30, 23, 59) << SolarDate{1382, 10, 12};
    QTest::newRow("ten days before") << at(2003, 12, 22) << SolarDate{1382, 10, 21};
    QTest::newRow("a year before, count 365") << at(2003, 1, 1) << StepDays({1382, 10, 11}, 365);
    QTest::newRow("far future") << at(2150, 6, 15, 8) << StepDays({1382, 10, 11}, 53491);
  }
  void solarToday() {
    QFETCH(QDateTime, now);
    QFETCH(SolarDate, expected);
    QCOMPARE(Text(SolarToday(now)), Text(expected));
  }

  // Daylight saving time in between moves no day: the count is taken on the
  // wall clock of the given zone.
  void solarTodayAcrossDaylightSaving() {
    const QTimeZone tehran("Asia/Tehran");
    if (!tehran.isValid()) QSKIP("no time zone data for Asia/Tehran");
    // Tehran's clock is an hour ahead of its winter time here. Counting the hours elapsed since a
    // winter midnight would land at 23:30 on the day before and give 1387-3-11; the date on the
    // wall clock gives the 12th.
    const QDateTime summerNight(QDate(2008, 6, 1), QTime(0, 30), tehran);
    QVERIFY(tehran.isDaylightTime(summerNight));
    QCOMPARE(Text(SolarToday(summerNight)), Text(SolarDate{1387, 3, 12}));
    // This is the same instant as summerNight, but in UTC it is still 31 May. The earlier result
    // shows that SolarToday must keep the zone its argument carries and not convert it.
    const QDateTime utcEvening(QDate(2008, 5, 31), QTime(20, 0), Qt::UTC);  // 00:30 in Tehran
    QCOMPARE(Text(SolarToday(utcEvening)), Text(SolarDate{1387, 3, 11}));
  }

  void solarMonthLength_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("expected");
    QTest::newRow("Farvardin") << 1390 << 1 << 31;
    QTest::newRow("Shahrivar") << 1390 << 6 << 31;
    QTest::newRow("Mehr") << 1390 << 7 << 30;
    QTest::newRow("Bahman") << 1390 << 11 << 30;
    for (int y : {1375, 1379, 1383, 1387, 1391, 1395, 1399, 1403, 1408, 1412, 1416, 1420})
      QTest::addRow("Esfand %d, long", y) << y << 12 << 30;
    for (int y : {1376, 1384, 1390, 1392, 1400, 1404, 1407, 1411, 1415, 1419})
      QTest::addRow("Esfand %d, short", y) << y << 12 << 29;
    // Nowruz 1371 and 1372 both fell on 21 March, of 1992 and 1993.
    QTest::newRow("Esfand 1370") << 1370 << 12 << 30;
    QTest::newRow("Esfand 1371") << 1371 << 12 << 29;
    QTest::newRow("Esfand 1373") << 1373 << 12 << 29;
  }
  void solarMonthLength() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, expected);
    QCOMPARE(SolarMonthLength(year, month), expected);
  }

  // Nowruz of each year as the official calendar has it (the equinox before
  // or after noon in Tehran decides), and the last day of the year before.
  void nowruz_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("nowruz");
    const int marchDay[] = {
        20, 21, 21, 21, 20, 21, 21, 21, 20, 21, 21, 21, 20,  // 1395 .. 1407
        20, 21, 21, 20, 20, 21, 21, 20, 20, 21, 21, 20, 20,  // 1408 .. 1420
    };
    for (int i = 0; i < int(std::size(marchDay)); ++i) {
      const int year = 1395 + i;
      QTest::addRow("%d", year) << year << QDate(year + 621, 3, marchDay[i]);
    }
  }
  void nowruz() {
    QFETCH(int, year);
    QFETCH(QDate, nowruz);
    QCOMPARE(Text(SolarToday(QDateTime(nowruz, QTime(9, 0)))), Text(SolarDate{year, 1, 1}));
    const SolarDate eve = SolarToday(QDateTime(nowruz.addDays(-1), QTime(23, 0)));
    QCOMPARE(eve.year, year - 1);
    QCOMPARE(eve.month, 12);
    QCOMPARE(eve.day, SolarMonthLength(year - 1, 12));
    // A year is a leap year exactly when the next Nowruz is 366 days on.
    QCOMPARE(IsSolarLeapYear(year - 1), SolarToday(QDateTime(nowruz.addDays(-366), QTime(9, 0))) ==
                                            (SolarDate{year - 1, 1, 1}));
  }

  void leapYears() {
    QList<int> leap;
    for (int y = 1395; y <= 1425; ++y)
      if (IsSolarLeapYear(y)) leap << y;
    const QList<int> official = {1395, 1399, 1403, 1408, 1412, 1416, 1420, 1424};
    QCOMPARE(leap, official);
    // Over 1300 to 1500 the years come in runs of three common years and a
    // leap year, with a fifth common year now and then: never two leap
    // years within three years, never six common years in a row.
    int last = 0;
    for (int y = 1300; y <= 1500; ++y) {
      QCOMPARE(SolarYearLength(y), IsSolarLeapYear(y) ? 366 : 365);
      if (!IsSolarLeapYear(y)) continue;
      if (last) QVERIFY2(y - last == 4 || y - last == 5, qPrintable(QString::number(y)));
      last = y;
    }
    // A five-year gap once every 33 years: 1304 to 1309, ..., 1403 to 1408.
    for (int y : {1309, 1342, 1375, 1408}) {
      QVERIFY(IsSolarLeapYear(y));
      QVERIFY(!IsSolarLeapYear(y - 4));
      QVERIFY(IsSolarLeapYear(y - 5));
    }
  }

  void advanceSolarDate_data() {
    QTest::addColumn<SolarDate>("start");
    QTest::addColumn<int>("days");
    QTest::addColumn<SolarDate>("expected");
    QTest::newRow("no days") << SolarDate{1390, 4, 5} << 0 << SolarDate{1390, 4, 5};
    QTest::newRow("negative is none") << SolarDate{1390, 4, 5} << -3 << SolarDate{1390, 4, 5};
    QTest::newRow("within a month") << SolarDate{1390, 4, 5} << 10 << SolarDate{1390, 4, 15};
    QTest::newRow("to the month's last day")
        << SolarDate{1390, 6, 1} << 30 << SolarDate{1390, 6, 31};
    QTest::newRow("over a 31-day month end")
        << SolarDate{1390, 6, 31} << 1 << SolarDate{1390, 7, 1};
    QTest::newRow("over a 30-day month end")
        << SolarDate{1390, 7, 30} << 1 << SolarDate{1390, 8, 1};
    QTest::newRow("short Esfand into the new year")
        << SolarDate{1390, 12, 29} << 1 << SolarDate{1391, 1, 1};
    QTest::newRow("long Esfand keeps its 30th")
        << SolarDate{1391, 12, 29} << 1 << SolarDate{1391, 12, 30};
    QTest::newRow("long Esfand into the new year")
        << SolarDate{1391, 12, 30} << 1 << SolarDate{1392, 1, 1};
    QTest::newRow("several months at once")
        << SolarDate{1382, 10, 11} << 2636 << SolarDate{1390, 1, 1};
  }
  void advanceSolarDate() {
    QFETCH(SolarDate, start);
    QFETCH(int, days);
    QFETCH(SolarDate, expected);
    QCOMPARE(Text(AdvanceSolarDate(start, days)), Text(expected));
  }

  // Long counts, from every kind of day, agree with a walk of one day at a time.
  void advanceSolarDateMatchesDayWalk_data() {
    QTest::addColumn<SolarDate>("start");
    QTest::addColumn<int>("days");
    const SolarDate starts[] = {{1382, 10, 11}, {1391, 12, 30}, {1390, 12, 29},
                                {1399, 1, 1},   {1400, 6, 31},  {1387, 12, 15}};
    for (const SolarDate &s : starts) {
      // The first three counts lie just below, on and just above one four-year cycle of 1461 days,
      // where a walk that skips whole cycles would slip first. The fourth is three cycles and 17
      // days, 4400 in all.
      for (int days : {1460, 1461, 1462, 3 * 1461 + 17, 20000}) {
        QTest::addRow("%s + %d", qPrintable(Text(s)), days) << s << days;
      }
    }
  }
  void advanceSolarDateMatchesDayWalk() {
    QFETCH(SolarDate, start);
    QFETCH(int, days);
    QCOMPARE(Text(AdvanceSolarDate(start, days)), Text(StepDays(start, days)));
  }

  // A clock far in the future still gives an answer at once, and the year
  // stops at what an int holds instead of wrapping round.
  void advanceSolarDateHugeCount() {
    const SolarDate far = AdvanceSolarDate({1382, 10, 11}, std::numeric_limits<qint64>::max());
    QVERIFY(far.year > 2000000000);
    QVERIFY(far.month >= 1 && far.month <= 12);
    QVERIFY(far.day >= 1 && far.day <= SolarMonthLength(far.year, far.month));
    // Past the years of the break table the 33-year rule repeats every
    // 12053 days.
    const SolarDate next = AdvanceSolarDate({3200, 10, 11}, qint64(12053) * 10000000 + 1);
    QCOMPARE(Text(next), Text(SolarDate{330003200, 10, 12}));
    // Across the whole table, year by year, as the day walk has it.
    QCOMPARE(Text(AdvanceSolarDate({1382, 10, 11}, 800000)),
             Text(StepDays({1382, 10, 11}, 800000)));
  }

  void monthNames() {
    QCOMPARE(MonthNames(), kSelectorMonths);
    for (int m = 1; m <= 12; ++m) {
      QCOMPARE(MonthName(m), kSelectorMonths.at(m - 1));
      QVERIFY(!MonthName(m).contains(kArabicYeh));
      QVERIFY(!MonthName(m).contains(kArabicKaf));
    }
    // Start-up selects today's month by its text: Ordibehesht must match the
    // selector's second item exactly, with the Persian Yeh.
    QCOMPARE(MonthName(2), kSelectorMonths.at(1));
    QVERIFY(MonthName(2).contains(kPersianYeh));
    QVERIFY(MonthName(0).isEmpty());
    QVERIFY(MonthName(13).isEmpty());
  }

  void periodKeyOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Only the Yeh is swapped, so each Arabic row must give the same key as its Persian twin. The
    // QVERIFY below stops the data function if a name had no Yeh to swap, since both rows would
    // then test the same text.
    const QString tirArabic = QStringLiteral("تیر 1390").replace(kPersianYeh, kArabicYeh);
    const QString deyArabic = QStringLiteral("دی 1391").replace(kPersianYeh, kArabicYeh);
    QVERIFY(tirArabic.contains(kArabicYeh) && deyArabic.contains(kArabicYeh));
    QTest::newRow("Tir, Persian Yeh") << QStringLiteral("تیر 1390") << 139004;
    QTest::newRow("Tir, Arabic Yeh") << tirArabic << 139004;
    // A key is the year times 100 plus the month. This name contains the letters of Dey, month 10,
    // so a search that accepted Dey first would answer 138910 instead of 138902.
    QTest::newRow("Ordibehesht holds Dey") << QStringLiteral("اردیبهشت 1389") << 138902;
    QTest::newRow("Dey, Persian Yeh") << QStringLiteral("دی 1391") << 139110;
    QTest::newRow("Dey, Arabic Yeh") << deyArabic << 139110;
    QTest::newRow("two blanks before, one after") << QStringLiteral("مهر  1392 ") << 139207;
    QTest::newRow("trailing control characters") << QStringLiteral("آذر 1395\r\n") << 139509;
    for (int m = 1; m <= 12; ++m)
      QTest::addRow("month %d", m) << MonthName(m) + QStringLiteral(" 1400") << 140000 + m;
    // Old files lost letters in the code-page conversion: no month, but the
    // year still reads.
    QTest::newRow("no month fragment") << QStringLiteral("??? 1390") << 139000;
    QTest::newRow("no blank: the whole text is the year") << QStringLiteral("1390") << 139000;
    // At most 100 characters after the blank are read.
    QTest::newRow("tail past 100 characters is not read")
        << QStringLiteral("تیر 1390") + QString(96, QLatin1Char(' ')) + QLatin1Char('x') << 139004;
  }
  void periodKeyOf() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(PeriodKeyOf(text), expected);
  }

  void periodKeyOfFails_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty date cell") << QString();
    QTest::newRow("no year") << QStringLiteral("تیر");
    QTest::newRow("blank but no year") << QStringLiteral("تیر ");
    QTest::newRow("letters for a year") << QStringLiteral("تیر abc");
    QTest::newRow("year with a letter inside") << QStringLiteral("تیر 13x0");
    QTest::newRow("Persian digits") << QStringLiteral("تیر ۱۳۹۰");
    QTest::newRow("sign alone") << QStringLiteral("تیر -");
    QTest::newRow("year beyond any key") << QStringLiteral("تیر 99999999999");
    // Four digits and 95 blanks put the x at the 100th character after the first blank, so it is
    // read and spoils the year. The passing row in periodKeyOf_data has 96 blanks, which push it
    // to the 101st.
    QTest::newRow("x within the 100 characters")
        << QStringLiteral("تیر 1390") + QString(95, QLatin1Char(' ')) + QLatin1Char('x');
  }
  void periodKeyOfFails() {
    QFETCH(QString, text);
    try {
      const int key = PeriodKeyOf(text);
      QFAIL(qPrintable(QStringLiteral("read as %1").arg(key)));
    } catch (const ConversionError &e) {
      // The exception has to carry the input unchanged and quote it in its message. A call that
      // does not throw ends at QFAIL, which also reports the key it returned.
      QCOMPARE(e.text(), text);
      QVERIFY(e.message().contains(text));
    }
  }

  void dateKey_data() {
    QTest::addColumn<SolarDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << SolarDate{1390, 4, 5} << 13900405;
    QTest::newRow("last day of a long year") << SolarDate{1403, 12, 30} << 14031230;
    QTest::newRow("first day") << SolarDate{1404, 1, 1} << 14040101;
  }
  void dateKey() {
    QFETCH(SolarDate, date);
    QFETCH(int, expected);
    QCOMPARE(DateKey(date), expected);
  }

  void yearSelectorItems_data() {
    QTest::addColumn<int>("todayYear");
    QTest::addColumn<int>("lastItem");
    // The list starts at 1388 whatever the year and ends at the later of 1400 and the year after
    // today's: 1390 ends at 1400, 1403 at 1404, which makes 17 items.
    QTest::newRow("before 1388") << 1380 << 1400;
    QTest::newRow("inside the range") << 1390 << 1400;
    QTest::newRow("1399") << 1399 << 1400;
    QTest::newRow("1400: one past it") << 1400 << 1401;
    QTest::newRow("1403") << 1403 << 1404;
  }
  void yearSelectorItems() {
    QFETCH(int, todayYear);
    QFETCH(int, lastItem);
    const QStringList items = YearSelectorItems(SolarDate{todayYear, 1, 1});
    QCOMPARE(items.size(), lastItem - 1388 + 1);
    for (int i = 0; i < items.size(); ++i) QCOMPARE(items.at(i), QString::number(1388 + i));
  }
};

// A core application without a GUI is enough, as no test opens a window. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSolarCalendar)
#include "test_solar_calendar.moc"
