/*
 * Picks the first installed family from a list of preferences and makes fonts of a given pixel
 * size from it. The choice is made once per process for each of the two faces.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
QString FirstInstalled(const QStringList &families) {
  const QStringList installed = QFontDatabase::families();
  for (const QString &f : families)
    if (installed.contains(f, Qt::CaseInsensitive)) return f;
  // With none installed, the last name is still returned and Qt's font matching finds a
  // substitute.
  return families.value(families.size() - 1);
}

QFont Make(const QString &family, int pixelSize) {
  QFont font(family);
  font.setPixelSize(pixelSize);
  return font;
}
}  // namespace

QFont UiFont(int pixelSize) {
  // A static, so the font database is searched on the first call only; a font installed later is
  // not noticed until the next start.
  static const QString family = FirstInstalled(
      {QStringLiteral("Tahoma"), QStringLiteral("Noto Sans Arabic UI"),
       QStringLiteral("Noto Sans Arabic"), QStringLiteral("Nazli"), QStringLiteral("DejaVu Sans")});
  return Make(family, pixelSize);
}

QFont NastaliqFont(int pixelSize) {
  static const QString family = FirstInstalled(
      {QStringLiteral("IranNastaliq"), QStringLiteral("Noto Nastaliq Urdu"),
       QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic")});
  QFont font = Make(family, pixelSize);
  // Left to itself, font matching may take the bold Noto Nastaliq face, whose
  // joins Qt 6.4 shapes wrongly.
  if (family != QLatin1String("IranNastaliq")) {
    font.setWeight(QFont::Normal);
    font.setStyleName(QStringLiteral("Regular"));
  }
  return font;
}

bool HasIranNastaliq() {
  // Asks the database anew on each call, unlike the cached choice above.
  return QFontDatabase::families().contains(QStringLiteral("IranNastaliq"), Qt::CaseInsensitive);
}
