/*
 * Holds the rules of the monthly plan and turns it to and from its text form. Revisions sit in a
 * map keyed by first month as year * 100 + month, so the one in force is the last that starts at
 * or before the month asked for. Parsing builds a separate plan through the same setFrom that
 * edits use, and hands it over only once the closing line has been seen. The levels and tooltip
 * text at the end work on plain amounts.
 */
#include "ledger/budget_plan.h"

#include "ledger/categories.h"
#include "text/amount_text.h"
#include "text/bidi_text.h"

#include <QList>

#include <limits>

namespace {

const QByteArray kVersionLine = QByteArrayLiteral("kazhvan-budget 1");
const QByteArray kFrom = QByteArrayLiteral("from ");
const QByteArray kEnd = QByteArrayLiteral("end");

// Budgets are typed like the grid's amounts, which total in 64 bits; a
// plan amount stays far below that so that sums of a long range never pass it.
constexpr qint64 kMaxAmount = 999'999'999'999'999LL;

bool ReadAmountField(const QByteArray &field, qint64 &value) {
  if (field.isEmpty() || field.size() > 40) return false;
  qint64 v = 0;
  int digits = 0;
  for (char c : field) {
    // Commas are skipped wherever they stand, so a mended file need not group correctly: 2,500,000
    // and 25,00000 both read as 2500000. Leading zeros count towards the 15 digits, and a field of
    // commas alone is refused below.
    if (c == ',') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (++digits > 15 || v > kMaxAmount) return false;
  }
  if (digits == 0) return false;
  value = v;
  return true;
}

bool ReadMonth(const QByteArray &text, PeriodKey &key) {
  // YYYY/MM
  if (text.size() != 7 || text.at(4) != '/') return false;
  int year = 0, month = 0;
  for (int i = 0; i < 4; ++i) {
    if (text.at(i) < '0' || text.at(i) > '9') return false;
    year = year * 10 + (text.at(i) - '0');
  }
  for (int i = 5; i < 7; ++i) {
    if (text.at(i) < '0' || text.at(i) > '9') return false;
    month = month * 10 + (text.at(i) - '0');
  }
  if (year < 1 || month < 1 || month > 12) return false;
  // 1406/01 becomes 140601. As the year is at least 1, no valid key is 0, which leaves 0 free to
  // mean "no revision".
  key = year * 100 + month;
  return true;
}

}  // namespace

qint64 BudgetAmounts::costs() const {
  qint64 sum = 0;
  for (int c = 1; c <= 9; ++c) sum += of(c);
  return sum;
}

bool BudgetAmounts::empty() const {
  for (qint64 a : amount)
    if (a != 0) return false;
  return true;
}

const BudgetAmounts *BudgetPlan::planFor(PeriodKey month) const {
  // upper_bound finds the first revision after the month, and the one before it is in force. With
  // revisions at 140601 and 140607, month 140609 gets 140607, 140603 gets 140601, and 140512 gets
  // none. The pointer returned leads into the map, so it must not be kept across setFrom() or
  // clear().
  auto it = revisions_.upper_bound(month);
  if (it == revisions_.begin()) return nullptr;
  return &std::prev(it)->second;
}

PeriodKey BudgetPlan::revisionStart(PeriodKey month) const {
  auto it = revisions_.upper_bound(month);
  if (it == revisions_.begin()) return 0;
  return std::prev(it)->first;
}

void BudgetPlan::setFrom(PeriodKey from, const BudgetAmounts &amounts) {
  // With revisions at 140601 and 140607, a change from 140604 drops 140607 and keeps 140601. This
  // must come before the comparisons below, which take the last revision left to be the one just
  // before `from`. All-zero amounts after an earlier revision are stored, since they end that
  // plan.
  revisions_.erase(revisions_.lower_bound(from), revisions_.end());
  // Nothing planned, and nothing before either: no plan at all.
  if (amounts.empty() && revisions_.empty()) return;
  // The same amounts as the months before: the earlier revision goes on.
  if (!revisions_.empty() && revisions_.rbegin()->second == amounts) return;
  revisions_[from] = amounts;
}

QByteArray BudgetPlanText(const BudgetPlan &plan) {
  QByteArray out = kVersionLine + '\n';
  for (const auto &[from, amounts] : plan.revisions()) {
    out += kFrom;
    // The padding is needed for reading back: ReadMonth takes exactly seven characters, so month 1
    // must be written as 01.
    out += QByteArray::number(from / 100).rightJustified(4, '0');
    out += '/';
    out += QByteArray::number(from % 100).rightJustified(2, '0');
    out += '\n';
    for (int c = 1; c <= 10; ++c) {
      out += QByteArray::number(c) + ' ' +
             GroupThousands(QString::number(amounts.of(c))).toLatin1() + ' ' +
             NewEntryHeading(c).toUtf8() + '\n';
    }
  }
  out += kEnd + '\n';
  return out;
}

