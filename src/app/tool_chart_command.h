#pragma once

#include "ledger/budget_plan.h"
#include "reports/comparison.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// When the command line asks for a chart picture (--format png): the
// application the chart is drawn in, with widgets, on the offscreen platform
// so that no display is needed. Otherwise nullptr.
std::unique_ptr<QCoreApplication> NewPictureApplication(int &argc, char **argv);

// Writes the comparison's chart, as the chart window draws it, into a PNG
// file, with the plan's costs of each month as a line when it has any;
// false when the file was not written.
bool WriteComparisonPicture(const ComparisonResult &result, const QString &path,
                            QString *why = nullptr, const BudgetPlan &plan = {});
