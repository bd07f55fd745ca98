#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// A file that a report or a copy of the table is written to.
//
// An ordinary file, or a name not yet taken, is gathered in memory and
// written beside, then put in place only once every byte is on disk
// (WriteFileWhole), so a failed write (a full disk) leaves the old file as it
// was; a link the user made to a file is followed to it. A device or a named pipe (/dev/stdout, a
// FIFO a script reads) is written in place: putting a new file in its place would replace the
// device with a file and leave the reader with nothing.
class OutputFile {
 public:
  explicit OutputFile(const QString &path);
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  bool open();
  // Valid after a successful open().
  QIODevice *device();
  // Finishes the file; false when any part of it could not be written.
  bool commit();
  // Leaves an ordinary file as it was before.
  void cancel();

  // Why open() or commit() failed, in Persian; empty when they did not.
  QString errorText() const { return error_; }

  // Whether the path names something other than an ordinary file or folder.
  static bool IsSpecialFile(const QString &path);

 private:
  QString path_;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> whole_;
  std::unique_ptr<QFile> inPlace_;
  QString error_;
};

// The bytes into the file at the path, as OutputFile writes them; the reason
// in Persian into *error when not.
bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
