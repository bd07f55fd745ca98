#include "access/modal_helper.h"
#include "access/tfm_pass.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "support/app_harness.h"
#include "ui/main/tfm_main.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {
const QString kWrong = QStringLiteral("رمز عبور صحیح وارد نشده است");
const QString kSet = QStringLiteral("رمز عبور تعیین شد");

void Type(QLineEdit *e, const QString &text) {
  e->clear();
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

void WriteBook(const QString &path) {
  LedgerTable t;
  t.setRowCount(3);
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("250,000"));
  t.setCell(LedgerTable::Heading, 1, NewEntryHeading(kFood));
  t.setCell(LedgerTable::Date, 1, QStringLiteral("تیر 1403"));
  t.setCell(LedgerTable::Amount, 2, QStringLiteral("9,000,000"));
  t.setCell(LedgerTable::Heading, 2, NewEntryHeading(kIncome));
  t.setCell(LedgerTable::Date, 2, QStringLiteral("تیر 1403"));
  QVERIFY(SaveLedger(path, t, 0, BackupPlan{}).ok);
}

void WriteBookWithPassword(const QString &path, qint32 password) {
  WriteBook(path);
  LedgerTable t;
  qint32 none = 0;
  LoadLedger(path, t, none);
  QVERIFY(SaveLedger(path, t, password, BackupPlan{}).ok);
}

// Every text the grid's model gives the view, headers included.
QStringList ModelTexts(const QAbstractItemModel &m) {
  QStringList texts;
  for (int c = 0; c < m.columnCount(); ++c) {
    texts << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < m.rowCount(); ++r) texts << m.data(m.index(r, c)).toString();
  }
  texts.removeAll(QString());
  return texts;
}

QStringList TotalTexts(Tfm_main &w) {
  QStringList texts;
  for (int i = 1; i <= 10; ++i) texts << w.totalLabel(i)->text();
  texts.removeAll(QString());
  return texts;
}

// How many colours the main window shows below its menu bar, as drawn now.
int ClientColours(Tfm_main &w) {
  const QImage shot = w.grab().toImage();
  // The client area as far as it is in sight: it scrolls on a small screen.
  QWidget *viewport = w.clientArea()->parentWidget();
  const QRect client =
      QRect(viewport->mapTo(&w, QPoint(0, 0)), viewport->size()).intersected(shot.rect());
  QSet<QRgb> colours;
  for (int y = client.top(); y <= client.bottom(); ++y)
    for (int x = client.left(); x <= client.right(); ++x) colours.insert(shot.pixel(x, y));
  return int(colours.size());
}

// The windows on screen besides the main window and the password window.
QStringList OtherWindows() {
  QStringList names;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() != QLatin1String("fm_main") &&
        w->objectName() != QLatin1String("fm_pass"))
      names << w->objectName() + QLatin1Char('/') + w->metaObject()->className();
  return names;
}
}  // namespace

