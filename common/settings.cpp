#include "common/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstring>
#include <span>

#include "common/cp1252.h"
#include "common/files.h"
#include "engine/indicators.h"

namespace {

// Offsets of the stored record.
constexpr int kSurveyDirectory = 0;
constexpr int kRecentSurvey1 = 81;
constexpr int kRecentSurveyStride = 201;
constexpr int kWordProcessorPath = 885;
constexpr int kReserved = 966;
constexpr int kSmartFlagExclusion = kReserved;
constexpr int kSimpleRandomIntervals = kReserved + 1;
constexpr int kReportViewerMode = 1047;
constexpr int kAutoId = 1050;
constexpr int kAutoHousehold = 1051;
constexpr int kAutoCluster = 1052;
constexpr int kAutoTeam = 1053;
constexpr int kAutoSurveyDate = 1054;
constexpr int kAgeGroupBounds = 1055;
constexpr int kPullDownEditors = 1103;
constexpr int kAutomaticChildId = 1104;
constexpr int kGeographicLocationPage = 1105;
static_assert(kReserved + 81 == kReportViewerMode);
static_assert(kAgeGroupBounds + 48 == kPullDownEditors);
static_assert(kGeographicLocationPage + 1 == kSettingsRecordSize);

constexpr std::array<int32_t, 12> kDefaultAgeGroupBounds = {0,  5,  6,  11, 12, 23,
                                                            24, 35, 36, 47, 48, 60};

class RecordWriter {
 public:
  explicit RecordWriter(QByteArray& record) : record_(record) {}
  void text(int offset, int capacity, const QString& value) {
    WriteShortString(std::span<char>(record_.data() + offset, capacity + 1), value);
  }
  void flag(int offset, bool value) { record_[offset] = value ? 1 : 0; }
  void int32(int offset, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k) record_[offset + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
  }

 private:
  QByteArray& record_;
};

class RecordReader {
 public:
  explicit RecordReader(const QByteArray& record) : record_(record) {}
  QString text(int offset, int capacity) const {
    return ReadShortString(std::span<const char>(record_.constData() + offset, capacity + 1));
  }
  bool flag(int offset) const { return record_[offset] != 0; }
  int32_t int32(int offset) const {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
      u |= uint32_t{static_cast<unsigned char>(record_[offset + k])} << (8 * k);
    return static_cast<int32_t>(u);
  }

 private:
  const QByteArray& record_;
};

QString FindOnPath(const QString& name) {
  const QStringList directories =
      QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& directory : directories) {
    const QFileInfo candidate(QDir(directory), name);
    if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
  }
  return {};
}

[[noreturn]] void FailSave(const QString& action, const QString& path, const QString& reason) {
  throw IoError(action, QDir::toNativeSeparators(path), reason);
}

}  // namespace

QByteArray EncodeSettings(const SettingsData& s) {
  QByteArray record(kSettingsRecordSize, '\0');
  RecordWriter w(record);
  w.text(kSurveyDirectory, 80, s.survey_directory);
  w.text(kRecentSurvey1 + 0 * kRecentSurveyStride, 200, s.recent_survey_1);
  w.text(kRecentSurvey1 + 1 * kRecentSurveyStride, 200, s.recent_survey_2);
  w.text(kRecentSurvey1 + 2 * kRecentSurveyStride, 200, s.recent_survey_3);
  w.text(kRecentSurvey1 + 3 * kRecentSurveyStride, 200, s.recent_survey_4);
  w.text(kWordProcessorPath, 80, s.word_processor_path);
  w.text(kReportViewerMode, 2, s.report_viewer_mode);
  w.flag(kAutoId, s.auto_id);
  w.flag(kAutoHousehold, s.auto_household);
  w.flag(kAutoCluster, s.auto_cluster);
  w.flag(kAutoTeam, s.auto_team);
  w.flag(kAutoSurveyDate, s.auto_survey_date);
  for (int k = 0; k < 12; ++k) w.int32(kAgeGroupBounds + 4 * k, s.age_group_bounds[k]);
  w.flag(kPullDownEditors, s.pull_down_editors);
  w.flag(kSmartFlagExclusion, s.smart_flag_exclusion);
  w.flag(kSimpleRandomIntervals, s.simple_random_intervals);
  w.flag(kAutomaticChildId, s.automatic_child_id);
  w.flag(kGeographicLocationPage, s.geographic_location_page);
  return record;
}

