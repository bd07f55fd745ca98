#include "reports/report_charts.h"

#include "app/output_file.h"
#include "text/bidi_text.h"
#include "text/pdf_letters.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QTextDocument>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Any alpha in the value is ignored, so the colour is opaque.
QColor Colour(ChartRgb rgb) {
  return QColor::fromRgb(QRgb(rgb));
}

// Sizes in pixels rather than points keep the text in proportion to the chart when the scene is
// scaled onto a page of another resolution.
QFont Sized(QFont font, int pixels, bool bold = false) {
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void Tip(const QString &text) {
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(QCursor::pos(), IsolateSignedNumbers(text));
}

// Legend measures in chart pixels. kSwatch is also the height of a line entry's swatch; kGap parts
// colour from name, kSpacing parts entries in a row, kEdge parts the legend from the chart's
// border.
constexpr double kSwatch = 12;
constexpr double kLineSwatch = 22;
constexpr double kGap = 6;
constexpr double kSpacing = 20;
constexpr double kRowGap = 6;
constexpr double kEdge = 10;

// What every chart of the program shares: right to left, the program's
// face, and a legend of its own instead of Qt's.
QChart *NewChart(const QString &title, const QFont &font) {
  auto *chart = new QChart;
  chart->setLayoutDirection(Qt::RightToLeft);
  chart->setTitle(title);
  chart->setTitleFont(Sized(font, 17, true));
  // An animated series would be caught part-way by a picture taken right after the chart is built.
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  chart->layout()->setContentsMargins(4, 4, 4, 4);
  return chart;
}

// Keeps the legend at the foot of the chart, or on its right, as the chart
// changes size; the plot gives it room.
void PlaceLegend(QChart *chart, ChartLegend *legend, Qt::Alignment where, double below = 0) {
  auto place = [chart, legend, where, below] {
    const QRectF r = chart->rect();
    if (where == Qt::AlignBottom) {
      legend->layOut(r.width() - 2 * kEdge);
      const double h = legend->boundingRect().height();
      legend->setPos(kEdge, r.height() - h - kEdge);
      chart->setMargins(QMargins(8, 8, 8, int(h + kEdge + below)));
    } else {
      legend->layOut(r.width() / 3);
      const QRectF box = legend->boundingRect();
      legend->setPos(r.width() - box.width() - kEdge, (r.height() - box.height()) / 2);
      chart->setMargins(QMargins(8, 8, int(box.width() + 2 * kEdge), 8));
    }
  };
  QObject::connect(chart, &QGraphicsWidget::geometryChanged, legend, place);
  place();
}

// The month names under the bars, drawn here rather than by the axis: Qt's
// category axis drops a label that reaches past the plot's edge (the first
// month's, always) and cuts a label longer than its share of the width
// ("فروردین 14..."). Each label is the month's name over its year, whole;
// as many as the width holds, always the first and the last month.
class MonthLabels : public QGraphicsObject {
 public:
  static constexpr double kGap = 12;
  MonthLabels(const ComparisonChartData &data, const QFont &font, QChart *chart)
      : QGraphicsObject(chart), chart_(chart), font_(font) {
    setObjectName(QStringLiteral("monthLabels"));
    for (const QString &label : data.months) {
      const qsizetype blank = label.lastIndexOf(QLatin1Char(' '));
      names_ << (blank < 0 ? label : label.left(blank));
      years_ << (blank < 0 ? QString() : label.mid(blank + 1));
    }
    const QFontMetricsF fm(font_);
    for (qsizetype i = 0; i < names_.size(); ++i)
      width_ = std::max({width_, fm.horizontalAdvance(names_[i]), fm.horizontalAdvance(years_[i])});
    QObject::connect(chart, &QChart::plotAreaChanged, this, [this] { place(); });
    place();
  }
  // Room the labels take under the plot.
  static double Height(const QFont &font) { return 2 * QFontMetricsF(font).height() + 6; }
  const QList<int> &shown() const { return shown_; }
  QString text(int i) const { return names_.value(i) + QLatin1Char(' ') + years_.value(i); }

  QRectF boundingRect() const override { return chart_->rect(); }
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override {
    painter->save();
    painter->setFont(font_);
    painter->setPen(QColor(0x30, 0x30, 0x30));
    const double line = QFontMetricsF(font_).height();
    for (qsizetype k = 0; k < shown_.size(); ++k) {
      const int i = shown_[k];
      const QRectF box(centres_[k] - width_ / 2 - 4, top_, width_ + 8, line);
      painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop, names_[i]);
      painter->drawText(box.translated(0, line), Qt::AlignHCenter | Qt::AlignTop, years_[i]);
    }
    painter->restore();
  }

 private:
  void place() {
    prepareGeometryChange();
    const QRectF plot = chart_->plotArea();
    const int n = int(names_.size());
    const int fit = n > 0 ? std::max(2, int(plot.width() / (width_ + kGap))) : 0;
    shown_ = ChartMonthLabelIndexes(n, std::min(fit, kMostMonthLabels));
    centres_.clear();
    const double half = width_ / 2 + 4;
    for (int i : shown_) {
      // The months fill the axis from -0.5 to n - 0.5; a label at either
      // end stays inside the chart.
      const double x = plot.left() + (i + 0.5) * plot.width() / std::max(n, 1);
      centres_ << std::clamp(x, half, std::max(half, chart_->rect().width() - half));
    }
    top_ = plot.bottom() + 4;
    update();
  }
  QChart *chart_;
  QFont font_;
  QStringList names_, years_;
  double width_ = 0;
  QList<int> shown_;
  QList<double> centres_;
  double top_ = 0;
};

