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
    // A left-to-right mark before the patterns: after a Persian caption the
    // brackets and the "*." would otherwise take its direction and the list
    // read "(csv *.txt *.qif.*". Qt reads the patterns from the brackets at
    // the end, so the mark stays outside them.
    entries << parts[i].trimmed() + QStringLiteral(" \u200E(") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}
