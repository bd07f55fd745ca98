#pragma once

#include "ledger/budget_plan.h"

#include <QDialog>

#include <array>
#include <functional>

struct AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The monthly plan: the ten categories with their pictures' names and the
// amounts planned for them (typed as in the grid: "+" x1000, "-" x100,
// grouped by thousands), and the month from which the plan holds. Saving
// changes the plan from that month on; the months before keep theirs.
class Tfm_budget : public QDialog {
  Q_OBJECT
 public:
  Tfm_budget(AppState &state, QWidget *parent = nullptr);

  // Where a saved plan goes (the main window, as one step of its history).
  void setOnSave(std::function<void(const BudgetPlan &)> onSave) { onSave_ = std::move(onSave); }
  // Shows the plan that holds in `month` (today's month when 0), modally.
  int openAt(PeriodKey month);

  QComboBox *cm_mah = nullptr;
  QComboBox *cm_sal = nullptr;
  QLabel *lb_hint = nullptr;
  std::array<QLineEdit *, 10> ed_amount{};  // by CategoryId - 1
  QPushButton *bt_sabt = nullptr;
  QPushButton *bt_cancel = nullptr;

  // The month the selectors name (0 without both items).
  PeriodKey chosenMonth() const;
  // The ten amounts as typed.
  BudgetAmounts typedAmounts() const;

  void bt_sabtClick();
  void cm_mahChange();
  // One edit of an amount field: cleaned as the grid's amounts are.
  void AmountEdited(int category, const QString &text);

 private:
  void fillFrom(PeriodKey month);

  AppState &state_;
  std::function<void(const BudgetPlan &)> onSave_;
  bool typed_ = false;  // amounts typed since the window opened
  bool filling_ = false;
};
