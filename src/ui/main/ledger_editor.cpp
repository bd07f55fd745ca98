#include "ui/main/ledger_editor.h"

#include "app/prompter.h"
#include "calendar/solar_calendar.h"
#include "ledger/categories.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString &NoAmountMessage() {
  static const QString text = QStringLiteral("مبلغ وارد نشده است");
  return text;
}
const QString &NoHeadingMessage() {
  static const QString text =
      QStringLiteral("ابتدا نوع درآمد یا هزینه را از تصویر های موجود انتخاب کنید");
  return text;
}
const QString &NewLineMessage() {
  static const QString text =
      QStringLiteral("برای ایجاد خط جدید نوع درآمد یا هزینه را از روی تصویرها انتخاب کنید");
  return text;
}

const QString &RepeatQuestion() {
  static const QString text = QStringLiteral("%1 ثبت با تاریخ %2 به انتهای دفتر افزوده شود؟");
  return text;
}
const QString &NothingToRepeatMessage() {
  static const QString text =
      QStringLiteral("در ردیف‌های انتخاب شده ثبتی با مبلغ نیست");
  return text;
}
const QString &NothingInMonthMessage() {
  static const QString text = QStringLiteral("در ماه %1 ثبتی با مبلغ نیست");
  return text;
}
const QString &YesCaption() {
  static const QString text = QStringLiteral("بله");
  return text;
}
const QString &NoCaption() {
  static const QString text = QStringLiteral("خیر");
  return text;
}

const QString &AmountHint() {
  static const QString text = QStringLiteral(
      "در ستون مبلغ، کلید + عدد تایپ‌شده را در 1000 و کلید - آن را "
      "در "
      "100 "
      "ضرب "
      "می‌کند"
      " (25 و سپس + می‌شود 25,000)؛ نقطه ممیز اعشار است");
  return text;
}
const QString &LetterNote() {
  static const QString text = QStringLiteral(
      "در ستون مبلغ فقط رقم‌ها، نقطه و کلیدهای + و - "
      "پذیرفته "
      "می‌شوند؛ «%1» "
      "وارد "
      "نشد");
  return text;
}
const QString &PointNote() {
  static const QString text = QStringLiteral(
      "نقطه ممیز اعشار است: رقم‌های بعد از آن کسر مبلغ "
      "است");
  return text;
}
const QString &SecondPointNote() {
  static const QString text = QStringLiteral("مبلغ یک ممیز بیشتر ندارد؛ نقطه دوم وارد نشد");
  return text;
}
const QString &ProductNote() {
  static const QString text = QStringLiteral("کلید %1 مبلغ را در %2 ضرب کرد: %3");
  return text;
}
const QString &TooLong() {
  static const QString text = QStringLiteral(
      "مبلغ بیش از 15 رقم پذیرفته نمی‌شود؛ مبلغ همان %1 "
      "ماند");
  return text;
}

int DigitCount(const QString &text) {
  int n = 0;
  for (QChar c : text) n += (c.unicode() >= '0' && c.unicode() <= '9') ? 1 : 0;
  return n;
}

struct Keyword {
  const char16_t *fragment;
  int label;  // 1..10
};

// The totals panel's own heading fragments, in the order they are tried.
const Keyword kTotalsKeywords[] = {
    {u"اجاره", 1}, {u"درآمد", 2}, {u"مواد", 4}, {u"مسا", 3},  {u"پوشا", 6},
    {u"آب", 5},    {u"فرزند", 8}, {u"تلفن", 7}, {u"کادو", 9}, {u"مخارج", 10},
};

bool IsDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

// DigitsToInt64 of the text with every "," removed, without building the
// cleaned text: digits are kept, and a "-" only as the first character after
// the commas. Returns false where DigitsToInt64 would throw.
bool ReadAmount(QStringView text, qint64 &value) {
  bool negative = false, any = false;
  quint64 magnitude = 0;
  qsizetype position = 0;  // index in the text without commas
  for (QChar c : text) {
    if (c == QLatin1Char(',')) continue;
    if (IsDigit(c)) {
      const quint64 digit = c.unicode() - '0';
      if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
      any = true;
    } else if (position == 0 && c == QLatin1Char('-')) {
      negative = true;
    }
    ++position;
  }
  if (!any) {
    value = 0;
    return !negative;  // a lone "-" does not read
  }
  const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                 : quint64(std::numeric_limits<qint64>::max());
  if (magnitude > limit) return false;
  value = negative ? qint64(0 - magnitude) : qint64(magnitude);
  return true;
}

