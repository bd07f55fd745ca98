/*
 * Sorts the arguments into flags and builds the help and version texts; printing and exiting are
 * left to the caller.
 */
#include "app/program_options.h"

#ifndef KAZHVAN_VERSION
#error "KAZHVAN_VERSION must give the program's version"
#endif

ProgramOptions ParseProgramOptions(const QStringList &args) {
  ProgramOptions options;
  // Flags only ever turn on, so order and repeats don't matter: "-v -h" sets both version and
  // help. An unknown argument is passed over without an error.
  for (const QString &a : args) {
    if (a == QLatin1String("--help") || a == QLatin1String("-h"))
      options.help = true;
    else if (a == QLatin1String("--version") || a == QLatin1String("-v"))
      options.version = true;
    else if (a == QLatin1String("--check-start"))
      options.checkStart = true;
  }
  return options;
}

QString ProgramHelpText() {
  // Nothing ties this text to the comparisons in ParseProgramOptions, so a new option has to be
  // added in both.
  return QStringLiteral(
      "usage: kazhvan [OPTION]\n"
      "The household book of incomes and expenses. Without an option it opens\n"
      "its main window and asks, at the first start, where the book is kept.\n"
      "\n"
      "Options:\n"
      "  -h, --help       print these options and exit\n"
      "  -v, --version    print the version and exit\n"
      "  --check-start    start as usual, print the class of every window shown\n"
      "                   and quit, saving nothing, at the first window that\n"
      "                   waits for the user\n"
      "\n"
      "Qt's own options (-platform, -style, -reverse, ...) are passed to Qt.\n");
}

QString ProgramVersionText(const QString &programName) {
  // The literals are joined at compile time, so KAZHVAN_VERSION must itself be a quoted string.
  return programName + QStringLiteral(" " KAZHVAN_VERSION "\n");
}
