#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// What the tool's commands write alike.

// One record of RFC 4180: fields quoted when they hold a comma, a quote or a
// line break, quotes doubled, CRLF at the end.
void WriteCsvRecord(QTextStream &out, const QStringList &fields);

// The sentence for a book file that is not there.
QString MissingFileMessage(const QString &path);
