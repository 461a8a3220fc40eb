// mensor-childdb end to end: the built program on a fresh program folder.
// It only looks: not one file of the folder may change.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <map>

#include "childdb_test_support.h"

namespace {

using namespace childdb_test;

// Runs the built mensor-childdb as a separate process on a temporary folder and compares its exit
// status and printed text with what is expected. Each test writes database files into the folder
// and then calls look, which takes a snapshot with state, starts the program through run, and
// compares a second snapshot with the first. Files stay in the folder from one call to the next,
// so a test that needs another situation must overwrite or remove them itself. The expected exit
// statuses are 0 for success, 1 for something missing, damaged or left unfinished, and 2 for wrong
// arguments.
struct ToolRun {
  // -1 stands for a run that did not end normally; no test expects it, so a crash cannot pass for
  // a real status.
  int exitCode = -1;
  QString out;
  QString err;
};

// What a file looks like from outside: content and modification time.
struct FileState {
  // Empty for a subfolder too, since ReadBytes gives no bytes for what it cannot open.
  QByteArray content;
  // Catches a file that was rewritten with the very same bytes, which the content alone would not
  // show.
  QDateTime modified;
  // Lets whole snapshots be compared with ==, because the map's own comparison needs one for its
  // values.
  bool operator==(const FileState&) const = default;
};

// Unlike ProgramFolderTest, this fixture sets neither ProgramDirectory nor the regional formats of
// the test process: the program under test has its own process and gets its folder and locale
// through the environment.
class ChildDbToolTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const char* name) const { return dir_.path() + QLatin1Char('/') + name; }

  // Keyed by name, so a file that was added, removed or renamed makes two snapshots differ just as
  // a changed one does.
  std::map<QString, FileState> state() const {
    std::map<QString, FileState> files;
    // Hidden entries and subfolders count as well, and nothing is skipped by name. A lock left
    // behind by the program would therefore fail the comparison, whereas Contents passes over it.
    for (const QFileInfo& info :
         QDir(dir_.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
      files[info.fileName()] = {ReadBytes(info.filePath()), info.lastModified()};
    }
    return files;
  }

  // Runs the program in the C locale (ISO dates, year-month-day), while the
  // files are written day.month.year: a reader that converted on disk would
  // show up as a changed file.
  ToolRun run(const QStringList& args) const {
    QProcess process;
    // Starts from the environment of the test itself, so that search paths and the like stay as
    // they are; only the two variables below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), dir_.path());
    // LC_ALL outranks LANG and the single LC_ variables, so the result does not depend on the
    // machine's settings. The UTF-8 part fits the decoding of the output below.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Has to come before start, which hands the environment to the new process.
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-childdb"), args);
    // Waits at most 30 seconds; a program that could not be started fails here too. It is EXPECT
    // and not ASSERT because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(process.waitForFinished(30000)) << "mensor-childdb did not run; is it built?";
    ToolRun r;
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
  }

  // Runs and checks that the folder is exactly as before.
  ToolRun look(const QStringList& args) const {
    // Must be taken before the run; the files the test has just written are part of it.
    const auto before = state();
    ToolRun r = run(args);
    // Compares names, content and modification times. The arguments are printed because several
    // tests call look in a loop.
    EXPECT_EQ(state(), before) << args.join(u' ').toStdString();
    return r;
  }

  QTemporaryDir dir_;
};

