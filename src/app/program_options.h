#pragma once

#include <QString>
#include <QStringList>

// The few options of the windowed program. Everything else on the command
// line is left to Qt (-platform, -style, ...) and otherwise not read.
struct ProgramOptions {
  bool help = false;
  bool version = false;
  // Start as usual, report each window on standard output and quit, saving
  // nothing, once the first window that waits for the user is shown.
  bool checkStart = false;
};

// args: the command line without the program's name.
ProgramOptions ParseProgramOptions(const QStringList &args);

// The text of --help and of --version, each ending with a newline.
QString ProgramHelpText();
QString ProgramVersionText(const QString &programName);