// An entry that holds an amount of at least 1, read as the totals read it;
// never throws.
bool HoldsAmount(const QString &text) {
  qint64 value = 0;
  return ReadAmount(text, value) && value >= 1;
}

bool HasNonZeroDigit(const QString &text) {
  for (QChar c : text)
    if (c.unicode() >= '1' && c.unicode() <= '9') return true;
  return false;
}

// The cell's amount is at least 1 (read like DigitsToInt, but in 64 bits so
// that a big amount counts as present). An amount that cannot be read at all
// throws, as DigitsToInt would.
bool AmountAtLeastOne(const QString &text) {
  const qint64 value = DigitsToInt64(text);
  return value >= 1;
}

// The buffer times 10^shift, exactly, in the shortest plain form. False when
// the buffer is not a number (two points). The point is "." in every locale,
// as everywhere in the book.
bool ShiftDecimal(const QString &buffer, int shift, QString &product) {
  const qsizetype point = buffer.indexOf(QLatin1Char('.'));
  if (point >= 0 && buffer.indexOf(QLatin1Char('.'), point + 1) >= 0) return false;
  QString whole = point < 0 ? buffer : buffer.left(point);
  QString fraction = point < 0 ? QString() : buffer.mid(point + 1);
  for (QChar c : whole + fraction)
    if (!IsDigit(c)) return false;
  whole += fraction.left(shift);
  if (fraction.size() < shift) whole += QString(shift - fraction.size(), QLatin1Char('0'));
  fraction = fraction.mid(shift);
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  qsizetype lead = 0;
  while (lead < whole.size() - 1 && whole[lead] == QLatin1Char('0')) ++lead;
  whole = whole.mid(lead);
  if (whole.isEmpty()) whole = QStringLiteral("0");
  product = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
  return true;
}

// Marks a bulk change of our own for as long as it lasts, the table's closing
// reset included (members are destroyed in reverse order: declare it before
// the table's BulkUpdate).
class OwnBulk {
 public:
  explicit OwnBulk(bool &flag) : flag_(flag) { flag_ = true; }
  ~OwnBulk() { flag_ = false; }
  OwnBulk(const OwnBulk &) = delete;
  OwnBulk &operator=(const OwnBulk &) = delete;

 private:
  bool &flag_;
};

}  // namespace

LedgerEditor::LedgerEditor(LedgerTable &table, Prompter &prompter, GridHost &host,
                           LedgerHistory *history)
    : table_(table), prompter_(prompter), host_(host), history_(history) {
  rebuildFacts();
  table_.addListener(this);
}

LedgerEditor::~LedgerEditor() {
  table_.removeListener(this);
}

void LedgerEditor::setSelectedMonth(const QString &monthItem) {
  month_ = monthItem;
}

void LedgerEditor::setSelectedYear(const QString &yearItem) {
  year_ = yearItem;
}

QString LedgerEditor::selectedDateText() const {
  if (month_.isEmpty() || year_.isEmpty()) return {};
  return month_ + QLatin1Char(' ') + year_;
}

