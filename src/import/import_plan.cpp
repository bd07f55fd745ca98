/*
 * Turns the rows of a foreign sheet into entries for the book in separate steps, so that the user
 * can see the result before anything changes. GuessMapping proposes which column means what,
 * PlanImport reads the rows by that mapping into entries, problems and duplicates without touching
 * the book, and ApplyImport appends the planned entries. Mappings are kept in a JSON file under a
 * key made from the sheet's shape, and can also be written and read as one line of text.
 * Throughout, columns count from 0 and -1 means none; only the text form counts from 1.
 */
#include "import/import_plan.h"

#include "ledger/categories.h"
#include "ledger/ledger_history.h"
#include "ledger/safe_file.h"
#include "text/amount_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <unordered_set>

// A field left out here would let two different mappings pass as equal; a new one belongs in
// ToJson and FromJson as well.
bool ImportMapping::operator==(const ImportMapping &o) const {
  return headerRow == o.headerRow && dateColumn == o.dateColumn && amountColumn == o.amountColumn &&
         expenseColumn == o.expenseColumn && descriptionColumn == o.descriptionColumn &&
         categoryColumn == o.categoryColumn && dayFirst == o.dayFirst && fileUnit == o.fileUnit &&
         bookUnit == o.bookUnit && categories == o.categories;
}

namespace {

// Rows may be shorter than the sheet is wide, and a column may be -1; both read as an empty cell,
// so callers need no bounds checks.
QString CellOf(const ImportRow &row, int column) {
  return column >= 0 && column < row.cells.size() ? row.cells[column] : QString();
}

// A name counts anywhere in the cell and in any case, so "Transaction Date" matches "date".
bool HeaderSays(const QString &cell, std::initializer_list<const char16_t *> names) {
  const QString t = NormalizeImportText(cell);
  for (const char16_t *n : names)
    if (t.contains(QString::fromUtf16(n), Qt::CaseInsensitive)) return true;
  return false;
}

// A row whose cells read as no amount and no date names the columns.
bool LooksLikeHeader(const ImportRow &row) {
  for (const QString &c : row.cells) {
    // Blank cells decide nothing, so a row of blanks alone also counts as a header.
    if (c.trimmed().isEmpty()) continue;
    if (ParseImportDate(c).error.isEmpty()) return false;
    // The units do not matter here: only whether the cell reads as an amount is asked.
    if (ParseImportAmount(c, AmountUnit::Rial, AmountUnit::Rial).error.isEmpty()) return false;
  }
  return true;
}

// The book's entries as month, amount and description, for the duplicate rule.
struct EntryKey {
  PeriodKey period;
  qint64 amount;
  QString description;
  bool operator==(const EntryKey &o) const {
    return period == o.period && amount == o.amount && description == o.description;
  }
};
struct EntryKeyHash {
  // Must use the same three fields as operator==, since equal keys have to hash alike.
  size_t operator()(const EntryKey &k) const {
    // Books repeat descriptions and months: the three are mixed, not xor-ed.
    return qHashMulti(0, k.description, k.period, k.amount);
  }
};

// The book's dates repeat: each text is read once.
PeriodKey BookPeriodKey(const QString &date, QHash<QString, PeriodKey> &seen) {
  auto it = seen.constFind(date);
  if (it != seen.constEnd()) return *it;
  const PeriodKey key = ParseImportDate(date).key;
  seen.insert(date, key);
  return key;
}

// Both sides of the duplicate test go through here, so runs of spaces and line breaks cannot make
// the same description look different.
QString DescriptionKey(const QString &text) {
  return NormalizeImportText(text).simplified();
}

}  // namespace

