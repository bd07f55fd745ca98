#include "app/book_saver.h"

#include "app/app_state.h"
#include "app/prompter.h"
#include "ledger/budget_file.h"
#include "ledger/ledger_file.h"
#include "ledger/safe_file.h"
#include "text/amount_text.h"
#include "text/bidi_text.h"
#include "text/conversion_error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>

namespace {

#ifdef Q_OS_WIN
// mingw's run time frees a thread's thread_local storage before it runs the
// destructors of what lives there. Qt keeps one such object per thread that
// matched a regular expression with PCRE's JIT (its JIT stack); the saves at
// a pause match backup names on their thread, and at that thread's end the
// destructor reads freed memory and faults inside winpthread's cleanup,
// which keeps winpthread's lock of thread keys: the process then never ends.
// Matched without JIT, no such object is made; the names are short.
[[maybe_unused]] const bool kRegexWithoutJit = qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif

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
const QString kOtherFolder = QString::fromUtf16(u"انتخاب پوشه دیگر");
const QString kSilentHolder = QString::fromUtf16(
    u"این دفتر را برنامه دیگری باز کرده است: کاربر %1 روی رایانه %2. آن برنامه از %3 "
    u"نشانی از خود نداده است؛ شاید آن رایانه خاموش شده یا برنامه از کار افتاده باشد. اگر "
    u"مطمئن هستید که آن برنامه دیگر باز نیست، دفتر را در این برنامه باز کنید. اگر هنوز باز "
    u"باشد، تغییرهای یکی از دو برنامه از بین می رود:\n%4");
const QString kTakeOver = QString::fromUtf16(u"باز کردن دفتر در این برنامه");
const QString kStuckLock = QString::fromUtf16(
    u"برنامه ای که این دفتر را باز کرده بود (کاربر %1 روی رایانه %2) دیگر باز نیست، اما "
    u"این برنامه اجازه برداشتن قفل آن را ندارد. آن کاربر یا مدیر رایانه می تواند این فایل را "
    u"بردارد:\n%3");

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
const QString kKeepBoth = QString::fromUtf16(u"نگه داشتن هر دو");
const QString kOtherKept = QString::fromUtf16(
    u"فایلی که بیرون از برنامه تغییر کرده بود با این نام کنار دفتر نگه داشته شد:\n%1");
const QString kOtherNotKept = QString::fromUtf16(
    u"از فایلی که بیرون از برنامه تغییر کرده است نسخه ای ساخته نشد، پس دفتر روی آن ذخیره "
    u"نشد:\n%1");
const QString kFolderGone = QString::fromUtf16(
    u"پوشه اطلاعات دیگر همان پوشه ای نیست که دفتر از آن خوانده شد (شاید حافظه یا پوشه شبکه "
    u"جدا شده است)، پس چیزی در آن نوشته نشد:\n%1");
const QString kCopySaved = QString::fromUtf16(u"نسخه ای از دفتر در این مسیر ذخیره شد:\n%1");
const QString kCopyElsewhere = QString::fromUtf16(u"جای دیگری برای نسخه دفتر انتخاب کنید.");
const QString kSaveCopyAndLeave = QString::fromUtf16(u"ذخیره یک نسخه و خروج");
const QString kCopyFilter = QString::fromUtf16(u"فایل اطلاعات کاژوان ویژه مخارج خانواده|*.zrv");

// The always-visible line, one per reason.
const QString kOffUnread =
    QString::fromUtf16(u"ذخیره خودکار خاموش است: فایل اطلاعات هنگام باز شدن درست خوانده نشد.");
const QString kOffElsewhere =
    QString::fromUtf16(u"ذخیره خودکار خاموش است: فایل اطلاعات بیرون از برنامه تغییر کرده است.");
const QString kOffFolder =
    QString::fromUtf16(u"ذخیره خودکار خاموش است: پوشه اطلاعات در دسترس نیست یا جای دیگری است.");
const QString kOffHeld =
    QString::fromUtf16(u"ذخیره خودکار خاموش است: دفتر در برنامه دیگری باز است.");
const QString kOffFailing =
    QString::fromUtf16(u"آخرین ذخیره انجام نشد؛ برنامه پس از مکث بعدی دوباره تلاش می کند.");

// The path is isolated because its parts could otherwise be displayed out of order inside
// right-to-left text.
QString Shown(const QString &path) {
  return LeftToRightIsolate(QDir::toNativeSeparators(path));
}

// A moment as the family reads it: its Solar date and the time of day.
QString ShownTime(const QDateTime &when) {
  if (!when.isValid()) return kUnknown;
  const QDateTime local = when.toLocalTime();
  const SolarDate day = SolarToday(local);
  return LeftToRightIsolate(QStringLiteral("%1/%2/%3")
                                .arg(day.year)
                                .arg(day.month, 2, 10, QLatin1Char('0'))
                                .arg(day.day, 2, 10, QLatin1Char('0'))) +
         QString::fromUtf16(u" ساعت ") +
         LeftToRightIsolate(local.toString(QStringLiteral("HH:mm")));
}

}  // namespace

