#include "text/amount_text.h"

#include "text/conversion_error.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
QChar g_decimalSeparator;

bool IsDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

// Digits of part, and a "-" only in its first position.
QString KeepDigitsAndLeadingMinus(QStringView part) {
  QString kept;
  kept.reserve(part.size());
  for (qsizetype i = 0; i < part.size(); ++i) {
    const QChar c = part[i];
    if (IsDigit(c) || (i == 0 && c == QLatin1Char('-'))) kept.append(c);
  }
  return kept;
}

// Reads a text of digits with at most one decimal separator (either side may
// be empty) and an optional leading sign. Anything else throws an error that
// names reported, the text as the user wrote it.
double ReadDecimal(const QString &text, QChar separator, const QString &reported) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  QByteArray plain;
  plain.reserve(text.size() + 2);
  bool seenSeparator = false;
  bool seenDigit = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsDigit(c)) {
      plain.append(char(c.unicode()));
      seenDigit = true;
    } else if (c == separator && !seenSeparator) {
      plain.append('.');
      seenSeparator = true;
    } else {
      throw ConversionError(reported);
    }
  }
  if (!seenDigit && !seenSeparator) throw ConversionError(reported);  // "", "-", "+"
  if (!seenDigit) return 0.0;                                         // "." and "-." read as 0
  // Read in the C locale whatever locale the process runs in (the C
  // library's strtod would follow the one set with setlocale).
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok || !std::isfinite(v)) throw ConversionError(reported);  // beyond a double
  return negative ? -v : v;
}

// A number written as "-1.25e+23" or "1e-05" in plain digits, with the
// same significant digits: a grouped "1e+,300" would read as 1300.
QString Positional(const QString &text) {
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e < 0) return text;
  QString digits = text.left(e);
  const int exponent = text.mid(e + 1).toInt();
  const bool negative = digits.startsWith(QLatin1Char('-'));
  if (negative) digits.remove(0, 1);
  const qsizetype point = digits.indexOf(QLatin1Char('.'));
  const qsizetype whole = point < 0 ? digits.size() : point;
  digits.remove(QLatin1Char('.'));
  // The point goes after this many digits.
  const qsizetype at = whole + exponent;
  QString plain;
  if (at <= 0)
    plain = QStringLiteral("0.") + QString(-at, QLatin1Char('0')) + digits;
  else if (at >= digits.size())
    plain = digits + QString(at - digits.size(), QLatin1Char('0'));
  else
    plain = digits.left(at) + QLatin1Char('.') + digits.mid(at);
  return negative ? QLatin1Char('-') + plain : plain;
}

template <typename Int>
Int ReadDigits(const QString &text) {
  QString kept = KeepDigitsAndLeadingMinus(text);
  if (kept.isEmpty()) return 0;
  bool ok = false;
  const qlonglong v = kept.toLongLong(&ok, 10);
  if (!ok || v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
    throw ConversionError(text);
  return Int(v);
}
}  // namespace

QChar DecimalSeparator() {
  if (g_decimalSeparator.isNull()) {
    const QString point = QLocale::system().decimalPoint();
    g_decimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.front();
  }
  return g_decimalSeparator;
}

void SetDecimalSeparator(QChar separator) {
  g_decimalSeparator = separator;
}

QString GroupThousands(const QString &text) {
  const qsizetype n = text.size();
  if (n < 4) return text;
  QString result(n + (n - 1) / 3, Qt::Uninitialized);
  qsizetype out = result.size();
  int placed = 0;
  for (qsizetype i = n - 1; i >= 0; --i) {
    result[--out] = text[i];
    if (++placed % 3 == 0 && i > 0) result[--out] = QLatin1Char(',');
  }
  return result;
}

qint32 DigitsToInt(const QString &text) {
  return ReadDigits<qint32>(text);
}

qint64 DigitsToInt64(const QString &text) {
  return ReadDigits<qint64>(text);
}

