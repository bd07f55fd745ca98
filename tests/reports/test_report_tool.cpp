/*
 * Starts the built command-line tool as a child process and judges it by its exit code, its two
 * output streams and the files it writes. initTestCase writes one small book into a temporary
 * folder and loads it back; the tests that follow pass that book, or one they write themselves, to
 * the tool. Expected titles and messages mostly come from the functions linked in here, and
 * expected cells from the loaded book. The exit codes seen are 0 for success, 1 for a report that
 * stopped, 2 for a missing book, 64 for wrong usage and 74 for an output that could not be
 * written.
 */
#include "import/import_sheet.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "reports/comparison.h"
#include "reports/report_xlsx.h"
#include "reports/statement.h"
#include "support/ledger_books.h"
#include "support/poppler.h"
#include "text/conversion_error.h"

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
  // Stays -1 until the tool has ended normally. No test expects -1, so a tool that fails to start,
  // hangs or crashes fails its comparison.
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the tool once and waits for it. The arguments go as a list, with no shell between, so
// spaces, quotes and Persian text need no escaping. With no locale and no withoutDisplay, the
// child inherits this process's environment unchanged.
Run Tool(const QStringList &args, bool withoutDisplay = false, const QString &locale = {}) {
  QProcess p;
  if (!locale.isEmpty()) {
    // The process's own locale, as a user's session sets it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LC_NUMERIC and LANG, so setting just one of the lower ones could be undone
    // by a value inherited from the session. All four get the same name.
    for (const char *name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"})
      env.insert(QString::fromLatin1(name), locale);
    p.setProcessEnvironment(env);
  }
  if (withoutDisplay) {
    // Neither a display nor a platform chosen for it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM, such as offscreen, would hide a tool that needs a display, so
    // it goes along with the two display variables.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
  }
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  Run r;
  // False after 30 seconds and also when the program could not be started; the untouched Run then
  // goes back with -1 and empty texts. A process still running is killed when p is destroyed.
  if (!p.waitForFinished(30000)) return r;
  // After a crash the process's exit code means nothing, so it is replaced by -1 and cannot pass
  // for a real one.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Builds expected output, with CR LF after every record, the last one included. It does no
// quoting: a cell that the tool should quote is given already quoted, as "\"1,500\"" is.
QString Csv(const QList<QStringList> &records) {
  QString s;
  for (const QStringList &r : records) s += r.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  return s;
}
}  // namespace

// QtTest runs initTestCase first and then the private slots in their order here. A slot named with
// _data fills the table for the test of the same name, which runs once for each row. Write and
// Loaded stand outside the slots section, so they are not taken for tests.
class TestReportTool : public QObject {
  Q_OBJECT
 private:
  // Shared by all tests and removed with this object. Files stay from one test to the next, which
  // is why many tests remove their report before making it: an old one could pass for new.
  QTemporaryDir dir;
  QString book;
  LedgerTable loaded;  // the book as the tool reads it back

  // Writes a book of these entries and gives its path, or an empty string if the file cannot be
  // opened. An entry is amount, description, heading and month. A book of the same name is
  // overwritten, and f closes on return, so the bytes are on disk before the tool reads them.
  QString Write(const QString &name, const QList<LedgerEntry> &entries) {
    LedgerTable t = Book(entries);
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(LedgerFileBytes(t, 0));
    return path;
  }
  // Column first, then row. Row 1 is the first entry given to Write, so Loaded(2, 3) belongs to
  // the third, "pills".
  QString Loaded(int column, int row) const { return loaded.cell(column, row); }

 private slots:
  // Must succeed before anything else: if a check fails here, QtTest does not run the test
  // functions. The first entry is dated after the second on purpose, so that statement() can see
  // the order by month.
  void initTestCase() {
    QVERIFY(dir.isValid());
    book = Write("book.zrv",
                 {{"1,500", "salary", QStringLiteral("درآمد"), "فروردین 1390"},
                  {"400", "bread, \"fresh\"", QStringLiteral("هزینه مواد غذایی"), "اسفند 1389"},
                  {"70", "pills", QStringLiteral("سایر مخارج"), "فروردین 1390"}});
    // Filled by LoadLedger. Comparing the status as int lets QCOMPARE print both values on
    // failure.
    qint32 password = 0;
    QCOMPARE(int(LoadLedger(book, loaded, password)), int(LoadStatus::Complete));
  }

  // Boxes 1, 3 and 10 take in the three entries of the book: income, food and other costs.
  void statement() {
    const Run r = Tool({"statement", book, "--from", "اسفند 1389", "--to", "فروردین 1390",
                        "--categories", "1,3,10"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // The heading of other costs comes back from the file as it was typed.
    QCOMPARE(Loaded(LedgerTable::Heading, 3), QStringLiteral("سایر مخارج"));
    // Rows come by month, not in file order: 400 of the last month of 1389 stands before 1,500 and
    // 70 of the first month of 1390. Costs are 400 + 70 = 470, and the total is 1,500 - 470 =
    // 1,030. Cells with a comma or a quote are quoted, with inner quotes doubled.
    QCOMPARE(r.out, Csv({StatementTitles(),
                         {"400", "\"bread, \"\"fresh\"\"\"", Loaded(2, 2), Loaded(3, 2)},
                         {"\"1,500\"", "salary", Loaded(2, 1), Loaded(3, 1)},
                         {"70", "pills", Loaded(2, 3), Loaded(3, 3)},
                         // Each sum in the amount column, a number to a
                         // spreadsheet (it was one text cell "جمع 1,030").
                         {"\"1,500\"", QStringLiteral("جمع درآمد")},
                         {"470", QStringLiteral("جمع هزینه ها")},
                         {"\"1,030\"", QStringLiteral("جمع")}}));
  }

  // The word narrows the sums as well as the rows. The salary lies in the month and in box 1 but
  // lacks "pil", so income is 0 and the total is 0 - 70 = -70.
  void statementWord() {
    const Run r = Tool({"statement", book, "--from", "فروردین 1390", "--to", "فروردین 1390",
                        "--categories", "1,10", "--word", "pil"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, Csv({StatementTitles(),
                         {"70", "pills", Loaded(2, 3), Loaded(3, 3)},
                         {"0", QStringLiteral("جمع درآمد")},
                         {"70", QStringLiteral("جمع هزینه ها")},
                         {"-70", QStringLiteral("جمع")}}));
  }

  void statementStops_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // The range in statementStops is reversed for this row too, so it also fixes the order of the
    // checks: an empty box list is reported before a reversed range.
    QTest::newRow("no box") << QStringList{"--categories", ""} << NoCategoryMessage();
    QTest::newRow("reversed") << QStringList{"--categories", "2"} << ReversedRangeMessage();
  }
  // The range runs from the fourth month back to the third. Both requests are well formed, so they
  // end with 1 and one message, not with 64 and the usage text.
  void statementStops() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const Run r =
        Tool(QStringList{"statement", book, "--from", "تیر 1390", "--to", "خرداد 1390"} + options);
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, message + "\n");
  }

  void statementConversionFailures() {
    // The first entry is good and the second has an empty amount, so the statement fails after it
    // already has a row to list.
    const QString path = Write("holes.zrv", {{"5", "a", QStringLiteral("درآمد"), "تیر 1390"},
                                             {"", "b", QStringLiteral("درآمد"), "تیر 1390"}});
    const Run listing =
        Tool({"statement", path, "--from", "تیر 1390", "--to", "تیر 1390", "--categories", "1"});
    QCOMPARE(listing.exitCode, 1);
    // A listing cut short is written nowhere: it would read as the whole
    // statement (it once went out with its first rows).
    QCOMPARE(listing.err, ConversionError(QString()).message() + "\n" +
                              QStringLiteral("گزارش کامل تهیه نشد؛ چیزی نوشته نشد") + "\n");
    QVERIFY(listing.out.isEmpty());

    // A month without a year cannot be placed in any range, so this book fails on its date, not on
    // an amount.
    const QString noYear = Write("noyear.zrv", {{"5", "a", QStringLiteral("درآمد"), "تیر"}});
    const Run scan =
        Tool({"statement", noYear, "--from", "تیر 1390", "--to", "تیر 1390", "--categories", "1"});
    QCOMPARE(scan.exitCode, 1);
    QVERIFY(scan.out.isEmpty());
    // The message quotes the date as the file gives it back, so the expected text is built from
    // the reloaded cell instead of from the text typed above.
    LedgerTable back;
    qint32 password = 0;
    LoadLedger(noYear, back, password);
    QCOMPARE(scan.err, ConversionError(back.cell(LedgerTable::Date, 1)).message() + "\n");

    // The comparison needs the date as well, to know which month a sum belongs to. Here it is
    // enough that some reason is given.
    const Run compare = Tool({"compare", noYear});
    QCOMPARE(compare.exitCode, 1);
    QVERIFY(compare.out.isEmpty());
    QVERIFY(!compare.err.isEmpty());
  }

  void compare() {
    const Run r = Tool({"compare", book});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // The first cell is year and month as one number: 138912 is the twelfth month of 1389. Ten
    // boxes follow, then savings, so food, box 3, is the fourth cell. A box with no entries is an
    // empty cell, not 0. Savings for 139001 are 1,500 - 70 = 1,430.
    QCOMPARE(r.out,
             Csv({ComparisonTitles(),
                  // The sign before the groups: "-,400" was text to a
                  // spreadsheet, and read as savings on paper.
                  {"138912", "", "", "400", "", "", "", "", "", "", "", "-400"},
                  {"139001", "\"1,500\"", "", "", "", "", "", "", "", "", "70", "\"1,430\""},
                  {"جمع سال 1389", "", "", "400", "", "", "", "", "", "", "", "-400"},
                  {"جمع سال 1390", "\"1,500\"", "", "", "", "", "", "", "", "", "70", "\"1,430\""},
                  {"جمع کل", "\"1,500\"", "", "400", "", "", "", "", "", "", "70", "\"1,030\""},
                  // Two months, اسفند 1389 and فروردین 1390.
                  {"میانگین ماهانه", "750", "", "200", "", "", "", "", "", "", "35", "515"},
                  // 400 / 1500, 70 / 1500 and 1030 / 1500.
                  {"درصد از درآمد", "", "", "26.7%", "", "", "", "", "", "", "4.7%", "68.7%"}}));
    // CSV is also what --format csv asks for.
    QCOMPARE(Tool({"compare", book, "--format", "csv"}).out, r.out);
  }

  // Separates a book that is not there (2) from arguments that make no sense (64). Where the row
  // names book.zrv the book exists and is good, so the 64 can come from the arguments alone.
  void files_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("missing, statement")
        << QStringList{"statement", "nowhere.zrv", "--from",       "تیر 1390",
                       "--to",      "تیر 1390",    "--categories", "1"}
        << 2;
    QTest::newRow("missing, compare") << QStringList{"compare", "nowhere.zrv"} << 2;
    // The name differs from the real month in one letter. It must be refused, not taken for the
    // nearest match.
    QTest::newRow("month unknown")
        << QStringList{"statement", "book.zrv", "--from",       "تبر 1390",
                       "--to",      "تیر 1390", "--categories", "1"}
        << 64;
    // Boxes run from 1 to 10, so 11 is the first number past the end.
    QTest::newRow("box out of range")
        << QStringList{"statement", "book.zrv", "--from",       "تیر 1390",
                       "--to",      "تیر 1390", "--categories", "11"}
        << 64;
    QTest::newRow("no range") << QStringList{"statement", "book.zrv", "--categories", "1"} << 64;
    QTest::newRow("compare, two files") << QStringList{"compare", "a", "b"} << 64;
    QTest::newRow("picture without a file")
        << QStringList{"compare", "book.zrv", "--format", "png"} << 64;
    QTest::newRow("unknown format")
        << QStringList{"compare", "book.zrv", "--format", "gif", "--output", "x.gif"} << 64;
    // These arguments are right, so the missing book decides the code, as it does without a
    // picture.
    QTest::newRow("picture, missing book")
        << QStringList{"compare", "nowhere.zrv", "--format", "png", "--output", "x.png"} << 2;
  }
  void files() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    // The rows hold bare names; those ending in .zrv become paths in the temporary folder. Other
    // names, such as x.gif, are passed as they are.
    for (QString &a : args)
      if (a.endsWith(QLatin1String(".zrv"))) a = dir.filePath(a);
    const Run r = Tool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
  }

  void csvToAFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("statement") << QStringList{"statement",    "--from",       "اسفند 1389", "--to",
                                              "فروردین 1390", "--categories", "1,3,10"};
    QTest::newRow("compare") << QStringList{"compare"};
  }
  void csvToAFile() {
    QFETCH(QStringList, args);
    // The book comes right after the subcommand. The data rows leave it out and it is put in at
    // index 1, ahead of the options.
    args.insert(1, book);
    const Run toOut = Tool(args);
    QCOMPARE(toOut.exitCode, 0);
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // Both rows write to the same out.csv and nothing removes it between them, so the second also
    // shows that an existing file is replaced in full.
    const Run toFile = Tool(args + QStringList{"--format", "csv", "--output", path});
    QCOMPARE(toFile.exitCode, 0);
    QVERIFY(toFile.out.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // For scripts: no byte-order mark, the same bytes as on standard output.
    QCOMPARE(QString::fromUtf8(f.readAll()), toOut.out);
  }

  void pdfWithoutADisplay_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("statement") << QStringList{"statement",    "--from",       "اسفند 1389", "--to",
                                              "فروردین 1390", "--categories", "1,3,10"}
                               << "595 x 842"
                               << "اسفند1389تافروردین1390";
    QTest::newRow("compare") << QStringList{"compare"} << "842 x 595"
                             << "جمعپسانداز1,030";
  }
  // The size is in points: 595 x 842 is A4 upright, for the statement, and 842 x 595 is A4 on its
  // side, for the comparison.
  void pdfWithoutADisplay() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    QFETCH(QStringList, args);
    QFETCH(QString, size);
    QFETCH(QString, text);
    args.insert(1, book);
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile::remove(path);
    // The last argument takes the display away from the tool, so the PDF has to be drawn without
    // one.
    const Run r = Tool(args + QStringList{"--format", "pdf", "--output", path}, true);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(poppler::Pages(path), 1);
    QCOMPARE(poppler::PageSize(path), size);
    // Text taken from a PDF may hold Arabic presentation forms; form KC turns them back into the
    // plain letters the expected text uses.
    QString got = poppler::Text(path).normalized(QString::NormalizationForm_KC);
    // Spaces, zero-width characters and direction marks depend on layout and on the extracting
    // tool, so they are dropped. This is why the expected texts in the table are written without
    // spaces.
    got.remove(QRegularExpression(QStringLiteral("[\\s\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}]")));
    QVERIFY2(got.contains(text), qPrintable(got));
    for (const auto &font : poppler::Fonts(path)) QCOMPARE(font.second, QStringLiteral("yes"));
  }

  // The workbook of each report, read back by the import's reader: amounts
  // are numbers, the summary row is there.
  void xlsxToAFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("statement") << QStringList{"statement",    "--from",       "اسفند 1389", "--to",
                                              "فروردین 1390", "--categories", "1,3,10"};
    QTest::newRow("compare") << QStringList{"compare"};
  }
  void xlsxToAFile() {
    if (!XlsxExportAvailable() || !XlsxImportAvailable())
      QSKIP("built without the Excel libraries");
    QFETCH(QStringList, args);
    args.insert(1, book);
    // The CSV of the same arguments is the reference for the workbook, so the expected cells need
    // not be written out again.
    const Run csv = Tool(args);
    QCOMPARE(csv.exitCode, 0);
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QFile::remove(path);
    const Run r = Tool(args + QStringList{"--format", "xlsx", "--output", path});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    const ImportSheet fromCsv = ReadCsvBytes(csv.out.toUtf8());
    // The title row must be the same in both formats, cell for cell.
    QCOMPARE(sheet.rows.front().cells, fromCsv.rows.front().cells);
    // The first row's first amount, as a plain number.
    const QString amount = fromCsv.rows[1].cells[args.front() == QLatin1String("compare") ? 1 : 0];
    QString digits = amount;
    // The CSV groups digits and a numeric cell read back does not: 1,500 there is 1500 in the
    // workbook. The amount is cell 0 in a statement and cell 1 in a comparison, whose cell 0 is
    // the month.
    digits.remove(QLatin1Char(','));
    QCOMPARE(sheet.rows[1].cells[args.front() == QLatin1String("compare") ? 1 : 0], digits);
    // The workbook sums the table with formulas of its own, after the rows
    // the CSV has before its summary rows.
    const qsizetype summary = args.front() == QLatin1String("compare")
                                  ? ComparisonSummaryRows(BuildComparisonTable(loaded)).size()
                                  : 0;
    // "More than one less" means at least as many. The statement's CSV has 1 title row, 3 entries
    // and 3 sums, so the sheet needs more than 7 - 0 - 1 = 6 rows. For the comparison the summary
    // rows are taken off first.
    QVERIFY(sheet.rows.size() > fromCsv.rows.size() - summary - 1);
    QVERIFY(Tool(args + QStringList{"--format", "xlsx"}).exitCode == 64);  // needs a file
  }

  // All of these must be refused as wrong usage. PDF output needs a file name, xls is not accepted
  // in place of xlsx, and --output as the last argument has no value.
  void outputOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("pdf needs a file") << QStringList{"compare", "book.zrv", "--format", "pdf"};
    QTest::newRow("unknown format") << QStringList{"compare", "book.zrv", "--format", "xls"};
    QTest::newRow("output without a name") << QStringList{"compare", "book.zrv", "--output"};
    QTest::newRow("statement, unknown format")
        << QStringList{"statement", "book.zrv",     "--from", "تیر 1390", "--to",
                       "تیر 1390",  "--categories", "1",      "--format", "doc"};
  }
  void outputOptions() {
    QFETCH(QStringList, args);
    for (QString &a : args)
      if (a.endsWith(QLatin1String(".zrv"))) a = dir.filePath(a);
    const Run r = Tool(args);
    QCOMPARE(r.exitCode, 64);
    QVERIFY(r.out.isEmpty());
    // Wrong usage also prints the usage text, on standard error, so that standard output stays
    // empty for a script reading it.
    QVERIFY(r.err.contains(QLatin1String("usage:")));
  }

  // The arguments and the book are good, and only the folder is missing. That gives 74, apart from
  // both wrong usage and a report that stopped.
  void unwritableOutput() {
    const Run r = Tool({"compare", book, "--output", dir.filePath("no/such/folder/c.csv")});
    QCOMPARE(r.exitCode, 74);
    QVERIFY(!r.err.isEmpty());
  }

  // The chart of the table, drawn without a display: the months' bars and
  // the income line in their colours.
  void comparePicture() {
    const QString png = dir.filePath("chart.png");
    QFile::remove(png);
    const Run r = Tool({"compare", book, "--format", "png", "--output", png});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    QImage image(png);
    QCOMPARE(image.size(), QSize(1280, 720));
    QHash<QRgb, int> pixels;
    // The mask drops the alpha byte, so the keys are plain RGB values and can be looked up by
    // colour. A picture that failed to load has already been caught by its size.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ++pixels[image.pixel(x, y) & 0xffffff];
    // Only pixels of exactly this colour count; blended edge pixels have other values. The limits
    // below are therefore low floors, not exact areas.
    const int food = pixels.value(0xe8a85c), other = pixels.value(0x9aa0a6);
    QVERIFY2(food > 2000, qPrintable(QString::number(food)));
    QVERIFY(other > 40);
    QVERIFY(other < food);  // 70 against 400
    QVERIFY(pixels.value(0x1e8449) > 100);
  }

  // An amount no chart axis can show whole: no picture, and the reason.
  void compareHugeAmountDrawsNoPicture() {
    // Twenty-one nines are past the range of a 64-bit integer but far inside that of a double, so
    // the table can still be summed although the chart cannot be drawn.
    const QString path =
        Write("huge.zrv", {{"999,999,999,999,999,999,999", "", QStringLiteral("درآمد"), "تیر 1390"},
                           {"500", "", QStringLiteral("هزینه اجاره"), "تیر 1390"}});
    const QString png = dir.filePath("huge.png");
    QFile::remove(png);
    const Run r = Tool({"compare", path, "--format", "png", "--output", png});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("نمودار کشیده نشد")), qPrintable(r.err));
    QVERIFY(!r.err.contains(QLatin1String("range")));
    QVERIFY(!QFileInfo::exists(png));
    // The table itself is still written.
    QCOMPARE(Tool({"compare", path}).exitCode, 0);
  }

  // The counterpart of unwritableOutput for a picture: the same code 74, here with the message
  // checked as well.
  void comparePictureNotWritten() {
    const QString png = dir.filePath("no folder/chart.png");
    const Run r = Tool({"compare", book, "--format", "png", "--output", png});
    QCOMPARE(r.exitCode, 74);
    QVERIFY(r.err.contains(QStringLiteral("نوشته نشد")));
    QVERIFY(!QFileInfo::exists(png));
  }

  // A loss of 400,000: seven characters with its sign, which the file's
  // grouping makes "-,400,000". Everywhere it leaves the program it reads
  // "-400,000": a number to a spreadsheet, the sign before the digits on
  // paper and in the chart.
  void lossOf400000() {
    // Income of 100,000 less rent of 500,000 leaves -400,000.
    const QString path =
        Write("loss.zrv", {{"100,000", "salary", QStringLiteral("درآمد"), "تیر 1390"},
                           {"500,000", "rent", QStringLiteral("هزینه اجاره"), "تیر 1390"}});
    const QStringList statement{"statement", path,       "--from",       "تیر 1390",
                                "--to",      "تیر 1390", "--categories", "1,2"};
    const Run csv = Tool(statement);
    QCOMPARE(csv.exitCode, 0);
    // The total is the statement's last record, so the check is made at the end of the output. The
    // cell is quoted for its comma, with the sign directly before the digits.
    QVERIFY2(csv.out.endsWith(QStringLiteral("\"-400,000\",جمع\r\n")), qPrintable(csv.out));
    QVERIFY(!csv.out.contains(QLatin1String("-,")));
    QVERIFY(!csv.out.contains(QLatin1String("'-")));  // a number, not made text
    const Run table = Tool({"compare", path});
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.out.contains(
        QStringLiteral("139004,\"100,000\",\"500,000\",,,,,,,,,\"-400,000\"\r\n")));
    QVERIFY(!table.out.contains(QLatin1String("-,")));

    if (poppler::Available()) {
      for (const QStringList &args : {statement, QStringList{"compare", path}}) {
        const QString pdf = dir.filePath(QStringLiteral("loss.pdf"));
        QFile::remove(pdf);
        QCOMPARE(Tool(args + QStringList{"--format", "pdf", "--output", pdf}).exitCode, 0);
        const QString text = poppler::Text(pdf);
        QVERIFY2(text.contains(QLatin1String("-400,000")), qPrintable(text));
        // In right-to-left text a minus can end up on the far side of the number. The extracted
        // text must have it neither after the digits nor beside a comma.
        QVERIFY(!text.contains(QLatin1String("400,000-")));
        QVERIFY(!text.contains(QLatin1String(",-")));
      }
    }

    // The chart: the savings line goes below zero, and the axis says so with
    // its sign first.
    const QString png = dir.filePath("loss.png");
    QCOMPARE(Tool({"compare", path, "--format", "png", "--output", png}).exitCode, 0);
    QCOMPARE(QImage(png).size(), QSize(1280, 720));
  }

  // "2,500.5" (typed "2500.5") reads as two thousand five hundred and a half
  // under every locale: the reports are the same bytes under C and under a
  // Persian locale, whose decimal separator is "٫" (they once stopped there).
  void pointReadsAlikeInEveryLocale() {
    // The file groups by characters from the right and counts the point as one, so the six
    // characters of 2500.5 are held as 250,0.5. A reader has to drop the commas before it looks
    // for the decimal point.
    const QString path =
        Write("point.zrv", {{"250,0.5", "a", QStringLiteral("هزینه مواد غذایی"), "تیر 1390"},
                            {"10,000", "b", QStringLiteral("درآمد"), "تیر 1390"}});
    const QStringList statement{"statement", path,       "--from",       "تیر 1390",
                                "--to",      "تیر 1390", "--categories", "1,3"};
    const QStringList compare{"compare", path};
    for (const QStringList &args : {statement, compare}) {
      // Both runs are of the same build on the same book; the locale variables are the one
      // difference between them.
      const Run c = Tool(args, false, QStringLiteral("C"));
      const Run fa = Tool(args, false, QStringLiteral("fa_IR.UTF-8"));
      QCOMPARE(c.exitCode, 0);
      QCOMPARE(fa.exitCode, 0);
      QVERIFY(fa.err.isEmpty());
      QCOMPARE(fa.out, c.out);
    }
    // Equal output under both locales could still be equally wrong, so the figures are checked
    // too: 10,000 - 2,500.5 = 7,499.5.
    const Run listed = Tool(statement, false, QStringLiteral("fa_IR.UTF-8"));
    // The entry itself as the sums read it, a number to a spreadsheet.
    QVERIFY2(listed.out.contains(QStringLiteral("\"2,500.5\",a,")), qPrintable(listed.out));
    QVERIFY2(listed.out.contains(QStringLiteral("\"2,500.5\",جمع هزینه ها\r\n")),
             qPrintable(listed.out));
    QVERIFY(listed.out.contains(QStringLiteral("\"7,499.5\",جمع\r\n")));
    const Run table = Tool(compare, false, QStringLiteral("fa_IR.UTF-8"));
    QVERIFY(
        table.out.contains(QStringLiteral("139004,\"10,000\",,\"2,500.5\",,,,,,,,\"7,499.5\"")));
  }

  // A report that stops writes no file and replaces none: an older file of
  // that name stays as it was, byte for byte.
  void stoppedReportLeavesNoFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    // The range is the one month of the first two entries, so the statement stops at the empty
    // amount and does not depend on the huge ones.
    const QStringList statement{"statement", "--from",       "تیر 1390", "--to",
                                "تیر 1390",  "--categories", "1"};
    QTest::newRow("statement csv") << statement + QStringList{"--format", "csv"} << "s.csv";
    QTest::newRow("statement pdf") << statement + QStringList{"--format", "pdf"} << "s.pdf";
    QTest::newRow("compare csv") << QStringList{"compare", "--format", "csv"} << "c.csv";
    QTest::newRow("compare pdf") << QStringList{"compare", "--format", "pdf"} << "c.pdf";
    QTest::newRow("compare png") << QStringList{"compare", "--format", "png"} << "c.png";
  }
  void stoppedReportLeavesNoFile() {
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    // The statement stops at the empty amount, after listing "a"; the
    // comparison at a sum past the largest number, after its first month.
    const QString big = "1" + QString(308, '0');
    // big is 1 followed by 308 zeros, which a double can still hold, its largest value being about
    // 1.8 times that. Each amount is valid by itself; the sum of the two in one month is not.
    const QString path = Write("stops.zrv", {{"5", "a", QStringLiteral("درآمد"), "تیر 1390"},
                                             {"", "b", QStringLiteral("درآمد"), "تیر 1390"},
                                             {big, "c", QStringLiteral("درآمد"), "مرداد 1390"},
                                             {big, "d", QStringLiteral("درآمد"), "مرداد 1390"}});
    args.insert(1, path);
    const QString out = dir.filePath(name);
    QFile::remove(out);
    // The first run starts with no file of that name, the second below with an older one. Both are
    // needed, as creating a file and replacing one can fail in different ways.
    Run r = Tool(args + QStringList{"--output", out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(QStringLiteral("چیزی نوشته نشد")));
    QVERIFY(!QFileInfo::exists(out));
    // No temporary file left beside it either.
    for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
      QVERIFY2(!f.startsWith(name), qPrintable(f));
    // An older report of that name stays.
    QFile old(out);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older report");
    old.close();
    r = Tool(args + QStringList{"--output", out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older report"));
    old.close();
    // Nor does anything go to standard output.
    if (!args.contains(QStringLiteral("csv"))) return;
    // PDF and PNG need a file, so just the CSV rows come this far. Without --format and its value
    // the arguments are the plain command that writes CSV to standard output.
    args.removeAll(QStringLiteral("--format"));
    args.removeAll(QStringLiteral("csv"));
    r = Tool(args);
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
  }

  // Months in Persian and Arabic-Indic digits, boxes by name: the same
  // statement as with Latin digits and box numbers.
  void persianDigitsAndNames_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("persian digits")
        << QStringList{"--from", "اسفند ۱۳۸۹", "--to", "فروردین ۱۳۹۰", "--categories", "۱,۳,۱۰"};
    // The months use the Arabic-Indic digits, while the box list has Latin digits parted by the
    // Arabic comma.
    QTest::newRow("arabic-indic digits")
        << QStringList{"--from", "اسفند ١٣٨٩", "--to", "فروردین ١٣٩٠", "--categories", "1،3،10"};
    QTest::newRow("names") << QStringList{"--from",       "اسفند 1389",   "--to",
                                          "فروردین 1390", "--categories", "درآمد,غذا,سایر"};
    // Full headings in place of the short names, with a space after each comma. The last is spelt
    // with the Arabic yeh, a different code point from the Persian one, and must still match.
    QTest::newRow("names with the arabic yeh")
        << QStringList{"--from",       "اسفند 1389",   "--to",
                       "فروردین 1390", "--categories", "درآمدها, هزینه مواد غذایی, ساير مخارج"};
  }
  void persianDigitsAndNames() {
    QFETCH(QStringList, options);
    // The expected text is the output of the plain command, which statement() checks in full.
    const Run latin = Tool({"statement", book, "--from", "اسفند 1389", "--to", "فروردین 1390",
                            "--categories", "1,3,10"});
    QCOMPARE(latin.exitCode, 0);
    const Run r = Tool(QStringList{"statement", book} + options);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, latin.out);
  }

  // This is another word for food, but not one of the names the tool knows. Leaving it out quietly
  // would give a statement with a box missing, so the whole command is refused.
  void unknownNameIsWrongUsage() {
    const Run r = Tool(
        {"statement", book, "--from", "تیر 1390", "--to", "تیر 1390", "--categories", "خوراک"});
    QCOMPARE(r.exitCode, 64);
    QVERIFY(r.out.isEmpty());
  }

  // The boxes by number and name in --help.
  void helpListsTheBoxes() {
    // Help that was asked for is a success: it ends with 0 and goes to standard output, unlike the
    // usage text after a mistake.
    const Run r = Tool({"--help"});
    QCOMPARE(r.exitCode, 0);
    for (const QString &line :
         {QStringLiteral("1 درآمد"), QStringLiteral("3 غذا"), QStringLiteral("10 سایر")})
      QVERIFY2(r.out.contains(line), qPrintable(line));
  }

  // Descriptions that a spreadsheet would run as formulas go out as text;
  // a tab inside one is quoted. --raw leaves them as they are.
  void formulaCellsMadeText() {
    // Three descriptions begin with =, @ and -, and the fourth holds a tab. "-2+3" starts like a
    // negative number but is not one, so it is marked as text, while a real amount such as
    // -400,000 stays a number.
    const QString path =
        Write("formula.zrv",
              {{"5", "=HYPERLINK(\"http://x\",\"y\")", QStringLiteral("درآمد"), "تیر 1390"},
               {"6", "@SUM(A1)", QStringLiteral("درآمد"), "تیر 1390"},
               {"7", "-2+3", QStringLiteral("درآمد"), "تیر 1390"},
               {"8", "a\tb", QStringLiteral("درآمد"), "تیر 1390"}});
    const QStringList args{"statement", path,       "--from",       "تیر 1390",
                           "--to",      "تیر 1390", "--categories", "1"};
    const Run r = Tool(args);
    QCOMPARE(r.exitCode, 0);
    // The apostrophe is put before the text first and the cell is quoted afterwards, so it stands
    // inside the quotes. The inner quotes are doubled.
    QVERIFY2(r.out.contains(QStringLiteral("5,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("6,'@SUM(A1),")));
    QVERIFY(r.out.contains(QStringLiteral("7,'-2+3,")));
    // Quoted because of the tab, but without an apostrophe, as it does not begin like a formula.
    QVERIFY(r.out.contains(QStringLiteral("8,\"a\tb\",")));
    const Run raw = Tool(args + QStringList{"--raw"});
    QCOMPARE(raw.exitCode, 0);
    QVERIFY(raw.out.contains(QStringLiteral("6,@SUM(A1),")));
    QVERIFY(raw.out.contains(QStringLiteral("7,-2+3,")));
    // The export of a whole book follows the same rule and takes the same --raw.
    const Run exported = Tool({"export", path});
    QVERIFY(exported.out.contains(QStringLiteral("6,'@SUM(A1),")));
    QVERIFY(Tool({"export", path, "--raw"}).out.contains(QStringLiteral("6,@SUM(A1),")));
  }

  void damagedFile() {
    QFile whole(book);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString path = dir.filePath("damaged.zrv");
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Five bytes off the end leave a file that opens but is not whole. It ends with 1 and the
    // unreadable message, not with the 2 of a missing book, and no part of it is reported.
    cut.write(bytes.left(bytes.size() - 5));
    cut.close();
    for (const QStringList &args :
         {QStringList{"compare", path}, QStringList{"statement", path, "--from", "تیر 1390", "--to",
                                                    "تیر 1390", "--categories", "1"}}) {
      const Run r = Tool(args);
      QCOMPARE(r.exitCode, 1);
      QVERIFY(r.out.isEmpty());
      QCOMPARE(r.err, UnreadableLedgerMessage() + "\n");
    }
  }

  // With KAZHVAN_SHOTS set to a folder, a book of three years is drawn
  // there: the statement's first page and a continuation page (one entry's
  // description is taller than a page), the comparison's first page, and
  // its chart.
  void pictures() {
    // These pictures are for looking at, so the test checks just that each command succeeds. It is
    // skipped unless a folder is named.
    const QString folder = qEnvironmentVariable("KAZHVAN_SHOTS");
    if (folder.isEmpty()) QSKIP("KAZHVAN_SHOTS not set");
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    LedgerTable t = GenerateLedger(900, 7);
    QStringList words;
    for (int i = 0; i < 900; ++i)
      words << QStringLiteral("بنزین و نان‌های تازه %1").arg(i);
    // Nine hundred numbered phrases in a single cell make the entry that has to run over a page
    // break.
    t.setCell(LedgerTable::Description, 5, words.join(QLatin1Char(' ')));
    const QString path = dir.filePath(QStringLiteral("pictures.zrv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(LedgerFileBytes(t, 0));
    // Closed here because f lives until the end of the test; the tool would otherwise start before
    // buffered bytes had reached the file.
    f.close();
    const QString pdf = QDir(folder).filePath(QStringLiteral("statement.pdf"));
    // The range is wider than the book and all ten boxes are named, so that the long entry is
    // among those listed.
    QCOMPARE(Tool({"statement", path, "--from", "فروردین 1390", "--to", "اسفند 1403",
                   "--categories", "1,2,3,4,5,6,7,8,9,10", "--format", "pdf", "--output", pdf})
                 .exitCode,
             0);
    const QString table = QDir(folder).filePath(QStringLiteral("comparison.pdf"));
    QCOMPARE(Tool({"compare", path, "--format", "pdf", "--output", table}).exitCode, 0);
    QCOMPARE(Tool({"compare", path, "--format", "png", "--output",
                   QDir(folder).filePath(QStringLiteral("comparison_chart.png"))})
                 .exitCode,
             0);
  }
};

// The test itself runs on QCoreApplication and needs no display; QImage can load and read the
// charts without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestReportTool)
#include "test_report_tool.moc"
