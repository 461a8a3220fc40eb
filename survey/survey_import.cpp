/*
 * Turns the fields and records read from a data file into a new survey, and words the result for
 * the user. Field names propose a mapping of survey columns to fields; ImportTargets inverts it
 * into one target column per field, and ImportRecords gives the named fields left over user
 * columns of their own. The header of the column a field lands in, not the field's own name, picks
 * how its values are converted. A value that does not convert is still stored, and is counted for
 * the summary if its column is a standard one.
 */
#include "survey/survey_import.h"

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <initializer_list>

#include "common/regional.h"
#include "common/survey_texts.h"
#include "common/text.h"
#include "survey/survey_columns.h"

using namespace SurveyColumn;

// The position in this list is the mapping row, and the case numbers of NameProposedFor follow the
// same order (row 5 is "Sex"), so the two can only be reordered together.
const std::array<ImportMappingRow, kImportMappingRows> kImportMappingTable = {{
    {"Surveydate", SurveyDate},
    {"Cluster", Cluster},
    {"Team", Team},
    {"ID", Id},
    {"Household", Household},
    {"Sex", Sex},
    {"Birthdate", BirthDate},
    {"Months", Months},
    {"Weight (kg)", Weight},
    {"Oedema", Oedema},
    {"Measure", Measure},
    {"Height (cm)", Height},
    {"MUAC (cm)", Muac},
    {"Wt factor", WeightFactor},
}};

namespace {

// A phone's export names a field by its group ("child/sex",
// "anthro/weight"): the proposals go by the last part.
QString WithoutGroup(const QString& name) {
  // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last separator
  // of either kind. In "child/sex" it is 5 and "sex" remains; a name that ends in a separator is
  // kept whole.
  const qsizetype at =
      std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char(':')));
  return at >= 0 && at + 1 < name.size() ? name.mid(at + 1) : name;
}

// Compares in upper case, so the names listed have to be in upper case too. Weight and height also
// match by prefix ("weight_kg", "length1"); the other rows need one of their names in full.
bool NameProposedFor(int row, const QString& fullName) {
  const QString name = WithoutGroup(fullName);
  const QString upper = name.toUpper();
  auto oneOf = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return upper == QLatin1String(n); });
  };
  switch (row) {
    case 0:
      return oneOf({"SURVDATE", "SURVEYDATE", "SURVEY_DATE"});
    case 1:
      return oneOf({"CLUSTER"});
    case 2:
      return oneOf({"TEAM"});
    case 3:
      return oneOf({"ID"});
    case 4:
      return oneOf({"HH", "HOUSEHOLD"});
    case 5:
      return oneOf({"SEX", "GENDER"});
    case 6:
      return oneOf({"BIRTHDAT", "BIRTHDATE", "BIRTH_DATE", "DATE_OF_BIRTH", "DOB"});
    case 7:
      return oneOf({"AGE", "MONTHS", "AGE_MONTHS", "AGEMONTHS", "AGE_IN_MONTHS"});
    case 8:
      return upper.startsWith(QLatin1String("WEIGHT")) || name == QLatin1String("Weight (kg)");
    case 9:
      return oneOf({"EDEMA", "OEDEMA"});
    case 10:
      return oneOf({"MEASURE"});
    case 11:
      return upper.startsWith(QLatin1String("HEIGHT")) ||
             upper.startsWith(QLatin1String("LENGTH")) || name == QLatin1String("Height (cm)");
    case 12:
      return oneOf({"MUAC", "MUAC_CM", "MUAC (CM)"});
    case 13:
      return oneOf({"WT FACTOR"});
    default:
      return false;
  }
}

// How a value is converted, told by the header of the column it goes to.
enum class Conversion { Decimal, Sex, Cluster, Oedema, Measure, Date };

// Ignores letter case. Any header without a rule of its own falls to Decimal, which leaves texts
// unchanged, so user columns of words come through intact.
Conversion ConversionFor(const QString& header) {
  const QString upper = header.toUpper();
  if (upper == QLatin1String("SEX")) return Conversion::Sex;
  if (upper == QLatin1String("CLUSTER")) return Conversion::Cluster;
  if (upper == QLatin1String("OEDEMA") || upper == QLatin1String("EDEMA"))
    return Conversion::Oedema;
  if (upper == QLatin1String("MEASURE")) return Conversion::Measure;
  if (upper == QLatin1String("SURVEYDATE") || upper == QLatin1String("BIRTHDATE"))
    return Conversion::Date;
  return Conversion::Decimal;
}

