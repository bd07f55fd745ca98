#pragma once

#include <QString>

// Turns a "caption|*.ext|caption|*.a;*.b" filter list into Qt's
// "caption (*.ext);;caption (*.a *.b)", a left-to-right mark (U+200E)
// before each "(" so that the patterns read left to right after a
// right-to-left caption.
QString QtFileFilter(const QString &pipeFilter);
