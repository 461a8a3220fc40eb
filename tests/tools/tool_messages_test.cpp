// The tools' own messages on standard error come from the language file of
// the program folder: a changed line of a copy shows in the message, and
// without a language file the built-in texts say what the shipped file says.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "language_file.h"

namespace {

// Runs the built command-line tools as child processes and compares their standard error with a
// table of expected messages. Each row of kCases describes one failing run. WriteLanguage puts a
// language file into a temporary folder and RunTool then starts the program with MENSOR_HOME
// pointing there, so the file must be written before the run. One test compares a folder holding
// the shipped file with an empty one; the other replaces a single entry and expects the new
// wording.
const QString kShippedFile = QStringLiteral(MENSOR_SOURCE_DIR "/data/language.dat");

// The defaults are what RunTool returns when the database cannot be created or the program does
// not finish. An exit code of -1 still passes a check for non-zero, so it is the empty err that
// fails the check for the message's start.
struct Finished {
  int exitCode = -1;
  QByteArray err;
};

// A run that ends in a message; the program's folder is `home`.
struct Case {
  const char* program;
  QStringList arguments;
  QByteArray input;     // standard input
  bool database;        // an empty child database in the folder
  // Not unique in the table: 1664 stands in a row of mensor-zscores and in one of mensor-survey,
  // since both take that message from the same entry.
  int entry;            // the entry of the message
  const char* shipped;  // UTF-8, standard error with the shipped file (its start)
  // Holds the entry's text alone; the tool adds its name, a colon and the line end, and fills in
  // %1, %2 and %3. "Option %1?" for --bogus comes out as "mensor-zscores: Option --bogus?".
  const char* changed;  // Windows-1252, the entry's new line
  const char* shown;    // UTF-8, standard error with the changed line
};

Finished RunTool(const Case& c, const QString& home) {
  if (c.database) {
    // Opening for writing is enough to create the empty file, and the end of this block closes it
    // before the program starts.
    QFile database(home + QStringLiteral("/mensor_data_qor.dat"));
    if (!database.open(QIODevice::WriteOnly)) return {};
  }
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Replaces a MENSOR_HOME inherited from the developer's shell, which would otherwise lead the
  // tool to another folder.
  env.insert(QStringLiteral("MENSOR_HOME"), home);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(MENSOR_BIN_DIR "/") + QString::fromLatin1(c.program), c.arguments);
  process.write(c.input);
  // Gives the program the end of its standard input once the buffered bytes are written; a tool
  // reading a table from there would otherwise wait until the timeout below.
  process.closeWriteChannel();
  if (!process.waitForFinished(30000)) return {};
  return {process.exitCode(), process.readAllStandardError()};
}

