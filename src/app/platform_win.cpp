#include "app/platform.h"

#include <QSysInfo>

#include <windows.h>

namespace {

// A system-wide named mutex, only created and tested for prior existence.
// The handle stays open until the process ends.
class MutexGuard : public SingleInstanceGuard {
 public:
  explicit MutexGuard(const QString &name) : name_(name) {}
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

 private:
  QString name_;
  HANDLE handle_ = nullptr;
};

}  // namespace

std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                               const QString &) {
  return std::make_unique<MutexGuard>(name);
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
