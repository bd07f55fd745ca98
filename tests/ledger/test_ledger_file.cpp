#include "calendar/solar_calendar.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_generator.h"
#include "text/amount_text.h"
#include "text/conversion_error.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#endif

namespace {

// Builds ledger files byte by byte.
class Bytes {
 public:
  Bytes &i32(qint32 v) {
    char b[4];
    qToLittleEndian<qint32>(v, b);
    data_.append(b, 4);
    return *this;
  }
  Bytes &cell(const QByteArray &text) { return i32(qint32(text.size())).raw(text); }
  Bytes &raw(const QByteArray &b) {
    data_.append(b);
    return *this;
  }
  QByteArray data() const { return data_; }

 private:
  QByteArray data_;
};

const QByteArray kHeaderBytes[4] = {"\xE3\xC8\xE1\xDB", "\xD4\xD1\xCD", "\xD3\xD1\xDD\xD5\xE1",
                                    "\xCA\xC7\xD1\xED\xCE"};

// A well-formed file: C = 4, R = rows.size() + 1 with the ANSI header row.
QByteArray WellFormed(const QList<QList<QByteArray>> &rows, qint32 password = 0) {
  Bytes b;
  b.i32(4).i32(qint32(rows.size()) + 1).i32(password);
  for (int c = 0; c < 4; ++c) {
    b.cell(kHeaderBytes[c]);
    for (const auto &row : rows) b.cell(row.value(c));
  }
  return b.data();
}

// Every cell shown, column by column.
QStringList Cells(const LedgerTable &t) {
  QStringList out;
  for (int c = 0; c < LedgerTable::kColumns; ++c)
    for (int r = 0; r < t.rowCount(); ++r) out << t.cell(c, r);
  return out;
}

struct CellText {
  int column, row;
  QString text;
};

// The cells of a freshly emptied table of the given rows, with some set.
QStringList Grid(int rows, const QList<CellText> &set = {}) {
  LedgerTable t;
  t.setRowCount(std::max(rows, 2));
  for (const CellText &s : set) t.setCell(s.column, s.row, s.text);
  t.setRowCount(rows);
  return Cells(t);
}

// The header row as a file written by WellFormed gives it back.
QList<CellText> FileHeaders(QList<CellText> more = {}) {
  QList<CellText> cells;
  for (int c = 0; c < LedgerTable::kColumns; ++c) cells.append({c, 0, LedgerTable::HeaderText(c)});
  return cells + more;
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CountingListener : public LedgerTable::Listener {
 public:
  int resets = 0, others = 0;
  void cellChanged(int, int) override { ++others; }
  void rowCountChanged(int, int) override { ++others; }
  void currentChanged(int, int) override { ++others; }
  void tableReset() override { ++resets; }
};

LedgerTable TableWithAmounts(const QStringList &amounts) {
  LedgerTable t;
  t.setRowCount(int(amounts.size()) + 1);
  for (int i = 0; i < amounts.size(); ++i) {
    t.setCell(LedgerTable::Amount, i + 1, amounts[i]);
    t.setCell(LedgerTable::Heading, i + 1, QStringLiteral("درآمد"));
  }
  return t;
}

}  // namespace

Q_DECLARE_METATYPE(QList<CellText>)

class TestLedgerFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void paths_data();
  void paths();
  void unreadableMessage();

  void exampleBytes();
  void fiveColumnsLoadFourAndSaveFour();
  void threeRowsReplaceAnyTable();
  void headerRowComesFromFile();
  void roundTripsCodePageText();
  void roundTripsGeneratedBook();
  void typedTextComesBackAsTyped();
  void oldFilesReadTheYehBytePersian();
  void persianYehIsWrittenAsTheYehByte();
  void missingCharactersBecomeMarks();
  void emptyOnlyEntrySavesHeaderAlone();

  void missingFileLeavesEverything();
  void loadSendsOneReset();
  void damaged_data();
  void damaged();
  void cutHeaderAtEveryOffset();
  void unopenableFileIsDamaged();
  void memoryRunningOutIsDamage_data();
  void memoryRunningOutIsDamage();

  void rowCountBitFlipsAreDamage_data();
  void rowCountBitFlipsAreDamage();
  void shrunkCountOfLargeBook();
  void damagedRowsAreCapped();
  void piecesOfAnySizeReadAlike();

  void tidiesAmounts_data();
  void tidiesAmounts();
  void aLastEntryWithADescriptionIsKept_data();
  void aLastEntryWithADescriptionIsKept();
  void conversionErrorTouchesNothing();

  void backupOnFirstSaveOfDay();
  void noBackupForOtherPaths_data();
  void noBackupForOtherPaths();
  void failedBackupIsReported();
  void damagedBackupOfTodayIsReplaced_data();
  void damagedBackupOfTodayIsReplaced();
  void backupInPlaceOfAFolderIsReported();
  void messagesIsolatePaths();
  void leftoverSaveFilesRemoved();
  void failedSaveKeepsOldFile();
  void interruptedWriteKeepsOldFile();

 private:
  QTemporaryDir dir_;
  QChar separator_;
  QString path(const QString &name) const { return dir_.filePath(name); }
};

void TestLedgerFile::initTestCase() {
  QVERIFY(dir_.isValid());
  separator_ = DecimalSeparator();
  SetDecimalSeparator(QLatin1Char('.'));
}

void TestLedgerFile::cleanup() {
  SetDecimalSeparator(QLatin1Char('.'));
}

void TestLedgerFile::paths_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("ledger");
  QTest::addColumn<QString>("backup");
  QTest::addColumn<QString>("safety");
  QTest::newRow("plain") << "/data/book"
                         << "/data/book/doraradi.zrv"
                         << "/data/book/m_13900105.zrv"
                         << "/data/book/back/m_13900105-093005.zrv";
  QTest::newRow("trailing separator") << "/data/book/"
                                      << "/data/book/doraradi.zrv"
                                      << "/data/book/m_13900105.zrv"
                                      << "/data/book/back/m_13900105-093005.zrv";
}

