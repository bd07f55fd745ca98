#pragma once

#include <QDateTime>
#include <QString>

// Solar Hijri dates as the household book counts them: months and years of
// the official Iranian calendar, whose leap years keep Nowruz on the day the
// spring equinox falls before noon in Tehran (Esfand has 30 days in 1403,
// 1408, 1412, ...; not every fourth year).
struct SolarDate {
  int year = 0;
  int month = 1;  // 1 = Farvardin
  int day = 1;
  bool operator==(const SolarDate &o) const {
    return year == o.year && month == o.month && day == o.day;
  }
};

// year * 100 + month, e.g. 139004 for Tir 1390.
using PeriodKey = int;

// Whether Esfand of the year has 30 days: the break-year rule of the
// official calendar from year -61 to 3177, the 33-year rule outside them.
bool IsSolarLeapYear(int year);
int SolarMonthLength(int year, int month);
int SolarYearLength(int year);
SolarDate AdvanceSolarDate(SolarDate date, qint64 days);

// The Solar Hijri date of a local date and time: whole days on its wall clock
// since 1 January 2004, without sign. The clock is passed in so that tests
// and benchmarks can set the day.
SolarDate SolarToday(const QDateTime &now);
// The same for the machine's current local time.
SolarDate SolarToday();

// The month's name exactly as the month selectors list it (Persian Yeh).
QString MonthName(int month);
// All twelve names, Farvardin first.
const QStringList &MonthNames();

// Reads a date cell ("month name, blank, year") into a PeriodKey. Throws
// ConversionError naming the whole text when the year part is not a decimal
// integer (or one too large for a key). A text without any
// month fragment gives month 0.
PeriodKey PeriodKeyOf(const QString &text);

// The items of every year selector: "1388" through the year after today's,
// and never fewer than "1388" to "1400".
QStringList YearSelectorItems(const SolarDate &today);

// year * 10000 + month * 100 + day, used in backup file names.
int DateKey(const SolarDate &date);
