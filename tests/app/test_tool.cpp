/*
 * Runs the built command-line tool as a separate process and checks what a script would see: exit
 * code, standard output and standard error. Books are made in this process, as a LedgerTable
 * turned into file bytes or as bytes put together by hand, and written into one temporary folder
 * that lasts for the whole run. RunTool then starts the tool on such a file and collects the
 * result, while the tests that need an endless input, a full device or a departed reader set up
 * QProcess themselves. Each function ending in _data supplies the rows for the test of the same
 * name, which runs once for each row.
 */
#include "ledger/ledger_file.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef KAZHVAN_TOOL_PATH
#error "KAZHVAN_TOOL_PATH must name the kazhvan-tool binary"
#endif

namespace {

// The result of one run. An exit code of -1 stands for a tool that did not start, did not finish
// in time or crashed; no test expects it, so such a run fails the comparison of exit codes.
struct Run {
  int exitCode = -1;
  QByteArray out, err;
};

// Runs the tool with `input` on its standard input (a pipe, never a
// terminal).
Run RunTool(const QStringList &args, const QByteArray &input = {}) {
  QProcess p;
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  p.write(input);
  // Ends the tool's standard input once the buffered bytes are written. Without this a tool that
  // reads up to the end of its input would wait until the time limit.
  p.closeWriteChannel();
  Run r;
  // On a timeout the result keeps -1 and empty output, and the QProcess destructor kills a tool
  // that still runs, so no process outlives the test.
  if (!p.waitForFinished(30000)) return r;
  // After a crash exitCode() means nothing, so it is read for a normal exit alone.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// Four bytes, lowest first, whatever the byte order of the machine: I32(4) gives 04 00 00 00. The
// hand-made books use it for the header numbers and for the length in front of each cell.
QByteArray I32(qint32 v) {
  char b[4];
  qToLittleEndian<qint32>(v, b);
  return QByteArray(b, 4);
}

// Replaces a file already at the path, so tests may reuse a name. A short write counts as a
// failure.
bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestTool : public QObject {
  Q_OBJECT

 private slots:
  // QTemporaryDir reports a failed creation through isValid() alone. A failure here stops the run
  // before a test writes to a folder that is not there.
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void info_data();
  void info();
  void exportWritesCsv();
  void exportDamagedGivesWhatWasRead();
  void missingFile_data();
  void missingFile();
  void usage_data();
  void usage();
  void passwordGuardsTheBook_data();
  void passwordGuardsTheBook();
  void passwordGivenOnStandardInput_data();
  void passwordGivenOnStandardInput();
  void infoNeedsNoPassword();
  void endlessPasswordInputEnds();
  void namedPipeIsNotRead_data();
  void namedPipeIsNotRead();
  void persianYehReadsBackAsTyped();
  void fullDiskIsAFailure();
  void closedPipeIsAFailure();
  void outputIntoANamedPipe_data();
  void outputIntoANamedPipe();

 private:
  // Shared by all tests and removed with its contents when the test object goes. Names such as
  // guarded.zrv are used by several tests, so each writes its own book first and relies on none
  // left by another.
  QTemporaryDir dir_;
  // Writes the plain file bytes without going through SaveLedger. A password of 0 means the book
  // has none. The path comes back empty when the write fails.
  QString saved(const LedgerTable &table, qint32 password, const QString &name) {
    const QString path = dir_.filePath(name);
    if (!WriteFile(path, LedgerFileBytes(table, password))) return {};
    return path;
  }
};

// The bytes begin with three numbers: columns, rows and password. The cells follow, each with its
// length in front. The row count includes the header row, so two entries give "rows: 3". The
// expected exit code is 1 exactly where the report says "read: damaged".
void TestTool::info_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QByteArray>("expected");

  LedgerTable t;
  t.setRowCount(3);
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("1,000"));
  t.setCell(LedgerTable::Amount, 2, QStringLiteral("2,000"));
  const QByteArray whole = LedgerFileBytes(t, 0);
  QTest::newRow("whole, no password")
      << whole << 0 << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: whole\nbudget: none\n");
  // The budget is reported as hidden because a password is set. The number is long enough not to
  // turn up in the output by chance, which info() relies on when it searches for it.
  QTest::newRow("whole, password")
      << LedgerFileBytes(t, 987654) << 0
      << QByteArray("columns: 4\nrows: 3\npassword: set\nread: whole\nbudget: hidden\n");
  // The twelve header bytes are untouched, so rows and password are still reported although the
  // cells come up short.
  QTest::newRow("cut inside the cells")
      << whole.left(whole.size() - 3) << 1
      << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: damaged\nbudget: none\n");
  // Six bytes hold the column count and half of the row count. What could not be read is shown as
  // "?" and "unknown", not as 0 or "not set".
  QTest::newRow("cut inside the header")
      << whole.left(6) << 1
      << QByteArray("columns: 4\nrows: ?\npassword: unknown\nread: damaged\nbudget: none\n");
  // The largest 32-bit row count with a single one-byte cell behind it. The tool has to end
  // normally with code 1 and still print the count as the header gives it.
  QTest::newRow("impossible row count")
      << I32(4) + I32(0x7FFFFFFF) + I32(0) + I32(1) + "A" << 1
      << QByteArray("columns: 4\nrows: 2147483647\npassword: not set\nread: damaged\nbudget: none\n");
  QTest::newRow("bytes after the cells")
      << whole + "x" << 1 << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: damaged\nbudget: none\n");
  // Three rows written, two in the header: cells are left over.
  QByteArray shrunk = whole;
  // The row count sits in bytes 4 to 7, after the column count, so nothing else in the file
  // changes.
  shrunk.replace(4, 4, I32(2));
  QTest::newRow("row count shrunk")
      << shrunk << 1 << QByteArray("columns: 4\nrows: 2\npassword: not set\nread: damaged\nbudget: none\n");
  // Twenty zero bytes are five cells of length 0, exactly one row of five columns, so the book is
  // whole. A password of 3 counts as set even though it has one digit.
  QTest::newRow("five columns") << I32(5) + I32(1) + I32(3) + QByteArray(20, '\0') << 0
                                << QByteArray("columns: 5\nrows: 1\npassword: set\nread: whole\nbudget: hidden\n");
  // No one can type a password below 0 or above eight digits.
  QTest::newRow("negative password")
      << I32(5) + I32(1) + I32(-3) + QByteArray(20, '\0') << 1
      << QByteArray("columns: 5\nrows: 1\npassword: out of range\nread: damaged\nbudget: none\n");
  // 100000000 is the first number above 99999999, the largest that eight digits can give.
  QTest::newRow("nine-digit password")
      << I32(5) + I32(1) + I32(100000000) + QByteArray(20, '\0') << 1
      << QByteArray("columns: 5\nrows: 1\npassword: out of range\nread: damaged\nbudget: none\n");
}

