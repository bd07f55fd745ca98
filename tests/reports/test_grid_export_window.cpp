/*
 * Drives the statement and comparison windows through their boxes, actions and keys and checks
 * what leaves them: CSV, PDF, printed pages, clipboard and context menu. initTestCase writes one
 * book to a temporary folder, and init loads it afresh into the shared AppState before each test;
 * a test that needs other entries replaces state.table before it makes its window. QueuedPrompter
 * takes the place of the dialogs: save paths are queued before an export, and the messages, errors
 * and save requests it recorded are checked after. CSV files are held against the output of the
 * command-line tool, and PDFs are read back with poppler or the test is skipped.
 */
#include "support/ledger_books.h"
#include "support/poppler.h"
#include "support/queued_prompter.h"

#include "app/app_state.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "reports/comparison.h"
#include "reports/report_grid.h"
#include "reports/report_print.h"
#include "reports/report_sheet.h"
#include "reports/report_xlsx.h"
#include "reports/statement.h"
#include "reports/tfm_chart.h"
#include "reports/tfm_goz.h"
#include "reports/tfm_goz1.h"
#include "text/amount_text.h"
#include "ui/grid_export_actions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>

namespace {
const QString hIncome = QStringLiteral("درآمد");
const QString hFood = QStringLiteral("هزینه مواد غذایی");

// Runs the command-line tool and returns what it printed. A tool that does not start, takes over
// 30 seconds or exits with an error gives a fixed text that matches no CSV, so the comparison in
// the test fails instead of passing on empty output.
QByteArray ToolOutput(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "tool failed";
  return p.readAllStandardOutput();
}

// A file that cannot be opened reads as empty, so callers must check for content they expect, as
// the tests do with the byte order mark.
QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text that the box does not offer gives index -1, which clears the choice instead of keeping
// the old one.
void Choose(QComboBox *box, const QString &text) {
  box->setCurrentIndex(box->findText(text));
}

// Selects a block of cells, corners included, with rows counted from the titles at row 0. The
// current cell is set first because setting it can change the selection; the block then replaces
// whatever that left.
void SelectCells(QAbstractItemView *view, int top, int left, int bottom, int right) {
  QAbstractItemModel *m = view->model();
  view->setCurrentIndex(m->index(top, left));
  view->selectionModel()->select(QItemSelection(m->index(top, left), m->index(bottom, right)),
                                 QItemSelectionModel::ClearAndSelect);
}

QStringList Captions(const QMenu *menu) {
  QStringList texts;
  for (const QAction *a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  return texts;
}
}  // namespace

// The windows are locals of the tests and work on state and prompter, which outlive them here. The
// temporary folder goes away with the test object, so files from different tests share it and need
// names of their own.
class TestGridExportWindow : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString book;
  AppState state;
  QueuedPrompter prompter;

