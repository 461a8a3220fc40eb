#include "survey/survey_import.h"

#include <QFileInfo>
#include <algorithm>
#include <initializer_list>

#include "common/text.h"
#include "survey/survey_columns.h"

using namespace SurveyColumn;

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

bool NameProposedFor(int row, const QString& name) {
  const QString upper = name.toUpper();
  auto oneOf = [&](std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return upper == QLatin1String(n); });
  };
  switch (row) {
    case 0:
      return oneOf({"SURVDATE", "SURVEYDATE"});
    case 1:
      return oneOf({"CLUSTER"});
    case 2:
      return oneOf({"TEAM"});
    case 3:
      return oneOf({"ID"});
    case 4:
      return oneOf({"HH", "HOUSEHOLD"});
    case 5:
      return oneOf({"SEX"});
    case 6:
      return oneOf({"BIRTHDAT", "BIRTHDATE"});
    case 7:
      return oneOf({"AGE", "MONTHS"});
    case 8:
      return upper.startsWith(QLatin1String("WEIGHT")) || name == QLatin1String("Weight (kg)");
    case 9:
      return oneOf({"EDEMA", "OEDEMA"});
    case 10:
      return oneOf({"MEASURE"});
    case 11:
      return upper.startsWith(QLatin1String("HEIGHT")) || name == QLatin1String("Height (cm)");
    case 12:
      return oneOf({"MUAC"});
    case 13:
      return oneOf({"WT FACTOR"});
    default:
      return false;
  }
}

// How a value is converted, told by the header of the column it goes to.
enum class Conversion { Decimal, Sex, Cluster, Oedema, Measure, Date };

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