void TestTool::info() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, exitCode);
  QFETCH(QByteArray, expected);
  const QString path = dir_.filePath(QStringLiteral("info.zrv"));
  QVERIFY(WriteFile(path, bytes));
  const Run r = RunTool({QStringLiteral("info"), path});
  QCOMPARE(r.exitCode, exitCode);
  QCOMPARE(r.out, expected);
  // Has force in the row whose password is 987654: info may say that a password is set but not
  // which one.
  QVERIFY(!r.out.contains("987654"));
  // Damage is told on standard error, in the same words UnreadableLedgerMessage() gives the rest
  // of the program, and the report still goes to standard output. A whole book leaves standard
  // error empty.
  QCOMPARE(r.err, exitCode == 1 ? (UnreadableLedgerMessage() + '\n').toUtf8() : QByteArray());
}

// Pins the CSV rules: a field is quoted when it holds a comma, a quote, a CR or an LF, quotes
// inside it are doubled, an empty field stays bare, and each row ends in CRLF. So tail" becomes
// "tail""" and x, CR, y is quoted for its lone CR.
void TestTool::exportWritesCsv() {
  LedgerTable t;
  t.setRowCount(4);
  // The cells stand in column order: amount, description, heading, date. Row 0 is left alone, so
  // the export shows the table's own headers.
  const QStringList row1 = {"1,250,000", "say \"hi\", then go", QStringLiteral("درآمد"),
                            QStringLiteral("دی 1391")};
  const QStringList row2 = {"", "two\r\nlines", "", "plain"};
  const QStringList row3 = {"5,000", "a\nb", "tail\"", "x\ry"};
  for (int c = 0; c < 4; ++c) {
    t.setCell(c, 1, row1[c]);
    t.setCell(c, 2, row2[c]);
    t.setCell(c, 3, row3[c]);
  }
  const QString path = saved(t, 0, QStringLiteral("export.zrv"));
  const Run r = RunTool({QStringLiteral("export"), path});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.err.isEmpty());
  // The header row as the file holds it, then the rows in order; the Yeh as
  // it was typed.
  const QString expected =
      QStringLiteral("مبلغ,شرح,سرفصل,تاریخ\r\n") +
      QStringLiteral("\"1,250,000\",\"say \"\"hi\"\", then go\",درآمد,دی 1391\r\n") +
      QStringLiteral(",\"two\r\nlines\",,plain\r\n") +
      QStringLiteral("\"5,000\",\"a\nb\",\"tail\"\"\",\"x\ry\"\r\n");
  QCOMPARE(QString::fromUtf8(r.out), expected);
}

