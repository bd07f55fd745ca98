/*
 * Turns lists of fields into CSV text, record by record, then encodes the whole as UTF-8 with an
 * optional byte-order mark.
 */
#include "text/csv_writer.h"

void WriteCsvRecord(QTextStream &out, const QStringList &fields) {
  static const QString special = QStringLiteral(",\"\r\n");
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i) out << ',';
    const QString &field = fields[i];
    bool quote = false;
    for (QChar ch : field) quote = quote || special.contains(ch);
    // A field a"b is written as "a""b", while an empty field writes nothing between its commas.
    if (quote) {
      QString doubled = field;
      doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      out << '"' << doubled << '"';
    } else {
      out << field;
    }
  }
  out << "\r\n";
}

QByteArray CsvBytes(const QList<QStringList> &records, ByteOrderMark mark) {
  QString text;
  {
    QTextStream out(&text);
    for (const QStringList &r : records) WriteCsvRecord(out, r);
  }
  QByteArray bytes;
  if (mark == ByteOrderMark::With) bytes = QByteArrayLiteral("\xEF\xBB\xBF");
  bytes += text.toUtf8();
  return bytes;
}
