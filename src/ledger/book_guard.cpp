#include "ledger/book_guard.h"

#include "ledger/safe_file.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#elif defined(Q_OS_WIN)
#include <windows.h>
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

FileFingerprint FileFingerprint::OfRead(const QString &path, qint64 sizeRead,
                                        const QByteArray &md5) {
  const QFileInfo info(path);
  if (md5.isEmpty() || !info.exists() || info.size() != sizeRead) return Of(path);
  FileFingerprint f;
  f.exists = true;
  f.size = info.size();
  f.modifiedMs = info.lastModified().toMSecsSinceEpoch();
  f.hash = md5;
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

constexpr int kRefreshMs = 60 * 1000;
// Five refreshes missed: the holder is gone, or its machine sleeps.
qint64 gStaleAfterMs = 5 * 60 * 1000;
// A holder names itself the moment its lock is made; one still without a
// name after this long was cut short (a power failure as it was made). A
// shared folder may show another machine's name late, so this is not short.
constexpr qint64 kNamelessLockMs = 5 * 60 * 1000;
// The removal lock is held for a few system calls; one older than this was
// left by a program that died in them.
constexpr qint64 kRemovalLockMs = 30 * 1000;
// While another program takes over the same stale lock, at most this long.
constexpr int kContestMs = 3000;

const char kRemovalSuffix[] = ".rm";
// Earlier copies of the program wrote the user into this companion.
const char kOldInfoSuffix[] = ".info";

QString MachineName() {
#if defined(Q_OS_WIN)
  // As QLockFile names the machine there, without asking the network.
  return qEnvironmentVariable("COMPUTERNAME");
#else
  return QSysInfo::machineHostName();
#endif
}

QString ProgramName() {
  if (!QCoreApplication::instance()) return {};
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QByteArray OneLine(const QString &text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace('\n', ' ');
  return bytes;
}

// The lines QLockFile writes (process, program, machine, its id, its boot),
// then the user and the time the lock was made, which tells one holder's
// lock from the next even when a process id comes back.
QByteArray LockContents() {
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + OneLine(ProgramName()) +
         '\n' + OneLine(MachineName()) + '\n' + QSysInfo::machineUniqueId() + '\n' +
         QSysInfo::bootUniqueId() + '\n' + OneLine(BookLock::CurrentUser()) + '\n' +
         QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n';
}

struct LockInfo {
  bool named = false;  // process, program and machine are all there
  qint64 pid = 0;
  QString program;
  QString host;
  QByteArray hostId;
  QByteArray bootId;
  QString user;
};

LockInfo ParseLock(const QByteArray &bytes) {
  LockInfo info;
  QList<QByteArray> lines = bytes.split('\n');
  // The last piece has no line end: it may be cut short.
  lines.removeLast();
  if (lines.size() < 3) return info;
  bool ok = false;
  info.pid = lines[0].toLongLong(&ok);
  if (!ok || info.pid <= 0) return info;
  info.named = true;
  info.program = QString::fromUtf8(lines[1]);
  info.host = QString::fromUtf8(lines[2]);
  if (lines.size() > 3) info.hostId = lines[3];
  if (lines.size() > 4) info.bootId = lines[4];
  if (lines.size() > 5) info.user = QString::fromUtf8(lines[5]);
  return info;
}

bool SameMachine(const LockInfo &info) {
  const QByteArray ourId = QSysInfo::machineUniqueId();
  if (!info.hostId.isEmpty() && !ourId.isEmpty()) return info.hostId == ourId;
  return info.host.isEmpty() || info.host == MachineName();
}

// Whether a process of this machine with that id runs, whoever's it is.
bool ProcessAlive(qint64 pid) {
  if (pid <= 0) return false;
#if defined(Q_OS_UNIX)
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#elif defined(Q_OS_WIN)
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  const DWORD state = WaitForSingleObject(process, 0);
  CloseHandle(process);
  return state == WAIT_TIMEOUT;
#else
  return true;
#endif
}

#if defined(Q_OS_UNIX)
qint64 MTimeMs(const struct stat &st) {
  return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}
#endif

}  // namespace

// Whether this process holds that file as a lock under a name other than path.
static bool HeldElsewhere(quint64 device, quint64 inode, const QString &path);

// A lock file as this program found it.
struct BookLock::Seen {
  bool exists = false;
  bool regular = false;   // a plain file: not a link, a folder or a pipe
  bool readable = false;  // its bytes could be read
  QByteArray bytes;
  qint64 modifiedMs = 0;
  quint64 device = 0, inode = 0;  // 0 where the system does not tell
  QString owner;
  enum class Flock { Unknown, Free, Held } flock = Flock::Unknown;

  // The very file that was judged, unchanged.
  bool sameAs(const Seen &o) const {
    return exists && o.exists && regular == o.regular && device == o.device && inode == o.inode &&
           modifiedMs == o.modifiedMs && readable == o.readable && bytes == o.bytes;
  }
  qint64 ageMs() const { return qAbs(QDateTime::currentMSecsSinceEpoch() - modifiedMs); }

  static Seen Of(const QString &path, bool probeFlock);
};

BookLock::Seen BookLock::Seen::Of(const QString &path, bool probeFlock) {
  Seen seen;
#if defined(Q_OS_UNIX)
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) {
    seen.exists = errno != ENOENT && errno != ENOTDIR;
    return seen;
  }
  seen.exists = true;
  seen.regular = S_ISREG(st.st_mode);
  seen.device = quint64(st.st_dev);
  seen.inode = quint64(st.st_ino);
  seen.modifiedMs = MTimeMs(st);
  if (const passwd *pw = getpwuid(st.st_uid)) seen.owner = QString::fromLocal8Bit(pw->pw_name);
  if (!seen.regular) return seen;
  // This process's own lock under another name is not opened: where the
  // filesystem keeps holds per process (NFS), closing any opening of the
  // file would let go of the holder's.
  if (HeldElsewhere(seen.device, seen.inode, path)) return seen;
  // Never through a link, and never waiting on a pipe put in its place.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return seen;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n >= 0) {
      seen.readable = true;
      seen.bytes = QByteArray(buffer, int(n));
    }
    // A shared lock next to the holder's exclusive one: it fails only while
    // a living holder has the file, and never disturbs others who look.
    if (probeFlock) {
      if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        seen.flock = Flock::Free;
        ::flock(fd, LOCK_UN);
      } else if (errno == EWOULDBLOCK) {
        seen.flock = Flock::Held;
      }
    }
  }
  ::close(fd);
