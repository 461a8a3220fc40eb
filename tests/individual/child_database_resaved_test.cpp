// The child database reading a file that another program saved again (in
// UTF-8, with a byte-order mark, with other line ends), in a fresh program
// folder.
#include <sys/resource.h>

#include <QDir>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <functional>

#include "childdb_test_support.h"
#include "common/cp1252.h"
#include "common/file_replacement.h"
#include "individual/child_database.h"
#include "individual/child_file.h"

namespace {

using namespace childdb_test;

namespace resaved {

// What the program makes of a data file in one regional format: the notices
// of opening, the list, a loaded child, and the file after opening and after
// saving one more child.
struct Outcome {
  QStringList notices;
  QStringList children;
  std::optional<ChildRecord> anna;
  QByteArray opened;
  QByteArray saved;
};

Outcome Use(const QString& folder, const QByteArray& file) {
  ProgramDirectory = folder + QLatin1Char('/');
  WriteBytes(ChildDatabase::DataPath(), file);
  Outcome o;
  ChildDatabase db;
  QString error;
  EXPECT_TRUE(db.OpenChildDatabase(&error, &o.notices)) << error.toStdString();
  o.opened = ReadBytes(ChildDatabase::DataPath());
  o.children = db.ListChildren(&error);
  o.anna = db.LoadChild(QStringLiteral("Müller Anna 2"), nullptr, &error);
  ChildRecord added = SampleChild();
  added.birth_date = o.anna ? o.anna->birth_date : QString();
  EXPECT_TRUE(db.SaveChild(added, &error)) << error.toStdString();
  o.saved = ReadBytes(ChildDatabase::DataPath());
  return o;
}

}  // namespace resaved

// The earlier program's file as other programs re-save it (made from it with
// iconv -f CP1252 -t UTF-8, sed 's/\r$//' and tr -d '\n'; the mark by printf)
// reads as the file itself, says so, and the next save writes the program's
// own form: Windows-1252 with CR LF, the same bytes as from the file itself.
TEST_F(ChildDatabaseTest, AFileAnotherProgramResavedReadsAsTheProgramsOwn) {
  struct Case {
    const char* fixture;
    const char* found;
  } const cases[] = {
      {"resaved_utf8.dat", "holds UTF-8 text, as another program saved it"},
      {"resaved_utf8_bom_lf.dat", "holds UTF-8 text, as another program saved it"},
      {"resaved_cr.dat", "holds lines that end in CR alone"},
      {"resaved_utf8_cr.dat", "holds UTF-8 text and lines that end in CR alone"},
  };
  struct Locale {
    const char* name;
    QChar decimal;
    const char* format;
  } const locales[] = {{"C", u'.', "%Y-%m-%d"},
                       {"en_US.UTF-8", u'.', "%m/%d/%Y"},
                       {"en_GB.UTF-8", u'.', "%d/%m/%y"},
                       {"de_DE.UTF-8", u',', "%d.%m.%Y"}};
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const QString root = ProgramDirectory;
  int run = 0;
  for (const Locale& l : locales) {
    SCOPED_TRACE(l.name);
    std::setlocale(LC_ALL, l.name);
    UseRegional(l.decimal, QString::fromLatin1(l.format));
    const QString own = root + QString::number(++run);
    ASSERT_TRUE(QDir().mkpath(own));
    const resaved::Outcome want = resaved::Use(own, Fixture("earlier_program.dat"));
    EXPECT_TRUE(want.notices.isEmpty()) << want.notices.join(u'\n').toStdString();
    ASSERT_EQ(want.children.size(), 3);
    ASSERT_TRUE(want.anna.has_value());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.fixture);
      const QString folder = root + QString::number(++run);
      ASSERT_TRUE(QDir().mkpath(folder));
      const QByteArray before = Fixture(c.fixture);
      const resaved::Outcome got = resaved::Use(folder, before);
      ASSERT_EQ(got.notices.size(), 1);
      EXPECT_TRUE(got.notices[0].contains(QLatin1String(c.found))) << got.notices[0].toStdString();
      EXPECT_TRUE(got.notices[0].contains(ChildDatabase::DataPath()));
      EXPECT_EQ(got.children, want.children);
      ASSERT_TRUE(got.anna.has_value());
      EXPECT_EQ(ChildFile::StoredDifference(*got.anna, *want.anna), QString());
      // Opening writes only when it converts the dates, and then the
      // program's own form.
      if (want.opened == Fixture("earlier_program.dat")) {
        EXPECT_EQ(got.opened, before);
      } else {
        EXPECT_EQ(got.opened, want.opened);
      }
      EXPECT_EQ(got.saved, want.saved);
      EXPECT_EQ(ReadBytes(folder + QStringLiteral("/mensor_data_qor.bak")), got.opened);
    }
  }
  std::setlocale(LC_ALL, previous.c_str());
  ProgramDirectory = root;
}

// A re-saved UTF-8 file with a character Windows-1252 cannot hold reads, but
// no change rewrites it: the character would be lost.
TEST_F(ChildDatabaseTest, AResavedFileWithCharactersTheCodePageCannotHoldIsNotRewritten) {
  const QByteArray before = Fixture("resaved_utf8_polish.dat");
  WriteBytes(dataPath(), before);
  QString error;
  QStringList notices;
  ASSERT_TRUE(db_.OpenChildDatabase(&error, &notices));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains(QStringLiteral("(Ł → "))) << notices[0].toStdString();
  EXPECT_EQ(db_.ListChildren(&error).size(), 3);
  const auto folderBefore = folder();

  EXPECT_FALSE(db_.SaveChild(SampleChild(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Windows-1252 cannot hold (Ł → ")))
      << error.toStdString();
  EXPECT_FALSE(db_.DeleteChild(QStringLiteral("Smith John 1"), &error));
  EXPECT_FALSE(db_.ArchiveChildren({QStringLiteral("Smith John 1")}, &error));
  EXPECT_EQ(folder(), folderBefore);

  // Opening in another date order does not convert it either; the dates are
  // converted as they are read.
  UseRegional(QLatin1Char('.'), QStringLiteral("%m/%d/%Y"));
  EXPECT_TRUE(db_.OpenChildDatabase(&error, &notices));
  EXPECT_EQ(folder(), folderBefore);
  EXPECT_EQ(db_.LoadChild(QStringLiteral("Smith John 1"), nullptr, &error)->birth_date,
            QStringLiteral("8/3/1994"));
}

}  // namespace