void TestLedgerFile::paths() {
  QFETCH(QString, folder);
  QFETCH(QString, ledger);
  QFETCH(QString, backup);
  QFETCH(QString, safety);
  QCOMPARE(LedgerFileIn(folder), ledger);
  QCOMPARE(DailyBackupPath(folder, 13900105), backup);
  // The time in the name keeps each restore's copy apart.
  QCOMPARE(SafetyCopyPath(folder, 13900105, QTime(9, 30, 5)), safety);
  QCOMPARE(SafetyCopyPath(folder, 13900105, QTime(9, 30, 5), 2),
           safety.chopped(4) + QStringLiteral("-2.zrv"));
}

void TestLedgerFile::unreadableMessage() {
  const QString expected = QString::fromUtf8(
      "\xd9\x81\xd8\xa7\xdb\x8c\xd9\x84 \xd8\xa7\xd8\xb7\xd9\x84\xd8\xa7\xd8\xb9\xd8\xa7\xd8\xaa "
      "\xd9\x82\xd8\xa7\xd8\xa8\xd9\x84 \xd8\xae\xd9\x88\xd8\xa7\xd9\x86\xd8\xaf\xd9\x86  "
      "\xd9\x86\xdb\x8c\xd8\xb3\xd8\xaa");
  QCOMPARE(UnreadableLedgerMessage(), expected);
}

void TestLedgerFile::exampleBytes() {
  LedgerTable t;
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("1,000"));
  t.setCell(LedgerTable::Heading, 1, QStringLiteral("درآمد"));
  const QString file = path("example.zrv");
  const SaveResult r = SaveLedger(file, t, 0x01020304, {});
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  const QByteArray bytes = ReadFile(file);
  const QByteArray start = QByteArray::fromHex(
      "04000000"
      "02000000"
      "04030201"
      "04000000E3C8E1DB"
      "05000000312C303030");
  QCOMPARE(bytes.left(start.size()), start);
  // Then column 1: header "شرح" and an empty description.
  QCOMPARE(bytes.mid(start.size(), 11), QByteArray::fromHex("03000000D4D1CD00000000"));
  QCOMPARE(bytes, LedgerFileBytes(t, 0x01020304));
  QCOMPARE(bytes.size(), 12 + (8 + 9) + (7 + 4) + (9 + 9) + (9 + 4));
}

void TestLedgerFile::fiveColumnsLoadFourAndSaveFour() {
  Bytes b;
  b.i32(5).i32(2).i32(77);
  for (int c = 0; c < 4; ++c)
    b.cell(kHeaderBytes[c]).cell(c ? QByteArray("v") + char('0' + c) : "1,000");
  b.cell("extra").cell("more");
  const QString file = path("five.zrv");
  QVERIFY(WriteFile(file, b.data()));
  LedgerTable t;
  qint32 password = 0;
  LedgerFileInfo info;
  QCOMPARE(LoadLedger(file, t, password, &info), LoadStatus::Complete);
  QCOMPARE(info.columns, 5);
  QCOMPARE(info.rows, 2);
  QCOMPARE(password, 77);
  QCOMPARE(Cells(t),
           Grid(2, FileHeaders({{0, 1, "1,000"}, {1, 1, "v1"}, {2, 1, "v2"}, {3, 1, "v3"}})));

  QVERIFY(SaveLedger(file, t, password, {}).ok);
  const QByteArray saved = ReadFile(file);
  QCOMPARE(qFromLittleEndian<qint32>(saved.constData()), 4);
  QVERIFY(!saved.contains("extra"));
  QCOMPARE(saved, WellFormed({{"1,000", "v1", "v2", "v3"}}, 77));
}

void TestLedgerFile::threeRowsReplaceAnyTable() {
  const QString file = path("three.zrv");
  QVERIFY(WriteFile(file, WellFormed({{"1,000", "a"}, {"2,000", "b"}})));
  for (int before : {1, 2, 3, 50}) {
    LedgerTable t = GenerateLedger(before - 1 > 0 ? before - 1 : 1, 9);
    t.setRowCount(before);
    qint32 password = 5;
    QCOMPARE(LoadLedger(file, t, password), LoadStatus::Complete);
    QCOMPARE(t.rowCount(), 3);
    QCOMPARE(password, 0);
    QCOMPARE(t.currentRow(), 1);
    QCOMPARE(Cells(t),
             Grid(3, FileHeaders({{0, 1, "1,000"}, {1, 1, "a"}, {0, 2, "2,000"}, {1, 2, "b"}})));
    // The rows past the count were emptied too, not just hidden.
    t.setRowCount(60);
    for (int r = 3; r < 60; ++r)
      for (int c = 0; c < 4; ++c) QVERIFY(t.cell(c, r).isEmpty());
  }
}

void TestLedgerFile::headerRowComesFromFile() {
  Bytes b;
  b.i32(4).i32(1).i32(0);
  for (const char *h : {"A", "B", "C", "D"}) b.cell(h);
  const QString file = path("header.zrv");
  QVERIFY(WriteFile(file, b.data()));
  LedgerTable t;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, t, password), LoadStatus::Complete);
  QCOMPARE(t.rowCount(), 1);
  QCOMPARE(Cells(t), QStringList({"A", "B", "C", "D"}));
  QVERIFY(!t.headerFixed());
}

void TestLedgerFile::roundTripsCodePageText() {
  const QStringList texts = {
      QStringLiteral("خرید نان و شیر"),   QStringLiteral("کتاب بچه‌ها"),
      QStringLiteral("گچ، پژو؛ چای؟"),    QStringLiteral("Latin text 123 !@#"),
      QStringLiteral("«نقل» € …"),        QString(),
      QStringLiteral("هزینه کادو و برج"),
  };
  LedgerTable t;
  t.setRowCount(int(texts.size()) + 1);
  for (int i = 0; i < texts.size(); ++i) {
    t.setCell(LedgerTable::Amount, i + 1, QStringLiteral("1,000"));
    t.setCell(LedgerTable::Description, i + 1, texts[i]);
    t.setCell(LedgerTable::Heading, i + 1, texts[(i + 3) % texts.size()]);
  }
  const QString file = path("roundtrip.zrv");
  QVERIFY(SaveLedger(file, t, 99999999, {}).ok);
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(password, 99999999);
  QCOMPARE(Cells(back), Cells(t));
}

