#include "app/settings_store.h"

#include <windows.h>

#include <vector>

namespace {

const wchar_t *Wide(const QString &text) {
  return reinterpret_cast<const wchar_t *>(text.utf16());
}

// The earlier builds of the program were 32-bit, so Windows kept their key in
// the 32-bit view of HKEY_LOCAL_MACHINE. Every access goes to that view, so a
// 64-bit build finds the same setting and the wow6432node rewrite of the read
// path lands on the key that the write made.
constexpr REGSAM kView = KEY_WOW64_32KEY;

class RegistrySettingsStore : public SettingsStore {
 public:
  QString readText(const QString &keyPath, const QString &valueName) const override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(keyPath), 0, KEY_READ | kView, &key) !=
        ERROR_SUCCESS)
      return {};
    QString result;
    std::vector<wchar_t> buffer(256);
    for (int attempt = 0; attempt < 8; ++attempt) {
      DWORD type = 0;
      DWORD bytes = DWORD(buffer.size() * sizeof(wchar_t));
      const LONG rc = RegQueryValueExW(key, Wide(valueName), nullptr, &type,
                                       reinterpret_cast<BYTE *>(buffer.data()), &bytes);
      if (rc == ERROR_MORE_DATA) {
        // The value grew or is longer than the buffer: make room and ask again.
        buffer.resize(bytes / sizeof(wchar_t) + 2);
        continue;
      }
      // A value of another type than text is as unusable as a missing one:
      // the caller then asks for the data folder again.
      if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // Stored as is (an expandable text is not expanded); the text ends at
        // its first terminating zero, which the stored bytes may lack.
        const size_t count = bytes / sizeof(wchar_t);
        size_t length = 0;
        while (length < count && buffer[length] != L'\0') ++length;
        result = QString::fromWCharArray(buffer.data(), qsizetype(length));
      }
      break;
    }
    RegCloseKey(key);
    return result;
  }

  bool writeText(const QString &keyPath, const QString &valueName, const QString &value) override {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(keyPath), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS | kView, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    // The stored text carries its terminating zero.
    const DWORD bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
    const LONG rc = RegSetValueExW(key, Wide(valueName), 0, REG_SZ,
                                   reinterpret_cast<const BYTE *>(value.utf16()), bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
  }
};

}  // namespace

std::unique_ptr<SettingsStore> CreateRegistrySettingsStore() {
  return std::make_unique<RegistrySettingsStore>();
}

std::unique_ptr<SettingsStore> CreatePlatformSettingsStore() {
  return CreateRegistrySettingsStore();
}
