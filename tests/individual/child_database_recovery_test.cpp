// The child database after a crash, and its files' own state: what the
// assessment window's start makes of a cut-off change, and what a save does
// with a file the user protected.
#include <sys/stat.h>

#include <QDir>

#include "childdb_test_support.h"
#include "individual/child_database.h"
#include "individual/child_file.h"

namespace {

using namespace childdb_test;

// Leaves the program folder in the states a crash or a file permission can produce, runs one
// operation and compares the whole folder with what should be there. A complete new version ends
// in ".new" and is put in place at the start; an unfinished one ends in ".tmp" and is set aside
// under a name found by pattern. The cases of a test share one folder and one database object, so
// clear() has to run before the files of a case are written.
class ChildDatabaseRecoveryTest : public ProgramFolderTest {
 protected:
  QStringList setAside() const {
    return QDir(dir_.path()).entryList({QStringLiteral("*.unfinished-*")}, QDir::Files);
  }
  std::map<QString, QByteArray> folder() const { return Contents(dir_.path()); }
  void clear() const {
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(path(name));
  }

  ChildDatabase db_;
};

TEST_F(ChildDatabaseRecoveryTest, TheStartPutsInPlaceOnlyAChangeThatWasMade) {
  const QByteArray before = "dmy\r\n" + RecordBytes("Ann", "A", "1") + "\r\n";
  const QByteArray changed =
      "dmy\r\n" + RecordBytes("Ann", "A", "1") + RecordBytes("Ben", "B", "2") + "\r\n";
  const QByteArray empty = "dmy\r\n\r\n";
  struct Case {
    const char* name;
    // Files by name, as the crash left them.
    std::map<QString, QByteArray> left;
    std::map<QString, QByteArray> after;  // without what was set aside
    QByteArray setAside;                  // null: nothing, no warning
  } const cases[] = {
      {"a data file cut off while written, the old one gone",
       {{"mensor_data_qor.dat.tmp", changed.left(40)}, {"mensor_data_qor.bak", before}},
       {{"mensor_data_qor.dat", empty}, {"mensor_data_qor.bak", before}},
       changed.left(40)},
      {"a first archive cut off while written",
       {{"mensor_data_qor.dat", before}, {"mensor_archive.dat.tmp", RecordBytes("Ben", "B", "2")}},
       {{"mensor_data_qor.dat", before}},
       RecordBytes("Ben", "B", "2")},
      {"a first archive made",
       {{"mensor_data_qor.dat", before}, {"mensor_archive.dat.new", RecordBytes("Ben", "B", "2")}},
       {{"mensor_data_qor.dat", before}, {"mensor_archive.dat", RecordBytes("Ben", "B", "2")}},
       {}},
      {"a save made, its backup not yet",
       {{"mensor_data_qor.dat", before}, {"mensor_data_qor.dat.new", changed}},
       {{"mensor_data_qor.dat", changed}, {"mensor_data_qor.bak", before}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    for (const auto& [name, content] : c.left) WriteBytes(path(name), content);
    // Null rather than empty decides here: the {} in the table is a null array and means that no
    // warning is due.
    if (!c.setAside.isNull()) dialogs_.expectInform(QStringLiteral("set aside"));
    ASSERT_TRUE(db_.OpenChildDatabase());
    std::map<QString, QByteArray> files = folder();
    const QStringList aside = setAside();
    // Stops the case before aside[0] is used on a list of the wrong length.
    ASSERT_EQ(aside.size(), c.setAside.isNull() ? 0 : 1);
    if (!aside.isEmpty()) {
      EXPECT_EQ(files[aside[0]], c.setAside);
      ASSERT_FALSE(dialogs_.calls().empty());
      EXPECT_EQ(dialogs_.calls().back().icon, Dialogs::Icon::Warning);
      EXPECT_TRUE(dialogs_.calls().back().text.contains(path(aside[0])));
      // The set-aside name is not known beforehand, so the file is checked by itself and taken out
      // before the exact comparison of the rest.
      files.erase(aside[0]);
    }
    EXPECT_EQ(files, c.after);
  }
}

TEST_F(ChildDatabaseRecoveryTest, ASaveRefusesAReadOnlyFileAndKeepsAPrivateOnePrivate) {
  const QByteArray before = "dmy\r\n" + RecordBytes("Ann", "A", "1") + "\r\n";
  struct Case {
    // Permission bits in octal; a failing case prints them in decimal, 0444 as 292 and 0600 as
    // 384.
    mode_t mode;
    bool saved;
  } const cases[] = {{0444, false}, {0600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    clear();
    WriteBytes(dataPath(), before);
    ASSERT_EQ(::chmod(QFile::encodeName(dataPath()).constData(), c.mode), 0);
    if (!c.saved) dialogs_.expectInform(QStringLiteral("Access denied"));
    EXPECT_EQ(db_.SaveChild(SampleChild()), c.saved);
    struct stat st {};
    // Read again after the save, since a file replaced by a new one would otherwise come out with
    // the new file's permissions.
    ASSERT_EQ(::stat(QFile::encodeName(dataPath()).constData(), &st), 0);
    // The mask drops the file type bits that stat returns in the same number.
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    if (c.saved) {
      EXPECT_EQ(db_.ListChildren(), QStringList({"Ann A 1", "Müller Anna 12"}));
    } else {
      EXPECT_EQ(dialogs_.calls().back().icon, Dialogs::Icon::Critical);
      // The exact folder also rules out a rotated backup or a leftover temporary file after a
      // refusal.
      EXPECT_EQ(folder(), (std::map<QString, QByteArray>{{"mensor_data_qor.dat", before}}));
    }
  }
}

}  // namespace
