#include "app/platform.h"

#include "app/instance_channel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file in the runtime folder. QLockFile records the holder's process
// id, so the lock of a copy that crashed is taken over as stale. The runtime
// folder is this user's on this machine: a lock naming another machine
// (a home folder shared over the network) is stale as well.
class LockFileGuard : public SingleInstanceGuard {
 public:
  LockFileGuard(const QString &lockPath, const QString &serverName)
      : lockPath_(lockPath), lock_(lockPath), channel_(serverName), serverName_(serverName) {
    lock_.setStaleLockTime(0);
  }
  bool acquire() override {
    if (lock_.isLocked()) return true;
    if (lock_.tryLock(0)) return true;
    // A lock that cannot be made guards nothing, and must not keep the
    // program from starting without a word: the book's own lock still
    // keeps a second copy off the book.
    if (lock_.error() != QLockFile::LockFailedError) return true;
    qint64 pid = 0;
    QString host, app;
    const bool stale = lock_.getLockInfo(&pid, &host, &app)
                           ? !host.isEmpty() && host != QSysInfo::machineHostName()
                           : NamesNobodyForLong(lockPath_);
    if (stale) {
      lock_.removeStaleLockFile();
      return lock_.tryLock(0);
    }
    return false;
  }
  bool listen(std::function<void()> onLaterStart) override {
    return lock_.isLocked() && channel_.listen(std::move(onLaterStart));
  }
  bool wakeRunningCopy() override { return InstanceChannel::Wake(serverName_); }

 private:
  // A lock cut short as it was made (a crash, a power failure) names no
  // process; its maker would have named one at once.
  static bool NamesNobodyForLong(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && qAbs(info.lastModified().msecsTo(QDateTime::currentDateTime())) > 10000;
  }

  QString lockPath_;
  QLockFile lock_;
  InstanceChannel channel_;
  QString serverName_;
};

// Where the guard has no folder of the user's own: no guard at all. The
// book's own lock still keeps a second copy off the book.
class NoGuard : public SingleInstanceGuard {
 public:
  bool acquire() override { return true; }
  bool listen(std::function<void()>) override { return false; }
  bool wakeRunningCopy() override { return false; }
};

// A folder that is the user's alone: a folder (not a link to one) that this
// user owns and nobody else may enter.
bool OwnPrivateFolder(const QString &folder) {
  struct stat st {};
  return !folder.isEmpty() && QDir::isAbsolutePath(folder) &&
         ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

}  // namespace

QString SingleInstanceFolder() {
  // The session's runtime folder, when it is what it should be.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (OwnPrivateFolder(runtime)) return runtime;
  // Without one (su, ssh): a folder of the user's own under the home, never
  // the shared temporary folder, where anyone could put a lock first.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (cache.isEmpty()) return {};
  const QString folder = QDir(cache).filePath(QStringLiteral("instance"));
  QDir().mkpath(cache);
  const QByteArray name = QFile::encodeName(folder);
  ::mkdir(name.constData(), 0700);
  struct stat st {};
  // Made by this user before, with another mode: it is the user's own.
  if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 0777) != 0700)
    ::chmod(name.constData(), 0700);
  return OwnPrivateFolder(folder) ? folder : QString();
}

std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                               const QString &lockFolder) {
  const QString folder = lockFolder.isEmpty() ? SingleInstanceFolder() : lockFolder;
  if (folder.isEmpty()) return std::make_unique<NoGuard>();
  // A socket in the user's own folder: other users never reach it.
  const QDir dir(folder);
  return std::make_unique<LockFileGuard>(dir.filePath(name + QStringLiteral(".lock")),
                                         dir.absoluteFilePath(name + QStringLiteral(".socket")));
}

bool ProgramFolderMayHoldTheBook(const QString &) {
  // Programs live in system or build folders here; a book there would be
  // lost with the next clean build or package update.
  return false;
}

void ActivatePersianKeyboardLayout() {
  // The desktop's own keyboard settings choose the layout here.
}

bool MiddleEastLanguageSupported() {
  // Right-to-left text needs a face that can shape Arabic script.
  return QFontDatabase::families(QFontDatabase::Arabic).size() > 0;
}
