#pragma once

#include <QObject>

class QEvent;

// Behind kazhvan --check-start: reports every window as it is shown, one
// line on standard output, and ends the process, saving nothing, when the
// first window that waits for the user (a modal one) is shown or when the
// start-up has finished. Lets an installed copy be tried without a user.
class StartCheck : public QObject {
 public:
  explicit StartCheck(QObject *parent = nullptr);
  // For the end of a start-up that asked nothing.
  static void Finish(const char *how);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
