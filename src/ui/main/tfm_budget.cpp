/*
 * Lets the user plan an amount per category from a chosen month on. openAt sets the month
 * selectors and fills the fields from the plan in force, AmountEdited tidies each edit, and
 * bt_sabtClick passes a changed copy of the plan to the save callback. Two flags steer this:
 * filling_ mutes the handlers while code sets the controls, and typed_ keeps a change of month
 * from overwriting what the user has entered.
 */
#include "ui/main/tfm_budget.h"

#include "app/app_state.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"
#include "ui/fonts.h"
#include "ui/main/main_budget.h"
#include "ui/window_placement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Rows in the pictures' order: income first, then the costs as the menu lists them.
constexpr int kRowOrder[10] = {10, 1, 2, 6, 3, 4, 5, 8, 7, 9};
// Typed amounts stay within what a plan file holds (15 digits).
constexpr double kMostTyped = 999'999'999'999'999.0;
// Qt does not mirror explicit geometry for a right-to-left window, so positions are subtracted
// from this width: the month label starts at 430 - 8 - 110 = 312 and the month list at 194.
constexpr int kWidth = 430;
}  // namespace

Tfm_budget::Tfm_budget(AppState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state) {
  setObjectName(QStringLiteral("fm_budget"));
  setWindowTitle(QStringLiteral("بودجه ماهانه"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setModal(true);

  auto *from = new QLabel(QStringLiteral("برقرار از ماه"), this);
  from->setGeometry(kWidth - 8 - 110, 12, 110, 24);
  cm_mah = new QComboBox(this);
  cm_mah->setObjectName(QStringLiteral("cm_mah"));
  cm_mah->addItems(MonthNames());
  cm_mah->setGeometry(kWidth - 8 - 110 - 8 - 110, 12, 110, 24);
  cm_sal = new QComboBox(this);
  cm_sal->setObjectName(QStringLiteral("cm_sal"));
  cm_sal->setGeometry(kWidth - 8 - 110 - 8 - 110 - 8 - 80, 12, 80, 24);
  // Connected after the months are added: filling an empty list changes its current text, and the
  // handler would then reach the hint label and amount fields before they exist.
  connect(cm_mah, &QComboBox::currentTextChanged, this, [this] { cm_mahChange(); });
  connect(cm_sal, &QComboBox::currentTextChanged, this, [this] { cm_mahChange(); });

  lb_hint = new QLabel(this);
  lb_hint->setObjectName(QStringLiteral("lb_hint"));
  lb_hint->setGeometry(8, 42, kWidth - 16, 40);
  lb_hint->setWordWrap(true);
  lb_hint->setStyleSheet(QStringLiteral("color: #505050;"));

  int y = 90;
  for (int category : kRowOrder) {
    auto *name = new QLabel(PictureName(category), this);
    name->setObjectName(QStringLiteral("lb_%1").arg(category));
    name->setGeometry(kWidth - 8 - 230, y, 230, 26);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("ed_%1").arg(category));
    edit->setGeometry(8, y, 170, 26);
    // Amounts read as in the grid: left to right, right-aligned.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setToolTip(QStringLiteral("«+» سه صفر و «-» دو صفر می افزاید، مانند جدول"));
    // textEdited reports only the user's edits, so the setText calls in fillFrom and AmountEdited
    // do not come back here.
    connect(edit, &QLineEdit::textEdited, this,
            [this, category](const QString &text) { AmountEdited(category, text); });
    // Indexed by category, not by row: the income is the top row but sits at index 9.
    ed_amount[size_t(category - 1)] = edit;
    if (category == 10) y += 8;  // the income apart from the costs
    y += 32;
  }

  bt_sabt = new QPushButton(QStringLiteral("ثبت"), this);
  bt_sabt->setObjectName(QStringLiteral("bt_sabt"));
  bt_sabt->setGeometry(kWidth - 8 - 113, y + 8, 113, 33);
  bt_sabt->setDefault(true);
  bt_cancel = new QPushButton(QStringLiteral("انصراف"), this);
  bt_cancel->setObjectName(QStringLiteral("bt_cancel"));
  bt_cancel->setGeometry(8, y + 8, 113, 33);
  connect(bt_sabt, &QPushButton::clicked, this, [this] { bt_sabtClick(); });
  connect(bt_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Ten rows of 32 and the gap of 8 take y from 90 to 418, which makes the window 469 high.
  setFixedSize(kWidth, y + 8 + 33 + 10);
}

int Tfm_budget::openAt(PeriodKey month) {
  if (month == 0) month = state_.today.year * 100 + state_.today.month;
  // Each selector change below would otherwise refill the fields for a half-set month.
  filling_ = true;
  cm_sal->clear();
  cm_sal->addItems(YearSelectorItems(state_.today));
  const int year = cm_sal->findText(QString::number(month / 100), Qt::MatchExactly);
  // A year outside the list is added, because a list that cannot be edited ignores setCurrentText
  // for a text it lacks.
  if (year < 0) cm_sal->addItem(QString::number(month / 100));
  cm_sal->setCurrentText(QString::number(month / 100));
  cm_mah->setCurrentIndex(std::clamp(month % 100, 1, 12) - 1);
  filling_ = false;
  // Cleared before filling, so that amounts left from an earlier opening do not count as typed.
  typed_ = false;
  fillFrom(chosenMonth());
  // Row 1 is the first cost; the focus skips the income above it.
  ed_amount[size_t(kRowOrder[1] - 1)]->setFocus();
  CentreOnScreen(this);
  return exec();
}

PeriodKey Tfm_budget::chosenMonth() const {
  bool ok = false;
  const int year = cm_sal->currentText().toInt(&ok);
  const int month = cm_mah->currentIndex() + 1;
  if (!ok || month < 1) return 0;
  // Year 1403 with the fifth month selected (index 4) gives 140305.
  return year * 100 + month;
}

BudgetAmounts Tfm_budget::typedAmounts() const {
  BudgetAmounts a;
  for (int c = 1; c <= 10; ++c) {
    QString digits = ed_amount[size_t(c - 1)]->text();
    digits.remove(QLatin1Char(','));
    // An empty field counts as 0, and "1,250,000" is read as 1250000 once its commas are gone.
    a.set(c, digits.isEmpty() ? 0 : digits.toLongLong());
  }
  return a;
}

void Tfm_budget::fillFrom(PeriodKey month) {
  const BudgetAmounts *plan = month ? state_.budget.planFor(month) : nullptr;
  filling_ = true;
  for (int c = 1; c <= 10; ++c) {
    const qint64 v = plan ? plan->of(c) : 0;
    // A planned zero shows as an empty field, just like a category without a plan.
    ed_amount[size_t(c - 1)]->setText(v ? GroupedAmount(v) : QString());
  }
  filling_ = false;
  const PeriodKey start = month ? state_.budget.revisionStart(month) : 0;
  QString hint = QStringLiteral(
      "بودجه ای که ثبت می کنید از این ماه به بعد برقرار است؛ ماه های پیش از آن همان بودجه "
      "خود را نگه می دارند.");
  if (start)
    hint += QStringLiteral(" بودجه کنونی این ماه از %1 %2 است.")
                .arg(MonthName(start % 100))
                .arg(start / 100);
  lb_hint->setText(hint);
}

void Tfm_budget::cm_mahChange() {
  if (filling_) return;
  // Another month shows its own plan, unless amounts were typed already.
  if (!typed_) fillFrom(chosenMonth());
}

void Tfm_budget::AmountEdited(int category, const QString &text) {
  if (filling_) return;
  // Set even when the edit is refused or empties the field; from then on, changing the month keeps
  // the fields as they are.
  typed_ = true;
  QLineEdit *edit = ed_amount[size_t(category - 1)];
  QString bare = LatinDigits(text);
  bare.remove(QLatin1Char(','));
  QString clean;
  try {
    clean = FilterNumericEntry(bare, kMostTyped);
  } catch (const ConversionError &) {
    // A lone "+" or a letter: refused in place, the digits stay.
    for (QChar c : bare)
      if (c.isDigit() && c.unicode() < 128) clean += c;
  }
  const QString shown = clean.isEmpty() ? QString() : GroupThousands(clean);
  // Rewriting moves the cursor to the end, so it is done only when the text differs: "1234"
  // becomes "1,234", while an edit already in its final form keeps the cursor in place.
  if (shown != text) {
    edit->setText(shown);
    edit->setCursorPosition(int(shown.size()));
  }
}

void Tfm_budget::bt_sabtClick() {
  const PeriodKey month = chosenMonth();
  if (!month) return;
  // The change is made on a copy; storing it is left to the callback, which can compare it with
  // the plan still in state_.
  BudgetPlan plan = state_.budget;
  plan.setFrom(month, typedAmounts());
  if (onSave_) onSave_(plan);
  accept();
}
