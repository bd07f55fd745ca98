// The book's files on real disks: a full filesystem, failures injected at
// every step of a write, links planted in the data folder, file modes.
#include "calendar/solar_calendar.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "ledger/safe_file.h"
#include "text/amount_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A missing or unreadable file gives the same empty bytes as an empty one, so tests that care
// about the difference also ask whether the file exists.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed on return, so its bytes can be read back by
// the next statement.
bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A book whose file takes about `bytes` bytes.
LedgerTable BookOfSize(qint64 bytes, quint32 seed) {
  // Row counts grow by an eighth, at least one at a time: 4, 5, 6 and so on to 16, then 18, 20,
  // 22, 24, 27. The first book that reaches the size is returned, so it is never smaller than
  // asked and may be somewhat larger. The same seed and size are used again where a test needs the
  // same book.
  for (int rows = 4;; rows += std::max(1, rows / 8)) {
    LedgerTable t = GenerateLedger(rows, seed);
    if (LedgerFileBytes(t, 0).size() >= bytes) return t;
  }
}

// The Persian cause expected for ENOSPC, "no free space is left on the disk". Tests look for it
// inside longer messages, so it must match the text FileErrorText gives.
const QString kNoSpace = QStringLiteral("جای خالی روی دیسک نمانده است");

#ifdef Q_OS_UNIX
// Fills what is left of the filesystem holding folder.
void FillUp(const QString &folder) {
  QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
  // Unbuffered, so that each write goes straight to the filesystem and its result tells what was
  // really taken; a buffer would accept blocks the disk has no room for.
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
  const QByteArray block(4096, 'x');
  // Ends at the first block not taken in full, whether the write failed or was cut short.
  while (filler.write(block) == block.size()) {
  }
  // The file stays in the folder to hold the space; the test removes it when it wants room again.
  filler.close();
}

// A small filesystem of its own, mounted for the test (root only).
class SmallDisk {
 public:
  // A failed mount does not stop the constructor: the caller has to ask mounted() before using the
  // folder, which otherwise lies on the ordinary disk with no small limit.
  explicit SmallDisk(const QString &where, int kilobytes) : where_(where) {
    QDir().mkpath(where);
    // For 512 this gives "size=512k,mode=0700"; the mode is that of the root folder of the new
    // filesystem.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    mounted_ = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0,
                       options.constData()) == 0;
    if (!mounted_) reason_ = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~SmallDisk() {
    // Detaching works even while a file on the disk is still open, where a plain unmount would
    // report it busy. Nothing is unmounted when the mount had failed.
    if (mounted_) ::umount2(QFile::encodeName(where_).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  QString reason() const { return reason_; }

 private:
  QString where_;
  bool mounted_ = false;
  QString reason_;
};
#endif

}  // namespace

// Qt Test runs each private slot as a test, once for each row of its _data slot where there is
// one. The tests share no files: each works in temporary folders of its own, which go when it
// returns. What they do share is process-wide state: the decimal separator, the injected fault
// and, in the mode tests, the umask.
class TestSafeFile : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test, so all the books here are made and written with the same
  // separator.
  void initTestCase() { SetDecimalSeparator(QLatin1Char('.')); }
  // Runs after each test, also after one that a failed check ended early, so a fault that was set
  // but not used up cannot hit the next test's writes.
  void cleanup() { SetWriteFaultForTesting({}); }

  void errorTexts_data();
  void errorTexts();

  void fullDiskKeepsTheBook_data();
  void fullDiskKeepsTheBook();
  void injectedFailureKeepsTheBook_data();
  void injectedFailureKeepsTheBook();
  void injectedFailureKeepsTheBackup();
  void safetyCopyOnAFullDisk();

  void linkAsTheBookIsRefused_data();
  void linkAsTheBookIsRefused();
  void linkAsTheBackupIsNotFollowed();
  void linkAsBackFolderIsRefused();
  void linkAsSafetyCopyIsPassedOver();
  void linkIsNotReadAsAFile();
  void leftoversAndThinningLeaveLinks();

  void modesUnderUmask022();
  void bookModeIsKeptAndTakenByBackups();

  void firstSaveOfADayKeepsTheDayBefore();
  void safetyCopiesNeverReplaceEachOther();
  void namesKeptAsideKeepTheirKindAndTakeNoneInUse();
  void thinningGroups_data();
  void thinningGroups();
  void thinningKeepsTheNewestWholeCopy();
};

