/*
 * Tests the import of bank statements and sheets into a ledger book, from raw bytes to added rows.
 * ReadImportFile gives a sheet of text cells, GuessMapping decides which column is which,
 * PlanImport turns the rows into entries or problems with their line numbers, and ApplyImport
 * appends the entries to a book. The date, amount and category parsers are tested alone first,
 * then the whole chain on fixture files, then refusals, duplicates, undo and the stored mappings.
 * Where a plan is made against an empty LedgerTable, no row can count as a duplicate.
 */
#include "import/import_plan.h"
#include "import/import_sheet.h"
#include "import/import_values.h"
#include "ledger/ledger_generator.h"
#include "ledger/ledger_history.h"
#include "ledger/safe_file.h"
#include "reports/report_sheet.h"
#include "support/ledger_books.h"
#include "support/table_shot.h"
#include "text/csv_writer.h"

#ifdef KAZHVAN_HAVE_MINIZIP
#include <zip.h>
#endif

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

#ifdef KAZHVAN_HAVE_MINIZIP
// An archive of the given parts, as a workbook would be packed.
bool WriteZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &parts) {
  // Mode 0 creates the archive anew instead of appending to an existing one.
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), 0);
  if (!zip) return false;
  bool ok = true;
  for (const auto &[name, bytes] : parts) {
    // Once a step fails, "ok" short-circuits the remaining calls. Level 9 is the strongest
    // compression, which keeps the oversized test sheet small on disk, and the last argument turns
    // on zip64 for the entry.
    ok = ok && zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, 9, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose stands first in the condition so that the handle is released even after an earlier
  // failure.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}
#endif

// QFINDTESTDATA searches near the test's source and build folders, so the test can be started from
// any working directory. It gives an empty path when the fixture is not found.
QString Fixture(const char *name) {
  return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name));
}

// The literal's length is not passed, so the text is read up to its terminating null.
QString Text(const char16_t *s) {
  return QString::fromUtf16(s);
}

// Line and fragment must match in the same problem. Only a fragment of the reason is compared, so
// the rest of the wording can change without breaking the tests.
bool Has(const std::vector<ImportProblem> &problems, int line, const QString &fragment) {
  for (const ImportProblem &p : problems)
    if (p.line == line && p.reason.contains(fragment)) return true;
  return false;
}

}  // namespace

