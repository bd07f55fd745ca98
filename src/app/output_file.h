#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

// A file that a report or a copy of the table is written to.
//
// An ordinary file, or a name not yet taken, is written beside and put in
// place whole when done (QSaveFile), so a failed write leaves the old file
// as it was. A device or a named pipe (/dev/stdout, a FIFO a script reads)
// is written in place: putting a new file in its place would replace the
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
  // The system's reason for the last failure, as the device tells it.
  QString errorString() const;

  // Whether the path names something other than an ordinary file or folder.
  static bool IsSpecialFile(const QString &path);

 private:
  std::unique_ptr<QSaveFile> whole_;
  std::unique_ptr<QFile> inPlace_;
};

// The bytes into the file at the path, as OutputFile writes them; on a
// failure `why` (when given) gets the system's reason.
bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);
