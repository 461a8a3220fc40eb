// What both import fuzz targets check after reading: every record has a
// value per field, and the import of it with the proposals saves as a
// survey file that reads back whole.
#pragma once

#include "fuzz/fuzz_survey_support.h"
#include "survey/survey_import.h"

namespace fuzz_survey {

inline void CheckImport(const ImportReadResult& read, uint8_t choice) {
  if (!read.ok) {
    Require(!read.error.isEmpty());
    return;
  }
  const ImportSource& source = read.source;
  Require(source.fields.size() <= static_cast<size_t>(kMaxImportFields));
  for (const ImportField& f : source.fields) Require(f.length >= 0);
  for (const QStringList& record : source.records)
    Require(static_cast<size_t>(record.size()) == source.fields.size());
  const SurveyReference reference{(choice & 4) ? kReferenceNchs : kReferenceGrowthStandard,
                                  &Table()};
  ImportOutcome outcome = ImportEpiInfoFile(source, ProposeImportMapping(source.fields), reference);
  if (!outcome.ok) {
    Require(!outcome.error.isEmpty());
    return;
  }
  Require(outcome.records == static_cast<int>(source.records.size()));
  CheckRoundTrip(outcome.survey, choice);
}

}  // namespace fuzz_survey
