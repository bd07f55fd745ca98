#include "reports/report_print.h"

#include "app/output_file.h"
#include "text/bidi_text.h"
#include "text/pdf_letters.h"
#include "ui/fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr double kMarginMm = 12;
constexpr double kPadXMm = 1.2;  // inside a cell, left and right
constexpr double kPadYMm = 0.9;  // inside a cell, top and bottom
constexpr double kGapMm = 4;     // between heading, table and closing lines
// The smallest a cell's word is drawn before it is broken across lines.
constexpr double kSmallestCellPoints = 5.5;
constexpr int kTextFlags = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap;

QFont PrintFont(double points, bool bold = false) {
  QFont font = UiFont(13);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

std::vector<double> Spread(const QList<int> &weights, int columns, double width) {
  std::vector<double> widths(size_t(columns), columns ? width / columns : 0);
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  if (weights.size() == columns && sum > 0)
    for (int c = 0; c < columns; ++c) widths[size_t(c)] = width * weights[c] / sum;
  return widths;
}

// A cell's font for its text. A single word that does not fit its column, a
// long amount above all, is drawn smaller, as the windows' grids draw it,
// rather than broken across two lines; text with blanks wraps as it is.
QFont CellFont(const QString &text, const QFont &font, const QPaintDevice &device, double inner) {
  if (text.isEmpty() || text.contains(QLatin1Char(' '))) return font;
  const double advance = QFontMetricsF(font, &device).horizontalAdvance(text);
  if (advance <= inner) return font;
  QFont smaller = font;
  smaller.setPointSizeF(std::max(font.pointSizeF() * inner / advance * 0.98, kSmallestCellPoints));
  return smaller;
}

// Whether a picture replays a word where it was drawn: Persian letters
// first and last (marks and joiners inside stay with them), or a number.
// "چاپ:" and "-,900,500" are not such words.
bool ReplaysInPlace(const QString &word) {
  if (word.isEmpty()) return false;
  auto strongRtl = [](QChar c) {
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
  };
  if (strongRtl(word.front()) && strongRtl(word.back()))
    return std::none_of(word.begin(), word.end(), [](QChar c) {
      const QChar::Direction d = c.direction();
      return d == QChar::DirL || d == QChar::DirEN || d == QChar::DirAN || c.isSpace();
    });
  return word.front().isDigit() && word.back().isDigit() &&
         std::all_of(word.begin(), word.end(), [](QChar c) {
           return c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.');
         });
}

// One right-to-left line drawn word by word from its right end, each word a
// run that a picture replays in place; false, with nothing drawn, when a
// word is not such a run.
bool DrawWords(QPainter &painter, const QTextLine &line, const QPointF &origin,
               const QString &text) {
  if (painter.layoutDirection() != Qt::RightToLeft) return false;
  const QStringList words = text.split(QLatin1Char(' '));
  for (const QString &word : words)
    if (!ReplaysInPlace(word)) return false;
  const QFontMetricsF fm(painter.font(), painter.device());
  const double blank = fm.horizontalAdvance(QLatin1Char(' '));
  double right = origin.x() + line.naturalTextRect().right();
  const double baseline = origin.y() + line.y() + line.ascent();
  for (const QString &word : words) {
    const double width = fm.horizontalAdvance(word);
    painter.drawText(QPointF(right - width, baseline), word);
    right -= width + blank;
  }
  return true;
}

// How a cell's text is laid out on a page: the painter's direction, the
// flags' alignment and wrapping.
QTextOption SheetTextOption(const QPainter &painter, int flags) {
  QTextOption option(Qt::Alignment(flags) & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute));
  option.setTextDirection(painter.layoutDirection());
  option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
  return option;
}

// Breaks the layout's text into lines `width` wide, stacked from the top;
// the bottom of each line goes to `bottoms` when given. Returns the height.
double BreakIntoLines(QTextLayout &layout, double width, std::vector<double> *bottoms = nullptr) {
  double height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, height));
    height += line.height();
    if (bottoms) bottoms->push_back(height);
  }
  layout.endLayout();
  return height;
}

// Text into a rectangle, laid out as QPainter::drawText breaks its lines but
// with every line of a right-to-left paragraph flush with its edge (drawText
// leaves the blank where a line was broken at the right of that line). A
// print preview records its pages as pictures, and a picture replays every
// run of text on its own, left to right, so the blanks and colons at the
// ends of Persian runs move ("اسفند1403"); there a line goes word by word,
// or else as glyphs already placed (which cost the preview far more memory).
SheetText LayOutText(const QPainter &painter, double width, int flags, const QString &plain) {
  QTextLayout layout(IsolateSignedNumbers(plain), painter.font(), painter.device());
  layout.setTextOption(SheetTextOption(painter, flags));
  SheetText out;
  out.height = BreakIntoLines(layout, width);
  out.runs = layout.glyphRuns();
  return out;
}

