/*
 * Adds up ledger amounts per month and category, and turns the sums into the texts a comparison
 * table shows. BuildComparisonTable groups the entries by month, walks the months in ascending
 * order, collects amounts in numeric cells and fills in the savings only once every sum is known.
 * A conversion failure ends up as a stop reason in the result, next to the rows built so far.
 * ComparisonSummaryRows reads the finished texts back as numbers, so it works only on a table that
 * ran to its end.
 */
#include "reports/comparison.h"

#include "reports/period_walk.h"
#include "reports/report_amounts.h"
#include "reports/report_keywords.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QHash>

#include <cmath>

namespace {
// The scan starts from month 12 of 1400 and month 1 of 1380 and widens.
constexpr qint64 kScanLo = 140012;
// Lower than kScanLo on purpose: without entries the range stays empty and no month is visited. A
// single entry in 139004 pulls both bounds to 139004.
constexpr qint64 kScanHi = 138001;

// Keyword i of the report keywords adds to this column.
constexpr int kColumnOfKeyword[kReportKeywordCount] = {1, 2, 3, 6, 5, 4, 8, 7, 9, 10};

// A sum as a cell holds it. Every addition reads the cell's text back; for
// whole numbers that reading gives the number again, so the text is only
// made and read when the sum is not whole (or not finite).
struct Cell {
  // Tells a column that no entry reached, shown empty, from one whose entries cancel out to 0.
  bool used = false;
  double sum = 0;

  static bool ReadsBackExactly(double v) { return std::isfinite(v) && v == std::trunc(v); }
  QString text() const { return used ? GroupedAmount(sum) : QString(); }
  // What ParseAmount gives for the cell's text.
  double value() const {
    if (!used) return 0;
    // Negative zero also compares equal to 0 and comes back as plain 0.0.
    if (ReadsBackExactly(sum)) return sum == 0 ? 0.0 : sum;
    return ParseAmount(text());
  }
};

// Year then month, six digits at least: month 4 of 999 is 099904.
QString MonthColumnText(PeriodKey key) {
  const QString digits = QString::number(key);
  // Padding a negative key would put the zeros in front of its minus sign.
  return key < 0 ? digits : digits.rightJustified(6, QLatin1Char('0'));
}

struct MonthRow {
  PeriodKey key;
  std::array<Cell, kReportKeywordCount> cells;
};
}  // namespace

// Gives twelve texts even for a stopped table, where savings may still be empty.
QStringList ComparisonRow::texts() const {
  QStringList t;
  t.reserve(12);
  t << month;
  for (const QString &c : cells) t << c;
  t << savings;
  return t;
}

const QStringList &ComparisonTitles() {
  static const QStringList titles = {
      QStringLiteral("تاریخ"),  QStringLiteral("درآمد"),      QStringLiteral("اجاره"),
      QStringLiteral("غذا"),    QStringLiteral("پوشاک"),      QStringLiteral("فرزندان"),
      QStringLiteral("مسافرت"), QStringLiteral("آب،برق،گاز"), QStringLiteral("تلفن،موبایل"),
      QStringLiteral("کادو"),   QStringLiteral("سایر مخارج"), QStringLiteral("پس انداز"),
  };
  return titles;
}

int ComparisonColumn(const QString &heading) {
  for (int i = 0; i < kReportKeywordCount; ++i)
    if (HeadingHasKeyword(heading, i)) return kColumnOfKeyword[i];
  return 0;
}

int ComparisonColumnOfMask(int mask) {
  // A zero mask has no lowest set bit, and its count would index past the table. Mask 40 (bits 3
  // and 5) counts 3 zeros and gives column 6, as the loop in ComparisonColumn would.
  return mask ? kColumnOfKeyword[qCountTrailingZeroBits(uint(mask))] : 0;
}

