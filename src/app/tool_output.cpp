#include "app/tool_output.h"

void WriteCsvRecord(QTextStream &out, const QStringList &fields) {
  static const QString special = QStringLiteral(",\"\r\n");
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i) out << ',';
    const QString &field = fields[i];
    bool quote = false;
    for (QChar ch : field) quote = quote || special.contains(ch);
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

QString MissingFileMessage(const QString &path) {
  return QStringLiteral("فایل «%1» پیدا نشد").arg(path);
}
