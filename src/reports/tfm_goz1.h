#pragma once

#include "reports/comparison.h"

#include <QDialog>

struct AppState;
class GridExportActions;
class Prompter;
class QAction;
class ReportGrid;
class Tfm_chart;

// The comparison table: one row per month with each category's sum and the
// savings, rebuilt from the book every time the window is shown.
class Tfm_goz1 : public QDialog {
  Q_OBJECT
 public:
  Tfm_goz1(AppState &state, Prompter &prompter, QWidget *parent = nullptr);

  ReportGrid *sg_goz;
  // The grid's context menu: copy, CSV, print, PDF, and the chart.
  GridExportActions *exportActions;
  QAction *chartAction;

  // The table the grid shows now.
  const ComparisonResult &shownResult() const { return shownResult_; }

  void FormShow();
  // Opens the chart of the table shown.
  void FormChartRequested();
  // The chart window, once it has been opened.
  Tfm_chart *fm_chart() const { return fm_chart_; }

 signals:
  // "نمودار" in the grid's context menu: the chart of what the grid shows.
  void chartRequested();

 protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  AppState &state_;
  Prompter &prompter_;
  ComparisonResult shownResult_;
  Tfm_chart *fm_chart_ = nullptr;
};