// Accepts just the ASCII digits; QChar::isDigit would also take the digits of other scripts.
bool IsDigits(QStringView v) {
  return !v.isEmpty() &&
         std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A date the import can read whatever the regional order: eight digits
// year, month, day (a dBase date, or an Epi Info one written so), or a
// four-digit year, month and day with one separator of "-", "/", "."
// (ISO, as phones export it, perhaps with a time after it).
std::optional<QDate> YearFirstDate(const QString& v) {
  // A default QDate is invalid, so a text that fits neither form ends in nullopt at the validity
  // check.
  QDate date;
  if (v.size() == 8 && IsDigits(v)) {
    date = QDate(v.left(4).toInt(), v.mid(4, 2).toInt(), v.mid(6, 2).toInt());
  } else if (v.size() >= 8 && IsDigits(QStringView(v).left(4)) &&
             (v[4] == u'-' || v[4] == u'/' || v[4] == u'.')) {
    // For "2024-3-07T10:15" the rest is "3-07T10:15": the second separator is at 1, the digits end
    // at 4, the day is "07" and "T10:15" follows.
    const QStringView rest = QStringView(v).mid(5);
    const qsizetype second = rest.indexOf(v[4]);
    // The index equals the length of the month, so 1 or 2 is accepted. It is -1 when the second
    // separator differs from the first, as in "2024-03/07".
    if (second < 1 || second > 2) return std::nullopt;
    qsizetype end = second + 1;
    while (end < rest.size() && rest[end].isDigit()) ++end;
    const QStringView day = rest.mid(second + 1, end - second - 1);
    const QStringView after = rest.mid(end);
    if (day.isEmpty() || day.size() > 2 || !IsDigits(rest.left(second))) return std::nullopt;
    // After the day there may be nothing, or a time set off by "T" or a blank; "2024-03-07x" is
    // not taken for a date.
    if (!after.isEmpty() && after[0] != u'T' && after[0] != u' ') return std::nullopt;
    date = QDate(v.left(4).toInt(), rest.left(second).toInt(), day.toInt());
  }
  // Also catches digits that form no calendar date, such as "20241301" with its month 13.
  if (!date.isValid()) return std::nullopt;
  return date;
}

bool OneOfIgnoringCase(const QString& v, std::initializer_list<const char*> words) {
  // The words are decoded as UTF-8 because of the accented ones ("sí", "não"), which a Latin-1
  // reading would turn into other characters.
  return std::any_of(words.begin(), words.end(), [&](const char* w) {
    return v.compare(QString::fromUtf8(w), Qt::CaseInsensitive) == 0;
  });
}

// A value and whether it became what its column holds (a code, a date, a
// number); a value that did not stays as it stands.
struct ConvertedValue {
  // Returning the text alone, as in {v}, leaves converted at true; a failure has to be stated with
  // false.
  QString text;
  bool converted = true;
};

// Every case returns except Decimal, which leaves the switch for the code below it. Empty values
// count as converted.
ConvertedValue Converted(Conversion conversion, const QString& v) {
  switch (conversion) {
    case Conversion::Sex:
      if (v.isEmpty()) return {v};
      // The prefix takes codes from numeric fields written with decimals, such as "1.00".
      if (OneOfIgnoringCase(v, {"1", "m", "male", "boy"}) || v.startsWith(QLatin1String("1.0")))
        return {QStringLiteral("m")};
      if (OneOfIgnoringCase(v, {"2", "f", "female", "girl"}) || v.startsWith(QLatin1String("2.0")))
        return {QStringLiteral("f")};
      return {v, false};
    case Conversion::Cluster: {
      // Drops the decimals of a numeric field: "12.00" is cut at index 2 and becomes "12".
      const qsizetype at = v.indexOf(QLatin1String(".0"));
      const QString cut = at >= 0 ? v.left(at) : v;
      return {cut, cut.isEmpty() || ParseReal(QStringView(cut)) != MISSING_VALUE};
    }
    case Conversion::Oedema: {
      // English, French, Spanish and Portuguese; a dBase logical field's
      // letters; numbers from a numeric field.
      if (v.isEmpty()) return {QStringLiteral("n")};
      if (OneOfIgnoringCase(v, {"y", "yes", "true", "t", "oui", "sí", "si", "sim"}))
        return {QStringLiteral("y")};
      // "f" means false in this column and female under Sex; the column decides, not the letter.
      if (OneOfIgnoringCase(v, {"n", "no", "false", "f", "non", "não", "nao"}))
        return {QStringLiteral("n")};
      // Reached after the word lists, so "1.00" gives "y" and "0" gives "n", while a 2 stays as it
      // stands and is reported as not converted.
      const double number = ParseReal(QStringView(v));
      if (number == 1) return {QStringLiteral("y")};
      if (number == 0) return {QStringLiteral("n")};
      return {v, false};
    }
    case Conversion::Measure:
      if (v.isEmpty()) return {v};
      if (v.compare(QLatin1String("l"), Qt::CaseInsensitive) == 0) return {QStringLiteral("l")};
      if (v.compare(QLatin1String("h"), Qt::CaseInsensitive) == 0) return {QStringLiteral("h")};
      return {v, false};
    case Conversion::Date: {
      if (v.isEmpty()) return {v};
      // "2024-03-07" is rewritten in the regional form. "07/03/2024" does not start with a year,
      // so it is kept, and counts as converted only if ParseRegionalDate can read it.
      if (const std::optional<QDate> date = YearFirstDate(v))
        return {FormatRegionalDate(date->year(), date->month(), date->day())};
      // Any other text is the file's own: reordering it as if it were
      // year, month, day would make another date of it.
      return {v, ParseRegionalDate(v).has_value()};
    }
    case Conversion::Decimal:
      break;
  }
  if (v.isEmpty()) return {v};
  // Only numbers: a comma in a text ("South, coast") is not a decimal sign.
  const bool number = ParseReal(QStringView(v)) != MISSING_VALUE;
  const bool separator = v.contains(u'.') || v.contains(u',');
  // A number without a separator, such as "12", needs no rewriting. Text comes back unchanged with
  // false, which ImportRecords counts for standard columns only.
  return {separator && number ? ToRegionalDecimal(v) : v, number};
}

// A survey file holds a cell on one line between TABs, so a line break or
// TAB inside a CSV field becomes a blank; so does every other control
// character, which the survey file's reader would take for a blank.
QString OnOneLine(const QString& v) {
  // Each control character is replaced by one blank, so the length stays the same and a CR LF pair
  // leaves two blanks.
  auto breaks = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
  if (std::none_of(v.begin(), v.end(), breaks)) return v;
  QString one = v;
  for (QChar& c : one)
    if (breaks(c)) c = u' ';
  return one;
}

// Without the blanks at both ends; shares the text when it has none.
QString WithoutBlanks(const QString& v) {
  // Strips plain blanks only. ImportRecords calls OnOneLine first, so TABs and line breaks at the
  // ends are blanks by then and go as well. A value of nothing but blanks ends with first equal to
  // last and becomes empty.
  qsizetype first = 0;
  qsizetype last = v.size();
  while (first < last && v[first] == u' ') ++first;
  while (last > first && v[last - 1] == u' ') --last;
  return first == 0 && last == v.size() ? v : v.sliced(first, last - first);
}

bool IsStandardHeader(const QString& name) {
  return std::any_of(kHeaders.begin(), kHeaders.end(),
                     [&](const char* h) { return name == QLatin1String(h); });
}

}  // namespace