// The shipped language file in `folder`, the line of `entry` saying `text`
// unless it is null.
bool WriteLanguage(const QString& folder, int entry, const char* text) {
  QFile shipped(kShippedFile);
  if (!shipped.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = shipped.readAll();
  if (text != nullptr) {
    // An empty result counts as failure, so a case whose entry cannot be replaced stops the test
    // instead of running with an empty language file.
    bytes = WithEntryLine(bytes, entry, text);
    if (bytes.isEmpty()) return false;
  }
  QFile file(folder + QStringLiteral("/language.dat"));
  // The file object closes on return, which flushes the bytes, so a program started afterwards
  // reads the complete file.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QStringList kNone;

// The row for 1667 also covers the encoding: byte F6 in the Windows-1252 file must appear as C3 B6
// in the UTF-8 message. Its literals are split there because the following letters "ff" are hex
// digits and would be read as part of the escape.
const Case kCases[] = {
    {"mensor-zscores",
     {"--reference"},
     {},
     false,
     1660,
     "mensor-zscores: --reference needs a value\n",
     "--reference braucht einen Wert",
     "mensor-zscores: --reference braucht einen Wert\n"},
    {"mensor-zscores",
     {"--reference=xyz"},
     {},
     false,
     1661,
     "mensor-zscores: unknown reference 'xyz'\n",
     "Referenz '%1' unbekannt",
     "mensor-zscores: Referenz 'xyz' unbekannt\n"},
    {"mensor-zscores",
     {"--bogus"},
     {},
     false,
     1663,
     "mensor-zscores: unknown option '--bogus'\n",
     "Option %1?",
     "mensor-zscores: Option --bogus?\n"},
    {"mensor-zscores",
     {"a", "b"},
     {},
     false,
     1664,
     "mensor-zscores: only one FILE may be given\n",
     "nur eine Datei",
     "mensor-zscores: nur eine Datei\n"},
    {"mensor-zscores",
     {"/nonexistent/table"},
     {},
     false,
     1667,
     "mensor-zscores: cannot open /nonexistent/table: No such file or directory\n",
     "%1 nicht ge\xF6"
     "ffnet (%2)",
     "mensor-zscores: /nonexistent/table nicht ge\xC3\xB6"
     "ffnet (No such file or directory)\n"},
    {"mensor-zscores", kNone, "a\tb\n", false, 1670,
     "mensor-zscores: the header line has no sex column\n", "kein Geschlecht",
     "mensor-zscores: kein Geschlecht\n"},
    {"mensor-zscores",
     {"--reference", "nchs"},
     "sex\nm\tx\n",
     false,
     1675,
     "mensor-zscores: line 2: field 2 holds a value but the header has only 1 columns; the output "
     "ends before this line\n",
     "Zeile %1, Feld %2, nur %3 Spalten",
     "mensor-zscores: Zeile 2, Feld 2, nur 1 Spalten\n"},
    {"mensor-childdb",
     {"show", "K"},
     {},
     true,
     1678,
     "mensor-childdb: no child has the key \"K\"\n",
     "kein Kind %1",
     "mensor-childdb: kein Kind K\n"},
    {"mensor-survey",
     {"--reference=xyz", "table", "f"},
     {},
     false,
     1662,
     "mensor-survey: unknown reference 'xyz' (standard or nchs)\n",
     "Referenz %1?",
     "mensor-survey: Referenz xyz?\n"},
    {"mensor-survey",
     {"table"},
     {},
     false,
     1665,
     "mensor-survey: FILE is missing\n",
     "Datei fehlt",
     "mensor-survey: Datei fehlt\n"},
    {"mensor-survey",
     {"table", "a", "b"},
     {},
     false,
     1664,
     "mensor-survey: only one FILE may be given\n",
     "nur eine Datei",
     "mensor-survey: nur eine Datei\n"},
    {"mensor-survey",
     {"stats", "--exclude", "q", "f"},
     {},
     false,
     1688,
     "mensor-survey: unknown exclusion 'q' (fixed or smart)\n",
     "Ausschluss %1?",
     "mensor-survey: Ausschluss q?\n"},
    {"mensor-survey",
     {"chart", "--indicator", "X", "f"},
     {},
     false,
     1690,
     "mensor-survey: unknown indicator 'X' (WHZ, HAZ, WAZ or BAZ)\n",
     "Indikator %1?",
     "mensor-survey: Indikator X?\n"},
    {"mensor-survey",
     {"plausibility", "--by", "q", "f"},
     {},
     false,
     1693,
     "mensor-survey: unknown grouping 'q' (team or cluster)\n",
     "Gruppe %1?",
     "mensor-survey: Gruppe q?\n"},
    {"mensor-survey",
     {"import", "--map"},
     {},
     false,
     1697,
     "mensor-survey: --map needs COLUMN=FIELD\n",
     "--map braucht SPALTE=FELD",
     "mensor-survey: --map braucht SPALTE=FELD\n"},
    {"mensor-survey",
     {"import", "a"},
     {},
     false,
     1698,
     "mensor-survey: import needs SOURCE and OUT.qns\n",
     "Quelle und Ziel",
     "mensor-survey: Quelle und Ziel\n"},
};

TEST(ToolMessages, TheShippedFileAndTheBuiltInTextsGiveTheSameMessage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString());
    QTemporaryDir shippedHome;
    QTemporaryDir emptyHome;
    // With a null text the entry number is ignored and the file is copied unchanged.
    ASSERT_TRUE(WriteLanguage(shippedHome.path(), c.entry, nullptr));
    const Finished shipped = RunTool(c, shippedHome.path());
    EXPECT_NE(shipped.exitCode, 0);
    // A usage line may follow the message.
    EXPECT_TRUE(shipped.err.startsWith(c.shipped)) << shipped.err.constData();
    const Finished builtIn = RunTool(c, emptyHome.path());
    EXPECT_EQ(builtIn.exitCode, shipped.exitCode);
    // Compares the whole of standard error, so a usage line after the message must agree too, not
    // just the start checked above.
    EXPECT_EQ(builtIn.err, shipped.err);
  }
}

TEST(ToolMessages, AChangedLineOfTheLanguageFileShowsInTheMessage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.entry));
    QTemporaryDir home;
    // A fresh folder for each case keeps one replaced entry from showing up in the next run.
    ASSERT_TRUE(WriteLanguage(home.path(), c.entry, c.changed));
    const Finished run = RunTool(c, home.path());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith(c.shown)) << run.err.constData();
  }
}

}  // namespace
