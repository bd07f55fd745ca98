#include "ledger/ledger_file.h"

#include "calendar/solar_calendar.h"
#include "ledger/safe_file.h"
#include "text/amount_text.h"
#include "text/ansi_codec.h"
#include "text/bidi_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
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
  // Small files get a small cache: setting one up is not free.
  explicit CellCache(qint64 fileSize)
      : slotCount_(size_t(std::clamp<qint64>(fileSize / 512, 61, 4093))),
        slots_(slotCount_),
        keys_(slotCount_, 0),
        seen_(slotCount_, 0) {}

  QString decode(const char *bytes, qsizetype size) {
    if (size == 0) return QString();
    if (size > kMaxCached) return DecodeAnsi(bytes, size);
    // Eight bytes at a time: the texts are short and many.
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(size);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) h = Mix(h ^ Load8(bytes + i));
    if (i < size) {
      quint64 tail = 0;
      if (size >= 8) {
        tail = Load8(bytes + size - 8);  // overlaps bytes already mixed
      } else {
        for (; i < size; ++i) tail = (tail << 8) | quint8(bytes[i]);
      }
      h = Mix(h ^ tail);
    }
    const quint64 key = h | 1;  // 0 marks a slot never filled
    const size_t index = size_t(h % slotCount_);
    // The keys apart from the texts: a miss looks at eight bytes only.
    if (keys_[index] == key) {
      const Slot &slot = slots_[index];
      if (slot.size == size && std::memcmp(slot.bytes, bytes, size_t(size)) == 0) return slot.text;
    }
    // A text is kept only once it has come twice: replacing a kept text
    // touches that text's memory, long gone from the processor's cache, and
    // most texts that come once never come again.
    if (seen_[index] != key) {
      seen_[index] = key;
      return DecodeAnsi(bytes, size);
    }
    keys_[index] = key;
    Slot &slot = slots_[index];
    slot.size = size;
    std::memcpy(slot.bytes, bytes, size_t(size));
    slot.text = DecodeAnsi(bytes, size);
    return slot.text;
  }

 private:
  static quint64 Load8(const char *p) {
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static quint64 Mix(quint64 h) {
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  }
  static constexpr qsizetype kMaxCached = 48;
  struct Slot {
    qsizetype size = -1;
    char bytes[kMaxCached];
    QString text;
  };
  size_t slotCount_;
  std::vector<Slot> slots_;
  std::vector<quint64> keys_;
  std::vector<quint64> seen_;  // the last text that came once, by slot
};

// The bytes of a file, from memory (nothing copied) or from a device read a
// piece at a time, so that a large file is never all in memory at once.
class ByteSource {
 public:
  ByteSource(const char *data, qint64 size)
      : data_(data), end_(std::max<qint64>(size, 0)), size_(end_) {}
  ByteSource(QIODevice *device, qint64 chunk)
      : device_(device), chunk_(std::max<qint64>(chunk, 1)), size_(device->size()) {}

  qint64 size() const { return size_; }
  qint64 position() const { return base_ + begin_; }
  bool failed() const { return failed_; }

  // Back to the first byte.
  bool rewind() {
    begin_ = 0;
    hash_.reset();
    hashed_ = 0;
    if (!device_) return true;
    end_ = 0;
    base_ = 0;
    eof_ = false;
    return device_->seek(0);
  }
  // False when fewer than 4 bytes remain; those are consumed.
  bool readInt32(qint32 &value) {
    if (ready(4) < 4) {
      begin_ = end_;
      return false;
    }
    value = qFromLittleEndian<qint32>(data() + begin_);
    begin_ += 4;
    return true;
  }
  // Up to n bytes in one piece; fewer when the data ends first.
  const char *take(qint64 n, qint64 &got) {
    got = std::min(n, ready(n));
    const char *p = data() + begin_;
    begin_ += got;
    return p;
  }
  // Passes over up to n bytes, a piece at a time; returns how many there were.
  qint64 skip(qint64 n) {
    qint64 skipped = 0;
    while (skipped < n) {
      const qint64 got =
          std::min(n - skipped, fill(std::min(n - skipped, std::max(chunk_, 4096ll))));
      if (got == 0) break;
      begin_ += got;
      skipped += got;
    }
    return skipped;
  }
  bool atEnd() { return ready(1) == 0; }

