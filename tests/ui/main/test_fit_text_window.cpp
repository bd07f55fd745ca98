#include "ui/fit_text_delegate.h"
#include "ui/fonts.h"

#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {
class ExposedDelegate : public FitTextDelegate {
 public:
  using FitTextDelegate::FitTextDelegate;
  QStyleOptionViewItem optionFor(const QModelIndex &index, int width) const {
    QStyleOptionViewItem option;
    option.font = UiFont(15);
    option.rect = QRect(0, 0, width, 30);
    initStyleOption(&option, index);
    return option;
  }
};
}  // namespace

class TestFitText : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void shrinksOnlyWhatDoesNotFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("short amount") << "950,000" << 80 << false;
    QTest::newRow("long amount in a narrow column") << "20,000,000" << 80 << true;
    QTest::newRow("long savings") << "-19,650,000" << 80 << true;
    QTest::newRow("travel heading") << QStringLiteral("هزینه مسافرت و تفریحات") << 150 << true;
    QTest::newRow("other heading") << QStringLiteral("سایر مخارج") << 150 << false;
  }
  void shrinksOnlyWhatDoesNotFit() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, shrunk);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    ExposedDelegate delegate;
    const QStyleOptionViewItem option = delegate.optionFor(model.index(0, 0), width);
    const int pixels = QFontInfo(option.font).pixelSize();
    const int natural = QFontMetrics(UiFont(15)).horizontalAdvance(text);
    QCOMPARE(pixels < 15, shrunk);
    QCOMPARE(natural > width - 8, shrunk);
    // Whatever was shrunk fits, unless even the smallest size is too wide.
    if (pixels > FitTextDelegate::kSmallestPixelSize)
      QVERIFY(option.fontMetrics.horizontalAdvance(text) <= width - 8);
  }
};

QTEST_MAIN(TestFitText)
#include "test_fit_text_window.moc"