// A line of text set right to left, for the lines beside the donut.
class RightToLeftText : public QGraphicsTextItem {
 public:
  RightToLeftText(const QStringList &lines, const QFont &font, QGraphicsItem *parent)
      : QGraphicsTextItem(parent) {
    setFont(font);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight);
    document()->setDefaultTextOption(option);
    // A loss keeps its sign before its digits in the right-to-left lines.
    setPlainText(IsolateSignedNumbers(lines.join(QLatin1Char('\n'))));
    setObjectName(QStringLiteral("summary"));
  }
};
// The amounts on the right, where a reader from the right meets them first,
// labelled at the scale's ticks.
QCategoryAxis *AddAmountAxis(QChart *chart, const ChartAxisScale &scale, const QFont &font) {
  auto *amounts = new QCategoryAxis;
  amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  amounts->setLabelsFont(Sized(font, 12));
  amounts->setRange(scale.low, scale.high);
  amounts->setStartValue(scale.low);
  for (double tick : scale.ticks()) amounts->append(ChartAmountText(tick), tick);
  chart->addAxis(amounts, Qt::AlignRight);
  return amounts;
}

}  // namespace

ChartLegend::ChartLegend(const QList<Entry> &entries, const QFont &font, bool oneColumn,
                         QGraphicsItem *parent)
    : QGraphicsObject(parent), entries_(entries), font_(font), oneColumn_(oneColumn) {
  setObjectName(QStringLiteral("legend"));
  // A provisional width, so that the bounding rectangle is filled in before PlaceLegend gives the
  // real one.
  layOut(600);
}

