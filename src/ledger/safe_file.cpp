/*
 * Writes, reads, renames and removes files so that a failure leaves either the old contents or the
 * complete new ones, and reports each failure as an errno-style code with Persian text. A write
 * goes to a temporary file beside the target, is synced and measured, and only then takes the
 * target's name. The POSIX half works through descriptors and no-follow calls, while the Windows
 * half gets the same contract from QSaveFile and QFileInfo checks. Both halves share the error
 * texts, the code mapping and one lock-guarded test fault, which a whole-file write takes once at
 * its start and carries through its stages. A caller gets false together with a filled
 * FileFailure, or true.
 */
#include "ledger/safe_file.h"

#include "text/bidi_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Saves run on a thread of their own: the seam is set and taken under a lock.
QMutex g_faultLock;
WriteFault g_fault;
int g_faultCountdown = 0;

// The fault for this write, if it strikes it.
WriteFault TakeFault() {
  // The countdown and the reset below must be one step under the lock, or two writes at once could
  // both take a fault meant for one.
  QMutexLocker locker(&g_faultLock);
  if (g_fault.stage == WriteFault::Stage::None) return {};
  // With nth 0 the fault stays set and strikes every write until it is replaced.
  if (g_fault.nth == 0) return g_fault;
  // With nth 3 the countdown goes 3 to 2, 2 to 1, then 0: two writes pass untouched, the third
  // takes the fault, and clearing it lets the fourth pass.
  if (--g_faultCountdown > 0) return {};
  const WriteFault fault = g_fault;
  g_fault = {};
  return fault;
}

// Code 0 means that no cause is known; it gives an empty text rather than the system's wording for
// success.
QString SystemText(int code) {
  if (code <= 0) return {};
  return QString::fromLocal8Bit(std::strerror(code));
}

// A text from the caller wins over the system's own. EINVAL has no wording in FileErrorText, so
// Failed(EINVAL, "not a regular file") shows just that text.
FileFailure Failed(int code, const QString &systemText = QString()) {
  return {code, FileErrorText(code, systemText.isEmpty() ? SystemText(code) : systemText)};
}

// Every write said it wrote, yet the file is shorter.
FileFailure ShortFile(qint64 written, qint64 expected) {
  // No system call failed here, so there is no errno to pass on; EIO stands in as the code, and
  // the text carries both sizes.
  return {EIO, QStringLiteral(
                   "فایل کوتاه‌تر از آنچه باید نوشته شد (%1 از %2 "
                   "بایت)")
                   .arg(written)
                   .arg(expected)};
}

}  // namespace

// Builds "cause (system text)" when both are known and gives whichever one exists otherwise. A
// code outside the switch, 0 included, falls back to the system text alone, and the result is
// empty when that is empty too.
QString FileErrorText(int code, const QString &systemText) {
  QString cause;
  // Some codes sit inside #ifdef because not every platform defines them; a case for an undefined
  // one would not compile.
  switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
#ifdef EFBIG
    case EFBIG:
#endif
      cause = QStringLiteral("جای خالی روی دیسک نمانده است");
      break;
    case EACCES:
    case EPERM:
      cause = QStringLiteral("اجازه این کار داده نشده است");
      break;
#ifdef EROFS
    case EROFS:
      cause = QStringLiteral("دیسک فقط خواندنی است");
      break;
#endif
    case ENOENT:
    case ENOTDIR:
      cause = QStringLiteral("فایل یا پوشه پیدا نشد");
      break;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EAGAIN:
      cause = QStringLiteral("فایل در دست برنامه دیگری است");
      break;
#ifdef ELOOP
    case ELOOP:
      cause = QStringLiteral(
          "به جای فایل پیوندی به جای دیگر است و دنبال "
          "نمی‌شود");
      break;
#endif
    case EEXIST:
      cause = QStringLiteral(
          "فایلی به همین نام هست و جایگزین نمی‌شود");
      break;
    case EISDIR:
      cause = QStringLiteral("به جای فایل پوشه‌ای به همین نام هست");
      break;
    case EIO:
      cause = QStringLiteral("دیسک در خواندن یا نوشتن خطا داد");
      break;
    default:
      break;
  }
  if (cause.isEmpty()) return systemText.isEmpty() ? QString() : LeftToRightIsolate(systemText);
  if (systemText.isEmpty()) return cause;
  return cause + QStringLiteral(" (") + LeftToRightIsolate(systemText) + QLatin1Char(')');
}

