#include "access/access_commands.h"

#include "access/restore.h"
#include "access/tfm_findpath.h"
#include "access/tfm_pass.h"
#include "app/app_state.h"
#include "app/prompter.h"
#include "app/settings_store.h"
#include "ledger/budget_file.h"
#include "calendar/solar_calendar.h"
#include "ledger/ledger_file.h"
#include "text/bidi_text.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kSaved = QStringLiteral("اطلاعات در مسیر تعیین شده ثبت شد");
const QString kBookThere = QString::fromUtf16(
    u"در این پوشه فایل اطلاعات دیگری هست. اگر اطلاعات را در آن ثبت کنید، آنچه در آن فایل است "
    u"از بین می رود:\n%1");
const QString kOverwrite = QString::fromUtf16(u"ذخیره روی آن");
const QString kDontSave = QString::fromUtf16(u"ذخیره نشود");

// The restore's question, with the question dialog's own question and buttons.
const QString kRestoreAsked = QStringLiteral("اطلاعات از مسیر تعیین شده برگردانده شود؟");
const QString kYes = QStringLiteral("\u0628\u0644\u064A");
const QString kNo = QStringLiteral("\u062E\u064A\u0631");
const QString kBookNow = QString::fromUtf16(u"دفتر کنونی: %1 ثبت، %2");
const QString kLastSaved = QString::fromUtf16(u"آخرین ذخیره %1");
const QString kNeverSaved = QString::fromUtf16(u"هنوز ذخیره نشده");
const QString kCopyHolds = QString::fromUtf16(u"فایل انتخاب شده: %1 ثبت، تاریخ %2");
const QString kCopyMissing = QString::fromUtf16(u"فایل انتخاب شده وجود ندارد");
const QString kCopyDamaged = QString::fromUtf16(u"فایل انتخاب شده درست خوانده نمی شود (تاریخ %1)");
const QString kNoPassword = QString::fromUtf16(
    u"فایل انتخاب شده رمز عبور ندارد، ولی این دفتر رمز عبور دارد. اگر برگردانده شود، دفتر "
    u"از این پس بی رمز عبور باز می شود.");
const QString kRestoreWithout = QString::fromUtf16(u"برگرداندن بی رمز عبور");
const QString kDontRestore = QString::fromUtf16(u"برگردانده نشود");

// A moment as the user reads dates: the Solar day, then the time.
QString SolarMoment(const QDateTime &when) {
  const SolarDate day = SolarToday(when);
  return QStringLiteral("%1 %2 %3، %4")
      .arg(day.day)
      .arg(MonthName(day.month))
      .arg(day.year)
      .arg(when.toString(QStringLiteral("HH:mm")));
}
}  // namespace

QString AccessCommands::RestoreQuestion(const AppState &state, int candidateEntries,
                                        const QString &file, int status,
                                        const QDateTime &modified) {
  const QFileInfo book(state.ledgerPath);
  const QString saved =
      book.exists() ? kLastSaved.arg(SolarMoment(book.lastModified())) : kNeverSaved;
  QString copy;
  switch (LoadStatus(status)) {
    case LoadStatus::Complete:
      copy = kCopyHolds.arg(candidateEntries).arg(SolarMoment(modified));
      break;
    case LoadStatus::Damaged:
      copy = kCopyDamaged.arg(SolarMoment(modified));
      break;
    case LoadStatus::Missing:
      copy = kCopyMissing;
      break;
  }
  return kRestoreAsked + QLatin1Char('\n') + kBookNow.arg(EntryCount(state.table)).arg(saved) +
         QLatin1Char('\n') + LeftToRightIsolate(QDir::toNativeSeparators(state.ledgerPath)) +
         QLatin1Char('\n') + copy + QLatin1Char('\n') +
         LeftToRightIsolate(QDir::toNativeSeparators(file));
}

AccessCommands::AccessCommands(AppState &state, SettingsStore &store, Prompter &prompter,
                               Tfm_findpath &findpath, Tfm_pass &pass,
                               std::function<void()> afterRestore)
    : state_(state),
      store_(store),
      prompter_(prompter),
      findpath_(findpath),
      pass_(pass),
      afterRestore_(std::move(afterRestore)) {}

QString AccessCommands::RestoreFilter() {
  return QStringLiteral("فایل اطلاعات کاژوان ویژه مخارج خانواده|*.zrv");
}

void AccessCommands::N15Click() {
  state_.passwordMode = 2;
  findpath_.exec();
}

