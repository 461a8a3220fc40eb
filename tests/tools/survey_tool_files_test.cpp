// mensor-survey and the files it is given and writes: what is not a file or
// has a line without end is refused before it is read, the import's output
// name is the one checked for --force, and check names what a cut-off save
// left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The macro must expand to a string literal: it is joined to the rest of the path when the program
// is built, so the path is fixed at build time.
const QString kSource = QStringLiteral(MENSOR_FIXTURES_DIR "/import/children.rec");

struct Result {
  // -1 is none of the exit statuses the tests expect (0, 1 and 2).
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// Gives "<missing>" for a file that cannot be opened, so that an absent file is told apart from an
// empty one and a failed comparison shows which it was.
QByteArray Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// GoogleTest builds a new fixture for each test, so every test starts with a folder of its own,
// and QTemporaryDir removes it with whatever the program wrote there. The folder is both the
// program's MENSOR_HOME and the place of the test's files.
class SurveyToolFiles : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test goes on without the data
  // files.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/mensor_qor2005.dat"),
                            home_.filePath(QStringLiteral("mensor_qor2005.dat"))));
    // The import writes the variables' labels from it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MENSOR_BIN_DIR "/language.dat"),
                            home_.filePath(QStringLiteral("language.dat"))));
  }

  // Blocks until the program ends. The checks are EXPECT because ASSERT can only be used in a
  // function returning void. The second time limit turns a program that hangs, say on a pipe
  // nobody writes to, into a failure, and the exit code has a meaning only after a normal exit.
  Result Run(const QStringList& args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), home_.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-survey"), args);
    EXPECT_TRUE(process.waitForStarted(20000));
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }

  QString Path(const QString& name) const { return home_.filePath(name); }

  // Replaces a file that is already there. A failed ASSERT leaves only this helper: the test is
  // marked as failed but its body goes on.
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  QTemporaryDir home_;
};

