#pragma once

#include <QObject>
#include <QPoint>

class QHeaderView;
class QTableView;
class QWidget;

// Lets the user drag the lines between a grid's cells to change row heights
// and column widths, wherever the lines are: also where the grid shows no
// header to drag, as when its title row is an ordinary row.
class GridLineSizer : public QObject {
  Q_OBJECT
 public:
  explicit GridLineSizer(QTableView *view);

  // How far from a line, in pixels, the mouse still takes it.
  static constexpr int kReach = 3;

 protected:
  bool eventFilter(QObject *object, QEvent *event) override;

 private:
  struct Line {
    Qt::Orientation orientation = Qt::Horizontal;  // Horizontal: a row's lower line
    int section = -1;
  };
  Line lineAt(const QPoint &pos) const;
  QHeaderView *headerOf(const Line &line) const;
  int along(const Line &line, const QPoint &pos) const;
  void showCursor(const Line &line);

  QTableView *view_;
  QWidget *viewport_;
  Line dragged_;
  int startPos_ = 0;
  int startSize_ = 0;
  bool cursorSet_ = false;
};
