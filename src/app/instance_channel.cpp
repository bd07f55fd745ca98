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
      while (QLocalSocket *socket = server_->nextPendingConnection()) {
        // The answer tells the later start that a living copy heard it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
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
  // Only its answer counts: a copy that is stopped or hung still has its
  // socket, and the system takes the call for it.
  const QDeadlineTimer deadline(timeoutMs);
  do {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (socket.waitForConnected(200)) {
      socket.write("raise\n");
      socket.waitForBytesWritten(200);
      QByteArray answer;
      while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(
                int(qBound(qint64(1), deadline.remainingTime(), qint64(200)))) &&
            socket.state() != QLocalSocket::ConnectedState)
          break;
        answer += socket.readAll();
      }
      if (answer.startsWith("ok")) return true;
      socket.abort();
    }
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return false;
}