#else
  Q_UNUSED(probeFlock);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return seen;
  seen.exists = true;
  seen.regular = info.isFile() && !info.isSymLink();
  seen.modifiedMs = info.lastModified().toMSecsSinceEpoch();
  seen.owner = info.owner();
  if (!seen.regular) return seen;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    seen.bytes = file.read(4096);
    seen.readable = file.error() == QFileDevice::NoError;
  }
#endif
  return seen;
}

// A lock this process holds: the open file and the name it goes by now.
// Shared by the BookLocks that reach the same file under other names (the
// folder was renamed, or is reached through a link).
struct BookLock::Held {
  QString path;
#if defined(Q_OS_UNIX)
  int fd = -1;
  quint64 device = 0, inode = 0;
#else
  std::unique_ptr<QFile> file;
#endif

  ~Held();
  // Whether the file at path is still this lock.
  bool atPath() const;
};

namespace {
std::mutex &HeldMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<BookLock::Held>> &HeldLocks() {
  static std::vector<std::weak_ptr<BookLock::Held>> locks;
  return locks;
}
}  // namespace

static bool HeldElsewhere(quint64 device, quint64 inode, const QString &path) {
#if defined(Q_OS_UNIX)
  std::lock_guard<std::mutex> guard(HeldMutex());
  for (const auto &weak : HeldLocks()) {
    const std::shared_ptr<BookLock::Held> held = weak.lock();
    if (held && held->device == device && held->inode == inode &&
        QFileInfo(held->path).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
      return true;
  }
#else
  Q_UNUSED(device);
  Q_UNUSED(inode);
  Q_UNUSED(path);
#endif
  return false;
}

bool BookLock::Held::atPath() const {
#if defined(Q_OS_UNIX)
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && quint64(st.st_dev) == device &&
         quint64(st.st_ino) == inode;
#else
  return QFileInfo::exists(path);
#endif
}

BookLock::Held::~Held() {
#if defined(Q_OS_UNIX)
  // Removed while still held, so that nobody finds it unheld and judges it;
  // and only when the name still leads to this file, not to a lock of
  // someone else's that took its place.
  if (atPath()) ::unlink(QFile::encodeName(path).constData());
  if (fd >= 0) ::close(fd);
#else
  // Windows keeps a file that is open from going: close it first.
  if (file) file->close();
  QFile::remove(path);
#endif
}

namespace {

enum class Made { Made, Exists, Failed };

// Creates path exclusively (never through a link put in its place) with the
// given mode, whatever the umask, and holds it.
#if defined(Q_OS_UNIX)
Made CreateExclusive(const QString &path, mode_t mode, int *fdOut) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Made::Exists : Made::Failed;
  ::fchmod(fd, mode);
  *fdOut = fd;
  return Made::Made;
}

bool WriteAll(int fd, const QByteArray &bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The holder's hold on its lock file, which goes with its process. Other
// programs only look at a new lock for an instant (a shared hold, let go at
// once), so the hold is tried for a while. True as well where the filesystem
// keeps no such holds: the others cannot see any there either.
bool HoldFlock(int fd) {
  for (int i = 0; i < 500; ++i) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    QThread::usleep(1000);
  }
  return false;
}

// The lock is as private as the book: owner only, or what the user opened
// the book to (read and write only) so that those who share it see who has it.
mode_t LockMode(const QString &lockPath) {
  struct stat st {};
  const QByteArray book =
      QFile::encodeName(QFileInfo(lockPath).dir().filePath(QStringLiteral("doraradi.zrv")));
  if (::stat(book.constData(), &st) == 0 && S_ISREG(st.st_mode)) return (st.st_mode & 0666) | 0600;
  return 0600;
}
#endif

bool RemoveFile(const QString &path) {
#if defined(Q_OS_UNIX)
  // unlink never follows a link: it removes the name itself.
  return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
#else
  return QFile::remove(path) || !QFileInfo::exists(path);
#endif
}

}  // namespace