void TestLedgerFile::roundTripsGeneratedBook() {
  LedgerTable t = GenerateLedger(2000, 3);
  const QString file = path("generated.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(back.rowCount(), t.rowCount());
  // Month names and headings come back with the Persian Yeh they were written with.
  QCOMPARE(Cells(back), Cells(t));
}

void TestLedgerFile::typedTextComesBackAsTyped() {
  // What the keyboard types is what the book gives back after a restart:
  // the statement's word "چای" still finds last week's entry.
  LedgerTable t;
  t.setRowCount(3);
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("85,000"));
  t.setCell(LedgerTable::Description, 1, QStringLiteral("خرید چای"));
  t.setCell(LedgerTable::Heading, 1, QStringLiteral("هزینه مواد غذایی"));
  t.setCell(LedgerTable::Date, 1, QStringLiteral("دی 1405"));
  t.setCell(LedgerTable::Amount, 2, QStringLiteral("40,000"));
  // Typed on an Arabic keyboard: the file has one Yeh, which reads Persian.
  t.setCell(LedgerTable::Description, 2, QStringLiteral("شاي"));
  t.setCell(LedgerTable::Heading, 2, QStringLiteral("سایر مخارج"));
  t.setCell(LedgerTable::Date, 2, QStringLiteral("دي 1405"));
  const QString file = path("typed.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  for (int c = 0; c < LedgerTable::kColumns; ++c) QCOMPARE(back.cell(c, 1), t.cell(c, 1));
  QVERIFY(back.cell(LedgerTable::Description, 1).contains(QStringLiteral("چای")));
  QCOMPARE(back.cell(LedgerTable::Date, 1), MonthName(10) + QStringLiteral(" 1405"));
  QCOMPARE(back.cell(LedgerTable::Description, 2), QStringLiteral("شای"));
  QCOMPARE(back.cell(LedgerTable::Date, 2), QStringLiteral("دی 1405"));
  for (const QString &cell : Cells(back)) QVERIFY2(!cell.contains(QChar(0x064A)), qPrintable(cell));
}

void TestLedgerFile::oldFilesReadTheYehBytePersian() {
  // "تیر 1390" and "دی 1391" as an old Windows program wrote them: 0xED is
  // the only Yeh of the code page.
  const QString file = path("old.zrv");
  QVERIFY(WriteFile(
      file, WellFormed({{"5,000", "\xDF\xED\xDD", "\xCF\xD1\xC2\xE3\xCF", "\xCA\xED\xD1 1390"},
                        {"7,000", "", "\xCF\xD1\xC2\xE3\xCF", "\xCF\xED 1391"}})));
  LedgerTable t;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, t, password), LoadStatus::Complete);
  QCOMPARE(t.cell(LedgerTable::Date, 1), QStringLiteral("تیر 1390"));
  QCOMPARE(t.cell(LedgerTable::Date, 2), QStringLiteral("دی 1391"));
  QCOMPARE(t.cell(LedgerTable::Date, 1), MonthName(4) + QStringLiteral(" 1390"));
  // 0xDF stays the Arabic Kaf.
  QCOMPARE(t.cell(LedgerTable::Description, 1), QChar(0x0643) + QStringLiteral("یف"));
  QVERIFY(!t.cell(LedgerTable::Description, 1).contains(QChar(0x064A)));
  QCOMPARE(t.cell(LedgerTable::Heading, 2), QStringLiteral("درآمد"));
  QCOMPARE(PeriodKeyOf(t.cell(LedgerTable::Date, 1)), 139004);
  QCOMPARE(PeriodKeyOf(t.cell(LedgerTable::Date, 2)), 139110);
}

void TestLedgerFile::persianYehIsWrittenAsTheYehByte() {
  LedgerTable t;
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("1,000"));
  t.setCell(LedgerTable::Description, 1, QStringLiteral("کیف"));  // Persian Kaf and Yeh
  t.setCell(LedgerTable::Date, 1, MonthName(10) + QStringLiteral(" 1391"));
  const QByteArray bytes = LedgerFileBytes(t, 0);
  QVERIFY(bytes.contains(QByteArray::fromHex("03000000") + "\x98\xED\xDD"));
  QVERIFY(bytes.contains(QByteArray::fromHex("07000000") + "\xCF\xED 1391"));
}

void TestLedgerFile::missingCharactersBecomeMarks() {
  LedgerTable t;
  t.setCell(LedgerTable::Amount, 1, QStringLiteral("1,000"));
  t.setCell(LedgerTable::Description, 1,
            QString::fromUtf8("\xdb\xb1\xdb\xb2 \xe4\xb8\xad \xf0\x9f\x98\x80!"));  // ۱۲ 中 😀!
  const QString file = path("marks.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  // Persian digits keep their value; what has no counterpart becomes "?".
  QVERIFY(ReadFile(file).contains(QByteArray::fromHex("08000000") + "12 ? ??!"));
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(back.cell(LedgerTable::Description, 1), QStringLiteral("12 ? ??!"));
}

void TestLedgerFile::emptyOnlyEntrySavesHeaderAlone() {
  LedgerTable t;
  const QString file = path("headeronly.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  Bytes b;
  b.i32(4).i32(1).i32(0);
  for (const QByteArray &h : kHeaderBytes) b.cell(h);
  QCOMPARE(ReadFile(file), b.data());
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(back.rowCount(), 1);
  QVERIFY(!back.headerFixed());
}

void TestLedgerFile::missingFileLeavesEverything() {
  LedgerTable t = GenerateLedger(5, 2);
  t.setCurrent(2, 3);
  const QStringList before = Cells(t);
  qint32 password = 99;
  QCOMPARE(LoadLedger(path("nothing-here.zrv"), t, password), LoadStatus::Missing);
  QCOMPARE(password, 99);
  QCOMPARE(Cells(t), before);
  QCOMPARE(t.currentRow(), 3);
  QCOMPARE(t.currentColumn(), 2);
}

void TestLedgerFile::loadSendsOneReset() {
  const QString file = path("listen.zrv");
  QVERIFY(WriteFile(file, WellFormed({{"1,000"}, {"2,000"}})));
  LedgerTable t = GenerateLedger(10, 4);
  t.setCurrent(1, 8);
  CountingListener listener;
  t.addListener(&listener);
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, t, password), LoadStatus::Complete);
  QCOMPARE(listener.resets, 1);
  QCOMPARE(listener.others, 0);
  t.removeListener(&listener);
}