BookSaver::BookSaver(AppState &state, Prompter &prompter, QObject *parent)
    : QObject(parent), state_(state), prompter_(prompter), clock_([] { return SolarToday(); }) {
  timer_.setSingleShot(true);
  timer_.setInterval(2000);
  connect(&timer_, &QTimer::timeout, this, [this] { saveAtPause(); });
  state_.table.addListener(this);
}

// What a save at a pause takes to its thread, and what it brings back.
struct BookSaver::BackgroundSave {
  LedgerTable snapshot;
  QString path;
  qint32 password = 0;
  BackupPlan plan;
  FileFingerprint known;
  bool writesBudget = false;
  BudgetPlan budget;
  FileFingerprint knownPlan;
  quint64 generation = 0;
  // Results.
  bool changedElsewhere = false;
  bool conversionFailed = false;
  QString conversionMessage;
  SaveResult result;
  FileFingerprint written;
  FileFingerprint writtenPlan;
};

namespace {
bool SameContent(const FileFingerprint &a, const FileFingerprint &b);

}  // namespace

BookSaver::~BookSaver() {
  // A save running now finishes its file: the book on disk stays whole.
  if (thread_) thread_->wait();
  state_.table.removeListener(this);
}

QString BookSaver::refusal(BookLock &lock, BookLock::Outcome outcome, const QString &folder) const {
  if (outcome == BookLock::Outcome::HeldByOther || outcome == BookLock::Outcome::Stale ||
      outcome == BookLock::Outcome::Stuck) {
    const BookHolder h = lock.holder();
    const QString user = h.user.isEmpty() ? kUnknown : LeftToRightIsolate(h.user);
    const QString host = h.host.isEmpty() ? kUnknown : LeftToRightIsolate(h.host);
    const QString book = Shown(LedgerFileIn(folder));
    if (outcome == BookLock::Outcome::Stale)
      return kSilentHolder.arg(user, host, ShownTime(h.lastSeen), book);
    if (outcome == BookLock::Outcome::Stuck)
      return kStuckLock.arg(user, host, Shown(lock.lockPath()));
    return kInUse.arg(user, host, book);
  }
  // The system's cause when it gave one (no space, read-only, no right).
  QString why = lock.failureText();
  if (why.isEmpty()) {
    const QFileInfo place(folder);
    why = place.isDir() && !place.isWritable() ? kNoPermission : kNoLockFile;
  }
  return kLockFailed.arg(why, Shown(lock.lockPath()));
}

bool BookSaver::lockBook(const std::function<bool()> &chooseFolder) {
  for (;;) {
    const QString folder = state_.dataFolder;
    if (lock_ && lock_->isLocked() && lockedFolder_ == QDir(folder).absolutePath()) return true;
    auto lock = std::make_unique<BookLock>(folder);
    BookLock::Outcome outcome = lock->tryLock();
    bool otherFolder = false;
    while (outcome != BookLock::Outcome::Locked) {
      const QString text = refusal(*lock, outcome, folder);
      if (outcome == BookLock::Outcome::Stale) {
        const int choice = prompter_.choose(text, {kTakeOver, kTryAgain, kLeaveProgram}, 1);
        if (choice == 0)
          outcome = lock->takeOver();
        else if (choice == 1)
          outcome = lock->tryLock();
        else
          return false;
      } else if (outcome == BookLock::Outcome::HeldByOther || !chooseFolder) {
        if (prompter_.choose(text, {kTryAgain, kLeaveProgram}, 0) != 0) return false;
        outcome = lock->tryLock();
      } else {
        // No lock can be made here (a folder without the right to write, or
        // not made for files at all): another folder may do.
        const int choice = prompter_.choose(text, {kTryAgain, kOtherFolder, kLeaveProgram}, 1);
        if (choice == 0) {
          outcome = lock->tryLock();
        } else if (choice == 1) {
          otherFolder = true;
          break;
        } else {
          return false;
        }
      }
    }
    if (otherFolder) {
      chooseFolder();
      continue;
    }
    lock_ = std::move(lock);
    lockedFolder_ = QDir(folder).absolutePath();
    // Another program took the book over while this one gave no sign: its
    // saves must not write over that program's.
    lock_->setOnLost([this] { setHold(Hold::HeldByOther); });
    // Only now can no other program be saving here: what an interrupted save
    // of ours left beside the book may go.
    RemoveLeftoverSaveFiles(folder);
    RemoveLeftoverBudgetFiles(folder);
    return true;
  }
}

