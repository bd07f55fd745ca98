/*
 * Lets a later start call the running copy over a local socket: Wake() keeps trying to connect
 * until its time is up, and the listening side runs its callback for each connection without
 * reading the bytes sent.
 */
#include "app/instance_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

InstanceChannel::InstanceChannel(QString serverName, QObject *parent)
    : QObject(parent), name_(std::move(serverName)) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(std::function<void()> onLaterStart) {
  onLaterStart_ = std::move(onLaterStart);
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
      // One signal may find several connections waiting, so the queue is emptied.
      while (QLocalSocket *socket = server_->nextPendingConnection()) {
        socket->disconnectFromServer();
        socket->deleteLater();
        if (onLaterStart_) onLaterStart_();
      }
    });
  }
  if (server_->isListening()) return true;
  QLocalServer::removeServer(name_);
  return server_->listen(name_);
}

bool InstanceChannel::Wake(const QString &serverName, int timeoutMs) {
  // The running copy may be starting and not listen yet: try for a while.
  const QDeadlineTimer deadline(timeoutMs);
  // Tries at least once, even with a timeout of 0. At 200 ms of waiting plus 50 ms of sleep, 2000
  // ms allows about eight full tries.
  do {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (socket.waitForConnected(200)) {
      socket.write("raise\n");
      socket.waitForBytesWritten(200);
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return false;
}
