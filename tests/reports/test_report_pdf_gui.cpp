#include "reports/report_print.h"
#include "reports/report_sheet.h"
#include "reports/statement.h"
#include "support/ledger_books.h"
#include "support/poppler.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestReportPdf : public QObject {
  Q_OBJECT
 private slots:
  void explore() {
    QList<LedgerEntry> entries;
    const QStringList months = {"اسفند 1403", "فروردین 1404", "اردیبهشت 1404"};
    for (int i = 0; i < 1000; ++i)
      entries << LedgerEntry{QString::number(1000 + i), QStringLiteral("row%1 نان").arg(i, 4, 10, QLatin1Char('0')),
                             i % 5 ? QStringLiteral("هزینه مواد غذایی") : QStringLiteral("درآمد"),
                             months[i * 3 / 1000]};
    const LedgerTable t = Book(entries);
    StatementFilter f;
    f.fromKey = 140312;
    f.toKey = 140402;
    f.categories.fill(true);
    const StatementResult r = BuildStatement(t, f);
    QCOMPARE(int(r.stop), 0);
    QTemporaryDir dir;
    const QString pdf = QStringLiteral("/tmp/i10p/a.pdf");
    QVERIFY(WriteSheetPdf(StatementSheet(f, r, SolarDate{1404, 2, 15}), pdf));
    qDebug() << poppler::Pages(pdf) << poppler::PageSize(pdf);
    qDebug().noquote() << poppler::Text(pdf, 1).left(1500);
    qDebug() << poppler::Fonts(pdf);
  }
};

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf_gui.moc"
