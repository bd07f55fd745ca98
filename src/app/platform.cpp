/*
 * Ends the process through a replaceable handler, and recognises a build tree by climbing from a
 * folder towards the root.
 */
#include "app/platform.h"

#include <QDir>

#include <cstdlib>

namespace {
std::function<void(int)> &EndHandler() {
  static std::function<void(int)> handler;
  return handler;
}
}  // namespace

void EndProcess(int exitCode) {
  if (EndHandler()) {
    EndHandler()(exitCode);
    return;
  }
  // Runs no destructors or atexit handlers.
  std::_Exit(exitCode);
}

void SetEndProcessHandler(std::function<void(int)> handler) {
  EndHandler() = std::move(handler);
}

bool LooksLikeBuildFolder(const QString &folder) {
  if (folder.isEmpty()) return false;
  QDir dir(folder);
  // The program sits a few levels below the tree's top (build/src/app).
  for (int level = 0; level < 6; ++level) {
    // The folder itself is tested first, so build/src/app matches at level 2.
    if (dir.exists(QStringLiteral("CMakeCache.txt"))) return true;
    if (!dir.cdUp()) break;
  }
  return false;
}