ImportMapping ProposeImportMapping(const std::vector<ImportField>& fields) {
  ImportMapping mapping;
  // -1 marks a row without a field. The search does not stop at a match, so a later field replaces
  // an earlier one: with "weight1" at index 3 and "weight2" at 4, row 8 ends at 4.
  mapping.fill(-1);
  for (int row = 0; row < kImportMappingRows; ++row)
    for (size_t f = 0; f < fields.size(); ++f)
      if (NameProposedFor(row, fields[f].name))
        mapping[static_cast<size_t>(row)] = static_cast<int>(f);
  return mapping;
}

int ImportMappingRowOf(const QString& shown) {
  for (int row = 0; row < kImportMappingRows; ++row)
    if (shown.compare(QLatin1String(kImportMappingTable[static_cast<size_t>(row)].shown),
                      Qt::CaseInsensitive) == 0)
      return row;
  return -1;
}

int ImportFieldNamed(const std::vector<ImportField>& fields, const QString& name) {
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f].name == name) return static_cast<int>(f);
  return -1;
}

std::vector<int> ImportTargets(const std::vector<ImportField>& fields,
                               const ImportMapping& mapping) {
  std::vector<int> targets(fields.size(), 0);
  for (int row = 0; row < kImportMappingRows; ++row) {
    const int f = mapping[static_cast<size_t>(row)];
    // Skips unassigned rows and any index beyond the field list, which would otherwise write
    // outside targets.
    if (f >= 0 && static_cast<size_t>(f) < fields.size())
      targets[static_cast<size_t>(f)] = kImportMappingTable[static_cast<size_t>(row)].target;
  }
  return targets;
}

