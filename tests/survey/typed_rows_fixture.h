// A computed survey whose rows' states and texts disagree in every way a
// reader must get right: rows changed since their check, odd sex and
// milestone codes, dates and "MUAC (cm)" cells that are no date or number,
// "Wt factor" cells that are no number or longer than seven characters,
// z-scores typed by hand ("-1,234", "-0,00", " 2,50 "). Readers of the
// typed values must give what the texts give.
#pragma once

#include <QString>
#include <array>
#include <iterator>

#include "common/regional.h"
#include "survey/survey_columns.h"
#include "survey/survey_rows.h"
#include "survey_file_support.h"

namespace survey_test {

// The regional formats every typed reader is compared under.
inline constexpr Regional kTypedLocales[] = {{"C", '.', "%Y-%m-%d"},
                                             {"en_US", '.', "%m/%d/%y"},
                                             {"en_GB", '.', "%d/%m/%y"},
                                             {"de_DE", ',', "%d.%m.%Y"}};

inline Survey TypedRowsSurvey() {
  using namespace SurveyColumn;
  const char* sexes[] = {"m", "f", "1", "2", "x", "f", "m", ""};
  const char* months[] = {"26,41", "7", "40", "", "59,9", "13", "61", "18,5", "abc", "22", "12"};
  const char* factors[] = {"", "2", "1,5", "-1", "0", "abc", "12345678,5", "3", " 4 "};
  const char* codes[] = {"0", "1", " 2", "3", "9", "x", "", "2"};
  const char* oedema[] = {"n", "n", "y", "n", ""};
  const char* muac[] = {"13,4", "11", "", "x", "12.55", "0", "-1", " 14,1 ", "11,5"};
  // Dates in the regional layout (blanks around it too), in another one,
  // impossible, no date.
  const QString surveyDates[] = {FormatRegionalDate(2005, 3, 15), QStringLiteral("2005-03-15"),
                                 QStringLiteral("31.02.2005"),
                                 QLatin1Char(' ') + FormatRegionalDate(2005, 3, 16)};
  const QString birthDates[] = {FormatRegionalDate(2003, 11, 2), FormatRegionalDate(2004, 7, 1),
                                QStringLiteral("abc"), QString(), FormatRegionalDate(2000, 1, 1)};
  const int count = 48;
  Survey survey = NewEmptySurvey();
  survey.table.resize(survey.table.columnCount(), count + 2);
  auto pick = [](const auto& list, int i) { return QString::fromUtf8(list[i % std::size(list)]); };
  for (int r = 1; r <= count; ++r) {
    survey.table.setText(Cluster, r, QString::number(r % 5 == 0 ? 0 : r % 7));
    survey.table.setText(Sex, r, pick(sexes, r));
    survey.table.setText(Months, r, pick(months, r));
    survey.table.setText(Weight, r, QString::number(7 + r % 9) + QStringLiteral(",5"));
    survey.table.setText(Measure, r, QStringLiteral("h"));
    survey.table.setText(Height, r, QString::number(65 + r % 30));
    survey.table.setText(Oedema, r, pick(oedema, r));
    survey.table.setText(WeightFactor, r, pick(factors, r));
    survey.table.setText(Muac, r, pick(muac, r));
    // Rows of neither sex, which have no z-scores whatever their age.
    if (r % 8 == 4 || r % 8 == 7) {
      survey.table.setText(SurveyDate, r, surveyDates[(r / 3) % std::size(surveyDates)]);
      survey.table.setText(BirthDate, r, birthDates[(r / 2) % std::size(birthDates)]);
    }
    int k = 0;
    for (const int column :
         {Sit, StandWithAssistance, Crawl, WalkWithAssistance, StandAlone, WalkAlone})
      survey.table.setText(column, r, pick(codes, r + k++));
  }
  RecalculateAll(survey, Standard());
  // Typed by hand, then checked: the states are current, the texts not what
  // the computation writes.
  const std::array<std::pair<int, const char*>, 7> typed = {{{Whz, "-1,234"},
                                                             {Haz, "-0,00"},
                                                             {Waz, " 2,50 "},
                                                             {Baz, "7"},
                                                             {MuacZ, "-1,5"},
                                                             {HcZ, "1e1"},
                                                             {TsfZ, "x"}}};
  for (int r = 3; r <= count; r += 4)
    for (const auto& [column, text] : typed)
      survey.table.setText(column, r, QString::fromUtf8(text));
  Coloring(survey, kReferenceGrowthStandard);
  // Changed since the check: these rows are read from their texts.
  for (int r = 2; r <= count; r += 5) {
    survey.table.setText(WeightFactor, r, QStringLiteral("5"));
    survey.table.setText(Months, r, QStringLiteral("19"));
    survey.table.setText(Sex, r, QStringLiteral("f"));
    survey.table.setText(Whz, r, QStringLiteral("-0,5"));
    survey.table.setText(Sit, r, QStringLiteral("0"));
    survey.table.setText(BirthDate, r, FormatRegionalDate(2003, 1, 1));
    survey.table.setText(Muac, r, QStringLiteral("9,9"));
  }
  return survey;
}

// The same survey with no row state: every reader takes the texts.
inline Survey WithoutRowStates(Survey survey) {
  survey.rowStates.clear();
  return survey;
}

}  // namespace survey_test