void BookSaver::markUnsaved() {
  if (!active_) return;
  dirty_ = true;
  timer_.start();
}

void BookSaver::rememberFiles(const QString &path, const LedgerFileInfo *read) {
  known_ =
      read ? FileFingerprint::OfRead(path, read->fileSize, read->md5) : FileFingerprint::Of(path);
  knownPlan_ = FileFingerprint::Of(BudgetPathFor(path));
}

void BookSaver::bookLoaded(bool mayReplace, const LedgerFileInfo *read) {
  waitForBackground();
  rememberFiles(state_.ledgerPath, read);
  rememberFolder();
  dirty_ = false;
  failureReported_ = false;
  active_ = true;
  timer_.stop();
  setFailing(false);
  setHold(mayReplace ? Hold::None : Hold::Unread);
}

void BookSaver::rememberFolder() {
  folder_ = QFileInfo(state_.ledgerPath).absolutePath();
  folderId_ = FolderIdentity::Of(folder_);
}

bool BookSaver::folderIsTheOpenedOne() {
  const QString folder = QFileInfo(state_.ledgerPath).absolutePath();
  // The book's path was set to another folder on purpose (a move): that one
  // is the book's folder from now on.
  if (folder != folder_ || !folderId_.known) {
    rememberFolder();
    return true;
  }
  const FolderIdentity now = FolderIdentity::Of(folder);
  if (now == folderId_) return true;
  // The same book where it was (a memory stick put back, a share mounted
  // again under a new device number): the same folder after all.
  if (now.known && known_.exists) {
    const FileFingerprint there = FileFingerprint::Of(state_.ledgerPath);
    if (there.readable && known_.readable && there.size == known_.size &&
        there.hash == known_.hash) {
      folderId_ = now;
      return true;
    }
  }
  return false;
}

void BookSaver::setHold(Hold hold) {
  if (hold_ == hold) return;
  hold_ = hold;
  emit savingStateChanged();
}

void BookSaver::setFailing(bool failing) {
  if (failing_ == failing) return;
  failing_ = failing;
  emit savingStateChanged();
}

BookSaver::SavingOff BookSaver::savingOff() const {
  if (!active_) return SavingOff::None;
  switch (hold_) {
    case Hold::Unread:
      return SavingOff::Unread;
    case Hold::ChangedElsewhere:
      return SavingOff::ChangedElsewhere;
    case Hold::FolderGone:
      return SavingOff::FolderGone;
    case Hold::HeldByOther:
      return SavingOff::HeldByOther;
    case Hold::None:
      break;
  }
  return failing_ ? SavingOff::Failing : SavingOff::None;
}

QString BookSaver::savingOffText() const {
  switch (savingOff()) {
    case SavingOff::None:
      return {};
    case SavingOff::Unread:
      return kOffUnread;
    case SavingOff::ChangedElsewhere:
      return kOffElsewhere;
    case SavingOff::FolderGone:
      return kOffFolder;
    case SavingOff::HeldByOther:
      return kOffHeld;
    case SavingOff::Failing:
      return kOffFailing;
  }
  return {};
}

bool BookSaver::mayWriteIn(const QString &folder) {
  waitForBackground();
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
  waitForBackground();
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
      setHold(Hold::HeldByOther);
      return;
    }
  }
  lock_ = std::move(pending);
  lockedFolder_ = folder;
  rememberFiles(state_.ledgerPath);
  rememberFolder();
  setHold(Hold::None);
  setFailing(false);
  reportBackup(result, true);
}

