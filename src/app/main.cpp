#include "app/application.h"
#include "app/platform.h"
#include "ui/fonts.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Durozuza"));
  QCoreApplication::setApplicationName(QStringLiteral("kazhvan"));

  // A second copy ends at once, silently.
  const auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"));
  if (!guard->acquire()) return 0;

  QApplication::setLayoutDirection(Qt::RightToLeft);
  QApplication::setFont(UiFont(13));
  ActivatePersianKeyboardLayout();

  Application application;
  application.fm_main().show();
  return app.exec();
}
