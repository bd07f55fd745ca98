#pragma once

#include "app/folder_identity.h"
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
class QThread;

// Keeps the open book safe on disk: holds its lock, remembers the file as it
// was loaded or last saved, and saves the book once the user pauses after a
// change. The save at exit, the save at a pause and the save when the
// desktop session ends are one routine, so they fail and report alike.
class BookSaver : public QObject, private LedgerTable::Listener {
  Q_OBJECT
 public:
  // Command: the user asked for it (a new password, saving again): saved
  // even when nothing changed, and told when it fails.
  enum class Occasion { Pause, SessionEnd, Exit, Command };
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
  // or leave; a lock whose holder has been silent for minutes may be taken
  // over once the user agrees, having seen who and since when. Where no lock
  // can be made, the user may also choose another folder: chooseFolder sets
  // the data folder (false when none was chosen). False when they leave
  // (nothing is read or removed then).
  bool lockBook(const std::function<bool()> &chooseFolder = {});
  // After bookLoaded: the book in memory is not the file's (a copy was
  // restored in its place at start-up); it is saved at the next pause.
  void markUnsaved();
  // After the book was read. With mayReplace false (a book that could not
  // be read whole nor kept aside), no save replaces the file unless the
  // user chooses so at exit.
  // `read`: what the load took of the file (its size and digest), so that
  // the book need not be read a second time for its fingerprint.
  void bookLoaded(bool mayReplace, const LedgerFileInfo *read = nullptr);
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

  // Writes the book now, on this thread: the exit, the session's end and
  // the user's commands. A save running in the background is waited for
  // first, so that two saves never run at once.
  Outcome save(Occasion occasion, bool mayAsk = true);
  // The save at a pause: the file is written from a copy of the table on
  // another thread, so that typing goes on meanwhile; what the user changes
  // during it is saved at the next pause. Whatever needs the user (a file
  // changed elsewhere) comes back here and is asked as save() asks it.
  void saveAtPause();
  // Whether a save runs in the background now; waits for it to end.
  bool saving() const { return bool(job_); }
  void waitForBackground();
  // A key or a click: the pause starts again.
  void activity();
  // The plan beside the book changed: saved at the pause like the table.
  void planChanged() { changed(); }

  // The text typed into an open cell editor counts as a change of the
  // book: pending tells whether the editor holds text the book has not,
  // commit writes it into the table and leaves the editor open.
  void setEditorHooks(std::function<bool()> pending, std::function<void()> commit) {
    editPending_ = std::move(pending);
    commitEdit_ = std::move(commit);
  }

  // Why the book is not being saved, if it is not.
  enum class SavingOff {
    None,
    Unread,            // the book did not read whole and was not kept aside
    ChangedElsewhere,  // the user chose not to write over another program's changes
    FolderGone,        // the data folder is not the one that was opened
    HeldByOther,       // another program has the book open
    Failing,           // the last save could not write the file
  };
  SavingOff savingOff() const;
  // One line in Persian saying that saving is off and why; empty when it is on.
  QString savingOffText() const;
  // The user asks to save again: what held the saves is looked at anew (and
  // asked again where it needs the user), then the book is saved.
  Outcome saveAgain();
  // Writes the book as it is now to a new file beside it (or, when its
  // folder is gone, where the user picks); the book itself stays as it is.
  // Returns the path written, or an empty text.
  QString saveCopyBeside();

  // When the program is about to end with nobody to answer (the session's
  // end, SIGTERM) and the book could not be saved: the book as it is now
  // goes into a new copy, beside the book or, where its folder is gone or
  // refuses it, in the user's documents, so that nothing typed is lost.
  // Nothing is asked or shown. Returns the path written, or an empty text.
  QString keepUnsavedCopy();

  bool unsaved() const { return dirty_; }
  // Saves wait for the user's choice (unreadable book, or changed elsewhere).
  bool held() const { return hold_ != Hold::None; }
  const FileFingerprint &known() const { return known_; }
  // Whether the file at path holds, byte for byte, the book as it was last
  // read or saved here.
  bool holdsLastSaved(const QString &path) const;
  BookLock *lock() const { return lock_.get(); }

 signals:
  void saved();
  // savingOff() may have changed.
  void savingStateChanged();

 private:
  enum class Hold { None, Unread, ChangedElsewhere, FolderGone, HeldByOther };

  // LedgerTable::Listener
  void cellChanged(int, int) override { changed(); }
  void rowCountChanged(int, int) override { changed(); }
  void headerFixedChanged() override { changed(); }
  void tableReset() override { changed(); }
  void rowRemoved(int) override { changed(); }
  void rowInserted(int) override { changed(); }
  void currentChanged(int, int) override { activity(); }

  void changed();
  void setHold(Hold hold);
  void setFailing(bool failing);
  // The data folder as it is now against the one the book was read from or
  // last moved to; true when it is the same (or cannot be told apart).
  bool folderIsTheOpenedOne();
  void rememberFolder();
  // Copies the other program's file to a free name beside it; false (told)
  // when it could not be kept.
  bool keepOtherAside(const QString &path);
  // Asks whether to write over a file that is not the one last seen; true
  // to go on with the save. *stay is set when the user chose to stay.
  bool mayOverwrite(Occasion occasion, bool mayAsk, bool *stay);
  // At exit, when the book cannot be saved: stay, leave, or leave with a
  // copy of the book written beside it or where the user picks.
  Outcome leaveOrStay(const QString &why);
  QString copyBeside();
  void report(const QString &text);
  // A failed daily backup is told once, until a save makes it.
  void reportBackup(const SaveResult &result, bool mayAsk);
  // The book and its plan as they are on disk now become the known ones.
  void rememberFiles(const QString &path, const LedgerFileInfo *read = nullptr);
  QString refusal(BookLock &lock, BookLock::Outcome outcome, const QString &folder) const;
  struct BackgroundSave;
  void finishBackground();
  // The bookkeeping of a save that wrote the book whole.
  void savedWhole(const SaveResult &result, const FileFingerprint &written,
                  const FileFingerprint &writtenPlan, bool mayAsk);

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
  QString folder_;  // the book's folder when its identity was taken
  FolderIdentity folderId_;
  std::function<bool()> editPending_;
  std::function<void()> commitEdit_;
  Hold hold_ = Hold::None;
  bool failing_ = false;
  bool active_ = false;  // the book was read; changes count from now on
  bool dirty_ = false;
  bool busy_ = false;
  // Counts the changes of the table, so that a save knows whether the book
  // changed while it was being written.
  quint64 generation_ = 0;
  std::unique_ptr<BackgroundSave> job_;
  quint64 jobNumber_ = 0;
  std::unique_ptr<QThread> thread_;
  bool failureReported_ = false;
  bool backupFailureReported_ = false;
};