bool IsEightDigits(const QString& v) {
  return v.size() == 8 &&
         std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Both date fields by one rule: eight digits are year, month and day (a
// dBase date, or an Epi Info one written so); any other text is in the
// file's order, year-month-day. FileDateOrder is "ymd" while importing.
QString ImportedDate(const QString& v) {
  if (v.isEmpty()) return v;
  if (IsEightDigits(v)) {
    const QString& s = RegionalDateSeparator;
    return ConvertDateOrder(QString(v.left(4) + s + v.mid(4, 2) + s + v.mid(6, 2)));
  }
  return ConvertDateOrder(v);
}

QString Converted(Conversion conversion, const QString& v) {
  switch (conversion) {
    case Conversion::Sex:
      if (v == u"1" || v == u"m" || v == u"M") return QStringLiteral("m");
      if (v.startsWith(QLatin1String("1.0"))) return QStringLiteral("m");
      if (v == u"2" || v == u"f" || v == u"F") return QStringLiteral("f");
      if (v.startsWith(QLatin1String("2.0"))) return QStringLiteral("f");
      return v;
    case Conversion::Cluster: {
      const qsizetype at = v.indexOf(QLatin1String(".0"));
      return at >= 0 ? v.left(at) : v;
    }
    case Conversion::Oedema:
      return v == u"1" || v.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
                 ? QStringLiteral("y")
                 : QStringLiteral("n");
    case Conversion::Measure:
      if (v.compare(QLatin1String("l"), Qt::CaseInsensitive) == 0) return QStringLiteral("l");
      if (v.compare(QLatin1String("h"), Qt::CaseInsensitive) == 0) return QStringLiteral("h");
      break;
    case Conversion::Date:
      return ImportedDate(v);
    case Conversion::Decimal:
      break;
  }
  // Only numbers: a comma in a text ("South, coast") is not a decimal sign.
  const bool separator = v.contains(u'.') || v.contains(u',');
  return separator && ParseReal(QStringView(v)) != MISSING_VALUE ? ToRegionalDecimal(v) : v;
}

// A survey file holds a cell on one line between TABs, so a line break or
// TAB inside a CSV field becomes a blank; so does every other control
// character, which the survey file's reader would take for a blank.
QString OnOneLine(const QString& v) {
  auto breaks = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
  if (std::none_of(v.begin(), v.end(), breaks)) return v;
  QString one = v;
  for (QChar& c : one)
    if (breaks(c)) c = u' ';
  return one;
}

// Without the blanks at both ends; shares the text when it has none.
QString WithoutBlanks(const QString& v) {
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

class FileDateOrderScope {
 public:
  explicit FileDateOrderScope(const QString& order) : previous_(FileDateOrder) {
    FileDateOrder = order;
  }
  ~FileDateOrderScope() { FileDateOrder = previous_; }
  FileDateOrderScope(const FileDateOrderScope&) = delete;
  FileDateOrderScope& operator=(const FileDateOrderScope&) = delete;

 private:
  QString previous_;
};

}  // namespace

ImportMapping ProposeImportMapping(const std::vector<ImportField>& fields) {
  ImportMapping mapping;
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
    if (f >= 0 && static_cast<size_t>(f) < fields.size())
      targets[static_cast<size_t>(f)] = kImportMappingTable[static_cast<size_t>(row)].target;
  }
  return targets;
}

ImportOutcome ImportEpiInfoFile(const ImportSource& source, const ImportMapping& mapping,
                                const SurveyReference& reference,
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
    if (fields[f].name.isEmpty()) continue;
    if (targets[f] != 0) {
      columns[f] = targets[f];
      continue;
    }
    if (next > kMaxSurveyColumns) {
      outcome.error = QStringLiteral(
                          "the file has more fields without a survey column than the %1 user "
                          "columns a survey can hold")
                          .arg(kMaxSurveyColumns - kFirstUserColumn + 1);
      return outcome;
    }
    const QString name = OnOneLine(fields[f].name);
    userHeaders.push_back(IsStandardHeader(name) ? QLatin1Char('_') + name : name);
    columns[f] = next++;
  }

  outcome.manyFields = fields.size() > 214;
  const int columnCount =
      outcome.manyFields ? kMaxSurveyColumns + 1 : static_cast<int>(fields.size()) + 40;
  const int records = static_cast<int>(source.records.size());
  Survey& survey = outcome.survey;
  survey.table = TextTable(columnCount, kNewSurveyRows + records);
  for (int c = 1; c <= kStandardCount; ++c) survey.table.setText(c, 0, QLatin1String(Header(c)));
  for (size_t u = 0; u < userHeaders.size(); ++u)
    survey.table.setText(kFirstUserColumn + static_cast<int>(u), 0, userHeaders[u]);

  std::vector<Conversion> conversions(fields.size(), Conversion::Decimal);
  for (size_t f = 0; f < fields.size(); ++f)
    if (columns[f] > 0) conversions[f] = ConversionFor(survey.table.text(columns[f], 0));

  {
    const FileDateOrderScope order(QStringLiteral("ymd"));
    for (int r = 0; r < records; ++r) {
      const QStringList& record = source.records[static_cast<size_t>(r)];
      for (size_t f = 0; f < fields.size() && f < static_cast<size_t>(record.size()); ++f) {
        if (columns[f] < 0) continue;
        const QString value = WithoutBlanks(OnOneLine(record[static_cast<qsizetype>(f)]));
        const QString cell = Converted(conversions[f], value);
        if (!cell.isEmpty()) survey.table.setText(columns[f], r + 1, cell);
      }
      if (progress) progress(r + 1);
    }
  }

  survey.variables.assign(kVariableListSize, VariableEntry{});
  ApplyColumnDefinition(survey);
  SwitchReference(survey, reference);
  NumberSurveyRows(survey.table);
  outcome.records = records;
  outcome.deletedRecords = source.deletedRecords;
  outcome.ok = true;
  return outcome;
}

QString ImportProposedName(const QString& sourcePath) {
  const QFileInfo info(sourcePath);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString folder = sourcePath.left(sourcePath.size() - name.size());
  return folder + stem + QLatin1String(".qns");
}
