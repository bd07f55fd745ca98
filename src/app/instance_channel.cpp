#include "app/instance_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

InstanceChannel::InstanceChannel(QString serverName, QObject *parent)
    : QObject(parent), name_(std::move(serverName)) {}

InstanceChannel::~InstanceChannel() {
  if (!thread_) return;
  QObject *worker = worker_;
  QMetaObject::invokeMethod(
      worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
}

bool InstanceChannel::listen(std::function<void()> onLaterStart) {
  onLaterStart_ = std::move(onLaterStart);
  if (thread_) return listening_;
  thread_ = std::make_unique<QThread>();
  worker_ = new QObject;
  worker_->moveToThread(thread_.get());
  thread_->start();
  QObject *worker = worker_;
  QMetaObject::invokeMethod(
      worker,
      [this, worker] {
        auto *server = new QLocalServer(worker);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
          while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            // The window comes forward on the window's own thread.
            QMetaObject::invokeMethod(
                this,
                [this] {
                  if (onLaterStart_) onLaterStart_();
                },
                Qt::QueuedConnection);
          }
        });
        QLocalServer::removeServer(name_);
        listening_ = server->listen(name_);
      },
      Qt::BlockingQueuedConnection);
  return listening_;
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
