#pragma once

#include "ledger/ledger_table.h"

#include <QString>

// The book on disk: a little-endian binary file of 32-bit counts and
// windows-1256 cells, column by column.
//
//   int32 C (always 4 when written), int32 R (rows, header included),
//   int32 StoredPassword (0: none), then C x R cells, all of column 0 first;
//   each cell is int32 L (UTF-16 code units) and L code-page bytes, padded
//   with zero bytes; a reader stops a cell's text at the first zero byte.

// The name of the book in a data folder, and of the dated copies.
QString LedgerFileIn(const QString &folder);                  // folder/doraradi.zrv
QString DailyBackupPath(const QString &folder, int dateKey);  // folder/m_<dateKey>.zrv
QString SafetyCopyPath(const QString &folder, int dateKey);   // folder/back/m_<dateKey>.zrv

// Shown by the windows when a file could not be read whole.
QString UnreadableLedgerMessage();  // "فایل اطلاعات قابل خواندن  نیست"

enum class LoadStatus {
  Missing,   // no file at the path: table and password untouched
  Complete,  // read whole
  Damaged,   // read in part: the cells read so far are in the table
};

// What the header of a file said, for tools that describe a file.
struct LedgerFileInfo {
  qint32 columns = 4;        // C as read; 4 when the file ended before it
  qint32 rows = 4;           // R as read; 4 when the file ended before it
  int headerFieldsRead = 0;  // 0..3: C, R, password; 3 when the header is whole
  qint64 fileSize = 0;
};

// Replaces the table and the password with the file's contents, inside one
// LedgerTable::BulkUpdate (listeners get a single tableReset()).
//
// A damaged file leaves the cells read so far and the row count R, except
// that an R the file cannot hold (more rows than (file size - 12) / 4, since
// every cell takes at least 4 bytes) is cut to that many rows, so a damaged
// header never makes a table of billions of rows. Header fields the file
// ends before keep C = 4, R = 4 and no password (0); negative counts and lengths
// stop the reading, and so does memory that runs out while reading.
LoadStatus LoadLedger(const QString &path, LedgerTable &table, qint32 &storedPassword,
                      LedgerFileInfo *info = nullptr);

// The same parse over bytes already in memory (the fuzzer drives this).
LoadStatus LoadLedgerFromBytes(const char *data, qint64 size, LedgerTable &table,
                               qint32 &storedPassword, LedgerFileInfo *info = nullptr);

// The bytes SaveLedger writes for the table as it is (no tidying).
QByteArray LedgerFileBytes(const LedgerTable &table, qint32 storedPassword);

// Where the day's backup goes when the book itself is saved.
struct BackupPlan {
  QString ledgerPath;  // a save to exactly this path makes the backup
  QString dataFolder;
  int dateKey = 0;
};

struct SaveResult {
  bool ok = false;          // the file was written whole and is in place
  bool backupMade = false;  // the day's first backup was written by this save
  QString error;            // why not, in Persian, naming the file
};

// Tidies the amounts (drops a last row whose amount reads as 0, regroups
// every entry's amount by thousands), then writes the table through a
// temporary file that replaces the old one only when complete. Throws
// ConversionError (before touching the table or any file) when the last
// amount does not read.
SaveResult SaveLedger(const QString &path, LedgerTable &table, qint32 storedPassword,
                      const BackupPlan &backup);
