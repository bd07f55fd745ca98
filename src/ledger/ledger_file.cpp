#include "ledger/ledger_file.h"

#include "text/amount_text.h"
#include "text/ansi_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr qint32 kWrittenColumns = LedgerTable::kColumns;
// Header fields the file ends before keep these values.
constexpr qint32 kPresetColumns = LedgerTable::kColumns;
constexpr qint32 kPresetRows = 4;
// A password the file does not hold protects nothing that was read, and a
// made-up one would lock the user out of the book; unread means none.
constexpr qint32 kPresetPassword = 0;
constexpr qint64 kHeaderSize = 12;
constexpr qint64 kMinCellSize = 4;  // the length field alone

// Many cells repeat (headings, dates, common descriptions): decoding each
// text once and sharing the QString saves both time and memory on big books.
class CellCache {
 public:
  QString decode(const char *bytes, qsizetype size) {
    if (size == 0) return QString();
    if (size > kMaxCached) return DecodeAnsi(bytes, size);
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < size; ++i) h = (h ^ quint8(bytes[i])) * 16777619u;
    Slot &slot = slots_[h % kSlots];
    if (slot.size == size && std::memcmp(slot.bytes, bytes, size_t(size)) == 0) return slot.text;
    slot.size = size;
    std::memcpy(slot.bytes, bytes, size_t(size));
    slot.text = DecodeAnsi(bytes, size);
    return slot.text;
  }

 private:
  static constexpr qsizetype kMaxCached = 48;
  static constexpr size_t kSlots = 251;
  struct Slot {
    qsizetype size = -1;
    char bytes[kMaxCached];
    QString text;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

class ByteReader {
 public:
  ByteReader(const char *data, qint64 size) : data_(data), size_(std::max<qint64>(size, 0)) {}
  qint64 remaining() const { return size_ - pos_; }
  bool readInt32(qint32 &value) {
    if (remaining() < 4) {
      pos_ = size_;
      return false;
    }
    value = qFromLittleEndian<qint32>(data_ + pos_);
    pos_ += 4;
    return true;
  }
  // Up to n bytes; fewer when the data ends first.
  const char *take(qint64 n, qint64 &got) {
    got = std::min(n, remaining());
    const char *p = data_ + pos_;
    pos_ += got;
    return p;
  }

 private:
  const char *data_;
  qint64 size_;
  qint64 pos_ = 0;
};

void EmptyTable(LedgerTable &table) {
  for (int c = 0; c < LedgerTable::kColumns; ++c) table.resetColumn(c);
  table.setRowCount(2);
  table.setCurrentRow(1);
}

// The row count after a damaged read: R, unless the file could not hold that
// many rows at all.
qint32 BoundedRows(qint32 rows, qint64 bytesAfterHeader, bool rowsFromFile) {
  if (!rowsFromFile) return rows;
  const qint64 possible = std::max<qint64>(bytesAfterHeader / kMinCellSize, 1);
  return qint32(std::min<qint64>(rows, possible));
}

LoadStatus Parse(const char *data, qint64 size, LedgerTable &table, qint32 &storedPassword,
                 LedgerFileInfo *info) {
  ByteReader in(data, size);
  qint32 columns = kPresetColumns, rows = kPresetRows, password = kPresetPassword;
  int fieldsRead = 0;
  bool whole = in.readInt32(columns) && ++fieldsRead && in.readInt32(rows) && ++fieldsRead &&
               in.readInt32(password) && ++fieldsRead;
  storedPassword = password;
  if (info) {
    info->columns = columns;
    info->rows = rows;
    info->headerFieldsRead = fieldsRead;
    info->fileSize = size;
  }
  const qint64 bytesAfterHeader = std::max<qint64>(size - kHeaderSize, 0);
  if (!whole) {
    table.setRowCount(BoundedRows(rows, bytesAfterHeader, fieldsRead >= 2));
    return LoadStatus::Damaged;
  }
  // Counts the writer never makes: the file is damaged. Nothing is read.
  if (columns < 0 || rows < 0) {
    table.setRowCount(BoundedRows(rows, bytesAfterHeader, true));
    return LoadStatus::Damaged;
  }
  // Every cell needs at least its length field, so a count the remaining bytes
  // cannot hold is known to be damaged before anything large is set up.
  const qint64 possibleRows = bytesAfterHeader / kMinCellSize;
  const qint32 shownRows = BoundedRows(rows, bytesAfterHeader, true);
  table.setRowCount(shownRows);
  if (columns > 0 && rows > 0) {
    // Room for the rows a whole file of this size could hold, C cells each.
    // Only a saving of reallocations: a damaged header can ask for more
    // memory than there is, and the reading then goes on without it.
    const qint64 wholeRows = possibleRows / std::max<qint64>(columns, 1);
    try {
      table.reserve(qint32(std::min<qint64>(shownRows, wholeRows)));
    } catch (const std::bad_alloc &) {
    }
  }

  if (shownRows < rows) whole = false;
  if (columns == 0 || rows == 0) return whole ? LoadStatus::Complete : LoadStatus::Damaged;
  CellCache cache;
  bool cellsWhole = true;
  // Memory that runs out (a far row, a huge text) ends the reading like any
  // other failure: the cells read so far stay.
  try {
    for (qint32 c = 0; c < columns && cellsWhole; ++c) {
      for (qint32 r = 0; r < rows; ++r) {
        qint32 length = 0;
        if (!in.readInt32(length) || length < 0) {
          cellsWhole = false;  // the cell reads as empty
          break;
        }
        qint64 got = 0;
        const char *bytes = in.take(length, got);
        if (got < length) cellsWhole = false;  // keeps the bytes that are there
        if (c < LedgerTable::kColumns) {
          const void *zero = std::memchr(bytes, 0, size_t(got));
          const qsizetype textSize =
              zero ? qsizetype(static_cast<const char *>(zero) - bytes) : qsizetype(got);
          table.setCell(c, r, cache.decode(bytes, textSize));
        }
        if (!cellsWhole) break;
      }
    }
  } catch (const std::bad_alloc &) {
    cellsWhole = false;
  }
  return whole && cellsWhole ? LoadStatus::Complete : LoadStatus::Damaged;
}

// The canonical form of an amount is GroupThousands of its text without ",":
// checked in place, so that a book already tidy costs no allocation.
bool IsTidyAmount(const QString &text) {
  const qsizetype length = text.size();
  const qsizetype n = length - text.count(QLatin1Char(','));
  if (n < 4) return n == length;
  if (length != n + (n - 1) / 3) return false;
  for (qsizetype k = 0; k < length; ++k) {
    const bool comma = text.at(length - 1 - k) == QLatin1Char(',');
    if (comma != ((k + 1) % 4 == 0)) return false;
  }
  return true;
}

void TidyAmounts(LedgerTable &table) {
  // Raises ConversionError before anything is changed.
  const int last = table.rowCount() - 1;
  if (table.rowCount() > 1 && ParseAmount(table.cell(LedgerTable::Amount, last)) == 0)
    table.setRowCount(table.rowCount() - 1);
  for (int r = 1; r < table.rowCount(); ++r) {
    const QString &amount = table.cell(LedgerTable::Amount, r);
    if (IsTidyAmount(amount)) continue;
    QString bare = amount;
    bare.remove(QLatin1Char(','));
    table.setCell(LedgerTable::Amount, r, GroupThousands(bare));
  }
}

}  // namespace

