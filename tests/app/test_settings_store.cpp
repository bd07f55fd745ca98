/*
 * Checks how a setting is located, stored and kept intact, above all the data folder. The path
 * rules run against a store in memory that logs what it is asked for; the INI store runs against
 * real files, and on Windows the registry store runs against a key named after the process.
 * XDG_CONFIG_HOME is redirected once before the tests, and init() empties that folder before each
 * test and each data row, so no test may count on what another wrote. Many tests write through one
 * store object and read through a fresh one, which makes the file or registry, and not memory,
 * supply the answer.
 */
#include "app/settings_store.h"
#include "ledger/safe_file.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Remembers every key path it was asked for and answers from a map of
// "key path|value name".
class RecordingStore : public SettingsStore {
 public:
  // Lookup here is exact, letter case included, unlike the INI store's. A test must therefore file
  // a value under precisely the path it expects to be read.
  QMap<QString, QString> values;
  // Mutable because readText() is const yet has to log. Tests compare the whole list, so a second
  // read or a fallback path fails them even when the value returned is right.
  mutable QStringList readPaths;
  QStringList writes;  // "key path|value name=value"

  // The path is logged before the lookup, so a read that finds nothing still counts. A missing
  // entry yields a null QString.
  QString readText(const QString &keyPath, const QString &valueName) const override {
    readPaths << keyPath;
    return values.value(keyPath + QLatin1Char('|') + valueName);
  }
  // A write is logged but not added to values, so a later read from this store does not see it.
  bool writeText(const QString &keyPath, const QString &valueName, const QString &value) override {
    writes << keyPath + QLatin1Char('|') + valueName + QLatin1Char('=') + value;
    return true;
  }
};

