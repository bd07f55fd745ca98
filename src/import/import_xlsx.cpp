// The first sheet of an Excel workbook: the archive through minizip, its
// XML parts through QXmlStreamReader.
#include "import/import_sheet.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <unzip.h>

// A build links either this definition or the one that returns false, as both define the same
// functions.
bool XlsxImportAvailable() {
  return true;
}

namespace {

QString DamagedWorkbookMessage() {
  return QStringLiteral("این فایل Excel آسیب دیده است یا خوانده نمی شود");
}

// The archive's bytes, read once into memory (the file's size is bounded
// before): minizip reads them through these functions, so a path with
// letters the system's code page lacks (a Persian user name on Windows)
// opens like any other.
struct MemoryFile {
  // Borrowed, not owned: the array must outlive the archive that reads it. The position stays
  // between 0 and its size, which MemoryRead relies on when it works out what is left.
  const QByteArray *bytes = nullptr;
  qint64 pos = 0;
};

// The opaque pointer is the MemoryFile itself and doubles as the stream handle, so nothing is
// allocated. The name is ignored, and a mode other than plain reading is refused.
voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void *, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  auto *file = static_cast<MemoryFile *>(opaque);
  file->pos = 0;
  return file;
}
uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void *buf, uLong size) {
  auto *file = static_cast<MemoryFile *>(stream);
  const qint64 left = file->bytes->size() - file->pos;
  // Near the end fewer bytes are copied than were asked for, and at the end none. The count
  // returned is how minizip notices.
  const qint64 n = std::max<qint64>(0, std::min<qint64>(left, qint64(size)));
  std::memcpy(buf, file->bytes->constData() + file->pos, size_t(n));
  file->pos += n;
  return uLong(n);
}
// Reports zero bytes written. MemoryOpen refuses write modes, so this just fills the slot in the
// function table.
uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void *, uLong) {
  return 0;
}
ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) {
  return ZPOS64_T(static_cast<MemoryFile *>(stream)->pos);
}
// An origin that is neither the current position nor the end counts from the start. The position
// moves after the target has been compared with 0 and the size, and on refusal it stays where it
// was.
long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto *file = static_cast<MemoryFile *>(stream);
  qint64 base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = file->pos;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = file->bytes->size();
  const qint64 to = base + qint64(offset);
  if (offset > ZPOS64_T(std::numeric_limits<qint64>::max()) || to < 0 || to > file->bytes->size())
    return -1;
  file->pos = to;
  return 0;
}
// There is nothing to free, since the stream is a member of Archive.
int ZCALLBACK MemoryClose(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK MemoryError(voidpf, voidpf) {
  return 0;
}

// Holds an open minizip handle over bytes that belong to the caller. The handle has one current
// entry, which part() moves, so parts are read one after another. Check isOpen() before using the
// other methods.
class Archive {
 public:
  explicit Archive(const QByteArray &bytes) {
    memory_.bytes = &bytes;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = MemoryOpen;
    functions.zread_file = MemoryRead;
    functions.zwrite_file = MemoryWrite;
    functions.ztell64_file = MemoryTell;
    functions.zseek64_file = MemorySeek;
    functions.zclose_file = MemoryClose;
    functions.zerror_file = MemoryError;
    functions.opaque = &memory_;
    // The name is a mere label, as MemoryOpen does not look at it. On failure the handle is null
    // and the destructor skips it.
    zip_ = unzOpen2_64("workbook", &functions);
  }
  ~Archive() {
    if (zip_) unzClose(zip_);
  }
  // A copy would close the same handle twice, and its functions would still point at the first
  // object's memory_.
  Archive(const Archive &) = delete;
  Archive &operator=(const Archive &) = delete;
  bool isOpen() const { return zip_ != nullptr; }

  // Returns -1 when the directory cannot be read, which the caller treats as damage.
  qint64 entries() const {
    unz_global_info64 info{};
    return unzGetGlobalInfo64(zip_, &info) == UNZ_OK ? qint64(info.number_entry) : -1;
  }

  enum class Read { Ok, Missing, TooLarge, Damaged };
  // The part's bytes, never more than the limits allow: its declared size is
  // checked before anything is unpacked, and what is unpacked is counted.
  Read part(const QString &name, const ImportLimits &limits, QByteArray &out) {
    out.clear();
    // The 2 asks minizip to ignore case in the part's name.
    if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) return Read::Missing;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return Read::Damaged;
    const qint64 declared = qint64(info.uncompressed_size);
    const qint64 packed = qint64(info.compressed_size);
    // A size beyond the qint64 range turns negative in the cast and is refused here as well.
    if (declared < 0 || declared > limits.maxPartBytes) return Read::TooLarge;
    // The ratio matters above 1 MB, so small repetitive parts pass. A 2 MB part packed into 1 KB
    // has a ratio of 2048. Taking at least 1 for the packed size avoids a division by zero.
    if (declared > 1024 * 1024 && declared / std::max<qint64>(packed, 1) > limits.maxArchiveRatio)
      return Read::TooLarge;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Read::Damaged;
    // The size has passed the limit by now, so this allocation is bounded.
    out.resize(declared);
    qint64 got = 0;
    char extra[4096];
    Read result = Read::Ok;
    // Reads up to 1 MB at a time until the declared size is reached, then once more into the spare
    // buffer. That last read should return 0; a single byte there proves the declared size wrong.
    for (;;) {
      const qint64 room = declared - got;
      int n;
      if (room > 0) {
        n = unzReadCurrentFile(zip_, out.data() + got, unsigned(std::min<qint64>(room, 1 << 20)));
      } else {
        // A part longer than it says is damaged, and is not read on.
        n = unzReadCurrentFile(zip_, extra, sizeof extra);
        if (n > 0) result = Read::TooLarge;
      }
      if (n < 0) result = Read::Damaged;
      if (n <= 0 || result != Read::Ok) break;
      got += n;
    }
    // Closing is where minizip reports a checksum mismatch for a part read in full. An earlier
    // failure keeps its own reason.
    if (unzCloseCurrentFile(zip_) != UNZ_OK && result == Read::Ok) result = Read::Damaged;
    // Catches the opposite case, a part that ends before its declared size.
    if (got != declared && result == Read::Ok) result = Read::Damaged;
    return result;
  }

 private:
  MemoryFile memory_;
  unzFile zip_ = nullptr;
};