// Measures the entries, breaks them into rows, then sets the rectangles that paint and the rect
// getters read. Rectangle i belongs to entry i, whatever row it lands in.
void ChartLegend::layOut(double width) {
  // Has to come before width_ and height_ change, since the scene still tracks the item by its old
  // bounding rectangle.
  prepareGeometryChange();
  const QFontMetricsF metrics(font_);
  const double rowHeight = std::max(metrics.height(), kSwatch) + kRowGap;
  swatches_.clear();
  texts_.clear();
  QList<double> entryWidths;
  double widest = 0;
  for (const Entry &e : entries_) {
    const double w = (e.line ? kLineSwatch : kSwatch) + kGap + metrics.horizontalAdvance(e.label);
    entryWidths << w;
    widest = std::max(widest, w);
  }
  // The order matters: one column first shrinks to its widest entry, then either form is raised to
  // at least that width, so a single entry fits any row.
  if (oneColumn_) width = std::min(width, widest);
  width = std::max(width, widest);
  // Rows from the right edge leftwards; each row then centred (or, in one
  // column, set against the right edge).
  QList<QList<int>> rows;
  double used = 0;
  for (int i = 0; i < entries_.size(); ++i) {
    // Spacing counts from a row's second entry on. With width 300 and entries of 100, 120 and 90,
    // the first two use 240; the third needs 110 more and opens a new row.
    const double need = entryWidths[i] + (rows.isEmpty() || rows.back().isEmpty() ? 0 : kSpacing);
    if (rows.isEmpty() || oneColumn_ || used + need > width) {
      rows.append(QList<int>());
      used = 0;
    }
    used += rows.back().isEmpty() ? entryWidths[i] : entryWidths[i] + kSpacing;
    rows.back() << i;
  }
  swatches_.resize(entries_.size());
  texts_.resize(entries_.size());
  for (int r = 0; r < rows.size(); ++r) {
    double rowWidth = 0;
    for (int i : rows[r]) rowWidth += entryWidths[i] + (i == rows[r].front() ? 0 : kSpacing);
    // x is the right edge of the next entry. A row of 240 in a width of 300 starts at 270, leaving
    // 30 on both sides; after an entry of 100 and the spacing, the next starts at 150.
    double x = oneColumn_ ? width : width - (width - rowWidth) / 2;
    const double y = r * rowHeight;
    for (int i : rows[r]) {
      const double swatch = entries_[i].line ? kLineSwatch : kSwatch;
      const double mid = y + (rowHeight - kRowGap) / 2;
      swatches_[i] = QRectF(x - swatch, mid - kSwatch / 2, swatch, kSwatch);
      const double text = entryWidths[i] - swatch - kGap;
      texts_[i] = QRectF(x - swatch - kGap - text, y, text, rowHeight - kRowGap);
      x -= entryWidths[i] + kSpacing;
    }
  }
  // The height includes the gap under the last row. With no entries it is 0.
  width_ = width;
  height_ = rows.size() * rowHeight;
  update();
}

void ChartLegend::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setLayoutDirection(Qt::RightToLeft);
  painter->setFont(font_);
  for (int i = 0; i < entries_.size(); ++i) {
    const Entry &e = entries_[i];
    const QRectF s = swatches_[i];
    if (e.line) {
      painter->setPen(QPen(e.colour, 3));
      painter->drawLine(QPointF(s.left(), s.center().y()), QPointF(s.right(), s.center().y()));
      // Without a pen the dot keeps its radius of 4; the stroke's pen would widen it.
      painter->setPen(Qt::NoPen);
      painter->setBrush(e.colour);
      painter->drawEllipse(s.center(), 4, 4);
    } else {
      painter->setPen(e.colour.darker(130));
      painter->setBrush(e.colour);
      painter->drawRect(s);
    }
    painter->setPen(QColor(0x30, 0x30, 0x30));
    painter->drawText(texts_[i], Qt::AlignRight | Qt::AlignVCenter, e.label);
  }
  painter->restore();
}

// Looks at the chart's direct children, where the legend is because it was made with the chart as
// parent. Null when there is none.
ChartLegend *LegendOf(QChart *chart) {
  for (QGraphicsItem *item : chart->childItems())
    if (auto *legend = dynamic_cast<ChartLegend *>(item)) return legend;
  return nullptr;
}

// A chart with nothing to draw says why, in the middle of its plot.
void AddEmptyNote(QChart *chart, const QString &text, const QFont &font) {
  auto *note = new RightToLeftText({text}, Sized(font, 16, true), chart);
  note->setObjectName(QStringLiteral("emptyNote"));
  note->setDefaultTextColor(QColor(0x50, 0x50, 0x50));
  auto place = [chart, note] {
    const QRectF plot = chart->plotArea();
    const QRectF box = note->boundingRect();
    note->setPos(plot.center().x() - box.width() / 2, plot.center().y() - box.height() / 2);
  };
  QObject::connect(chart, &QChart::plotAreaChanged, note, place);
  place();
}