void TestSafeFile::errorTexts_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("persian");
  QTest::newRow("no space") << ENOSPC << kNoSpace;
  QTest::newRow("permission") << EACCES << QStringLiteral("اجازه این کار داده نشده است");
  // EPERM and EACCES are different codes for what is one cause to the user, so both give the same
  // sentence.
  QTest::newRow("not permitted") << EPERM << QStringLiteral("اجازه این کار داده نشده است");
  QTest::newRow("read-only") << EROFS << QStringLiteral("دیسک فقط خواندنی است");
  QTest::newRow("not found") << ENOENT << QStringLiteral("فایل یا پوشه پیدا نشد");
  QTest::newRow("busy") << EBUSY << QStringLiteral("فایل در دست برنامه دیگری است");
}

void TestSafeFile::errorTexts() {
  QFETCH(int, code);
  QFETCH(QString, persian);
  // The expected words come from the system at run time, since they differ between platforms and
  // languages.
  const QString system = QString::fromLocal8Bit(std::strerror(code));
  const QString text = FileErrorText(code, system);
  // The Persian cause first, the system's own words after it, isolated so
  // that they do not turn the sentence around.
  QVERIFY2(text.startsWith(persian + QStringLiteral(" (")), qPrintable(text));
  // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the pair, Latin words in a
  // right-to-left sentence can reorder the brackets and text around them.
  QVERIFY(text.contains(QChar(0x2066) + system + QChar(0x2069)));
  // With no system text the cause stands alone, without empty brackets.
  QCOMPARE(FileErrorText(code), persian);
  // Persian letters, not the Arabic ones.
  QVERIFY(!text.contains(QChar(0x064A)) && !text.contains(QChar(0x0643)));
}

// On a filesystem that is full, a save of a book of any size fails, says so
// in Persian, and leaves the old book whole.
void TestSafeFile::fullDiskKeepsTheBook_data() {
  QTest::addColumn<qint64>("size");
  QTest::newRow("1 KB") << qint64(1024);
  QTest::newRow("15 KB") << qint64(15 * 1024);
  QTest::newRow("100 KB") << qint64(100 * 1024);
}

void TestSafeFile::fullDiskKeepsTheBook() {
#ifndef Q_OS_LINUX
  QSKIP("mounts a tmpfs");
#else
  QFETCH(qint64, size);
  if (::geteuid() != 0) QSKIP("mounting a small filesystem needs root");
  // Declared before the disk, so it is destroyed after it: the filesystem is unmounted first and
  // then the folder it was mounted on is removed.
  QTemporaryDir scratch;
  const QString where = QDir(scratch.path()).filePath(QStringLiteral("disk"));
  // 512 KB leaves room, at the largest size, for the old book, its backup and the new book side by
  // side, about 100 KB each, which the last save of this test needs.
  SmallDisk disk(where, 512);
  if (!disk.mounted()) QSKIP(qPrintable(QStringLiteral("tmpfs not mounted: ") + disk.reason()));

  const QString ledger = LedgerFileIn(where);
  LedgerTable old = BookOfSize(size, 1);
  // The empty last argument asks for no backup, so the folder holds only the book when it is
  // filled up.
  QVERIFY(SaveLedger(ledger, old, 0, {}).ok);
  const QByteArray before = ReadFile(ledger);
  FillUp(where);

  LedgerTable next = BookOfSize(size, 2);
  // The backup request names the file to copy, the folder to put it in and the day as a solar
  // date, here 1 Farvardin 1403.
  const SaveResult r = SaveLedger(ledger, next, 0, {ledger, where, 14030101});
  QVERIFY(!r.ok);
  QVERIFY2(r.error.contains(kNoSpace), qPrintable(r.error));
  // "Was not written": the message has to say what happened to the book as well as why.
  QVERIFY2(r.error.contains(QStringLiteral("نوشته نشد")), qPrintable(r.error));
  QCOMPARE(ReadFile(ledger), before);
  QVERIFY(LedgerFileIsWhole(ledger));
  // The day's backup could not be written either, and says so; nothing is
  // left half written.
  QVERIFY(!r.backupMade);
  QVERIFY2(r.backupError.contains(kNoSpace), qPrintable(r.backupError));
  // The listing is the whole folder as the user sees it: a partial backup or a visible temporary
  // file would add a name and fail here.
  QCOMPARE(QDir(where).entryList(QDir::Files), (QStringList{"doraradi.zrv", "filler"}));

  // Room again: the same save goes through.
  QVERIFY(QFile::remove(QDir(where).filePath("filler")));
  QVERIFY(SaveLedger(ledger, next, 0, {ledger, where, 14030101}).ok);
  QCOMPARE(ReadFile(ledger), LedgerFileBytes(next, 0));
  // The backup holds the book as it was before this save, not the new one, because it is taken
  // before the book is replaced.
  QCOMPARE(ReadFile(DailyBackupPath(where, 14030101)), before);
#endif
}

