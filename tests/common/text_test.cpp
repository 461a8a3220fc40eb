/*
 * Checks the helpers that read numbers from text, format them again, trim and split lines and
 * rearrange dates. Many cases are tables of input and exact result, run in one loop that names the
 * failing row. Formatting and date conversion take their separators and orders from globals, not
 * arguments, so a test sets those first and a RegionalGuard puts the old values back. NextTabField
 * likewise works on the global LineBuffer and uses it up call by call. Refused input shows as
 * MISSING_VALUE from ParseReal and as 0 from StrToIntOrZero.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

#include "qstring_print.h"

namespace {

// Restores the regional globals a test changes.
class RegionalGuard {
 public:
  // Copies the current values, so the guard has to be declared before the test's first assignment
  // to any of them.
  RegionalGuard()
      : decimal_(RegionalDecimalSeparator),
        order_(RegionalDateOrder),
        separator_(RegionalDateSeparator),
        fileOrder_(FileDateOrder) {}
  // Runs on every way out of the test, also when an ASSERT returns early, so later tests see the
  // old settings.
  ~RegionalGuard() {
    RegionalDecimalSeparator = decimal_;
    RegionalDateOrder = order_;
    RegionalDateSeparator = separator_;
    FileDateOrder = fileOrder_;
  }

 private:
  QChar decimal_;
  QString order_, separator_, fileOrder_;
};

// One input for ParseReal; MISSING_VALUE as the expected number means that the text must be
// refused.
struct RealCase {
  const char* text;
  double expected;
};

// Both overloads read the same grammar.
void ExpectParsed(const std::string& text, double expected) {
  SCOPED_TRACE("text: '" + text + "'");
  const double fromBytes = ParseReal(std::string_view(text));
  // The temporary QString lives until the end of this statement, so the view stays valid during
  // the call but must not be kept beyond it.
  const double fromString = ParseReal(QStringView(QString::fromLatin1(text.data(), text.size())));
  EXPECT_EQ(fromBytes, expected);
  EXPECT_EQ(fromString, expected);
  // Needed because -0.0 == 0.0 holds: without it, "-0" and "-1e-400" would pass even if the minus
  // sign were lost.
  EXPECT_EQ(std::signbit(fromBytes), std::signbit(expected));
}

TEST(ParseReal, AcceptsTheNumberGrammarOnly) {
  // Blanks around the number are allowed, tabs are not. Either comma or point may mark the
  // decimals, but only once, so "1.234,5" is refused rather than read with a thousands separator.
  // Too large a number is refused, while one too small becomes a zero that keeps its sign.
  const RealCase cases[] = {
      {"  12.5 ", 12.5},
      {"12,5", 12.5},
      {"1.234,5", MISSING_VALUE},
      {"", MISSING_VALUE},
      {"   ", MISSING_VALUE},
      {"12.5kg", MISSING_VALUE},
      {"-3e2", -300},
      {"+1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1E+3", 1000},
      {"2.5e-1", 0.25},
      {"007", 7},
      {"-0", -0.0},
      {"1,5e3", 1500},
      {"1,2,3", MISSING_VALUE},
      {",5", 0.5},
      {"12 5", MISSING_VALUE},
      {"\t12", MISSING_VALUE},
      {"12\t", MISSING_VALUE},
      {"1e", MISSING_VALUE},
      {"1e+", MISSING_VALUE},
      {"e5", MISSING_VALUE},
      {".", MISSING_VALUE},
      {"-", MISSING_VALUE},
      {"+-1", MISSING_VALUE},
      {"1..2", MISSING_VALUE},
      {"inf", MISSING_VALUE},
      {"nan", MISSING_VALUE},
      {"0x10", MISSING_VALUE},
      {"1e400", MISSING_VALUE},
      {"-1e400", MISSING_VALUE},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0e99999999999", 0.0},
      {"1d5", MISSING_VALUE},
  };
  for (const RealCase& c : cases) ExpectParsed(c.text, c.expected);
}

TEST(ParseReal, ConvertsExactly) {
  // Correct rounding, including the halfway case between two doubles and
  // the smallest subnormal.
  ExpectParsed("0.1", 0.1);
  // This is 2^53 + 1, exactly halfway between two doubles; the tie goes to the even neighbour,
  // 2^53.
  ExpectParsed("9007199254740993", 9007199254740992.0);
  ExpectParsed("2.2250738585072014e-308", 2.2250738585072014e-308);
  ExpectParsed("4.9406564584124654e-324", 4.9406564584124654e-324);
  // The largest finite double, which must not be taken for an overflow.
  ExpectParsed("1.7976931348623157e308", 1.7976931348623157e308);
  // Longer than any stack buffer: the text is still read whole.
  ExpectParsed(std::string(300, '0') + "1.5", 1.5);
  ExpectParsed(std::string(300, '0') + "1,5", 1.5);
  // The stray letter comes after more than 300 characters, so refusing it shows that the text is
  // read to its very end.
  ExpectParsed(std::string(300, '0') + "1,5x", MISSING_VALUE);
}

// Short decimals ("-12,345", up to fifteen digits) as the tables hold them
// are read by a quicker path; it must round exactly as the full one.
TEST(ParseReal, ShortDecimalsRoundAsTheFullGrammarDoes) {
  // A fixed seed makes every run test the same texts. It must not be zero, because the shifts and
  // XORs below would then yield zero for ever.
  uint64_t random = 2005;
  auto next = [&random] {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random;
  };
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(next() % 15);
    // Stays below digits, so at least one digit precedes the separator. With 5 digits and 3
    // decimals, the separator goes in before the digit at index 2, as in "12,345".
    const int decimals = static_cast<int>(next() % static_cast<uint64_t>(digits));
    std::string text = next() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == digits - decimals && decimals > 0) text += next() % 2 ? '.' : ',';
      text += static_cast<char>('0' + next() % 10);
    }
    // std::from_chars accepts only a point and ignores the locale, which makes it an independent
    // reference once the comma is replaced.
    std::string dotted = text;
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    double expected = 0;
    std::from_chars(dotted.data(), dotted.data() + dotted.size(), expected);
    ExpectParsed(text, expected);
    // Stops at the first wrong text instead of reporting thousands of them.
    if (HasFailure()) break;
  }
  ExpectParsed("999999999999999", 999999999999999.0);
  ExpectParsed("0.000000000000001", 1e-15);
  ExpectParsed("1234567890123456", 1234567890123456.0);  // sixteen digits: the full path
}

TEST(ParseReal, RefusesCharactersOutsideAscii) {
  // A valid number followed by one foreign character: the whole text is refused, not cut down to
  // 12.5.
  EXPECT_EQ(ParseReal(QStringView(u"12.5\u00b5")), MISSING_VALUE);
  EXPECT_EQ(ParseReal(QStringView(u"\u0661\u0662")), MISSING_VALUE);  // Arabic-Indic digits
  EXPECT_EQ(ParseReal(QStringView(u"\u00a012")), MISSING_VALUE);      // no-break space
}

TEST(ParseReal, IgnoresTheProcessLocale) {
  // Called with nullptr, setlocale only reports the current locale. The name is copied because a
  // later call may overwrite the returned text.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  }
  // Both texts are parsed under the German locale, but judged only after the old one is back, so a
  // failure can't leave it set for later tests.
  const double point = ParseReal(std::string_view("12.5"));
  const double comma = ParseReal(std::string_view("1.234,5"));
  std::setlocale(LC_NUMERIC, previous.c_str());
  EXPECT_EQ(point, 12.5);
  EXPECT_EQ(comma, MISSING_VALUE);
}

TEST(StrToIntOrZero, ReadsWholeNumbersOnly) {
  struct Case {
    const char16_t* text;
    int expected;
  };
  // Leading blanks are skipped but a trailing one spoils the text, unlike in ParseReal. One step
  // beyond either end of the int range gives 0 instead of wrapping or clamping, so a caller can't
  // tell a refused text from a real zero.
  const Case cases[] = {
      {u"42", 42},
      {u"   42", 42},
      {u"-42", -42},
      {u"+7", 7},
      {u"0007", 7},
      {u"", 0},
      {u"  ", 0},
      {u"-", 0},
      {u"42 ", 0},
      {u"4 2", 0},
      {u"1.0", 0},
      {u"12a", 0},
      {u"\t5", 0},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"2147483648", 0},
      {u"-2147483649", 0},
      {u"99999999999999999999", 0},
      {u"\u0663", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(StrToIntOrZero(QStringView(c.text)), c.expected);
  }
}

TEST(FormatPadded, RoundsAndPads) {
  RegionalGuard guard;
  RegionalDecimalSeparator = QLatin1Char('.');
  struct Case {
    int width, decimals;
    double value;
    const char* expected;
  };
  // The width counts significant digits, and shorter results are filled with blanks to one
  // character more: width 4 turns 1.5 into the five characters " 1.50". If the whole part needs
  // more digits than the width, the exponent form takes over with that many digits, so 12345.6
  // becomes "1.235E+04". Rounding comes before that choice: 999.96 at width 3 rounds to 1000,
  // which no longer fits.
  const Case cases[] = {
      {4, 2, 1.5, " 1.50"},
      {4, 2, -1.5, "-1.50"},
      {3, 1, 97.4994, "97.5"},
      {3, 1, 5.2, " 5.2"},
      {3, 2, 1.23456, "1.23"},  // no blank once longer than the width
      {6, 2, 1234.5678, "1234.57"},
      {4, 0, 3.0, "    3"},
      {2, 0, 12.5, " 13"},  // exact half: away from zero
      {4, 2, 1.125, " 1.13"},
      {4, 2, -1.125, "-1.13"},
      {1, 0, 0.5, " 1"},
      {1, 0, -0.5, "-1"},
      {3, 0, 0.5, "   1"},
      {4, 2, 1.005, " 1.00"},      // the double is below 1.005
      {4, 2, 0.015, " 0.01"},      // below 0.015
      {4, 2, 0.005, " 0.01"},      // above 0.005
      {4, 2, 99.985, "99.98"},     // below 99.985
      {4, 2, 99.995, "100.00"},    // above 99.995: carries into a new digit
      {3, 3, 0.0012345, "0.001"},  // significant digits before decimals
      {4, 2, -0.001, " 0.00"},     // zero never shows a minus sign
      {4, 2, -0.0, " 0.00"},
      {10, 2, 1e-300, "       0.00"},
      {4, 2, 12345.6, "1.235E+04"},  // integer part wider than the width
      {3, 1, 999.96, "1.00E+03"},    // rounding carries past the width
      {4, 2, -98765.0, "-9.877E+04"},
      {1, 0, 1e300, "1E+300"},
      {20, 20, 0.1, "0.10000000000000000555"},  // exact digits of the double
      {5, 1, 1e15, "1.0000E+15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << ", " << c.decimals << ", " << c.value);
    EXPECT_EQ(FormatPadded(c.width, c.decimals, c.value), QLatin1String(c.expected));
  }
}

TEST(FormatPadded, UsesTheRegionalSeparator) {
  RegionalGuard guard;
  RegionalDecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(FormatPadded(4, 2, 1.5), QStringLiteral(" 1,50"));
  // The exponent form follows the regional separator as well.
  EXPECT_EQ(FormatPadded(4, 2, 12345.6), QStringLiteral("1,235E+04"));
  EXPECT_EQ(FormatPadded(4, 0, 12.0), QStringLiteral("   12"));
}

TEST(FormatPadded, NonFiniteValues) {
  // Padded like a number, to width plus one; "-INF" below is longer than its width allows and is
  // still not cut.
  EXPECT_EQ(FormatPadded(4, 2, std::nan("")), QStringLiteral("  NAN"));
  EXPECT_EQ(FormatPadded(2, 2, -INFINITY), QStringLiteral("-INF"));
}

TEST(Trim, RemovesSpacesOnly) {
  EXPECT_EQ(TrimTrailingBlanks(u"  a b  "), QStringLiteral("  a b"));
  EXPECT_EQ(TrimLeadingBlanks(u"  a b  "), QStringLiteral("a b  "));
  // A tab isn't a blank: the trimming stops at it, and blanks or tabs before it stay.
  EXPECT_EQ(TrimTrailingBlanks(u"\ta\t "), QStringLiteral("\ta\t"));
  EXPECT_EQ(TrimLeadingBlanks(u" \ta"), QStringLiteral("\ta"));
  EXPECT_EQ(TrimTrailingBlanks(u"   "), QString());
  EXPECT_EQ(TrimLeadingBlanks(u""), QString());
}

TEST(NextTabField, SplitsTheLineBuffer) {
  // Each call takes the text up to the next tab and removes both from the buffer. After "a" and
  // "b" nothing is left, and further calls return an empty text.
  LineBuffer = QStringLiteral("a\tb\t");
  EXPECT_EQ(NextTabField(), QStringLiteral("a"));
  EXPECT_EQ(NextTabField(), QStringLiteral("b"));
  EXPECT_EQ(NextTabField(), QString());
  EXPECT_TRUE(LineBuffer.isEmpty());

  LineBuffer = QStringLiteral("\t\tlast field");
  EXPECT_EQ(NextTabField(), QString());
  // Just one tab goes per call, so two tabs in a row count as two empty fields and later columns
  // keep their places.
  EXPECT_EQ(LineBuffer, QStringLiteral("\tlast field"));
  EXPECT_EQ(NextTabField(), QString());
  EXPECT_EQ(NextTabField(), QStringLiteral("last field"));
  EXPECT_TRUE(LineBuffer.isEmpty());
  // An empty field and an exhausted buffer give the same result; only LineBuffer itself tells them
  // apart.
  EXPECT_EQ(NextTabField(), QString());
}

TEST(ToRegionalDecimal, ReplacesTheOtherSeparator) {
  RegionalGuard guard;
  RegionalDecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(ToRegionalDecimal(u"1.5"), QStringLiteral("1,5"));
  // Every point is replaced, without regard to grouping, so the result need not be a number that
  // ParseReal accepts.
  EXPECT_EQ(ToRegionalDecimal(u"1.234.5"), QStringLiteral("1,234,5"));
  EXPECT_EQ(ToRegionalDecimal(u"1,5"), QStringLiteral("1,5"));
  RegionalDecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(ToRegionalDecimal(u"1,5"), QStringLiteral("1.5"));
  EXPECT_EQ(ToRegionalDecimal(u"1.5"), QStringLiteral("1.5"));
}

TEST(ConvertDateOrder, RearrangesFileDatesTheRegionalWay) {
  RegionalGuard guard;
  struct Case {
    const char* fileOrder;
    const char* regionalOrder;
    const char* separator;
    const char* text;
    const char* expected;
  };
  // The text is split by the file order and joined in the regional one: "03.08.1994" as dmy is day
  // 3, month 8, and becomes "8/3/1994" for mdy. Day and month lose their leading zeros on the way.
  // With equal orders nothing is split, so "03.08.1994" keeps its zeros and only the separators
  // change.
  const Case cases[] = {
      {"dmy", "mdy", "/", "03.08.1994", "8/3/1994"},
      {"ymd", "dmy", ".", "2004-03-07", "7.3.2004"},
      {"dmy", "ymd", "-", "03.08.1994", "1994-8-3"},
      {"mdy", "dmy", ".", "08/03/05", "3.8.5"},         // a two-digit mdy year loses its zero
      {"dmy", "mdy", "/", "03.08.05", "8/3/05"},        // a dmy year keeps it
      {"ymd", "mdy", "/", "0994.08.03", "8/3/0994"},    // so does a ymd year
      {"dmy", "mdy", "/", "03/08/1994", "8/3/1994"},    // already the regional separator
      {"dmy", "dmy", ".", "03/08/1994", "03.08.1994"},  // same order: separators only
      {"dmy", "dmy", "/", "03.08-1994", "03/08-1994"},  // only the first kind is replaced
      {"dmy", "dmy", ".", "3,8,1994", "3.8.1994"},
      {"dmy", "mdy", "/", "3/8", "8/3/"},             // missing parts stay empty
      {"dmy", "mdy", "/", "3/8/19/94", "8/3/19/94"},  // the third part is the rest
      {"dmy", "mdy", "/", "//", ""},
      {"dmy", "dmy", ".", "..", ""},
      {"dmy", "dmy", ".", ",,", ""},
      {"mdy", "dmy", "-", "", ""},
      // An unknown regional format or file order leaves the text alone.
      {"dmy", "", "", "03.08.1994", "03.08.1994"},
      {"dmy", "", "/", "03.08.1994", "03.08.1994"},
      {"dmy", "mdy", "", "03.08.1994", "03.08.1994"},
      {"", "dmy", ".", "03/08/1994", "03/08/1994"},
      {"xyz", "dmy", ".", "03/08/1994", "03/08/1994"},
      {"dmy", "", "", "//", ""},
      // A text that is not a date comes back as typed, whatever the orders.
      {"dmy", "ymd", "-", "\xA5 15", "\xA5 15"},
      {"dmy", "mdy", "/", "unknown", "unknown"},
      {"ymd", "dmy", ".", "n/a", "n/a"},
      {"dmy", "dmy", ".", "n/a", "n/a"},
      {"mdy", "dmy", ".", "3/8/2005 ?", "3/8/2005 ?"},
      {"dmy", "mdy", "/", "15 Mar 2024", "15 Mar 2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileOrder << " -> " << c.regionalOrder << " '"
                                    << c.separator << "': " << c.text);
    // ConvertDateOrder reads these three globals on each call, so every row sets all of them and
    // inherits nothing from the row before.
    FileDateOrder = QLatin1String(c.fileOrder);
    RegionalDateOrder = QLatin1String(c.regionalOrder);
    RegionalDateSeparator = QLatin1String(c.separator);
    EXPECT_EQ(ConvertDateOrder(QString::fromLatin1(c.text)), QLatin1String(c.expected));
  }
}

TEST(DaysInMonth, EveryFourthYearIsALeapYear) {
  struct Case {
    int month, year, days;
  };
  // The rule is plain division by four with no exception for centuries: 1900 and 2100 have 29 days
  // in February here, though the Gregorian calendar gives them 28. Adding that exception to
  // DaysInMonth would break these two rows.
  const Case cases[] = {
      {2, 2004, 29}, {2, 2005, 28}, {11, 2005, 30}, {4, 2005, 30}, {6, 2005, 30},
      {9, 2005, 30}, {1, 2005, 31}, {12, 2005, 31}, {7, 2005, 31}, {8, 2005, 31},
      {2, 1900, 29}, {2, 2000, 29}, {2, 2100, 29},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
  }
}

}  // namespace
