#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answers modal windows as they open: each step waits until a modal window
// with the given object name is on screen, then runs once. Steps left over
// when the object dies are reported by pending().
class ModalScript : public QObject {
 public:
  ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
  }

  ModalScript &when(const QString &objectName, std::function<void(QWidget *)> step) {
    steps_.append({objectName, std::move(step)});
    return *this;
  }
  int pending() const { return int(steps_.size()); }

 private:
  void poll() {
    if (steps_.isEmpty() || running_) return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->objectName() != steps_.front().first) return;
    auto step = steps_.takeFirst().second;
    running_ = true;
    step(modal);
    running_ = false;
  }

  QTimer timer_;
  QList<std::pair<QString, std::function<void(QWidget *)>>> steps_;
  bool running_ = false;
};
