/*
 * Prints a line for windows as Qt shows them and ends the process at the first modal one, once the
 * object is installed as an event filter.
 */
#include "app/start_check.h"

#include "app/platform.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {
void Print(const QString &line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
}  // namespace

StartCheck::StartCheck(QObject *parent) : QObject(parent) {}

void StartCheck::Finish(const char *how) {
  Print(QString::fromLatin1(how));
  EndProcess(0);
}

bool StartCheck::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
  auto *widget = static_cast<QWidget *>(watched);
  const Qt::WindowType type = widget->windowType();
  // Child widgets get Show events too, and tooltips and popups count as windows for Qt, so both
  // are left out here.
  if (!widget->isWindow() || type == Qt::ToolTip || type == Qt::Popup) return false;
  Print(QStringLiteral("shown: %1 \"%2\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->windowTitle()));
  if (widget->isModal()) Finish("waits for the user");
  return false;
}
