/*
 * Runs both built programs as child processes and checks what they print and return, while one
 * table-driven test calls the option parser directly in this process. RunProgram turns each run
 * into an exit code and two texts, which the tests compare with the manual pages or with the
 * version given at compile time. The tests keep no state in the class, so none depends on another
 * having run. The last one gives the program a throwaway home folder, so that whatever it leaves
 * behind can be searched for.
 */
#include "app/program_options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#if !defined(KAZHVAN_PATH) || !defined(KAZHVAN_TOOL_PATH) || !defined(KAZHVAN_MAN_DIR) || \
    !defined(KAZHVAN_EXPECTED_VERSION)
#error "the paths of both programs, of the manual pages and the version must be given"
#endif

namespace {

// An exit code of -1 stands for a run without a normal end: the program did not start, crashed or
// ran out of time. The tests expect 0 or 64, so such a run fails them.
struct Run {
  int exitCode = -1;
  QString out, err;
};

Run RunProgram(const QString &program, const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  Run r;
  // This is also false for a program that could not be started. After kill() the second wait
  // collects the ended process, so that p is not destroyed while its child still runs. Both texts
  // stay empty.
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString ProgramPath(const QString &name) {
  return name == QLatin1String("kazhvan") ? QStringLiteral(KAZHVAN_PATH)
                                          : QStringLiteral(KAZHVAN_TOOL_PATH);
}

// The manual page as text: roff's escaped dashes and font changes undone.
QString ManPageText(const QString &name) {
  QFile f(QDir(QStringLiteral(KAZHVAN_MAN_DIR)).filePath(name + QStringLiteral(".1")));
  // A page that cannot be read gives an empty text, which callers have to treat as a failure.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  // Left escaped, "\-\-help" would be read by OptionsIn as "-help", because the backslash parts
  // the two dashes.
  text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
  // In "\fB--help" the letter B stands right before the dashes, and OptionsIn would skip the
  // option as part of a word.
  text.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
  return text;
}

// Every option named in a text: a dash or two and a word, not inside a word
// (comma-separated, kazhvan-tool).
QSet<QString> OptionsIn(const QString &text) {
  // The lookbehind also refuses a preceding dash, so "--help" is not found a second time as
  // "-help". From "-h, --help" come "-h" and "--help", and the set drops repeats.
  static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
  QSet<QString> found;
  for (auto it = option.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
  return found;
}

// A QSet has no fixed order, so lists are sorted before they are compared; a failure then points
// to the first differing option.
QStringList Sorted(const QSet<QString> &set) {
  QStringList list(set.begin(), set.end());
  list.sort();
  return list;
}

}  // namespace

class TestProgramCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void helpNamesTheManPageOptions_data();
  void helpNamesTheManPageOptions();
  void toolHelpNamesTheManPageCommands();
  void version_data();
  void version();
  void helpAndVersionNeedNoDisplay();
  void toolUsageGoesToErrors();
  void checkStartReachesTheFirstWindowAndSavesNothing();
};

void TestProgramCommandLine::parse_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("help");
  QTest::addColumn<bool>("version");
  QTest::addColumn<bool>("checkStart");
  QTest::newRow("nothing") << QStringList{} << false << false << false;
  QTest::newRow("--help") << QStringList{"--help"} << true << false << false;
  QTest::newRow("-h") << QStringList{"-h"} << true << false << false;
  QTest::newRow("--version") << QStringList{"--version"} << false << true << false;
  QTest::newRow("-v") << QStringList{"-v"} << false << true << false;
  QTest::newRow("--check-start") << QStringList{"--check-start"} << false << false << true;
  // Qt's own options and anything else are not the program's.
  QTest::newRow("Qt's options") << QStringList{"-platform", "offscreen", "-reverse"} << false
                                << false << false;
  QTest::newRow("a file name") << QStringList{"book.zrv"} << false << false << false;
  // An option counts only when the whole argument matches: not a longer word, not one dash in
  // place of two, not a shortened form.
  QTest::newRow("near misses") << QStringList{"--helps", "-version", "--check"} << false << false
                               << false;
  // The option is found behind other arguments, one of them the value of a Qt option.
  QTest::newRow("among Qt's") << QStringList{"-style", "fusion", "--check-start"} << false << false
                              << true;
}

void TestProgramCommandLine::parse() {
  QFETCH(QStringList, args);
  const ProgramOptions options = ParseProgramOptions(args);
  QTEST(options.help, "help");
  QTEST(options.version, "version");
  QTEST(options.checkStart, "checkStart");
}

void TestProgramCommandLine::helpNamesTheManPageOptions_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("kazhvan") << QStringLiteral("kazhvan");
  QTest::newRow("kazhvan-tool") << QStringLiteral("kazhvan-tool");
}