double ParseAmount(const QString &text) {
  QString rest = text;
  rest.remove(QLatin1Char(','));
  if (rest.isEmpty()) return 0;
  const qsizetype point = rest.indexOf(QLatin1Char('.'));
  QString joined;
  if (point < 0) {
    joined = KeepDigitsAndLeadingMinus(rest);
    if (joined.isEmpty()) return 0;
  } else {
    joined = KeepDigitsAndLeadingMinus(QStringView(rest).left(point)) + QLatin1Char('.') +
             KeepDigitsAndLeadingMinus(QStringView(rest).mid(point + 1, 100));
  }
  // A "." in an amount is a decimal point whatever the user's number format
  // says: one amount has one value in every locale.
  return ReadDecimal(joined, QLatin1Char('.'), text);
}

double StrictParseDecimal(const QString &text) {
  return ReadDecimal(text, QLatin1Char('.'), text);
}

QString FilterNumericEntry(const QString &text, double maximum) {
  if (text.isEmpty() || text == QLatin1String("0")) return text;
  QString digits;
  bool plus = false, minus = false;
  for (QChar c : text) {
    if (IsDigit(c))
      digits.append(c);
    else if (c == QLatin1Char('+'))
      plus = true;
    else if (c == QLatin1Char('-'))
      minus = true;
  }
  if (plus || minus) {
    if (digits.isEmpty()) throw ConversionError(text);
    double v = digits.toDouble();
    if (plus && maximum / 1000 > v)
      v *= 1000;
    else if (minus && maximum / 100 > v)
      v *= 100;
    if (std::isfinite(v)) {
      digits = QString::number(v, 'f', 0);
    } else {
      // Too many digits for a double: the value is still those digits, only
      // without the leading zeros.
      qsizetype zeros = 0;
      while (zeros + 1 < digits.size() && digits[zeros] == QLatin1Char('0')) ++zeros;
      digits.remove(0, zeros);
    }
  }
  if (digits.isEmpty()) throw ConversionError(text);
  if (digits.toDouble() > maximum) digits.chop(1);
  return digits;
}

QChar LatinDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 0x06F0 && u <= 0x06F9) return QChar(char16_t('0' + (u - 0x06F0)));
  if (u >= 0x0660 && u <= 0x0669) return QChar(char16_t('0' + (u - 0x0660)));
  return c;
}

QString LatinDigits(const QString &text) {
  QString out = text;
  for (QChar &c : out) c = LatinDigit(c);
  return out;
}

bool IsAmountKey(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 8;
}

QString FormatNumber(double value) {
  if (value == 0) return QStringLiteral("0");
  // Beyond 2^53 a double holds only some whole numbers; the fewest digits
  // that read back as the same double are the ones that were typed.
  constexpr double kExactWhole = 9007199254740992.0;
  if (std::isfinite(value) && value == std::trunc(value))
    return std::fabs(value) < kExactWhole
               ? QString::number(value, 'f', 0)
               : Positional(QString::number(value, 'g', QLocale::FloatingPointShortest));
  return Positional(QString::number(value, 'g', 15));
}

QString GroupedNumberText(const QString &text) {
  QStringView rest(text);
  QString out;
  out.reserve(text.size() + text.size() / 3 + 1);
  if (rest.startsWith(QLatin1Char('-'))) {
    out.append(QLatin1Char('-'));
    rest = rest.mid(1);
  }
  const qsizetype point = rest.indexOf(QLatin1Char('.'));
  const QStringView whole = point < 0 ? rest : rest.left(point);
  // Groups of three from the right of the whole part only.
  for (qsizetype i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.append(QLatin1Char(','));
    out.append(whole[i]);
  }
  if (point >= 0) out.append(rest.mid(point));
  return out;
}

QString ShownAmount(const QString &cell) {
  if (!cell.contains(QLatin1Char('.'))) return cell;
  QString bare = cell;
  bare.remove(QLatin1Char(','));
  // Only a plain number: a sign, digits and one point.
  int points = 0;
  for (qsizetype i = 0; i < bare.size(); ++i) {
    const QChar c = bare[i];
    if (c == QLatin1Char('.'))
      ++points;
    else if (!IsDigit(c) && !(i == 0 && c == QLatin1Char('-')))
      return cell;
  }
  return points == 1 ? GroupedNumberText(bare) : cell;
}

QString GroupedAmount(double value) {
  return GroupedNumberText(FormatNumber(value));
}