BudgetStatus ParseBudgetPlan(const QByteArray &text, BudgetPlan &plan, QString *why) {
  auto fail = [why](int line, const QString &what) {
    if (why) *why = QStringLiteral("سطر %1: %2").arg(line).arg(what);
    return BudgetStatus::Damaged;
  };
  QList<QByteArray> lines = text.split('\n');
  // A mended file may carry Windows line ends or a byte order mark.
  for (QByteArray &l : lines)
    if (l.endsWith('\r')) l.chop(1);
  if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF")) lines.first().remove(0, 3);
  if (lines.isEmpty() || lines.first() != kVersionLine)
    return fail(1, QStringLiteral("فایل بودجه این برنامه نیست یا نسخه آن شناخته نیست"));

  BudgetPlan read;
  PeriodKey last = 0;
  bool ended = false;
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines.at(i).trimmed();
    const int number = i + 1;
    if (ended) {
      if (!line.isEmpty()) return fail(number, QStringLiteral("پس از پایان فایل چیزی آمده است"));
      continue;
    }
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line == kEnd) {
      ended = true;
      continue;
    }
    PeriodKey from = 0;
    if (!line.startsWith(kFrom) || !ReadMonth(line.mid(kFrom.size()).trimmed(), from))
      return fail(number, QStringLiteral("ماه آغاز (from YYYY/MM) باید بیاید"));
    // Equal months are refused as well. Order matters because setFrom() drops whatever starts
    // later: an earlier month read after a later one would silently erase it.
    if (from <= last) return fail(number, QStringLiteral("ماه ها باید به ترتیب بیایند"));
    last = from;
    BudgetAmounts amounts;
    std::array<bool, 10> seen{};
    // The ten rows may come in any order, but ten rows with no repeat and numbers from 1 to 10
    // must cover every category. Blank lines and # comments, skipped between revisions, count as
    // bad rows here.
    for (int n = 0; n < 10; ++n) {
      ++i;
      if (i >= lines.size()) return fail(i + 1, QStringLiteral("فایل ناتمام است"));
      const QByteArray row = lines.at(i).trimmed();
      const QList<QByteArray> fields = row.simplified().split(' ');
      bool ok = false;
      const int category = fields.value(0).toInt(&ok);
      qint64 value = 0;
      // The order of the tests matters: the range check guards the index into `seen`, and the
      // field count guards at(1). Fields after the second, the category's name, are ignored.
      if (!ok || category < 1 || category > 10 || seen[size_t(category - 1)] || fields.size() < 2 ||
          !ReadAmountField(fields.at(1), value))
        return fail(i + 1, QStringLiteral("شماره سرفصل و مبلغ درست نیست"));
      seen[size_t(category - 1)] = true;
      amounts.set(category, value);
    }
    // A revision equal to the one before it means the same plan: folded.
    read.setFrom(from, amounts);
  }
  if (!ended) return fail(int(lines.size()), QStringLiteral("فایل ناتمام است"));
  plan = read;
  return BudgetStatus::Complete;
}

BudgetLevel LevelOf(qint64 planned, qint64 spent) {
  if (planned <= 0) return BudgetLevel::None;
  // spent / planned against 0.8 and 1, in integers.
  if (spent > planned) return BudgetLevel::Red;
  // With 1000 planned, 799 spent is green (3995 < 4000), 800 to 1000 amber, 1001 red. Red is ruled
  // out first, so spent is at most planned here, and for amounts within kMaxAmount neither product
  // overflows.
  if (spent * 5 >= planned * 4) return BudgetLevel::Amber;
  return BudgetLevel::Green;
}

QString GroupedAmount(qint64 value) {
  if (value < 0) return QStringLiteral("-") + GroupThousands(QString::number(-value));
  return GroupThousands(QString::number(value));
}

QString BudgetTipText(qint64 planned, qint64 spent) {
  const qint64 left = planned - spent;
  // A negative amount kept left to right: its minus stays before the digits.
  const QString leftText = left < 0 ? LeftToRightIsolate(GroupedAmount(left)) : GroupedAmount(left);
  return QStringLiteral("بودجه %1 — خرج شده %2 — مانده %3")
      .arg(GroupedAmount(planned), GroupedAmount(spent), leftText);
}
