// Saves two generated books (each with its plan) in turn, each save with a backup of a new day,
// until it is killed. Driven by test_ledger_kill.
//   ledger_save_loop FOLDER ROWS FIRST_DATE_KEY
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: ledger_save_loop FOLDER ROWS FIRST_DATE_KEY\n");
    return 64;
  }
  SetDecimalSeparator(QLatin1Char('.'));
  const QString folder = args[1];
  const int rows = args[2].toInt();
  int dateKey = args[3].toInt();
  LedgerTable books[2] = {GenerateLedger(rows, 1), GenerateLedger(rows, 2)};
  BudgetPlan plans[2];
  for (int b = 0; b < 2; ++b) {
    // Big enough that a kill can fall inside its write: a revision a month
    // over many years.
    for (int m = 0; m < 600; ++m) {
      BudgetAmounts a;
      for (int c = 1; c <= 10; ++c) a.set(c, (b + 1) * 1000000 + m * 1000 + c);
      plans[b].setFrom(138801 + (m / 12) * 100 + m % 12, a);
    }
  }
  const QString ledger = LedgerFileIn(folder);
  std::printf("ready\n");
  std::fflush(stdout);
  for (unsigned n = 0;; ++n) {
    const SaveResult r =
        SaveBookAndPlan(ledger, books[n % 2], 0, &plans[n % 2], {ledger, folder, dateKey++});
    if (!r.ok || !r.backupError.isEmpty()) {
      std::fprintf(stderr, "save failed: %s %s\n", qPrintable(r.error), qPrintable(r.backupError));
      return 1;
    }
    std::printf("saved\n");
    std::fflush(stdout);
  }
}