void LedgerEditor::AddEntry(int category) {
  if (category < 1 || category > kCategoryCount) return;
  LedgerTable &t = table_;
  LedgerHistory::Action action(history_);

  // A change of heading of an entry that holds an amount.
  if (ParseAmount(t.cell(LedgerTable::Amount, t.currentRow())) > 0 &&
      t.currentColumn() == LedgerTable::Heading) {
    // "No" is the answer Enter gives: the natural order of typing (amount,
    // Enter, description, Enter) leaves the cursor on the heading, and the
    // next picture is then meant for a new entry, not for the one just typed.
    if (prompter_.askQuestion(4, 3, false) == 1) {
      t.setCell(LedgerTable::Heading, t.currentRow(), ChangedHeading(category));
      // The amount moves to its new category at once.
      RecomputeTotals();
      return;
    }
  }

  // Without both selector items there is no date for a new entry; nothing
  // is touched, not even an unfinished last row.
  const QString date = selectedDateText();
  if (date.isEmpty()) return;

  if (t.rowCount() > 1) {
    if (t.rowCount() > 2 && t.cell(LedgerTable::Amount, t.rowCount() - 1).isEmpty())
      t.setRowCount(t.rowCount() - 1);
    if (t.cell(LedgerTable::Amount, t.currentRow()).isEmpty() && t.rowCount() != 2) return;
  }
  if (t.rowCount() == 1 || !t.cell(LedgerTable::Amount, t.rowCount() - 1).isEmpty())
    t.setRowCount(t.rowCount() + 1);

  const int last = t.rowCount() - 1;
  t.setCurrentRow(last);  // recomputes before the new date is in place
  t.setCell(LedgerTable::Date, last, date);
  t.setCell(LedgerTable::Heading, last, NewEntryHeading(category));
  host_.focusGrid();
  const bool columnMoves = t.currentColumn() != LedgerTable::Amount;
  t.setCurrentColumn(LedgerTable::Amount);  // and again with it
  // When the cursor stood on the amount column already, no move recomputes:
  // the panel would keep the empty month of the row before it was dated.
  // A failure goes to the error box, as a cursor move's does.
  if (!columnMoves) RunGuarded(prompter_, [this] { RecomputeTotals(); });
}

LedgerEditor::KeyVerdict LedgerEditor::sg1KeyDown(int qtKey, Qt::KeyboardModifiers) {
  switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
      buffer_.clear();
      break;
    default:
      break;
  }
  LedgerTable &t = table_;
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const int column = t.currentColumn();
      t.setCurrentColumn(column == LedgerTable::Amount || column == LedgerTable::Description
                             ? column + 1
                             : int(LedgerTable::Amount));
      return KeyVerdict::Handled;
    }
    case Qt::Key_Up:
      return CheckAmount() ? KeyVerdict::Default : KeyVerdict::Refuse;
    case Qt::Key_Down:
      if (!CheckAmount()) return KeyVerdict::Refuse;
      if (t.currentRow() == t.rowCount() - 1) {
        prompter_.showMessage(NewLineMessage());
        return KeyVerdict::Refuse;
      }
      return KeyVerdict::Default;
    default:
      return KeyVerdict::Default;
  }
}

LedgerEditor::CharVerdict LedgerEditor::sg1KeyPress(QChar character) {
  LedgerTable &t = table_;
  const int column = t.currentColumn(), row = t.currentRow();
  if (column == LedgerTable::Heading || column == LedgerTable::Date) return CharVerdict::Refuse;
  if (column == LedgerTable::Amount && t.cell(LedgerTable::Heading, row).isEmpty()) {
    prompter_.showMessage(NoHeadingMessage());
    return CharVerdict::Refuse;
  }
  if (column == LedgerTable::Description) {
    buffer_.clear();
    return CharVerdict::ToCellEditor;
  }
  // The Persian layout types its own digits on the number row: they are the
  // same digits.
  character = LatinDigit(character);
  // The Persian decimal separator is the amount's point.
  if (character.unicode() == 0x066B) character = QLatin1Char('.');
  if (character == QLatin1Char('.') && buffer_.contains(QLatin1Char('.'))) {
    host_.showNote(SecondPointNote());
    return CharVerdict::Refuse;
  }
  if (!IsAmountKey(character)) {
    // Enter and Esc arrive here too; only a typed letter is worth a word.
    if (character.unicode() >= 32) host_.showNote(LetterRefusedNote(character));
    return CharVerdict::Refuse;
  }
  const QString before = buffer_;
  if (!ApplyAmountKey(character)) {
    prompter_.showMessage(TooLongMessage().arg(ShownAmount(GroupThousands(buffer_))));
    return CharVerdict::Refuse;
  }
  if ((character == QLatin1Char('+') || character == QLatin1Char('-')) && buffer_ != before)
    host_.showNote(ProductNote()
                       .arg(character)
                       .arg(character == QLatin1Char('+') ? 1000 : 100)
                       .arg(ShownAmount(GroupThousands(buffer_))));
  else if (character == QLatin1Char('.'))
    host_.showNote(PointNote());
  {
    // The keys of one amount make one step. The cell keeps the file's
    // grouping ("1,.23"); the grid, its editor and the notes above show it
    // as the totals do ("1.23").
    LedgerHistory::Action action(history_, {LedgerTable::Amount, row});
    t.setCell(LedgerTable::Amount, row, GroupThousands(buffer_));
  }
  host_.openCellEditor();
  return CharVerdict::AmountShown;
}

