#include "ledger/book_guard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
void Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A lock as another process left it: pid, program, machine.
void WriteLock(const QString &path, qint64 pid, const QString &host) {
  Write(path, QByteArray::number(pid) + "\nkazhvan\n" + host.toUtf8() + "\n");
}
}  // namespace

class TestBookGuard : public QObject {
  Q_OBJECT
 private slots:
  void aFileIsItselfUntilItChanges_data() {
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("keepTime");
    QTest::addColumn<bool>("same");
    QTest::newRow("untouched") << QByteArray("abcdef") << true << true;
    // Same size and the same time: only the bytes tell.
    QTest::newRow("one byte, time set back") << QByteArray("abcdeF") << true << false;
    QTest::newRow("longer") << QByteArray("abcdefg") << true << false;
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
    QVERIFY(before.exists && before.readable);
    QCOMPARE(before.size, 6);
    Write(path, after);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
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

  // A lock cut short as it was made (a power failure) names nobody: once
  // it is not new, it keeps nobody out; a new one may be in the making.
  void aLockThatNamesNobodyIsTakenOverOnceOld_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty, old") << QByteArray() << 3600 << true;
    QTest::newRow("half written, old") << QByteArray("12") << 3600 << true;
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
      QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                               QFileDevice::FileModificationTime));
    }
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), taken ? BookLock::Outcome::Locked : BookLock::Outcome::HeldByOther);
    if (!taken) return;
    // Now it is this program's, and names it.
    BookLock other(dir.path());
    QCOMPARE(other.tryLock(), BookLock::Outcome::HeldByOther);
    QCOMPARE(other.holder().pid, QCoreApplication::applicationPid());
  }

  void aLockHeldOnAnotherMachineIsRespected() {
    // A shared folder: the other machine's program may well be alive.
    QTemporaryDir dir;
    WriteLock(BookLock::LockPathIn(dir.path()), 4242, QStringLiteral("kitchen-pc"));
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
    Write(BookLock::LockPathIn(dir.path()) + QStringLiteral(".info"), "reza\nkitchen-pc\n17\n");
    BookLock lock(dir.path());
    QCOMPARE(lock.tryLock(), BookLock::Outcome::HeldByOther);
    QVERIFY(lock.holder().user != QStringLiteral("reza"));
  }
};

QTEST_GUILESS_MAIN(TestBookGuard)
#include "test_book_guard.moc"
