// The child database operations on files in a fresh program folder.
#include "individual/child_database.h"

#include <sys/resource.h>

#include <QDir>
#include <algorithm>
#include <clocale>
#include <csignal>
#include <functional>

#include "childdb_test_support.h"
#include "common/cp1252.h"
#include "common/file_replacement.h"
#include "individual/child_file.h"

namespace {

using namespace childdb_test;

// Runs the operations of the child database, from opening and listing to saving, deleting,
// archiving and restoring, on real files and compares the resulting bytes. A test writes the data
// file, and the archive where it needs one, calls the operation and reads the files back, often
// the whole folder, so that a stray backup or leftover file shows. Global state steers the
// results: the program folder, the regional decimal sign and date format, the file's date order
// and the fault hook for replacing files. Failures arrive as a recorded dialog, announced
// beforehand, or as text in an error string passed in.
TEST_F(ChildDatabaseTest, AFileOfTheEarlierProgramReadsAsExpected) {
  WriteBytes(dataPath(), Fixture("earlier_program.dat"));
  const auto before = folder();

  EXPECT_EQ(db_.ListChildren(), QStringList({"Müller Anna 2", "Peña Øyvind 10", "Smith John 1"}));
  // One more than the highest ID in the file: the IDs are 2, 10 and 1, so 11.
  EXPECT_EQ(db_.NextChildId(), 11);
  EXPECT_TRUE(db_.ChildIdExists(QStringLiteral("10")));
  // IDs are compared as text, not as numbers, so a leading zero makes another ID.
  EXPECT_FALSE(db_.ChildIdExists(QStringLiteral("010")));
  // A key without its ID is not completed to the one child it could mean.
  EXPECT_FALSE(db_.LoadChild(QStringLiteral("Smith John")).has_value());

  const std::optional<ChildRecord> smith = db_.LoadChild(QStringLiteral("Smith John 1"));
  ASSERT_TRUE(smith.has_value());
  EXPECT_EQ(smith->sex, QStringLiteral("m"));
  EXPECT_EQ(smith->birth_date, QStringLiteral("03.08.1994"));
  EXPECT_EQ(smith->mother_weight_kg, 0);
  // The empty line the earlier program left at the end of the record is an
  // empty visit.
  ASSERT_EQ(smith->visits.size(), 3u);
  // Visit fields are kept as the text in the file: "9,5" with a comma and "0.15" with a point
  // stand in the same visit, and neither is brought to the regional decimal sign.
  EXPECT_EQ(smith->visits[0][VisitField::weight_kg], QStringLiteral("9,5"));
  EXPECT_EQ(smith->visits[0][VisitField::milestone_summary], QStringLiteral("0 ass., 0 obs."));
  EXPECT_EQ(smith->visits[0][VisitField::baz], QStringLiteral("0.15"));
  EXPECT_EQ(smith->visits[1][VisitField::visit_date], QStringLiteral("04.02.1996"));
  EXPECT_EQ(smith->visits[2], VisitRecord());

  const std::optional<ChildRecord> anna = db_.LoadChild(QStringLiteral("Müller Anna 2"));
  ASSERT_TRUE(anna.has_value());
  EXPECT_TRUE(anna->birth_date_estimated);
  EXPECT_FALSE(anna->birth_date_unknown);
  EXPECT_EQ(anna->notes, QStringLiteral("Frühgeburt\nzweite Zeile"));
  // Unlike the visit fields, the parents' measurements and birth dates are read into numbers; the
  // birth date 27999.5 below keeps its fraction.
  EXPECT_EQ(anna->mother_weight_kg, 58.5);
  EXPECT_EQ(anna->father_height_cm, 178);
  EXPECT_EQ(anna->mother_birth_date, 28537);
  EXPECT_EQ(anna->father_birth_date, 27999.5);
  EXPECT_EQ(anna->father_first_name, QStringLiteral("Jörg"));
  EXPECT_EQ(anna->street, QStringLiteral("Hauptstraße 1"));
  EXPECT_EQ(anna->state, QString());
  EXPECT_EQ(anna->country, QStringLiteral("Deutschland"));
  ASSERT_EQ(anna->visits.size(), 1u);
  EXPECT_EQ(anna->visits[0][VisitField::hc_cm], QStringLiteral("33"));
  EXPECT_EQ(anna->visits[0][VisitField::clinical_note], QStringLiteral("Geburt"));

  const std::optional<ChildRecord> oyvind = db_.LoadChild(QStringLiteral("Peña Øyvind 10"));
  ASSERT_TRUE(oyvind.has_value());
  EXPECT_EQ(oyvind->birth_date, QString());  // "//" is no date
  EXPECT_TRUE(oyvind->birth_date_unknown);
  EXPECT_TRUE(oyvind->visits.empty());

  EXPECT_EQ(folder(), before);  // reading writes nothing
}

TEST_F(ChildDatabaseTest, TheFirstChildOfAnEmptyDatabaseIsWrittenExactly) {
  WriteBytes(dataPath(), "dmy\r\n\r\n");
  EXPECT_TRUE(db_.ListChildren().isEmpty());
  // An empty database starts counting at 1, which leaves 0 free to mean that the file could not be
  // read.
  EXPECT_EQ(db_.NextChildId(), 1);

  ASSERT_TRUE(db_.SaveChild(SampleChild()));
  EXPECT_EQ(data(), Fixture("saved_one_child.dat"));
  // The backup is the whole file as it was before the save, here the date order line and the
  // closing empty line.
  EXPECT_EQ(ReadBytes(path("mensor_data_qor.bak")), QByteArray("dmy\r\n\r\n"));
  // A finished save leaves no temporary file behind.
  EXPECT_FALSE(PathExists(dataPath() + ".tmp"));

  EXPECT_EQ(db_.ListChildren(), QStringList{"Müller Anna 12"});
  EXPECT_EQ(db_.LoadChild(QStringLiteral("Müller Anna 12")), SampleChildAsLoaded());
}

TEST_F(ChildDatabaseTest, SavingReplacesTheSameChildInPlaceAndAppendsAChangedKey) {
  // These two records stand before the saved child and must keep their bytes and their order
  // through the saves below.
  const QByteArray abel = RecordBytes("Abel", "Zoe", "9");
  const QByteArray zed = RecordBytes("Zed", "Y", "3");
  WriteBytes(dataPath(), "dmy\r\n" + abel + zed + "\r\n");
  ChildRecord child = SampleChild();
  ASSERT_TRUE(db_.SaveChild(child));  // appended

  child.family_name = QStringLiteral("Müller  ");  // trailing blanks do not make another child
  child.mother_weight_kg = 61;
  ASSERT_TRUE(db_.SaveChild(child));
  // Still one record for the child, holding the new weight: the second save matched the key and
  // replaced the record.
  EXPECT_EQ(data(), "dmy\r\n" + abel + zed + ChildFile::FormatRecord(child) + "\r\n");

  ChildRecord other = child;
  // The ID is part of the key, so changing it makes a new child and leaves the old one in place:
  // two records from the start plus IDs 12 and 13 give four.
  other.id = QStringLiteral("13");
  ASSERT_TRUE(db_.SaveChild(other));
  EXPECT_EQ(db_.ListChildren().size(), 4);
  EXPECT_EQ(db_.LoadChild(QStringLiteral("Müller Anna 12"))->mother_weight_kg, 61);
  EXPECT_EQ(db_.LoadChild(QStringLiteral("Müller Anna 13"))->mother_weight_kg, 61);

  // Every save kept the version before it.
  EXPECT_EQ(ReadBytes(path("mensor_data_qor.ba2")), "dmy\r\n" + abel + zed + "\r\n");
  // Three saves have run, and each moved the backups on by one: .bak is the newest, .ba1 one save
  // older, and .ba2 holds the file as it was first written.
  EXPECT_TRUE(PathExists(path("mensor_data_qor.ba1")));
  EXPECT_TRUE(PathExists(path("mensor_data_qor.bak")));
}

TEST_F(ChildDatabaseTest, KeyFieldsAreComparedOneByOne) {
  // Joined without separators, "Ab" "c" and "A" "bc" would be one child.
  WriteBytes(dataPath(), "dmy\r\n" + RecordBytes("Ab", "c", "1") + "\r\n");
  ChildRecord child = SampleChild();
  child.family_name = QStringLiteral("A");
  child.first_name = QStringLiteral("bc");
  child.id = QStringLiteral("1");
  ASSERT_TRUE(db_.SaveChild(child));
  EXPECT_EQ(db_.ListChildren(), QStringList({"A bc 1", "Ab c 1"}));
  // The date the existing record was written with; it would have changed had the save replaced
  // that record.
  EXPECT_EQ(db_.LoadChild(QStringLiteral("Ab c 1"))->birth_date, QStringLiteral("01.02.2003"));
}

TEST_F(ChildDatabaseTest, EveryFieldSurvivesSaveAndLoad) {
  struct Case {
    QChar decimal;
    const char* family;
    const char* first;
    const char* sex;
  } const cases[] = {
      {QLatin1Char('.'), "Müller", "Anna", "f"},
      {QLatin1Char(','), "Peña", "José María", "m"},
      {QLatin1Char('.'), "Øyvind-Østergård", "Æsa", "m"},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    UseRegional(c.decimal, QStringLiteral("%d.%m.%Y"));
    // A new empty file for each case, so that a child from the case before cannot be the one
    // loaded.
    WriteBytes(dataPath(), "dmy\r\n\r\n");
    // Starts from the form a load returns, because the whole record is compared with the loaded
    // one at the end.
    ChildRecord child = SampleChildAsLoaded();
    child.family_name = QString::fromUtf8(c.family);
    child.first_name = QString::fromUtf8(c.first);
    child.id = QString::number(++id);
    child.sex = QString::fromLatin1(c.sex);
    child.birth_date_unknown = true;
    // The euro sign and the half are in Windows-1252, so they must come back unchanged. The line
    // break in stored notes is tested elsewhere.
    child.notes = QStringLiteral("Größe € gemessen; ½ Portion");
    // Weights with fractions, saved under a decimal point and under a decimal comma, must load as
    // the same numbers.
    child.mother_weight_kg = 3.5;
    child.father_weight_kg = 123.4;
    child.father_birth_date = 27999.5;
    child.email = QStringLiteral("ana@example.org");
    child.visits[1][VisitField::whz] = QStringLiteral("-1.23");
    child.visits[1][VisitField::m6_observed] = QStringLiteral("y");
    ASSERT_TRUE(db_.SaveChild(child));
    const std::optional<ChildRecord> loaded = db_.LoadChild(KeyOf(child));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, child);
  }
}