// The same without root: each step of the write fails in turn.
void TestSafeFile::injectedFailureKeepsTheBook_data() {
  QTest::addColumn<int>("stage");
  QTest::addColumn<qint64>("size");
  QTest::addColumn<bool>("persian");
  const struct {
    const char *name;
    WriteFault::Stage stage;
    // False for the quiet short write: no error code comes with it, so there is no system cause to
    // put into Persian and the message speaks of a short file instead.
    bool persian;
  } stages[] = {{"write", WriteFault::Stage::Write, true},
                {"cut short without a word", WriteFault::Stage::QuietShort, false},
                {"flush", WriteFault::Stage::Sync, true},
                {"close", WriteFault::Stage::Close, true},
                {"rename", WriteFault::Stage::Rename, true}};
  // Five stages by three sizes give fifteen rows. The stage travels as an int, which Qt Test can
  // hold in a column without registering the enum, and is cast back where the fault is set.
  for (const auto &s : stages)
    for (qint64 size : {qint64(1024), qint64(15 * 1024), qint64(100 * 1024)})
      QTest::newRow(qPrintable(QStringLiteral("%1, %2 KB").arg(s.name).arg(size / 1024)))
          << int(s.stage) << size << s.persian;
}

void TestSafeFile::injectedFailureKeepsTheBook() {
  QFETCH(int, stage);
  QFETCH(qint64, size);
  QFETCH(bool, persian);
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  LedgerTable old = BookOfSize(size, 1);
  // Saved before the fault is set, so the old book is written in full and only the next save meets
  // the failure.
  QVERIFY(SaveLedger(ledger, old, 0, {}).ok);
  const QByteArray before = ReadFile(ledger);

  LedgerTable next = BookOfSize(size, 2);
  // The book has at least `size` bytes, so size / 2 falls inside the file at each of the three
  // sizes: 512 bytes for the 1 KB book.
  SetWriteFaultForTesting({WriteFault::Stage(stage), ENOSPC, size / 2, 1});
  const SaveResult r = SaveLedger(ledger, next, 0, {});
  QVERIFY(!r.ok);
  QCOMPARE(ReadFile(ledger), before);
  // This part of the message is the same at each stage; only the cause after it depends on whether
  // there was an error code.
  QVERIFY(r.error.contains(QStringLiteral("نوشته نشد")));
  if (persian)
    QVERIFY2(r.error.contains(kNoSpace), qPrintable(r.error));
  else
    QVERIFY2(r.error.contains(QStringLiteral("کوتاه")), qPrintable(r.error));
  // No temporary file stays behind.
  QCOMPARE(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doraradi.zrv"});
}

// A backup that fails halfway does not stand as the day's backup.
void TestSafeFile::injectedFailureKeepsTheBackup() {
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  LedgerTable t = BookOfSize(15 * 1024, 1);
  QVERIFY(SaveLedger(ledger, t, 0, {}).ok);
  SetWriteFaultForTesting({WriteFault::Stage::QuietShort, ENOSPC, 100, 1});  // the backup
  t.setCell(LedgerTable::Description, 1, QStringLiteral("تازه"));
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101});
  // A failed backup does not stop the save: the book is written and the failure is told apart, in
  // backupError.
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(!r.backupError.isEmpty());
  // The short file must not keep the day's name, or later saves would take the day as already
  // backed up.
  QVERIFY(!QFile::exists(DailyBackupPath(data.path(), 14030101)));
  // The next save makes it.
  const SaveResult again = SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101});
  // The fault was used up by the save before, so it need not be cleared for this one to succeed.
  QVERIFY(again.backupMade);
  QVERIFY(LedgerFileIsWhole(DailyBackupPath(data.path(), 14030101)));
}

