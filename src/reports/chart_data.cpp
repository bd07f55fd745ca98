#include "reports/chart_data.h"

#include "reports/report_amounts.h"
#include "text/amount_text.h"

#include <algorithm>
#include <cmath>

namespace {
// Each colour is the one that catches the eye in the category's picture.
// Where two pictures share a hue (the roof and the car are both red, the
// water drop and the shirt both blue), one of them takes its next colour:
// the hills for travel, the lightning for utilities. Other costs have a
// plain button instead of a picture and take its grey; income is drawn in
// the ink of its banknotes, so that its line stands out from the bars.
// Savings take the teal of the totals under the pictures.
const std::array<ChartCategory, 10> kCategories = {{
    {1, QStringLiteral("درآمد"), 0x1e8449},
    {2, QStringLiteral("اجاره"), 0xc0392b},
    {3, QStringLiteral("غذا"), 0xe8a85c},
    {4, QStringLiteral("پوشاک"), 0x2e86de},
    {5, QStringLiteral("فرزندان"), 0xe84393},
    {6, QStringLiteral("مسافرت"), 0x90be6d},
    {7, QStringLiteral("آب،برق،گاز"), 0xf1c40f},
    {8, QStringLiteral("تلفن،موبایل"), 0x34495e},
    {9, QStringLiteral("کادو"), 0x8e44ad},
    {10, QStringLiteral("سایر مخارج"), 0x9aa0a6},
}};
constexpr ChartRgb kSavings = 0x008080;

int MonthOf(PeriodKey key) {
  return key % 100;
}
int YearOf(PeriodKey key) {
  return key / 100;
}

QString Percent(double share) {
  return QString::number(share * 100, 'f', 1) + QLatin1Char('%');
}
}  // namespace

const std::array<ChartCategory, 10> &ChartCategories() {
  return kCategories;
}

const ChartCategory &ChartCategoryOfColumn(int column) {
  return kCategories[size_t(std::clamp(column, 1, 10) - 1)];
}

ChartRgb ChartSavingsRgb() {
  return kSavings;
}
QString ChartSavingsName() {
  return QStringLiteral("پس انداز");
}

QString ChartMonthLabel(PeriodKey key) {
  const int month = MonthOf(key);
  const QString name = month >= 1 && month <= 12 ? MonthName(month) : QString::number(month);
  return name + QLatin1Char(' ') + QString::number(YearOf(key));
}

QString ChartRangeLabel(PeriodKey from, PeriodKey to) {
  if (from == to) return ChartMonthLabel(from);
  return ChartMonthLabel(from) + QStringLiteral(" تا ") + ChartMonthLabel(to);
}

QString ChartAmountText(double value) {
  // The sign stays outside the groups: -400, not the file's -,400.
  return GroupedAmount(value == 0 ? 0.0 : value);
}

QList<double> ChartAxisScale::ticks() const {
  QList<double> t;
  if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high)) return t;
  // The multiples of the step between the ends: the ends themselves on a
  // rounded scale, and never past an end kept unrounded at the edge of
  // what a double holds.
  const double first = std::ceil(low / step), last = std::floor(high / step);
  if (!(last - first < 1000)) return t;
  for (double k = first; k <= last; ++k) t << k * step;
  return t;
}

ChartAxisScale NiceAxisScale(double min, double max, int ticks) {
  min = std::min(min, 0.0);
  max = std::max(max, 0.0);
  if (!std::isfinite(min) || !std::isfinite(max) || max - min <= 0) return {0, 1000, 200};
  const double rough = max / std::max(ticks, 1) - min / std::max(ticks, 1);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude * 10;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (f * magnitude >= rough) {
      step = f * magnitude;
      break;
    }
  // Amounts are whole; so are the steps, which keeps the labels plain.
  step = std::max(1.0, std::round(step));
  const double low = std::floor(min / step) * step, high = std::ceil(max / step) * step;
  // Rounded past the largest double, an end stays where the values end.
  return {std::isfinite(low) ? low : min, std::isfinite(high) ? high : max, step};
}

bool ChartAmountsFit(const QList<double> &values) {
  return std::all_of(values.begin(), values.end(),
                     [](double v) { return std::abs(v) <= kLargestChartAmount; });
}