void DrawLaidOut(QPainter &painter, const QRectF &rect, int flags, const SheetText &text) {
  QPointF origin(rect.left(), rect.top());
  if (flags & Qt::AlignVCenter)
    origin.ry() += (rect.height() - text.height) / 2;
  else if (flags & Qt::AlignBottom)
    origin.ry() += rect.height() - text.height;
  for (const QGlyphRun &run : text.runs) painter.drawGlyphRun(origin, run);
}

void DrawText(QPainter &painter, const QRectF &rect, int flags, const QString &plain) {
  if (plain.isEmpty()) return;
  // A loss keeps its sign before its digits in a right-to-left line.
  const QString text = IsolateSignedNumbers(plain);
  QTextLayout layout(text, painter.font(), painter.device());
  layout.setTextOption(SheetTextOption(painter, flags));
  const double height = BreakIntoLines(layout, rect.width());
  QPointF origin(rect.left(), rect.top());
  if (flags & Qt::AlignVCenter)
    origin.ry() += (rect.height() - height) / 2;
  else if (flags & Qt::AlignBottom)
    origin.ry() += rect.height() - height;
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Picture) {
    layout.draw(&painter, origin);
    return;
  }
  if (layout.lineCount() == 1 && DrawWords(painter, layout.lineAt(0), origin, text)) return;
  for (const QGlyphRun &run : layout.glyphRuns()) painter.drawGlyphRun(origin, run);
}

// Only the lines of a text laid out from the top of `rect` that lie between
// top and bottom: a row taller than a page puts on each page the lines of
// its slice, and no others that a reader would find hidden under the clip.
void DrawLinesWithin(QPainter &painter, const QRectF &rect, int flags, const QString &plain,
                     double top, double bottom) {
  if (plain.isEmpty()) return;
  QTextLayout layout(IsolateSignedNumbers(plain), painter.font(), painter.device());
  layout.setTextOption(SheetTextOption(painter, flags | Qt::TextWordWrap));
  BreakIntoLines(layout, rect.width());
  const QPointF origin = rect.topLeft();
  const bool picture =
      painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    const double lineTop = origin.y() + line.y();
    if (lineTop < top - 0.5 || lineTop + line.height() > bottom + 0.5) continue;
    if (!picture) {
      line.draw(&painter, origin);
      continue;
    }
    for (const QGlyphRun &run : line.glyphRuns()) painter.drawGlyphRun(origin, run);
  }
}

// Where the lines of a cell's text end, from the top of its text, laid out
// as DrawText lays them out for a right-to-left page.
std::vector<double> LineBottoms(const QString &text, const QFont &font, const QPaintDevice &device,
                                double width) {
  QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
  option.setTextDirection(Qt::RightToLeft);
  option.setWrapMode(QTextOption::WordWrap);
  QTextLayout layout(IsolateSignedNumbers(text), font, &device);
  layout.setTextOption(option);
  std::vector<double> bottoms;
  BreakIntoLines(layout, width, &bottoms);
  return bottoms;
}

// One line of text across the area, wrapped when it is longer.
double LineHeight(const QString &text, const QFont &font, const QPaintDevice &device,
                  double width) {
  // Whole pixels: a line set at a fraction of one lands a pixel apart in
  // the preview, which rounds where the page does not.
  const QFontMetricsF fm(font, &device);
  if (fm.horizontalAdvance(text) <= width) return std::ceil(fm.height());
  return std::ceil(fm.boundingRect(QRectF(0, 0, width, 1e9), kTextFlags, text).height());
}
}  // namespace

