/*
 * Adds and removes the invisible isolate marks that keep left-to-right pieces in order inside
 * right-to-left text.
 */
#include "text/bidi_text.h"

QString LeftToRightIsolate(const QString &text) {
  return QChar(0x2066) + text + QChar(0x2069);
}

namespace {
bool IsNumberChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || u == ',' || u == '.';
}
}  // namespace

QString IsolateSignedNumbers(const QString &text) {
  QString out;
  bool changed = false;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    // isDigit also accepts Persian digits, so the 0x80 test limits this to ASCII ones.
    const bool starts = text[i] == QLatin1Char('-') && i + 1 < n && text[i + 1].isDigit() &&
                        text[i + 1].unicode() < 0x80;
    if (!starts) {
      if (changed) out.append(text[i]);
      ++i;
      continue;
    }
    // Copying starts at the first match; text without one is returned as it came.
    if (!changed) out = text.left(i);
    changed = true;
    // For "-5.," the end runs to 4, then steps back to 2, leaving "-5".
    qsizetype end = i + 1;
    while (end < n && IsNumberChar(text[end])) ++end;
    // A trailing "," or "." belongs to the sentence, not to the number; a
    // "%" right after the digits belongs to the number ("-12.5%").
    while (end > i + 2 && !text[end - 1].isDigit()) --end;
    if (end < n && text[end] == QLatin1Char('%')) ++end;
    out.append(QChar(0x2066));
    out.append(QStringView(text).mid(i, end - i));
    out.append(QChar(0x2069));
    i = end;
  }
  return changed ? out : text;
}

// Removes every such mark, including any the text already had.
QString WithoutIsolates(const QString &text) {
  QString out = text;
  out.remove(QChar(0x2066));
  out.remove(QChar(0x2069));
  return out;
}
