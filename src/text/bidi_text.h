#pragma once

#include <QString>

// A path or other left-to-right text set inside a Persian sentence: wrapped
// in an isolate (U+2066 ... U+2069) so its slashes and dots stay in place.
QString LeftToRightIsolate(const QString &text);

// Every number with a leading "-" in the text ("-400,000") wrapped in a
// left-to-right isolate. In a right-to-left line the sign of a bare negative
// number is drawn at the right of its digits ("400,000-"), where a reader
// takes it for a dash; inside the isolate it stands before them. Other text,
// positive numbers included, stays as it is.
QString IsolateSignedNumbers(const QString &text);
// The text without the isolates IsolateSignedNumbers puts in.
QString WithoutIsolates(const QString &text);
