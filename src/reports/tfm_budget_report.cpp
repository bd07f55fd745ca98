/*
 * Shows a budget report for a chosen span of months and rebuilds it when a selector changes. The
 * four combo boxes are read back as period keys, FormShow builds the report into shown_ and fills
 * the grid from it, and the exports and the chart window read shown_ rather than the grid.
 * setRange fills the selectors under the filling_ flag, so that one rebuild follows instead of one
 * for each step.
 */
#include "reports/tfm_budget_report.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "reports/report_grid.h"
#include "reports/report_sheet.h"
#include "reports/tfm_chart.h"
#include "text/conversion_error.h"
#include "ui/fonts.h"
#include "ui/grid_export_actions.h"
#include "ui/window_placement.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 470;
const QList<int> kWidths = {170, 110, 110, 110, 90};
}  // namespace

Tfm_budget_report::Tfm_budget_report(AppState &state, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_budget_report"));
  setWindowTitle(QStringLiteral("گزارش بودجه"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(kWidth, kHeight);

  auto combo = [this](const char *name, int x, int w) {
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, 10, w, 26);
    return c;
  };
  // Right to left: "از ماه" month year, "تا ماه" month year.
  auto *fromLabel = new QLabel(QStringLiteral("از ماه"), this);
  // Places are counted leftwards from the right edge, as the layout direction does not mirror
  // setGeometry: the label starts at 582, then come the boxes at 482 and 406.
  fromLabel->setGeometry(kWidth - 8 - 50, 10, 50, 26);
  cm_mah1 = combo("cm_mah1", kWidth - 8 - 50 - 100, 96);
  cm_sal1 = combo("cm_sal1", kWidth - 8 - 50 - 100 - 76, 72);
  auto *toLabel = new QLabel(QStringLiteral("تا ماه"), this);
  toLabel->setGeometry(kWidth - 8 - 50 - 100 - 76 - 60, 10, 50, 26);
  cm_mah2 = combo("cm_mah2", kWidth - 8 - 50 - 100 - 76 - 60 - 100, 96);
  cm_sal2 = combo("cm_sal2", kWidth - 8 - 50 - 100 - 76 - 60 - 100 - 76, 72);
  for (QComboBox *c : {cm_mah1, cm_mah2}) c->addItems(MonthNames());
  // Connected after the month names go in: filling an empty box moves its index from -1 to 0, and
  // FormShow would then use sg_budget before it exists.
  for (QComboBox *c : {cm_mah1, cm_sal1, cm_mah2, cm_sal2})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!filling_) FormShow();
    });

  sg_budget = new ReportGrid(kWidths, this);
  sg_budget->setObjectName(QStringLiteral("sg_budget"));
  sg_budget->setGeometry(8, 46, kWidth - 16, kHeight - 54);
  sg_budget->cutBackToTitles(BudgetReportTitles());

  GridExportSource source;
  source.fileStem = QStringLiteral("گزارش بودجه");
  source.records = [this] { return BudgetRecords(shown_); };
  source.sheet = [this] { return BudgetSheet(shown_, state_.today); };
  source.workbook = [this] { return BudgetXlsx(shown_, state_.today); };
  exportActions = new GridExportActions(sg_budget, prompter_, source, this);
  exportActions->setShortcutContext(Qt::WindowShortcut);
  chartAction = new QAction(QStringLiteral("نمودار"), this);
  chartAction->setObjectName(QStringLiteral("gridChart"));
  connect(chartAction, &QAction::triggered, this, &Tfm_budget_report::FormChartRequested);
  exportActions->installContextMenu([this](QMenu &menu) {
    menu.addSeparator();
    menu.addAction(chartAction);
  });
}

// Month index 4 and year 1403 give 140305. A missing month or a year that is no number gives 0,
// which FormShow takes as no range and answers with an empty report.
PeriodKey Tfm_budget_report::keyOf(const QComboBox *month, const QComboBox *year) const {
  bool ok = false;
  const int y = year->currentText().toInt(&ok);
  if (!ok || month->currentIndex() < 0) return 0;
  return y * 100 + month->currentIndex() + 1;
}

void Tfm_budget_report::setRange(PeriodKey from, PeriodKey to) {
  filling_ = true;
  const QStringList years = YearSelectorItems(state_.today);
  for (QComboBox *c : {cm_sal1, cm_sal2}) {
    c->clear();
    c->addItems(years);
  }
  auto put = [](QComboBox *month, QComboBox *year, PeriodKey key) {
    const QString y = QString::number(key / 100);
    // A year outside the list is added first, since setCurrentText on a box that is not editable
    // selects existing items only.
    if (year->findText(y) < 0) year->addItem(y);
    year->setCurrentText(y);
    month->setCurrentIndex(std::clamp(key % 100, 1, 12) - 1);
  };
  put(cm_mah1, cm_sal1, from);
  put(cm_mah2, cm_sal2, to);
  filling_ = false;
  FormShow();
}

int Tfm_budget_report::openFor(PeriodKey from, PeriodKey to) {
  const PeriodKey now = state_.today.year * 100 + state_.today.month;
  // The end is settled first, as the start is derived from it: 140307 gives 140301, the first
  // month of the same year.
  if (!to) to = now;
  if (!from) from = to / 100 * 100 + 1;
  setRange(from, to);
  CentreOnScreen(this);
  return exec();
}

void Tfm_budget_report::FormShow() {
  RunGuarded(prompter_, [&] {
    sg_budget->cutBackToTitles(BudgetReportTitles());
    const PeriodKey from = keyOf(cm_mah1, cm_sal1), to = keyOf(cm_mah2, cm_sal2);
    shown_ = from && to ? BuildBudgetReport(state_.table, state_.budget, from, to) : BudgetReport{};
    std::vector<QStringList> rows;
    for (const BudgetReportRow &row : shown_.listed()) rows.push_back(row.shownTexts());
    sg_budget->appendRows(std::move(rows));
    if (shown_.failed) prompter_.showError(shown_.message);
  });
}

void Tfm_budget_report::FormChartRequested() {
  RunGuarded(prompter_, [&] {
    // Made on the first request, owned by this window and reused afterwards. open() returns at
    // once, so this method does not wait for the chart to close.
    if (!fm_chart_) fm_chart_ = new Tfm_chart(prompter_, this);
    fm_chart_->ShowBudget(shown_);
    fm_chart_->open();
  });
}
