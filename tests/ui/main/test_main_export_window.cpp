/*
 * Starts the application on a saved four-entry book and takes that book out again through the
 * grid's clipboard, CSV, Excel and PDF actions. init() writes the book to the harness's ledger
 * path before the start, so the window loads it as it would a user's file. The tests then place
 * the cursor or a selection, queue a file name in the prompter where one will be asked for, and
 * trigger the action. The results are read back from the clipboard, the raw bytes, the import
 * reader or poppler. What comes out depends on the cursor's month and the month switch, so each
 * test sets the cursor or selection it needs.
 */
#include "app/application.h"
#include "import/import_sheet.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "reports/report_xlsx.h"
#include "support/app_harness.h"
#include "support/ledger_books.h"
#include "support/poppler.h"
#include "text/amount_text.h"
#include "ui/grid_export_actions.h"
#include "ui/main/ledger_editor.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {
const QString kTir = QStringLiteral("تیر 1403");
const QString kMordad = QStringLiteral("مرداد 1403");

// Reduces text to bare letters so that words taken out of a PDF can be compared. KC normalization
// folds the joined Arabic letter shapes back to their base letters; spaces, zero-width characters
// and direction marks are then dropped because a PDF's text may place them differently. "rent of
// tir" becomes "rentoftir", so expected strings must be written without spaces or passed through
// here too.
QString Letters(const QString &text) {
  QString out;
  for (QChar c : text.normalized(QString::NormalizationForm_KC)) {
    const ushort u = c.unicode();
    if (c.isSpace() || (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E)) continue;
    out += c;
  }
  return out;
}
}  // namespace

class TestMainExportWindow : public QObject {
  Q_OBJECT
  std::unique_ptr<AppHarness> h;
  // Borrowed from h->app, so it is valid only until h is reset.
  Tfm_main *w = nullptr;

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  // The order matters: the book must be on disk before start() loads it, and the prompter is
  // cleared last so that tests see only messages they caused.
  void init() {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    // Two months and two rent entries, so that a one-month export and a whole-book export differ
    // both in their rows and in the rent total. The comma in "bread, milk" is there for the CSV
    // quoting.
    LedgerTable book = Book({{"1,000,000", "rent of tir", NewEntryHeading(kRentAndHome), kTir},
                             {"500,000", "rent of mordad", NewEntryHeading(kRentAndHome), kMordad},
                             {"2,500,000", "salary of tir", NewEntryHeading(kIncome), kTir},
                             {"75,000", "bread, milk", NewEntryHeading(kFood), kTir}});
    QVERIFY(SaveLedger(h->ledgerPath(), book, 0, BackupPlan{}).ok);
    h->start();
    w = &h->app->fm_main();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    h->prompter.clear();
  }
  void cleanup() {
    // The separator is set by a free function, outside the harness, so resetting h would not put
    // it back.
    SetDecimalSeparator(QLatin1Char('.'));
    h.reset();
  }

  void copyFromTheGrid() {
    QTableView *g = w->sg1;
    QAbstractItemModel *m = g->model();
    // The tir rows' amounts and descriptions, model rows 2 and 3.
    g->setCurrentIndex(m->index(2, 0));
    // The header is not a model row, so model rows 2 and 3 are the third and fourth entries. The
    // selection covers columns 0 and 1 only, and the copied text holds just those two.
    g->selectionModel()->select(QItemSelection(m->index(2, 0), m->index(3, 1)),
                                QItemSelectionModel::ClearAndSelect);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("2,500,000\tsalary of tir\n75,000\tbread, milk\n"));
    QVERIFY(h->prompter.messages.isEmpty());

