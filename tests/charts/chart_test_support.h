// Shared pieces of the growth chart tests: the real reference table, a
// stand-in for the assessment window's visit table, and one girl's visits.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

#include "charts/chart_source.h"
#include "charts/growth_curves.h"
#include "common/regional.h"
#include "common/text.h"
#include "common/text_table.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"

inline const ReferenceTableData& RealTable() {
  static const std::unique_ptr<ReferenceTableData> table = [] {
    auto t = std::make_unique<ReferenceTableData>();
    LoadReferenceTableFrom(MENSOR_REFERENCE_FILE, *t);
    return t;
  }();
  return *table;
}

// Dates written as 31.12.2020 in every test, whatever the machine says.
inline void UseTestDateFormat() { DetectRegionalFormatsFrom('.', QStringLiteral("%d.%m.%Y")); }

struct Visit {
  QDate date;  // invalid: an empty date cell
  QString kg;  // as typed into the table
  QString oedema;
  QString measure;
  QString cm;
};

// The visit table of an assessment window. A QObject, so that a chart can
// notice when it goes away.
class FakeVisits : public QObject, public ChartVisitSource {
 public:
  explicit FakeVisits(QDate birth = QDate(2020, 1, 15)) : table_(33, 100), birth_(birth) {}

  // Fills rows 1, 2, ... and the z-score columns as the assessment window
  // would (empty where not computed or with oedema).
  void setVisits(const std::vector<Visit>& visits, char sex, char reference) {
    using namespace ChartVisitColumn;
    table_.clear();
    int row = 1;
    for (const Visit& v : visits) {
      if (v.date.isValid())
        table_.setText(kDate, row, FormatRegionalDate(v.date.year(), v.date.month(), v.date.day()));
      table_.setText(kWeight, row, v.kg);
      table_.setText(kOedema, row, v.oedema);
      table_.setText(kMeasure, row, v.measure);
      table_.setText(kLength, row, v.cm);
      CalcRecordData rec;
      rec.sex = sex;
      rec.age_days = v.date.isValid() ? birth_.daysTo(v.date) : -1;
      const double kg = ParseReal(v.kg), cm = ParseReal(v.cm);
      rec.weight_g = kg > 0 ? static_cast<int32_t>(std::lround(kg * 1000)) : 0;
      rec.height_x1000 = cm > 0 ? static_cast<int32_t>(std::lround(cm * 1000)) : 0;
      rec.position = v.measure.isEmpty() ? 0 : v.measure.at(0).toLatin1();
      rec.oedema = v.oedema.isEmpty() ? 'n' : v.oedema.at(0).toLatin1();
      ReferenceCurvesData curves;
      CalculateIndicators(rec, curves, reference, RealTable());
      const struct {
        int column;
        double z;
        bool hiddenByOedema;
      } zs[] = {{Info(Indicator::Waz).visit_column, rec.z[Indicator::Waz], true},
                {Info(Indicator::Haz).visit_column, rec.z[Indicator::Haz], false},
                {Info(Indicator::Whz).visit_column, rec.z[Indicator::Whz], true}};
      for (const auto& z : zs) {
        const bool blank = std::fabs(z.z) >= 98 || (z.hiddenByOedema && rec.oedema == 'y');
        table_.setText(z.column, row, blank ? QString() : FormatPadded(5, 2, z.z));
      }
      ++row;
    }
  }
  TextTable& table() { return table_; }
  void setCurrentRow(int row) { current_ = row; }
  void setBirthDate(QDate birth) { birth_ = birth; }

  const TextTable& visitTable() const override { return table_; }
  int currentRow() const override { return current_; }
  QDate birthDate() const override { return birth_; }

 private:
  TextTable table_;
  int current_ = 1;
  QDate birth_;
};

// A girl born on 15 January 2020, seen from one month to four years: lying
// until two years, standing afterwards.
inline std::vector<Visit> GirlsVisits() {
  return {
      {QDate(2020, 2, 15), "4.3", "n", "l", "54.0"},
      {QDate(2020, 4, 15), "5.8", "n", "l", "59.5"},
      {QDate(2020, 7, 15), "7.1", "n", "l", "65.5"},
      {QDate(2020, 10, 15), "8.0", "n", "l", "70.0"},
      {QDate(2021, 1, 15), "8.8", "n", "l", "74.5"},
      {QDate(2021, 7, 15), "9.9", "n", "l", "80.5"},
      {QDate(2022, 1, 15), "11.0", "n", "h", "85.0"},
      {QDate(2022, 7, 15), "12.1", "n", "h", "89.5"},
      {QDate(2023, 1, 15), "13.2", "n", "h", "94.0"},
      {QDate(2024, 1, 15), "15.3", "n", "h", "101.5"},
  };
}

// The engine inputs an opener hands over for one measurement.
inline CalcRecordData Measurement(char sex, double age_days, double kg, double cm, char position,
                                  char oedema = 'n') {
  CalcRecordData rec;
  rec.sex = sex;
  rec.age_days = age_days;
  rec.weight_g = static_cast<int32_t>(std::lround(kg * 1000));
  rec.height_x1000 = static_cast<int32_t>(std::lround(cm * 1000));
  rec.position = position;
  rec.oedema = oedema;
  return rec;
}
