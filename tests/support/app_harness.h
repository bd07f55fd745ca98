#pragma once

// Builds the whole program over a temporary data folder and a temporary
// INI settings file, so that a test can start it, use it and close it, and
// start it again over the same files.

#include "app/application.h"
#include "app/platform.h"
#include "app/settings_store.h"
#include "support/queued_prompter.h"
#include "ui/main/tfm_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class AppHarness {
 public:
  QTemporaryDir root;
  QueuedPrompter prompter;
  SolarDate today{1403, 4, 12};
  // Use the real question dialog and message boxes instead of `prompter`.
  bool realPrompter = false;
  // Show the real splash, data-folder and password windows (answer them
  // with answerNextModal); otherwise the stand-ins below run.
  bool realStartupWindows = false;
  bool languageSupported = true;
  // Stands for the test of a disk mounted on a folder; unset: the real one.
  std::function<bool(const QString &)> isMountPoint;
  // Stand-ins for the start-up's windows when realStartupWindows is false.
  std::function<void()> onFindPath;
  std::function<void()> onPassword;
  // What the stand-in password window answers: the right password typed.
  bool passwordRight = true;
  int splashShown = 0;
  int findPathShown = 0;
  int passwordShown = 0;
  std::unique_ptr<Application> app;

  AppHarness() {
    QDir().mkpath(dataFolder());
    QDir().mkpath(programFolder());
  }
  ~AppHarness() { stop(); }

  QString dataFolder() const { return root.filePath(QStringLiteral("data")); }
  QString programFolder() const { return root.filePath(QStringLiteral("program")); }
  // Stands for the user's own data folder of the program.
  QString ownDataFolder() const { return root.filePath(QStringLiteral("own")); }
  QString settingsPath() const { return root.filePath(QStringLiteral("settings/registry.ini")); }
  QString ledgerPath() const { return QDir(dataFolder()).filePath(QStringLiteral("doraradi.zrv")); }

  // Writes the data folder into the settings, as an earlier run would have.
  void registerDataFolder(const QString &folder = {}) {
    auto store = CreateIniSettingsStore(settingsPath());
    WriteDataFolder(*store, folder.isEmpty() ? dataFolder() : folder);
  }

  // Builds the windows and shows the main window; returns when the start-up
  // sequence has run.
  Application &start() {
    stop();
    Application::Options options;
    options.settingsPath = settingsPath();
    options.prompter = realPrompter ? nullptr : &prompter;
    options.today = today;
    options.hooks.languageSupported = [this] { return languageSupported; };
    options.hooks.programFolder = [this] { return programFolder(); };
    options.hooks.ownDataFolder = [this] { return ownDataFolder(); };
    if (isMountPoint) options.hooks.isMountPoint = isMountPoint;
    if (!realStartupWindows) {
      options.hooks.showSplash = [this] { ++splashShown; };
      options.hooks.showFindPath = [this] {
        ++findPathShown;
        if (onFindPath) onFindPath();
      };
      options.hooks.showPassword = [this] {
        ++passwordShown;
        if (onPassword) onPassword();
        return passwordRight;
      };
    }
    app = std::make_unique<Application>(options);
    Tfm_main &window = app->fm_main();
    QSignalSpy started(&window, &Tfm_main::startupFinished);
    window.show();
    if (!window.started()) started.wait(10000);
    return *app;
  }

  // Closes the main window as the close box does; true when it closed.
  bool close() {
    if (!app) return true;
    app->fm_main().close();
    QApplication::processEvents();
    return !app->fm_main().isVisible();
  }

  void stop() { app.reset(); }

  // The offscreen screen (800 x 800) is narrower than the main window,
  // which starts fitted to it; tests of its layout give it its own size.
  bool mainWindowAtOwnSize() {
    Tfm_main &w = app->fm_main();
    const QSize own(1018, 669);
    w.resize(w.size() + own - w.clientScroll()->maximumViewportSize());
    return QTest::qWaitFor([&] { return w.clientArea()->size() == own; });
  }

  // Answers the next modal window that opens: `answer` gets it once it is
  // active, from a timer, while the caller's code runs the modal loop.
  static void answerNextModal(std::function<void(QWidget *)> answer, int timeoutMs = 5000) {
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer, timeoutMs] {
      QWidget *modal = QApplication::activeModalWidget();
      if (!modal && clock->elapsed() < timeoutMs) return;
      timer->stop();
      timer->deleteLater();
      delete clock;
      if (modal) answer(modal);
    });
    timer->start(20);
  }
};