void TestLedgerFile::damaged_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("password");
  QTest::addColumn<QList<CellText>>("cells");
  QTest::addColumn<bool>("complete");

  const QByteArray valid = WellFormed({{"1,000", "x"}}, 7);
  const QList<CellText> validCells = FileHeaders({{0, 1, "1,000"}, {1, 1, "x"}});
  QTest::newRow("valid") << valid << 2 << 7 << validCells << true;
  // The writer never leaves bytes after the cells.
  QTest::newRow("trailing bytes are damage") << valid + "junk" << 2 << 7 << validCells << false;
  QTest::newRow("one trailing zero byte is damage")
      << valid + QByteArray(1, '\0') << 2 << 7 << validCells << false;
  QTest::newRow("empty file") << QByteArray() << 4 << 0 << QList<CellText>() << false;
  QTest::newRow("no columns, bytes after")
      << Bytes().i32(0).i32(3).i32(1).raw("123456789012").data() << 1 << 1 << QList<CellText>()
      << false;
  QTest::newRow("no columns, one row")
      << Bytes().i32(0).i32(1).i32(1).data() << 1 << 1 << QList<CellText>() << true;
  QTest::newRow("no columns, rows without bytes")
      << Bytes().i32(0).i32(3).i32(1).data() << 1 << 1 << QList<CellText>() << false;
  QTest::newRow("no rows") << Bytes().i32(4).i32(0).i32(1).data() << 1 << 1 << QList<CellText>()
                           << true;
  QTest::newRow("no rows, two billion columns")
      << Bytes().i32(0x7FFFFFFF).i32(0).i32(1).data() << 1 << 1 << QList<CellText>() << true;
  QTest::newRow("negative columns") << Bytes().i32(-1).i32(2).i32(1).cell("A").cell("B").data() << 1
                                    << 1 << QList<CellText>() << false;
  QTest::newRow("negative rows") << Bytes().i32(4).i32(-5).i32(1).cell("A").data() << 1 << 1
                                 << QList<CellText>() << false;
  QTest::newRow("most negative rows") << Bytes().i32(4).i32(qint32(0x80000000)).i32(1).data() << 1
                                      << 1 << QList<CellText>() << false;
  // Two rows reached, and the empty one at the end is dropped.
  QTest::newRow("two billion rows in 20 bytes")
      << Bytes().i32(4).i32(0x7FFFFFFF).i32(3).cell("A").cell("").data() << 1 << 3
      << QList<CellText>{{0, 0, "A"}} << false;
  QTest::newRow("empty rows at the end of a damaged file dropped")
      << Bytes()
             .i32(4)
             .i32(0x7FFFFFFF)
             .i32(3)
             .cell("A")
             .cell("1")
             .cell("")
             .cell("2")
             .raw(QByteArray(400, '\0'))
             .data()
      << 4 << 3 << QList<CellText>{{0, 0, "A"}, {0, 1, "1"}, {0, 3, "2"}} << false;
  QTest::newRow("two billion rows, no cells")
      << Bytes().i32(4).i32(0x7FFFFFFF).i32(3).data() << 1 << 3 << QList<CellText>() << false;
  QTest::newRow("two billion columns")
      << Bytes().i32(0x7FFFFFFF).i32(2).i32(0).cell("A").cell("1").cell("B").cell("x").data() << 2
      << 0 << QList<CellText>{{0, 0, "A"}, {0, 1, "1"}, {1, 0, "B"}, {1, 1, "x"}} << false;
  QTest::newRow("negative length stops")
      << Bytes().i32(4).i32(3).i32(0).cell("A").cell("1").i32(-1).raw("zzzz").data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}, {0, 1, "1"}} << false;
  QTest::newRow("huge length keeps the bytes there")
      << Bytes().i32(4).i32(2).i32(0).cell("A").i32(0x7FFFFFFF).raw("123").data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}, {0, 1, "123"}} << false;
  QTest::newRow("length past end keeps the bytes there")
      << Bytes().i32(4).i32(2).i32(0).cell("A").i32(10).raw("12").data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}, {0, 1, "12"}} << false;
  QTest::newRow("length field cut short")
      << Bytes().i32(4).i32(2).i32(0).cell("A").raw("\x05\x00").data() << 1 << 0
      << QList<CellText>{{0, 0, "A"}} << false;
  QTest::newRow("file ends after a column")
      << Bytes().i32(4).i32(2).i32(0).cell("A").cell("9").data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}, {0, 1, "9"}} << false;
  QTest::newRow("zero byte ends the text, not the cell")
      << Bytes().i32(1).i32(3).i32(0).cell("A").cell(QByteArray("ab\0cd", 5)).cell("e").data() << 3
      << 0 << QList<CellText>{{0, 0, "A"}, {0, 1, "ab"}, {0, 2, "e"}} << true;
  QTest::newRow("zero padding after the text")
      << Bytes().i32(1).i32(2).i32(0).cell("A").cell(QByteArray("7\0\0\0", 4)).data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}, {0, 1, "7"}} << true;
  QTest::newRow("cell of zero bytes only")
      << Bytes().i32(1).i32(2).i32(0).cell("A").cell(QByteArray("\0\0", 2)).data() << 2 << 0
      << QList<CellText>{{0, 0, "A"}} << true;
  // Three entries under a count of two: the cells end before the file does.
  // Column 0 is read whole, so both rows it reached are shown, scrambled.
  {
    QByteArray shrunk = WellFormed({{"1,000", "a"}, {"2,000", "b"}, {"3,000", "c"}});
    qToLittleEndian<qint32>(2, shrunk.data() + 4);
    QTest::newRow("row count shrunk")
        << shrunk << 2 << 0 << QList<CellText>{{0, 0, LedgerTable::HeaderText(0)},
                                               {0, 1, "1,000"},
                                               {1, 0, "2,000"},
                                               {1, 1, "3,000"},
                                               {2, 0, LedgerTable::HeaderText(1)},
                                               {2, 1, "a"},
                                               {3, 0, "b"},
                                               {3, 1, "c"}}
        << false;
    QByteArray grown = WellFormed({{"1,000"}});
    qToLittleEndian<qint32>(3, grown.data() + 4);
    // 4 x 2 cells read as 4 x 3: column 0 takes three, the file ends in column 2.
    QTest::newRow("row count grown")
        << grown << 3 << 0
        << QList<CellText>{{0, 0, LedgerTable::HeaderText(0)}, {0, 1, "1,000"},
                           {0, 2, LedgerTable::HeaderText(1)}, {1, 0, ""},
                           {1, 1, LedgerTable::HeaderText(2)}, {2, 0, LedgerTable::HeaderText(3)}}
        << false;
  }
  QTest::newRow("bad cell in a dropped column")
      << Bytes().i32(5).i32(1).i32(0).cell("A").cell("B").cell("C").cell("D").i32(-3).data() << 1
      << 0 << QList<CellText>{{0, 0, "A"}, {1, 0, "B"}, {2, 0, "C"}, {3, 0, "D"}} << false;
}