SheetPages::SheetPages(const ReportSheet &sheet, const QPaintDevice &device, const QRectF &area)
    : sheet_(sheet), device_(device), area_(area) {
  mm_ = device.logicalDpiY() / 25.4;
  fonts_ = {PrintFont(14, true), PrintFont(12, true), PrintFont(10), PrintFont(9, true),
            PrintFont(9),        PrintFont(11, true), PrintFont(8)};
  const double width = area_.width();
  widths_ = Spread(sheet.columnWeights, int(sheet.titles.size()), width);
  summaryWidths_ = Spread({}, int(sheet.summaryTitles.size()), width);

  const double gap = kGapMm * mm_;
  headingHeight_ = LineHeight(sheet.programName, fonts_.program, device, width) +
                   LineHeight(sheet.reportName, fonts_.report, device, width) + gap / 2;
  for (const QString &line : sheet.headingLines)
    headingHeight_ += LineHeight(line, fonts_.heading, device, width);
  headingHeight_ += gap;
  if (!sheet.pageHeading.isEmpty())
    pageHeadingHeight_ = LineHeight(sheet.pageHeading, fonts_.footer, device, width) + gap / 2;
  titlesHeight_ = cellHeight(sheet.titles, fonts_.titles, widths_);
  if (!sheet.closingLines.isEmpty()) {
    closingHeight_ = gap;
    for (const QString &line : sheet.closingLines)
      closingHeight_ += LineHeight(line, fonts_.closing, device, width);
  }
  if (!sheet.summaryTitles.isEmpty())
    summaryHeight_ = gap + cellHeight(sheet.summaryTitles, fonts_.titles, summaryWidths_) +
                     cellHeight(sheet.summaryValues, fonts_.cells, summaryWidths_);
  footerHeight_ = QFontMetricsF(fonts_.footer, &device).height() + gap;
  const double bottom = std::max(area_.height() - footerHeight_, 1.0);

  // Rows go onto the page while they fit whole; a row that does not fit
  // starts the next page under a fresh title row.
  std::vector<Block> page;
  double y = 0;
  auto newPage = [&] {
    pages_.push_back(std::move(page));
    page.clear();
    y = 0;
  };
  auto place = [&](Kind kind, int row, double height) {
    page.push_back({kind, row, y, height});
    y += height;
  };
  auto startPage = [&](bool titles) {
    newPage();
    if (pageHeadingHeight_ > 0) place(Kind::PageHeading, -1, pageHeadingHeight_);
    if (titles) place(Kind::Titles, -1, titlesHeight_);
  };
  const double padY = kPadYMm * mm_;
  const double padX = kPadXMm * mm_;
  // The room under the title row of a fresh page.
  const double fullRoom = bottom - pageHeadingHeight_ - titlesHeight_;
  auto placeRow = [&](Kind kind, int row, double h) {
    if (h <= fullRoom || sheet.rows.isEmpty()) {
      if (y + h > bottom && page.back().kind != Kind::Titles) startPage(true);
      place(kind, row, h);
      return;
    }
    // Taller than a page: it starts where it is and goes on over the next
    // pages under their title rows, cut only where a line of its tallest
    // cell ends, so that no line is cut through or drawn over the foot.
    const QStringList &cells = kind == Kind::Row ? sheet.rows[row] : sheet.totalRows[row];
    const QFont &font = kind == Kind::Row ? fonts_.cells : fonts_.titles;
    std::vector<double> cuts;
    for (size_t c = 0; c < widths_.size(); ++c) {
      std::vector<double> b = LineBottoms(cells.value(qsizetype(c)), font, device,
                                          std::max(widths_[c] - 2 * padX, 1.0));
      if (!b.empty() && (cuts.empty() || b.back() > cuts.back())) cuts = std::move(b);
    }
    for (double &cut : cuts) cut += padY;
    const double firstLine = cuts.empty() ? h : cuts.front();
    if (bottom - y < 3 * firstLine && page.back().kind != Kind::Titles) startPage(true);
    double offset = 0;
    while (offset < h) {
      // A page with no room at all (margins larger than the paper) still
      // takes the rest, so that the row ends.
      double room = bottom - y;
      if (room <= 0) room = std::max(fullRoom, h - offset);
      double end = offset + room >= h ? h : offset;
      for (double cut : cuts)
        if (cut > offset && cut <= offset + room) end = cut;
      // A single line taller than the room: cut where the room ends.
      if (end <= offset) end = std::min(h, offset + room);
      page.push_back({kind, row, y, end - offset, offset, h});
      y += end - offset;
      offset = end;
      if (offset < h) startPage(true);
    }
  };
  place(Kind::Heading, -1, headingHeight_);
  place(Kind::Titles, -1, titlesHeight_);
  // Texts that more than a few rows hold are shaped once when painted.
  QHash<QString, int> seen;
  for (const QStringList &row : sheet.rows)
    for (const QString &text : row)
      if (!text.isEmpty() && ++seen[text] == 4) repeated_.insert(text);
  for (int r = 0; r < sheet.rows.size(); ++r)
    placeRow(Kind::Row, r, cellHeight(sheet.rows[r], fonts_.cells, widths_));
  for (int r = 0; r < sheet.totalRows.size(); ++r)
    placeRow(Kind::TotalRow, r, cellHeight(sheet.totalRows[r], fonts_.titles, widths_));
  for (auto [kind, height] :
       {std::pair{Kind::Closing, closingHeight_}, std::pair{Kind::Summary, summaryHeight_}}) {
    if (height <= 0) continue;
    if (y + height > bottom) startPage(false);
    place(kind, -1, height);
  }
  newPage();
}