void TestSafeFile::safetyCopyOnAFullDisk() {
  QTemporaryDir data;
  LedgerTable t = BookOfSize(15 * 1024, 1);
  // 4096 lies well inside the 15 KB book, so the failure comes after the copy has been started.
  SetWriteFaultForTesting({WriteFault::Stage::Write, ENOSPC, 4096, 1});
  const SaveResult r = SaveSafetyCopy(data.path(), 14030101, QTime(10, 0, 0), t, 0);
  QVERIFY(!r.ok);
  QVERIFY2(r.error.contains(kNoSpace), qPrintable(r.error));
  // The folder may have been made by then, but no partial copy may be left in it, hidden or not.
  QCOMPARE(QDir(SafetyCopyFolder(data.path())).entryList(QDir::Files | QDir::Hidden),
           QStringList());
}

void TestSafeFile::linkAsTheBookIsRefused_data() {
  QTest::addColumn<bool>("dangling");
  QTest::newRow("to a file of someone's") << false;
  QTest::newRow("dangling, outside the folder") << true;
}

// A book that is a link is never written through nor replaced, and says why.
void TestSafeFile::linkAsTheBookIsRefused() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QFETCH(bool, dangling);
  QTemporaryDir data, elsewhere;
  const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim.zrv"));
  LedgerTable theirs = BookOfSize(1024, 7);
  // In the dangling case the target is left out, so the link points at a name that does not exist
  // yet.
  if (!dangling) QVERIFY(SaveLedger(target, theirs, 0, {}).ok);
  // Empty in the dangling case, as ReadFile gives no bytes for a missing file.
  const QByteArray before = ReadFile(target);
  const QString ledger = LedgerFileIn(data.path());
  QVERIFY(QFile::link(target, ledger));

  LedgerTable t = BookOfSize(1024, 1);
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101});
  QVERIFY(!r.ok);
  // A flag of its own, so a caller can tell a refused link from a disk error without reading the
  // message.
  QVERIFY(r.linkRefused);
  QCOMPARE(r.error, LinkedBookMessage(ledger));
  QVERIFY(r.error.contains(QStringLiteral("پیوند")));
  // Opening a dangling link for writing would create the file it names. The byte comparison alone
  // would miss an empty file made that way, so existence is checked as well.
  QCOMPARE(QFile::exists(target), !dangling);
  QCOMPARE(ReadFile(target), before);
  // The link itself stays: renaming a new file over it would leave the target alone and still lose
  // the link.
  QVERIFY(IsSymbolicLink(ledger));
  // No backup is made of someone else's file either.
  QVERIFY(!QFile::exists(DailyBackupPath(data.path(), 14030101)));
#endif
}

// A link planted as today's backup: the backup takes its name, the file it
// points at stays as it was.
void TestSafeFile::linkAsTheBackupIsNotFollowed() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QTemporaryDir data, elsewhere;
  const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim.zrv"));
  LedgerTable theirs = BookOfSize(1024, 7);
  QVERIFY(SaveLedger(target, theirs, 0, {}).ok);  // reads whole: still not a backup
  const QByteArray before = ReadFile(target);
  const QString backup = DailyBackupPath(data.path(), 14030101);
  // The link takes the exact name of the day's backup. Following it would find a whole book and
  // conclude that the day is already done.
  QVERIFY(QFile::link(target, backup));

  const QString ledger = LedgerFileIn(data.path());
  LedgerTable t = BookOfSize(1024, 1);
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101});
  QVERIFY(r.ok);
  QVERIFY(r.backupMade);
  QCOMPARE(ReadFile(target), before);
  QVERIFY(!IsSymbolicLink(backup));
  // There was no book before this save, so the backup holds the book just written, unlike a backup
  // made when an older book stood there.
  QCOMPARE(ReadFile(backup), ReadFile(ledger));
#endif
}

void TestSafeFile::linkAsBackFolderIsRefused() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QTemporaryDir data, elsewhere;
  // The link is put in place before the folder is ever made, so creating it finds the name taken
  // by something that leads to a real folder.
  QVERIFY(QFile::link(elsewhere.path(), SafetyCopyFolder(data.path())));
  LedgerTable t = BookOfSize(1024, 1);
  const SaveResult r = SaveSafetyCopy(data.path(), 14030101, QTime(10, 0, 0), t, 0);
  QVERIFY(!r.ok);
  QVERIFY(!r.error.isEmpty());
  // The copy must not land in the folder behind the link, not even as a temporary file.
  QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
