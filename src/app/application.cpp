#include "app/application.h"

#include "access/access_commands.h"
#include "access/tfm_findpath.h"
#include "access/tfm_pass.h"
#include "app/book_saver.h"
#include "app/prompter.h"
#include "app/settings_store.h"
#include "dialogs/tfm_question.h"
#include "dialogs/tfm_splash.h"
#include "dialogs/widget_prompter.h"

#include "reports/tfm_budget_report.h"
#include "reports/tfm_goz.h"
#include "reports/tfm_goz1.h"
#include "ui/main/main_budget.h"
#include "ui/main/tfm_budget.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>

// Every key and click anywhere in the program restarts the pause after
// which the book is saved.
class Application::ActivityWatch : public QObject {
 public:
  explicit ActivityWatch(BookSaver &saver) : saver_(saver) {}

 protected:
  bool eventFilter(QObject *object, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
        // The saver restarts its timer only when changes are waiting, so input in an unchanged
        // book leads to no save.
        saver_.activity();
        break;
      default:
        break;
    }
    // The base class returns false, so the event is only watched and still reaches its receiver.
    return QObject::eventFilter(object, event);
  }

 private:
  BookSaver &saver_;
};

// Lets fm_main be created before the question dialog that the real
// prompter needs: fm_main is first in the order of creation.
class Application::ForwardingPrompter : public Prompter {
 public:
  Prompter *target = nullptr;
  void showMessage(const QString &text) override { target->showMessage(text); }
  void showError(const QString &text) override { target->showError(text); }
  int askQuestion(int kind, int defaultButton, bool showCancel) override {
    return target->askQuestion(kind, defaultButton, showCancel);
  }
  int choose(const QString &text, const QStringList &buttons, int defaultIndex) override {
    return target->choose(text, buttons, defaultIndex);
  }
  int chooseFromList(const QString &text, const QStringList &items, int defaultIndex) override {
    return target->chooseFromList(text, items, defaultIndex);
  }
  QString pickFolder(const QString &startFolder) override {
    return target->pickFolder(startFolder);
  }
  QString pickOpenFile(const QString &startFolder, const QString &filter) override {
    return target->pickOpenFile(startFolder, filter);
  }
  QString pickSaveFile(const QString &startFile, const QString &filter) override {
    return target->pickSaveFile(startFile, filter);
  }
};

Application::Application() : Application(Options{}) {}