bool LedgerEditor::ApplyAmountKey(QChar character) {
  const char16_t c = character.unicode();
  // The buffer never grows past kMaxAmountDigits digits, which the totals
  // always read: such a key leaves it as it is.
  auto fits = [](const QString &text) {
    qint64 unused;
    return DigitCount(text) <= kMaxAmountDigits && ReadAmount(text, unused);
  };
  if (c == '+' || c == '-') {
    if (buffer_.isEmpty()) return true;
    QString product;
    if (ShiftDecimal(buffer_, c == '+' ? 3 : 2, product)) {
      if (!fits(product)) return false;
      buffer_ = product;
    }
  } else if (c == 8) {
    if (HasNonZeroDigit(buffer_)) buffer_.chop(1);
  } else if (c == '.' && buffer_.contains(QLatin1Char('.'))) {
    // One point to an amount: a second one would make it no number.
  } else if (IsAmountKey(character)) {
    const QString longer = buffer_ + character;
    if (!fits(longer)) return false;
    buffer_ = longer;
  }
  return true;
}

QString LedgerEditor::AmountKeysHint() {
  return AmountHint();
}

QString LedgerEditor::LetterRefusedNote(QChar character) {
  return LetterNote().arg(character);
}

QString LedgerEditor::PointTypedNote() {
  return PointNote();
}

QString LedgerEditor::SecondPointRefusedNote() {
  return SecondPointNote();
}

QString LedgerEditor::TooLongMessage() {
  return TooLong();
}

void LedgerEditor::sg1KeyUp() {
  RecomputeTotals();
}

void LedgerEditor::sg1Click() {
  RecomputeTotals();
}

void LedgerEditor::sg1Exit() {
  CheckAmount();
}

bool LedgerEditor::CheckAmount() {
  const LedgerTable &t = table_;
  if (t.rowCount() == 1) return false;
  const QString &amount = t.cell(LedgerTable::Amount, t.currentRow());
  if (t.rowCount() == 2 && amount.isEmpty()) return false;
  if (!AmountAtLeastOne(amount)) {
    prompter_.showMessage(NoAmountMessage());
    return false;
  }
  return true;
}

int LedgerEditor::NextRowToCheck(int row) const {
  const int count = table_.rowCount();
  // The facts read the digits as CheckAmount does; 1 or more there is a
  // text without a leading "-" whose digits read, so the check passes.
  const int known = std::min(count, int(facts_.size()));
  row = std::max(row, 1);
  while (row < known && facts_[size_t(row)].amount >= 1) ++row;
  return std::min(row, count);
}

void LedgerEditor::N13Click() {
  LedgerTable &t = table_;
  const int row = t.currentRow();
  if (row == 0) return;
  if (prompter_.askQuestion(2, 1, false) != 1) return;
  buffer_.clear();
  {
    LedgerHistory::Action action(history_);
    const int last = t.rowCount() - 1;
    if (row < last && t.rowCount() > 2) {
      // The rows below move up in one go; the history keeps the row alone.
      t.removeRow(row);
    } else {
      // The last row, or the only one: its four cells and the count.
      OwnBulk own(ownBulk_);
      LedgerTable::BulkUpdate bulk(t);
      for (int r = row; r < last; ++r)
        for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, r, t.cell(c, r + 1));
      for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, last, QString());
      t.setRowCount(last);
      if (row < int(facts_.size())) facts_.erase(facts_.begin() + row);
      facts_.resize(size_t(t.rowCount()));
    }
  }
  RecomputeTotals();
}