QString ChartTooLargeNote() {
  return QStringLiteral(
      "نمودار کشیده نشد: مبلغی در این گزارش بزرگ‌تر از آن "
      "است که نمودار نشان دهد");
}

ComparisonChartData ComparisonChartDataOf(const ComparisonResult &result) {
  ComparisonChartData data;
  double low = 0, high = 0;
  QList<double> drawn;  // the tops and bottoms of the stacks, and the lines
  for (const ComparisonRow &row : result.rows) {
    data.months << ChartMonthLabel(row.key);
    // The same reading as the table's own: each cell's text.
    data.income << ParseAmount(row.cells[0]);
    double stack = 0, stackLow = 0;
    for (int c = 2; c <= 10; ++c) {
      const double v = ParseAmount(row.cells[size_t(c - 1)]);
      data.costs[size_t(c - 2)] << v;
      (v >= 0 ? stack : stackLow) += v;
    }
    data.savings << ParseAmount(row.savings);
    drawn << stack << stackLow << data.income.back() << data.savings.back();
    high = std::max({high, stack, data.income.back(), data.savings.back()});
    low = std::min({low, stackLow, data.income.back(), data.savings.back()});
  }
  data.tooLarge = !ChartAmountsFit(drawn);
  data.scale = data.tooLarge ? NiceAxisScale(0, 0) : NiceAxisScale(low, high);
  data.labelled = ChartMonthLabelIndexes(int(data.months.size()), kMostMonthLabels);
  return data;
}

QList<int> ChartMonthLabelIndexes(int n, int most) {
  QList<int> shown;
  if (n <= 0) return shown;
  most = std::max(most, 2);
  // Every month when they fit; otherwise a round step of months, so that
  // over years the same month of each year is named.
  int step = 1;
  for (int s : {1, 2, 3, 4, 6, 12, 24, 36, 60, 120, 240, 600, 1200, 2400, 6000, 12000}) {
    step = s;
    const int count = (n - 1) / s + 1 + ((n - 1) % s ? 1 : 0);
    if (count <= most) break;
  }
  for (int i = 0; i < n; i += step) shown << i;
  if (shown.back() != n - 1) {
    if (shown.size() > 1 && (n - 1) - shown.back() < (step + 1) / 2) shown.pop_back();
    shown << n - 1;
  }
  return shown;
}

ComparisonChartData ComparisonChartDataOf(const ComparisonResult &result, const BudgetPlan &plan) {
  ComparisonChartData data = ComparisonChartDataOf(result);
  QList<PeriodKey> keys;
  for (const ComparisonRow &row : result.rows) keys << row.key;
  const QList<double> planned = PlannedCostsOf(plan, keys);
  if (std::none_of(planned.begin(), planned.end(), [](double v) { return v > 0; })) return data;
  data.planned = planned;
  if (!ChartAmountsFit(planned)) data.tooLarge = true;
  if (data.tooLarge) return data;
  const double high = *std::max_element(planned.begin(), planned.end());
  if (high > data.scale.high) data.scale = NiceAxisScale(std::min(0.0, data.scale.low), high);
  return data;
}

ChartRgb ChartPlannedRgb() {
  return 0x6a1b9a;
}

QString ChartPlannedName() {
  return QStringLiteral("بودجه هزینه ها");
}

QString ComparisonPlannedTip(const ComparisonChartData &data, int month) {
  return data.months.value(month) + QLatin1Char('\n') + ChartPlannedName() + QStringLiteral(": ") +
         ChartAmountText(data.planned.value(month));
}

BudgetChartData BudgetChartDataOf(const BudgetReport &report) {
  BudgetChartData data;
  data.range = ChartRangeLabel(report.from, report.to);
  // The comparison's columns of the costs, by category.
  static const int kColumnOfCategory[10] = {2, 3, 4, 5, 9, 6, 7, 8, 10, 1};
  double high = 0;
  for (const BudgetReportRow &row : report.rows) {
    data.names << row.name;
    const int column =
        row.category >= 1 && row.category <= 10 ? kColumnOfCategory[row.category - 1] : 10;
    data.colours << ChartCategoryOfColumn(column).rgb;
    data.planned << double(row.planned);
    data.spent << double(row.spent);
    high = std::max({high, double(row.planned), double(row.spent)});
  }
  data.tooLarge = !ChartAmountsFit(data.planned) || !ChartAmountsFit(data.spent);
  data.scale = data.tooLarge ? NiceAxisScale(0, 0) : NiceAxisScale(0, high);
  return data;
}

