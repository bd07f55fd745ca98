// Feeds arbitrary bytes to the ledger reader. Besides the sanitizers'
// findings it checks what the reader promises: a bounded table, "whole" only
// for a file whose cells end at its last byte (by a walk of its own), the
// same table from memory, from a device read in small pieces and from a real
// file, and a table that survives SaveLedger and LoadLedger unchanged.
#include "ledger/ledger_file.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char *what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_ledger_reader: %s\n", what);
    std::abort();
  }
}

// Whether the bytes form a whole file, walked here without the reader's code:
// a header, C x R cells of non-negative lengths, nothing after them.
bool WalksWhole(const uint8_t *data, size_t size) {
  auto i32 = [&](size_t at) { return qFromLittleEndian<qint32>(data + at); };
  if (size < 12) return false;
  const qint64 columns = i32(0), rows = i32(4), password = i32(8);
  if (columns < 0 || rows < 0) return false;
  // A password no one can type (eight digits at most) is damage.
  if (password < 0 || password > 99999999) return false;
  if (columns == 0 || rows == 0) return size == 12 && (columns > 0 || rows <= 1);
  if (columns * rows > qint64(size)) return false;  // every cell takes 4 bytes
  size_t at = 12;
  for (qint64 n = columns * rows; n > 0; --n) {
    if (size - at < 4) return false;
    const qint32 length = i32(at);
    at += 4;
    if (length < 0 || size_t(length) > size - at) return false;
    at += size_t(length);
  }
  return at == size;
}

bool SameCells(const LedgerTable &a, const LedgerTable &b) {
  if (a.rowCount() != b.rowCount()) return false;
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    for (int r = 0; r < a.rowCount(); ++r)
      if (a.cell(c, r) != b.cell(c, r)) return false;
  return true;
}

QTemporaryDir &Folder() {
  static QTemporaryDir dir;
  Check(dir.isValid(), "no temporary folder");
  return dir;
}

bool WriteFile(const QString &path, const uint8_t *data, size_t size) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) &&
         f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  SetDecimalSeparator(QLatin1Char('.'));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LedgerTable table;
  qint32 password = 0;
  LedgerFileInfo info;
  const LoadStatus status = LoadLedgerFromBytes(reinterpret_cast<const char *>(data), qint64(size),
                                                table, password, &info);
  Check(status != LoadStatus::Missing, "bytes in memory reported as missing");
  Check(table.rowCount() >= 1, "row count below one");
  Check(qint64(table.rowCount()) <= std::max<qint64>(4, qint64(size) / 4),
        "more rows than the bytes could hold");
  Check(table.storedRows() <= std::max(table.rowCount(), 2), "cells stored past the row count");
  Check(info.headerFieldsRead == int(std::min<size_t>(size, 12) / 4), "header fields miscounted");
  Check(info.fileSize == qint64(size), "file size misreported");
  Check((status == LoadStatus::Complete) == WalksWhole(data, size),
        "whole or damaged, against a walk of the bytes");
  if (status == LoadStatus::Complete) {
    Check(info.headerFieldsRead == 3, "complete without a whole header");
    Check(info.cellsEnd == qint64(size), "complete, but not read to the last byte");
    Check(info.rows < 1 ? table.rowCount() == 1 : table.rowCount() == info.rows,
          "complete file with another row count");
  } else if (info.headerFieldsRead == 3) {
    // The rows of a damaged file are those column 0 reached, no more.
    Check(table.rowCount() == 1 || qint64(table.rowCount()) * 4 <= qint64(size) - 12,
          "damaged file with rows it did not reach");
  }

  // The same bytes through a device, a few bytes at a time.
  {
    QByteArray copy(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LedgerTable pieces;
    qint32 piecesPassword = 0;
    const qint64 chunk = size ? 1 + data[size - 1] % 13 : 1;
    Check(LoadLedgerFromDevice(buffer, pieces, piecesPassword, nullptr, chunk) == status,
          "pieces give another status");
    Check(piecesPassword == password && SameCells(pieces, table), "pieces give another table");
  }

  // And from a real file, by the functions the program calls.
  const QString folder = Folder().path();
  const QString file = QDir(folder).filePath(QStringLiteral("input.zrv"));
  Check(WriteFile(file, data, size), "could not write the input file");
  LedgerTable loaded;
  qint32 loadedPassword = 0;
  Check(LoadLedger(file, loaded, loadedPassword) == status, "file gives another status");
  Check(loadedPassword == password && SameCells(loaded, table), "file gives another table");
  Check(LedgerFileIsWhole(file) == (status == LoadStatus::Complete), "whole check disagrees");

  // What was read is representable: saving it and loading it back gives the
  // table as the save left it (amounts tidied, an empty last row dropped).
  const QString ledger = LedgerFileIn(folder);
  const BackupPlan plan{ledger, folder, 14020315};
  const QString backup = DailyBackupPath(folder, 14020315);
  // Now and then today's backup is the input itself, whole or not; else
  // there is none yet.
  const bool plantBackup = size > 0 && data[0] % 4 == 0;
  QFile::remove(backup);
  if (plantBackup) Check(WriteFile(backup, data, size), "could not plant the backup");
  // The book as it stands before the save (the previous input's, if any):
  // a backup made now holds it when it reads whole.
  const QByteArray before = ReadFile(ledger);
  SaveResult saved;
  try {
    saved = SaveLedger(ledger, loaded, loadedPassword, plan);
  } catch (const ConversionError &) {
    return 0;  // a last amount that does not read: nothing was written
  }
  Check(saved.ok, "save failed");
  Check(saved.backupError.isEmpty(), "backup failed");
  Check(LedgerFileIsWhole(backup), "backup does not read whole");
  if (plantBackup)
    Check(saved.backupMade == (status != LoadStatus::Complete),
          "whole backup replaced, or damaged kept");
  if (!saved.backupSetAside.isEmpty()) {
    Check(ReadFile(saved.backupSetAside) ==
              QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
          "set-aside backup is not the damaged one");
    QFile::remove(saved.backupSetAside);
  }
  const QByteArray written = ReadFile(ledger);
  Check(written == LedgerFileBytes(loaded, loadedPassword), "saved bytes differ");
  if (!plantBackup) Check(saved.backupMade, "no backup made where there was none");
  if (saved.backupMade) {
    const bool earlier = QFile::exists(ledger) && !before.isEmpty() &&
                         LedgerFileFromBytesIsWhole(before) && before != written;
    Check(saved.backupHoldsEarlierBook == earlier, "backup of the wrong state");
    Check(ReadFile(backup) == (earlier ? before : written), "backup is not the book");
  }
  LedgerTable back;
  qint32 backPassword = 0;
  Check(LoadLedger(ledger, back, backPassword) == LoadStatus::Complete,
        "saved file does not read whole");
  Check(backPassword == password, "password changed");
  Check(back.rowCount() == loaded.rowCount(), "row count changed");
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    for (int r = 0; r < loaded.rowCount(); ++r)
      Check(back.cell(c, r) == loaded.cell(c, r), "cell changed by a save and load");
  return 0;
}
