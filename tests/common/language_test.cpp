/*
 * Checks how the numbered lines of a text file become the table that Lang and LangOr read. Apart
 * from the missing-file case, a test writes bytes to a file in a temporary folder, loads it with
 * LoadLanguageTable and looks entries up. The table is global, so each of these tests loads its
 * own contents first.
 */
#include "common/language.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "qstring_print.h"

namespace {

class LanguageTableTest : public ::testing::Test {
 protected:
  QString write(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("language.dat"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(LanguageTableTest, ReadsNumberedLines) {
  // A number counts only as four digits at the start of the line: " 822" leaves entry 822 alone
  // and "12" does not empty entry 12. One character after the number is dropped, so 0013 keeps its
  // second blank. Of two lines for 0005 the later wins, and the single byte FC is read as U+00FC.
  const QByteArray contents =
      "0822 Examination day\r\n"
      "0001 First\n"
      "1200 Last\n"
      "0005 early\n"
      "0005 later\n"
      "0010 old text\n"
      "0010\n"
      "0011\tafter a tab\n"
      "0012 M\xFC"
      "ller\n"
      "0013  two blanks\n"
      "0014 trailing  \r\n"
      "0015 \n"
      "0000 zero\n"
      "1600 Final\n"
      "1800 Edge\n"
      "1801 beyond\n"
      "ab12 letters\n"
      " 822 blank in the number\n"
      "-001 sign\n"
      "12\n"
      "\n"
      "0016 no line end";
  ASSERT_TRUE(LoadLanguageTable(write(contents)));

  struct Case {
    int entry;
    QString text;
  };
  const Case cases[] = {
      {822, QStringLiteral("Examination day")},
      {1, QStringLiteral("First")},
      {1200, QStringLiteral("Last")},
      {1600, QStringLiteral("Final")},
      {1800, QStringLiteral("Edge")},
      {5, QStringLiteral("later")},
      {10, QString()},
      {11, QStringLiteral("after a tab")},
      {12, QStringLiteral("M\u00fcller")},
      {13, QStringLiteral(" two blanks")},
      {14, QStringLiteral("trailing  ")},
      {15, QString()},
      {16, QStringLiteral("no line end")},
      {2, QString()},
      {820, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(Lang(c.entry), c.text);
  }
  // Entry 0 stays empty despite the line "0000 zero"; numbers outside 1 to 1800 give an empty
  // text.
  EXPECT_TRUE(LanguageTable[0].isEmpty());
  EXPECT_EQ(Lang(0), QString());
  EXPECT_EQ(Lang(-3), QString());
  EXPECT_EQ(Lang(1801), QString());
}

TEST_F(LanguageTableTest, ALineOfOnlyTheNumberEmptiesTheEntryWithoutFallback) {
  ASSERT_TRUE(LoadLanguageTable(write("0822\r\n0823 \n0824 Text\n")));
  // The fallback is for entries no line names, such as 825; 822 and 823 are named, so their
  // emptiness stands.
  EXPECT_EQ(LangOr(822, "Examination day"), QString());
  EXPECT_EQ(LangOr(823, "Out of range"), QString());
  EXPECT_EQ(LangOr(824, "Age: unknown"), QStringLiteral("Text"));
  EXPECT_EQ(LangOr(825, "Numbers only"), QStringLiteral("Numbers only")) << "no line names it";
}

TEST_F(LanguageTableTest, LoadingAgainStartsFromAnEmptyTable) {
  ASSERT_TRUE(LoadLanguageTable(write("0822 Examination day\n0823 Other\n")));
  ASSERT_TRUE(LoadLanguageTable(write("0823 Replaced\n")));
  EXPECT_EQ(Lang(822), QString());
  EXPECT_EQ(Lang(823), QStringLiteral("Replaced"));
}

TEST_F(LanguageTableTest, MissingFileIsReported) {
  EXPECT_FALSE(LoadLanguageTable(dir_.filePath(QStringLiteral("absent.dat"))));
}

}  // namespace
