#pragma once

#include <QString>

// A path or other left-to-right text set inside a Persian sentence: wrapped
// in an isolate (U+2066 ... U+2069) so its slashes and dots stay in place.
QString LeftToRightIsolate(const QString &text);