namespace {

// `spent`, when given, are the source's records, each emptied once its row
// is filled: the table then grows into the memory they held.
ImportOutcome ImportRecords(const ImportSource& source, std::vector<QStringList>* spent,
                            const ImportMapping& mapping, const SurveyReference& reference,
                            const std::function<void(int row)>& progress) {
  ImportOutcome outcome;
  const std::vector<ImportField>& fields = source.fields;
  const std::vector<int> targets = ImportTargets(fields, mapping);

  // Where each field goes: its target, or a user column of its own; a
  // field without a name is not imported.
  std::vector<int> columns(fields.size(), -1);
  std::vector<QString> userHeaders;
  int next = kFirstUserColumn;
  for (size_t f = 0; f < fields.size(); ++f) {
    // Tested before the target, so a nameless field is left out even when a mapping row points to
    // it.
    if (fields[f].name.isEmpty()) continue;
    if (targets[f] != 0) {
      columns[f] = targets[f];
      continue;
    }
    // Leaves before the table is built: the outcome keeps an empty survey and ok stays false. The
    // + 1 in the message counts both end columns.
    if (next > kMaxSurveyColumns) {
      outcome.error =
          LangOr(SurveyText::ImportTooManyUserFields).arg(kMaxSurveyColumns - kFirstUserColumn + 1);
      return outcome;
    }
    // Cleaned before the comparison, so the header stored is the one that was checked. Names and
    // columns advance together: entry u of userHeaders heads column kFirstUserColumn + u.
    const QString name = OnOneLine(fields[f].name);
    userHeaders.push_back(IsStandardHeader(name) ? QLatin1Char('_') + name : name);
    columns[f] = next++;
  }

  outcome.manyFields = fields.size() > 214;
  // Ten fields give 50 columns, numbered 0 to 49; even if all ten need user columns from 34 on,
  // the last is 43.
  const int columnCount =
      outcome.manyFields ? kMaxSurveyColumns + 1 : static_cast<int>(fields.size()) + 40;
  const int records = static_cast<int>(source.records.size());
  Survey& survey = outcome.survey;
  // Row 0 holds the headers and record r goes to row r + 1, so the table has to have more rows
  // than there are records.
  survey.table = TextTable(columnCount, kNewSurveyRows + records);
  for (int c = 1; c <= kStandardCount; ++c) survey.table.setText(c, 0, QLatin1String(Header(c)));
  for (size_t u = 0; u < userHeaders.size(); ++u)
    survey.table.setText(kFirstUserColumn + static_cast<int>(u), 0, userHeaders[u]);

  // Settled once per field instead of once per value. It reads the headers from the table, so they
  // must be in place by now.
  std::vector<Conversion> conversions(fields.size(), Conversion::Decimal);
  for (size_t f = 0; f < fields.size(); ++f)
    if (columns[f] > 0) conversions[f] = ConversionFor(survey.table.text(columns[f], 0));

  // Indexed by column number, hence one more entry than there are standard columns; entry 0 stays
  // unused.
  std::vector<ImportOutcome::Unconverted> unconverted(kStandardCount + 1);
  for (int r = 0; r < records; ++r) {
    const QStringList& record = source.records[static_cast<size_t>(r)];
    // A record shorter than the field list leaves its last cells empty, without even the "n" of an
    // empty oedema value; values beyond the list are ignored.
    for (size_t f = 0; f < fields.size() && f < static_cast<size_t>(record.size()); ++f) {
      if (columns[f] < 0) continue;
      const QString value = WithoutBlanks(OnOneLine(record[static_cast<qsizetype>(f)]));
      const ConvertedValue cell = Converted(conversions[f], value);
      if (!cell.text.isEmpty()) survey.table.setText(columns[f], r + 1, cell.text);
      // A user column holds whatever the file gives.
      if (!cell.converted && columns[f] <= kStandardCount) {
        ImportOutcome::Unconverted& u = unconverted[static_cast<size_t>(columns[f])];
        // The count is compared before it rises, so only the first such value is kept as the
        // example.
        if (u.count++ == 0) u.first = value;
      }
    }
    // Swapping with an empty list releases the memory. With `spent` given, `record` refers to this
    // very list, so its values must not be read after this line.
    if (spent != nullptr) QStringList().swap((*spent)[static_cast<size_t>(r)]);
    if (progress) progress(r + 1);
  }
  for (int c = 1; c <= kStandardCount; ++c) {
    ImportOutcome::Unconverted& u = unconverted[static_cast<size_t>(c)];
    u.column = c;
    // Going by column number keeps the report in column order, whatever order the fields had in
    // the file.
    if (u.count > 0) outcome.unconverted.push_back(u);
  }

  survey.variables.assign(kVariableListSize, VariableEntry{});
  ApplyColumnDefinition(survey);
  // Computes the rows against the chosen reference, so the cells have to be filled before it runs.
  SwitchReference(survey, reference);
  NumberSurveyRows(survey.table);
  outcome.records = records;
  outcome.deletedRecords = source.deletedRecords;
  outcome.skippedRecords = source.skippedRecords;
  outcome.damage = source.damage;
  outcome.ok = true;
  return outcome;
}

}  // namespace