#endif
}

void TestSafeFile::linkAsSafetyCopyIsPassedOver() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QTemporaryDir data, elsewhere;
  const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
  QVERIFY(WriteFile(target, "theirs"));
  FileFailure failure;
  // The folder has to exist first, since the link is planted inside it.
  QVERIFY(MakePrivateFolder(SafetyCopyFolder(data.path()), failure));
  const QTime time(10, 0, 0);
  QVERIFY(QFile::link(target, SafetyCopyPath(data.path(), 14030101, time)));
  LedgerTable t = BookOfSize(1024, 1);
  const SaveResult r = SaveSafetyCopy(data.path(), 14030101, time, t, 0);
  QVERIFY(r.ok);
  // The plain name for 10:00:00 is held by the link, so the copy goes to the next one, numbered 2.
  // The link counts as a name in use and is neither followed nor replaced.
  QCOMPARE(r.path, SafetyCopyPath(data.path(), 14030101, time, 2));
  QCOMPARE(ReadFile(target), QByteArray("theirs"));
  QVERIFY(IsSymbolicLink(SafetyCopyPath(data.path(), 14030101, time)));
#endif
}

void TestSafeFile::linkIsNotReadAsAFile() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QTemporaryDir data;
  const QString target = QDir(data.path()).filePath(QStringLiteral("real"));
  QVERIFY(WriteFile(target, "bytes"));
  const QString link = QDir(data.path()).filePath(QStringLiteral("link"));
  QVERIFY(QFile::link(target, link));
  QByteArray bytes;
  FileFailure failure;
  QVERIFY(!ReadRegularFile(link, bytes, failure));
  // ELOOP is the code Linux gives when a link is opened with O_NOFOLLOW, so a caller can tell a
  // link from a missing file.
  QCOMPARE(failure.code, ELOOP);
  QVERIFY(!CopyFileWhole(link, QDir(data.path()).filePath("copy"), failure));
  QVERIFY(!QFile::exists(QDir(data.path()).filePath("copy")));
  // Removing and renaming act on the name, not on the target, so they would not harm the target;
  // they are refused all the same, and the link is still there at the end.
  QVERIFY(!RemoveRegularFile(link, failure));
  QVERIFY(QFile::exists(target));
  QVERIFY(!RenameNoReplace(link, QDir(data.path()).filePath("moved"), failure));
  QVERIFY(IsSymbolicLink(link));
  // A named pipe is refused at once instead of blocking.
  const QString fifo = QDir(data.path()).filePath(QStringLiteral("pipe"));
  // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
  // here, so a blocking open would hang the test instead of failing it.
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QVERIFY(!ReadRegularFile(fifo, bytes, failure));
  QVERIFY(!LedgerFileIsWhole(fifo));
  LedgerTable t;
  qint32 password = 0;
  // The loader reports a pipe as a damaged book, not as a missing one.
  QCOMPARE(LoadLedger(fifo, t, password), LoadStatus::Damaged);
#endif
}

void TestSafeFile::leftoversAndThinningLeaveLinks() {
#ifndef Q_OS_UNIX
  QSKIP("symbolic links");
#else
  QTemporaryDir data, elsewhere;
  const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim"));
  QVERIFY(WriteFile(target, "theirs"));
  QDir dir(data.path());
  // The name has the form of a temporary file left by a save, which RemoveLeftoverSaveFiles would
  // clear away if it were a regular file.
  QVERIFY(QFile::link(target, dir.filePath("doraradi.zrv.AbCdEf")));
  // Two names from the same month of 1399, years before the day used below. As regular files that
  // read whole they would form one group, and the older would be removed.
  QVERIFY(QFile::link(target, dir.filePath("m_13990101.zrv")));
  QVERIFY(QFile::link(target, dir.filePath("m_13990102.zrv")));
  RemoveLeftoverSaveFiles(data.path());
  // Zero removed: a link is passed over, though it bears the name of a backup.
  QCOMPARE(ThinBackups(data.path(), 14030101), 0);
  QVERIFY(IsSymbolicLink(dir.filePath("doraradi.zrv.AbCdEf")));
  QVERIFY(IsSymbolicLink(dir.filePath("m_13990101.zrv")));
  QVERIFY(IsSymbolicLink(dir.filePath("m_13990102.zrv")));
  QCOMPARE(ReadFile(target), QByteArray("theirs"));
#endif
}

