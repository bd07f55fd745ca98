#include "app/tool_password.h"

#include "text/amount_text.h"

#include <csignal>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const QString kWrong = QStringLiteral("رمز عبور صحیح وارد نشده است");
const QString kNotGiven = QStringLiteral("رمز عبور داده نشد");
const QString kNoTerminal =
    QStringLiteral("این دفتر رمز عبور دارد: آن را در پایانه بنویسید یا با --password-stdin بدهید");
const QString kPrompt = QStringLiteral("رمز عبور: ");
const QString kTooLong = QStringLiteral("رمز عبور داده نشد: سطر ورودی بیش از اندازه بلند است");

bool StdinIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

#ifndef _WIN32
// Ctrl+C while the echo is off must not leave the terminal without it.
termios g_savedTerminal{};
// Puts the saved mode back, then raises the signal again under its default action, so the process
// still ends by that signal.
void RestoreTerminalAndStop(int signal) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
 public:
  EchoOff() {
#ifdef _WIN32
    handle_ = GetStdHandle(STD_INPUT_HANDLE);
    active_ = GetConsoleMode(handle_, &mode_) != 0 &&
              SetConsoleMode(handle_, mode_ & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    // Filled before the handlers are installed, since the handler restores the terminal from it.
    g_savedTerminal = saved_;
    termios quiet = saved_;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    if (active_) {
      previousInt_ = std::signal(SIGINT, RestoreTerminalAndStop);
      previousTerm_ = std::signal(SIGTERM, RestoreTerminalAndStop);
    }
#endif
  }
  ~EchoOff() {
    // If the mode was not changed, there is nothing to restore and no handler was replaced.
    if (!active_) return;
#ifdef _WIN32
    SetConsoleMode(handle_, mode_);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
#endif
  }
  EchoOff(const EchoOff &) = delete;
  EchoOff &operator=(const EchoOff &) = delete;

 private:
  bool active_ = false;
#ifdef _WIN32
  HANDLE handle_ = nullptr;
  DWORD mode_ = 0;
#else
  termios saved_{};
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
#endif
};

// Longer than any password and its blanks: input past it is not a password.
constexpr size_t kLongestLine = 256;

enum class LineRead { Line, End, TooLong };

// One line of standard input without its line end; End at the end of input
// before any character; TooLong once kLongestLine bytes came without a line
// end (/dev/zero, a file of the wrong kind), read no further.
LineRead ReadLine(QString &line) {
  std::string bytes;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (bytes.size() >= kLongestLine) return LineRead::TooLong;
    bytes.push_back(char(c));
  }
  if (!any) return LineRead::End;
  line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return LineRead::Line;
}

}  // namespace

PasswordSource TakePasswordOption(QStringList &args) {
  PasswordSource source;
  source.fromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
  return source;
}

bool PasswordMatches(const QString &typed, qint32 stored) {
  const QString digits = LatinDigits(typed.trimmed());
  // The length is that of the typed digits, zeros included: "0123" opens a book whose password is
  // 123, while "123" is too short.
  if (digits.size() < 4 || stored <= 0) return false;
  qint64 value = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = value * 10 + (c.unicode() - '0');
    // Stopping here keeps value within 32 bits, so the next multiplication by ten cannot overflow
    // qint64 however many digits follow.
    if (value > stored) return false;
  }
  return value == stored;
}

int CheckBookPassword(qint32 stored, const PasswordSource &source, QTextStream &err) {
  if (stored == 0) return -1;
  QString typed;
  LineRead read = LineRead::End;
  if (source.fromStdin) {
    read = ReadLine(typed);
  } else if (StdinIsTerminal()) {
    err << kPrompt;
    err.flush();
    {
      EchoOff quiet;
      read = ReadLine(typed);
    }
    // The Enter that ended the line was not echoed either.
    err << '\n';
    err.flush();
  } else {
    err << kNoTerminal << '\n';
    return kPasswordRefused;
  }
  if (read == LineRead::TooLong) {
    err << kTooLong << '\n';
    return kPasswordRefused;
  }
  if (read != LineRead::Line || typed.trimmed().isEmpty()) {
    err << kNotGiven << '\n';
    return kPasswordRefused;
  }
  if (!PasswordMatches(typed, stored)) {
    err << kWrong << '\n';
    return kPasswordRefused;
  }
  return -1;
}
