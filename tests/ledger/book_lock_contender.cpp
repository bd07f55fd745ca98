// A program that wants a book: started twice at once by the lock test, to
// see that of two programs taking over one stale lock exactly one gets it.
//
//   book_lock_contender <data folder> [take]
//
// Says "ready", waits for a line on standard input, tries the lock once
// (with "take", a stale lock is taken over as if the user had agreed), says
// what came of it, and keeps the lock until standard input closes.
#include "ledger/book_guard.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
const char *Name(BookLock::Outcome outcome) {
  switch (outcome) {
    case BookLock::Outcome::Locked:
      return "Locked";
    case BookLock::Outcome::HeldByOther:
      return "HeldByOther";
    case BookLock::Outcome::Stale:
      return "Stale";
    case BookLock::Outcome::Stuck:
      return "Stuck";
    case BookLock::Outcome::Failed:
      return "Failed";
  }
  return "?";
}
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) return 2;
  BookLock lock(args[1]);
  const bool take = args.size() > 2 && args[2] == QLatin1String("take");
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) return 3;
  BookLock::Outcome outcome = lock.tryLock();
  if (take && outcome == BookLock::Outcome::Stale) outcome = lock.takeOver();
  std::printf("%s\n", Name(outcome));
  std::fflush(stdout);
  while (std::fgets(line, sizeof line, stdin)) {
  }
  return 0;
}
