#include "import/import_sheet.h"
#include "ledger/ledger_file.h"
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
  int exitCode = -1;
  QString out;
  QString err;
};

Run Tool(const QStringList &args, bool withoutDisplay = false) {
  QProcess p;
  if (withoutDisplay) {
    // Neither a display nor a platform chosen for it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
  }
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  Run r;
  if (!p.waitForFinished(30000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString Csv(const QList<QStringList> &records) {
  QString s;
  for (const QStringList &r : records) s += r.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  return s;
}
}  // namespace

class TestReportTool : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir;
  QString book;
  LedgerTable loaded;  // the book as the tool reads it back

  QString Write(const QString &name, const QList<LedgerEntry> &entries) {
    LedgerTable t = Book(entries);
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(LedgerFileBytes(t, 0));
    return path;
  }
  QString Loaded(int column, int row) const { return loaded.cell(column, row); }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    book = Write("book.zrv",
                 {{"1,500", "salary", QStringLiteral("درآمد"), "فروردین 1390"},
                  {"400", "bread, \"fresh\"", QStringLiteral("هزینه مواد غذایی"), "اسفند 1389"},
                  {"70", "pills", QStringLiteral("سایر مخارج"), "فروردین 1390"}});
    qint32 password = 0;
    QCOMPARE(int(LoadLedger(book, loaded, password)), int(LoadStatus::Complete));
  }

  void statement() {
    const Run r = Tool({"statement", book, "--from", "اسفند 1389", "--to", "فروردین 1390",
                        "--categories", "1,3,10"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // The heading of other costs comes back from the file as it was typed.
    QCOMPARE(Loaded(LedgerTable::Heading, 3), QStringLiteral("سایر مخارج"));
    QCOMPARE(r.out, Csv({StatementTitles(),
                         {"400", "\"bread, \"\"fresh\"\"\"", Loaded(2, 2), Loaded(3, 2)},
                         {"\"1,500\"", "salary", Loaded(2, 1), Loaded(3, 1)},
                         {"70", "pills", Loaded(2, 3), Loaded(3, 3)},
                         {QStringLiteral("\"جمع 1,030\"")}}));
  }

  void statementWord() {
    const Run r = Tool({"statement", book, "--from", "فروردین 1390", "--to", "فروردین 1390",
                        "--categories", "1,10", "--word", "pil"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, Csv({StatementTitles(),
                         {"70", "pills", Loaded(2, 3), Loaded(3, 3)},
                         {QStringLiteral("جمع -70")}}));
  }

  void statementStops_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("no box") << QStringList{"--categories", ""} << NoCategoryMessage();
    QTest::newRow("reversed") << QStringList{"--categories", "2"} << ReversedRangeMessage();
  }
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
    const QString path = Write("holes.zrv", {{"5", "a", QStringLiteral("درآمد"), "تیر 1390"},
                                             {"", "b", QStringLiteral("درآمد"), "تیر 1390"}});
    const Run listing =
        Tool({"statement", path, "--from", "تیر 1390", "--to", "تیر 1390", "--categories", "1"});
    QCOMPARE(listing.exitCode, 1);
    QCOMPARE(listing.err, ConversionError(QString()).message() + "\n");
    QCOMPARE(listing.out.count(QStringLiteral("\r\n")), 3);  // titles and two rows, no total
    QVERIFY(!listing.out.contains(QStringLiteral("جمع")));

    const QString noYear = Write("noyear.zrv", {{"5", "a", QStringLiteral("درآمد"), "تیر"}});
    const Run scan =
        Tool({"statement", noYear, "--from", "تیر 1390", "--to", "تیر 1390", "--categories", "1"});
    QCOMPARE(scan.exitCode, 1);
    QVERIFY(scan.out.isEmpty());
    LedgerTable back;
    qint32 password = 0;
    LoadLedger(noYear, back, password);
    QCOMPARE(scan.err, ConversionError(back.cell(LedgerTable::Date, 1)).message() + "\n");

    const Run compare = Tool({"compare", noYear});
    QCOMPARE(compare.exitCode, 1);
    QCOMPARE(compare.out, Csv({ComparisonTitles()}));
    QVERIFY(!compare.err.isEmpty());
  }

  void compare() {
    const Run r = Tool({"compare", book});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.out,
             Csv({ComparisonTitles(),
                  {"138912", "", "", "400", "", "", "", "", "", "", "", "\"-,400\""},
                  {"139001", "\"1,500\"", "", "", "", "", "", "", "", "", "70", "\"1,430\""}}));
    // CSV is also what --format csv asks for.
    QCOMPARE(Tool({"compare", book, "--format", "csv"}).out, r.out);
  }

  void files_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("missing, statement")
        << QStringList{"statement", "nowhere.zrv", "--from",       "تیر 1390",
                       "--to",      "تیر 1390",    "--categories", "1"}
        << 2;
    QTest::newRow("missing, compare") << QStringList{"compare", "nowhere.zrv"} << 2;
    QTest::newRow("month unknown")
        << QStringList{"statement", "book.zrv", "--from",       "تبر 1390",
                       "--to",      "تیر 1390", "--categories", "1"}
        << 64;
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
    QTest::newRow("picture, missing book")
        << QStringList{"compare", "nowhere.zrv", "--format", "png", "--output", "x.png"} << 2;
  }
  void files() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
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
    args.insert(1, book);
    const Run toOut = Tool(args);
    QCOMPARE(toOut.exitCode, 0);
    const QString path = dir.filePath(QStringLiteral("out.csv"));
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
  void pdfWithoutADisplay() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    QFETCH(QStringList, args);
    QFETCH(QString, size);
    QFETCH(QString, text);
    args.insert(1, book);
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile::remove(path);
    const Run r = Tool(args + QStringList{"--format", "pdf", "--output", path}, true);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(poppler::Pages(path), 1);
    QCOMPARE(poppler::PageSize(path), size);
    QString got = poppler::Text(path).normalized(QString::NormalizationForm_KC);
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
    QCOMPARE(sheet.rows.front().cells, fromCsv.rows.front().cells);
    // The first row's first amount, as a plain number.
    const QString amount = fromCsv.rows[1].cells[args.front() == QLatin1String("compare") ? 1 : 0];
    QString digits = amount;
    digits.remove(QLatin1Char(','));
    QCOMPARE(sheet.rows[1].cells[args.front() == QLatin1String("compare") ? 1 : 0], digits);
    QVERIFY(sheet.rows.size() > fromCsv.rows.size() - 1);
    QVERIFY(Tool(args + QStringList{"--format", "xlsx"}).exitCode == 64);  // needs a file
  }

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
    QVERIFY(r.err.contains(QLatin1String("usage:")));
  }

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
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ++pixels[image.pixel(x, y) & 0xffffff];
    const int food = pixels.value(0xe8a85c), other = pixels.value(0x9aa0a6);
    QVERIFY2(food > 2000, qPrintable(QString::number(food)));
    QVERIFY(other > 40);
    QVERIFY(other < food);  // 70 against 400
    QVERIFY(pixels.value(0x1e8449) > 100);
  }

  void comparePictureNotWritten() {
    const QString png = dir.filePath("no folder/chart.png");
    const Run r = Tool({"compare", book, "--format", "png", "--output", png});
    QCOMPARE(r.exitCode, 74);
    QVERIFY(r.err.contains(QStringLiteral("نوشته نشد")));
    QVERIFY(!QFileInfo::exists(png));
  }

  void damagedFile() {
    QFile whole(book);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString path = dir.filePath("damaged.zrv");
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::WriteOnly));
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
};

QTEST_GUILESS_MAIN(TestReportTool)
#include "test_report_tool.moc"
