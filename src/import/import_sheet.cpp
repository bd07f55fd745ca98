#include "import/import_sheet.h"

#include "text/ansi_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <map>

int ImportSheet::columnCount() const {
  int n = 0;
  for (const ImportRow &r : rows) n = std::max(n, int(r.cells.size()));
  return n;
}

QString ImportTooLargeMessage() {
  return QStringLiteral("این فایل بزرگ تر از آن است که خوانده شود");
}

QString ImportNotTextMessage() {
  return QStringLiteral("این فایل، فایل متنی یا Excel قابل خواندن نیست");
}

namespace {

QString TooManyRowsMessage(int rows) {
  return QStringLiteral("این فایل بیش از %1 ردیف دارد").arg(rows);
}
QString TooManyColumnsMessage(int columns) {
  return QStringLiteral("ردیفی از این فایل بیش از %1 ستون دارد").arg(columns);
}
QString LongCellMessage(int line, int chars) {
  return QStringLiteral("خانه ای در سطر %1 بیش از %2 نویسه دارد").arg(line).arg(chars);
}
QString OpenQuoteMessage(int line) {
  return QStringLiteral("نقل قولی که در سطر %1 باز شده بسته نشده است").arg(line);
}

// Text files hold no NUL and few control characters besides tab and the
// line breaks; random bytes hold many.
bool LooksLikeText(QStringView text) {
  qsizetype control = 0;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == 0) return false;
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f') ++control;
    // U+FFFD: a byte the decoder could not place (or a file full of them).
    if (u == 0xFFFD) ++control;
  }
  return control * 100 <= text.size();
}

// Counts of the candidate delimiters in one record, outside quotes.
std::array<int, 3> CountDelimiters(QStringView text, qsizetype &pos) {
  std::array<int, 3> counts{0, 0, 0};
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const QChar c = text[pos];
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == QLatin1Char(','))
        ++counts[0];
      else if (c == QLatin1Char(';'))
        ++counts[1];
      else if (c == QLatin1Char('\t'))
        ++counts[2];
      else if (c == QLatin1Char('\n')) {
        ++pos;
        break;
      }
    }
  }
  return counts;
}

// The delimiter that splits the first records into the same number of
// fields most often: a grouped amount ("1,250,000") puts commas in a
// semicolon file, but never the same number on every line.
QChar DetectDelimiter(QStringView text) {
  static const QChar candidates[3] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
  std::vector<std::array<int, 3>> lines;
  qsizetype pos = 0;
  while (pos < text.size() && lines.size() < 50) {
    const std::array<int, 3> counts = CountDelimiters(text, pos);
    lines.push_back(counts);
  }
  int best = 0;
  long bestScore = -1;
  for (int k = 0; k < 3; ++k) {
    std::map<int, int> frequency;
    for (const auto &l : lines)
      if (l[size_t(k)] > 0) ++frequency[l[size_t(k)]];
    int modeLines = 0, mode = 0;
    for (const auto &[count, times] : frequency)
      if (times > modeLines || (times == modeLines && count > mode)) {
        modeLines = times;
        mode = count;
      }
    const long score = modeLines == 0 ? 0 : long(modeLines) * 1000 + mode;
    if (score > bestScore) {
      bestScore = score;
      best = k;
    }
  }
  return candidates[best];
}

// Splits text into records of fields, RFC 4180: fields in double quotes may
// hold the delimiter, line breaks and doubled quotes. A line break is LF or
// CRLF. Empty lines are no records.
void SplitCsv(QStringView text, QChar delimiter, const ImportLimits &limits, ImportSheet &sheet) {
  int line = 1;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const int startLine = line;
    QStringList cells;
    QString field;
    bool recordDone = false;
    while (!recordDone) {
      field.clear();
      if (i < n && text[i] == QLatin1Char('"')) {
        const int quoteLine = line;
        ++i;
        bool closed = false;
        while (i < n) {
          const QChar c = text[i];
          if (c == QLatin1Char('"')) {
            if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
              field += QLatin1Char('"');
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          if (c == QLatin1Char('\n')) ++line;
          if (c != QLatin1Char('\r') || i + 1 >= n || text[i + 1] != QLatin1Char('\n')) field += c;
          ++i;
          if (field.size() > limits.maxCellChars) {
            sheet.error = LongCellMessage(quoteLine, limits.maxCellChars);
            return;
          }
        }
        if (!closed) {
          sheet.error = OpenQuoteMessage(quoteLine);
          return;
        }
      }
      // Unquoted text, or what follows a closing quote up to the delimiter.
      while (i < n && text[i] != delimiter && text[i] != QLatin1Char('\n')) {
        if (text[i] != QLatin1Char('\r')) field += text[i];
        ++i;
        if (field.size() > limits.maxCellChars) {
          sheet.error = LongCellMessage(line, limits.maxCellChars);
          return;
        }
      }
      cells.append(field);
      if (cells.size() > limits.maxColumns) {
        sheet.error = TooManyColumnsMessage(limits.maxColumns);
        return;
      }
      if (i >= n) {
        recordDone = true;
      } else if (text[i] == delimiter) {
        ++i;
      } else {  // '\n'
        ++i;
        ++line;
        recordDone = true;
      }
    }
    if (cells.size() == 1 && cells.front().isEmpty()) continue;  // an empty line
    if (sheet.rows.size() >= limits.maxRows) {
      sheet.error = TooManyRowsMessage(limits.maxRows);
      return;
    }
    sheet.rows.append({startLine, cells});
  }
}

}  // namespace

