#pragma once

#include <QDialog>

#include <functional>

struct AppState;
struct SaveResult;
class Prompter;
class SettingsStore;
class QLabel;
class QLineEdit;
class QPushButton;

// The data-folder window: choose the folder at start-up (mode 0), move it
// (mode 1), or save a copy of the book into a folder (mode 2). The mode is
// state.passwordMode, read on each showing.
class Tfm_findpath : public QDialog {
  Q_OBJECT

 public:
  Tfm_findpath(AppState &state, SettingsStore &store, Prompter &prompter,
               QWidget *parent = nullptr);

  // bt_sabt registered a folder during the latest showing.
  bool registered() const { return registered_; }

  // bt_save writes a copy only into a folder that mayWriteIn allows (none
  // where another program has a book open), and tells written each file
  // and what its save gave (a daily backup that failed, for one).
  void setCopyGuard(std::function<bool(const QString &)> mayWriteIn,
                    std::function<void(const QString &, const SaveResult &)> written) {
    mayWriteIn_ = std::move(mayWriteIn);
    written_ = std::move(written);
  }

  // The day the daily backup of a copy over the book is named after, asked
  // at the save; the start's day without it.
  void setBackupDay(std::function<int()> dateKey) { backupDay_ = std::move(dateKey); }

  QLabel *label11 = nullptr;
  QLineEdit *Edit1 = nullptr;
  QPushButton *bt_sabt = nullptr;
  QPushButton *bt_save = nullptr;
  QPushButton *Button2 = nullptr;

  void FormShow();
  void Button2Click();
  void bt_sabtClick();
  void bt_saveClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  AppState &state_;
  SettingsStore &store_;
  Prompter &prompter_;
  bool registered_ = false;
  QString proposal_;  // the folder proposed at start-up, made when taken
  std::function<bool(const QString &)> mayWriteIn_;
  std::function<void(const QString &, const SaveResult &)> written_;
  std::function<int()> backupDay_;
};
