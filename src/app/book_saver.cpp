#include "app/book_saver.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "text/bidi_text.h"
#include "text/conversion_error.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kInUse = QString::fromUtf16(
    u"این دفتر هم اکنون در برنامه دیگری باز است: کاربر %1 روی رایانه %2. تا آن برنامه "
    u"بسته نشود، این برنامه دفتر را نمی خواند و در آن نمی نویسد:\n%3");
const QString kLockFailed = QString::fromUtf16(
    u"کنار این دفتر قفل ساخته نشد (%1). بی قفل، این برنامه دفتر را نمی خواند و در آن نمی "
    u"نویسد:\n%2");
const QString kUnknown = QString::fromUtf16(u"نامعلوم");
const QString kNoPermission = QString::fromUtf16(u"اجازه نوشتن در این پوشه نیست");
const QString kNoLockFile = QString::fromUtf16(u"فایل قفل در این پوشه نوشته نشد");
const QString kTryAgain = QString::fromUtf16(u"دوباره امتحان کنید");
const QString kLeaveProgram = QString::fromUtf16(u"خروج از برنامه");

const QString kUnreadHeld = QString::fromUtf16(
    u"فایل اطلاعات هنگام باز شدن برنامه درست خوانده نشد و از آن نسخه ای ساخته نشد. اگر "
    u"ذخیره کنید، آنچه در این فایل مانده از بین می رود:\n%1");
const QString kChangedElsewhere = QString::fromUtf16(
    u"فایل اطلاعات پس از آخرین باری که این برنامه آن را خواند یا ذخیره کرد، بیرون از آن "
    u"تغییر کرده است. اگر ذخیره کنید، آن تغییرها از بین می رود:\n%1");
const QString kOverwrite = QString::fromUtf16(u"ذخیره روی آن");
const QString kDontSave = QString::fromUtf16(u"ذخیره نشود");

const QString kSaveFailed = QString::fromUtf16(u"فایل اطلاعات در این مسیر ذخیره نشد:");
const QString kSaveFailedChoice =
    QString::fromUtf16(u"اگر بدون ذخیره خارج شوید، تغییرات این نوبت از دست می رود.");
const QString kRetryAtPause =
    QString::fromUtf16(u"برنامه پس از مکث بعدی شما دوباره برای ذخیره تلاش می کند.");
const QString kStay = QString::fromUtf16(u"ماندن در برنامه");
const QString kLeave = QString::fromUtf16(u"خروج بدون ذخیره");
const QString kSaveAnyway = QString::fromUtf16(u"ذخیره در هر حال");

QString Shown(const QString &path) {
  return LeftToRightIsolate(QDir::toNativeSeparators(path));
}

}  // namespace

BookSaver::BookSaver(AppState &state, Prompter &prompter, QObject *parent)
    : QObject(parent), state_(state), prompter_(prompter), clock_([] { return SolarToday(); }) {
  timer_.setSingleShot(true);
  timer_.setInterval(2000);
  connect(&timer_, &QTimer::timeout, this, [this] { save(Occasion::Pause); });
  state_.table.addListener(this);
}

BookSaver::~BookSaver() {
  state_.table.removeListener(this);
}

QString BookSaver::refusal(BookLock &lock, BookLock::Outcome outcome, const QString &folder) const {
  if (outcome == BookLock::Outcome::HeldByOther) {
    const BookHolder h = lock.holder();
    return kInUse.arg(h.user.isEmpty() ? kUnknown : LeftToRightIsolate(h.user),
                      h.host.isEmpty() ? kUnknown : LeftToRightIsolate(h.host),
                      Shown(LedgerFileIn(folder)));
  }
  const QFileInfo place(folder);
  return kLockFailed.arg(place.isDir() && !place.isWritable() ? kNoPermission : kNoLockFile,
                         Shown(lock.lockPath()));
}

bool BookSaver::lockBook() {
  const QString folder = state_.dataFolder;
  if (lock_ && lock_->isLocked() && lockedFolder_ == QDir(folder).absolutePath()) return true;
  auto lock = std::make_unique<BookLock>(folder);
  for (;;) {
    const BookLock::Outcome outcome = lock->tryLock();
    if (outcome == BookLock::Outcome::Locked) break;
    if (prompter_.choose(refusal(*lock, outcome, folder), {kTryAgain, kLeaveProgram}, 0) != 0)
      return false;
  }
  lock_ = std::move(lock);
  lockedFolder_ = QDir(folder).absolutePath();
  // Only now can no other program be saving here: what an interrupted save
  // of ours left beside the book may go.
  RemoveLeftoverSaveFiles(folder);
  RemoveLeftoverBudgetFiles(folder);
  return true;
}