double SheetPages::cellHeight(const QStringList &cells, const QFont &font,
                              const std::vector<double> &widths) const {
  const double pad = kPadXMm * mm_;
  double h = QFontMetricsF(font, &device_).height();
  for (size_t c = 0; c < widths.size(); ++c) {
    const QString text = cells.value(qsizetype(c));
    const double inner = std::max(widths[c] - 2 * pad, 1.0);
    const QFontMetricsF fm(CellFont(text, font, device_, inner), &device_);
    if (text.isEmpty() || fm.horizontalAdvance(text) <= inner) continue;
    h = std::max(h, fm.boundingRect(QRectF(0, 0, inner, 1e9), kTextFlags, text).height());
  }
  return h + 2 * kPadYMm * mm_;
}

QList<int> SheetPages::rowsOn(int page) const {
  QList<int> rows;
  if (page < 0 || page >= pageCount()) return rows;
  for (const Block &b : pages_[size_t(page)])
    if (b.kind == Kind::Row && (b.offset == 0 || rows.isEmpty() || rows.back() != b.row))
      rows << b.row;
  return rows;
}

void SheetPages::paintRow(QPainter &painter, const QStringList &cells,
                          const std::vector<double> &widths, double top, double height,
                          const QFont &font, bool titles) const {
  const double pad = kPadXMm * mm_;
  // Column 0 stands at the right, as in the windows.
  double right = area_.right();
  for (size_t c = 0; c < widths.size(); ++c) {
    const QRectF cell(right - widths[c], area_.top() + top, widths[c], height);
    if (titles) painter.fillRect(cell, QColor(230, 230, 230));
    painter.drawRect(cell);
    const QString text = cells.value(qsizetype(c));
    const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
    painter.setFont(CellFont(text, font, device_, std::max(inner.width(), 1.0)));
    const bool picture =
        painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    if (!picture && !text.isEmpty() && repeated_.contains(text)) {
      // Shaped once for all the rows that hold it.
      const QString key = text + QChar(0) + QString::number(c) + QChar(0) +
                          QString::number(&font == &fonts_.titles);
      auto it = laidOut_.constFind(key);
      if (it == laidOut_.constEnd())
        it = laidOut_.insert(key, LayOutText(painter, inner.width(), kTextFlags, text));
      DrawLaidOut(painter, inner, kTextFlags, *it);
    } else {
      DrawText(painter, inner, kTextFlags, text);
    }
    right -= widths[c];
  }
}

void SheetPages::paintSlice(QPainter &painter, const QStringList &cells, const Block &b) const {
  const bool total = b.kind == Kind::TotalRow;
  const QFont &font = total ? fonts_.titles : fonts_.cells;
  const QRectF slice(area_.left(), area_.top() + b.top, area_.width(), b.height);
  painter.save();
  painter.setClipRect(slice);
  // The whole row, shifted up by what earlier pages showed, seen through
  // this page's slice; its text starts at the top, line under line.
  const double pad = kPadXMm * mm_;
  double right = area_.right();
  const int flags = (kTextFlags & ~Qt::AlignVCenter) | Qt::AlignTop;
  for (size_t c = 0; c < widths_.size(); ++c) {
    const QRectF whole(right - widths_[c], area_.top() + b.top - b.offset, widths_[c], b.full);
    const QRectF shown(right - widths_[c], slice.top(), widths_[c], slice.height());
    if (total) painter.fillRect(shown, QColor(230, 230, 230));
    painter.drawRect(shown);
    const QString text = cells.value(qsizetype(c));
    const QRectF inner = whole.adjusted(pad, kPadYMm * mm_, -pad, 0);
    painter.setFont(CellFont(text, font, device_, std::max(inner.width(), 1.0)));
    DrawLinesWithin(painter, inner, flags, text, slice.top(), slice.bottom());
    right -= widths_[c];
  }
  painter.restore();
}