void TestTool::exportDamagedGivesWhatWasRead() {
  // One column, three rows, no password, then the cells "A" and "12". The third row's cell is
  // absent, which makes the book damaged.
  const QByteArray bytes = I32(1) + I32(3) + I32(0) + I32(1) + "A" + I32(2) + "12";
  const QString path = dir_.filePath(QStringLiteral("damaged.zrv"));
  QVERIFY(WriteFile(path, bytes));
  const Run r = RunTool({QStringLiteral("export"), path});
  QCOMPARE(r.exitCode, 1);
  // One column in the file: the other headers stay the table's own.
  const QString header = QStringLiteral("A,") + LedgerTable::HeaderText(1) + ',' +
                         LedgerTable::HeaderText(2) + ',' + LedgerTable::HeaderText(3);
  // "A" is the header cell and 12 the one entry, padded to four columns. The row that could not be
  // read gives no line at all.
  QCOMPARE(QString::fromUtf8(r.out), header + QStringLiteral("\r\n12,,,\r\n"));
  QCOMPARE(r.err, (UnreadableLedgerMessage() + '\n').toUtf8());
}

void TestTool::missingFile_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("info") << "info";
  QTest::newRow("export") << "export";
}

// A file that cannot be opened ends with 2, so a script can tell it from a damaged one, which ends
// with 1. The message has to name the path.
void TestTool::missingFile() {
  QFETCH(QString, command);
  const QString path = dir_.filePath(QStringLiteral("not-there.zrv"));
  const Run r = RunTool({command, path});
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY(r.err.contains(path.toUtf8()));
}

void TestTool::usage_data() {
  QTest::addColumn<QStringList>("args");
  QTest::newRow("info without file") << QStringList{"info"};
  QTest::newRow("export with two files") << QStringList{"export", "a", "b"};
}

// Wrong arguments end with 64, not with the 2 of an unreadable file: the count is judged before a
// file matters.
void TestTool::usage() {
  QFETCH(QStringList, args);
  const Run r = RunTool(args);
  QCOMPARE(r.exitCode, 64);
  QVERIFY(r.err.contains("usage"));
}

namespace {
// One entry whose amount and description are easy to search for in the output. The table carries
// no password; the caller gives it to saved(), 2580 for a guarded book and 0 for an open one.
LedgerTable GuardedBook() {
  LedgerTable t;
  t.setRowCount(2);
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("7,654,321"));
  t.setCell(LedgerTable::Description, 1, QStringLiteral("secret"));
  t.setCell(LedgerTable::Heading, 1, QStringLiteral("درآمد"));
  t.setCell(LedgerTable::Date, 1, QStringLiteral("تیر 1403"));
  return t;
}

// Options that select the one entry of GuardedBook(): its own month as both ends of the period,
// and category 1, its heading.
const QStringList kStatement = {
    "--from", QStringLiteral("تیر 1403"), "--to", QStringLiteral("تیر 1403"), "--categories", "1"};
}  // namespace

