#include "app/platform.h"

#include "app/instance_channel.h"

#include <QDir>
#include <QSysInfo>

#include <windows.h>

namespace {

// A system-wide named mutex, only created and tested for prior existence.
// The handle stays open until the process ends.
class MutexGuard : public SingleInstanceGuard {
 public:
  MutexGuard(const QString &name, const QString &serverName)
      : name_(name), channel_(serverName), serverName_(serverName) {}
  ~MutexGuard() override {
    if (handle_) CloseHandle(handle_);
  }
  bool acquire() override {
    if (handle_) return true;
    HANDLE h = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name_.utf16()));
    if (!h) return true;  // no mutex, no guard: let this copy run
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(h);
      return false;
    }
    handle_ = h;
    return true;
  }
  bool listen(std::function<void()> onLaterStart) override {
    return channel_.listen(std::move(onLaterStart));
  }
  bool wakeRunningCopy() override { return InstanceChannel::Wake(serverName_); }

 private:
  QString name_;
  HANDLE handle_ = nullptr;
  InstanceChannel channel_;
  QString serverName_;
};

}  // namespace

std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                               const QString &) {
  // Pipe names are machine-wide: the user's name keeps each user's own.
  QString user = qEnvironmentVariable("USERNAME");
  user.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return std::make_unique<MutexGuard>(name, name + QLatin1Char('-') + user);
}

QString SingleInstanceFolder() {
  return {};
}

bool ProgramFolderMayHoldTheBook(const QString &programFolder) {
  if (LooksLikeBuildFolder(programFolder)) return false;
  // Installed under the system's own folders: not the family's place.
  const QString folder = QDir(programFolder).absolutePath();
  for (const char *variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
    const QString system = qEnvironmentVariable(variable);
    if (system.isEmpty()) continue;
    const QString root = QDir(system).absolutePath();
    if (folder.compare(root, Qt::CaseInsensitive) == 0 ||
        folder.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
      return false;
  }
  return true;
}

void ActivatePersianKeyboardLayout() {
  LoadKeyboardLayoutW(L"00000429", KLF_ACTIVATE);
}

bool MiddleEastLanguageSupported() {
  // Always set on the NT family from 5.0 on; older systems report it as a
  // system metric.
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#ifdef _MSC_VER
#pragma warning(suppress : 4996)
#endif
  if (GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
      info.dwMajorVersion >= 5)
    return true;
  return GetSystemMetrics(SM_MIDEASTENABLED) != 0;
}
