// mensor-survey [--reference standard|nchs] COMMAND [OPTIONS] FILE
//
// A survey file read as the survey window opens it: every row recomputed,
// the file's own age groups, the regional formats of the environment; and
// the import of Epi Info, dBase and CSV files into a survey file. For
// analysts' scripts, and to look at the survey logic from outside. Output
// is UTF-8 with line feeds; `milestones` writes the RTF file's own bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp1252.h"
#include "common/file_lock.h"
#include "common/file_replacement.h"
#include "common/files.h"
#include "common/language.h"
#include "common/program_context.h"
#include "common/regional.h"
#include "common/text.h"
#include "common/tool_help.h"
#include "common/version.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/design_estimates.h"
#include "survey/milestone_report.h"
#include "survey/plausibility.h"
#include "survey/survey_columns.h"
#include "survey/survey_file.h"
#include "survey/survey_import.h"
#include "survey/survey_report.h"
#include "survey/survey_statistics.h"
#include "survey_charts/survey_charts.h"
#include "tools/survey/tool_support.h"

// Named, not anonymous: the import commands (import_commands.cpp) use the
// helpers declared in tool_support.h.
namespace survey_tool {

// A command gets the arguments after its name.
using CommandFunction = int (*)(const ToolContext&, const std::vector<std::string>&);

struct Command {
  const char* name;
  const char* arguments;
  HelpText summary;
  CommandFunction run;
};

int TableCommand(const ToolContext&, const std::vector<std::string>&);
int ReportCommand(const ToolContext&, const std::vector<std::string>&);
int StatsCommand(const ToolContext&, const std::vector<std::string>&);
int MilestonesCommand(const ToolContext&, const std::vector<std::string>&);
int CheckCommand(const ToolContext&, const std::vector<std::string>&);
int ChartCommand(const ToolContext&, const std::vector<std::string>&);
int PlausibilityCommand(const ToolContext&, const std::vector<std::string>&);

// New commands are one line here and one function.
constexpr Command kCommands[] = {
    {"table", "FILE", HelpText::SurveyTable, &TableCommand},
    {"report", "[--database] [--flag0] [--exclude E] [--design D] FILE", HelpText::SurveyReport,
     &ReportCommand},
    {"stats", "[--flag0] [--exclude E] [--design D] FILE", HelpText::SurveyStats, &StatsCommand},
    {"milestones", "FILE", HelpText::SurveyMilestones, &MilestonesCommand},
    {"check", "FILE", HelpText::SurveyCheck, &CheckCommand},
    {"chart", "[--indicator I] [--by G] FILE", HelpText::SurveyChart, &ChartCommand},
    {"fields", "SOURCE", HelpText::SurveyFields, &FieldsCommand},
    {"import", "[--map COLUMN=FIELD ...] [--force] SOURCE OUT.qns", HelpText::SurveyImport,
     &ImportCommand},
    {"plausibility", "[--by team|cluster] FILE", HelpText::SurveyPlausibility,
     &PlausibilityCommand},
};

void Out(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void OutBytes(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void Err(const QString& text) {
  const QByteArray bytes = (QStringLiteral("mensor-survey: ") + text + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

void Usage(std::FILE* to, const char* head) {
  std::fprintf(to, "%s: mensor-survey [--reference standard|nchs] COMMAND [OPTIONS] FILE\n", head);
  for (const Command& c : kCommands)
    std::fprintf(to, "  %-10s %-28s %s\n", c.name, c.arguments,
                 LangOr(c.summary).toUtf8().constData());
  for (const HelpText line : {HelpText::SurveyExit1, HelpText::SurveyExit2})
    std::fprintf(to, "%s\n", LangOr(line).toUtf8().constData());
}

// The growth standard's table from the program folder, as loaded and
// checked; nullptr (with the message given) when it is missing or not the
// growth standard's: every z-score would be empty or wrong, a table no
// analyst should take for the survey's.
const ReferenceTableData* CheckedTable(const ToolContext& context) {
  static const ReferenceTableData none;
  if (context.selector == kReferenceNchs) return &none;
  const ProgramFolder& folder = *context.folder;
  switch (folder.reference.status) {
    case ReferenceLoadResult::Status::Loaded:
      return ProgramContext::Instance().referenceTable();
    case ReferenceLoadResult::Status::Missing:
      Err(LangOr(ToolText::ReferenceCannotBeRead).arg(folder.referencePath()));
      return nullptr;
    case ReferenceLoadResult::Status::Refused:
      break;
  }
  Err(LangOr(ToolText::NotTheGrowthStandard)
          .arg(folder.referencePath(), QString::fromStdString(folder.reference.problem)));
  return nullptr;
}

// The table of head circumference, arm circumference and skinfolds from the
// program folder, when it is there and right; otherwise nullptr, and the
// survey's columns 22..25 stay as the file holds them (a refused file is
// named on standard error).
// The further indicators' codes as the warning lists them: "A, B and C".
QString FurtherCodes() {
  QStringList codes;
  for (const IndicatorInfo& info : kIndicatorCatalog)
    if (IsFurther(info.indicator)) codes << QString::fromLatin1(info.code);
  const QString last = codes.takeLast();
  return codes.isEmpty() ? last : codes.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

const AdditionalReferenceTableData* CheckedAdditional(const ToolContext& context) {
  static const AdditionalReferenceTableData none;
  if (context.selector == kReferenceNchs) return &none;
  const ProgramFolder& folder = *context.folder;
  if (folder.additional.status == ReferenceLoadResult::Status::Refused) {
    Err(LangOr(ToolText::AdditionalRefusedSurvey)
            .arg(NotTheBuiltTableText(folder.additionalPath(), folder.additional.problem),
                 FurtherCodes()));
  }
  return ProgramContext::Instance().additionalTable();
}

// The FILE of a command and the flags it allows ("--flag0"); every flag
// given goes into `given`.
bool FileAndFlags(const std::vector<std::string>& args,
                  std::initializer_list<std::string_view> flags, std::set<std::string>& given,
                  std::string& file) {
  bool onlyFiles = false;
  for (const std::string& arg : args) {
    if (!onlyFiles && arg == "--") {
      onlyFiles = true;
    } else if (!onlyFiles && arg.size() > 1 && arg.front() == '-') {
      if (std::find(flags.begin(), flags.end(), arg) == flags.end()) {
        Err(LangOr(ToolText::UnknownOption).arg(QString::fromLocal8Bit(arg.c_str())));
        return false;
      }
      given.insert(arg);
    } else if (!file.empty()) {
      Err(LangOr(ToolText::OnlyOneFile));
      return false;
    } else {
      file = arg;
    }
  }
  if (file.empty()) Err(LangOr(ToolText::FileMissing));
  return !file.empty();
}

// The FILE of a command that takes no flags.
bool OneFile(const std::vector<std::string>& args, std::string& file) {
  std::set<std::string> none;
  return FileAndFlags(args, {}, none, file);
}

// False (with the message given) when `path` cannot be read as input.
bool InputAcceptable(const QString& path, bool lines) {
  const QString problem = InputFileProblem(path, lines);
  if (!problem.isEmpty()) Err(problem);
  return problem.isEmpty();
}

// What an interrupted save of `path` left, as the next open of the survey
// window deals with it; one line each.
QStringList LeftoverLines(const QString& path) {
  const InterruptedReplacement left = FindInterruptedReplacement(path);
  const auto name = [](const QString& p) { return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1); };
  const QString shown = name(path);
  // Beside the file by name, beside a linked file's target by path.
  const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
  const auto leftover = [&](const QString& p) {
    return p.left(p.lastIndexOf(QLatin1Char('/')) + 1) == folder ? name(p) : p;
  };
  QStringList lines;
  if (!left.committed.isEmpty()) {
    QString line = QStringLiteral(
                       "%1: a save was cut off after it was made: the next open puts %2 in "
                       "place")
                       .arg(shown, leftover(left.committed));
    if (PathExists(left.path))
      line += QStringLiteral(", keeping the present file as %1")
                  .arg(leftover(SurveyBackupName(left.path)));
    lines << line;
  }
  if (!left.unfinished.isEmpty()) {
    QString line =
        left.unfinishedEmpty
            ? QStringLiteral(
                  "%1: a save was cut off before it was made: the next open removes the empty %2")
                  .arg(shown, leftover(left.unfinished))
            : QStringLiteral(
                  "%1: a save was cut off before it was made: the next open sets %2 aside as "
                  "%3.unfinished-<date>-<time>")
                  .arg(shown, leftover(left.unfinished), leftover(left.path));
    if (left.committed.isEmpty() && PathExists(left.path))
      line += QStringLiteral(" and keeps %1 as it is").arg(shown);
    lines << line;
  }
  return lines;
}

struct Loaded {
  Survey survey;
  SurveyReadResult result;
};

// Reads and recomputes the survey; nullptr (with the message given) when it
// cannot be read as a survey at all, or the reference cannot be read.
std::unique_ptr<Loaded> Load(const ToolContext& context, const std::string& file) {
  const ReferenceTableData* table = CheckedTable(context);
  if (!table) return nullptr;
  auto loaded = std::make_unique<Loaded>();
  SurveyDocument fresh;
  NewSurvey(fresh, QDate(2000, 1, 1));
  loaded->survey = std::move(fresh.survey);
  const QString path = QFile::decodeName(file.c_str());
  if (!InputAcceptable(path, true)) return nullptr;
  // Read without a lock, as it was last saved.
  if (const std::optional<LockHolder> holder = OtherLockHolder(path)) {
    Err(LangOr(ToolText::SurveyOpenElsewhere).arg(path, holder->describe()));
  }
  if (!LeftoverLines(path).isEmpty()) Err(LangOr(ToolText::SaveCutOffWarning).arg(path));
  const AdditionalReferenceTableData* more = CheckedAdditional(context);
  loaded->result = ReadSurvey(path, loaded->survey, {context.selector, table, more});
  if (!loaded->result.ok) {
    Err(QStringLiteral("%1: %2").arg(path, loaded->result.error));
    return nullptr;
  }
  return loaded;
}

// The report titles and labels, and the variable labels of a survey file,
// are texts of the program's language file; without it every table would
// be headed by an empty label.
bool LoadLanguage(const ToolContext& context, ToolText what) {
  if (context.folder->languageLoaded) return true;
  Err(LangOr(ToolText::LanguageCannotBeRead).arg(context.folder->languagePath(), LangOr(what)));
  return false;
}

QString ProblemLine(const SurveyProblem& p) {
  return QStringLiteral("line %1: %2").arg(p.line).arg(p.text);
}

bool Flush() {
  if (std::fflush(stdout) == 0) return true;
  Err(LangOr(ToolText::CannotWriteOutput));
  return false;
}

// Parts of the file lost to the survey: lines not read, or rows a save
// cannot keep.
bool NotWhole(const SurveyReadResult& result) {
  return !result.problems.empty() || result.rowsWithoutEntryColumn > 0;
}

// After the output: what was not read of the file goes to standard error,
// and then the exit status is 1, as the output is not the whole file's. The
// notes on the file (UTF-8 text, rows a save cannot keep) go there too.
int Finish(const std::string& file, const Loaded& loaded) {
  if (!Flush()) return 1;
  const QString name = QFile::decodeName(file.c_str());
  for (const SurveyProblem& p : loaded.result.problems)
    Err(QStringLiteral("%1: not all of it was read: %2").arg(name, ProblemLine(p)));
  for (const QString& note : SurveyReadNotes(loaded.result))
    Err(QStringLiteral("%1: %2").arg(name, note));
  return NotWhole(loaded.result) ? 1 : 0;
}

// What a report reads besides the table, as the survey window hands it
// over.
SurveyReportInput ReportInput(const ToolContext& context, const Survey& survey, bool flagZero) {
  return SurveyReportInputFor(survey, context.selector, flagZero);
}

int TableCommand(const ToolContext& context, const std::vector<std::string>& args) {
  std::string file;
  if (!OneFile(args, file)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  const TextTable& table = loaded->survey.table;
  const int last = LastHeaderColumn(table);

  QString out;
  auto appendRow = [&](int row) {
    for (int c = 1; c <= last; ++c) {
      if (c > 1) out += QLatin1Char('\t');
      out += table.text(c, row);
    }
    out += QLatin1Char('\n');
  };
  appendRow(0);
  for (int r = 1; r < table.rowCount(); ++r) {
    if (!IsSurveyRow(table, r)) continue;
    appendRow(r);
    if (out.size() > (1 << 20)) {
      Out(out);
      out.clear();
    }
  }
  Out(out);
  return Finish(file, *loaded);
}

bool OptionValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
                 std::optional<std::string>& value);

// Takes "--exclude fixed|smart" (which flags the flag-0 evaluation leaves
// out; asking for it asks for that evaluation) and "--design cluster|srs"
// out of `args`. False (with the message given) for another value.
bool TakeSurveyChoices(std::vector<std::string>& args, std::optional<FlagExclusion>& exclusion,
                       SurveyDesign& design) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string> value;
    if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (OptionValue(args, i, "--exclude", value)) {
      if (value != "fixed" && value != "smart") {
        Err(LangOr(ToolText::UnknownExclusion).arg(QString::fromLocal8Bit(value->c_str())));
        return false;
      }
      exclusion = *value == "smart" ? FlagExclusion::Smart : FlagExclusion::FixedLimits;
    } else if (OptionValue(args, i, "--design", value)) {
      const QString name = QString::fromLocal8Bit(value->c_str());
      const std::optional<SurveyDesign> named = SurveyDesignNamed(name);
      if (!named) {
        Err(LangOr(ToolText::UnknownDesign).arg(name));
        return false;
      }
      design = *named;
    } else {
      rest.push_back(args[i]);
    }
  }
  args = std::move(rest);
  return true;
}

int ReportCommand(const ToolContext& context, const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  std::optional<FlagExclusion> exclusion;
  SurveyDesign design = SurveyDesign::Cluster;
  if (!TakeSurveyChoices(args, exclusion, design)) return 2;
  std::string file;
  std::set<std::string> flags;
  if (!FileAndFlags(args, {"--database", "--flag0"}, flags, file)) return 2;
  if (!LoadLanguage(context)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  loaded->survey.options.flagExclusion = exclusion.value_or(FlagExclusion::FixedLimits);
  SurveyReportInput input =
      ReportInput(context, loaded->survey, flags.contains("--flag0") || exclusion);
  input.design = design;
  const TextTable& table = loaded->survey.table;
  const QString report = flags.contains("--database") ? BuildDatabaseReport(table, input)
                                                      : BuildStandardReport(table, input);
  // Through the file's bytes, so that what cannot be written in
  // Windows-1252 shows as it would in the spreadsheet.
  Out(FromCp1252(SurveyReportFileBytes(report)));
  return Finish(file, *loaded);
}

int StatsCommand(const ToolContext& context, const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  std::optional<FlagExclusion> exclusion;
  SurveyDesign design = SurveyDesign::Cluster;
  if (!TakeSurveyChoices(args, exclusion, design)) return 2;
  std::string file;
  std::set<std::string> flags;
  if (!FileAndFlags(args, {"--flag0"}, flags, file)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  loaded->survey.options.flagExclusion = exclusion.value_or(FlagExclusion::FixedLimits);
  const SurveyReportInput input =
      ReportInput(context, loaded->survey, flags.contains("--flag0") || exclusion);
  // Each line under the design asked for: a line of one cluster has no
  // cluster-sample interval.
  const SurveySample sample(loaded->survey.table, input.statistics);
  const std::vector<StatisticsRecord> records = StandardReportStatistics(sample, input.ageGroups);
  const std::vector<DesignEstimates> designs =
      StandardReportDesignEstimates(sample, input.ageGroups, records, design);
  Out(FormatStatisticsTsv(records, &designs));
  return Finish(file, *loaded);
}

int MilestonesCommand(const ToolContext& context, const std::vector<std::string>& args) {
  std::string file;
  if (!OneFile(args, file)) return 2;
  if (!LoadLanguage(context)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  OutBytes(MilestoneReportFileBytes(BuildMilestoneReport(loaded->survey)));
  return Finish(file, *loaded);
}

int CheckCommand(const ToolContext& context, const std::vector<std::string>& args) {
  std::string file;
  if (!OneFile(args, file)) return 2;
  // Named before the file is read, so that a file a cut-off save left
  // missing still gets them told.
  const QStringList leftovers = LeftoverLines(QFile::decodeName(file.c_str()));
  if (!leftovers.isEmpty()) {
    Out(leftovers.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (!Flush()) return 2;
  }
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  QString out;
  for (const SurveyProblem& p : loaded->result.problems) out += ProblemLine(p) + QLatin1Char('\n');
  for (const QString& note : SurveyReadNotes(loaded->result)) out += note + QLatin1Char('\n');
  Out(out);
  if (!Flush()) return 2;
  return NotWhole(loaded->result) || !leftovers.isEmpty() ? 1 : 0;
}

// Figures with a point and up to ten significant digits, whatever the
// regional formats, as `stats` writes them.
void AppendNumber(QString& line, double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 10);
  line += QLatin1String(buffer.data(), result.ptr - buffer.data());
}

// The value of "--name VALUE" or "--name=VALUE" at args[i] (i moves past
// it); false when args[i] is not that option.
bool OptionValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
                 std::optional<std::string>& value) {
  const std::string& arg = args[i];
  if (arg == name) {
    value = i + 1 < args.size() ? std::optional<std::string>(args[++i]) : std::string();
    return true;
  }
  if (arg.starts_with(std::string(name) + "=")) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

int ChartCommand(const ToolContext& context, const std::vector<std::string>& args) {
  SurveyChartRequest request;
  request.reference = context.selector;
  std::vector<std::string> rest;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string> value;
    if (onlyFiles || args[i] == "--") {
      onlyFiles = true;
      rest.push_back(args[i]);
    } else if (OptionValue(args, i, "--indicator", value)) {
      const Indicator indicators[] = {Indicator::Whz, Indicator::Haz, Indicator::Waz,
                                      Indicator::Baz};
      const auto found = std::find_if(std::begin(indicators), std::end(indicators),
                                      [&](Indicator k) { return *value == IndicatorName(k); });
      if (found == std::end(indicators)) {
        Err(LangOr(ToolText::UnknownIndicator).arg(QString::fromLocal8Bit(value->c_str())));
        return 2;
      }
      request.indicator = *found;
    } else if (OptionValue(args, i, "--by", value)) {
      const std::pair<const char*, SurveyChartGrouping> groupings[] = {
          {"all", SurveyChartGrouping::All},
          {"sex", SurveyChartGrouping::Sex},
          {"cluster", SurveyChartGrouping::Cluster},
          {"age", SurveyChartGrouping::Age}};
      const auto found = std::find_if(std::begin(groupings), std::end(groupings),
                                      [&](const auto& g) { return *value == g.first; });
      if (found == std::end(groupings)) {
        Err(LangOr(ToolText::UnknownChartGrouping).arg(QString::fromLocal8Bit(value->c_str())));
        return 2;
      }
      request.grouping = found->second;
    } else {
      rest.push_back(args[i]);
    }
  }
  std::string file;
  if (!OneFile(rest, file)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  const SurveyChart chart = BuildSurveyChart(loaded->survey, request);

  QString out;
  auto field = [&](double v) {
    out += QLatin1Char('\t');
    AppendNumber(out, v);
  };
  if (request.grouping == SurveyChartGrouping::All ||
      request.grouping == SurveyChartGrouping::Sex) {
    out += QStringLiteral("set\tn\tweighted_n\tmean\tsd\th\tstep\n");
    for (const DistributionFigures& c : chart.curves) {
      out += c.set;
      field(c.n);
      field(c.weightedN);
      if (c.drawn) {
        for (const double v : {c.mean, c.sd, c.h, c.step}) field(v);
      } else {
        out += QStringLiteral("\t\t\t\t");
      }
      out += QLatin1Char('\n');
    }
    out += QStringLiteral("set\tz\tdensity\tx\ty\n");
    for (const DistributionFigures& c : chart.curves) {
      for (const DensityPoint& p : c.points) {
        out += c.set;
        field(p.x);
        field(p.density);
        field(p.at.x());
        field(p.at.y());
        out += QLatin1Char('\n');
      }
    }
  } else {
    out += QStringLiteral("label\tn\tmean\tsd\tleft\ttop\tright\tbottom\twhisker\n");
    for (const BarFigures& b : chart.bars) {
      out += b.label;
      field(b.n);
      field(b.mean);
      field(b.sd);
      if (b.drawn) {
        for (const int v :
             {b.left, std::min(b.base, b.top), b.right, std::max(b.base, b.top), b.whiskerEnd})
          field(v);
      } else {
        out += QStringLiteral("\t\t\t\t\t");
      }
      out += QLatin1Char('\n');
    }
  }
  Out(out);
  for (const DistributionFigures& c : chart.curves)
    if (!c.drawn)
      Err(LangOr(ToolText::TooFewForDistribution)
              .arg(c.set)
              .arg(c.n)
              .arg(QString::fromLatin1(IndicatorName(request.indicator)))
              .arg(kDistributionMinimum));
  return Finish(file, *loaded);
}

int PlausibilityCommand(const ToolContext& context, const std::vector<std::string>& args) {
  PlausibilityGrouping by = PlausibilityGrouping::All;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string> value;
    if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (!OptionValue(args, i, "--by", value)) {
      rest.push_back(args[i]);
    } else if (value == "team" || value == "cluster") {
      by = *value == "team" ? PlausibilityGrouping::Team : PlausibilityGrouping::Cluster;
    } else {
      Err(LangOr(ToolText::UnknownPlausibilityGrouping)
              .arg(QString::fromLocal8Bit(value.value_or(std::string()).c_str())));
      return 2;
    }
  }
  std::string file;
  if (!OneFile(rest, file)) return 2;
  const std::unique_ptr<Loaded> loaded = Load(context, file);
  if (!loaded) return 2;
  Out(FormatPlausibilityTsv(CheckPlausibility(loaded->survey.table, by)));
  return Finish(file, *loaded);
}

}  // namespace survey_tool

using namespace survey_tool;

int main(int argc, char** argv) {
  // The messages below come from the language file, as --help does.
  LoadHelpLanguage(argv[0]);
  ToolContext context;
  const Command* command = nullptr;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view reference;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout, "Usage");
      const QString options = QLatin1Char('\n') + LangOr(HelpText::Options) + QLatin1Char('\n') +
                              OptionLine("  --reference standard|nchs  ", HelpText::Reference) +
                              OptionLine("  --help                     ", HelpText::ThisText) +
                              OptionLine("  --version                  ", HelpText::TheVersion);
      std::fputs(options.toUtf8().constData(), stdout);
      return 0;
    }
    if (arg == "--version") {
      PrintVersion("mensor-survey");
      return 0;
    }
    if (arg == "--reference") {
      if (i + 1 >= argc) {
        Err(LangOr(ToolText::ReferenceNeedsValue));
        Usage(stderr);
        return 2;
      }
      reference = argv[++i];
    } else if (arg.starts_with("--reference=")) {
      reference = arg.substr(std::string_view("--reference=").size());
    }
    if (!reference.empty() || arg.starts_with("--reference")) {
      if (reference == "standard") {
        context.selector = kReferenceGrowthStandard;
      } else if (reference == "nchs") {
        context.selector = kReferenceNchs;
      } else {
        Err(LangOr(ToolText::UnknownReferenceOf)
                .arg(QString::fromLocal8Bit(reference.data(), static_cast<int>(reference.size()))));
        return 2;
      }
      continue;
    }
    if (command == nullptr && !arg.starts_with("-")) {
      for (const Command& c : kCommands)
        if (arg == c.name) command = &c;
      if (command == nullptr) {
        Err(LangOr(ToolText::UnknownCommand).arg(QString::fromLocal8Bit(argv[i])));
        Usage(stderr);
        return 2;
      }
      continue;
    }
    rest.emplace_back(arg);
  }
  if (command == nullptr) {
    Usage(stderr);
    return 2;
  }
  // The program folder as the program loads it, checked the same way; the
  // reference files only where the growth standard is used.
  const ProgramFolder& folder = ProgramContext::Instance().Load(
      ExecutableFolder(argv[0]),
      ProgramFolder::kLanguage |
          (context.selector == kReferenceNchs ? 0U : unsigned{ProgramFolder::kReferences}));
  context.folder = &folder;
  return command->run(context, rest);
}
