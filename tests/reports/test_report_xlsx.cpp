#include "import/import_plan.h"
#include "import/import_sheet.h"
#include "ledger/categories.h"
#include "reports/comparison.h"
#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"
#include "reports/statement.h"
#include "support/ledger_books.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifdef KAZHVAN_HAVE_MINIZIP
#include <unzip.h>
#endif

namespace {

QString Text(const char16_t *s) {
  return QString::fromUtf16(s);
}

// Tir: income 2,500,000, rent 1,000,000, food 75,000; Mordad: rent
// 3,000,000, so its savings are negative.
LedgerTable SampleBook() {
  return Book(
      {{"1,000,000", "rent of tir", NewEntryHeading(kRentAndHome), Text(u"تیر 1403")},
       {"2,500,000", "salary of tir", NewEntryHeading(kIncome), Text(u"تیر 1403")},
       {"75,000", Text(u"نان، شیر"), NewEntryHeading(kFood), Text(u"تیر 1403")},
       {"3,000,000", "rent of mordad", NewEntryHeading(kRentAndHome), Text(u"مرداد 1403")}});
}

StatementFilter AllOf1403() {
  StatementFilter f;
  f.fromKey = 140301;
  f.toKey = 140312;
  f.categories.fill(true);
  return f;
}

#ifdef KAZHVAN_HAVE_MINIZIP
QByteArray Part(const QString &path, const char *name) {
  unzFile zip = unzOpen64(QFile::encodeName(path).constData());
  if (!zip) return {};
  QByteArray bytes;
  if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
    char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    unzCloseCurrentFile(zip);
  }
  unzClose(zip);
  return bytes;
}
#endif

// LibreOffice without a display, in a profile of its own that recalculates
// every formula on loading, so that the sums come from the formulas and not
// from the values the file carries.
bool ConvertWithLibreOffice(const QString &xlsx, const QString &outDir, QString &csv) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return false;
  const QString profile = QDir(outDir).filePath(QStringLiteral("profile"));
  QDir().mkpath(profile + QStringLiteral("/user"));
  QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
  if (!settings.open(QIODevice::WriteOnly)) return false;
  settings.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
      "oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>\n"
      "</oor:items>\n");
  settings.close();
  QProcess p;
  // Text cells quoted, numbers as they are stored (not as shown).
  p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile,
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false"),
                    QStringLiteral("--outdir"), outDir, xlsx});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
  QFile out(QDir(outDir).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
  if (!out.open(QIODevice::ReadOnly)) return false;
  csv = QString::fromUtf8(out.readAll());
  return true;
}

}  // namespace

class TestReportXlsx : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void amountValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("grouped") << "1,250,000" << true << 1250000.0;
    QTest::newRow("negative grouped as the reports do") << "-,150,000" << true << -150000.0;
    QTest::newRow("negative") << "-1,234" << true << -1234.0;
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("words") << Text(u"جمع 12") << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
  }
  void amountValues() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(XlsxAmountValue(text, v), number);
    if (number) QCOMPARE(v, value);
  }

  void missingWriterSaysSo() {
    if (XlsxExportAvailable()) QSKIP("this build writes workbooks");
    QTemporaryDir dir;
    QVERIFY(!WriteXlsxReport(XlsxReport{}, dir.filePath(QStringLiteral("x.xlsx"))));
    QVERIFY(!XlsxExportMissingMessage().isEmpty());
  }

  // The statement's workbook: a right-to-left sheet, the title row frozen,
  // amounts as numbers, the net as a formula; read back by our own importer
  // (a workbook made with libxlsxwriter).
  void statementWorkbook() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    const LedgerTable book = SampleBook();
    const StatementResult result = BuildStatement(book, AllOf1403());
    QVERIFY(result.hasTotal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.xlsx"));
    QVERIFY(
        WriteXlsxReport(StatementXlsx(StatementSheet(AllOf1403(), result, {1403, 6, 1})), path));
    // Nothing of the making is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("statement.xlsx")});

    if (!XlsxImportAvailable()) return;
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.rows.front().cells, StatementTitles());
    QCOMPARE(sheet.rows[1].cells[0], QStringLiteral("1000000"));  // a number, not "1,000,000"
    QCOMPARE(sheet.rows[3].cells[1], Text(u"نان، شیر"));
    // The net row: income less costs, 2,500,000 - 1,000,000 - 75,000 - 3,000,000.
    QCOMPARE(sheet.rows[5].cells[0], QStringLiteral("-1575000"));
    QCOMPARE(sheet.rows[5].cells[1], Text(u"جمع"));
    // Imported back, the entries are the book's.
    const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), LedgerTable());
    QCOMPARE(int(plan.entries.size()), 4);
    QCOMPARE(plan.entries[1].entry.amount, QStringLiteral("2,500,000"));
    QCOMPARE(plan.entries[1].entry.heading, NewEntryHeading(kIncome));
