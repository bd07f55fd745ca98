/*
 * Checks how text too wide for its cell or label is shown: in a smaller font first, then as a mark
 * for numbers or as a cut beginning for words, with the whole text in a tooltip. Most tests put
 * one text into a one-cell model and read the style option the delegate prepares, without
 * painting. The label test calls ShowFittedNumber directly, and the tooltip test needs a real view
 * on screen.
 */
#include "ui/fit_text_delegate.h"
#include "ui/fonts.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

namespace {
// initStyleOption is a protected member in Qt's delegates, so a subclass is needed to call it from
// a test.
class ExposedDelegate : public FitTextDelegate {
 public:
  using FitTextDelegate::FitTextDelegate;
  // The font and the rectangle must be set before initStyleOption runs, since the fitting starts
  // from that font and width.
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
  // Sends Qt's standard paths to test locations, so the user's own settings and data are left
  // alone.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void shrinksOnlyWhatDoesNotFit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("short amount") << "950,000" << 80 << false;
    // With 8 pixels taken off for margins, a column of 80 leaves 72 for the text.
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
    // Checks the row itself: the text at 15 pixels must really be wider than the room exactly when
    // the row says shrunk. A different font shows up here.
    QCOMPARE(natural > width - 8, shrunk);
    // Whatever was shrunk fits, unless even the smallest size is too wide.
    if (pixels > FitTextDelegate::kSmallestPixelSize)
      QVERIFY(option.fontMetrics.horizontalAdvance(text) <= width - 8);
  }

  // A very long description shows its beginning at the smallest size, cut
  // to the cell by the style, and only what can show is handed on.
  void aLongDescriptionShowsItsBeginning_data() {
    QTest::addColumn<int>("letters");
    QTest::newRow("a line's worth") << 120;
    QTest::newRow("a page's worth") << 2000;
  }
  void aLongDescriptionShowsItsBeginning() {
    QFETCH(int, letters);
    QString text;
    while (text.size() < letters) text += QStringLiteral("خرید میوه و نان از بازار ");
    // The loop adds whole phrases and overshoots, so the text is cut to the exact length.
    text.truncate(letters);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    ExposedDelegate delegate;
    const QStyleOptionViewItem option = delegate.optionFor(model.index(0, 0), 300);
    QCOMPARE(QFontInfo(option.font).pixelSize(), FitTextDelegate::kSmallestPixelSize);
    QVERIFY(text.startsWith(option.text));
    // A 2000-letter text must not be handed to the style whole; 300 letters is the bound for a
    // cell 300 pixels wide.
    QVERIFY(option.text.size() <= 300);
    // What is left must still overflow the 292 usable pixels, otherwise the cut would leave an
    // empty gap in the cell.
    QVERIFY(option.fontMetrics.horizontalAdvance(option.text) > 300 - 8);
  }

  // Where even the smallest size is too wide, a number shows no digit at
  // all: any part of "-21,667,724,000" reads as another number.
  void numbersTooWideShowOnlyTheMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    const QString mark = FitTextDelegate::NumberTooWideMark();
    QTest::newRow("savings") << "-21,667,724,000,000,000" << 80 << mark;
    QTest::newRow("plain digits") << "1000000000000000000000000" << 80 << mark;
    QTest::newRow("fraction") << "12,345,678,901.25" << 40 << mark;
    QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹") << 60 << mark;
    QTest::newRow("fits when smaller") << "20,000,000" << 80 << "20,000,000";
    QTest::newRow("a heading keeps its words")
        << QStringLiteral("هزینه مسافرت ، خودرو ، تفریحات و چیزهای دیگر") << 80
        << QStringLiteral("هزینه مسافرت ، خودرو ، تفریحات و چیزهای دیگر");
    // One letter makes the whole text a description, so it is kept and may be cut, although its
    // digits alone would become the mark.
    QTest::newRow("digits in a description are words")
        << "12345678901234567890 x" << 40 << "12345678901234567890 x";
  }
  void numbersTooWideShowOnlyTheMark() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    ExposedDelegate delegate;
    const QStyleOptionViewItem option = delegate.optionFor(model.index(0, 0), width);
    QCOMPARE(option.text, shown);
    // Text that is shown unchanged may still be too wide, as with the headings; the mark itself
    // always has to fit.
    QVERIFY(option.fontMetrics.horizontalAdvance(option.text) <= width - 8 || shown == text);
  }

  // A total under a picture: smaller when it must be, the mark and the
  // tooltip when even that is too wide, never part of its digits.
  void totalLabelsNeverShowPartOfANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::newRow("usual") << "1,250,000" << true;
    QTest::newRow("a trillion, smaller") << "1,000,000,000,000" << true;
    QTest::newRow("largest total") << "9,223,372,036,854,775,807" << false;
    QTest::newRow("negative") << "-9,223,372,036,854,775,807" << false;
    QTest::newRow("empty") << QString() << true;
  }
  void totalLabelsNeverShowPartOfANumber() {
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QLabel label;
    label.setFont(UiFont(13));
    label.setGeometry(0, 0, 100, 20);
    // A label gets its full 100 pixels, without the 8 taken off in a cell. The last argument is
    // the full size to start from.
    ShowFittedNumber(&label, text, 13);
    if (whole) {
      QCOMPARE(label.text(), text);
      QVERIFY(QFontMetrics(label.font()).horizontalAdvance(text) <= 100);
      QCOMPARE(label.toolTip(), QString());
    } else {
      QCOMPARE(label.text(), FitTextDelegate::NumberTooWideMark());
      QCOMPARE(label.toolTip(), text);
    }
    // The next total starts again from the full size.
    ShowFittedNumber(&label, QStringLiteral("5"), 13);
    // The label keeps the font and tooltip of the previous number, so the call must reset both;
    // starting from the label's current font would leave "5" small.
    QCOMPARE(QFontInfo(label.font()).pixelSize(), 13);
    QCOMPARE(label.toolTip(), QString());
  }

  // The cell's tooltip gives the whole text wherever the cell cannot.
  void tooltipShowsTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tip");
    QTest::newRow("number too wide") << "-21,667,724,000,000,000" << true;
    QTest::newRow("words too wide")
        << QStringLiteral("هزینه مسافرت ، خودرو ، تفریحات و چیزهای دیگر") << true;
    QTest::newRow("fits") << "950,000" << false;
  }
  void tooltipShowsTheWholeText() {
    QFETCH(QString, text);
    QFETCH(bool, tip);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    QTableView view;
    view.setFont(UiFont(15));
    view.setModel(&model);
    // setItemDelegate does not take ownership, so the view is given as parent and deletes the
    // delegate.
    view.setItemDelegate(new FitTextDelegate(&view));
    view.setColumnWidth(0, 80);
    view.resize(200, 100);
    view.show();
    // The cell's position is only reliable, and a tooltip only shown, once the window is up.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Clears a tip from an earlier row that could be taken for this one's.
    QToolTip::hideText();
    const QPoint at = view.visualRect(model.index(0, 0)).center();
    // The help event needs both positions: the local one finds the cell, the global one places the
    // tip.
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    // Item views handle tooltips on their viewport, not on the view. sendEvent returns after the
    // handling, so the result can be read at once.
    QApplication::sendEvent(view.viewport(), &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip ? text : QString());
    QToolTip::hideText();
  }
};

// Widgets need a full QApplication, so the main without a GUI will not do here.
QTEST_MAIN(TestFitText)
#include "test_fit_text_window.moc"
