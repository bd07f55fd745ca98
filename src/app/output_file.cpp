#include "app/output_file.h"

#include <QFileInfo>

bool OutputFile::IsSpecialFile(const QString &path) {
  const QFileInfo info(path);
  return info.exists() && !info.isFile() && !info.isDir();
}

OutputFile::OutputFile(const QString &path) {
  if (IsSpecialFile(path))
    inPlace_ = std::make_unique<QFile>(path);
  else
    whole_ = std::make_unique<QSaveFile>(path);
}

bool OutputFile::open() {
  if (inPlace_) return inPlace_->open(QIODevice::WriteOnly | QIODevice::Truncate);
  return whole_->open(QIODevice::WriteOnly);
}

QIODevice *OutputFile::device() {
  if (inPlace_) return inPlace_.get();
  return whole_.get();
}

bool OutputFile::commit() {
  if (whole_) return whole_->commit();
  // The device reports a full disk or a reader gone only when the buffer
  // goes out.
  const bool flushed = inPlace_->flush() && inPlace_->error() == QFileDevice::NoError;
  inPlace_->close();
  return flushed && inPlace_->error() == QFileDevice::NoError;
}

void OutputFile::cancel() {
  if (whole_)
    whole_->cancelWriting();
  else
    inPlace_->close();
}

QString OutputFile::errorString() const {
  return whole_ ? whole_->errorString() : inPlace_->errorString();
}

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *why) {
  OutputFile file(path);
  const bool written = file.open() && file.device()->write(bytes) == bytes.size() && file.commit();
  if (!written && why) *why = file.errorString();
  return written;
}
