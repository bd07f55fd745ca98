#pragma once

#include "ledger/ledger_table.h"

#include <QString>

// The book on disk: a little-endian binary file of 32-bit counts and
// windows-1256 cells, column by column.

// The name of the book in a data folder, and of the dated copies.
QString LedgerFileIn(const QString &folder);                    // folder/doraradi.zrv
QString DailyBackupPath(const QString &folder, int dateKey);    // folder/m_<dateKey>.zrv
QString SafetyCopyPath(const QString &folder, int dateKey);     // folder/back/m_<dateKey>.zrv

// Shown by the windows when a file could not be read whole.
QString UnreadableLedgerMessage();  // "فایل اطلاعات قابل خواندن  نیست"

enum class LoadStatus {
  Missing,   // no file at the path: table and password untouched
  Complete,  // read whole
  Damaged,   // read in part: the cells read so far are in the table
};

// Replaces the table and the password with the file's contents.
LoadStatus LoadLedger(const QString &path, LedgerTable &table, qint32 &storedPassword);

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

// Tidies the amounts, then writes the table through a temporary file that
// replaces the old one only when complete. Throws ConversionError (before
// touching any file) when the last amount does not read.
SaveResult SaveLedger(const QString &path, LedgerTable &table, qint32 storedPassword,
                      const BackupPlan &backup);
