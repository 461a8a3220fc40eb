/*
 * Builds the text a child is listed under and decides which visit rows count. KeyOf joins the
 * stored form of each field, so a trailing blank typed by the user makes no second key.
 */
#include "individual/child_record.h"

#include "common/text.h"

// Entry k - 1 names field k, so the order must follow VisitField; an entry left out would still
// compile and leave a null pointer at the end.
const std::array<const char*, VisitRecord::kFieldCount> kVisitFieldNames = {
    "visit_date",
    "observer_id",
    "weight_kg",
    "oedema",
    "measure",
    "length_height_cm",
    "muac_cm",
    "hc_cm",
    "tsf_mm",
    "ssf_mm",
    "milestone_summary",
    "waz",
    "haz",
    "whz",
    "baz",
    "hcz",
    "muacz",
    "tsfz",
    "ssfz",
    "m1_assessed",
    "m1_observed",
    "m2_assessed",
    "m2_observed",
    "m3_assessed",
    "m3_observed",
    "m4_assessed",
    "m4_observed",
    "m5_assessed",
    "m5_observed",
    "m6_assessed",
    "m6_observed",
    "clinical_note",
};

namespace {

bool Blank(const QString& text) { return TrimTrailingBlanks(text).isEmpty(); }

}  // namespace

bool VisitRecord::isVisit() const {
  return !Blank((*this)[VisitField::visit_date]) || !Blank((*this)[VisitField::weight_kg]) ||
         !Blank((*this)[VisitField::length_height_cm]);
}

ChildKey MakeChildKey(const QString& family_name, const QString& first_name, const QString& id) {
  // The joined text does not show where a name ends: "A B" with "C" and "A" with "B C" give the
  // same key for the same ID.
  return family_name + QLatin1Char(' ') + first_name + QLatin1Char(' ') + id;
}

ChildKey KeyOf(const ChildRecord& child) {
  return MakeChildKey(StoredKeyField(child.family_name), StoredKeyField(child.first_name),
                      StoredKeyField(child.id));
}

QString OneLineText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      c = QLatin1Char(' ');
    }
  }
  return out;
}

// Line breaks and TABs become blanks before trimming, so those at the end go too.
QString StoredKeyField(const QString& text) { return TrimTrailingBlanks(OneLineText(text)); }
