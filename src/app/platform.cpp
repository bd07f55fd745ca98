#include "app/platform.h"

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
  std::_Exit(exitCode);
}

void SetEndProcessHandler(std::function<void(int)> handler) { EndHandler() = std::move(handler); }
