#pragma once

#include "app/app_state.h"
#include "ui/main/tfm_main.h"

#include <QString>

#include <memory>
#include <optional>

class AccessCommands;
class Prompter;
class SettingsStore;
class Tfm_findpath;
class Tfm_goz;
class Tfm_goz1;
class Tfm_budget;
class Tfm_budget_report;
class Tfm_pass;
class Tfm_question;
class Tfm_splash;
class WidgetPrompter;

// The whole program: the shared values, the settings store and the seven
// windows, created once in their fixed order and wired together.
class Application {
 public:
  struct Options {
    // An INI file for the settings; empty: the platform's own store.
    QString settingsPath;
    // Answers questions and shows messages instead of the real dialogs.
    Prompter *prompter = nullptr;
    // Today's date; unset: the clock's.
    std::optional<SolarDate> today;
    // Stand-ins for the start-up's windows and checks; unset members keep
    // the real ones.
    Tfm_main::StartupHooks hooks;
  };

  explicit Application(const Options &options);
  Application();
  ~Application();
  Application(const Application &) = delete;
  Application &operator=(const Application &) = delete;

  AppState &state() { return state_; }
  SettingsStore &settings() { return *store_; }
  Prompter &prompter();

  // Brings the main window (and a window open over it) to the front, as a
  // second start of the program asks.
  void raiseMainWindow();
  // The desktop session ends (QGuiApplication::commitDataRequest): the book
  // is saved as at a pause; questions only when the session allows them.
  void saveAtSessionEnd(bool mayAsk);
  // Told to end from outside (SIGTERM, SIGHUP): saves as at the session's
  // end, without asking, then ends the event loop.
  void endOnSignal();

  Tfm_main &fm_main() { return *fm_main_; }
  Tfm_question &fm_question() { return *fm_question_; }
  Tfm_findpath &fm_findpath() { return *fm_findpath_; }
  Tfm_splash &fm_splash() { return *fm_splash_; }
  Tfm_pass &fm_pass() { return *fm_pass_; }
  Tfm_goz &fm_goz() { return *fm_goz_; }
  Tfm_goz1 &fm_goz1() { return *fm_goz1_; }
  Tfm_budget &fm_budget() { return *fm_budget_; }
  Tfm_budget_report &fm_budget_report() { return *fm_budget_report_; }

 private:
  class ForwardingPrompter;
  class ActivityWatch;

  AppState state_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<ForwardingPrompter> forwarder_;
  std::unique_ptr<WidgetPrompter> widgetPrompter_;
  std::unique_ptr<AccessCommands> access_;
  // Owned by fm_main_ (their parent), which goes first.
  Tfm_question *fm_question_ = nullptr;
  Tfm_findpath *fm_findpath_ = nullptr;
  Tfm_goz *fm_goz_ = nullptr;
  Tfm_splash *fm_splash_ = nullptr;
  Tfm_pass *fm_pass_ = nullptr;
  Tfm_goz1 *fm_goz1_ = nullptr;
  Tfm_budget *fm_budget_ = nullptr;  // the monthly plan, after the seven
  Tfm_budget_report *fm_budget_report_ = nullptr;
  std::unique_ptr<Tfm_main> fm_main_;
  std::unique_ptr<ActivityWatch> activity_;
};
