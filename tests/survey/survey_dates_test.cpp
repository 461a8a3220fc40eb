// Survey dates across regional formats: a survey saved on one machine and
// opened on another, and the hand-held export's ISO dates, keep their days,
// ages and z-scores.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/clock.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey/survey_rows.h"
#include "survey_file_support.h"

namespace {

using namespace SurveyColumn;
using namespace survey_test;

// The four regional formats as the C library gives them (C taken as ISO).
constexpr Regional kC = {"C", '.', "%Y-%m-%d"};
constexpr Regional kEnUs = {"en_US", '.', "%m/%d/%Y"};
constexpr Regional kEnGb = {"en_GB", '.', "%d/%m/%y"};
// The only one of the four with a decimal comma, so it tests weights, heights and scores as well
// as dates.
constexpr Regional kDeDe = {"de_DE", ',', "%d.%m.%Y"};
// Used for both writer and reader, which gives 16 pairs, including each format with itself.
constexpr Regional kFour[] = {kC, kEnUs, kEnGb, kDeDe};

// Days are kept as QDate and numbers with a decimal point, independent of any format; the tests
// turn them into regional text after calling Use.
struct Child {
  QDate measured;
  QDate born;
  const char* sex;
  const char* kg;
  const char* cm;
};
// Two birth dates also read as valid days with day and month swapped: 10 January 2022 would become
// 1 October 2022, and 1 December 2020 would become 12 January 2020. A mix-up therefore changes the
// age instead of failing to parse. The other days are above 12.
const Child kChildren[] = {
    {QDate(2024, 3, 15), QDate(2022, 1, 10), "m", "11.9", "84.5"},
    {QDate(2024, 3, 15), QDate(2021, 6, 30), "f", "12.4", "89.0"},
    {QDate(2024, 3, 16), QDate(2020, 12, 1), "f", "14.1", "97.2"},
};

// The result depends on the format in force at the call, so Use has to come first.
QString RegionalText(const QDate& d) { return FormatRegionalDate(d.year(), d.month(), d.day()); }

// The temporary folder goes away on return, so the survey must hold everything it needs by then.
SurveyReadResult ReadFile(const QString& name, const QByteArray& bytes, Survey& survey) {
  QTemporaryDir dir;
  const QString path = dir.filePath(name);
  QFile f(path);
  // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function with a
  // result.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Closing flushes the bytes to disk before ReadSurvey opens the same path.
  f.close();
  survey = NewEmptySurvey();
  return ReadSurvey(path, survey, Standard());
}

// Rows 1 to 3 hold the three children with their days, ages and scores.
void ExpectChildren(const Survey& s) {
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const Child& c = kChildren[r - 1];
    // Parsed with the format in force now, so the cells must already have been rewritten from the
    // file's format to the reader's.
    EXPECT_EQ(ParseRegionalDate(s.table.text(SurveyDate, r)), c.measured);
    EXPECT_EQ(ParseRegionalDate(s.table.text(BirthDate, r)), c.born);
    // Months are shown with two decimals, so they may be off by 0.005. The first child is 795 days
    // old: 795 / 30.4375 = 26.119, shown as 26.12.
    EXPECT_NEAR(ParseReal(s.table.text(Months, r)), c.born.daysTo(c.measured) / 30.4375, 0.006);
    for (int column : {Whz, Haz, Waz, Baz}) {
      EXPECT_FALSE(s.table.text(column, r).isEmpty()) << column;
      EXPECT_NE(ParseReal(s.table.text(column, r)), MISSING_VALUE) << column;
    }
    EXPECT_EQ(s.table.text(Flag, r), "0");
  }
}

TEST(SurveyDates, ASurveySavedUnderOneRegionalFormatKeepsItsDatesAndScoresUnderAnother) {
  // A fixed day keeps the result from depending on when the test runs; it is released at the end.
  SetTodayForTesting(QDate(2026, 12, 21));
  for (const auto& writer : kFour) {
    Use(writer);
    Survey written = NewEmptySurvey();
    for (int r = 1; r <= 3; ++r) {
      const Child& c = kChildren[r - 1];
      written.table.setText(SurveyDate, r, RegionalText(c.measured));
      for (int column : {Cluster, Team, Household}) written.table.setText(column, r, "1");
      written.table.setText(Id, r, QString::number(r));
      written.table.setText(Sex, r, c.sex);
      written.table.setText(BirthDate, r, RegionalText(c.born));
      // Gives "11,9" under de_DE and "11.9" under the other three.
      written.table.setText(Weight, r, ToRegionalDecimal(QString::fromLatin1(c.kg)));
      written.table.setText(Oedema, r, "n");
      written.table.setText(Measure, r, "h");
      written.table.setText(Height, r, ToRegionalDecimal(QString::fromLatin1(c.cm)));
    }
    RecalculateAll(written, Standard());
    ExpectChildren(written);
    MarkRepeatedHeaders(written);
    const QByteArray bytes = EncodeSurveyFile(written);

    for (const auto& reader : kFour) {
      SCOPED_TRACE(std::string(writer.name) + " -> " + reader.name);
      Use(reader);
      Survey read;
      const SurveyReadResult result = ReadFile("survey.qns", bytes, read);
      ASSERT_TRUE(result.ok) << result.error.toStdString();
      ExpectChildren(read);

      // Saved again there and read back where it came from: the same.
      MarkRepeatedHeaders(read);
      const QByteArray again = EncodeSurveyFile(read);
      // The way back needs the writer's format again, because the cells are compared below as
      // text, decimal separator included.
      Use(writer);
      Survey back;
      ASSERT_TRUE(ReadFile("survey.qns", again, back).ok);
      ExpectChildren(back);
      for (int r = 1; r <= 3; ++r) {
        for (int column : {Months, Whz, Haz, Waz, Baz})
          EXPECT_EQ(back.table.text(column, r), written.table.text(column, r))
              << r << " " << column;
      }
    }
  }
  SetTodayForTesting(std::nullopt);
}