class TestImport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The key is the Persian year times 100 plus the month: 1405/10/03 gives 1405 * 100 + 10 =
  // 140510, and the day is dropped. A key of 0 means the text was refused.
  void dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("slashes") << "1405/10/03" << 140510;
    QTest::newRow("dashes") << "1405-10-03" << 140510;
    QTest::newRow("persian digits") << Text(u"۱۴۰۵/۱۰/۰۳") << 140510;
    QTest::newRow("arabic-indic digits") << Text(u"١٤٠٥/١٠/٠٣") << 140510;
    QTest::newRow("month name") << Text(u"دی 1405") << 140510;
    QTest::newRow("month name, persian digits") << Text(u"دی ۱۴۰۵") << 140510;
    QTest::newRow("day, month name, year") << Text(u"3 اردیبهشت 1404") << 140402;
    QTest::newRow("arabic yeh") << Text(u"دي 1399") << 139910;
    QTest::newRow("book cell") << Text(u"اسفند 1403") << 140312;
    QTest::newRow("compact") << "14051003" << 140510;
    QTest::newRow("day month year") << "03/10/1405" << 140510;
    QTest::newRow("with time") << "1405/10/03 12:30" << 140510;
    // The first day of the tenth month of 1405 is 22 December 2026, so 24 December is its third
    // day and gives the same key as 1405/10/03.
    QTest::newRow("gregorian iso") << "2026-12-24" << 140510;
    QTest::newRow("gregorian us") << "12/24/2026" << 140510;
    // With 24 in front the first number can't be a month, just as the 24 in the row above can't be
    // one in second place.
    QTest::newRow("gregorian day first") << "24.12.2026" << 140510;
    // Read month first: 5 January 2027 still lies in the tenth month of 1405, while 1 May would
    // fall in 1406.
    QTest::newRow("qif short year") << "01/05'27" << 140510;
    // The first day of 1404; one day earlier would still belong to month 12 of 1403.
    QTest::newRow("nowruz") << "2025-03-21" << 140401;
    QTest::newRow("excel serial") << "46380" << 140510;  // 24 December 2026
    QTest::newRow("month 13") << "1405/13/01" << 0;
    QTest::newRow("day 32") << "1405/10/32" << 0;
    QTest::newRow("words") << Text(u"فردا") << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("gregorian before 2004") << "1999-05-01" << 0;
    QTest::newRow("no such gregorian day") << "2026-02-30" << 0;
    QTest::newRow("month name without year") << Text(u"دی") << 0;
  }
  void dates() {
    QFETCH(QString, text);
    QFETCH(int, key);
    const ImportDate d = ParseImportDate(text);
    QCOMPARE(d.key, key);
    // An error text has to be there exactly when the key is 0, so callers can test either one.
    QCOMPARE(d.error.isEmpty(), key != 0);
  }

  // Unit 0 is the rial and 1 the toman, worth ten rials. The value is expressed in the book's
  // unit, so 500 from a toman file becomes 5000 in a rial book.
  void amounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fileUnit");
    QTest::addColumn<int>("bookUnit");
    QTest::addColumn<qint64>("value");  // 0: refused
    QTest::newRow("plain") << "1250000" << 0 << 0 << qint64(1250000);
    QTest::newRow("grouped") << "1,250,000" << 0 << 0 << qint64(1250000);
    QTest::newRow("persian separator") << Text(u"۱٬۲۵۰٬۰۰۰") << 0 << 0 << qint64(1250000);
    QTest::newRow("minus") << "-1,250" << 0 << 0 << qint64(-1250);
    QTest::newRow("minus after") << Text(u"۱۲۰٬۰۰۰-") << 0 << 0 << qint64(-120000);
    QTest::newRow("parentheses") << "(350,000)" << 0 << 0 << qint64(-350000);
    QTest::newRow("rial word") << Text(u"۵۰۰ ریال") << 0 << 0 << qint64(500);
    QTest::newRow("toman word into rials") << Text(u"۵۰۰ تومان") << 0 << 0 << qint64(5000);
    QTest::newRow("toman file into rials") << "500" << 1 << 0 << qint64(5000);
    // A unit written in the cell overrides the unit of the file, so nothing is multiplied here.
    QTest::newRow("rial word wins over toman file") << Text(u"500 ریال") << 1 << 0 << qint64(500);
    QTest::newRow("rials into a toman book") << "5000" << 0 << 1 << qint64(500);
    // 5005 rials are 500.5 tomans. The amount is refused and not rounded, since a rounded one
    // would put a wrong sum in the book.
    QTest::newRow("rials that do not divide") << "5005" << 0 << 1 << qint64(0);
    // A fraction is accepted only when it is zero; the 12.5 of the next row is refused.
    QTest::newRow("zero fraction") << "1,250.00" << 0 << 0 << qint64(1250);
    QTest::newRow("fraction") << "12.5" << 0 << 0 << qint64(0);
    // Zero counts as refused too, so a value of 0 can stand for failure without confusion.
    QTest::newRow("zero") << "0" << 0 << 0 << qint64(0);
    QTest::newRow("letters") << Text(u"یک میلیون") << 0 << 0 << qint64(0);
    QTest::newRow("empty") << "" << 0 << 0 << qint64(0);
    // Seventeen digits would still fit a qint64, so the refusal comes from a limit on length and
    // not from overflow.
    QTest::newRow("too long") << "12345678901234567" << 0 << 0 << qint64(0);
  }
  void amounts() {
    QFETCH(QString, text);
    QFETCH(int, fileUnit);
    QFETCH(int, bookUnit);
    QFETCH(qint64, value);
    const ImportAmount a = ParseImportAmount(text, AmountUnit(fileUnit), AmountUnit(bookUnit));
    QCOMPARE(a.value, value);
    QCOMPARE(a.error.isEmpty(), value != 0);
  }

  // Category 0 means that no word matched. Persian and English words can lead to the same number,
  // as both texts about food give 2.
  void categories_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");
    QTest::newRow("word") << Text(u"خرید نان") << 2;
    QTest::newRow("arabic letters") << Text(u"شارژ تلفن همراه") << 8;
    // Several words can be found in one text, and the longest decides, so the result does not
    // depend on the order of the word list.
    QTest::newRow("longest word wins") << Text(u"قبض آب و برق") << 7;
    QTest::newRow("own heading") << Text(u"هزینه مسافرت و خودرو") << 6;
    QTest::newRow("english") << "Groceries" << 2;
    QTest::newRow("none") << Text(u"کارمزد") << 0;
  }
  void categories() {
    QFETCH(QString, text);
    QFETCH(int, category);
    QCOMPARE(MatchCategory(DefaultCategoryWords(), text), category);
  }

  // A bank's statement in the Windows code page, semicolons, withdrawals
  // and deposits in two columns, a quoted description holding the delimiter.
  void bankCsvInWindows1256() {
    const ImportSheet sheet = ReadImportFile(Fixture("bank_1256.csv"));
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.encoding, QStringLiteral("Windows-1256"));
    QCOMPARE(sheet.delimiter, QChar(u';'));
    // One header row, five entries and two problems make up the eight rows, so no row is lost
    // without a report.
    QCOMPARE(sheet.rows.size(), 8);
    QCOMPARE(sheet.rows[1].cells[1], Text(u"خرید از فروشگاه; نان و شیر"));

    const ImportMapping m = GuessMapping(sheet);
    QVERIFY(m.headerRow);
    QCOMPARE(m.dateColumn, 0);
    QCOMPARE(m.descriptionColumn, 1);
    // Money going out and coming in have columns of their own, so the column decides between a
    // cost and income. The amounts in the entries carry no sign.
    QCOMPARE(m.expenseColumn, 2);
    QCOMPARE(m.amountColumn, 3);

    const ImportPlan plan = PlanImport(sheet, m, LedgerTable());
    QCOMPARE(int(plan.entries.size()), 5);
    QCOMPARE(int(plan.problems.size()), 2);
    // Lines are counted from 1 with the header included, so they match what a user sees in the
    // file.
    QVERIFY(Has(plan.problems, 5, Text(u"میلیون")));
    QVERIFY(Has(plan.problems, 7, QStringLiteral("1405/13/01")));

    const LedgerEntry &bread = plan.entries[0].entry;
    // The plan holds the text the book will show: digits regrouped with commas, and the date cut
    // down to month name and year.
    QCOMPARE(bread.amount, QStringLiteral("1,250,000"));
    QCOMPARE(bread.date, Text(u"دی 1405"));
    QCOMPARE(bread.heading, Text(u"هزینه مواد غذایی"));
    QCOMPARE(bread.description, Text(u"خرید از فروشگاه; نان و شیر"));
    QCOMPARE(plan.entries[1].entry.heading, Text(u"درآمد"));
    QCOMPARE(plan.entries[1].entry.amount, QStringLiteral("30,000,000"));
    QCOMPARE(plan.entries[2].entry.heading, Text(u"هزینه آب و برق و گاز"));
    QCOMPARE(plan.entries[3].entry.heading, Text(u"هزینه تلفن و موبایل"));
    // A withdrawal in parentheses is still a withdrawal.
    QCOMPARE(plan.entries[4].entry.heading, Text(u"هزینه پوشاک"));
    QCOMPARE(plan.entries[4].entry.amount, QStringLiteral("350,000"));
    QCOMPARE(plan.entries[4].line, 8);
  }

  void persianDigitsCsv() {
    const ImportSheet sheet = ReadImportFile(Fixture("bank_persian_digits.csv"));
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.encoding, QStringLiteral("UTF-8 (BOM)"));
    QCOMPARE(sheet.delimiter, QChar(u';'));
    const ImportMapping m = GuessMapping(sheet);
    // Here one column holds both directions, so the sign of the amount has to tell a cost from
    // income.
    QCOMPARE(m.amountColumn, 1);
    QCOMPARE(m.categoryColumn, 3);
    const ImportPlan plan = PlanImport(sheet, m, LedgerTable());
    QCOMPARE(int(plan.entries.size()), 4);
    QCOMPARE(plan.entries[0].entry.amount, QStringLiteral("1,250,000"));  // toman ×10
    QCOMPARE(plan.entries[0].entry.heading, Text(u"هزینه مواد غذایی"));
    QCOMPARE(plan.entries[1].entry.amount, QStringLiteral("80,000"));
    QCOMPARE(plan.entries[1].entry.heading, Text(u"هزینه مسافرت و تفریحات"));
    QCOMPARE(plan.entries[2].entry.date, Text(u"دی 1405"));
    QCOMPARE(plan.entries[2].entry.heading, Text(u"درآمد"));
    // No word: a negative amount is another cost.
    QCOMPARE(plan.entries[3].entry.heading, Text(u"سایر مخارج"));
    QCOMPARE(int(plan.problems.size()), 1);
    QVERIFY(Has(plan.problems, 6, Text(u"مبلغ ندارد")));
  }

  void qif() {
    const ImportSheet sheet = ReadImportFile(Fixture("statement.qif"));
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.format, ImportFormat::Qif);
    const ImportMapping m = GuessMapping(sheet);
    const ImportPlan plan = PlanImport(sheet, m, LedgerTable());
    QCOMPARE(int(plan.entries.size()), 3);
    QCOMPARE(plan.entries[0].entry.date, Text(u"دی 1405"));
    QCOMPARE(plan.entries[0].entry.amount, QStringLiteral("1,250"));
    QCOMPARE(plan.entries[0].entry.description, QStringLiteral("Supermarket - Bread and milk"));
    QCOMPARE(plan.entries[0].entry.heading, Text(u"هزینه مواد غذایی"));
    QCOMPARE(plan.entries[1].entry.heading, Text(u"درآمد"));
    QCOMPARE(plan.entries[1].entry.amount, QStringLiteral("30,000,000"));
    QCOMPARE(plan.entries[2].entry.heading, Text(u"هزینه آب و برق و گاز"));
    QCOMPARE(int(plan.problems.size()), 1);
    // Neither 13 nor 45 can be a month, so the date fails in either order. The 13 passed to Has()
    // is the line in the file, not the record's number, as a QIF record spans several lines.
    QVERIFY(Has(plan.problems, 13, QStringLiteral("13/45/2026")));
  }

  void delimiters_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("columns");
    QTest::newRow("comma") << QByteArray("a,b,c\r\n1,2,3\r\n") << "," << 3;
    // The first data line has two commas against one semicolon, so simply taking the most frequent
    // character would pick the wrong delimiter.
    QTest::newRow("semicolon with grouped amounts")
        << QByteArray("date;amount\n1405/01/01;1,250,000\n1405/01/02;25,000\n") << ";" << 2;
    // The comma stands inside quotes and must not count when the delimiter is chosen.
    QTest::newRow("tab") << QByteArray("a\tb\n\"x,y\"\t2\n") << "\t" << 2;
    // A line break inside quotes belongs to the cell, so the second record still has two columns.
    QTest::newRow("quoted line break") << QByteArray("a,b\n\"one\ntwo\",2\n") << "," << 2;
  }
  void delimiters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(int, columns);
    const ImportSheet sheet = ReadCsvBytes(bytes);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(QString(sheet.delimiter), delimiter);
    QCOMPARE(sheet.columnCount(), columns);
  }

  void quotedFieldsKeepTheirLine() {
    const ImportSheet sheet = ReadCsvBytes("a,b\r\n\"x\r\ny\",\"say \"\"hi\"\"\"\r\n3,4\r\n");
    QVERIFY(sheet.ok());
    QCOMPARE(sheet.rows.size(), 3);
    // Inside quotes a CR LF is reduced to a single line feed, and a doubled quote stands for one.
    QCOMPARE(sheet.rows[1].cells,
             (QStringList{QStringLiteral("x\ny"), QStringLiteral("say \"hi\"")}));
    QCOMPARE(sheet.rows[1].line, 2);
    QCOMPARE(sheet.rows[2].line, 4);
  }

  // An open quote would swallow the rest of the file into one cell. The whole file is refused,
  // with no partial rows, and the message has to hold the number of the line where the quote
  // began.
  void unclosedQuoteRefused() {
    const ImportSheet sheet = ReadCsvBytes("a,b\n1,\"open\n2,3\n");
    QVERIFY(!sheet.ok());
    QVERIFY(sheet.error.contains(QStringLiteral("2")));
    QVERIFY(sheet.rows.isEmpty());
  }

  // The Excel workbook LibreOffice made from family_sheet_source.csv: its
  // Gregorian cell is a date serial with a date format.
  void xlsxSavedByLibreOffice() {
    if (!XlsxImportAvailable()) QSKIP("built without minizip");
    const ImportSheet sheet = ReadImportFile(Fixture("family_sheet_libreoffice.xlsx"));
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.format, ImportFormat::Xlsx);
    QCOMPARE(sheet.rows.size(), 6);
    // The serial number comes out as ISO text, so the date parser handles it like a date typed
    // into a CSV file; it ends up as the tenth month of 1405 in the second entry below.
    QCOMPARE(sheet.rows[2].cells[0], QStringLiteral("2026-12-30"));
    const ImportMapping m = GuessMapping(sheet);
    QCOMPARE(m.dateColumn, 0);
    QCOMPARE(m.descriptionColumn, 1);
    QCOMPARE(m.amountColumn, 2);
    QCOMPARE(m.categoryColumn, 3);
    const ImportPlan plan = PlanImport(sheet, m, LedgerTable());
    QCOMPARE(int(plan.entries.size()), 4);
    QCOMPARE(plan.entries[0].entry.amount, QStringLiteral("125,000"));
    QCOMPARE(plan.entries[0].entry.heading, Text(u"هزینه مواد غذایی"));
    QCOMPARE(plan.entries[1].entry.date, Text(u"دی 1405"));
    QCOMPARE(plan.entries[1].entry.heading, Text(u"هزینه آب و برق و گاز"));
    QCOMPARE(plan.entries[2].entry.heading, Text(u"درآمد"));
    QCOMPARE(plan.entries[3].entry.heading, Text(u"هزینه کادو و برج"));
    QCOMPARE(int(plan.problems.size()), 1);
    QVERIFY(Has(plan.problems, 6, QStringLiteral("abc")));
  }

  void damagedXlsxRefused() {
    if (!XlsxImportAvailable()) QSKIP("built without minizip");
    QTemporaryDir dir;
    QFile original(Fixture("family_sheet_libreoffice.xlsx"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // A zip archive keeps its directory at the end, so cutting off the second half removes it.
    bytes.truncate(bytes.size() / 2);
    const QString path = dir.filePath(QStringLiteral("cut.xlsx"));
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(bytes);
    // Closing flushes the bytes to disk before the reader opens the same path.
    cut.close();
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY(!sheet.ok());
    QVERIFY(sheet.rows.isEmpty());
  }

  // A small archive whose sheet unpacks to far more than it packs: refused
  // from the sizes its directory gives, before anything is unpacked.
  void zipBombRefused() {
#ifndef KAZHVAN_HAVE_MINIZIP
    QSKIP("built without minizip");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    QByteArray sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
    // 40 MiB of spaces in a single cell pack to less than 200 KiB, a ratio above 200 to 1. The
    // check after WriteZip confirms this, because otherwise the refusal would prove nothing.
    sheet += QByteArray(40 * 1024 * 1024, ' ');
    sheet += "</t></is></c></row></sheetData></worksheet>";
    QVERIFY(WriteZip(path, {{"xl/worksheets/sheet1.xml", sheet}}));
    QVERIFY(QFileInfo(path).size() < 200 * 1024);
    QElapsedTimer timer;
    timer.start();
    const ImportSheet read = ReadImportFile(path);
    QCOMPARE(read.error, ImportTooLargeMessage());
    qInfo("refused in %lld ms", timer.elapsed());
    // Under the limits it is read: the refusal was the size, not the archive.
    ImportLimits roomy;
    roomy.maxArchiveRatio = 1'000'000;
    // Both limits have to be raised: the archive's ratio, and the cell length, since one cell
    // holds all 40 MiB and the new limit is 50.
    roomy.maxCellChars = 50 * 1024 * 1024;
    QVERIFY2(ReadXlsxFile(path, roomy).ok(), qPrintable(ReadXlsxFile(path, roomy).error));
#endif
  }

  // Ten megabytes of random bytes: refused at once, whatever its name.
  void garbageRefusedQuickly_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << "garbage.csv";
    QTest::newRow("xlsx") << "garbage.xlsx";
    QTest::newRow("qif") << "garbage.qif";
  }
  void garbageRefusedQuickly() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(20);
    // The buffer starts uninitialized, and this fills all of it because its size divides evenly by
    // the four bytes of a quint32.
    rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QElapsedTimer timer;
    timer.start();
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY(!sheet.ok());
    QVERIFY(sheet.rows.isEmpty());
    // Not a timing assertion: a note for whoever reads the log.
    qInfo("refused in %lld ms: %s", timer.elapsed(), qPrintable(sheet.error));
    LedgerTable book = Book({{"1,000", "x", Text(u"درآمد"), Text(u"دی 1405")}});
    // A refused sheet is pushed through the later stages anyway: they must accept it, add nothing,
    // and leave the book at its two rows, row 0 and one entry.
    const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), book);
    QCOMPARE(ApplyImport(book, nullptr, plan, true), 0);
    QCOMPARE(book.rowCount(), 2);
  }

  void limitsRefuseWholeFile() {
    // The limit is inclusive and the header counts: four lines are refused with a limit of 3,
    // three are read.
    ImportLimits limits;
    limits.maxRows = 3;
    QVERIFY(!ReadCsvBytes("a\n1\n2\n3\n", limits).ok());
    QVERIFY(ReadCsvBytes("a\n1\n2\n", limits).ok());
    // Back to the defaults, so each check below meets one tightened limit and can't fail because
    // of an earlier one.
    limits = {};
    limits.maxCellChars = 10;
    const ImportSheet longCell = ReadCsvBytes("a,b\n1,12345678901\n", limits);
    QVERIFY(!longCell.ok());
    QVERIFY(longCell.error.contains(QStringLiteral("2")));
    limits = {};
    limits.maxFileBytes = 5;
    QCOMPARE(ReadCsvBytes("a,b,c\n", limits).error, ImportTooLargeMessage());
    // The length is given because the text holds a null byte, at which a plain C string would end.
    // That byte is what marks the data as not being text.
    QCOMPARE(ReadCsvBytes(QByteArray("a,\0b\n", 5)).error, ImportNotTextMessage());
  }

  // A row equal to one in the book (month, amount, description) is marked
  // and left out unless asked for; one that differs in any of the three is not.
  void duplicates() {
    LedgerTable book = Book({
        {"1,250,000", Text(u"خرید از فروشگاه; نان و شیر"), Text(u"هزینه مواد غذایی"),
         Text(u"دی 1405")},
        {"450,000", Text(u"قبض برق"), Text(u"هزینه آب و برق و گاز"), Text(u"آذر 1405")},
    });
    const ImportSheet sheet = ReadImportFile(Fixture("bank_1256.csv"));
    const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), book);
    QCOMPARE(plan.duplicates, 1);
    QVERIFY(plan.entries[0].duplicate);
    QVERIFY(!plan.entries[2].duplicate);  // same amount and words, another month
    // Five entries are planned and one is a duplicate, which leaves four unless duplicates are
    // asked for.
    QCOMPARE(plan.toAdd(false), 4);
    // Copied before the first import changes the book, so the same plan can be applied both
    // without and with the duplicate.
    LedgerTable withThem = book;
    QCOMPARE(ApplyImport(book, nullptr, plan, false), 4);
    QCOMPARE(book.rowCount(), 3 + 4);
    // Row 3 is the first one appended, after row 0 and the two existing entries. The duplicate was
    // the plan's first entry, so the second one must be found here.
    QCOMPARE(book.cell(LedgerTable::Description, 3), Text(u"واریز حقوق آذر"));
    QCOMPARE(ApplyImport(withThem, nullptr, plan, true), 5);
    QCOMPARE(withThem.rowCount(), 3 + 5);
  }

  // Our own CSV of the book reads back as the same entries.
  void roundTripOfOwnCsv() {
    LedgerTable original = GenerateLedger(500, 7);
    // An unfinished last row is no entry and is not read back.
    original.setRowCount(original.rowCount() + 1);
    original.setCell(LedgerTable::Heading, original.rowCount() - 1, Text(u"درآمد"));
    original.setCell(LedgerTable::Date, original.rowCount() - 1, Text(u"تیر 1400"));
    // The byte order mark must not end up in the first header cell, where it could spoil the guess
    // for column 0.
    for (ByteOrderMark mark : {ByteOrderMark::With, ByteOrderMark::Without}) {
      QTemporaryDir dir;
      const QString path = dir.filePath(QStringLiteral("book.csv"));
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(CsvBytes(LedgerRecords(original), mark));
      f.close();
      const ImportSheet sheet = ReadImportFile(path);
      QVERIFY2(sheet.ok(), qPrintable(sheet.error));
      const ImportMapping m = GuessMapping(sheet);
      QCOMPARE(m.amountColumn, 0);
      QCOMPARE(m.descriptionColumn, 1);
      QCOMPARE(m.categoryColumn, 2);
      QCOMPARE(m.dateColumn, 3);
      const ImportPlan plan = PlanImport(sheet, m, LedgerTable());
      // Logged before the check, because the check alone would not say which lines failed.
      for (const ImportProblem &p : plan.problems) qWarning() << p.line << p.reason;
      QVERIFY(plan.problems.empty());
      LedgerTable back;
      // Entries start at row 1, so the empty book needs its row 0 before anything is appended.
      back.setRowCount(1);
      ApplyImport(back, nullptr, plan, true);
      // One row fewer than the original, because the unfinished row added above does not come
      // back.
      QCOMPARE(back.rowCount(), original.rowCount() - 1);
      for (int r = 1; r < back.rowCount(); ++r)
        for (int c = 0; c < LedgerTable::kColumns; ++c)
          QCOMPARE(back.cell(c, r), original.cell(c, r));
    }
  }

  // Appended after the last entry as one step: one undo takes it all back.
  void importIsOneUndoStep() {
    // The second row has a heading and a date but no amount or description, which makes it
    // unfinished.
    LedgerTable book = Book({{"1,000", "a", Text(u"درآمد"), Text(u"دی 1405")},
                             {"", "", Text(u"سایر مخارج"), Text(u"دی 1405")}});
    LedgerHistory history(book);
    const Shot before = ShotOf(book);
    const ImportSheet sheet = ReadImportFile(Fixture("bank_1256.csv"));
    const ImportPlan plan = PlanImport(sheet, GuessMapping(sheet), book);
    QCOMPARE(ApplyImport(book, &history, plan, false), 5);
    // The unfinished last row gave up its place.
    QCOMPARE(book.rowCount(), 2 + 5);
    QCOMPARE(book.cell(LedgerTable::Amount, 2), QStringLiteral("1,250,000"));
    // The last of the imported rows becomes the current one: seven rows, counted from 0, end at 6.
    QCOMPARE(book.currentRow(), 6);
    QCOMPARE(history.undoSteps(), 1);
    QVERIFY(history.undo());
    // Comparing the whole book shows that undo also restores the unfinished row which the import
    // had replaced.
    QVERIFY(ShotOf(book) == before);
    QVERIFY(history.redo());
    QCOMPARE(book.rowCount(), 7);
  }

  void mappingStore() {
    QTemporaryDir dir;
    // The subfolder does not exist in the new temporary folder, so the first save has to create
    // it.
    ImportMappingStore store(dir.filePath(QStringLiteral("Durozuza/import_maps.json")));
    const ImportSheet sheet = ReadImportFile(Fixture("bank_1256.csv"));
    ImportMapping m = GuessMapping(sheet);
    // Changed from the guess, so the comparison after loading also covers the unit and the added
    // category word.
    m.fileUnit = AmountUnit::Toman;
    m.categories.append({Text(u"کارمزد"), 9});
    const QString key = MappingKey(sheet, true);
    ImportMapping found;
    QVERIFY(!store.find(key, found));
    QVERIFY(store.save(key, m));
    QVERIFY(store.find(key, found));
    QVERIFY(found == m);
    // The key depends on the sheet's layout, so a mapping saved for one bank's file is not offered
    // for another kind of file.
    QVERIFY(!store.find(MappingKey(ReadImportFile(Fixture("statement.qif")), true), found));
#ifndef _WIN32
    // The saved file must not be readable by the group or by other users.
    QCOMPARE(QFile(store.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
#endif
    // A disk that fills up while the mappings are written keeps the ones
    // saved before, and the save says it failed.
    QFile before(store.path());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    WriteFault full;
    full.stage = WriteFault::Stage::Write;
    full.afterBytes = 10;
    full.nth = 1;
    SetWriteFaultForTesting(full);
    QVERIFY(!store.save(QStringLiteral("another bank"), m));
    // The fault is a global setting and has to be cleared, or later writes in this program could
    // still meet it.
    SetWriteFaultForTesting({});
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Byte for byte the same as before, so the failed save has not cut short or partly replaced
    // the file.
    QCOMPARE(before.readAll(), saved);
    QVERIFY(store.find(key, found));
  }

  void mappingText() {
    ImportMapping m;
    QString error;
    // Columns are counted from 1 in the text and from 0 in the mapping, so amount=3 is stored as
    // 2.
    QVERIFY(ReadMappingText(QStringLiteral("date=1,amount=3,expense=4,description=2,unit=toman"), m,
                            error));
    QCOMPARE(m.dateColumn, 0);
    QCOMPARE(m.amountColumn, 2);
    QCOMPARE(m.expenseColumn, 3);
    QCOMPARE(m.fileUnit, AmountUnit::Toman);
    ImportMapping again;
    // What MappingText writes must read back as an equal mapping, so the two have to change
    // together.
    QVERIFY(ReadMappingText(MappingText(m), again, error));
    QVERIFY(again == m);
    // A column that is not a number and a name that is not known are both refused instead of being
    // skipped.
    QVERIFY(!ReadMappingText(QStringLiteral("date=x"), m, error));
    QVERIFY(!ReadMappingText(QStringLiteral("colour=1"), m, error));
  }
};

// No widgets are used, so this main needs no display to run.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