BookLock::BookLock(const QString &dataFolder) : lockPath_(LockPathIn(dataFolder)) {
  refresher_.setInterval(kRefreshMs);
  QObject::connect(&refresher_, &QTimer::timeout, [this] { refresh(); });
}

BookLock::~BookLock() {
  unlock();
}

QString BookLock::LockPathIn(const QString &dataFolder) {
  // Not "doraradi.zrv.*": those names are the save's temporary files.
  return QDir(dataFolder).filePath(QStringLiteral("doraradi.lock"));
}

int BookLock::refreshMs() {
  return kRefreshMs;
}

qint64 BookLock::staleAfterMs() {
  return gStaleAfterMs;
}

void BookLock::setStaleAfterMs(qint64 ms) {
  gStaleAfterMs = ms;
}

BookLock::Outcome BookLock::tryLock() {
  return attempt(false);
}

QString BookLock::failureText() const {
  if (failureCode_ == 0) return {};
  return FileErrorText(failureCode_, QString::fromLocal8Bit(std::strerror(failureCode_)));
}

BookLock::Outcome BookLock::takeOver() {
  return attempt(true);
}

// The outcome of one look, or Retry when the lock changed under it.
namespace {
constexpr int kRetry = -1;
}

BookLock::Outcome BookLock::attempt(bool takeStale) {
  if (held_) return Outcome::Locked;
  QDeadlineTimer contest(kContestMs);
  for (int round = 0;; ++round) {
    // Made here, or judged: a lock on disk, or none any more.
#if defined(Q_OS_UNIX)
    int fd = -1;
    const Made made = CreateExclusive(lockPath_, LockMode(lockPath_), &fd);
#else
    auto file = std::make_unique<QFile>(lockPath_);
    const Made made =
        file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
            ? Made::Made
            : (QFileInfo::exists(lockPath_) || QFileInfo(lockPath_).isSymLink() ? Made::Exists
                                                                                : Made::Failed);
#endif
    if (made == Made::Failed) {
      failureCode_ = LastFileErrorCode();
      return Outcome::Failed;
    }
    if (made == Made::Made) {
      auto held = std::make_shared<Held>();
      held->path = lockPath_;
      bool written = false;
#if defined(Q_OS_UNIX)
      held->fd = fd;
      struct stat st {};
      if (::fstat(fd, &st) == 0) {
        held->device = quint64(st.st_dev);
        held->inode = quint64(st.st_ino);
      }
      // Held before it names anyone: a lock with a name is a held one.
      if (!HoldFlock(fd)) {
        // Another program looks at the new file for longer than it ever
        // should: without its hold this lock would look dead to others.
        // `held` removes it; it is made again after a moment.
        if (contest.hasExpired()) return Outcome::HeldByOther;
        continue;
      }
      written = WriteAll(fd, LockContents());
#else
      held->file = std::move(file);
      written = held->file->write(LockContents()) >= 0 && held->file->flush();
#endif
      if (!written) {
        // A full disk: the lock goes with `held`.
        failureCode_ = LastFileErrorCode();
        return Outcome::Failed;
      }
      {
        std::lock_guard<std::mutex> guard(HeldMutex());
        auto &all = HeldLocks();
        all.erase(std::remove_if(all.begin(), all.end(), [](const auto &w) { return w.expired(); }),
                  all.end());
        all.push_back(held);
      }
      held_ = std::move(held);
      stale_.reset();
      // What an earlier copy of the program left beside its lock is no one's now.
      RemoveFile(lockPath_ + QLatin1String(kOldInfoSuffix));
      refresher_.start();
      return Outcome::Locked;
    }
    const Seen seen = Seen::Of(lockPath_, true);
    const int verdict = int(judge(seen, takeStale));
    if (verdict != kRetry) return Outcome(verdict);
    if (contest.hasExpired()) return Outcome::HeldByOther;
    QThread::msleep(round < 10 ? 2 : 20);
  }
}

