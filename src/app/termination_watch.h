#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Asks the event loop to run `handler` when the process is told to end
// from outside: SIGTERM (a logout or shutdown without a session manager,
// `kill`) and SIGHUP (the terminal or the session went away) on POSIX. The
// signal only writes a byte into a pipe; the handler runs on the window's
// thread, between events, where saving is safe. On Windows the desktop's
// end of session reaches the program as Qt's commitDataRequest instead, and
// this watch does nothing. One watch per process.
class TerminationWatch : public QObject {
 public:
  explicit TerminationWatch(std::function<void(int signal)> handler, QObject *parent = nullptr);
  ~TerminationWatch() override;
  // Whether the signals are being watched.
  bool active() const { return active_; }

 private:
  struct Pipe;
  std::unique_ptr<Pipe> pipe_;
  std::function<void(int)> handler_;
  bool active_ = false;
};