// "BC12" → column 54 (from 0) and row 12; -1 when the reference is none.
int ColumnOf(QStringView ref) {
  int column = 0;
  qsizetype i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    const char16_t u = ref[i].toUpper().unicode();
    if (u < 'A' || u > 'Z') return -1;
    column = column * 26 + (u - 'A' + 1);
    // Stops a long run of letters before the int could overflow.
    if (column > 20000) return -1;
  }
  return i == 0 ? -1 : column - 1;
}

// The text of a shared string or an inline string: all its runs, without
// the phonetic guides.
QString RichText(QXmlStreamReader &xml, const QString &end) {
  QString text;
  int phonetic = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("rPh"))
        ++phonetic;
      else if (xml.name() == QLatin1String("t") && phonetic == 0)
        text += xml.readElementText();
    } else if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("rPh"))
        --phonetic;
      else if (xml.name() == end)
        break;
    }
  }
  return text;
}

bool ReadSharedStrings(const QByteArray &bytes, const ImportLimits &limits, QStringList &out) {
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
      QString s = RichText(xml, QStringLiteral("si"));
      // One character more than allowed is kept on purpose: a cell that uses this string still
      // fails the length check in ReadXlsxBytes, while a long string that no cell uses does no
      // harm.
      if (s.size() > limits.maxCellChars) s.truncate(limits.maxCellChars + 1);
      // Empty strings are added too, because cells refer to this list by position.
      out.append(s);
    }
  }
  return !xml.hasError();
}

// The styles whose number format shows a date: built-in formats 14 to 22 and
// 45 to 47, and own formats that hold a day, month or year letter outside
// quotes and brackets.
std::set<int> DateStyles(const QByteArray &bytes) {
  std::set<int> dateFormats;
  for (int id = 14; id <= 22; ++id) dateFormats.insert(id);
  for (int id = 45; id <= 47; ++id) dateFormats.insert(id);
  std::set<int> styles;
  QXmlStreamReader xml(bytes);
  bool inCellXfs = false;
  int index = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == QLatin1String("numFmt")) {
        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
        const QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
        bool quoted = false, bracket = false, date = false;
        for (QChar c : code) {
          if (c == QLatin1Char('"'))
            quoted = !quoted;
          else if (c == QLatin1Char('['))
            bracket = true;
          else if (c == QLatin1Char(']'))
            bracket = false;
          else if (!quoted && !bracket && QStringLiteral("dDyY").contains(c))
            date = true;
        }
        if (date) dateFormats.insert(id);
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        if (dateFormats.count(xml.attributes().value(QLatin1String("numFmtId")).toInt()))
          styles.insert(index);
        // Counts styles without a date too, so that the index keeps matching the cells.
        ++index;
      }
    } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  return styles;
}

