/*
 * Shows a comparison table and lets the user export or chart it. Each show that the program itself
 * causes rebuilds the table from state_.table through FormShow and keeps it in shownResult_. The
 * grid is filled from that result, and the export callbacks and the chart read the same member, so
 * all of them describe one build. Failures while building or charting pass through RunGuarded with
 * prompter_.
 */
#include "reports/tfm_goz1.h"
#include "ui/window_placement.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "reports/comparison.h"
#include "reports/report_grid.h"
#include "reports/report_sheet.h"
#include "reports/tfm_chart.h"
#include "text/conversion_error.h"
#include "ui/fonts.h"
#include "ui/grid_export_actions.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

namespace {
constexpr int kClientWidth = 1018;
constexpr int kClientHeight = 669;
constexpr int kMargin = 8;
}  // namespace

Tfm_goz1::Tfm_goz1(AppState &state, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_goz1"));
  setWindowTitle(QStringLiteral("جدول مقایسه ای "));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setFixedSize(kClientWidth, kClientHeight);

  // Twelve columns of 80 take 960 of the grid's 1002 pixels (1018 less a margin of 8 on each
  // side). FormShow repeats both numbers, so change them together.
  sg_goz = new ReportGrid(QList<int>(12, 80), this);
  sg_goz->setObjectName(QStringLiteral("sg_goz"));
  sg_goz->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin, kClientHeight - 2 * kMargin);
  sg_goz->installEventFilter(this);
  sg_goz->cutBackToTitles(ComparisonTitles());

  GridExportSource source;
  source.fileStem = QStringLiteral("جدول مقایسه ای");
  // The callbacks capture this and read shownResult_ when they are called, so one set made here
  // serves every later rebuild.
  source.records = [this] { return ComparisonRecords(shownResult_); };
  source.sheet = [this] { return ComparisonSheet(shownResult_, state_.today); };
  source.incomplete = [this] {
    return shownResult_.stop != ComparisonResult::Stop::None
               ? IncompleteReportMessage(shownResult_.failedText)
               : QString();
  };
  source.workbook = [this] { return ComparisonXlsx(ComparisonSheet(shownResult_, state_.today)); };
  exportActions = new GridExportActions(sg_goz, prompter_, source, this);
  exportActions->setShortcutContext(Qt::WindowShortcut);
  chartAction = new QAction(QStringLiteral("نمودار"), this);
  chartAction->setObjectName(QStringLiteral("gridChart"));
  connect(chartAction, &QAction::triggered, this, &Tfm_goz1::chartRequested);
  exportActions->installContextMenu([this](QMenu &menu) {
    menu.addSeparator();
    menu.addAction(chartAction);
  });

  connect(this, &Tfm_goz1::chartRequested, this, &Tfm_goz1::FormChartRequested);
  CentreOnScreen(this);
}

void Tfm_goz1::FormShow() {
  RunGuarded(prompter_, [&] {
    // Widths changed while the window was open go back to 80 at each show.
    for (int col = 0; col < 12; ++col) sg_goz->setColumnWidth(col, 80);
    // Without this the rows of the previous show would stay above the new ones.
    sg_goz->cutBackToTitles(ComparisonTitles());
    shownResult_ = BuildComparisonTable(state_.table);
    const ComparisonResult &result = shownResult_;
    std::vector<QStringList> rows;
    rows.reserve(size_t(result.rows.size()));
    for (const ComparisonRow &row : result.rows) rows.push_back(row.texts());
    sg_goz->appendRows(std::move(rows));
    // Thrown only after the result is stored and its rows are in the grid: the months built before
    // the stop stay visible, and the exports can still report the table as incomplete.
    if (result.stop != ComparisonResult::Stop::None) throw ConversionError(result.failedText);
  });
}

void Tfm_goz1::FormChartRequested() {
  RunGuarded(prompter_, [&] {
    // A chart of the months built so far would read as the whole book.
    if (shownResult_.stop == ComparisonResult::Stop::AmountFailure) {
      prompter_.showMessage(IncompleteReportMessage(shownResult_.failedText));
      return;
    }
    // Made on first use and kept for later requests; as a child of this window it is deleted with
    // it.
    if (!fm_chart_) fm_chart_ = new Tfm_chart(prompter_, this);
    fm_chart_->ShowComparison(shownResult_, &state_.budget);
    fm_chart_->open();
  });
}

void Tfm_goz1::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, such as restoring a minimised window, and
  // must not rebuild the table.
  if (!e->spontaneous()) FormShow();
}

bool Tfm_goz1::eventFilter(QObject *watched, QEvent *e) {
  // Typed characters are dropped (they would otherwise search the rows);
  // keys that move the selection keep working.
  if (watched == sg_goz && e->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent *>(e)->text();
    // Arrow keys carry no text and Enter carries an unprintable character, so both pass on; a
    // space counts as printable and is dropped.
    if (!text.isEmpty() && text.front().isPrint()) return true;
  }
  return QDialog::eventFilter(watched, e);
}
