/*
 * Compares the month's category totals with the budget plan and shows the result on the category
 * pictures. MainBudget::refresh reads the editor's total labels, so the totals must be recomputed
 * before it runs; it then updates bars and tooltips and compares with its previous run to decide
 * whether a note is due. Plan changes pass through change, which records a history step, tells the
 * saver and refreshes. Categories run from 1 to 10, but only 1 to 9 have a bar and can raise the
 * note.
 */
#include "ui/main/main_budget.h"

#include "app/app_state.h"
#include "app/book_saver.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"
#include "ui/fonts.h"
#include "ui/main/ledger_editor.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/tfm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace {
// Indexed by category - 1: category 2 reads label 4, and category 10 reads label 2.
constexpr int kLabelOfCategory[10] = {1, 4, 6, 8, 9, 3, 5, 7, 10, 2};
constexpr int kNoteMs = 6000;

// What a total label shows, as a whole amount: a total with a fraction
// ("2,500.5") is rounded, never read as its digits.
qint64 SpentIn(const QString &label) {
  // "2,500.5" becomes 2501. The 9e18 bound keeps llround inside the 64-bit range, and a label that
  // cannot be read counts as 0.
  try {
    if (!label.contains(QLatin1Char('.'))) return DigitsToInt64(label);
    const double value = ParseAmount(label);
    return std::isfinite(value) && std::abs(value) < 9e18 ? qint64(std::llround(value)) : 0;
  } catch (const ConversionError &) {
    return 0;
  }
}
}  // namespace

QString PictureName(int category) {
  if (category == 9) return MainTexts::kButton9;
  if (category < 1 || category > 10) return {};
  return QString::fromUtf16(MainTexts::kCategoryControls[category - 1].hint).trimmed();
}

int TotalLabelOf(int category) {
  return category >= 1 && category <= 10 ? kLabelOfCategory[category - 1] : 0;
}

BudgetBar::BudgetBar(QWidget *picture) : QWidget(picture) {
  setObjectName(picture->objectName() + QStringLiteral("_budget"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Four pixels high and inset by three at the sides; in a picture 60 high it covers rows 54 to 57
  // and leaves two below.
  setGeometry(3, picture->height() - 6, picture->width() - 6, 4);
  picture->installEventFilter(this);
  hide();
}

bool BudgetBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    const QWidget *picture = parentWidget();
    setGeometry(3, picture->height() - 6, picture->width() - 6, 4);
  }
  // False lets the picture handle its own resize as usual.
  return false;
}

QColor BudgetBar::ColourOf(BudgetLevel level) {
  switch (level) {
    case BudgetLevel::Green:
      return QColor(0x2e, 0x9d, 0x3a);
    case BudgetLevel::Amber:
      return QColor(0xf0, 0xa0, 0x00);
    case BudgetLevel::Red:
      return QColor(0xd3, 0x20, 0x20);
    case BudgetLevel::None:
      break;
  }
  return QColor(Qt::transparent);
}

void BudgetBar::setStanding(qint64 planned, qint64 spent) {
  planned_ = planned;
  spent_ = spent;
  level_ = LevelOf(planned, spent);
  setVisible(level_ != BudgetLevel::None);
  update();
}

void BudgetBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xd8, 0xd8, 0xd8));
  // Also keeps the division below from having a zero divisor.
  if (planned_ <= 0) return;
  // Clamped to 0..1, so overspending fills the whole bar and a negative total fills none. With 500
  // spent of 2000 and a width of 100, 25 pixels are filled, starting at x = 75.
  const double used = std::min(1.0, std::max(0.0, double(spent_) / double(planned_)));
  const int filled = int(used * width() + 0.5);
  // Spending fills from the right, as the window reads.
  p.fillRect(QRect(width() - filled, 0, filled, height()), ColourOf(level_));
}