TEST_F(ChildDatabaseTest, OpeningConvertsBirthAndVisitDatesToTheRegionalOrder) {
  // Closes both records. The street holds something that looks like a date, which must stay as it
  // is, since conversion goes by the place of a field and not by its looks.
  const QByteArray tail =
      "PB:  60.0\t165.0\t  0.0\t  0.0\r\n"
      "PA: Maria\tM\t 3.84910000000000E+0004\tHans\tM\t 2.79995000000000E+0004\r\n"
      "AD: Weg 13.05.2004\t\t\t\t\t\t\t\t\r\n";
  // Dates in the stray line, the notes and the address must survive; the birth date and the first
  // field of a visit are to change. The name "Peña" is split into two literals because the letter
  // "a" after \xF1 would be read as a further hex digit.
  const QByteArray before =
      "dmy\r\nstray 01.02.2003\r\n"
      "\xA5\r\nSmith\tJohn\t1\r\nm\r\n13.05.2004\ty\tn\r\nAI: seen 13.05.2004\r\n14.05.2004 "
      "again\r\n" +
      tail + VisitLine({"14.06.2004", "obs", "7,5"}) + "\r\n" + VisitLine({"unknown", "x"}) +
      "\r\n"
      "\xA5\r\nPe\xF1"
      "a\tX\t2\r\nf\r\n//\tn\ty\r\n" +
      tail + "\r\n";
  // Differs from the text above in the first line, the birth dates and the visit date. The visit
  // date "unknown" stays as it is, while the birth date "//", which is no date, becomes an empty
  // field.
  const QByteArray after =
      "mdy\r\nstray 01.02.2003\r\n"
      "\xA5\r\nSmith\tJohn\t1\r\nm\r\n5/13/2004\ty\tn\r\nAI: seen 13.05.2004\r\n14.05.2004 "
      "again\r\n" +
      tail + VisitLine({"6/14/2004", "obs", "7,5"}) + "\r\n" + VisitLine({"unknown", "x"}) +
      "\r\n"
      "\xA5\r\nPe\xF1"
      "a\tX\t2\r\nf\r\n\tn\ty\r\n" +
      tail + "\r\n";
  // An archive without an order line is in the data file's order.
  const QByteArray archived = RecordBytes("Old", "O", "7", "01.02.2003", "28.02.2004");
  // The same record with 01.02.2003 as 2/1/2003 and 28.02.2004 as 2/28/2004.
  const QByteArray archivedAfter = RecordBytes("Old", "O", "7", "2/1/2003", "2/28/2004");
  WriteBytes(dataPath(), before);
  WriteBytes(archivePath(), archived);

  UseRegional(QLatin1Char('.'), QStringLiteral("%m/%d/%Y"));
  ASSERT_TRUE(db_.OpenChildDatabase());
  // Opening leaves the global at the order the file now has, which later reads and writes go by.
  EXPECT_EQ(FileDateOrder, QStringLiteral("mdy"));
  EXPECT_EQ(data(), after);
  EXPECT_EQ(ReadBytes(path("mensor_data_qor.bak")), before);
  // The converted archive gains an order line of its own and the closing empty line.
  EXPECT_EQ(archive(), "mdy\r\n" + archivedAfter + "\r\n");
  // The archive's backup still lacks an order line, so the bytes before the conversion are
  // preserved.
  EXPECT_EQ(ReadBytes(path("mensor_archive.bak")), archived);

  EXPECT_EQ(db_.LoadChild(QStringLiteral("Smith John 1"))->birth_date, QStringLiteral("5/13/2004"));

  // Once the orders agree, opening changes nothing.
  const auto converted = folder();
  ASSERT_TRUE(db_.OpenChildDatabase());
  // Unchanged files also mean that no backup was rotated by the second opening.
  EXPECT_EQ(folder(), converted);
}

