#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The password of a book, for the tool's commands that show what it holds.
// It guards the program and the tool alike; the file itself is not
// encrypted.

// Exit status of a command refused for want of the right password.
constexpr int kPasswordRefused = 3;

// Where the password comes from: typed on the terminal without echo, or
// with --password-stdin the first line of standard input (for scripts).
struct PasswordSource {
  bool fromStdin = false;
};

// Takes every "--password-stdin" out of args.
PasswordSource TakePasswordOption(QStringList &args);

// Whether a typed text opens a book with this password, as the password
// window takes it: digits only (Persian and Arabic-Indic ones count), at
// least four, leading zeros not counting.
bool PasswordMatches(const QString &typed, qint32 stored);

// Nothing to ask when the book has no password (-1). Otherwise asks for it;
// -1 when it was given right, else kPasswordRefused with the message on err.
int CheckBookPassword(qint32 stored, const PasswordSource &source, QTextStream &err);