MainBudget::MainBudget(Tfm_main &window, AppState &state, BookSaver &saver)
    : QObject(&window), window_(window), state_(state), saver_(saver) {
  for (int c = 1; c <= 10; ++c) {
    QAbstractButton *picture = window_.categoryButton(c);
    // The original tooltip is kept because refresh builds each new one from it; otherwise the
    // budget lines would pile up.
    hints_[size_t(c - 1)] = picture ? picture->toolTip() : QString();
    if (c <= 9 && picture) bars_[size_t(c - 1)] = new BudgetBar(picture);
  }
  // A note that never takes the focus: a tooltip window shown without activation.
  note_ = new QLabel(&window_, Qt::ToolTip | Qt::FramelessWindowHint);
  note_->setObjectName(QStringLiteral("budgetNote"));
  note_->setAttribute(Qt::WA_ShowWithoutActivating);
  note_->setFocusPolicy(Qt::NoFocus);
  note_->setLayoutDirection(Qt::RightToLeft);
  note_->setFont(UiFont(13));
  note_->setMargin(8);
  note_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff4d6; color: #7a1010; border: 1px solid #d32020; }"));
  note_->hide();
  noteTimer_ = new QTimer(this);
  noteTimer_->setSingleShot(true);
  noteTimer_->setInterval(kNoteMs);
  connect(noteTimer_, &QTimer::timeout, note_, &QWidget::hide);
  // Installed last, since eventFilter uses note_ at once.
  window_.installEventFilter(this);
}

bool MainBudget::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &window_ && note_->isVisible()) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        // After the window's own layout has placed the grid.
        QTimer::singleShot(0, this, [this] {
          if (note_->isVisible()) placeNote();
        });
        break;
      case QEvent::Hide:
      case QEvent::WindowDeactivate:
        note_->hide();
        break;
      case QEvent::WindowStateChange:
        if (window_.isMinimized()) note_->hide();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Nothing to delete by hand: the bars, note and menu belong to their parent widgets, and the timer
// is a child of this object.
MainBudget::~MainBudget() = default;

void MainBudget::setPictureMenu(const QList<QAction *> &items) {
  // A menu of its own on a right click: actions added to a tool button would
  // give it a menu arrow and a press-and-hold menu.
  menu_ = new QMenu(&window_);
  menu_->setObjectName(QStringLiteral("pm_picture"));
  menu_->setLayoutDirection(Qt::RightToLeft);
  menu_->setFont(UiFont(13));
  menu_->addActions(items);
  for (int c = 1; c <= 10; ++c) {
    QAbstractButton *picture = window_.categoryButton(c);
    if (!picture) continue;
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture, &QWidget::customContextMenuRequested, menu_,
            [this, picture](const QPoint &at) { menu_->popup(picture->mapToGlobal(at)); });
  }
}

BudgetBar *MainBudget::bar(int category) const {
  return category >= 1 && category <= 9 ? bars_[size_t(category - 1)] : nullptr;
}

// The month comes from the date of the table's current row, so moving the cursor can change it.
// Row 0 is not taken as an entry.
PeriodKey MainBudget::shownMonth() const {
  if (window_.bookConcealed() || window_.editor().scopeAll()) return 0;
  const LedgerTable &t = state_.table;
  const int row = t.currentRow();
  if (row < 1 || row >= t.rowCount()) return 0;
  try {
    const PeriodKey key = PeriodKeyOf(t.cell(LedgerTable::Date, row));
    // The last two digits of the key are the month; a key ending in 00 or 13 counts as no month.
    return key % 100 >= 1 && key % 100 <= 12 ? key : 0;
  } catch (const ConversionError &) {
    return 0;
  }
}