// Converting needs two known orders, the file's and the regional one. With either missing, day and
// month cannot be told apart, so the dates have to stay untouched.
TEST_F(ChildDatabaseTest, AnUnknownDateOrderIsNotGuessedAt) {
  struct Case {
    const char* name;
    QByteArray firstLine;
    // The last case uses a month name, "%d %b %Y", which fits none of the orders a file can
    // record.
    QString regionalFormat;
  } const cases[] = {
      {"file order unknown", "xyz", QStringLiteral("%m/%d/%Y")},
      {"file starts with a record", "", QStringLiteral("%m/%d/%Y")},
      {"regional order unknown", "dmy", QStringLiteral("%d %b %Y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty first line in the table means no header at all: the file then begins directly with
    // a record's separator line.
    const QByteArray header = c.firstLine.isEmpty() ? QByteArray() : c.firstLine + "\r\n";
    WriteBytes(dataPath(), header + RecordBytes("A", "a", "1") + "\r\n");
    const auto before = folder();
    UseRegional(QLatin1Char('.'), c.regionalFormat);
    // An unknown order does not keep the database from opening.
    ASSERT_TRUE(db_.OpenChildDatabase());
    EXPECT_EQ(folder(), before);
  }
}

TEST_F(ChildDatabaseTest, AMissingDataFileIsCreatedOrItsInterruptedRewriteFinished) {
  UseRegional(QLatin1Char(','), QStringLiteral("%m/%d/%Y"));
  ASSERT_TRUE(db_.OpenChildDatabase());
  // The new file records the regional order, month first, and holds no children. Nothing else is
  // created, not even a backup.
  EXPECT_EQ(folder(), (std::map<QString, QByteArray>{{"mensor_data_qor.dat", "mdy\r\n\r\n"}}));

  // Cut off after the new version was made and before it was renamed into
  // place: the new one is complete.
  QFile::remove(dataPath());
  const QByteArray complete = "mdy\r\n" + RecordBytes("New", "N", "1") + "\r\n";
  // The ending carries the meaning: ".new" marks a version written to its end, whereas ".tmp" may
  // be cut off.
  WriteBytes(dataPath() + ".new", complete);
  // An older version without children, so that falling back on the backup would show in the
  // comparison below.
  WriteBytes(path("mensor_data_qor.bak"), "mdy\r\n\r\n");
  ASSERT_TRUE(db_.OpenChildDatabase());
  EXPECT_EQ(data(), complete);
  // Renamed, not copied, so the next start finds no change left to finish.
  EXPECT_FALSE(PathExists(dataPath() + ".new"));
}

TEST_F(ChildDatabaseTest, WithoutADataFileEveryOperationReportsAndWritesNothing) {
  // The calls pass no error string, so the failure has to be shown in a window. The results tell
  // it too: an empty list, no record, false, or 0 as the next ID.
  const std::pair<const char*, std::function<void(ChildDatabase&)>> operations[] = {
      {"ListChildren", [](ChildDatabase& db) { EXPECT_TRUE(db.ListChildren().isEmpty()); }},
      {"LoadChild", [](ChildDatabase& db) { EXPECT_FALSE(db.LoadChild("A a 1").has_value()); }},
      {"SaveChild", [](ChildDatabase& db) { EXPECT_FALSE(db.SaveChild(SampleChild())); }},
      {"DeleteChild", [](ChildDatabase& db) { EXPECT_FALSE(db.DeleteChild("A a 1")); }},
      {"NextChildId", [](ChildDatabase& db) { EXPECT_EQ(db.NextChildId(), 0); }},
      {"ChildIdExists", [](ChildDatabase& db) { EXPECT_FALSE(db.ChildIdExists("1")); }},
      {"ArchiveChildren", [](ChildDatabase& db) { EXPECT_FALSE(db.ArchiveChildren({"A a 1"})); }},
  };
  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    dialogs_.expectInform(QStringLiteral("mensor_data_qor.dat: No such file"));
    run(db_);
    ASSERT_FALSE(dialogs_.calls().empty());
    EXPECT_EQ(dialogs_.calls().back().icon, Dialogs::Icon::Critical);
    // None of these operations creates the missing file; that is left to opening the database.
    EXPECT_TRUE(folder().empty());
  }
}

// The tool's way: the failure comes back as the text the window would show,
// and nothing is shown.
TEST_F(ChildDatabaseTest, TheErrorReturningOperationsSayWhatFailedAndShowNothing) {
  // The same operations as in the test before, now with a place for the error text.
  const std::pair<const char*, std::function<void(ChildDatabase&, QString*)>> operations[] = {
      {"ListChildren",
       [](ChildDatabase& db, QString* e) { EXPECT_TRUE(db.ListChildren(e).isEmpty()); }},
      {"LoadChild",
       [](ChildDatabase& db, QString* e) {
         EXPECT_FALSE(db.LoadChild("A a 1", nullptr, e).has_value());
       }},
      {"SaveChild",
       [](ChildDatabase& db, QString* e) { EXPECT_FALSE(db.SaveChild(SampleChild(), e)); }},
      {"DeleteChild",
       [](ChildDatabase& db, QString* e) { EXPECT_FALSE(db.DeleteChild("A a 1", e)); }},
      {"NextChildId", [](ChildDatabase& db, QString* e) { EXPECT_EQ(db.NextChildId(e), 0); }},
      {"ChildIdExists",
       [](ChildDatabase& db, QString* e) { EXPECT_FALSE(db.ChildIdExists("1", e)); }},
      {"ArchiveChildren",
       [](ChildDatabase& db, QString* e) { EXPECT_FALSE(db.ArchiveChildren({"A a 1"}, e)); }},
  };
  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    QString error;
    run(db_, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("mensor_data_qor.dat: No such file")))
        << error.toStdString();
    // A null pointer passed as the error string still counts as asking for no window, unlike
    // leaving the argument out.
    run(db_, nullptr);  // a caller that only wants to know whether it worked
    EXPECT_TRUE(dialogs_.calls().empty());
    EXPECT_TRUE(folder().empty());
  }

  // A change that was cut off comes back as a notice, the open still works.
  WriteBytes(path("mensor_data_qor.dat.tmp"), "dmy\r\n" + RecordBytes("Ann", "A", "1"));
  // Old text, so that an empty string after a successful opening proves that it was cleared. The
  // list of notices below starts with an old entry for the same reason.
  QString error = "left from an earlier call";
  QStringList notices = {"left from an earlier call"};
  // There is no data file, just the unfinished one: the opening succeeds and reports the leftover
  // as a notice, not as an error.
  ASSERT_TRUE(db_.OpenChildDatabase(&error, &notices));
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains("set aside")) << notices[0].toStdString();
  EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(ChildDatabaseTest, TheListIsSortedOnTheFirstSevenCharactersAsBytes) {
  // The names are chosen so that a sort by language rules would differ: it would put "abel" and
  // "Ärger" near "Abel", while the byte values put both after "Zeta".
  WriteBytes(dataPath(), "dmy\r\n" + RecordBytes("Smithson", "Ann", "3") +
                             RecordBytes("Smithso", "Bob", "7") + RecordBytes("Abel", "Zoe", "9") +
                             RecordBytes("\xC4rger", "E", "4") + RecordBytes("abel", "A", "5") +
                             RecordBytes("Zeta", "Z", "6") + "\r\n");
  const QStringList keys = db_.ListChildren();
  // The positions used below need six entries. The second and third are compared as a set because
  // the order of names equal in their first seven characters is left open.
  ASSERT_EQ(keys.size(), 6);
  EXPECT_EQ(keys[0], QStringLiteral("Abel Zoe 9"));
  // "Smithso" is all the sort sees of both.
  EXPECT_EQ(QSet<QString>(keys.begin() + 1, keys.begin() + 3),
            QSet<QString>({"Smithso Bob 7", "Smithson Ann 3"}));
  // Windows-1252 codes: 'Z' < 'a' < 'Ä'.
  EXPECT_EQ(keys.mid(3), QStringList({"Zeta Z 6", "abel A 5", "Ärger E 4"}));
}

