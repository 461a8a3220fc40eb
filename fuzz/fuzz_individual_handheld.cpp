// The reader of child.tmp on arbitrary bytes: no crash, and what it gives
// holds for any input: one visit per visit block at most, the coded columns
// hold their codes, parental values are 0 or positive, every problem names
// a line of the file, and the child can be stored.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/regional.h"
#include "common/text.h"
#include "individual/child_file.h"
#include "individual/handheld_child.h"

namespace {

#define Require(condition) RequireAt(condition, #condition, __LINE__)
void RequireAt(bool condition, const char* text, int line) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_individual_handheld.cpp:%d: %s\n", line, text);
  std::abort();
}

bool OneOf(const QString& text, const char* a, const char* b) {
  return text == QLatin1String(a) || text == QLatin1String(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the regional formats.
  static const char* const kFormats[] = {"%d.%m.%Y", "%m/%d/%Y", "%Y-%m-%d", "%d/%m/%y"};
  DetectRegionalFormatsFrom(data[0] & 1 ? QLatin1Char(',') : QLatin1Char('.'),
                            QString::fromLatin1(kFormats[(data[0] >> 1) % 4]));
  FileDateOrder = QStringLiteral("dmy");
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  const HandheldChild read = ReadHandheldChild(bytes);
  Require(FileDateOrder == QLatin1String("dmy"));
  const ChildRecord& child = read.child;
  Require(child.visits.size() <= static_cast<size_t>(bytes.count("<GrowthData>")));
  Require(OneOf(child.sex, "m", "f"));
  for (const double v : {child.mother_weight_kg, child.mother_height_cm, child.father_weight_kg,
                         child.father_height_cm})
    Require(std::isfinite(v) && v >= 0);
  for (const VisitRecord& visit : child.visits) {
    Require(OneOf(visit[VisitField::measure], "l", "h"));
    for (int f = 20; f <= 31; ++f) Require(OneOf(visit.field(f), "y", "n"));
    Require(visit[VisitField::visit_date].size() <= 12);
  }
  const int lines = static_cast<int>(bytes.count('\n')) + 1;
  for (const HandheldChild::Problem& p : read.problems)
    Require(p.line >= 1 && p.line <= lines && !p.text.isEmpty());

  // A save of the imported child writes a record the file reader finds.
  const QByteArray record = ChildFile::FormatRecord(child);
  Require(ChildFile::Scan(record, ChildFile::Kind::Archive).records.size() == 1);
  return 0;
}
