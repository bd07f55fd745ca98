#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// What is left of a book when the book itself is missing or damaged: the
// copies of it that the data folder holds.

// A copy of the book that reads whole.
struct BackupCopy {
  QString path;
  QDateTime written;  // when the copy was written (its modification time)
  int entries = 0;    // entry rows, the header row not counted
};

// The copies in a data folder that read whole, newest first: the daily
// backups m_<date>….zrv beside the book and the safety copies in back/.
// Copies kept aside as damaged, links and anything but plain files are left out.
QList<BackupCopy> WholeBackupsIn(const QString &dataFolder);

// Whether the folder holds any daily backup or safety copy (whole or not).
bool HoldsBackups(const QString &dataFolder);

// Whether the folder is the top of a filesystem of its own: its device is
// not its parent's.
bool IsMountPoint(const QString &folder);

// A data folder without a book, as start-up finds it.
enum class FolderFinding {
  Usual,            // a book, or a folder of the user's choosing without one
  EmptyMountPoint,  // a filesystem of its own with nothing on it: perhaps not the disk meant
  BackupsOnly,      // copies of a book, but no book
};

// The mount point test is passed in so that tests can stand for a disk.
FolderFinding InspectDataFolder(
    const QString &dataFolder,
    const std::function<bool(const QString &)> &isMountPoint = IsMountPoint);
