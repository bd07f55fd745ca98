#include "calendar/solar_calendar.h"

#include "text/conversion_error.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <limits>

namespace {
const SolarDate kAnchor{1382, 10, 11};  // 1 January 2004
// Outside the years the break table covers, the leap years follow the plain
// 33-year rule, which repeats every 33 years of 12053 days.
constexpr qint64 kCycleYears = 33;
constexpr qint64 kDaysPerCycle = 33 * 365 + 8;
// The years at which the pattern of leap years in the 33-year cycles shifts,
// so that Nowruz keeps to the day on which the spring equinox falls before
// noon in Tehran: the official calendar, year for year, from -61 to 3177.
constexpr int kBreaks[] = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                           1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};
constexpr int kFirstTabled = kBreaks[0];
constexpr int kLastTabled = kBreaks[std::size(kBreaks) - 1] - 1;

// Truncating division and remainder, as the break rule is written with.
constexpr qint64 Div(qint64 a, qint64 b) {
  return a / b;
}
constexpr qint64 Mod(qint64 a, qint64 b) {
  return a % b;
}
qint64 FloorMod(qint64 a, qint64 b) {
  const qint64 r = a % b;
  return r < 0 ? r + b : r;
}
// The largest year whose keys still fit in a PeriodKey.
constexpr qint64 kMaxYear = 20000000;

const QString kMonthNames[12] = {
    QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"),
    QStringLiteral("تیر"),     QStringLiteral("مرداد"),    QStringLiteral("شهریور"),
    QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
    QStringLiteral("دی"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
};

struct MonthFragment {
  QString persian;
  QString arabic;  // the same fragment written with the Arabic Yeh, if any
  int month;
};

// Order matters: Farvardin and Ordibehesht also contain "دی".
const MonthFragment kFragments[] = {
    {QStringLiteral("فر"), {}, 1},    {QStringLiteral("شت"), {}, 2},
    {QStringLiteral("خر"), {}, 3},    {QStringLiteral("تیر"), QStringLiteral("تير"), 4},
    {QStringLiteral("مرداد"), {}, 5}, {QStringLiteral("شه"), {}, 6},
    {QStringLiteral("مهر"), {}, 7},   {QStringLiteral("آبان"), {}, 8},
    {QStringLiteral("آذر"), {}, 9},   {QStringLiteral("دی"), QStringLiteral("دي"), 10},
    {QStringLiteral("بهمن"), {}, 11}, {QStringLiteral("اسفند"), {}, 12},
};

bool IsTrimmed(QChar c) {
  return c.unicode() <= 0x20;
}

// A decimal integer: an optional sign and ASCII digits, nothing else. False
// also when it does not fit, or when the key it makes would not.
bool ReadYear(QStringView text, int &year) {
  qsizetype i = 0;
  bool negative = false;
  if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
    negative = text[0] == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return false;
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u < '0' || u > '9') return false;
    value = value * 10 + (u - '0');
    if (value > kMaxYear) return false;
  }
  year = int(negative ? -value : value);
  return true;
}
}  // namespace

bool IsSolarLeapYear(int year) {
  if (year < kFirstTabled || year > kLastTabled) return FloorMod(25 * qint64(year) + 11, 33) < 8;
  // The segment of the break table that holds the year.
  qint64 previous = kBreaks[0], jump = 0;
  for (size_t i = 1; i < std::size(kBreaks); ++i) {
    jump = kBreaks[i] - previous;
    if (year < kBreaks[i]) break;
    previous = kBreaks[i];
  }
  qint64 n = year - previous;
  // The last years of a segment count on into the next one's cycle.
  if (jump - n < 6) n = n - jump + Div(jump + 4, 33) * 33;
  qint64 sinceLeap = Mod(Mod(n + 1, 33) - 1, 4);
  if (sinceLeap == -1) sinceLeap = 4;
  return sinceLeap == 0;
}

