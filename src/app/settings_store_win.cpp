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

// The text of a value; empty when the key or the value is missing or the
// value is not text.
QString ReadValue(HKEY root, const QString &keyPath, const QString &valueName, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(keyPath), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return {};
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

bool WriteValue(HKEY root, const QString &keyPath, const QString &valueName, const QString &value,
                REGSAM view) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, Wide(keyPath), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS | view, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // The stored text carries its terminating zero.
  const DWORD bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
  const LONG rc = RegSetValueExW(key, Wide(valueName), 0, REG_SZ,
                                 reinterpret_cast<const BYTE *>(value.utf16()), bytes);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

void DeleteValue(HKEY root, const QString &keyPath, const QString &valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(keyPath), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, Wide(valueName));
  RegCloseKey(key);
}

// The key path without a "wow6432node\" step, for the user's own copy,
// which has no 32-bit view of its own.
QString WithoutWow64Node(QString keyPath) {
  keyPath.replace(QStringLiteral("wow6432node\\"), QString(), Qt::CaseInsensitive);
  return keyPath;
}

class RegistrySettingsStore : public SettingsStore {
 public:
  explicit RegistrySettingsStore(const QString &ownKey) : ownKey_(ownKey) {}

  QString readText(const QString &keyPath, const QString &valueName) const override {
    // A folder that a user without the rights to write under
    // HKEY_LOCAL_MACHINE chose is that user's own, and comes first for them.
    const QString userPath = WithoutWow64Node(keyPath);
    if (isOwnKey(userPath)) {
      const QString own = ReadValue(HKEY_CURRENT_USER, userPath, valueName, 0);
      if (!own.isEmpty()) return own;
    }
    return ReadValue(HKEY_LOCAL_MACHINE, keyPath, valueName, kView);
  }

  bool writeText(const QString &keyPath, const QString &valueName, const QString &value) override {
    if (WriteValue(HKEY_LOCAL_MACHINE, keyPath, valueName, value, kView)) {
      // The machine's setting holds now; an older choice of this user's
      // would hide it.
      if (isOwnKey(keyPath)) DeleteValue(HKEY_CURRENT_USER, keyPath, valueName);
      return true;
    }
    // Without administrator rights HKEY_LOCAL_MACHINE cannot be written: the
    // user's choice is kept for that user, so the next start does not ask
    // for the folder again.
    return isOwnKey(keyPath) && WriteValue(HKEY_CURRENT_USER, keyPath, valueName, value, 0);
  }

 private:
  bool isOwnKey(const QString &keyPath) const {
    return keyPath.compare(ownKey_, Qt::CaseInsensitive) == 0;
  }
  QString ownKey_;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateRegistrySettingsStore(const QString &ownKey) {
  return std::make_unique<RegistrySettingsStore>(ownKey);
}

std::unique_ptr<SettingsStore> CreatePlatformSettingsStore() {
  return CreateRegistrySettingsStore(kDataFolderWriteKey);
}
