#pragma once

#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class Prompter;
class QAbstractItemView;
class QAction;

class QPoint;

// What a grid's export items take from its window.
struct GridExportSource {
  QString fileStem;                             // proposed file name, without extension
  std::function<QList<QStringList>()> records;  // the table as CSV records
  std::function<ReportSheet()> sheet;           // the printed pages
  std::function<XlsxReport()> workbook;         // the Excel workbook; unset: none
  // Why the grid shows a report cut short, or empty when it is whole: such a
  // report is neither saved nor printed, since it would read as a whole one.
  std::function<QString()> incomplete;
};

// The sentence for a report that stopped at the text that did not read.
QString IncompleteReportMessage(const QString &failedText);

// The items that take a result grid out of its window: copy (Ctrl+C), save
// as CSV, print with a preview (Ctrl+P), save as PDF and save as an Excel
// workbook (disabled, and saying so, in a build without the Excel writer). They live on the
// view, so their shortcuts work while it has the focus; a window adds them
// to its own menus as it likes.
class GridExportActions : public QObject {
  Q_OBJECT
 public:
  GridExportActions(QAbstractItemView *view, Prompter &prompter, GridExportSource source,
                    QObject *parent = nullptr);

  QAction *copyAction() const { return copy_; }
  QAction *csvAction() const { return csv_; }
  QAction *printAction() const { return print_; }
  QAction *pdfAction() const { return pdf_; }
  QAction *xlsxAction() const { return xlsx_; }

  // Where Ctrl+C and Ctrl+P work: while the grid has the focus (the
  // default), or anywhere in its window when the grid is what the window
  // shows (the report windows, whose grids give the focus away on any key).
  void setShortcutContext(Qt::ShortcutContext context);

  // Appends the five items to a menu.
  void addTo(QMenu *menu) const;
  // Gives the view a context menu (right click and the Menu key) with the
  // five items; `extras` may add the window's own items at its end.
  void installContextMenu(std::function<void(QMenu &)> extras = {});
  // Runs every item's work; a window whose activation means something wraps
  // the dialogs the items open (file pickers, the preview) with it.
  void setDialogGuard(std::function<void(const std::function<void()> &)> guard) {
    guard_ = std::move(guard);
  }
  // The context menu while it is open, else nullptr.
  QMenu *openMenu() const { return menu_; }

  void copy();
  bool saveCsv();
  void print();
  bool savePdf();
  bool saveXlsx();

  // What Copy puts on the clipboard: the selected cells as a rectangle
  // (cells between them that are not selected stay empty), or the whole
  // grid, its visible header row first, when a single cell is selected.
  static QList<QStringList> CopiedCells(const QAbstractItemView &view);
  static QString TabSeparated(const QList<QStringList> &cells);
  static QString HtmlTable(const QList<QStringList> &cells);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showMenu(const QPoint &globalPos);
  QString pickFile(const QString &extension, const QString &filter);
  // The file that was not written and, when known, why.
  void reportUnwritten(const QString &path, const QString &why);
  // Shows why and returns true when the grid's report is cut short.
  bool refusesIncomplete();
  void guarded(const std::function<void()> &work);

  QAbstractItemView *view_;
  Prompter &prompter_;
  GridExportSource source_;
  QAction *copy_;
  QAction *csv_;
  QAction *print_;
  QAction *pdf_;
  QAction *xlsx_;
  bool menuInstalled_ = false;
  std::function<void(QMenu &)> extras_;
  std::function<void(const std::function<void()> &)> guard_;
  QPointer<QMenu> menu_;
};
