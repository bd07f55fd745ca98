#pragma once

#include <QString>

// Turns a "caption|*.ext|caption|*.a;*.b" filter list into Qt's
// "caption (*.ext);;caption (*.a *.b)".
QString QtFileFilter(const QString &pipeFilter);
