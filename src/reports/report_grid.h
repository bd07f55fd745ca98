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

 private:
  class Model;
  Model *model_;
};
