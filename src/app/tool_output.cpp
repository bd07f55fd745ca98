/*
 * Puts the path into the Persian message for a missing file.
 */
#include "app/tool_output.h"

QString MissingFileMessage(const QString &path) {
  return QStringLiteral("فایل «%1» پیدا نشد").arg(path);
}
