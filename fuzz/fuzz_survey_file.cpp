// The survey file reader on arbitrary bytes, under one of three regional
// formats chosen by the first byte: no crash, and what a survey read from
// anything (UTF-8 or Windows-1252, lines ended by CR LF, LF or CR) writes is
// a file that reads back whole and stays the same from the second save on,
// texts holding the block marker's character "¥" included.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_survey_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_survey::UseRegional(data[0]);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  Survey survey = fuzz_survey::NewSurveyState();
  const SurveyReadResult result = ParseSurveyFile(bytes, survey);
  if (!result.ok) {
    fuzz_survey::Require(!result.error.isEmpty());
    return 0;
  }
  for (const SurveyProblem& p : result.problems)
    fuzz_survey::Require(p.line >= 1 && !p.text.isEmpty());
  fuzz_survey::CheckRoundTrip(survey, data[0]);
  return 0;
}
