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
            // Only a later start that asked is answered and brings the window
            // forward: a connection given up before it asked raises nothing.
            auto answer = [this, socket] {
              if (!socket->canReadLine()) return;
              const QByteArray request = socket->readLine();
              socket->write("ok\n");
              socket->flush();
              socket->disconnectFromServer();
              if (!request.startsWith("raise")) return;
              // The window comes forward on the window's own thread.
              QMetaObject::invokeMethod(
                  this,
                  [this] {
                    if (onLaterStart_) onLaterStart_();
                  },
                  Qt::QueuedConnection);
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, answer);
            answer();  // the request may already be here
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
  // socket, and the system takes the call for it. Once the request is
  // written the answer is awaited on that same connection: asking again
  // would raise the window twice.
  const QDeadlineTimer deadline(timeoutMs);
  auto slice = [&deadline] {
    return int(qBound(qint64(1), deadline.remainingTime(), qint64(200)));
  };
  do {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    bool connected = false;
    while (!(connected = socket.waitForConnected(slice())) && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectingState) {
    }
    if (connected) {
      socket.write("raise\n");
      QByteArray answer;
      while (!answer.contains('\n') && !deadline.hasExpired()) {
        const bool more = socket.bytesAvailable() > 0 || socket.waitForReadyRead(slice());
        // The answer may come together with the running copy's hang-up:
        // what was read before the socket closed still counts.
        answer += socket.readAll();
        if (!more && socket.state() != QLocalSocket::ConnectedState) break;
      }
      return answer.startsWith("ok");
    }
    socket.abort();
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return false;
}