bool BookSaver::mayWriteCopyIn(const QString &folder) {
  waitForBackground();
  const QString absolute = QDir(folder).absolutePath();
  if (lock_ && lockedFolder_ == absolute && active_) {
    // The copy goes over the book itself: asked as a save is, and as while
    // a save asks, no pause save starts under the question (it would find
    // the same file and ask again over it).
    const bool wasBusy = busy_;
    busy_ = true;
    const auto done = qScopeGuard([this, wasBusy] { busy_ = wasBusy; });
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
  waitForBackground();
  if (state_.ledgerPath.isEmpty() ||
      QFileInfo(path).absoluteFilePath() != QFileInfo(state_.ledgerPath).absoluteFilePath())
    return;
  rememberFiles(path);
  // The user chose to write over it: it is this program's file now.
  if (result.ok) {
    rememberFolder();
    setHold(Hold::None);
    setFailing(false);
  }
  reportBackup(result, true);
}

void BookSaver::changed() {
  if (!active_ || busy_) return;
  ++generation_;
  dirty_ = true;
  timer_.start();
}

void BookSaver::activity() {
  if (!active_) return;
  if (dirty_ || (editPending_ && editPending_())) timer_.start();
}

void BookSaver::report(const QString &text) {
  prompter_.showMessage(text);
}

void BookSaver::reportBackup(const SaveResult &result, bool mayAsk) {
  // The book is safe, its backup of the day is not: told once, until a
  // later save makes the backup.
  if (result.backupError.isEmpty()) {
    // A save that failed without a backup error says nothing about the backup, so the flag then
    // stays.
    if (result.ok) backupFailureReported_ = false;
  } else if (!backupFailureReported_ && mayAsk) {
    backupFailureReported_ = true;
    report(result.backupError);
  }
}

namespace {
// A file that holds the same bytes is the same book, whatever its time says
// (a copy tool or a `touch` changes only the time).
bool SameContent(const FileFingerprint &a, const FileFingerprint &b) {
  if (!a.exists || !b.exists) return a.exists == b.exists;
  return a.readable && b.readable && a.size == b.size && a.hash == b.hash;
}

// A free name beside path with the time in it: doraradi-<what>-<time>.zrv.
QString FreeNameBeside(const QString &path, const QString &what) {
  return FreeTimedNameBeside(path, what, QDateTime::currentDateTime());
}
}  // namespace

bool BookSaver::holdsLastSaved(const QString &path) const {
  return active_ && known_.exists && !IsSymbolicLink(path) &&
         SameContent(FileFingerprint::Of(path), known_);
}

bool BookSaver::keepOtherAside(const QString &path) {
  // Read and written as the book is: never through a link, whole or not at
  // all, under a name no other file holds, with the book's own mode.
  WholeWriteOptions options;
  options.mustBeNew = true;
  options.forcedMode = FileModeNoFollow(path);
  FileFailure failure;
  QString aside;
  bool kept = false;
  for (int attempt = 0; attempt < 5 && !kept; ++attempt) {
    aside = FreeNameBeside(path, QStringLiteral("other"));
    kept = CopyFileWhole(path, aside, failure, options);
    if (!kept && failure.code != EEXIST) break;
  }
  if (!kept) {
    report(kOtherNotKept.arg(Shown(path)) + QLatin1Char('\n') + failure.text);
    return false;
  }
  report(kOtherKept.arg(Shown(aside)));
  return true;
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
    elsewhere = now.exists && !SameContent(now, known_);
    // Only the time changed: that is the file last seen.
    if (!elsewhere && now.exists) known_ = now;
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
    const int choice = prompter_.choose(text, {kStay, kLeave, kSaveAnyway, kKeepBoth}, 0);
    if (choice == 2) return true;
    if (choice == 3 && keepOtherAside(path)) return true;
    *stay = choice != 1;
    return false;
  }
  const int choice = prompter_.choose(text, {kOverwrite, kDontSave, kKeepBoth}, 1);
  if (choice == 0) return true;
  if (choice == 2 && keepOtherAside(path)) return true;
  // Saving stays off until the user saves again or leaves; the exit asks again.
  setHold(Hold::ChangedElsewhere);
  return false;
}

BookSaver::Outcome BookSaver::leaveOrStay(const QString &why) {
  const int choice = prompter_.choose(why + QLatin1Char('\n') + kSaveFailedChoice,
                                      {kStay, kLeave, kSaveCopyAndLeave}, 0);
  if (choice == 1) return Outcome::NotSaved;
  // Leaving with this run's changes in a copy: without one written, the
  // user stays.
  if (choice == 2 && !copyBeside().isEmpty()) return Outcome::NotSaved;
  return Outcome::Stay;
}

