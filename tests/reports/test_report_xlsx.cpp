#include "import/import_plan.h"
#include "import/import_sheet.h"
#include "ledger/budget_plan.h"
#include "ledger/categories.h"
#include "reports/budget_report.h"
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
    // The sums the statement ends with: income, costs and the net.
    QCOMPARE(sheet.rows[5].cells[0], QStringLiteral("2500000"));
    QCOMPARE(sheet.rows[5].cells[1], Text(u"جمع درآمد"));
    QCOMPARE(sheet.rows[6].cells[0], QStringLiteral("4075000"));
    QCOMPARE(sheet.rows[6].cells[1], Text(u"جمع هزینه ها"));
    QCOMPARE(sheet.rows[7].cells[0], QStringLiteral("-1575000"));
    QCOMPARE(sheet.rows[7].cells[1], Text(u"جمع"));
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

  // The budget report: the plain figures, amounts as numbers (the negative
  // left of a passed budget too), the share used as text.
  void budgetWorkbookReadsBack() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    BudgetPlan plan;
    BudgetAmounts a;
    a.set(kRentAndHome, 1'500'000);
    a.set(kFood, 50'000);
    plan.setFrom(140301, a);
    const BudgetReport report = BuildBudgetReport(SampleBook(), plan, 140304, 140304);
    QVERIFY(!report.failed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.xlsx"));
    QVERIFY(WriteXlsxReport(BudgetXlsx(report, {1403, 6, 1}), path));
    if (!XlsxImportAvailable()) return;
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.rows.front().cells, BudgetReportTitles());
    // The nine costs, their total and the income, then the range and the date under them.
    const std::vector<BudgetReportRow> listed = report.listed();
    QCOMPARE(int(sheet.rows.size()), 1 + int(listed.size()) + 2);
    for (size_t i = 0; i < listed.size(); ++i)
      QCOMPARE(sheet.rows[i + 1].cells.value(0), listed[i].name);
    auto rowNamed = [&](const QString &name) {
      for (const ImportRow &row : sheet.rows)
        if (row.cells.value(0) == name) return row.cells;
      return QStringList();
    };
    auto nameOf = [&](int category) {
      for (const BudgetReportRow &row : report.rows)
        if (row.category == category) return row.name;
      return QString();
    };
    QCOMPARE(rowNamed(nameOf(kRentAndHome)).mid(1),
             QStringList({"1500000", "1000000", "500000", Text(u"67٪")}));
    QCOMPARE(rowNamed(nameOf(kFood)).mid(1),
             QStringList({"50000", "75000", "-25000", Text(u"150٪")}));
  }

  // The comparison in LibreOffice: months as text, every amount a number,
  // negative savings too, and the summary rows the CSV ends with computed
  // from their formulas: a subtotal per year, the total, the monthly average
  // over the months spanned and each column's share of the income.
  void comparisonInLibreOffice() {
    if (!XlsxExportAvailable()) QSKIP("built without libxlsxwriter");
    LedgerTable book = SampleBook();
    // A loss of 400,000 in the year before: seven characters with the sign.
    book.insertRow(
        1, {"400,000", "rent of esfand", NewEntryHeading(kRentAndHome), Text(u"اسفند 1402")});
    const ComparisonResult result = BuildComparisonTable(book);
    QCOMPARE(result.rows.size(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comparison.xlsx"));
    QVERIFY(WriteXlsxReport(ComparisonXlsx(ComparisonSheet(result, {1403, 6, 1})), path));
    QString csv;
    if (!ConvertWithLibreOffice(path, dir.path(), csv)) QSKIP("LibreOffice is not installed");
    const QStringList lines = csv.split(QStringLiteral("\n"), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 9, qPrintable(csv));
    const ImportSheet back = ReadCsvBytes(csv.toUtf8());
    QVERIFY(back.ok());
    // Tir: the month quoted as text, the amounts bare.
    QVERIFY2(lines[2].startsWith(QStringLiteral("\"") + Text(u"تیر 1403") + QStringLiteral("\",")),
             qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(QStringLiteral(",2500000,")), qPrintable(lines[2]));
    QVERIFY2(!lines[2].contains(QStringLiteral("\"2")), qPrintable(lines[2]));
    const QStringList esfand = back.rows[1].cells, tir = back.rows[2].cells,
                      mordad = back.rows[3].cells;
    QCOMPARE(esfand.last(), QStringLiteral("-400000"));
    QCOMPARE(tir.last(), QStringLiteral("1425000"));
    QCOMPARE(mordad.last(), QStringLiteral("-3000000"));
    const QStringList y1402 = back.rows[4].cells, y1403 = back.rows[5].cells,
                      total = back.rows[6].cells, average = back.rows[7].cells,
                      share = back.rows[8].cells;
    QCOMPARE(y1402[0], Text(u"جمع سال 1402"));
    QCOMPARE(y1403[0], Text(u"جمع سال 1403"));
    QCOMPARE(total[0], Text(u"جمع کل"));
    QCOMPARE(average[0], Text(u"میانگین ماهانه"));
    QCOMPARE(share[0], Text(u"درصد از درآمد"));
    auto number = [](const QString &cell) { return cell.toLongLong(); };
    for (int c = 1; c < 12; ++c) {
      const qint64 sum = number(esfand[c]) + number(tir[c]) + number(mordad[c]);
      QCOMPARE(number(y1402[c]), number(esfand[c]));
      QCOMPARE(number(y1403[c]), number(tir[c]) + number(mordad[c]));
      QCOMPARE(number(total[c]), sum);
      // Esfand to Mordad: six months, those without entries too.
      QCOMPARE(number(average[c]), qint64(std::llround(double(sum) / 6)));
    }
    QCOMPARE(total.last(), QStringLiteral("-1975000"));
    // Rent of 4,400,000 against an income of 2,500,000.
    QCOMPARE(QString(share[2]).remove(QLatin1Char('%')).toDouble(), 176.0);
    QCOMPARE(QString(share.last()).remove(QLatin1Char('%')).toDouble(), -79.0);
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
    QCOMPARE(back.rows[5].cells[0], QStringLiteral("2500000"));
    QCOMPARE(back.rows[6].cells[0], QStringLiteral("4075000"));
    QCOMPARE(back.rows[7].cells[0], QStringLiteral("-1575000"));
    QCOMPARE(back.rows[7].cells[1], Text(u"جمع"));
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