 private:
  const char *data() const { return device_ ? buffer_.constData() : data_; }
  qint64 ready(qint64 need) {
    const qint64 there = end_ - begin_;
    return there >= need ? there : fill(need);
  }

  // Makes at least need bytes ready when the source still has them; returns
  // how many are ready. The buffer grows only as far as bytes really arrive.
  qint64 fill(qint64 need) {
    qint64 ready = end_ - begin_;
    if (ready >= need || !device_ || eof_) return ready;
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.constData() + begin_, size_t(ready));
      base_ += begin_;
      begin_ = 0;
      end_ = ready;
    }
    while (end_ < need && !eof_) {
      const qint64 left = std::max<qint64>(device_->bytesAvailable(), 1);
      const qint64 target = std::min(std::max(need, chunk_), end_ + left);
      if (buffer_.size() < target) buffer_.resize(qsizetype(target));
      const qint64 n = device_->read(buffer_.data() + end_, target - end_);
      if (n <= 0) {
        failed_ = n < 0;
        eof_ = true;
        break;
      }
      // The book's fingerprint is taken on the way, not in a second reading.
      hash_.addData(QByteArrayView(buffer_.constData() + end_, qsizetype(n)));
      hashed_ += n;
      end_ += n;
    }
    return end_ - begin_;
  }

 public:
  // The MD5 of every byte of the device, when the reading went through all
  // of them in one pass; empty otherwise.
  QByteArray digestOfAll() const {
    if (!device_ || failed_ || hashed_ != size_) return {};
    return hash_.result();
  }

 private:
  const char *data_ = nullptr;
  QIODevice *device_ = nullptr;
  qint64 chunk_ = 0;
  QByteArray buffer_;
  qint64 begin_ = 0;  // next byte, in data() terms
  qint64 end_ = 0;    // end of the bytes ready
  qint64 base_ = 0;   // file offset of data()[0]
  qint64 size_ = 0;
  bool eof_ = false;
  QCryptographicHash hash_{QCryptographicHash::Md5};
  qint64 hashed_ = 0;
  bool failed_ = false;
};

void EmptyTable(LedgerTable &table) {
  for (int c = 0; c < LedgerTable::kColumns; ++c) table.resetColumn(c);
  table.setRowCount(2);
  table.setCurrentRow(1);
}

struct Header {
  qint32 columns = kPresetColumns, rows = kPresetRows, password = kPresetPassword;
  int fieldsRead = 0;
  bool whole() const { return fieldsRead == 3; }
};

Header ReadHeader(ByteSource &in) {
  Header h;
  if (in.readInt32(h.columns) && ++h.fieldsRead && in.readInt32(h.rows) && ++h.fieldsRead &&
      in.readInt32(h.password))
    ++h.fieldsRead;
  return h;
}

struct Walk {
  bool cellsWhole = true;  // every cell walked over was there whole
  qint64 column0Rows = 0;  // rows of column 0 whose cell was reached (its length read)
};

// Walks over the cells column by column, stopping at the first that is not
// whole and at row column0Limit of column 0 (past it nothing is shown).
// With a table, the cells of its columns in rows below storeRows are put in
// it; unless allColumns, the walk then ends after the last column the table
// has. Progress is kept in w also when memory runs out.
void WalkCells(ByteSource &in, const Header &h, qint64 column0Limit, LedgerTable *table,
               qint64 storeRows, bool allColumns, Walk &w) {
  CellCache cache(table ? in.size() : 0);
  const qint32 columns =
      table && !allColumns ? std::min<qint32>(h.columns, LedgerTable::kColumns) : h.columns;
  for (qint32 c = 0; c < columns && w.cellsWhole; ++c) {
    const bool store = table && c < LedgerTable::kColumns;
    for (qint32 r = 0; r < h.rows; ++r) {
      if (c == 0 && r >= column0Limit) {
        w.cellsWhole = false;
        break;
      }
      qint32 length = 0;
      if (!in.readInt32(length) || length < 0) {
        w.cellsWhole = false;  // the cell reads as empty
        break;
      }
      if (c == 0) ++w.column0Rows;
      qint64 got = 0;
      if (store && r < storeRows) {
        const char *bytes = in.take(length, got);  // keeps the bytes that are there
        const void *zero = std::memchr(bytes, 0, size_t(got));
        const qsizetype textSize =
            zero ? qsizetype(static_cast<const char *>(zero) - bytes) : qsizetype(got);
        table->setCell(c, r, cache.decode(bytes, textSize));
      } else {
        got = in.skip(length);
      }
      if (got < length) {
        w.cellsWhole = false;
        break;
      }
    }
  }
}

