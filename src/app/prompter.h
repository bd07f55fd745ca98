#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How the program's logic asks the user something or tells them something.
// The windows answer with real dialogs; tests answer with queued replies.
class Prompter {
 public:
  virtual ~Prompter() = default;

  // A plain message box: one Persian sentence and an OK button.
  virtual void showMessage(const QString &text) = 0;
  // The program's standard error box, for a failed conversion.
  virtual void showError(const QString &text) = 0;
  // The question dialog: kind 1 to 5, default button 1 yes, 2 cancel, 3 no.
  // Returns 0 not answered, 1 yes, 2 cancel, 3 no.
  virtual int askQuestion(int kind, int defaultButton, bool showCancel) = 0;
  // A choice between several buttons; returns the index picked, or -1 when
  // the box was closed without one.
  virtual int choose(const QString &text, const QStringList &buttons, int defaultIndex) = 0;
  // A choice of one item from a list too long for buttons (one line each);
  // returns the index picked, or -1 when nothing was. By default the items
  // are offered as buttons.
  virtual int chooseFromList(const QString &text, const QStringList &items, int defaultIndex) {
    return choose(text, items, defaultIndex);
  }
  // A folder picker starting at startFolder; empty when cancelled.
  virtual QString pickFolder(const QString &startFolder) = 0;
  // An open-file dialog with one filter ("caption|*.ext"); empty when cancelled.
  virtual QString pickOpenFile(const QString &startFolder, const QString &filter) = 0;
  // A save-file dialog with one filter ("caption|*.ext"), starting at
  // startFile (a folder, or a folder and a name); empty when cancelled.
  virtual QString pickSaveFile(const QString &startFile, const QString &filter) = 0;
};

// Runs one event handler. A ConversionError that escapes it is shown in the
// standard error box; what the handler did up to then stays done. Returns
// false when that happened.
bool RunGuarded(Prompter &prompter, const std::function<void()> &handler);