void LedgerEditor::N23Click() {
  LedgerTable &t = table_;
  if (prompter_.askQuestion(1, 3, false) != 1) return;
  buffer_.clear();
  {
    LedgerHistory::Action action(history_);
    OwnBulk own(ownBulk_);
    LedgerTable::BulkUpdate bulk(t);
    // Hidden rows too, so that no deleted entry comes back when rows are
    // added again.
    const int stored = std::max(t.storedRows(), t.rowCount());
    for (int r = 1; r < stored; ++r)
      for (int c = 0; c < LedgerTable::kColumns; ++c) t.setCell(c, r, QString());
    t.setRowCount(2);
    t.setCurrentRow(1);
    facts_.resize(1);
    facts_.emplace_back();
    deriveRow(1);
  }
  RecomputeTotals();
}

void LedgerEditor::cm_mahChange() {
  LedgerTable &t = table_;
  const int row = t.currentRow();
  if (!(ParseAmount(t.cell(LedgerTable::Amount, row)) > 0 &&
        t.currentColumn() == LedgerTable::Date))
    return;
  const QString date = selectedDateText();
  if (date.isEmpty()) return;
  if (prompter_.askQuestion(5, 1, false) != 1) return;
  {
    LedgerHistory::Action action(history_);
    t.setCell(LedgerTable::Date, row, date);
  }
  // The entry leaves the month the panel shows, or joins it: at once.
  RecomputeTotals();
}

void LedgerEditor::setScopeAll(bool all) {
  scopeAll_ = all;
  RecomputeTotals();
  host_.focusGrid();
}

void LedgerEditor::RecomputeTotals() {
  for (QString &label : labels_) label.clear();
  // Whole amounts add up exactly in 64 bits; amounts with a fraction (rare)
  // apart, as the reports add them.
  std::array<qint64, 10> sums{};
  std::array<double, 10> fractions{};
  std::array<bool, 10> counted{}, pointed{};
  const int rows = std::min(table_.rowCount(), int(facts_.size()));
  const int current = table_.currentRow();
  const qint32 scope = current < int(facts_.size()) ? facts_[size_t(current)].date : -1;
  const bool all = scopeAll_;
  const RowFacts *f = facts_.data();
  auto stop = [this](int r) {
    host_.totalsChanged();
    throw ConversionError(table_.cell(LedgerTable::Amount, r));
  };
  for (int r = 1; r < rows; ++r) {
    const RowFacts &row = f[r];
    if (row.label < 0 || (!all && row.date != scope)) continue;
    if (row.unreadable) stop(r);
    const size_t i = size_t(row.label);
    if (row.pointed) {
      fractions[i] += row.decimal;
      if (!std::isfinite(fractions[i])) stop(r);
      pointed[i] = true;
    } else if (__builtin_add_overflow(sums[i], row.amount, &sums[i])) {
      stop(r);
    }
    counted[i] = true;
  }
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (!counted[i]) continue;
    qint64 whole = sums[i];
    const double fraction = fractions[i];
    // Fractions that add up to whole amounts (0.5 and 0.5) leave none.
    if (pointed[i] && fraction == std::trunc(fraction) && std::abs(fraction) < 9e15 &&
        !__builtin_add_overflow(whole, qint64(fraction), &whole))
      pointed[i] = false;
    labels_[i] = pointed[i] ? GroupedAmount(double(whole) + fraction)
                            : GroupThousands(QString::number(whole));
  }
  host_.totalsChanged();
}

QString LedgerEditor::totalLabel(int label) const {
  if (label < 1 || label > int(labels_.size())) return {};
  return labels_[size_t(label - 1)];
}

void LedgerEditor::clearTotalLabel(int label) {
  if (label < 1 || label > int(labels_.size())) return;
  labels_[size_t(label - 1)].clear();
}

void LedgerEditor::TypeLetterIntoGrid(const QString &letter) {
  LedgerTable &t = table_;
  const int row = t.currentRow();
  // The letters of one description make one step.
  LedgerHistory::Action action(history_, {LedgerTable::Description, row});
  t.setCell(LedgerTable::Description, row, t.cell(LedgerTable::Description, row) + letter);
  host_.focusGrid();
  t.setCurrentColumn(LedgerTable::Description);
  host_.openCellEditor();
}

