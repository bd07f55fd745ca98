#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// CSV as RFC 4180 has it, for the tool and the windows alike.

// What becomes of a field that a spreadsheet would run as a formula (one
// that begins with "=", "+", "-", "@", a tab or a carriage return; a
// negative number such as "-400,000" is no such field): a leading "'" makes
// it text (Neutralised), or it goes out as it is for scripts (Raw).
enum class CsvCells { Neutralised, Raw };
bool CsvNeedsNeutralising(const QString &field);

// One record: fields quoted when they hold a comma, a quote, a tab or a line
// break, quotes doubled, CRLF at the end.
void WriteCsvRecord(QTextStream &out, const QStringList &fields,
                    CsvCells cells = CsvCells::Neutralised);

// Whole records as UTF-8. Spreadsheet programs take UTF-8 for Persian only
// after a byte-order mark; scripts want none.
enum class ByteOrderMark { Without, With };
QByteArray CsvBytes(const QList<QStringList> &records, ByteOrderMark mark,
                    CsvCells cells = CsvCells::Neutralised);
