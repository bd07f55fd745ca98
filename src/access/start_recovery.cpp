/*
 * Turns the backup copies found in a data folder into questions put through the Prompter, and the
 * answers into a decision or a path. Both questions list the copies with WholeBackupsIn, show each
 * as one line from DescribeBackup, and use the picked row as an index into that same list. Nothing
 * is restored or created here: the caller gets the choice and acts on it.
 */
#include "access/start_recovery.h"

#include "app/prompter.h"
#include "calendar/solar_calendar.h"
#include "ledger/ledger_file.h"
#include "text/amount_text.h"
#include "text/bidi_text.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kEmptyDisk = QString::fromUtf16(
    u"پوشه اطلاعات جای اتصال دیسکی است که هیچ چیز روی آن نیست؛ شاید دیسکی جز دیسک دفتر "
    u"وصل شده است. اگر دفتر روی دیسک دیگری است، آن را وصل کنید و دوباره امتحان کنید:\n%1");
const QString kBackupsOnly = QString::fromUtf16(
    u"در پوشه اطلاعات فایل دفتر نیست، اما نسخه های پشتیبان آن هست؛ شاید دفتر پاک یا جابجا "
    u"شده است:\n%1");
const QString kNoneWhole = QString::fromUtf16(u"هیچ یک از این نسخه ها درست خوانده نمی شود.");
const QString kRestoreOne = QString::fromUtf16(u"برگرداندن یک نسخه پشتیبان");
const QString kNewBook = QString::fromUtf16(u"دفتر تازه و خالی در این پوشه");
const QString kTryAgain = QString::fromUtf16(u"دوباره امتحان کنید");
const QString kOtherFolder = QString::fromUtf16(u"انتخاب پوشه دیگر");
const QString kLeaveProgram = QString::fromUtf16(u"خروج از برنامه");
const QString kWhichCopy = QString::fromUtf16(
    u"کدام نسخه برگردانده شود؟ تازه ترین در بالاست. پیش از برگرداندن، آنچه اکنون در "
    u"برنامه است در پوشه back نگه داشته می شود.");
const QString kDamagedOffer = QString::fromUtf16(
    u"این نسخه های پشتیبان دفتر درست خوانده می شوند (تازه ترین در بالا). نسخه ای را که "
    u"انتخاب کنید به جای دفتر آسیب دیده برگردانده می شود و آنچه از دفتر خوانده شد در پوشه "
    u"back نگه داشته می شود. با «انصراف» آنچه از دفتر خوانده شد می ماند.");
const QString kEntries = QString::fromUtf16(u"%1 قلم");
const QString kAt = QString::fromUtf16(u" ساعت ");

// The isolate keeps a left-to-right path from being reordered inside the right-to-left sentence
// around it.
QString Shown(const QString &path) {
  return LeftToRightIsolate(QDir::toNativeSeparators(path));
}

// A safety copy with its folder, to tell it from the daily backup of the
// same day.
QString ShownName(const QString &path) {
  const QFileInfo info(path);
  if (info.dir().dirName() == QLatin1String("back"))
    return QStringLiteral("back") + QDir::separator() + info.fileName();
  return info.fileName();
}

// Row i describes copies[i]; callers index the copies by the picked row, so no line may be skipped
// or sorted here.
QStringList Lines(const QList<BackupCopy> &copies) {
  QStringList lines;
  for (const BackupCopy &copy : copies) lines << DescribeBackup(copy);
  return lines;
}

}  // namespace

// The time is made local before the solar day is taken, so the date and the hour shown belong to
// the same clock. Month and day are padded to two digits: year 1403, month 5, day 9 gives
// 1403/05/09.
QString DescribeBackup(const BackupCopy &copy) {
  const QDateTime local = copy.written.toLocalTime();
  const SolarDate day = SolarToday(local);
  const QString date = QStringLiteral("%1/%2/%3")
                           .arg(day.year)
                           .arg(day.month, 2, 10, QLatin1Char('0'))
                           .arg(day.day, 2, 10, QLatin1Char('0'));
  return LeftToRightIsolate(date) + kAt +
         LeftToRightIsolate(local.toString(QStringLiteral("HH:mm"))) + QStringLiteral("، ") +
         kEntries.arg(LeftToRightIsolate(GroupThousands(QString::number(copy.entries)))) +
         QStringLiteral("، ") + LeftToRightIsolate(ShownName(copy.path));
}

FolderDecision AskAboutDataFolder(Prompter &prompter, const QString &dataFolder,
                                  FolderFinding finding) {
  FolderDecision decision;
  // A usual folder asks nothing and returns the defaults, NewBook with no backup path.
  if (finding == FolderFinding::Usual) return decision;
  for (;;) {
    // Listed anew on each round, so a return to the question shows the copies as they are then.
    const QList<BackupCopy> copies = WholeBackupsIn(dataFolder);
    QString text = (finding == FolderFinding::EmptyMountPoint ? kEmptyDisk : kBackupsOnly)
                       .arg(Shown(dataFolder));
    QStringList buttons;
    // Runs parallel to buttons: each button added needs its kind at the same position. On an empty
    // mount point without whole copies the order is TryAgain, NewBook, OtherFolder, Leave, so
    // choice 1 means NewBook.
    QList<FolderDecision::Kind> kinds;
    if (!copies.isEmpty()) {
      buttons << kRestoreOne;
      kinds << FolderDecision::Restore;
    } else if (finding == FolderFinding::BackupsOnly) {
      text += QLatin1Char('\n') + kNoneWhole;
    }
    if (finding == FolderFinding::EmptyMountPoint) {
      buttons << kTryAgain;
      kinds << FolderDecision::TryAgain;
    }
    buttons << kNewBook << kOtherFolder << kLeaveProgram;
    kinds << FolderDecision::NewBook << FolderDecision::OtherFolder << FolderDecision::Leave;
    const int choice = prompter.choose(text, buttons, 0);
    // An answer outside the list, such as -1, counts as Leave, so no empty book is begun without a
    // choice.
    decision.kind = choice >= 0 && choice < kinds.size() ? kinds[choice] : FolderDecision::Leave;
    if (decision.kind != FolderDecision::Restore) return decision;
    const int picked = prompter.chooseFromList(kWhichCopy, Lines(copies), 0);
    if (picked >= 0 && picked < copies.size()) {
      decision.backup = copies[picked].path;
      return decision;
    }
    // Nothing picked: the question again.
  }
}

QString OfferBackupsForDamagedBook(Prompter &prompter, const QString &dataFolder) {
  const QList<BackupCopy> copies = WholeBackupsIn(dataFolder);
  // With no whole copy there is nothing to offer, and the user is not asked; the empty result is
  // the same as for a list left without a pick.
  if (copies.isEmpty()) return {};
  const int picked = prompter.chooseFromList(kDamagedOffer, Lines(copies), 0);
  return picked >= 0 && picked < copies.size() ? copies[picked].path : QString();
}
