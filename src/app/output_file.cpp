#include "app/output_file.h"

#include "ledger/safe_file.h"

#include <QFileInfo>

bool OutputFile::IsSpecialFile(const QString &path) {
  const QFileInfo info(path);
  // A missing path gives false, so a new name goes to QSaveFile.
  return info.exists() && !info.isFile() && !info.isDir();
}

OutputFile::OutputFile(const QString &path) : path_(path) {
  if (IsSpecialFile(path)) {
    inPlace_ = std::make_unique<QFile>(path);
    return;
  }
  // A report goes where the user pointed, outside the data folder: a link
  // the user made to a file is followed, as to /dev/stdout, and the file it
  // names is the one replaced whole. (A dangling link is refused.)
  if (IsSymbolicLink(path)) {
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!target.isEmpty()) path_ = target;
  }
  whole_ = std::make_unique<QBuffer>(&bytes_);
}

bool OutputFile::open() {
  error_.clear();
  if (inPlace_) {
    if (inPlace_->open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    error_ = FileErrorText(LastFileErrorCode(), inPlace_->errorString());
    return false;
  }
  return whole_->open(QIODevice::WriteOnly);
}

QIODevice *OutputFile::device() {
  if (inPlace_) return inPlace_.get();
  return whole_.get();
}

bool OutputFile::commit() {
  if (whole_) {
    whole_->close();
    // Reports are not the book: a new one takes the usual mode.
    WholeWriteOptions options;
    options.newFileMode = -1;
    FileFailure failure;
    const bool written = WriteFileWhole(path_, bytes_, failure, options);
    if (!written) error_ = failure.text;
    bytes_.clear();
    return written;
  }
  // The device reports a full disk or a reader gone only when the buffer
  // goes out.
  const bool flushed = inPlace_->flush() && inPlace_->error() == QFileDevice::NoError;
  if (!flushed) error_ = FileErrorText(LastFileErrorCode(), inPlace_->errorString());
  inPlace_->close();
  return flushed && inPlace_->error() == QFileDevice::NoError;
}

void OutputFile::cancel() {
  if (whole_) {
    whole_->close();
    bytes_.clear();
  } else {
    inPlace_->close();
  }
}

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error) {
  OutputFile file(path);
  const bool written = file.open() && file.device()->write(bytes) == bytes.size() && file.commit();
  if (!written && error) *error = file.errorText();
  return written;
}
