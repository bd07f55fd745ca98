#pragma once

#include "reports/budget_report.h"
#include "reports/comparison.h"
#include "reports/statement.h"

#include <QDialog>

class Prompter;
class QAction;
class QChart;
class QChartView;
class QMenu;

// The chart of a report window's result: the comparison's months as stacked
// bars, or the statement's costs as a donut. The chart fills the window and
// follows its size; its context menu saves it as a picture or a PDF and
// prints it.
class Tfm_chart : public QDialog {
  Q_OBJECT
 public:
  explicit Tfm_chart(Prompter &prompter, QWidget *parent = nullptr);

  QChartView *ch1;
  QMenu *pm_chart;
  QAction *mi_png;
  QAction *mi_pdf;
  QAction *mi_print;

  // Replace what the window shows; the caller opens it.
  // With a plan, the month's planned costs go in as a line.
  void ShowComparison(const ComparisonResult &result, const BudgetPlan *plan = nullptr);
  void ShowBudget(const BudgetReport &report);
  void ShowStatement(const StatementResult &result, const StatementFilter &filter);
  QChart *chart() const;

  void ch1ContextMenu(const QPoint &pos);
  void mi_pngClick();
  void mi_pdfClick();
  void mi_printClick();

 protected:
  void showEvent(QShowEvent *e) override;

 private:
  void SetChart(QChart *chart, const QString &title);
  // The save dialog for one kind of file; empty when cancelled.
  QString PickFile(const QString &filter, const QString &suffix);
  void SaveFailed(const QString &path);

  Prompter &prompter_;
  QString fileName_;  // suggested in the save dialogs, without its suffix
};
