#include "ledger/book_guard.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates, so a shorter text leaves no tail of the old one. The checks return from this helper
// only: after a failure the test is marked failed, but its caller runs on.
void Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A lock as another process left it: pid, program, machine.
void WriteLock(const QString &path, qint64 pid, const QString &host) {
  Write(path, QByteArray::number(pid) + "\nkazhvan\n" + host.toUtf8() + "\n");
}

// The lock as a program of ours on another machine leaves it.
void WriteForeignLock(const QString &path, const QString &user, int ageSeconds) {
  Write(path, "4242\nkazhvan\nkitchen-pc\nkitchen-id\nkitchen-boot\n" + user.toUtf8() +
                  "\n1700000000000\n");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                           QFileDevice::FileModificationTime));
}

// A process id that no process has: higher than the system hands out.
constexpr qint64 kDeadPid = 0x7ffffff0;

// Whether the test may start its programs as other users (the superuser,
// with setpriv, and a contender those users may run).
bool CanStartAsOtherUsers() {
  if (::geteuid() != 0) return false;
  QProcess probe;
  probe.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=2001"), QStringLiteral("--regid=2001"),
               QStringLiteral("--clear-groups"), QStringLiteral("test"), QStringLiteral("-x"),
               QStringLiteral(KAZHVAN_LOCK_CONTENDER)});
  return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
         probe.exitCode() == 0;
}

int ModeOf(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// A program of the test's own, racing for the lock (book_lock_contender).
// uid: started as that user (the test runs as the superuser), or as the test's own.
struct Contender {
  QProcess process;
  void start(const QString &folder, bool take, int uid = -1) {
    QStringList args{folder};
    if (take) args << QStringLiteral("take");
    if (uid < 0) {
      process.start(QStringLiteral(KAZHVAN_LOCK_CONTENDER), args);
      return;
    }
    args.prepend(QStringLiteral(KAZHVAN_LOCK_CONTENDER));
    args.prepend(QStringLiteral("--clear-groups"));
    args.prepend(QStringLiteral("--regid=%1").arg(uid));
    args.prepend(QStringLiteral("--reuid=%1").arg(uid));
    process.start(QStringLiteral("setpriv"), args);
  }
  QByteArray line() {
    while (!process.canReadLine())
      if (!process.waitForReadyRead(10000)) return {};
    return process.readLine().trimmed();
  }
};
}  // namespace

