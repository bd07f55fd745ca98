#include "app/application.h"
#include "app/platform.h"
#include "app/program_options.h"
#include "app/start_check.h"
#include "app/termination_watch.h"
#include "ui/app_icon.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
  // --help and --version answer before Qt looks for a display.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const ProgramOptions options = ParseProgramOptions(args);
  if (options.help || options.version) {
    const QString text =
        options.help ? ProgramHelpText() : ProgramVersionText(QStringLiteral("kazhvan"));
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
  }

  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Durozuza"));
  QCoreApplication::setApplicationName(QStringLiteral("kazhvan"));
  // Ties the windows to the desktop entry, for its icon on the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("ir.durozuza.kazhvan"));
  QApplication::setWindowIcon(ApplicationIcon());

  // A second copy brings the running one to the front and ends. A guard
  // held by a copy that does not answer within about 2 s (stopped, hung)
  // keeps nobody out: the book's own lock keeps two copies off one book.
  const auto guard = CreateSingleInstanceGuard(QStringLiteral("dizoveza"));
  if (!guard->acquire() && guard->wakeRunningCopy()) return 0;
  // Listening at once, so that a later start is answered while this one
  // still builds its windows.
  Application *running = nullptr;
  guard->listen([&running] {
    if (running) running->raiseMainWindow();
  });

  // Qt's own dialogs (the file and folder pickers) speak Persian too.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslator);

  QApplication::setLayoutDirection(Qt::RightToLeft);
  QApplication::setFont(UiFont(13));
  ActivatePersianKeyboardLayout();

  std::unique_ptr<StartCheck> startCheck;
  if (options.checkStart) {
    startCheck = std::make_unique<StartCheck>();
    app.installEventFilter(startCheck.get());
  }

  Application application;
  if (startCheck)
    QObject::connect(&application.fm_main(), &Tfm_main::startupFinished,
                     [] { StartCheck::Finish("started"); });
  running = &application;
  // A logout or shutdown without a session manager sends SIGTERM: the book
  // is saved as at the session's end before the program goes.
  TerminationWatch termination([&application](int) { application.endOnSignal(); });
  application.fm_main().show();
  return app.exec();
}