// Run it after each change of the totals, the scope or the plan: the note depends on the
// difference between two successive runs.
void MainBudget::refresh() {
  const PeriodKey month = shownMonth();
  std::array<qint64, 10> spent{};
  for (int c = 1; c <= 10; ++c)
    spent[size_t(c - 1)] = SpentIn(window_.editor().totalLabel(TotalLabelOf(c)));
  const BudgetStanding s = month ? StandingOf(state_.budget, month, spent) : BudgetStanding{};
  std::array<bool, 10> over{};
  int crossed = 0;
  for (int c = 1; c <= 10; ++c) {
    const size_t i = size_t(c - 1);
    QAbstractButton *picture = window_.categoryButton(c);
    const qint64 planned = s.planned ? s.plannedAmount[i] : 0;
    if (BudgetBar *b = bar(c)) b->setStanding(planned, spent[i]);
    QString tip = hints_[i];
    if (planned > 0) {
      const QString line = BudgetTipText(planned, spent[i]);
      tip = tip.isEmpty() ? line : tip + QLatin1Char('\n') + line;
    }
    // Set only when the text differs, so that frequent refreshes do not touch unchanged pictures.
    if (picture && picture->toolTip() != tip) picture->setToolTip(tip);
    // Spending exactly the planned amount is not over. With a plan of 1000, going from 900 to 1100
    // raises the note; going on to 1200 does not, because lastOver_ is then set. If several
    // categories cross at once, the lowest one is reported.
    over[i] = c <= 9 && planned > 0 && spent[i] > planned;
    // Past the budget now, within the budget at the last look at the same
    // month and plan: this change took it over.
    if (over[i] && !lastOver_[i] && month == lastMonth_ && planned == lastPlanned_[i] &&
        crossed == 0)
      crossed = c;
    // Stored only after the comparison above, which needs the previous plan.
    lastPlanned_[i] = planned;
  }
  lastOver_ = over;
  lastMonth_ = month;
  if (crossed) showNote(crossed, s.plannedAmount[size_t(crossed - 1)], spent[size_t(crossed - 1)]);
  // Only when no month is shown any more; a new entry passes through a row
  // without a date for a moment.
  if (window_.bookConcealed() || window_.editor().scopeAll()) note_->hide();
}

// The text shows the excess first: 1100 spent of 1000 reads as 100 over a budget of 1000. The size
// must be adjusted before placeNote, which positions the note by its width and height. Starting
// the timer again gives a newer note its full display time.
void MainBudget::showNote(int category, qint64 planned, qint64 spent) {
  note_->setText(
      QStringLiteral("«%1» در این ماه از بودجه گذشت: %2 بیش از بودجه %3")
          .arg(PictureName(category), GroupedAmount(spent - planned), GroupedAmount(planned)));
  note_->adjustSize();
  placeNote();
  note_->show();
  noteTimer_->start();
}

void MainBudget::placeNote() {
  // Over the grid's lower corner beside the pictures, clear of the cell typed in.
  QWidget *grid = window_.sg1;
  // The note is a window of its own, so the grid position is converted to screen coordinates. For
  // a grid of 600 by 400 and a note of 200 by 40, the point inside the grid is (392, 352).
  const QPoint corner = grid->mapToGlobal(
      QPoint(grid->width() - note_->width() - 8, grid->height() - note_->height() - 8));
  note_->move(corner);
}

void MainBudget::change(const BudgetPlan &plan) {
  // An equal plan adds no step, so undo does not stop at a change that did nothing.
  if (plan == state_.budget) return;
  const BudgetPlan before = state_.budget;
  state_.budget = plan;
  // Both plans are captured by value, since the step outlives this call: forward puts the new plan
  // back, backward the old one. It also captures this object, which must therefore still exist
  // whenever the step runs.
  auto apply = [this, before, after = plan](bool forward) {
    state_.budget = forward ? after : before;
    saver_.planChanged();
    refresh();
  };
  state_.history.pushOutsideStep(apply);
  saver_.planChanged();
  // Reads state_.budget, which must already hold the new plan. Lowering a category's plan below
  // its spending turns on no note, because refresh asks for the same plan as last time.
  refresh();
}
