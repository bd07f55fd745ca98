// kazhvan-tool's budget report and what info says of the plan, a book with
// a password keeping its plan out of sight.
#include "ledger/budget_file.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "reports/budget_report.h"
#include "text/csv_writer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifndef KAZHVAN_TOOL_PATH
#error "KAZHVAN_TOOL_PATH must name the kazhvan-tool binary"
#endif

namespace {

// exitCode stays -1 when the tool timed out or crashed, so such a run matches none of the codes
// the tests expect: 0, 1, 3 and 64.
struct Run {
  int exitCode = -1;
  QByteArray out, err;
};

// Closing the write channel after the input gives the tool an end of file on stdin, so a read
// there cannot wait for more, even in the runs that pass no input.
Run RunTool(const QStringList &args, const QByteArray &input = {}) {
  QProcess p;
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  p.write(input);
  p.closeWriteChannel();
  Run r;
  // A tool still running after 60 s gives the default result: -1 and empty output.
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// Entries go in from row 1, so four rows hold three of them and row 0 is left alone. Two fall in
// Tir and one in Mordad, so a report over both months has spending in each.
LedgerTable Book() {
  LedgerTable t;
  t.setRowCount(4);
  const QString rows[3][3] = {
      {QStringLiteral("150,000"), NewEntryHeading(2), QStringLiteral("تیر 1406")},
      {QStringLiteral("70,000"), NewEntryHeading(8), QStringLiteral("تیر 1406")},
      {QStringLiteral("9,000,000"), NewEntryHeading(10), QStringLiteral("مرداد 1406")},
  };
  for (int r = 0; r < 3; ++r) {
    t.setCell(LedgerTable::Amount, r + 1, rows[r][0]);
    t.setCell(LedgerTable::Heading, r + 1, rows[r][1]);
    t.setCell(LedgerTable::Date, r + 1, rows[r][2]);
  }
  return t;
}

BudgetPlan Plan() {
  BudgetPlan plan;
  BudgetAmounts a;
  // No amount in Book() contains these digits, so 123,456 in the output can only come from the
  // plan.
  a.set(2, 123'456);
  a.set(8, 50'000);
  a.set(10, 10'000'000);
  // The key is year * 100 + month. A plan set from 140601 still holds in Tir and Mordad, 140604
  // and 140605.
  plan.setFrom(140601, a);
  return plan;
}

}  // namespace

class TestToolBudget : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  // dir_ lasts as long as the test object, so files of earlier tests stay in it. Tests that want a
  // password or no plan pass a name of their own, to keep clear of the files of b.zrv. Password 0
  // leaves the book open to all.
  QString book(qint32 password, bool withPlan, const QString &name = QStringLiteral("b.zrv")) {
    const QString path = dir_.filePath(name);
    LedgerTable t = Book();
    const BudgetPlan plan = Plan();
    SaveBookAndPlan(path, t, password, withPlan ? &plan : nullptr, {});
    return path;
  }

 private slots:
  // The expected bytes come from the same report and CSV functions, so the comparison covers the
  // tool's reading of months, book and plan. The sum at the end is fixed by hand and does not lean
  // on those functions.
  void csvMatchesTheReport() {
    const QString path = book(0, true);
    const Run r = RunTool({"budget", path, "--from", "تیر 1406", "--to", "مرداد 1406"});
    QCOMPARE(r.exitCode, 0);
    QByteArray expected;
    {
      // The stream buffers its text; leaving the block destroys it and flushes the rest into
      // expected before the comparison.
      QTextStream s(&expected);
      s.setEncoding(QStringConverter::Utf8);
      for (const QStringList &rec :
           BudgetRecords(BuildBudgetReport(Book(), Plan(), 140604, 140605)))
        WriteCsvRecord(s, rec);
    }
    QCOMPARE(r.out, expected);
    QVERIFY(r.out.contains("246,912"));  // two months of food's plan
  }

  void pdfIsWritten() {
    const QString path = book(0, true);
    const QString pdf = dir_.filePath(QStringLiteral("b.pdf"));
    const Run r = RunTool({"budget", path, "--from", "تیر 1406", "--to", "مرداد 1406", "--format",
                           "pdf", "--output", pdf});
    QCOMPARE(r.exitCode, 0);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
  }

  void passwordHidesThePlan() {
    const QString path = book(2468, true, QStringLiteral("p.zrv"));
    // No password is given here: info still succeeds and says only that the plan is hidden.
    const Run info = RunTool({"info", path});
    QCOMPARE(info.exitCode, 0);
    QVERIFY(info.out.contains("budget: hidden\n"));
    const Run refused = RunTool(
        {"budget", path, "--from", "تیر 1406", "--to", "تیر 1406", "--password-stdin"}, "1111\n");
    // A wrong password has its own exit code, 3. The plan's figures may appear on neither stream.
    QCOMPARE(refused.exitCode, 3);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(!refused.err.contains("123,456"));
    const Run given = RunTool(
        {"budget", path, "--from", "تیر 1406", "--to", "تیر 1406", "--password-stdin"}, "2468\n");
    QCOMPARE(given.exitCode, 0);
    QVERIFY(given.out.contains("123,456"));
  }

  void infoSaysWhetherThereIsAPlan() {
    // Plan() calls setFrom once, with 140601, hence "1 from 1406/01".
    QVERIFY(RunTool({"info", book(0, true)}).out.contains("budget: present, 1 from 1406/01\n"));
    QVERIFY(
        RunTool({"info", book(0, false, QStringLiteral("n.zrv"))}).out.contains("budget: none\n"));
    const QString damaged = book(0, false, QStringLiteral("d.zrv"));
    QFile f(BudgetPathFor(damaged));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The text breaks off in the middle of the month after "from", which makes the plan unreadable
    // while the book itself stays whole.
    f.write("kazhvan-budget 1\nfrom 14");
    // f lives to the end of the test, so it must be closed here for the tool to find the bytes on
    // disk.
    f.close();
    const Run info = RunTool({"info", damaged});
    QCOMPARE(info.exitCode, 0);
    QVERIFY(info.out.contains("budget: damaged\n"));
    const Run report = RunTool({"budget", damaged, "--from", "تیر 1406", "--to", "تیر 1406"});
    // info reports the damage and ends with 0, but a budget report cannot do without the plan's
    // figures: it ends with 1 and prints no part of a report.
    QCOMPARE(report.exitCode, 1);
    QVERIFY(report.out.isEmpty());
    QVERIFY(QString::fromUtf8(report.err).startsWith(UnreadableBudgetMessage()));
  }

  void withoutAPlanAllIsSpending() {
    const Run r = RunTool({"budget", book(0, false, QStringLiteral("np.zrv")), "--from", "تیر 1406",
                           "--to", "تیر 1406"});
    // A missing plan, unlike a damaged one, is no error.
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("150,000"));
  }

  void usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no months") << QStringList{"budget", "x.zrv"};
    QTest::newRow("bad month") << QStringList{"budget", "x.zrv", "--from",
                                              "x 1406", "--to",  "تیر 1406"};
    QTest::newRow("pdf without output") << QStringList{"budget", "x.zrv",    "--from",   "تیر 1406",
                                                       "--to",   "تیر 1406", "--format", "pdf"};
  }
  void usage() {
    QFETCH(QStringList, args);
    // 64 marks a mistake in the arguments, apart from 1 for a plan that cannot be read and 3 for a
    // wrong password.
    QCOMPARE(RunTool(args).exitCode, 64);
  }
};

QTEST_GUILESS_MAIN(TestToolBudget)
#include "test_tool_budget.moc"
