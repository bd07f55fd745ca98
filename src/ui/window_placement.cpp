#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void CentreOnScreen(QWidget *window) {
  QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void FitOnScreen(QWidget *window) {
  QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // The frame is known once the window manager has framed the window; until
  // then a title bar and borders of the usual size are allowed for.
  QSize frame = window->frameGeometry().size() - window->size();
  if (frame.isEmpty()) frame = QSize(8, 34);
  const QSize room = available.size() - frame;
  const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
  if (size != window->size()) window->resize(size);
  CentreOnScreen(window);
  // Never above or left of the room: the title bar stays in reach.
  QPoint at = window->frameGeometry().topLeft();
  at.setX(std::max(at.x(), available.left()));
  at.setY(std::max(at.y(), available.top()));
  if (at != window->frameGeometry().topLeft()) window->move(at);
}