void TestLedgerFile::damaged() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, rows);
  QFETCH(int, password);
  QFETCH(QList<CellText>, cells);
  QFETCH(bool, complete);
  const QString file = path("damaged.zrv");
  QVERIFY(WriteFile(file, bytes));
  // A table full of other cells first: none of them may survive the load.
  LedgerTable t = GenerateLedger(20, 5);
  qint32 stored = -1;
  const LoadStatus status = LoadLedger(file, t, stored);
  QCOMPARE(status, complete ? LoadStatus::Complete : LoadStatus::Damaged);
  QCOMPARE(t.rowCount(), rows);
  QCOMPARE(stored, password);
  QCOMPARE(Cells(t), Grid(rows, cells));
  QVERIFY(t.storedRows() <= std::max(rows, 21));
  // The same parse straight from memory, and from a device read in small pieces.
  LedgerTable m;
  qint32 mp = 0;
  LedgerFileInfo info;
  QCOMPARE(LoadLedgerFromBytes(bytes.constData(), bytes.size(), m, mp, &info), status);
  QCOMPARE(Cells(m), Cells(t));
  if (complete) QCOMPARE(info.cellsEnd, qint64(bytes.size()));
  for (qint64 chunk : {1, 3, 5}) {
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    LedgerTable d;
    qint32 dp = 0;
    QCOMPARE(LoadLedgerFromDevice(buffer, d, dp, nullptr, chunk), status);
    QCOMPARE(Cells(d), Cells(t));
    QCOMPARE(dp, password);
  }
  QCOMPARE(LedgerFileIsWhole(file), complete);
}

void TestLedgerFile::cutHeaderAtEveryOffset() {
  const QByteArray valid = WellFormed({{"1,000"}}, 9);
  const QString file = path("cut.zrv");
  for (int size = 0; size <= 12; ++size) {
    QVERIFY(WriteFile(file, valid.left(size)));
    LedgerTable t = GenerateLedger(6, 1);
    qint32 password = 0;
    LedgerFileInfo info;
    const LoadStatus status = LoadLedger(file, t, password, &info);
    // C and R keep 4 and the password 0 (none) until the file holds them; a
    // header that ends at 12 bytes has R = 2 that the file cannot hold: one row.
    QCOMPARE(status, LoadStatus::Damaged);
    QCOMPARE(info.headerFieldsRead, size / 4);
    QCOMPARE(info.columns, 4);
    QCOMPARE(info.rows, size >= 8 ? 2 : 4);
    QCOMPARE(password, size >= 12 ? 9 : 0);
    QCOMPARE(t.rowCount(), size >= 8 ? 1 : 4);
    QCOMPARE(Cells(t), Grid(t.rowCount()));
  }
}

void TestLedgerFile::unopenableFileIsDamaged() {
  // A folder stands where the file should be: it exists and cannot be read.
  const QString folder = path("afolder.zrv");
  QVERIFY(QDir().mkpath(folder));
  LedgerTable t = GenerateLedger(6, 1);
  qint32 password = 0;
  password = 55;
  QCOMPARE(LoadLedger(folder, t, password), LoadStatus::Damaged);
  QCOMPARE(password, 0);
  QCOMPARE(t.rowCount(), 4);
  QCOMPARE(Cells(t), Grid(4));
}

void TestLedgerFile::memoryRunningOutIsDamage_data() {
  QTest::addColumn<QByteArray>("bytes");
  // Sixteen megabytes of empty cells under a header that claims two billion
  // rows: room for four million rows, far more than memory for them.
  const int size = 16 * 1024 * 1024;
  const QByteArray rest(size, '\0');
  QTest::newRow("four columns of empty cells")
      << Bytes().i32(4).i32(0x7FFFFFFF).i32(0).cell("A").cell("B").raw(rest).data();
  // One column: the last cell, four million rows down, is not empty.
  QTest::newRow("one column, a far cell")
      << Bytes().i32(1).i32(0x7FFFFFFF).i32(0).cell("A").cell("B").raw(rest).cell("Z").data();
}

// Memory that runs out while a file is read ends the reading like any other
// failure: the file is damaged, and what was read stays.
void TestLedgerFile::memoryRunningOutIsDamage() {
#if !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__)
  QSKIP("needs an address space limit (Linux, without the address sanitizer)");
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  QSKIP("needs an address space limit, which the address sanitizer cannot run under");
#endif
#endif
  QFETCH(QByteArray, bytes);
  const QString file = path("much.zrv");
  QVERIFY(WriteFile(file, bytes));
  qint64 virtualKb = 0;
  {
    QFile status(QStringLiteral("/proc/self/status"));
    QVERIFY(status.open(QIODevice::ReadOnly));
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmSize:"))
        virtualKb = line.mid(7).trimmed().split(' ').front().toLongLong();
  }
  QVERIFY(virtualKb > 0);

  LedgerTable t;
  qint32 password = -1;
  rlimit saved{};
  QVERIFY(getrlimit(RLIMIT_AS, &saved) == 0);
  rlimit small = saved;
  // Room for the file's bytes and a little more, not for millions of rows.
  small.rlim_cur = rlim_t(virtualKb * 1024 + 160 * 1024 * 1024);
  if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < small.rlim_cur)
    QSKIP("limit already lower");
  QVERIFY(setrlimit(RLIMIT_AS, &small) == 0);
  LoadStatus status = LoadStatus::Missing;
  bool threw = false;
  try {
    status = LoadLedger(file, t, password);
  } catch (const std::bad_alloc &) {
    threw = true;
  }
  setrlimit(RLIMIT_AS, &saved);

  QVERIFY2(!threw, "the reader let the allocation failure through");
  QCOMPARE(status, LoadStatus::Damaged);
  QCOMPARE(password, 0);
  QCOMPARE(t.cell(0, 0), QStringLiteral("A"));
  QCOMPARE(t.cell(0, 1), QStringLiteral("B"));
  QVERIFY(t.rowCount() >= 2);
