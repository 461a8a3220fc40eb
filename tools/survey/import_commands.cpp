// The import side of mensor-survey: the fields of a source file, and a
// source imported into a survey file with the automatic mapping.
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/files.h"
#include "survey/survey_file.h"
#include "survey/survey_import.h"
#include "tools/survey/tool_support.h"

namespace survey_tool {

namespace {

ImportReadResult ReadSource(const std::string& file) {
  const QString path = QFile::decodeName(file.c_str());
  if (!InputAcceptable(path, ImportKindOf(path) != ImportFileKind::DBase)) {
    return {};
  }
  ImportReadResult read = ReadImportSource(path);
  if (!read.ok) Err(QStringLiteral("%1: %2").arg(path, read.error));
  return read;
}

}  // namespace

int FieldsCommand(const ToolContext&, const std::vector<std::string>& args) {
  std::string file;
  if (!OneFile(args, file)) return 2;
  const ImportReadResult read = ReadSource(file);
  if (!read.ok) return 2;
  QString out = QStringLiteral("name\tstart\tlength\n");
  for (const ImportField& f : read.source.fields) {
    // A quoted CSV name may hold what would break the TSV line.
    QString name = f.name;
    for (QChar& c : name)
      if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    out += QStringLiteral("%1\t%2\t%3\n").arg(name).arg(f.start).arg(f.length);
  }
  Out(out);
  return Flush() ? 0 : 2;
}

namespace {

// A --map COLUMN=FIELD: the mapping row of COLUMN gets the field named
// FIELD (an empty FIELD takes the proposal away).
bool ApplyMapOption(const QString& option, const std::vector<ImportField>& fields,
                    ImportMapping& mapping) {
  const qsizetype equals = option.indexOf(QLatin1Char('='));
  const int row = equals < 0 ? -1 : ImportMappingRowOf(option.left(equals));
  if (row < 0) {
    QStringList columns;
    for (const ImportMappingRow& r : kImportMappingTable) columns << QLatin1String(r.shown);
    Err(LangOr(ToolText::MapColumns).arg(option, columns.join(QStringLiteral(", "))));
    return false;
  }
  const QString name = option.mid(equals + 1);
  int field = -1;
  if (!name.isEmpty()) {
    field = ImportFieldNamed(fields, name);
    if (field < 0) {
      Err(LangOr(ToolText::MapNoField).arg(option, name));
      return false;
    }
  }
  mapping[static_cast<size_t>(row)] = field;
  return true;
}

}  // namespace

int ImportCommand(const ToolContext& context, const std::vector<std::string>& args) {
  std::vector<QString> maps;
  std::vector<std::string> files;
  bool force = false;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!onlyFiles && arg == "--") {
      onlyFiles = true;
    } else if (!onlyFiles && arg == "--force") {
      force = true;
    } else if (!onlyFiles && arg == "--map") {
      if (i + 1 >= args.size()) {
        Err(LangOr(ToolText::MapNeedsValue));
        return 2;
      }
      maps.push_back(QString::fromLocal8Bit(args[++i].c_str()));
    } else if (!onlyFiles && arg.starts_with("--map=")) {
      maps.push_back(QString::fromLocal8Bit(arg.c_str() + 6));
    } else if (!onlyFiles && arg.size() > 1 && arg.front() == '-') {
      Err(LangOr(ToolText::UnknownOption).arg(QString::fromLocal8Bit(arg.c_str())));
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    Err(LangOr(ToolText::ImportNeedsFiles));
    return 2;
  }
  // The name the survey is written under, which is the one to look at.
  const QString out = SaveAsName(QFile::decodeName(files[1].c_str()));
  if (!force && PathExists(out)) {
    Err(LangOr(ToolText::ImportOutputExists).arg(out, SurveyBackupName(out)));
    return 2;
  }
  // The survey window's file, labels and all.
  if (!LoadLanguage(context, ToolText::LanguageForLabels)) return 2;
  ImportReadResult read = ReadSource(files[0]);
  if (!read.ok) return 2;
  ImportMapping mapping = ProposeImportMapping(read.source.fields);
  for (const QString& m : maps)
    if (!ApplyMapOption(m, read.source.fields, mapping)) return 2;

  const ReferenceTableData* table = CheckedTable(context);
  if (!table) return 2;
  // The further z-scores as the survey window gives them; the variables'
  // labels come from the language file the program folder's loading read.
  const AdditionalReferenceTableData* more = CheckedAdditional(context);
  // The source's records are given up as they land in the table: held on
  // through the save, they would double what a large import needs.
  ImportOutcome outcome =
      ImportEpiInfoFile(std::move(read.source), mapping, {context.selector, table, more});
  if (!outcome.ok) {
    Err(QStringLiteral("%1: %2").arg(QFile::decodeName(files[0].c_str()), outcome.error));
    return 2;
  }
  // A survey window of a running instance has the file open: its next save
  // would silently drop this one.
  if (const std::optional<LockHolder> holder = OtherLockHolder(SaveAsName(out))) {
    Err(LockedSaveMessage(SaveAsName(out), *holder));
    return 2;
  }
  SurveyDocument document;
  document.survey = std::move(outcome.survey);
  document.selector = context.selector;
  QString error;
  if (!SaveSurveyAs(document, out, &error)) {
    Err(error);
    return 2;
  }
  QString summary =
      QStringLiteral("%1 records imported into %2").arg(outcome.records).arg(document.fileName);
  if (outcome.deletedRecords > 0)
    summary += QStringLiteral("; %1 deleted records skipped").arg(outcome.deletedRecords);
  Err(summary + QLatin1Char('\n') + ImportSummary(outcome));
  // Records of a damaged file left out: parts of the file not read.
  return outcome.skippedRecords > 0 || !outcome.damage.isEmpty() ? 1 : 0;
}

}  // namespace survey_tool
