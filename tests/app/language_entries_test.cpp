// language.dat against the program: every entry of the language entry table
// (common/language_entries.h) must have a text, and the file itself must
// keep the shape the reader and translators rely on.
//
// Until every window reads its texts from the table, the sources are also
// scanned for entry numbers named outside it; each must be on the table.
// An entry counts as named when the code
//   - calls Lang(822) with a number,
//   - declares a constant whose name ends in "Entry" (constexpr int
//     kAgeUnknownEntry = 824;), or any const/constexpr integer constant that
//     is passed to Lang() by name somewhere (Lang(kWordProcessorNotStarted)),
//   - declares a braced list of numbers whose name contains "Entry" or
//     "Entries" (constexpr int kTitleEntries[] = {1087, 1088};).
// Comments and string literals are ignored.

#include "language_entries.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "common/qstring_print.h"
#include "cp1252.h"
#include "language.h"

namespace {

const QString kLanguageFile = QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat");

struct SourceFile {
  QString path;  // relative to the source folder, for messages
  QString text;
};

struct EntryUse {
  int entry;
  QString where;  // "calculator/indicator_display.cpp:15"

  bool operator==(const EntryUse& other) const {
    return entry == other.entry && where == other.where;
  }
  bool operator<(const EntryUse& other) const {
    return std::tie(entry, where) < std::tie(other.entry, other.where);
  }
};

void PrintTo(const EntryUse& use, std::ostream* os) {
  *os << use.entry << " at " << use.where.toStdString();
}

// Comments and the insides of string and character literals become blanks;
// line breaks stay, so positions keep their line numbers. "//" in a web
// address or Lang(5) in a message text must not count.
QString CodeOnly(const QString& source) {
  enum class State { kCode, kLineComment, kBlockComment, kString, kChar };
  QString out = source;
  State state = State::kCode;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
    switch (state) {
      case State::kCode:
        if (c == '/' && next == '/') {
          state = State::kLineComment;
          out[i] = ' ';
        } else if (c == '/' && next == '*') {
          state = State::kBlockComment;
          out[i] = ' ';
          out[++i] = ' ';
        } else if (c == '"') {
          state = State::kString;
        } else if (c == '\'') {
          state = State::kChar;
        }
        break;
      case State::kLineComment:
        if (c == '\n') {
          state = State::kCode;
        } else {
          out[i] = ' ';
        }
        break;
      case State::kBlockComment:
        if (c == '*' && next == '/') {
          state = State::kCode;
          out[i] = ' ';
          out[++i] = ' ';
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case State::kString:
      case State::kChar: {
        const QChar close = state == State::kString ? QChar('"') : QChar('\'');
        if (c == '\\' && next != '\n' && !next.isNull()) {
          out[i] = ' ';
          out[++i] = ' ';
        } else if (c == close) {
          state = State::kCode;
        } else if (c == '\n') {
          state = State::kCode;  // unterminated: do not swallow the file
        } else {
          out[i] = ' ';
        }
        break;
      }
    }
  }
  return out;
}

QString Where(const SourceFile& file, const QString& code, qsizetype position) {
  const qsizetype line = code.left(position).count(QLatin1Char('\n')) + 1;
  return file.path + QLatin1Char(':') + QString::number(line);
}

std::vector<EntryUse> FindEntryUses(const std::vector<SourceFile>& files) {
  static const QRegularExpression langNumber(QStringLiteral(R"(\bLang\(\s*(\d+)\s*\))"));
  static const QRegularExpression langName(QStringLiteral(R"(\bLang\(\s*([A-Za-z_]\w*)\s*\))"));
  // const/constexpr integer constants: "constexpr int kX = 5;", "const int kX{5};".
  static const QRegularExpression constant(QStringLiteral(
      R"(\b(?:constexpr|const)\b[^;=(){}]*?\b([A-Za-z_]\w*)\s*(?:=\s*(\d+)|\{\s*(\d+)\s*\})\s*;)"));
  // Braced lists of numbers under an entry name: "kTitleEntries[] = {1087, 1088}".
  static const QRegularExpression list(QStringLiteral(
      R"(\b(\w*Entr(?:y|ies)\w*)\s*(?:\[[^\]]*\])?\s*=?\s*\{(\s*\d+(?:\s*,\s*\d+)*\s*,?\s*)\})"));
  static const QRegularExpression number(QStringLiteral(R"(\d+)"));

  std::vector<QString> codes;
  std::set<QString> passedByName;
  for (const SourceFile& file : files) {
    codes.push_back(CodeOnly(file.text));
    for (auto it = langName.globalMatch(codes.back()); it.hasNext();)
      passedByName.insert(it.next().captured(1));
  }

  std::vector<EntryUse> uses;
  for (size_t f = 0; f < files.size(); ++f) {
    const QString& code = codes[f];
    for (auto it = langNumber.globalMatch(code); it.hasNext();) {
      const auto m = it.next();
      uses.push_back({m.captured(1).toInt(), Where(files[f], code, m.capturedStart(1))});
    }
    for (auto it = constant.globalMatch(code); it.hasNext();) {
      const auto m = it.next();
      const QString name = m.captured(1);
      if (!name.endsWith(QLatin1String("Entry")) && !passedByName.contains(name)) continue;
      const int group = m.capturedStart(2) >= 0 ? 2 : 3;
      uses.push_back({m.captured(group).toInt(), Where(files[f], code, m.capturedStart(group))});
    }
    for (auto it = list.globalMatch(code); it.hasNext();) {
      const auto m = it.next();
      const qsizetype start = m.capturedStart(2);
      for (auto n = number.globalMatch(m.captured(2)); n.hasNext();) {
        const auto item = n.next();
        uses.push_back(
            {item.captured().toInt(), Where(files[f], code, start + item.capturedStart())});
      }
    }
  }
  std::sort(uses.begin(), uses.end());
  return uses;
}

std::vector<SourceFile> ReadSources(const QString& root, const QStringList& folders) {
  const QStringList patterns = {"*.cpp", "*.cc", "*.cxx", "*.h", "*.hpp", "*.inl"};
  std::vector<SourceFile> files;
  for (const QString& folder : folders) {
    QDirIterator it(root + QLatin1Char('/') + folder, patterns, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        continue;
      }
      files.push_back({path.mid(root.size() + 1), QString::fromUtf8(file.readAll())});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

// What is wrong with a language file's bytes, one message per fault with its
// line number; empty when every line is "NNNN text" with CR LF, the numbers
// 1..1200 ascend without repeats, and every byte is a printable character of
// Windows-1252.
QStringList LanguageFileProblems(const QByteArray& bytes) {
  QStringList problems;
  if (bytes.isEmpty()) return {QStringLiteral("the file is empty")};
  if (!bytes.endsWith("\r\n")) problems << QStringLiteral("the last line does not end with CR LF");

  const QList<QByteArray> lines = bytes.split('\n');
  std::set<int> seen;
  int previous = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (i == lines.size() - 1 && line.isEmpty()) break;  // after the final line end
    const QString at = QStringLiteral("line %1: ").arg(i + 1);
    if (line.endsWith('\r')) {
      line.chop(1);
    } else if (i < lines.size() - 1) {
      problems << at + QStringLiteral("ends with LF alone");
    }
    if (line.contains('\r')) problems << at + QStringLiteral("holds a CR inside the line");

    for (const char byte : line) {
      const auto b = static_cast<unsigned char>(byte);
      if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
        problems << at + QStringLiteral("holds the byte 0x%1").arg(b, 2, 16, QLatin1Char('0'));
        break;
      }
    }

    const bool digits = line.size() >= 4 && std::all_of(line.begin(), line.begin() + 4, [](char c) {
                          return c >= '0' && c <= '9';
                        });
    if (!digits) {
      problems << at + QStringLiteral("does not start with a four-digit entry number");
      continue;
    }
    const int entry = line.left(4).toInt();
    if (line.size() < 5 || line[4] != ' ') {
      problems << at + QStringLiteral("has no blank after the entry number");
    } else if (line.mid(5).trimmed().isEmpty()) {
      problems << at + QStringLiteral("has no text for entry %1").arg(entry);
    }
    if (entry < 1 || entry > kLanguageEntries) {
      problems << at + QStringLiteral("entry %1 is outside 1..%2").arg(entry).arg(kLanguageEntries);
      continue;
    }
    if (!seen.insert(entry).second) {
      problems << at + QStringLiteral("entry %1 repeated").arg(entry);
    } else if (entry < previous) {
      problems << at + QStringLiteral("entry %1 after entry %2").arg(entry).arg(previous);
    }
    previous = std::max(previous, entry);
  }
  return problems;
}

std::vector<EntryUse> Uses(std::initializer_list<std::pair<int, const char*>> list) {
  std::vector<EntryUse> uses;
  for (const auto& [entry, where] : list) uses.push_back({entry, QString::fromLatin1(where)});
  std::sort(uses.begin(), uses.end());
  return uses;
}

TEST(EntryScan, FindsTheWaysCodeNamesAnEntryAndNothingElse) {
  const std::vector<SourceFile> files = {
      {QStringLiteral("calculator/window.cpp"),
       QStringLiteral("#include \"language.h\"\n"                                            // 1
                      "// Lang(998) in a comment\n"                                          // 2
                      "/* Lang(997)\n"                                                       // 3
                      "   Lang(996) */ QString a = Lang(822);\n"                             // 4
                      "const QString web = \"http://x\"; QString b = Lang( 7 );\n"           // 5
                      "QString c = Inform(\"Lang(999)\"), d = NotLang(5);\n"                 // 6
                      "constexpr int kAgeUnknownEntry = 824; constexpr int kRetries = 3;\n"  // 7
                      "constexpr int kNotStarted{1095};\n"                                   // 8
                      "void Show() { Inform(Lang(kNotStarted), kRetries); }\n"               // 9
                      "constexpr int kTitleEntries[] = {1087, 1088,\n"                       // 10
                      "                                 1089};\n"                            // 11
                      "const char quote = '\"'; QString e = Lang(823);\n")},                 // 12
      {QStringLiteral("common/captions.h"),
       QStringLiteral("inline constexpr int kLanguageEntries = 1200;\n"          // 1
                      "inline constexpr int kChildHeading = 830;\n"              // 2
                      "inline constexpr std::array kRowEntries{839, 840};\n")},  // 3
      {QStringLiteral("individual/window.cpp"),
       QStringLiteral("QString title() { return Lang(kChildHeading); }\n")},
  };
  EXPECT_EQ(FindEntryUses(files), Uses({{822, "calculator/window.cpp:4"},
                                        {7, "calculator/window.cpp:5"},
                                        {824, "calculator/window.cpp:7"},
                                        {1095, "calculator/window.cpp:8"},
                                        {1087, "calculator/window.cpp:10"},
                                        {1088, "calculator/window.cpp:10"},
                                        {1089, "calculator/window.cpp:11"},
                                        {823, "calculator/window.cpp:12"},
                                        {830, "common/captions.h:2"},
                                        {839, "common/captions.h:3"},
                                        {840, "common/captions.h:3"}}));
}

TEST(LanguageFileShape, NamesEachFault) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList problems;
  };
  const Case cases[] = {
      {"LF alone", "0001 One\n0002 Two\r\n", {"line 1: ends with LF alone"}},
      {"no final line end", "0001 One\r\n0002 Two", {"the last line does not end with CR LF"}},
      {"repeated number", "0005 a\r\n0005 b\r\n", {"line 2: entry 5 repeated"}},
      {"repeated later", "0005 a\r\n0009 b\r\n0005 c\r\n", {"line 3: entry 5 repeated"}},
      {"out of order", "0007 a\r\n0006 b\r\n", {"line 2: entry 6 after entry 7"}},
      {"zero", "0000 a\r\n", {"line 1: entry 0 is outside 1..1200"}},
      {"beyond the table", "1201 a\r\n", {"line 1: entry 1201 is outside 1..1200"}},
      {"tab instead of blank",
       "0003\ta\r\n",
       {"line 1: holds the byte 0x09", "line 1: has no blank after the entry number"}},
      {"no separator", "0003a\r\n", {"line 1: has no blank after the entry number"}},
      {"number only", "0003\r\n", {"line 1: has no blank after the entry number"}},
      {"blank text", "0003   \r\n", {"line 1: has no text for entry 3"}},
      {"short number", "003 a\r\n", {"line 1: does not start with a four-digit entry number"}},
      {"empty line",
       "0001 a\r\n\r\n0002 b\r\n",
       {"line 2: does not start with a four-digit entry number"}},
      {"undefined byte", "0004 a\x81z\r\n", {"line 1: holds the byte 0x81"}},
      {"empty file", "", {"the file is empty"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageFileProblems(c.bytes), c.problems) << c.what;
  }
  // Windows-1252 letters, leading blanks and 1200 itself are fine.
  EXPECT_EQ(LanguageFileProblems("0001 M\xFCller\r\n0994  Group \r\n1200 Last\r\n"), QStringList{});
}