BookLock::Outcome BookLock::judge(const Seen &seen, bool takeStale) {
  if (!seen.exists) return Outcome(kRetry);   // gone meanwhile: try to make it again
  if (!seen.regular) return Outcome::Failed;  // something else lies in its place
#if defined(Q_OS_UNIX)
  {
    // This process's own lock, reached under another name.
    std::lock_guard<std::mutex> guard(HeldMutex());
    for (const auto &weak : HeldLocks()) {
      const std::shared_ptr<Held> held = weak.lock();
      if (!held || held->device != seen.device || held->inode != seen.inode) continue;
      if (QFileInfo(held->path).absoluteFilePath() == QFileInfo(lockPath_).absoluteFilePath())
        break;  // the same name: another user of the book within this process
      held->path = lockPath_;
      held_ = held;
      refresher_.start();
      return Outcome::Locked;
    }
  }
#endif
  const LockInfo info = ParseLock(seen.bytes);
  const bool refreshed = seen.ageMs() < gStaleAfterMs;
  bool gone = false;  // the holder is surely gone
  bool stale = false;
  if (!seen.readable) {
    // Another user's private lock: only its time tells.
    stale = !refreshed;
  } else if (!info.named) {
    gone = seen.ageMs() >= kNamelessLockMs && seen.flock != Seen::Flock::Held;
  } else if (SameMachine(info)) {
    if (!info.bootId.isEmpty() && !QSysInfo::bootUniqueId().isEmpty() &&
        info.bootId != QSysInfo::bootUniqueId())
      gone = true;  // made before the machine last started
    else if (seen.flock == Seen::Flock::Free)
      gone = true;  // no living process holds it
    else if (seen.flock == Seen::Flock::Unknown)
      gone = !ProcessAlive(info.pid);
    // A process id in use again by another program: only the time tells.
    stale = !gone && seen.flock != Seen::Flock::Held && !refreshed;
  } else {
    stale = !refreshed;  // another machine's: it may well be alive
  }
  if (stale && !gone) {
    if (!takeStale || !stale_ || !stale_->sameAs(seen)) {
      stale_ = std::make_unique<Seen>(seen);
      return Outcome::Stale;
    }
    gone = true;  // the user agreed, and it is the lock they were shown
  }
  if (!gone) return Outcome::HeldByOther;

  // One remover at a time, and only of the very file judged.
  const QString removalPath = lockPath_ + QLatin1String(kRemovalSuffix);
#if defined(Q_OS_UNIX)
  int removalFd = -1;
  const Made removal = CreateExclusive(removalPath, 0600, &removalFd);
  if (removal == Made::Made) {
    WriteAll(removalFd, LockContents());
  }
#else
  QFile removalFile(removalPath);
  const Made removal = removalFile.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                        QFile::ReadOwner | QFile::WriteOwner)
                           ? Made::Made
                           : (QFileInfo::exists(removalPath) ? Made::Exists : Made::Failed);
