// child.tmp as the hand-held program writes it, read into a child.
#include "individual/handheld_child.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"

namespace {

// A child with two visits; `{child}` and `{end}` let a case change the
// child's elements and the end of the file.
QByteArray DataSet(const QString& child = {}, const QString& visits = {},
                   const QString& end = "</NewDataSet>") {
  const QString defaultChild = R"(    <ChildID>17</ChildID>
    <FirstName>Ann</FirstName>
    <LastName>Gray</LastName>
    <BirthDate>2004-05-13T00:00:00+02:00</BirthDate>
    <Sex>false</Sex>
    <Info>first</Info>
    <mHeight>160.5</mHeight>
    <mWeight>55</mWeight>
    <fHeight>0</fHeight>
    <fWeight>-3</fWeight>
)";
  // The two visits differ on purpose: dates with and without a time, a decimal point and a comma,
  // and true and false in mixed case. The second has no <Oedema>, no skinfolds and no milestones,
  // to show what absent elements turn into.
  const QString defaultVisits = R"(    <GrowthData>
      <VisitDate>2005-01-10T00:00:00</VisitDate>
      <Weight>7.5</Weight>
      <Height>66.5</Height>
      <Recumbent>true</Recumbent>
      <Oedema>n</Oedema>
      <MUAC>13.5</MUAC>
      <HC>44</HC>
      <TSF>8.5</TSF>
      <SSF>6.0</SSF>
      <mm1_Ass>true</mm1_Ass>
      <mm1_Ach>TRUE</mm1_Ach>
      <mm3_Ass>true</mm3_Ass>
      <mm3_Ach>FALSE</mm3_Ach>
    </GrowthData>
    <GrowthData>
      <VisitDate>2005-06-20</VisitDate>
      <Weight>8,9</Weight>
      <Height>71</Height>
      <Recumbent>False</Recumbent>
    </GrowthData>
)";
  // An empty argument selects the default block, so a case cannot ask for no visits at all this
  // way. The frame ends its lines in CR LF and the blocks in LF, so the reader meets both in one
  // file.
  const QString text =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<NewDataSet>\r\n  <Child>\r\n" +
      (child.isEmpty() ? defaultChild : child) + (visits.isEmpty() ? defaultVisits : visits) +
      "  </Child>\r\n" + end + "\r\n";
  return text.toUtf8();
}

class HandheldChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DetectRegionalFormatsFrom(QLatin1Char('.'), "%d.%m.%Y");
    // A known value, so that the first test can tell whether the reader has put it back.
    FileDateOrder = "dmy";
  }
  // The formats outlive the test, so the year-month-day setting is restored for whatever runs
  // next.
  void TearDown() override { DetectRegionalFormatsFrom(QLatin1Char('.'), "%Y-%m-%d"); }

  // Gives each problem as "line: text", the form the expected strings use, in the order the reader
  // reported them. It also serves as the message of failed checks.
  static QStringList ProblemTexts(const HandheldChild& read) {
    QStringList texts;
    for (const HandheldChild::Problem& p : read.problems)
      texts << QStringLiteral("%1: %2").arg(p.line).arg(p.text);
    return texts;
  }
};

TEST_F(HandheldChildTest, TwoVisitsAndTheChild) {
  const HandheldChild read = ReadHandheldChild(DataSet());
  EXPECT_TRUE(read.holdsChild);
  EXPECT_TRUE(read.problems.empty()) << ProblemTexts(read).join('\n').toStdString();
  EXPECT_EQ(FileDateOrder, "dmy");  // the reader's "ymd" does not stay behind
  const ChildRecord& c = read.child;
  EXPECT_EQ(c.id, "17");
  EXPECT_EQ(c.first_name, "Ann");
  EXPECT_EQ(c.family_name, "Gray");
  // The time and its offset are dropped without conversion: in UTC the moment
  // 2004-05-13T00:00:00+02:00 would still be 12 May.
  EXPECT_EQ(c.birth_date, "13.5.2004");
  // <Sex> is a truth value: false gives f and true gives m.
  EXPECT_EQ(c.sex, "f");
  EXPECT_EQ(c.notes, "first");
  EXPECT_DOUBLE_EQ(c.mother_height_cm, 160.5);
  EXPECT_DOUBLE_EQ(c.mother_weight_kg, 55);
  EXPECT_DOUBLE_EQ(c.father_height_cm, 0);
  EXPECT_DOUBLE_EQ(c.father_weight_kg, 0);  // -3 is no weight

  // Fatal, because the lines below index both visits.
  ASSERT_EQ(c.visits.size(), 2u);
  QStringList first;
  for (const QString& f : c.visits[0].fields) first << f;
  // All 32 fields in order. Fields 20 to 31 are pairs of assessed and observed: mm1 gives y, y;
  // mm2 is absent and gives n, n; mm3 gives y, n. The last field, the note, stays empty.
  EXPECT_EQ(first,
            (QStringList{"10.1.2005", "",  "7.5", "n", "l", "66.5", "13.5", "44", "8.5", "6.0", "",
                         "",          "",  "",    "",  "",  "",     "",     "",   "y",   "y",   "n",
                         "n",         "y", "n",   "n", "n", "n",    "n",    "n",  "n",   ""}));
  const VisitRecord& second = c.visits[1];
  EXPECT_EQ(second[VisitField::visit_date], "20.6.2005");
  // The weight stays as written, comma included, although the decimal sign is a point here.
  EXPECT_EQ(second[VisitField::weight_kg], "8,9");
  // <Recumbent> decides how the length was measured: true gives l, False gives h.
  EXPECT_EQ(second[VisitField::measure], "h");
  EXPECT_EQ(second[VisitField::oedema], "");  // missing: empty
  EXPECT_EQ(second[VisitField::tsf_mm], "");
  // Field numbers count from 1. Absent milestones read as n, unlike the other absent elements,
  // which stay empty.
  for (int f = 20; f <= 31; ++f) EXPECT_EQ(second.field(f), "n") << f;
}