// Without the password nothing of the book reaches standard output.
void TestTool::passwordGuardsTheBook_data() {
  // The command without the book's path, which the test inserts behind the first word.
  QTest::addColumn<QStringList>("command");
  QTest::addColumn<QByteArray>("input");
  // The right password, but without --password-stdin. Standard input is a pipe here and not a
  // terminal, so the tool must refuse and not pick the number up unasked.
  QTest::newRow("export, no terminal") << QStringList{"export"} << QByteArray("2580\n");
  QTest::newRow("export, wrong") << QStringList{"export", "--password-stdin"}
                                 << QByteArray("2581\n");
  QTest::newRow("export, nothing given")
      << QStringList{"export", "--password-stdin"} << QByteArray();
  QTest::newRow("export, three digits")
      << QStringList{"export", "--password-stdin"} << QByteArray("258\n");
  QTest::newRow("export, letters")
      << QStringList{"export", "--password-stdin"} << QByteArray("25a0\n");
  QTest::newRow("statement, no terminal") << QStringList{"statement"} + kStatement << QByteArray();
  QTest::newRow("statement, wrong")
      << QStringList{"statement", "--password-stdin"} + kStatement << QByteArray("1111\n");
  QTest::newRow("compare, no terminal") << QStringList{"compare"} << QByteArray();
  QTest::newRow("compare, wrong") << QStringList{"compare", "--password-stdin"}
                                  << QByteArray("0000\n");
}

void TestTool::passwordGuardsTheBook() {
  QFETCH(QStringList, command);
  QFETCH(QByteArray, input);
  const QString path = saved(GuardedBook(), 2580, QStringLiteral("guarded.zrv"));
  // {"export", "--password-stdin"} becomes {"export", path, "--password-stdin"}. The row's list is
  // a fetched copy, so changing it leaves the data table as it was.
  command.insert(1, path);
  const Run r = RunTool(command, input);
  // 3 is the code for a password that is absent, malformed or wrong; the three cases are not told
  // apart by it.
  QCOMPARE(r.exitCode, 3);
  QCOMPARE(r.out, QByteArray());
  QVERIFY(!r.err.isEmpty());
  // The refusal itself must not quote the book either.
  QVERIFY(!r.err.contains("secret") && !r.err.contains("7,654,321"));
}

void TestTool::passwordGivenOnStandardInput_data() {
  QTest::addColumn<QStringList>("command");
  QTest::addColumn<QByteArray>("input");
  // A piece of the output that proves the entry got through, not the whole output.
  QTest::addColumn<QString>("shown");
  QTest::newRow("export") << QStringList{"export", "--password-stdin"} << QByteArray("2580\n")
                          << QStringLiteral("\"7,654,321\",secret,درآمد,تیر 1403\r\n");
  QTest::newRow("export, CRLF, Persian digits")
      << QStringList{"export", "--password-stdin"} << QStringLiteral("۲۵۸۰\r\n").toUtf8()
      << QStringLiteral("secret");
  // The password is compared as a number, so 02580 equals 2580, and the end of the input closes it
  // as well as a line end does.
  QTest::newRow("export, a zero in front, no line end")
      << QStringList{"export", "--password-stdin"} << QByteArray("02580") << "secret";
  QTest::newRow("statement") << QStringList{"statement", "--password-stdin"} + kStatement
                             << QByteArray("2580\n") << QStringLiteral("\"7,654,321\",جمع\r\n");
  // 140304 is the month as year and month number: 1403, fourth month.
  QTest::newRow("compare") << QStringList{"compare", "--password-stdin"} << QByteArray("2580\n")
                           << QStringLiteral("140304,\"7,654,321\"");
}

void TestTool::passwordGivenOnStandardInput() {
  QFETCH(QStringList, command);
  QFETCH(QByteArray, input);
  QFETCH(QString, shown);
  const QString path = saved(GuardedBook(), 2580, QStringLiteral("guarded.zrv"));
  command.insert(1, path);
  const Run r = RunTool(command, input);
  QCOMPARE(r.exitCode, 0);
  QVERIFY2(QString::fromUtf8(r.out).contains(shown), r.out.constData());
  QVERIFY(r.err.isEmpty());
}

// Runs without --password-stdin and with empty input. That a password is set may be told; the
// number may not.
void TestTool::infoNeedsNoPassword() {
  const QString path = saved(GuardedBook(), 2580, QStringLiteral("guarded.zrv"));
  const Run r = RunTool({QStringLiteral("info"), path});
  QCOMPARE(r.exitCode, 0);
  QVERIFY(r.out.contains("password: set\n"));
  QVERIFY(!r.out.contains("2580"));
}

