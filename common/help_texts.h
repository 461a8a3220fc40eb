// The programs' --help as language entries: the explanations, while the
// usage lines and option names stand as written. Read with
// LangOr(HelpText::Options); the language-file test checks language.dat
// has every entry.
#pragma once

#include <QString>

#include "common/language_rows.h"

// A name's value is the index of its row: Options is 0 and reads row 0, entry 1320;
// SurveyPlausibility is 20 and reads row 20, entry 1340. A name put in the middle shifts all that
// follow it, so its row must go into the same place in kHelpTextTable.
enum class HelpText {
  Options,
  ThisText,
  TheVersion,
  Reference,
  ProgramFolder,
  Program,
  QtOptions,
  DataFolder,
  Zscores,
  Childdb,
  SurveyExit1,
  SurveyExit2,
  SurveyTable,
  SurveyReport,
  SurveyStats,
  SurveyMilestones,
  SurveyCheck,
  SurveyChart,
  SurveyFields,
  SurveyImport,
  SurveyPlausibility,
  // Its value is the number of names before it, 21 here, which RowsFollowTheNames compares with
  // the number of rows. A name placed after it without a row would pass that comparison and read
  // beyond the table.
  Count  // keep last
};

// Long texts are written as adjacent literals that the compiler joins as they stand, so the space
// between two pieces has to be inside one of them.
inline constexpr LanguageRow<HelpText> kHelpTextTable[] = {
    {HelpText::Options, 1320, "Options:"},
    {HelpText::ThisText, 1321, "this text"},
    {HelpText::TheVersion, 1322, "the version"},
    {HelpText::Reference, 1323, "the reference of the z-scores (standard)"},
    {HelpText::ProgramFolder, 1324,
     "The program folder is MENSOR_HOME, or the folder of this program."},
    {HelpText::Program, 1325,
     "Opens MENSOR-2005, the program of child growth monitoring and anthropometric surveys, on the "
     "desktop."},
    {HelpText::QtOptions, 1326,
     "Qt's own options (-platform, -style, ...) are understood as well."},
    {HelpText::DataFolder, 1327,
     "When it is not writable, the settings and the databases live in $XDG_DATA_HOME/mensor "
     "(~/.local/share/mensor)."},
    {HelpText::Zscores, 1328,
     "Adds the indicators of every row of a TAB-separated table (FILE, or standard input) and "
     "writes the table to standard output."},
    {HelpText::Childdb, 1329,
     "Reads the child database of the program: list gives the key of every child, show KEY the "
     "child's record and visits, check whether the file is sound."},
    {HelpText::SurveyExit1, 1330,
     "Exit status 1: parts of the file not read (said on standard error)."},
    {HelpText::SurveyExit2, 1331,
     "Exit status 2: the file cannot be read as a survey, a file of the program folder is missing, "
     "or bad usage."},
    {HelpText::SurveyTable, 1332,
     "the recomputed table as TSV (exit 1: parts of the file not read)"},
    {HelpText::SurveyReport, 1333,
     "the prevalence report as the spreadsheet gets it (Mensor_db.txt)"},
    {HelpText::SurveyStats, 1334,
     "the standard report's figures as tidy TSV, unrounded (E: fixed smart, the flags the flag-0 "
     "evaluation leaves out; implies --flag0); lines MUAC (L3/L2: < 115 / < 125 mm, mean and sd in "
     "cm) and GAM (L3/L2: severe / global, no mean) for 6-59 months; then the estimates under the "
     "design (D: cluster, the default, or srs)"},
    {HelpText::SurveyMilestones, 1335, "the motor-milestone report file (Mensor_MM.rtf)"},
    {HelpText::SurveyCheck, 1336,
     "every line that could not be read, what a cut-off save left, and rows a save cannot keep "
     "(exit 1 when there is one)"},
    {HelpText::SurveyChart, 1337,
     "a results-page chart's figures as TSV (I: WHZ HAZ WAZ BAZ, G: all sex cluster age)"},
    {HelpText::SurveyFields, 1338,
     "the fields of a .rec, .dbf or CSV file: name, start, length (TSV)"},
    {HelpText::SurveyImport, 1339,
     "a .rec, .dbf or CSV file imported with the automatic mapping as a survey file"},
    {HelpText::SurveyPlausibility, 1340,
     "the plausibility check of the children of 6-59 months as TSV, one line per group"},
};

// Breaks the build when a row is missing, extra or out of order, or its entry lies outside
// 1..kLanguageEntries. Two rows with the same entry number pass.
static_assert(RowsFollowTheNames(kHelpTextTable),
              "kHelpTextTable: one row per HelpText, in its order, within the file");

// The index is not checked, so HelpText::Count must not be passed. TheVersion, for example, picks
// row 2, looks up entry 1322 and gives "the version" only while that entry is null.
inline QString LangOr(HelpText text) { return LangOrRow(kHelpTextTable, text); }