// A damaged file shows no more rows than this, whatever it reached: each
// stored row costs about a hundred bytes of memory, so one per 36 bytes of
// file keeps the table under three times the file's size. Real rows take
// more than that (a heading and a date alone do).
qint64 DamagedRowCap(qint64 bytesAfterHeader) {
  return std::max<qint64>(bytesAfterHeader / 36, 64);
}

bool RowIsEmpty(const LedgerTable &table, int row) {
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    if (!table.cell(c, row).isEmpty()) return false;
  return true;
}

// What the header alone says about the cells.
struct Bounds {
  bool fits = false;  // the bytes after the header could hold C x R cells
  qint64 cap = 0;     // rows a damaged file may show
};

Bounds BoundsOf(const Header &h, qint64 size) {
  const qint64 bytesAfterHeader = std::max<qint64>(size - kHeaderSize, 0);
  // Every cell takes at least its length field: a count the bytes cannot hold
  // is damage known before any cell is read.
  const qint64 holdable =
      h.columns > 0 ? bytesAfterHeader / (kMinCellSize * h.columns) : (bytesAfterHeader ? 0 : 1);
  return {h.rows <= std::max<qint64>(holdable, 1), DamagedRowCap(bytesAfterHeader)};
}

void Reserve(LedgerTable &table, qint64 rows) {
  // Room for every row that can be shown: besides the time, a growing table
  // would for a moment hold its old and its new storage at once.
  try {
    table.reserve(int(rows));
  } catch (const std::bad_alloc &) {  // only a saving
  }
}

// The highest password the password window lets anyone type (eight digits).
constexpr qint32 kHighestPassword = 99999999;

// A password field no one could have typed is damage: the book would ask for
// it forever.
bool PasswordTypeable(const Header &h) {
  return h.fieldsRead < 3 || (h.password >= 0 && h.password <= kHighestPassword);
}

