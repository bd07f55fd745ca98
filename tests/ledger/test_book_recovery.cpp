// The copies of a book that start-up offers when the book is missing or
// damaged, and how it tells a folder that lost its book, over real files.
#include "ledger/book_recovery.h"
#include "ledger/ledger_file.h"
#include "support/ledger_books.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Entries differ only in their number: Entry(3) starts with "3000" and "e3", and the other two
// texts stay the same.
LedgerEntry Entry(int n) {
  return {QString::number(n * 1000), QStringLiteral("e%1").arg(n), QStringLiteral("درآمد"),
          QStringLiteral("تیر 1403")};
}

// A whole copy with `entries` entries, written `ageHours` ago.
void WriteCopy(const QString &path, int entries, int ageHours) {
  QList<LedgerEntry> rows;
  for (int i = 1; i <= entries; ++i) rows << Entry(i);
  QFile file(path);
  // A failed QVERIFY returns from this helper alone; the failure is recorded, but the calling test
  // runs on.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(LedgerFileBytes(Book(rows), 0));
  // The bytes must reach the disk before the time is set, or a later write at close would move the
  // modification time back to now.
  QVERIFY(file.flush());
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours),
                           QFileDevice::FileModificationTime));
}

// A copy cut short, as a full disk or a pulled stick leaves one.
void WriteCutCopy(const QString &path, int ageHours) {
  WriteCopy(path, 5, ageHours);
  QFile file(path);
  // WriteOnly alone would empty the file on opening and leave nothing to cut, so it is opened for
  // reading too.
  QVERIFY(file.open(QIODevice::ReadWrite));
  // Whole-number arithmetic keeps six tenths: 200 bytes would become 120.
  QVERIFY(file.resize(file.size() * 6 / 10));
  // Resizing touches the modification time, so the age set by WriteCopy has to be set again.
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * ageHours),
                           QFileDevice::FileModificationTime));
}

// The folder name goes in front because the same file name can stand in both the top folder and
// "back".
QStringList Names(const QList<BackupCopy> &copies) {
  QStringList names;
  for (const BackupCopy &c : copies)
    names << QDir(QFileInfo(c.path).dir()).dirName() + QLatin1Char('/') +
                 QFileInfo(c.path).fileName();
  return names;
}

}  // namespace