TEST_F(ChildDatabaseTest, NextIdAndIdLookUpReadTheKeyLines) {
  // An ID that is no number does not count, so {"12", "x", ""} gives 13. A negative one never
  // lowers the start: "-5" gives 1. Leading zeros and blanks are accepted, so "007" and " 3" give
  // 8. 99999999999 does not fit into 32 bits and is passed over like text, which leaves 1.
  struct Case {
    std::vector<QByteArray> ids;
    qint64 next;
  } const cases[] = {
      {{"12", "x", ""}, 13}, {{}, 1}, {{"-5"}, 1}, {{"007", " 3"}, 8}, {{"99999999999"}, 1},
  };
  for (const Case& c : cases) {
    QByteArray file = "dmy\r\n";
    for (const QByteArray& id : c.ids) file += RecordBytes("N", "F", id);
    WriteBytes(dataPath(), file + "\r\n");
    EXPECT_EQ(db_.NextChildId(), c.next) << c.ids.size();
  }
  WriteBytes(dataPath(),
             "dmy\r\n" + RecordBytes("N", "F", "12") + RecordBytes("N", "G", "") + "\r\n");
  EXPECT_TRUE(db_.ChildIdExists(QStringLiteral("12")));
  // An empty ID is looked up like another one and matches the child stored without an ID.
  EXPECT_TRUE(db_.ChildIdExists(QString()));
  // No blanks are trimmed here, although a save ignores trailing blanks in the family name when it
  // looks for the same child.
  EXPECT_FALSE(db_.ChildIdExists(QStringLiteral("12 ")));
  EXPECT_FALSE(db_.ChildIdExists(QStringLiteral("1")));
}

TEST_F(ChildDatabaseTest, TheListIsNotCutAtTwentyThousandChildren) {
  constexpr int kChildren = 25000;
  QByteArray file = "dmy\r\n";
  QStringList expected;
  for (int i = 0; i < kChildren; ++i) {
    // 7919 is prime and shares no factor with 25000, so each number from 0 to 24999 turns up
    // exactly once: 0, 7919, 15838, 23757, then 31676 - 25000 = 6676.
    const int n = static_cast<int>((static_cast<qint64>(i) * 7919) % kChildren);  // shuffled
    // Padding to five digits makes names of six characters, such as "F06676". They fit within the
    // seven the sort looks at, so there are no ties and the order is fully determined.
    const QByteArray family = "F" + QByteArray::number(n).rightJustified(5, '0');
    // Separator, key line and sex are enough for a child to be listed and for its ID to count.
    file += "\xA5\r\n" + family + "\tG\t" + QByteArray::number(n) + "\r\nf\r\n";
    expected.append(QString::fromLatin1(family) + QStringLiteral(" G ") + QString::number(n));
  }
  WriteBytes(dataPath(), file + "\r\n");
  // The names are plain ASCII, so this sort of the expected keys agrees with the byte order the
  // list uses.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(db_.ListChildren(), expected);
  // The highest ID is 24999, so the next one equals the number of children.
  EXPECT_EQ(db_.NextChildId(), kChildren);
}