LoadStatus ParseCells(ByteSource &in, LedgerTable &table, qint32 &storedPassword,
                      LedgerFileInfo *info, Header h) {
  storedPassword = h.password;
  if (info) {
    info->columns = h.columns;
    info->rows = h.rows;
    info->headerFieldsRead = h.fieldsRead;
    info->password = h.password;
    info->fileSize = in.size();
  }
  auto finish = [&](LoadStatus status, qint64 rows) {
    if (info) info->cellsEnd = in.position();
    table.setRowCount(int(std::max<qint64>(rows, 1)));
    return status;
  };
  if (h.fieldsRead < 2) return finish(LoadStatus::Damaged, h.rows);  // the preset count
  if (!h.whole() || h.columns < 0 || h.rows < 0) return finish(LoadStatus::Damaged, 1);
  const Bounds b = BoundsOf(h, in.size());
  if (h.columns == 0 || h.rows == 0) {
    const bool whole = b.fits && in.atEnd();
    return finish(whole ? LoadStatus::Complete : LoadStatus::Damaged, whole ? h.rows : 1);
  }

  bool whole = false;
  qint64 shown = 0, cellsEnd = 0;
  // Memory that runs out (a huge text) ends the reading like any other
  // failure: the cells read so far stay.
  try {
    if (b.fits && h.rows > b.cap) {
      // Whole, this file has more rows than a damaged one may show: find out
      // which it is before anything is stored, then read it again.
      Walk scan;
      WalkCells(in, h, h.rows, nullptr, 0, true, scan);
      whole = scan.cellsWhole && !in.failed() && in.atEnd();
      cellsEnd = in.position();
      shown = whole ? qint64(h.rows) : std::min(scan.column0Rows, b.cap);
      Reserve(table, shown);
      Walk fill;
      if (!in.rewind() || !ReadHeader(in).whole()) {
        whole = false;
      } else {
        // A damaged column 0 has no columns after it worth reading.
        WalkCells(in, h, scan.column0Rows < h.rows ? shown : qint64(h.rows), &table, shown, false,
                  fill);
        if (!fill.cellsWhole) whole = false;  // changed between the two readings
      }
    } else {
      // Whole or not, every row this file reaches may be shown: one reading.
      const qint64 limit = b.fits ? qint64(h.rows) : b.cap;
      Reserve(table, limit);
      Walk walk;
      try {
        WalkCells(in, h, limit, &table, limit, true, walk);
      } catch (const std::bad_alloc &) {
        walk.cellsWhole = false;
      }
      whole = b.fits && walk.cellsWhole && !in.failed() && in.atEnd();
      cellsEnd = in.position();
      shown = whole ? qint64(h.rows) : std::min(walk.column0Rows, b.cap);
    }
  } catch (const std::bad_alloc &) {
    whole = false;
    cellsEnd = in.position();
    if (shown == 0) shown = std::min<qint64>(h.rows, b.cap);
  }
  qint64 rows = std::max<qint64>(shown, 1);
  if (!whole)
    while (rows > 1 && RowIsEmpty(table, int(rows - 1))) --rows;
  table.setRowCount(int(rows));
  if (info) info->cellsEnd = cellsEnd;
  return whole ? LoadStatus::Complete : LoadStatus::Damaged;
}

LoadStatus Parse(ByteSource &in, LedgerTable &table, qint32 &storedPassword, LedgerFileInfo *info) {
  const Header h = ReadHeader(in);
  const LoadStatus status = ParseCells(in, table, storedPassword, info, h);
  if (PasswordTypeable(h)) return status;
  // Nothing can be asked for that no one can type: the cells are shown as
  // those of any damaged book, without a password.
  storedPassword = kPresetPassword;
  return LoadStatus::Damaged;
}

// Whether the bytes form a whole file, without a table.
bool ScansWhole(ByteSource &in) {
  const Header h = ReadHeader(in);
  if (!h.whole() || h.columns < 0 || h.rows < 0 || !PasswordTypeable(h)) return false;
  if (!BoundsOf(h, in.size()).fits) return false;
  Walk w;
  if (h.columns > 0 && h.rows > 0) WalkCells(in, h, h.rows, nullptr, 0, true, w);
  return w.cellsWhole && !in.failed() && in.atEnd();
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
  LedgerTable::TidyUp tidy(table);
  const int last = table.rowCount() - 1;
  // An unfinished last row goes, unless the user wrote a description in it:
  // that is an entry whose amount is still to come, not an empty row.
  if (table.rowCount() > 1 && ParseAmount(table.cell(LedgerTable::Amount, last)) == 0 &&
      table.cell(LedgerTable::Description, last).trimmed().isEmpty())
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

QString SafetyCopyFolder(const QString &folder) {
  return QDir(folder).filePath(QStringLiteral("back"));
}

QString SafetyCopyPath(const QString &folder, int dateKey, const QTime &time, int n) {
  QString name =
      QStringLiteral("m_%1-%2").arg(dateKey).arg(time.toString(QStringLiteral("HHmmss")));
  if (n > 1) name += QStringLiteral("-%1").arg(n);
  return QDir(SafetyCopyFolder(folder)).filePath(name + QStringLiteral(".zrv"));
}

QStringList SafetyCopiesOfDay(const QString &folder, int dateKey) {
  const QRegularExpression name(
      QStringLiteral("^m_%1-([0-9]{6})(?:-([0-9]+))?\\.zrv$").arg(dateKey));
  struct Copy {
    QString time;
    int n;
    QString path;
  };
  std::vector<Copy> copies;
  const QDir dir(SafetyCopyFolder(folder));
  for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
    const QRegularExpressionMatch m = name.match(entry.fileName());
    if (m.hasMatch() && IsRegularFileNoFollow(entry.filePath()))
      copies.push_back(
          {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), entry.filePath()});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
    return a.time != b.time ? a.time < b.time : a.n < b.n;
  });
  QStringList paths;
  for (const Copy &c : copies) paths << c.path;
  return paths;
}

