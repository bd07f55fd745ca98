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
};

// The platform's store: the registry on Windows; elsewhere the INI file at
// <GenericConfigLocation>/Durozuza/registry.ini.
std::unique_ptr<SettingsStore> CreatePlatformSettingsStore();
// An INI-file store at the given path (groups are key paths, keys are value
// names, both compared without regard to letter case).
std::unique_ptr<SettingsStore> CreateIniSettingsStore(const QString &path);
QString DefaultIniSettingsPath();

// Reads a setting, rewriting the key path for 64-bit Windows when
// wow64Detected is true.
QString ReadSetting(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                    bool wow64Detected);
// The rewrite alone.
QString RewriteKeyPathForWow64(const QString &keyPath);
// Probe for 64-bit Windows: a non-empty probe value.
bool ProbeWow64(const SettingsStore &store);
// Writes the data folder under "Software\Durozuza", value "doraradi".
bool WriteDataFolder(SettingsStore &store, const QString &dataFolder);
