#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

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
  // The same file: both missing, or the same size, time and bytes.
  bool sameAs(const FileFingerprint &other) const;
};

// Who holds a book open, as the lock beside it tells.
struct BookHolder {
  QString user;  // empty when the lock does not say
  QString host;
  qint64 pid = 0;
};

// One program per book: a lock file beside the book in its data folder,
// held while the book is open. A lock left by a process that died on this
// machine is taken over; one held on another machine (a shared folder) is
// respected for as long as it is there.
class BookLock {
 public:
  // Failed: the lock file could not be made (a folder without the right
  // to write, a full disk).
  enum class Outcome { Locked, HeldByOther, Failed };

  explicit BookLock(const QString &dataFolder);
  ~BookLock();
  BookLock(const BookLock &) = delete;
  BookLock &operator=(const BookLock &) = delete;

  // Tries once, without waiting.
  Outcome tryLock();
  bool isLocked() const;
  void unlock();

  // The holder named by the lock now on disk (valid after HeldByOther).
  BookHolder holder() const;

  QString lockPath() const { return lockPath_; }
  static QString LockPathIn(const QString &dataFolder);  // <folder>/doraradi.lock

  // This process's user and machine, as the lock records them.
  static QString CurrentUser();
  static QString CurrentHost();

 private:
  // Takes over a lock file that names no holder and is not new.
  bool takeNamelessLock();

  QString lockPath_;
  QString infoPath_;
  std::unique_ptr<QLockFile> lock_;
};
