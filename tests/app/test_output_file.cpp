// Reports and exports are written whole or not at all, as the book is.
#include "app/output_file.h"
#include "ledger/safe_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestOutputFile : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetWriteFaultForTesting({}); }

  void failureKeepsTheOldFile_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("size");
    for (int size : {1024, 15 * 1024, 100 * 1024}) {
      QTest::newRow(qPrintable(QStringLiteral("write, %1 B").arg(size)))
          << int(WriteFault::Stage::Write) << size;
      QTest::newRow(qPrintable(QStringLiteral("cut short, %1 B").arg(size)))
          << int(WriteFault::Stage::QuietShort) << size;
      QTest::newRow(qPrintable(QStringLiteral("flush, %1 B").arg(size)))
          << int(WriteFault::Stage::Sync) << size;
    }
  }
  void failureKeepsTheOldFile() {
    QFETCH(int, stage);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QVERIFY(WriteOutputFile(path, "old report\n"));
    SetWriteFaultForTesting({WriteFault::Stage(stage), ENOSPC, size / 2, 1});
    QString error;
    QVERIFY(!WriteOutputFile(path, QByteArray(size, 'x'), &error));
    QCOMPARE(ReadFile(path), QByteArray("old report\n"));
    QVERIFY(!error.isEmpty());
    if (WriteFault::Stage(stage) != WriteFault::Stage::QuietShort)
      QVERIFY2(error.startsWith(QStringLiteral("جای خالی روی دیسک نمانده است")), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.csv"});
  }

  void streamedFileIsWrittenWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.png"));
    OutputFile file(path);
    QVERIFY(file.open());
    file.device()->write("part one, ");
    QVERIFY(!QFile::exists(path));  // nothing in place before the end
    file.device()->write("part two");
    QVERIFY(file.commit());
    QCOMPARE(ReadFile(path), QByteArray("part one, part two"));
  }

#ifdef Q_OS_UNIX
  // A report is not the book: a new one takes the usual mode of the user's
  // files; one already there keeps its own.
  void reportsTakeTheUsualMode() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const mode_t saved = ::umask(022);
    const bool written = WriteOutputFile(path, "pdf");
    ::umask(saved);
    QVERIFY(written);
    QCOMPARE(FileModeNoFollow(path), 0644);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    QVERIFY(WriteOutputFile(path, "pdf again"));
    QCOMPARE(FileModeNoFollow(path), 0600);
  }

  // A link the user made to a report is followed: the report it names is
  // replaced, the link stays.
  void userLinkIsFollowed() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(WriteOutputFile(target, "old"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(WriteOutputFile(link, "new"));
    QCOMPARE(ReadFile(target), QByteArray("new"));
    QVERIFY(QFileInfo(link).isSymLink());
  }
#endif
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "test_output_file.moc"
