#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "common/program_folder.h"
#include "fixtures/standin.h"

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// Every file of a folder with its content.
std::map<QString, QByteArray> Contents(const QString& folder) {
  std::map<QString, QByteArray> result;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) result[name] = file.readAll();
  }
  return result;
}

class RotateBackupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = ProgramDirectory;
    ProgramDirectory = dir_.path() + QLatin1Char('/');
  }
  void TearDown() override {
    SetHardLinksUnavailableForTesting(false);
    ProgramDirectory = saved_;
  }
  QString path(const QString& name) const { return ProgramDirectory + name; }

  QTemporaryDir dir_;
  QString saved_;
};

TEST_F(RotateBackupsTest, OnlyTheDataFileBecomesTheNewestBackup) {
  WriteFile(path("db.dat"), "current");
  RotateBackups("db");
  const std::map<QString, QByteArray> expected{{"db.bak", "current"}};
  EXPECT_EQ(Contents(dir_.path()), expected);
}

TEST_F(RotateBackupsTest, EveryGenerationMovesOneOlderAndTheOldestGoes) {
  for (const char* ext : {"dat", "bak", "ba1", "ba2", "ba3", "ba4"}) {
    WriteFile(path(QStringLiteral("db.") + ext), ext);
  }
  WriteFile(path("other.dat"), "other");  // another base name is left alone
  RotateBackups("db");
  const std::map<QString, QByteArray> expected{{"db.bak", "dat"}, {"db.ba1", "bak"},
                                               {"db.ba2", "ba1"}, {"db.ba3", "ba2"},
                                               {"db.ba4", "ba3"}, {"other.dat", "other"}};
  EXPECT_EQ(Contents(dir_.path()), expected);
}

TEST_F(RotateBackupsTest, MissingGenerationsAreSkipped) {
  WriteFile(path("db.dat"), "dat");
  WriteFile(path("db.ba2"), "ba2");
  RotateBackups("db");
  const std::map<QString, QByteArray> expected{{"db.bak", "dat"}, {"db.ba3", "ba2"}};
  EXPECT_EQ(Contents(dir_.path()), expected);
}

TEST_F(RotateBackupsTest, OldestBackupThatCannotBeDeletedIsAnError) {
  // A folder that is not empty cannot be deleted in its place.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("db.ba4/inside"));
  WriteFile(path("db.dat"), "dat");
  try {
    RotateBackups("db");
    FAIL() << "no IoError";
  } catch (const IoError& e) {
    EXPECT_EQ(e.fileName(), path("db.ba4"));
    EXPECT_FALSE(e.reason().isEmpty());
    EXPECT_NE(QString::fromStdString(e.what()).indexOf(path("db.ba4")), -1) << e.what();
  }
  // Nothing was moved.
  const std::map<QString, QByteArray> expected{{"db.dat", "dat"}};
  EXPECT_EQ(Contents(dir_.path()), expected);
}

// The chain as a shift cut off at any step leaves it, and as the next start
// completes it: each generation in place or one older, never missing.
TEST_F(RotateBackupsTest, AShiftCutOffAtAnyStepKeepsEveryGenerationAndCanBeCompleted) {
  const char* const names[] = {"db.dat", "db.bak", "db.ba1", "db.ba2", "db.ba3", "db.ba4"};
  struct Case {
    const char* name;
    std::vector<int> present;  // generations (0 = db.dat) that exist before
  } const cases[] = {
      {"a full chain", {0, 1, 2, 3, 4, 5}},
      {"a gap in the middle", {0, 1, 3, 4, 5}},
      {"two gaps", {0, 2, 4}},
      {"a young chain", {0, 1}},
  };
  for (const bool copies : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(copies ? "copies" : "hard links");
      SetHardLinksUnavailableForTesting(copies);
      std::map<QString, QByteArray> before, after;
      for (int g : c.present) {
        const QByteArray content = "generation " + QByteArray::number(g);
        before[names[g]] = content;
        if (g < 5) after[names[g + 1]] = content;
      }
      after["db.dat"] = before["db.dat"];
      for (int n = 1;; ++n) {
        ASSERT_LT(n, 50);
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
          QFile::remove(path(name));
        for (const auto& [name, content] : before) WriteFile(path(name), content);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          int count = 0;
          try {
            ShiftBackups(path("db"), path("db.dat"), [&](const QString&) {
              if (++count == n) _exit(3);
            });
          } catch (...) {
            _exit(4);
          }
          _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 4);
        SCOPED_TRACE("cut off before step " + std::to_string(n));

        std::map<QString, QByteArray> cut = Contents(dir_.path());
        for (int g : c.present) {
          if (g == 5) continue;  // the oldest may go
          const QByteArray& content = before[names[g]];
          EXPECT_TRUE(cut[names[g]] == content || cut[names[g + 1]] == content)
              << names[g] << " is missing";
        }
        EXPECT_EQ(cut["db.dat"], before["db.dat"]);

        ResumeBackupShift(path("db"), path("db.dat"));
        std::map<QString, QByteArray> done = Contents(dir_.path());
        for (const auto& [name, content] : after)
          EXPECT_EQ(done[name], content) << name.toStdString();
        // A name that stood in a gap may still be there when the shift was cut
        // off: then as a second copy of the generation it passed on.
        for (int g = 1; g < 5; ++g) {
          if (after.count(names[g]) == 0 && done.count(names[g]) == 1) {
            EXPECT_EQ(done[names[g]], done[names[g + 1]]) << names[g];
          }
        }
        EXPECT_EQ(BackupShiftProgress(path("db"), path("db.dat")), 1);
        if (WEXITSTATUS(status) == 0) {
          EXPECT_EQ(done, after);  // not cut off: exactly the shifted chain
          break;
        }
      }
    }
  SetHardLinksUnavailableForTesting(false);
}