#ifdef KAZHVAN_HAVE_MINIZIP
    const QByteArray xml = Part(path, "xl/worksheets/sheet1.xml");
    QVERIFY(xml.contains("rightToLeft=\"1\""));
    QVERIFY(xml.contains("state=\"frozen\""));
    QVERIFY(xml.contains("<f>SUMIF("));
    QVERIFY(Part(path, "xl/styles.xml").contains("Tahoma"));
    QVERIFY(Part(path, "xl/styles.xml").contains("#,##0"));
#endif
  }

  // The comparison in LibreOffice: months as text, every amount a number,
  // negative savings too, and the column sums computed from the formulas.
  void comparisonInLibreOffice() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    const ComparisonResult result = BuildComparisonTable(SampleBook());
    QCOMPARE(result.rows.size(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comparison.xlsx"));
    QVERIFY(WriteXlsxReport(ComparisonXlsx(ComparisonSheet(result, {1403, 6, 1})), path));
    QString csv;
    if (!ConvertWithLibreOffice(path, dir.path(), csv)) QSKIP("LibreOffice is not installed");
    const QStringList lines = csv.split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 4, qPrintable(csv));
    const ImportSheet back = ReadCsvBytes(csv.toUtf8());
    QVERIFY(back.ok());
    // Tir: the month quoted as text, the amounts bare.
    QVERIFY2(lines[1].startsWith(QStringLiteral("\"") + Text(u"تیر 1403") + QStringLiteral("\",")),
             qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QStringLiteral(",2500000,")), qPrintable(lines[1]));
    QVERIFY2(!lines[1].contains(QStringLiteral("\"2")), qPrintable(lines[1]));
    const QStringList tir = back.rows[1].cells, mordad = back.rows[2].cells,
                      sums = back.rows[3].cells;
    QCOMPARE(tir.last(), QStringLiteral("1425000"));
    QCOMPARE(mordad.last(), QStringLiteral("-3000000"));
    QCOMPARE(sums[0], Text(u"جمع"));
    for (int c = 1; c < 12; ++c) {
      const qint64 expected = tir[c].toLongLong() + mordad[c].toLongLong();
      QCOMPARE(sums[c].toLongLong(), expected);
    }
    QCOMPARE(sums.last(), QStringLiteral("-1575000"));
  }

  void statementSumInLibreOffice() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    const StatementResult result = BuildStatement(SampleBook(), AllOf1403());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.xlsx"));
    QVERIFY(
        WriteXlsxReport(StatementXlsx(StatementSheet(AllOf1403(), result, {1403, 6, 1})), path));
    QString csv;
    if (!ConvertWithLibreOffice(path, dir.path(), csv)) QSKIP("LibreOffice is not installed");
    const ImportSheet back = ReadCsvBytes(csv.toUtf8());
    QVERIFY(back.ok());
    QCOMPARE(back.rows[5].cells[0], QStringLiteral("-1575000"));
    QCOMPARE(back.rows[5].cells[1], Text(u"جمع"));
  }

  void unwritableFolderFails() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
    QVERIFY(!WriteXlsxReport(ComparisonXlsx(ComparisonSheet({}, {1403, 6, 1})), path));
    QVERIFY(!QFile::exists(path));
  }
};

QTEST_GUILESS_MAIN(TestReportXlsx)
#include "test_report_xlsx.moc"
