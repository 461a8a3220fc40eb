// Replacing a data file: what a kill at any step leaves, what the next start
// makes of it, and the old file's state (permissions, links) on the way.
#include "common/file_replacement.h"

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

#include "common/qstring_print.h"

// Lets GoogleTest print the byte contents of a folder.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << bytes.toStdString() << '"';
}

namespace {

// A file that cannot be opened reads as empty, so a missing and an empty file look alike here.
// Contents() tells them apart, as it lists only names that exist.
QByteArray Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
// failed but goes on.
void Write(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(content), content.size());
}

// Every entry of a folder with its content.
std::map<QString, QByteArray> Contents(const QString& folder) {
  // Hidden files are listed too, so a leftover whose name starts with a dot would also show up in
  // the comparisons.
  std::map<QString, QByteArray> result;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    result[name] = Read(folder + QLatin1Char('/') + name);
  }
  return result;
}

// The names an unfinished version was set aside under.
QStringList SetAside(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.unfinished-*")}, QDir::Files);
}

// Returns the nine permission bits, or -1 when stat fails, a value that no real mode can equal.
// stat follows links, so a link reports the mode of its target.
int Mode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

// Points the global ProgramDirectory at a temporary folder for each test, so that a base name such
// as "db" leads to files in there. The fault hook and the hard-link switch are global as well;
// TearDown resets them even when an ASSERT ended the test early.
class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = ProgramDirectory;
    // path() and the base names are joined to this without a separator, so it must end in a slash.
    ProgramDirectory = dir_.path() + QLatin1Char('/');
  }
  void TearDown() override {
    SetReplacementFaultForTesting({});
    SetHardLinksUnavailableForTesting(false);
    ProgramDirectory = saved_;
  }
  QString path(const QString& name) const { return ProgramDirectory + name; }
  std::map<QString, QByteArray> folder() const { return Contents(dir_.path()); }
  void clear() const {
    // Only files directly in the folder go; subfolders and what they hold stay.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden)) {
      QFile::remove(path(name));
    }
  }

  static void Replace(const QString& baseName, FileReplacement::Backup backup,
                      const QByteArray& content) {
    FileReplacement r(baseName, backup);
    r.write(content);
    r.commit();
  }

  // Runs `save` in a child process that dies (_exit, no clean-up) at its
  // n-th replacement step, for n = 1, 2, ... until a run gets through. Each
  // time `arrange` sets the folder up before and `verify` looks at it after
  // the kill and again after the start-up recovery.
  void KillAtEveryStep(const std::function<void()>& arrange, const std::function<void()>& save,
                       const std::function<void(int step, bool recovered)>& verify,
                       FileReplacement::Backup backup = FileReplacement::Backup::Rotate) {
    // With a save of k steps, runs 1 to k are killed and run k + 1 gets through, which ends the
    // loop. The limit of 100 only stops a save that would never finish.
    for (int n = 1; n < 100; ++n) {
      clear();
      arrange();
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int count = 0;
        // The hook is set in the child's copy of the memory only, so the recovery in the parent
        // runs without it.
        SetReplacementFaultForTesting([&](const QString&, const QString&) {
          if (++count == n) _exit(3);
        });
        try {
          save();
        } catch (...) {
          // An exception must not leave the child: it would return into GoogleTest and carry on
          // with the tests as a second process. The exit codes keep the outcomes apart: 3 is
          // killed, 4 is a failed save, 0 is a save that got through.
          _exit(4);
        }
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 4) << "the save failed at step " << n;
      SCOPED_TRACE(WEXITSTATUS(status) == 3 ? "killed at step " + std::to_string(n)
                                            : std::string("not killed"));
      verify(n, false);
      // The recovery must be told the same kind of backup as the save, since it may have to
      // complete the backups too.
      FinishInterruptedReplacementOf(path("db.dat"), backup);
      verify(n, true);
      // Checked only after both verify calls, so the run that was not killed is verified like the
      // others.
      if (WEXITSTATUS(status) == 0) return;
    }
    FAIL() << "the save never got through";
  }

  QTemporaryDir dir_;
  QString saved_;
};

// The digit is the generation before the save. One rotation moves each content one name older, so
// b3 ends up in db.ba4 and b4 drops out.
const std::map<QString, QByteArray> kFullChain{{"db.dat", "v0"}, {"db.bak", "b0"},
                                               {"db.ba1", "b1"}, {"db.ba2", "b2"},
                                               {"db.ba3", "b3"}, {"db.ba4", "b4"}};

