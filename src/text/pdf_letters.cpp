#include "text/pdf_letters.h"

#include <QString>

namespace {
bool IsPresentationForm(uint u) {
  return (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "<FEB3>" at text[i], four hex digits: the code, or -1.
int Code4(const QByteArray &text, qsizetype i) {
  if (i + 5 >= text.size() || text[i] != '<' || text[i + 5] != '>') return -1;
  int v = 0;
  for (int k = 1; k <= 4; ++k) {
    const int h = HexValue(text[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The hex of what the code stands for as typed: the letters of a
// presentation form, or the code itself.
QByteArray TypedHex(int code, bool *changed) {
  *changed = false;
  if (!IsPresentationForm(uint(code)))
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
  const QString letters = QString(QChar(char16_t(code))).normalized(QString::NormalizationForm_KC);
  if (letters.isEmpty() || letters == QString(QChar(char16_t(code))))
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
  QByteArray hex;
  for (QChar c : letters)
    hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
  *changed = true;
  return hex;
}

// One "[<....> <....> ... ]" list from `open` (its "[") to `close` (its
// "]"), rewritten in place within the same bytes.
int RewriteList(QByteArray &pdf, qsizetype open, qsizetype close) {
  QByteArray out = "[";
  int changed = 0;
  for (qsizetype i = open + 1; i < close;) {
    if (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r') {
      ++i;
      continue;
    }
    const int code = Code4(pdf, i);
    if (code < 0) return 0;  // not the list Qt writes: leave it
    bool c = false;
    out += '<' + TypedHex(code, &c) + '>';
    changed += c;
    i += 6;
  }
  out += ']';
  const qsizetype room = close - open + 1;
  if (out.size() > room) {
    // Too many ligatures for the blanks: each keeps its own four digits.
    out = "[";
    changed = 0;
    for (qsizetype i = open + 1; i < close;) {
      if (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r') {
        ++i;
        continue;
      }
      const int code = Code4(pdf, i);
      bool c = false;
      QByteArray hex = TypedHex(code, &c);
      if (hex.size() != 4) {
        hex = QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        c = false;
      }
      out += '<' + hex + '>';
      changed += c;
      i += 6;
    }
    out += ']';
  }
  if (changed == 0) return 0;
  // The blanks given up go at the end of the list.
  out.insert(out.size() - 1, QByteArray(room - out.size(), ' '));
  pdf.replace(open, room, out);
  return changed;
}
}  // namespace

int RestoreTypedLetters(QByteArray &pdf) {
  static const QByteArray begin = "beginbfrange\n", end = "endbfrange";
  int changed = 0;
  for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at)) {
    at += begin.size();
    const qsizetype stop = pdf.indexOf(end, at);
    if (stop < 0) break;
    // Lines "<from> <to> <code>" and "<from> <to> [<code> ...]".
    for (qsizetype line = at; line < stop;) {
      qsizetype next = pdf.indexOf('\n', line);
      if (next < 0 || next > stop) next = stop;
      const qsizetype open = pdf.indexOf('[', line);
      if (open >= 0 && open < next) {
        const qsizetype close = pdf.indexOf(']', open);
        if (close >= 0 && close < next) changed += RewriteList(pdf, open, close);
      } else if (next - line >= 20 && Code4(pdf, line) >= 0 && Code4(pdf, line + 7) >= 0 &&
                 Code4(pdf, line) == Code4(pdf, line + 7)) {
        // One glyph alone: its code in place when it has four digits.
        const int code = Code4(pdf, line + 14);
        bool c = false;
        const QByteArray hex = code >= 0 ? TypedHex(code, &c) : QByteArray();
        if (c && hex.size() == 4) {
          pdf.replace(line + 15, 4, hex);
          ++changed;
        }
      }
      line = next + 1;
    }
    at = stop;
  }
  return changed;
}
