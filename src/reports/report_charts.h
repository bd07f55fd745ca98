#pragma once

#include "reports/chart_data.h"

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

class QChart;
class QChartView;
class QPagedPaintDevice;

// The charts of the two reports, drawn with Qt Charts from their chart data.
// The window and kazhvan-tool draw them with the same calls.

// The legend of the program's charts, read from the right: each entry's
// colour stands on the right of its name, and the entries run from right to
// left in rows (at the foot of a chart) or one under the other (beside it).
// Qt's own legend puts the colour on the left whatever the direction.
class ChartLegend : public QGraphicsObject {
  Q_OBJECT
 public:
  struct Entry {
    QString label;
    QColor colour;
    bool line = false;  // drawn as a stroke with a dot instead of a square
  };
  ChartLegend(const QList<Entry> &entries, const QFont &font, bool oneColumn,
              QGraphicsItem *parent);

  const QList<Entry> &entries() const { return entries_; }
  // Lays the entries out within this width.
  void layOut(double width);
  // Where entry i's colour and name are, in the legend's coordinates.
  QRectF swatchRect(int i) const { return swatches_.value(i); }
  QRectF textRect(int i) const { return texts_.value(i); }

  QRectF boundingRect() const override { return QRectF(0, 0, width_, height_); }
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

 private:
  QList<Entry> entries_;
  QFont font_;
  bool oneColumn_;
  double width_ = 0;
  double height_ = 0;
  QList<QRectF> swatches_;
  QList<QRectF> texts_;
};

// The legend of a chart made here.
ChartLegend *LegendOf(QChart *chart);

// The comparison: a stacked bar of the nine costs per month, income and
// savings as lines, the months running from right to left.
QChart *NewComparisonChart(const ComparisonChartData &data, const QFont &font);
// The budget report: per cost category the plan beside the spending, the
// spending red where it passed the plan.
QChart *NewBudgetChart(const BudgetChartData &data, const QFont &font);
// The statement: a donut of the costs by category, and income, costs and the
// total beside it.
QChart *NewStatementChart(const StatementChartData &data, const QFont &font);

// Bars, lines and slices show their tooltips (month, category, amount) on
// hovering.

// The chart as a picture of the given size, laid out for it.
QImage ChartImage(QChartView &view, const QSize &size);
// Draws the chart on every page of a printer or PDF writer: one page, the
// chart kept in proportion and as large as the page allows.
bool PaintChartPage(QChartView &view, QPagedPaintDevice &device);
// The chart as a one-page A4 PDF in landscape. False when it was not written.
bool SaveChartPdf(QChartView &view, const QString &path);
// A picture of the chart as a PNG file, written whole or not at all. False
// when it was not written.
bool SaveChartPng(const QImage &picture, const QString &path, QString *why = nullptr);

// The size kazhvan-tool draws its pictures in.
constexpr int kChartPictureWidth = 1280;
constexpr int kChartPictureHeight = 720;
