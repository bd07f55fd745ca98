/*
 * Puts one isolate character on each side and leaves text itself unchanged.
 */
#include "text/bidi_text.h"

QString LeftToRightIsolate(const QString &text) {
  return QChar(0x2066) + text + QChar(0x2069);
}