Application::Application(const Options &options)
    : store_(options.settingsPath.isEmpty() ? CreatePlatformSettingsStore()
                                            : CreateIniSettingsStore(options.settingsPath)),
      forwarder_(std::make_unique<ForwardingPrompter>()) {
  if (options.today) state_.today = *options.today;

  // The seven windows, in their order: fm_main, fm_question, fm_findpath,
  // fm_goz, fm_splash, fm_pass, fm_goz1.
  fm_main_ = std::make_unique<Tfm_main>(state_, *store_, *forwarder_);
  fm_question_ = new Tfm_question(fm_main_.get());
  widgetPrompter_ = std::make_unique<WidgetPrompter>(fm_main_.get(), fm_question_);
  forwarder_->target = options.prompter ? options.prompter : widgetPrompter_.get();
  fm_findpath_ = new Tfm_findpath(state_, *store_, *forwarder_, fm_main_.get());
  fm_goz_ = new Tfm_goz(state_, *forwarder_, fm_main_.get());
  fm_splash_ = new Tfm_splash(fm_main_.get());
  fm_pass_ = new Tfm_pass(state_, *forwarder_, fm_main_.get());
  fm_goz1_ = new Tfm_goz1(state_, *forwarder_, fm_main_.get());
  fm_budget_ = new Tfm_budget(state_, fm_main_.get());
  fm_budget_report_ = new Tfm_budget_report(state_, *forwarder_, fm_main_.get());
  fm_budget_->setOnSave([this](const BudgetPlan &plan) { fm_main_->budget().change(plan); });

  access_ = std::make_unique<AccessCommands>(state_, *store_, *forwarder_, *fm_findpath_, *fm_pass_,
                                             [this] { fm_main_->editor().RecomputeTotals(); });

  Tfm_main::StartupHooks hooks;
  hooks.showSplash = [this] { fm_splash_->exec(); };
  hooks.showFindPath = [this] { fm_findpath_->exec(); };
  hooks.showPassword = [this] {
    fm_pass_->exec();
    return fm_pass_->passwordAccepted();
  };
  fm_main_->setStartupHooks(hooks);
  fm_main_->setStartupHooks(options.hooks);

  Tfm_main::Commands commands;
  commands.N15Click = [this] { access_->N15Click(); };
  commands.N20Click = [this] { access_->N20Click(); };
  commands.N27Click = [this] { access_->N27Click(); };
  commands.N30Click = [this] { access_->N30Click(); };
  commands.N28Click = [this] { fm_splash_->exec(); };
  commands.N18Click = [this] { fm_goz_->exec(); };
  commands.N31Click = [this] { fm_goz1_->exec(); };
  commands.NBudgetClick = [this] { fm_budget_->openAt(fm_main_->budget().shownMonth()); };
  commands.NBudgetReportClick = [this] { fm_budget_report_->openFor(); };
  fm_main_->setCommands(commands);
  // The import's mappings live beside the settings file (registry.ini).
  if (!options.settingsPath.isEmpty())
    fm_main_->setImportMapsPath(
        QFileInfo(options.settingsPath).dir().filePath(QStringLiteral("import_maps.json")));

  BookSaver &saver = fm_main_->saver();
  if (options.today) {
    const SolarDate day = *options.today;
    saver.setClock([day] { return day; });
  }
  access_->setMayWriteIn([&saver](const QString &folder) { return saver.mayWriteIn(folder); });
  access_->setBackupDay([&saver] { return saver.backupDateKey(); });
  fm_findpath_->setBackupDay([&saver] { return saver.backupDateKey(); });
  access_->setSaveNow([&saver] { saver.save(BookSaver::Occasion::Command); });
  access_->setIsTheBook([&saver](const QString &path) { return saver.holdsLastSaved(path); });
  access_->setAfterMove([&saver](const SaveResult &result) { saver.bookMoved(result); });
  fm_findpath_->setCopyGuard(
      [&saver](const QString &folder) { return saver.mayWriteCopyIn(folder); },
      [&saver](const QString &path, const SaveResult &result) { saver.fileWritten(path, result); });
  activity_ = std::make_unique<ActivityWatch>(saver);
  if (QCoreApplication::instance())
    QCoreApplication::instance()->installEventFilter(activity_.get());
  // The desktop session ends: save as at a pause, asking only if allowed.
  if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, fm_main_.get(),
                     [this](QSessionManager &manager) {
                       const bool mayAsk = manager.allowsInteraction();
                       saveAtSessionEnd(mayAsk);
                       if (mayAsk) manager.release();
                     });
  }
}

void Application::saveAtSessionEnd(bool mayAsk) {
  // The session may end the program without closing its window: what is
  // typed in an open cell goes into the book first.
  fm_main_->finishEditing();
  BookSaver &saver = fm_main_->saver();
  const BookSaver::Outcome outcome = saver.save(BookSaver::Occasion::SessionEnd, mayAsk);
  // Nobody is there to answer why the book was not saved (changed
  // elsewhere, its folder gone, a question of a save still open): what was
  // typed goes into a copy, so that the end loses none of it.
  if (!mayAsk && outcome != BookSaver::Outcome::Saved && saver.unsaved()) saver.keepUnsavedCopy();
}

void Application::endOnSignal() {
  saveAtSessionEnd(false);
  // Every event loop ends, a modal window's too; the windows close with
  // the program, without the close's own questions.
  QCoreApplication::exit(0);
}

void Application::raiseMainWindow() {
  Tfm_main &w = *fm_main_;
  // Only the minimized bit is cleared, so a maximized window comes back maximized.
  w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
  w.show();
  w.raise();
  w.activateWindow();
  // A modal window over it answers first: it goes on top.
  if (QWidget *modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

Application::~Application() {
  // The watch refers to the saver reached through fm_main_, so it must go before that window. Its
  // destruction also removes it as an event filter.
  activity_.reset();
  // The windows refer to the state and the store: they go first.
  fm_main_.reset();
}

Prompter &Application::prompter() {
  return *forwarder_;
}
