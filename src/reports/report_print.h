#pragma once

#include "reports/report_sheet.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>

#include <vector>

class QPagedPaintDevice;

// A cell's text laid out once: its glyph runs and their height, for a text
// that many rows repeat (a heading, a month, an amount).
struct SheetText {
  QList<QGlyphRun> runs;
  double height = 0;
};
class QPaintDevice;
class QPainter;

// The resolution every sheet is laid out and drawn at, on paper and in the
// preview alike: text measured at another resolution breaks its lines
// elsewhere, and the preview would then show other pages than the PDF.
constexpr int kSheetResolution = 300;

// A sheet laid out on the pages of one device. A row never breaks across
// two pages unless it is taller than a page; then it goes on over the next
// pages, cut between lines of its text, never over the foot. Each page after
// the first starts with a short heading (program, report, months, date of
// printing) and repeats the table's title row; every page carries
// "صفحه i از n" at its foot. Printer, PDF and preview all go through here.
class SheetPages {
 public:
  // `area` is the part of each page that may be painted, in the device's
  // pixels (the page without its margins).
  SheetPages(const ReportSheet &sheet, const QPaintDevice &device, const QRectF &area);

  int pageCount() const { return int(pages_.size()); }
  // The rows on a page (indexes into the sheet's rows), for checks.
  QList<int> rowsOn(int page) const;
  void paint(QPainter &painter, int page) const;

 private:
  enum class Kind { Heading, PageHeading, Titles, Row, TotalRow, Closing, Summary };
  struct Block {
    Kind kind;
    int row;  // for Kind::Row and Kind::TotalRow
    double top;
    double height;
    // A row taller than a page is shown in slices: this one starts that far
    // into the row, whose whole height is `full` (0: the row whole).
    double offset = 0;
    double full = 0;
  };
  struct Fonts {
    QFont program, report, heading, titles, cells, closing, footer;
  };

  double cellHeight(const QStringList &cells, const QFont &font,
                    const std::vector<double> &widths) const;
  void paintRow(QPainter &painter, const QStringList &cells, const std::vector<double> &widths,
                double top, double height, const QFont &font, bool titles) const;
  void paintSlice(QPainter &painter, const QStringList &cells, const Block &b) const;

  const ReportSheet &sheet_;
  const QPaintDevice &device_;
  QRectF area_;
  double mm_ = 1;  // device pixels per millimetre
  Fonts fonts_;
  std::vector<double> widths_;         // the table's columns, column 0 first
  std::vector<double> summaryWidths_;  // the summary's columns
  double headingHeight_ = 0;
  double pageHeadingHeight_ = 0;
  double titlesHeight_ = 0;
  double closingHeight_ = 0;
  double summaryHeight_ = 0;
  double footerHeight_ = 0;
  std::vector<std::vector<Block>> pages_;
  QSet<QString> repeated_;
  mutable QHash<QString, SheetText> laidOut_;
};

// A4 in the sheet's orientation, with the program's margins.
void SetSheetPageLayout(const ReportSheet &sheet, QPagedPaintDevice &device);
// Paints every page of the sheet onto a device already set up (a printer
// from its dialog, or a PDF writer); returns the number of pages.
int PaintSheet(const ReportSheet &sheet, QPagedPaintDevice &device);
// The sheet as an A4 PDF with its fonts embedded; false when the file could
// not be written.
bool WriteSheetPdf(const ReportSheet &sheet, const QString &path, QString *why = nullptr);