QChart *NewComparisonChart(const ComparisonChartData &data, const QFont &font) {
  QChart *chart = NewChart(
      QStringLiteral("درآمد، هزینه‌ها و پس انداز هر ماه"), font);
  if (data.tooLarge) {
    AddEmptyNote(chart, ChartTooLargeNote(), font);
    return chart;
  }
  const auto shared = std::make_shared<const ComparisonChartData>(data);

  auto *bars = new QStackedBarSeries;
  bars->setBarWidth(0.7);
  for (int c = 2; c <= 10; ++c) {
    const ChartCategory &category = ChartCategoryOfColumn(c);
    auto *set = new QBarSet(category.name);
    set->setColor(Colour(category.rgb));
    set->setBorderColor(Colour(category.rgb).darker(130));
    set->append(data.costs[size_t(c - 2)]);
    const int cost = c - 2;
    QObject::connect(set, &QBarSet::hovered, set, [shared, cost](bool on, int month) {
      Tip(on ? ComparisonCostTip(*shared, cost, month) : QString());
    });
    bars->append(set);
  }
  chart->addSeries(bars);

  auto addLine = [&](int column, const QString &name, ChartRgb rgb, const QList<double> &values) {
    auto *line = new QLineSeries;
    line->setName(name);
    QPen pen(Colour(rgb), 3);
    line->setPen(pen);
    const bool dots = values.size() < kLinesWithoutDots;
    line->setPointsVisible(dots);
    line->setMarkerSize(7);
    if (!dots) line->setPen(QPen(Colour(rgb), 2));
    for (qsizetype i = 0; i < values.size(); ++i) line->append(double(i), values[i]);
    QObject::connect(line, &QLineSeries::hovered, line,
                     [shared, column](const QPointF &p, bool on) {
                       const int month = int(std::lround(p.x()));
                       Tip(on ? ComparisonLineTip(*shared, column, month) : QString());
                     });
    chart->addSeries(line);
    return line;
  };
  QLineSeries *income =
      addLine(1, ChartCategoryOfColumn(1).name, ChartCategoryOfColumn(1).rgb, data.income);
  QLineSeries *savings = addLine(11, ChartSavingsName(), ChartSavingsRgb(), data.savings);
  // The plan's costs of each month, dashed, when the book has a plan.
  QLineSeries *planned = nullptr;
  if (!data.planned.isEmpty()) {
    planned = new QLineSeries;
    planned->setName(ChartPlannedName());
    QPen pen(Colour(ChartPlannedRgb()), 2, Qt::DashLine);
    planned->setPen(pen);
    for (qsizetype i = 0; i < data.planned.size(); ++i) planned->append(double(i), data.planned[i]);
    QObject::connect(planned, &QLineSeries::hovered, planned, [shared](const QPointF &p, bool on) {
      Tip(on ? ComparisonPlannedTip(*shared, int(std::lround(p.x()))) : QString());
    });
    chart->addSeries(planned);
  }

  // The months from the left, the amounts on the right, where a reader
  // from the right meets them first.
  auto *months = new QCategoryAxis;
  months->setLabelsVisible(false);
  months->setGridLineVisible(false);
  months->setRange(-0.5, std::max<double>(0.5, double(data.months.size()) - 0.5));
  months->setStartValue(-0.5);
  // The axis keeps the names for whoever reads it; MonthLabels draws them.
  for (int i : data.labelled) months->append(data.months[i], double(i));
  chart->addAxis(months, Qt::AlignBottom);

  QCategoryAxis *amounts = AddAmountAxis(chart, data.scale, font);

  QList<ChartLegend::Entry> entries;
  for (QBarSet *set : bars->barSets()) entries.append({set->label(), set->color(), false});
  entries.append({income->name(), income->color(), true});
  entries.append({savings->name(), savings->color(), true});
  if (planned) entries.append({planned->name(), planned->color(), true});
  const QFont labelFont = Sized(font, 12);
  PlaceLegend(chart, new ChartLegend(entries, Sized(font, 13), false, chart), Qt::AlignBottom,
              MonthLabels::Height(labelFont));
  if (planned) {
    planned->attachAxis(months);
    planned->attachAxis(amounts);
  }

  for (QAbstractSeries *series :
       {static_cast<QAbstractSeries *>(bars), static_cast<QAbstractSeries *>(income),
        static_cast<QAbstractSeries *>(savings)}) {
    series->attachAxis(months);
    series->attachAxis(amounts);
  }
  new MonthLabels(data, labelFont, chart);
  if (data.months.isEmpty()) AddEmptyNote(chart, ComparisonChartEmptyNote(), font);
  return chart;
}

