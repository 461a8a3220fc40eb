// language.dat against the program: every entry of the language entry table
// (common/language_entries.h) must have a text, and the file itself must
// keep the shape the reader and translators rely on.

#include "common/language_entries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

#include "common/cp1252.h"
#include "common/help_texts.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/survey_texts.h"
#include "common/tool_texts.h"

namespace {

// Tests the language file at three levels. LanguageFileProblems judges the raw bytes; it is tried
// on small hand-made files with known faults and then run on the real one. Next the file is loaded
// through LoadLanguageTable, and Lang must return the texts its lines hold. Last, the entry tables
// are checked against the file and against each other. LanguageTable is global: the tests that
// need the file load it themselves, and the one that fills it by hand empties it before and after.
const QString kLanguageFile = QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat");

// What is wrong with a language file's bytes, one message per fault with its
// line number; empty when every line is "NNNN text" with CR LF, the numbers
// 1..1800 ascend without repeats, and every byte is a printable character of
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
      // Where char is signed, 0xFC would be negative and count as below 0x20, so the second letter
      // of "Müller" would be refused.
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
      // Without a number nothing further can be checked; previous keeps its value for the next
      // line.
      continue;
    }
    const int entry = line.left(4).toInt();
    // The size is tested before line[4] is read. A bare "0003" is caught here, so it is not also
    // reported as having no text.
    if (line.size() < 5 || line[4] != ' ') {
      problems << at + QStringLiteral("has no blank after the entry number");
    } else if (line.mid(5).trimmed().isEmpty()) {
      problems << at + QStringLiteral("has no text for entry %1").arg(entry);
    }
    if (entry < 1 || entry > kLanguageEntries) {
      problems << at + QStringLiteral("entry %1 is outside 1..%2").arg(entry).arg(kLanguageEntries);
      continue;
    }
    // A repeat is reported as a repeat only: in 5, 9, 5 the last line also goes backwards, but the
    // order test is skipped.
    if (!seen.insert(entry).second) {
      problems << at + QStringLiteral("entry %1 repeated").arg(entry);
    } else if (entry < previous) {
      problems << at + QStringLiteral("entry %1 after entry %2").arg(entry).arg(previous);
    }
    // previous is the highest entry so far, not the latest one. In 7, 3, 5 both 3 and 5 are
    // reported against 7.
    previous = std::max(previous, entry);
  }
  return problems;
}

TEST(LanguageFileShape, NamesEachFault) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList problems;
  };
  // The message lists are compared whole, so their order counts and an extra message fails too.
  // The tab case has two because the byte loop runs before the separator test and both object to
  // the tab.
  const Case cases[] = {
      {"LF alone", "0001 One\n0002 Two\r\n", {"line 1: ends with LF alone"}},
      {"no final line end", "0001 One\r\n0002 Two", {"the last line does not end with CR LF"}},
      {"repeated number", "0005 a\r\n0005 b\r\n", {"line 2: entry 5 repeated"}},
      {"repeated later", "0005 a\r\n0009 b\r\n0005 c\r\n", {"line 3: entry 5 repeated"}},
      {"out of order", "0007 a\r\n0006 b\r\n", {"line 2: entry 6 after entry 7"}},
      {"zero", "0000 a\r\n", {"line 1: entry 0 is outside 1..1800"}},
      {"beyond the table", "1801 a\r\n", {"line 1: entry 1801 is outside 1..1800"}},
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
  // Windows-1252 letters, leading blanks and 1800 itself are fine.
  EXPECT_EQ(LanguageFileProblems("0001 M\xFCller\r\n0994  Group \r\n1800 Last\r\n"), QStringList{});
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
    // Number, blank and one character of text make six; shorter lines, such as the empty piece
    // after the last line end, have nothing to compare.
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
    // Lang, not LangOr, which would fall back on the built-in text and hide the gap.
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
  // Empties the table again so that the made-up texts do not reach a later test in the same
  // process.
  for (QString& entry : LanguageTable) entry.clear();
}

// Every name has its own row, within the file's numbers; rows sharing an
// entry differ in their built-in text, else one name would do.
TEST(LanguageEntryTable, OneRowPerNameAndTextWithinTheFile) {
  std::set<std::pair<int, QString>> texts;
  for (std::size_t i = 0; i < std::size(kLanguageEntryTable); ++i) {
    const LanguageEntryRow& row = kLanguageEntryTable[i];
    // Row i must hold the name whose value is i, so that a name's value can serve as its index; a
    // row out of place shows up here.
    EXPECT_EQ(static_cast<std::size_t>(row.text), i) << "row of entry " << row.entry;
    EXPECT_GE(row.entry, 1);
    EXPECT_LE(row.entry, kLanguageEntries);
    EXPECT_TRUE(texts.insert({row.entry, QString::fromUtf8(row.builtIn)}).second)
        << "entry " << row.entry << " twice with \"" << row.builtIn << "\"";
  }
  // When the checks above hold, each row has added one pair, so this says that the table has as
  // many rows as there are names; with the index check, no name is left out.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(LangText::Count));
}

// The survey library's and the programs' tables: each of their entries has
// a text in language.dat, once in one table, and none is an entry the
// windows read for something else.
TEST(LanguageEntryTable, TheOtherTablesHaveTheirTextsAndEntriesOfTheirOwn) {
  ASSERT_TRUE(LoadLanguageTable(kLanguageFile)) << kLanguageFile.toStdString();
  std::set<int> windows;
  for (const LanguageEntryRow& row : kLanguageEntryTable) windows.insert(row.entry);
  std::set<int> seen;
  QStringList faults;
  // Generic in rows so that tables with different row types can pass through it; only the entry
  // member is used. seen lives outside the lambda, so an entry found in two of the tables is
  // reported as well as one repeated within a table.
  const auto check = [&](const char* table, const auto& rows) {
    for (const auto& row : rows) {
      const QString at = QStringLiteral("%1, entry %2: ").arg(QLatin1String(table)).arg(row.entry);
      if (Lang(row.entry).trimmed().isEmpty()) faults << at + QStringLiteral("no text in the file");
      if (windows.count(row.entry) != 0) faults << at + QStringLiteral("read by a window too");
      if (!seen.insert(row.entry).second) faults << at + QStringLiteral("twice");
    }
  };
  check("kSurveyTextTable", kSurveyTextTable);
  check("kHelpTextTable", kHelpTextTable);
  check("kToolTextTable", kToolTextTable);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