TEST_F(ChildDbToolTest, ListAndShowASoundDatabase) {
  // The file holds three children; the archive gets one more, Old O 7, who must turn up in check
  // but not in list.
  WriteBytes(path("mensor_data_qor.dat"), Fixture("earlier_program.dat"));
  WriteBytes(path("mensor_archive.dat"), RecordBytes("Old", "O", "7"));

  const ToolRun list = look({"list"});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  // One key per line: family name, first name and id joined by spaces. The archived child is
  // absent.
  EXPECT_EQ(list.out, QStringLiteral("Müller Anna 2\nPeña Øyvind 10\nSmith John 1\n"));

  // The whole key is a single argument, spaces included.
  const ToolRun show = look({"show", "Müller Anna 2"});
  EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
  // Dates come out in the order of the C locale without leading zeros, as in 2004-5-13, while a
  // visit's number keeps its written form, as in 2,9. The child's own fields are printed even when
  // empty, see state, but the visit shows only its 11 filled fields out of 32.
  EXPECT_EQ(show.out, QStringLiteral("family_name\tMüller\n"
                                     "first_name\tAnna\n"
                                     "id\t2\n"
                                     "sex\tf\n"
                                     "birth_date\t2004-5-13\n"
                                     "birth_date_estimated\ty\n"
                                     "birth_date_unknown\tn\n"
                                     "notes\tFrühgeburt zweite Zeile\n"
                                     "mother_weight_kg\t58.5\n"
                                     "mother_height_cm\t162\n"
                                     "father_weight_kg\t80\n"
                                     "father_height_cm\t178\n"
                                     "mother_first_name\tMaria\n"
                                     "mother_family_name\tMüller\n"
                                     "mother_birth_date\t28537\n"
                                     "father_first_name\tJörg\n"
                                     "father_family_name\tMüller\n"
                                     "father_birth_date\t27999.5\n"
                                     "street\tHauptstraße 1\n"
                                     "place\tKöln\n"
                                     "postal_code\t50667\n"
                                     "phone\t0221 123\n"
                                     "email\tanna@example.org\n"
                                     "district\tInnenstadt\n"
                                     "province\tNRW\n"
                                     "state\t\n"
                                     "country\tDeutschland\n"
                                     "visit\t1\tvisit_date\t2004-5-13\n"
                                     "visit\t1\tobserver_id\tB2\n"
                                     "visit\t1\tweight_kg\t2,9\n"
                                     "visit\t1\toedema\tn\n"
                                     "visit\t1\tmeasure\tl\n"
                                     "visit\t1\tlength_height_cm\t48\n"
                                     "visit\t1\tmuac_cm\t34\n"
                                     "visit\t1\thc_cm\t33\n"
                                     "visit\t1\tm1_assessed\tn\n"
                                     "visit\t1\tm1_observed\tn\n"
                                     "visit\t1\tclinical_note\tGeburt\n"));

  const ToolRun check = look({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
  // Both files are reported, the data file first, and the noun follows the count: 3 records, 1
  // record.
  EXPECT_EQ(check.out, QStringLiteral("mensor_data_qor.dat: 3 records, sound\n"
                                      "mensor_archive.dat: 1 record, sound\n"));
}

// A file another program re-saved lists, shows and checks as the file
// itself; check says how it was saved, and nothing is written.
TEST_F(ChildDbToolTest, AResavedDatabaseReadsAsTheProgramsOwn) {
  WriteBytes(path("mensor_data_qor.dat"), Fixture("earlier_program.dat"));
  // The answers for the program's own file serve as the yardstick for each re-saved one, so no
  // expected text is repeated here.
  const ToolRun ownList = look({"list"});
  const ToolRun ownShow = look({"show", "Müller Anna 2"});
  struct Case {
    const char* fixture;
    // Only the beginning of what check prints; some of the messages go on after it.
    const char* note;
    // A note alone leaves the status at 0; the case with 1 has a message without the word note.
    int exitCode;
  } const cases[] = {
      {"resaved_utf8.dat",
       "mensor_data_qor.dat:1: note: The file holds UTF-8 text, as another "
       "program saved it, and was read as such.",
       0},
      {"resaved_utf8_bom_lf.dat",
       "mensor_data_qor.dat:1: note: The file holds UTF-8 text, as "
       "another program saved it",
       0},
      {"resaved_cr.dat",
       "mensor_data_qor.dat:1: note: The file holds lines that end in CR "
       "alone, as another program saved it",
       0},
      {"resaved_utf8_cr.dat",
       "mensor_data_qor.dat:1: note: The file holds UTF-8 text and lines "
       "that end in CR alone",
       0},
      // Not sound: no change can rewrite it.
      {"resaved_utf8_polish.dat", "mensor_data_qor.dat:1: The file holds UTF-8 text", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Overwrites the file of the case before, so there is only ever one data file in the folder.
    WriteBytes(path("mensor_data_qor.dat"), Fixture(c.fixture));
    const ToolRun check = look({"check"});
    EXPECT_EQ(check.exitCode, c.exitCode) << check.out.toStdString();
    // The message has to come first, ahead of the line with the record count.
    EXPECT_TRUE(check.out.startsWith(QString::fromUtf8(c.note))) << check.out.toStdString();
    // The records are counted even where the file is not sound; what follows the comma differs, so
    // the text stops there.
    EXPECT_TRUE(check.out.contains(QStringLiteral("mensor_data_qor.dat: 3 records, ")))
        << check.out.toStdString();
    // Only sound files are held to the same list and show output.
    if (c.exitCode != 0) continue;
    EXPECT_TRUE(check.out.contains(QStringLiteral("mensor_data_qor.dat: 3 records, sound\n")));
    EXPECT_EQ(look({"list"}).out, ownList.out);
    EXPECT_EQ(look({"show", "Müller Anna 2"}).out, ownShow.out);
  }
}

TEST_F(ChildDbToolTest, ExitStatusOneForWhatIsNotThere) {
  WriteBytes(path("mensor_data_qor.dat"), Fixture("earlier_program.dat"));
  const ToolRun unknown = look({"show", "Nobody N 0"});
  EXPECT_EQ(unknown.exitCode, 1);
  // The failure goes to the error output alone, so a caller reading the standard output gets no
  // partial record.
  EXPECT_TRUE(unknown.out.isEmpty());
  EXPECT_TRUE(unknown.err.contains(QStringLiteral("no child has the key \"Nobody N 0\"")));

  // From here on the folder is empty, which the remaining checks of this test rely on.
  QFile::remove(path("mensor_data_qor.dat"));
  // Smith John 1 is a key the removed file did hold, so the failure comes from the missing file
  // and not from an unknown child.
  for (const QStringList& args : {QStringList{"list"}, QStringList{"show", "Smith John 1"}}) {
    const ToolRun missing = look(args);
    EXPECT_EQ(missing.exitCode, 1) << args.join(u' ').toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("mensor_data_qor.dat")));
  }
  const ToolRun check = look({"check"});
  EXPECT_EQ(check.exitCode, 1);
  // For check a missing file is a finding, so it stands in the standard output, while list and
  // show report it as an error.
  EXPECT_TRUE(check.out.contains(QStringLiteral("mensor_data_qor.dat: missing")));
  EXPECT_TRUE(state().empty());  // not even created

  // No command, show without a key, list with one argument too many, and an unknown command. The
  // folder is still empty, so status 2 instead of 1 shows that wrong arguments are told apart from
  // a missing database.
  for (const QStringList& args :
       {QStringList{}, QStringList{"show"}, QStringList{"list", "x"}, QStringList{"repair"}}) {
    const ToolRun usage = look(args);
    EXPECT_EQ(usage.exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(usage.err.contains(QStringLiteral("usage:")));
  }
}

// After a crash: what a cut-off change left, and what the next start of the
// program will do with it, while the tool itself changes nothing.
TEST_F(ChildDbToolTest, CheckSaysWhatTheNextStartDoesWithACutOffChange) {
  // The date order line, one whole record and a closing empty line.
  const QByteArray sound = "dmy\r\n" + RecordBytes("Ann", "A", "1") + "\r\n";
  // Breaks off within the key line, after the first name and before the id.
  const QByteArray half = "dmy\r\n\xA5\r\nAnn\tA";
  struct Case {
    const char* name;
    // File name to content; these are all the files the folder holds for the case.
    std::map<QString, QByteArray> files;
    // The complete output. The <date>-<time> in it is literal text, which is why an exact
    // comparison works.
    QString out;
  } const cases[] = {
      {"only a made new version",
       {{"mensor_data_qor.dat.new", sound}, {"mensor_data_qor.bak", sound}},
       "mensor_data_qor.dat: a change was cut off after it was made: the next start puts "
       "mensor_data_qor.dat.new in place\n"
       "mensor_data_qor.dat: missing\n"
       "mensor_archive.dat: not present (no child archived yet)\n"},
      {"a made new version beside the file",
       {{"mensor_data_qor.dat", sound}, {"mensor_data_qor.dat.new", sound}},
       "mensor_data_qor.dat: a change was cut off after it was made: the next start puts "
       "mensor_data_qor.dat.new in place, keeping the present file as mensor_data_qor.bak\n"
       "mensor_data_qor.dat: 1 record, sound\n"
       "mensor_archive.dat: not present (no child archived yet)\n"},
      {"only an unfinished new version",
       {{"mensor_data_qor.dat.tmp", half}},
       "mensor_data_qor.dat: a change was cut off before it was made: the next start sets "
       "mensor_data_qor.dat.tmp aside as mensor_data_qor.dat.unfinished-<date>-<time> and "
       "creates a new, empty mensor_data_qor.dat\n"
       "mensor_data_qor.dat: missing\n"
       "mensor_archive.dat: not present (no child archived yet)\n"},
      {"an unfinished first archive and an empty unfinished data file",
       {{"mensor_data_qor.dat", sound},
        {"mensor_data_qor.dat.tmp", ""},
        {"mensor_archive.dat.tmp", RecordBytes("Ben", "B", "2")}},
       "mensor_data_qor.dat: a change was cut off before it was made: the next start removes "
       "the empty mensor_data_qor.dat.tmp and keeps mensor_data_qor.dat as it is\n"
       "mensor_data_qor.dat: 1 record, sound\n"
       "mensor_archive.dat: a change was cut off before it was made: the next start sets "
       "mensor_archive.dat.tmp aside as mensor_archive.dat.unfinished-<date>-<time>; there is "
       "still no archive\n"
       "mensor_archive.dat: not present (no child archived yet)\n"},
      {"a restore cut off with its archive half done",
       {{"mensor_data_qor.dat", sound},
        {"mensor_archive.dat", RecordBytes("Ben", "B", "2")},
        {"mensor_archive.bak", RecordBytes("Ben", "B", "2")},
        {"mensor_archive.dat.new", "\r\n"}},
       "mensor_data_qor.dat: 1 record, sound\n"
       "mensor_archive.dat: a change was cut off after it was made: the next start puts "
       "mensor_archive.dat.new in place, keeping the present file as mensor_archive.bak\n"
       "mensor_archive.dat: 1 record, sound\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left, since a stray .new or .tmp file would change what check
    // announces.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
      QFile::remove(dir_.path() + QLatin1Char('/') + name);
    for (const auto& [name, content] : c.files)
      WriteBytes(dir_.path() + QLatin1Char('/') + name, content);
    // Going through look matters here: check may announce the repair, but the leftover files must
    // still be there untouched.
    const ToolRun check = look({"check"});
    // An unfinished change is enough for status 1, even when both files are sound, as in the last
    // case.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, c.out);
  }
}

TEST_F(ChildDbToolTest, CheckNamesTheDamagedRecordsOfBothFiles) {
  QByteArray wide = VisitLine({"05.06.2004"});
  // VisitLine gives 32 fields, each with its TAB; three more make the 35 named in the message.
  for (int i = 0; i < 3; ++i) wide += "x\t";
  WriteBytes(path("mensor_data_qor.dat"),
             "dmy\r\n" + RecordBytes("Good", "G", "1") +
                 "\xA5\r\nBad\tB\t2\r\nm\r\n01.01.2001\tn\tn\r\n"
                 "AI: \r\nPB:  0.0\t  0.0\t  0.0\t  0.0\r\n"
                 "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\n"
                 "AD: \t\t\t\t\t\t\t\t\r\n" +
                 wide + "\r\n");
  WriteBytes(path("mensor_archive.dat"), RecordBytes("Old", "O", "7") + "\xA5\r\nCut\tC");

  const ToolRun check = look({"check"});
  EXPECT_EQ(check.exitCode, 1);
  // Damaged records still count as records, and each message adds to the problem count: one in the
  // data file, three in the archive. The key "Cut C " ends in a space because its id is empty.
  EXPECT_EQ(
      check.out,
      QStringLiteral("mensor_data_qor.dat:19: record \"Bad B 2\": the visit line has 35 "
                     "fields, 32 expected\n"
                     "mensor_data_qor.dat: 2 records, 1 problem\n"
                     "mensor_archive.dat:11: record \"Cut C \": the key line has 2 fields, 3 "
                     "expected\n"
                     "mensor_archive.dat:11: record \"Cut C \": the record ends after its key "
                     "line\n"
                     "mensor_archive.dat:11: the file ends in the middle of a line (cut "
                     "short?)\n"
                     "mensor_archive.dat: 2 records, 3 problems\n"));

  // list and show still give what can be read.
  const ToolRun list = look({"list"});
  EXPECT_EQ(list.exitCode, 0);
  // Bad comes first although Good stands before it in the file: the list is sorted.
  EXPECT_EQ(list.out, QStringLiteral("Bad B 2\nGood G 1\n"));
  const ToolRun show = look({"show", "Bad B 2"});
  EXPECT_EQ(show.exitCode, 0);
  // 05.06.2004 is read as 5 June because of the dmy line. The surplus fields at the end of the
  // line do not cost the visit its first ones.
  EXPECT_TRUE(show.out.contains(QStringLiteral("visit\t1\tvisit_date\t2004-6-5\n")));
}

}  // namespace
