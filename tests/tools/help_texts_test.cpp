// The programs' --help explains itself from the language file of the
// program folder: a changed line of a copy shows in the help, and without
// a program folder the built-in texts give what the shipped file gives.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>

#include "language_file.h"

namespace {

const QString kShippedFile = QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat");

struct Help {
  int exitCode = -1;
  QByteArray out;
};

// `program` --help with MENSOR_HOME set to `home`.
Help RunHelp(const char* program, const QString& home) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MENSOR_HOME"), home);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(MENSOR_BIN_DIR "/") + QString::fromLatin1(program),
                {QStringLiteral("--help")});
  if (!process.waitForFinished(30000)) return {};
  return {process.exitCode(), process.readAllStandardOutput()};
}

// A program folder whose language file is the shipped one with the line
// of `entry` given `text`.
bool WriteChangedLanguage(const QString& folder, int entry, const QByteArray& text) {
  QFile shipped(kShippedFile);
  if (!shipped.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = WithEntryLine(shipped.readAll(), entry, text);
  if (bytes.isEmpty()) return false;
  QFile file(folder + QStringLiteral("/language.dat"));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

constexpr const char* kPrograms[] = {"mensor2005", "mensor-zscores", "mensor-childdb",
                                     "mensor-survey"};

TEST(HelpTexts, WithoutAProgramFolderTheBuiltInTextsGiveTheShippedHelp) {
  QTemporaryDir shippedHome;
  QTemporaryDir emptyHome;
  ASSERT_TRUE(QFile::copy(kShippedFile, shippedHome.filePath(QStringLiteral("language.dat"))));
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const Help shipped = RunHelp(program, shippedHome.path());
    const Help builtIn = RunHelp(program, emptyHome.path());
    EXPECT_EQ(shipped.exitCode, 0);
    EXPECT_EQ(builtIn.exitCode, 0);
    EXPECT_TRUE(shipped.out.startsWith("Usage: ")) << shipped.out.constData();
    EXPECT_EQ(builtIn.out, shipped.out);
    // --help reads the folder and writes nothing into it.
    EXPECT_TRUE(QDir(emptyHome.path()).isEmpty());
  }
}

TEST(HelpTexts, AChangedLineOfTheLanguageFileShowsInTheHelp) {
  struct Case {
    const char* program;
    int entry;
    const char* text;   // Windows-1252, as the file holds it
    const char* shown;  // UTF-8, a piece of the help with the new text
  };
  const Case cases[] = {
      {"mensor2005", 1325,
       "\xD6"
       "ffnet das Programm.",
       "\n\xC3\x96"
       "ffnet das Programm.\n\n"},
      {"mensor2005", 1326, "Qt-Optionen gehen auch.", "\nQt-Optionen gehen auch.\n"},
      {"mensor2005", 1327, "Sonst dort.", "this program. Sonst dort.\n"},
      {"mensor2005", 1320, "Optionen:", "\n\nOptionen:\n  --help"},
      {"mensor2005", 1321, "dieser Text", "\n  --help     dieser Text\n"},
      {"mensor2005", 1322, "die Version", "\n  --version  die Version\n"},
      {"mensor-zscores", 1328, "Rechnet jede Zeile.", "\nRechnet jede Zeile.\n\n"},
      {"mensor-zscores", 1323, "die Referenz", "\n  --reference standard|nchs  die Referenz\n"},
      {"mensor-zscores", 1324, "Der Programmordner.", "\n\nDer Programmordner.\n"},
      {"mensor-childdb", 1329, "Liest die Datenbank.", "\nLiest die Datenbank.\n\n"},
      {"mensor-childdb", 1324, "Der Programmordner.", "check\nDer Programmordner.\n"},
      {"mensor-survey", 1330, "Status 1: nicht alles gelesen.",
       "\nStatus 1: nicht alles gelesen.\n"},
      {"mensor-survey", 1331, "Status 2: nicht lesbar.", "\nStatus 2: nicht lesbar.\n"},
      {"mensor-survey", 1332, "die Tabelle", " FILE                         die Tabelle\n"},
      {"mensor-survey", 1340,
       "die Pr\xFC"
       "fung",
       " FILE     die Pr\xC3\xBC"
       "fung\n"},
      {"mensor-survey", 1323, "die Referenz", "\n  --reference standard|nchs  die Referenz\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.entry));
    QTemporaryDir home;
    ASSERT_TRUE(WriteChangedLanguage(home.path(), c.entry, c.text));
    const Help help = RunHelp(c.program, home.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(c.shown)) << help.out.constData();
  }
}

// A paragraph is broken before the word that would pass column 79, as
// help2man and a terminal of 80 columns want it.
TEST(HelpTexts, AParagraphIsWrappedAtColumn79) {
  QTemporaryDir home;
  const QByteArray word = "abcdefghi";  // nine letters: eight words and a blank make 79
  QByteArray text;
  for (int i = 0; i < 17; ++i) text += (i > 0 ? " " : "") + word;
  ASSERT_TRUE(WriteChangedLanguage(home.path(), 1328, text));
  const Help help = RunHelp("mensor-zscores", home.path());
  const QList<QByteArray> lines = help.out.split('\n');
  ASSERT_GE(lines.size(), 6);
  // Line 1 is the usage, line 2 blank.
  EXPECT_EQ(lines[2].size(), 79);
  EXPECT_EQ(lines[3].size(), 79);
  EXPECT_EQ(lines[4], word);
  EXPECT_TRUE(lines[5].isEmpty());
}

}  // namespace
