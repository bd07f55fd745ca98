/*
 * Builds the message once and keeps its UTF-8 bytes, which what() points into.
 */
#include "text/conversion_error.h"

ConversionError::ConversionError(QString text) : text_(std::move(text)) {
  utf8_ = message().toUtf8();
}

QString ConversionError::message() const {
  return QStringLiteral("«%1» عدد معتبری نیست").arg(text_);
}