// A whole run with a password: set from the menu, asked for at the next
// start, a wrong one refused, the right one opening the book.
class TestPasswordStartupGui : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void cleanup() { SetEndProcessHandler({}); }

  void passwordAskedAtNextStart() {
    AppHarness h;
    h.realStartupWindows = true;
    h.registerDataFolder();
    WriteBook(h.ledgerPath());

    // First run: no password yet, so only the splash; then set one.
    {
      ModalScript script;
      script.when("fm_splash", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
      h.start();
      QCOMPARE(script.pending(), 0);
    }
    QCOMPARE(h.app->state().storedPassword, 0);
    QVERIFY(!h.app->fm_pass().isVisible());
    {
      ModalScript script;
      script.when("fm_pass", [&](QWidget *) {
        Tfm_pass &p = h.app->fm_pass();
        QVERIFY(!p.Edit1->isVisible());
        Type(p.Edit2, QStringLiteral("2580"));
        Type(p.Edit3, QStringLiteral("2580"));
      });
      h.app->fm_main().menuItem(QStringLiteral("N30"))->trigger();
      QCOMPARE(script.pending(), 0);
    }
    QCOMPARE(h.app->state().storedPassword, 2580);
    QCOMPARE(h.prompter.messages, QStringList{kSet});
    QVERIFY(h.close());

    // Second run: asked for it; a wrong one is refused, the right one opens.
    h.prompter.clear();
    bool refusedKeptOpen = false;
    {
      ModalScript script;
      script.when("fm_splash", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); })
          .when("fm_pass", [&](QWidget *w) {
            Tfm_pass &p = h.app->fm_pass();
            QVERIFY(p.Edit1->isVisible());
            QVERIFY(!p.Edit2->isVisible());
            Type(p.Edit1, QStringLiteral("1111"));
            refusedKeptOpen = w->isVisible();
            Type(p.Edit1, QStringLiteral("2580"));
          });
      h.start();
      QCOMPARE(script.pending(), 0);
    }
    QVERIFY(refusedKeptOpen);
    QVERIFY(h.app->fm_main().started());
    QVERIFY(!h.app->fm_pass().isVisible());
    QCOMPARE(h.prompter.messages, QStringList{kWrong});
    const LedgerTable &t = h.app->state().table;
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(t.cell(LedgerTable::Amount, 2), QStringLiteral("9,000,000"));
    QCOMPARE(h.app->state().storedPassword, 2580);
    QVERIFY(h.close());
  }

  // At the password window nothing of the book is drawn: the grid's model
  // gives no text, the totals are empty and the window shows one colour
  // where the book would be; a wrong password changes nothing of that. The
  // right one brings the whole book.
  void theBookStaysHiddenUntilThePassword() {
    AppHarness h;
    h.realStartupWindows = true;
    h.registerDataFolder();
    WriteBookWithPassword(h.ledgerPath(), 2580);
    QStringList modelAtWindow{"unseen"}, totalsAtWindow{"unseen"}, modelAfterWrong{"unseen"};
    QStringList others{"unseen"};
    int coloursAtWindow = -1, coloursAfterWrong = -1;
    bool concealed = false, clientShown = true, menusUsable = true;
    ModalScript script;
    script.when("fm_splash", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); })
        .when("fm_pass", [&](QWidget *) {
          Tfm_main &w = h.app->fm_main();
          concealed = w.isVisible() && w.bookConcealed();
          clientShown = w.clientArea()->isVisible();
          menusUsable = w.menuBar()->isEnabled();
          modelAtWindow = ModelTexts(*w.sg1->model());
          totalsAtWindow = TotalTexts(w);
          coloursAtWindow = ClientColours(w);
          others = OtherWindows();
          Type(h.app->fm_pass().Edit1, QStringLiteral("1111"));
          modelAfterWrong = ModelTexts(*w.sg1->model());
          coloursAfterWrong = ClientColours(w);
          Type(h.app->fm_pass().Edit1, QStringLiteral("2580"));
        });
    h.start();
    QCOMPARE(script.pending(), 0);
    QVERIFY(concealed);
    QVERIFY(!clientShown);
    QVERIFY(!menusUsable);
    QCOMPARE(modelAtWindow, QStringList());
    QCOMPARE(totalsAtWindow, QStringList());
    QCOMPARE(coloursAtWindow, 1);
    QCOMPARE(others, QStringList());
    QCOMPARE(modelAfterWrong, QStringList());
    QCOMPARE(coloursAfterWrong, 1);

    Tfm_main &w = h.app->fm_main();
    QVERIFY(!w.bookConcealed());
    QVERIFY(w.clientArea()->isVisible());
    QVERIFY(w.menuBar()->isEnabled());
    const QStringList model = ModelTexts(*w.sg1->model());
    QVERIFY(model.contains(QStringLiteral("250,000")));
    QVERIFY(model.contains(QStringLiteral("9,000,000")));
    QVERIFY(model.contains(QStringLiteral("تیر 1403")));
    QVERIFY(TotalTexts(w).contains(QStringLiteral("250,000")));
    QVERIFY(ClientColours(w) > 10);
    QCOMPARE(h.app->state().table.currentRow(), 2);
    QVERIFY(h.close());
  }

  // Closing the start-up password window with three characters ends the
  // program: no message, and the book on disk is left as it was.
  void closingWithThreeCharactersEnds() {
    AppHarness h;
    h.realStartupWindows = true;
    h.registerDataFolder();
    WriteBook(h.ledgerPath());
    {
      LedgerTable t;
      qint32 p = 0;
      LoadLedger(h.ledgerPath(), t, p);
      QVERIFY(SaveLedger(h.ledgerPath(), t, 4444, BackupPlan{}).ok);
    }
    QFile file(h.ledgerPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QList<int> ended;
    SetEndProcessHandler([&](int code) { ended << code; });
    bool concealedAtWindow = false;
    ModalScript script;
    script.when("fm_splash", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Space); })
        .when("fm_pass", [&](QWidget *w) {
          concealedAtWindow = h.app->fm_main().bookConcealed();
          QTest::keyClicks(h.app->fm_pass().Edit1, QStringLiteral("444"));
          w->close();
          // The process would be gone; the test ends the window itself.
          static_cast<QDialog *>(w)->done(0);
        });
    h.start();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(ended, QList<int>{0});
    QCOMPARE(h.prompter.messages, QStringList());
    QVERIFY(concealedAtWindow);
    // Had the process lived on, it would still show nothing, and keep it so.
    Tfm_main &w = h.app->fm_main();
    QVERIFY(w.bookConcealed());
    QCOMPARE(ModelTexts(*w.sg1->model()), QStringList());
    QCOMPARE(TotalTexts(w), QStringList());
    QCOMPARE(ClientColours(w), 1);
    QVERIFY(h.close());
    h.stop();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }
};

QTEST_MAIN(TestPasswordStartupGui)
#include "test_password_startup_gui.moc"