// A number as a spreadsheet shows it: whole values without a point.
QString NumberText(const QString &v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) return v;
  // Below this bound a whole double is exact and the cast to qint64 is well defined.
  if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15)
    return QString::number(qint64(d));
  return QString::number(d, 'g', 15);
}

// Where the first sheet of the workbook lies in the archive.
QString FirstSheetPath(Archive &archive, const ImportLimits &limits) {
  const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
  QByteArray workbook, rels;
  if (archive.part(QStringLiteral("xl/workbook.xml"), limits, workbook) != Archive::Read::Ok ||
      archive.part(QStringLiteral("xl/_rels/workbook.xml.rels"), limits, rels) != Archive::Read::Ok)
    return fallback;
  QString id;
  QXmlStreamReader xml(workbook);
  // Stops at the first sheet that has an id. Attribute names are compared without their prefix, so
  // "r:id" matches and "sheetId" does not.
  while (!xml.atEnd() && id.isEmpty())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
      for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == QLatin1String("id")) id = a.value().toString();
  if (id.isEmpty()) return fallback;
  QXmlStreamReader r(rels);
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::StartElement &&
        r.name() == QLatin1String("Relationship") &&
        r.attributes().value(QLatin1String("Id")) == id) {
      QString target = r.attributes().value(QLatin1String("Target")).toString();
      // A leading slash counts from the archive's root, other targets from the xl folder:
      // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml".
      if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
      return QStringLiteral("xl/") + target;
    }
  }
  return fallback;
}

}  // namespace

ImportSheet ReadXlsxFile(const QString &path, const ImportLimits &limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ImportSheet sheet;
    sheet.format = ImportFormat::Xlsx;
    sheet.error = QStringLiteral("فایل «%1» باز نشد").arg(QFileInfo(path).fileName());
    return sheet;
  }
  if (file.size() > limits.maxFileBytes) {
    ImportSheet sheet;
    sheet.format = ImportFormat::Xlsx;
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  // Asks for one byte more than the limit, so a file that grew after the size check is still
  // refused by ReadXlsxBytes.
  return ReadXlsxBytes(file.read(limits.maxFileBytes + 1), limits);
}

