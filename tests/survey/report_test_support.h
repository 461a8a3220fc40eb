// Survey tables for the statistics and report tests: one child per row,
// cells written the way the row computation leaves them (z-scores padded,
// FLAG as a code).
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/language.h"
#include "common/qstring_print.h"
#include "common/reports.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/text_table.h"
#include "survey/survey_columns.h"

namespace report_test {

struct Child {
  QString sex = QStringLiteral("m");
  QString months = QStringLiteral("30.00");
  QString whz{};
  QString haz{};
  QString waz{};
  QString baz{};
  QString oedema = QStringLiteral("n");
  QString flag = QStringLiteral("0");
  QString cluster = QStringLiteral("1");
  QString weight{};  // "Wt factor"
  QString id{};
  QString muacz{};  // arm circumference-for-age, column 22
  QString muac{};   // "MUAC (cm)", column 18
};

// Row 0 the standard headers, rows 1.. the children, then `spareRows`
// empty rows as the window keeps them.
inline TextTable MakeSurvey(const std::vector<Child>& children, int spareRows = 2) {
  using namespace SurveyColumn;
  TextTable table(kFirstUserColumn, static_cast<int>(children.size()) + 1 + spareRows);
  for (int c = 1; c <= kStandardCount; ++c) table.setText(c, 0, QString::fromLatin1(Header(c)));
  for (size_t i = 0; i < children.size(); ++i) {
    const Child& child = children[i];
    const int r = static_cast<int>(i) + 1;
    table.setText(0, r, QString::number(r));
    table.setText(Sex, r, child.sex);
    table.setText(Months, r, child.months);
    table.setText(Whz, r, child.whz);
    table.setText(Haz, r, child.haz);
    table.setText(Waz, r, child.waz);
    table.setText(Baz, r, child.baz);
    table.setText(MuacZ, r, child.muacz);
    table.setText(Muac, r, child.muac);
    table.setText(Oedema, r, child.oedema);
    table.setText(Flag, r, child.flag);
    table.setText(Cluster, r, child.cluster);
    table.setText(WeightFactor, r, child.weight);
    table.setText(Id, r, child.id.isEmpty() ? QString::number(r) : child.id);
  }
  return table;
}

// Known texts for the language entries the reports use; the previous
// texts and the decimal separator come back afterwards.
class ReportLanguage {
 public:
  ReportLanguage() {
    for (const auto& [entry, text] : kTexts) {
      saved_.emplace_back(entry, LanguageTable[entry]);
      LanguageTable[entry] = QString::fromUtf8(text);
    }
    separator_ = RegionalDecimalSeparator;
    RegionalDecimalSeparator = QLatin1Char('.');
  }
  ~ReportLanguage() {
    for (const auto& [entry, text] : saved_) LanguageTable[entry] = text;
    RegionalDecimalSeparator = separator_;
  }
  ReportLanguage(const ReportLanguage&) = delete;
  ReportLanguage& operator=(const ReportLanguage&) = delete;

 private:
  static constexpr std::array<std::pair<int, const char*>, 12> kTexts = {{
      {839, "WA"},
      {885, "HA"},
      {886, "WH"},
      {1044, "BA"},
      {1076, "Growth standard"},
      {1077, "NCHS reference"},
      {1087, "Sitting"},
      {1088, "Standing with help"},
      {1089, "Crawling"},
      {1090, "Walking with help"},
      {1091, "Standing alone"},
      {1092, "Walking alone"},
  }};
  std::vector<std::pair<int, QString>> saved_;
  QChar separator_;
};

inline QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

}  // namespace report_test

namespace report_test {

// A fresh program folder for the report files; the program folder and the
// settings come back afterwards.
class ReportFolder {
 public:
  ReportFolder() : savedDirectory_(ProgramDirectory), savedSettings_(Settings) {
    ProgramDirectory = dir_.path() + QLatin1Char('/');
  }
  ~ReportFolder() {
    ProgramDirectory = savedDirectory_;
    Settings = savedSettings_;
    ReportBuffer.clear();
  }
  ReportFolder(const ReportFolder&) = delete;
  ReportFolder& operator=(const ReportFolder&) = delete;

  bool valid() const { return dir_.isValid(); }
  QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

 private:
  QTemporaryDir dir_;
  QString savedDirectory_;
  SettingsData savedSettings_;
};

}  // namespace report_test