TEST_F(RotateBackupsTest, AStepThatFailsStopsTheRotation) {
  for (const char* ext : {"dat", "bak", "ba1", "ba2"}) {
    WriteFile(path(QStringLiteral("db.") + ext), ext);
  }
  // A folder cannot be passed on: the step from db.ba1 into db.ba2 fails.
  QFile::remove(path("db.ba1"));
  ASSERT_TRUE(QDir(dir_.path()).mkpath("db.ba1/inside"));
  EXPECT_THROW(RotateBackups("db"), IoError);
  // db.bak was not passed on, so it was not overwritten, and db.dat stays.
  const std::map<QString, QByteArray> expected{
      {"db.dat", "dat"}, {"db.bak", "bak"}, {"db.ba3", "ba2"}, {"db.ba2", "ba2"}};
  EXPECT_EQ(Contents(dir_.path()), expected);
}

TEST(FileNameMatches, Wildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"a.txt", "*.TXT", true},
      {"Report.RTF", "report.rtf", true},
      {"Müller.qns", "MÜLLER.*", true},
      {"readme", "*.*", true},
      {"readme", "readme.*", true},
      {"readme", "read?e", true},
      {"readme", "read?", false},
      {"x.tar.gz", "*.gz", true},
      {"x.tar.gz", "*.tar", false},
      {"abc", "a*c*", true},
      {"ab", "a?b", false},
      {"soffice", "*office", true},
      {"a.b", "*.*", true},
      {"EpiHandyCmd.exe", "epihandycmd*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
        << c.name << " / " << c.pattern;
  }
}

class FindFileRecursiveTest : public ::testing::Test {
 protected:
  // root/
  //   .hidden.txt  a.txt  b.TXT  notes.doc
  //   alpha/inner/x.dat  alpha/c.txt
  //   Beta/x.dat  Beta/X.DAT.txt
  //   .git/x.dat  (skipped: starts with '.')
  //   link -> alpha (not followed)
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.path() + QLatin1Char('/');
    QDir d(root_);
    for (const char* folder : {"alpha/inner", "Beta", ".git"}) ASSERT_TRUE(d.mkpath(folder));
    for (const char* file : {".hidden.txt", "a.txt", "b.TXT", "notes.doc", "alpha/inner/x.dat",
                             "alpha/c.txt", "Beta/x.dat", "Beta/X.DAT.txt", ".git/x.dat"}) {
      WriteFile(root_ + file, "x");
    }
    ASSERT_TRUE(QFile::link(root_ + "alpha", root_ + "link"));
    FoundFilePath.clear();
    FoundFileCount = 0;
  }

  QTemporaryDir dir_;
  QString root_;
};

TEST_F(FindFileRecursiveTest, FilesOfAFolderComeBeforeItsSubfolders) {
  FindFileRecursive(root_ + "*.txt");
  EXPECT_EQ(FoundFilePath, root_ + ".hidden.txt");
  // .hidden.txt, a.txt, b.TXT, alpha/c.txt, Beta/X.DAT.txt
  EXPECT_EQ(FoundFileCount, 5);
}

TEST_F(FindFileRecursiveTest, DepthFirstInNameOrderIgnoringCase) {
  // "alpha" before "Beta" even though 'B' < 'a', and alpha/inner before Beta.
  FindFileRecursive(root_ + "X.DAT");
  EXPECT_EQ(FoundFilePath, root_ + "alpha/inner/x.dat");
  EXPECT_EQ(FoundFileCount, 2);  // not .git/x.dat, not through the link
}

TEST_F(FindFileRecursiveTest, KeepsAnEarlierResultButCountsOn) {
  FoundFilePath = "/elsewhere/found";
  FoundFileCount = 3;
  FindFileRecursive(root_ + "c.txt");
  EXPECT_EQ(FoundFilePath, "/elsewhere/found");
  EXPECT_EQ(FoundFileCount, 4);
}