void TestProgramCommandLine::helpNamesTheManPageOptions() {
  QFETCH(QString, name);
  const Run r = RunProgram(ProgramPath(name), {QStringLiteral("--help")});
  QCOMPARE(r.exitCode, 0);
  const QString man = ManPageText(name);
  QVERIFY2(!man.isEmpty(), "the manual page is missing");
  const QSet<QString> inHelp = OptionsIn(r.out);
  // Without these two checks, a help text and a page that both name no option would compare as
  // equal.
  QVERIFY(inHelp.contains(QStringLiteral("--help")));
  QVERIFY(inHelp.contains(QStringLiteral("--version")));
  // Equality works both ways: an option missing from either the help or the page fails the test.
  QCOMPARE(Sorted(inHelp), Sorted(OptionsIn(man)));
}

void TestProgramCommandLine::toolHelpNamesTheManPageCommands() {
  const Run r = RunProgram(ProgramPath(QStringLiteral("kazhvan-tool")), {QStringLiteral("--help")});
  const QString man = ManPageText(QStringLiteral("kazhvan-tool"));
  for (const char *command : {"info", "export", "statement", "compare"}) {
    // For "info" the page must hold a .TP line followed by the line "info FILE", and the help an
    // indented line starting with "info FILE".
    const QString line = QStringLiteral(".TP\n%1 FILE\n").arg(QLatin1String(command));
    QVERIFY2(man.contains(line), command);
    QVERIFY2(r.out.contains(QStringLiteral("\n  %1 FILE ").arg(QLatin1String(command))), command);
  }
}

void TestProgramCommandLine::version_data() {
  // Both tests fetch the same "name" column, so a program added to that table is covered by both.
  helpNamesTheManPageOptions_data();
}

void TestProgramCommandLine::version() {
  QFETCH(QString, name);
  const QString expected = QStringLiteral(KAZHVAN_EXPECTED_VERSION);
  for (const char *option : {"--version", "-v"}) {
    const Run r = RunProgram(ProgramPath(name), {QLatin1String(option)});
    QCOMPARE(r.exitCode, 0);
    // The whole output is compared, so even one extra line on standard output fails.
    QCOMPARE(r.out, name + QLatin1Char(' ') + expected + QLatin1Char('\n'));
  }
  // The manual page names the same version in its title line.
  QVERIFY(ManPageText(name)
              .section(QLatin1Char('\n'), 0, 0)
              .contains(QStringLiteral("\"kazhvan ") + expected + QLatin1Char('"')));
}

void TestProgramCommandLine::helpAndVersionNeedNoDisplay() {
  // A terminal without a graphical session: Qt would abort at finding no
  // display, so both must answer before it looks.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // The xcb plug-in needs an X server. Naming it also overrides a platform such as offscreen set
  // in the caller's environment, which would let the test pass without proving anything.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  for (const char *option : {"--help", "--version"}) {
    const Run r = RunProgram(ProgramPath(QStringLiteral("kazhvan")), {QLatin1String(option)}, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.out.isEmpty());
  }
}

void TestProgramCommandLine::toolUsageGoesToErrors() {
  // Three kinds of misuse: no argument, something after a valid option, and an unknown option
  // close to a real one.
  for (const QStringList &args :
       {QStringList{}, QStringList{"--help", "extra"}, QStringList{"--versions"}}) {
    const Run r = RunProgram(ProgramPath(QStringLiteral("kazhvan-tool")), args);
    QCOMPARE(r.exitCode, 64);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.startsWith(QStringLiteral("usage: kazhvan-tool")));
  }
}

void TestProgramCommandLine::checkStartReachesTheFirstWindowAndSavesNothing() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  QVERIFY(QDir(home.path()).mkpath(QStringLiteral("run")));
  // Qt expects the runtime folder to be open to its owner alone.
  QFile::setPermissions(home.filePath(QStringLiteral("run")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Home, settings, data, cache and runtime folders all lie inside the temporary folder, so the
  // real user's setting cannot influence this first start.
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  const Run r =
      RunProgram(ProgramPath(QStringLiteral("kazhvan")), {QStringLiteral("--check-start")}, env);
  QCOMPARE(r.exitCode, 0);
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // With two lines or more, the first and the last checked below are different lines.
  QVERIFY2(lines.size() >= 2, qPrintable(r.out + r.err));
  QVERIFY2(lines.first().startsWith(QStringLiteral("shown: Tfm_main ")), qPrintable(r.out));
  // A first start with no setting stops at the first question to the user.
  QCOMPARE(lines.last(), QStringLiteral("waits for the user"));
  // Quitting there leaves no setting and no book behind.
  QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("config/Durozuza/registry.ini"))));
  QDirIterator it(home.path(), {QStringLiteral("*.zrv")}, QDir::Files,
                  QDirIterator::Subdirectories);
  QVERIFY(!it.hasNext());
}

QTEST_GUILESS_MAIN(TestProgramCommandLine)
#include "test_program_command_line.moc"
