#include "calendar/solar_calendar.h"

#include "text/conversion_error.h"

#include <algorithm>
#include <climits>

namespace {
const SolarDate kAnchor{1382, 10, 11};  // 1 January 2004
constexpr qint64 kDaysPerCycle = 4 * 365 + 1;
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

int SolarMonthLength(int year, int month) {
  if (month >= 1 && month <= 6) return 31;
  if (month >= 7 && month <= 11) return 30;
  return ((qint64(year) - 1375) % 4 == 0) ? 30 : 29;
}

SolarDate AdvanceSolarDate(SolarDate date, qint64 days) {
  int y = date.year, m = date.month, d = date.day;
  // The calendar repeats every four years of 1461 days, so whole cycles are
  // skipped at once; the month walk then does the rest. Only a real date of
  // the calendar repeats like that.
  if (days >= kDaysPerCycle && m >= 1 && m <= 12 && d >= 1 && d <= SolarMonthLength(y, m)) {
    // A count that would carry the year past what an int holds stops there.
    const qint64 cycles = std::min<qint64>(days / kDaysPerCycle, (INT_MAX - 8 - qint64(y)) / 4);
    y += int(std::max<qint64>(cycles, 0) * 4);
    days %= kDaysPerCycle;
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
