#include "ledger/book_guard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

FileFingerprint FileFingerprint::Of(const QString &path) {
  FileFingerprint f;
  const QFileInfo info(path);
  if (!info.exists()) return f;
  f.exists = true;
  f.size = info.size();
  f.modifiedMs = info.lastModified().toMSecsSinceEpoch();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return f;
  // A digest fast enough for a book of many megabytes at every save; it
  // guards against mistakes, not against an attacker.
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file) || file.error() != QFileDevice::NoError) return f;
  f.hash = hash.result();
  f.readable = true;
  return f;
}

bool FileFingerprint::sameAs(const FileFingerprint &other) const {
  if (!exists || !other.exists) return exists == other.exists;
  // Bytes that could not be read cannot be vouched for.
  if (!readable || !other.readable) return false;
  return size == other.size && modifiedMs == other.modifiedMs && hash == other.hash;
}

namespace {
// The lock's own file names the process and the machine; the user goes
// into this companion, written by the holder once it has the lock.
const char kInfoSuffix[] = ".info";
}  // namespace

BookLock::BookLock(const QString &dataFolder)
    : lockPath_(LockPathIn(dataFolder)),
      infoPath_(lockPath_ + QLatin1String(kInfoSuffix)),
      lock_(std::make_unique<QLockFile>(lockPath_)) {
  // Only a dead process's lock is stale, never an old but living one.
  lock_->setStaleLockTime(0);
}

BookLock::~BookLock() {
  unlock();
}

QString BookLock::LockPathIn(const QString &dataFolder) {
  // Not "doraradi.zrv.*": those names are the save's temporary files.
  return QDir(dataFolder).filePath(QStringLiteral("doraradi.lock"));
}

namespace {
// A holder writes its name into the lock at once; one still without a name
// after this long was cut short (a power failure as it was made). A shared
// folder may show another machine's name late, so this is not short.
constexpr qint64 kNamelessLockMs = 5 * 60 * 1000;
}  // namespace

bool BookLock::takeNamelessLock() {
  qint64 pid = 0;
  QString host, app;
  if (lock_->getLockInfo(&pid, &host, &app)) return false;
  const QFileInfo info(lockPath_);
  if (!info.isFile() || !info.isReadable() ||
      qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) < kNamelessLockMs)
    return false;
  // A process of this machine that has the lock keeps the file from going.
  return lock_->removeStaleLockFile() && lock_->tryLock(0);
}

BookLock::Outcome BookLock::tryLock() {
  if (lock_->isLocked()) return Outcome::Locked;
  if (lock_->tryLock(0) || (lock_->error() == QLockFile::LockFailedError && takeNamelessLock())) {
    QSaveFile info(infoPath_);
    if (info.open(QIODevice::WriteOnly)) {
      info.write(QStringLiteral("%1\n%2\n%3\n")
                     .arg(CurrentUser(), CurrentHost())
                     .arg(QCoreApplication::applicationPid())
                     .toUtf8());
      info.commit();
    }
    return Outcome::Locked;
  }
  return lock_->error() == QLockFile::LockFailedError ? Outcome::HeldByOther : Outcome::Failed;
}

bool BookLock::isLocked() const {
  return lock_->isLocked();
}

void BookLock::unlock() {
  if (!lock_->isLocked()) return;
  QFile::remove(infoPath_);
  lock_->unlock();
}

BookHolder BookLock::holder() const {
  BookHolder h;
  QString app;
  if (!lock_->getLockInfo(&h.pid, &h.host, &app)) return h;
  QFile info(infoPath_);
  if (info.open(QIODevice::ReadOnly)) {
    const QStringList lines = QString::fromUtf8(info.readAll()).split(QLatin1Char('\n'));
    // Only the companion of this very holder counts; an older one may be left.
    if (lines.size() >= 3 && lines[1] == h.host && lines[2].toLongLong() == h.pid)
      h.user = lines[0];
  }
  if (h.user.isEmpty()) h.user = QFileInfo(lockPath_).owner();
  return h;
}

QString BookLock::CurrentUser() {
#if defined(Q_OS_UNIX)
  if (const passwd *pw = getpwuid(geteuid())) {
    if (pw->pw_name && *pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  }
#endif
  for (const char *name : {"USERNAME", "USER", "LOGNAME"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value;
  }
  return {};
}

QString BookLock::CurrentHost() {
#ifdef Q_OS_WIN
  // The name QLockFile writes into the lock and compares on Windows; the
  // DNS name of QSysInfo differs from it (in letter case at least), and the
  // companion file would then never match its lock.
  const QString computer = qEnvironmentVariable("COMPUTERNAME");
  if (!computer.isEmpty()) return computer;
#endif
  return QSysInfo::machineHostName();
}