BookSaver::Outcome BookSaver::save(Occasion occasion, bool mayAsk) {
  // Leaving while a question of the save itself is open would lose the book.
  if (busy_) return occasion == Occasion::Exit ? Outcome::Stay : Outcome::NotSaved;
  if (!active_ || state_.ledgerPath.isEmpty()) return Outcome::NotSaved;
  waitForBackground(mayAsk);
  // What is typed in an open editor is part of the book.
  if (commitEdit_ && editPending_ && editPending_()) commitEdit_();
  const bool asked = occasion == Occasion::Exit || occasion == Occasion::Command;
  if (!asked && !dirty_) return Outcome::NotSaved;
  // A held book waits for the user: saving again, or the choice at exit.
  if (!asked && held()) return Outcome::NotSaved;
  busy_ = true;
  const auto done = qScopeGuard([this] { busy_ = false; });
  timer_.stop();

  const QString path = state_.ledgerPath;
  // A folder that went away (a memory stick pulled out) leaves its mount
  // point behind: nothing is written there.
  if (hold_ == Hold::FolderGone || !folderIsTheOpenedOne()) {
    if (hold_ == Hold::FolderGone && folderIsTheOpenedOne()) {
      setHold(Hold::None);
    } else {
      setHold(Hold::FolderGone);
      if (!mayAsk) return Outcome::NotSaved;
      const QString why = kFolderGone.arg(Shown(path));
      if (occasion == Occasion::Exit) {
        return leaveOrStay(why);
      }
      if (occasion == Occasion::Command) report(why);
      return Outcome::NotSaved;
    }
  }
  if (hold_ == Hold::HeldByOther) {
    if (occasion == Occasion::Exit && mayAsk) {
      return leaveOrStay(kOffHeld);
    }
    return Outcome::NotSaved;
  }

  // Leaving a book saved at the last pause: the file holds what would be
  // written, byte for byte, and the day's backup is made. Writing it again
  // would only keep the user waiting.
  if (occasion == Occasion::Exit && !dirty_ && hold_ == Hold::None && !failing_ &&
      QFileInfo::exists(DailyBackupPath(state_.dataFolder, DateKey(clock_()))) &&
      SameContent(FileFingerprint::Of(path), known_))
    return Outcome::Saved;

  bool stay = false;
  if (!mayOverwrite(occasion, mayAsk, &stay)) return stay ? Outcome::Stay : Outcome::NotSaved;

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
    if ((!failureReported_ || occasion == Occasion::Command) && mayAsk)
      prompter_.showError(e.message());
    failureReported_ = true;
    setFailing(true);
    return Outcome::Failed;
  }
  if (!result.ok) {
    const QString why =
        result.error.isEmpty() ? kSaveFailed + QLatin1Char('\n') + Shown(path) : result.error;
    setFailing(true);
    if (occasion == Occasion::Exit) {
      if (!mayAsk) return Outcome::Failed;
      return leaveOrStay(why);
    }
    if ((!failureReported_ || occasion == Occasion::Command) && mayAsk)
      report(why + QLatin1Char('\n') + kRetryAtPause);
    failureReported_ = true;
    return Outcome::Failed;
  }
  dirty_ = false;
  savedWhole(result, FileFingerprint::Of(path), FileFingerprint::Of(BudgetPathFor(path)), mayAsk);
  return Outcome::Saved;
}

void BookSaver::savedWhole(const SaveResult &result, const FileFingerprint &written,
                           const FileFingerprint &writtenPlan, bool mayAsk) {
  failureReported_ = false;
  known_ = written;
  knownPlan_ = writtenPlan;
  // A lock taken over while the pause's save wrote: the book is another
  // program's now, and the saves stay off.
  if (hold_ != Hold::HeldByOther) setHold(Hold::None);
  setFailing(false);
  reportBackup(result, mayAsk);
  emit saved();
}

