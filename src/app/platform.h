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
  // The copy that holds the guard: onLaterStart runs whenever another copy
  // is started (and ends at once). False when the channel could not open.
  virtual bool listen(std::function<void()> onLaterStart) = 0;
  // A copy that did not get the guard: asks the running one to come to the
  // front. True when it was heard.
  virtual bool wakeRunningCopy() = 0;
};
// "dizoveza": a named mutex of the session on Windows, a lock file elsewhere
// (a crashed copy does not leave it stuck; a lock naming another machine
// cannot be a living copy of this user's and is taken over too). lockFolder
// is used where files are needed; empty means SingleInstanceFolder(). The
// running copy hears of later starts through a local socket named per user.
std::unique_ptr<SingleInstanceGuard> CreateSingleInstanceGuard(const QString &name,
                                                               const QString &lockFolder = {});
// Where the guard's files live: only a folder of the user's own, never the
// shared temporary folder. The runtime folder (XDG_RUNTIME_DIR) when it is
// this user's and closed to others (0700), else a 0700 folder in the user's
// cache folder; empty where there is neither (the program then runs unguarded).
// Empty on Windows, whose guard needs no file.
QString SingleInstanceFolder();

// Whether a first start may propose the program's own folder for the book:
// never where the program runs from a build folder or a system folder, and
// only on Windows, where a program folder of one's own is the custom.
bool ProgramFolderMayHoldTheBook(const QString &programFolder);
// A folder that is, or lies inside, a CMake build tree.
bool LooksLikeBuildFolder(const QString &folder);

// Loads and activates keyboard layout "00000429" on Windows; nothing elsewhere.
void ActivatePersianKeyboardLayout();

// Whether the system supports right-to-left (Middle-Eastern) languages.
bool MiddleEastLanguageSupported();

// Ends the process at once with the exit code, saving nothing. Tests install
// a handler instead; when a handler returns, the caller must stop its work.
void EndProcess(int exitCode);
void SetEndProcessHandler(std::function<void(int)> handler);
