/*
 * Checks QtFileFilter, which turns pipe-separated caption and pattern pairs into the filter string
 * Qt's file dialogs take; each data row hands convert() one input and its expected form.
 */
#include "dialogs/file_filter.h"

#include <QtTest>

class TestFileFilter : public QObject {
  Q_OBJECT

 private slots:
  // U+200E, the left-to-right mark, is written as an escape because it would be invisible before
  // the parenthesis.
  void convert_data() {
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("qt");
    QTest::newRow("restore filter")
        << QStringLiteral("فایل اطلاعات کاژوان ویژه مخارج خانواده|*.zrv")
        << QStringLiteral("فایل اطلاعات کاژوان ویژه مخارج خانواده \u200E(*.zrv)");
    QTest::newRow("import filter")
        << QStringLiteral("فایل های حساب|*.csv;*.txt;*.xlsx;*.qif")
        << QStringLiteral("فایل های حساب \u200E(*.csv *.txt *.xlsx *.qif)");
    QTest::newRow("two entries") << "Books|*.zrv|All|*.*"
                                 << QStringLiteral("Books \u200E(*.zrv);;All \u200E(*.*)");
    QTest::newRow("several patterns")
        << "Books|*.zrv;*.bak" << QStringLiteral("Books \u200E(*.zrv *.bak)");
    // Three fields make one full pair and a leftover caption, so "All" yields no entry.
    QTest::newRow("caption without patterns dropped")
        << "Books|*.zrv|All" << QStringLiteral("Books \u200E(*.zrv)");
    // Without a pipe the text passes through unchanged, with no mark or parentheses added.
    QTest::newRow("plain pattern") << "*.zrv"
                                   << "*.zrv";
    QTest::newRow("empty") << ""
                           << "";
  }
  void convert() {
    QFETCH(QString, pipe);
    QFETCH(QString, qt);
    QCOMPARE(QtFileFilter(pipe), qt);
  }
};

QTEST_MAIN(TestFileFilter)
#include "test_file_filter.moc"
