#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A file to bring into the book, read as rows of text cells: a CSV file, the
// first sheet of an Excel workbook (.xlsx) or the records of a QIF file.
// Nothing here knows about dates or amounts; that is the plan's work.

struct ImportRow {
  int line = 0;  // where the row starts in the file (CSV and QIF lines, sheet rows), from 1
  QStringList cells;
};

enum class ImportFormat { Csv, Xlsx, Qif };

struct ImportSheet {
  ImportFormat format = ImportFormat::Csv;
  QString encoding;             // "UTF-8", "UTF-8 (BOM)", "UTF-16", "Windows-1256"; empty for xlsx
  QChar delimiter;              // CSV only
  bool gregorianDates = false;  // QIF: its dates are Gregorian
  QList<ImportRow> rows;
  QString error;  // why the file was refused as a whole; rows are empty then
  bool ok() const { return error.isEmpty(); }
  int columnCount() const;
};

// What the readers take at most, so that a damaged or hostile file is
// refused quickly instead of filling the memory.
struct ImportLimits {
  qint64 maxFileBytes = 64LL * 1024 * 1024;
  int maxRows = 1'000'000;
  int maxColumns = 256;
  int maxCellChars = 4096;
  // An Excel part as it unpacks: a small archive that claims gigabytes is
  // refused before anything is unpacked, and one that lies is cut off.
  qint64 maxPartBytes = 256LL * 1024 * 1024;
  qint64 maxArchiveRatio = 200;  // unpacked bytes per packed byte
};

// Reads the file, choosing the reader by its first bytes (a zip archive is
// Excel, "!Type:" is QIF) and else by its extension.
ImportSheet ReadImportFile(const QString &path, const ImportLimits &limits = {});

// The readers on bytes already in memory.
ImportSheet ReadCsvBytes(const QByteArray &bytes, const ImportLimits &limits = {});
ImportSheet ReadQifBytes(const QByteArray &bytes, const ImportLimits &limits = {});
ImportSheet ReadXlsxBytes(const QByteArray &bytes, const ImportLimits &limits = {});
ImportSheet ReadXlsxFile(const QString &path, const ImportLimits &limits = {});

// Whether this build reads Excel workbooks.
bool XlsxImportAvailable();

// The text of a file whose code page is guessed: UTF-8 with or without its
// byte-order mark, UTF-16 with one, else Windows-1256. encoding names it.
// Empty with encoding empty when the bytes are not text (NUL bytes, many
// control characters).
QString DecodeImportText(const QByteArray &bytes, QString &encoding);

// Names of the readers' messages, for tests.
QString ImportTooLargeMessage();
QString ImportNotTextMessage();