// Under the usual umask 022 every file of the book is the user's alone.
void TestSafeFile::modesUnderUmask022() {
#ifndef Q_OS_UNIX
  QSKIP("POSIX modes");
#else
  // Under 022 a plainly created file comes out as 0644 and a folder as 0755, so the modes expected
  // below show that the code asks for narrower ones itself. The old mask is put back because it
  // belongs to the whole process.
  const mode_t saved = ::umask(022);
  QTemporaryDir base;
  // Two levels that do not exist yet: MakePrivateFolder has to make both, and both are checked for
  // 0700.
  const QString data = QDir(base.path()).filePath(QStringLiteral("new/data"));
  FileFailure failure;
  QVERIFY(MakePrivateFolder(data, failure));
  const QString ledger = LedgerFileIn(data);
  LedgerTable t = BookOfSize(1024, 1);
  QVERIFY(SaveLedger(ledger, t, 0, {ledger, data, 14030101}).ok);
  const SaveResult safety = SaveSafetyCopy(data, 14030101, QTime(9, 0, 0), t, 0);
  ::umask(saved);
  QVERIFY(safety.ok);
  QCOMPARE(FileModeNoFollow(QDir(base.path()).filePath("new")), 0700);
  QCOMPARE(FileModeNoFollow(data), 0700);
  QCOMPARE(FileModeNoFollow(ledger), 0600);
  QCOMPARE(FileModeNoFollow(DailyBackupPath(data, 14030101)), 0600);
  QCOMPARE(FileModeNoFollow(SafetyCopyFolder(data)), 0700);
  QCOMPARE(FileModeNoFollow(safety.path), 0600);
#endif
}

// A book the user made readable by the family keeps that mode, and the
// backups made from then on take it; one made 0600 by hand stays so, and so
// do its backups.
void TestSafeFile::bookModeIsKeptAndTakenByBackups() {
#ifndef Q_OS_UNIX
  QSKIP("POSIX modes");
#else
  const mode_t saved = ::umask(022);
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  LedgerTable t = BookOfSize(1024, 1);
  QVERIFY(SaveLedger(ledger, t, 0, {}).ok);
  // A save replaces the book by renaming a new file over it, so this mode lasts only if it is read
  // from the old file and given to the new one.
  QVERIFY(::chmod(QFile::encodeName(ledger).constData(), 0640) == 0);
  t.setCell(LedgerTable::Description, 1, QStringLiteral("یک"));
  QVERIFY(SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101}).ok);
  QCOMPARE(FileModeNoFollow(ledger), 0640);
  QCOMPARE(FileModeNoFollow(DailyBackupPath(data.path(), 14030101)), 0640);
  QVERIFY(::chmod(QFile::encodeName(ledger).constData(), 0600) == 0);
  t.setCell(LedgerTable::Description, 1, QStringLiteral("دو"));
  // A new day, because the backup of 14030101 already stands and would not be made again with the
  // changed mode.
  QVERIFY(SaveLedger(ledger, t, 0, {ledger, data.path(), 14030102}).ok);
  ::umask(saved);
  QCOMPARE(FileModeNoFollow(ledger), 0600);
  QCOMPARE(FileModeNoFollow(DailyBackupPath(data.path(), 14030102)), 0600);
#endif
}

// "Delete all" as the first thing of a day: the day's backup still holds
// the book as the day before left it.
void TestSafeFile::firstSaveOfADayKeepsTheDayBefore() {
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  LedgerTable t = BookOfSize(15 * 1024, 1);
  // No book exists yet, so this day's backup is made from the first save itself; the second save
  // of the day changes the book and leaves that backup.
  QVERIFY(SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101}).ok);
  t.setCell(LedgerTable::Description, 1, QStringLiteral("بعد از پشتیبان"));
  QVERIFY(SaveLedger(ledger, t, 0, {ledger, data.path(), 14030101}).ok);
  // Differs from the day's backup by the changed description, so the check below can tell which of
  // the two the next day's backup was taken from.
  const QByteArray lastOfDayOne = ReadFile(ledger);

  LedgerTable emptied;  // every entry deleted
  const SaveResult r = SaveLedger(ledger, emptied, 0, {ledger, data.path(), 14030102});
  QVERIFY(r.ok);
  QVERIFY(r.backupMade);
  // Tells the caller that the backup is the book from before this save and not a copy of what was
  // just written.
  QVERIFY(r.backupHoldsEarlierBook);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14030102)), lastOfDayOne);
  QCOMPARE(ReadFile(ledger), LedgerFileBytes(emptied, 0));
  // Later saves of the day leave it.
  emptied.setRowCount(3);
  // The day already has its backup. Making it again would put the emptied book in place of the
  // full one.
  QVERIFY(!SaveLedger(ledger, emptied, 0, {ledger, data.path(), 14030102}).backupMade);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14030102)), lastOfDayOne);
}

