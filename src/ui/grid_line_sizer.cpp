#include "ui/grid_line_sizer.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <cstdlib>

GridLineSizer::GridLineSizer(QTableView *view)
    : QObject(view), view_(view), viewport_(view->viewport()) {
  viewport_->setMouseTracking(true);
  viewport_->installEventFilter(this);
}

GridLineSizer::Line GridLineSizer::lineAt(const QPoint &pos) const {
  Line best;
  int nearest = kReach + 1;
  // A row's line is its lower edge.
  const int row = view_->rowAt(pos.y());
  const int rows = view_->model() ? view_->model()->rowCount() : 0;
  for (int r : {row - 1, row, row < 0 ? rows - 1 : -1}) {
    if (r < 0 || r >= rows || view_->isRowHidden(r)) continue;
    const int edge = view_->rowViewportPosition(r) + view_->rowHeight(r);
    const int distance = std::abs(pos.y() - edge);
    if (distance < nearest) {
      nearest = distance;
      best = {Qt::Horizontal, r};
    }
  }
  // A column's line is its trailing edge: the left one when right to left.
  const bool rtl = view_->isRightToLeft();
  const int columns = view_->model() ? view_->model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    if (view_->isColumnHidden(c)) continue;
    const int left = view_->columnViewportPosition(c);
    const int edge = rtl ? left : left + view_->columnWidth(c);
    const int distance = std::abs(pos.x() - edge);
    if (distance < nearest) {
      nearest = distance;
      best = {Qt::Vertical, c};
    }
  }
  return best;
}

QHeaderView *GridLineSizer::headerOf(const Line &line) const {
  return line.orientation == Qt::Horizontal ? view_->verticalHeader() : view_->horizontalHeader();
}

int GridLineSizer::along(const Line &line, const QPoint &pos) const {
  if (line.orientation == Qt::Horizontal) return pos.y();
  // Right to left, the trailing edge moves left as the column grows.
  return view_->isRightToLeft() ? -pos.x() : pos.x();
}

void GridLineSizer::showCursor(const Line &line) {
  QWidget *viewport = view_->viewport();
  if (line.section < 0) {
    if (cursorSet_) viewport->unsetCursor();
    cursorSet_ = false;
    return;
  }
  viewport->setCursor(line.orientation == Qt::Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
  cursorSet_ = true;
}

bool GridLineSizer::eventFilter(QObject *object, QEvent *event) {
  // Compared with the viewport kept at the start: while the view is being
  // destroyed its viewport still sends events, and the view can no longer
  // be asked for it.
  if (object != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPoint pos = mouse->position().toPoint();
      const Line line = lineAt(pos);
      if (line.section < 0) return false;
      QHeaderView *header = headerOf(line);
      dragged_ = line;
      startPos_ = along(line, pos);
      startSize_ = header->sectionSize(line.section);
      showCursor(line);
      return true;  // a press on a line selects no cell
    }
    case QEvent::MouseMove: {
      auto *mouse = static_cast<QMouseEvent *>(event);
      const QPoint pos = mouse->position().toPoint();
      if (dragged_.section < 0) {
        if (mouse->buttons() == Qt::NoButton) showCursor(lineAt(pos));
        return false;
      }
      QHeaderView *header = headerOf(dragged_);
      const int size = startSize_ + along(dragged_, pos) - startPos_;
      header->resizeSection(dragged_.section, std::max({size, header->minimumSectionSize(), 1}));
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (dragged_.section < 0) return false;
      dragged_ = Line{};
      showCursor(lineAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
      return true;
    case QEvent::Leave:
      if (dragged_.section < 0) showCursor(Line{});
      return false;
    default:
      return false;
  }
}
