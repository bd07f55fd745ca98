/*
 * Holds one chart at a time in a dialog and offers to save or print it. The Show methods turn a
 * report's result into chart data and a new chart, and SetChart swaps it in and keeps its title,
 * which later names the saved file and the print job. The menu actions work on the view as it
 * stands: the two saving ones go through PickFile and report a failed write with SaveFailed, while
 * printing runs through a preview.
 */
#include "reports/tfm_chart.h"

#include "app/prompter.h"
#include "reports/chart_data.h"
#include "reports/report_charts.h"
#include "text/bidi_text.h"
#include "ui/fonts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
const QString kComparisonTitle = QStringLiteral("نمودار جدول مقایسه ای");
const QString kStatementTitle = QStringLiteral("نمودار صورتحساب");
const QString kSavePng = QStringLiteral("ذخیره به صورت PNG…");
const QString kSavePdf = QStringLiteral("ذخیره به صورت PDF…");
const QString kPrint = QStringLiteral("چاپ…");
const QString kPngFilter = QStringLiteral("تصویر PNG|*.png");
const QString kPdfFilter = QStringLiteral("سند PDF|*.pdf");
const QString kSaveFailed = QStringLiteral("نمودار در این مسیر ذخیره نشد:");
constexpr int kWidth = 1000;
constexpr int kHeight = 640;
}  // namespace

Tfm_chart::Tfm_chart(Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      prompter_(prompter) {
  setObjectName(QStringLiteral("fm_chart"));
  setLayoutDirection(Qt::RightToLeft);
  setFont(UiFont(13));
  setWindowModality(Qt::WindowModal);
  resize(kWidth, kHeight);
  setMinimumSize(480, 320);

  ch1 = new QChartView(this);
  ch1->setObjectName(QStringLiteral("ch1"));
  ch1->setRenderHint(QPainter::Antialiasing);
  ch1->setFocusPolicy(Qt::StrongFocus);
  ch1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ch1, &QWidget::customContextMenuRequested, this, &Tfm_chart::ch1ContextMenu);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ch1);

  pm_chart = new QMenu(this);
  pm_chart->setObjectName(QStringLiteral("pm_chart"));
  pm_chart->setLayoutDirection(Qt::RightToLeft);
  mi_png = pm_chart->addAction(kSavePng, this, &Tfm_chart::mi_pngClick);
  mi_pdf = pm_chart->addAction(kSavePdf, this, &Tfm_chart::mi_pdfClick);
  pm_chart->addSeparator();
  mi_print = pm_chart->addAction(kPrint, this, &Tfm_chart::mi_printClick);
  mi_print->setShortcut(QKeySequence::Print);
  mi_print->setShortcutContext(Qt::WindowShortcut);
  // The shortcut works with the menu closed.
  addAction(mi_print);
}

QChart *Tfm_chart::chart() const {
  return ch1->chart();
}

// Takes a newly made chart, never the one on view. setChart gives the view the new chart and
// releases the old one to the caller, so the old one is deleted here, after the swap, when the
// view no longer points to it.
void Tfm_chart::SetChart(QChart *chart, const QString &title) {
  QChart *old = ch1->chart();
  ch1->setChart(chart);
  delete old;
  setWindowTitle(title);
  fileName_ = title;
}

void Tfm_chart::ShowComparison(const ComparisonResult &result, const BudgetPlan *plan) {
  SetChart(
      NewComparisonChart(
          plan ? ComparisonChartDataOf(result, *plan) : ComparisonChartDataOf(result), UiFont(13)),
      kComparisonTitle);
}

void Tfm_chart::ShowBudget(const BudgetReport &report) {
  SetChart(NewBudgetChart(BudgetChartDataOf(report), UiFont(13)),
           QStringLiteral("نمودار گزارش بودجه"));
}

void Tfm_chart::ShowStatement(const StatementResult &result, const StatementFilter &filter) {
  SetChart(NewStatementChart(StatementChartDataOf(result, filter), UiFont(13)), kStatementTitle);
}

void Tfm_chart::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window is restored; the
  // focus moves only when the program itself shows the window.
  if (!e->spontaneous()) ch1->setFocus(Qt::OtherFocusReason);
}

void Tfm_chart::ch1ContextMenu(const QPoint &pos) {
  pm_chart->popup(ch1->mapToGlobal(pos));
}

// Proposes the title as file name in the documents folder and adds the suffix unless the chosen
// name has it in whatever letter case: chart.PNG stays, while chart.pdf becomes chart.pdf.png when
// a PNG is saved. An empty path means that no file was picked, and the callers then leave without
// a message.
QString Tfm_chart::PickFile(const QString &filter, const QString &suffix) {
  const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(fileName_ + QLatin1Char('.') + suffix);
  QString path = prompter_.pickSaveFile(start, filter);
  if (path.isEmpty()) return path;
  if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
    path += QLatin1Char('.') + suffix;
  return path;
}

void Tfm_chart::SaveFailed(const QString &path) {
  prompter_.showMessage(kSaveFailed + QLatin1Char('\n') +
                        LeftToRightIsolate(QDir::toNativeSeparators(path)));
}

void Tfm_chart::mi_pngClick() {
  const QString path = PickFile(kPngFilter, QStringLiteral("png"));
  if (path.isEmpty()) return;
  // Saves the pixels of the view as grabbed, so the picture's size follows the window's.
  if (!SaveChartPng(ch1->grab().toImage(), path)) SaveFailed(path);
}

void Tfm_chart::mi_pdfClick() {
  const QString path = PickFile(kPdfFilter, QStringLiteral("pdf"));
  if (path.isEmpty()) return;
  if (!SaveChartPdf(*ch1, path)) SaveFailed(path);
}

void Tfm_chart::mi_printClick() {
  // As the grids print: a preview first, from which the printer is chosen.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(fileName_);
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("printPreview"));
  dialog.setWindowTitle(windowTitle());
  dialog.resize(size());
  // The preview asks for its pages through this signal, again when its settings change, so each
  // request paints the chart anew on the printer it passes. Connected before exec(), which blocks
  // until the preview closes.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
          [this](QPrinter *target) { PaintChartPage(*ch1, *target); });
  dialog.exec();
}
