// The language entries the program reads, each with the text it shows while
// language.dat has none for it. One row per use: where two windows show
// different built-in texts for one entry, the entry has a row for each.
// An empty built-in text shows the file's text or nothing.
//
// Read a row with LangOr(LangText::AgeUnknown). A new use adds a name here
// and its row below, in the same place; the compiler checks the two lists
// agree, and the language-file test checks language.dat has every entry.
#pragma once

#include <QString>
#include <array>
#include <cstddef>

#include "common/language.h"

enum class LangText {
  // Shared by the calculator, the assessment window and the visit table.
  ExaminationDay,
  AgeUnknown,
  NumbersOnly,
  OedemaChoice,
  MeasureChoice,
  // The indicator rows of the calculator and the assessment window.
  WeightForAgeRow,
  HeightForAgeRow,
  WeightForLengthRow,
  WeightForHeightRow,
  LengthForAgeRow,
  BmiForAgeRow,
  GrowthStandardName,
  NchsName,
  // The assessment window.
  Female,
  Male,
  AssessmentTitle,
  FirstName,
  FamilyName,
  DeleteChild,
  DeleteChildTail,
  SaveChanges,
  SelectChild,
  FamilyNamePrompt,
  IdExists,
  NewChildHint,
  MilestoneHeader,
  NoteHeader,
  // The assessment window's export and print.
  VisitsTitle,
  ReferenceLabel,
  // The growth chart.
  ChartOutOfRange,
  ChartCopied,
  ChartWeightForAge,
  ChartWeightForLength,
  ChartYears,
  ChartCaption,
  ChartPrint,
  ChartLengthHeightForAge,
  ChartWeightForLengthHeight,
  ChartWeightForHeight,
  ChartClipboard,
  ChartBmiForAge,
  ChartPoints,
  // The survey reports.
  ReportWeightForAge,
  ReportLengthForAge,
  ReportWeightForLength,
  ReportBmiForAge,
  ReportGrowthStandard,
  ReportNchs,
  MilestoneTitle1,
  MilestoneTitle2,
  MilestoneTitle3,
  MilestoneTitle4,
  MilestoneTitle5,
  MilestoneTitle6,
  // Reports handed to the word processor or the spreadsheet.
  CloseFileSpreadsheet,
  CloseFileWordProcessor,
  WordProcessorNotStarted,
  Count  // keep last
};

struct LanguageEntryRow {
  LangText text;
  int entry;
  const char* builtIn;  // UTF-8
};

inline constexpr LanguageEntryRow kLanguageEntryTable[] = {
    {LangText::ExaminationDay, 822, "Examination day"},
    {LangText::AgeUnknown, 824, "Age: unknown"},
    {LangText::NumbersOnly, 825, "Please type numbers only."},
    {LangText::OedemaChoice, 826, "Oedema: please choose y or n."},
    {LangText::MeasureChoice, 827, "Measure: please choose l or h."},

    {LangText::WeightForAgeRow, 839, "Weight/Age"},
    {LangText::HeightForAgeRow, 840, "Height/Age"},
    {LangText::WeightForLengthRow, 841, "Weight/Height"},
    {LangText::WeightForHeightRow, 887, "Weight/Height"},
    {LangText::LengthForAgeRow, 888, "Length/Age"},
    {LangText::BmiForAgeRow, 1044, "BMI for age"},
    {LangText::GrowthStandardName, 1076, "QOR standards"},
    {LangText::NchsName, 1077, "NCHS reference"},

    {LangText::Female, 828, "Female"},
    {LangText::Male, 829, "Male"},
    {LangText::AssessmentTitle, 830, "Anthropometry Child"},
    {LangText::FirstName, 831, "First name"},
    {LangText::FamilyName, 832, "Family name"},
    {LangText::DeleteChild, 834, "Delete the child"},
    {LangText::DeleteChildTail, 835, "?"},
    {LangText::SaveChanges, 848, "Save the changes?"},
    {LangText::SelectChild, 849, "Please select a child first."},
    {LangText::FamilyNamePrompt, 850, "Family name:"},
    {LangText::IdExists, 854, "A child with this ID is stored already."},
    {LangText::NewChildHint, 1043, "Please enter data for a new child or"},
    {LangText::MilestoneHeader, 1085, "Motor milestones"},
    {LangText::NoteHeader, 1086, "Clinical notes"},

    {LangText::VisitsTitle, 833, "Visits"},
    {LangText::ReferenceLabel, 895, "Reference:"},

    {LangText::ChartOutOfRange, 823, "Out of range"},
    {LangText::ChartCopied, 838, "The chart has been copied to the clipboard."},
    {LangText::ChartWeightForAge, 839, "Weight-for-age"},
    {LangText::ChartWeightForLength, 841, "Weight-for-length"},
    {LangText::ChartYears, 842, "years"},
    {LangText::ChartCaption, 843, "Growth chart"},
    {LangText::ChartPrint, 844, "&Print"},
    {LangText::ChartLengthHeightForAge, 885, "Length/height-for-age"},
    {LangText::ChartWeightForLengthHeight, 886, "Weight-for-length/height"},
    {LangText::ChartWeightForHeight, 887, "Weight-for-height"},
    {LangText::ChartClipboard, 989, "&Clipboard"},
    {LangText::ChartBmiForAge, 1044, "BMI-for-age"},
    {LangText::ChartPoints, 1045, "Points"},

    {LangText::ReportWeightForAge, 839, ""},
    {LangText::ReportLengthForAge, 885, ""},
    {LangText::ReportWeightForLength, 886, ""},
    {LangText::ReportBmiForAge, 1044, ""},
    {LangText::ReportGrowthStandard, 1076, ""},
    {LangText::ReportNchs, 1077, ""},
    {LangText::MilestoneTitle1, 1087, ""},
    {LangText::MilestoneTitle2, 1088, ""},
    {LangText::MilestoneTitle3, 1089, ""},
    {LangText::MilestoneTitle4, 1090, ""},
    {LangText::MilestoneTitle5, 1091, ""},
    {LangText::MilestoneTitle6, 1092, ""},

    {LangText::CloseFileSpreadsheet, 1093, ""},
    {LangText::CloseFileWordProcessor, 1094, ""},
    {LangText::WordProcessorNotStarted, 1095, ""},
};

namespace language_entries_detail {
constexpr bool RowsFollowTheNames() {
  for (std::size_t i = 0; i < std::size(kLanguageEntryTable); ++i) {
    if (static_cast<std::size_t>(kLanguageEntryTable[i].text) != i) return false;
    if (kLanguageEntryTable[i].entry < 1 || kLanguageEntryTable[i].entry > kLanguageEntries) {
      return false;
    }
  }
  return true;
}
}  // namespace language_entries_detail

static_assert(language_entries_detail::RowsFollowTheNames(),
              "kLanguageEntryTable: one row per LangText, in its order, entries 1..1200");
static_assert(std::size(kLanguageEntryTable) == static_cast<std::size_t>(LangText::Count),
              "kLanguageEntryTable: a LangText without its row");

inline constexpr const LanguageEntryRow& EntryRow(LangText text) {
  return kLanguageEntryTable[static_cast<std::size_t>(text)];
}

// The entry's text, or its built-in text while language.dat has none.
inline QString LangOr(LangText text) {
  const LanguageEntryRow& row = EntryRow(text);
  return LangOr(row.entry, row.builtIn);
}
