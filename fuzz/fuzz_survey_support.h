// What both survey fuzz targets do after reading: the column definition,
// every row recomputed, then save, read and save again.
#pragma once

#include <QDate>
#include <QList>
#include <cstdlib>
#include <memory>

#include "common/regional.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/survey_file.h"

namespace fuzz_survey {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

inline void UseRegional(uint8_t choice) {
  switch (choice % 3) {
    case 0:
      DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%Y-%m-%d"));
      break;
    case 1:
      DetectRegionalFormatsFrom(QLatin1Char(','), QStringLiteral("%d.%m.%Y"));
      break;
    default:
      DetectRegionalFormatsFrom(QLatin1Char('.'), QStringLiteral("%m/%d/%Y"));
      break;
  }
}

inline const ReferenceTableData& Table() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, *t);
    return t;
  }();
  return *table;
}

inline Survey NewSurveyState() {
  SurveyDocument document;
  NewSurvey(document, QDate(2005, 3, 15));
  return std::move(document.survey);
}

// The survey written, read back and written again, with what its readers
// do on the way (the column definition, every row recomputed).
inline QByteArray Resaved(const QByteArray& file, const SurveyReference& reference) {
  Survey again = NewSurveyState();
  const SurveyReadResult reread = ParseSurveyFile(file, again);
  Require(reread.ok);
  Require(reread.problems.empty());
  ApplyColumnDefinition(again);
  SwitchReference(again, reference);
  MarkRepeatedHeaders(again);
  return EncodeSurveyFile(again);
}

// Every line keeps its fields: nothing lost, nothing shifted.
inline void RequireSameShape(const QByteArray& a, const QByteArray& b) {
  const QList<QByteArray> x = a.split('\n');
  const QList<QByteArray> y = b.split('\n');
  Require(x.size() == y.size());
  for (qsizetype i = 0; i < x.size(); ++i) Require(x[i].count('\t') == y[i].count('\t'));
}

// A survey read from anything saves as a file that reads back whole. A date
// that does not use the regional separator gets it on the first reading
// (ConvertDateOrder), so the file is stable from the second save on.
inline void CheckRoundTrip(Survey& survey, uint8_t choice) {
  const SurveyReference reference{(choice & 4) ? kReferenceNchs : kReferenceGrowthStandard,
                                  &Table()};
  ApplyColumnDefinition(survey);
  SwitchReference(survey, reference);
  MarkRepeatedHeaders(survey);
  // Texts holding the marker's character "¥" or line breaks included.
  const QByteArray first = EncodeSurveyFile(survey);
  const QByteArray second = Resaved(first, reference);
  RequireSameShape(first, second);
  Require(Resaved(second, reference) == second);
}

}  // namespace fuzz_survey