#endif
  if (removal == Made::Failed) return Outcome::Stuck;  // no right to change the folder
  if (removal == Made::Exists) {
    const Seen other = Seen::Of(removalPath, false);
    if (other.exists && other.ageMs() > kRemovalLockMs) RemoveFile(removalPath);
    return Outcome(kRetry);
  }
  Outcome verdict = Outcome(kRetry);
  if (Seen::Of(lockPath_, false).sameAs(seen) && !RemoveFile(lockPath_)) verdict = Outcome::Stuck;
#if defined(Q_OS_UNIX)
  ::unlink(QFile::encodeName(removalPath).constData());
  ::close(removalFd);
#else
  removalFile.close();
  QFile::remove(removalPath);
#endif
  return verdict;
}

bool BookLock::isLocked() const {
  return held_ != nullptr;
}

void BookLock::unlock() {
  refresher_.stop();
  held_.reset();
}

bool BookLock::refresh() {
  if (!held_) return false;
#if defined(Q_OS_UNIX)
  // Only the time changes: nothing is written.
  ::futimens(held_->fd, nullptr);
#else
  held_->file->setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
#endif
  if (held_->atPath()) return true;
  // Gone with its folder (renamed, unmounted) is not taken: the saves look
  // at the folder themselves.
  if (onLost_ && Seen::Of(lockPath_, false).exists) onLost_();
  return false;
}

BookHolder BookLock::holder() const {
  BookHolder h;
  const Seen seen = Seen::Of(lockPath_, false);
  if (!seen.exists) return h;
  h.lastSeen = QDateTime::fromMSecsSinceEpoch(seen.modifiedMs);
  const LockInfo info = ParseLock(seen.bytes);
  if (info.named) {
    h.pid = info.pid;
    h.host = info.host;
    h.user = info.user;
    if (h.user.isEmpty()) {
      // An earlier copy's companion; only that of this very holder counts.
      const Seen old = Seen::Of(lockPath_ + QLatin1String(kOldInfoSuffix), false);
      const QStringList lines = QString::fromUtf8(old.bytes).split(QLatin1Char('\n'));
      if (old.regular && lines.size() >= 3 && lines[1] == h.host && lines[2].toLongLong() == h.pid)
        h.user = lines[0];
    }
  }
  if (h.user.isEmpty()) h.user = seen.owner;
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
  return MachineName();
}
