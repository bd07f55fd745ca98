/*
 * Turns the text of single cells into month keys, signed amounts and category numbers. Dates,
 * amounts and words pass through NormalizeImportText first, so the later comparisons see one form
 * of each letter and digit. Date parsing ends in one of two helpers, one for Solar years and one
 * for Gregorian days, and both produce the same year-and-month key. Failures come back as a zero
 * value with a Persian message that quotes the cell as it was written, so callers test the error
 * text and no exception is thrown. Nothing is kept between calls except the compiled patterns.
 */
#include "import/import_values.h"

#include "ledger/categories.h"
#include "text/amount_text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

// Works one character at a time and puts exactly one out for each one in, so the reserved size is
// enough before the final trim. The non-joiner becomes a blank instead of vanishing, which lets a
// month name and the word after it split into two tokens.
QString NormalizeImportText(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case 0x064A:  // Arabic Yeh
      case 0x0649:  // Alef Maksura
        out += QChar(0x06CC);
        break;
      case 0x0643:  // Arabic Kaf
        out += QChar(0x06A9);
        break;
      case 0x200C:  // zero-width non-joiner
      case 0x00A0:  // no-break space
        out += QLatin1Char(' ');
        break;
      default:
        out += LatinDigit(c);
    }
  }
  return out.trimmed();
}

// The day is passed on as noon, well away from both midnights. Invalid dates give no value, just
// as days before 2004 do.
std::optional<SolarDate> SolarDateOfGregorian(const QDate &date) {
  if (!date.isValid() || date < QDate(2004, 1, 1)) return std::nullopt;
  return SolarToday(QDateTime(date, QTime(12, 0)));
}

// Splits the key by its layout, year times 100 plus month: 140510 gives month 10 and year 1405.
QString DateCellText(PeriodKey key) {
  return MonthName(key % 100) + QLatin1Char(' ') + QString::number(key / 100);
}

namespace {

QString UnreadableDate(const QString &text) {
  return QStringLiteral("تاریخ «%1» خوانده نشد").arg(text);
}

// The one place where a Solar key is built from parsed numbers: 1405 and 10 give 140510. It takes
// no day, so callers that have one must check it themselves.
ImportDate Solar(int year, int month, const QString &original) {
  if (year < 1300 || year > 1499 || month < 1 || month > 12) return {0, UnreadableDate(original)};
  return {year * 100 + month, {}};
}

// QDate's own validity test refuses a month 13 or a 30 February, so callers may pass unchecked
// numbers.
ImportDate Gregorian(int year, int month, int day, const QString &original) {
  const QDate date(year, month, day);
  if (!date.isValid()) return {0, UnreadableDate(original)};
  const std::optional<SolarDate> solar = SolarDateOfGregorian(date);
  if (!solar)
    return {0,
            QStringLiteral("تاریخ میلادی «%1» پیش از سال 2004 است و تبدیل نمی شود").arg(original)};
  return {solar->year * 100 + solar->month, {}};
}

// Returns 1 to 12, or 0 for a word that is no month. The whole word must match, so endings have to
// be cut off before the call.
int MonthOfWord(const QString &word) {
  const QStringList &names = MonthNames();
  for (int m = 0; m < 12; ++m)
    if (word == names[m]) return m + 1;
  return 0;
}

}  // namespace

