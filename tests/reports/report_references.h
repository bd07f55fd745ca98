/*
 * Recomputes the statement and the comparison table straight from a ledger, and makes random
 * ledgers and filters to try them on. Both builders turn the row dates into month keys with
 * ScanKeys, then walk the months upwards and pick out matching rows, which gives month order with
 * the ledger's own order inside a month. Headings are matched by keyword through Has, whose index
 * also selects the filter box or the column. An unreadable date or amount ends a report with a
 * stop code, the failing text and a message. UntidyBooks draws everything from one random engine,
 * so the order of calls decides what comes out.
 */
#pragma once

// Plain versions of both reports, written the long way: every month of the
// range rescans the whole book. The fast builders must agree with them on
// every row, total and failure. Also a generator of small, untidy books.

#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "ledger/ledger_table.h"
#include "reports/comparison.h"
#include "reports/statement.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QStringList>

#include <cmath>
#include <random>
#include <vector>

namespace reference {

// A decimal text as the reports write it: the sign, the whole part in groups
// of three, the fraction as it is ("-400,000", "2,500.5").
inline QString SignedGroups(const QString &decimal) {
  // The sign is taken off first so that it does not count as a digit: "-400000" is grouped as
  // "400000", and the minus is put back at the end. The input must not hold commas already.
  QString rest = decimal, sign;
  if (rest.startsWith(QLatin1Char('-'))) {
    sign = QStringLiteral("-");
    rest.remove(0, 1);
  }
  const qsizetype point = rest.indexOf(QLatin1Char('.'));
  QString whole = point < 0 ? rest : rest.left(point);
  const QString fraction = point < 0 ? QString() : rest.mid(point);
  // Commas go in from the right, so an insertion never shifts the places still to come. "1234567"
  // gets one at 4, then one at 1, and becomes "1,234,567".
  for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
  return sign + whole + fraction;
}

// The order is part of the contract: place i belongs to box i of StatementFilter::categories and
// to entry i of the column table in Comparison. Moving a word means moving both of those too. It
// also sets which category wins when a heading holds several words.
inline const QStringList &Keywords() {
  static const QStringList k = {QStringLiteral("درآمد"), QStringLiteral("اجاره"),
                                QStringLiteral("مواد"),  QStringLiteral("مسافرت"),
                                QStringLiteral("فرزند"), QStringLiteral("شا"),
                                QStringLiteral("تلفن"),  QStringLiteral("آب"),
                                QStringLiteral("ادو"),   QStringLiteral("سایر")};
  return k;
}

// A plain substring test, so one heading can match several indexes. The last keyword is also
// accepted in its spelling with the Arabic Yeh, which is a different character and would not match
// otherwise.
inline bool Has(const QString &heading, int i) {
  if (heading.contains(Keywords()[i])) return true;
  return i == 9 && heading.contains(QStringLiteral("ساير"));
}

// Keys of all entry rows; false with the failing text at the first date
// without a year.
inline bool ScanKeys(const LedgerTable &t, std::vector<qint64> &keys, qint64 &lo, qint64 &hi,
                     QString &failed) {
  // Keys are indexed by ledger row; place 0 stays 0 because row 0 is not an entry. The range in lo
  // and hi is only widened, so the caller's starting values matter. On failure the keys and the
  // range are left half filled.
  keys.assign(size_t(t.rowCount()), 0);
  for (int r = 1; r < t.rowCount(); ++r) {
    try {
      keys[size_t(r)] = PeriodKeyOf(t.cell(LedgerTable::Date, r));
    } catch (const ConversionError &e) {
      failed = e.text();
      return false;
    }
    if (keys[size_t(r)] < lo) lo = keys[size_t(r)];
    if (keys[size_t(r)] > hi) hi = keys[size_t(r)];
  }
  return true;
}

inline StatementResult Statement(const LedgerTable &t, const StatementFilter &f) {
  StatementResult res;
  bool any = false;
  for (bool b : f.categories) any = any || b;
  // The checks run in a fixed order, and the first that applies decides the result: with no box
  // ticked and a reversed range the answer is NoCategory, and a bad date is not looked at until
  // both have passed.
  if (!any) {
    res.stop = StatementResult::Stop::NoCategory;
    res.message = NoCategoryMessage();
    return res;
  }
  if (f.toKey < f.fromKey) {
    res.stop = StatementResult::Stop::ReversedRange;
    res.message = ReversedRangeMessage();
    return res;
  }
  std::vector<qint64> keys;
  // The range starts reversed, so an empty book gives a walk of no months. Entries after 140012
  // leave lo there, which merely adds months that match no row.
  qint64 lo = 140012, hi = 138801;
  QString failed;
  if (!ScanKeys(t, keys, lo, hi, failed)) {
    res.stop = StatementResult::Stop::ScanFailure;
    res.failedText = failed;
    res.message = ConversionError(failed).message();
    return res;
  }
  // Clamping comes after the scan of the whole book, so a bad date stops the statement even when
  // the other entries lie outside the filter's range.
  if (lo < f.fromKey) lo = f.fromKey;
  if (hi > f.toKey) hi = f.toKey;
  double net = 0;
  for (qint64 m = lo; m <= hi; m = NextPeriodKey(PeriodKey(m))) {
    for (int r = 1; r < t.rowCount(); ++r) {
      if (keys[size_t(r)] != m) continue;
      const LedgerEntry e = t.entry(r);
      bool pass = false;
      // One ticked box with a matching keyword is enough, whichever other keywords the heading
      // holds.
      for (int i = 0; i < 10 && !pass; ++i) pass = f.categories[size_t(i)] && Has(e.heading, i);
      if (!pass) continue;
      // An empty word lets every description through. Otherwise the characters must match exactly,
      // so a word with the Persian Yeh does not find the same name written with the Arabic one.
      if (!f.word.isEmpty() && !e.description.contains(f.word)) continue;
      // The row is listed before its amount is read, so on a ListingFailure the failing entry is
      // the last of res.rows.
      res.rows.append(e);
      QString a = e.amount;
      a.remove(QLatin1Char(','));
      double v;
      try {
        v = StrictParseDecimal(a);
      } catch (const ConversionError &err) {
        res.stop = StatementResult::Stop::ListingFailure;
        res.failedText = err.text();
        res.message = err.message();
        return res;
      }
      // The income word alone decides the sign, not the box that let the row in. With only the
      // rent box ticked, a heading with both the income and the rent word is listed and still
      // added.
      if (e.heading.contains(QStringLiteral("درآمد")))
        net = net + v;
      else
        net = net - v;
      // Two readable amounts can overflow together: 1.7e308 twice gives infinity. The failing text
      // is then the amount without its commas.
      if (!std::isfinite(net)) {
        res.stop = StatementResult::Stop::ListingFailure;
        res.failedText = a;
        res.message = ConversionError(a).message();
        return res;
      }
    }
  }
  res.hasTotal = true;
  res.net = net;
  res.totalLine = QStringLiteral("جمع ") + SignedGroups(FormatNumber(net));
  return res;
}

inline ComparisonResult Comparison(const LedgerTable &t) {
  // Maps a keyword's index to its column: index 3, travel, goes to column 6 and index 5, clothing,
  // to column 4. Column 0 is the month and 11 the savings.
  static const int column[10] = {1, 2, 3, 6, 5, 4, 8, 7, 9, 10};
  ComparisonResult res;
  std::vector<qint64> keys;
  qint64 lo = 140012, hi = 138001;
  QString failed;
  if (!ScanKeys(t, keys, lo, hi, failed)) {
    res.stop = ComparisonResult::Stop::ScanFailure;
    res.failedText = failed;
    res.message = ConversionError(failed).message();
    return res;
  }
  QList<QStringList> grid;  // twelve texts per month row
  auto fail = [&](const ConversionError &err) {
    res.stop = ComparisonResult::Stop::AmountFailure;
    res.failedText = err.text();
    res.message = err.message();
  };
  // One try covers both the filling and the savings. A failure while filling leaves the savings of
  // all months blank; one among the savings leaves those of the failing month and the later ones
  // blank. The rows made so far are returned in both cases.
  try {
    for (qint64 m = lo; m <= hi; m = NextPeriodKey(PeriodKey(m))) {
      for (int r = 1; r < t.rowCount(); ++r) {
        if (keys[size_t(r)] != m) continue;
        // Year then month, six digits at least.
        const QString digits =
            m < 0 ? QString::number(m) : QString::number(m).rightJustified(6, QLatin1Char('0'));
        int row = -1;
        for (int i = 0; i < grid.size() && row < 0; ++i)
          if (grid[i][0] == digits) row = i;
        // The row is made before the heading is looked at, so a month whose entries match no
        // keyword still appears, with empty category cells.
        if (row < 0) {
          QStringList fresh(12);
          fresh[0] = digits;
          grid.append(fresh);
          row = int(grid.size()) - 1;
        }
        const QString heading = t.cell(LedgerTable::Heading, r);
        int col = 0;
        // Here the first matching keyword wins and the amount is counted once: a heading with both
        // the travel and the children word goes to column 6 only.
        for (int i = 0; i < 10 && col == 0; ++i)
          if (Has(heading, i)) col = column[i];
        if (col == 0) continue;
        // The running sum is kept as text and read back for each entry, so any rounding by
        // FormatNumber enters the next sum. Adding in a double instead could give other last
        // digits. A fresh cell is empty, so the sum depends on ParseAmount giving zero for an
        // empty text.
        const double before = ParseAmount(grid[row][col]);
        const double amount = ParseAmount(t.cell(LedgerTable::Amount, r));
        // Thrown before the cell is written, so the cell keeps the sum it had before the failing
        // entry.
        if (!std::isfinite(before + amount)) throw ConversionError(t.cell(LedgerTable::Amount, r));
        grid[row][col] = SignedGroups(FormatNumber(before + amount));
      }
    }
    for (QStringList &row : grid) {
      // Savings are the income in column 1 less the nine cost columns, read from the formatted
      // cells. On overflow the failing text is the cost cell that caused it.
      double s = ParseAmount(row[1]);
      for (int c = 2; c <= 10; ++c) {
        s = s - ParseAmount(row[c]);
        if (!std::isfinite(s)) throw ConversionError(row[c]);
      }
      row[11] = SignedGroups(FormatNumber(s));
    }
  } catch (const ConversionError &err) {
    fail(err);
  }
  for (const QStringList &g : grid) {
    ComparisonRow row;
    row.key = PeriodKey(g[0].toLongLong());
    row.month = g[0];
    // Cells leave out the month, so cells[0] is column 1, the income.
    for (int c = 0; c < 10; ++c) row.cells[size_t(c)] = g[c + 1];
    row.savings = g[11];
    res.rows.append(row);
  }
  return res;
}

// Small books with the odd rows a real one collects: empty dates, dates
// without a year or with an unknown month, headings holding several
// keywords or none, both Yehs, empty amounts, points and junk in amounts.
class UntidyBooks {
 public:
  // The same seed repeats the same books with the same standard library. The standard does not fix
  // how uniform_int_distribution maps its numbers, so another library may give other books.
  explicit UntidyBooks(quint32 seed) : rng_(seed) {}

