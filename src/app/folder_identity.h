#pragma once

#include <QString>

// Which folder on which disk a path names now: the device and the folder's
// own number (POSIX), or the volume and file index (Windows). A memory stick
// pulled out leaves its mount point behind as an empty folder of another
// disk under the same path; its identity tells the two apart.
struct FolderIdentity {
  bool known = false;  // false when the folder is missing or cannot be asked
  quint64 device = 0;
  quint64 node = 0;

  static FolderIdentity Of(const QString &folder);
  bool operator==(const FolderIdentity &other) const {
    return known == other.known && device == other.device && node == other.node;
  }
  bool operator!=(const FolderIdentity &other) const { return !(*this == other); }
};
