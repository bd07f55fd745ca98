#pragma once

#include "calendar/solar_calendar.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>

// The family's monthly plan: for each cost category an amount to spend, and
// the income expected, per month. A plan is a row of revisions, each holding
// all ten amounts from its first month on until the next revision begins.
// Amounts are whole rials, 0 meaning "nothing planned".
struct BudgetAmounts {
  // Indexed by CategoryId - 1: 0..8 the costs, 9 the income.
  std::array<qint64, 10> amount{};

  qint64 of(int category) const {
    return category >= 1 && category <= 10 ? amount[size_t(category - 1)] : 0;
  }
  void set(int category, qint64 value) {
    if (category >= 1 && category <= 10) amount[size_t(category - 1)] = value;
  }
  // The nine costs together.
  qint64 costs() const;
  bool empty() const;
  bool operator==(const BudgetAmounts &o) const { return amount == o.amount; }
  bool operator!=(const BudgetAmounts &o) const { return !(*this == o); }
};

class BudgetPlan {
 public:
  bool empty() const { return revisions_.empty(); }
  // The amounts that hold in the month, or nullptr when no revision has
  // begun by then.
  const BudgetAmounts *planFor(PeriodKey month) const;
  // The first month of the revision that holds in the month (0 if none).
  PeriodKey revisionStart(PeriodKey month) const;
  // The plan from `from` onward becomes `amounts`: months before keep what
  // they had, revisions that began later are dropped. All amounts 0 from the
  // first month of all is the empty plan.
  void setFrom(PeriodKey from, const BudgetAmounts &amounts);
  void clear() { revisions_.clear(); }

  const std::map<PeriodKey, BudgetAmounts> &revisions() const { return revisions_; }
  bool operator==(const BudgetPlan &o) const { return revisions_ == o.revisions_; }
  bool operator!=(const BudgetPlan &o) const { return !(*this == o); }

 private:
  std::map<PeriodKey, BudgetAmounts> revisions_;
};

// The plan's file is UTF-8 text a person can read and mend:
//
//   kazhvan-budget 1
//   from 1406/01
//   1 2,500,000 هزینه اجاره و منزل
//   ...
//   10 40,000,000 درآمد
//   end
//
// The first line names the format and its version; each revision is a
// "from YYYY/MM" line and ten lines of CategoryId, amount grouped by
// thousands and the category's name (a reminder only); "end" closes the
// file, so that a file cut short is known for what it is.
QByteArray BudgetPlanText(const BudgetPlan &plan);

enum class BudgetStatus {
  Missing,   // no plan file: the empty plan
  Complete,  // read whole
  Damaged,   // not a plan this program wrote (or one cut short): nothing taken
};

// Reads the text into `plan` only when it reads whole; `why` says in
// Persian what is wrong otherwise (the line number and what was expected).
BudgetStatus ParseBudgetPlan(const QByteArray &text, BudgetPlan &plan, QString *why = nullptr);

// How far a category has gone into its budget, for the bars under the
// pictures: under 80 % green, up to 100 % amber, past it red.
enum class BudgetLevel { None, Green, Amber, Red };
BudgetLevel LevelOf(qint64 planned, qint64 spent);

// The line of a picture's tooltip: "بودجه ‹n› — خرج شده ‹n› — مانده ‹n›"
// (what is left goes negative past the budget, kept left to right).
QString BudgetTipText(qint64 planned, qint64 spent);
// An amount as the grid shows it: grouped by thousands, with a sign.
QString GroupedAmount(qint64 value);