int LedgerEditor::RepeatIntoMonth(std::vector<int> rows) {
  LedgerTable &t = table_;
  const QString date = selectedDateText();
  if (date.isEmpty()) return 0;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<int> sources;
  sources.reserve(rows.size());
  for (int r : rows)
    if (r >= 1 && r < t.rowCount() && HoldsAmount(t.cell(LedgerTable::Amount, r)))
      sources.push_back(r);
  if (sources.empty()) {
    prompter_.showMessage(NothingToRepeatMessage());
    return 0;
  }
  const QString question = RepeatQuestion().arg(sources.size()).arg(date);
  if (prompter_.choose(question, {YesCaption(), NoCaption()}, 0) != 0) return 0;

  LedgerHistory::Action action(history_);
  buffer_.clear();
  // An unfinished last row (no amount) gives up its place, as a new entry
  // would take it.
  int first = t.rowCount();
  if (first > 1 && t.cell(LedgerTable::Amount, first - 1).isEmpty()) --first;
  const int n = int(sources.size());
  // Written past the row count and shown at once: the views and the totals
  // take the new rows in one notice.
  for (int i = 0; i < n; ++i) {
    const int from = sources[size_t(i)], to = first + i;
    const LedgerEntry e = t.entry(from);
    t.setCell(LedgerTable::Amount, to, e.amount);
    t.setCell(LedgerTable::Description, to, e.description);
    t.setCell(LedgerTable::Heading, to, e.heading);
    t.setCell(LedgerTable::Date, to, date);
  }
  t.setRowCount(first + n);
  t.setCurrent(LedgerTable::Amount, first + n - 1);
  RecomputeTotals();
  host_.focusGrid();
  return n;
}

QString LedgerEditor::monthBeforeText() const {
  const qsizetype month = MonthNames().indexOf(month_);
  bool ok = false;
  const int year = year_.toInt(&ok);
  if (month < 0 || !ok) return {};
  if (month == 0) return MonthName(12) + QLatin1Char(' ') + QString::number(year - 1);
  return MonthName(int(month)) + QLatin1Char(' ') + QString::number(year);
}

std::vector<int> LedgerEditor::EntriesOfMonthBefore() const {
  const QString date = monthBeforeText();
  std::vector<int> rows;
  if (date.isEmpty()) return rows;
  // The rows' facts know each date with the two Yeh letters taken as one
  // ("دي 1405" typed on an Arabic keyboard is the same month); a date that
  // was never interned is held by no row.
  const auto id = dateIds_.constFind(date);
  if (id == dateIds_.constEnd()) return rows;
  const int count = std::min(table_.rowCount(), int(facts_.size()));
  for (int r = 1; r < count; ++r) {
    const RowFacts &f = facts_[size_t(r)];
    // An amount that does not read counts as 0 here, as in HoldsAmount.
    if (f.date == id.value() && f.amount >= 1) rows.push_back(r);
  }
  return rows;
}

void LedgerEditor::reportNothingInMonthBefore() {
  prompter_.showMessage(NothingInMonthMessage().arg(monthBeforeText()));
}

bool LedgerEditor::Undo() {
  return stepHistory(false);
}

bool LedgerEditor::Redo() {
  return stepHistory(true);
}

bool LedgerEditor::stepHistory(bool forward) {
  if (!history_) return false;
  const std::optional<LedgerHistory::Place> place = forward ? history_->redo() : history_->undo();
  if (!place) return false;
  // An amount is always typed anew, also on the row an undo went back to.
  buffer_.clear();
  table_.setCurrent(place->column, place->row);
  RecomputeTotals();
  host_.focusGrid();
  return true;
}

// ---- following the table

void LedgerEditor::cellChanged(int column, int row) {
  if (ownBulk_ || row < 0 || row >= int(facts_.size())) return;
  switch (column) {
    case LedgerTable::Amount:
      deriveAmount(row);
      break;
    case LedgerTable::Heading:
      deriveHeading(row);
      break;
    case LedgerTable::Date:
      deriveDate(row);
      break;
    default:
      break;
  }
}

