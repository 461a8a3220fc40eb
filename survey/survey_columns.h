// The standard columns of the survey table: column numbers and header texts.
// Row 0 holds the headers, column 0 the row number; user variables follow
// from column kFirstUserColumn on.
#pragma once

#include <array>

namespace SurveyColumn {

inline constexpr int SurveyDate = 1;
inline constexpr int Cluster = 2;
inline constexpr int Team = 3;
inline constexpr int Id = 4;
inline constexpr int Household = 5;
inline constexpr int Sex = 6;
inline constexpr int BirthDate = 7;
inline constexpr int Months = 8;
inline constexpr int Weight = 9;
inline constexpr int Oedema = 10;
inline constexpr int Measure = 11;
inline constexpr int Height = 12;
inline constexpr int Whz = 13;
inline constexpr int Haz = 14;
inline constexpr int Waz = 15;
inline constexpr int Baz = 16;
inline constexpr int Flag = 17;
inline constexpr int Muac = 18;
inline constexpr int Hc = 19;
inline constexpr int Tsf = 20;
inline constexpr int Ssf = 21;
inline constexpr int MuacZ = 22;
inline constexpr int HcZ = 23;
inline constexpr int TsfZ = 24;
inline constexpr int SsfZ = 25;
inline constexpr int WeightFactor = 26;
inline constexpr int WalkAlone = 27;
inline constexpr int Sit = 28;
inline constexpr int StandWithAssistance = 29;
inline constexpr int Crawl = 30;
inline constexpr int WalkWithAssistance = 31;
inline constexpr int StandAlone = 32;
inline constexpr int EstimatedBirthDate = 33;

inline constexpr int kStandardCount = 33;
inline constexpr int kFirstUserColumn = 34;

// Header texts of columns 1..33 (index 0 is column 1).
inline constexpr std::array<const char*, kStandardCount> kHeaders = {
    "Surveydate", "Cluster",     "Team",   "ID",        "Household",   "Sex",      "Birthdate",
    "Months",     "Weight (kg)", "Oedema", "Measure",   "Height (cm)", "WHZ",      "HAZ",
    "WAZ",        "BAZ",         "FLAG",   "MUAC (cm)", "HC (cm)",     "TSF (mm)", "SSF (mm)",
    "MUACZ",      "HCZ",         "TSFZ",   "SSFZ",      "Wt factor",   "WalkA",    "Sit",
    "StandW",     "Crawl",       "WalkW",  "StandA",    "EDOB",
};

// Header of a standard column (1..33).
constexpr const char* Header(int column) { return kHeaders[static_cast<size_t>(column - 1)]; }

}  // namespace SurveyColumn