TEST_F(FileReplacementTest, AKillAtAnyStepLeavesTheOldOrTheNewVersionAndEveryBackup) {
  const std::map<QString, QByteArray> before = kFullChain;
  const std::map<QString, QByteArray> after{{"db.dat", "v1"}, {"db.bak", "v0"}, {"db.ba1", "b0"},
                                            {"db.ba2", "b1"}, {"db.ba3", "b2"}, {"db.ba4", "b3"}};
  // Where the file system has no hard links, the backups are copies.
  for (const bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "copies" : "hard links");
    SetHardLinksUnavailableForTesting(copies);
    // Every run must end as exactly the old or the new folder. These two flags make sure that the
    // kills fell on both sides of the point from which the recovery goes forward; without them, a
    // recovery that always gave up the new version could pass on the killed runs.
    bool sawOld = false, sawNew = false;
    KillAtEveryStep(
        [&] {
          for (const auto& [name, content] : before) Write(path(name), content);
        },
        [] { Replace("db", FileReplacement::Backup::Rotate, "v1"); },
        [&](int, bool recovered) {
          std::map<QString, QByteArray> files = folder();
          // The file is never missing, and each generation but the oldest is
          // somewhere in the chain, in place or one older.
          EXPECT_TRUE(files["db.dat"] == "v0" || files["db.dat"] == "v1")
              << files["db.dat"].toStdString();
          for (const char* kept : {"v0", "b0", "b1", "b2", "b3"}) {
            const bool found = std::any_of(files.begin(), files.end(), [&](const auto& f) {
              return !f.first.contains(".unfinished-") && f.second == kept;
            });
            EXPECT_TRUE(found) << kept << (recovered ? " after recovery" : " after the kill");
          }
          if (!recovered) return;
          // What was set aside is the new version, never put in place.
          for (const QString& name : SetAside(dir_.path())) {
            // The suffix of the name is not known beforehand, so the entry is checked and then
            // taken out, which lets the rest be compared as a whole.
            EXPECT_EQ(files[name], "v1");
            files.erase(name);
          }
          if (files == before) {
            sawOld = true;
          } else {
            EXPECT_EQ(files, after);
            sawNew = true;
          }
        });
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
  }
  SetHardLinksUnavailableForTesting(false);
}