void LedgerEditor::rowRemoved(int row) {
  if (row >= 0 && row < int(facts_.size())) facts_.erase(facts_.begin() + row);
  facts_.resize(size_t(table_.rowCount()));
}

void LedgerEditor::rowInserted(int row) {
  if (row < 0 || row > int(facts_.size())) {
    rebuildFacts();
    return;
  }
  facts_.insert(facts_.begin() + row, RowFacts{});
  facts_.resize(size_t(table_.rowCount()));
  deriveRow(row);
}

void LedgerEditor::rowCountChanged(int /*oldCount*/, int newCount) {
  if (ownBulk_) return;
  const int old = int(facts_.size());
  facts_.resize(size_t(std::max(newCount, 0)));
  // Rows that come back bring the cells they held.
  for (int r = old; r < newCount; ++r) deriveRow(r);
}

// A failure must not unwind through the table's notification: the other
// listeners (the grid's view) would miss the change. It goes to the error box
// here, as the window's guard would show it, and the caller carries on.
void LedgerEditor::currentChanged(int /*oldColumn*/, int oldRow) {
  if (table_.currentRow() != oldRow) buffer_.clear();
  if (bookHidden_) return;
  RunGuarded(prompter_, [this] { sg1Click(); });
}

void LedgerEditor::tableReset() {
  if (ownBulk_) return;
  buffer_.clear();
  rebuildFacts();
  if (bookHidden_) return;
  RunGuarded(prompter_, [this] { RecomputeTotals(); });
}

void LedgerEditor::rebuildFacts() {
  dateIds_.clear();
  headingLabels_.clear();
  facts_.assign(size_t(table_.rowCount()), RowFacts{});
  for (int r = 0; r < table_.rowCount(); ++r) deriveRow(r);
}

void LedgerEditor::deriveRow(int row) {
  deriveAmount(row);
  deriveHeading(row);
  deriveDate(row);
}

void LedgerEditor::deriveAmount(int row) {
  RowFacts &f = facts_[size_t(row)];
  const QString &text = table_.cell(LedgerTable::Amount, row);
  f.unreadable = !ReadAmount(text, f.amount);
  if (f.unreadable) f.amount = 0;
  // A "." is the decimal point, in the totals as in the reports and the
  // file: "2,500.5" adds 2500.5, not the 25005 of its digits.
  f.pointed = text.contains(QLatin1Char('.'));
  f.decimal = 0;
  if (f.pointed) {
    try {
      f.decimal = ParseAmount(text);
      f.unreadable = !std::isfinite(f.decimal);
    } catch (const ConversionError &) {
      f.unreadable = true;
    }
    if (f.unreadable) f.decimal = 0;
  }
}

void LedgerEditor::deriveHeading(int row) {
  facts_[size_t(row)].label = labelOf(table_.cell(LedgerTable::Heading, row));
}

void LedgerEditor::deriveDate(int row) {
  facts_[size_t(row)].date = dateId(table_.cell(LedgerTable::Date, row));
}

qint32 LedgerEditor::dateId(const QString &date) {
  auto it = dateIds_.constFind(date);
  if (it != dateIds_.constEnd()) return it.value();
  // An Arabic keyboard writes "تیر" as "تير". Both spellings are one month, or
  // such entries would fall outside the month of the others.
  const QChar arabicYeh(0x064A), persianYeh(0x06CC);
  if (date.contains(arabicYeh)) {
    QString folded = date;
    folded.replace(arabicYeh, persianYeh);
    const qint32 id = dateId(folded);
    dateIds_.insert(date, id);
    return id;
  }
  const qint32 id = qint32(dateIds_.size());
  dateIds_.insert(date, id);
  return id;
}

qint8 LedgerEditor::labelOf(const QString &heading) {
  auto it = headingLabels_.constFind(heading);
  if (it != headingLabels_.constEnd()) return it.value();
  qint8 label = -1;
  for (const Keyword &k : kTotalsKeywords) {
    if (heading.contains(QStringView(k.fragment))) {
      label = qint8(k.label - 1);
      break;
    }
  }
  // Headings are few; arbitrary texts typed elsewhere must not grow this
  // without bound.
  if (headingLabels_.size() < 4096) headingLabels_.insert(heading, label);
  return label;
}
