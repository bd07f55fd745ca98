#include "ui/app_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtTest>

class TestAppIcon : public QObject {
  Q_OBJECT

 private slots:
  void drawnAtEverySize_data();
  void drawnAtEverySize();
  void renderingsFollowTheDrawing_data();
  void renderingsFollowTheDrawing();
};

void TestAppIcon::drawnAtEverySize_data() {
  QTest::addColumn<int>("size");
  for (int size : ApplicationIconSizes()) QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestAppIcon::drawnAtEverySize() {
  QFETCH(int, size);
  const QIcon icon = ApplicationIcon();
  QVERIFY(!icon.isNull());
  // Ready-made at this size, not scaled from another.
  QVERIFY(icon.availableSizes().contains(QSize(size, size)));
  const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
  QCOMPARE(image.size(), QSize(size, size));
  // The cover fills the middle; the corners stay clear.
  QCOMPARE(qAlpha(image.pixel(size / 2, size / 2 + size / 8)), 255);
  QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
  QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);
}

void TestAppIcon::renderingsFollowTheDrawing_data() {
  drawnAtEverySize_data();
}

// The PNGs are rendered from the SVG by scripts/render_icon.sh and committed;
// a drawing changed without rendering them again shows here. The two
// renderers smooth edges a little differently, so only the mean difference
// counts.
void TestAppIcon::renderingsFollowTheDrawing() {
  QFETCH(int, size);
  ApplicationIcon();  // loads the resource
  QSvgRenderer svg(QStringLiteral(":/app/kazhvan.svg"));
  QVERIFY(svg.isValid());
  QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    svg.render(&painter);
  }
  QImage rendered(QStringLiteral(":/app/kazhvan-%1.png").arg(size));
  QCOMPARE(rendered.size(), drawn.size());
  rendered = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double difference = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const QRgb a = drawn.pixel(x, y), b = rendered.pixel(x, y);
      difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                    qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
    }
  const double mean = difference / (4.0 * size * size);
  QVERIFY2(mean < 3.0, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
}

QTEST_MAIN(TestAppIcon)
#include "test_app_icon_gui.moc"
