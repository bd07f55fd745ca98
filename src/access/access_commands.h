#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

struct AppState;
struct SaveResult;
class Prompter;
class SettingsStore;
class Tfm_findpath;
class Tfm_pass;

// The menu commands of the data folder and the password: save a copy (N15),
// restore from a file (N20), move the data folder (N27), edit the password (N30).
class AccessCommands {
 public:
  AccessCommands(AppState &state, SettingsStore &store, Prompter &prompter, Tfm_findpath &findpath,
                 Tfm_pass &pass, std::function<void()> afterRestore);

  void N15Click();
  void N20Click();
  void N27Click();
  void N30Click();

  // N27 writes the book into a new folder only when mayWriteIn(folder)
  // allows it (no other program has a book open there), and calls
  // afterMove with what the save there gave, written or not.
  void setMayWriteIn(std::function<bool(const QString &)> mayWriteIn) {
    mayWriteIn_ = std::move(mayWriteIn);
  }
  // The day the daily backup of a moved book is named after, asked at the
  // save (a program may run past midnight); the start's day without it.
  void setBackupDay(std::function<int()> dateKey) { backupDay_ = std::move(dateKey); }
  void setAfterMove(std::function<void(const SaveResult &)> afterMove) {
    afterMove_ = std::move(afterMove);
  }
  // The book's own save, for a password set, changed or removed: it is in
  // the file at once, not at the next pause or the exit.
  void setSaveNow(std::function<void()> saveNow) { saveNow_ = std::move(saveNow); }
  // Whether the file at a path holds the book as this program last read or
  // saved it (the data folder renamed or mounted elsewhere): moving the
  // book there then asks nothing, since nothing of anyone's is lost.
  void setIsTheBook(std::function<bool(const QString &)> isTheBook) {
    isTheBook_ = std::move(isTheBook);
  }

  // The restore's question: the question dialog's own, then what the book holds
  // and what the picked file holds, so that the user sees what is replaced.
  static QString RestoreQuestion(const AppState &state, int candidateEntries, const QString &file,
                                 int status, const QDateTime &modified);

  // The filter of the restore's file picker.
  static QString RestoreFilter();

 private:
  AppState &state_;
  SettingsStore &store_;
  Prompter &prompter_;
  Tfm_findpath &findpath_;
  Tfm_pass &pass_;
  std::function<void()> afterRestore_;
  std::function<bool(const QString &)> mayWriteIn_;
  std::function<void(const SaveResult &)> afterMove_;
  std::function<int()> backupDay_;
  std::function<void()> saveNow_;
  std::function<bool(const QString &)> isTheBook_;
};
