#pragma once

#include "calendar/solar_calendar.h"
#include "ledger/book_guard.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_table.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

struct AppState;
class Prompter;

// Keeps the open book safe on disk: holds its lock, remembers the file as it
// was loaded or last saved, and saves the book once the user pauses after a
// change. The save at exit, the save at a pause and the save when the
// desktop session ends are one routine, so they fail and report alike.
class BookSaver : public QObject, private LedgerTable::Listener {
  Q_OBJECT
 public:
  enum class Occasion { Pause, SessionEnd, Exit };
  enum class Outcome {
    Saved,
    Failed,    // the file could not be written; the book stays unsaved
    NotSaved,  // nothing to do, not allowed, or the user chose to leave it
    Stay,      // at exit: the user chose to stay in the program
  };

  BookSaver(AppState &state, Prompter &prompter, QObject *parent = nullptr);
  ~BookSaver() override;

  // The day of the daily backup, asked at each save; the clock's by default.
  void setClock(std::function<SolarDate()> clock) { clock_ = std::move(clock); }
  // How long a pause must last before the book is saved.
  void setPauseMs(int ms) { timer_.setInterval(ms); }
  int pauseMs() const { return timer_.interval(); }
  // The date key of a daily backup made now.
  int backupDateKey() const { return DateKey(clock_()); }

  // Start-up, before the book is read: takes the lock beside the book in the
  // data folder, then removes what interrupted saves of ours left there.
  // While another program holds it, the user is told who and may try again
  // or leave; false when they leave (nothing is read or removed then).
  bool lockBook();
  // After the book was read. With mayReplace false (a book that could not
  // be read whole nor kept aside), no save replaces the file unless the
  // user chooses so at exit.
  void bookLoaded(bool mayReplace);
  // Before the book is written into another folder: true when no other
  // program has a book open there (the lock there is then held until
  // bookMoved); otherwise the user is told who has it.
  bool mayWriteIn(const QString &folder);
  // After the book was written into another folder, with what that save
  // gave. When its path moved there, the lock moves with it and that file is
  // the one last saved; a daily backup that failed there is told as at any save.
  void bookMoved(const SaveResult &result = {});

  // Before a copy of the book is written into a folder: true for one where
  // no other program has a book open (the user is told who has it
  // otherwise). Nothing stays locked. In the book's own folder the copy
  // replaces the book: a book not read whole, or changed elsewhere, is then
  // replaced only when the user chooses so.
  bool mayWriteCopyIn(const QString &folder);
  // A copy was written at path: when that is the book itself, it is now the
  // file last saved, and a daily backup that failed is told as at any save.
  void fileWritten(const QString &path, const SaveResult &result = {});

  Outcome save(Occasion occasion, bool mayAsk = true);
  // A key or a click: the pause starts again.
  void activity();
  // The plan beside the book changed: saved at the pause like the table.
  void planChanged() { changed(); }

  bool unsaved() const { return dirty_; }
  // Saves wait for the user's choice (unreadable book, or changed elsewhere).
  bool held() const { return hold_ != Hold::None; }
  const FileFingerprint &known() const { return known_; }
  BookLock *lock() const { return lock_.get(); }

 signals:
  void saved();

 private:
  enum class Hold { None, Unread, ChangedElsewhere };

  // LedgerTable::Listener
  void cellChanged(int, int) override { changed(); }
  void rowCountChanged(int, int) override { changed(); }
  void headerFixedChanged() override { changed(); }
  void tableReset() override { changed(); }
  void currentChanged(int, int) override { activity(); }

  void changed();
  // Asks whether to write over a file that is not the one last seen; true
  // to go on with the save. *stay is set when the user chose to stay.
  bool mayOverwrite(Occasion occasion, bool mayAsk, bool *stay);
  void report(const QString &text);
  // A failed daily backup is told once, until a save makes it.
  void reportBackup(const SaveResult &result, bool mayAsk);
  // The book and its plan as they are on disk now become the known ones.
  void rememberFiles(const QString &path);
  QString refusal(BookLock &lock, BookLock::Outcome outcome, const QString &folder) const;

  AppState &state_;
  Prompter &prompter_;
  std::function<SolarDate()> clock_;
  QTimer timer_;
  std::unique_ptr<BookLock> lock_;
  QString lockedFolder_;
  std::unique_ptr<BookLock> pending_;  // taken by mayWriteIn
  QString pendingFolder_;
  FileFingerprint known_;
  FileFingerprint knownPlan_;  // the plan beside the book, as last read or saved
  Hold hold_ = Hold::None;
  bool active_ = false;  // the book was read; changes count from now on
  bool dirty_ = false;
  bool busy_ = false;
  bool failureReported_ = false;
  bool backupFailureReported_ = false;
};
