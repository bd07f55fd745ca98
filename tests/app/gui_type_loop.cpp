// The whole program over a data folder, typing entries as a user does, then
// waiting to be killed. Driven by test_typing_kill.
//   gui_type_loop SETTINGS_FILE FIRST_AMOUNT COUNT LEAVE_LAST_OPEN
// Types COUNT food entries with the amounts FIRST_AMOUNT, FIRST_AMOUNT + 1,
// ..., each with the description "e" and its amount; with LEAVE_LAST_OPEN 1
// the last description is left open in its editor. Prints "typed" when done.
#include "app/application.h"
#include "app/termination_watch.h"
#include "support/queued_prompter.h"
#include "text/amount_text.h"
#include "ui/main/tfm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {
// Nothing should be asked; what is, goes to the log of the test.
class LoggingPrompter : public QueuedPrompter {
 public:
  void showMessage(const QString &text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  void showError(const QString &text) override {
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
  }
  int choose(const QString &text, const QStringList &, int) override {
    std::fprintf(stderr, "asked: %s\n", qPrintable(text));
    return -1;
  }
};
}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: gui_type_loop SETTINGS FIRST COUNT LEAVE_LAST_OPEN\n");
    return 64;
  }
  SetDecimalSeparator(QLatin1Char('.'));
  const int first = args[2].toInt();
  const int count = args[3].toInt();
  const bool leaveOpen = args[4] == QLatin1String("1");

  LoggingPrompter prompter;
  Application::Options options;
  options.settingsPath = args[1];
  options.prompter = &prompter;
  options.today = SolarDate{1403, 4, 12};
  options.hooks.showSplash = [] {};
  options.hooks.showFindPath = [] {};
  options.hooks.showPassword = [] { return true; };
  Application application(options);
  TerminationWatch termination([&application](int) { application.endOnSignal(); });
  Tfm_main &w = application.fm_main();
  QSignalSpy started(&w, &Tfm_main::startupFinished);
  w.show();
  if (!w.started() && !started.wait(30000)) return 2;
  QApplication::setActiveWindow(&w);
  if (!QTest::qWaitForWindowActive(&w)) return 3;
  for (int i = 0; i < count; ++i) {
    const QString amount = QString::number(first + i);
    w.categoryButton(2)->click();
    QTest::keyClicks(QApplication::focusWidget(), amount);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // to the description
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e") + amount);
    if (i + 1 < count || !leaveOpen) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  std::printf("typed\n");
  std::fflush(stdout);
  return app.exec();
}
