#pragma once

#include "reports/budget_report.h"
#include "reports/comparison.h"
#include "reports/statement.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// What the charts of the two reports show, taken from the reports' own
// results: which number goes into which series, the labels and the colours.
// Drawing them is left to the chart library.

// A colour as 0xRRGGBB.
using ChartRgb = quint32;

// One category as every chart shows it.
struct ChartCategory {
  int column;    // the comparison table's column, 1 (income) .. 10
  QString name;  // the column's title
  ChartRgb rgb;  // taken from the category's picture in the main window
};

// The ten categories in the comparison table's column order, income first.
const std::array<ChartCategory, 10> &ChartCategories();
// The category of a comparison column (1 .. 10).
const ChartCategory &ChartCategoryOfColumn(int column);
// The savings line and its name.
ChartRgb ChartSavingsRgb();
QString ChartSavingsName();

// "دی 1405": the month's name and its year.
QString ChartMonthLabel(PeriodKey key);
// "اسفند 1403 تا اردیبهشت 1404", or one month's label when both are the same.
QString ChartRangeLabel(PeriodKey from, PeriodKey to);

// An amount as the charts write it: grouped by thousands as in the grids,
// with a minus sign before the groups.
QString ChartAmountText(double value);

// The value axis: from low to high in steps of `step`, each a round number,
// with 0 always among the ticks.
struct ChartAxisScale {
  double low = 0;
  double high = 0;
  double step = 0;
  // The tick values, low first.
  QList<double> ticks() const;
};
// A scale of about `ticks` steps that holds every value from min to max.
ChartAxisScale NiceAxisScale(double min, double max, int ticks = 6);

// The largest amount, either side of zero, a chart draws: 2^53. Up to it
// every round number of an axis is a whole amount a double holds exactly
// and its label fits beside the plot; beyond it (an amount of 1e308 in an
// old file) the labels would lose digits and the axis its range. A chart
// with such an amount shows ChartTooLargeNote() in place of its plot.
constexpr double kLargestChartAmount = 9007199254740992.0;
// Whether every value can be drawn: finite and within kLargestChartAmount.
bool ChartAmountsFit(const QList<double> &values);
QString ChartTooLargeNote();

// The most month labels a chart writes under its bars; beyond that only
// every second, third, ... month is named.
constexpr int kMostMonthLabels = 12;
// Which of `months` months are named, at most `most` of them: every month,
// or every s-th from the first (s a round step: 2, 3, 4, 6, 12, 24, ...
// months), and always the last; a regular one too close before the last
// gives way to it.
QList<int> ChartMonthLabelIndexes(int months, int most);
// Month count from which the lines lose their dots.
constexpr int kLinesWithoutDots = 37;

// The comparison's chart: one stack of the nine costs per month, income and
// savings as lines. Every value is the reading of the cell the table shows.
struct ComparisonChartData {
  QStringList months;                  // one label per table row
  QList<int> labelled;                 // the months named under the bars
  std::array<QList<double>, 9> costs;  // costs[c - 2]: column c (2 .. 10)
  QList<double> income;                // column 1
  QList<double> savings;               // column 11
  ChartAxisScale scale;                // holds the stacks and both lines
  QList<double> planned;               // the plan's costs per month; empty: no plan
  bool tooLarge = false;               // an amount past kLargestChartAmount: no plot
};
ComparisonChartData ComparisonChartDataOf(const ComparisonResult &result);
// The same, with the month's planned costs as a line when a plan holds in
// any of the months.
ComparisonChartData ComparisonChartDataOf(const ComparisonResult &result, const BudgetPlan &plan);
// The planned line and its name.
ChartRgb ChartPlannedRgb();
QString ChartPlannedName();
QString ComparisonPlannedTip(const ComparisonChartData &data, int month);

// The budget report's chart: per cost category the plan beside the spending.
struct BudgetChartData {
  QString range;
  QStringList names;  // the nine costs, the pictures' order
  QList<ChartRgb> colours;
  QList<double> planned;
  QList<double> spent;
  ChartAxisScale scale;
  bool tooLarge = false;  // an amount past kLargestChartAmount: no plot
};
BudgetChartData BudgetChartDataOf(const BudgetReport &report);
QString BudgetBarTip(const BudgetChartData &data, int category, bool planned);
// The tooltip of a bar segment: month, category and amount.
QString ComparisonCostTip(const ComparisonChartData &data, int cost, int month);
// The tooltip of a line's point (column 1 income, 11 savings).
QString ComparisonLineTip(const ComparisonChartData &data, int column, int month);

// The statement's chart: the range's costs by category as a donut, and the
// income beside it. Only a statement with its total has one.
struct StatementChartSlice {
  int column;     // 2 .. 10
  double amount;  // the sum of the listed entries of that category
  double share;   // of all costs, 0 .. 1
};
struct StatementChartData {
  QString range;                      // the statement's months
  QList<StatementChartSlice> slices;  // categories with costs, column order
  double costs = 0;                   // all listed costs
  double income = 0;                  // all listed income
  double net = 0;                     // the statement's total
  bool tooLarge = false;              // a sum past kLargestChartAmount: no donut
};
// Whether the statement can be drawn: it was produced and has its total.
bool HasStatementChart(const StatementResult &result);
StatementChartData StatementChartDataOf(const StatementResult &result,
                                        const StatementFilter &filter);
// "غذا 25.3%": a slice's name and share, for its label and the legend.
QString StatementSliceLabel(const StatementChartSlice &slice);
// The tooltip of a slice: category, amount and share.
QString StatementSliceTip(const StatementChartSlice &slice);
// The lines beside the donut: income, costs and the statement's total.
QStringList StatementSummaryLines(const StatementChartData &data);

// What an empty chart says instead of an empty plot: a statement without
// costs (income alone, or nothing listed), a comparison without months.
QString StatementChartEmptyNote(const StatementChartData &data);
QString ComparisonChartEmptyNote();