TEST_F(FindFileRecursiveTest, NoMatchAndMissingFolderLeaveTheResultEmpty) {
  FindFileRecursive(root_ + "*.exe");
  FindFileRecursive(root_ + "absent/*.txt");
  EXPECT_TRUE(FoundFilePath.isEmpty());
  EXPECT_EQ(FoundFileCount, 0);
}

TEST(LocateProgramDirectory, HomeVariableOrExecutableFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString exe = dir.path() + "/bin";
  const QString home = dir.path() + "/home";
  struct Case {
    std::optional<QByteArray> mensorHome;
    QString executableDir;
    QString expected;
  };
  const Case cases[] = {
      {std::nullopt, exe, exe + '/'},
      {QByteArray(), exe + '/', exe + '/'},  // set but empty counts as not set
      {home.toLocal8Bit(), exe, home + '/'},
      {(home + "/").toLocal8Bit(), exe, home + '/'},
      {(dir.path() + "/home/../bin").toLocal8Bit(), home, exe + '/'},
      {QByteArray("/"), exe, "/"},
  };
  for (const Case& c : cases) {
    const standin::ScopedEnv env("MENSOR_HOME", c.mensorHome);
    EXPECT_EQ(LocateProgramDirectory(c.executableDir), c.expected)
        << c.mensorHome.value_or("(unset)").constData();
  }
}

TEST(LocateProgramDirectory, RelativeFolderBecomesAbsolute) {
  const standin::ScopedEnv env("MENSOR_HOME", QByteArray("data/files"));
  EXPECT_EQ(LocateProgramDirectory("/unused"), QDir::currentPath() + "/data/files/");
}

// A program folder that cannot be written (here: one that does not exist,
// as root can write any folder there is) sends the user's files to
// $XDG_DATA_HOME/mensor, or ~/.local/share/mensor when that is unset,
// empty or relative.
TEST(UserDataDirectory, TheProgramFolderWhenWritableElseTheXdgDataFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString writable = dir.path() + '/';
  const QString missing = dir.path() + "/absent/";
  const QString home = dir.path() + "/home";
  const standin::ScopedEnv homeEnv("HOME", home.toLocal8Bit());
  struct Case {
    QString programFolder;
    std::optional<QByteArray> xdgDataHome;
    QString expected;
  };
  const Case cases[] = {
      {writable, (dir.path() + "/xdg").toLocal8Bit(), writable},
      {missing, (dir.path() + "/xdg").toLocal8Bit(), dir.path() + "/xdg/mensor/"},
      {missing, (dir.path() + "/xdg/").toLocal8Bit(), dir.path() + "/xdg/mensor/"},
      {missing, std::nullopt, home + "/.local/share/mensor/"},
      {missing, QByteArray(), home + "/.local/share/mensor/"},
      {missing, QByteArray("relative/data"), home + "/.local/share/mensor/"},
  };
  for (const Case& c : cases) {
    const standin::ScopedEnv env("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(UserDataDirectory(c.programFolder), c.expected)
        << c.programFolder.toStdString() << " " << c.xdgDataHome.value_or("(unset)").constData();
  }
}

// Loading such a folder creates the data folder (copying nothing into it)
// and makes it ProgramDirectory; the installed files stay where they are,
// unless the user has a copy of their own.
TEST(UserDataDirectory, LoadUsesTheDataFolderAndTheInstalledFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString installed = dir.path() + "/installed/";
  const QString data = dir.path() + "/xdg/mensor/";
  const standin::ScopedEnv home("MENSOR_HOME", installed.toLocal8Bit());
  const standin::ScopedEnv xdg("XDG_DATA_HOME", (dir.path() + "/xdg").toLocal8Bit());
  const QString savedProgram = ProgramDirectory, savedInstalled = InstalledDirectory;

  const ProgramFolder folder = ProgramFolder::Load("/unused", 0);
  EXPECT_EQ(folder.directory, installed);
  EXPECT_EQ(folder.dataDirectory, data);
  EXPECT_EQ(ProgramDirectory, data);
  EXPECT_EQ(InstalledDirectory, installed);
  EXPECT_TRUE(QDir(data).exists());
  EXPECT_TRUE(QDir(data).isEmpty());
  EXPECT_EQ(InstalledFile("form.rtf"), installed + "form.rtf");
  QFile own(data + "form.rtf");
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.close();
  EXPECT_EQ(InstalledFile("form.rtf"), data + "form.rtf");

  // A writable program folder is both.
  QDir().mkpath(installed);
  const ProgramFolder writable = ProgramFolder::Load("/unused", 0);
  EXPECT_EQ(writable.dataDirectory, installed);
  EXPECT_EQ(ProgramDirectory, installed);
  EXPECT_TRUE(InstalledDirectory.isEmpty());
  EXPECT_EQ(InstalledFile("form.rtf"), installed + "form.rtf");

  ProgramDirectory = savedProgram;
  InstalledDirectory = savedInstalled;
}

}  // namespace
