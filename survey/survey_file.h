// The survey file (".qns") and the hand-held program's survey export: reading
// into a Survey, writing it back, and the file logic of New, Open, Save and
// Save as without the window.
//
// A survey file is Windows-1252 text, CR LF: the date-order line ("dmy",
// "mdy" or "ymd"), the header line, one line per row (every field followed
// by a TAB), then a block of options and a block of variable descriptions,
// each begun by a line of the byte 0xA5 and its name. A marker line has no
// value after its first field, so a table line whose first cell begins with
// the byte (a "¥" typed by the user) is never taken for one. Read too: the
// same file re-saved as UTF-8 by another program (with or without a
// byte-order mark), and lines ended by LF or CR alone.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <vector>

#include "common/cp1252.h"
#include "survey/survey_data.h"
#include "survey/survey_rows.h"

// Something of the file that could not be taken into the survey, and why.
struct SurveyProblem {
  int line = 0;  // 1-based line of the file
  QString text;

  bool operator==(const SurveyProblem&) const = default;
};

struct SurveyReadResult {
  bool ok = false;                      // false: the file is not a survey; nothing was read
  QString error;                        // why, when !ok
  std::vector<SurveyProblem> problems;  // parts of the file that were not read
  std::vector<QString> notices;         // what OpenSurvey found left by a cut-off save
  bool utf8 = false;                    // the file was UTF-8 text, and read as such
  int rowsWithoutEntryColumn = 0;       // rows read that a save cannot keep
};

// "3 rows hold no entry column and cannot be saved" and which columns a
// row needs to be saved.
QString RowsWithoutEntryColumnText(int rows);

// What the user is told about a file that was read: that it was UTF-8
// text, and how many of its rows a save cannot keep. Empty when neither.
QStringList SurveyReadNotes(const SurveyReadResult& result);

// A line of a survey file (without its line end) that begins a block: the
// marker character first and nothing but empty fields after the first.
bool IsSurveyMarkerLine(QStringView line);

// The hand-held program's export is told by its extension, ".tmp" or ".xml"
// in any letter case; every other name is a survey file.
bool IsHandheldExportName(const QString& path);

// Reads the bytes of a survey file into `survey`, which starts cleared with
// 20 rows (its variable list and options start as New leaves them). Sets
// FileDateOrder from the file. Nothing is computed.
SurveyReadResult ParseSurveyFile(const QByteArray& bytes, Survey& survey);
// The same for the hand-held export (dates in year-month-day order).
SurveyReadResult ParseHandheldExport(const QByteArray& bytes, Survey& survey);

// Opening a file into `survey` (as New left it): the file is read by the
// reader its name calls for, the column definition is applied and every row
// recomputed against `reference` with its flag limits. On failure the survey
// is left as it was (the caller's new survey).
// `progress` as RecalculateAll has it.
SurveyReadResult ReadSurvey(const QString& path, Survey& survey, const SurveyReference& reference,
                            const std::function<void(int row)>& progress = {});

// Gives repeated headers (ignoring case) of columns 1 to the second-to-last
// a "_" in front until they differ from every header to their left, in the
// table and in the variable entry of that column.
void MarkRepeatedHeaders(Survey& survey);

// The bytes Save writes (after MarkRepeatedHeaders): the rows IsSurveyRecord
// keeps. Numbers of columns 8 onward get the regional decimal separator;
// other texts are written as they stand; characters outside Windows-1252 as
// ToCp1252 writes them.
QByteArray EncodeSurveyFile(const Survey& survey);

// Every character of the table and the variable list that the file cannot
// hold, each once, with what it will be written as (for a warning before
// saving; DescribeCp1252Unstorable words it).
std::vector<UnstorableCharacter> SurveyUnstorableCharacters(const Survey& survey);

// Writes `bytes` as `path` the way the child database is written
// (common/file_replacement.h): the new version beside the file, synced and
// marked as made, the previous file kept as the same name with the extension
// ".bak" (".bak" added when the name ends in it already), and only then put
// in place. A read-only file is refused; a symbolic link is written through.
// On a failure the file keeps its previous version and the reason is in
// `error`; the backup is as it was, unless only the last rename failed (it
// then holds the previous version too).
bool ReplaceSurveyFile(const QString& path, const QByteArray& bytes, QString* error);
// The backup's name, beside a linked file's target.
QString SurveyBackupName(const QString& path);
// What a save of `path` cut off by a crash left: a made version is put in
// place, an unfinished one set aside. Gives what the user has to be told.
std::vector<QString> FinishInterruptedSurveySave(const QString& path);

// The survey with its file-command state.
struct SurveyDocument {
  Survey survey;
  QString fileName;           // empty for a new, unsaved survey
  bool filterActive = false;  // the table holds only the rows a filter chose
  char selector = kReferenceGrowthStandard;
};

// New: no file name, default options, the growth standard, a cleared table
// of 20 rows whose row 1 holds `today` (regional short date) and "1" in
// "Cluster", "Team", "ID" and "Household", an emptied variable list, then
// the column definition.
void NewSurvey(SurveyDocument& document, const QDate& today);

// Open and the recent-file entries after the questions: New, a path that is
// no regular file or holds an endless line refused (InputFileProblem), what
// a cut-off save left finished (told in the result's notices), then the file
// read. The file name is kept only when the file could be read, so a later
// Save never overwrites a file that failed to read.
// `more`, when given, computes the four further indicators too.
SurveyReadResult OpenSurvey(SurveyDocument& document, const QString& path,
                            const ReferenceTableData* table, const QDate& today,
                            const AdditionalReferenceTableData* more = nullptr,
                            const std::function<void(int row)>& progress = {});

enum class SaveStep {
  Write,   // write to document.fileName
  SaveAs,  // ask for a name (proposedName), then SaveSurveyAs
  Refuse,  // a filter is active: nothing may be saved over the full survey
};
struct SaveDecision {
  SaveStep step;
  QString proposedName;
};
// What Save does for the document as it stands.
SaveDecision DecideSave(const SurveyDocument& document);

// The name Save as uses for what the user typed: ".qns" appended unless the
// name already holds it (ignoring case).
QString SaveAsName(const QString& typed);

// Writes the document to its file name (repeated headers marked, spare rows
// ensured and rows renumbered on success). False with the reason in `error`
// when it failed; the document is then still unsaved.
bool SaveSurvey(SurveyDocument& document, QString* error);

// Save as, after the name was chosen (and an existing file's replacement
// confirmed): the name as SaveAsName gives it becomes the document's, the
// filter is dropped so that the table is saved as it stands, then
// SaveSurvey. A failed save keeps the previous name.
bool SaveSurveyAs(SurveyDocument& document, const QString& typed, QString* error);

// The recent-file list: `name` moves to the front, the others down in
// their order (the fourth drops out).
void PushRecentFile(std::array<QString, 4>& recent, const QString& name);
