/*
 * Puts the given path into one-line Persian messages; callers add the line end.
 */
#include "app/tool_output.h"

QString MissingFileMessage(const QString &path) {
  return QStringLiteral("فایل «%1» پیدا نشد").arg(path);
}

QString NotRegularFileMessage(const QString &path) {
  return QStringLiteral("«%1» فایل معمولی نیست و خوانده نمی‌شود")
      .arg(path);
}
