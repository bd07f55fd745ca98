#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The one yes / cancel / no question the program asks before it changes the
// book. Callers pass a question number; the texts live here.
class Tfm_question : public QDialog {
  Q_OBJECT

 public:
  explicit Tfm_question(QWidget *parent = nullptr);

  // Shows question `kind` (1 to 5) modally with the focus on defaultButton
  // (1 yes, 2 cancel, 3 no) and returns 0 not answered, 1 yes, 2 cancel, 3 no.
  int AskQuestion(int kind, int defaultButton, bool showCancel);

  // The text of each question, empty outside 1 to 5.
  static QString QuestionText(int kind);

  int QuestionKind = 0;
  int QuestionDefault = 1;
  int QuestionAnswer = 0;
  bool QuestionShowCancel = false;

  QLabel *lb_ques = nullptr;
  QPushButton *btn_yes = nullptr;
  QPushButton *Btn_esc = nullptr;
  QPushButton *btn_no = nullptr;

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void FormShow();
  class KeysToQuestion;
  // True when the key was taken by the dialog's own key rules.
  bool FormKeyDown(QKeyEvent *event);
  void Answer(int answer);
};