// Shared strings and styles are read before the sheet, because its cells point into both by
// number. Each refusal leaves the rows empty, so a caller never gets half a sheet along with an
// error.
ImportSheet ReadXlsxBytes(const QByteArray &packed, const ImportLimits &limits) {
  ImportSheet sheet;
  sheet.format = ImportFormat::Xlsx;
  if (packed.size() > limits.maxFileBytes) {
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  Archive archive(packed);
  if (!archive.isOpen() || archive.entries() < 0 || archive.entries() > 10000) {
    sheet.error = DamagedWorkbookMessage();
    return sheet;
  }
  // Turns a reading result into the user's message, where size has its own text and everything
  // else counts as damage.
  auto refuse = [&](Archive::Read why) {
    sheet.error =
        why == Archive::Read::TooLarge ? ImportTooLargeMessage() : DamagedWorkbookMessage();
    sheet.rows.clear();
    return sheet;
  };

  QStringList shared;
  QByteArray bytes;
  Archive::Read got = archive.part(QStringLiteral("xl/sharedStrings.xml"), limits, bytes);
  if (got == Archive::Read::TooLarge || got == Archive::Read::Damaged) return refuse(got);
  // The part may be missing, as a workbook without shared text has none. A cell that still refers
  // to a string then fails the index check below.
  if (got == Archive::Read::Ok && !ReadSharedStrings(bytes, limits, shared))
    return refuse(Archive::Read::Damaged);
  std::set<int> dateStyles;
  got = archive.part(QStringLiteral("xl/styles.xml"), limits, bytes);
  if (got == Archive::Read::TooLarge || got == Archive::Read::Damaged) return refuse(got);
  if (got == Archive::Read::Ok) dateStyles = DateStyles(bytes);

  got = archive.part(FirstSheetPath(archive, limits), limits, bytes);
  // Unlike the two parts before it, the sheet itself must exist, so a missing one counts as
  // damage.
  if (got != Archive::Read::Ok)
    return refuse(got == Archive::Read::Missing ? Archive::Read::Damaged : got);

  QXmlStreamReader xml(bytes);
  ImportRow row;
  bool inRow = false;
  int nextRow = 1, nextColumn = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row")) {
      const int r = xml.attributes().value(QLatin1String("r")).toInt();
      // The row number is optional in the file: a row without one after row 7 becomes row 8.
      row = ImportRow{r > 0 ? r : nextRow, {}};
      nextRow = row.line + 1;
      nextColumn = 0;
      inRow = true;
    } else if (token == QXmlStreamReader::StartElement && inRow &&
               xml.name() == QLatin1String("c")) {
      const QXmlStreamAttributes attrs = xml.attributes();
      const QStringView ref = attrs.value(QLatin1String("r"));
      // A cell without a reference follows the one before it in the row.
      int column = ref.isEmpty() ? nextColumn : ColumnOf(ref);
      if (column < 0) return refuse(Archive::Read::Damaged);
      // Checked before the row is padded, so a far-off reference cannot make the list grow without
      // bound.
      if (column >= limits.maxColumns) {
        sheet.error = QStringLiteral("ردیف %1 این فایل بیش از %2 ستون دارد")
                          .arg(row.line)
                          .arg(limits.maxColumns);
        sheet.rows.clear();
        return sheet;
      }
      nextColumn = column + 1;
      const QString type = attrs.value(QLatin1String("t")).toString();
      const int style = attrs.value(QLatin1String("s")).toInt();
      QString value;
      bool haveValue = false;
      // Reads to the closing tag of the cell. A formula's own text is passed over, and its stored
      // result in "v" is used.
      while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("v")) {
          value = xml.readElementText();
          haveValue = true;
        } else if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("is")) {
          value = RichText(xml, QStringLiteral("is"));
          haveValue = true;
        } else if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
          break;
        }
      }
      // A cell that carries a style but no value stays blank.
      if (!haveValue) continue;
      QString text;
      if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // The index comes from the file, so it is checked before the lookup.
        if (!ok || index < 0 || index >= shared.size()) return refuse(Archive::Read::Damaged);
        text = shared[index];
      } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") ||
                 type == QLatin1String("e")) {
        text = value;
      } else if (type == QLatin1String("b")) {
        text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else {
        bool ok = false;
        const double serial = value.toDouble(&ok);
        // A date is stored as a plain number, and the style alone tells it apart. Serial 45500.5
        // in a date style loses its half day and becomes "2024-07-27", a form ParseImportDate
        // reads.
        if (ok && dateStyles.count(style) && serial >= 1 && serial < 2958466) {
          // Day 0 of the serials is 30 December 1899 (the 1900 leap year
          // that never was is before any date a family imports).
          text = QDate(1899, 12, 30).addDays(qint64(std::floor(serial))).toString(Qt::ISODate);
        } else {
          text = NumberText(value);
        }
      }
      if (text.size() > limits.maxCellChars) {
        sheet.error = QStringLiteral("خانه ای در ردیف %1 بیش از %2 نویسه دارد")
                          .arg(row.line)
                          .arg(limits.maxCellChars);
        sheet.rows.clear();
        return sheet;
      }
      while (row.cells.size() <= column) row.cells.append(QString());
      // Columns the file leaves out were filled with empty strings just above, so a position in
      // the list is the sheet's column.
      row.cells[column] = text;
    } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row")) {
      inRow = false;
      bool empty = true;
      for (const QString &c : row.cells) empty = empty && c.trimmed().isEmpty();
      // Blank rows are dropped and do not count toward the row limit. The rows after them keep
      // their own line numbers.
      if (empty) continue;
      if (sheet.rows.size() >= limits.maxRows) {
        sheet.error = QStringLiteral("این فایل بیش از %1 ردیف دارد").arg(limits.maxRows);
        sheet.rows.clear();
        return sheet;
      }
      sheet.rows.append(row);
    }
  }
  // Broken XML ends the loop like a normal end of file, so the rows read so far are thrown away
  // here.
  if (xml.hasError()) return refuse(Archive::Read::Damaged);
  return sheet;
}
