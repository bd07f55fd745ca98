/*
 * Finds the copies of a book in its data folder and in back/ under it, and classifies a folder
 * that has no book. One directory scan feeds both the quick "any copy at all" test and the list of
 * copies that read whole, so the two agree on what counts as a copy. The folder check looks for
 * the book first, then for copies, and only then at the filesystem, stopping at the first answer.
 */
#include "ledger/book_recovery.h"

#include "ledger/ledger_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// m_<eight digits>, with or without a time after it, never a copy kept aside.
bool IsBackupName(const QString &name) {
  static const QRegularExpression pattern(QStringLiteral("^m_\\d{8}[^/]*\\.zrv$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // The pattern alone would also take m_14060105-damaged-1.zrv, since anything but a slash may
  // follow the eight digits; the second test keeps such copies out.
  return pattern.match(name).hasMatch() && !name.contains(QLatin1String("-damaged-"));
}

QFileInfoList BackupFiles(const QString &dataFolder) {
  QFileInfoList found;
  for (const QString &folder : {dataFolder, QDir(dataFolder).filePath(QStringLiteral("back"))}) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("m_*")}, QDir::Files | QDir::System);
    for (const QFileInfo &info : entries)
      if (!info.isSymLink() && info.isFile() && IsBackupName(info.fileName())) found << info;
  }
  return found;
}

// The row count in the header of a file already known to read whole.
int RowsOf(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray header = file.read(8);
  if (header.size() < 8) return 0;
  // The count is the second four-byte field of the header, hence the offset of 4 and the need for
  // 8 bytes.
  return qFromLittleEndian<qint32>(header.constData() + 4);
}

}  // namespace

QList<BackupCopy> WholeBackupsIn(const QString &dataFolder) {
  QList<BackupCopy> copies;
  for (const QFileInfo &info : BackupFiles(dataFolder)) {
    const QString path = info.absoluteFilePath();
    if (!LedgerFileIsWhole(path)) continue;
    // The count includes the header row: 41 gives 40 entries, and a count of 0 gives 0 rather than
    // -1.
    copies.append({path, info.lastModified(), std::max(0, RowsOf(path) - 1)});
  }
  std::stable_sort(copies.begin(), copies.end(), [](const BackupCopy &a, const BackupCopy &b) {
    if (a.written != b.written) return a.written > b.written;
    return QFileInfo(a.path).fileName() > QFileInfo(b.path).fileName();
  });
  return copies;
}

bool HoldsBackups(const QString &dataFolder) {
  return !BackupFiles(dataFolder).isEmpty();
}

bool IsMountPoint(const QString &folder) {
#if defined(Q_OS_UNIX)
  struct stat self {
  }, parent{};
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  if (::stat(QFile::encodeName(absolute).constData(), &self) != 0) return false;
  // The system resolves "/.." itself, so for a folder reached through a link this is the parent of
  // the link's target. The root is its own parent and gives false.
  if (::stat(QFile::encodeName(absolute + QStringLiteral("/..")).constData(), &parent) != 0)
    return false;
  return self.st_dev != parent.st_dev;
#else
  // Drives have letters there; a folder is not mounted over.
  return QDir(folder).isRoot();
#endif
}

namespace {
// What a filesystem holds when nothing was put on it, and this program's own
// lock, taken before the folder is looked at.
bool BelongsToAnEmptyDisk(const QString &name) {
  return name == QLatin1String("lost+found") || name.startsWith(QLatin1String(".Trash")) ||
         name == QLatin1String("System Volume Information") ||
         name.compare(QLatin1String("$RECYCLE.BIN"), Qt::CaseInsensitive) == 0 ||
         name.startsWith(QLatin1String("doraradi.lock"));
}
}  // namespace

FolderFinding InspectDataFolder(const QString &dataFolder,
                                const std::function<bool(const QString &)> &isMountPoint) {
  const QFileInfo book(LedgerFileIn(dataFolder));
  // exists() follows links and is false for a dangling one; the second test makes that count as a
  // book too.
  if (book.exists() || book.isSymLink()) return FolderFinding::Usual;
  if (HoldsBackups(dataFolder)) return FolderFinding::BackupsOnly;
  if (!isMountPoint || !isMountPoint(dataFolder)) return FolderFinding::Usual;
  const QStringList entries =
      QDir(dataFolder)
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString &name : entries)
    if (!BelongsToAnEmptyDisk(name)) return FolderFinding::Usual;
  return FolderFinding::EmptyMountPoint;
}