  // A statement over the whole book on screen.
  void listStatement(Tfm_goz &w) {
    Choose(w.cm_mah1, QStringLiteral("اسفند"));
    Choose(w.cm_sal1, QStringLiteral("1389"));
    Choose(w.cm_mah2, QStringLiteral("فروردین"));
    Choose(w.cm_sal2, QStringLiteral("1390"));
    // The boxes count from 0 and the categories from 1: c[0], c[2] and c[9] are the 1, 3 and 10
    // that the tool is given below.
    w.c[0]->setChecked(true);
    w.c[2]->setChecked(true);
    w.c[9]->setChecked(true);
    w.Button1->click();
  }
  // Key presses and focus checks need a window that is really active, hence the wait. A failed
  // QVERIFY leaves this helper only; the test is marked as failed, but its remaining steps still
  // run.
  void showActive(QWidget &w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

 private slots:
  void initTestCase() {
    // Points the standard locations at test folders, so a run does not touch the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // Set once for the whole class, as no test here changes it.
    SetDecimalSeparator(QLatin1Char('.'));
    QVERIFY(dir.isValid());
    // Descriptions with a comma, a quote and a tab, which CSV and the
    // clipboard must both keep.
    const LedgerTable t =
        Book({{"1,500", "salary", hIncome, "فروردین 1390"},
              {"400", "bread, \"fresh\"", hFood, "اسفند 1389"},
              {"70", "pills\tand more", QStringLiteral("سایر مخارج"), "فروردین 1390"}});
    book = dir.filePath("book.zrv");
    // The file is closed when f goes out of scope at the end of this function, so the book is
    // complete on disk before init loads it and before the tool, a separate process, opens it.
    QFile f(book);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(LedgerFileBytes(t, 0));
  }
  void init() {
    // Drops a table that the last test may have put in place of the book.
    state = AppState();
    // A fixed day, so that nothing in the windows depends on the date of the run.
    state.today = SolarDate{1390, 2, 5};
    qint32 password = 0;
    // The windows read the book as the tool does.
    QCOMPARE(int(LoadLedger(book, state.table, password)), int(LoadStatus::Complete));
    prompter.clear();
    // Tests of refused exports leave paths in the queue; the next save would take one of them as
    // the user's answer.
    prompter.saveFiles.clear();
    prompter.saveFilesStartedAt.clear();
  }

  void statementCsvIsTheToolsWithAByteOrderMark() {
    Tfm_goz w(state, prompter);
    w.show();
    listStatement(w);
    // The titles and the three entries of the book.
    QCOMPARE(w.sg_goz->rowCount(), 4);
    const QString path = dir.filePath("statement.csv");
    prompter.saveFiles.enqueue(path);
    w.exportActions->csvAction()->trigger();
    QCOMPARE(prompter.saveFilesStartedAt.size(), 1);
    // The save dialog must open with the report's own file name already filled in.
    QVERIFY(prompter.saveFilesStartedAt.front().endsWith(QStringLiteral("صورتحساب.csv")));
    const QByteArray csv = FileBytes(path);
    // The window's file begins with the three bytes of the UTF-8 mark, which the tool does not
    // write; mid(3) below takes them off before the comparison.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QByteArray tool = ToolOutput({"statement", book, "--from", "اسفند 1389", "--to",
                                        "فروردین 1390", "--categories", "1,3,10"});
    // The total is not among the grid's four rows but belongs in the file. Without this check the
    // comparison would also pass if both outputs lacked it.
    QVERIFY(tool.contains(QStringLiteral("جمع").toUtf8()));
    QCOMPARE(csv.mid(3), tool);
  }

  void comparisonCsvIsTheTools() {
    Tfm_goz1 w(state, prompter);
    w.show();
    // The titles and two months. This window fills its grid on its own, without a button being
    // pressed.
    QCOMPARE(w.sg_goz->rowCount(), 3);
    const QString path = dir.filePath("comparison");  // the extension is added
    prompter.saveFiles.enqueue(path);
    QVERIFY(w.exportActions->saveCsv());
    const QByteArray csv = FileBytes(path + ".csv");
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(csv.mid(3), ToolOutput({"compare", book}));
  }

  // A statement that stopped at an amount shows its rows so far; saved, it
  // would read as a whole one. The window says why and writes nothing, and
  // an older file of that name stays.
  void stoppedStatementIsNeitherSavedNorPrinted() {
    // The empty amount of "b" stops a statement, whereas a comparison would count it as 0.
    state.table = Book({{"5", "a", hIncome, "فروردین 1390"}, {"", "b", hIncome, "فروردین 1390"}});
    Tfm_goz w(state, prompter);
    w.show();
    listStatement(w);
    QCOMPARE(prompter.errors.size(), 1);  // the conversion failure
    QCOMPARE(w.sg_goz->rowCount(), 3);    // titles, "a" and "b"
    const QString pdf = dir.filePath("stopped.pdf"), csv = dir.filePath("stopped.csv");
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    // The paths are queued although neither should be used: if a save went ahead after all, it
    // would find a name, and the checks of the two files would show it.
    prompter.saveFiles.enqueue(pdf);
    prompter.saveFiles.enqueue(csv);
    QVERIFY(!w.exportActions->savePdf());
    QVERIFY(!w.exportActions->saveCsv());
    w.exportActions->print();                         // no preview opens: the test would hang
    QCOMPARE(prompter.saveFilesStartedAt.size(), 0);  // not even asked where
    // One message for each refused attempt: PDF, CSV and print.
    QCOMPARE(prompter.messages.size(), 3);
    QCOMPARE(prompter.messages.front(), IncompleteReportMessage(QString()));
    QCOMPARE(FileBytes(pdf), QByteArray("older"));
    QVERIFY(!QFileInfo::exists(csv));
  }

  void stoppedComparisonIsNeitherSavedNorCharted() {
    const QString big = "1" + QString(308, '0');
    // Both large amounts can be read, but together they are 2 * 10^308, more than a double holds.
    // The build therefore stops in the second month, and the first one is on screen.
    state.table = Book({{"5", "a", hIncome, "فروردین 1390"},
                        {big, "b", hIncome, "اردیبهشت 1390"},
                        {big, "c", hIncome, "اردیبهشت 1390"}});
    Tfm_goz1 w(state, prompter);
    w.show();
    QCOMPARE(prompter.errors.size(), 1);
    QVERIFY(w.sg_goz->rowCount() > 1);  // the months as far as built
    prompter.saveFiles.enqueue(dir.filePath("stopped2.pdf"));
    QVERIFY(!w.exportActions->savePdf());
    QVERIFY(!QFileInfo::exists(dir.filePath("stopped2.pdf")));
    w.chartAction->trigger();
    // The refused PDF gave the first message and the chart the second; the text names the amount
    // at which the sum failed.
    QCOMPARE(prompter.messages.size(), 2);
    QCOMPARE(prompter.messages.back(), IncompleteReportMessage(big));
    QVERIFY(!w.findChild<Tfm_chart *>());
  }

  // With no path queued the prompter answers as a user who cancels. Both saves were asked for and
  // return false, but without a message: cancelling is not an error, unlike the unwritable file
  // below.
  void cancelledPickerWritesNothing() {
    Tfm_goz1 w(state, prompter);
    w.show();
    QVERIFY(!w.exportActions->saveCsv());
    QVERIFY(!w.exportActions->savePdf());
    QCOMPARE(prompter.saveFilesStartedAt.size(), 2);
    QVERIFY(prompter.messages.isEmpty());
  }

  // The message names the file and says why, whichever form it was saved in.
  void unwritableFileIsReported_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << "csv";
    QTest::newRow("pdf") << "pdf";
    // Excel export is optional in a build, so this row exists only where the program can write the
    // format.
    if (XlsxExportAvailable()) QTest::newRow("xlsx") << "xlsx";
  }
  void unwritableFileIsReported() {
    QFETCH(QString, extension);
    Tfm_goz1 w(state, prompter);
    w.show();
    // None of the parent folders exists, so opening the file fails with ENOENT. The last check
    // makes sure that the export did not create them on the way.
    const QString path = dir.filePath("no/such/folder/c." + extension);
    prompter.saveFiles.enqueue(path);
    const bool written = extension == "csv"   ? w.exportActions->saveCsv()
                         : extension == "pdf" ? w.exportActions->savePdf()
                                              : w.exportActions->saveXlsx();
    QVERIFY(!written);
    QCOMPARE(prompter.messages.size(), 1);
    const QString message = prompter.messages.front();
    QVERIFY(message.contains(path));
    // The folder is not there: the Persian cause follows the file's name.
    QVERIFY2(message.contains(QStringLiteral(" ذخیره نشد: ") + FileErrorText(ENOENT)),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
  }

  void copySelectedCells() {
    Tfm_goz w(state, prompter);
    showActive(w);
    listStatement(w);
    // The two middle rows, amount and description: the grid's own text,
    // tab-separated, a field with a tab quoted.
    SelectCells(w.sg_goz, 2, 0, 3, 1);
    w.sg_goz->setFocus();
    QTest::keyClick(w.sg_goz, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(),
             QStringLiteral("%1\t%2\n%3\t\"pills\tand more\"\n")
                 .arg(w.sg_goz->cell(0, 2), w.sg_goz->cell(1, 2), w.sg_goz->cell(0, 3)));
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains(QStringLiteral("<td>salary</td>")));
    QVERIFY(data->html().contains(QStringLiteral("dir=\"rtl\"")));
    // The key went to the copy, not to the grid's own rule (focus to Button1).
    QCOMPARE(QApplication::focusWidget(), w.sg_goz);

    // A key in the grid sends the focus to Button1; Ctrl+C there still
    // copies the listing.
    SelectCells(w.sg_goz, 1, 1, 1, 1);
    QTest::keyClick(w.sg_goz, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), w.Button1);
    // Emptied so that the text read next can come only from the second copy, not from the first.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w.Button1, Qt::Key_C, Qt::ControlModifier);
    // One cell selected: the whole table, titles first.
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    // The text ends with a line break, and SkipEmptyParts drops the empty piece after it. That
    // leaves the titles and three entries.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.front(), StatementTitles().join('\t'));
    // A field with quotes is wrapped in quotes and its own are doubled, so bread, "fresh" ends in
    // three of them.
    QCOMPARE(lines[1], QStringLiteral("400\t\"bread, \"\"fresh\"\"\"\t%1\t%2")
                           .arg(w.sg_goz->cell(2, 1), w.sg_goz->cell(3, 1)));
  }

  void contextMenus_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("reason");
    QTest::newRow("statement, right click") << 0 << int(QContextMenuEvent::Mouse);
    QTest::newRow("statement, Menu key") << 0 << int(QContextMenuEvent::Keyboard);
    QTest::newRow("comparison, right click") << 1 << int(QContextMenuEvent::Mouse);
    QTest::newRow("comparison, Menu key") << 1 << int(QContextMenuEvent::Keyboard);
  }
  // Both windows are made in each case, but one is shown and tested. A right click and the Menu
  // key reach the grid by different routes, and both must open the same menu.
  void contextMenus() {
    QFETCH(int, window);
    QFETCH(int, reason);
    Tfm_goz statement(state, prompter);
    Tfm_goz1 comparison(state, prompter);
    QDialog *w = window == 0 ? static_cast<QDialog *>(&statement) : &comparison;
    ReportGrid *grid = window == 0 ? statement.sg_goz : comparison.sg_goz;
    GridExportActions *actions = window == 0 ? statement.exportActions : comparison.exportActions;
    QSignalSpy chart(w, window == 0 ? SIGNAL(chartRequested()) : SIGNAL(chartRequested()));
    showActive(*w);
    const QPoint at(20, 10);
    // In a scroll area the mouse acts on the viewport and the keyboard on the widget itself, so
    // each event is sent where Qt would deliver it.
    QWidget *target = reason == QContextMenuEvent::Mouse ? grid->viewport() : grid;
    QContextMenuEvent event(QContextMenuEvent::Reason(reason), at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // sendEvent comes back only after the handler is done, so the menu has to be opened without
    // waiting for a choice; a menu that blocked would hang the test here.
    QMenu *menu = actions->openMenu();
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // The order counts as well as the texts: the chart must be the last entry, as it is triggered
    // by that position below. A build without Excel export keeps the entry and says so in its
    // caption.
    QCOMPARE(Captions(menu),
             (QStringList{"رونوشت", "ذخیره به صورت CSV…", "چاپ…", "ذخیره به صورت PDF…",
                          (XlsxExportAvailable()
                               ? QStringLiteral("ذخیره به صورت Excel…")
                               : QStringLiteral("ذخیره به صورت Excel (در این نسخه برنامه نیست)")),
                          "نمودار"}));
    QCOMPARE(actions->copyAction()->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(actions->printAction()->shortcut(), QKeySequence(QKeySequence::Print));
    menu->actions().last()->trigger();
    QCOMPARE(chart.count(), 1);
    menu->close();
    // The window's layout stays as it was.
    QCOMPARE(w->size(), window == 0 ? QSize(1006, 657) : QSize(1018, 669));
  }

  void pdfFromTheStatementWindow() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    Tfm_goz w(state, prompter);
    w.show();
    listStatement(w);
    // What the boxes say after the statement does not change the pages.
    w.Button3->click();
    const QString path = dir.filePath("statement.pdf");
    prompter.saveFiles.enqueue(path);
    w.exportActions->pdfAction()->trigger();
    QCOMPARE(poppler::Pages(path), 1);
    // Text taken from a PDF may hold Arabic letters in their presentation forms; KC normalization
    // turns these back into the plain letters used in the expected texts.
    QString text = poppler::Text(path).normalized(QString::NormalizationForm_KC);
    // Spaces, zero-width characters and direction marks depend on how the text was laid out and
    // extracted. They are removed, which is why the expected texts below are written without
    // spaces.
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}]")));
    QVERIFY(text.contains(QStringLiteral("اسفند1389تافروردین1390")));
    QVERIFY(text.contains(QStringLiteral("سایرمخارج")));
    // The balance: 1,500 of income less 400 and 70 of costs.
    QVERIFY(text.contains(QStringLiteral("1,030")));
    QVERIFY(text.contains(QStringLiteral("salary")));
  }

  // The preview lays out the very pages of the PDF: text measured at the
  // printer's 1200 dots per inch once broke lines elsewhere than at the
  // PDF's 300, and a long statement had a page less in the preview.
  void previewAndPdfGiveTheSamePages() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    QList<LedgerEntry> entries;
    // Amounts from 1,000 to 111,963 vary in width, and every ninth description is long enough to
    // wrap. Where lines break thus decides how many rows fit on a page.
    for (int i = 0; i < 3000; ++i)
      entries << LedgerEntry{GroupThousands(QString::number(1000 + i * 37)),
                             i % 9 == 0 ? QStringLiteral("خرید نان و شیر و میوه و سبزی برای "
                                                         "مهمانی آخر هفته با خانواده %1")
                                              .arg(i)
                                        : QStringLiteral("نان %1").arg(i),
                             hFood, QStringLiteral("اسفند 1389")};
    state.table = Book(entries);
    Tfm_goz w(state, prompter);
    showActive(w);
    listStatement(w);
    QCOMPARE(w.sg_goz->rowCount(), 3001);
    // Both stay at -1 if the preview does not open, and the checks below then fail.
    int pages = -1, resolution = -1;
    // print() blocks in the modal preview, so the look inside is queued beforehand and runs from
    // the dialog's own event loop. The reject() at its end is what lets print() return.
    QTimer::singleShot(0, [&] {
      auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
      if (!preview) return;
      if (auto *widget = preview->findChild<QPrintPreviewWidget *>()) {
        // Connected before updatePreview, which asks for the pages again and so hands over the
        // printer the preview works with. The lambdas write to locals, which is sound because
        // print() does not return until the dialog is closed.
        connect(widget, &QPrintPreviewWidget::paintRequested, this,
                [&](QPrinter *printer) { resolution = printer->resolution(); });
        widget->updatePreview();
        pages = widget->pageCount();
      }
      preview->reject();
    });
    w.exportActions->print();
    QCOMPARE(resolution, kSheetResolution);
    const QString pdf = dir.filePath("same-pages.pdf");
    prompter.saveFiles.enqueue(pdf);
    QVERIFY(w.exportActions->savePdf());
    // A small difference in line height or breaks adds up to a whole page only over a long
    // statement, so the equal counts mean something only with many pages.
    QVERIFY(pages > 50);
    QCOMPARE(pages, poppler::Pages(pdf));
  }

  void printPreviewShowsThePages() {
    Tfm_goz w(state, prompter);
    showActive(w);
    listStatement(w);
    QCOMPARE(w.sg_goz->rowCount(), 4);
    int pages = -1;
    // Starts as the wrong answer, so that the check passes only if the preview was really asked.
    bool landscape = true;
    QTimer::singleShot(0, [&] {
      auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
      if (!preview) return;
      auto *widget = preview->findChild<QPrintPreviewWidget *>();
      if (widget) {
        widget->updatePreview();
        pages = widget->pageCount();
        landscape = widget->orientation() == QPageLayout::Landscape;
      }
      preview->reject();
    });
    w.sg_goz->setFocus();
    // Takes the route of the keyboard shortcut from the grid, where the test above calls print()
    // directly. The timer has to be set before the key, as the key press does not return while the
    // preview is open.
    QTest::keyClick(w.sg_goz, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(pages, 1);
    QVERIFY(!landscape);
    // Back from the preview, the statement is still on screen.
    QApplication::setActiveWindow(&w);
    // Lets events left over from the closing dialog run before the rows are counted, so a late
    // change to the grid would be seen.
    QTest::qWait(50);
    QCOMPARE(w.sg_goz->rowCount(), 4);
  }

  // The preview records its pages as pictures and replays them: what it
  // shows must be the page the printer gets, the blank of "اسفند 1403" and
  // the colon of "تاریخ چاپ: " in their places.
  void previewShowsThePrintedPage() {
    QList<LedgerEntry> entries;
    for (int i = 0; i < 20; ++i)
      entries << LedgerEntry{"12,500", QStringLiteral("نان و شیر: صبحانه"),
                             QStringLiteral("هزینه مواد غذایی"), QStringLiteral("اسفند 1403")};
    // The keys are year * 100 + month, from the twelfth month of 1403 to the second of 1404, with
    // all categories on. The sheet is made directly from these, without a window.
    StatementFilter f;
    f.fromKey = 140312;
    f.toKey = 140402;
    f.categories.fill(true);
    const ReportSheet sheet = StatementSheet(f, BuildStatement(Book(entries), f), {1404, 2, 15});
    QPrinter printer;
    printer.setResolution(150);
    // Must come before the rectangles are read, which would otherwise be those of the printer's
    // default page.
    SetSheetPageLayout(sheet, printer);
    // The first is the whole sheet of paper, the second the part inside the margins, both in
    // pixels at 150 per inch.
    const QRect paper = printer.pageLayout().fullRectPixels(150);
    const QRect paint = printer.pageLayout().paintRectPixels(150);

    // The page as it goes to paper, painted straight onto an image of the
    // printer's resolution.
    QImage printed(paper.size(), QImage::Format_RGB32);
    // Gives the image the printer's density, 150 / 0.0254 or about 5906 dots per meter, so that
    // font sizes in points come out equally large on both.
    printed.setDotsPerMeterX(qRound(150 / 0.0254));
    printed.setDotsPerMeterY(qRound(150 / 0.0254));
    printed.fill(Qt::white);
    {
      // The pages are laid out from a corner at 0,0 and moved to the margins by the painter. The
      // block ends the painter before the image is read.
      const SheetPages pages(sheet, printer, QRectF(QPointF(0, 0), QSizeF(paint.size())));
      QPainter painter(&printed);
      painter.translate(paint.topLeft());
      pages.paint(painter, 0);
    }

    QPrintPreviewWidget preview(&printer);
    connect(&preview, &QPrintPreviewWidget::paintRequested, this,
            [&sheet](QPrinter *target) { PaintSheet(sheet, *target); });
    preview.resize(800, 1000);
    preview.show();
    preview.updatePreview();
    QCOMPARE(preview.pageCount(), 1);
    auto *view = preview.findChild<QGraphicsView *>();
    QVERIFY(view && view->scene());
    QGraphicsItem *page = nullptr;
    // Takes an item without a parent as the page, which is clear enough because the preview was
    // just found to have a single page.
    for (QGraphicsItem *item : view->scene()->items())
      if (!item->parentItem()) page = item;
    QVERIFY(page);
    QImage shown(paper.size(), QImage::Format_RGB32);
    // A new QImage has undefined content, and the scene need not paint all of it.
    shown.fill(Qt::white);
    {
      QPainter painter(&shown);
      // Maps the paper's rectangle from the page item into the scene, so the render is at the
      // paper's pixel size and leaves out the preview's zoom and surroundings.
      view->scene()->render(&painter, QRectF(shown.rect()),
                            page->mapRectToScene(QRectF(QPointF(0, 0), QSizeF(paper.size()))));
    }

    // Compared at a quarter of the size, so that the glyphs' own edges do
    // not count, only where the text stands.
    const QImage a =
        printed.scaled(paper.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = shown.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int ink = 0, apart = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        // Gray runs from 0 for black to 255 for white. Below 200 on the printed page counts as
        // ink, and a gap of more than 60 between the images counts as a pixel out of place.
        const int ga = qGray(a.pixel(x, y)), gb = qGray(b.pixel(x, y));
        ink += ga < 200;
        apart += std::abs(ga - gb) > 60;
      }
    // Keeps two blank pages from passing as equal.
    QVERIFY(ink > 1000);
    // Fewer than one pixel out of place per hundred of ink: with 5,000 of ink, at most 49 may
    // differ.
    QVERIFY2(apart * 100 < ink, qPrintable(QStringLiteral("%1 of %2").arg(apart).arg(ink)));
  }

  // With KAZHVAN_SHOTS set to a folder, the first page of a statement saved
  // as PDF from the window is put there as a picture (pdftoppm).
  void pictures() {
    const QString folder = qEnvironmentVariable("KAZHVAN_SHOTS");
    if (folder.isEmpty()) QSKIP("KAZHVAN_SHOTS not set");
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    state.table = LedgerTable();
    state.today = SolarDate{1404, 2, 20};
    QList<LedgerEntry> entries;
    // One description long enough to take two lines.
    const QString trip =
        QStringLiteral("سفر نوروز به شمال، ") +
        QStringLiteral("با خانواده و بچه‌ها، دو شب در هتل");
    const QString travel = QStringLiteral("هزینه مسافرت و تفریحات");
    // One month of entries without dates. The loop below adds them three times, under dates on
    // both sides of a new year, 33 entries in all.
    const QList<LedgerEntry> month = {
        {"9,500,000", QStringLiteral("حقوق ماه"), hIncome, {}},
        {"1,250,000", QStringLiteral("نان و شیر و میوه"), hFood, {}},
        {"4,000,000", QStringLiteral("اجاره خانه"), QStringLiteral("هزینه اجاره و منزل"), {}},
        {"950,000", QStringLiteral("قبض برق"), QStringLiteral("هزینه آب و برق و گاز"), {}},
        {"2,400,000", QStringLiteral("لباس عید"), QStringLiteral("هزینه پوشاک"), {}},
        {"3,500,000", trip, travel, {}},
        {"600,000", QStringLiteral("هدیه تولد"), QStringLiteral("هزینه کادو و برج"), {}},
        {"1,100,000", QStringLiteral("نان و گوشت"), hFood, {}},
        {"350,000", QStringLiteral("شارژ موبایل"), QStringLiteral("هزینه تلفن و موبایل"), {}},
        {"400,000", QStringLiteral("دارو"), QStringLiteral("سایر مخارج"), {}},
        {"1,800,000", QStringLiteral("کلاس زبان"), QStringLiteral("هزینه فرزندان"), {}}};
    for (const QString &date : {QStringLiteral("اسفند 1403"), QStringLiteral("فروردین 1404"),
                                QStringLiteral("اردیبهشت 1404")})
      for (LedgerEntry e : month) {
        // e is a copy, so the list keeps its empty dates for the next round.
        e.date = date;
        entries << e;
      }
    FillBook(state.table, entries);
    Tfm_goz w(state, prompter);
    w.show();
    // Chosen here and not through listStatement, whose range does not cover these dates.
    Choose(w.cm_mah1, QStringLiteral("اسفند"));
    Choose(w.cm_sal1, QStringLiteral("1403"));
    Choose(w.cm_mah2, QStringLiteral("اردیبهشت"));
    Choose(w.cm_sal2, QStringLiteral("1404"));
    w.Button2->click();
    w.Button1->click();
    const QString pdf = dir.filePath("statement-picture.pdf");
    prompter.saveFiles.enqueue(pdf);
    QVERIFY(w.exportActions->savePdf());
    // Without an extension: with -singlefile pdftoppm adds ".png" but no page number.
    const QString stem = QDir(folder).filePath("statement_pdf");
    // execute waits for the program and returns its exit code, or a negative number if it could
    // not be started or crashed, so 0 means the picture was made.
    QCOMPARE(QProcess::execute(
                 "pdftoppm", {"-f", "1", "-l", "1", "-r", "80", "-png", "-singlefile", pdf, stem}),
             0);
  }
};

// Creates the application object that widgets, clipboard and focus need, unlike the comparison
// tests, which do without one.
QTEST_MAIN(TestGridExportWindow)
#include "test_grid_export_window.moc"
