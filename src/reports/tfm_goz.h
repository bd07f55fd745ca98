#pragma once

#include "reports/statement.h"

#include <QDialog>

#include <array>

struct AppState;
class Prompter;
class PersianKeyboard;
class ReportGrid;
class Tfm_chart;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class GridExportActions;
class QAction;

// The statement window: the range of months, the categories and the word on
// the right, the listing and its net total on the left.
class Tfm_goz : public QDialog {
  Q_OBJECT
 public:
  Tfm_goz(AppState &state, Prompter &prompter, QWidget *parent = nullptr);

  QFrame *label11;  // first month
  QFrame *Panel1;   // last month
  QFrame *Panel2;   // word
  QFrame *Panel3;   // categories
  QComboBox *cm_mah1;
  QComboBox *cm_sal1;
  QComboBox *cm_mah2;
  QComboBox *cm_sal2;
  QLineEdit *ed_ch;
  std::array<QCheckBox *, 10> c{};  // c1 .. c10
  QPushButton *Button1;
  QPushButton *Button2;
  QPushButton *Button3;
  ReportGrid *sg_goz;
  QLabel *Label1;
  PersianKeyboard *pl_key;
  // The grid's context menu: copy, CSV, print, PDF, and the chart.
  GridExportActions *exportActions;
  QAction *chartAction;

  // The statement the grid shows now and the filter it was made with; an
  // empty result before the first one after an activation.
  const StatementResult &shownResult() const { return shownResult_; }
  const StatementFilter &shownFilter() const { return shownFilter_; }

  // The filter as the controls show it now.
  StatementFilter Filter() const;

  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void TypeLetterIntoWordBox(const QString &letter);
  // Opens the chart of the statement shown.
  void FormChartRequested();
  // The chart window, once it has been opened.
  Tfm_chart *fm_chart() const { return fm_chart_; }

 signals:
  // "نمودار" in the grid's context menu: the chart of what the grid shows.
  void chartRequested();

 protected:
  bool event(QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  void FormCreate();
  void ShowResult(const StatementResult &result);

  AppState &state_;
  Prompter &prompter_;
  StatementResult shownResult_;
  StatementFilter shownFilter_;
  // Set while a message or error box of this window is open, and after it
  // when the window is still to be activated again: coming back from its own
  // box is not a new activation, or the statement just made would vanish.
  int ownBoxes_ = 0;
  bool returningFromOwnBox_ = false;
  // Set when the window lost the activation to another program: coming back
  // from there is not an activation within the program either.
  bool leftTheProgram_ = false;
  Tfm_chart *fm_chart_ = nullptr;
};