// A file that cannot be opened and an empty file both give an empty array, so compare with known
// non-empty bytes to prove that a file is there.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Missing parent folders are made first, since QFile::open() does not create them. A short write
// counts as failure; the file is closed when f goes out of scope.
bool WriteAll(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init() comes before each row, not just before each test.
class TestSettingsStore : public QObject {
  Q_OBJECT

  QTemporaryDir config_;  // stands in for the user's configuration folder
  // Set by init(). Nothing exists at this path until a test or a store creates it, and the
  // Durozuza folder is missing too.
  QString iniPath_;

 private slots:
  void initTestCase() {
    // A failure here ends the run before a test starts, so the tests never go on without a usable
    // folder of their own.
    QVERIFY(config_.isValid());
    // Never the real user's settings, whatever a test below does.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }
  // Only the content is thrown away: the folder comes back under the same path, so XDG_CONFIG_HOME
  // set in initTestCase() stays right. Without this, a registry.ini left by one test would be
  // found by the tests that expect a missing file.
  void init() {
    iniPath_ = QDir(config_.path()).filePath(QStringLiteral("Durozuza/registry.ini"));
    QDir(config_.path()).removeRecursively();
    QDir().mkpath(config_.path());
  }

  // The rows pin down one rule: a path that holds "software" and does not hold "wow", both in
  // whatever letter case, gets "wow6432node\" inserted after its first 9 characters, the length of
  // "software\". Other paths come back as they were.
  void rewriteKeyPath_data() {
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data folder key") << "software\\durozuza"
                                     << "software\\wow6432node\\durozuza";
    QTest::newRow("keeps the letter case") << "Software\\Durozuza"
                                           << "Software\\wow6432node\\Durozuza";
    QTest::newRow("upper-case software") << "SOFTWARE\\X"
                                         << "SOFTWARE\\wow6432node\\X";
    // A path that already names the 32-bit branch is left alone, so rewriting twice gives the same
    // result as rewriting once.
    QTest::newRow("probe path holds wow")
        << "SOFTWARE\\wow6432node\\Microsoft\\Direct3D\\Drivers\\Direct3D HAL"
        << "SOFTWARE\\wow6432node\\Microsoft\\Direct3D\\Drivers\\Direct3D HAL";
    QTest::newRow("WOW in capitals") << "software\\WOW6432Node\\x"
                                     << "software\\WOW6432Node\\x";
    QTest::newRow("mixed-case wow") << "Software\\wOw\\x"
                                    << "Software\\wOw\\x";
    // The test for "wow" is a plain substring match: "snowowl" holds it from its fourth letter,
    // which is enough to stop the rewrite.
    QTest::newRow("wow inside a word") << "software\\snowowl"
                                       << "software\\snowowl";
    QTest::newRow("no software") << "hardware\\durozuza"
                                 << "hardware\\durozuza";
    QTest::newRow("empty") << ""
                           << "";
    // The insertion point is after the 9th character wherever the word was.
    QTest::newRow("software later in the path") << "my\\software\\x"
                                                << "my\\softwawow6432node\\re\\x";
    // The input has 9 + 400 = 409 characters. The result keeps the first 9, adds the 12 of
    // "wow6432node\" and then just 300 of the rest, 321 in all; the last 100 are dropped.
    QTest::newRow("at most 300 characters of the rest")
        << QStringLiteral("software\\") + QString(400, QLatin1Char('a'))
        << QStringLiteral("software\\wow6432node\\") + QString(300, QLatin1Char('a'));
  }
  void rewriteKeyPath() {
    QFETCH(QString, keyPath);
    QFETCH(QString, expected);
    QCOMPARE(RewriteKeyPathForWow64(keyPath), expected);
  }

  void readSettingPath_data() {
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("readPath");
    QTest::newRow("32-bit: unchanged") << false << "software\\durozuza"
                                       << "software\\durozuza";
    QTest::newRow("64-bit: rewritten") << true << "software\\durozuza"
                                       << "software\\wow6432node\\durozuza";
    // With the flag off the path is not looked at: this one would qualify for the rewrite, yet it
    // is read as it stands.
    QTest::newRow("32-bit: no rewrite even without wow") << false << "SOFTWARE\\x"
                                                         << "SOFTWARE\\x";
    QTest::newRow("64-bit: a wow path stays") << true << "Software\\WoW64\\x"
                                              << "Software\\WoW64\\x";
  }
  void readSettingPath() {
    QFETCH(bool, wow64);
    QFETCH(QString, keyPath);
    QFETCH(QString, readPath);
    RecordingStore store;
    // The value sits only under the expected path, so a read of the other path would return empty
    // text.
    store.values[readPath + QStringLiteral("|doraradi")] = QStringLiteral("D:\\book\\");
    QCOMPARE(ReadSetting(store, keyPath, QStringLiteral("doraradi"), wow64),
             QStringLiteral("D:\\book\\"));
    // Exactly one read is allowed. Trying the plain path as well as the rewritten one would add a
    // second entry and fail here.
    QCOMPARE(store.readPaths, QStringList{readPath});
  }

  void dataFolderReadAndWrite_data() {
    QTest::addColumn<bool>("wow64");
    QTest::newRow("32-bit") << false;
    QTest::newRow("64-bit") << true;
  }
  void dataFolderReadAndWrite() {
    QFETCH(bool, wow64);
    RecordingStore store;
    // The store is empty and the result is not used; what counts is the path asked for, and that
    // an empty answer leads to no second try elsewhere.
    ReadDataFolder(store, wow64);
    QCOMPARE(store.readPaths, QStringList{wow64 ? QStringLiteral("software\\wow6432node\\durozuza")
                                                : QStringLiteral("software\\durozuza")});
    // The write is never rewritten.
    QVERIFY(WriteDataFolder(store, QStringLiteral("C:\\data")));
    // Reads ask for the key in small letters while writes use capitals, so a backend has to ignore
    // letter case to find what it wrote itself. The folder is passed on without an added trailing
    // backslash.
    QCOMPARE(store.writes, QStringList{QStringLiteral("Software\\Durozuza|doraradi=C:\\data")});
  }

  void probe_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << false << "" << false;
    QTest::newRow("empty text") << true << "" << false;
    QTest::newRow("text") << true << "d3d9.dll" << true;
    // The text is not trimmed before the test for emptiness, so a single blank already counts as
    // present.
    QTest::newRow("a blank is text") << true << " " << true;
  }
  void probe() {
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    RecordingStore store;
    // The "missing" row leaves the map without an entry, while "empty text" stores one. Both must
    // give false.
    if (present) store.values[kWow64ProbeKey + QStringLiteral("|base")] = value;
    QCOMPARE(ProbeWow64(store), expected);
    // The probe names the wow6432node branch itself and reads it once, whether or not the value is
    // there.
    QCOMPARE(store.readPaths,
             QStringList{QStringLiteral(
                 "SOFTWARE\\wow6432node\\Microsoft\\Direct3D\\Drivers\\Direct3D HAL")});
  }

  void defaultPathFollowsXdgConfigHome() {
#ifdef _WIN32
    QSKIP("Windows keeps the setting in the registry");
#else
    // The path is the value of XDG_CONFIG_HOME followed by Durozuza/registry.ini, the same one
    // that init() builds by hand.
    QCOMPARE(DefaultIniSettingsPath(), iniPath_);
    auto store = CreatePlatformSettingsStore();
    QVERIFY(WriteDataFolder(*store, QStringLiteral("/home/u/book")));
    QVERIFY(QFile::exists(iniPath_));
    // A second store is created for the read, so the value has to come from the file.
    QCOMPARE(ReadDataFolder(*CreatePlatformSettingsStore(), false), QStringLiteral("/home/u/book"));
#endif
  }

#ifdef _WIN32
  // The registry backend, on a key of its own (never the program's): what is
  // written reads back, also through the 64-bit rewrite of the read path;
  // a value that is not text, and a missing key, read as empty text, and a
  // read creates nothing.
  void registryRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("a folder") << QStringLiteral("C:\\Users\\u\\book\\");
    QTest::newRow("Persian") << QString::fromUtf16(u"D:\\دفتر خانه");
    // 3 + 600 = 603 characters, well past MAX_PATH (260), so a read into a fixed buffer of that
    // size would not return the whole value.
    QTest::newRow("long") << QStringLiteral("C:\\") + QString(600, QLatin1Char('a'));
  }
  void registryRoundTrip() {
    QFETCH(QString, value);
    auto store = CreateRegistrySettingsStore(testKey());
    QVERIFY(store->writeText(testKey(), kDataFolderValue, value));
    QCOMPARE(store->readText(testKey(), kDataFolderValue), value);
    // A new store and a key in small letters: the value must come from the registry, whose key
    // names ignore letter case.
    QCOMPARE(
        CreateRegistrySettingsStore(testKey())->readText(testKey().toLower(), kDataFolderValue),
        value);
    // In the 32-bit view the explicit wow6432node step names the same key.
    QCOMPARE(store->readText(RewriteKeyPathForWow64(testKey()), kDataFolderValue), value);
  }
  void registryMissingAndOtherTypes() {
    auto store = CreateRegistrySettingsStore(testKey());
    QCOMPARE(store->readText(testKey(), kDataFolderValue), QString());
    // This must come before the write below, which creates the key. It shows that the read above
    // did not.
    QVERIFY(!keyExists(HKEY_LOCAL_MACHINE, testKey(), KEY_WOW64_32KEY));
    // Written only so that the key exists and can be opened; the value under test is then set by
    // hand with another type.
    QVERIFY(store->writeText(testKey(), QStringLiteral("other"), QStringLiteral("x")));
    HKEY key = nullptr;
    // The 32-bit view has to be named here as well. Without it a 64-bit build would look in the
    // other branch and not find the key the store wrote.
    QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(testKey()), 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                           &key),
             LONG(ERROR_SUCCESS));
    // A REG_DWORD under the data folder's name must read as empty text, not as the number or its
    // bytes taken for characters.
    const DWORD number = 7;
    RegSetValueExW(key, wide(kDataFolderValue), 0, REG_DWORD,
                   reinterpret_cast<const BYTE *>(&number), sizeof(number));
    RegCloseKey(key);
    QCOMPARE(store->readText(testKey(), kDataFolderValue), QString());
  }
  // A user's own choice (made where HKEY_LOCAL_MACHINE could not be written)
  // comes first, also through the rewritten read path; a write that the
  // machine's key takes removes it, so it no longer hides the new folder.
  void registryUserChoice() {
    auto store = CreateRegistrySettingsStore(testKey());
    QVERIFY(store->writeText(testKey(), kDataFolderValue, QStringLiteral("C:\\machine")));
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_CURRENT_USER, wide(testKey()), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
             LONG(ERROR_SUCCESS));
    const QString own = QStringLiteral("C:\\mine");
    // The size is in bytes and includes the closing zero: "C:\mine" has 7 characters, so (7 + 1) *
    // 2 = 16.
    RegSetValueExW(key, wide(kDataFolderValue), 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(own.utf16()), DWORD((own.size() + 1) * 2));
    RegCloseKey(key);
    QCOMPARE(store->readText(testKey(), kDataFolderValue), own);
    // The user's value is looked up for the rewritten path too, although it was set only under the
    // plain one.
    QCOMPARE(store->readText(RewriteKeyPathForWow64(testKey()), kDataFolderValue), own);
    // Another key's value is never taken from the user's side.
    QCOMPARE(CreateRegistrySettingsStore(QStringLiteral("Software\\Elsewhere"))
                 ->readText(testKey(), kDataFolderValue),
             QStringLiteral("C:\\machine"));
    QVERIFY(store->writeText(testKey(), kDataFolderValue, QStringLiteral("C:\\new")));
    // Had the write left the user's value in place, this would still read "C:\mine".
    QCOMPARE(store->readText(testKey(), kDataFolderValue), QStringLiteral("C:\\new"));
  }
  // Runs after each test on Windows, the INI tests included, so the keys are often not there and
  // the results of the deletions are ignored.
  void cleanup() {
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(testKey()));
    HKEY software = nullptr;
    // RegDeleteTreeW takes no flag for the registry view, so the 32-bit view is chosen on the
    // parent key and the test key is deleted relative to that handle.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                      &software) == ERROR_SUCCESS) {
      RegDeleteTreeW(software, wide(testKeyName()));
      RegCloseKey(software);
    }
  }

 private:
  // These helpers are private but not slots, or Qt Test would take them for tests. The process id
  // keeps two runs at the same time off each other's keys.
  static QString testKeyName() {
    return QStringLiteral("Durozuza-test-%1").arg(QCoreApplication::applicationPid());
  }
  static QString testKey() {
    return QStringLiteral("Software\\") + testKeyName();
  }
  // The pointer leads into the QString's own buffer and lives no longer than it does. Passing
  // wide(testKey()) straight to a call is fine, as the temporary lasts to the end of that full
  // expression; keeping the pointer in a variable is not.
  static const wchar_t *wide(const QString &text) {
    return reinterpret_cast<const wchar_t *>(text.utf16());
  }
  // A key that cannot be opened for reading counts as absent, whatever the reason, and nothing is
  // created by asking.
  static bool keyExists(HKEY root, const QString &path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, wide(path), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

 private slots:
#endif

  void iniRoundTripAndFormat() {
    QVERIFY(WriteDataFolder(*CreateIniSettingsStore(iniPath_), QStringLiteral("C:\\data\\")));
    QCOMPARE(ReadAll(iniPath_), QByteArray("[Software\\\\Durozuza]\ndoraradi=C:\\\\data\\\\\n"));
    // A fresh store reads what the file holds, in either letter case.
    auto store = CreateIniSettingsStore(iniPath_);
    QCOMPARE(ReadDataFolder(*store, false), QStringLiteral("C:\\data\\"));
    QCOMPARE(store->readText(QStringLiteral("SOFTWARE\\DUROZUZA"), QStringLiteral("DoRaRaDi")),
             QStringLiteral("C:\\data\\"));
    // The rewritten path is another key.
    QCOMPARE(ReadDataFolder(*store, true), QString());
  }

  // Names compare without regard to case: a second write in other letters
  // replaces the value and keeps the names as first written.
  void iniNamesIgnoreCase() {
    auto store = CreateIniSettingsStore(iniPath_);
    QVERIFY(store->writeText(QStringLiteral("Software\\Durozuza"), QStringLiteral("doraradi"),
                             QStringLiteral("first")));
    QVERIFY(store->writeText(QStringLiteral("SOFTWARE\\durozuza"), QStringLiteral("DORARADI"),
                             QStringLiteral("second")));
    QCOMPARE(ReadAll(iniPath_), QByteArray("[Software\\\\Durozuza]\ndoraradi=second\n"));
    // The constant's spelling differs from both writes above, and it must still find the one value
    // they share.
    QCOMPARE(store->readText(kDataFolderReadKey, kDataFolderValue), QStringLiteral("second"));
  }

  void iniKeepsOtherValues() {
    auto store = CreateIniSettingsStore(iniPath_);
    QVERIFY(store->writeText(QStringLiteral("A\\B"), QStringLiteral("one"), QStringLiteral("1")));
    QVERIFY(store->writeText(QStringLiteral("A\\B"), QStringLiteral("two"), QStringLiteral("2")));
    QVERIFY(store->writeText(QStringLiteral("C"), QStringLiteral("one"), QStringLiteral("3")));
    // This differs from the first write only in letter case, so it replaces "1" with "4"; "two" in
    // the same group and "one" under C must not change.
    QVERIFY(store->writeText(QStringLiteral("a\\b"), QStringLiteral("ONE"), QStringLiteral("4")));
    QCOMPARE(store->readText(QStringLiteral("A\\B"), QStringLiteral("one")), QStringLiteral("4"));
    QCOMPARE(store->readText(QStringLiteral("A\\B"), QStringLiteral("two")), QStringLiteral("2"));
    QCOMPARE(store->readText(QStringLiteral("c"), QStringLiteral("one")), QStringLiteral("3"));
    // Value names belong to their group: "two" exists under A\B but not under C. QString equality
    // treats null and empty text alike, so either passes here.
    QCOMPARE(store->readText(QStringLiteral("C"), QStringLiteral("two")), QString());
    // The key path is matched as a whole; A is not taken as a parent that leads to A\B.
    QCOMPARE(store->readText(QStringLiteral("A"), QStringLiteral("one")), QString());
  }

  // The folder is checked as well as the file, because a read that prepares the place for a later
  // write would leave the folder behind.
  void iniReadsOfAMissingFileCreateNothing() {
    const QString folder = QFileInfo(iniPath_).absolutePath();
    auto store = CreateIniSettingsStore(iniPath_);
    QCOMPARE(ReadDataFolder(*store, false), QString());
    QCOMPARE(ReadDataFolder(*store, true), QString());
    QVERIFY(!ProbeWow64(*store));
    QVERIFY(!QFileInfo::exists(iniPath_));
    QVERIFY(!QFileInfo::exists(folder));
#ifndef _WIN32
    // Elsewhere the platform's store is this INI file (Windows': the registry).
    QCOMPARE(CreatePlatformSettingsStore()->readText(kDataFolderReadKey, kDataFolderValue),
             QString());
    QVERIFY(!QFileInfo::exists(folder));
#endif
  }

  void iniValuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("equals signs") << "a=b==c";
    QTest::newRow("semicolon first") << ";not a comment";
    QTest::newRow("hash first") << "#not a comment";
    QTest::newRow("brackets") << "[Software\\Durozuza]";
    QTest::newRow("newline") << "line one\nline two";
    QTest::newRow("carriage return and tab") << "a\r\nb\tc";
    QTest::newRow("backslashes") << "\\\\server\\share\\n\\t";
    QTest::newRow("trailing backslash") << "C:\\data\\";
    QTest::newRow("trailing slash") << "/home/u/data/";
    // Blanks around a value typed by hand are trimmed (see iniReadsAHandWrittenFile), so the
    // writer has to mark these in some way for them to survive.
    QTest::newRow("blanks around") << "  D:\\book  ";
    QTest::newRow("Persian with a joiner") << QStringLiteral("D:\\دفتر\u200Cها\\حساب");
    QTest::newRow("control character") << QStringLiteral("a\u0001b\u007F");
    // The stored text really is a backslash followed by u0041. It must come back as those six
    // characters, not as the letter A.
    QTest::newRow("escape lookalike") << "\\u0041 \\x";
    // Putting the value through chained QString::arg() calls would replace these markers with
    // other text.
    QTest::newRow("placeholders") << "%1 %2";
  }
  void iniValuesRoundTrip() {
    QFETCH(QString, value);
    QVERIFY(CreateIniSettingsStore(iniPath_)->writeText(QStringLiteral("Software\\Durozuza"),
                                                        QStringLiteral("doraradi"), value));
    // This second store has to load the first value and save it again, so the value goes through
    // reading and writing twice before it is compared.
    QVERIFY(CreateIniSettingsStore(iniPath_)->writeText(QStringLiteral("Software\\Durozuza"),
                                                        QStringLiteral("after"), "x"));
    auto store = CreateIniSettingsStore(iniPath_);
    QCOMPARE(store->readText(QStringLiteral("software\\durozuza"), QStringLiteral("doraradi")),
             value);
    // Nothing leaked into the next line.
    QCOMPARE(store->readText(QStringLiteral("software\\durozuza"), QStringLiteral("after")),
             QStringLiteral("x"));
  }

  void iniNamesRoundTrip_data() {
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::newRow("equals in the name") << "K"
                                        << "a=b";
    // The name holds closing brackets of its own, so the end of the group cannot simply be taken
    // at the first one.
    QTest::newRow("brackets in the key") << "[K]\\x]"
                                         << "v";
    QTest::newRow("comment marks first") << ";K"
                                         << "#v";
    QTest::newRow("blanks around") << " K "
                                   << " v ";
    // An empty key path is a real group once written. That is not the same as a value standing
    // before the first group, which iniReadsAHandWrittenFile expects to be ignored.
    QTest::newRow("empty names") << ""
                                 << "";
    QTest::newRow("Persian") << QStringLiteral("نرم\\دفتر") << QStringLiteral("پوشه");
    QTest::newRow("slashes") << "a/b\\c/"
                             << "d/";
  }
  void iniNamesRoundTrip() {
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QVERIFY(CreateIniSettingsStore(iniPath_)->writeText(keyPath, valueName, "value"));
    // A second group is written by a new store, so the odd names must also survive being loaded
    // and saved along with it.
    QVERIFY(CreateIniSettingsStore(iniPath_)->writeText("other", "v", "other value"));
    auto store = CreateIniSettingsStore(iniPath_);
    QCOMPARE(store->readText(keyPath, valueName), QStringLiteral("value"));
    QCOMPARE(store->readText("other", "v"), QStringLiteral("other value"));
  }

  // A file edited by hand: a byte-order mark, CRLF, comments, blanks around
  // names, a line without "=", a value before any group.
  void iniReadsAHandWrittenFile() {
    // The group line comes out as software\DUROZUZA once its blanks are trimmed and its
    // backslashes halved, and it matches whatever the letter case. The value likewise becomes
    // D:\book\, without the blanks around it or the carriage return at the end of the line.
    QVERIFY(WriteAll(iniPath_,
                     "\xEF\xBB\xBF"
                     "stray=ignored\r\n"
                     "; the data folder\r\n"
                     "\r\n"
                     "  [ software\\\\DUROZUZA ]  \r\n"
                     "# another comment\r\n"
                     "no equals sign here\r\n"
                     "  doraradi  =  D:\\\\book\\\\  \r\n"
                     "[Other]\r\n"
                     "doraradi=wrong\r\n"));
    auto store = CreateIniSettingsStore(iniPath_);
    // The value of the same name under [Other] comes later in the file and must not win.
    QCOMPARE(ReadDataFolder(*store, false), QStringLiteral("D:\\book\\"));
    QCOMPARE(store->readText(QString(), QStringLiteral("stray")), QString());
    // A write keeps the other groups.
    QVERIFY(WriteDataFolder(*store, QStringLiteral("E:\\")));
    QCOMPARE(ReadDataFolder(*store, false), QStringLiteral("E:\\"));
    QCOMPARE(store->readText(QStringLiteral("other"), QStringLiteral("doraradi")),
             QStringLiteral("wrong"));
  }

  void iniWriteThatCannotBeDone_data() {
    QTest::addColumn<QString>("relativePath");
    // A folder on the way is an ordinary file, so the folders below it cannot be made.
    QTest::newRow("folder is a file") << "blocker/Durozuza/registry.ini";
    // The target itself is an existing folder, which a file cannot replace.
    QTest::newRow("file is a folder") << "folder.ini";
  }
  void iniWriteThatCannotBeDone() {
    QFETCH(QString, relativePath);
    // Both obstacles are set up for each row, though a row runs into just one of them.
    QVERIFY(WriteAll(QDir(config_.path()).filePath("blocker"), "a file, not a folder"));
    QVERIFY(QDir().mkpath(QDir(config_.path()).filePath("folder.ini")));
    const QString path = QDir(config_.path()).filePath(relativePath);
    auto store = CreateIniSettingsStore(path);
    QVERIFY(!WriteDataFolder(*store, QStringLiteral("C:\\data")));
    QCOMPARE(ReadDataFolder(*store, false), QString());
    // The file in the way must not be removed to make room for the folder.
    QCOMPARE(ReadAll(QDir(config_.path()).filePath("blocker")), QByteArray("a file, not a folder"));
  }

  // A relative folder would be found from wherever the program started.
  void relativeDataFolder_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("read");
    QTest::newRow("plain name") << "book" << false;
    QTest::newRow("dot") << "./book/" << false;
    QTest::newRow("parent") << "../book" << false;
    QTest::newRow("absolute") << QDir::rootPath() + "book" << true;
    // This row and the next hold on each platform, though QDir on Unix would call both paths
    // relative; a plain QDir::isAbsolutePath() check is therefore not enough there.
    QTest::newRow("Windows drive") << "C:\\book\\" << true;
    QTest::newRow("Windows share") << "\\\\server\\book" << true;
  }
  void relativeDataFolder() {
    QFETCH(QString, stored);
    QFETCH(bool, read);
    auto store = CreateIniSettingsStore(iniPath_);
    // Stored with writeText() because WriteDataFolder() would make the path absolute first, and
    // the read would then never meet a relative one.
    QVERIFY(store->writeText(kDataFolderWriteKey, kDataFolderValue, stored));
    // A rejected folder reads as empty text, just like one that was never set.
    QCOMPARE(ReadDataFolder(*store, false), read ? stored : QString());
  }
  void relativeDataFolderStoredAbsolute() {
    auto store = CreateIniSettingsStore(iniPath_);
    const QString here = QDir::currentPath();
    QVERIFY(WriteDataFolder(*store, QStringLiteral("book/")));
    const QString stored = store->readText(kDataFolderReadKey, kDataFolderValue);
    // Started in /work, "book/" is stored as /work/book/ and, further down, "book" as /work/book:
    // the path is made absolute when written, and a closing separator is kept only if it was
    // given.
    QCOMPARE(stored, QDir::toNativeSeparators(QDir(here).filePath("book")) + QDir::separator());
    QCOMPARE(ReadDataFolder(*store, false), stored);
    QVERIFY(WriteDataFolder(*store, QStringLiteral("book")));
    QCOMPARE(ReadDataFolder(*store, false), QDir::toNativeSeparators(QDir(here).filePath("book")));
  }

  // registry.ini holds where the family's book is: the user's alone.
  void iniIsPrivate() {
#ifndef Q_OS_UNIX
    QSKIP("POSIX modes");
#else
    // With this mask a file made the usual way would get 0644 and a folder 0755, so 0600 and 0700
    // below can only come from the store setting them itself.
    const mode_t mask = ::umask(022);
    auto store = CreateIniSettingsStore(iniPath_);
    // The result is kept and checked after the mask is restored, because a failing QVERIFY returns
    // at once and would leave the mask changed for later tests.
    const bool written = WriteDataFolder(*store, QStringLiteral("/home/u/book"));
    ::umask(mask);
    QVERIFY(written);
    QCOMPARE(FileModeNoFollow(iniPath_), 0600);
    QCOMPARE(FileModeNoFollow(QFileInfo(iniPath_).absolutePath()), 0700);
#endif
  }

  // A full disk as the file is written leaves the setting as it was, and
  // says why in Persian.
  void iniFullDiskKeepsTheOldFile_data() {
    // The stage travels as an int, so the enum need not be registered with Qt's type system; the
    // test casts it back.
    QTest::addColumn<int>("stage");
    QTest::newRow("write") << int(WriteFault::Stage::Write);
    QTest::newRow("cut short quietly") << int(WriteFault::Stage::QuietShort);
    QTest::newRow("flush") << int(WriteFault::Stage::Sync);
    QTest::newRow("close") << int(WriteFault::Stage::Close);
  }
  void iniFullDiskKeepsTheOldFile() {
    QFETCH(int, stage);
    auto store = CreateIniSettingsStore(iniPath_);
    QVERIFY(WriteDataFolder(*store, QStringLiteral("/home/u/old")));
    // Taken before the fault is set, so the comparison below covers the whole file and not just
    // the one value.
    const QByteArray old = ReadAll(iniPath_);
    SetWriteFaultForTesting({WriteFault::Stage(stage), ENOSPC, 10, 1});
    QVERIFY(!WriteDataFolder(*store, QStringLiteral("/home/u/new")));
    // The fault is set through a free function and not on the store, so it is lifted here before
    // the checks go on.
    SetWriteFaultForTesting({});
    QCOMPARE(ReadAll(iniPath_), old);
    QCOMPARE(ReadDataFolder(*store, false), QStringLiteral("/home/u/old"));
    // A quiet short write brings no error from the system that could name the full disk, so for
    // that stage only the refusal and the untouched file are checked.
    if (WriteFault::Stage(stage) != WriteFault::Stage::QuietShort)
      QVERIFY2(store->lastWriteError().startsWith(QStringLiteral("جای خالی روی دیسک نمانده است")),
               qPrintable(store->lastWriteError()));
    // A partly written file left under an ordinary name would show up as a second entry.
    QCOMPARE(QDir(QFileInfo(iniPath_).absolutePath()).entryList(QDir::Files),
             QStringList{"registry.ini"});
  }

  // A link planted as the settings file is neither followed nor replaced.
  void iniLinkIsNotFollowed() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links");
#else
    const QString target = QDir(config_.path()).filePath("elsewhere.txt");
    QVERIFY(WriteAll(target, "not a setting"));
    // QFile::link() does not create folders, and init() has removed this one.
    QVERIFY(QDir().mkpath(QFileInfo(iniPath_).absolutePath()));
    QVERIFY(QFile::link(target, iniPath_));
    auto store = CreateIniSettingsStore(iniPath_);
    // The write has to fail outright. Reports behave differently: WriteOutputFile() follows a link
    // that the user made.
    QVERIFY(!WriteDataFolder(*store, QStringLiteral("/home/u/book")));
    QCOMPARE(ReadAll(target), QByteArray("not a setting"));
    QVERIFY(QFileInfo(iniPath_).isSymLink());
#endif
  }

  // A store without a path can still be created and asked: writes report failure and reads give
  // empty text.
  void iniWithoutAPath() {
    auto store = CreateIniSettingsStore(QString());
    QVERIFY(!WriteDataFolder(*store, QStringLiteral("C:\\data")));
    QCOMPARE(ReadDataFolder(*store, false), QString());
  }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included after the class
// because Q_OBJECT is used in a .cpp file, and the generated code needs the full class definition.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