QString NewestSafetyCopy(const QString &folder, int dateKey) {
  const QStringList copies = SafetyCopiesOfDay(folder, dateKey);
  return copies.isEmpty() ? QString() : copies.back();
}

QString UnreadableLedgerMessage() {
  return QStringLiteral("فایل اطلاعات قابل خواندن  نیست");
}

LoadStatus LoadLedgerFromBytes(const char *data, qint64 size, LedgerTable &table,
                               qint32 &storedPassword, LedgerFileInfo *info) {
  LedgerTable::BulkUpdate bulk(table);
  EmptyTable(table);
  ByteSource in(data, size);
  return Parse(in, table, storedPassword, info);
}

LoadStatus LoadLedgerFromDevice(QIODevice &device, LedgerTable &table, qint32 &storedPassword,
                                LedgerFileInfo *info, qint64 chunkBytes) {
  LedgerTable::BulkUpdate bulk(table);
  EmptyTable(table);
  ByteSource in(&device, chunkBytes);
  const LoadStatus status = Parse(in, table, storedPassword, info);
  if (info) info->md5 = in.digestOfAll();
  return in.failed() ? LoadStatus::Damaged : status;
}

LoadStatus LoadLedger(const QString &path, LedgerTable &table, qint32 &storedPassword,
                      LedgerFileInfo *info) {
  const QFileInfo about(path);
  if (!about.exists()) return LoadStatus::Missing;
  QFile file(path);
  // A named pipe or a device is not opened: opening one can wait for ever.
  if (!about.isFile() || !file.open(QIODevice::ReadOnly)) {
    // Present but unreadable: nothing of the header was read.
    return LoadLedgerFromBytes(nullptr, 0, table, storedPassword, info);
  }
  return LoadLedgerFromDevice(file, table, storedPassword, info);
}

bool LedgerFileFromBytesIsWhole(const QByteArray &bytes) {
  ByteSource in(bytes.constData(), bytes.size());
  return ScansWhole(in);
}