TEST_F(HandheldChildTest, DatesInEachRegionalOrder) {
  const struct Case {
    char decimal;
    const char* format;
    const char* birth;
  } cases[] = {{'.', "%d.%m.%Y", "13.5.2004"},
               {',', "%m/%d/%Y", "5/13/2004"},
               {'.', "%Y-%m-%d", "2004-05-13"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Replaces the formats from SetUp for this case; TearDown resets them after the last one.
    DetectRegionalFormatsFrom(QLatin1Char(c.decimal), c.format);
    const HandheldChild read = ReadHandheldChild(DataSet());
    // The same 2004-05-13 each time, put into the region's order: 5/13/2004 for month/day/year.
    // Leading zeros remain only in the year-month-day case.
    EXPECT_EQ(read.child.birth_date, c.birth);
    EXPECT_TRUE(read.problems.empty()) << ProblemTexts(read).join('\n').toStdString();
  }
}

TEST_F(HandheldChildTest, ChildElementsAreLookedUpOutsideTheVisits) {
  const struct Case {
    const char* name;
    QString child;
    // Left empty, it brings in the two default visits.
    QString visits;
    const char* sex;
    const char* firstName;
    int visitCount;
  } cases[] = {
      // <Sex> before <BirthDate> still counts.
      {"sex first",
       "<Sex>true</Sex>\n<BirthDate>2004-05-13</BirthDate>\n<LastName>Gray</LastName>\n",
       {},
       "m",
       "",
       2},
      // The visits' elements are not the child's.
      {"sex in a visit", "<LastName>Gray</LastName>\n",
       "<GrowthData>\n<Sex>TRUE</Sex>\n<FirstName>Bo</FirstName>\n<Weight>7</Weight>\n"
       "</GrowthData>\n",
       "f", "", 1},
      // Lines between the blocks (</Child>, <Child>) start no visit.
      {"lines between", "<FirstName>Ann</FirstName>\n<LastName>Gray</LastName>\n",
       "<GrowthData>\n<Weight>7</Weight>\n</GrowthData>\n</Child>\n<Child>\n"
       "<GrowthData>\n<Weight>8</Weight>\n</GrowthData>\n",
       "f", "Ann", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandheldChild read = ReadHandheldChild(DataSet(c.child, c.visits));
    // A child without a <Sex> of its own reads as f. The case with TRUE inside a visit would
    // therefore give m if the visit's element were taken for the child's.
    EXPECT_EQ(read.child.sex, c.sex);
    EXPECT_EQ(read.child.first_name, c.firstName);  // missing: empty, not another line's text
    EXPECT_EQ(read.child.family_name, "Gray");
    // A visit opens only at <GrowthData>, so the </Child> and <Child> between two blocks add none.
    EXPECT_EQ(read.child.visits.size(), static_cast<size_t>(c.visitCount));
  }
}

TEST_F(HandheldChildTest, TextsComeBackAsWritten) {
  const struct Case {
    const char* name;
    // Some literals are split after \x9F because the e that follows would otherwise be read as
    // another hex digit.
    QByteArray bytes;
    const char* family;
    const char* notes;
    // The byte FC on its own is not valid UTF-8, so that case must be read as Windows-1252 and
    // reported.
    bool cp1252Problem;
  } cases[] = {
      {"UTF-8 and entities",
       DataSet(QString::fromUtf8("<LastName>M\xC3\xBCller &amp; Ay\xC5\x9F"
                                 "e &lt;3&gt;</LastName>\n"
                                 "<Info>O&apos;Brien &#252;</Info>\n")),
       "M\xC3\xBCller & Ay\xC5\x9F"
       "e <3>",
       "O'Brien \xC3\xBC", false},
      {"Windows-1252",
       "<NewDataSet>\n<LastName>M\xFCller</LastName>\n<Info>a</Info>\n</NewDataSet>\n",
       "M\xC3\xBCller", "a", true},
      {"notes over lines", DataSet("<LastName>Gray</LastName>\n<Info>line 1\nline 2</Info>\n"),
       "Gray", "line 1\nline 2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandheldChild read = ReadHandheldChild(c.bytes);
    EXPECT_EQ(read.child.family_name, QString::fromUtf8(c.family));
    EXPECT_EQ(read.child.notes, QString::fromUtf8(c.notes));
    // Checks both directions: the problem is listed for the Windows-1252 bytes and is absent for
    // the UTF-8 texts.
    EXPECT_EQ(ProblemTexts(read).join('\n').contains("Windows-1252"), c.cp1252Problem)
        << ProblemTexts(read).join('\n').toStdString();
  }
}

TEST_F(HandheldChildTest, ParentalValuesThatAreNoMeasurementAreZero) {
  const HandheldChild read = ReadHandheldChild(
      DataSet("<mHeight>abc</mHeight>\n<mWeight>  62,5 </mWeight>\n<fHeight>-1</fHeight>\n"));
  EXPECT_DOUBLE_EQ(read.child.mother_height_cm, 0);
  // Blanks around the number and a decimal comma are accepted, so "  62,5 " gives 62.5.
  EXPECT_DOUBLE_EQ(read.child.mother_weight_kg, 62.5);
  EXPECT_DOUBLE_EQ(read.child.father_height_cm, 0);
  EXPECT_DOUBLE_EQ(read.child.father_weight_kg, 0);  // missing
}

TEST_F(HandheldChildTest, MoreThan99Visits) {
  QString visits;
  // Each visit carries its own number as its weight, so a lost or misplaced one can be recognised.
  for (int k = 1; k <= 120; ++k)
    visits += QStringLiteral("<GrowthData>\n<Weight>%1</Weight>\n</GrowthData>\n").arg(k);
  const HandheldChild read = ReadHandheldChild(DataSet({}, visits));
  ASSERT_EQ(read.child.visits.size(), 120u);
  // The last of the 120 visits has index 119 and must still hold its own weight.
  EXPECT_EQ(read.child.visits[119][VisitField::weight_kg], "120");
}

TEST_F(HandheldChildTest, WhatTheUserShouldCheckIsListedWithItsLine) {
  // Cut off inside the second visit.
  const QByteArray cut = DataSet().left(DataSet().indexOf("<Recumbent>False"));
  const struct Case {
    const char* name;
    QByteArray bytes;
    QStringList problems;  // "line: start of text"
    int visits;
  } cases[] = {
      {"cut off",
       cut,
       {"29: this visit has no </GrowthData>; it was read up to line 33",
        "33: the file ends before </NewDataSet>"},
       2},
      {"visit date",
       DataSet({}, "<GrowthData>\n<VisitDate>2005-13-45</VisitDate>\n</GrowthData>\n"),
       {"15: the visit date \"2005-13-45\" is not a date"},
       1},
      {"birth date",
       DataSet("<BirthDate>soon</BirthDate>\n"),
       {"4: the birth date \"soon\" is not a date"},
       2},
      {"open visit",
       DataSet({},
               "<GrowthData>\n<Weight>7</Weight>\n<GrowthData>\n<Weight>8</Weight>\n"
               "</GrowthData>\n"),
       {"14: this visit has no </GrowthData>; it was read up to line 15"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HandheldChild read = ReadHandheldChild(c.bytes);
    const QStringList problems = ProblemTexts(read);
    // Fatal, since the loop below indexes both lists with the same k.
    ASSERT_EQ(problems.size(), c.problems.size()) << problems.join('\n').toStdString();
    for (qsizetype k = 0; k < problems.size(); ++k)
      EXPECT_TRUE(problems[k].startsWith(c.problems[k])) << problems[k].toStdString();
    EXPECT_EQ(read.child.visits.size(), static_cast<size_t>(c.visits));
  }
}

TEST_F(HandheldChildTest, NoChildInTheFile) {
  // An empty file and a root element with nothing in it are both read without a child.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("<NewDataSet>\n</NewDataSet>\n")}) {
    const HandheldChild read = ReadHandheldChild(bytes);
    EXPECT_FALSE(read.holdsChild);
    // The child is still there to be looked at, only without visits.
    EXPECT_TRUE(read.child.visits.empty());
  }
}

}  // namespace
