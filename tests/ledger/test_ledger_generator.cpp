/*
 * Checks that the ledger generator is repeatable and that its rows form a believable book. Each
 * test builds its own tables in memory from a row count and a seed, so the tests share no state
 * and may run in any order. Random proportions are held to wide bounds, while formats and ranges
 * are checked exactly on each entry.
 */
#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"

#include <QtTest>

class TestLedgerGenerator : public QObject {
  Q_OBJECT

 private slots:
  void sameSeedSameBook();
  void rowsLookLikeEntries();
  void rowsWithoutAmountOnlyWhenAsked();
};

void TestLedgerGenerator::sameSeedSameBook() {
  const LedgerTable a = GenerateLedger(500, 7);
  const LedgerTable b = GenerateLedger(500, 7);
  const LedgerTable c = GenerateLedger(500, 8);
  bool differs = false;
  // The loop bound comes from the first table alone, so the other two must have as many rows.
  for (int r = 0; r < a.rowCount(); ++r) {
    QCOMPARE(a.entry(r).amount, b.entry(r).amount);
    QCOMPARE(a.entry(r).description, b.entry(r).description);
    QCOMPARE(a.entry(r).heading, b.entry(r).heading);
    QCOMPARE(a.entry(r).date, b.entry(r).date);
    differs = differs || a.entry(r).amount != c.entry(r).amount;
  }
  QVERIFY(differs);
}

void TestLedgerGenerator::rowsLookLikeEntries() {
  const int n = 5000;
  const LedgerTable t = GenerateLedger(n, 1);
  QCOMPARE(t.rowCount(), n + 1);
  QVERIFY(t.headerFixed());
  QCOMPARE(t.cell(0, 0), LedgerTable::HeaderText(0));
  QSet<QString> headings;
  for (int id = 1; id <= kCategoryCount; ++id)
    headings << NewEntryHeading(id) << ChangedHeading(id);
  int incomes = 0, descending = 0, emptyDescriptions = 0;
  // Starting at 0, below any real key, keeps row 1 from counting as a step back in time.
  PeriodKey previous = 0, first = 0, last = 0;
  for (int r = 1; r <= n; ++r) {
    const LedgerEntry e = t.entry(r);
    QVERIFY2(headings.contains(e.heading), qPrintable(e.heading));
    if (e.heading == NewEntryHeading(kIncome)) ++incomes;
    // Reading the digits and grouping them again must give the same text, so a misplaced separator
    // fails even when the value is right.
    const qint64 value = DigitsToInt64(e.amount);
    QVERIFY(value >= 1000 && value <= 500000000);
    QCOMPARE(e.amount, GroupThousands(QString::number(value)));
    // A key is year times 100 plus month: 139004 splits into 1390 and 4.
    const PeriodKey key = PeriodKeyOf(e.date);
    QVERIFY(key / 100 >= 1390 && key / 100 <= 1403);
    QVERIFY(key % 100 >= 1 && key % 100 <= 12);
    QCOMPARE(e.date, MonthName(key % 100) + ' ' + QString::number(key / 100));
    if (key < previous) ++descending;
    if (r == 1) first = key;
    last = key;
    previous = key;
    if (e.description.isEmpty()) ++emptyDescriptions;
  }
  QVERIFY(incomes > n / 8 && incomes < n / 3);
  QVERIFY(descending > 0 && descending < n / 10);
  QVERIFY(emptyDescriptions > 0 && emptyDescriptions < n / 4);
  QVERIFY(first / 100 == 1390 && last / 100 == 1403);
}

void TestLedgerGenerator::rowsWithoutAmountOnlyWhenAsked() {
  LedgerGeneratorOptions options;
  options.rowsWithoutAmountOneIn = 10;
  const LedgerTable t = GenerateLedger(2000, 3, options);
  int empty = 0;
  for (int r = 1; r < t.rowCount(); ++r) empty += t.cell(LedgerTable::Amount, r).isEmpty();
  // One row in 10 of 2000 is about 200, so the bounds allow half to double that.
  QVERIFY(empty > 100 && empty < 400);
  const LedgerTable all = GenerateLedger(2000, 3);
  for (int r = 1; r < all.rowCount(); ++r) QVERIFY(!all.cell(LedgerTable::Amount, r).isEmpty());
}

QTEST_GUILESS_MAIN(TestLedgerGenerator)
#include "test_ledger_generator.moc"
