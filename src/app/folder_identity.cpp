/*
 * Identifies a folder by the volume and file number the system reports instead of by its path,
 * setting known only once the path proves to be a directory.
 */
#include "app/folder_identity.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

FolderIdentity FolderIdentity::Of(const QString &folder) {
  FolderIdentity id;
  if (folder.isEmpty()) return id;
#ifdef Q_OS_WIN
  const std::wstring path = QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdWString();
  // A folder opens only with backup semantics; nothing is read or changed.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  BY_HANDLE_FILE_INFORMATION info;
  // CreateFileW with these flags opens plain files too, so the attribute check turns them away.
  if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    id.known = true;
    id.device = info.dwVolumeSerialNumber;
    // Widened before the shift, since the high half has only 32 bits: high 1, low 2 gives
    // 0x100000002.
    id.node = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(h);
#else
  struct stat st;
  // stat follows symbolic links, so a link yields its target folder's identity.
  if (::stat(QFile::encodeName(QDir(folder).absolutePath()).constData(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return id;
  id.known = true;
  id.device = quint64(st.st_dev);
  id.node = quint64(st.st_ino);
#endif
  return id;
}