// Such a text must survive all three file orders under all four formats, in the survey date and
// the birth date alike. "15 Mar 2024" is among them: a day to a reader, but not a date in any of
// these numeric forms.
TEST(SurveyDates, ATextThatIsNoDateComesBackAsTypedWhateverTheFilesDateOrder) {
  struct Case {
    const char* typed;  // Windows-1252, as in the file
    const char* shown;
  };
  const Case cases[] = {
      {"\xA5 15", "¥ 15"}, {"unknown", "unknown"}, {"n/a", "n/a"}, {"15 Mar 2024", "15 Mar 2024"},
      {"?", "?"},
  };
  const QString header = StandardHeader();
  const int fields = static_cast<int>(header.count(QLatin1Char('\t')));
  for (const auto& reader : kFour) {
    for (const char* order : {"dmy", "mdy", "ymd"}) {
      SCOPED_TRACE(std::string(reader.name) + ", file " + order);
      Use(reader);
      QList<QByteArray> lines = {order, ToCp1252(header)};
      for (const Case& c : cases) {
        // The byte A5 is the yen sign in Latin-1 as well as in Windows-1252, so this decoding and
        // ToCp1252 give back the same byte.
        const QString typed = QString::fromLatin1(c.typed);
        lines.append(ToCp1252(DataLine({typed, "1", "1", "1", "1", "f", typed, "", "12"}, fields)));
      }
      Survey read;
      const SurveyReadResult result = ReadFile("survey.qns", FileOf(lines), read);
      ASSERT_TRUE(result.ok) << result.error.toStdString();
      for (int r = 1; r <= static_cast<int>(std::size(cases)); ++r) {
        EXPECT_EQ(read.table.text(SurveyDate, r), QString::fromUtf8(cases[r - 1].shown));
        EXPECT_EQ(read.table.text(BirthDate, r), QString::fromUtf8(cases[r - 1].shown));
      }
    }
  }
}

// The export is built once and read under each format, so its ISO dates and decimal points must
// not be taken for regional text.
TEST(SurveyDates, TheHandheldExportsIsoDatesReadUnderEveryRegionalFormat) {
  SetTodayForTesting(QDate(2026, 12, 21));
  QByteArray bytes = "<?xml version=\"1.0\"?>\r\n<SurveyData>\r\n";
  for (int r = 1; r <= 3; ++r) {
    const Child& c = kChildren[r - 1];
    bytes += "<SurveyTable>\r\n  <ChildID>" + QByteArray::number(r) + "</ChildID>\r\n";
    // The QLatin1String makes this a comparison of text; two plain char pointers would compare
    // addresses.
    bytes +=
        QByteArray("  <Sex>") + (c.sex == QLatin1String("m") ? "TRUE" : "FALSE") + "</Sex>\r\n";
    bytes +=
        "  <VisitDate>" + c.measured.toString(Qt::ISODate).toLatin1() + "T00:00:00</VisitDate>\r\n";
    bytes +=
        "  <BirthDate>" + c.born.toString(Qt::ISODate).toLatin1() + "T00:00:00</BirthDate>\r\n";
    // The first literal is wrapped because two char pointers cannot be added.
    bytes += QByteArray("  <Weight>") + c.kg + "</Weight>\r\n";
    bytes += "  <Recumbent>FALSE</Recumbent>\r\n";
    bytes += QByteArray("  <Height>") + c.cm + "</Height>\r\n</SurveyTable>\r\n";
  }
  bytes += "</SurveyData>\r\n";
  for (const auto& reader : kFour) {
    SCOPED_TRACE(reader.name);
    Use(reader);
    Survey read;
    const SurveyReadResult result = ReadFile("test.tmp", bytes, read);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ExpectChildren(read);
  }
  SetTodayForTesting(std::nullopt);
}

}  // namespace
