#include "app/platform.h"

#include <QDir>
#include <QFontDatabase>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// A lock file in the runtime folder. QLockFile records the holder's process
// id, so the lock of a copy that crashed is taken over as stale.
class LockFileGuard : public SingleInstanceGuard {
 public:
  explicit LockFileGuard(const QString &path) : lock_(path) { lock_.setStaleLockTime(0); }
  bool acquire() override {
    if (lock_.isLocked()) return true;
    return lock_.tryLock(0);
  }

 private:
  QLockFile lock_;
};

}  // namespace

std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                               const QString &lockFolder) {
  QString folder = lockFolder;
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  return std::make_unique<LockFileGuard>(QDir(folder).filePath(name + QStringLiteral(".lock")));
}

void ActivatePersianKeyboardLayout() {
  // The desktop's own keyboard settings choose the layout here.
}

bool MiddleEastLanguageSupported() {
  // Right-to-left text needs a face that can shape Arabic script.
  return QFontDatabase::families(QFontDatabase::Arabic).size() > 0;
}