ImportDate ParseImportDate(const QString &original, bool dayFirst) {
  const QString text = NormalizeImportText(original);
  if (text.isEmpty()) return {0, QStringLiteral("تاریخ ندارد")};

  // A month written out: "دی 1405", "3 دی 1405", "دی‌ماه ۱۴۰۵".
  static const QRegularExpression words(QStringLiteral("[\\s,،/\\-.]+"));
  const QStringList tokens = text.split(words, Qt::SkipEmptyParts);
  // Zero means "not found yet" for both the month and the year.
  int named = 0, year = 0;
  bool otherWord = false;
  for (QString t : tokens) {
    // Cuts the word for "month" when it is written joined to the name. The length test leaves that
    // word alone when it stands by itself, and the empty branch below then skips it.
    if (t.endsWith(QStringLiteral("ماه")) && t.size() > 3) t.chop(3);
    t = t.trimmed();
    if (const int m = MonthOfWord(t)) {
      named = m;
    } else if (t == QStringLiteral("ماه")) {
    } else {
      bool ok = false;
      const int n = t.toInt(&ok);
      // Just a four-digit number counts as the year. In "3 دی 1405" the 3 is a number too, but it
      // is the day and is passed over without error.
      if (ok && t.size() == 4)
        year = n;
      else if (!ok)
        otherWord = true;
    }
  }
  // Once a month is named, the text is settled here and never reaches the numeric patterns. A
  // missing year or a foreign word refuses the cell.
  if (named) {
    if (!year || otherWord) return {0, UnreadableDate(original)};
    return Solar(year, named, original);
  }

  // Numbers only.
  static const QRegularExpression parts(
      QStringLiteral("^(\\d+)(?:[/\\-.](\\d+))?(?:[/\\-.'](\\d+))?$"));
  // Blanks inside a date are dropped, so "1405 / 10 / 03" still matches. The time of day is
  // searched in the text that still has its blanks, because a blank may be what separates it from
  // the date.
  QString compact = text;
  compact.remove(QLatin1Char(' '));
  // A time after the date ("2026-12-24T10:00", "1405/10/03 12:30").
  static const QRegularExpression timeOfDay(QStringLiteral("[T\\s]\\d{1,2}:"));
  if (const qsizetype cut = text.indexOf(timeOfDay); cut > 0)
    compact = text.left(cut).remove(QLatin1Char(' '));
  const QRegularExpressionMatch m = parts.match(compact);
  if (!m.hasMatch()) {
    // An Excel serial with its time of day: "45500.5".
    bool ok = false;
    const double serial = compact.toDouble(&ok);
    if (ok && serial >= 38000 && serial < 100000)
      return ParseImportDate(QString::number(qint64(serial)), dayFirst);
    return {0, UnreadableDate(original)};
  }
  const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
  if (b.isEmpty()) {
    // "14051003", "20261224", or an Excel day serial.
    if (a.size() == 8) {
      // "14051003" splits into 1405, 10 and 3. A year from 1300 to 1499 marks a Solar date, and
      // other years are taken as Gregorian.
      const int y = a.left(4).toInt(), mo = a.mid(4, 2).toInt(), d = a.mid(6, 2).toInt();
      if (y >= 1300 && y < 1500)
        return d >= 1 && d <= 31 ? Solar(y, mo, original) : ImportDate{0, UnreadableDate(original)};
      return Gregorian(y, mo, d, original);
    }
    if (a.size() == 5) {
      const qint64 serial = a.toLongLong();
      if (serial >= 38000) {
        // Counts days from 30 December 1899: serial 45500 is 27 July 2024. Smaller five-digit
        // numbers are refused below.
        const QDate day = QDate(1899, 12, 30).addDays(serial);
        return Gregorian(day.year(), day.month(), day.day(), original);
      }
    }
    return {0, UnreadableDate(original)};
  }
  // A number too long for an int becomes 0 here, and the checks on month, day or length further
  // down then refuse it.
  const int x = a.toInt(), y = b.toInt();
  if (c.isEmpty()) {
    // "1405/10" or "10/1405": a month and a year.
    if (a.size() == 4) return Solar(x, y, original);
    // With two numbers, the four-digit one is the year on either side. Both orders go to Solar, so
    // "2026/12" fails its year range and is refused.
    if (b.size() == 4) return Solar(y, x, original);
    return {0, UnreadableDate(original)};
  }
  const int z = c.toInt();
  if (a.size() == 4) {
    // Solar never sees the day, so it is checked before the calendar is chosen.
    if (z < 1 || z > 31) return {0, UnreadableDate(original)};
    if (x >= 1300 && x < 1500) return Solar(x, y, original);
    return Gregorian(x, y, z, original);
  }
  if (c.size() == 4 && z >= 1300 && z < 1500) {
    // "03/10/1405": day, month, year.
    if (x < 1 || x > 31) return {0, UnreadableDate(original)};
    // A Solar year at the end fixes the order as day, month, year, and dayFirst is not consulted.
    return Solar(z, y, original);
  }
  int fullYear = z;
  if (c.size() == 2)
    fullYear = z + 2000;  // QIF's "'26"; no book goes back to 1926
  else if (c.size() != 4)
    return {0, UnreadableDate(original)};
  // Month first, as QIF writes it, unless the first number is no month.
  bool monthFirst = !dayFirst;
  // A number above 12 cannot be a month, and that outranks dayFirst: "24.12.2026" is 24 December
  // either way. "03/04/2026" is 4 March by default and 3 April with dayFirst. If both exceed 12,
  // Gregorian refuses the month.
  if (x > 12)
    monthFirst = false;
  else if (y > 12)
    monthFirst = true;
  return monthFirst ? Gregorian(fullYear, x, y, original) : Gregorian(fullYear, y, x, original);
}

