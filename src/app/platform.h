#pragma once

#include <QString>

#include <functional>
#include <memory>

// What the program needs from the operating system beyond Qt: one running
// copy, the Persian keyboard layout, the right-to-left language check and
// ending the process at once. One implementation per platform.

// Held for the whole run; a second copy of the program fails to acquire it.
class SingleInstanceGuard {
 public:
  virtual ~SingleInstanceGuard() = default;
  // False when another copy holds the guard already.
  virtual bool acquire() = 0;
};
// "dizoveza": a named mutex on Windows, a lock file elsewhere (a crashed
// copy does not leave it stuck). lockFolder is used where files are needed;
// empty means the platform's runtime folder.
std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                                 const QString &lockFolder = {});

// Loads and activates keyboard layout "00000429" on Windows; nothing elsewhere.
void ActivatePersianKeyboardLayout();

// Whether the system supports right-to-left (Middle-Eastern) languages.
bool MiddleEastLanguageSupported();

// Ends the process at once with the exit code, saving nothing. Tests install
// a handler instead; when a handler returns, the caller must stop its work.
void EndProcess(int exitCode);
void SetEndProcessHandler(std::function<void(int)> handler);
