#include "app/application.h"
#include "app/platform.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Durozuza"));
  QCoreApplication::setApplicationName(QStringLiteral("kazhvan"));

  // A second copy ends at once, silently.
  const auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"));
  if (!guard->acquire()) return 0;

  // Qt's own dialogs (the file and folder pickers) speak Persian too.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);

  QApplication::setLayoutDirection(Qt::RightToLeft);
  QApplication::setFont(UiFont(13));
  ActivatePersianKeyboardLayout();

  Application application;
  application.fm_main().show();
  return app.exec();
}
