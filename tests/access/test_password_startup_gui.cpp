#include "access/modal_helper.h"
#include "access/tfm_pass.h"
#include "ledger/categories.h"
#include "ledger/ledger_file.h"
#include "support/app_harness.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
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
    ModalScript script;
    script.when("fm_splash", [](QWidget *w) { QTest::keyClick(w, Qt::Key_Space); })
        .when("fm_pass", [&](QWidget *w) {
          QTest::keyClicks(h.app->fm_pass().Edit1, QStringLiteral("444"));
          w->close();
          // The process would be gone; the test ends the window itself.
          static_cast<QDialog *>(w)->done(0);
        });
    h.start();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(ended, QList<int>{0});
    QCOMPARE(h.prompter.messages, QStringList());
    h.stop();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }
};

QTEST_MAIN(TestPasswordStartupGui)
#include "test_password_startup_gui.moc"
