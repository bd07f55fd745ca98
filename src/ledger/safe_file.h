#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Files of the data folder, written whole or not at all and never through a
// symbolic link: another user of a shared folder can plant links there, and
// a write, copy or rename that followed one would land on a file of theirs
// choosing (or make a file of the victim's readable to them).

// The common causes of a failed file operation in Persian (no space,
// permission, read-only disk, not found, in use, a link), followed by the
// system's own text; the system's text alone for other causes. code is an
// errno value (POSIX and the C library of Windows alike); 0 when unknown.
QString FileErrorText(int code, const QString &systemText = QString());

// The errno of the last failed call, as FileErrorText takes it (on Windows,
// GetLastError turned into the errno of the same cause).
int LastFileErrorCode();

// Why a file operation failed: the errno-style code and the text for the
// user (FileErrorText of it).
struct FileFailure {
  int code = 0;
  QString text;
};

// New files of the book and its copies are the user's alone, whatever the
// umask: entries are a family's finances.
constexpr int kPrivateFileMode = 0600;
constexpr int kPrivateFolderMode = 0700;

struct WholeWriteOptions {
  // Mode of a file not there yet (POSIX); -1: the usual 0666 less the umask.
  int newFileMode = kPrivateFileMode;
  // Mode for the file whatever was there before (a backup takes the book's);
  // -1: a file already there keeps its own, a new one takes newFileMode.
  int forcedMode = -1;
  // A symbolic link at the path is refused (true) or replaced by the new
  // file (false): its target is never written in either case.
  bool refuseLink = true;
  // The file must not be there yet: a name already taken is refused
  // (EEXIST), never replaced.
  bool mustBeNew = false;
  // The folder itself may be a symbolic link (the data folder that the user
  // chose may be one; a subfolder the program made may not).
  bool folderMayBeLink = true;
};

// Writes the bytes to a temporary file beside path (path + "." + six
// letters), checks every write, the flush to disk and the size on disk, and
// only then puts it in place of path; the folder is synced after (POSIX). On
// any failure the old file stays as it was, the temporary file is removed
// and failure says why.
bool WriteFileWhole(const QString &path, const QByteArray &bytes, FileFailure &failure,
                    const WholeWriteOptions &options = {});

// Reads a regular file whole, refusing a symbolic link at its name (ELOOP)
// and anything that is not a regular file (a named pipe would block).
bool ReadRegularFile(const QString &path, QByteArray &bytes, FileFailure &failure);

// Copies a regular file, never through a link at either name, the copy
// written as WriteFileWhole writes (options as there).
bool CopyFileWhole(const QString &from, const QString &to, FileFailure &failure,
                   const WholeWriteOptions &options = {});

// Whether the name itself is a symbolic link (a dangling one included).
bool IsSymbolicLink(const QString &path);
// A name beside `path` that nothing holds, not even a dangling link, with
// the time in it: doraradi.zrv, "damaged" -> doraradi-damaged-<time>[-n].zrv.
// Files kept aside this way never replace one another.
QString FreeTimedNameBeside(const QString &path, const QString &what, const QDateTime &now);
// Whether the name is a regular file, not followed through a link.
bool IsRegularFileNoFollow(const QString &path);
// The permission bits of the file at the name (not followed); -1 when there
// is none or on Windows.
int FileModeNoFollow(const QString &path);

// Makes the folder and the parents it lacks, the new ones 0700 (POSIX,
// whatever the umask). A folder already there is used as it is, unless it is
// a symbolic link and mayBeLink is false (ELOOP), or not a folder (ENOTDIR).
bool MakePrivateFolder(const QString &path, FileFailure &failure, bool mayBeLink = true);

// Renames a file that is not a link to a name not yet taken (never replaces
// one); false with the reason otherwise.
bool RenameNoReplace(const QString &from, const QString &to, FileFailure &failure);

// Removes a regular file; a link or anything else at the name stays (false).
bool RemoveRegularFile(const QString &path, FileFailure &failure);

#ifndef _WIN32
// Opens path (O_NOFOLLOW added to flags) for callers that need the
// descriptor, such as the lock's companion file; -1 with errno set.
int OpenNoFollow(const QString &path, int flags, int mode = kPrivateFileMode);
#endif

// A failure injected into WriteFileWhole, for tests of what a full disk or a
// failing disk does without needing one.
struct WriteFault {
  enum class Stage {
    None,
    Write,       // a write fails with `code` once `afterBytes` bytes were written
    QuietShort,  // writes report success but the file keeps only `afterBytes` bytes
    Sync,        // the flush to disk fails
    Close,       // closing the file fails
    Rename,      // putting the file in place fails
  };
  Stage stage = Stage::None;
  int code = 28;  // ENOSPC
  qint64 afterBytes = 0;
  // Which writes it strikes: the n-th WriteFileWhole from now (1 = the next);
  // 0 = every one.
  int nth = 0;
};
void SetWriteFaultForTesting(const WriteFault &fault);