QString LedgerFileIn(const QString &folder) {
  return QDir(folder).filePath(QStringLiteral("doraradi.zrv"));
}

QString DailyBackupPath(const QString &folder, int dateKey) {
  return QDir(folder).filePath(QStringLiteral("m_%1.zrv").arg(dateKey));
}

QString SafetyCopyPath(const QString &folder, int dateKey) {
  return QDir(QDir(folder).filePath(QStringLiteral("back")))
      .filePath(QStringLiteral("m_%1.zrv").arg(dateKey));
}

QString UnreadableLedgerMessage() {
  return QStringLiteral("فایل اطلاعات قابل خواندن  نیست");
}

LoadStatus LoadLedgerFromBytes(const char *data, qint64 size, LedgerTable &table,
                               qint32 &storedPassword, LedgerFileInfo *info) {
  LedgerTable::BulkUpdate bulk(table);
  EmptyTable(table);
  return Parse(data, size, table, storedPassword, info);
}

LoadStatus LoadLedger(const QString &path, LedgerTable &table, qint32 &storedPassword,
                      LedgerFileInfo *info) {
  if (!QFileInfo::exists(path)) return LoadStatus::Missing;
  QFile file(path);
  // One read of the whole file; the parse works on the buffer. (A mapping
  // would save the copy but fault if another program shortened the file.)
  QByteArray bytes;
  bool readable = file.open(QIODevice::ReadOnly) && !QFileInfo(path).isDir();
  if (readable) {
    try {
      bytes = file.readAll();
    } catch (const std::bad_alloc &) {  // larger than the memory there is
      readable = false;
    }
  }
  if (!readable) {
    // Present but unreadable: nothing of the header was read.
    LedgerTable::BulkUpdate bulk(table);
    EmptyTable(table);
    Parse(nullptr, 0, table, storedPassword, info);
    return LoadStatus::Damaged;
  }
  const bool readFailed = file.error() != QFileDevice::NoError;
  const LoadStatus status =
      LoadLedgerFromBytes(bytes.constData(), bytes.size(), table, storedPassword, info);
  return readFailed ? LoadStatus::Damaged : status;
}

QByteArray LedgerFileBytes(const LedgerTable &table, qint32 storedPassword) {
  const int rows = table.rowCount();
  qint64 total = kHeaderSize;
  for (int c = 0; c < kWrittenColumns; ++c)
    for (int r = 0; r < rows; ++r) total += kMinCellSize + table.cell(c, r).size();
  QByteArray bytes(qsizetype(total), Qt::Uninitialized);
  char *out = bytes.data();
  auto put = [&out](qint32 v) {
    qToLittleEndian<qint32>(v, out);
    out += 4;
  };
  put(kWrittenColumns);
  put(rows);
  put(storedPassword);
  for (int c = 0; c < kWrittenColumns; ++c) {
    for (int r = 0; r < rows; ++r) {
      // One byte per UTF-16 code unit, so L bytes are always exactly the text.
      const QString &text = table.cell(c, r);
      put(qint32(text.size()));
      EncodeAnsiInto(text, out);
      out += text.size();
    }
  }
  return bytes;
}

SaveResult SaveLedger(const QString &path, LedgerTable &table, qint32 storedPassword,
                      const BackupPlan &backup) {
  TidyAmounts(table);
  SaveResult result;
  const QByteArray bytes = LedgerFileBytes(table, storedPassword);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    file.cancelWriting();
    result.error = QStringLiteral("فایل «%1» نوشته نشد").arg(QDir::toNativeSeparators(path));
    return result;
  }
  result.ok = true;
  if (!backup.ledgerPath.isEmpty() && path == backup.ledgerPath) {
    const QString target = DailyBackupPath(backup.dataFolder, backup.dateKey);
    if (!QFileInfo::exists(target)) result.backupMade = QFile::copy(path, target);
  }
  return result;
}