  // Gives 0 to n - 1 and needs n of at least 1. Hence chance(0) is never true and chance(100)
  // always is.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  QString date() {
    int roll = pick(1000);
    // Only some books hold dates that stop the scan, so that most reach the
    // listing.
    if (!unreadableDates_ && (roll < 45 || (roll >= 93 && roll < 95))) roll = 999;
    const QString month = MonthName(1 + pick(12));
    const QString year = QString::number(1386 + pick(17));
    if (roll < 25) return QString();
    if (roll < 45) return month;                              // no year
    if (roll < 60) return QStringLiteral("نامعلوم ") + year;  // no month
    if (roll < 70) return QStringLiteral("تير ") + year;      // Arabic Yeh
    if (roll < 80) return QStringLiteral("دي ") + year;
    if (roll < 88) return month + QStringLiteral("  ") + year + QStringLiteral(" ");
    // Years from 1300 to 1499 reach well past both sides of the usual 1386 to 1402.
    if (roll < 93) return month + QLatin1Char(' ') + QString::number(1300 + pick(200));
    if (roll < 95) return month + QStringLiteral(" x") + year;  // year unreadable
    if (roll < 96) return month + QStringLiteral(" 0");
    if (roll < 97) return month + QStringLiteral(" -1");
    return month + QLatin1Char(' ') + year;
  }