QString BudgetBarTip(const BudgetChartData &data, int category, bool planned) {
  const double v = planned ? data.planned.value(category) : data.spent.value(category);
  return data.names.value(category) + QLatin1Char('\n') +
         (planned ? QStringLiteral("بودجه") : QStringLiteral("خرج شده")) + QStringLiteral(": ") +
         ChartAmountText(v);
}

QString ComparisonCostTip(const ComparisonChartData &data, int cost, int month) {
  return data.months.value(month) + QLatin1Char('\n') + ChartCategoryOfColumn(cost + 2).name +
         QStringLiteral(": ") + ChartAmountText(data.costs[size_t(cost)].value(month));
}

QString ComparisonLineTip(const ComparisonChartData &data, int column, int month) {
  const bool income = column == 1;
  const QString name = income ? ChartCategoryOfColumn(1).name : ChartSavingsName();
  const double v = income ? data.income.value(month) : data.savings.value(month);
  return data.months.value(month) + QLatin1Char('\n') + name + QStringLiteral(": ") +
         ChartAmountText(v);
}

bool HasStatementChart(const StatementResult &result) {
  return result.stop == StatementResult::Stop::None && result.hasTotal;
}

StatementChartData StatementChartDataOf(const StatementResult &result,
                                        const StatementFilter &filter) {
  StatementChartData data;
  data.range = ChartRangeLabel(filter.fromKey, filter.toKey);
  data.net = result.net;
  std::array<double, 11> sums{};
  std::array<bool, 11> seen{};
  for (const LedgerEntry &e : result.rows) {
    // The statement's own reading and sign: a heading with the income
    // keyword adds, every other subtracts. The first keyword found is the
    // income keyword exactly then.
    const double amount = StrictAmount(e.amount);
    int column = ComparisonColumn(e.heading);
    if (column == 1) {
      data.income += amount;
      continue;
    }
    if (column == 0) column = 10;  // listed entries always hold a keyword
    sums[size_t(column)] += amount;
    seen[size_t(column)] = true;
    data.costs += amount;
  }
  // Shares of sums past the bound (or of no number at all) are no shares.
  data.tooLarge = !ChartAmountsFit({data.costs, data.income, data.net}) ||
                  !ChartAmountsFit(QList<double>(sums.begin(), sums.end()));
  for (int c = 2; c <= 10 && !data.tooLarge; ++c) {
    if (!seen[size_t(c)]) continue;
    const double share = data.costs != 0 ? sums[size_t(c)] / data.costs : 0;
    data.slices << StatementChartSlice{c, sums[size_t(c)], share};
  }
  return data;
}

QString StatementSliceLabel(const StatementChartSlice &slice) {
  return ChartCategoryOfColumn(slice.column).name + QLatin1Char(' ') + Percent(slice.share);
}

QString StatementSliceTip(const StatementChartSlice &slice) {
  return ChartCategoryOfColumn(slice.column).name + QStringLiteral(": ") +
         ChartAmountText(slice.amount) + QLatin1Char('\n') + Percent(slice.share);
}

QStringList StatementSummaryLines(const StatementChartData &data) {
  return {
      QStringLiteral("درآمد: ") + ChartAmountText(data.income),
      QStringLiteral("هزینه‌ها: ") + ChartAmountText(data.costs),
      QStringLiteral("جمع: ") + ChartAmountText(data.net),
  };
}

QString StatementChartEmptyNote(const StatementChartData &data) {
  if (data.income != 0)
    return QStringLiteral(
        "این صورتحساب هزینه‌ای ندارد؛ فقط درآمد در آن "
        "است");
  return QStringLiteral("این صورتحساب هزینه‌ای ندارد");
}

QString ComparisonChartEmptyNote() {
  return QStringLiteral("در دفتر هنوز ماهی با درآمد یا هزینه نیست");
}
