#include "app/settings_store.h"

#include "ledger/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>
#include <vector>

namespace {

// ASCII lower case: the rewrite looks for the ASCII words "wow" and
// "software" only, whatever letters the rest of the path holds.
QString AsciiLower(const QString &text) {
  QString lower = text;
  for (QChar &c : lower) {
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
  }
  return lower;
}

// ---- The INI file ---------------------------------------------------------
//
// UTF-8 text of "[key path]" lines and "value name=value" lines. Blank lines
// and lines that begin with ";" or "#" are skipped. A "\" escapes the next
// character: "\n", "\r", "\t" and "\uXXXX" (four hex digits) stand for those
// characters, any other escaped character stands for itself. Escaped blanks
// survive the trimming of names and values; unescaped ones around them don't.

struct IniEntry {
  QString name;
  QString value;
};

struct IniGroup {
  QString name;
  std::vector<IniEntry> entries;
  QHash<QString, size_t> byName;  // case-folded name -> index in entries
};

// Groups in file order, found by name in constant time: a file of many
// groups or values reads in time linear in its size.
struct IniFile {
  std::vector<IniGroup> groups;
  QHash<QString, size_t> byName;  // case-folded name -> index in groups
};

QString Folded(const QString &name) {
  return name.toCaseFolded();
}

struct Token {
  QChar c;
  bool escaped;
};

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

std::vector<Token> Tokenize(QStringView line) {
  std::vector<Token> tokens;
  tokens.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c != QLatin1Char('\\') || i + 1 == line.size()) {
      tokens.push_back({c, false});
      continue;
    }
    const QChar e = line[++i];
    switch (e.unicode()) {
      case 'n':
        tokens.push_back({QLatin1Char('\n'), true});
        break;
      case 'r':
        tokens.push_back({QLatin1Char('\r'), true});
        break;
      case 't':
        tokens.push_back({QLatin1Char('\t'), true});
        break;
      case 'u': {
        int code = 0;
        bool ok = i + 4 < line.size();
        for (int k = 1; ok && k <= 4; ++k) {
          const int h = HexValue(line[i + k]);
          ok = h >= 0;
          code = code * 16 + h;
        }
        if (ok) {
          tokens.push_back({QChar(char16_t(code)), true});
          i += 4;
        } else {
          tokens.push_back({e, true});
        }
        break;
      }
      default:
        tokens.push_back({e, true});
        break;
    }
  }
  return tokens;
}

bool IsBlank(const Token &t) {
  return !t.escaped && (t.c == QLatin1Char(' ') || t.c == QLatin1Char('\t'));
}

QString Untokenize(const std::vector<Token> &tokens, size_t begin, size_t end) {
  while (begin < end && IsBlank(tokens[begin])) ++begin;
  while (end > begin && IsBlank(tokens[end - 1])) --end;
  QString text;
  text.reserve(qsizetype(end - begin));
  for (size_t i = begin; i < end; ++i) text.append(tokens[i].c);
  return text;
}

