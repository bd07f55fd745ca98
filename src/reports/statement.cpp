/*
 * Builds the statement listing from the ledger table and supplies the fixed texts that go with it.
 * BuildStatement first rejects a filter with nothing ticked or with a reversed range, then groups
 * the rows by month, walks the months inside the range and tests, copies and sums the entries in
 * one pass. The outcome comes back in StatementResult: stop tells how far the run got, and only a
 * run that finishes sets hasTotal, on which StatementClosingSums depends.
 */
#include "reports/statement.h"

#include "reports/comparison.h"
#include "reports/report_amounts.h"
#include "reports/report_keywords.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <algorithm>
#include <cmath>

namespace {
// The scan starts from month 12 of 1400 and month 1 of 1388 and widens.
constexpr qint64 kScanLo = 140012;
constexpr qint64 kScanHi = 138801;
constexpr int kIncome = 0;
}  // namespace

QString NoCategoryMessage() {
  return QStringLiteral("هیچ سرفصلی انتخاب نشده است");
}

QString ReversedRangeMessage() {
  return QStringLiteral("از تاریخ باید قبل از تا تاریخ باشد");
}

// The position carries the meaning: caption i labels the check box whose tick becomes
// categories[i], which is paired with keyword i.
const QStringList &StatementCategoryCaptions() {
  static const QStringList captions = {
      QStringLiteral("درآمدها"),
      QStringLiteral("هزینه اجاره ، تعمیرات وبازسازی منزل"),
      QStringLiteral("هزینه مواد غذایی"),
      QStringLiteral("هزینه مسافرت ، خودرو ، تفریحات"),
      QStringLiteral("هزینه فرزندان"),
      QStringLiteral("هزینه پوشاک"),
      QStringLiteral("هزینه تلفن و موبایل"),
      QStringLiteral("هزینه آب و برق و گاز"),
      QStringLiteral("هزینه کادو"),
      QStringLiteral("سایر مخارج"),
  };
  return captions;
}

const QStringList &StatementTitles() {
  static const QStringList titles = {QStringLiteral("مبلغ"), QStringLiteral("شرح"),
                                     QStringLiteral("سرفصل"), QStringLiteral("تاریخ")};
  return titles;
}

bool StatementCategoryTest(const QString &heading, const std::array<bool, 10> &categories) {
  // A tick at i counts only with keyword i, so kReportKeywordCount must stay within the ten flags.
  for (int i = 0; i < kReportKeywordCount; ++i)
    if (categories[size_t(i)] && HeadingHasKeyword(heading, i)) return true;
  return false;
}

StatementResult BuildStatement(const LedgerTable &table, const StatementFilter &filter) {
  StatementResult result;
  if (std::none_of(filter.categories.begin(), filter.categories.end(), [](bool b) { return b; })) {
    result.stop = StatementResult::Stop::NoCategory;
    result.message = NoCategoryMessage();
    return result;
  }
  if (filter.toKey < filter.fromKey) {
    result.stop = StatementResult::Stop::ReversedRange;
    result.message = ReversedRangeMessage();
    return result;
  }

  const MonthGroups groups = GroupRowsByMonth(table, kScanLo, kScanHi);
  if (groups.failed) {
    result.stop = StatementResult::Stop::ScanFailure;
    result.failedText = groups.failedText;
    result.message = ConversionError(groups.failedText).message();
    return result;
  }
  // Overlap of the ledger's months and the chosen ones: 140003 to 140309 against 140201 to 140312
  // gives 140201 to 140309.
  const qint64 lo = std::max<qint64>(groups.lo, filter.fromKey);
  const qint64 hi = std::min<qint64>(groups.hi, filter.toKey);

  int wanted = 0;
  // Ticks at 0 and 2 give 1 | 4 = 5. A heading with mask 6 then passes, because 6 & 5 = 4, and is
  // listed once although it has two keywords.
  for (int i = 0; i < kReportKeywordCount; ++i)
    if (filter.categories[size_t(i)]) wanted |= 1 << i;
  KeywordMasks masks;
  double net = 0;
  bool failed = false;
  WalkMonths(groups, lo, hi, [&](int g) {
    for (int i = groups.start[size_t(g)]; i < groups.start[size_t(g) + 1]; ++i) {
      const int r = groups.rows[size_t(i)];
      const int mask = masks(table.cell(LedgerTable::Heading, r));
      if (!(mask & wanted)) continue;
      if (!filter.word.isEmpty() && !table.cell(LedgerTable::Description, r).contains(filter.word))
        continue;
      // Appended before the amount is read, so an entry whose amount fails is still the last row
      // listed.
      result.rows.append(table.entry(r));
      try {
        // The sign follows the heading alone, whatever box selected it.
        const QString &text = table.cell(LedgerTable::Amount, r);
        const double value = StrictAmount(text);
        int column = ComparisonColumnOfMask(mask);
        if (mask & (1 << kIncome)) {
          net += value;
          result.income += value;
          column = 1;
        } else {
          net -= value;
          result.costs += value;
          // A cost must not land in the income column: a routed column of 0 or 1 becomes 10, which
          // is index 9 below.
          if (column <= 1) column = 10;
        }
        result.columnSums[size_t(column - 1)] += value;
        // Kept beside the sum, since an entry of 0 leaves the sum unchanged.
        result.columnListed[size_t(column - 1)] = true;
        // A total past the largest number has no digits to show; the
        // amount is named as it was read, like one that does not read.
        if (!std::isfinite(net)) throw ConversionError(QString(text).remove(QLatin1Char(',')));
      } catch (const ConversionError &e) {
        result.stop = StatementResult::Stop::ListingFailure;
        result.failedText = e.text();
        result.message = e.message();
        failed = true;
        // Ends the walk. The failed flag then keeps the code below from setting a total, while the
        // partial income, costs and column sums stay in the result.
        return false;
      }
    }
    return true;
  });
  if (failed) return result;
  result.hasTotal = true;
  result.net = net;
  // The sign before the digits: the grouping of the file would give
  // "-,400" for a loss of 400, which reads as savings on paper.
  result.totalLine = QStringLiteral("جمع ") + GroupedAmount(net);
  return result;
}

QList<QPair<QString, QString>> StatementClosingSums(const StatementResult &result) {
  if (!result.hasTotal) return {};
  return {
      {QStringLiteral("جمع درآمد"), GroupedAmount(result.income)},
      {QStringLiteral("جمع هزینه ها"), GroupedAmount(result.costs)},
      {QStringLiteral("جمع"), GroupedAmount(result.net)},
  };
}