QChart *NewBudgetChart(const BudgetChartData &data, const QFont &font) {
  QChart *chart = NewChart(QStringLiteral("بودجه و خرج هر سرفصل، ") + data.range, font);
  if (data.tooLarge) {
    AddEmptyNote(chart, ChartTooLargeNote(), font);
    return chart;
  }
  const auto shared = std::make_shared<const BudgetChartData>(data);
  auto *bars = new QBarSeries;
  bars->setBarWidth(0.8);
  // The categories run from the right, as the grid lists them from the top.
  const int n = int(data.names.size());
  auto *plan = new QBarSet(QStringLiteral("بودجه"));
  plan->setColor(QColor(0xb0, 0xb0, 0xb0));
  plan->setBorderColor(QColor(0x80, 0x80, 0x80));
  auto *spent = new QBarSet(QStringLiteral("خرج شده"));
  spent->setColor(QColor(0x00, 0x80, 0x80));
  spent->setBorderColor(QColor(0x00, 0x58, 0x58));
  for (int i = n - 1; i >= 0; --i) {
    *plan << data.planned[i];
    *spent << data.spent[i];
    // Past its plan: the category's spending in red.
    if (data.spent[i] > data.planned[i] && data.planned[i] > 0)
      spent->setBarSelected(n - 1 - i, true);
  }
  spent->setSelectedColor(QColor(0xd3, 0x20, 0x20));
  for (QBarSet *set : {spent, plan}) {
    const bool planned = set == plan;
    QObject::connect(set, &QBarSet::hovered, set, [shared, planned, n](bool on, int index) {
      Tip(on ? BudgetBarTip(*shared, n - 1 - index, planned) : QString());
    });
  }
  bars->append(spent);
  bars->append(plan);
  chart->addSeries(bars);

  auto *names = new QCategoryAxis;
  names->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  names->setLabelsFont(Sized(font, 12));
  names->setGridLineVisible(false);
  names->setRange(-0.5, std::max(0.5, double(n) - 0.5));
  names->setStartValue(-0.5);
  for (int i = n - 1; i >= 0; --i) names->append(data.names[i], double(n - 1 - i));
  chart->addAxis(names, Qt::AlignBottom);

  QCategoryAxis *amounts = AddAmountAxis(chart, data.scale, font);
  bars->attachAxis(names);
  bars->attachAxis(amounts);

  QList<ChartLegend::Entry> entries = {
      {plan->label(), plan->color(), false},
      {spent->label(), spent->color(), false},
      {QStringLiteral("بیش از بودجه"), QColor(0xd3, 0x20, 0x20), false}};
  PlaceLegend(chart, new ChartLegend(entries, Sized(font, 13), false, chart), Qt::AlignBottom);
  return chart;
}

