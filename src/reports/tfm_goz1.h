#pragma once

#include <QDialog>

struct AppState;
class Prompter;
class ReportGrid;

// The comparison table: one row per month with each category's sum and the
// savings, rebuilt from the book every time the window is shown.
class Tfm_goz1 : public QDialog {
  Q_OBJECT
 public:
  Tfm_goz1(AppState &state, Prompter &prompter, QWidget *parent = nullptr);

  ReportGrid *sg_goz;

  void FormShow();

 protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  AppState &state_;
  Prompter &prompter_;
};
