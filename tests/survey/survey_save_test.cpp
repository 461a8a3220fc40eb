// Saving: the previous version kept as .bak, a failed or killed save that
// leaves both files as they were, the old file's state (read-only, a link)
// respected; the file logic of New, Open, Save and Save as.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "common/file_replacement.h"
#include "common/files.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// Tests saving at two levels: ReplaceSurveyFile on raw bytes, then the functions that work on a
// SurveyDocument, which save and open through the same files. The fixture tests run in a temporary
// folder of their own and judge a save by the names and bytes left there. Failures come from a
// process-wide hook, set by SetReplacementFaultForTesting, that is told the step about to run: it
// either throws there or ends a forked child. The hook stays set until it is emptied, so a test
// must clear it before a save that is meant to succeed.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as this marker, so one comparison tells absence from
  // content; an empty file gives an empty array instead.
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// WriteOnly truncates, so earlier content is replaced, and the destructor of f flushes and closes.
// A failed ASSERT_TRUE returns from Put alone: the calling test is marked as failed but runs on.
void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Every file of a folder with its content.
std::map<QString, QByteArray> Contents(const QString& folder) {
  std::map<QString, QByteArray> files;
  // Hidden files are listed too, so that a leftover with a leading dot cannot escape the
  // comparison with an expected map.
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    files[name] = Bytes(folder + QLatin1Char('/') + name);
  return files;
}

// Makes the replacement step `failing` fail as a full disk would.
void FailAt(const char* failing) {
  // The lambda keeps the bare pointer, not a copy of the text, so `failing` must outlive the hook;
  // the callers pass literals. Steps with another name go through undisturbed.
  SetReplacementFaultForTesting([failing](const QString& step, const QString& path) {
    if (step == QLatin1String(failing))
      throw IoError(QStringLiteral("Cannot write"), path, QStringLiteral("No space left"));
  });
}

// Gives each test a fresh folder, which QTemporaryDir removes with its content when the fixture is
// destroyed.
class SurveySave : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Runs after a failed ASSERT as well, so a hook that throws cannot reach the next test.
  void TearDown() override { SetReplacementFaultForTesting({}); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Sorted by name, so the result can be compared with a literal list: survey.bak comes before
  // survey.qns.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }
  // Empties the folder between rounds of one test. Subfolders are left alone, as QDir::Files does
  // not list them.
  void Clear() const {
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
      QFile::remove(dir_.filePath(name));
  }

  QTemporaryDir dir_;
};

// One generation is kept: after the third save the backup holds "second", and "first" is gone.
TEST_F(SurveySave, ThePreviousVersionBecomesTheBackup) {
  const QString path = Path("survey.qns");
  QString error;
  ASSERT_TRUE(ReplaceSurveyFile(path, "first", &error)) << error.toStdString();
  // With no old version there is nothing to back up, so the first save must not create a .bak.
  EXPECT_EQ(Files(), QStringList({"survey.qns"}));
  ASSERT_TRUE(ReplaceSurveyFile(path, "second", &error));
  EXPECT_EQ(Bytes(path), "second");
  EXPECT_EQ(Bytes(Path("survey.bak")), "first");
  ASSERT_TRUE(ReplaceSurveyFile(path, "third", &error));
  EXPECT_EQ(Bytes(path), "third");
  EXPECT_EQ(Bytes(Path("survey.bak")), "second");
  EXPECT_EQ(Files(), QStringList({"survey.bak", "survey.qns"}));
}