// /dev/zero on the standard input never ends a line: the tool reads no more
// than a password could be, says so and ends as for a wrong password.
void TestTool::endlessPasswordInputEnds() {
#ifndef Q_OS_UNIX
  QSKIP("needs /dev/zero");
#else
  const QString path = saved(GuardedBook(), 2580, QStringLiteral("guarded.zrv"));
  QProcess p;
  p.setStandardInputFile(QStringLiteral("/dev/zero"));
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), {"export", path, "--password-stdin"});
  // If the tool never stops, the test fails here after ten seconds and the QProcess destructor
  // kills it.
  QVERIFY2(p.waitForFinished(10000), "the tool kept reading");
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), 3);  // as a wrong password
  QVERIFY(p.readAllStandardOutput().isEmpty());
  // The exit code is shared with a wrong password, so the message is searched for the Persian word
  // for "long" to show that the length was the reason.
  QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("بلند")));
#endif
}

void TestTool::namedPipeIsNotRead_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("info") << "info";
  QTest::newRow("export") << "export";
}

// Opening a named pipe for reading waits for a writer that never comes.
void TestTool::namedPipeIsNotRead() {
#ifndef Q_OS_UNIX
  QSKIP("needs named pipes");
#else
  QFETCH(QString, command);
  const QString fifo = dir_.filePath(QStringLiteral("pipe.zrv"));
  // mkfifo fails when the name is taken, and both rows use the same one, so a pipe left by a
  // failed row has to go first.
  QFile::remove(fifo);
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const Run r = RunTool({command, fifo});
  // A tool that opened the pipe and waited would run into RunTool's time limit and give -1 instead
  // of 2.
  QCOMPARE(r.exitCode, 2);
  QVERIFY(r.out.isEmpty());
  QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("فایل معمولی نیست")), r.err.constData());
  QFile::remove(fifo);
#endif
}

// Typed with the Persian Yeh, saved and read back by the tool: the word the
// keyboard types finds it, and the export gives the letter as typed.
void TestTool::persianYehReadsBackAsTyped() {
  LedgerTable t;
  t.setRowCount(3);
  // Both entries share month and category, so the search word alone separates them.
  const QStringList tea = {"85,000", QStringLiteral("خرید چای"), QStringLiteral("هزینه مواد غذایی"),
                           QStringLiteral("دی 1405")};
  const QStringList rice = {"40,000", QStringLiteral("برنج"), QStringLiteral("هزینه مواد غذایی"),
                            QStringLiteral("دی 1405")};
  for (int c = 0; c < 4; ++c) {
    t.setCell(c, 1, tea[c]);
    t.setCell(c, 2, rice[c]);
  }
  const QString path = dir_.filePath(QStringLiteral("yeh.zrv"));
  // Saved through SaveLedger, unlike most books here, so the letters take the whole way that a
  // book saved by the program takes.
  QVERIFY(SaveLedger(path, t, 0, BackupPlan{}).ok);

  // The month also written with the Arabic Yeh, as an Arabic keyboard types it.
  const Run found =
      RunTool({"statement", path, "--from", QStringLiteral("دي 1405"), "--to",
               QStringLiteral("دی 1405"), "--categories", "3", "--word", QStringLiteral("چای")});
  QCOMPARE(found.exitCode, 0);
  const QString listed = QString::fromUtf8(found.out);
  QVERIFY2(listed.contains(QStringLiteral("\"85,000\",خرید چای,هزینه مواد غذایی,دی 1405\r\n")),
           found.out.constData());
  QVERIFY(!listed.contains(QStringLiteral("برنج")));
  // An expense counts as negative in the total. With the rice included it would be -125,000, so
  // this also shows that the total follows the word filter.
  QVERIFY(listed.contains(QStringLiteral("\"-85,000\",جمع\r\n")));

  const Run exported = RunTool({"export", path});
  QCOMPARE(exported.exitCode, 0);
  const QString csv = QString::fromUtf8(exported.out);
  QVERIFY(csv.contains(QStringLiteral("خرید چای")));
  // U+06CC is the Persian Yeh and U+064A the Arabic one. They look alike in many fonts, so the
  // code points are checked as well as the word.
  QVERIFY(csv.contains(QChar(0x06CC)));
  QVERIFY(!csv.contains(QChar(0x064A)));
}