#endif
}

void TestLedgerFile::rowCountBitFlipsAreDamage_data() {
  QTest::addColumn<int>("bit");
  for (int bit = 0; bit < 32; ++bit) QTest::addRow("bit %d", bit) << bit;
}

// Any one-bit error in the row count makes the cells end before or after
// the last byte: never whole, and never more rows than the file reached.
void TestLedgerFile::rowCountBitFlipsAreDamage() {
  QFETCH(int, bit);
  static const QByteArray book = [] {
    LedgerTable t = GenerateLedger(3000, 21);
    return LedgerFileBytes(t, 0);
  }();
  QByteArray bytes = book;
  const qint32 rows = qFromLittleEndian<qint32>(bytes.constData() + 4);
  qToLittleEndian<qint32>(qint32(quint32(rows) ^ (1u << bit)), bytes.data() + 4);
  const QString file = path("flipped.zrv");
  QVERIFY(WriteFile(file, bytes));
  LedgerTable t;
  qint32 password = 0;
  LedgerFileInfo info;
  QCOMPARE(LoadLedger(file, t, password, &info), LoadStatus::Damaged);
  QVERIFY(!LedgerFileIsWhole(file));
  // A smaller count leaves bytes over; a larger one runs out of them.
  if (info.rows >= 0 && info.rows < rows) QVERIFY(info.cellsEnd < info.fileSize);
  QVERIFY(t.rowCount() <= std::max(1, 4 * rows));
  QVERIFY(t.storedRows() <= std::max(t.rowCount(), 2));
}

void TestLedgerFile::shrunkCountOfLargeBook() {
  // 100,001 rows with bit 16 lost read as 34,465.
  LedgerTable book = GenerateLedger(100000, 4);
  QCOMPARE(book.rowCount(), 100001);
  QByteArray bytes = LedgerFileBytes(book, 0);
  qToLittleEndian<qint32>(34465, bytes.data() + 4);
  const QString file = path("shrunk.zrv");
  QVERIFY(WriteFile(file, bytes));
  LedgerTable t;
  qint32 password = 0;
  LedgerFileInfo info;
  QCOMPARE(LoadLedger(file, t, password, &info), LoadStatus::Damaged);
  QCOMPARE(info.rows, 34465);
  QVERIFY(info.cellsEnd < info.fileSize);
  QCOMPARE(t.rowCount(), 34465);
  // Column 0 is the book's own, as far as it goes.
  for (int r = 0; r < 34465; r += 1111)
    QCOMPARE(t.cell(LedgerTable::Amount, r), book.cell(LedgerTable::Amount, r));
}

// A count the file cannot hold, over many small cells: the table still
// stays far below the rows the count asks for.
void TestLedgerFile::damagedRowsAreCapped() {
  Bytes b;
  b.i32(4).i32(0x7FFFFFFF).i32(0);
  for (int i = 0; i < 100000; ++i) b.cell("1");
  const QByteArray bytes = b.data();
  const QString file = path("capped.zrv");
  QVERIFY(WriteFile(file, bytes));
  LedgerTable t;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, t, password), LoadStatus::Damaged);
  QCOMPARE(qint64(t.rowCount()), (bytes.size() - 12) / 36);
  QVERIFY(t.storedRows() <= t.rowCount());
  QCOMPARE(t.cell(LedgerTable::Amount, t.rowCount() - 1), QStringLiteral("1"));
}

void TestLedgerFile::piecesOfAnySizeReadAlike() {
  LedgerTable book = GenerateLedger(1500, 8);
  const QString file = path("pieces.zrv");
  QVERIFY(SaveLedger(file, book, 31, {}).ok);
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  LedgerTable whole;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, whole, password), LoadStatus::Complete);
  for (qint64 chunk : {1, 2, 7, 1000, 1 << 20}) {
    QVERIFY(f.seek(0));
    LedgerTable t;
    qint32 p = 0;
    QCOMPARE(LoadLedgerFromDevice(f, t, p, nullptr, chunk), LoadStatus::Complete);
    QCOMPARE(p, 31);
    QCOMPARE(Cells(t), Cells(whole));
  }
}

void TestLedgerFile::tidiesAmounts_data() {
  QTest::addColumn<QStringList>("amounts");
  QTest::addColumn<QStringList>("saved");
  QTest::newRow("grouped") << QStringList{"1234567"} << QStringList{"1,234,567"};
  QTest::newRow("regrouped") << QStringList{"1,2,34"} << QStringList{"1,234"};
  QTest::newRow("kept") << QStringList{"12,345"} << QStringList{"12,345"};
  QTest::newRow("short with comma") << QStringList{"12,3", "1,"} << QStringList{"123", "1"};
  QTest::newRow("point counts as a character") << QStringList{"12.5"} << QStringList{"1,2.5"};
  QTest::newRow("last empty dropped") << QStringList{"1,000", ""} << QStringList{"1,000"};
  QTest::newRow("last zero dropped") << QStringList{"5000", "0"} << QStringList{"5,000"};
  QTest::newRow("last zeros dropped") << QStringList{"5000", "0,00"} << QStringList{"5,000"};
  QTest::newRow("only the last row is examined")
      << QStringList{"1,000", "", ""} << QStringList{"1,000", ""};
  QTest::newRow("middle row without amount written")
      << QStringList{"1,000", "", "2000"} << QStringList{"1,000", "", "2,000"};
  QTest::newRow("only entry empty") << QStringList{""} << QStringList{};
}