QString DecodeImportText(const QByteArray &bytes, QString &encoding) {
  encoding.clear();
  QString text;
  QString name;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    name = QStringLiteral("UTF-8 (BOM)");
    text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    name = QStringLiteral("UTF-16");
    QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                  : QStringDecoder::Utf16BE);
    text = d(bytes.mid(2));
  } else if (QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 65536)).contains('\0')) {
    // Binary: no text file of ours or a bank's holds a NUL byte.
    return {};
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (!utf8.hasError()) {
      name = QStringLiteral("UTF-8");
    } else {
      // Not UTF-8: the code page Persian files from Windows programs use.
      name = QStringLiteral("Windows-1256");
      text = DecodeAnsi(bytes);
    }
  }
  if (!LooksLikeText(text)) return {};
  encoding = name;
  return text;
}

ImportSheet ReadCsvBytes(const QByteArray &bytes, const ImportLimits &limits) {
  ImportSheet sheet;
  sheet.format = ImportFormat::Csv;
  if (bytes.size() > limits.maxFileBytes) {
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  const QString text = DecodeImportText(bytes, sheet.encoding);
  if (sheet.encoding.isEmpty()) {
    sheet.error = ImportNotTextMessage();
    return sheet;
  }
  sheet.delimiter = DetectDelimiter(text);
  SplitCsv(text, sheet.delimiter, limits, sheet);
  if (!sheet.ok()) sheet.rows.clear();
  return sheet;
}

// QIF: one field per line, its kind in the first letter (D date, T or U
// amount, P payee, M memo, L category), "^" closing each record. Lines
// starting "!" name the account type. The rows come out as
// date, amount, payee and memo, category, under a header row of those names.
ImportSheet ReadQifBytes(const QByteArray &bytes, const ImportLimits &limits) {
  ImportSheet sheet;
  sheet.format = ImportFormat::Qif;
  sheet.gregorianDates = true;
  if (bytes.size() > limits.maxFileBytes) {
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  const QString text = DecodeImportText(bytes, sheet.encoding);
  if (sheet.encoding.isEmpty()) {
    sheet.error = ImportNotTextMessage();
    return sheet;
  }
  sheet.rows.append({0,
                     {QStringLiteral("تاریخ"), QStringLiteral("مبلغ"), QStringLiteral("شرح"),
                      QStringLiteral("سرفصل")}});
  QString date, amount, payee, memo, category;
  int start = 0;
  bool any = false;
  auto flush = [&] {
    if (any) {
      QString description = payee;
      if (!memo.isEmpty())
        description += (description.isEmpty() ? QString() : QStringLiteral(" - ")) + memo;
      sheet.rows.append({start, {date, amount, description, category}});
    }
    date.clear(), amount.clear(), payee.clear(), memo.clear(), category.clear();
    any = false;
  };
  int line = 0;
  for (QStringView l : QStringView(text).split(QLatin1Char('\n'))) {
    ++line;
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (l.isEmpty() || l.startsWith(QLatin1Char('!'))) continue;
    if (l.size() > limits.maxCellChars) {
      sheet.error = LongCellMessage(line, limits.maxCellChars);
      sheet.rows.clear();
      return sheet;
    }
    const QChar kind = l.front();
    const QString value = l.mid(1).trimmed().toString();
    if (kind == QLatin1Char('^')) {
      flush();
      if (sheet.rows.size() > limits.maxRows) {
        sheet.error = TooManyRowsMessage(limits.maxRows);
        sheet.rows.clear();
        return sheet;
      }
      continue;
    }
    if (!any) start = line;
    any = true;
    switch (kind.unicode()) {
      case 'D':
        date = value;
        break;
      case 'T':
        amount = value;
        break;
      case 'U':
        if (amount.isEmpty()) amount = value;
        break;
      case 'P':
        payee = value;
        break;
      case 'M':
        memo = value;
        break;
      case 'L':
        category = value;
        break;
      default:
        break;  // check numbers, addresses, splits
    }
  }
  flush();
  if (sheet.rows.size() == 1) sheet.error = ImportNotTextMessage();
  if (!sheet.ok()) sheet.rows.clear();
  return sheet;
}

ImportSheet ReadImportFile(const QString &path, const ImportLimits &limits) {
  QFile file(path);
  ImportSheet sheet;
  if (!file.open(QIODevice::ReadOnly)) {
    sheet.error = QStringLiteral("فایل «%1» باز نشد").arg(QFileInfo(path).fileName());
    return sheet;
  }
  if (file.size() > limits.maxFileBytes) {
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  const QByteArray head = file.peek(64);
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (head.startsWith("PK\x03\x04") || suffix == QLatin1String("xlsx")) {
    file.close();
    return ReadXlsxFile(path, limits);
  }
  // Never more than the limit, also when the file grows while it is read.
  const QByteArray bytes = file.read(limits.maxFileBytes + 1);
  if (bytes.size() > limits.maxFileBytes) {
    sheet.error = ImportTooLargeMessage();
    return sheet;
  }
  QByteArray start = bytes.left(16);
  if (start.startsWith("\xEF\xBB\xBF")) start = start.mid(3);
  if (start.startsWith("!Type:") || start.startsWith("!Account") || suffix == QLatin1String("qif"))
    return ReadQifBytes(bytes, limits);
  return ReadCsvBytes(bytes, limits);
}