  QString heading() {
    const int roll = pick(100);
    if (roll < 60) return NewEntryHeading(1 + pick(10));
    if (roll < 68) return ChangedHeading(kTravel);
    if (roll < 76) return QStringLiteral("ساير مخارج");
    // Headings with two keywords tell the two rules apart: the statement accepts either box, the
    // comparison takes the first keyword.
    if (roll < 84) {
      static const QStringList mixed = {QStringLiteral("درآمد اجاره"),
                                        QStringLiteral("مسافرت فرزند"),
                                        QStringLiteral("هزینه پوشاک و آب"),
                                        QStringLiteral("سایر درآمد"), QStringLiteral("تلفن کادو")};
      return mixed[pick(int(mixed.size()))];
    }
    if (roll < 92) return QStringLiteral("چیز دیگر");
    return QString();
  }

  QString amount() {
    const int roll = pick(100);
    if (roll < 55) return GroupThousands(QString::number(pick(5000000)));
    if (roll < 63) return QString();
    if (roll < 68) {
      static const QStringList pointed = {QStringLiteral("12.5"), QStringLiteral("1.2.3"),
                                          QStringLiteral("."),    QStringLiteral("0.1"),
                                          QStringLiteral("0.2"),  QStringLiteral("1,000.75")};
      return pointed[pick(int(pointed.size()))];
    }
    if (roll < 73) {
      static const QStringList junk = {QStringLiteral("abc"), QStringLiteral("-"),
                                       QStringLiteral("12a"), QStringLiteral(","),
                                       QStringLiteral("5-")};
      return junk[pick(int(junk.size()))];
    }
    if (roll < 77) return QStringLiteral("-") + QString::number(pick(9000));
    // Runs of 25 to 34 nines have more digits than a double can hold exactly, so they bring
    // rounding into the sums.
    if (roll < 80) return GroupThousands(QString(25 + pick(10), QLatin1Char('9')));
    // Near the largest double: two of them sum to infinity.
    if (roll < 82) return QStringLiteral("17") + QString(307, QLatin1Char('0'));
    if (roll < 84) return QStringLiteral("-17") + QString(307, QLatin1Char('0'));
    if (roll < 85) return QString(400, QLatin1Char('9'));  // beyond a double
    return QString::number(pick(1000));
  }