void AccessCommands::N20Click() {
  RunGuarded(prompter_, [this] {
    const QString file = prompter_.pickOpenFile(state_.dataFolder, RestoreFilter());
    if (file.isEmpty()) return;
    // Read first, so that the question says what each file holds.
    RestoreCandidate candidate = ReadRestoreCandidate(file, state_.storedPassword);
    const QString question = RestoreQuestion(state_, EntryCount(candidate.table), file,
                                             int(candidate.status), candidate.modified);
    if (prompter_.choose(question, {kYes, kNo}, 0) != 0) return;
    // A copy that holds another password stays out of sight until it is typed.
    const RestoreOutcome outcome = RestoreLedgerFrom(
        state_, std::move(candidate),
        [this](qint32 password) { return pass_.AskRestoredPassword(password); },
        [this] {
          return prompter_.choose(kNoPassword, {kRestoreWithout, kDontRestore}, 1) == 0;
        });
    if (outcome.refused) return;
    if (outcome.budgetStatus == BudgetStatus::Damaged) {
      // Nothing was replaced: the book and its plan stay as they were.
      prompter_.showMessage(UnreadableBudgetMessage() + QLatin1Char('\n') +
                            LeftToRightIsolate(QDir::toNativeSeparators(BudgetPathFor(file))) +
                            QLatin1Char('\n') + outcome.budgetError);
      return;
    }
    if (!outcome.safetyCopy.ok) {
      prompter_.showMessage(outcome.safetyCopy.error);
      return;
    }
    if (outcome.status == LoadStatus::Damaged) prompter_.showMessage(UnreadableLedgerMessage());
    if (outcome.replaced && afterRestore_) afterRestore_();
  });
}

void AccessCommands::N27Click() {
  RunGuarded(prompter_, [this] {
    state_.passwordMode = 1;
    const QString before = state_.dataFolder;
    findpath_.exec();
    if (state_.dataFolder == before) return;
    if (mayWriteIn_ && !mayWriteIn_(state_.dataFolder)) {
      // Another program has the book there open: this one stays where it was.
      state_.dataFolder = before;
      if (findpath_.registered()) WriteDataFolder(store_, before);
      return;
    }
    // A registered folder is where the next start reads the book, so the
    // save at exit must go there too; a folder only picked is for this run.
    const QString target = LedgerFileIn(state_.dataFolder);
    const QString ledgerPath = findpath_.registered() ? target : state_.ledgerPath;
    // A book that could not be written there stays where it is, for this
    // run and the next start: that folder holds no book.
    auto stayPut = [&](const SaveResult &result) {
      state_.dataFolder = before;
      if (findpath_.registered()) WriteDataFolder(store_, before);
      if (afterMove_) afterMove_(result);  // lets go of the new folder
    };
    // A book already there (another one, or an older copy) goes only when
    // the user chooses so; the book itself, under another spelling of its
    // folder or in its folder renamed, is simply saved.
    const QFileInfo there(target);
    if (there.isFile() &&
        there.canonicalFilePath() != QFileInfo(state_.ledgerPath).canonicalFilePath() &&
        !(isTheBook_ && isTheBook_(target)) &&
        prompter_.choose(kBookThere.arg(LeftToRightIsolate(QDir::toNativeSeparators(target))),
                         {kOverwrite, kDontSave}, 1) != 0) {
      stayPut(SaveResult{});
      return;
    }
    const BackupPlan plan{ledgerPath, state_.dataFolder,
                          backupDay_ ? backupDay_() : DateKey(state_.today)};
    SaveResult result;
    try {
      // The plan moves with the book.
      result =
          SaveBookAndPlan(target, state_.table, state_.storedPassword, CarriedPlan(state_), plan);
    } catch (...) {
      stayPut(result);
      throw;
    }
    if (!result.ok) {
      stayPut(result);
      prompter_.showMessage(result.error);
      return;
    }
    state_.ledgerPath = ledgerPath;
    // The saves that follow go to the new book, if it moved: the one to lock
    // and watch, before a message lets a pause save it.
    if (afterMove_) afterMove_(result);
    prompter_.showMessage(kSaved);
  });
}

void AccessCommands::N30Click() {
  state_.passwordMode = 1;
  const qint32 before = state_.storedPassword;
  pass_.exec();
  // Told "set" means in the file: a crash now must not open the book without it.
  if (state_.storedPassword != before && saveNow_) saveNow_();
}