void TestSafeFile::safetyCopiesNeverReplaceEachOther() {
  QTemporaryDir data;
  LedgerTable first = BookOfSize(1024, 1), second = BookOfSize(1024, 2);
  const SaveResult a = SaveSafetyCopy(data.path(), 14030101, QTime(9, 0, 0), first, 0);
  // The same day and second as the copy before, but another book: it has to get a name of its own.
  const SaveResult b = SaveSafetyCopy(data.path(), 14030101, QTime(9, 0, 0), second, 0);
  const SaveResult c = SaveSafetyCopy(data.path(), 14030101, QTime(11, 30, 0), second, 0);
  QVERIFY(a.ok && b.ok && c.ok);
  QCOMPARE(QSet<QString>({a.path, b.path, c.path}).size(), 3);
  QCOMPARE(ReadFile(a.path), LedgerFileBytes(first, 0));
  QCOMPARE(ReadFile(b.path), LedgerFileBytes(second, 0));
  // The list runs from oldest to newest: copies of the same second in the order they were made,
  // then the one of 11:30.
  QCOMPARE(SafetyCopiesOfDay(data.path(), 14030101), (QStringList{a.path, b.path, c.path}));
  QCOMPARE(NewestSafetyCopy(data.path(), 14030101), c.path);
}

void TestSafeFile::thinningGroups_data() {
  QTest::addColumn<int>("today");
  QTest::addColumn<QList<int>>("backups");
  QTest::addColumn<QList<int>>("removed");  // when every backup reads whole
  QTest::newRow("the last 30 days all stay")
      << 14030415 << QList<int>{14030415, 14030414, 14030401, 14030320, 14030317} << QList<int>{};
  // 15 Tir back 29 days is 17 Khordad (Khordad has 31 days).
  QTest::newRow("30 days across a month")
      << 14030415 << QList<int>{14030317, 14030316, 14030310, 14030301}
      << QList<int>{14030310, 14030301};
  // Older than the 30 days, less than a year: the newest of each month stays. Ordibehesht 1403
  // keeps the 20th and loses the 10th, Esfand 1402 keeps the 30th and loses the 1st; a month with
  // one backup keeps it.
  QTest::newRow("one a month within the year")
      << 14030415 << QList<int>{14030220, 14030210, 14030105, 14021230, 14021201, 14021001}
      << QList<int>{14030210, 14021201};
  // From a year back on, the newest of each year stays: 1402 keeps 14020415 and loses 14020301,
  // 1401 keeps 14011229 and loses 14010101, and 1399 has only one.
  QTest::newRow("one a year before that")
      << 14030415 << QList<int>{14020415, 14020301, 14011229, 14010101, 13990505}
      << QList<int>{14020301, 14010101};
  // 14020416 is one day short of a year and is grouped by month with 14020420, the newer one,
  // which stays. 14020415 is exactly a year back and stands alone in its year; grouped by month it
  // would have gone too. The keys are not in order, so the newest must be found and not taken from
  // the first place.
  QTest::newRow("just under a year is still by month")
      << 14030415 << QList<int>{14020416, 14020420, 14020415} << QList<int>{14020416};
  // Esfand 1402 has 29 days, so 29 days back from 1 Farvardin is 1 Esfand: all three fall within
  // the last 30 days.
  QTest::newRow("Farvardin 1 looks back into Esfand")
      << 14030101 << QList<int>{14021203, 14021202, 14021201} << QList<int>{};
}

