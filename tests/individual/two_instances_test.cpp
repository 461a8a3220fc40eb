// Two program instances on one program folder: the one that opens the child
// database first holds its lock, the other reads it and saves nothing, and
// no save that was reported is ever lost.
#include <sys/types.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <map>

#include "childdb_test_support.h"
#include "common/file_lock.h"
#include "individual/child_database.h"

namespace {

using namespace childdb_test;

// Plays the part of one program instance while helper processes started from kSaver play the
// others, so the lock is tested between real processes. A Holder keeps the data file locked until
// its input closes or it is killed; the save mode of the helper prints one line for each attempt.
// Each test starts from the same seeded data file, then compares what the database, the tool or
// the helpers reported with what lies in the folder.
const QString kSaver = QStringLiteral(MENSOR_INSTANCE_SAVER);

// Another instance holding the lock of a file, as a window with it open.
class Holder {
 public:
  // Returns only after the helper has printed "held", which it does once it has the lock. Without
  // this wait a test could open the database first and take the lock itself.
  explicit Holder(const QString& path) {
    process_.start(kSaver, {QStringLiteral("hold"), path});
    EXPECT_TRUE(process_.waitForStarted(10000));
    EXPECT_TRUE(process_.waitForReadyRead(10000));
    EXPECT_EQ(process_.readAllStandardOutput(), "held\n");
  }
  ~Holder() { close(); }
  // Qt gives 0 once the process has ended, so a test must take the number before close() or
  // kill().
  qint64 pid() const { return process_.processId(); }
  // The end of its input ends the helper's read loop, and it then leaves main normally and lets go
  // of the lock. Waiting for the exit means that the lock is free on return. A second call does
  // nothing, so the destructor may follow an explicit close() or kill().
  void close() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    EXPECT_TRUE(process_.waitForFinished(10000));
  }
  // SIGKILL cannot be caught, so no destructor runs in the helper and its lock file stays behind.
  void kill() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
};

class TwoInstancesTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The seeded child "Ann A 1" shows whether the saves of other records leave an existing one
    // alone.
    WriteBytes(dataPath(), "dmy\r\n" + RecordBytes("Ann", "A", "1") + "\r\n");
  }
  QStringList leftovers() const {
    // Hidden is needed because QDir otherwise skips names that begin with a dot. Lock files count
    // as leftovers too.
    return QDir(dir_.path())
        .entryList({QStringLiteral("*.unfinished-*"), QStringLiteral("*.tmp"),
                    QStringLiteral("*.new"), QStringLiteral("*.lock")},
                   QDir::Files | QDir::Hidden);
  }
  // Only the notes differ between calls, so repeated saves replace the one record "Ben B 2".
  static ChildRecord Child(const QString& notes) {
    ChildRecord c;
    c.family_name = QStringLiteral("Ben");
    c.first_name = QStringLiteral("B");
    c.id = QStringLiteral("2");
    c.sex = QStringLiteral("m");
    c.birth_date = QStringLiteral("01.02.2003");
    c.notes = notes;
    return c;
  }
};

