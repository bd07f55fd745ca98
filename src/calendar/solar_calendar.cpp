#include "calendar/solar_calendar.h"

#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <algorithm>
#include <cstdlib>

namespace {
const SolarDate kAnchor{1382, 10, 11};  // 1 January 2004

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
    {QStringLiteral("فر"), {}, 1},
    {QStringLiteral("شت"), {}, 2},
    {QStringLiteral("خر"), {}, 3},
    {QStringLiteral("تیر"), QStringLiteral("تير"), 4},
    {QStringLiteral("مرداد"), {}, 5},
    {QStringLiteral("شه"), {}, 6},
    {QStringLiteral("مهر"), {}, 7},
    {QStringLiteral("آبان"), {}, 8},
    {QStringLiteral("آذر"), {}, 9},
    {QStringLiteral("دی"), QStringLiteral("دي"), 10},
    {QStringLiteral("بهمن"), {}, 11},
    {QStringLiteral("اسفند"), {}, 12},
};

bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }
}  // namespace

int SolarMonthLength(int year, int month) {
  if (month >= 1 && month <= 6) return 31;
  if (month >= 7 && month <= 11) return 30;
  return ((year - 1375) % 4 == 0) ? 30 : 29;
}

SolarDate AdvanceSolarDate(SolarDate date, qint64 days) {
  int y = date.year, m = date.month, d = date.day;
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
  const QDateTime anchor(QDate(2004, 1, 1), QTime(0, 0), now.timeSpec());
  // Whole days between the two moments, without sign: a clock set before
  // 2004 still counts forward from the anchor.
  const qint64 msecs = std::llabs(anchor.msecsTo(now));
  return AdvanceSolarDate(kAnchor, msecs / (24LL * 3600 * 1000));
}

SolarDate SolarToday() { return SolarToday(QDateTime::currentDateTime()); }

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
  bool ok = false;
  const int year = rest.toInt(&ok, 10);
  // A year that would overflow the key is as unreadable as no year at all.
  if (!ok || year > 20000000 || year < -20000000) throw ConversionError(rest.toString());
  return month + 100 * year;
}

int DateKey(const SolarDate &date) { return date.year * 10000 + date.month * 100 + date.day; }

QStringList YearSelectorItems(const SolarDate &today) {
  QStringList items;
  const int last = std::max(1400, today.year + 1);
  for (int y = 1388; y <= last; ++y) items << QString::number(y);
  return items;
}
