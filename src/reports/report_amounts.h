#pragma once

#include <QString>

// The readings of an amount cell that the reports use, with a quick path for
// the usual text of digits and "," that gives exactly what the full readers
// give. Both throw ConversionError as those do.

// StrictParseDecimal of the text with every "," removed (the statement).
double StrictAmount(const QString &text);
// ParseAmount of the text (the comparison table).
double LooseAmount(const QString &text);
