// Survey import: Epi Info 6 data files (".rec"), dBase files (".dbf") and
// the CSV exports of data-collection phones, read into a field list and
// records; the proposals of the mapping window; and the import itself, which
// turns the records into a new survey, converting the codes of sex,
// oedema, measure, cluster and dates, and recomputes every row.
//
// Nothing here opens a window: the readers and the import return their
// error, and the survey window decides how to show it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "survey/survey_data.h"
#include "survey/survey_rows.h"

enum class ImportFileKind { EpiInfo, DBase, Csv };

// ".csv", ".tsv" and ".txt" are CSV; a name holding ".rec" (any letter case)
// is an Epi Info file; everything else is read as a dBase file.
ImportFileKind ImportKindOf(const QString& path);

// One field of the source file, in file order.
struct ImportField {
  QString name;
  // 1-based position of the field's first character in the record text
  // (".dbf": position 1 is the deletion mark). A CSV file has no record
  // text: its fields are numbered 1, 2, … and the length is the longest
  // value's.
  int start = 0;
  int length = 0;

  bool operator==(const ImportField&) const = default;
};

struct ImportSource {
  ImportFileKind kind = ImportFileKind::EpiInfo;
  std::vector<ImportField> fields;
  // One value per field, as the file holds it (blanks included).
  std::vector<QStringList> records;
  int deletedRecords = 0;  // dBase records marked deleted, not in `records`
  // Records of a damaged file the reader could not take, and a sentence
  // for each kind of damage it found ("the header counts 9 records, the
  // file ends after 6").
  int skippedRecords = 0;
  QStringList damage;
};

struct ImportReadResult {
  bool ok = false;
  QString error;  // why the file cannot be imported, when !ok
  ImportSource source;
};

// The most fields an import takes: 240 of an Epi Info file, 256 of the
// others.
inline constexpr int kMaxEpiInfoFields = 240;
inline constexpr int kMaxImportFields = 256;
// The longest dBase record the import takes, deletion mark included.
inline constexpr int kMaxDBaseRecordBytes = 4096;
// Characters of each line of an Epi Info record that belong to the record.
inline constexpr int kEpiInfoLineWidth = 78;

// Lines an Epi Info record of `recordLength` characters takes: ⌈S / 78⌉,
// at least one.
int EpiInfoLinesPerRecord(int recordLength);

// Readers of each kind from bytes, and the one that picks by the name.
// The dBase reader takes the code page a ".cpg" file beside the dBase file
// names, when there is one.
ImportReadResult ParseEpiInfoFile(const QByteArray& bytes);
ImportReadResult ParseCsvFile(const QByteArray& bytes);
ImportReadResult ParseDBaseFile(const QByteArray& bytes, const QByteArray& codePage = {});
// Exactly the file named, whatever the letter case of its extension.
ImportReadResult ReadDBaseFile(const QString& path);
ImportReadResult ReadImportSource(const QString& path);

// The fourteen rows of the mapping window: the survey column shown and the
// table column a field assigned to it fills.
struct ImportMappingRow {
  const char* shown;
  int target;
};
inline constexpr int kImportMappingRows = 14;
extern const std::array<ImportMappingRow, kImportMappingRows> kImportMappingTable;

// Per row of the mapping window, the index of the file field assigned to
// it, or -1.
using ImportMapping = std::array<int, kImportMappingRows>;

// The automatic proposals: per row, the last field in file order whose name
// (in upper case) is one of the row's names.
ImportMapping ProposeImportMapping(const std::vector<ImportField>& fields);

// The row whose shown column is `shown` (ignoring case), or -1.
int ImportMappingRowOf(const QString& shown);
// The first field named `name` exactly, or -1.
int ImportFieldNamed(const std::vector<ImportField>& fields, const QString& name);

// The table column each field goes to: its row's target (when two rows name
// the same field, the later row wins), 0 when none.
std::vector<int> ImportTargets(const std::vector<ImportField>& fields,
                               const ImportMapping& mapping);

struct ImportOutcome {
  bool ok = false;
  QString error;  // when !ok: the survey is not touched
  Survey survey;  // new: default options, the column definition, recomputed
  int records = 0;
  int deletedRecords = 0;
  // More than 214 fields: the table was given the most columns it can have.
  bool manyFields = false;
  // What the reader skipped (ImportSource).
  int skippedRecords = 0;
  QStringList damage;
  // Values of a standard column that are not one of its codes, a date or
  // a number: imported as they stand (the row check shows them
  // implausible), counted per column in column order.
  struct Unconverted {
    int column = 0;
    int count = 0;
    QString first;  // the first such value
  };
  std::vector<Unconverted> unconverted;
  int unconvertedValues() const;
};

// The survey of the source's records with the mapping, every row computed
// against `reference`. Each assigned field fills its target column; every
// other named field gets a user column of its own from column 34 on, in
// file order, headed by its name ("_" in front when the name is one of the
// standard headers). Fails with a message when the unassigned fields need
// more columns than a survey has.
// `progress`, when given, is told each row as it is filled (for the
// caption "Importing line: ").
ImportOutcome ImportEpiInfoFile(const ImportSource& source, const ImportMapping& mapping,
                                const SurveyReference& reference,
                                const std::function<void(int row)>& progress = {});
// The same, the source's records given up row by row as they are placed, so
// that a large import does not hold the records and the table at once.
ImportOutcome ImportEpiInfoFile(ImportSource&& source, const ImportMapping& mapping,
                                const SurveyReference& reference,
                                const std::function<void(int row)>& progress = {});

// What an import tells afterwards: records read, deleted and skipped
// records, what was damaged, and the values not converted by column.
QString ImportSummary(const ImportOutcome& outcome);

// The name Save as proposes for an imported file: its extension replaced by
// ".qns".
QString ImportProposedName(const QString& sourcePath);