TEST(LanguageFile, IsWellFormedAndReadsBackThroughTheProgramsReader) {
  QFile file(kLanguageFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kLanguageFile.toStdString();
  const QByteArray bytes = file.readAll();
  const QStringList problems = LanguageFileProblems(bytes);
  EXPECT_TRUE(problems.isEmpty()) << "language.dat:\n" << problems.join('\n').toStdString();

  ASSERT_TRUE(LoadLanguageTable(kLanguageFile));
  QStringList mismatches;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
    if (line.size() < 6) continue;
    const int entry = line.left(4).toInt();
    if (Lang(entry) != FromCp1252(line.mid(5)))
      mismatches << QStringLiteral("%1: file \"%2\", table \"%3\"")
                        .arg(entry)
                        .arg(FromCp1252(line.mid(5)), Lang(entry));
  }
  EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join('\n').toStdString();
}

TEST(LanguageFile, HasATextForEveryEntryOfTheTable) {
  ASSERT_TRUE(LoadLanguageTable(kLanguageFile)) << kLanguageFile.toStdString();
  QStringList missing;
  for (const LanguageEntryRow& row : kLanguageEntryTable) {
    if (Lang(row.entry).trimmed().isEmpty()) {
      missing << QStringLiteral("entry %1 (built-in \"%2\")")
                     .arg(row.entry)
                     .arg(QString::fromUtf8(row.builtIn));
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << "data/language.dat has no text for:\n"
                                 << missing.join('\n').toStdString();
}

TEST(LanguageEntryTable, ReadsTheFileOrTheBuiltInText) {
  for (QString& entry : LanguageTable) entry.clear();
  EXPECT_EQ(LangOr(LangText::AgeUnknown), "Age: unknown");
  EXPECT_EQ(LangOr(LangText::ChartPrint), "&Print");
  EXPECT_EQ(LangOr(LangText::WordProcessorNotStarted), "");  // no built-in text

  LanguageTable[824] = "Alter unbekannt";
  LanguageTable[1095] = "Cannot start the word processor.";
  EXPECT_EQ(LangOr(LangText::AgeUnknown), "Alter unbekannt");
  EXPECT_EQ(LangOr(LangText::WordProcessorNotStarted), "Cannot start the word processor.");
  // Two windows showing one entry read the same text from the file.
  LanguageTable[841] = "Gewicht/L\u00E4nge";
  EXPECT_EQ(LangOr(LangText::WeightForLengthRow), LangOr(LangText::ChartWeightForLength));
  for (QString& entry : LanguageTable) entry.clear();
}

TEST(LanguageEntryTable, HoldsEveryEntryTheSourcesName) {
  const std::vector<SourceFile> files = ReadSources(
      QStringLiteral(MENSOR_SOURCE_DIR),
      {"app", "common", "engine", "calculator", "individual", "charts", "survey", "tools"});
  ASSERT_FALSE(files.empty()) << "no sources under " MENSOR_SOURCE_DIR;
  const std::vector<EntryUse> uses = FindEntryUses(files);

  std::set<int> onTable;
  for (const LanguageEntryRow& row : kLanguageEntryTable) onTable.insert(row.entry);
  std::map<int, QStringList> missing;
  for (const EntryUse& use : uses) {
    if (!onTable.count(use.entry)) missing[use.entry] << use.where;
  }
  QStringList report;
  for (const auto& [entry, places] : missing)
    report << QStringLiteral("entry %1 (used at %2)").arg(entry).arg(places.join(", "));
  EXPECT_TRUE(report.isEmpty()) << "common/language_entries.h has no row for:\n"
                                << report.join('\n').toStdString();
}

}  // namespace