bool LedgerFileIsWhole(const QString &path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  ByteSource in(&file, 1 << 20);
  return ScansWhole(in);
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

namespace {

QString NativePath(const QString &path) {
  return LeftToRightIsolate(QDir::toNativeSeparators(path));
}

// The system's reason, after a colon, when there is one.
QString Because(const QString &reason) {
  return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

// Writes the bytes to path complete or not at all; the reason when not.
bool WriteWhole(const QString &path, const QByteArray &bytes, QString &reason,
                const WholeWriteOptions &options = {}) {
  FileFailure failure;
  if (WriteFileWhole(path, bytes, failure, options)) return true;
  reason = failure.text;
  return false;
}

bool IsBackupName(const QString &name, int *dateKey = nullptr) {
  static const QRegularExpression backup(QStringLiteral("^m_([0-9]{1,9})\\.zrv$"));
  const QRegularExpressionMatch m = backup.match(name);
  if (!m.hasMatch()) return false;
  if (dateKey) *dateKey = m.captured(1).toInt();
  return true;
}

SolarDate DateOfKey(int dateKey) {
  return {dateKey / 10000, dateKey / 100 % 100, dateKey % 100};
}

SolarDate DaysBefore(SolarDate date, int days) {
  for (; days > 0; --days) {
    if (--date.day >= 1) continue;
    if (--date.month < 1) {
      date.month = 12;
      --date.year;
    }
    date.day = SolarMonthLength(date.year, date.month);
  }
  return date;
}

void MakeDailyBackup(const QByteArray &bytes, const QString &bookPath, const BackupPlan &plan,
                     SaveResult &result) {
  const QString target = DailyBackupPath(plan.dataFolder, plan.dateKey);
  const QFileInfo existing(target);
  const bool link = IsSymbolicLink(target);
  if (existing.exists() || link) {
    // A link is never a backup, whatever it points at: the new backup takes
    // its name, and its target is not touched.
    if (!link && IsRegularFileNoFollow(target) && LedgerFileIsWhole(target))
      return;  // the day's backup is there
    if (!link) {
      // A backup that does not read whole protects nothing: keep it aside for
      // whoever wants to look at it, and write the day's backup afresh.
      const QString aside = SetAsideBackupPath(target, QDateTime::currentDateTime());
      FileFailure failure;
      if (!IsRegularFileNoFollow(target) || !RenameNoReplace(target, aside, failure)) {
        result.backupError =
            QStringLiteral("پشتیبان روزانه %1 خراب است و کنار گذاشته نشد%2")
                .arg(NativePath(target),
                     Because(IsRegularFileNoFollow(target) ? failure.text
                                                           : FileErrorText(EISDIR, QString())));
        return;
      }
      result.backupSetAside = aside;
    }
  }
  // The backup of the day holds the book as it stood before the day's first
  // save: a mistake made first thing in the day (a "delete all") is then not
  // in it, and what the day before saved last is. A book not there yet, or
  // not whole, has nothing better than what is being saved.
  QByteArray before;
  FileFailure unread;
  const bool keepBefore = ReadRegularFile(bookPath, before, unread) &&
                          LedgerFileFromBytesIsWhole(before) && before != bytes;
  const QByteArray &content = keepBefore ? before : bytes;
  WholeWriteOptions options;
  options.refuseLink = false;  // a link there is replaced, never followed
  // New backups are as private as the book: a book the user made 0600 by
  // hand does not leave copies that others can read.
  const int bookMode = FileModeNoFollow(bookPath);
  options.forcedMode = bookMode >= 0 ? bookMode : kPrivateFileMode;
  QString reason;
  if (!WriteWhole(target, content, reason, options)) {
    result.backupError =
        QStringLiteral("پشتیبان روزانه %1 نوشته نشد%2").arg(NativePath(target), Because(reason));
    return;
  }
  result.backupMade = true;
  result.backupHoldsEarlierBook = keepBefore;
  ThinBackups(plan.dataFolder, plan.dateKey);
}

}  // namespace

QString LinkedBookMessage(const QString &path) {
  return QStringLiteral(
             "فایل اطلاعات %1 پیوندی به فایلی در جای دیگر است. برای نگهداری از اطلاعات، برنامه "
             "از پیوند نمی‌خواند و روی آن نمی‌نویسد؛ فایل اصلی را به جای پیوند "
             "در "
             "این "
             "پوشه "
             "بگذارید.")
      .arg(NativePath(path));
}

SaveResult SaveLedger(const QString &path, LedgerTable &table, qint32 storedPassword,
                      const BackupPlan &backup) {
  TidyAmounts(table);
  SaveResult result;
  // A link in the book's place is not written through, nor replaced: either
  // would change a file that is not the book.
  if (IsSymbolicLink(path)) {
    result.linkRefused = true;
    result.error = LinkedBookMessage(path);
    return result;
  }
  const QByteArray bytes = LedgerFileBytes(table, storedPassword);
  const bool makesBackup = !backup.ledgerPath.isEmpty() && path == backup.ledgerPath;
  // The day's backup comes first: it keeps the book as it was before this save.
  if (makesBackup) MakeDailyBackup(bytes, path, backup, result);
  QString reason;
  if (!WriteWhole(path, bytes, reason)) {
    if (IsSymbolicLink(path)) {
      result.linkRefused = true;
      result.error = LinkedBookMessage(path);
    } else {
      result.error = QStringLiteral("فایل %1 نوشته نشد%2").arg(NativePath(path), Because(reason));
    }
    return result;
  }
  result.ok = true;
  result.path = path;
  return result;
}

SaveResult SaveSafetyCopy(const QString &dataFolder, int dateKey, const QTime &time,
                          LedgerTable &table, qint32 storedPassword) {
  TidyAmounts(table);
  SaveResult result;
  const QString folder = SafetyCopyFolder(dataFolder);
  FileFailure failure;
  // The program's own subfolder: a link in its place is not followed.
  if (!MakePrivateFolder(folder, failure, false)) {
    result.error =
        QStringLiteral("پوشه %1 ساخته نشد%2").arg(NativePath(folder), Because(failure.text));
    return result;
  }
  const QByteArray bytes = LedgerFileBytes(table, storedPassword);
  WholeWriteOptions options;
  options.mustBeNew = true;
  options.folderMayBeLink = false;
  for (int n = 1; n < 1000; ++n) {
    const QString path = SafetyCopyPath(dataFolder, dateKey, time, n);
    if (WriteFileWhole(path, bytes, failure, options)) {
      result.ok = true;
      result.path = path;
      return result;
    }
    // A name taken (a copy of this very second, or a link) is passed over.
    if (failure.code != EEXIST && failure.code != ELOOP) {
      result.error =
          QStringLiteral("فایل %1 نوشته نشد%2").arg(NativePath(path), Because(failure.text));
      return result;
    }
  }
  result.error =
      QStringLiteral("فایل %1 نوشته نشد%2")
          .arg(NativePath(SafetyCopyPath(dataFolder, dateKey, time)), Because(failure.text));
  return result;
}

std::vector<std::vector<int>> BackupThinningGroups(const std::vector<int> &dateKeys, int todayKey) {
  const SolarDate today = DateOfKey(todayKey);
  // Every day of the last 30 days (today and the 29 before it) stays.
  const int lastDays = DateKey(DaysBefore(today, 29));
  // Of the year before that, one a month; earlier still, one a year.
  const int yearAgo = DateKey({today.year - 1, today.month, today.day});
  std::vector<int> keys = dateKeys;
  std::sort(keys.begin(), keys.end(), std::greater<int>());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<std::vector<int>> groups;
  int groupOf = -1;
  for (int key : keys) {
    if (key >= lastDays) continue;
    const int group = key > yearAgo ? key / 100 : -(key / 10000);
    if (groups.empty() || group != groupOf) groups.emplace_back();
    groupOf = group;
    groups.back().push_back(key);
  }
  return groups;
}

int ThinBackups(const QString &dataFolder, int todayKey) {
  QDir dir(dataFolder);
  std::vector<int> keys;
  // Links are never counted nor removed; only the program's own names.
  for (const QFileInfo &entry :
       dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
    int key = 0;
    if (IsBackupName(entry.fileName(), &key) && IsRegularFileNoFollow(entry.filePath()))
      keys.push_back(key);
  }
  int removed = 0;
  for (const std::vector<int> &group : BackupThinningGroups(keys, todayKey)) {
    if (group.size() < 2) continue;
    // The newest copy of the group that reads whole stays, and every newer
    // one (none reads whole); only the older ones go.
    size_t keeper = 0;
    while (keeper < group.size() && !LedgerFileIsWhole(DailyBackupPath(dataFolder, group[keeper])))
      ++keeper;
    for (size_t i = keeper + 1; i < group.size(); ++i) {
      FileFailure failure;
      if (RemoveRegularFile(DailyBackupPath(dataFolder, group[i]), failure)) ++removed;
    }
  }
  return removed;
}

QString SetAsideBackupPath(const QString &backupPath, const QDateTime &now) {
  return FreeTimedNameBeside(backupPath, QStringLiteral("damaged"), now);
}

void RemoveLeftoverSaveFiles(const QString &folder) {
  // A save writes beside the target, under its name and a dot and six
  // random letters.
  static const QRegularExpression ours(
      QStringLiteral("^(doraradi\\.zrv|m_[0-9]+\\.zrv)\\.[A-Za-z]{6}$"));
  QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QFileInfo &entry : entries)
    if (ours.match(entry.fileName()).hasMatch()) {
      FileFailure failure;
      RemoveRegularFile(entry.filePath(), failure);
    }
}