class TestBookRecovery : public QObject {
  Q_OBJECT
 private slots:
  // Ages, entry counts and dates in the names disagree on purpose: the expected order of 2, 20, 24
  // and 48 hours follows the modification time alone.
  void theWholeCopiesComeNewestFirst() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    QVERIFY(d.mkpath(QStringLiteral("back")));
    WriteCopy(d.filePath(QStringLiteral("m_14030410.zrv")), 2, 48);
    WriteCopy(d.filePath(QStringLiteral("m_14030411.zrv")), 3, 24);
    // At one hour old this would head the list if the check for wholeness let it through.
    WriteCutCopy(d.filePath(QStringLiteral("m_14030412.zrv")), 1);        // not whole
    WriteCopy(d.filePath(QStringLiteral("back/m_14030411.zrv")), 7, 20);  // a safety copy
    WriteCopy(d.filePath(QStringLiteral("back/m_14030412-093015.zrv")), 4, 2);
    // Kept aside as damaged, a link, and files of other names: never offered.
    WriteCopy(d.filePath(QStringLiteral("m_14030409-damaged-20240630-101010.zrv")), 1, 0);
    // Whole and brand new, so only its name can keep it out of the list.
    WriteCopy(d.filePath(QStringLiteral("doraradi-damaged-20240630-101010.zrv")), 1, 0);
    WriteCopy(d.filePath(QStringLiteral("copy.zrv")), 1, 0);
    QVERIFY(QFile::link(d.filePath(QStringLiteral("m_14030410.zrv")),
                        d.filePath(QStringLiteral("m_14030413.zrv"))));
    const QList<BackupCopy> copies = WholeBackupsIn(dir.path());
    // QTemporaryDir picks a random name, so the expected paths are built from it.
    const QString top = d.dirName();
    QCOMPARE(Names(copies), (QStringList{QStringLiteral("back/m_14030412-093015.zrv"),
                                         QStringLiteral("back/m_14030411.zrv"),
                                         top + QStringLiteral("/m_14030411.zrv"),
                                         top + QStringLiteral("/m_14030410.zrv")}));
    QCOMPARE(copies[0].entries, 4);
    QCOMPARE(copies[1].entries, 7);
    QCOMPARE(copies[2].entries, 3);
    QCOMPARE(copies[3].entries, 2);
    // The oldest copy is 172,800 seconds old; the five seconds allow for the time the test itself
    // takes.
    QVERIFY(qAbs(copies[3].written.secsTo(QDateTime::currentDateTime()) - 48 * 3600) < 5);
    QVERIFY(HoldsBackups(dir.path()));
  }

  // An empty book is still a whole one: the copy is listed, with a count of 0.
  void aHeaderOnlyCopyHoldsNoEntries() {
    QTemporaryDir dir;
    WriteCopy(QDir(dir.path()).filePath(QStringLiteral("m_14030410.zrv")), 0, 1);
    const QList<BackupCopy> copies = WholeBackupsIn(dir.path());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].entries, 0);
  }

  void aFolderThatLostItsBookIsTold_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("mounted");
    // The finding travels as an int, so the enum needs no meta-type declaration.
    QTest::addColumn<int>("finding");
    const int usual = int(FolderFinding::Usual);
    const int emptyDisk = int(FolderFinding::EmptyMountPoint);
    const int backupsOnly = int(FolderFinding::BackupsOnly);
    // The book decides first: neither the backup beside it nor the mounted disk changes the
    // finding.
    QTest::newRow("book") << QStringList{"doraradi.zrv", "m_14030410.zrv"} << true << usual;
    QTest::newRow("a new folder of the user's") << QStringList{} << false << usual;
    QTest::newRow("other files, no disk") << QStringList{"notes.txt"} << false << usual;
    // The same empty folder as in the second row; only the mount makes the difference.
    QTest::newRow("empty disk") << QStringList{} << true << emptyDisk;
    QTest::newRow("freshly made disk")
        << QStringList{"lost+found/", ".Trash-1000/"} << true << emptyDisk;
    QTest::newRow("a disk of other things") << QStringList{"photos/"} << true << usual;
    QTest::newRow("backups only") << QStringList{"m_14030410.zrv"} << false << backupsOnly;
    QTest::newRow("safety copies only")
        << QStringList{"back/m_14030410.zrv"} << false << backupsOnly;
    QTest::newRow("backups on a disk") << QStringList{"m_14030410.zrv"} << true << backupsOnly;
  }
  void aFolderThatLostItsBookIsTold() {
    QFETCH(QStringList, files);
    QFETCH(bool, mounted);
    QFETCH(int, finding);
    QTemporaryDir dir;
    const QDir d(dir.path());
    for (const QString &name : files) {
      if (name.endsWith(QLatin1Char('/'))) {
        QVERIFY(d.mkpath(name));
        continue;
      }
      // For "back/m_14030410.zrv" this makes "back" first, since opening a file for writing
      // creates no folders.
      d.mkpath(QFileInfo(d.filePath(name)).path());
      // Even notes.txt gets the bytes of a whole book, so its name alone keeps it from counting as
      // a backup.
      WriteCopy(d.filePath(name), 1, 1);
    }
    // Stands in for the real mount test, which would need a disk; it answers true for the tested
    // folder only, and false for its parent.
    const auto probe = [&](const QString &folder) {
      return mounted &&
             QFileInfo(folder).absoluteFilePath() == QFileInfo(dir.path()).absoluteFilePath();
    };
    QCOMPARE(int(InspectDataFolder(dir.path(), probe)), finding);
  }

  // The real test of a disk: a folder of the same filesystem as its parent is none.
  void aPlainFolderIsNoMountPoint() {
    QTemporaryDir dir;
    QVERIFY(!IsMountPoint(dir.path()));
    // On Linux /proc is a filesystem of its own, so it serves as a mount point that needs no
    // set-up.
    QVERIFY(IsMountPoint(QStringLiteral("/proc")));
  }
};

QTEST_GUILESS_MAIN(TestBookRecovery)
#include "test_book_recovery.moc"