    // One cell: the whole book, its header first.
    g->selectionModel()->select(m->index(0, 0), QItemSelectionModel::ClearAndSelect);
    w->exportActions->copyAction()->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    // One header line and four entries.
    QCOMPARE(lines.size(), 5);
    QStringList header;
    for (int c = 0; c < 4; ++c) header << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(lines.front(), header.join('\t'));
    QVERIFY(lines.front().startsWith(QStringLiteral("مبلغ\t")));
  }

  void contextMenuOfTheGrid() {
    QWidget *viewport = w->sg1->viewport();
    const QPoint at(40, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QMenu *menu = w->pm_sg1;
    QTRY_VERIFY(menu->isVisible());
    QStringList captions;
    for (QAction *a : menu->actions())
      if (!a->isSeparator()) captions << a->text();
    // The export items follow the grid's own items.
    QCOMPARE(
        captions.mid(captions.size() - 5),
        (QStringList{"رونوشت", "ذخیره به صورت CSV…", "چاپ…", "ذخیره به صورت PDF…",
                     (XlsxExportAvailable()
                          ? QStringLiteral("ذخیره به صورت Excel…")
                          : QStringLiteral("ذخیره به صورت Excel (در این نسخه برنامه نیست)"))}));
    menu->close();
  }

  void csvIsTheWholeBook() {
    const QString path = h->root.filePath("book.csv");
    h->prompter.saveFiles.enqueue(path);
    QVERIFY(w->exportActions->saveCsv());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes);
    // The header and four entries, with the last line ended as well.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 5);
    QVERIFY(text.contains(QStringLiteral("\"bread, milk\"")));
  }

  // The Excel item of the grid's menu: the month's entries with amounts as
  // numbers, the ten totals under them.
  void excelOfTheMonth() {
    if (!XlsxExportAvailable() || !XlsxImportAvailable())
      QSKIP("built without the Excel libraries");
    w->sg1->setCurrentIndex(w->sg1->model()->index(2, 0));
    const QString path = h->root.filePath("month.xlsx");
    h->prompter.saveFiles.enqueue(path);
    QVERIFY(w->exportActions->xlsxAction()->isEnabled());
    w->exportActions->xlsxAction()->trigger();
    QVERIFY(h->prompter.messages.isEmpty());
    QCOMPARE(h->prompter.saveFilters.last(), QStringLiteral("Excel|*.xlsx"));
    const ImportSheet sheet = ReadImportFile(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.rows[0].cells[0], LedgerTable::HeaderText(0));
    QStringList amounts;
    for (const ImportRow &r : sheet.rows) amounts << r.cells.value(0);
    // Whole strings are compared, not parts of them: "2500000" in the list does not count as a
    // "500000" in the check below. The absence of grouping commas shows that the amount was
    // written as a number.
    QVERIFY2(amounts.contains(QStringLiteral("2500000")), qPrintable(amounts.join(' ')));
    QVERIFY(!amounts.contains(QStringLiteral("500000")));  // mordad is another month
  }

  void pdfOfTheMonthWithItsTotals_data() {
    QTest::addColumn<bool>("all");
    QTest::newRow("this month") << false;
    QTest::newRow("all") << true;
  }
  void pdfOfTheMonthWithItsTotals() {
    if (!poppler::Available()) QSKIP("poppler-utils not installed");
    QFETCH(bool, all);
    // The cursor on the tir salary; the switch as the test says.
    w->sg1->setCurrentIndex(w->sg1->model()->index(2, 0));
    if (all) w->findChild<QRadioButton *>(QStringLiteral("rg1_1"))->click();
    const QString path = h->root.filePath("month.pdf");
    h->prompter.saveFiles.enqueue(path);
    QVERIFY(w->exportActions->savePdf());
    QCOMPARE(poppler::Pages(path), 1);
    const QString text = Letters(poppler::Text(path));
    QVERIFY(text.contains(QStringLiteral("rentoftir")));
    QVERIFY(text.contains(QStringLiteral("salaryoftir")));
    // The Mordad rent may appear only when the switch stands on all months.
    QCOMPARE(text.contains(QStringLiteral("rentofmordad")), all);
    // The rent total as the panel shows it.
    QCOMPARE(w->editor().totalLabel(1),
             all ? QStringLiteral("1,500,000") : QStringLiteral("1,000,000"));
    QVERIFY(text.contains(w->editor().totalLabel(1)));
    QVERIFY(text.contains(QStringLiteral("2,500,000")));
    QVERIFY(text.contains(Letters(all ? QStringLiteral("همه ماه ها") : kTir)));
  }
};

QTEST_MAIN(TestMainExportWindow)
#include "test_main_export_window.moc"