// Only the last suffix is split off: "notes.tar.gz" gives the stem "notes.tar" and the suffix
// ".gz", so the time and any counter land before ".gz". The name is free when looked up but is not
// reserved, so whoever creates the file still has to refuse an existing one.
QString FreeTimedNameBeside(const QString &path, const QString &what, const QDateTime &now) {
  const QFileInfo info(path);
  const QString stem = info.completeBaseName() + QLatin1Char('-') + what + QLatin1Char('-') +
                       now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString target = info.dir().filePath(stem + suffix);
  // exists() follows links and answers false for one whose target is gone, hence the second test.
  // The first name has no number, and the next ones tried end in -2, -3 and so on.
  for (int n = 2; QFileInfo::exists(target) || IsSymbolicLink(target); ++n)
    target = info.dir().filePath(stem + QStringLiteral("-%1").arg(n) + suffix);
  return target;
}

// Call it straight after the failing call, since a later system call can overwrite the value it
// reads. Windows codes are turned into errno values so that FileErrorText needs one switch for
// both platforms; 0 means no match.
int LastFileErrorCode() {
#ifdef _WIN32
  switch (GetLastError()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return 0;
  }
#else
  return errno;
#endif
}

void SetWriteFaultForTesting(const WriteFault &fault) {
  QMutexLocker locker(&g_faultLock);
  // The countdown is set together with the fault, so a new fault does not inherit what was left of
  // the previous count.
  g_fault = fault;
  g_faultCountdown = fault.nth;
}

#ifndef _WIN32