TEST_F(TwoInstancesTest, TwoInstancesSavingInALoopLoseNoSaveThatWasReported) {
  const QStringList names = {QStringLiteral("First"), QStringLiteral("Second")};
  std::map<QString, std::unique_ptr<QProcess>> savers;
  for (const QString& name : names) {
    auto& p = savers[name];
    p = std::make_unique<QProcess>();
    // Both helpers are started before either is waited for, so that their 40 rounds of five saves
    // overlap and compete for the lock.
    p->start(kSaver, {QStringLiteral("save"), dir_.path(), name, QStringLiteral("40")});
  }
  int saved = 0;
  int refused = 0;
  for (const QString& name : names) {
    QProcess& p = *savers[name];
    ASSERT_TRUE(p.waitForFinished(100000)) << name.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    int last = 0;
    // Versions rise from 1 to 200 within a helper, so the last "saved" line has the newest one:
    // "saved 17" gives 17 after its six-character prefix. The empty piece after the final newline
    // matches neither prefix.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      if (line.startsWith("saved ")) {
        last = line.mid(6).toInt();
        ++saved;
      } else if (line.startsWith("refused ")) {
        ++refused;
      }
    }
    // This name's helper has ended, but the other may still be saving. Its writes must carry this
    // record along.
    ChildDatabase db;
    const std::optional<ChildRecord> child = db.LoadChild(name + QStringLiteral(" Instance 1"));
    // Versions start at 1, so 0 means that every save was refused, and a refused save must not
    // have reached the file.
    if (last == 0) {
      EXPECT_FALSE(child) << name.toStdString() << " was never saved but is in the file";
    } else {
      ASSERT_TRUE(child) << name.toStdString() << " was saved " << last << " times but is missing";
      EXPECT_EQ(child->notes, QStringLiteral("version %1").arg(last)) << name.toStdString();
    }
  }
  // Without this the test would also pass if both helpers were refused throughout.
  EXPECT_GT(saved, 0);
  EXPECT_EQ(saved + refused, 2 * 40 * 5);
  ChildDatabase db;
  EXPECT_TRUE(db.LoadChild(QStringLiteral("Ann A 1")));
  EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(TwoInstancesTest, TheSecondInstanceOpensReadOnlyNamingWhoHoldsTheDatabase) {
  // The other instance is in the middle of a save: its temporary file is not
  // a leftover.
  const QByteArray inProgress = "dmy\r\n" + RecordBytes("Ann", "A", "1");
  WriteBytes(dataPath() + QStringLiteral(".tmp"), inProgress);
  // The snapshot is compared after the refused changes, so it also shows that the temporary file
  // was neither removed nor moved into place.
  const std::map<QString, QByteArray> before = Contents(dir_.path());
  Holder other(dataPath());

  ChildDatabase db;
  QString error;
  QStringList notices;
  // Being second is no failure: the call succeeds with an empty error and puts the reason in a
  // notice.
  ASSERT_TRUE(db.OpenChildDatabase(&error, &notices));
  EXPECT_EQ(error, QString());
  ASSERT_EQ(notices.size(), 1);
  const QString process = QStringLiteral("process %1").arg(other.pid());
  EXPECT_TRUE(notices[0].contains(process)) << notices[0].toStdString();
  EXPECT_TRUE(notices[0].contains(QStringLiteral("read-only"))) << notices[0].toStdString();
  EXPECT_TRUE(notices[0].contains(QRegularExpression(QStringLiteral("since \\d{4}-\\d\\d-\\d\\d"))))
      << notices[0].toStdString();
  EXPECT_FALSE(db.writable());
  ASSERT_TRUE(ChildDatabase::OtherHolder());
  EXPECT_EQ(ChildDatabase::OtherHolder()->pid, other.pid());

  // Reading works; every change is refused and names the holder.
  EXPECT_EQ(db.ListChildren(&error), QStringList{QStringLiteral("Ann A 1")});
  EXPECT_FALSE(db.SaveChild(Child(QStringLiteral("new")), &error));
  EXPECT_TRUE(error.contains(process)) << error.toStdString();
  EXPECT_FALSE(db.DeleteChild(QStringLiteral("Ann A 1"), &error));
  EXPECT_FALSE(db.ArchiveChildren({QStringLiteral("Ann A 1")}, &error));
  // Nor may any other writer replace the file or set the save aside.
  EXPECT_THROW(FileReplacement::ForFile(dataPath(), FileReplacement::Backup::Rotate).write("x"),
               IoError);
  EXPECT_EQ(FinishInterruptedReplacementOf(dataPath()).heldBy.contains(process), true);
  EXPECT_EQ(Contents(dir_.path()), before);

  // Once the other instance has closed it, the next save takes the lock.
  other.close();
  EXPECT_FALSE(ChildDatabase::OtherHolder());
  // The same object saves without being opened again, so SaveChild itself must try for the lock.
  ASSERT_TRUE(db.SaveChild(Child(QStringLiteral("after")), &error)) << error.toStdString();
  EXPECT_TRUE(db.writable());
  EXPECT_EQ(db.LoadChild(QStringLiteral("Ben B 2"))->notes, QStringLiteral("after"));
}

