#pragma once

#include "ledger/safe_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// What a book file on disk looked like when this program last read or
// wrote it. A save compares it with the file as it is now, so that a book
// another program changed is never written over without asking.
struct FileFingerprint {
  bool exists = false;
  qint64 size = 0;
  qint64 modifiedMs = 0;  // since the epoch, UTC
  QByteArray hash;        // of all the bytes; empty when they could not be read
  bool readable = false;

  // Reads the whole file once.
  static FileFingerprint Of(const QString &path);
  // The file as it is now, with the digest of the bytes just read from it
  // (the reading took it on the way): no second reading when the size still
  // agrees with what was read, else the same as Of().
  static FileFingerprint OfRead(const QString &path, qint64 sizeRead, const QByteArray &md5);
  // The same file: both missing, or the same size, time and bytes.
  bool sameAs(const FileFingerprint &other) const;
};

// Who holds a book open, as the lock beside it tells.
struct BookHolder {
  QString user;  // empty when the lock does not say
  QString host;
  qint64 pid = 0;
  QDateTime lastSeen;  // the holder's last sign of life (the lock's refresh)
};

// One program per book: a lock file beside the book in its data folder,
// held while the book is open, and refreshed by its holder every minute.
//
// A lock whose holder is gone is taken over: on this machine when the
// holder's process is dead, whoever's it was (where the folder lets the file
// be removed). A lock of another machine, or one whose holder cannot be seen
// from here, is never taken over unasked: once it has not been refreshed for
// a few minutes, tryLock() says Stale and the caller may ask the user, then
// call takeOver(). Of several programs taking over one stale lock at once,
// exactly one gets it: a lock file goes only under the removal lock
// (doraradi.lock.rm, made exclusively), and only when it is still the very
// file that was judged.
//
// The file is made exclusively, so it never follows a link planted in its
// place, with the book's owner-only mode (the book's own mode when the user
// opened it to others, so that they can see who has it). It names the
// process, the program, the machine and its boot, and the user, in the
// lines QLockFile reads, so that earlier copies of the program understand it.
class BookLock {
 public:
  enum class Outcome {
    Locked,
    HeldByOther,  // a holder that lives, or may: refreshed lately
    Stale,        // no sign of its holder for staleAfterMs(): takeOver() if the user agrees
    Stuck,        // its holder is gone, but its file may not be removed here
    Failed,       // no lock file can be made (no right to write, a full disk)
  };

  explicit BookLock(const QString &dataFolder);
  ~BookLock();
  BookLock(const BookLock &) = delete;
  BookLock &operator=(const BookLock &) = delete;

  // Tries once, without waiting for a holder (a few milliseconds at most
  // while another program takes over the same stale lock).
  Outcome tryLock();
  // After Stale: removes that same lock and takes its place. A lock that
  // changed since (its holder came back, another program took it) is judged
  // again instead.
  Outcome takeOver();
  bool isLocked() const;
  void unlock();

  // The holder named by the lock now on disk (after HeldByOther, Stale, Stuck).
  BookHolder holder() const;

  // The holder's sign of life: done every refreshMs() while locked; true
  // while the file at the lock's path is still this lock.
  bool refresh();
  // Runs when a refresh finds another program's lock in this one's place
  // (taken over after its user agreed: this machine slept, say).
  void setOnLost(std::function<void()> onLost) { onLost_ = std::move(onLost); }

  QString lockPath() const { return lockPath_; }
  // After Failed: why no lock file could be made, as FileErrorText gives it
  // (empty when the system did not say).
  QString failureText() const;
  static QString LockPathIn(const QString &dataFolder);  // <folder>/doraradi.lock

  // This process's user and machine, as the lock records them.
  static QString CurrentUser();
  static QString CurrentHost();

  static int refreshMs();
  static qint64 staleAfterMs();
  // For tests: how long a lock may go unrefreshed before it counts as stale.
  static void setStaleAfterMs(qint64 ms);

  struct Held;
  struct Seen;

 private:
  Outcome attempt(bool takeStale);
  Outcome judge(const Seen &seen, bool takeStale);

  QString lockPath_;
  std::shared_ptr<Held> held_;
  std::unique_ptr<Seen> stale_;  // the lock judged Stale, for takeOver()
  QTimer refresher_;
  std::function<void()> onLost_;
  int failureCode_ = 0;
};
