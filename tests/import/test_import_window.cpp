#include "app/application.h"
#include "app/book_saver.h"
#include "import/tfm_import.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "support/app_harness.h"
#include "support/ledger_books.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString Text(const char16_t *s) {
  return QString::fromUtf16(s);
}
QString Fixture(const char *name) {
  return QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(name));
}
}  // namespace

// The import through the main window's menu: the file picker, the preview
// (driven as a user would), the one undo step, the remembered mapping.
class TestImportWindow : public QObject {
  Q_OBJECT
  std::unique_ptr<AppHarness> h;
  Tfm_main *w = nullptr;

  // Runs the menu item; `answer` drives the preview while it is open.
  void runImport(const QString &file, std::function<void(Tfm_import &)> answer) {
    h->prompter.files.enqueue(file);
    bool answered = false;
    AppHarness::answerNextModal([&](QWidget *modal) {
      auto *preview = qobject_cast<Tfm_import *>(modal);
      QVERIFY2(preview, "the preview did not open");
      answered = true;
      answer(*preview);
    });
    w->menuItem(QStringLiteral("NImport"))->trigger();
    QVERIFY(answered);
  }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void init() {
    h = std::make_unique<AppHarness>();
    h->registerDataFolder();
    LedgerTable book =
        Book({{"2,500,000", Text(u"حقوق"), NewEntryHeading(kIncome), Text(u"دی 1405")}});
    QVERIFY(SaveLedger(h->ledgerPath(), book, 0, BackupPlan{}).ok);
    h->today = {1405, 10, 20};
    h->start();
    w = &h->app->fm_main();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    h->prompter.clear();
  }
  void cleanup() { h.reset(); }

  void menuItemAtTheEndOfTheFileMenu() {
    QAction *fileMenu = w->menuBar()->actions().front();
    const QList<QAction *> items = fileMenu->menu()->actions();
    QCOMPARE(items.back()->objectName(), QStringLiteral("NImport"));
    QCOMPARE(items.back()->text(), Text(u"ورود اطلاعات از فایل…"));
  }

  void previewShowsTheFileAndAddsOnConfirm() {
    const int before = w->editor().table().rowCount();
    runImport(Fixture("bank_1256.csv"), [&](Tfm_import &p) {
      QVERIFY(p.isVisible());
      QCOMPARE(p.layoutDirection(), Qt::RightToLeft);
      QVERIFY(p.lb_source->text().contains(QStringLiteral("Windows-1256")));
      QVERIFY(p.lb_source->text().contains(QStringLiteral("«;»")));
      // The first rows as read, with what each becomes.
      QCOMPARE(p.sg_rows->item(1, 0)->text(), QStringLiteral("2"));
      QCOMPARE(p.sg_rows->item(1, 2)->text(), Text(u"خرید از فروشگاه; نان و شیر"));
      QVERIFY(p.sg_rows->item(1, 6)->text().contains(Text(u"هزینه مواد غذایی")));
      QCOMPARE(p.cm_date->currentData().toInt(), 0);
      QCOMPARE(p.cm_expense->currentData().toInt(), 2);
      QCOMPARE(p.lst_problems->count(), 2);
      QVERIFY(p.lst_problems->item(0)->text().startsWith(Text(u"سطر 5:")));
      QVERIFY(p.lst_problems->item(1)->text().startsWith(Text(u"سطر 7:")));
      // The word table is the user's: bread becomes a gift.
      int bread = -1;
      for (int r = 0; r < p.sg_words->rowCount(); ++r)
        if (p.sg_words->item(r, 0)->text() == Text(u"نان")) bread = r;
      QVERIFY(bread >= 0);
      auto *box = qobject_cast<QComboBox *>(p.sg_words->cellWidget(bread, 1));
      box->setCurrentIndex(box->findData(int(kGifts)));
      QVERIFY(p.sg_rows->item(1, 6)->text().contains(Text(u"هزینه کادو و برج")));
      // The file counts in tomans.
      p.cm_fileUnit->setCurrentIndex(1);
      QVERIFY(p.sg_rows->item(1, 6)->text().contains(QStringLiteral("12,500,000")));
      if (const QByteArray dir = qgetenv("KAZHVAN_SCREENSHOT_DIR"); !dir.isEmpty())
        p.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/import_preview.png"));
      // Unreadable rows: asked before anything is added.
      h->prompter.choiceAnswers.enqueue(0);
      QTest::mouseClick(p.bt_ok, Qt::LeftButton);
    });
    QCOMPARE(h->prompter.choices.size(), 1);
    QVERIFY(h->prompter.choices.front().contains(QStringLiteral("2")));
    const LedgerTable &t = w->editor().table();
    QCOMPARE(t.rowCount(), before + 5);
    QCOMPARE(t.cell(LedgerTable::Amount, before), QStringLiteral("12,500,000"));
    QCOMPARE(t.cell(LedgerTable::Heading, before), Text(u"هزینه کادو و برج"));
    QCOMPARE(t.currentRow(), before + 4);
    // The totals follow: the gifts of Dey are under one of the pictures.
    QStringList totals;
    for (int label = 1; label <= 10; ++label) totals << w->totalLabel(label)->text();
    QVERIFY2(totals.contains(QStringLiteral("12,500,000")), qPrintable(totals.join(' ')));

    // One undo takes the whole import back.
    w->menuItem(QStringLiteral("NUndo"))->trigger();
    QCOMPARE(t.rowCount(), before);
    QVERIFY(!w->menuItem(QStringLiteral("NUndo"))->isEnabled() ||
            t.cell(LedgerTable::Amount, before - 1) == QStringLiteral("2,500,000"));
    w->menuItem(QStringLiteral("NRedo"))->trigger();
    QCOMPARE(t.rowCount(), before + 5);

    // The save at the next pause keeps it, before the program is left.
    w->saver().setPauseMs(50);
    w->menuItem(QStringLiteral("NUndo"))->trigger();
    w->menuItem(QStringLiteral("NRedo"))->trigger();
    LedgerTable saved;
    qint32 password = 0;
    QTRY_VERIFY(LoadLedger(h->ledgerPath(), saved, password) == LoadStatus::Complete &&
                saved.rowCount() == before + 5);
    QCOMPARE(saved.cell(LedgerTable::Description, before + 1), Text(u"واریز حقوق آذر"));
    QVERIFY(h->close());
  }