TEST_F(FileReplacementTest, AKillWhileCreatingAFileNeverPutsAnUnmadeOneInPlace) {
  // No file yet, as when the first child is archived; and a file with only
  // a .bak, which the one-generation backup keeps up to date.
  struct Case {
    const char* name;
    std::map<QString, QByteArray> before;
    FileReplacement::Backup backup;
    std::map<QString, QByteArray> after;
  } const cases[] = {
      {"a new file", {}, FileReplacement::Backup::CopyToBak, {{"db.dat", "v1"}}},
      {"one backup",
       {{"db.dat", "v0"}, {"db.bak", "b0"}},
       FileReplacement::Backup::CopyToBak,
       {{"db.dat", "v1"}, {"db.bak", "v0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KillAtEveryStep(
        [&] {
          for (const auto& [name, content] : c.before) Write(path(name), content);
        },
        [&] { Replace("db", c.backup, "v1"); },
        [&](int, bool recovered) {
          // Directly after the kill, half-done states are allowed; only what the recovery makes of
          // them counts here.
          if (!recovered) return;
          std::map<QString, QByteArray> files = folder();
          for (const QString& name : SetAside(dir_.path())) files.erase(name);
          if (files != c.before) {
            EXPECT_EQ(files, c.after);
          }
        },
        c.backup);
  }
}

// The suffix decides what the recovery does. A .new file is complete and is put in place, with the
// backups finished first; a .tmp file may be cut short, so it is set aside, or dropped when empty,
// even if db.dat is gone. A .restoring file is simply removed. When db.bak already holds the same
// v0 as db.dat, the backups count as done and are not shifted again, so b0 stays in db.ba1.
TEST_F(FileReplacementTest, TheStartFinishesOnlyAMadeVersionAndSetsAsideTheRest) {
  struct Case {
    const char* name;
    std::map<QString, QByteArray> left;  // what the cut-off run left
    std::map<QString, QByteArray> after;
    QByteArray setAside;  // the content set aside, if any
  } const cases[] = {
      {"half a first file", {{"db.dat.tmp", "v1 hal"}}, {}, "v1 hal"},
      {"half a new version",
       {{"db.dat", "v0"}, {"db.dat.tmp", "v1 hal"}},
       {{"db.dat", "v0"}},
       "v1 hal"},
      {"a new version never made, the file gone",
       {{"db.bak", "v0"}, {"db.dat.tmp", "v1"}},
       {{"db.bak", "v0"}},
       "v1"},
      {"an empty new version", {{"db.dat", "v0"}, {"db.dat.tmp", ""}}, {{"db.dat", "v0"}}, {}},
      {"a made first file", {{"db.dat.new", "v1"}}, {{"db.dat", "v1"}}, {}},
      {"a made version, no backup yet",
       {{"db.dat", "v0"}, {"db.dat.new", "v1"}},
       {{"db.dat", "v1"}, {"db.bak", "v0"}},
       {}},
      {"a made version, backups done",
       {{"db.dat", "v0"}, {"db.bak", "v0"}, {"db.ba1", "b0"}, {"db.dat.new", "v1"}},
       {{"db.dat", "v1"}, {"db.bak", "v0"}, {"db.ba1", "b0"}},
       {}},
      {"a put-back of the backup cut off",
       {{"db.dat", "v1"}, {"db.bak", "v0"}, {"db.dat.restoring", "v"}},
       {{"db.dat", "v1"}, {"db.bak", "v0"}},
       {}},
      {"nothing left", {{"db.dat", "v0"}}, {{"db.dat", "v0"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    for (const auto& [name, content] : c.left) Write(path(name), content);
    const ReplacementRecovery done = FinishInterruptedReplacement("db");
    std::map<QString, QByteArray> files = folder();
    const QStringList aside = SetAside(dir_.path());
    // The {} in the table makes a null QByteArray, which stands for "nothing set aside".
    if (c.setAside.isNull()) {
      EXPECT_TRUE(aside.isEmpty());
      EXPECT_TRUE(done.setAside.isEmpty());
    } else {
      ASSERT_EQ(aside.size(), 1);
      EXPECT_EQ(done.setAside, path(aside[0]));
      EXPECT_TRUE(aside[0].startsWith("db.dat.unfinished-")) << aside[0].toStdString();
      EXPECT_EQ(files[aside[0]], c.setAside);
      files.erase(aside[0]);
    }
    // count() is 0 or 1 here, so finished must be true exactly for the cases that left a .new
    // file.
    EXPECT_EQ(done.finished, c.left.count("db.dat.new") == 1);
    EXPECT_EQ(files, c.after);
  }
}

// Putting a new file in place by renaming needs write permission on the folder, not on the old
// file, so a read-only file is protected only if the replacement looks at its mode itself. Modes
// without the owner's write bit (0444, 0400) are refused; the others must pass to the new file
// unchanged.
TEST_F(FileReplacementTest, AReadOnlyFileIsRefusedAndOtherPermissionsAreKept) {
  struct Case {
    int mode;
    bool refused;
  } const cases[] = {{0444, true}, {0400, true}, {0600, false}, {0640, false}, {0664, false}};
  for (const Case& c : cases) {
    // The trace prints the mode in decimal: 0444 appears as 292.
    SCOPED_TRACE(c.mode);
    clear();
    Write(path("db.dat"), "v0");
    ASSERT_EQ(::chmod(QFile::encodeName(path("db.dat")).constData(), mode_t(c.mode)), 0);
    FileReplacement r("db", FileReplacement::Backup::Rotate);
    if (c.refused) {
      try {
        r.write("v1");
        FAIL() << "no IoError";
      } catch (const IoError& e) {
        EXPECT_TRUE(e.reason().startsWith("Access denied")) << e.reason().toStdString();
        EXPECT_EQ(e.fileName(), path("db.dat"));
      }
      // The refusal comes before anything is created. This is checked while r still exists, so its
      // destructor cannot have tidied up a temporary file first.
      EXPECT_EQ(folder(), (std::map<QString, QByteArray>{{"db.dat", "v0"}}));
      EXPECT_EQ(Mode(path("db.dat")), c.mode);
    } else {
      r.write("v1");
      EXPECT_EQ(Mode(r.temporaryPath()), c.mode);  // private while it is written, too
      r.commit();
      EXPECT_EQ(Read(path("db.dat")), "v1");
      EXPECT_EQ(Mode(path("db.dat")), c.mode);
      EXPECT_EQ(Read(path("db.bak")), "v0");
    }
  }
}

TEST_F(FileReplacementTest, ALinkedFileIsReplacedAtItsTargetAndStaysALink) {
  // The folder "deeper" has to exist, because the system walks through it when it resolves the
  // ".." in the relative link.
  ASSERT_TRUE(QDir().mkpath(path("shared/deeper")));
  struct Case {
    const char* name;
    QString linkTarget;  // as written in the link
    QString target;      // the file it leads to
  } const cases[] = {
      {"absolute", path("shared/children.dat"), path("shared/children.dat")},
      {"relative", "shared/deeper/../children.dat", path("shared/children.dat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Backups left by the previous case would be shifted along and turn up as extra generations in
    // the comparison below.
    for (const QString& name : QDir(path("shared")).entryList(QDir::Files)) {
      QFile::remove(path("shared/" + name));
    }
    // Removes the link itself, not its target; symlink() fails when the name is already taken.
    QFile::remove(path("db.dat"));
    Write(c.target, "v0");
    ASSERT_EQ(::symlink(QFile::encodeName(c.linkTarget).constData(),
                        QFile::encodeName(path("db.dat")).constData()),
              0);
    // Two rounds show that the first one left the link intact: v0 moves through children.bak to
    // children.ba1 while v1 becomes children.bak. The backups take their names from the target,
    // not from the link.
    Replace("db", FileReplacement::Backup::Rotate, "v1");
    Replace("db", FileReplacement::Backup::Rotate, "v2");
    EXPECT_TRUE(QFileInfo(path("db.dat")).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(path("db.dat")), QFileInfo(c.target).absoluteFilePath());
    EXPECT_EQ(Read(path("db.dat")), "v2");
    // The backups lie beside the file they keep.
    EXPECT_EQ(Contents(path("shared")),
              (std::map<QString, QByteArray>{
                  {"children.dat", "v2"}, {"children.bak", "v1"}, {"children.ba1", "v0"}}));
  }
}

TEST_F(FileReplacementTest, AnyFileCanBeReplacedWithOneBackupBesideIt) {
  ASSERT_TRUE(QDir().mkpath(path("surveys")));
  const QString survey = path("surveys/survey.qns");
  Write(survey, "first");
  // After "second" the backup holds "first"; after "third" it holds "second", and "first" is gone,
  // as there is no older generation to move it to.
  for (const QByteArray content : {"second", "third"}) {
    FileReplacement r = FileReplacement::ForFile(survey, FileReplacement::Backup::CopyToBak);
    EXPECT_EQ(r.backupPath(), path("surveys/survey.bak"));
    r.write(content);
    r.commit();
  }
  EXPECT_EQ(Contents(path("surveys")),
            (std::map<QString, QByteArray>{{"survey.qns", "third"}, {"survey.bak", "second"}}));
}

// Here a step throws instead of killing the process, so the destructor of FileReplacement gets to
// run. After that, db.dat must still be the old version and the next start must find nothing to
// finish.
TEST_F(FileReplacementTest, AFailedStepLeavesNothingForTheNextStart) {
  for (const char* failing : {"mark", "backup", "rotate", "rename"}) {
    SCOPED_TRACE(failing);
    clear();
    for (const auto& [name, content] : kFullChain) Write(path(name), content);
    SetReplacementFaultForTesting([&](const QString& step, const QString& p) {
      if (step == failing) throw IoError("Cannot do", p, "Input/output error");
    });
    {
      // The inner block destroys r before the folder is looked at, so its clean-up is part of what
      // is tested.
      FileReplacement r("db", FileReplacement::Backup::Rotate);
      r.write("v1");
      EXPECT_THROW(r.commit(), IoError);
    }
    // Cleared before the recovery below, which might otherwise run into the same fault.
    SetReplacementFaultForTesting({});
    std::map<QString, QByteArray> files = folder();
    EXPECT_EQ(files["db.dat"], "v0");
    EXPECT_FALSE(FindInterruptedReplacement(path("db.dat")).any());
    const ReplacementRecovery done = FinishInterruptedReplacement("db");
    EXPECT_FALSE(done.finished);
    // Compared with the folder as the failure left it, not with kFullChain, because the backups
    // may already have been shifted when a late step such as "rename" fails.
    EXPECT_EQ(folder(), files);
  }
}

}  // namespace