void SheetPages::paint(QPainter &painter, int page) const {
  if (page < 0 || page >= pageCount()) return;
  painter.save();
  painter.setLayoutDirection(Qt::RightToLeft);
  QPen pen(Qt::black);
  pen.setWidthF(0.2 * mm_);
  painter.setPen(pen);
  const double width = area_.width();
  for (const Block &b : pages_[size_t(page)]) {
    switch (b.kind) {
      case Kind::Heading: {
        double y = area_.top() + b.top;
        auto line = [&](const QString &text, const QFont &font, int align) {
          const double h = LineHeight(text, font, device_, width);
          painter.setFont(font);
          DrawText(painter, QRectF(area_.left(), y, width, h),
                   align | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap, text);
          y += h;
        };
        line(sheet_.programName, fonts_.program, Qt::AlignHCenter);
        line(sheet_.reportName, fonts_.report, Qt::AlignHCenter);
        y += kGapMm * mm_ / 2;
        for (const QString &text : sheet_.headingLines) line(text, fonts_.heading, Qt::AlignRight);
        break;
      }
      case Kind::PageHeading: {
        painter.setFont(fonts_.footer);
        const double h = b.height - kGapMm * mm_ / 2;
        DrawText(painter, QRectF(area_.left(), area_.top() + b.top, width, h),
                 Qt::AlignHCenter | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap,
                 sheet_.pageHeading);
        break;
      }
      case Kind::Titles:
        paintRow(painter, sheet_.titles, widths_, b.top, b.height, fonts_.titles, true);
        break;
      case Kind::Row:
      case Kind::TotalRow: {
        const bool total = b.kind == Kind::TotalRow;
        const QStringList &cells = total ? sheet_.totalRows[b.row] : sheet_.rows[b.row];
        if (b.full > 0)
          paintSlice(painter, cells, b);
        else
          paintRow(painter, cells, widths_, b.top, b.height, total ? fonts_.titles : fonts_.cells,
                   total);
        break;
      }
      case Kind::Closing: {
        double y = area_.top() + b.top + kGapMm * mm_;
        painter.setFont(fonts_.closing);
        for (const QString &text : sheet_.closingLines) {
          const double h = LineHeight(text, fonts_.closing, device_, width);
          DrawText(painter, QRectF(area_.left(), y, width, h), kTextFlags, text);
          y += h;
        }
        break;
      }
      case Kind::Summary: {
        const double top = b.top + kGapMm * mm_;
        const double h1 = cellHeight(sheet_.summaryTitles, fonts_.titles, summaryWidths_);
        paintRow(painter, sheet_.summaryTitles, summaryWidths_, top, h1, fonts_.titles, true);
        paintRow(painter, sheet_.summaryValues, summaryWidths_, top + h1,
                 b.height - h1 - kGapMm * mm_, fonts_.cells, false);
        break;
      }
    }
  }
  painter.setFont(fonts_.footer);
  const QString footer = QStringLiteral("صفحه %1 از %2").arg(page + 1).arg(pageCount());
  const double fh = QFontMetricsF(fonts_.footer, &device_).height();
  DrawText(painter, QRectF(area_.left(), area_.bottom() - fh, width, fh),
           Qt::AlignHCenter | Qt::AlignVCenter, footer);
  painter.restore();
}

void SetSheetPageLayout(const ReportSheet &sheet, QPagedPaintDevice &device) {
  device.setPageLayout(QPageLayout(
      QPageSize(QPageSize::A4), sheet.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

int PaintSheet(const ReportSheet &sheet, QPagedPaintDevice &device) {
  const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const SheetPages pages(sheet, device, QRectF(QPointF(0, 0), QSizeF(paint.size())));
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  for (int p = 0; p < pages.pageCount(); ++p) {
    if (p > 0) device.newPage();
    pages.paint(painter, p);
  }
  painter.end();
  return pages.pageCount();
}

bool WriteSheetPdf(const ReportSheet &sheet, const QString &path, QString *why) {
  // A file half written stays out of the way of an older one.
  OutputFile file(path);
  auto failed = [&] {
    if (why) *why = file.errorText();
    return false;
  };
  if (!file.open()) return failed();
  int pages = 0;
  // Made in memory first, so that its text can be put right before the
  // file gets it.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kSheetResolution);
    writer.setTitle(sheet.reportName);
    writer.setCreator(sheet.programName);
    SetSheetPageLayout(sheet, writer);
    pages = PaintSheet(sheet, writer);
  }
  if (pages == 0) {
    file.cancel();
    return failed();
  }
  // Copied and searched as typed: the letters, not their joined forms.
  RestoreTypedLetters(bytes);
  if (file.device()->write(bytes) != bytes.size()) {
    file.cancel();
    return failed();
  }
  return file.commit() || failed();
}
