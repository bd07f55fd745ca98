#include "ledger/ledger_file.h"

#include <QProcess>
#include <QtEndian>
#include <QtTest>

#ifndef KAZHVAN_TOOL_PATH
#error "KAZHVAN_TOOL_PATH must name the kazhvan-tool binary"
#endif

namespace {

struct Run {
  int exitCode = -1;
  QByteArray out, err;
};

Run RunTool(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(KAZHVAN_TOOL_PATH), args);
  Run r;
  if (!p.waitForFinished(30000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

QByteArray I32(qint32 v) {
  char b[4];
  qToLittleEndian<qint32>(v, b);
  return QByteArray(b, 4);
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestTool : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void info_data();
  void info();
  void exportWritesCsv();
  void exportDamagedGivesWhatWasRead();
  void missingFile_data();
  void missingFile();
  void usage_data();
  void usage();

 private:
  QTemporaryDir dir_;
  QString saved(const LedgerTable &table, qint32 password, const QString &name) {
    const QString path = dir_.filePath(name);
    if (!WriteFile(path, LedgerFileBytes(table, password))) return {};
    return path;
  }
};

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
      << whole << 0 << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: whole\n");
  QTest::newRow("whole, password")
      << LedgerFileBytes(t, 987654) << 0
      << QByteArray("columns: 4\nrows: 3\npassword: set\nread: whole\n");
  QTest::newRow("cut inside the cells")
      << whole.left(whole.size() - 3) << 1
      << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: damaged\n");
  QTest::newRow("cut inside the header")
      << whole.left(6) << 1
      << QByteArray("columns: 4\nrows: ?\npassword: unknown\nread: damaged\n");
  QTest::newRow("impossible row count")
      << I32(4) + I32(0x7FFFFFFF) + I32(0) + I32(1) + "A" << 1
      << QByteArray("columns: 4\nrows: 2147483647\npassword: not set\nread: damaged\n");
  QTest::newRow("bytes after the cells")
      << whole + "x" << 1 << QByteArray("columns: 4\nrows: 3\npassword: not set\nread: damaged\n");
  // Three rows written, two in the header: cells are left over.
  QByteArray shrunk = whole;
  shrunk.replace(4, 4, I32(2));
  QTest::newRow("row count shrunk")
      << shrunk << 1 << QByteArray("columns: 4\nrows: 2\npassword: not set\nread: damaged\n");
  QTest::newRow("five columns") << I32(5) + I32(1) + I32(-3) + QByteArray(20, '\0') << 0
                                << QByteArray("columns: 5\nrows: 1\npassword: set\nread: whole\n");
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
  QVERIFY(!r.out.contains("987654"));
  QCOMPARE(r.err, exitCode == 1 ? (UnreadableLedgerMessage() + '\n').toUtf8() : QByteArray());
}

void TestTool::exportWritesCsv() {
  LedgerTable t;
  t.setRowCount(4);
  const QStringList row1 = {"1,250,000", "say \"hi\", then go", QStringLiteral("درآمد"),
                            QStringLiteral("دی 1391")};
  const QStringList row2 = {"", "two\r\nlines", "", "plain"};
  const QStringList row3 = {"5,000", "a\nb", "tail\"", "x\ry"};
  for (int c = 0; c < 4; ++c) {
    t.setCell(c, 1, row1[c]);
    t.setCell(c, 2, row2[c]);
    t.setCell(c, 3, row3[c]);
  }
  const QString path = saved(t, 5, QStringLiteral("export.zrv"));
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
  const QByteArray bytes = I32(1) + I32(3) + I32(0) + I32(1) + "A" + I32(2) + "12";
  const QString path = dir_.filePath(QStringLiteral("damaged.zrv"));
  QVERIFY(WriteFile(path, bytes));
  const Run r = RunTool({QStringLiteral("export"), path});
  QCOMPARE(r.exitCode, 1);
  // One column in the file: the other headers stay the table's own.
  const QString header = QStringLiteral("A,") + LedgerTable::HeaderText(1) + ',' +
                         LedgerTable::HeaderText(2) + ',' + LedgerTable::HeaderText(3);
  QCOMPARE(QString::fromUtf8(r.out), header + QStringLiteral("\r\n12,,,\r\n"));
  QCOMPARE(r.err, (UnreadableLedgerMessage() + '\n').toUtf8());
}

void TestTool::missingFile_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("info") << "info";
  QTest::newRow("export") << "export";
}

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

void TestTool::usage() {
  QFETCH(QStringList, args);
  const Run r = RunTool(args);
  QCOMPARE(r.exitCode, 64);
  QVERIFY(r.err.contains("usage"));
}

QTEST_GUILESS_MAIN(TestTool)
#include "test_tool.moc"
