#pragma once

#include "ledger/budget_plan.h"
#include "ledger/ledger_file.h"

#include <QDateTime>
#include <QString>

class LedgerTable;

// The plan travels beside the book, under the book file's name with
// ".budget" for ".zrv": doraradi.budget beside doraradi.zrv, m_<day>.budget
// beside each daily backup and each safety copy, and beside every copy the
// user saves. The book's own file keeps its format; older copies of the
// program simply do not see the plan.
QString BudgetPathFor(const QString &bookPath);

// Shown when a plan file is there but does not read whole.
QString UnreadableBudgetMessage();  // "فایل بودجه قابل خواندن نیست"

// Reads the plan beside nothing: the file at `path` itself. A missing file
// is the empty plan; a damaged one leaves `plan` as it was.
BudgetStatus LoadBudgetPlan(const QString &path, BudgetPlan &plan, QString *why = nullptr);

// Writes the plan beside the book file `bookPath`, as the book is written
// (complete or not at all). A save of the book itself (plan.ledgerPath)
// also leaves the day's backup of the plan beside the book's, when there is
// none that reads whole; a damaged one is renamed aside first.
SaveResult SaveBudgetPlan(const QString &bookPath, const BudgetPlan &plan,
                          const BackupPlan &backup);

// The book and its plan, by the same routine: the book first, then the
// plan beside it. Without a plan (nullptr: the plan file must not be
// touched, e.g. a damaged one that could not be kept aside) only the book
// is written. ok only when both are written; the first failure's reason is
// the error.
SaveResult SaveBookAndPlan(const QString &bookPath, LedgerTable &table, qint32 storedPassword,
                           const BudgetPlan *plan, const BackupPlan &backup);

// Copies a damaged plan aside in its folder (doraradi-damaged-<time>.budget);
// the copy's path, or empty when it could not be made.
QString KeepDamagedBudget(const QString &budgetPath, const QDateTime &now);

// Deletes the temporary files interrupted saves of plans leave beside the
// book (doraradi.budget.XXXXXX, m_<digits>.budget.XXXXXX).
void RemoveLeftoverBudgetFiles(const QString &folder);

// At start-up: reads the plan beside the book at `bookPath` into `plan`.
// A missing file gives the empty plan. A damaged one is copied aside and the
// plan starts empty; when it cannot be copied, `held` is set and no save
// writes over it. Returns the message for the user (empty when all is well).
QString LoadPlanBesideBook(const QString &bookPath, BudgetPlan &plan, bool &held,
                           const QDateTime &now);

// Where the budget stands in one month for the pictures: each category's
// plan and spending (index CategoryId - 1) and its level. Income has no level.
struct BudgetStanding {
  bool planned = false;  // a plan holds in the month
  std::array<qint64, 10> plannedAmount{};
  std::array<qint64, 10> spent{};
  std::array<BudgetLevel, 10> level{};
};
BudgetStanding StandingOf(const BudgetPlan &plan, PeriodKey month,
                          const std::array<qint64, 10> &spent);
