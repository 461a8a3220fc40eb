/*
 * Checks how the regional date order, separators and decimal sign are found and how dates are then
 * written and read with them. Detection works either from a format handed over or from the locale
 * variables of the environment, and leaves its result in globals that FormatRegionalDate and
 * ParseRegionalDate depend on. A test therefore detects first and converts afterwards. The fixture
 * clears the locale variables before each test and puts them and the globals back after it.
 */
#include "common/regional.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "common/clock.h"
#include "common/text.h"
#include "qstring_print.h"

namespace {

// Day 3, month 8 and year 94 all differ, so the places of the digits show the order: "8/3/1994" is
// month first. Only certain arrangements count, however: "03/08/94" is recognised while "08/03/94"
// is not. The separator is found on its own and may be present where the order is empty.
TEST(ClassifyDateOrder, KnownFormsOfTheThirdOfAugust1994) {
  struct Case {
    const char* text;
    const char* order;
    const char* separator;
  };
  const Case cases[] = {
      {"3.8.1994", "dmy", "."},
      {"03.08.1994", "dmy", "."},
      {"03.8.1994", "dmy", "."},
      {"3.08.1994", "dmy", "."},
      {"03.08.94", "dmy", "."},
      {"3/08/1994", "dmy", "/"},
      {"03/08/1994", "dmy", "/"},
      {"3/8/1994", "dmy", "/"},
      {"03/08/94", "dmy", "/"},
      {"03-08-1994", "dmy", "-"},
      {"3-8-1994", "dmy", "-"},
      {"8/3/1994", "mdy", "/"},
      {"08/03/1994", "mdy", "/"},
      {"1994.08.03", "ymd", "."},
      {"94.08.03", "ymd", "."},
      {"1994/08/03", "ymd", "/"},
      {"1994-08-03", "ymd", "-"},
      // Month names and unlisted arrangements are not recognised.
      {"3 Aug 1994", "", ""},
      {"03-Aug-1994", "", "-"},
      {"08/03/94", "", "/"},
      {"1994-8-3", "", "-"},
      {" 3.8.1994", "", "."},
      {"", "", ""},
      // The separator is the last of '.', '-', '/' that occurs.
      {"3.8-1994", "", "-"},
      {"1994-08/03", "", "/"},
      {"3/8.1994", "", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClassifyDateOrder(QLatin1String(c.text)), QLatin1String(c.order));
    EXPECT_EQ(ClassifyDateSeparator(QLatin1String(c.text)), QLatin1String(c.separator));
  }
}

// Keeps the regional globals and the locale variables of the environment
// as they were.
class RegionalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    decimal_ = RegionalDecimalSeparator;
    order_ = RegionalDateOrder;
    separator_ = RegionalDateSeparator;
    format_ = RegionalShortDateFormat;
    for (size_t k = 0; k < kVariables.size(); ++k) {
      const char* value = std::getenv(kVariables[k]);
      // Copied into a string, because the pointer from getenv may not outlast a change of the
      // environment. The optional tells a variable that was unset from one that was set but empty,
      // and TearDown treats the two differently.
      saved_[k] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(kVariables[k]);
    }
  }
  void TearDown() override {
    for (size_t k = 0; k < kVariables.size(); ++k) {
      if (saved_[k]) {
        setenv(kVariables[k], saved_[k]->c_str(), 1);
      } else {
        unsetenv(kVariables[k]);
      }
    }
    // Comes first because it brings back the short date format but also sets the decimal sign,
    // order and separator anew. The saved values are then written over these, since they need not
    // be what the format would yield.
    DetectRegionalFormatsFrom(decimal_, format_);
    RegionalDecimalSeparator = decimal_;
    RegionalDateOrder = order_;
    RegionalDateSeparator = separator_;
  }

  // Asks the C library for a locale object without switching the locale of the process; null means
  // that the name is not available on this machine.
  static bool LocaleInstalled(const char* name) {
    locale_t locale = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, name, nullptr);
    if (locale == nullptr) return false;
    freelocale(locale);
    return true;
  }

  void ExpectFormats(const char* order, const char* separator, QChar decimal) {
    EXPECT_EQ(RegionalDateOrder, QLatin1String(order));
    EXPECT_EQ(RegionalDateSeparator, QLatin1String(separator));
    EXPECT_EQ(RegionalDecimalSeparator, decimal);
  }

  // The position links each name to its saved value in saved_, so both arrays must keep the same
  // length.
  static constexpr std::array<const char*, 4> kVariables = {"LC_ALL", "LC_TIME", "LC_NUMERIC",
                                                            "LANG"};

 private:
  QChar decimal_;
  QString order_, separator_, format_;
  std::array<std::optional<std::string>, 4> saved_;
};

