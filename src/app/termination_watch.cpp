/*
 * A signal travels from OnSignal through a pipe to a QSocketNotifier, whose slot runs the handler
 * from the event loop. g_writeEnd is the state shared with OnSignal, which can take no object; it
 * also marks that a watch exists. On Windows the constructor only stores the handler.
 */
#include "app/termination_watch.h"

#ifndef Q_OS_WIN
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {
int g_writeEnd = -1;

void OnSignal(int signal) {
  // The write may change errno under the code that the signal interrupted, so it is put back.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // Only what is safe in a signal handler: one write, its result ignored
  // (a full pipe already holds a request to end).
  [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
  errno = saved;
}
}  // namespace

struct TerminationWatch::Pipe {
  int fds[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  struct sigaction oldTerm {};
  struct sigaction oldHup {};
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
};

TerminationWatch::TerminationWatch(std::function<void(int)> handler, QObject *parent)
    : QObject(parent), pipe_(std::make_unique<Pipe>()), handler_(std::move(handler)) {
  // A second watch, or a failed pipe, stays inactive and changes no signal action.
  if (g_writeEnd >= 0 || ::pipe(pipe_->fds) != 0) return;
  for (int fd : pipe_->fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  g_writeEnd = pipe_->fds[1];
  pipe_->notifier = std::make_unique<QSocketNotifier>(pipe_->fds[0], QSocketNotifier::Read);
  connect(pipe_->notifier.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    // Reads until the non-blocking pipe is empty, keeping the last byte: SIGHUP (1) then SIGTERM
    // (15) gives one call with 15.
    int signal = 0;
    while (::read(pipe_->fds[0], &byte, 1) == 1) signal = byte;
    if (signal && handler_) handler_(signal);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &pipe_->oldTerm);
  ::sigaction(SIGHUP, &action, &pipe_->oldHup);
  active_ = true;
}

TerminationWatch::~TerminationWatch() {
  // Only an active watch has old actions to restore; they return before the pipe closes.
  if (!active_) return;
  ::sigaction(SIGTERM, &pipe_->oldTerm, nullptr);
  ::sigaction(SIGHUP, &pipe_->oldHup, nullptr);
  g_writeEnd = -1;
}

#else

struct TerminationWatch::Pipe {};

TerminationWatch::TerminationWatch(std::function<void(int)> handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler)) {}

TerminationWatch::~TerminationWatch() = default;

#endif