void TestLedgerFile::tidiesAmounts() {
  QFETCH(QStringList, amounts);
  QFETCH(QStringList, saved);
  LedgerTable t = TableWithAmounts(amounts);
  const QString file = path("tidy.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  QCOMPARE(t.rowCount(), int(saved.size()) + 1);
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(back.rowCount(), int(saved.size()) + 1);
  for (int i = 0; i < saved.size(); ++i) {
    QCOMPARE(t.cell(LedgerTable::Amount, i + 1), saved[i]);
    QCOMPARE(back.cell(LedgerTable::Amount, i + 1), saved[i]);
  }
}

void TestLedgerFile::aLastEntryWithADescriptionIsKept_data() {
  QTest::addColumn<QString>("amount");
  QTest::addColumn<QString>("description");
  QTest::addColumn<int>("rows");
  QTest::newRow("description, no amount: kept") << "" << "bread" << 3;
  QTest::newRow("description, amount 0: kept") << "0" << "bread" << 3;
  QTest::newRow("blanks only: dropped") << "" << "  " << 2;
  QTest::newRow("nothing: dropped") << "" << "" << 2;
}

void TestLedgerFile::aLastEntryWithADescriptionIsKept() {
  QFETCH(QString, amount);
  QFETCH(QString, description);
  QFETCH(int, rows);
  LedgerTable t = TableWithAmounts({QStringLiteral("1000"), amount});
  t.setCell(LedgerTable::Description, 2, description);
  const QString file = path("described.zrv");
  QVERIFY(SaveLedger(file, t, 0, {}).ok);
  LedgerTable back;
  qint32 password = 0;
  QCOMPARE(LoadLedger(file, back, password), LoadStatus::Complete);
  QCOMPARE(back.rowCount(), rows);
  if (rows == 3) QCOMPARE(back.cell(LedgerTable::Description, 2), description);
}

void TestLedgerFile::conversionErrorTouchesNothing() {
  const QString file = path("keep.zrv");
  const QByteArray old = WellFormed({{"9,000"}});
  QVERIFY(WriteFile(file, old));
  // A lone "-" does not read as an amount. (An amount typed with "." once
  // did not either where the system's separator is another; it reads now.)
  LedgerTable t = TableWithAmounts({"1234567", "-"});
  const QString ledger = LedgerFileIn(dir_.path());
  BackupPlan plan{file, dir_.path(), 14000101};
  QVERIFY_THROWS_EXCEPTION(ConversionError, SaveLedger(file, t, 0, plan));
  QCOMPARE(ReadFile(file), old);
  QCOMPARE(t.rowCount(), 3);
  QCOMPARE(t.cell(LedgerTable::Amount, 1), QStringLiteral("1234567"));
  QVERIFY(!QFile::exists(DailyBackupPath(dir_.path(), 14000101)));
}

void TestLedgerFile::backupOnFirstSaveOfDay() {
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const BackupPlan day1{ledger, data.path(), 14020315};
  LedgerTable t = TableWithAmounts({"1,000"});

  SaveResult r = SaveLedger(ledger, t, 0, day1);
  QVERIFY(r.ok);
  QVERIFY(r.backupMade);
  const QByteArray first = ReadFile(ledger);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14020315)), first);

  t.setCell(LedgerTable::Amount, 1, QStringLiteral("2,000"));
  r = SaveLedger(ledger, t, 0, day1);
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(ReadFile(ledger) != first);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14020315)), first);

  const BackupPlan day2{ledger, data.path(), 14020316};
  r = SaveLedger(ledger, t, 0, day2);
  QVERIFY(r.backupMade);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14020316)), ReadFile(ledger));
  QCOMPARE(QDir(data.path()).entryList(QDir::Files).size(), 3);
}

void TestLedgerFile::noBackupForOtherPaths_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("another file") << "copy.zrv";
  QTest::newRow("the same file by another text") << "./doraradi.zrv";
  QTest::newRow("a file in a subfolder") << "sub/doraradi.zrv";
}

void TestLedgerFile::noBackupForOtherPaths() {
  QFETCH(QString, target);
  QTemporaryDir data;
  QVERIFY(QDir(data.path()).mkpath("sub"));
  const BackupPlan plan{LedgerFileIn(data.path()), data.path(), 14020315};
  LedgerTable t = TableWithAmounts({"1,000"});
  const SaveResult r = SaveLedger(QDir(data.path()).filePath(target), t, 0, plan);
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(!QFile::exists(DailyBackupPath(data.path(), 14020315)));
}

void TestLedgerFile::failedBackupIsReported() {
  // The book saves; its backup cannot be written (its folder is gone).
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const QString gone = QDir(data.path()).filePath("gone");
  LedgerTable t = TableWithAmounts({"1,000"});
  SaveResult r = SaveLedger(ledger, t, 0, {ledger, gone, 14020315});
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(r.error.isEmpty());
  const QString backup = QDir::toNativeSeparators(DailyBackupPath(gone, 14020315));
  QVERIFY2(r.backupError.contains(QChar(0x2066) + backup + QChar(0x2069)),
           qPrintable(r.backupError));
  QVERIFY(r.backupError.contains(QStringLiteral("نوشته نشد: ")));
  QVERIFY(!r.backupError.endsWith(QStringLiteral(": ")));  // a reason follows

  // Once the folder is back, the next save makes the day's backup.
  QVERIFY(QDir().mkpath(gone));
  r = SaveLedger(ledger, t, 0, {ledger, gone, 14020315});
  QVERIFY(r.backupMade);
  QVERIFY(r.backupError.isEmpty());
  QCOMPARE(ReadFile(DailyBackupPath(gone, 14020315)), ReadFile(ledger));
  // And the save after that has nothing to report.
  r = SaveLedger(ledger, t, 0, {ledger, gone, 14020315});
  QVERIFY(!r.backupMade);
  QVERIFY(r.backupError.isEmpty());
}

void TestLedgerFile::damagedBackupOfTodayIsReplaced_data() {
  QTest::addColumn<QByteArray>("damaged");
  const QByteArray old = WellFormed({{"5,000", "old"}, {"6,000"}});
  QTest::newRow("cut short") << old.left(old.size() - 5);
  QTest::newRow("bytes after the cells") << old + "x";
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("header only") << old.left(12);
}