namespace {

QByteArray Native(const QString &path) {
  return QFile::encodeName(path);
}

// The folder's descriptor and the file's name in it.
struct InFolder {
  // Owns the descriptor: the destructor closes it on every return path of the write. Pass it by
  // reference, since a copy would close the same descriptor a second time.
  int dir = -1;
  QByteArray name;
  ~InFolder() {
    if (dir >= 0) ::close(dir);
  }
};

// Pins the folder: the later calls name the file relative to this descriptor, so they all act in
// the same folder even if its path is renamed or replaced meanwhile.
bool OpenFolderOf(const QString &path, bool mayBeLink, InFolder &at, FileFailure &failure) {
  const QFileInfo info(path);
  at.name = Native(info.fileName());
  // A path ending in a slash has no file name, so it is reported as a folder.
  if (at.name.isEmpty()) {
    failure = Failed(EISDIR);
    return false;
  }
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  // O_NOFOLLOW looks only at the last part of the folder's path; links higher up are still
  // followed.
  if (!mayBeLink) flags |= O_NOFOLLOW;
  at.dir = ::open(Native(info.absolutePath()).constData(), flags);
  if (at.dir < 0) {
    failure = Failed(errno);
    return false;
  }
  return true;
}

// Repeats write() until everything is out, because one call may take only part of what it is
// given. An injected fault strikes only if data remains after afterBytes: with 100 bytes and
// afterBytes 100 the loop ends first and the write succeeds.
bool WriteAll(int fd, const char *data, qint64 size, const WriteFault &fault, int &error) {
  qint64 done = 0;
  while (done < size) {
    qint64 chunk = std::min<qint64>(size - done, 1 << 20);
    if (fault.stage == WriteFault::Stage::Write || fault.stage == WriteFault::Stage::QuietShort) {
      // The chunk is trimmed so that exactly afterBytes reach the file. With afterBytes 1500000,
      // the first chunk is 1048576 bytes, the second 451424, and the next pass finds no room left.
      const qint64 room = fault.afterBytes - done;
      if (room <= 0) {
        if (fault.stage == WriteFault::Stage::QuietShort) return true;  // says nothing
        error = fault.code;
        return false;
      }
      chunk = std::min(chunk, room);
    }
    const ssize_t n = ::write(fd, data + done, size_t(chunk));
    if (n < 0) {
      // A signal arrived before anything was written; the same chunk is tried again.
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    // Without this, a write that takes nothing and reports no error would keep the loop going
    // forever.
    if (n == 0) {
      error = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

// A temporary name beside the target that RemoveLeftoverSaveFiles knows:
// the target's name, a dot and six letters.
QByteArray TemporaryName(const QByteArray &name) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  QByteArray tmp = name + '.';
  // The array's size counts its closing zero byte, so one is subtracted to draw from the 52
  // letters only.
  for (int i = 0; i < 6; ++i)
    tmp += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
  return tmp;
}

}  // namespace

bool WriteFileWhole(const QString &path, const QByteArray &bytes, FileFailure &failure,
                    const WholeWriteOptions &options) {
  const WriteFault fault = TakeFault();
  InFolder at;
  if (!OpenFolderOf(path, options.folderMayBeLink, at, failure)) return false;

  // The mode is chosen in this order: forcedMode, then the mode of the regular file being
  // replaced, then newFileMode, then the system's usual one. Negative means not given.
  int mode = options.newFileMode >= 0 ? options.newFileMode : -1;
  struct stat st {};
  if (::fstatat(at.dir, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link that is allowed through keeps its target untouched: the rename at the end replaces
    // the link itself, and the new file does not take over a mode from it.
    if (S_ISLNK(st.st_mode)) {
      if (options.refuseLink || options.mustBeNew) {
        failure = Failed(ELOOP);
        return false;
      }
    } else if (options.mustBeNew) {
      failure = Failed(EEXIST);
      return false;
    } else if (S_ISDIR(st.st_mode)) {
      failure = Failed(EISDIR);
      return false;
    } else if (!S_ISREG(st.st_mode)) {
      // A named pipe or a device is not replaced by a file.
      failure = Failed(EINVAL, QStringLiteral("not a regular file"));
      return false;
    } else {
      mode = int(st.st_mode & 07777);
    }
  } else if (errno != ENOENT) {
    // A missing target is the one lookup failure that may go on, as it means a new file.
    failure = Failed(errno);
    return false;
  }
  if (options.forcedMode >= 0) mode = options.forcedMode;
  // mode < 0: the usual mode, which the system makes from 0666 and the umask
  // (the umask is not changed to find it out: other threads create files).
  QByteArray tmp;
  int fd = -1;
  // O_EXCL makes the open fail on a name already taken, so another process's file is never written
  // into. Only that collision is worth a new name; other errors would come back each time and end
  // the loop.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = TemporaryName(at.name);
    fd = ::openat(at.dir, tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  mode < 0 ? 0666 : 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    failure = Failed(errno);
    return false;
  }
  // Common way out once the temporary file exists. The code arrives by value, so the close and
  // unlink here cannot disturb the errno the caller read. After fd is set to -1 the file is not
  // closed twice.
  auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(at.dir, tmp.constData(), 0);
    failure = Failed(code);
    return false;
  };
  // Whatever the umask: the file is made 0600 and then given its mode.
  if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) return fail(errno);
  int error = 0;
  if (!WriteAll(fd, bytes.constData(), bytes.size(), fault, error)) return fail(error);
  // A full disk may show only here (network filesystems, delayed allocation).
  if (fault.stage == WriteFault::Stage::Sync) return fail(fault.code);
  if (::fsync(fd) != 0) return fail(errno);
  // What is on disk, not what the writes said.
  struct stat written {};
  if (::fstat(fd, &written) != 0) return fail(errno);
  // This is where a QuietShort fault is caught, since WriteAll reported success for it. It cleans
  // up by hand because its message needs both sizes, which fail() does not take.
  if (qint64(written.st_size) != bytes.size()) {
    ::close(fd);
    fd = -1;
    ::unlinkat(at.dir, tmp.constData(), 0);
    failure = ShortFile(qint64(written.st_size), bytes.size());
    return false;
  }
  // A Close fault only pretends to fail: the descriptor is still closed two lines down, so that a
  // test run does not leak it.
  const int closed = fault.stage == WriteFault::Stage::Close ? -1 : ::close(fd);
  const int closeError = fault.stage == WriteFault::Stage::Close ? fault.code : errno;
  if (fault.stage == WriteFault::Stage::Close) ::close(fd);
  // Must come before fail(): a descriptor is not to be closed again even after close() reported an
  // error, since its number may already belong to another thread's file.
  fd = -1;
  if (closed != 0) return fail(closeError);

  // The target as it is now: a link planted since the check above is not
  // followed by the rename either, but it is not replaced when refused.
  if (options.refuseLink && ::fstatat(at.dir, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode))
    return fail(ELOOP);
  if (fault.stage == WriteFault::Stage::Rename) return fail(fault.code);
  if (options.mustBeNew) {
    // A hard link never replaces a name already taken.
    if (::linkat(at.dir, tmp.constData(), at.dir, at.name.constData(), 0) != 0) {
      const int code = errno;
      if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP && code != EXDEV)
        return fail(code);
      // A filesystem without hard links: the name was free a moment ago.
      if (::fstatat(at.dir, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return fail(EEXIST);
      if (::renameat(at.dir, tmp.constData(), at.dir, at.name.constData()) != 0) return fail(errno);
    } else {
      ::unlinkat(at.dir, tmp.constData(), 0);
    }
  } else if (::renameat(at.dir, tmp.constData(), at.dir, at.name.constData()) != 0) {
    // The rename swaps the name in one step, so a reader opening the target finds the old file or
    // the whole new one.
    return fail(errno);
  }
  // Without this a power cut soon after can bring back the old name's contents.
  ::fsync(at.dir);
  return true;
}

bool ReadRegularFile(const QString &path, QByteArray &bytes, FileFailure &failure) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the type
  // check below then turns the pipe away. It makes no difference to regular files.
  const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = Failed(errno);
    return false;
  }
  struct stat st {};
  // The type is asked of the open descriptor, not of the path, so it describes the very file that
  // is about to be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int code = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
    ::close(fd);
    failure = Failed(code, S_ISREG(st.st_mode) ? QString() : QStringLiteral("not a regular file"));
    return false;
  }
  QByteArray data;
  // The size is only a hint for the allocation. Reading goes on until read() returns 0, so a file
  // that grew or shrank meanwhile is still read to its end.
  data.reserve(qsizetype(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      failure = Failed(code);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, qsizetype(n));
  }
  ::close(fd);
  // Assigned only after a complete read; on failure the caller's bytes stay as they were.
  bytes = data;
  return true;
}

