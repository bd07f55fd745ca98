#include "text/csv_writer.h"

namespace {
bool IsAsciiDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

// "-400,000", "-2,500.5", "-12.5%": a negative number as the reports write
// it, which a spreadsheet must keep reading as a number.
bool IsSignedNumber(const QString &field) {
  qsizetype i = 1;  // after the sign
  const qsizetype n = field.size();
  qsizetype end = n;
  if (end > 1 && field[end - 1] == QLatin1Char('%')) --end;
  if (i >= end || !IsAsciiDigit(field[i])) return false;
  bool grouped = false;
  qsizetype run = 0;  // digits since the last ","
  for (; i < end && field[i] != QLatin1Char('.'); ++i) {
    if (IsAsciiDigit(field[i])) {
      ++run;
    } else if (field[i] == QLatin1Char(',')) {
      if (run == 0 || (grouped && run != 3) || (!grouped && run > 3)) return false;
      grouped = true;
      run = 0;
    } else {
      return false;
    }
  }
  if (grouped && run != 3) return false;
  if (i < end) {  // the fraction
    if (++i >= end) return false;
    for (; i < end; ++i)
      if (!IsAsciiDigit(field[i])) return false;
  }
  return true;
}
}  // namespace

bool CsvNeedsNeutralising(const QString &field) {
  if (field.isEmpty()) return false;
  switch (field.front().unicode()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '-':
      return !IsSignedNumber(field);
    default:
      return false;
  }
}

void WriteCsvRecord(QTextStream &out, const QStringList &fields, CsvCells cells) {
  static const QString special = QStringLiteral(",\"\r\n\t");
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i) out << ',';
    QString field = fields[i];
    // A spreadsheet takes a cell that begins so as a formula: "=HYPERLINK(…)"
    // in a description would become a live link. The quote makes it text.
    if (cells == CsvCells::Neutralised && CsvNeedsNeutralising(field))
      field.prepend(QLatin1Char('\''));
    bool quote = false;
    for (QChar ch : field) quote = quote || special.contains(ch);
    if (quote) {
      field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      out << '"' << field << '"';
    } else {
      out << field;
    }
  }
  out << "\r\n";
}

QByteArray CsvBytes(const QList<QStringList> &records, ByteOrderMark mark, CsvCells cells) {
  QString text;
  {
    QTextStream out(&text);
    for (const QStringList &r : records) WriteCsvRecord(out, r, cells);
  }
  QByteArray bytes;
  if (mark == ByteOrderMark::With) bytes = QByteArrayLiteral("\xEF\xBB\xBF");
  bytes += text.toUtf8();
  return bytes;
}