class TestBookGuard : public QObject {
  Q_OBJECT
 private slots:
  // The digest the load takes on the way is the file's own: the start-up
  // needs no second reading of the book for its fingerprint.
  void theLoadTakesTheFingerprintOnTheWay_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("cutTo");  // -1: whole
    QTest::newRow("small") << 3 << qint64(-1);
    QTest::newRow("several megabytes") << 60000 << qint64(-1);
    QTest::newRow("cut short") << 2000 << qint64(5000);
  }
  void theLoadTakesTheFingerprintOnTheWay() {
    QFETCH(int, rows);
    QFETCH(qint64, cutTo);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doraradi.zrv"));
    LedgerTable table = GenerateLedger(rows, 3);
    QVERIFY(SaveLedger(path, table, 0, BackupPlan{}).ok);
    if (cutTo >= 0) QVERIFY(QFile::resize(path, cutTo));
    LedgerTable loaded;
    qint32 password = 0;
    LedgerFileInfo read;
    LoadLedger(path, loaded, password, &read);
    const FileFingerprint full = FileFingerprint::Of(path);
    QCOMPARE(read.md5, full.hash);
    const FileFingerprint taken = FileFingerprint::OfRead(path, read.fileSize, read.md5);
    QVERIFY(taken.sameAs(full));
    // A file that changed size since it was read is read again.
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    QVERIFY(!FileFingerprint::OfRead(path, read.fileSize, read.md5).sameAs(full));
    QCOMPARE(FileFingerprint::OfRead(path, read.fileSize, read.md5).hash,
             FileFingerprint::Of(path).hash);
  }

  void aFileIsItselfUntilItChanges_data() {
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("keepTime");
    QTest::addColumn<bool>("same");
    QTest::newRow("untouched") << QByteArray("abcdef") << true << true;
    // Same size and the same time: only the bytes tell.
    QTest::newRow("one byte, time set back") << QByteArray("abcdeF") << true << false;
    QTest::newRow("longer") << QByteArray("abcdefg") << true << false;
    // The bytes match, yet the newer time alone counts as a change.
    QTest::newRow("same bytes, new time") << QByteArray("abcdef") << false << false;
  }
  void aFileIsItselfUntilItChanges() {
    QFETCH(QByteArray, after);
    QFETCH(bool, keepTime);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doraradi.zrv"));
    Write(path, "abcdef");
    const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600);
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    const FileFingerprint before = FileFingerprint::Of(path);
    // Without this, two fingerprints that both failed to read the file could compare as equal and
    // hide the failure.
    QVERIFY(before.exists && before.readable);
    QCOMPARE(before.size, 6);
    Write(path, after);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Writing stamped the file with the present time, so the chosen time has to be set after it.
    // Ten seconds is more than the two-second steps of coarse file systems such as FAT.
    QVERIFY(f.setFileTime(keepTime ? time : time.addSecs(10), QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(FileFingerprint::Of(path).sameAs(before), same);
  }

  void missingFilesAreAlike() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doraradi.zrv"));
    const FileFingerprint none = FileFingerprint::Of(path);
    QVERIFY(!none.exists);
    QVERIFY(FileFingerprint::Of(path).sameAs(none));
    Write(path, "x");
    QVERIFY(!FileFingerprint::Of(path).sameAs(none));
    // Compared from both sides, so that a missing file and a present one differ whichever of them
    // is asked.
    QVERIFY(!none.sameAs(FileFingerprint::Of(path)));
  }

  void aSecondLockOnTheFolderIsRefusedAndNamesTheHolder() {
    QTemporaryDir dir;
    BookLock first(dir.path());
    QCOMPARE(first.tryLock(), BookLock::Outcome::Locked);
    QVERIFY(QFile::exists(BookLock::LockPathIn(dir.path())));
    BookLock second(dir.path());
    QCOMPARE(second.tryLock(), BookLock::Outcome::HeldByOther);
    QVERIFY(!second.isLocked());
    const BookHolder holder = second.holder();
    QCOMPARE(holder.host, BookLock::CurrentHost());
    QCOMPARE(holder.user, BookLock::CurrentUser());
    QVERIFY(!holder.user.isEmpty());
    QCOMPARE(holder.pid, QCoreApplication::applicationPid());
    first.unlock();
    QVERIFY(!QFile::exists(BookLock::LockPathIn(dir.path())));
    QCOMPARE(second.tryLock(), BookLock::Outcome::Locked);
  }

  void theLockOfADeadProgramIsTakenOver() {
    QTemporaryDir dir;
    WriteLock(BookLock::LockPathIn(dir.path()), 0x7ffffff0, BookLock::CurrentHost());
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
  }

  // The dead program's process id now belongs to another, living program
  // (here the system's first): nobody holds the lock file, so it is dead all
  // the same; and a lock made before the machine last started is too.
  void aProcessIdInUseAgainDoesNotKeepADeadLock_data() {
    QTest::addColumn<QByteArray>("boot");
    QTest::newRow("this boot") << QSysInfo::bootUniqueId();
    QTest::newRow("an earlier boot") << QByteArray("0123-earlier-boot");
  }
  void aProcessIdInUseAgainDoesNotKeepADeadLock() {
    QFETCH(QByteArray, boot);
    QTemporaryDir dir;
    Write(BookLock::LockPathIn(dir.path()), "1\nkazhvan\n" + BookLock::CurrentHost().toUtf8() +
                                                "\n" + QSysInfo::machineUniqueId() + "\n" + boot +
                                                "\nreza\n1700000000000\n");
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
  }

  // A lock cut short as it was made (a power failure) names nobody: once
  // it is not new, it keeps nobody out; a new one may be in the making.
  void aLockThatNamesNobodyIsTakenOverOnceOld_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty, old") << QByteArray() << 3600 << true;
    QTest::newRow("half written, old") << QByteArray("12") << 3600 << true;
    // With the rows of 3600 seconds, this places the age limit between a minute and an hour; its
    // exact value is left open.
    QTest::newRow("empty, a minute old") << QByteArray() << 60 << false;
    QTest::newRow("empty, new") << QByteArray() << 0 << false;
  }
  void aLockThatNamesNobodyIsTakenOverOnceOld() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, ageSeconds);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString path = BookLock::LockPathIn(dir.path());
    Write(path, bytes);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      // Set after the bytes are written, since writing would make the lock new again.
      QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                               QFileDevice::FileModificationTime));
    }
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), taken ? BookLock::Outcome::Locked : BookLock::Outcome::HeldByOther);
    if (!taken) return;
    // Now it is this program's, and names it.
    BookLock other(dir.path());
    // Taking over must also write the new holder into the lock; if it still named nobody, it could
    // be taken again once it grew old.
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    QCOMPARE(other.holder().pid, QCoreApplication::applicationPid());
  }

  void aLockHeldOnAnotherMachineIsRespected() {
    // A shared folder: the other machine's program may well be alive.
    QTemporaryDir dir;
    // Whether process 4242 lives cannot be checked from here, so the lock stands although nothing
    // on this machine holds it.
    WriteLock(BookLock::LockPathIn(dir.path()), 4242, QStringLiteral("kitchen-pc"));
    // The file beside the lock gives user, machine and pid. Machine and pid agree with the lock,
    // so its user name is believed.
    Write(BookLock::LockPathIn(dir.path()) + QStringLiteral(".info"), "maryam\nkitchen-pc\n4242\n");
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::HeldByOther);
    const BookHolder holder = lock.holder();
    QCOMPARE(holder.host, QStringLiteral("kitchen-pc"));
    QCOMPARE(holder.user, QStringLiteral("maryam"));
  }

  void anInfoLeftByAnEarlierHolderIsNotBelieved() {
    QTemporaryDir dir;
    WriteLock(BookLock::LockPathIn(dir.path()), 4242, QStringLiteral("kitchen-pc"));
    // The machine agrees but the pid does not, 17 against 4242, so this file describes someone who
    // held the lock before.
    Write(BookLock::LockPathIn(dir.path()) + QStringLiteral(".info"), "reza\nkitchen-pc\n17\n");
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::HeldByOther);
    // Only the stale name is ruled out; what holder gives in its place is not fixed here.
    QVERIFY(lock.holder().user != QStringLiteral("reza"));
  }

  void aStaleLockOfAnotherMachineIsTakenOnlyWhenAgreed_data() {
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("stale");
    QTest::newRow("refreshed a minute ago") << 60 << false;
    QTest::newRow("silent for an hour") << 3600 << true;
  }
  void aStaleLockOfAnotherMachineIsTakenOnlyWhenAgreed() {
    QFETCH(int, ageSeconds);
    QFETCH(bool, stale);
    QTemporaryDir dir;
    const QString path = BookLock::LockPathIn(dir.path());
    WriteForeignLock(path, QStringLiteral("maryam"), ageSeconds);
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), stale ? BookLock::Outcome::Stale : BookLock::Outcome::HeldByOther);
    const BookHolder h = lock.holder();
    QCOMPARE(h.user, QStringLiteral("maryam"));
    QCOMPARE(h.host, QStringLiteral("kitchen-pc"));
    QVERIFY(qAbs(h.lastSeen.secsTo(QDateTime::currentDateTime()) - ageSeconds) < 5);
    // Trying again without agreeing takes nothing.
    QCOMPARE(lock.tryLock(), stale ? BookLock::Outcome::Stale : BookLock::Outcome::HeldByOther);
    QVERIFY(!lock.isLocked());
    if (!stale) return;
    QCOMPARE(lock.takeOver(), BookLock::Outcome::Locked);
    QCOMPARE(lock.holder().host, BookLock::CurrentHost());
    QCOMPARE(lock.holder().pid, QCoreApplication::applicationPid());
  }

  // The holder came back between the question and the answer: its lock stays.
  void aStaleLockThatComesBackIsNotTaken() {
    QTemporaryDir dir;
    const QString path = BookLock::LockPathIn(dir.path());
    WriteForeignLock(path, QStringLiteral("maryam"), 3600);
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Stale);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }
    QCOMPARE(lock.takeOver(), BookLock::Outcome::HeldByOther);
    QVERIFY(QFile(path).open(QIODevice::ReadOnly));
    QVERIFY(Bytes(path).contains("maryam"));
  }

  void aHolderRefreshesItsLock() {
    QTemporaryDir dir;
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
    QVERIFY(lock.refreshMs() <= 60000);
    const QString path = lock.lockPath();
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                               QFileDevice::FileModificationTime));
    }
    const QByteArray before = Bytes(path);
    QVERIFY(lock.refresh());
    QVERIFY(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 5);
    QCOMPARE(Bytes(path), before);  // only its time changed
    // A lock that silent, of this machine's living holder, still is not stale.
    BookLock::setStaleAfterMs(1);
    BookLock other(dir.path());
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    BookLock::setStaleAfterMs(5 * 60 * 1000);
  }

  // This machine slept for an hour; the other computer's user took the book
  // over meanwhile. The next refresh finds out; a folder renamed is not that.
  void aLockTakenOverWhileAsleepIsFoundOut_data() {
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("taken over") << true;
    QTest::newRow("folder renamed") << false;
  }
  void aLockTakenOverWhileAsleepIsFoundOut() {
    QFETCH(bool, takenOver);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    BookLock lock(folder);
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
    int lost = 0;
    lock.setOnLost([&] { ++lost; });
    QVERIFY(lock.refresh());
    if (takenOver) {
      QVERIFY(QFile::remove(lock.lockPath()));
      WriteForeignLock(lock.lockPath(), QStringLiteral("maryam"), 0);
    } else {
      QVERIFY(QDir().rename(folder, root.filePath(QStringLiteral("moved"))));
    }
    QVERIFY(!lock.refresh());
    QCOMPARE(lost, takenOver ? 1 : 0);
    lock.unlock();
    if (takenOver)
      QVERIFY(Bytes(BookLock::LockPathIn(folder)).contains("maryam"));  // not ours to remove
  }

  // The folder was renamed while the book was open, then chosen again: the
  // lock there is this program's own.
  void theProgramKnowsItsOwnLockUnderANewName() {
    QTemporaryDir root;
    const QString before = root.filePath(QStringLiteral("before"));
    const QString after = root.filePath(QStringLiteral("after"));
    QVERIFY(QDir().mkpath(before));
    BookLock first(before);
    QCOMPARE(first.tryLock(), BookLock::Outcome::Locked);
    QVERIFY(QDir().rename(before, after));
    BookLock again(after);
    QCOMPARE(again.tryLock(), BookLock::Outcome::Locked);
    // Another user of the book under that name is still kept out.
    BookLock other(after);
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    // The old name lets go; the lock stays for as long as the new one holds it.
    first.unlock();
    QVERIFY(QFile::exists(BookLock::LockPathIn(after)));
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    QVERIFY(again.refresh());
    again.unlock();
    QVERIFY(!QFile::exists(BookLock::LockPathIn(after)));
    QCOMPARE(other.tryLock(), BookLock::Outcome::Locked);
  }

  void theLockIsPrivateWhateverTheUmask_data() {
    QTest::addColumn<int>("bookMode");
    QTest::addColumn<int>("lockMode");
    QTest::newRow("no book yet") << -1 << 0600;
    QTest::newRow("private book") << 0600 << 0600;
    QTest::newRow("book shared with the family") << 0660 << 0660;
    QTest::newRow("book opened even to strangers, read only") << 0644 << 0644;
    QTest::newRow("execute bits never") << 0755 << 0644;
  }
  void theLockIsPrivateWhateverTheUmask() {
    QFETCH(int, bookMode);
    QFETCH(int, lockMode);
    QTemporaryDir dir;
    if (bookMode >= 0) {
      Write(dir.filePath(QStringLiteral("doraradi.zrv")), "x");
      QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("doraradi.zrv"))).constData(),
                       mode_t(bookMode)),
               0);
    }
    const mode_t old = ::umask(0);
    BookLock lock(dir.path());
    const BookLock::Outcome outcome = lock.tryLock();
    ::umask(old);
    QCOMPARE(outcome, BookLock::Outcome::Locked);
    QCOMPARE(ModeOf(lock.lockPath()), lockMode);
  }

  // Links planted under the lock's names by another user of a shared folder
  // lead nowhere: their targets stay as they are.
  void plantedLinksAreNeverFollowed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("locks");
    QTest::newRow("the lock") << QStringLiteral("doraradi.lock") << false;
    QTest::newRow("an earlier copy's companion") << QStringLiteral("doraradi.lock.info") << true;
  }
  void plantedLinksAreNeverFollowed() {
    QFETCH(QString, name);
    QFETCH(bool, locks);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("their-book.zrv"));
    Write(target, "precious");
    const int mode = ModeOf(target);
    QVERIFY(QFile::link(target, dir.filePath(name)));
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), locks ? BookLock::Outcome::Locked : BookLock::Outcome::Failed);
    lock.unlock();
    QCOMPARE(Bytes(target), QByteArray("precious"));
    QCOMPARE(ModeOf(target), mode);
  }

  // A pipe in the lock's place would hold a reader forever.
  void aPipeInTheLocksPlaceIsRefusedAtOnce() {
    QTemporaryDir dir;
    QCOMPARE(::mkfifo(QFile::encodeName(BookLock::LockPathIn(dir.path())).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Failed);
    QVERIFY(clock.elapsed() < 2000);
  }

  // Where no lock file can be made, the system's cause is told in Persian,
  // its own text after it.
  void aLockThatCannotBeMadeSaysWhy() {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    Write(notAFolder, "x");
    BookLock lock(notAFolder);
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Failed);
    QCOMPARE(lock.failureText(), FileErrorText(ENOTDIR, QString::fromLocal8Bit(strerror(ENOTDIR))));
    QVERIFY(lock.failureText().startsWith(QString::fromUtf16(u"فایل یا پوشه پیدا نشد")));
  }

  // The lock of a dead program of another user of this machine.
  void anotherUsersDeadLockIsTakenOver() {
    if (::geteuid() != 0) QSKIP("only the superuser can leave a file of another user's");
    QTemporaryDir dir;
    const QString path = BookLock::LockPathIn(dir.path());
    Write(path, QByteArray::number(kDeadPid) + "\nkazhvan\n" + BookLock::CurrentHost().toUtf8() +
                    "\n" + QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() +
                    "\nnobody\n1700000000000\n");
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::Locked);
    QCOMPARE(lock.holder().pid, QCoreApplication::applicationPid());
  }

  // A folder where only a file's owner may remove it (the sticky bit): the
  // dead program's lock cannot go, and the user is told so, not "in use".
  void aDeadLockTheFolderKeepsIsToldSo() {
    if (!CanStartAsOtherUsers()) QSKIP("needs the superuser and setpriv");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = BookLock::LockPathIn(dir.path());
    WriteLock(path, kDeadPid, QSysInfo::machineHostName());
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 2003, 2003), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    Contender a;
    a.start(dir.path(), false, 2001);
    QCOMPARE(a.line(), QByteArray("ready"));
    a.process.write("go\n");
    QCOMPARE(a.line(), QByteArray("Stuck"));
    a.process.closeWriteChannel();
    QVERIFY(a.process.waitForFinished(10000));
    QVERIFY(QFile::exists(path));
  }

  // Two programs start at the same moment on one stale lock, many times
  // over: each time exactly one of them gets it, and the other is told who.
  void twoProgramsTakingOverOneStaleLockOneWins_data() {
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("users");
    QTest::newRow("a dead program of this machine") << false << false;
    QTest::newRow("another machine's, both users agree") << true << false;
    // A folder the family shares: two users start at once on the lock of a
    // third user's program that died.
    QTest::newRow("two users, a third's dead program") << false << true;
  }
  void twoProgramsTakingOverOneStaleLockOneWins() {
    QFETCH(bool, foreign);
    QFETCH(bool, users);
    if (users && !CanStartAsOtherUsers()) QSKIP("needs the superuser and setpriv");
    QTemporaryDir dir;
    if (users) QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = BookLock::LockPathIn(dir.path());
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
      if (foreign)
        WriteForeignLock(path, QStringLiteral("maryam"), 3600);
      else
        WriteLock(path, kDeadPid, QSysInfo::machineHostName());
      if (users) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 2003, 2003), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
      }
      Contender a, b;
      a.start(dir.path(), foreign, users ? 2001 : -1);
      b.start(dir.path(), foreign, users ? 2002 : -1);
      QCOMPARE(a.line(), QByteArray("ready"));
      QCOMPARE(b.line(), QByteArray("ready"));
      a.process.write("go\n");
      b.process.write("go\n");
      const QByteArray first = a.line(), second = b.line();
      QStringList outcomes{QString::fromLatin1(first), QString::fromLatin1(second)};
      outcomes.sort();
      QCOMPARE(outcomes, (QStringList{QStringLiteral("HeldByOther"), QStringLiteral("Locked")}));
      a.process.closeWriteChannel();
      b.process.closeWriteChannel();
      QVERIFY(a.process.waitForFinished(10000));
      QVERIFY(b.process.waitForFinished(10000));
      QVERIFY2(!QFile::exists(path), "the winner lets go of it");
      QVERIFY(!QFile::exists(path + QStringLiteral(".rm")));
    }
  }
};

QTEST_GUILESS_MAIN(TestBookGuard)
#include "test_book_guard.moc"