// Looks at the name itself, so a link whose target is gone still counts. A path that cannot be
// examined gives false.
bool IsSymbolicLink(const QString &path) {
  struct stat st {};
  return ::lstat(Native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsRegularFileNoFollow(const QString &path) {
  struct stat st {};
  return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The value -1 for a path that cannot be examined matches the "not given" of the mode options in
// WriteFileWhole.
int FileModeNoFollow(const QString &path) {
  struct stat st {};
  if (::lstat(Native(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// Creates missing parents first by calling itself. For /a/b/c with only /a present, it climbs to
// /a, then makes b and c, both 0700. A folder that already exists is accepted with the mode it
// has.
bool MakePrivateFolder(const QString &path, FileFailure &failure, bool mayBeLink) {
  // An absolute, cleaned path lets the climb to the parent end at the root, which is its own
  // parent.
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  struct stat st {};
  if (::lstat(Native(absolute).constData(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (!mayBeLink) {
        failure = Failed(ELOOP);
        return false;
      }
      if (::stat(Native(absolute).constData(), &st) != 0) {
        failure = Failed(errno);
        return false;
      }
    }
    if (S_ISDIR(st.st_mode)) return true;
    failure = Failed(ENOTDIR);
    return false;
  }
  const QString parent = QFileInfo(absolute).path();
  // Parents may be links whatever the caller asked for; mayBeLink restricts only the folder named
  // by the caller.
  if (parent != absolute && !MakePrivateFolder(parent, failure, true)) return false;
  // EEXIST is let through because another process may have made the folder since the lookup; the
  // check that follows decides whether it really is a folder.
  if (::mkdir(Native(absolute).constData(), 0700) != 0 && errno != EEXIST) {
    failure = Failed(errno);
    return false;
  }
  // mkdir takes the umask away; the folder is the user's alone all the same.
  if (::lstat(Native(absolute).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    failure = Failed(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
    return false;
  }
  // Only the owner may change the mode, so a folder made meanwhile by another user keeps its own.
  // A umask of 0277, for example, leaves 0500 here, which becomes 0700.
  if ((st.st_mode & 07777) != 0700 && st.st_uid == ::geteuid())
    ::chmod(Native(absolute).constData(), 0700);
  return true;
}

bool RenameNoReplace(const QString &from, const QString &to, FileFailure &failure) {
  if (!IsRegularFileNoFollow(from)) {
    failure = Failed(IsSymbolicLink(from) ? ELOOP : ENOENT);
    return false;
  }
  const QByteArray source = Native(from), target = Native(to);
  // link() fails when the target name is taken, where rename() would replace that file. Both names
  // refer to the same file until the old one is removed.
  if (::link(source.constData(), target.constData()) == 0) {
    ::unlink(source.constData());
    return true;
  }
  const int code = errno;
  // These codes are taken as a filesystem without hard links and lead on to the rename. Others end
  // here, such as EEXIST for a taken name or EXDEV for a target on another filesystem.
  if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP) {
    failure = Failed(code);
    return false;
  }
  struct stat st {};
  if (::lstat(target.constData(), &st) == 0) {
    failure = Failed(EEXIST);
    return false;
  }
  if (::rename(source.constData(), target.constData()) != 0) {
    failure = Failed(errno);
    return false;
  }
  return true;
}

bool RemoveRegularFile(const QString &path, FileFailure &failure) {
  if (!IsRegularFileNoFollow(path)) {
    failure = Failed(IsSymbolicLink(path) ? ELOOP : ENOENT);
    return false;
  }
  if (::unlink(Native(path).constData()) != 0) {
    failure = Failed(errno);
    return false;
  }
  return true;
}

// The caller owns the returned descriptor and, on -1, reads the cause from errno. The mode counts
// only when the flags create a file.
int OpenNoFollow(const QString &path, int flags, int mode) {
  return ::open(Native(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

#else  // _WIN32: no links to fear in a user's folder; QSaveFile, checked.

namespace {
// Call it before cancelWriting() or any other file call, as it reads the thread's last error.
FileFailure FailedFrom(const QFileDevice &file) {
  return {LastFileErrorCode(), FileErrorText(LastFileErrorCode(), file.errorString())};
}
}  // namespace

bool WriteFileWhole(const QString &path, const QByteArray &bytes, FileFailure &failure,
                    const WholeWriteOptions &options) {
  const WriteFault fault = TakeFault();
  const QFileInfo info(path);
  if (info.isSymLink() && (options.refuseLink || options.mustBeNew)) {
    failure = Failed(ELOOP);
    return false;
  }
  if (options.mustBeNew && info.exists()) {
    failure = Failed(EEXIST);
    return false;
  }
  // Bytes go to a temporary file that takes the target's name only in commit(); each return before
  // that leaves an existing target as it was.
  QSaveFile file(path);
  // Unbuffered: every write reaches the system and a failure is seen there.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    failure = FailedFrom(file);
    return false;
  }
  // Only the faults of the writes themselves cut them short.
  const bool cut =
      fault.stage == WriteFault::Stage::Write || fault.stage == WriteFault::Stage::QuietShort;
  // With 100 bytes and afterBytes 10, ten are written. A Write fault then fails at once with its
  // own code, while QuietShort goes on to the size check, which finds 10 instead of 100.
  const qint64 size = cut ? std::min(bytes.size(), fault.afterBytes) : bytes.size();
  if (file.write(bytes.constData(), size) != size || !file.flush() ||
      (fault.stage == WriteFault::Stage::Write && size < bytes.size())) {
    failure = fault.stage == WriteFault::Stage::Write ? Failed(fault.code) : FailedFrom(file);
    file.cancelWriting();
    return false;
  }
  if (file.size() != bytes.size()) {
    failure = ShortFile(file.size(), bytes.size());
    file.cancelWriting();
    return false;
  }
  // commit() closes and renames in one call, so the faults of these three stages all strike just
  // before it.
  if (fault.stage == WriteFault::Stage::Sync || fault.stage == WriteFault::Stage::Close ||
      fault.stage == WriteFault::Stage::Rename) {
    failure = Failed(fault.code);
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    failure = FailedFrom(file);
    return false;
  }
  return true;
}

bool ReadRegularFile(const QString &path, QByteArray &bytes, FileFailure &failure) {
  const QFileInfo info(path);
  if (info.isSymLink()) {
    failure = Failed(ELOOP);
    return false;
  }
  if (!info.isFile()) {
    failure = Failed(info.exists() ? EINVAL : ENOENT);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failure = FailedFrom(file);
    return false;
  }
  bytes = file.readAll();
  // readAll() returns whatever it got before an error, so only error() tells a broken read from a
  // short file.
  if (file.error() != QFileDevice::NoError) {
    failure = FailedFrom(file);
    return false;
  }
  return true;
}

bool IsSymbolicLink(const QString &path) {
  return QFileInfo(path).isSymLink();
}

bool IsRegularFileNoFollow(const QString &path) {
  const QFileInfo info(path);
  return !info.isSymLink() && info.isFile();
}

// Gives no mode on this platform; -1 is the same answer as for a path that cannot be examined
// elsewhere.
int FileModeNoFollow(const QString &) {
  return -1;
}

bool MakePrivateFolder(const QString &path, FileFailure &failure, bool mayBeLink) {
  const QFileInfo info(path);
  if (!mayBeLink && info.isSymLink()) {
    failure = Failed(ELOOP);
    return false;
  }
  // isDir() follows links, so a link to a folder passes here once mayBeLink has let it through.
  if (info.isDir()) return true;
  if (info.exists()) {
    failure = Failed(ENOTDIR);
    return false;
  }
  // mkpath() also creates the missing parents.
  if (!QDir().mkpath(path)) {
    failure = Failed(LastFileErrorCode());
    return false;
  }
  return true;
}

bool RenameNoReplace(const QString &from, const QString &to, FileFailure &failure) {
  if (!IsRegularFileNoFollow(from)) {
    failure = Failed(IsSymbolicLink(from) ? ELOOP : ENOENT);
    return false;
  }
  QFile file(from);
  // QFile::rename never replaces a file already there.
  if (!file.rename(to)) {
    failure = FailedFrom(file);
    return false;
  }
  return true;
}

bool RemoveRegularFile(const QString &path, FileFailure &failure) {
  if (!IsRegularFileNoFollow(path)) {
    failure = Failed(IsSymbolicLink(path) ? ELOOP : ENOENT);
    return false;
  }
  QFile file(path);
  if (!file.remove()) {
    failure = FailedFrom(file);
    return false;
  }
  return true;
}

#endif

bool CopyFileWhole(const QString &from, const QString &to, FileFailure &failure,
                   const WholeWriteOptions &options) {
  QByteArray bytes;
  // The source is held whole in memory, and the target is not touched unless the read succeeded. A
  // source that is a link is refused. The source's mode is not carried over; the options and any
  // file already at the target decide it. `failure` comes from whichever step failed.
  return ReadRegularFile(from, bytes, failure) && WriteFileWhole(to, bytes, failure, options);
}
