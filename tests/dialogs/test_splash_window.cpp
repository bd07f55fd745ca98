/*
 * Checks the splash page: its table of sayings, the entry drawn at each showing, the ways to close
 * it and its fixed layout. Each show() draws a number from 1 to 33, which lastDraw reports and
 * Label5 turns into text. The closing tests run the page with exec(), which blocks, so a
 * ModalScript step sends the key or click, and a timer ends the page if that had no effect.
 */
#include "access/modal_helper.h"
#include "dialogs/tfm_splash.h"

#include <QLabel>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

class TestSplashWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void sayingTable() {
    const QStringList &t = Tfm_splash::SayingTable();
    QCOMPARE(t.size(), 33);
    QCOMPARE(t.at(32), t.at(27));  // entry 33 repeats entry 28
    // One repeat among 33 entries leaves 32 different ones, so this also shows that no other entry
    // occurs twice.
    QCOMPARE(QSet<QString>(t.begin(), t.end()).size(), 32);
    for (const QString &s : t) {
      QVERIFY(!s.trimmed().isEmpty());
      QVERIFY2(!s.contains(QLatin1Char('\n')), qPrintable(s));
      // Persian letter forms, never the Arabic Yeh or Kaf.
      QVERIFY2(!s.contains(QChar(0x064A)) && !s.contains(QChar(0x0643)), qPrintable(s));
    }
  }

  // Every showing draws; Label5 always holds the drawn entry.
  void eachShowingDraws() {
    Tfm_splash splash;
    QCOMPARE(splash.lastDraw(), 0);
    QSet<int> draws;
    // With 33 entries, 40 showings cannot all differ, so repeats are allowed and only more than
    // five different draws are asked for at the end.
    for (int i = 0; i < 40; ++i) {
      splash.show();
      const int d = splash.lastDraw();
      QVERIFY(d >= 1 && d <= 33);
      // Draws count from 1 and the table from 0, hence d - 1. Before the first showing lastDraw is
      // 0, which stands for no entry.
      QCOMPARE(splash.Label5->text(), Tfm_splash::SayingTable().at(d - 1));
      QVERIFY(!splash.Label5->text().isEmpty());
      draws << d;
      splash.hide();
    }
    // Showings in quick succession still draw apart.
    QVERIFY2(draws.size() > 5, qPrintable(QString::number(draws.size())));
  }

  void keysClose_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("esc") << int(Qt::Key_Escape);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("f5") << int(Qt::Key_F5);
    // Tab normally moves the focus and Space presses a focused button, so these two could be used
    // up before the page sees them. They must close it like the others.
    QTest::newRow("tab") << int(Qt::Key_Tab);
    QTest::newRow("space") << int(Qt::Key_Space);
  }
  void keysClose() {
    QFETCH(int, key);
    Tfm_splash splash;
    bool shown = false;
    ModalScript script;
    script.when("fm_splash", [&](QWidget *w) {
      shown = true;
      QWidget *target = w->focusWidget() ? w->focusWidget() : w;
      QTest::keyClick(target, Qt::Key(key));
    });
    // If the key does not close the page, exec() would block for good. After three seconds the
    // timer ends it with -1, which neither accept nor reject gives, so the test fails instead of
    // hanging. It must be started before exec().
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &splash, [&] { splash.done(-1); });
    guard.start(3000);
    const int result = splash.exec();
    QVERIFY(shown);
    QVERIFY2(result != -1, "the key did not close the page");
  }

  void clicksClose_data() {
    QTest::addColumn<QString>("label");  // empty: the page itself
    QTest::addColumn<QPoint>("at");
    QTest::newRow("Label1") << "Label1" << QPoint(500, 60);
    QTest::newRow("Label5") << "Label5" << QPoint(10, 10);
    QTest::newRow("Label4") << "Label4" << QPoint(900, 20);
    QTest::newRow("gap between labels") << QString() << QPoint(512, 245);
    QTest::newRow("bottom edge") << QString() << QPoint(512, 698);
  }
  void clicksClose() {
    QFETCH(QString, label);
    QFETCH(QPoint, at);
    Tfm_splash splash;
    ModalScript script;
    script.when("fm_splash", [&](QWidget *w) {
      // For a named label the point is in the label's own coordinates: (10, 10) in Label5, which
      // sits at (3, 362), is (13, 372) on the page. Otherwise it is a page point, mapped into
      // whatever child lies there, or used as it is on the page when there is none.
      QWidget *target = label.isEmpty() ? w->childAt(at) : w->findChild<QLabel *>(label);
      QPoint p = at;
      if (!target)
        target = w;
      else if (label.isEmpty())
        p = target->mapFrom(w, at);
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, p);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &splash, [&] { splash.done(-1); });
    guard.start(3000);
    QVERIFY2(splash.exec() != -1, "the click did not close the page");
  }

  void layout() {
    Tfm_splash splash;
    QCOMPARE(splash.size(), QSize(1024, 700));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.layoutDirection(), Qt::RightToLeft);
    // The comparison is exact, and the blank at the end is part of the text.
    QCOMPARE(splash.Label1->text(), QStringLiteral("کاژوان ویژه مخارج خانواده "));
    QCOMPARE(splash.Label2->text(),
             QStringLiteral("تقدیم به هم وطنان عزیزم که می توانند بهترین و برترین باشند"));
    QCOMPARE(splash.Label10->text(),
             QStringLiteral("اگر نوشته های این صفحه را به صورت خط نستعلیق مشاهده نمی کنید از "
                            "آدرس زیر فونت نستعلیق را برداشت کرده و نصب نمایید"));
    QCOMPARE(splash.Label5->geometry(), QRect(3, 362, 1019, 129));
    QCOMPARE(splash.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(splash.Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    for (QLabel *l : {splash.Label4, splash.Label6, splash.Label7, splash.Label8, splash.Label9})
      QVERIFY(!l->text().isEmpty());
  }
};

QTEST_MAIN(TestSplashWindow)
#include "test_splash_window.moc"