TEST_F(SurveyToolFiles, WhatIsNotAFileOrHasALineWithoutEndIsRefused) {
  // Nothing ever opens the writing end, so a program that opened the pipe in the ordinary way to
  // read it would wait there until Run's time limit.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.qns")).constData(), 0644), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.csv")).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(Path("folder.qns")));
  // 64 MiB in the second line; the first line says nothing.
  const QByteArray longLine = "dmy\r\n" + QByteArray(64 << 20, 'x') + "\r\n";
  Write("long.qns", longLine);
  Write("long.csv", "sex,weight\n" + QByteArray(64 << 20, 'x') + "\n");
  // Lines ended by CR alone are counted too.
  Write("cr.qns", "dmy\rSex\r" + QByteArray((1 << 20) + 1, 'y') + "\r");

  struct Case {
    QStringList args;
    // Looked for anywhere in standard error, so the path of the temporary folder before the name
    // need not be given.
    const char* message;
  };
  const Case cases[] = {
      {{"table", "/dev/zero"}, "/dev/zero is not a file (a device)"},
      {{"check", Path("pipe.qns")}, "pipe.qns is not a file (a pipe)"},
      {{"stats", Path("folder.qns")}, "folder.qns is not a file (a folder)"},
      {{"table", Path("long.qns")}, "long.qns: line 2 is longer than 1048576 bytes"},
      {{"table", Path("cr.qns")}, "cr.qns: line 3 is longer than 1048576 bytes"},
      {{"import", "/dev/zero", Path("out.qns")}, "/dev/zero is not a file (a device)"},
      {{"import", Path("pipe.csv"), Path("out.qns")}, "pipe.csv is not a file (a pipe)"},
      {{"fields", Path("long.csv")}, "long.csv: line 2 is longer than 1048576 bytes"},
      {{"import", Path("long.csv"), Path("out.qns")},
       "long.csv: line 2 is longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
  // Three of the cases name out.qns as their output; a refused import must not leave even an empty
  // one.
  EXPECT_FALSE(QFile::exists(Path("out.qns")));

  // A line of exactly the limit is read.
  const QByteArray header = "Surveydate\tID\tSex\tWeight (kg)\tNote\t\t\r\n";
  const QByteArray note(1048576 - 16, 'n');
  Write("wide.qns", "dmy\r\n" + header + "\t1\tm\t9.5\t" + note + "\t\t\r\n");
  const Result wide = Run({"table", Path("wide.qns")});
  // Only the status of a refusal is ruled out here; the whole note in the output shows that the
  // line was read uncut.
  EXPECT_NE(wide.exit_code, 2) << wide.err.toStdString();
  EXPECT_TRUE(wide.out.contains(note));
}

TEST_F(SurveyToolFiles, TheImportChecksTheNameItWrites) {
  Write("keep.qns", "precious");
  // The name is given without its ending: the import writes keep.qns, so that is the file that
  // must be found and protected.
  const Result refused = Run({"import", kSource, Path("keep")});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(refused.err.contains("keep.qns exists; --force replaces it (keeping it as " +
                                   Path("keep.bak").toUtf8() + ")"))
      << refused.err.toStdString();
  EXPECT_EQ(Read(Path("keep.qns")), "precious");
  EXPECT_FALSE(QFile::exists(Path("keep.bak")));

  const Result forced = Run({"import", "--force", kSource, Path("keep")});
  ASSERT_EQ(forced.exit_code, 0) << forced.err.toStdString();
  // The header line after a line end shows that a survey has taken the place of "precious".
  EXPECT_TRUE(Read(Path("keep.qns")).contains("\r\nSurveydate\t"));
  EXPECT_EQ(Read(Path("keep.bak")), "precious");
}

// For keep.qns the backup's name replaces the ending, giving keep.bak. Done here, that would give
// data.qns.bak again, the very file being written, so .bak is added instead.
TEST_F(SurveyToolFiles, AnImportIntoABackupsNameKeepsItsOwnBackup) {
  Write("data.qns.bak", "precious");
  const Result r = Run({"import", "--force", kSource, Path("data.qns.bak")});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  EXPECT_TRUE(Read(Path("data.qns.bak")).contains("\r\nSurveydate\t"));
  EXPECT_EQ(Read(Path("data.qns.bak.bak")), "precious");
}

TEST_F(SurveyToolFiles, CheckNamesWhatACutOffSaveLeftAndChangesNothing) {
  ASSERT_EQ(Run({"import", kSource, Path("survey.qns")}).exit_code, 0);
  const QByteArray survey = Read(Path("survey.qns"));
  // The survey passes before anything is planted beside it, so the status 1 below comes from the
  // leftovers alone.
  ASSERT_EQ(Run({"check", Path("survey.qns")}).exit_code, 0);

  struct Case {
    const char* name;
    // Null and empty differ: {} writes no file, while QByteArray("") is not null and writes one of
    // zero bytes, which the "empty" case needs.
    QByteArray newContent;  // survey.qns.new; null: none
    QByteArray tmpContent;  // survey.qns.tmp; null: none
    QStringList lines;
  };
  const Case cases[] = {
      {"made",
       survey,
       {},
       {"survey.qns: a save was cut off after it was made: the next open puts survey.qns.new in "
        "place, keeping the present file as survey.bak"}},
      {"unfinished",
       {},
       survey.left(40),
       {"survey.qns: a save was cut off before it was made: the next open sets survey.qns.tmp "
        "aside as survey.qns.unfinished-<date>-<time> and keeps survey.qns as it is"}},
      {"empty",
       {},
       QByteArray(""),
       {"survey.qns: a save was cut off before it was made: the next open removes the empty "
        "survey.qns.tmp and keeps survey.qns as it is"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so what the case before planted has to go first; a file that is
    // not there is no error.
    QFile::remove(Path("survey.qns.new"));
    QFile::remove(Path("survey.qns.tmp"));
    if (!c.newContent.isNull()) Write("survey.qns.new", c.newContent);
    if (!c.tmpContent.isNull()) Write("survey.qns.tmp", c.tmpContent);
    // Taken after the leftovers are planted and sorted by name, so that any file check adds,
    // removes or renames shows as a difference.
    const QStringList before = QDir(home_.path()).entryList(QDir::Files, QDir::Name);
    const Result r = Run({"check", Path("survey.qns")});
    EXPECT_EQ(r.exit_code, 1);
    // The whole output is compared, so a further line from check would fail too.
    EXPECT_EQ(QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts), c.lines);
    EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files, QDir::Name), before);
    EXPECT_EQ(Read(Path("survey.qns")), survey);

    // The other commands read the file as it stands, and say so.
    const Result table = Run({"table", Path("survey.qns")});
    // The same leftover that gives check status 1 is only a note on standard error here.
    EXPECT_EQ(table.exit_code, 0);
    EXPECT_TRUE(table.err.contains("a save of")) << table.err.toStdString();
  }
}

}  // namespace
