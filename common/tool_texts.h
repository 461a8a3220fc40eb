// The command-line tools' own messages on standard error, as language
// entries. The program's name before each stands as written; the tools read
// the language file of the program folder as --help does (tool_help.h) and
// show the built-in texts without one.
#pragma once

#include <QString>

#include "common/language_rows.h"

// The order is that of the rows in kToolTextTable. A new message needs a name before Count and a
// row at the same place in the table, or the static_assert below stops the build.
enum class ToolText {
  ReferenceNeedsValue,
  UnknownReference,
  UnknownReferenceOf,
  UnknownOption,
  OnlyOneFile,
  FileMissing,
  // A bare phrase without a placeholder, not a whole message.
  StandardInput,
  CannotOpen,
  CannotRead,
  // The line number is part of the text, so the only argument is the limit; LineTooLong takes the
  // line number first and the limit second.
  FirstLineTooLong,
  NoSexColumn,
  ReferenceMissingWarning,
  // The argument is a whole reason, set straight after "warning:". AdditionalMissingWarning
  // instead takes the name of what cannot be read.
  AdditionalRefusedWarning,
  AdditionalMissingWarning,
  CannotWriteOutputBecause,
  ExtraField,
  LineTooLong,
  ChilddbOpenElsewhere,
  NoChildWithKey,
  ReferenceCannotBeRead,
  NotTheGrowthStandard,
  // Here the second argument names what stays unchanged and has to be a plural to fit "stay";
  // AdditionalRefusedWarning has its list built in.
  AdditionalRefusedSurvey,
  SurveyOpenElsewhere,
  // One argument fills both places, since ToolMessage replaces each %1 it meets.
  SaveCutOffWarning,
  // The second argument is a clause saying what depends on the file. LanguageForReports and
  // LanguageForLabels are worded to fit there.
  LanguageCannotBeRead,
  LanguageForReports,
  LanguageForLabels,
  CannotWriteOutput,
  UnknownExclusion,
  UnknownDesign,
  UnknownIndicator,
  UnknownChartGrouping,
  // Takes four arguments, with the count found second and the least number needed fourth.
  TooFewForDistribution,
  UnknownPlausibilityGrouping,
  UnknownCommand,
  MapColumns,
  MapNoField,
  MapNeedsValue,
  ImportNeedsFiles,
  // The second argument is the name under which the existing file is kept when --force replaces
  // it.
  ImportOutputExists,
  Count  // keep last
};

// Each row holds the name, the entry's number and the built-in text. A placeholder's digit is the
// position of the argument in the call, not in the sentence, so a translation may put %2 before %1
// but must not renumber them. A literal '%' before a digit from 1 to 9 would be taken for a
// placeholder if the call has that many arguments.
inline constexpr LanguageRow<ToolText> kToolTextTable[] = {
    {ToolText::ReferenceNeedsValue, 1660, "--reference needs a value"},
    {ToolText::UnknownReference, 1661, "unknown reference '%1'"},
    {ToolText::UnknownReferenceOf, 1662, "unknown reference '%1' (standard or nchs)"},
    {ToolText::UnknownOption, 1663, "unknown option '%1'"},
    {ToolText::OnlyOneFile, 1664, "only one FILE may be given"},
    {ToolText::FileMissing, 1665, "FILE is missing"},
    {ToolText::StandardInput, 1666, "standard input"},
    {ToolText::CannotOpen, 1667, "cannot open %1: %2"},
    {ToolText::CannotRead, 1668, "cannot read %1: %2"},
    {ToolText::FirstLineTooLong, 1669, "line 1 is longer than %1 bytes"},
    {ToolText::NoSexColumn, 1670, "the header line has no sex column"},
    {ToolText::ReferenceMissingWarning, 1671,
     "warning: cannot read %1; growth-standard indicators stay empty"},
    {ToolText::AdditionalRefusedWarning, 1672,
     "warning: %1; head circumference, arm circumference and skinfolds stay empty"},
    {ToolText::AdditionalMissingWarning, 1673,
     "warning: cannot read %1; head circumference, arm circumference and skinfolds stay empty"},
    {ToolText::CannotWriteOutputBecause, 1674, "cannot write the output: %1"},
    {ToolText::ExtraField, 1675,
     "line %1: field %2 holds a value but the header has only %3 columns; the output ends before "
     "this line"},
    {ToolText::LineTooLong, 1676,
     "line %1 is longer than %2 bytes; the output ends before this line"},
    {ToolText::ChilddbOpenElsewhere, 1677,
     "note: %1 is open in %2; it is read as it stands and may change meanwhile"},
    {ToolText::NoChildWithKey, 1678, "no child has the key \"%1\""},
    {ToolText::ReferenceCannotBeRead, 1679,
     "%1 cannot be read (the NCHS reference needs none: --reference nchs)"},
    {ToolText::NotTheGrowthStandard, 1680,
     "%1 is not the growth standard's table (%2; the NCHS reference needs none: --reference nchs)"},
    {ToolText::AdditionalRefusedSurvey, 1681, "warning: %1; %2 stay as the survey holds them"},
    {ToolText::SurveyOpenElsewhere, 1682,
     "note: %1 is open in %2; it is read as it was last saved"},
    {ToolText::SaveCutOffWarning, 1683,
     "warning: a save of %1 was cut off; this reads the file as it stands (mensor-survey check %1 "
     "says what the next open does)"},
    {ToolText::LanguageCannotBeRead, 1684, "%1 cannot be read; %2"},
    {ToolText::LanguageForReports, 1685, "the report's titles and labels come from it"},
    {ToolText::LanguageForLabels, 1686, "the variable labels of the survey file come from it"},
    {ToolText::CannotWriteOutput, 1687, "cannot write the output"},
    {ToolText::UnknownExclusion, 1688, "unknown exclusion '%1' (fixed or smart)"},
    {ToolText::UnknownDesign, 1689, "unknown design '%1' (cluster or srs)"},
    {ToolText::UnknownIndicator, 1690, "unknown indicator '%1' (WHZ, HAZ, WAZ or BAZ)"},
    {ToolText::UnknownChartGrouping, 1691, "unknown grouping '%1' (all, sex, cluster or age)"},
    {ToolText::TooFewForDistribution, 1692,
     "%1: %2 children with a plausible %3, at least %4 are needed for a distribution"},
    {ToolText::UnknownPlausibilityGrouping, 1693, "unknown grouping '%1' (team or cluster)"},
    {ToolText::UnknownCommand, 1694, "unknown command '%1'"},
    {ToolText::MapColumns, 1695, "--map %1: COLUMN=FIELD, COLUMN one of: %2"},
    {ToolText::MapNoField, 1696, "--map %1: the file has no field named '%2'"},
    {ToolText::MapNeedsValue, 1697, "--map needs COLUMN=FIELD"},
    {ToolText::ImportNeedsFiles, 1698, "import needs SOURCE and OUT.qns"},
    {ToolText::ImportOutputExists, 1699, "%1 exists; --force replaces it (keeping it as %2)"},
};

// Checked while compiling, because two swapped rows would otherwise build without complaint and
// show the wrong message.
static_assert(RowsFollowTheNames(kToolTextTable),
              "kToolTextTable: one row per ToolText, in its order, within the file");

// The enum's type picks this table among the LangOr overloads. The text comes back with its
// placeholders still in it; ToolMessage calls this and then fills them.
inline QString LangOr(ToolText text) { return LangOrRow(kToolTextTable, text); }
