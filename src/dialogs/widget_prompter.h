#pragma once

#include "app/prompter.h"

#include <QPointer>
#include <QWidget>

class Tfm_question;

// The real dialogs behind the Prompter: message boxes, the program's error
// box, the question dialog and the file pickers.
class WidgetPrompter : public Prompter {
 public:
  WidgetPrompter(QWidget *parent, Tfm_question *question);

  void showMessage(const QString &text) override;
  void showError(const QString &text) override;
  int askQuestion(int kind, int defaultButton, bool showCancel) override;
  int choose(const QString &text, const QStringList &buttons, int defaultIndex) override;
  int chooseFromList(const QString &text, const QStringList &items, int defaultIndex) override;
  QString pickFolder(const QString &startFolder) override;
  QString pickOpenFile(const QString &startFolder, const QString &filter) override;
  QString pickSaveFile(const QString &startFile, const QString &filter) override;

 private:
  QPointer<QWidget> parent_;
  Tfm_question *question_;
};
