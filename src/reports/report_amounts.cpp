#include "reports/report_amounts.h"

#include "text/amount_text.h"

namespace {
// Digits and "," only, with one to 15 digits: such a number is a whole
// value below 2^53, which the full readers also give exactly.
bool ReadPlainDigits(const QString &text, double &value) {
  qint64 v = 0;
  int digits = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
      if (++digits > 15) return false;
      v = v * 10 + (u - '0');
    } else if (u != ',') {
      return false;
    }
  }
  if (digits == 0) return false;
  value = double(v);
  return true;
}
}  // namespace

double StrictAmount(const QString &text) {
  double v;
  if (ReadPlainDigits(text, v)) return v;
  QString plain = text;
  plain.remove(QLatin1Char(','));
  return StrictParseDecimal(plain);
}

double LooseAmount(const QString &text) {
  double v;
  if (ReadPlainDigits(text, v)) return v;
  return ParseAmount(text);
}