void BookSaver::rememberFiles(const QString &path) {
  known_ = FileFingerprint::Of(path);
  knownPlan_ = FileFingerprint::Of(BudgetPathFor(path));
}

void BookSaver::bookLoaded(bool mayReplace) {
  rememberFiles(state_.ledgerPath);
  hold_ = mayReplace ? Hold::None : Hold::Unread;
  dirty_ = false;
  failureReported_ = false;
  active_ = true;
  timer_.stop();
}

bool BookSaver::mayWriteIn(const QString &folder) {
  const QString absolute = QDir(folder).absolutePath();
  if (lock_ && lockedFolder_ == absolute) return true;
  if (pending_ && pendingFolder_ == absolute) return true;
  auto lock = std::make_unique<BookLock>(folder);
  const BookLock::Outcome outcome = lock->tryLock();
  if (outcome != BookLock::Outcome::Locked) {
    report(refusal(*lock, outcome, folder));
    return false;
  }
  pending_ = std::move(lock);
  pendingFolder_ = absolute;
  return true;
}

void BookSaver::bookMoved(const SaveResult &result) {
  const QString folder = QFileInfo(state_.ledgerPath).absolutePath();
  std::unique_ptr<BookLock> pending = std::move(pending_);
  if (lockedFolder_ == folder) return;  // only a copy went there
  if (!pending || pendingFolder_ != folder) {
    pending = std::make_unique<BookLock>(folder);
    const BookLock::Outcome outcome = pending->tryLock();
    if (outcome != BookLock::Outcome::Locked) {
      // Nothing goes into a book another program has open without asking.
      report(refusal(*pending, outcome, folder));
      known_ = FileFingerprint{};
      knownPlan_ = FileFingerprint{};
      hold_ = Hold::ChangedElsewhere;
      return;
    }
  }
  lock_ = std::move(pending);
  lockedFolder_ = folder;
  rememberFiles(state_.ledgerPath);
  hold_ = Hold::None;
  reportBackup(result, true);
}

bool BookSaver::mayWriteCopyIn(const QString &folder) {
  const QString absolute = QDir(folder).absolutePath();
  if (lock_ && lockedFolder_ == absolute && active_) {
    // The copy goes over the book itself: asked as a save is.
    if (hold_ == Hold::Unread)
      return prompter_.choose(kUnreadHeld.arg(Shown(state_.ledgerPath)), {kOverwrite, kDontSave},
                              1) == 0;
    bool stay = false;
    return mayOverwrite(Occasion::Pause, true, &stay);
  }
  if ((lock_ && lockedFolder_ == absolute) || (pending_ && pendingFolder_ == absolute)) return true;
  BookLock probe(folder);
  const BookLock::Outcome outcome = probe.tryLock();
  if (outcome == BookLock::Outcome::Locked) return true;  // released as it goes
  report(refusal(probe, outcome, folder));
  return false;
}

void BookSaver::fileWritten(const QString &path, const SaveResult &result) {
  if (state_.ledgerPath.isEmpty() ||
      QFileInfo(path).absoluteFilePath() != QFileInfo(state_.ledgerPath).absoluteFilePath())
    return;
  rememberFiles(path);
  // The user chose to write over it: it is this program's file now.
  if (result.ok) hold_ = Hold::None;
  reportBackup(result, true);
}

void BookSaver::changed() {
  if (!active_ || busy_) return;
  dirty_ = true;
  timer_.start();
}

void BookSaver::activity() {
  if (dirty_ && active_) timer_.start();
}

void BookSaver::report(const QString &text) {
  prompter_.showMessage(text);
}

void BookSaver::reportBackup(const SaveResult &result, bool mayAsk) {
  // The book is safe, its backup of the day is not: told once, until a
  // later save makes the backup.
  if (result.backupError.isEmpty()) {
    if (result.ok) backupFailureReported_ = false;
  } else if (!backupFailureReported_ && mayAsk) {
    backupFailureReported_ = true;
    report(result.backupError);
  }
}