void TestTool::fullDiskIsAFailure() {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
  // Without a password, so that no command ends early by refusing and passes for the wrong reason.
  const QString path = saved(GuardedBook(), 0, QStringLiteral("open.zrv"));
  for (const QStringList &args :
       {QStringList{"export", path}, QStringList{"info", path}, QStringList{"compare", path}}) {
    QProcess p;
    // Each write to /dev/full fails as on a full disk. RunTool cannot serve here because it takes
    // standard output through a pipe.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QByteArray said = p.readAllStandardError();
    QVERIFY2(p.exitCode() != 0, qPrintable(args.first() + QLatin1Char(' ') + said));
    QVERIFY(!said.isEmpty());
  }
}

// A reader that has gone: the tool says so and fails, rather than dying
// silently or claiming success.
void TestTool::closedPipeIsAFailure() {
  const QString head = QStandardPaths::findExecutable(QStringLiteral("head"));
  if (head.isEmpty()) QSKIP("no head program here");
  LedgerTable t;
  // 4000 entries with descriptions of 100 letters make over 400,000 bytes, far more than a pipe
  // usually buffers, so the tool is still writing when the reader leaves.
  t.setRowCount(4001);
  for (int r = 1; r < t.rowCount(); ++r) {
    t.setCell(LedgerTable::Amount, r, QStringLiteral("1,000"));
    t.setCell(LedgerTable::Description, r, QString(100, QLatin1Char('x')));
  }
  const QString path = saved(t, 0, QStringLiteral("large.zrv"));
  // The reader takes one byte and leaves.
  QProcess p, reader;
  // The two processes must be joined before either is started, since the pipe is handed over at
  // the start.
  p.setStandardOutputProcess(&reader);
  reader.start(head, {"-c", "1"});
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), {"export", path});
  QVERIFY(p.waitForFinished(30000));
  QVERIFY(reader.waitForFinished(30000));
  // A process killed by the broken pipe signal would count as a crash exit, so this line demands
  // that the tool handles the failed write itself.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QVERIFY(p.exitCode() != 0);
  QVERIFY(!p.readAllStandardError().isEmpty());
}

void TestTool::outputIntoANamedPipe_data() {
  QTest::addColumn<QStringList>("command");
  // The first bytes of the report: the UTF-8 form of the first Persian letter of the CSV header,
  // with no byte order mark before it, or the signature of a PDF.
  QTest::addColumn<QByteArray>("begins");
  QTest::newRow("statement, csv") << QStringList{"statement"} + kStatement
                                  << QByteArray("\xd9\x85");
  QTest::newRow("compare, csv") << QStringList{"compare"} << QByteArray("\xd8\xaa");
  QTest::newRow("statement, pdf") << QStringList{"statement", "--format", "pdf"} + kStatement
                                  << QByteArray("%PDF");
}

// A script's named pipe (or a device) given as the output is written into,
// never replaced with a file of the same name: the reader gets the report.
void TestTool::outputIntoANamedPipe() {
#ifndef Q_OS_UNIX
  QSKIP("named pipes are a Unix matter");
#else
  QFETCH(QStringList, command);
  QFETCH(QByteArray, begins);
  const QString book = saved(GuardedBook(), 0, QStringLiteral("open.zrv"));
  const QString fifo = dir_.filePath(QStringLiteral("report.pipe"));
  QFile::remove(fifo);
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Both ends held here, so that the tool's open never waits; the report is
  // far smaller than the pipe's buffer.
  const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
  // The descriptor stays open during the run, which also keeps the written bytes in the pipe after
  // the tool has closed its end.
  QVERIFY(fd >= 0);
  command.insert(1, book);
  const Run r = RunTool(command + QStringList{"--output", fifo});
  QByteArray got(1 << 16, Qt::Uninitialized);
  // Read before the descriptor is closed, as the unread bytes go with the last open end. Because
  // it was opened non-blocking, an empty pipe gives -1 here and does not hang the test.
  const ssize_t n = ::read(fd, got.data(), size_t(got.size()));
  ::close(fd);
  QCOMPARE(r.exitCode, 0);
  struct stat st {};
  QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
  // A save that writes a new file and renames it over the target would leave a regular file under
  // this name.
  QVERIFY2(S_ISFIFO(st.st_mode), "the pipe was replaced by a file");
  // Must come before truncate(), which needs a real length and not the -1 of a failed read.
  QVERIFY(n > 0);
  got.truncate(n);
  QVERIFY2(got.startsWith(begins), got.left(40).constData());
#endif
}

// Creates a QCoreApplication, so the tests run without a display; QProcess needs no more.
QTEST_GUILESS_MAIN(TestTool)
#include "test_tool.moc"