  QString description() {
    static const QStringList words = {QStringLiteral("نان"),
                                      QStringLiteral("علی"),
                                      QStringLiteral("علي"),
                                      QStringLiteral("نان و شیر"),
                                      QStringLiteral("کتاب"),
                                      QStringLiteral("كتاب"),
                                      QString(),
                                      QStringLiteral(" ")};
    return words[pick(int(words.size()))];
  }

  LedgerTable book(int maxRows) {
    LedgerTable t;
    const int rows = pick(maxRows + 1);
    // Must be drawn before the rows, since date() reads it. About three books in ten may hold
    // dates that stop the scan.
    unreadableDates_ = chance(30);
    // One more than the entries, for row 0. With no entries the book still has that row.
    t.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      t.setCell(LedgerTable::Amount, r, amount());
      t.setCell(LedgerTable::Description, r, description());
      t.setCell(LedgerTable::Heading, r, heading());
      t.setCell(LedgerTable::Date, r, date());
    }
    return t;
  }

  StatementFilter filter() {
    StatementFilter f;
    f.fromKey = (1386 + pick(17)) * 100 + 1 + pick(12);
    f.toKey = chance(10) ? f.fromKey - 1 - pick(300) : f.fromKey + pick(400);
    // Plain arithmetic on keys can leave a month part of 0 or above 12; it is set to 12, so 139850
    // becomes 139812.
    if (f.toKey % 100 == 0 || f.toKey % 100 > 12) f.toKey = (f.toKey / 100) * 100 + 12;
    for (bool &b : f.categories) b = chance(chance(5) ? 0 : 40);
    static const QStringList words = {QStringLiteral("نان"), QStringLiteral("علی"),
                                      QStringLiteral(" "), QStringLiteral("كتاب")};
    if (chance(40)) f.word = words[pick(int(words.size()))];
    return f;
  }

 private:
  std::mt19937 rng_;
  bool unreadableDates_ = false;
};

}  // namespace reference