TEST_F(RegionalTest, DetectsFromAGivenFormat) {
  struct Case {
    QChar decimal;
    const char* format;
    const char* order;
    const char* separator;
  };
  // For 3 August 1994 "%m/%d/%y" reads 08/03/94, one of the forms without a recognised order, so
  // the order is empty while the "/" is still found. "%e %b %Y" contains a month name and blanks
  // and yields neither.
  const Case cases[] = {
      {QLatin1Char('.'), "%d.%m.%Y", "dmy", "."},   {QLatin1Char(','), "%d.%m.%Y", "dmy", "."},
      {QLatin1Char('.'), "%-m/%-d/%Y", "mdy", "/"}, {QLatin1Char('.'), "%m/%d/%Y", "mdy", "/"},
      {QLatin1Char('.'), "%Y-%m-%d", "ymd", "-"},   {QLatin1Char('.'), "%d/%m/%y", "dmy", "/"},
      {QLatin1Char('.'), "%y.%m.%d", "ymd", "."},   {QLatin1Char('.'), "%e %b %Y", "", ""},
      {QLatin1Char('.'), "%m/%d/%y", "", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    DetectRegionalFormatsFrom(c.decimal, QLatin1String(c.format));
    ExpectFormats(c.order, c.separator, c.decimal);
    EXPECT_EQ(RegionalShortDateFormat, QLatin1String(c.format));
  }
}

TEST_F(RegionalTest, WritesAndReadsDatesInTheRegionalFormat) {
  DetectRegionalFormatsFrom(QLatin1Char(','), QStringLiteral("%d.%m.%Y"));
  EXPECT_EQ(FormatRegionalDate(2005, 3, 7), QStringLiteral("07.03.2005"));
  // A day that does not exist gives an empty text and does not roll over into March.
  EXPECT_EQ(FormatRegionalDate(2005, 2, 30), QString());
  // Blanks around the date are ignored, but anything else left over, such as the "x" below,
  // rejects the whole text. So do an impossible day and a text with the year first, as the order
  // here is day, month, year.
  EXPECT_EQ(ParseRegionalDate(QStringLiteral(" 07.03.2005 ")), QDate(2005, 3, 7));
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("31.02.2005")), std::nullopt);
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("07.03.2005x")), std::nullopt);
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("2005-03-07")), std::nullopt);
  EXPECT_EQ(ParseRegionalDate(QString()), std::nullopt);

  // A regional two-digit year is written with four digits.
  DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d/%m/%y"));
  EXPECT_EQ(FormatRegionalDate(2005, 3, 7), QStringLiteral("07/03/2005"));
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("07/03/05")), QDate(2005, 3, 7));
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("07/03/2005")), QDate(2005, 3, 7));

  // Every way of asking for a two-digit year gives four digits.
  const std::pair<const char*, const char*> written[] = {
      {"%-m/%-d/%y", "3/7/2005"},  {"%D", "03/07/2005"},       {"%y.%m.%d", "2005.03.07"},
      {"%d %b %y", "07 Mar 2005"}, {"%d.%m.%Y", "07.03.2005"},
  };
  for (const auto& [format, text] : written) {
    DetectRegionalFormatsFrom(QLatin1Char('.'), QLatin1String(format));
    EXPECT_EQ(FormatRegionalDate(2005, 3, 7), QLatin1String(text)) << format;
    EXPECT_EQ(ParseRegionalDate(QLatin1String(text)), QDate(2005, 3, 7)) << format;
  }
  // A format of month names is read as the C library reads it, a short
  // year in the century window.
  DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%d %b %y"));
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("07 Mar 05")), QDate(2005, 3, 7));
  // Under a format with month names, a date written in figures alone is not accepted.
  EXPECT_EQ(ParseRegionalDate(QStringLiteral("07/03/2005")), std::nullopt);
}

