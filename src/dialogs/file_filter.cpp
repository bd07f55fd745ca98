#include "dialogs/file_filter.h"

#include <QStringList>

QString QtFileFilter(const QString &pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  // Without any "|" the text is a pattern list, which Qt takes as it is.
  if (parts.size() == 1) return pipeFilter.trimmed();
  QStringList entries;
  // A caption left without patterns at the end is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &p : patterns) p = p.trimmed();
    entries << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return entries.join(QStringLiteral(";;"));
}
