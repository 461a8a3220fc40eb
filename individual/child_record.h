// One child of the child database with all of the child's visits, as the
// assessment window fills it and the database file stores it.
#pragma once

#include <QString>
#include <array>
#include <vector>

// Field numbers of a visit, 1-based: field k is column k of the visit table,
// field 32 the row's clinical note.
enum class VisitField : int {
  visit_date = 1,
  observer_id,
  weight_kg,
  oedema,
  measure,
  length_height_cm,
  muac_cm,
  hc_cm,
  tsf_mm,
  ssf_mm,
  milestone_summary,
  waz,
  haz,
  whz,
  baz,
  hcz,
  muacz,
  tsfz,
  ssfz,
  m1_assessed,
  m1_observed,
  m2_assessed,
  m2_observed,
  m3_assessed,
  m3_observed,
  m4_assessed,
  m4_observed,
  m5_assessed,
  m5_observed,
  m6_assessed,
  m6_observed,
  clinical_note,
};

struct VisitRecord {
  static constexpr int kFieldCount = 32;

  // Texts as typed (numbers with "." or ","); the computed fields 11 to 15
  // as last shown.
  std::array<QString, kFieldCount> fields;

  QString& operator[](VisitField f) { return fields[static_cast<size_t>(f) - 1]; }
  const QString& operator[](VisitField f) const { return fields[static_cast<size_t>(f) - 1]; }
  // 1..32; anything else throws std::out_of_range.
  QString& field(int number) { return fields.at(static_cast<size_t>(number - 1)); }
  const QString& field(int number) const { return fields.at(static_cast<size_t>(number - 1)); }

  // A row without date, weight and length/height is not a visit and is not
  // stored.
  bool isVisit() const;

  bool operator==(const VisitRecord&) const = default;
};

// Field names as the administrator's tool prints them; index 0 is field 1.
extern const std::array<const char*, VisitRecord::kFieldCount> kVisitFieldNames;

struct ChildRecord {
  QString family_name;
  QString first_name;
  QString id;
  QString sex = QStringLiteral("f");  // "f" girl, "m" boy
  QString birth_date;                 // regional short date text
  bool birth_date_estimated = false;
  bool birth_date_unknown = false;
  QString notes;
  // 0 = not given.
  double mother_weight_kg = 0;
  double mother_height_cm = 0;
  double father_weight_kg = 0;
  double father_height_cm = 0;
  QString mother_first_name;
  QString mother_family_name;
  QString father_first_name;
  QString father_family_name;
  // Date serial numbers: days since 30 December 1899, the fraction the time
  // of day; 0 = not given.
  double mother_birth_date = 0;
  double father_birth_date = 0;
  QString street;
  QString place;
  QString postal_code;
  QString phone;
  QString email;
  QString district;
  QString province;
  QString state;
  QString country;
  std::vector<VisitRecord> visits;

  bool operator==(const ChildRecord&) const = default;
};

// The text by which lists show and find a child: family name, blank, first
// name, blank, ID.
using ChildKey = QString;

ChildKey MakeChildKey(const QString& family_name, const QString& first_name, const QString& id);
// The key the record gets once saved (names and ID as the file stores them).
ChildKey KeyOf(const ChildRecord& child);

// A one-line field as the file stores it: a TAB or line break inside it would
// break the line apart, so each becomes a blank.
QString OneLineText(const QString& text);
// Family name, first name and ID as stored: one line, trailing blanks removed.
QString StoredKeyField(const QString& text);
