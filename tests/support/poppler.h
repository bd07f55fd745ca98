#pragma once

// Reads PDFs back with poppler-utils (pdfinfo, pdftotext, pdffonts), which
// the set-up installs; a test skips when they are not there.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace poppler {

inline bool Available() {
  for (const char *tool : {"pdfinfo", "pdftotext", "pdffonts"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  return true;
}

inline QString Run(const QString &tool, const QStringList &args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count, or -1 when the file does not read as a PDF.
inline int Pages(const QString &pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(Run(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "WIDTH x HEIGHT" in points, from pdfinfo's "Page size" line.
inline QString PageSize(const QString &pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+ x [\\d.]+)"),
                         QRegularExpression::MultilineOption)
          .match(Run(QStringLiteral("pdfinfo"), {pdf}));
  return m.captured(1);
}

// The text of one page (1-based), or of all pages with page 0.
inline QString Text(const QString &pdf, int page = 0) {
  QStringList args;
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
         << QString::number(page);
  args << pdf << QStringLiteral("-");
  return Run(QStringLiteral("pdftotext"), args);
}

// One line per font: name and whether it is embedded ("yes"/"no").
inline QList<QPair<QString, QString>> Fonts(const QString &pdf) {
  QList<QPair<QString, QString>> fonts;
  const QStringList lines = Run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
  // name type [type...] encoding emb sub uni object ID
  for (const QString &line : lines.mid(2)) {
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 7) continue;
    fonts << qMakePair(f.front(), f[f.size() - 5]);
  }
  return fonts;
}

}  // namespace poppler