ImportOutcome ImportEpiInfoFile(const ImportSource& source, const ImportMapping& mapping,
                                const SurveyReference& reference,
                                const std::function<void(int row)>& progress) {
  return ImportRecords(source, nullptr, mapping, reference, progress);
}

ImportOutcome ImportEpiInfoFile(ImportSource&& source, const ImportMapping& mapping,
                                const SurveyReference& reference,
                                const std::function<void(int row)>& progress) {
  // The source is read and emptied in the same call. That works because the number of records is
  // taken before the first one is released, and the fields and counts are left alone.
  ImportOutcome outcome = ImportRecords(source, &source.records, mapping, reference, progress);
  // Frees the vector itself, which still holds one empty list per record. This also happens after
  // a failed import, so the records are gone either way.
  std::vector<QStringList>().swap(source.records);
  return outcome;
}

int ImportOutcome::unconvertedValues() const {
  int n = 0;
  for (const Unconverted& u : unconverted) n += u.count;
  return n;
}

QString ImportSummary(const ImportOutcome& outcome) {
  QStringList lines;
  lines << (outcome.records == 1 ? LangOr(SurveyText::ImportOneRecord)
                                 : LangOr(SurveyText::ImportRecords).arg(outcome.records));
  if (outcome.deletedRecords > 0)
    lines << LangOr(SurveyText::ImportDeletedRecords).arg(outcome.deletedRecords);
  if (outcome.skippedRecords > 0)
    lines << LangOr(SurveyText::ImportSkippedRecords).arg(outcome.skippedRecords);
  for (const QString& d : outcome.damage) lines << LangOr(SurveyText::ImportDamaged).arg(d);
  const int values = outcome.unconvertedValues();
  // Counts standard columns only, so words in a user column do not prevent the line that all was
  // converted.
  if (values == 0) {
    lines << LangOr(SurveyText::ImportAllConverted);
  } else {
    lines << (values == 1 ? LangOr(SurveyText::ImportOneUnconverted)
                          : LangOr(SurveyText::ImportUnconverted).arg(values));
    // The file's own value is inserted last: a "%3" in text put in earlier would be taken for a
    // placeholder by the next arg().
    for (const ImportOutcome::Unconverted& u : outcome.unconverted)
      lines << LangOr(SurveyText::ImportUnconvertedColumn)
                   .arg(QLatin1String(Header(u.column)))
                   .arg(u.count)
                   .arg(u.first);
  }
  return lines.join(QLatin1Char('\n'));
}

QString ImportProposedName(const QString& sourcePath) {
  const QFileInfo info(sourcePath);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "data.v2.rec" becomes "data.v2.qns". A name whose only dot comes
  // first is kept whole, so ".rec" becomes ".rec.qns".
  const QString stem = dot > 0 ? name.left(dot) : name;
  // The folder is cut from the path as text, so a relative path and its separators stay as given:
  // "a/b.rec" leaves "a/".
  const QString folder = sourcePath.left(sourcePath.size() - name.size());
  return folder + stem + QLatin1String(".qns");
}