struct LocaleCase {
  const char* locale;
  const char* order;
  const char* separator;
  char decimal;
};

// Built on RegionalTest, so the variables a case sets are undone after it. Both TEST_P bodies run
// once for each locale in the list below.
class EnvironmentLocaleTest : public RegionalTest,
                              public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(EnvironmentLocaleTest, DetectsFromLcAll) {
  const LocaleCase& c = GetParam();
  // The test command generates these locales; a bare machine may lack them.
  if (!LocaleInstalled(c.locale)) GTEST_SKIP() << "locale " << c.locale << " is not installed";
  // LC_ALL takes precedence over the single categories and over LANG, so it decides both the date
  // format and the decimal sign.
  setenv("LC_ALL", c.locale, 1);
  setenv("LANG", "C", 1);  // must not matter
  DetectRegionalFormats();
  ExpectFormats(c.order, c.separator, QLatin1Char(c.decimal));
}

INSTANTIATE_TEST_SUITE_P(Locales, EnvironmentLocaleTest,
                         ::testing::Values(LocaleCase{"C.UTF-8", "ymd", "-", '.'},
                                           LocaleCase{"C", "ymd", "-", '.'},
                                           LocaleCase{"POSIX", "ymd", "-", '.'},
                                           LocaleCase{"en_US.UTF-8", "mdy", "/", '.'},
                                           LocaleCase{"en_GB.UTF-8", "dmy", "/", '.'},
                                           LocaleCase{"de_DE.UTF-8", "dmy", ".", ','}),
                         [](const ::testing::TestParamInfo<LocaleCase>& test) {
                           // googletest allows only letters, digits and underscores here, so
                           // "en_US.UTF-8" becomes "en_US_UTF_8". The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string name = test.param.locale;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST_F(RegionalTest, NoLocaleOrAnUnknownOneMeansIsoDates) {
  DetectRegionalFormats();  // nothing set: the C locale
  ExpectFormats("ymd", "-", QLatin1Char('.'));
  EXPECT_EQ(FormatRegionalDate(1994, 8, 3), QStringLiteral("1994-08-03"));

  // A name the system does not know must end in the same ISO dates and decimal point as no locale
  // at all.
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  DetectRegionalFormats();
  ExpectFormats("ymd", "-", QLatin1Char('.'));
}

TEST_F(RegionalTest, TimeAndNumberCategoriesAreSeparate) {
  if (!LocaleInstalled("de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  // LC_TIME before LANG.
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_TIME", "C.UTF-8", 1);
  DetectRegionalFormats();
  ExpectFormats("ymd", "-", QLatin1Char('.'));

  // With LANG gone each category speaks for itself: the date comes out German, day first with
  // dots, while the decimal sign stays the point of the C locale.
  unsetenv("LANG");
  setenv("LC_TIME", "de_DE.UTF-8", 1);
  setenv("LC_NUMERIC", "C.UTF-8", 1);
  DetectRegionalFormats();
  ExpectFormats("dmy", ".", QLatin1Char('.'));
}

// Dates typed, stored or read under the four regional formats a machine
// commonly has: the regional order, any of "/", "." and "-", a four-digit
// year as it stands and a one- or two-digit one in the century window.
TEST_P(EnvironmentLocaleTest, ReadsAndWritesDatesInTheRegionalOrder) {
  const LocaleCase& c = GetParam();
  if (!LocaleInstalled(c.locale)) GTEST_SKIP() << "locale " << c.locale << " is not installed";
  setenv("LC_ALL", c.locale, 1);
  DetectRegionalFormats();
  // Fixes the century window, which depends on today's date: 76 becomes 1976 and 75 becomes 2075.
  // With the real date these expectations would shift from year to year.
  SetTodayForTesting(QDate(2026, 12, 21));  // the window: 1976 to 2075

  const QString order = RegionalDateOrder;
  // Day, month and year as texts, put in the regional order with `sep`.
  const auto inOrder = [&order](const char* d, const char* m, const char* y, const char* sep) {
    QString text;
    for (const QChar part : order) {
      if (!text.isEmpty()) text += QLatin1String(sep);
      text += QLatin1String(part == u'd' ? d : part == u'm' ? m : y);
    }
    return text;
  };
  // Year digits are taken literally once there are four: "0005" is the year 5, while "5" falls
  // into the window as 2005. Three-digit days, five-digit years, an empty year and separators
  // other than the three known ones give no date.
  const struct {
    const char* day;
    const char* month;
    const char* year;
    const char* separator;
    std::optional<QDate> read;
  } cases[] = {
      {"10", "03", "2025", "/", QDate(2025, 3, 10)}, {"10", "03", "2025", ".", QDate(2025, 3, 10)},
      {"10", "03", "2025", "-", QDate(2025, 3, 10)}, {"10", "3", "2025", "/", QDate(2025, 3, 10)},
      {"1", "2", "1926", ".", QDate(1926, 2, 1)},    {"15", "03", "24", "/", QDate(2024, 3, 15)},
      {"15", "03", "24", ".", QDate(2024, 3, 15)},   {"10", "05", "76", "-", QDate(1976, 5, 10)},
      {"10", "05", "75", "/", QDate(2075, 5, 10)},   {"1", "1", "5", "/", QDate(2005, 1, 1)},
      {"01", "01", "0005", ".", QDate(5, 1, 1)},     {"29", "02", "2024", "/", QDate(2024, 2, 29)},
      {"29", "02", "2025", "/", std::nullopt},       {"31", "04", "2025", ".", std::nullopt},
      {"10", "13", "2025", "-", std::nullopt},       {"100", "3", "2025", "/", std::nullopt},
      {"10", "3", "20255", "/", std::nullopt},       {"10", "3", "", "/", std::nullopt},
      {"10", "3", "2025", ",", std::nullopt},        {"10", "3", "2025", " ", std::nullopt},
      {"10", "3", "2025x", "/", std::nullopt},
  };
  for (const auto& k : cases) {
    const QString text = inOrder(k.day, k.month, k.year, k.separator);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(ParseRegionalDate(text), k.read);
    // ReadVisitDate must agree with ParseRegionalDate on every row, the rejected ones included.
    EXPECT_EQ(ReadVisitDate(text), k.read);
  }
  // Two separators of different kinds are no date.
  QString mixed = inOrder("10", "03", "2025", "/");
  // Replaces the first slash only, which leaves for example "10.03/2025".
  mixed[mixed.indexOf(u'/')] = u'.';
  EXPECT_EQ(ParseRegionalDate(mixed), std::nullopt) << mixed.toStdString();

  // Written with four digits in the regional order and separator, and
  // read back as the same day.
  for (const QDate& date :
       {QDate(2025, 3, 10), QDate(1926, 12, 1), QDate(2075, 1, 31), QDate(2026, 12, 21)}) {
    // The year 1926 lies outside the window of 1976 to 2075, so it survives the way out and back
    // only because four digits are written.
    const QString text = FormatRegionalDate(date.year(), date.month(), date.day());
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QString::number(date.year()))) << "four-digit year";
    EXPECT_EQ(text.count(RegionalDateSeparator), 2);
    EXPECT_EQ(ParseRegionalDate(text), date);
  }
  const struct {
    const char* locale;
    const char* text;
  } today[] = {{"C.UTF-8", "2026-12-21"},     {"C", "2026-12-21"},
               {"POSIX", "2026-12-21"},       {"en_US.UTF-8", "12/21/2026"},
               {"en_GB.UTF-8", "21/12/2026"}, {"de_DE.UTF-8", "21.12.2026"}};
  for (const auto& t : today) {
    // Only the row of the locale under test is compared; the other rows belong to other runs of
    // this test.
    if (QLatin1String(t.locale) == QLatin1String(c.locale)) {
      EXPECT_EQ(FormatRegionalDate(2026, 12, 21), QLatin1String(t.text));
    }
  }
  // The date is a global that the fixture does not restore, so it is released here for the tests
  // that follow.
  SetTodayForTesting(std::nullopt);
}

}  // namespace