bool BookSaver::mayOverwrite(Occasion occasion, bool mayAsk, bool *stay) {
  const QString path = state_.ledgerPath;
  if (hold_ == Hold::Unread) {
    if (occasion != Occasion::Exit || !mayAsk) return false;
    const int choice =
        prompter_.choose(kUnreadHeld.arg(Shown(path)), {kStay, kLeave, kSaveAnyway}, 0);
    if (choice == 2) return true;
    *stay = choice != 1;
    return false;
  }
  bool elsewhere = hold_ == Hold::ChangedElsewhere;
  QString changedPath = path;
  if (!elsewhere) {
    const FileFingerprint now = FileFingerprint::Of(path);
    // A book that vanished is written anew: nothing of anyone's is lost.
    elsewhere = now.exists && !now.sameAs(known_);
  }
  if (!elsewhere && !state_.budgetHeld) {
    // The plan beside it is written by the same save: the same question.
    const QString planPath = BudgetPathFor(path);
    const FileFingerprint plan = FileFingerprint::Of(planPath);
    if (plan.exists && !plan.sameAs(knownPlan_)) {
      elsewhere = true;
      changedPath = planPath;
    }
  }
  if (!elsewhere) return true;
  if (!mayAsk) return false;
  const QString text = kChangedElsewhere.arg(Shown(changedPath));
  if (occasion == Occasion::Exit) {
    const int choice = prompter_.choose(text, {kStay, kLeave, kSaveAnyway}, 0);
    if (choice == 2) return true;
    *stay = choice != 1;
    return false;
  }
  if (prompter_.choose(text, {kOverwrite, kDontSave}, 1) == 0) return true;
  // Asked once; the exit asks again.
  hold_ = Hold::ChangedElsewhere;
  return false;
}

BookSaver::Outcome BookSaver::save(Occasion occasion, bool mayAsk) {
  // Leaving while a question of the save itself is open would lose the book.
  if (busy_) return occasion == Occasion::Exit ? Outcome::Stay : Outcome::NotSaved;
  if (!active_ || state_.ledgerPath.isEmpty()) return Outcome::NotSaved;
  if (occasion != Occasion::Exit && !dirty_) return Outcome::NotSaved;
  // A held book waits for the choice at exit.
  if (occasion != Occasion::Exit && held()) return Outcome::NotSaved;
  busy_ = true;
  const auto done = qScopeGuard([this] { busy_ = false; });
  timer_.stop();

  bool stay = false;
  if (!mayOverwrite(occasion, mayAsk, &stay)) return stay ? Outcome::Stay : Outcome::NotSaved;

  const QString path = state_.ledgerPath;
  SaveResult result;
  try {
    // A copy for the file: the save tidies the amounts and may drop an empty
    // last row, which must not happen under the user's cursor.
    LedgerTable copy(state_.table);
    result = SaveBookAndPlan(path, copy, state_.storedPassword,
                             state_.budgetHeld ? nullptr : &state_.budget,
                             BackupPlan{path, state_.dataFolder, DateKey(clock_())});
  } catch (const ConversionError &e) {
    // At exit the caller's error box shows it and the window stays.
    if (occasion == Occasion::Exit) throw;
    if (!failureReported_ && mayAsk) prompter_.showError(e.message());
    failureReported_ = true;
    return Outcome::Failed;
  }
  if (!result.ok) {
    const QString why =
        result.error.isEmpty() ? kSaveFailed + QLatin1Char('\n') + Shown(path) : result.error;
    if (occasion == Occasion::Exit) {
      if (!mayAsk) return Outcome::Failed;
      const int choice =
          prompter_.choose(why + QLatin1Char('\n') + kSaveFailedChoice, {kStay, kLeave}, 0);
      return choice == 1 ? Outcome::NotSaved : Outcome::Stay;
    }
    if (!failureReported_ && mayAsk) report(why + QLatin1Char('\n') + kRetryAtPause);
    failureReported_ = true;
    return Outcome::Failed;
  }
  hold_ = Hold::None;
  dirty_ = false;
  failureReported_ = false;
  rememberFiles(path);
  reportBackup(result, mayAsk);
  emit saved();
  return Outcome::Saved;
}
