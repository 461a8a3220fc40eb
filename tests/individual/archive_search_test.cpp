// The search criteria, the search's read of the child database and the
// choice of children a restore may move back.
#include "individual/archive_search.h"

#include "childdb_test_support.h"

namespace {

using namespace childdb_test;

// Checks the three steps of finding archived children and bringing them back: the filter that
// holds one child against the search criteria, the scan that turns the data file into summaries,
// and the split of chosen keys into those to move and those to keep. Filter and split work on
// values built in memory, where Child() gives a girl born on 13.05.2004 unless a case says
// otherwise. The scan tests write a file into the test's program folder first, because the scan
// finds its file through that folder and takes just an error string.
ChildSummary Child(const char* family, const char* first, const char* id, const char* sex = "f",
                   const char* birth = "13.05.2004") {
  return {QString::fromUtf8(family), QString::fromUtf8(first), QString::fromUtf8(id),
          QString::fromUtf8(sex), QString::fromUtf8(birth)};
}

class MatchesSearchTest : public ProgramFolderTest {};

TEST_F(MatchesSearchTest, EachCriterionInUse) {
  SearchCriteria none;
  SearchCriteria sm;
  sm.family_name = "Sm";
  SearchCriteria ann;
  ann.first_name = "Ann";
  SearchCriteria girl;
  girl.sex = SearchCriteria::Sex::Girl;
  SearchCriteria boy;
  boy.sex = SearchCriteria::Sex::Boy;
  // The missing upper end makes the range 5 to 0, which holds no number, so even ID 7 is not
  // found.
  SearchCriteria fromOnly;  // "To" reads as 0
  fromOnly.id_from = "5";
  // Here the range is 0 to 9. An ID that is no number counts as 0, so "x" is found while "10" is
  // not.
  SearchCriteria toOnly;
  toOnly.id_to = "9";
  // Both ends belong to the range: 5 passes and 4 does not. An empty ID does not pass either.
  SearchCriteria fiveToNine;
  fiveToNine.id_from = "5";
  fiveToNine.id_to = "9";
  SearchCriteria sameDay;
  sameDay.restrict_birth = true;
  // Equal ends make a range of one day, so 12.05. and 14.05. fall outside. While the range is in
  // use, a birth date that cannot be read is a miss, not a match.
  sameDay.birth_from = sameDay.birth_to = QDate(2004, 5, 13);
  SearchCriteria unchecked = sameDay;  // the dates count only while checked
  unchecked.restrict_birth = false;
  // These dates would exclude the child in the table, so finding it shows that the range is
  // skipped altogether, even for the birth date "garbage".
  unchecked.birth_from = unchecked.birth_to = QDate(1990, 1, 1);

  const struct {
    const char* what;
    // A reference, so the criteria above must outlive the table; they do, as locals of the same
    // test.
    const SearchCriteria& criteria;
    ChildSummary child;
    bool found;
  } cases[] = {
      {"no criterion", none, Child("", "", ""), true},
      {"prefix", sm, Child("Smith", "Ann", "3"), true},
      {"longer name", sm, Child("Smithson", "Bob", "4"), true},
      {"case counts", sm, Child("smith", "Ann", "3"), false},
      {"inside the name", sm, Child("Osmond", "Ann", "3"), false},
      {"first name prefix", ann, Child("Kent", "Anna", "1"), true},
      {"first name other", ann, Child("Kent", "Bob", "1"), false},
      {"girl f", girl, Child("A", "B", "1", "f"), true},
      {"girl m", girl, Child("A", "B", "1", "m"), false},
      {"girl other line", girl, Child("A", "B", "1", "x"), false},
      {"boy m", boy, Child("A", "B", "1", "m"), true},
      {"boy other line", boy, Child("A", "B", "1", "F"), false},
      {"from alone, positive ID", fromOnly, Child("A", "B", "7"), false},
      {"to alone", toOnly, Child("A", "B", "9"), true},
      {"to alone, unreadable ID is 0", toOnly, Child("A", "B", "x"), true},
      {"to alone, above", toOnly, Child("A", "B", "10"), false},
      {"range, lower end", fiveToNine, Child("A", "B", "5"), true},
      {"range, below", fiveToNine, Child("A", "B", "4"), false},
      {"range, empty ID", fiveToNine, Child("A", "B", ""), false},
      {"born that day", sameDay, Child("A", "B", "1", "f", "13.05.2004"), true},
      {"day before", sameDay, Child("A", "B", "1", "f", "12.05.2004"), false},
      {"day after", sameDay, Child("A", "B", "1", "f", "14.05.2004"), false},
      {"unreadable birth date", sameDay, Child("A", "B", "1", "f", "13/05"), false},
      {"empty birth date", sameDay, Child("A", "B", "1", "f", ""), false},
      {"not restricted", unchecked, Child("A", "B", "1", "f", "garbage"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesSearch(c.criteria, c.child), c.found) << c.what;
}

TEST_F(MatchesSearchTest, AChildMustPassEveryCriterionInUse) {
  // The first child meets all the criteria set here. The others differ from it in one point each:
  // the sex, the ID 11 above the upper end 10, and the family name.
  SearchCriteria c;
  c.family_name = "Sm";
  c.sex = SearchCriteria::Sex::Boy;
  c.id_from = "1";
  c.id_to = "10";
  EXPECT_TRUE(MatchesSearch(c, Child("Smith", "Bob", "4", "m")));
  EXPECT_FALSE(MatchesSearch(c, Child("Smith", "Bob", "4", "f")));
  EXPECT_FALSE(MatchesSearch(c, Child("Smith", "Bob", "11", "m")));
  EXPECT_FALSE(MatchesSearch(c, Child("Jones", "Bob", "4", "m")));
}

class ScanChildrenTest : public ProgramFolderTest {};

TEST_F(ScanChildrenTest, ReadsKeySexAndBirthInFileOrderAndWritesNothing) {
  // Written where days come first; read where months come first.
  QByteArray odd = RecordBytes("Odd", "One", "x", "31.12.2003");
  // The line ends on both sides tie the replacement to a line that is just "f", so no letter
  // inside a name is touched.
  odd.replace("\r\nf\r\n", "\r\nunknown\r\n");
  // The byte FC is "ü" in Windows-1252, the encoding in which the file is stored.
  WriteBytes(dataPath(), "dmy\r\n" + RecordBytes("Smithson", "Ann", "3", "13.05.2004") +
                             RecordBytes("M\xFCller", "Zoe", "9", "01.02.2003") + odd + "\r\n");
  UseRegional(QLatin1Char('.'), QStringLiteral("%m/%d/%Y"));
  // Taken after the regional format changes, so a scan that rewrote the file in the new date order
  // would show up in the comparison at the end.
  const auto before = Contents(dir_.path());

  QString error;
  const std::vector<ChildSummary> children = ScanChildren(&error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0].key(), "Smithson Ann 3");
  EXPECT_EQ(children[0].sex, "f");
  // Day and month change places and lose leading zeros: 13.05.2004 becomes 5/13/2004, and
  // 01.02.2003 below becomes 2/1/2003.
  EXPECT_EQ(children[0].birth_date, "5/13/2004");
  EXPECT_EQ(children[1].family_name, QStringLiteral("Müller"));
  EXPECT_EQ(children[1].birth_date, "2/1/2003");
  EXPECT_EQ(children[2].id, "x");
  EXPECT_EQ(children[2].sex, "unknown");  // as it stands, not taken for a girl
  EXPECT_EQ(children[2].birth_date, "12/31/2003");
  // The global names the order the file is stored in, not the regional one the summaries are given
  // in.
  EXPECT_EQ(FileDateOrder, "dmy");
  EXPECT_EQ(Contents(dir_.path()), before);
}

TEST_F(ScanChildrenTest, AMissingFileIsAnErrorNamingIt) {
  QString error;
  // An empty list is also what a database without children gives, so the error text is what tells
  // the two apart.
  EXPECT_TRUE(ScanChildren(&error).empty());
  EXPECT_TRUE(error.contains("mensor_data_qor.dat")) << error.toStdString();
}

TEST(PlanRestoreTest, KeysTheDataFileHoldsOrAnEarlierOneTakesStayInTheArchive) {
  // Both lists keep the order of the request. The first "Kent Ann 1" may move, and its twin then
  // finds the key taken; "Lamb Bob 2" is already in the data file. "Zed 4" was not asked for and
  // appears in neither list.
  const RestorePlan plan =
      PlanRestore({"Kent Ann 1", "Lamb Bob 2", "Kent Ann 1", "Moss Cy 3"}, {"Lamb Bob 2", "Zed 4"});
  EXPECT_EQ(plan.restore, QStringList({"Kent Ann 1", "Moss Cy 3"}));
  EXPECT_EQ(plan.kept, QStringList({"Lamb Bob 2", "Kent Ann 1"}));
}

}  // namespace
