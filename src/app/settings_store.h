#pragma once

#include <QString>

#include <memory>

// Where the program's one setting (the data folder) lives: the registry under
// HKEY_LOCAL_MACHINE on Windows, an INI file elsewhere. Key paths use "\".
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The text of valueName under keyPath, opened read-only and never created;
  // empty when the key or the value is missing.
  virtual QString readText(const QString &keyPath, const QString &valueName) const = 0;
  // Writes valueName under keyPath, creating the key; false when it could not.
  virtual bool writeText(const QString &keyPath, const QString &valueName,
                         const QString &value) = 0;
  // Why the last writeText failed, in Persian; empty when it did not say.
  virtual QString lastWriteError() const { return {}; }
};

// The platform's store: the registry on Windows; elsewhere the INI file at
// <GenericConfigLocation>/Durozuza/registry.ini.
std::unique_ptr<SettingsStore> CreatePlatformSettingsStore();
// An INI-file store at the given path (groups are key paths, keys are value
// names, both compared without regard to letter case). Reads never create the
// file or its folder; a write creates both.
std::unique_ptr<SettingsStore> CreateIniSettingsStore(const QString &path);
// <GenericConfigLocation>/Durozuza/registry.ini; empty when the platform has
// no such location.
QString DefaultIniSettingsPath();
// The key the data folder is read from (rewritten on 64-bit Windows), the key
// it is written to (never rewritten), and its value name.
inline const QString kDataFolderReadKey = QStringLiteral("software\\durozuza");
inline const QString kDataFolderWriteKey = QStringLiteral("Software\\Durozuza");
#ifdef _WIN32
// HKEY_LOCAL_MACHINE, in the 32-bit view that the earlier 32-bit builds of
// the program used, so an existing setting is found. Under ownKey (the
// program's own key; the platform's store uses kDataFolderWriteKey) a write
// that HKEY_LOCAL_MACHINE refuses, for want of administrator rights, goes to
// the same key under HKEY_CURRENT_USER instead, and a value there comes first
// when reading; a write that HKEY_LOCAL_MACHINE takes removes it.
std::unique_ptr<SettingsStore> CreateRegistrySettingsStore(const QString &ownKey);
#endif
inline const QString kDataFolderValue = QStringLiteral("doraradi");
// The value whose presence tells 64-bit Windows.
inline const QString kWow64ProbeKey =
    QStringLiteral("SOFTWARE\\wow6432node\\Microsoft\\Direct3D\\Drivers\\Direct3D HAL");
inline const QString kWow64ProbeValue = QStringLiteral("base");

// Reads a setting, rewriting the key path for 64-bit Windows when
// wow64Detected is true.
QString ReadSetting(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                    bool wow64Detected);
// The rewrite alone: a path that holds "wow" (any case) stays; otherwise one
// that holds "software" gets "wow6432node\" after its 9th character, followed
// by at most 300 characters of the rest.
QString RewriteKeyPathForWow64(const QString &keyPath);
// Probe for 64-bit Windows: a non-empty probe value.
bool ProbeWow64(const SettingsStore &store);
// The data folder as stored: ReadSetting("software\durozuza", "doraradi");
// empty (unset) when the stored value is a relative path.
QString ReadDataFolder(const SettingsStore &store, bool wow64Detected);
// Whether the text names a folder without regard to the current one: an
// absolute path here, or a Windows one ("C:\", "\\server") anywhere.
bool IsAbsoluteFolderText(const QString &folder);
// The folder as it is stored: a relative one made absolute (against the
// current folder), a trailing separator kept; an absolute one as it is.
QString StoredDataFolder(const QString &dataFolder);
// Writes StoredDataFolder(dataFolder) under "Software\Durozuza", value
// "doraradi".
bool WriteDataFolder(SettingsStore &store, const QString &dataFolder);
