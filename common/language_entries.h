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

// A name's value is its position here and also the index of its row in kLanguageEntryTable:
// ExaminationDay is 0, AgeUnknown is 1 and so reads row 1, entry 824. The value is not the entry
// number, and it changes when a name is inserted further up, so it should not be stored anywhere.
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
  // This row and WeightForHeightRow have the same built-in text, "Weight/Height", but separate
  // entries, 841 and 887. Only the language file can make them read differently.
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
  // Archive and search.
  ArchiveSearchResult,
  ArchiveSelectedChild,
  DeleteArchived,
  NoChildFound,
  // The assessment window's export and print.
  VisitsTitle,
  ReferenceLabel,
  // The growth chart.
  ChartOutOfRange,
  ChartCopied,
  // Shares entry 839 with WeightForAgeRow and ReportWeightForAge. A line for 839 changes all three
  // at once; without one they differ: "Weight-for-age" here, "Weight/Age" in the indicator row and
  // nothing in the report.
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
  // The survey charts.
  SurveyChartWhz,
  SurveyChartHaz,
  SurveyChartWaz,
  SurveyChartBaz,
  // The bar captions repeat the order of the four chart captions above, each four entries further
  // on: WHZ has 861 and 865, BAZ 864 and 868.
  SurveyBarsWhz,
  SurveyBarsHaz,
  SurveyBarsWaz,
  SurveyBarsBaz,
  SurveyChartTooFew,
  // The survey reports.
  ReportWeightForAge,
  // Reads entry 885, the one behind ChartLengthHeightForAge, and not 888, which belongs to
  // LengthForAgeRow. ReportWeightForLength likewise goes with the chart's 886 and not with 841.
  ReportLengthForAge,
  ReportWeightForLength,
  ReportBmiForAge,
  ReportGrowthStandard,
  ReportNchs,
  // The six titles have consecutive entries, title n at 1086 + n, so the sixth is 1092. Their
  // built-in texts are empty: without the language file they show nothing.
  MilestoneTitle1,
  MilestoneTitle2,
  MilestoneTitle3,
  MilestoneTitle4,
  MilestoneTitle5,
  MilestoneTitle6,
  // The motor milestones windows.
  MilestonesHeading,
  MilestonesGraph,
  MilestoneConfirm,
  MilestoneResetQuestion,
  MilestoneAgeRefused,
  MilestoneVisitTooOld,
  // The nineteen criteria have consecutive entries, criterion n at 799 + n: the first is 800, the
  // last 818. Only the first two have a built-in English text; the others stay blank until the
  // language file names them.
  MilestoneCriterion1,
  MilestoneCriterion2,
  MilestoneCriterion3,
  MilestoneCriterion4,
  MilestoneCriterion5,
  MilestoneCriterion6,
  MilestoneCriterion7,
  MilestoneCriterion8,
  MilestoneCriterion9,
  MilestoneCriterion10,
  MilestoneCriterion11,
  MilestoneCriterion12,
  MilestoneCriterion13,
  MilestoneCriterion14,
  MilestoneCriterion15,
  MilestoneCriterion16,
  MilestoneCriterion17,
  MilestoneCriterion18,
  MilestoneCriterion19,
  // Reports handed to the word processor or the spreadsheet.
  CloseFileSpreadsheet,
  CloseFileWordProcessor,
  WordProcessorNotStarted,
  // The survey import.
  ImportHeadline,
  // Equals the number of names before it and is compared with the table's row count below. It has
  // no row of its own, so it must not be passed to LangOr or EntryRow.
  Count  // keep last
};

// The name is stored in the row only so that the compiler can check the row's position; the lookup
// goes by index and does not search for it.
struct LanguageEntryRow {
  LangText text;
  // May occur in several rows, since windows can share a translation and still differ in their
  // built-in text. Nothing checks for repeats, so a number typed twice by mistake compiles.
  int entry;
  // Used only while the entry is null. A language-file line holding just the number gives an empty
  // text, and this one is then not shown.
  const char* builtIn;  // UTF-8
};

