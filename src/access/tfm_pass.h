#pragma once

#include <QDialog>

struct AppState;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

// The password window: asked for at start-up when the book has a password,
// and from the menu to set, change or remove it.
class Tfm_pass : public QDialog {
  Q_OBJECT

 public:
  Tfm_pass(AppState &state, Prompter &prompter, QWidget *parent = nullptr);

  QLabel *Label1 = nullptr;
  QLabel *Label2 = nullptr;
  QLabel *Label3 = nullptr;
  QLineEdit *Edit1 = nullptr;
  QLineEdit *Edit2 = nullptr;
  QLineEdit *Edit3 = nullptr;
  QPushButton *Button1 = nullptr;

  // The handlers, public so that the start-up and tests can drive them.
  void FormShow();
  void Edit1KeyDown();  // Enter
  void Edit2KeyDown();
  void Edit3KeyDown();
  void Button1Click();
  // Whether the window may close now.
  bool FormCloseQuery();

  // Whether the last showing at start-up, or for a restored book, ended with
  // the right password typed.
  bool passwordAccepted() const { return accepted_; }
  // Asks for the password of a book about to be restored, as at start-up;
  // closing the window gives the restore up. True when it was typed right.
  bool AskRestoredPassword(qint32 password);

  // The PasswordMode of AskRestoredPassword while the window is open.
  static constexpr int kRestoreMode = 3;

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void EditChange(QLineEdit *edit);
  void Refuse(QLineEdit *edit, const QString &message);

  AppState &state_;
  Prompter &prompter_;
  bool accepted_ = false;
  qint32 restoredPassword_ = 0;
};