// The header's words are trusted first, and the contents fill only the roles still open. Whatever
// neither settles stays -1, which PlanImport reports for the date and the amount.
ImportMapping GuessMapping(const ImportSheet &sheet) {
  ImportMapping m;
  if (sheet.rows.isEmpty()) return m;
  m.headerRow = sheet.format == ImportFormat::Qif || LooksLikeHeader(sheet.rows.front());
  const int columns = sheet.columnCount();
  if (m.headerRow) {
    const ImportRow &h = sheet.rows.front();
    // Found columns are held back here until all headings are seen, because the role of a deposit
    // column depends on whether there is also a plain amount or a withdrawal column. In the chain
    // below a heading takes one role at most, and the first column to match a role keeps it.
    int plain = -1, deposit = -1, withdrawal = -1;
    for (int c = 0; c < h.cells.size(); ++c) {
      const QString &cell = h.cells[c];
      if (m.dateColumn < 0 && HeaderSays(cell, {u"تاریخ", u"date", u"ماه"}))
        m.dateColumn = c;
      else if (plain < 0 && HeaderSays(cell, {u"مبلغ", u"amount", u"مقدار"}))
        plain = c;
      else if (deposit < 0 && HeaderSays(cell, {u"واریز", u"بستانکار", u"credit", u"deposit"}))
        deposit = c;
      else if (withdrawal < 0 && HeaderSays(cell, {u"برداشت", u"بدهکار", u"debit", u"withdraw"}))
        withdrawal = c;
      else if (m.categoryColumn < 0 && HeaderSays(cell, {u"سرفصل", u"دسته", u"گروه", u"category"}))
        m.categoryColumn = c;
      else if (m.descriptionColumn < 0 &&
               HeaderSays(cell, {u"شرح", u"توضیح", u"description", u"memo", u"payee", u"بابت"}))
        m.descriptionColumn = c;
    }
    // A bank's statement: deposits are the incomes, withdrawals the expenses.
    if (plain >= 0) {
      m.amountColumn = plain;
    } else if (deposit >= 0 && withdrawal >= 0) {
      // For the headings "Date, Description, Debit, Credit" deposit is 3 and withdrawal is 2, so
      // amountColumn becomes 3 and expenseColumn 2.
      m.amountColumn = deposit;
      m.expenseColumn = withdrawal;
    } else {
      // With neither heading found this stays -1, and the contents decide below.
      m.amountColumn = deposit >= 0 ? deposit : withdrawal;
    }
  }
  // What the header did not say, from the first rows' contents.
  const int first = m.headerRow ? 1 : 0;
  // At most 20 rows are sampled after the header: with a header and 25 rows, first is 1 and rows 1
  // to 20 are read.
  const int sample = std::min<int>(int(sheet.rows.size()), first + 20);
  std::vector<int> dates(size_t(columns), 0), amounts(size_t(columns), 0),
      length(size_t(columns), 0);
  for (int r = first; r < sample; ++r)
    for (int c = 0; c < columns; ++c) {
      const QString cell = CellOf(sheet.rows[r], c);
      if (cell.trimmed().isEmpty()) continue;
      // The date is tried first, so a cell that could be read both ways counts as a date. Text
      // that is neither adds its length, which makes the wordiest column the likely description.
      if (ParseImportDate(cell, m.dayFirst).error.isEmpty())
        ++dates[size_t(c)];
      else if (ParseImportAmount(cell, m.fileUnit, m.bookUnit).error.isEmpty())
        ++amounts[size_t(c)];
      else
        length[size_t(c)] += int(cell.size());
    }
  auto taken = [&m](int c) {
    return c == m.dateColumn || c == m.amountColumn || c == m.expenseColumn ||
           c == m.descriptionColumn || c == m.categoryColumn;
  };
  // Gives the free column with the highest score, the leftmost one on a tie, or -1 if none scored
  // above zero.
  auto best = [&](const std::vector<int> &score) {
    int pick = -1;
    for (int c = 0; c < columns; ++c)
      if (!taken(c) && score[size_t(c)] > 0 && (pick < 0 || score[size_t(c)] > score[size_t(pick)]))
        pick = c;
    return pick;
  };
  // The order counts: taken() looks at m as it is now, so a column given to the date here can no
  // longer become the amount or the description. The category column is never guessed from
  // contents.
  if (m.dateColumn < 0) m.dateColumn = best(dates);
  if (m.amountColumn < 0) m.amountColumn = best(amounts);
  if (m.descriptionColumn < 0) m.descriptionColumn = best(length);
  return m;
}

