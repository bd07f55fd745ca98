#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <vector>

// The read-only result grid of both report windows. Row 0 holds the titles
// as an ordinary row: it scrolls away with the results and can be selected.
class ReportGrid : public QTableView {
  Q_OBJECT
 public:
  ReportGrid(const QList<int> &columnWidths, QWidget *parent = nullptr);

  // Row 0 gets the titles and every other row goes.
  void cutBackToTitles(const QStringList &titles);
  void appendRows(std::vector<QStringList> rows);
  // Makes the last row current, so that the grid shows the end of a listing.
  void followLastRow();

  int rowCount() const;
  QString cell(int column, int row) const;

 protected:
  // The lines between cells can be dragged to size columns and rows, as
  // there is no header to drag them by.
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  class Model;
  Model *model_;

  enum class Sizing { None, Column, Row };
  struct Grip {
    Sizing kind = Sizing::None;
    int index = -1;
  };
  // The column or row whose closing line lies under a point of the viewport.
  Grip gripAt(const QPoint &pos) const;
  Grip drag_;
  int dragStart_ = 0;  // the pointer's x or y when the drag began
  int dragSize_ = 0;   // the section's size then
};
