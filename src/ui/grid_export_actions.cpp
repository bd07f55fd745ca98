/*
 * Turns the contents of an item view into clipboard data, CSV, PDF or Excel files, or a print
 * preview. Copying reads the view's model directly, while the file and print paths call the
 * functions of the source they were given, at the moment the data is needed. Saving and printing
 * first ask whether the report is cut short and stop there if it is; the saves then ask the
 * prompter for a path, write under a wait cursor and report a failure. Triggered from their
 * actions, saving and printing also pass through an optional guard that the window sets.
 */
#include "ui/grid_export_actions.h"

#include "app/output_file.h"
#include "app/prompter.h"
#include "reports/report_print.h"
#include "text/bidi_text.h"
#include "text/csv_writer.h"
#include "ui/fonts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableView>

#include <algorithm>
#include <climits>

namespace {
// A long book takes a moment to write out; the pointer says so.
class WaitCursor {
 public:
  // Override cursors form a stack, so each construction must be matched by exactly one restore; a
  // copy would restore twice, which is why copying is deleted below.
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// The view owns the action, so it outlives any menu that shows it. Only an action with a shortcut
// is added to the view itself, since a shortcut works only through a widget that holds its action.
QAction *MakeAction(QAbstractItemView *view, const char *name, const QString &caption,
                    const QKeySequence &shortcut = {}) {
  auto *a = new QAction(caption, view);
  a->setObjectName(QLatin1String(name));
  if (!shortcut.isEmpty()) {
    a->setShortcut(shortcut);
    // Only while the grid (or its cell editor) has the focus: elsewhere the
    // keys keep their usual meaning.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setShortcutVisibleInContextMenu(true);
    view->addAction(a);
  }
  return a;
}

// A cell as a spreadsheet reads it from tab-separated text: quoted when it
// holds a tab, a line break or a quote.
QString TabField(const QString &text) {
  if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
    return text;
  QString doubled = text;
  // Quotes are doubled before the outer pair goes on, otherwise that pair would be doubled too:
  // a"b becomes "a""b".
  doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}
}  // namespace

// Without a parent the view owns this object. The prompter is kept by reference and must outlive
// it.
GridExportActions::GridExportActions(QAbstractItemView *view, Prompter &prompter,
                                     GridExportSource source, QObject *parent)
    : QObject(parent ? parent : view),
      view_(view),
      prompter_(prompter),
      source_(std::move(source)) {
  copy_ = MakeAction(view, "gridCopy", QStringLiteral("رونوشت"), QKeySequence::Copy);
  csv_ = MakeAction(view, "gridCsv", QStringLiteral("ذخیره به صورت CSV…"));
  print_ = MakeAction(view, "gridPrint", QStringLiteral("چاپ…"), QKeySequence::Print);
  pdf_ = MakeAction(view, "gridPdf", QStringLiteral("ذخیره به صورت PDF…"));
  xlsx_ = MakeAction(view, "gridXlsx", QStringLiteral("ذخیره به صورت Excel…"));
  // Two cases disable the item: a build without the writer, which also changes the caption, and a
  // source with no workbook function, which keeps it.
  if (!XlsxExportAvailable()) {
    xlsx_->setText(QStringLiteral("ذخیره به صورت Excel (در این نسخه برنامه نیست)"));
    xlsx_->setEnabled(false);
  } else if (!source_.workbook) {
    xlsx_->setEnabled(false);
  }
  // Copy opens no dialog and is connected directly; the others go through guarded(), which looks
  // up the guard when triggered, so it may be set after construction.
  connect(copy_, &QAction::triggered, this, &GridExportActions::copy);
  connect(csv_, &QAction::triggered, this, [this] { guarded([this] { saveCsv(); }); });
  connect(print_, &QAction::triggered, this, [this] { guarded([this] { print(); }); });
  connect(pdf_, &QAction::triggered, this, [this] { guarded([this] { savePdf(); }); });
  connect(xlsx_, &QAction::triggered, this, [this] { guarded([this] { saveXlsx(); }); });
}

// A guard has to call the work it is handed, or the item does nothing. Calling saveCsv(), print()
// and the like directly bypasses it.
void GridExportActions::guarded(const std::function<void()> &work) {
  if (guard_)
    guard_(work);
  else
    work();
}

void GridExportActions::setShortcutContext(Qt::ShortcutContext context) {
  copy_->setShortcutContext(context);
  print_->setShortcutContext(context);
}

void GridExportActions::addTo(QMenu *menu) const {
  menu->addAction(copy_);
  menu->addAction(csv_);
  menu->addSeparator();
  menu->addAction(print_);
  menu->addAction(pdf_);
  menu->addAction(xlsx_);
}

// A later call replaces the extras, or clears them when given none, without installing the filter
// again.
void GridExportActions::installContextMenu(std::function<void(QMenu &)> extras) {
  extras_ = std::move(extras);
  if (menuInstalled_) return;
  menuInstalled_ = true;
  // A right click arrives at the viewport, the Menu key at the view.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
}

bool GridExportActions::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ContextMenu && (watched == view_ || watched == view_->viewport())) {
    auto *e = static_cast<QContextMenuEvent *>(event);
    QPoint global = e->globalPos();
    if (e->reason() == QContextMenuEvent::Keyboard) {
      // From the keyboard the menu opens at the current cell.
      QRect cell = view_->visualRect(view_->currentIndex());
      // The cell's rectangle is invalid when there is no current cell, and misses the viewport
      // when the cell is scrolled away; the menu then opens at the middle of the viewport.
      if (!cell.isValid() || !view_->viewport()->rect().intersects(cell))
        cell = QRect(view_->viewport()->rect().center(), QSize(1, 1));
      global = view_->viewport()->mapToGlobal(cell.center());
    }
    showMenu(global);
    e->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Each opening builds a new menu, so the extras can suit the moment. The menu deletes itself on
// closing, and the QPointer then turns null by itself.
void GridExportActions::showMenu(const QPoint &globalPos) {
  if (menu_) menu_->close();
  auto *menu = new QMenu(view_);
  menu->setObjectName(QStringLiteral("gridMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setLayoutDirection(Qt::RightToLeft);
  menu->setFont(UiFont(13));
  addTo(menu);
  if (extras_) extras_(*menu);
  menu_ = menu;
  menu->popup(globalPos);
}

QList<QStringList> GridExportActions::CopiedCells(const QAbstractItemView &view) {
  const QAbstractItemModel *model = view.model();
  QList<QStringList> cells;
  if (!model) return cells;
  const QModelIndexList selected =
      view.selectionModel() ? view.selectionModel()->selectedIndexes() : QModelIndexList();
  // No selection counts like a single cell: the whole grid is taken.
  if (selected.size() <= 1) {
    const auto *table = qobject_cast<const QTableView *>(&view);
    if (table && table->horizontalHeader()->isVisible()) {
      QStringList header;
      for (int c = 0; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      cells << header;
    }
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < model->columnCount(); ++c)
        row << model->index(r, c).data(Qt::DisplayRole).toString();
      cells << row;
    }
    return cells;
  }
  // Finds the smallest rectangle around the selection. Cells (2,1) and (4,3) give rows 2 to 4 and
  // columns 1 to 3, a block of three by three; the text of (4,3) lands at [2][2].
  int top = INT_MAX, bottom = -1, first = INT_MAX, last = -1;
  for (const QModelIndex &i : selected) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    first = std::min(first, i.column());
    last = std::max(last, i.column());
  }
  // Every row is filled with empty strings first, so the indexed writes below always find their
  // place.
  for (int r = top; r <= bottom; ++r) cells << QStringList(last - first + 1, QString());
  for (const QModelIndex &i : selected)
    cells[i.row() - top][i.column() - first] = i.data(Qt::DisplayRole).toString();
  return cells;
}

// Each row ends with a line break, the last one included.
QString GridExportActions::TabSeparated(const QList<QStringList> &cells) {
  QString text;
  for (const QStringList &row : cells) {
    QStringList fields;
    fields.reserve(row.size());
    for (const QString &cell : row) fields << TabField(cell);
    text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

QString GridExportActions::HtmlTable(const QList<QStringList> &cells) {
  QString html = QStringLiteral(
      "<html><head><meta charset=\"utf-8\"></head><body><table dir=\"rtl\" border=\"1\">");
  for (const QStringList &row : cells) {
    html += QStringLiteral("<tr>");
    // Escaping keeps a cell holding "<" or "&" as text instead of markup.
    for (const QString &cell : row)
      html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table></body></html>");
  return html;
}

// Both forms go out together, and the program pasted into picks the one it prefers. The clipboard
// takes ownership of the data.
void GridExportActions::copy() {
  const QList<QStringList> cells = CopiedCells(*view_);
  auto *data = new QMimeData;
  data->setText(TabSeparated(cells));
  data->setHtml(HtmlTable(cells));
  QGuiApplication::clipboard()->setMimeData(data);
}

QString GridExportActions::pickFile(const QString &extension, const QString &filter) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString proposed = QDir(folder).filePath(source_.fileStem + extension);
  QString path = prompter_.pickSaveFile(proposed, filter);
  // An empty path means no file was chosen and stays empty. "report" becomes "report.csv", while
  // "report.txt" keeps its own suffix.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += extension;
  return path;
}

void GridExportActions::reportUnwritten(const QString &path, const QString &why) {
  // The isolate keeps the path's parts in left-to-right order inside the Persian sentence.
  QString text = QStringLiteral("فایل %1 ذخیره نشد").arg(LeftToRightIsolate(path));
  if (!why.isEmpty()) text += QStringLiteral(": ") + why;
  prompter_.showMessage(text);
}

QString IncompleteReportMessage(const QString &failedText) {
  return QStringLiteral(
             "این گزارش کامل تهیه نشده است («%1» خوانده نشد)؛ "
             "چیزی ذخیره یا چاپ نشد")
      .arg(failedText);
}

bool GridExportActions::refusesIncomplete() {
  // A source without this function counts as whole.
  const QString why = source_.incomplete ? source_.incomplete() : QString();
  if (why.isEmpty()) return false;
  prompter_.showMessage(why);
  return true;
}

// False covers a refusal, no file chosen and a failed write; only the last is reported as
// unwritten.
bool GridExportActions::saveCsv() {
  if (refusesIncomplete()) return false;
  const QString path = pickFile(QStringLiteral(".csv"), QStringLiteral("CSV|*.csv"));
  if (path.isEmpty()) return false;
  bool written = false;
  QString why;
  {
    // The block ends before any message is shown, so the message box has the normal pointer. Cells
    // use the default treatment, which puts "'" before formula-like fields.
    WaitCursor wait;
    written = WriteOutputFile(path, CsvBytes(source_.records(), ByteOrderMark::With), &why);
  }
  if (!written) reportUnwritten(path, why);
  return written;
}

bool GridExportActions::savePdf() {
  if (refusesIncomplete()) return false;
  const QString path = pickFile(QStringLiteral(".pdf"), QStringLiteral("PDF|*.pdf"));
  if (path.isEmpty()) return false;
  bool written = false;
  QString why;
  {
    WaitCursor wait;
    written = WriteSheetPdf(source_.sheet(), path, &why);
  }
  if (!written) reportUnwritten(path, why);
  return written;
}

bool GridExportActions::saveXlsx() {
  if (refusesIncomplete()) return false;
  // The disabled action does not stop a direct call, and calling an unset workbook function would
  // throw.
  if (!XlsxExportAvailable() || !source_.workbook) return false;
  const QString path = pickFile(QStringLiteral(".xlsx"), QStringLiteral("Excel|*.xlsx"));
  if (path.isEmpty()) return false;
  bool written = false;
  QString why;
  {
    WaitCursor wait;
    written = WriteXlsxReport(source_.workbook(), path, &why);
  }
  if (!written) reportUnwritten(path, why);
  return written;
}

void GridExportActions::print() {
  if (refusesIncomplete()) return;
  // Taken once, so every repaint of the preview draws the same data.
  const ReportSheet sheet = source_.sheet();
  QPrinter printer(QPrinter::HighResolution);
  // The resolution the PDF is made at, so the preview and the printer show
  // the very pages of the PDF.
  printer.setResolution(kSheetResolution);
  printer.setDocName(sheet.reportName);
  printer.setCreator(sheet.programName);
  // The layout is set before the dialog is made, so that its first pages already have the right
  // size.
  SetSheetPageLayout(sheet, printer);
  QPrintPreviewDialog dialog(&printer, view_->window());
  dialog.setObjectName(QStringLiteral("printPreview"));
  dialog.setWindowTitle(sheet.reportName);
  // Large enough to read a page at once.
  dialog.resize(view_->window()->size());
  // The signal can come again while the dialog is open. Capturing the sheet by reference holds
  // because exec() blocks here and the sheet, declared earlier, outlives the dialog.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&sheet](QPrinter *target) {
    WaitCursor wait;
    PaintSheet(sheet, *target);
  });
  dialog.exec();
}