// Files with the same format and headings get the same key, so a later file of the same kind finds
// its stored mapping. Without a header only the format and the column count tell sheets apart. Any
// change to how the source text is built, or to the numbers of ImportFormat, leaves mappings
// already stored out of reach.
QString MappingKey(const ImportSheet &sheet, bool headerRow) {
  QString source = QString::number(int(sheet.format)) + QLatin1Char('|');
  if (headerRow && !sheet.rows.isEmpty()) {
    // The separator keeps cell borders in the key: "ab", "c" and "a", "bc" would otherwise give
    // the same text.
    for (const QString &c : sheet.rows.front().cells)
      source += NormalizeImportText(c) + QLatin1Char('\x1f');
  } else {
    source += QStringLiteral("columns:%1").arg(sheet.columnCount());
  }
  return QString::fromLatin1(
      QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Works in three passes: index the book's entries, read the file's rows, then build the new
// entries. The last two cannot be joined, because the default category depends on whether any row
// of the whole file is negative.
ImportPlan PlanImport(const ImportSheet &sheet, const ImportMapping &m, const LedgerTable &book) {
  ImportPlan plan;
  if (m.dateColumn < 0)
    plan.missing = QStringLiteral("ستون تاریخ انتخاب نشده است");
  else if (m.amountColumn < 0)
    plan.missing = QStringLiteral("ستون مبلغ انتخاب نشده است");
  if (!plan.missing.isEmpty()) return plan;

  std::unordered_set<EntryKey, EntryKeyHash> existing;
  existing.reserve(size_t(book.rowCount()));
  QHash<QString, PeriodKey> periods;
  // Entries start at row 1. A row without an amount is unfinished and cannot be the double of
  // anything.
  for (int r = 1; r < book.rowCount(); ++r) {
    const QString &amount = book.cell(LedgerTable::Amount, r);
    if (amount.isEmpty()) continue;
    existing.insert({BookPeriodKey(book.cell(LedgerTable::Date, r), periods), DigitsToInt64(amount),
                     DescriptionKey(book.cell(LedgerTable::Description, r))});
  }

  struct Read {
    int line;
    PeriodKey period;
    qint64 amount;
    QString description;
    QString category;
  };
  std::vector<Read> rows;
  rows.reserve(size_t(sheet.rows.size()));
  // A separate expense column already tells income from cost, so the signs count as meaningful
  // even before a negative value turns up.
  bool anyNegative = m.expenseColumn >= 0;
  // Kept apart from the book's cache: these texts are read with the mapping's dayFirst, the book's
  // without it, so the same text may give another month.
  QHash<QString, ImportDate> dates;
  for (int r = m.headerRow ? 1 : 0; r < sheet.rows.size(); ++r) {
    const ImportRow &row = sheet.rows[r];
    const QString dateCell = CellOf(row, m.dateColumn);
    const QString amountCell = CellOf(row, m.amountColumn);
    const QString expenseCell = CellOf(row, m.expenseColumn);
    const QString description = CellOf(row, m.descriptionColumn);
    // A row without an amount or a description is nothing to bring in: an
    // empty line, or the unfinished last row of a book's own CSV.
    if (amountCell.trimmed().isEmpty() && expenseCell.trimmed().isEmpty() &&
        description.trimmed().isEmpty())
      continue;
    // A file's dates repeat: each text is read once.
    auto cached = dates.constFind(dateCell);
    if (cached == dates.constEnd())
      cached = dates.insert(dateCell, ParseImportDate(dateCell, m.dayFirst));
    // Points into the hash, so nothing may be inserted there while it is in use.
    const ImportDate &date = *cached;
    if (!date.error.isEmpty()) {
      // An unreadable row is reported with its line in the file and left out; the rest of the file
      // is still read.
      plan.problems.push_back({row.line, date.error});
      continue;
    }
    qint64 value = 0;
    const ImportAmount income = ParseImportAmount(amountCell, m.fileUnit, m.bookUnit);
    // The expense cell is looked at only when the amount cell is empty.
    if (m.expenseColumn >= 0 && income.empty) {
      const ImportAmount expense = ParseImportAmount(expenseCell, m.fileUnit, m.bookUnit);
      if (!expense.error.isEmpty()) {
        plan.problems.push_back(
            {row.line, expense.empty ? QStringLiteral("مبلغ ندارد") : expense.error});
        continue;
      }
      // Some files write a withdrawal as 500, others as -500; both become -500 here.
      value = -std::abs(expense.value);
    } else if (!income.error.isEmpty()) {
      plan.problems.push_back({row.line, income.error});
      continue;
    } else {
      value = income.value;
    }
    if (value < 0) anyNegative = true;
    rows.push_back({row.line, date.key, value, description, CellOf(row, m.categoryColumn)});
  }

  plan.entries.reserve(rows.size());
  for (const Read &r : rows) {
    // The heading comes from the first source that knows one: a heading of the program's own in
    // the category cell, then the mapping's words found in the category cell, then those words in
    // the description, and last the sign.
    QString heading = ProgramHeadingOf(r.category);
    if (heading.isEmpty()) {
      int category = MatchCategory(m.categories, r.category);
      if (!category) category = MatchCategory(m.categories, r.description);
      // In a file with 200000 and -50000 the positive row becomes income and the other a cost. In
      // a file with only positive amounts the sign says nothing, so both 200000 and 50000 go to
      // kOtherCosts.
      if (!category) category = anyNegative && r.amount > 0 ? kIncome : kOtherCosts;
      heading = NewEntryHeading(category);
    }
    ImportedEntry e;
    e.line = r.line;
    // One line, the Persian letters; digits stay as the file wrote them.
    QString description = r.description;
    // The pair is replaced first, so that a Windows line end leaves one space and not two.
    description.replace(QLatin1String("\r\n"), QLatin1String(" "));
    description.replace(QLatin1Char('\n'), QLatin1Char(' '));
    description.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The Arabic Yeh and Kaf become the Persian ones.
    description.replace(QChar(0x064A), QChar(0x06CC));
    description.replace(QChar(0x0643), QChar(0x06A9));
    description = description.trimmed();
    // The cell is written without the sign: -50000 is stored from 50000. The duplicate test below
    // compares the absolute amount for the same reason.
    e.entry.amount = GroupThousands(QString::number(std::abs(r.amount)));
    e.entry.description = description;
    e.entry.heading = heading;
    e.entry.date = DateCellText(r.period);
    // Only the book's entries are in the set, so two equal rows within the file do not mark each
    // other as duplicates.
    e.duplicate = existing.count({r.period, std::abs(r.amount), DescriptionKey(description)}) > 0;
    if (e.duplicate) ++plan.duplicates;
    plan.entries.push_back(std::move(e));
  }
  return plan;
}

int ApplyImport(LedgerTable &t, LedgerHistory *history, const ImportPlan &plan,
                bool withDuplicates) {
  const int n = plan.toAdd(withDuplicates);
  if (n <= 0) return 0;
  // Both objects last to the end of the function, so every change below falls within one action
  // and one bulk update; the bulk update, declared later, ends first.
  LedgerHistory::Action action(history);
  LedgerTable::BulkUpdate bulk(t);
  // With rowCount 5 and no amount in row 4, first becomes 4; three new entries then fill rows 4 to
  // 6, the row count becomes 7 and 3 is returned. The test for first > 1 keeps row 0 from being
  // overwritten.
  int first = t.rowCount();
  // An unfinished last row (no amount) gives up its place.
  if (first > 1 && t.cell(LedgerTable::Amount, first - 1).isEmpty()) --first;
  t.reserve(first + n);
  int to = first;
  for (const ImportedEntry &e : plan.entries) {
    if (e.duplicate && !withDuplicates) continue;
    t.setCell(LedgerTable::Amount, to, e.entry.amount);
    t.setCell(LedgerTable::Description, to, e.entry.description);
    t.setCell(LedgerTable::Heading, to, e.entry.heading);
    t.setCell(LedgerTable::Date, to, e.entry.date);
    ++to;
  }
  t.setRowCount(to);
  // Leaves the cursor on the last entry added.
  t.setCurrent(LedgerTable::Amount, to - 1);
  return to - first;
}

QString ImportMappingStore::DefaultPath() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // A store given an empty path finds nothing and saves nothing.
  if (base.isEmpty()) return {};
  return QDir(base).filePath(QStringLiteral("Durozuza/import_maps.json"));
}

namespace {
QJsonObject ToJson(const ImportMapping &m) {
  QJsonObject o;
  o[QStringLiteral("header")] = m.headerRow;
  o[QStringLiteral("date")] = m.dateColumn;
  o[QStringLiteral("amount")] = m.amountColumn;
  o[QStringLiteral("expense")] = m.expenseColumn;
  o[QStringLiteral("description")] = m.descriptionColumn;
  o[QStringLiteral("category")] = m.categoryColumn;
  o[QStringLiteral("dayFirst")] = m.dayFirst;
  // FromJson takes 1 as Toman and any other number as Rial, so Toman's number in the enum has to
  // be 1.
  o[QStringLiteral("fileUnit")] = int(m.fileUnit);
  o[QStringLiteral("bookUnit")] = int(m.bookUnit);
  QJsonArray words;
  for (const CategoryWord &w : m.categories) words.append(QJsonArray{w.word, w.category});
  o[QStringLiteral("words")] = words;
  return o;
}

// Takes any object, even a damaged one: a missing or odd value falls back to a default, and a bad
// word pair is skipped.
ImportMapping FromJson(const QJsonObject &o) {
  ImportMapping m;
  auto column = [&o](const char *name) {
    const int c = o.value(QLatin1String(name)).toInt(-1);
    // Allows 0 to 255, the same columns that ReadMappingText accepts as 1 to 256.
    return c >= -1 && c < 256 ? c : -1;
  };
  m.headerRow = o.value(QStringLiteral("header")).toBool(true);
  m.dateColumn = column("date");
  m.amountColumn = column("amount");
  m.expenseColumn = column("expense");
  m.descriptionColumn = column("description");
  m.categoryColumn = column("category");
  m.dayFirst = o.value(QStringLiteral("dayFirst")).toBool(false);
  m.fileUnit =
      o.value(QStringLiteral("fileUnit")).toInt() == 1 ? AmountUnit::Toman : AmountUnit::Rial;
  m.bookUnit =
      o.value(QStringLiteral("bookUnit")).toInt() == 1 ? AmountUnit::Toman : AmountUnit::Rial;
  // Without the "words" key the list a new ImportMapping starts with stays; an empty array, in
  // contrast, means that no words are wanted.
  if (o.contains(QStringLiteral("words"))) {
    m.categories.clear();
    for (const QJsonValue &v : o.value(QStringLiteral("words")).toArray()) {
      const QJsonArray pair = v.toArray();
      const int c = pair.at(1).toInt();
      if (c >= 1 && c <= kCategoryCount && !pair.at(0).toString().isEmpty())
        m.categories.append({pair.at(0).toString().left(200), c});
    }
  }
  return m;
}

// A file that is absent, larger than 4 MiB or not a JSON object reads as an empty store.
QJsonObject ReadStore(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}
}  // namespace

// When it returns false, mapping is left as the caller set it, so a guess made beforehand
// survives.
bool ImportMappingStore::find(const QString &key, ImportMapping &mapping) const {
  if (path_.isEmpty()) return false;
  const QJsonObject all = ReadStore(path_);
  if (!all.contains(key)) return false;
  mapping = FromJson(all.value(key).toObject());
  return true;
}

bool ImportMappingStore::save(const QString &key, const ImportMapping &mapping) {
  if (path_.isEmpty()) return false;
  // The file is written as a whole, so the other mappings are read first and go back with the new
  // one; an entry under the same key is replaced.
  QJsonObject all = ReadStore(path_);
  all[key] = ToJson(mapping);
  FileFailure failure;
  if (!MakePrivateFolder(QFileInfo(path_).absolutePath(), failure)) return false;
  // Whole or not at all, like the setting beside it: the words and columns
  // of a family's bank are theirs alone (0600).
  return WriteFileWhole(path_, QJsonDocument(all).toJson(QJsonDocument::Indented), failure);
}

// ReadMappingText reads this form back. Columns are shifted by one, so a date in column 0 gives
// "date=1" and no expense column gives "expense=0". The category words are not part of the text.
QString MappingText(const ImportMapping &m) {
  return QStringLiteral(
             "date=%1,amount=%2,expense=%3,description=%4,category=%5,header=%6,unit=%7,book=%8,"
             "dayfirst=%9")
      .arg(m.dateColumn + 1)
      .arg(m.amountColumn + 1)
      .arg(m.expenseColumn + 1)
      .arg(m.descriptionColumn + 1)
      .arg(m.categoryColumn + 1)
      .arg(m.headerRow ? 1 : 0)
      .arg(m.fileUnit == AmountUnit::Toman ? QStringLiteral("toman") : QStringLiteral("rial"))
      .arg(m.bookUnit == AmountUnit::Toman ? QStringLiteral("toman") : QStringLiteral("rial"))
      .arg(m.dayFirst ? 1 : 0);
}

// Changes only the fields the text names, so "amount=3" alone sets amountColumn to 2 and keeps the
// rest. Parts are applied one by one: after a false return, m may already hold the earlier ones
// and should not be used.
bool ReadMappingText(const QString &text, ImportMapping &m, QString &error) {
  for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    const QString name = part.left(eq).trimmed(), value = part.mid(eq + 1).trimmed();
    bool ok = false;
    const int number = value.toInt(&ok);
    auto column = [&](int &target) {
      // Columns count from 1 on the command line; 0 is none.
      if (!ok || number < 0 || number > 256) return false;
      target = number - 1;
      return true;
    };
    // Without "=" the position is -1, and with nothing before it 0; both are refused.
    bool good = eq > 0;
    if (!good) {
    } else if (name == QLatin1String("date"))
      good = column(m.dateColumn);
    else if (name == QLatin1String("amount"))
      good = column(m.amountColumn);
    else if (name == QLatin1String("expense"))
      good = column(m.expenseColumn);
    else if (name == QLatin1String("description"))
      good = column(m.descriptionColumn);
    else if (name == QLatin1String("category"))
      good = column(m.categoryColumn);
    else if (name == QLatin1String("header"))
      good = ok && (number == 0 || number == 1), m.headerRow = number == 1;
    else if (name == QLatin1String("dayfirst"))
      good = ok && (number == 0 || number == 1), m.dayFirst = number == 1;
    else if (name == QLatin1String("unit") || name == QLatin1String("book")) {
      // Both names take the same two values, so one branch serves them through a reference to the
      // field meant.
      AmountUnit &u = name == QLatin1String("unit") ? m.fileUnit : m.bookUnit;
      good = value == QLatin1String("rial") || value == QLatin1String("toman");
      u = value == QLatin1String("toman") ? AmountUnit::Toman : AmountUnit::Rial;
    } else
      good = false;
    if (!good) {
      error = QStringLiteral("--map: «%1» is not understood").arg(part);
      return false;
    }
  }
  return true;
}