// Rows have to stand in the order of LangText, not in that of the entry numbers, which jump back
// and forth: MilestonesGraph has 1048 and the next row, MilestoneConfirm, 819.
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

    {LangText::ArchiveSearchResult, 855, "Move all children of the search result to the archive?"},
    {LangText::ArchiveSelectedChild, 856, "Move the selected child to the archive?"},
    {LangText::DeleteArchived, 892, "Delete the selected children from the archive?"},
    {LangText::NoChildFound, 894, "No child meets the search criteria."},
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

    {LangText::SurveyChartWhz, 861, "Weight-for-length/height z-scores"},
    {LangText::SurveyChartHaz, 862, "Length/height-for-age z-scores"},
    {LangText::SurveyChartWaz, 863, "Weight-for-age z-scores"},
    {LangText::SurveyChartBaz, 864, "BMI-for-age z-scores"},
    {LangText::SurveyBarsWhz, 865, "Mean weight-for-length/height z-score and SD"},
    {LangText::SurveyBarsHaz, 866, "Mean length/height-for-age z-score and SD"},
    {LangText::SurveyBarsWaz, 867, "Mean weight-for-age z-score and SD"},
    {LangText::SurveyBarsBaz, 868, "Mean BMI-for-age z-score and SD"},
    {LangText::SurveyChartTooFew, 891, "Too few children with a plausible z-score."},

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

    {LangText::MilestonesHeading, 1041, "Motor Milestones"},
    {LangText::MilestonesGraph, 1048, "Result/Graph"},
    {LangText::MilestoneConfirm, 819,
     "All criteria are ticked. Has the child achieved the milestone?"},
    {LangText::MilestoneResetQuestion, 821, "Reset this milestone?"},
    {LangText::MilestoneAgeRefused, 881,
     "Motor milestones are recorded up to the age of 24 months."},
    {LangText::MilestoneVisitTooOld, 893, "This visit is at an age above 24 months."},
    {LangText::MilestoneCriterion1, 800,
     "Child sits up straight with her/his head erect for at least 10 seconds"},
    {LangText::MilestoneCriterion2, 801,
     "S/he does not use arms or hands to balance body or support position"},
    {LangText::MilestoneCriterion3, 802, ""},
    {LangText::MilestoneCriterion4, 803, ""},
    {LangText::MilestoneCriterion5, 804, ""},
    {LangText::MilestoneCriterion6, 805, ""},
    {LangText::MilestoneCriterion7, 806, ""},
    {LangText::MilestoneCriterion8, 807, ""},
    {LangText::MilestoneCriterion9, 808, ""},
    {LangText::MilestoneCriterion10, 809, ""},
    {LangText::MilestoneCriterion11, 810, ""},
    {LangText::MilestoneCriterion12, 811, ""},
    {LangText::MilestoneCriterion13, 812, ""},
    {LangText::MilestoneCriterion14, 813, ""},
    {LangText::MilestoneCriterion15, 814, ""},
    {LangText::MilestoneCriterion16, 815, ""},
    {LangText::MilestoneCriterion17, 816, ""},
    {LangText::MilestoneCriterion18, 817, ""},
    {LangText::MilestoneCriterion19, 818, ""},

    {LangText::CloseFileSpreadsheet, 1093, ""},
    {LangText::CloseFileWordProcessor, 1094, ""},
    {LangText::WordProcessorNotStarted, 1095, ""},

    {LangText::ImportHeadline, 1074, "Assign the fields of the file to the columns of the survey"},
};

namespace language_entries_detail {
// Runs at compile time in the assertion below, so it costs nothing when the program starts. It
// walks the rows that exist and therefore cannot notice names left without a row at the end of the
// list; the separate size check covers those.
constexpr bool RowsFollowTheNames() {
  for (std::size_t i = 0; i < std::size(kLanguageEntryTable); ++i) {
    // A row left out in the middle shows up here, because each later row then sits one place too
    // early: without the row for AgeUnknown, index 1 would hold NumbersOnly, whose value is 2.
    if (static_cast<std::size_t>(kLanguageEntryTable[i].text) != i) return false;
    // Lang gives a null text for a number outside this range, so such a row would show its
    // built-in text for ever, whatever the language file says.
    if (kLanguageEntryTable[i].entry < 1 || kLanguageEntryTable[i].entry > kLanguageEntries) {
      return false;
    }
  }
  return true;
}
}  // namespace language_entries_detail

static_assert(language_entries_detail::RowsFollowTheNames(),
              "kLanguageEntryTable: one row per LangText, in its order, entries 1..1200");
// Catches a name added just before Count without its row. The order check alone would pass, and
// EntryRow would read past the end of the table.
static_assert(std::size(kLanguageEntryTable) == static_cast<std::size_t>(LangText::Count),
              "kLanguageEntryTable: a LangText without its row");

// Takes the row straight by index, with no check at run time; the two assertions above are what
// make the index match the name. The reference stays valid throughout, as the table is a constant
// of static lifetime.
inline constexpr const LanguageEntryRow& EntryRow(LangText text) {
  return kLanguageEntryTable[static_cast<std::size_t>(text)];
}

// The entry's text, or its built-in text while language.dat has none.
inline QString LangOr(LangText text) {
  const LanguageEntryRow& row = EntryRow(text);
  // Two arguments select the overload in common/language.h, so this does not call itself. With no
  // line for 1044, BmiForAgeRow gives "BMI for age" and ChartBmiForAge "BMI-for-age"; once a line
  // names 1044, both give its text.
  return LangOr(row.entry, row.builtIn);
}