TEST_F(ChildDatabaseTest, WhatCannotBeReadSurvivesEveryRewriteByteForByte) {
  // Includes an empty line ahead of the first record, which must not be taken for the end of the
  // file.
  const QByteArray header = "dmy\r\nstray line\r\n\r\n";
  const QByteArray abel = RecordBytes("Abel", "Zoe", "9");
  // A visit with more fields than a visit record has; the surplus must stay in the file.
  QByteArray wide = VisitLine({"05.06.2004", "obs", "7"});
  for (int i = 0; i < 8; ++i) wide += "beyond the 32nd\t";
  QByteArray huge(2 * 1024 * 1024, 'x');
  // Puts a byte above 7F at each 4099th place. As 4099 leaves 99 when divided by 100, the
  // remainders run through all values from 0 to 99 and the bytes through 80 to E3, among them
  // codes such as 81 that Windows-1252 does not assign. No line end is among them, so it stays one
  // line.
  for (qsizetype i = 0; i < huge.size(); i += 4099) huge[i] = static_cast<char>(0x80 + i % 100);
  // Ends in a line with a zero byte, which is why that array is given its length of 8: without it
  // the text would end at the zero.
  const QByteArray broken =
      "\xA5\r\nBroken\tB\t2\r\nm\r\n01.02.2003\tn\tn\r\nAI: x\r\n"
      "PB:  0.0\t  0.0\t  0.0\t  0.0\r\nPA: \t\t0\t\t\t0\r\nAD: \r\n" +
      wide + "\r\n" + huge + "\r\n" + QByteArray("\x00\xFF\x01\tz\r\r\n", 8);
  // Breaks off after the sex; the next record begins where the birth date should be.
  const QByteArray cut = "\xA5\r\nCut\tC\t3\r\nm\r\n";
  // A whole record with LF alone as line end, which a rewrite must not turn into CR LF.
  const QByteArray lfOnly =
      "\xA5\nLF\tOnly\t4\nf\n01.02.2003\tn\tn\nAI: \nPB: 1\t2\t3\t4\nPA: \t\t0\t\t\t0\n"
      "AD: \t\t\t\t\t\t\t\t\n" +
      VisitLine({"02.02.2003"}) + "\n";
  // Ends in the middle of the birth date and without a line end, like a file cut off while being
  // written.
  const QByteArray truncated = "\xA5\r\nTrunc\tT\t5\r\nf\r\n01.02.20";
  ChildRecord child = SampleChild();
  // In the form a save writes, and placed between the damaged records, so that replacing it has to
  // leave bytes on both sides alone.
  const QByteArray saved = ChildFile::FormatRecord(child);
  WriteBytes(dataPath(), header + abel + broken + cut + saved + lfOnly + truncated);

  EXPECT_EQ(db_.ListChildren(), QStringList({"Abel Zoe 9", "Broken B 2", "Cut C 3", "LF Only 4",
                                             "Müller Anna 12", "Trunc T 5"}));
  const std::optional<ChildRecord> damaged = db_.LoadChild(QStringLiteral("Broken B 2"));
  ASSERT_TRUE(damaged.has_value());
  // The overlong line, the huge one and the one with control bytes each count as a visit.
  ASSERT_EQ(damaged->visits.size(), 3u);
  // The huge line has no tab, so all of it lands in the first field, one character per byte.
  EXPECT_EQ(damaged->visits[1][VisitField::visit_date].size(), huge.size());
  EXPECT_EQ(db_.LoadChild(QStringLiteral("LF Only 4"))->visits.size(), 1u);

  // Replaced in place: the last, cut-off line gets a line end and nothing else.
  child.notes = QStringLiteral("changed");
  ASSERT_TRUE(db_.SaveChild(child));
  const QByteArray changed = ChildFile::FormatRecord(child);
  // Of the two line ends at the close, the first completes the cut-off line and the second is the
  // empty line that ends the file.
  EXPECT_EQ(data(), header + abel + broken + cut + changed + lfOnly + truncated + "\r\n\r\n");

  ChildRecord newcomer = SampleChild();
  newcomer.id = QStringLiteral("77");
  ASSERT_TRUE(db_.SaveChild(newcomer));
  const QByteArray appended = ChildFile::FormatRecord(newcomer);
  // A new record goes in before the closing empty line, which stays the last line and is not
  // doubled.
  EXPECT_EQ(data(), header + abel + broken + cut + changed + lfOnly + truncated + "\r\n" +
                        appended + "\r\n");

  ASSERT_TRUE(db_.DeleteChild(QStringLiteral("Abel Zoe 9")));
  // Deleting removes just Abel's lines; the stray lines ahead of it belong to the file and not to
  // that record.
  EXPECT_EQ(data(),
            header + broken + cut + changed + lfOnly + truncated + "\r\n" + appended + "\r\n");

  // A file without separator lines is all stray lines: kept ahead of the
  // first record.
  WriteBytes(dataPath(), "dmy\r\nSmith\tJohn\t1\r\nm\r\n");
  // Without a separator, a line that looks like a key is no child.
  EXPECT_TRUE(db_.ListChildren().isEmpty());
  ASSERT_TRUE(db_.SaveChild(child));
  EXPECT_EQ(data(), "dmy\r\nSmith\tJohn\t1\r\nm\r\n" + changed + "\r\n");
}