// specials: the characters that must be escaped wherever they stand.
QString Escape(const QString &text, QLatin1String specials) {
  QString out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    const bool edge = i == 0 || i + 1 == text.size();
    if (u == '\\') {
      out += QLatin1String("\\\\");
    } else if (u == '\n') {
      out += QLatin1String("\\n");
    } else if (u == '\r') {
      out += QLatin1String("\\r");
    } else if (u == '\t') {
      out += QLatin1String("\\t");
    } else if (u < 0x20 || u == 0x7f ||
               (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) ||
               (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))) {
      // Control characters, and halves of a pair that UTF-8 cannot carry.
      out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    } else if ((edge && u == ' ') || (i == 0 && (u == ';' || u == '#' || u == '[')) ||
               (u < 0x80 && specials.contains(QLatin1Char(char(u))))) {
      out += QLatin1Char('\\');
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

class IniSettingsStore : public SettingsStore {
 public:
  explicit IniSettingsStore(QString path) : path_(std::move(path)) {}

  QString readText(const QString &keyPath, const QString &valueName) const override {
    IniFile ini;
    if (!Load(ini)) return {};
    const auto g = ini.byName.constFind(Folded(keyPath));
    if (g == ini.byName.constEnd()) return {};
    const IniGroup &group = ini.groups[*g];
    const auto e = group.byName.constFind(Folded(valueName));
    return e == group.byName.constEnd() ? QString() : group.entries[*e].value;
  }

  bool writeText(const QString &keyPath, const QString &valueName, const QString &value) override {
    lastError_.clear();
    if (path_.isEmpty()) return false;
    IniFile ini;
    // A file that is there but cannot be read is not overwritten: it may hold
    // what another program stored.
    if ((QFileInfo::exists(path_) || IsSymbolicLink(path_)) && !Load(ini)) {
      lastError_ = FileErrorText(IsSymbolicLink(path_) ? ELOOP : EACCES);
      return false;
    }
    Set(ini, keyPath, valueName, value);
    const QFileInfo info(path_);
    FileFailure failure;
    // The setting names where a family keeps its book: the user's alone, as
    // the file itself (0600), replaced only once every byte is on disk.
    if (!MakePrivateFolder(info.absolutePath(), failure) ||
        !WriteFileWhole(path_, Serialize(ini.groups), failure)) {
      lastError_ = failure.text;
      return false;
    }
    return true;
  }

  QString lastWriteError() const override { return lastError_; }

 private:
  // False when the file is missing, unreadable, or a link (not followed).
  bool Load(IniFile &ini) const {
    if (path_.isEmpty()) return false;
    QByteArray bytes;
    FileFailure failure;
    if (!ReadRegularFile(path_, bytes, failure)) return false;
    Parse(QString::fromUtf8(bytes), ini);
    return true;
  }

  static IniGroup &GroupNamed(IniFile &ini, const QString &name) {
    const QString key = Folded(name);
    const auto found = ini.byName.constFind(key);
    if (found != ini.byName.constEnd()) return ini.groups[*found];
    ini.byName.insert(key, ini.groups.size());
    ini.groups.push_back({name, {}, {}});
    return ini.groups.back();
  }

  // Names keep the letter case they were first written with, as in the
  // registry; a later line for the same name replaces the value.
  static void Set(IniFile &ini, const QString &group, const QString &name, const QString &value) {
    IniGroup &g = GroupNamed(ini, group);
    const QString key = Folded(name);
    const auto found = g.byName.constFind(key);
    if (found != g.byName.constEnd()) {
      g.entries[*found].value = value;
      return;
    }
    g.byName.insert(key, g.entries.size());
    g.entries.push_back({name, value});
  }

  static void Parse(const QString &text, IniFile &ini) {
    QString current;
    bool inGroup = false;
    QStringView all(text);
    if (all.startsWith(QChar(0xFEFF))) all = all.mid(1);  // byte-order mark
    for (QStringView line : all.split(QLatin1Char('\n'))) {
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      const std::vector<Token> tokens = Tokenize(line);
      size_t begin = 0, end = tokens.size();
      while (begin < end && IsBlank(tokens[begin])) ++begin;
      while (end > begin && IsBlank(tokens[end - 1])) --end;
      if (begin == end) continue;
      const Token &first = tokens[begin];
      if (!first.escaped && (first.c == QLatin1Char(';') || first.c == QLatin1Char('#'))) continue;
      if (!first.escaped && first.c == QLatin1Char('[') && end - begin >= 2 &&
          !tokens[end - 1].escaped && tokens[end - 1].c == QLatin1Char(']')) {
        current = Untokenize(tokens, begin + 1, end - 1);
        inGroup = true;
        GroupNamed(ini, current);
        continue;
      }
      size_t eq = begin;
      while (eq < end && (tokens[eq].escaped || tokens[eq].c != QLatin1Char('='))) ++eq;
      if (eq == end || !inGroup) continue;  // not a value line, or no group yet
      Set(ini, current, Untokenize(tokens, begin, eq), Untokenize(tokens, eq + 1, end));
    }
  }

  static QByteArray Serialize(const std::vector<IniGroup> &groups) {
    QString text;
    for (const IniGroup &g : groups) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += QLatin1Char('[') + Escape(g.name, QLatin1String("[]")) + QLatin1String("]\n");
      for (const IniEntry &e : g.entries) {
        text += Escape(e.name, QLatin1String("=[]")) + QLatin1Char('=') +
                Escape(e.value, QLatin1String("")) + QLatin1Char('\n');
      }
    }
    return text.toUtf8();
  }

  QString path_;
  QString lastError_;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateIniSettingsStore(const QString &path) {
  return std::make_unique<IniSettingsStore>(path);
}

QString DefaultIniSettingsPath() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) return {};
  return QDir(base).filePath(QStringLiteral("Durozuza/registry.ini"));
}

#ifndef _WIN32
std::unique_ptr<SettingsStore> CreatePlatformSettingsStore() {
  return CreateIniSettingsStore(DefaultIniSettingsPath());
}
#endif

QString RewriteKeyPathForWow64(const QString &keyPath) {
  const QString lower = AsciiLower(keyPath);
  if (lower.contains(QLatin1String("wow"))) return keyPath;
  if (!lower.contains(QLatin1String("software"))) return keyPath;
  // The insertion point presumes a path that begins with "software\".
  return keyPath.left(9) + QLatin1String("wow6432node\\") + keyPath.mid(9, 300);
}

QString ReadSetting(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                    bool wow64Detected) {
  const QString path = wow64Detected ? RewriteKeyPathForWow64(keyPath) : keyPath;
  return store.readText(path, valueName);
}

bool ProbeWow64(const SettingsStore &store) {
  return !ReadSetting(store, kWow64ProbeKey, kWow64ProbeValue, false).isEmpty();
}

bool IsAbsoluteFolderText(const QString &folder) {
  if (QDir::isAbsolutePath(folder)) return true;
  // A Windows path ("C:\data", "\\server\share") names no folder relative to
  // this one either, wherever it is read: it is left as it is.
  if (folder.size() >= 3 && folder[0].isLetter() && folder[0].unicode() < 0x80 &&
      folder[1] == QLatin1Char(':') &&
      (folder[2] == QLatin1Char('\\') || folder[2] == QLatin1Char('/')))
    return true;
  return folder.startsWith(QLatin1String("\\\\"));
}

QString ReadDataFolder(const SettingsStore &store, bool wow64Detected) {
  const QString folder = ReadSetting(store, kDataFolderReadKey, kDataFolderValue, wow64Detected);
  // A relative folder would be read from wherever the program was started:
  // another folder each time, and a new empty book proposed in it.
  if (!IsAbsoluteFolderText(folder)) return {};
  return folder;
}

QString StoredDataFolder(const QString &dataFolder) {
  if (dataFolder.isEmpty() || IsAbsoluteFolderText(dataFolder)) return dataFolder;
  QString absolute = QDir::toNativeSeparators(QFileInfo(dataFolder).absoluteFilePath());
  const QChar last = dataFolder.back();
  if ((last == QLatin1Char('/') || last == QLatin1Char('\\')) &&
      !absolute.endsWith(QDir::separator()))
    absolute += QDir::separator();
  return absolute;
}

bool WriteDataFolder(SettingsStore &store, const QString &dataFolder) {
  return store.writeText(kDataFolderWriteKey, kDataFolderValue, StoredDataFolder(dataFolder));
}
