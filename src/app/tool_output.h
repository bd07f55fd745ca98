#pragma once

#include "text/csv_writer.h"

#include <QString>

// What the tool's commands write alike. Their CSV records go through
// WriteCsvRecord, the windows' writer.

// The sentence for a book file that is not there.
QString MissingFileMessage(const QString &path);
// A named pipe, a device or a folder where a book file was named.
QString NotRegularFileMessage(const QString &path);
