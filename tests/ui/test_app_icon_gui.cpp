#include "ui/app_icon.h"

#include <QImage>
#include <QPixmap>
#include <QtTest>

class TestAppIcon : public QObject {
  Q_OBJECT

 private slots:
  void drawnAtEverySize_data();
  void drawnAtEverySize();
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

QTEST_MAIN(TestAppIcon)
#include "test_app_icon_gui.moc"