int SolarMonthLength(int year, int month) {
  if (month >= 1 && month <= 6) return 31;
  if (month >= 7 && month <= 11) return 30;
  return IsSolarLeapYear(year) ? 30 : 29;
}

int SolarYearLength(int year) {
  return IsSolarLeapYear(year) ? 366 : 365;
}

SolarDate AdvanceSolarDate(SolarDate date, qint64 days) {
  int y = date.year, m = date.month, d = date.day;
  // Whole years are skipped at once, then the month walk does the rest. From
  // any day but Esfand 30th (which the next year may lack) to the same day a
  // year on takes as many days as this year has. Only a real date of the
  // calendar skips like that.
  const bool real =
      m >= 1 && m <= 12 && d >= 1 && d <= SolarMonthLength(y, m) && !(m == 12 && d == 30);
  auto skipCycles = [&](qint64 maxCycles) {
    // Where the 33-year rule holds, whole cycles at once. A count that
    // would carry the year past what an int holds stops there.
    const qint64 cycles = std::max<qint64>(
        0, std::min({days / kDaysPerCycle, (INT_MAX - 40 - qint64(y)) / kCycleYears, maxCycles}));
    y += int(cycles * kCycleYears);
    days -= cycles * kDaysPerCycle;
  };
  if (real && days > 366) {
    if (y < kFirstTabled) skipCycles((kFirstTabled - qint64(y)) / kCycleYears);
    while (days > 366 && y <= kLastTabled) {
      days -= SolarYearLength(y);
      ++y;
    }
    if (y > kLastTabled) skipCycles(std::numeric_limits<qint64>::max());
    while (days > 366 && y < INT_MAX - 2) {
      days -= SolarYearLength(y);
      ++y;
    }
    // The year stops there; what is left goes no further than its end.
    if (days > 366) days %= 366;
  }
  while (days > 0) {
    const int len = SolarMonthLength(y, m);
    if (d + days <= len) {
      d += int(days);
      days = 0;
    } else {
      days -= (len - d + 1);
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  return {y, m, d};
}

SolarDate SolarToday(const QDateTime &now) {
  // Days on the wall clock, as the local date and time show them: a change
  // to or from daylight saving time in between moves no day. The fraction is
  // dropped from the absolute difference, so a clock set before 2004 counts
  // forward from the anchor as well.
  const qint64 whole = QDate(2004, 1, 1).daysTo(now.date());
  const bool fraction = now.time() > QTime(0, 0);
  const qint64 count = whole >= 0 ? whole : -whole - (fraction ? 1 : 0);
  return AdvanceSolarDate(kAnchor, count);
}

SolarDate SolarToday() {
  return SolarToday(QDateTime::currentDateTime());
}

QString MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[month - 1];
}

const QStringList &MonthNames() {
  static const QStringList names(std::begin(kMonthNames), std::end(kMonthNames));
  return names;
}

PeriodKey PeriodKeyOf(const QString &text) {
  int month = 0;
  for (const MonthFragment &f : kFragments) {
    if (text.contains(f.persian) || (!f.arabic.isEmpty() && text.contains(f.arabic))) {
      month = f.month;
      break;
    }
  }
  const int blank = text.indexOf(QLatin1Char(' '));
  QStringView rest = QStringView(text).mid(blank + 1, 100);
  while (!rest.isEmpty() && IsTrimmed(rest.front())) rest = rest.mid(1);
  while (!rest.isEmpty() && IsTrimmed(rest.back())) rest.chop(1);
  int year = 0;
  // A year that would overflow the key is as unreadable as no year at all.
  if (!ReadYear(rest, year)) throw ConversionError(text);
  return month + 100 * year;
}

int DateKey(const SolarDate &date) {
  return date.year * 10000 + date.month * 100 + date.day;
}

QStringList YearSelectorItems(const SolarDate &today) {
  QStringList items;
  const int last = std::max(1400, today.year + 1);
  for (int y = 1388; y <= last; ++y) items << QString::number(y);
  return items;
}