void TestLedgerFile::damagedBackupOfTodayIsReplaced() {
  QFETCH(QByteArray, damaged);
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const QString backup = DailyBackupPath(data.path(), 14020315);
  QVERIFY(WriteFile(backup, damaged));
  LedgerTable t = TableWithAmounts({"1,000", "2,000"});
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14020315});
  QVERIFY(r.ok);
  QVERIFY(r.backupMade);
  QVERIFY2(r.backupError.isEmpty(), qPrintable(r.backupError));
  QCOMPARE(ReadFile(backup), ReadFile(ledger));
  // The damaged one is kept under a name no one takes for a backup.
  const QFileInfo aside(r.backupSetAside);
  QCOMPARE(aside.absolutePath(), QFileInfo(backup).absolutePath());
  QCOMPARE(ReadFile(r.backupSetAside), damaged);
  QVERIFY(aside.fileName().startsWith(QStringLiteral("m_14020315-damaged-")));
  QVERIFY(
      !QRegularExpression(QStringLiteral("^m_[0-9]+\\.zrv$")).match(aside.fileName()).hasMatch());
  QCOMPARE(QDir(data.path()).entryList(QDir::Files).size(), 3);
}

void TestLedgerFile::backupInPlaceOfAFolderIsReported() {
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const QString backup = DailyBackupPath(data.path(), 14020315);
  QVERIFY(QDir().mkpath(QDir(backup).filePath("inside")));
  LedgerTable t = TableWithAmounts({"1,000"});
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14020315});
  QVERIFY(r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(r.backupError.contains(QDir::toNativeSeparators(backup)));
  QVERIFY(QFileInfo(QDir(backup).filePath("inside")).isDir());
}

void TestLedgerFile::messagesIsolatePaths() {
  LedgerTable t = TableWithAmounts({"1,000"});
  const QString nowhere = path("no-such-folder/doraradi.zrv");
  const SaveResult r = SaveLedger(nowhere, t, 0, {});
  QVERIFY(!r.ok);
  const QString isolated = QChar(0x2066) + QDir::toNativeSeparators(nowhere) + QChar(0x2069);
  QVERIFY2(r.error.startsWith(QStringLiteral("فایل ") + isolated + QStringLiteral(" نوشته نشد: ")),
           qPrintable(r.error));
  QVERIFY(r.error.size() > QStringLiteral("فایل  نوشته نشد: ").size() + isolated.size());
}

void TestLedgerFile::leftoverSaveFilesRemoved() {
  QTemporaryDir data;
  QDir dir(data.path());
  QVERIFY(dir.mkpath("back"));
  QVERIFY(dir.mkpath("doraradi.zrv.AbCdEf.d"));
  const QStringList ours = {"doraradi.zrv.AbCdEf", "m_14020315.zrv.XyZabc", "m_1.zrv.qwerty"};
  const QStringList others = {"doraradi.zrv",
                              "m_14020315.zrv",
                              "doraradi.zrv.abc",
                              "doraradi.zrv.AbCdE1",
                              "doraradi.zrv.AbCdEfG",
                              "other.zrv.AbCdEf",
                              "m_x.zrv.AbCdEf",
                              "m_14020315-damaged-20260101-101010.zrv",
                              "doraradi-damaged-20260101-101010.zrv",
                              "notes.txt",
                              "back/doraradi.zrv.AbCdEf"};
  for (const QString &name : ours + others) QVERIFY(WriteFile(dir.filePath(name), "x"));
  // A file named the way Qt names the temporary file of a save. The object
  // goes before the clean-up: on Windows it may keep its file open.
  QString qtName;
  {
    QTemporaryFile qtNamed(LedgerFileIn(data.path()));
    qtNamed.setAutoRemove(false);
    QVERIFY(qtNamed.open());
    qtName = qtNamed.fileName();
  }
  QVERIFY(QFile::exists(qtName));

  RemoveLeftoverSaveFiles(data.path());
  for (const QString &name : ours) QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
  for (const QString &name : others) QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
  QVERIFY2(!QFile::exists(qtName), qPrintable(qtName));
  QVERIFY(QFileInfo(dir.filePath("doraradi.zrv.AbCdEf.d")).isDir());
}

void TestLedgerFile::failedSaveKeepsOldFile() {
  LedgerTable t = TableWithAmounts({"1,000"});
  // A folder that does not exist cannot take the file.
  const QString nowhere = path("no-such-folder/doraradi.zrv");
  SaveResult r = SaveLedger(nowhere, t, 0, {nowhere, path("no-such-folder"), 14000101});
  QVERIFY(!r.ok);
  QVERIFY(!r.backupMade);
  QVERIFY(r.error.contains(QStringLiteral("doraradi.zrv")));
  QVERIFY(r.error.contains(QStringLiteral("نوشته نشد")));

#ifdef Q_OS_UNIX
  if (geteuid() == 0) QSKIP("a read-only folder does not stop root");
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const QByteArray old = WellFormed({{"9,000"}});
  QVERIFY(WriteFile(ledger, old));
  QVERIFY(QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14000101});
  QFile::setPermissions(data.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QVERIFY(!r.ok);
  QVERIFY(r.error.contains(QDir::toNativeSeparators(ledger)));
  QCOMPARE(ReadFile(ledger), old);
#endif
}

void TestLedgerFile::interruptedWriteKeepsOldFile() {
#ifndef Q_OS_UNIX
  QSKIP("needs a file size limit");
#else
  // A file size limit makes the write fail partway, as a full disk would.
  QTemporaryDir data;
  const QString ledger = LedgerFileIn(data.path());
  const QByteArray old = WellFormed({{"9,000"}});
  QVERIFY(WriteFile(ledger, old));
  LedgerTable t = GenerateLedger(5000, 8);

  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
  const SaveResult r = SaveLedger(ledger, t, 0, {ledger, data.path(), 14000101});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  QVERIFY(!r.ok);
  QCOMPARE(ReadFile(ledger), old);
  // The day's backup comes before the save and holds the book as it was.
  QVERIFY(r.backupMade);
  QCOMPARE(ReadFile(DailyBackupPath(data.path(), 14000101)), old);
  QCOMPARE(QDir(data.path()).entryList(QDir::Files),
           (QStringList{"doraradi.zrv", "m_14000101.zrv"}));
#endif
}

QTEST_GUILESS_MAIN(TestLedgerFile)
#include "test_ledger_file.moc"