void BookSaver::saveAtPause() {
  if (busy_ || !active_ || state_.ledgerPath.isEmpty()) return;
  // One save at a time: this change waits for the next pause. While the
  // book is being written into another folder (mayWriteIn until bookMoved,
  // a question open between them), a save here would write that folder's
  // backup of the day before the book it replaces is kept in it.
  if (job_ || pending_) {
    timer_.start();
    return;
  }
  if (commitEdit_ && editPending_ && editPending_()) commitEdit_();
  if (!dirty_ || held()) return;
  timer_.stop();
  // What needs the user, or is cheap, is looked at here; the rest goes.
  if (hold_ == Hold::FolderGone || !folderIsTheOpenedOne()) {
    setHold(Hold::FolderGone);
    return;
  }
  auto job = std::make_unique<BackgroundSave>();
  // The table's own copy shares its cells' text: cheap, and nothing the
  // user types later reaches it.
  job->snapshot = state_.table;
  job->path = state_.ledgerPath;
  job->password = state_.storedPassword;
  job->plan = BackupPlan{job->path, state_.dataFolder, DateKey(clock_())};
  job->known = known_;
  // The plan goes with it, watched as the book is.
  job->writesBudget = !state_.budgetHeld;
  job->budget = state_.budget;
  job->knownPlan = knownPlan_;
  job->generation = generation_;
  BackgroundSave *work = job.get();
  job_ = std::move(job);
  // Read once here, so that the save's thread only reads what is set.
  (void)DecimalSeparator();
  thread_.reset(QThread::create([work] {
    const FileFingerprint now = FileFingerprint::Of(work->path);
    if (now.exists && !SameContent(now, work->known)) {
      work->changedElsewhere = true;
      return;
    }
    const QString planPath = BudgetPathFor(work->path);
    if (work->writesBudget) {
      const FileFingerprint plan = FileFingerprint::Of(planPath);
      if (plan.exists && !plan.sameAs(work->knownPlan)) {
        work->changedElsewhere = true;
        return;
      }
    }
    try {
      work->result = SaveBookAndPlan(work->path, work->snapshot, work->password,
                                     work->writesBudget ? &work->budget : nullptr, work->plan);
    } catch (const ConversionError &e) {
      work->conversionFailed = true;
      work->conversionMessage = e.message();
      return;
    }
    if (work->result.ok) {
      work->written = FileFingerprint::Of(work->path);
      work->writtenPlan = FileFingerprint::Of(planPath);
    }
  }));
  // A save already waited for must not end the next one early.
  const quint64 number = ++jobNumber_;
  connect(
      thread_.get(), &QThread::finished, this,
      [this, number] {
        if (number == jobNumber_) finishBackground();
      },
      Qt::QueuedConnection);
  thread_->start();
}

void BookSaver::waitForBackground(bool mayAsk) {
  if (!thread_) return;
  thread_->wait();
  finishBackground(mayAsk);
}

void BookSaver::finishBackground(bool mayAsk) {
  if (!thread_ || !job_) return;
  thread_->wait();
  thread_.reset();
  const std::unique_ptr<BackgroundSave> job = std::move(job_);
  // Changed while it was written: the book is still to be saved.
  const bool changedSince = job->generation != generation_;
  if (job->changedElsewhere) {
    // Asked as any save asks, on this thread, with the book as it is now.
    // A question nobody answers would hold up the end of the session.
    if (mayAsk) save(Occasion::Pause);
    return;
  }
  if (job->conversionFailed) {
    setFailing(true);
    if (!mayAsk) return;
    if (!failureReported_) prompter_.showError(job->conversionMessage);
    failureReported_ = true;
    return;
  }
  if (!job->result.ok) {
    const QString why = job->result.error.isEmpty()
                            ? kSaveFailed + QLatin1Char('\n') + Shown(job->path)
                            : job->result.error;
    setFailing(true);
    if (!mayAsk) return;
    if (!failureReported_) report(why + QLatin1Char('\n') + kRetryAtPause);
    failureReported_ = true;
    return;
  }
  if (!changedSince) dirty_ = false;
  savedWhole(job->result, job->written, job->writtenPlan, mayAsk);
  if (dirty_) timer_.start();
}