void TestSafeFile::thinningGroups() {
  QFETCH(int, today);
  QFETCH(QList<int>, backups);
  QFETCH(QList<int>, removed);
  QList<int> gone;
  const std::vector<int> keys(backups.begin(), backups.end());
  // The first key of a group is the one to keep when all read whole, so the removals are counted
  // from the second on.
  for (const std::vector<int> &group : BackupThinningGroups(keys, today))
    for (size_t i = 1; i < group.size(); ++i) gone << group[i];
  // Sorted on both sides, since the order in which groups come is not part of what is tested.
  std::sort(gone.begin(), gone.end());
  std::sort(removed.begin(), removed.end());
  QCOMPARE(gone, removed);

  // The same on disk.
  QTemporaryDir data;
  LedgerTable t = BookOfSize(256, 1);
  // Each backup is written as a book under the backup's name, so it reads whole and the disk
  // result can match the pure grouping above.
  for (int key : backups) QVERIFY(SaveLedger(DailyBackupPath(data.path(), key), t, 0, {}).ok);
  QCOMPARE(ThinBackups(data.path(), today), int(removed.size()));
  for (int key : backups)
    QCOMPARE(QFile::exists(DailyBackupPath(data.path(), key)), !removed.contains(key));
}

// A month whose newest backup is damaged keeps it and the newest that reads
// whole; nothing older than that one goes unless it is replaced by it.
void TestSafeFile::thinningKeepsTheNewestWholeCopy() {
  QTemporaryDir data;
  LedgerTable t = BookOfSize(256, 1);
  const int today = 14030415;
  for (int key : {14030220, 14030210, 14030205})
    QVERIFY(SaveLedger(DailyBackupPath(data.path(), key), t, 0, {}).ok);
  // Three bytes that are no book, under the newest name of the month: the backup exists but does
  // not read whole.
  QVERIFY(WriteFile(DailyBackupPath(data.path(), 14030220), "cut"));
  // Of the 20th (damaged), the 10th and the 5th of Ordibehesht only the 5th goes, because the 10th
  // is whole and newer.
  QCOMPARE(ThinBackups(data.path(), today), 1);
  QVERIFY(QFile::exists(DailyBackupPath(data.path(), 14030220)));
  QVERIFY(QFile::exists(DailyBackupPath(data.path(), 14030210)));
  QVERIFY(!QFile::exists(DailyBackupPath(data.path(), 14030205)));
  // A group with no copy that reads whole loses nothing.
  QVERIFY(WriteFile(DailyBackupPath(data.path(), 14030210), "cut"));
  // Now both remaining backups are damaged. With nothing whole to stand in for them, removing
  // either could lose what might still be recovered.
  QCOMPARE(ThinBackups(data.path(), today), 0);
}

// A plan's backup kept aside stays a plan file (.budget), and a name held
// by a file or by a dangling link is passed over.
void TestSafeFile::namesKeptAsideKeepTheirKindAndTakeNoneInUse() {
  QTemporaryDir dir;
  const QString plan = QDir(dir.path()).filePath(QStringLiteral("m_14051015.budget"));
  // A fixed moment makes the name predictable. The stamp is in the Gregorian calendar,
  // 20270105-073005, while the backup's own name carries the solar day.
  const QDateTime now(QDate(2027, 1, 5), QTime(7, 30, 5));
  const QString first =
      QDir(dir.path()).filePath(QStringLiteral("m_14051015-damaged-20270105-073005.budget"));
  QCOMPARE(FreeTimedNameBeside(plan, QStringLiteral("damaged"), now), first);
  QFile taken(first);
  // The function only proposes a name and creates nothing, so the test takes the name itself by
  // making an empty file.
  QVERIFY(taken.open(QIODevice::WriteOnly));
  taken.close();
  const QString second =
      QDir(dir.path()).filePath(QStringLiteral("m_14051015-damaged-20270105-073005-2.budget"));
  QCOMPARE(FreeTimedNameBeside(plan, QStringLiteral("damaged"), now), second);
#ifdef Q_OS_UNIX
  // A check that follows links would call this name free, as the link's target does not exist; the
  // next number, 3, shows that the link itself is seen.
  QVERIFY(QFile::link(QDir(dir.path()).filePath(QStringLiteral("nowhere")), second));
  QCOMPARE(
      FreeTimedNameBeside(plan, QStringLiteral("damaged"), now),
      QDir(dir.path()).filePath(QStringLiteral("m_14051015-damaged-20270105-073005-3.budget")));
#endif
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