ImportAmount ParseImportAmount(const QString &original, AmountUnit fileUnit, AmountUnit bookUnit) {
  QString t = NormalizeImportText(original);
  // The one result with the empty flag set, which lets a caller tell a blank cell from an
  // unreadable one.
  if (t.isEmpty()) return {0, QStringLiteral("مبلغ ندارد"), true};
  const QString unreadable = QStringLiteral("مبلغ «%1» خوانده نشد").arg(original);
  AmountUnit unit = fileUnit;
  // Removes each occurrence of the word and tells whether there was one. A unit written in the
  // cell overrides the file's unit.
  auto dropWord = [&t](const QString &word) {
    if (!t.contains(word)) return false;
    t.remove(word);
    return true;
  };
  if (dropWord(QStringLiteral("تومان"))) unit = AmountUnit::Toman;
  if (dropWord(QStringLiteral("ریال"))) unit = AmountUnit::Rial;
  dropWord(QStringLiteral("IRR"));
  bool negative = false;
  t = t.trimmed();
  if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
    negative = true;
    t = t.mid(1, t.size() - 2).trimmed();
  }
  // One sign is taken off, in front or behind, in any of four dash characters. It flips the flag
  // instead of setting it, so "(-500)" comes out positive. A second dash stays in the text and
  // makes it unreadable below.
  for (const QChar minus : {QChar(u'-'), QChar(u'\u2212'), QChar(u'\u2012'), QChar(u'\u2013')}) {
    if (t.startsWith(minus)) {
      negative = !negative;
      t = t.mid(1).trimmed();
      break;
    }
    if (t.endsWith(minus)) {
      negative = !negative;
      t.chop(1);
      t = t.trimmed();
      break;
    }
  }
  if (t.startsWith(QLatin1Char('+'))) t = t.mid(1);
  QString digits;
  QString fraction;
  bool inFraction = false;
  for (QChar c : t) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
      (inFraction ? fraction : digits) += c;
    } else if (u == ',' || u == 0x066C || u == '\'' || u == ' ') {
      // A separator after the decimal point is refused. "1.250,00" therefore fails as a whole
      // instead of being read as 1.
      if (inFraction) return {0, unreadable};
    } else if (u == '.' || u == 0x066B || u == '/') {
      // "٫" is the Persian decimal point, "/" how many Persian keyboards type it.
      if (inFraction) return {0, unreadable};
      inFraction = true;
    } else {
      return {0, unreadable};
    }
  }
  if (digits.isEmpty()) return {0, unreadable};
  // "1,250.00" passes as 1250, while "1,250.50" is refused, since amounts are whole numbers.
  for (QChar c : fraction)
    if (c != QLatin1Char('0')) return {0, QStringLiteral("مبلغ «%1» اعشار دارد").arg(original)};
  // Fifteen digits times ten still fit a qint64, so the toman conversion below cannot overflow.
  if (digits.size() > 15) return {0, QStringLiteral("مبلغ «%1» بسیار بزرگ است").arg(original)};
  qint64 value = digits.toLongLong();
  if (unit == AmountUnit::Toman && bookUnit == AmountUnit::Rial) value *= 10;
  if (unit == AmountUnit::Rial && bookUnit == AmountUnit::Toman) {
    // 12,340 rial become 1,234 toman. 12,345 would lose 5 rial, so it is refused instead of
    // rounded.
    if (value % 10 != 0)
      return {0, QStringLiteral("مبلغ ریالی «%1» به تومان درست درنمی آید").arg(original)};
    value /= 10;
  }
  if (value == 0) return {0, QStringLiteral("مبلغ صفر است")};
  return {negative ? -value : value, {}};
}