// Ways a rewrite fails before or while the new file is put in place.
TEST_F(ChildDatabaseTest, AFailedRewriteKeepsThePreviousFileAndSaysSo) {
  // Each case arranges one cause of failure. The flag tells whether the failure comes late enough
  // for the backups to have moved already.
  struct Case {
    const char* name;
    std::function<void(const QString& folder)> arrange;
    bool rotated;  // the failure came after the backups moved
  } const cases[] = {
      {"the new file's name is taken by a folder",
       [](const QString& folder) { QDir().mkpath(folder + "mensor_data_qor.dat.tmp/inside"); },
       false},
      {"the oldest backup cannot be deleted",
       [](const QString& folder) { QDir().mkpath(folder + "mensor_data_qor.ba4/inside"); }, false},
      {"the disk is full part-way",
       [](const QString&) {
         // Going past the file size limit normally ends the process with this signal. Ignored, it
         // lets the write fail with an error instead, as on a full disk.
         std::signal(SIGXFSZ, SIG_IGN);
         struct rlimit limit {};
         getrlimit(RLIMIT_FSIZE, &limit);
         // Lowers the soft limit and leaves the hard one, so the test can raise it again without
         // special rights. The old file is written before this; the one with two records no longer
         // fits into 300 bytes.
         limit.rlim_cur = 300;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       false},
      {"the rename into place fails",
       [](const QString&) {
         // The hook is called with the step about to run and its path; throwing there stands in
         // for a rename the system refuses.
         SetReplacementFaultForTesting([](const QString& step, const QString& path) {
           if (step == "rename") throw IoError("Cannot rename", path, "Input/output error");
         });
       },
       true},
  };
  struct rlimit original {};
  getrlimit(RLIMIT_FSIZE, &original);
  const QByteArray before = "dmy\r\n" + RecordBytes("Abel", "Zoe", "9") + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance from the start of the table gives the case its number, and so a folder of its
    // own, 0 to 3. Leftovers of one failure cannot affect the next.
    const QString folder = dir_.path() + "/" + QString::number(&c - cases) + "/";
    QDir().mkpath(folder);
    ProgramDirectory = folder;
    WriteBytes(dataPath(), before);
    // Comes after the old file is in place, since the size limit and the blocked names would
    // otherwise hinder the setup too.
    c.arrange(folder);
    dialogs_.expectInform(QStringLiteral("mensor_data_qor.dat"));
    const bool saved = db_.SaveChild(SampleChild());
    // Limit and hook act on the whole process, so both are withdrawn before anything is checked; a
    // failure report could otherwise run into the limit itself.
    setrlimit(RLIMIT_FSIZE, &original);
    SetReplacementFaultForTesting({});

    EXPECT_FALSE(saved);
    ASSERT_FALSE(dialogs_.calls().empty());
    EXPECT_EQ(dialogs_.calls().back().icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(dialogs_.calls().back().text.contains("previous contents"));
    EXPECT_EQ(data(), before);
    // A failure before the rotation must not use up a backup. After it, the newest backup and the
    // data file hold the same bytes.
    EXPECT_EQ(PathExists(path("mensor_data_qor.bak")), c.rotated);
    if (c.rotated) {
      EXPECT_EQ(ReadBytes(path("mensor_data_qor.bak")), before);
    }
    // Asks for a file rather than for the name, because in the first case a folder of that name is
    // still there.
    EXPECT_FALSE(QFileInfo(dataPath() + ".tmp").isFile());

    // The program goes on: the next save works once the cause is gone.
    QDir(folder + "mensor_data_qor.dat.tmp").removeRecursively();
    QDir(folder + "mensor_data_qor.ba4").removeRecursively();
    EXPECT_TRUE(db_.SaveChild(SampleChild()));
    // Abel and the child just saved; the failed attempt before left no second copy.
    EXPECT_EQ(db_.ListChildren().size(), 2);
  }
}

TEST_F(ChildDatabaseTest, ArchiveAndRestoreMoveRecordsUnchanged) {
  const QByteArray a = RecordBytes("Ann", "A", "1", "01.01.2001");
  const QByteArray b = RecordBytes("Ben", "B", "2", "02.02.2002");
  const QByteArray c = RecordBytes("Cid", "C", "3", "03.03.2003");
  const QByteArray d = RecordBytes("Dan", "D", "4", "04.04.2004");
  const QByteArray e = RecordBytes("Eve", "E", "5", "05.05.2005");
  WriteBytes(dataPath(), "dmy\r\n" + a + b + c + d + e + "\r\n");
  // Each child as loaded before any move, for comparing after the last restore.
  std::map<QString, ChildRecord> original;
  for (const QString& key : db_.ListChildren()) original[key] = *db_.LoadChild(key);

  // The request names Dan before Ben, but the records arrive in the order of the data file, Ben
  // first. A key that no record has is passed over and does not make the call fail.
  ASSERT_TRUE(db_.ArchiveChildren({"Dan D 4", "Ben B 2", "Nobody N 0"}));
  EXPECT_EQ(data(), "dmy\r\n" + a + c + e + "\r\n");
  EXPECT_EQ(archive(), "dmy\r\n" + b + d + "\r\n");  // a new archive records its order
  EXPECT_EQ(db_.ListArchivedChildren(), QStringList({"Ben B 2", "Dan D 4"}));

  ASSERT_TRUE(db_.ArchiveChildren({"Eve E 5"}));
  // Later arrivals go to the end, behind what the archive already holds.
  EXPECT_EQ(archive(), "dmy\r\n" + b + d + e + "\r\n");
  EXPECT_EQ(ReadBytes(path("mensor_archive.bak")), "dmy\r\n" + b + d + "\r\n");

  // Nothing chosen, nothing found: no rewrite, no backup used up.
  const auto unchanged = folder();
  EXPECT_TRUE(db_.RestoreArchivedChildren({}));
  EXPECT_TRUE(db_.RestoreArchivedChildren({"Nobody N 0"}));
  EXPECT_TRUE(db_.ArchiveChildren({}));
  // A rewrite with the same content would still rotate the backups, so the whole folder is
  // compared.
  EXPECT_EQ(folder(), unchanged);

  ASSERT_TRUE(db_.RestoreArchivedChildren({"Dan D 4"}));
  // A restored record goes to the end of the data file, not back to its old place between the
  // others.
  EXPECT_EQ(data(), "dmy\r\n" + a + c + d + "\r\n");
  EXPECT_EQ(archive(), "dmy\r\n" + b + e + "\r\n");
  EXPECT_EQ(ReadBytes(path("mensor_archive.bak")), "dmy\r\n" + b + d + e + "\r\n");

  // Asked for as Eve, Ben and moved in the archive's order, Ben, Eve.
  ASSERT_TRUE(db_.RestoreArchivedChildren({"Eve E 5", "Ben B 2"}));
  EXPECT_EQ(data(), "dmy\r\n" + a + c + d + b + e + "\r\n");
  // An emptied archive is not deleted; it keeps its order line and the closing empty line.
  EXPECT_EQ(archive(), "dmy\r\n\r\n");
  for (const auto& [key, child] : original)
    EXPECT_EQ(db_.LoadChild(key), child) << key.toStdString();
}

TEST_F(ChildDatabaseTest, RecordsWithOneKeyLeaveTheArchiveOneByOne) {
  // Same key, different birth dates, so the comparisons show which of the two has moved.
  const QByteArray first = RecordBytes("Dup", "A", "1", "01.01.2001");
  const QByteArray second = RecordBytes("Dup", "A", "1", "02.02.2002");
  const QByteArray other = RecordBytes("Other", "B", "2");
  WriteBytes(dataPath(), "dmy\r\n\r\n");
  WriteBytes(archivePath(), first + second + other);
  EXPECT_EQ(db_.ListArchivedChildren(), QStringList({"Dup A 1", "Dup A 1", "Other B 2"}));

  // One key in the request takes one record, the first with that key. Its twin stays, so no record
  // is lost by sharing a key.
  ASSERT_TRUE(db_.RestoreArchivedChildren({"Dup A 1"}));
  EXPECT_EQ(data(), "dmy\r\n" + first + "\r\n");
  // The rest is written back with a closing empty line but still without an order line, since its
  // dates did not change.
  EXPECT_EQ(archive(), second + other + "\r\n");

  ASSERT_TRUE(db_.DeleteArchivedChildren({"Dup A 1"}));
  EXPECT_EQ(archive(), other + "\r\n");
  EXPECT_EQ(ReadBytes(path("mensor_archive.bak")), second + other + "\r\n");
  // Two changes to the archive have run, restore and delete, so the first version is now the
  // second newest backup.
  EXPECT_EQ(ReadBytes(path("mensor_archive.ba1")), first + second + other);
}

TEST_F(ChildDatabaseTest, RecordsFromAnArchiveInAnotherOrderAreConverted) {
  WriteBytes(dataPath(), "dmy\r\n\r\n");
  // Month first, unlike the data file: 2/1/2003 is the first of February. Copied as it stands into
  // a file with days first, it would become the second of January.
  WriteBytes(archivePath(), "mdy\r\n" + RecordBytes("Far", "F", "1", "2/1/2003", "12/31/2004") +
                                RecordBytes("Near", "N", "2", "2/1/2003", "12/31/2004"));
  ASSERT_TRUE(db_.RestoreArchivedChildren({"Far F 1"}));
  // Converted without leading zeros, so 2/1/2003 becomes 1.2.2003. Records already in the data
  // file's order are moved byte for byte instead.
  EXPECT_EQ(data(), "dmy\r\n" + RecordBytes("Far", "F", "1", "1.2.2003", "31.12.2004") + "\r\n");
  // Restoring converts the record that leaves; those that remain keep the archive's order.
  EXPECT_EQ(archive(),
            "mdy\r\n" + RecordBytes("Near", "N", "2", "2/1/2003", "12/31/2004") + "\r\n");

  // Archiving into it brings the whole archive into the data file's order.
  ASSERT_TRUE(db_.ArchiveChildren({"Far F 1"}));
  // A file has one order line for all its records, so Near has to be converted as well when Far
  // comes back with days first.
  EXPECT_EQ(archive(), "dmy\r\n" + RecordBytes("Near", "N", "2", "1.2.2003", "31.12.2004") +
                           RecordBytes("Far", "F", "1", "1.2.2003", "31.12.2004") + "\r\n");
}

TEST_F(ChildDatabaseTest, AFailureBetweenTheTwoFilesPutsTheFirstBack) {
  const QByteArray dataBefore = "dmy\r\n" + RecordBytes("Ann", "A", "1") + "\r\n";
  const QByteArray archiveBefore = "dmy\r\n" + RecordBytes("Ben", "B", "2") + "\r\n";
  struct Case {
    const char* name;
    bool archiveExists;
    // In each case this is the file the record leaves. It is replaced second, after the file that
    // receives the record, so at the moment of failure the child is in both files and not lost
    // from both.
    QString failing;  // the file whose rename fails
    std::function<bool(ChildDatabase&)> run;
  } const cases[] = {
      {"archive into a new archive", false, "mensor_data_qor.dat",
       [](ChildDatabase& db) { return db.ArchiveChildren({"Ann A 1"}); }},
      {"archive", true, "mensor_data_qor.dat",
       [](ChildDatabase& db) { return db.ArchiveChildren({"Ann A 1"}); }},
      {"restore", true, "mensor_archive.dat",
       [](ChildDatabase& db) { return db.RestoreArchivedChildren({"Ben B 2"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, and an archive left from the case before would spoil the one
    // that starts without it.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(path(name));
    WriteBytes(dataPath(), dataBefore);
    if (c.archiveExists) WriteBytes(archivePath(), archiveBefore);
    const QString failing = path(c.failing);
    SetReplacementFaultForTesting([failing](const QString& step, const QString& p) {
      // Fails for this one file only, because putting the other file back may need a rename as
      // well.
      if (step == "rename" && p == failing) throw IoError("Cannot rename", p, "Input/output error");
    });
    dialogs_.expectInform(c.failing);
    EXPECT_FALSE(c.run(db_));
    SetReplacementFaultForTesting({});
    EXPECT_TRUE(dialogs_.calls().back().text.contains("keep their previous contents"));
    EXPECT_EQ(data(), dataBefore);
    // An archive made by the failed change has to be gone again, not left behind as an empty or
    // doubled one.
    EXPECT_EQ(PathExists(archivePath()), c.archiveExists);
    if (c.archiveExists) {
      EXPECT_EQ(archive(), archiveBefore);
    }
  }
}

TEST_F(ChildDatabaseTest, NotesThatLookLikeRecordLinesStayInTheirRecord) {
  WriteBytes(dataPath(), "dmy\r\n" + RecordBytes("Abel", "Zoe", "9") + "\r\n");
  // The yen sign is byte A5 in Windows-1252, the same byte that begins a record when it stands
  // alone on a line. The second text adds lines starting like the parents', address and notes
  // lines.
  const QString notes[] = {
      QStringLiteral("Seen at clinic\n\n\u00A5\nPaid fee"),
      QStringLiteral("first\n\n\u00A5x\n\u00A5\nPB: 3\nAD: \nAI:"),
  };
  for (const QString& text : notes) {
    SCOPED_TRACE(text.toStdString());
    ChildRecord child = SampleChild();
    child.notes = text;
    ASSERT_TRUE(db_.SaveChild(child));
    // An unprotected yen line would begin a third record here and shorten the notes of the second.
    EXPECT_EQ(db_.ListChildren(), QStringList({"Abel Zoe 9", "Müller Anna 12"}));
    const std::vector<ChildFile::Problem> none;
    std::vector<ChildFile::Problem> problems;
    const std::optional<ChildRecord> loaded = db_.LoadChild("Müller Anna 12", &problems);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->notes, text);
    EXPECT_EQ(loaded->visits.size(), 2u);
    // The message is built just when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().text.toStdString();
    // Examines the file as a whole, beyond the one record that was loaded.
    EXPECT_TRUE(ChildFile::Check(data(), ChildFile::Kind::Data).problems.empty());
  }
}

TEST_F(ChildDatabaseTest, CharactersOutsideTheCodePageAreStoredAsTheirNearestLetter) {
  WriteBytes(dataPath(), "dmy\r\n\r\n");
  const QString typed = QStringLiteral("\u0141ucja Dvo\u0159\u00E1k");  // Łucja Dvořák
  // "Ł" does not break down into a letter and an accent and becomes "?". "ř" loses its accent, and
  // "á" is in the code page and stays.
  const QString stored = QStringLiteral("?ucja Dvor\u00E1k");
  ChildRecord child = SampleChild();
  // The key fields are among these, so the key under which the child is found changes together
  // with the text.
  for (QString* field :
       {&child.family_name, &child.first_name, &child.id, &child.birth_date, &child.notes,
        &child.mother_first_name, &child.mother_family_name, &child.father_first_name,
        &child.father_family_name, &child.street, &child.place, &child.postal_code, &child.phone,
        &child.email, &child.district, &child.province, &child.state, &child.country}) {
    *field = typed;
  }
  for (QString& field : child.visits[0].fields) field = typed;
  ASSERT_TRUE(db_.SaveChild(child));
  // Byte A3 is "Ł" in Windows-1250 but the pound sign in Windows-1252, so storing it would change
  // the name on reading.
  EXPECT_FALSE(data().contains("\xA3ucja"));  // no Windows-1252 byte that looks alike

  // Built from the stored form, as the typed names are not what the list returns.
  const QString key = MakeChildKey(stored, stored, stored);
  EXPECT_EQ(db_.ListChildren(), QStringList{key});
  const std::optional<ChildRecord> loaded = db_.LoadChild(key);
  ASSERT_TRUE(loaded.has_value());
  for (const QString* field :
       {&loaded->family_name, &loaded->first_name, &loaded->id, &loaded->birth_date, &loaded->notes,
        &loaded->mother_first_name, &loaded->mother_family_name, &loaded->father_first_name,
        &loaded->father_family_name, &loaded->street, &loaded->place, &loaded->postal_code,
        &loaded->phone, &loaded->email, &loaded->district, &loaded->province, &loaded->state,
        &loaded->country}) {
    EXPECT_EQ(*field, stored);
  }
  ASSERT_EQ(loaded->visits.size(), 2u);
  for (const QString& field : loaded->visits[0].fields) EXPECT_EQ(field, stored);
  // The same child saved again replaces itself.
  ASSERT_TRUE(db_.SaveChild(child));
  // The typed name has to be compared in its stored form: "Ł" never equals the "?" in the file,
  // and the second save would otherwise add a second child.
  EXPECT_EQ(db_.ListChildren(), QStringList{key});
}

// A record with lines its reader cannot take: the problems name the file's
// lines, and a save of the loaded child keeps those lines as they were.
TEST_F(ChildDatabaseTest, ALoadedChildWithUnreadableLinesKeepsThemWhenSaved) {
  const QByteArray abel = RecordBytes("Abel", "Zoe", "9");  // lines 2 to 10
  // Observer and note, no date, weight or length: a save would drop the row.
  const QByteArray noteOnly = "\tobs\t" + QByteArray(29, '\t') + "weighed elsewhere\t";
  const QByteArray damaged =
      "\xA5\r\nDamaged\tD\t2\r\nm\r\n01.02.2003\tn\tn\r\nAI: note\r\n"
      "PB: sixty\t 165.0\t  0.0\t  0.0\r\n"
      "PA: \t\t 0.00000000000000E+0000\t\t\t 0.00000000000000E+0000\r\n"
      "AD: \t\t\t\t\t\t\t\t\r\n" +
      VisitLine({"05.06.2004", "obs", "7"}) + "\r\n" + noteOnly + "\r\n";
  WriteBytes(dataPath(), "dmy\r\n" + abel + damaged + "\r\n");

  std::vector<ChildFile::Problem> problems;
  std::optional<ChildRecord> child = db_.LoadChild("Damaged D 2", &problems);
  ASSERT_TRUE(child.has_value());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 16);
  EXPECT_TRUE(problems[0].text.contains("parents' measurements \"PB: sixty"));
  EXPECT_TRUE(problems[0].text.contains("stays in the file as it is"));
  EXPECT_EQ(problems[1].line, 20);
  EXPECT_TRUE(problems[1].text.contains("no date, weight or length/height"));
  // The height on the same line is still taken, although the weight before it cannot be read.
  EXPECT_EQ(child->mother_height_cm, 165);
  // The row without date, weight or length is reported as a problem and not counted as a visit.
  ASSERT_EQ(child->visits.size(), 1u);

  // Typed in the window and saved: the unreadable lines follow the visits.
  child->mother_weight_kg = 60;
  child->visits[0][VisitField::weight_kg] = QStringLiteral("7.5");
  ASSERT_TRUE(db_.SaveChild(*child));
  // The lines that could not be taken, unchanged and in the order they had in the file.
  const QByteArray kept = "PB: sixty\t 165.0\t  0.0\t  0.0\r\n" + noteOnly + "\r\n";
  // The record now holds two lines starting with "PB:", the fresh one in its usual place and the
  // old one behind the visits.
  EXPECT_EQ(data(), "dmy\r\n" + abel + ChildFile::FormatRecord(*child) + kept + "\r\n");

  // And again: loading and saving never duplicates or drops them.
  std::vector<ChildFile::Problem> again;
  const std::optional<ChildRecord> reloaded = db_.LoadChild("Damaged D 2", &again);
  ASSERT_TRUE(reloaded.has_value());
  // The value comes from the fresh line, so the kept "sixty" does not hide the corrected weight.
  EXPECT_EQ(reloaded->mother_weight_kg, 60);
  // The kept lines are reported again on each load, as they are still in the file.
  EXPECT_EQ(again.size(), 2u);
  ASSERT_TRUE(db_.SaveChild(*reloaded));
  EXPECT_EQ(data(), "dmy\r\n" + abel + ChildFile::FormatRecord(*child) + kept + "\r\n");
}

TEST_F(ChildDatabaseTest, ASaveThatWouldNotReadBackIsRefused) {
  // Compared byte for byte at the end: the refusal has to come before anything is written.
  const QByteArray before = "dmy\r\n" + RecordBytes("Abel", "Zoe", "9") + "\r\n";
  WriteBytes(dataPath(), before);
  ChildRecord child = SampleChild();
  // A visit line that starts like a record line would not be read as a visit.
  child.visits[0][VisitField::visit_date] = QStringLiteral("AD: 5.6.2004");
  // The sample child has two visits. The first now starts with "AD:", the mark of the address
  // line, so reading the record back would give fewer, and the save is turned down on that count.
  dialogs_.expectInform(QStringLiteral("the number of visits would read back differently"));
  EXPECT_FALSE(db_.SaveChild(child));
  const QString text = dialogs_.calls().back().text;
  EXPECT_TRUE(text.contains("could not be saved")) << text.toStdString();
  EXPECT_TRUE(text.contains("keeps its previous contents")) << text.toStdString();
  EXPECT_EQ(data(), before);
}

}  // namespace
