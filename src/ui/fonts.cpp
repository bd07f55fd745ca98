#include "ui/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>

namespace {
// The faces that travel with the program (the Windows build puts them in
// "fonts" beside the program file), added once, before the first choice, so
// the windows look the same whatever the system has.
void AddBundledFonts() {
  static const bool added = [] {
    if (!QCoreApplication::instance()) return false;
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QStringList files = folder.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                               QDir::Files, QDir::Name);
    for (const QString &file : files) QFontDatabase::addApplicationFont(folder.filePath(file));
    return true;
  }();
  Q_UNUSED(added);
}

// The first of the families that is installed and writes Persian: a face
// of the name that lacks the Arabic script (as Wine's Tahoma does) would
// leave every letter to the system's fallback.
QString FirstInstalled(const QStringList &families) {
  AddBundledFonts();
  const QStringList installed = QFontDatabase::families();
  for (const QString &f : families)
    if (installed.contains(f, Qt::CaseInsensitive) &&
        QFontDatabase::writingSystems(f).contains(QFontDatabase::Arabic))
      return f;
  return families.value(families.size() - 1);
}

QFont Make(const QString &family, int pixelSize) {
  QFont font(family);
#ifdef Q_OS_WIN
  // The Persian faces have no Latin letters, and Windows' own fallback does
  // not reach past the faces the system has: name the one that travels with
  // the program, so a description such as "wine" is never a row of boxes.
  font.setFamilies({family, QStringLiteral("Noto Sans")});
#endif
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
  static const QString family =
      FirstInstalled({QStringLiteral("IranNastaliq"), QStringLiteral("Noto Nastaliq Urdu"),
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
