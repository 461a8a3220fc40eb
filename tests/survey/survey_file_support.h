// Shared pieces of the survey file and row tests: regional formats, the
// growth standard's table, and survey files written as bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

#include "common/qstring_print.h"
#include "common/regional.h"
#include "common/text.h"
#include "engine/reference_table.h"
#include "survey/survey_file.h"

namespace survey_test {

// A machine's regional formats: decimal separator and short date format.
struct Regional {
  const char* name;
  char decimal;
  const char* dateFormat;
};
inline constexpr Regional kIso = {"iso", '.', "%Y-%m-%d"};
inline constexpr Regional kGerman = {"german", ',', "%d.%m.%Y"};
inline constexpr Regional kUs = {"us", '.', "%m/%d/%Y"};

inline void Use(const Regional& r) {
  DetectRegionalFormatsFrom(QLatin1Char(r.decimal), QString::fromLatin1(r.dateFormat));
}

inline const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, *t);
    return t;
  }();
  return *table;
}

// The second table: head circumference, arm circumference, skinfolds.
inline const AdditionalReferenceTableData& MoreTable() {
  static const std::unique_ptr<AdditionalReferenceTableData> table = [] {
    auto t = std::make_unique<AdditionalReferenceTableData>();
    LoadAdditionalTableFrom(MENSOR_ADDITIONAL_FILE, *t);
    return t;
  }();
  return *table;
}

inline SurveyReference Standard() { return {kReferenceGrowthStandard, &Table()}; }
inline SurveyReference Nchs() { return {kReferenceNchs, &Table()}; }
// With the second table, so that columns 22..25 are computed too.
inline SurveyReference StandardWithMore() {
  return {kReferenceGrowthStandard, &Table(), &MoreTable()};
}
inline SurveyReference NchsWithMore() { return {kReferenceNchs, &Table(), &MoreTable()}; }

// Lines of Windows-1252 bytes joined with CR LF, each ending in one; "\xA5"
// is the block marker.
inline QByteArray FileOf(const QList<QByteArray>& lines) {
  QByteArray bytes;
  for (const QByteArray& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The 33 standard headers, each followed by a TAB, then the extra headers.
inline QString StandardHeader(const QStringList& extra = {}) {
  QString line = QStringLiteral(
      "Surveydate\tCluster\tTeam\tID\tHousehold\tSex\tBirthdate\tMonths\tWeight (kg)\tOedema\t"
      "Measure\tHeight (cm)\tWHZ\tHAZ\tWAZ\tBAZ\tFLAG\tMUAC (cm)\tHC (cm)\tTSF (mm)\tSSF (mm)\t"
      "MUACZ\tHCZ\tTSFZ\tSSFZ\tWt factor\tWalkA\tSit\tStandW\tCrawl\tWalkW\tStandA\tEDOB\t");
  for (const QString& e : extra) line += e + QLatin1Char('\t');
  return line + QLatin1Char('\t');
}

// A data line of `fields` fields (the trailing empty one included): the
// given leading values, the rest empty, every field followed by a TAB.
inline QString DataLine(const QStringList& values, int fields) {
  QString line;
  for (int i = 0; i < fields; ++i)
    line += (i < values.size() ? values[i] : QString()) + QLatin1Char('\t');
  return line;
}

// A new survey as the window's New leaves it.
inline Survey NewEmptySurvey() {
  SurveyDocument document;
  NewSurvey(document, QDate(2005, 3, 15));
  return document.survey;
}

}  // namespace survey_test
