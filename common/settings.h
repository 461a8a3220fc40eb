// The persistent options: one 1106-byte record, stored twice in mensor.ini
// in the program directory.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct SettingsData {
  QString survey_directory;  // capacity 80
  QString recent_survey_1;   // capacity 200 each
  QString recent_survey_2;
  QString recent_survey_3;
  QString recent_survey_4;
  QString word_processor_path;  // capacity 80
  QString report_viewer_mode;   // capacity 2; "ww": open reports in the word processor
  // The survey options group: auto_id .. pull_down_editors.
  bool auto_id = false;
  bool auto_household = false;
  bool auto_cluster = false;
  bool auto_team = false;
  bool auto_survey_date = false;
  std::array<int32_t, 12> age_group_bounds{};  // six (lower, upper) pairs in months
  bool pull_down_editors = false;
  // Survey options kept in the first bytes of the reserved field, where a
  // file of before them holds zero: the default.
  bool smart_flag_exclusion = false;     // "Only with flag = 0" leaves out SMART flags
  bool simple_random_intervals = false;  // intervals as for a simple random sample
  // Individual assessment.
  bool automatic_child_id = false;
  bool geographic_location_page = false;

  bool operator==(const SettingsData&) const = default;
};

extern SettingsData& Settings;

inline constexpr int kSettingsRecordSize = 1106;
inline constexpr const char* kSettingsFileName = "mensor.ini";

// The record as stored: short strings are a length byte and the capacity
// in Windows-1252 bytes (texts cut to it, unused bytes zero), booleans one
// byte, integers 32-bit little-endian, the reserved field zero but for the
// two survey options at its start.
QByteArray EncodeSettings(const SettingsData& settings);
// `record` must hold kSettingsRecordSize bytes; fewer are read as zeros.
SettingsData DecodeSettings(const QByteArray& record);

// Reads mensor.ini of the current directory; a missing file or one that
// does not hold exactly two records is replaced by defaults.
void LoadSettings();
// Word processor, viewer mode, survey options and the assessment options get
// their defaults; the other fields keep their values. Saves.
void CreateDefaultSettings();
// The survey options and the reference choice (growth standard). No save.
void ResetSurveyOptions();
// Changes to ProgramDirectory and writes mensor.ini anew, the record twice.
// Throws IoError (a std::runtime_error) naming the file on any failure.
void SaveSettings();

// Full path of the word processor for reports: the first of soffice,
// libreoffice, lowriter and abiword on PATH, else xdg-open, else empty.
QString FindWordProcessor();
