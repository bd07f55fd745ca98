// The plan beside the book goes where the book goes: a copy into a folder,
// a move of the data folder, a restore from a copy (and its safety copy),
// and the save at a pause, with the same question for a plan changed by
// another program.
#include "access/access_commands.h"
#include "access/modal_helper.h"
#include "access/restore.h"
#include "access/tfm_findpath.h"
#include "access/tfm_pass.h"
#include "app/app_state.h"
#include "app/book_saver.h"
#include "app/settings_store.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "support/queued_prompter.h"
#include "text/amount_text.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void AddRow(LedgerTable &t, const QString &amount, const QString &description) {
  const int row = t.rowCount();
  t.setRowCount(row + 1);
  t.setCell(LedgerTable::Amount, row, amount);
  t.setCell(LedgerTable::Description, row, description);
  t.setCell(LedgerTable::Heading, row, QStringLiteral("هزینه مواد غذایی"));
  t.setCell(LedgerTable::Date, row, QStringLiteral("خرداد 1405"));
}

BudgetPlan Plan(qint64 food) {
  BudgetPlan plan;
  BudgetAmounts a;
  a.set(2, food);
  a.set(10, 50'000'000);
  plan.setFrom(140501, a);
  return plan;
}

BudgetPlan PlanIn(const QString &bookPath) {
  BudgetPlan plan;
  const BudgetStatus status = LoadBudgetPlan(BudgetPathFor(bookPath), plan);
  return status == BudgetStatus::Complete ? plan : Plan(-1);
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestBudgetCarriedGui : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<QueuedPrompter> prompter_;
  std::unique_ptr<Tfm_findpath> findpath_;
  std::unique_ptr<Tfm_pass> pass_;
  std::unique_ptr<AccessCommands> commands_;

  QString sub(const QString &name) const { return QDir(dir_.path()).filePath(name); }

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(sub("data"));
    QDir().mkpath(sub("new"));
    state_ = std::make_unique<AppState>();
    store_ = CreateIniSettingsStore(sub("settings.ini"));
    prompter_ = std::make_unique<QueuedPrompter>();
    state_->today = SolarDate{1405, 3, 20};
    state_->dataFolder = sub("data");
    WriteDataFolder(*store_, state_->dataFolder);
    state_->ledgerPath = LedgerFileIn(state_->dataFolder);
    state_->table.setRowCount(1);
    AddRow(state_->table, QStringLiteral("1,000"), QStringLiteral("a"));
    state_->budget = Plan(3'000'000);
    findpath_ = std::make_unique<Tfm_findpath>(*state_, *store_, *prompter_);
    pass_ = std::make_unique<Tfm_pass>(*state_, *prompter_);
    commands_ =
        std::make_unique<AccessCommands>(*state_, *store_, *prompter_, *findpath_, *pass_, [] {});
  }

  void cleanup() {
    commands_.reset();
    pass_.reset();
    findpath_.reset();
  }

  void copyCarriesThePlan() {
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_save->click();
    });
    commands_->N15Click();
    QCOMPARE(script.pending(), 0);
    QVERIFY(PlanIn(LedgerFileIn(sub("new"))) == Plan(3'000'000));
  }

  void moveCarriesThePlan() {
    ModalScript script;
    script.when("fm_findpath", [&](QWidget *) {
      findpath_->Edit1->setText(sub("new"));
      findpath_->bt_sabt->click();
    });
    commands_->N27Click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(state_->ledgerPath, LedgerFileIn(sub("new")));
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(3'000'000));
    // With its daily backup beside the book's.
    BudgetPlan backup;
    QCOMPARE(LoadBudgetPlan(BudgetPathFor(DailyBackupPath(sub("new"), 14050320)), backup),
             BudgetStatus::Complete);
    QVERIFY(backup == Plan(3'000'000));
  }

  void restoreCarriesThePlan_data() {
    QTest::addColumn<bool>("planBesideCopy");
    QTest::newRow("copy with a plan") << true;
    QTest::newRow("copy without a plan") << false;
  }
  void restoreCarriesThePlan() {
    QFETCH(bool, planBesideCopy);
    LedgerTable other;
    other.setRowCount(1);
    AddRow(other, QStringLiteral("9,000"), QStringLiteral("z"));
    const QString copy = LedgerFileIn(sub("new"));
    const BudgetPlan copied = Plan(7'000'000);
    QVERIFY(SaveBookAndPlan(copy, other, 0, planBesideCopy ? &copied : nullptr, {}).ok);
    const RestoreOutcome outcome = RestoreLedgerFrom(*state_, copy);
    QVERIFY(outcome.replaced);
    QCOMPARE(state_->table.cell(LedgerTable::Description, 1), QStringLiteral("z"));
    // A copy without a plan file says nothing of one: the plan stays.
    QVERIFY(state_->budget == (planBesideCopy ? copied : Plan(3'000'000)));
    // The safety copy keeps the book's plan as it was, beside it.
    QVERIFY(outcome.safetyCopy.ok);
    QVERIFY(PlanIn(outcome.safetyCopy.path) == Plan(3'000'000));
  }

  void restoreWithDamagedPlanReplacesNothing() {
    LedgerTable other;
    other.setRowCount(1);
    AddRow(other, QStringLiteral("9,000"), QStringLiteral("z"));
    const QString copy = LedgerFileIn(sub("new"));
    QVERIFY(SaveLedger(copy, other, 0, {}).ok);
    WriteFile(BudgetPathFor(copy), "kazhvan-budget 1\nfrom 1405/0");
    prompter_->choiceAnswers << 0;  // yes, restore
    prompter_->files << copy;
    commands_->N20Click();
    QCOMPARE(prompter_->messages.size(), 1);
    QVERIFY(prompter_->messages[0].startsWith(UnreadableBudgetMessage()));
    QCOMPARE(state_->table.cell(LedgerTable::Description, 1), QStringLiteral("a"));
    QVERIFY(state_->budget == Plan(3'000'000));
    QVERIFY(SafetyCopiesOfDay(sub("data"), DateKey(state_->today)).isEmpty());
  }

  // The save at a pause writes the plan; a plan another program changed is
  // asked about as a changed book is.
  void saverWritesThePlanAndWatchesIt() {
    BookSaver saver(*state_, *prompter_);
    saver.setClock([] { return SolarDate{1405, 3, 20}; });
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    state_->budget = Plan(4'000'000);
    saver.planChanged();
    QVERIFY(saver.unsaved());
    QCOMPARE(saver.save(BookSaver::Occasion::Pause), BookSaver::Outcome::Saved);
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(4'000'000));

    WriteFile(BudgetPathFor(state_->ledgerPath), BudgetPlanText(Plan(1)));
    state_->budget = Plan(5'000'000);
    saver.planChanged();
    prompter_->choiceAnswers << 1;  // do not save
    QCOMPARE(saver.save(BookSaver::Occasion::Pause), BookSaver::Outcome::NotSaved);
    QCOMPARE(prompter_->choices.size(), 1);
    QVERIFY(prompter_->choices[0].contains(QStringLiteral("doraradi.budget")));
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(1));
  }

  // The save at the pause runs beside the window: it writes the plan too.
  void pauseSaveWritesThePlan() {
    BookSaver saver(*state_, *prompter_);
    saver.setClock([] { return SolarDate{1405, 3, 20}; });
    saver.setPauseMs(10);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    state_->budget = Plan(6'000'000);
    saver.planChanged();
    QTRY_VERIFY(!saver.unsaved());
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(6'000'000));
    BudgetPlan backup;
    QCOMPARE(LoadBudgetPlan(BudgetPathFor(DailyBackupPath(sub("data"), 14050320)), backup),
             BudgetStatus::Complete);
    QVERIFY(prompter_->messages.isEmpty());
  }

  // The pause's save writes the plan as it was when the save began: a change
  // made while it writes stays to be saved, and is saved at the next pause.
  void planChangedDuringTheBackgroundSaveIsSavedNext() {
    BookSaver saver(*state_, *prompter_);
    saver.setClock([] { return SolarDate{1405, 3, 20}; });
    saver.setPauseMs(60000);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    QSignalSpy saved(&saver, &BookSaver::saved);
    state_->budget = Plan(1'000'000);
    saver.planChanged();
    saver.saveAtPause();
    QVERIFY(saver.saving());
    state_->budget = Plan(2'000'000);
    saver.planChanged();
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(1'000'000));
    QVERIFY(saver.unsaved());
    saver.saveAtPause();
    QTRY_COMPARE(saved.count(), 2);
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(2'000'000));
    QVERIFY(!saver.unsaved());
    // Its own plan file is not taken for a change elsewhere.
    QVERIFY(prompter_->choices.isEmpty());
  }

  // A plan another program changed is found by the pause's save too: asked
  // about, and neither the book nor the plan is written over.
  void backgroundSaveAsksAboutAPlanChangedElsewhere() {
    BookSaver saver(*state_, *prompter_);
    saver.setClock([] { return SolarDate{1405, 3, 20}; });
    saver.setPauseMs(60000);
    QVERIFY(SaveLedger(state_->ledgerPath, state_->table, 0, {}).ok);
    QVERIFY(saver.lockBook());
    saver.bookLoaded(true);
    const QByteArray book = ReadAll(state_->ledgerPath);
    QVERIFY(!book.isEmpty());
    WriteFile(BudgetPathFor(state_->ledgerPath), BudgetPlanText(Plan(1)));
    state_->budget = Plan(7'000'000);
    saver.planChanged();
    prompter_->choiceAnswers << 1;  // do not save
    saver.saveAtPause();
    QTRY_COMPARE(prompter_->choices.size(), 1);
    QTRY_VERIFY(!saver.saving());
    QVERIFY(prompter_->choices[0].contains(QStringLiteral("doraradi.budget")));
    QVERIFY(PlanIn(state_->ledgerPath) == Plan(1));
    QCOMPARE(ReadAll(state_->ledgerPath), book);
    QCOMPARE(saver.savingOff(), BookSaver::SavingOff::ChangedElsewhere);
  }

  // A plan that could not be read nor kept aside is never written over.
  void heldPlanIsNotWritten() {
    BookSaver saver(*state_, *prompter_);
    QVERIFY(saver.lockBook());
    WriteFile(BudgetPathFor(state_->ledgerPath), "damaged");
    saver.bookLoaded(true);
    state_->budgetHeld = true;
    AddRow(state_->table, QStringLiteral("2,000"), QStringLiteral("b"));
    QCOMPARE(saver.save(BookSaver::Occasion::Pause), BookSaver::Outcome::Saved);
    QFile f(BudgetPathFor(state_->ledgerPath));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("damaged"));
  }
};

QTEST_MAIN(TestBudgetCarriedGui)
#include "test_budget_carried_gui.moc"
