#pragma once

#include "ledger/ledger_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QTime>

#include <vector>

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
// The safety copies a restore leaves: folder/back/m_<dateKey>-<HHmmss>.zrv,
// with "-<n>" before ".zrv" from n = 2 on, so that no copy replaces another.
QString SafetyCopyFolder(const QString &folder);  // folder/back
QString SafetyCopyPath(const QString &folder, int dateKey, const QTime &time, int n = 1);
// The safety copies of the day (regular files only), oldest first; the
// newest alone, or empty when there is none.
QStringList SafetyCopiesOfDay(const QString &folder, int dateKey);
QString NewestSafetyCopy(const QString &folder, int dateKey);

// Shown by the windows when a file could not be read whole.
QString UnreadableLedgerMessage();  // "فایل اطلاعات قابل خواندن  نیست"

// The book in the data folder is a symbolic link: it is neither read nor
// written (nor kept aside as damaged), and this says so, naming the path.
QString LinkedBookMessage(const QString &path);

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
  qint32 password = 0;       // the password field as read, typeable or not
  qint64 fileSize = 0;
  qint64 cellsEnd = 0;  // where the reading stopped; fileSize when the file read whole
  // The MD5 of all the file's bytes, taken while reading it: empty unless
  // the reading went through every byte once (a whole file read from disk).
  QByteArray md5;
};

// Replaces the table and the password with the file's contents, inside one
// LedgerTable::BulkUpdate (listeners get a single tableReset()).
//
// A file is whole only when its header is, its password field holds what the
// password window lets anyone type (0 to 99999999; outside that it reads as
// no password, since no one could give it), its counts are not negative, all
// C x R cells are there and they end exactly at its last byte: the writer
// never leaves bytes over, so bytes after the cells (a row count that shrank)
// are damage as much as cells missing at the end (a row count that grew, a
// file cut short).
//
// The table of a damaged file holds the rows the file actually reached, never
// rows made up from a count it cannot hold. Column 0 comes first in the file,
// so those are the rows of column 0 that were read (all R of them once column
// 0 is complete, and the damage lies in a later column); of them, empty rows
// at the end are dropped, since they hold nothing and only a damaged count
// makes them appear. However many rows that is, a damaged file never gives
// more than one row per 36 bytes it holds (at least 64 rows), so that its table
// stays within a few times the file's size in memory. Header fields the file
// ends before keep C = 4, R = 4 and no password (0); negative counts and
// lengths stop the reading, and so does memory that runs out while reading.
//
// The file is read in pieces of a megabyte, once; twice only when its count
// asks for more rows than a damaged file may show (rows of under 36 bytes):
// then the first reading finds out whether it is whole before any row is set up.
//
// Only a regular file is opened: a named pipe or a device at the path reads
// as damaged (nothing read), without waiting for a writer.
LoadStatus LoadLedger(const QString &path, LedgerTable &table, qint32 &storedPassword,
                      LedgerFileInfo *info = nullptr);

// The same parse over bytes already in memory (the fuzzer drives this).
LoadStatus LoadLedgerFromBytes(const char *data, qint64 size, LedgerTable &table,
                               qint32 &storedPassword, LedgerFileInfo *info = nullptr);

// The same parse over an open, seekable device read chunkBytes at a time
// (LoadLedger reads files a megabyte at a time).
LoadStatus LoadLedgerFromDevice(QIODevice &device, LedgerTable &table, qint32 &storedPassword,
                                LedgerFileInfo *info = nullptr, qint64 chunkBytes = 1 << 20);

// Whether the file at path exists and reads whole, without building a table.
bool LedgerFileIsWhole(const QString &path);
bool LedgerFileFromBytesIsWhole(const QByteArray &bytes);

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
  QString error;            // why not, in Persian, naming the file and the reason
  // Set when the day's backup was due and is not there whole: in Persian,
  // naming the file and the system's reason. A save can be ok with it set.
  QString backupError;
  QString backupSetAside;  // where a damaged backup of the day was moved, if one was
  // The backup made holds the book as it was on disk before this save.
  bool backupHoldsEarlierBook = false;
  // The path is a symbolic link: nothing was written (error says so).
  bool linkRefused = false;
  QString path;  // the file written, when ok
};

// Tidies the amounts (drops a last row whose amount reads as 0, regroups
// every entry's amount by thousands), then writes the table through a
// temporary file that replaces the old one only when every byte is on disk
// (each write, the flush and the size checked), and syncs the folder (POSIX)
// so that the new name survives a power cut. Throws ConversionError (before
// touching the table or any file) when the last amount does not read. A path
// that is a symbolic link is refused (linkRefused). A new file is 0600; one
// already there keeps its mode.
//
// A save to the plan's ledgerPath first makes the day's backup when there is
// none that reads whole: the book as it stands on disk before this save (the
// table being saved when there is no whole book yet), written the same way
// and with the book's mode, never copied in place. A backup of the day that
// exists but does not read whole is renamed aside first
// (m_<dateKey>-damaged-<time>.zrv), then replaced; a link in its place is
// replaced, its target untouched. A backup made thins the older ones
// (ThinBackups).
SaveResult SaveLedger(const QString &path, LedgerTable &table, qint32 storedPassword,
                      const BackupPlan &backup);

// Writes the table (amounts tidied as by SaveLedger) as a new safety copy in
// <dataFolder>/back, made 0700 when missing and refused when it is a link:
// SafetyCopyPath of the first n whose name is free. Never replaces a file;
// the copy is 0600. result.path names it.
SaveResult SaveSafetyCopy(const QString &dataFolder, int dateKey, const QTime &time,
                          LedgerTable &table, qint32 storedPassword);

// The day's backups of the data folder that may go: in groups, newest first,
// of which only the newest that reads whole need stay. Backups of the last 30
// days (today and the 29 before) are in no group: all of them stay. Older
// ones within a year of today form one group per month; older still, one
// group per year. Dates are the backups' date keys.
std::vector<std::vector<int>> BackupThinningGroups(const std::vector<int> &dateKeys, int todayKey);
// Removes the backups (m_<dateKey>.zrv, regular files only, never links) that
// BackupThinningGroups lets go, keeping in each group the newest that reads
// whole and any newer one; returns how many went.
int ThinBackups(const QString &dataFolder, int todayKey);

// The name a damaged backup of the day is moved to: one that is free, in the
// same folder, and never taken for a backup (m_<dateKey>-damaged-<time>.zrv).
QString SetAsideBackupPath(const QString &backupPath, const QDateTime &now);

// Deletes the temporary files that our own saves leave beside the book when
// they are interrupted on a filesystem without unnamed temporary files
// (doraradi.zrv.XXXXXX and m_<digits>.zrv.XXXXXX, six letters each); nothing
// else. Only while no other program can be saving into the folder.
void RemoveLeftoverSaveFiles(const QString &folder);