BookSaver::Outcome BookSaver::saveAgain() {
  if (!active_ || busy_ || state_.ledgerPath.isEmpty()) return Outcome::NotSaved;
  waitForBackground();
  switch (hold_) {
    case Hold::Unread:
      if (prompter_.choose(kUnreadHeld.arg(Shown(state_.ledgerPath)), {kOverwrite, kDontSave}, 1) !=
          0)
        return Outcome::NotSaved;
      break;
    case Hold::HeldByOther: {
      // The other program may have let go of it meanwhile.
      const QString folder = QFileInfo(state_.ledgerPath).absolutePath();
      auto lock = std::make_unique<BookLock>(folder);
      const BookLock::Outcome outcome = lock->tryLock();
      if (outcome != BookLock::Outcome::Locked) {
        report(refusal(*lock, outcome, folder));
        return Outcome::NotSaved;
      }
      lock_ = std::move(lock);
      lockedFolder_ = folder;
      // Nothing of it was seen: asked before it is written over.
      known_ = FileFingerprint{true, -1, 0, {}, false};
      break;
    }
    case Hold::ChangedElsewhere:
    case Hold::FolderGone:
    case Hold::None:
      break;
  }
  // Looked at anew: a file that changed is asked about again (the line
  // stays in sight while the question is open), one back as it was last
  // seen is simply saved, a folder that came back is used again.
  if (hold_ == Hold::ChangedElsewhere) {
    const FileFingerprint now = FileFingerprint::Of(state_.ledgerPath);
    if (!now.exists || SameContent(now, known_)) setHold(Hold::None);
  } else if (hold_ != Hold::FolderGone) {
    setHold(Hold::None);
  }
  return save(Occasion::Command);
}

QString BookSaver::saveCopyBeside() {
  if (!active_ || busy_) return {};
  return copyBeside();
}

QString BookSaver::keepUnsavedCopy() {
  if (!active_) return {};
  waitForBackground(false);
  if (commitEdit_ && editPending_ && editPending_()) commitEdit_();
  if (!dirty_) return {};
  const QString path = state_.ledgerPath;
  QStringList targets;
  if (!path.isEmpty() && hold_ != Hold::FolderGone && folderIsTheOpenedOne() &&
      QFileInfo(QFileInfo(path).absolutePath()).isDir())
    targets << FreeNameBeside(path, QStringLiteral("unsaved"));
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString home = QDir::homePath();
  for (const QString &folder : {documents, home})
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
      targets << FreeNameBeside(QDir(folder).filePath(QStringLiteral("doraradi.zrv")),
                                QStringLiteral("unsaved"));
  for (const QString &target : std::as_const(targets)) {
    try {
      LedgerTable copy(state_.table);
      if (SaveBookAndPlan(target, copy, state_.storedPassword, CarriedPlan(state_), BackupPlan{})
              .ok)
        return target;
    } catch (const ConversionError &) {
      return {};  // an amount that does not read: no file can hold the book
    }
  }
  return {};
}

QString BookSaver::copyBeside() {
  waitForBackground();
  if (commitEdit_ && editPending_ && editPending_()) commitEdit_();
  const QString path = state_.ledgerPath;
  // Beside the book is the wrong disk when its folder went: the user says where.
  const bool beside = !path.isEmpty() && hold_ != Hold::FolderGone && folderIsTheOpenedOne() &&
                      QFileInfo(QFileInfo(path).absolutePath()).isDir();
  auto elsewhere = [this] {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString target = prompter_.pickSaveFile(
        FreeNameBeside(QDir(home).filePath(QStringLiteral("doraradi.zrv")), QStringLiteral("copy")),
        kCopyFilter);
    if (!target.isEmpty() && QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".zrv");
    return target;
  };
  QString target = beside ? FreeNameBeside(path, QStringLiteral("copy")) : elsewhere();
  if (target.isEmpty()) return {};
  // The copy carries the plan beside it.
  auto write = [this](const QString &to) {
    LedgerTable copy(state_.table);
    return SaveBookAndPlan(to, copy, state_.storedPassword, CarriedPlan(state_), BackupPlan{});
  };
  SaveResult result;
  try {
    result = write(target);
    if (!result.ok && beside) {
      // The book's own disk refuses it (full, say): another place may not.
      report((result.error.isEmpty() ? kSaveFailed + QLatin1Char('\n') + Shown(target)
                                     : result.error) +
             QLatin1Char('\n') + kCopyElsewhere);
      target = elsewhere();
      if (target.isEmpty()) return {};
      result = write(target);
    }
  } catch (const ConversionError &e) {
    prompter_.showError(e.message());
    return {};
  }
  if (!result.ok) {
    report(result.error.isEmpty() ? kSaveFailed + QLatin1Char('\n') + Shown(target) : result.error);
    return {};
  }
  report(kCopySaved.arg(Shown(target)));
  return target;
}
