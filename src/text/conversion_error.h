#pragma once

#include <QString>

#include <exception>

// A text that should have been a number and is not. It is not caught where it
// happens: each window handler lets it through to the one place that shows the
// program's standard error box with message().
class ConversionError : public std::exception {
 public:
  explicit ConversionError(QString text);
  // The text that failed to convert.
  const QString &text() const { return text_; }
  // Persian sentence naming the text, for the error box.
  QString message() const;
  const char *what() const noexcept override { return utf8_.constData(); }

 private:
  QString text_;
  QByteArray utf8_;
};