ComparisonResult BuildComparisonTable(const LedgerTable &table) {
  ComparisonResult result;
  const MonthGroups groups = GroupRowsByMonth(table, kScanLo, kScanHi);
  if (groups.failed) {
    result.stop = ComparisonResult::Stop::ScanFailure;
    result.failedText = groups.failedText;
    result.message = ConversionError(groups.failedText).message();
    return result;
  }

  std::vector<MonthRow> months;
  auto finish = [&] {
    for (size_t i = 0; i < months.size(); ++i) {
      ComparisonRow row;
      row.key = months[i].key;
      row.month = MonthColumnText(months[i].key);
      for (size_t c = 0; c < months[i].cells.size(); ++c) row.cells[c] = months[i].cells[c].text();
      result.rows.append(row);
    }
  };

  KeywordMasks masks;
  try {
    WalkMonths(groups, groups.lo, groups.hi, [&](int g) {
      // A month gets its row even when none of its headings has a keyword; its cells then stay
      // empty.
      months.push_back(MonthRow{PeriodKey(groups.keys[size_t(g)]), {}});
      MonthRow &month = months.back();
      for (int i = groups.start[size_t(g)]; i < groups.start[size_t(g) + 1]; ++i) {
        const int r = groups.rows[size_t(i)];
        const int mask = masks(table.cell(LedgerTable::Heading, r));
        if (mask == 0) continue;  // routed nowhere: adds nothing
        // The first keyword found decides the column.
        const int column = kColumnOfKeyword[qCountTrailingZeroBits(uint(mask))];
        Cell &cell = month.cells[size_t(column - 1)];
        const double before = cell.value();
        const QString &text = table.cell(LedgerTable::Amount, r);
        const double amount = LooseAmount(text);
        // A sum past the largest number has no digits to show.
        if (!std::isfinite(before + amount)) throw ConversionError(text);
        // Stored only after the check, so a failing entry leaves the cell at its previous sum.
        cell.sum = before + amount;
        cell.used = true;
      }
      return true;
    });
  } catch (const ConversionError &e) {
    // Keeps the earlier months and the failing month's sums up to the bad entry; no row has
    // savings yet.
    finish();
    result.stop = ComparisonResult::Stop::AmountFailure;
    result.failedText = e.text();
    result.message = e.message();
    return result;
  }

  finish();
  for (size_t i = 0; i < months.size(); ++i) {
    try {
      const auto &cells = months[i].cells;
      double savings = cells[0].value();
      for (size_t c = 1; c < cells.size(); ++c) {
        savings -= cells[c].value();
        if (!std::isfinite(savings)) throw ConversionError(cells[c].text());
      }
      // finish() appended one row per month in the same order, so index i matches. If a later
      // month fails, the savings before it remain.
      result.rows[qsizetype(i)].savings = GroupedAmount(savings);
    } catch (const ConversionError &e) {
      result.stop = ComparisonResult::Stop::AmountFailure;
      result.failedText = e.text();
      result.message = e.message();
      return result;
    }
  }
  return result;
}

int MonthsSpanned(PeriodKey first, PeriodKey last) {
  // A negative key leaves a remainder of 0 or less, so the range check below rejects it.
  const int m1 = int(first % 100), m2 = int(last % 100);
  if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12 || last < first) return 0;
  // From 139911 to 140002: 1 * 12 + (2 - 11) + 1 = 4 months.
  return int((last / 100 - first / 100) * 12 + (m2 - m1) + 1);
}

namespace {

// Columns 1 .. 11 of a row as numbers, and whether each holds anything.
struct ColumnSums {
  std::array<double, 11> sum{};
  std::array<bool, 11> used{};
  void add(const ComparisonRow &row) {
    for (size_t c = 0; c < 10; ++c) {
      if (row.cells[c].isEmpty()) continue;
      sum[c] += ParseAmount(row.cells[c]);
      used[c] = true;
    }
    // Read without an emptiness test, so the row must come from a completed table.
    sum[10] += ParseAmount(row.savings);
    used[10] = true;
  }
  // Divisor 1 keeps fractions, as subtotals need; otherwise the quotient is rounded, so 1000 over
  // 3 months gives 333.
  QStringList texts(const QString &title, double divisor = 1) const {
    QStringList t{title};
    for (size_t c = 0; c < sum.size(); ++c)
      t << (used[c] ? GroupedAmount(divisor == 1 ? sum[c] : std::round(sum[c] / divisor))
                    : QString());
    return t;
  }
};
}  // namespace

QString ComparisonShareText(double part, double whole) {
  if (whole == 0 || !std::isfinite(part / whole)) return QString();
  QString digits = QString::number(part / whole * 100, 'f', 1);
  // A small loss such as -1 of 2500 is -0.04 percent, which rounds to "-0.0".
  if (digits == QLatin1String("-0.0")) digits = QStringLiteral("0.0");
  return digits + QLatin1Char('%');
}

int ComparisonAverageMonths(const ComparisonResult &result) {
  if (result.rows.isEmpty()) return 0;
  // Needs rows in ascending order. Rows for 140001 and 140003 alone still count as 3 months.
  const int months = MonthsSpanned(result.rows.front().key, result.rows.back().key);
  return months > 0 ? months : int(result.rows.size());
}

QList<QStringList> ComparisonSummaryRows(const ComparisonResult &result) {
  QList<QStringList> rows;
  if (result.stop != ComparisonResult::Stop::None || result.rows.isEmpty()) return rows;
  ColumnSums total;
  QList<QPair<int, ColumnSums>> years;
  for (const ComparisonRow &row : result.rows) {
    total.add(row);
    const int year = int(row.key / 100);
    // Rows of one year are adjacent, so comparing with the last year added is enough.
    if (years.isEmpty() || years.back().first != year) years.append({year, ColumnSums()});
    years.back().second.add(row);
  }
  // With a single year the subtotal would only repeat the grand total.
  if (years.size() > 1)
    for (const auto &[year, sums] : years)
      rows << sums.texts(QStringLiteral("جمع سال ") + QString::number(year));
  rows << total.texts(QStringLiteral("جمع کل"));
  rows << total.texts(QStringLiteral("میانگین ماهانه"), ComparisonAverageMonths(result));
  QStringList share{QStringLiteral("درصد از درآمد"), QString()};
  // Starts after the income, whose own share is the blank text above; without income every share
  // is empty.
  for (size_t c = 1; c < total.sum.size(); ++c)
    share << (total.used[c] ? ComparisonShareText(total.sum[c], total.sum[0]) : QString());
  rows << share;
  return rows;
}
