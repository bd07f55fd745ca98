/*
 * Fills a ledger table with invented entries drawn from one seeded random generator.
 * GenerateLedger makes an empty table and hands it to FillLedger, which clears the columns, sizes
 * the table and then writes one row per pass. Every random choice comes from that one generator in
 * a fixed order, so adding, removing or reordering a draw changes the rows after it for the same
 * seed.
 */
#include "ledger/ledger_generator.h"

#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "text/amount_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Built once and picked from by index, so changing the length or order of the list changes the
// descriptions a seed gives.
const QStringList &Words() {
  static const QStringList words = {
      QStringLiteral("خرید"),          QStringLiteral("نان"),    QStringLiteral("شیر"),
      QStringLiteral("میوه"),          QStringLiteral("قبض"),    QStringLiteral("برق"),
      QStringLiteral("گاز"),           QStringLiteral("اجاره"),  QStringLiteral("ماه"),
      QStringLiteral("حقوق"),          QStringLiteral("کتاب"),   QStringLiteral("مدرسه"),
      QStringLiteral("بنزین"),         QStringLiteral("تعمیر"),  QStringLiteral("ماشین"),
      QStringLiteral("هدیه"),          QStringLiteral("تولد"),   QStringLiteral("سفر"),
      QStringLiteral("شمال"),          QStringLiteral("لباس"),   QStringLiteral("کفش"),
      QStringLiteral("بچه‌ها"), QStringLiteral("دکتر"),   QStringLiteral("دارو"),
      QStringLiteral("شارژ"),          QStringLiteral("موبایل"), QStringLiteral("اینترنت"),
      QStringLiteral("بازار"),         QStringLiteral("سبزی"),   QStringLiteral("گوشت"),
      QStringLiteral("برنج"),          QStringLiteral("روغن"),   QStringLiteral("پدر"),
      QStringLiteral("مادر"),          QStringLiteral("عید"),    QStringLiteral("نوروز"),
  };
  return words;
}

}  // namespace

LedgerTable GenerateLedger(int entryRows, quint32 seed, const LedgerGeneratorOptions &options) {
  LedgerTable table;
  FillLedger(table, entryRows, seed, options);
  return table;
}

void FillLedger(LedgerTable &table, int entryRows, quint32 seed,
                const LedgerGeneratorOptions &options) {
  // A negative count becomes 0, which leaves the header row alone.
  entryRows = std::max(entryRows, 0);
  std::mt19937 rng(seed);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  // Declared before the first change and alive until after setCurrent, so listeners see the whole
  // refill as one reset.
  LedgerTable::BulkUpdate bulk(table);
  for (int c = 0; c < LedgerTable::kColumns; ++c) table.resetColumn(c);
  table.reserve(entryRows + 1);
  table.setRowCount(entryRows + 1);

  // The dates walk forward through 1390..1403, a few entries per month, with
  // now and then an entry typed in late under an earlier month.
  const int firstPeriod = 1390 * 12;
  const int lastPeriod = 1403 * 12 + 11;
  const int span = lastPeriod - firstPeriod + 1;
  const QStringList &words = Words();
  QString description;
  for (int i = 0; i < entryRows; ++i) {
    const int row = i + 1;
    // Spreads the rows evenly over the 168 months: with 336 entries, rows i = 0 and 1 fall in the
    // first month and i = 335 in the last. The product is 64-bit because i * 168 outgrows an int
    // near 12.8 million rows.
    int period = firstPeriod + int(qint64(i) * span / std::max(entryRows, 1));
    if (uniform(0, 19) == 0) period = std::max(firstPeriod, period - uniform(1, 14));
    const int year = period / 12;
    const int month = period % 12 + 1;

    const bool income = uniform(0, 4) == 0;
    int category = income ? int(kIncome) : uniform(1, 9);
    QString heading = NewEntryHeading(category);
    if (category == kTravel && uniform(0, 2) == 0) heading = ChangedHeading(category);

    QString amount;
    // The first test also keeps uniform from being called with the invalid range 0..-1 when the
    // option is 0.
    const bool noAmount =
        options.rowsWithoutAmountOneIn > 0 && uniform(0, options.rowsWithoutAmountOneIn - 1) == 0;
    if (!noAmount) {
      // Log-uniform from 1,000 to 500,000,000 rials, rounded as people write them.
      const double exponent = std::uniform_real_distribution<double>(3.0, 8.69897)(rng);
      qint64 value = qint64(std::pow(10.0, exponent));
      const qint64 step = value >= 1000000 ? 10000 : 1000;
      // Rounds down, 1,234,567 to 1,230,000 and 45,678 to 45,000; the clamp covers a power that
      // lands just under 1,000 and would round to 0.
      value = std::clamp<qint64>(value / step * step, 1000, 500000000);
      amount = GroupThousands(QString::number(value));
    }

    description.clear();
    // One description in ten stays empty; the others may repeat a word.
    const int wordCount = uniform(0, 9) == 0 ? 0 : uniform(1, 4);
    for (int w = 0; w < wordCount; ++w) {
      if (w) description += QLatin1Char(' ');
      description += words.at(uniform(0, int(words.size()) - 1));
    }

    table.setCell(LedgerTable::Amount, row, amount);
    table.setCell(LedgerTable::Description, row, description);
    table.setCell(LedgerTable::Heading, row, heading);
    table.setCell(LedgerTable::Date, row,
                  MonthName(month) + QLatin1Char(' ') + QString::number(year));
  }
  table.setCurrent(0, table.rowCount() - 1);
}