TEST_F(SurveySave, TheNewFileKeepsThePermissionsOfTheOldOne) {
  const QString path = Path("survey.qns");
  Put(path, "old");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QString error;
  ASSERT_TRUE(ReplaceSurveyFile(path, "new", &error)) << error.toStdString();
  // Created anew, it would be readable by the group and others.
  const QFileDevice::Permissions p = QFile::permissions(path);
  // Tested flag by flag because Qt also reports the User flags of the calling user; equality with
  // the two flags set above would fail.
  EXPECT_TRUE(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
  EXPECT_FALSE(p.testFlag(QFileDevice::ReadGroup) || p.testFlag(QFileDevice::ReadOther));
}

// Runs four steps with and without an earlier backup. ReplaceSurveyFile has to turn the thrown
// IoError into false and a message, and undo what it had done: with a backup the folder must again
// hold "old" and "older".
TEST_F(SurveySave, AFailedStepLeavesTheFileAndItsBackupAsTheyWere) {
  const QString path = Path("survey.qns");
  for (const char* step : {"write", "mark", "backup", "rotate"}) {
    for (bool withBackup : {false, true}) {
      SCOPED_TRACE(std::string(step) + (withBackup ? " with backup" : ""));
      // The round before may have left a backup: "mark" without one follows "write" with one,
      // whose "older" would still be there.
      QFile::remove(Path("survey.bak"));
      Put(path, "old");
      if (withBackup) Put(Path("survey.bak"), "older");
      FailAt(step);
      QString error;
      EXPECT_FALSE(ReplaceSurveyFile(path, "new", &error));
      // Just the common stem is asked for, as the step decides which of the files the message
      // names.
      EXPECT_TRUE(error.contains(QLatin1String("survey."))) << error.toStdString();
      SetReplacementFaultForTesting({});
      EXPECT_EQ(Bytes(path), "old");
      EXPECT_EQ(Bytes(Path("survey.bak")), withBackup ? "older" : "<missing>");
      // The exact list also shows that no working file stays behind; one would appear as a third
      // name.
      EXPECT_EQ(Files(), withBackup ? QStringList({"survey.bak", "survey.qns"})
                                    : QStringList({"survey.qns"}));
    }
  }
}

TEST_F(SurveySave, AFailedRenameLeavesTheFileWithItselfAsBackup) {
  // The last step: the backup is made already, and the file never left its
  // place, so both hold the present version; nothing is left to finish.
  const QString path = Path("survey.qns");
  for (bool withBackup : {false, true}) {
    SCOPED_TRACE(withBackup ? "with backup" : "");
    QFile::remove(Path("survey.bak"));
    Put(path, "old");
    if (withBackup) Put(Path("survey.bak"), "older");
    FailAt("rename");
    QString error;
    EXPECT_FALSE(ReplaceSurveyFile(path, "new", &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    SetReplacementFaultForTesting({});
    EXPECT_EQ(Bytes(path), "old");
    // Both rounds end alike: where "older" existed it has already given way to "old" when the
    // rename fails.
    EXPECT_EQ(Bytes(Path("survey.bak")), "old");
    EXPECT_EQ(Files(), QStringList({"survey.bak", "survey.qns"}));
  }
}

// The folder does not exist, which stops root as well; a folder without write permission would
// not. The failure must arrive as a return value and a message with the path.
TEST_F(SurveySave, AFolderThatCannotBeWrittenIsAnError) {
  QString error;
  EXPECT_FALSE(ReplaceSurveyFile(Path("missing/survey.qns"), "x", &error));
  EXPECT_TRUE(error.contains(QLatin1String("missing/survey.qns"))) << error.toStdString();
}

// Normally .bak replaces the extension, as in survey.qns to survey.bak. For survey.bak that would
// yield the file's own name, so .bak is appended instead, and .ba1 counts as a backup extension
// too.
TEST_F(SurveySave, ANameEndingInABackupExtensionGetsABackupOfItsOwn) {
  // Opening the backup and saving it is how a bad save is undone.
  struct Case {
    const char* name;
    const char* backup;
  };
  const Case cases[] = {{"data.qns.bak", "data.qns.bak.bak"},
                        {"survey.bak", "survey.bak.bak"},
                        {"survey.ba1", "survey.ba1.bak"},
                        {"survey.qns", "survey.bak"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const QString path = Path(c.name);
    Put(path, "old");
    QString error;
    ASSERT_TRUE(ReplaceSurveyFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(Bytes(path), "new");
    EXPECT_EQ(Bytes(Path(c.backup)), "old");
    // The name computed for display or lookup must be the one the save really wrote to.
    EXPECT_EQ(SurveyBackupName(path), Path(c.backup));
    // Two files exactly: the new version and its backup, with no working file beside them.
    EXPECT_EQ(Files().size(), 2) << Files().join(' ').toStdString();
  }

  // The same through Save: the window must not say saved for a file that
  // kept its old content.
  Use(kIso);
  Clear();
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = Path("data.qns.bak");
  Put(doc.fileName, "old");
  doc.survey.table.setText(Id, 1, "77");
  QString error;
  ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  // The tabs on both sides pin a whole cell, so the match cannot come from digits inside another
  // value.
  EXPECT_TRUE(Bytes(doc.fileName).contains("\t77\t"));
  EXPECT_EQ(Bytes(Path("data.qns.bak.bak")), "old");
}

// Root may write to such a file whatever its mode, and this test does not skip for root, so the
// refusal has to come from the missing write bits and not from a failed open.
TEST_F(SurveySave, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  const QString path = Path("survey.qns");
  for (const int mode : {0444, 0400, 0555}) {
    // The trace prints the mode in decimal: 0444 shows as 292, 0400 as 256 and 0555 as 365.
    SCOPED_TRACE(mode);
    // Needed before Put, which could not open the read-only file of the round before as an
    // ordinary user. Removing that file takes write permission on the folder, not on the file.
    Clear();
    Put(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    QString error;
    EXPECT_FALSE(ReplaceSurveyFile(path, "new", &error));
    EXPECT_TRUE(error.contains(QLatin1String("Access denied"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(Bytes(path), "old");
    EXPECT_EQ(Files(), QStringList({"survey.qns"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits. An unchanged mode shows that the save did not lift the
    // protection on its way to refusing.
    EXPECT_EQ(int(st.st_mode & 0777), mode);
  }
}

TEST_F(SurveySave, AFileTheUserMayNotWriteIsRefusedInAFolderTheyMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user: run as root to take one";
  // A folder of the user "nobody" holding root's survey, writable by its
  // owner only: a rename would replace it, a write would not be allowed.
  ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0711), 0);
  const QString folder = Path("shared");
  ASSERT_TRUE(QDir().mkdir(folder));
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
  const QString path = folder + QStringLiteral("/survey.qns");
  Put(path, "old");
  // Set explicitly so that the umask has no say: others may read the file, but only root, its
  // owner, may write.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

  // Giving up root cannot be taken back, so a child does it and the parent keeps the rights it
  // needs for the checks and the cleanup.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first: once setuid has dropped root, setgid would no longer be permitted.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(5);
    QString error;
    const bool saved = ReplaceSurveyFile(path, "new", &error);
    // The exit code is the child's only report. _exit skips destructors and exit handlers, so the
    // child neither removes the parent's temporary folder nor runs the rest of the test program.
    _exit(saved ? 1 : error.contains(QLatin1String("Access denied")) ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another error, 5: no user";
  EXPECT_EQ(Bytes(path), "old");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"survey.qns"}));
}

TEST_F(SurveySave, ALinkedFileIsWrittenAtItsTargetAndStaysALink) {
  ASSERT_TRUE(QDir().mkdir(Path("data")));
  Put(Path("data/real.qns"), "old");
  const QString link = Path("survey.qns");
  // The target is relative and is resolved from the link's own folder, not from the working
  // directory.
  ASSERT_EQ(::symlink("data/real.qns", QFile::encodeName(link).constData()), 0);
  QString error;
  ASSERT_TRUE(ReplaceSurveyFile(link, "new", &error)) << error.toStdString();
  // A second save through the link shows that the first one left it intact, and that the backup
  // rotates beside the target: real.bak goes from "old" to "new".
  ASSERT_TRUE(ReplaceSurveyFile(link, "newer", &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), Path("data/real.qns"));
  EXPECT_EQ(Bytes(Path("data/real.qns")), "newer");
  EXPECT_EQ(Bytes(Path("data/real.bak")), "new");
  EXPECT_EQ(SurveyBackupName(link), Path("data/real.bak"));
  EXPECT_FALSE(QFile::exists(Path("survey.bak")));
}

// Forks a child per round and ends it at step n, with n counting up until a child completes the
// save. If a save reports k steps, rounds 1 to k are cut off and round k + 1 gets through. The
// parent then looks at the files, lets FinishInterruptedSurveySave repair them and expects exactly
// the state before or after the save.
TEST_F(SurveySave, AKillAtAnyStepLeavesTheOldOrTheNewVersionAndThePreviousAsBackup) {
  struct Case {
    const char* name;
    // File names with their content, in the form Contents returns, so that whole folders compare
    // with ==.
    std::map<QString, QByteArray> before;
    std::map<QString, QByteArray> after;
  };
  const Case cases[] = {
      {"file and backup",
       {{"survey.qns", "old"}, {"survey.bak", "older"}},
       {{"survey.qns", "new"}, {"survey.bak", "old"}}},
      {"file only", {{"survey.qns", "old"}}, {{"survey.qns", "new"}, {"survey.bak", "old"}}},
      {"no file yet", {}, {{"survey.qns", "new"}}},
  };
  const QString path = Path("survey.qns");
  for (const bool copies : {false, true}) {
    // Set in the parent, so that both the child, which inherits it through fork, and the recovery
    // run in the same mode.
    SetHardLinksUnavailableForTesting(copies);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (copies ? ", copies" : ", hard links"));
      bool sawOld = false, sawNew = false, gotThrough = false;
      // The limit of 50 only stops a loop whose child never gets through; gotThrough then stays
      // false and fails the check below.
      for (int n = 1; n < 50 && !gotThrough; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        Clear();
        for (const auto& [name, content] : c.before)
          Put(Path(name.toLatin1().constData()), content);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          int count = 0;
          // The count lives in the child, so each round starts from zero. _exit unwinds nothing,
          // so no cleanup code of the save runs, just as in a kill.
          SetReplacementFaultForTesting([&](const QString&, const QString&) {
            if (++count == n) _exit(3);
          });
          QString error;
          // 0 means saved and 4 means the save itself reported an error. No error is expected
          // here, so the parent stops at 4; 3 is the intended kill.
          _exit(ReplaceSurveyFile(path, "new", &error) ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 4);
        gotThrough = WEXITSTATUS(status) == 0;

        // Straight after the kill the file is one whole version, and the
        // previous one is still somewhere under a name of its own.
        std::map<QString, QByteArray> files = Contents(dir_.path());
        if (!c.before.empty()) {
          EXPECT_TRUE(files["survey.qns"] == "old" || files["survey.qns"] == "new");
          // If the file is already new, the old version must be in the backup. For a missing name
          // operator[] adds an empty entry, which does no harm because files is read again after
          // the recovery.
          EXPECT_TRUE(files["survey.qns"] == "old" || files["survey.bak"] == "old");
        }
        // The backup is also whole at all times: either still "older" or already "old". A missing
        // one would read as empty and fail.
        if (c.before.count("survey.bak") && files["survey.bak"] != "old") {
          EXPECT_EQ(files["survey.bak"], "older");
        }

        // The hook was set in the child alone, so the recovery here runs without interruption.
        const std::vector<QString> notices = FinishInterruptedSurveySave(path);
        files = Contents(dir_.path());
        for (auto it = files.begin(); it != files.end();) {
          // A version that was written but not marked as made is kept under this name, with one
          // notice about it. It is dropped from the map, so that the rest can equal the state
          // before the save.
          if (it->first.contains(QLatin1String(".unfinished-"))) {
            EXPECT_EQ(it->second, "new");
            EXPECT_EQ(notices.size(), 1u);
            // erase returns the next iterator, which is why the loop header does not advance by
            // itself.
            it = files.erase(it);
          } else {
            ++it;
          }
        }
        if (files == c.before) {
          sawOld = true;
        } else {
          // Mixtures fail: with "file and backup", a survey.qns of "old" beside a survey.bak of
          // "old" equals neither map.
          EXPECT_EQ(files, c.after);
          sawNew = true;
        }
      }
      EXPECT_TRUE(gotThrough);
      // This needs at least one kill after which the old state stood again. The round that gets
      // through supplies sawNew.
      EXPECT_TRUE(sawOld);
      EXPECT_TRUE(sawNew);
    }
  }
  SetHardLinksUnavailableForTesting(false);
}

TEST(SurveyNames, BackupAndExportNames) {
  EXPECT_EQ(SurveyBackupName("/data/survey.qns"), "/data/survey.bak");
  // A dot in a folder name is no extension, so here .bak is appended and nothing is replaced.
  EXPECT_EQ(SurveyBackupName("/data.v2/survey"), "/data.v2/survey.bak");
  EXPECT_EQ(SurveyBackupName("a.b.qns"), "a.b.bak");
  EXPECT_EQ(SurveyBackupName("/data/survey.qns.bak"), "/data/survey.qns.bak.bak");
  struct Case {
    const char* path;
    // Decided by the last extension alone, in either case: a.Tmp and EXPORT.XML count, while a
    // folder named TMP or the inner .tmp of survey.tmp.qns does not.
    bool handheld;
  };
  const Case cases[] = {{"/tmp/survey.qns", false}, {"/home/u/TMP/s.qns", false},
                        {"xml_files/s.qns", false}, {"test.tmp", true},
                        {"/x/EXPORT.XML", true},    {"a.Tmp", true},
                        {"survey.tmp.qns", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsHandheldExportName(QString::fromLatin1(c.path)), c.handheld) << c.path;
}

// A .qns name is written directly, unless a filter is active, when saving is refused. No name, or
// another extension, leads to Save as with the extension changed to .qns, so an export is not
// overwritten.
TEST(SurveyCommands, WhatSaveDoesForTheNameItHas) {
  struct Case {
    const char* name;
    bool filter;
    SaveStep step;
    // Compared for SaveAs alone; in the other rows the value has no effect.
    const char* proposed;
  };
  const Case cases[] = {
      {"", false, SaveStep::SaveAs, ""},
      {"/d/survey.qns", false, SaveStep::Write, "/d/survey.qns"},
      {"/d/survey.qns", true, SaveStep::Refuse, ""},
      {"/d/survey.txt", false, SaveStep::SaveAs, "/d/survey.qns"},
      {"/d/export.XML", false, SaveStep::SaveAs, "/d/export.qns"},
      {"/d/test.tmp", false, SaveStep::SaveAs, "/d/test.qns"},
  };
  for (const Case& c : cases) {
    SurveyDocument doc;
    doc.fileName = QString::fromLatin1(c.name);
    doc.filterActive = c.filter;
    const SaveDecision d = DecideSave(doc);
    EXPECT_EQ(d.step, c.step) << c.name;
    if (d.step == SaveStep::SaveAs) {
      EXPECT_EQ(d.proposedName, QString::fromLatin1(c.proposed)) << c.name;
    }
  }
  EXPECT_EQ(SaveAsName("/d/new"), "/d/new.qns");
  // The extension is recognised in either case and kept as typed, rather than becoming
  // new.QNS.qns.
  EXPECT_EQ(SaveAsName("/d/new.QNS"), "/d/new.QNS");
}

TEST(SurveyCommands, SaveAsNamesTheFileAndSavesTheTableAsItStands) {
  Use(kIso);
  QTemporaryDir dir;
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("filtered.qns");
  // A plain Save would be refused in this state. Save as is allowed, and afterwards the document
  // stands for the new file, with the filter flag cleared.
  doc.filterActive = true;
  QString error;
  ASSERT_TRUE(SaveSurveyAs(doc, dir.filePath("selection"), &error)) << error.toStdString();
  EXPECT_EQ(doc.fileName, dir.filePath("selection.qns"));
  EXPECT_FALSE(doc.filterActive);
  EXPECT_TRUE(Bytes(doc.fileName).startsWith("ymd\r\nSurveydate\t"));

  EXPECT_FALSE(SaveSurveyAs(doc, dir.filePath("missing/other"), &error));
  // The name changes only after a successful write, so a later Save still goes to the last good
  // file.
  EXPECT_EQ(doc.fileName, dir.filePath("selection.qns"));
  EXPECT_FALSE(error.isEmpty());
}

// Four slots of fixed size: a new name pushes the last one out, here "d", while a known name moves
// to the front and the others keep their order.
TEST(SurveyCommands, RecentFilesMoveToTheFront) {
  std::array<QString, 4> recent = {"a", "b", "c", "d"};
  PushRecentFile(recent, "e");
  EXPECT_EQ(recent, (std::array<QString, 4>{"e", "a", "b", "c"}));
  PushRecentFile(recent, "b");
  EXPECT_EQ(recent, (std::array<QString, 4>{"b", "e", "a", "c"}));
  PushRecentFile(recent, "b");
  EXPECT_EQ(recent, (std::array<QString, 4>{"b", "e", "a", "c"}));
}

TEST(SurveyCommands, NewSurveyHasItsFirstRowAndTheColumnDefinition) {
  Use(kGerman);
  SurveyDocument doc;
  // Values unlike the defaults, so that the checks below show NewSurvey resetting them.
  doc.fileName = "old.qns";
  doc.selector = kReferenceNchs;
  doc.survey.options.auto_id = false;
  NewSurvey(doc, QDate(2005, 3, 15));
  EXPECT_TRUE(doc.fileName.isEmpty());
  EXPECT_EQ(doc.selector, kReferenceGrowthStandard);
  EXPECT_TRUE(doc.survey.options.auto_id);
  // Row 0 holds the headings, which leaves 19 rows for children.
  EXPECT_EQ(doc.survey.table.rowCount(), 20);
  EXPECT_EQ(doc.survey.table.columnCount(), 40);
  EXPECT_EQ(doc.survey.table.text(SurveyDate, 1), "15.03.2005");
  for (int c : {Cluster, Team, Id, Household}) EXPECT_EQ(doc.survey.table.text(c, 1), "1");
  EXPECT_EQ(doc.survey.table.text(EstimatedBirthDate, 0), "EDOB");
  const VariableEntry& height = doc.survey.variables[Height];
  EXPECT_EQ(height.name, "Height (cm)");
  EXPECT_TRUE(height.min.isEmpty() && height.max.isEmpty());
  EXPECT_EQ(doc.survey.variables[Weight].min, "3");
  EXPECT_EQ(doc.survey.variables[Weight].max, "31");
  EXPECT_EQ(doc.survey.variables[Whz].min, "-5");
  EXPECT_EQ(doc.survey.variables[BirthDate].type, "date");
  EXPECT_EQ(doc.survey.variables[Measure].type, "character");
  EXPECT_EQ(doc.survey.variables[Flag].type, "numeric");
}

TEST(SurveyCommands, AFileThatFailsToReadLeavesNoFileNameToSaveOver) {
  Use(kIso);
  QTemporaryDir dir;
  const QString bad = dir.filePath("notes.qns");
  Put(bad, "shopping list\r\n");
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("earlier.qns");
  const SurveyReadResult r = OpenSurvey(doc, bad, &Table(), QDate(2005, 3, 15));
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(doc.fileName.isEmpty());
  // With the name empty, the next save has to ask for one, so neither notes.qns nor earlier.qns
  // can be overwritten with a table that was not read from it.
  EXPECT_EQ(DecideSave(doc).step, SaveStep::SaveAs);
  EXPECT_EQ(Bytes(bad), "shopping list\r\n");
}

TEST(SurveyCommands, SaveWritesKeepsTheBackupAndSpareRows) {
  Use(kIso);
  QTemporaryDir dir;
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = dir.filePath("s.qns");
  for (int r = 1; r <= 5; ++r) {
    doc.survey.table.setText(Id, r, QString::number(r));
    doc.survey.table.setText(Sex, r, "m");
  }
  QString error;
  ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  // Five children leave 14 empty rows: 20 more are added.
  EXPECT_EQ(doc.survey.table.rowCount(), 40);
  EXPECT_EQ(doc.survey.table.text(0, 39), "39");
  ASSERT_TRUE(SaveSurvey(doc, &error));
  // 34 rows are still empty after the first save, so the second adds none.
  EXPECT_EQ(doc.survey.table.rowCount(), 40);
  // The table did not change between the two saves apart from its spare rows, and equal bytes show
  // that these leave no trace in the file.
  EXPECT_EQ(Bytes(dir.filePath("s.bak")), Bytes(doc.fileName));

  SurveyDocument opened;
  ASSERT_TRUE(OpenSurvey(opened, doc.fileName, &Table(), QDate(2005, 3, 15)).ok);
  EXPECT_EQ(opened.fileName, doc.fileName);
  EXPECT_EQ(opened.survey.table.text(Id, 5), "5");
  // The heading row, five children and 19 empty rows.
  EXPECT_EQ(opened.survey.table.rowCount(), 25);
}

TEST(SurveyCommands, OpenFinishesASaveThatWasMadeAndSetsAsideOneThatWasNot) {
  Use(kIso);
  QTemporaryDir dir;
  const QString path = dir.filePath("s.qns");
  SurveyDocument doc;
  NewSurvey(doc, QDate(2005, 3, 15));
  doc.fileName = path;
  doc.survey.table.setText(Id, 1, "11");
  QString error;
  ASSERT_TRUE(SaveSurvey(doc, &error)) << error.toStdString();
  const QByteArray first = Bytes(path);
  doc.survey.table.setText(Id, 1, "22");
  // The bytes a save would write, made without saving, so that an interrupted state can be laid
  // out by hand.
  const QByteArray second = EncodeSurveyFile(doc.survey);

  // Cut off after the new version was marked as made.
  Put(path + ".new", second);
  SurveyDocument opened;
  SurveyReadResult r = OpenSurvey(opened, path, &Table(), QDate(2005, 3, 15));
  ASSERT_TRUE(r.ok);
  // Nothing was lost, so nothing is told: the .new file takes its place and the version before it
  // becomes the backup, as in a completed save.
  EXPECT_TRUE(r.notices.empty());
  EXPECT_EQ(opened.survey.table.text(Id, 1), "22");
  EXPECT_EQ(Bytes(path), second);
  EXPECT_EQ(Bytes(dir.filePath("s.bak")), first);
  EXPECT_FALSE(QFile::exists(path + ".new"));

  // Cut off while it was written: never put in place, set aside and told.
  Put(path + ".tmp", first.left(20));
  r = OpenSurvey(opened, path, &Table(), QDate(2005, 3, 15));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.notices.size(), 1u);
  EXPECT_TRUE(r.notices[0].contains(QLatin1String("s.qns.unfinished-")))
      << r.notices[0].toStdString();
  EXPECT_EQ(opened.survey.table.text(Id, 1), "22");
  EXPECT_FALSE(QFile::exists(path + ".tmp"));
  // The end of the name varies, so the file is found by pattern.
  const QStringList aside = QDir(dir.path()).entryList({"s.qns.unfinished-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(Bytes(dir.filePath(aside[0])), first.left(20));

  // An empty one is only removed.
  Put(path + ".tmp", "");
  r = OpenSurvey(opened, path, &Table(), QDate(2005, 3, 15));
  EXPECT_TRUE(r.notices.empty());
  EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

}  // namespace
