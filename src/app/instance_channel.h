#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// How a later start of the program reaches the running copy: a local socket
// (a named pipe on Windows) that the running copy listens on. A later start
// asks "raise" to bring it to the front; the running copy answers "ok", so that a later
// start can tell a living copy from a stopped one. The answer comes from a
// thread of its own, so that a copy still building its windows answers too.
class InstanceChannel : public QObject {
  Q_OBJECT
 public:
  explicit InstanceChannel(QString serverName, QObject *parent = nullptr);
  ~InstanceChannel() override;

  // Only the copy that holds the single-instance guard listens, so a
  // socket left by a copy that crashed is removed first.
  bool listen(std::function<void()> onLaterStart);
  // True when a running copy answered within the time.
  static bool Wake(const QString &serverName, int timeoutMs = 2000);

 private:
  QString name_;
  std::unique_ptr<QThread> thread_;
  QObject *worker_ = nullptr;  // lives in thread_, with the server
  bool listening_ = false;
  std::function<void()> onLaterStart_;
};
