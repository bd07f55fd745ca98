#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// CSV as RFC 4180 has it, for the tool and the windows alike.

// One record: fields quoted when they hold a comma, a quote or a line
// break, quotes doubled, CRLF at the end.
void WriteCsvRecord(QTextStream &out, const QStringList &fields);

// Whole records as UTF-8. Spreadsheet programs take UTF-8 for Persian only
// after a byte-order mark; scripts want none.
enum class ByteOrderMark { Without, With };
QByteArray CsvBytes(const QList<QStringList> &records, ByteOrderMark mark);