// The batch tool reads without a lock and says that it does.
TEST_F(TwoInstancesTest, TheToolSaysWhenARunningInstanceHasTheDatabaseOpen) {
  WriteBytes(dataPath() + QStringLiteral(".tmp"), "dmy\r\n");
  // Runs the tool on the test's folder through MENSOR_HOME and returns its standard output and
  // standard error separately, because the tests expect the child list on the first and the holder
  // on the second.
  const auto run = [this](const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MENSOR_HOME"), dir_.path());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MENSOR_BIN_DIR "/mensor-childdb"), args);
    EXPECT_TRUE(tool.waitForFinished(30000));
    return std::make_pair(QString::fromUtf8(tool.readAllStandardOutput()),
                          QString::fromUtf8(tool.readAllStandardError()));
  };
  // With no holder neither stream may mention an open database, although a temporary file lies
  // there.
  const auto [freeOut, freeErr] = run({QStringLiteral("check")});
  EXPECT_FALSE(freeErr.contains(QStringLiteral("is open in"))) << freeErr.toStdString();
  EXPECT_FALSE(freeOut.contains(QStringLiteral("is open in"))) << freeOut.toStdString();

  Holder other(dataPath());
  const QString process = QStringLiteral("process %1").arg(other.pid());
  const auto [listOut, listErr] = run({QStringLiteral("list")});
  EXPECT_EQ(listOut, QStringLiteral("Ann A 1\n"));
  EXPECT_TRUE(listErr.contains(process)) << listErr.toStdString();
  const auto [checkOut, checkErr] = run({QStringLiteral("check")});
  EXPECT_TRUE(checkErr.contains(process)) << checkErr.toStdString();
  EXPECT_TRUE(checkOut.contains(QStringLiteral("may be saving right now")))
      << checkOut.toStdString();
  EXPECT_TRUE(QFile::exists(dataPath() + QStringLiteral(".tmp")));
}

TEST_F(TwoInstancesTest, ALockLeftByAKilledInstanceIsTakenOver) {
  Holder other(dataPath());
  other.kill();
  // Makes sure that a stale lock file really exists; otherwise the takeover below would prove
  // nothing.
  ASSERT_TRUE(QFile::exists(LockFilePath(dataPath())));
  EXPECT_FALSE(ChildDatabase::OtherHolder());
  ChildDatabase db;
  QString error;
  QStringList notices;
  ASSERT_TRUE(db.OpenChildDatabase(&error, &notices));
  EXPECT_EQ(notices, QStringList());
  EXPECT_TRUE(db.writable());
  EXPECT_TRUE(db.SaveChild(Child(QStringLiteral("saved")), &error)) << error.toStdString();
}

TEST_F(TwoInstancesTest, TheWindowsOfOneInstanceShareTheLock) {
  ChildDatabase first;
  ChildDatabase second;
  QString error;
  QStringList notices;
  ASSERT_TRUE(first.OpenChildDatabase(&error, &notices));
  ASSERT_TRUE(second.OpenChildDatabase(&error, &notices));
  EXPECT_EQ(notices, QStringList());
  EXPECT_TRUE(first.SaveChild(Child(QStringLiteral("one")), &error));
  EXPECT_TRUE(second.SaveChild(Child(QStringLiteral("two")), &error));
  // Reading through the first object must show what the second one saved, not its own earlier
  // record.
  EXPECT_EQ(first.LoadChild(QStringLiteral("Ben B 2"))->notes, QStringLiteral("two"));
}

}  // namespace