SettingsData DecodeSettings(const QByteArray& stored) {
  QByteArray record = stored.left(kSettingsRecordSize);
  record.resize(kSettingsRecordSize, '\0');
  const RecordReader r(record);
  SettingsData s;
  s.survey_directory = r.text(kSurveyDirectory, 80);
  s.recent_survey_1 = r.text(kRecentSurvey1 + 0 * kRecentSurveyStride, 200);
  s.recent_survey_2 = r.text(kRecentSurvey1 + 1 * kRecentSurveyStride, 200);
  s.recent_survey_3 = r.text(kRecentSurvey1 + 2 * kRecentSurveyStride, 200);
  s.recent_survey_4 = r.text(kRecentSurvey1 + 3 * kRecentSurveyStride, 200);
  s.word_processor_path = r.text(kWordProcessorPath, 80);
  s.report_viewer_mode = r.text(kReportViewerMode, 2);
  s.auto_id = r.flag(kAutoId);
  s.auto_household = r.flag(kAutoHousehold);
  s.auto_cluster = r.flag(kAutoCluster);
  s.auto_team = r.flag(kAutoTeam);
  s.auto_survey_date = r.flag(kAutoSurveyDate);
  for (int k = 0; k < 12; ++k) s.age_group_bounds[k] = r.int32(kAgeGroupBounds + 4 * k);
  s.pull_down_editors = r.flag(kPullDownEditors);
  s.smart_flag_exclusion = r.flag(kSmartFlagExclusion);
  s.simple_random_intervals = r.flag(kSimpleRandomIntervals);
  s.automatic_child_id = r.flag(kAutomaticChildId);
  s.geographic_location_page = r.flag(kGeographicLocationPage);
  return s;
}

void LoadSettings() {
  QFile file(QString::fromLatin1(kSettingsFileName));
  if (file.open(QIODevice::ReadOnly) && file.size() / kSettingsRecordSize == 2) {
    const QByteArray record = file.read(kSettingsRecordSize);
    if (record.size() == kSettingsRecordSize) {
      Settings = DecodeSettings(record);
      return;
    }
  }
  file.close();
  CreateDefaultSettings();
}

void CreateDefaultSettings() {
  Settings.word_processor_path = FindWordProcessor().left(80);
  Settings.report_viewer_mode = QStringLiteral("ww");
  ResetSurveyOptions();
  Settings.automatic_child_id = true;
  Settings.geographic_location_page = false;
  SaveSettings();
}

void ResetSurveyOptions() {
  Settings.auto_id = true;
  Settings.auto_household = true;
  Settings.auto_cluster = true;
  Settings.auto_team = true;
  Settings.auto_survey_date = true;
  Settings.age_group_bounds = kDefaultAgeGroupBounds;
  Settings.pull_down_editors = false;
  Settings.smart_flag_exclusion = false;
  Settings.simple_random_intervals = false;
  ReferenceSelector = kReferenceGrowthStandard;
}

void SaveSettings() {
  const QString fileName = QString::fromLatin1(kSettingsFileName);
  if (!QDir::setCurrent(ProgramDirectory)) {
    FailSave(QStringLiteral("Cannot change to the folder of"), ProgramDirectory + fileName,
             QStringLiteral("the folder does not exist or is not accessible"));
  }
  const QString path = QDir::current().absoluteFilePath(fileName);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    FailSave(QStringLiteral("Cannot create"), path, file.errorString());
  }
  const QByteArray record = EncodeSettings(Settings);
  const QByteArray contents = record + record;
  if (file.write(contents) != contents.size() || !file.flush()) {
    FailSave(QStringLiteral("Cannot write"), path, file.errorString());
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    FailSave(QStringLiteral("Cannot write"), path, file.errorString());
  }
}

QString FindWordProcessor() {
  for (const char* name : {"soffice", "libreoffice", "lowriter", "abiword"}) {
    const QString path = FindOnPath(QString::fromLatin1(name));
    if (!path.isEmpty()) return path;
  }
  return FindOnPath(QStringLiteral("xdg-open"));
}