QString CategoryName(int category) {
  return NewEntryHeading(category);
}

// Compares the trimmed text without normalising it, so a heading comes back letter for letter.
QString ProgramHeadingOf(const QString &text) {
  const QString t = text.trimmed();
  for (int c = 1; c <= kCategoryCount; ++c)
    if (t == NewEntryHeading(c) || t == ChangedHeading(c)) return t;
  return {};
}

// The order of the rows matters just for ties, because MatchCategory keeps the earlier of two
// equally long words.
QList<CategoryWord> DefaultCategoryWords() {
  const std::pair<const char16_t *, int> words[] = {
      {u"اجاره", kRentAndHome}, {u"منزل", kRentAndHome},  {u"تعمیر", kRentAndHome},
      {u"غذا", kFood},          {u"خوراک", kFood},        {u"سوپرمارکت", kFood},
      {u"نان", kFood},          {u"میوه", kFood},         {u"رستوران", kFood},
      {u"پوشاک", kClothing},    {u"لباس", kClothing},     {u"کفش", kClothing},
      {u"فرزند", kChildren},    {u"مدرسه", kChildren},    {u"شهریه", kChildren},
      {u"کادو", kGifts},        {u"هدیه", kGifts},        {u"مسافرت", kTravel},
      {u"سفر", kTravel},        {u"خودرو", kTravel},      {u"بنزین", kTravel},
      {u"تفریح", kTravel},      {u"قبض آب", kUtilities},  {u"برق", kUtilities},
      {u"گاز", kUtilities},     {u"تلفن", kTelephone},    {u"موبایل", kTelephone},
      {u"همراه", kTelephone},   {u"اینترنت", kTelephone}, {u"درآمد", kIncome},
      {u"حقوق", kIncome},       {u"واریز", kIncome},      {u"سایر", kOtherCosts},
      {u"Groceries", kFood},    {u"Rent", kRentAndHome},  {u"Salary", kIncome},
      {u"Income", kIncome},     {u"Clothing", kClothing}, {u"Utilities", kUtilities},
      {u"Phone", kTelephone},   {u"Travel", kTravel},     {u"Auto", kTravel},
      {u"Gifts", kGifts},       {u"Children", kChildren},
  };
  QList<CategoryWord> out;
  for (const auto &[w, c] : words) out.append({QString::fromUtf16(w), c});
  return out;
}

int MatchCategory(const QList<CategoryWord> &words, const QString &text) {
  if (text.isEmpty()) return 0;
  const QString t = NormalizeImportText(text);
  for (int c = 1; c <= kCategoryCount; ++c)
    if (t == NewEntryHeading(c) || t == ChangedHeading(c)) return c;
  int best = 0;
  qsizetype bestLength = 0;
  for (const CategoryWord &w : words) {
    const QString word = NormalizeImportText(w.word);
    // Starting from length 0, the strict comparison skips an empty word, which any text would
    // contain. The longest hit wins: "Gifts for children" goes to kChildren, since "Children" is
    // longer than "Gifts".
    if (word.size() > bestLength && t.contains(word, Qt::CaseInsensitive)) {
      best = w.category;
      bestLength = word.size();
    }
  }
  return best;
}