QChart *NewStatementChart(const StatementChartData &data, const QFont &font) {
  QChart *chart = NewChart(
      QStringLiteral("هزینه‌ها به تفکیک سرفصل، ") + data.range, font);
  if (data.tooLarge) {
    AddEmptyNote(chart, ChartTooLargeNote(), font);
    return chart;
  }

  auto *pie = new QPieSeries;
  pie->setHoleSize(0.45);
  pie->setPieSize(0.7);
  // The donut on the right, the income and the total on its left.
  pie->setHorizontalPosition(0.58);
  for (const StatementChartSlice &s : data.slices) {
    const ChartCategory &category = ChartCategoryOfColumn(s.column);
    auto *slice = new QPieSlice(StatementSliceLabel(s), s.amount);
    slice->setColor(Colour(category.rgb));
    slice->setBorderColor(Qt::white);
    slice->setLabelFont(Sized(font, 13));
    // Narrow slices keep their share in the legend only, so that labels
    // never run over each other.
    slice->setLabelVisible(s.share >= 0.03);
    slice->setLabelPosition(QPieSlice::LabelOutside);
    const StatementChartSlice copy = s;
    QObject::connect(slice, &QPieSlice::hovered, slice, [slice, copy](bool on) {
      slice->setExploded(on);
      Tip(on ? StatementSliceTip(copy) : QString());
    });
    pie->append(slice);
  }
  chart->addSeries(pie);
  QList<ChartLegend::Entry> entries;
  for (QPieSlice *slice : pie->slices()) entries.append({slice->label(), slice->color(), false});
  PlaceLegend(chart, new ChartLegend(entries, Sized(font, 13), true, chart), Qt::AlignRight);

  auto *summary = new RightToLeftText(StatementSummaryLines(data), Sized(font, 15, true), chart);
  auto place = [chart, summary, pie] {
    const QRectF plot = chart->plotArea();
    const QRectF box = summary->boundingRect();
    // Between the left edge and the donut, centred in the height.
    const double donutLeft = plot.left() + plot.width() * pie->horizontalPosition() -
                             std::min(plot.width(), plot.height()) * pie->pieSize() / 2;
    const double x = std::max(plot.left(), (plot.left() + donutLeft - box.width()) / 2 - 20);
    summary->setPos(x, plot.center().y() - box.height() / 2);
  };
  QObject::connect(chart, &QChart::plotAreaChanged, summary, place);
  place();
  // An empty donut says nothing: a statement of income alone, or of no
  // entries, says so where the donut would be.
  if (data.slices.isEmpty()) AddEmptyNote(chart, StatementChartEmptyNote(data), font);
  return chart;
}

QImage ChartImage(QChartView &view, const QSize &size) {
  view.resize(size);
  // A view that is not shown does not pass its new size on to the chart, so the chart is resized
  // directly. The view keeps the new size afterwards.
  if (view.chart()) view.chart()->resize(size);
  view.setSceneRect(QRectF(QPointF(0, 0), size));
  // The chart lays itself out from posted events.
  QApplication::sendPostedEvents();
  if (view.chart() && view.chart()->layout()) view.chart()->layout()->activate();
  QApplication::processEvents();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  view.scene()->render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
  return image;
}

bool PaintChartPage(QChartView &view, QPagedPaintDevice &device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // In device pixels. The painter's origin is the corner of the printable area, so the target
  // below uses the page's size and not its position.
  const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const QRectF source(QPointF(0, 0), view.viewport()->size());
  // As large as the page allows, in the chart's proportions, centred.
  const double scale = std::min(page.width() / source.width(), page.height() / source.height());
  const QSizeF drawn = source.size() * scale;
  const QRectF target(
      QPointF((page.width() - drawn.width()) / 2, (page.height() - drawn.height()) / 2), drawn);
  view.scene()->render(&painter, target, view.mapToScene(source.toRect()).boundingRect());
  return painter.end();
}

bool SaveChartPng(const QImage &picture, const QString &path, QString *why) {
  OutputFile file(path);
  auto failed = [&] {
    if (why) *why = file.errorText();
    return false;
  };
  if (!file.open()) return failed();
  if (!picture.save(file.device(), "PNG")) {
    file.cancel();
    return failed();
  }
  return file.commit() || failed();
}

bool SaveChartPdf(QChartView &view, const QString &path) {
  // As the report pages are written: a file cut short (a full disk) is
  // told as a failure and leaves an older one in place.
  OutputFile file(path);
  if (!file.open()) return false;
  bool painted = false;
  // Made in memory first, so that its text can be put right before the
  // file gets it.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(300);
    painted = PaintChartPage(view, writer);
  }
  if (!painted) {
    file.cancel();
    return false;
  }
  // Copied and searched as typed: the letters, not their joined forms.
  RestoreTypedLetters(bytes);
  if (file.device()->write(bytes) != bytes.size()) {
    file.cancel();
    return false;
  }
  return file.commit();
}
