/*
 * Draws a comparison chart to a PNG from the command line: NewPictureApplication has to run first,
 * since WriteComparisonPicture refuses to draw without a QApplication.
 */
#include "app/tool_chart_command.h"

#include "reports/chart_data.h"
#include "reports/report_charts.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QChart>
#include <QChartView>

#include <cstring>

// QApplication keeps the reference to argc, so argc and argv must outlive the returned object.
std::unique_ptr<QCoreApplication> NewPictureApplication(int &argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--format") == 0 && std::strcmp(argv[i + 1], "png") == 0) {
      // Qt picks its platform while QApplication is constructed, so the variable must be set
      // before that.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      return std::make_unique<QApplication>(argc, argv);
    }
  return nullptr;
}

bool WriteComparisonPicture(const ComparisonResult &result, const QString &path, QString *why,
                            const BudgetPlan &plan) {
  // Drawn only inside the application NewPictureApplication made.
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return false;
  QChartView view;
  view.setRenderHint(QPainter::Antialiasing);
  view.setLayoutDirection(Qt::RightToLeft);
  // The view takes ownership of the chart.
  view.setChart(NewComparisonChart(ComparisonChartDataOf(result, plan), UiFont(13)));
  return SaveChartPng(ChartImage(view, QSize(kChartPictureWidth, kChartPictureHeight)), path, why);
}