  // The next statement of the same bank opens with the columns, units and
  // words chosen the last time, kept beside the settings.
  void mappingRememberedPerSource() {
    runImport(Fixture("bank_1256.csv"), [&](Tfm_import &p) {
      p.cm_fileUnit->setCurrentIndex(1);
      p.ch_duplicates->setChecked(true);
      h->prompter.choiceAnswers.enqueue(0);
      QTest::mouseClick(p.bt_ok, Qt::LeftButton);
    });
    const QString maps =
        QFileInfo(h->settingsPath()).dir().filePath(QStringLiteral("import_maps.json"));
    QVERIFY(QFile::exists(maps));
    const int rows = w->editor().table().rowCount();
    runImport(Fixture("bank_1256.csv"), [&](Tfm_import &p) {
      QCOMPARE(p.cm_fileUnit->currentIndex(), 1);
      // All five are in the book now, and the box starts unticked.
      QVERIFY(!p.ch_duplicates->isChecked());
      QVERIFY(p.lb_summary->text().startsWith(Text(u"0 ردیف افزوده")));
      QVERIFY(!p.bt_ok->isEnabled());
      QTest::mouseClick(p.bt_cancel, Qt::LeftButton);
    });
    QCOMPARE(w->editor().table().rowCount(), rows);
    // Another file's header has no mapping yet.
    runImport(Fixture("bank_persian_digits.csv"), [&](Tfm_import &p) {
      QCOMPARE(p.cm_fileUnit->currentIndex(), 0);
      QTest::mouseClick(p.bt_cancel, Qt::LeftButton);
    });
  }

  // The columns are the user's to choose: without a date column nothing can
  // be added; a header row taken as data is listed as unreadable.
  void columnChoices() {
    runImport(Fixture("bank_persian_digits.csv"), [&](Tfm_import &p) {
      QVERIFY(p.bt_ok->isEnabled());
      p.cm_date->setCurrentIndex(p.cm_date->findData(-1));
      QVERIFY(!p.bt_ok->isEnabled());
      QCOMPARE(p.lb_summary->text(), Text(u"ستون تاریخ انتخاب نشده است"));
      p.cm_date->setCurrentIndex(p.cm_date->findData(0));
      QVERIFY(p.bt_ok->isEnabled());
      p.ch_header->setChecked(false);
      QVERIFY(p.lst_problems->item(0)->text().startsWith(Text(u"سطر 1:")));
      QCOMPARE(p.cm_date->itemText(1), Text(u"ستون 1"));  // no names without the header
      p.ch_header->setChecked(true);
      QCOMPARE(p.cm_date->itemText(1), Text(u"ستون 1: تاریخ"));
      // The book counts in tomans: the file's rials are divided.
      p.cm_bookUnit->setCurrentIndex(1);
      QVERIFY2(p.sg_rows->item(1, 5)->text().contains(QStringLiteral("125,000")),
               qPrintable(p.sg_rows->item(1, 5)->text()));
      QTest::mouseClick(p.bt_cancel, Qt::LeftButton);
    });
  }

  void cancelAddsNothing() {
    const int before = w->editor().table().rowCount();
    runImport(Fixture("statement.qif"), [&](Tfm_import &p) {
      QVERIFY(p.lb_source->text().contains(QStringLiteral("QIF")));
      QTest::mouseClick(p.bt_cancel, Qt::LeftButton);
    });
    QCOMPARE(w->editor().table().rowCount(), before);
    QVERIFY(!w->menuItem(QStringLiteral("NUndo"))->isEnabled());
  }

  void refusedFileShowsAMessage() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("garbage.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1024 * 1024, '\0'));
    f.close();
    const int before = w->editor().table().rowCount();
    h->prompter.files.enqueue(path);
    w->menuItem(QStringLiteral("NImport"))->trigger();
    QCOMPARE(h->prompter.messages.size(), 1);
    QCOMPARE(w->editor().table().rowCount(), before);
    QVERIFY(!w->importWindow() || !w->importWindow()->isVisible());
  }
};

QTEST_MAIN(TestImportWindow)
#include "test_import_window.moc"
