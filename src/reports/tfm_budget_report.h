#pragma once

#include "reports/budget_report.h"

#include <QDialog>

struct AppState;
class GridExportActions;
class Prompter;
class QAction;
class QComboBox;
class ReportGrid;
class Tfm_chart;

// The budget report: for the months chosen, each cost category's plan, its
// spending, what is left and the share used, with the totals and the income;
// rebuilt from the book and the plan whenever the months change.
class Tfm_budget_report : public QDialog {
  Q_OBJECT
 public:
  Tfm_budget_report(AppState &state, Prompter &prompter, QWidget *parent = nullptr);

  QComboBox *cm_mah1 = nullptr;  // from
  QComboBox *cm_sal1 = nullptr;
  QComboBox *cm_mah2 = nullptr;  // to
  QComboBox *cm_sal2 = nullptr;
  ReportGrid *sg_budget = nullptr;
  GridExportActions *exportActions = nullptr;
  QAction *chartAction = nullptr;

  // Opens with the months from `from` to `to` (this year up to today's month
  // when 0).
  int openFor(PeriodKey from = 0, PeriodKey to = 0);
  void setRange(PeriodKey from, PeriodKey to);
  const BudgetReport &shownReport() const { return shown_; }

  void FormShow();
  void FormChartRequested();
  Tfm_chart *fm_chart() const { return fm_chart_; }

 private:
  PeriodKey keyOf(const QComboBox *month, const QComboBox *year) const;

  AppState &state_;
  Prompter &prompter_;
  BudgetReport shown_;
  Tfm_chart *fm_chart_ = nullptr;
  bool filling_ = false;
};
