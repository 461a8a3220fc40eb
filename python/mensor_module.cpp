// The compiled half of the Python module `mensor`: the engine over whole
// columns, and the survey file as mensor-survey reads it. The Python half
// (mensor/__init__.py) turns what callers pass into the columns taken here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/cpu_count.h"
#include "common/engine_inputs.h"
#include "common/program_context.h"
#include "common/text.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "survey/survey_data.h"
#include "survey/survey_file.h"
#include "survey/survey_report.h"
#include "tools/zscores/zscores_table.h"

namespace py = pybind11;

namespace {

// One input column: numbers (float64), texts (fixed-width bytes, NUL
// padded, as NumPy's "S" arrays hold them), or none at all.
class InputColumn {
 public:
  InputColumn() = default;  // none
  InputColumn(const py::object& value, py::ssize_t rows, const char* name) {
    if (value.is_none()) return;
    if (!py::isinstance<py::array>(value))
      throw py::type_error(std::string(name) + " must be a NumPy array");
    const auto array = py::reinterpret_borrow<py::array>(value);
    if (array.ndim() != 1 || array.shape(0) != rows)
      throw py::value_error(std::string(name) + " must be a column as long as sex");
    if (!(array.flags() & py::array::c_style))
      throw py::value_error(std::string(name) + " must be contiguous");
    const char kind = array.dtype().kind();
    if (kind == 'f' && array.itemsize() == sizeof(double)) {
      numbers_ = static_cast<const double*>(array.data());
    } else if (kind == 'S') {
      texts_ = static_cast<const char*>(array.data());
      width_ = static_cast<std::size_t>(array.itemsize());
    } else {
      throw py::type_error(std::string(name) + " must be float64 or bytes");
    }
    keep_ = array;
  }

  bool present() const { return numbers_ != nullptr || texts_ != nullptr; }
  bool onebyte() const { return texts_ != nullptr && width_ == 1; }
  const char* texts() const { return texts_; }
  const double* numbers() const { return numbers_; }

  // The field of row `i` as the table would hold it (texts only).
  std::string_view text(std::size_t i) const {
    const char* p = texts_ + i * width_;
    return {p, strnlen(p, width_)};
  }

  // A number read as the batch tool reads its field.
  double number(std::size_t i) const {
    if (numbers_ != nullptr) return numbers_[i];
    return ParseReal(text(i));
  }

 private:
  py::object keep_;  // the array, kept alive
  const double* numbers_ = nullptr;
  const char* texts_ = nullptr;
  std::size_t width_ = 0;
};

// A code column (sex, position, oedema) read through the tool's function
// for its field: a text as it stands; a number that is one digit as the
// field holding that digit ("1", "2" for sex), anything else as empty. A
// column of single bytes, as NumPy holds "m"/"w" or "l"/"h", is read
// through a table of the function's answers, one per byte.
class CodeColumn {
 public:
  using Function = char (*)(std::string_view);

  CodeColumn(const InputColumn& column, Function function, char absent)
      : column_(column), function_(function), absent_(absent), onebyte_(column.onebyte()) {
    if (!onebyte_) return;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      byte_codes_[static_cast<std::size_t>(b)] =
          function(b == 0 ? std::string_view() : std::string_view(&c, 1));
    }
  }

  char operator()(std::size_t i) const {
    if (onebyte_) return byte_codes_[static_cast<unsigned char>(column_.texts()[i])];
    if (column_.texts() != nullptr) return function_(column_.text(i));
    if (column_.numbers() == nullptr) return absent_;
    const double v = column_.numbers()[i];
    if (v >= 0 && v <= 9 && v == std::floor(v)) {
      const char digit = static_cast<char>('0' + static_cast<int>(v));
      return function_(std::string_view(&digit, 1));
    }
    return function_(std::string_view());
  }

 private:
  const InputColumn& column_;
  Function function_;
  char absent_;  // what the record holds when the column is not given
  bool onebyte_;
  std::array<char, 256> byte_codes_{};
};

// The result columns in the order of the tool's header.
std::vector<std::string> OutputNames() {
  std::vector<std::string> names;
  std::string_view header = kResultHeader;
  while (!header.empty()) {
    header.remove_prefix(1);  // the TAB
    const std::size_t tab = header.find('\t');
    names.emplace_back(header.substr(0, tab));
    header = tab == std::string_view::npos ? std::string_view() : header.substr(tab);
  }
  return names;
}

struct Inputs {
  InputColumn sex, age, weight, height, position, oedema;
  MeasurementArray<InputColumn> measured;  // a further indicator's own input
};

// What the first four indicators need besides sex: without one of them no
// row can have a value. A further indicator needs the age and its own
// measurement.
struct FirstInputs {
  Indicator indicator;
  bool age, weight, height;
};

constexpr FirstInputs kFirstInputs[] = {
    {Indicator::Waz, true, true, false},
    {Indicator::Haz, true, false, true},
    {Indicator::Whz, false, true, true},
    {Indicator::Baz, true, true, true},
};

bool Computable(Indicator indicator, const Inputs& in, char selector) {
  if (selector == kReferenceNchs && !Info(indicator).nchs) return false;
  if (const MeasurementInfo* m = MeasurementOf(indicator))
    return in.age.present() && in.measured[m->measurement].present();
  for (const FirstInputs& c : kFirstInputs)
    if (c.indicator == indicator)
      return (!c.age || in.age.present()) && (!c.weight || in.weight.present()) &&
             (!c.height || in.height.present());
  return false;
}

// Where the results of row i go; null for a column no row can have a value
// in (the caller makes those NaN without memory of their own).
struct Outputs {
  IndicatorArray<double*> z{};
  IndicatorArray<double*> pct{};
  double* bmi = nullptr;
  uint32_t* position = nullptr;  // code points, as NumPy's "U1" holds them
  bool further = false;          // a further indicator is computed
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NumPy asks for transparent huge pages for arrays of 4 MiB and more. A
// result column is written once, row by row, and small pages cost less
// there: a huge page is cleared in one go, beyond the caches, before the
// rows write it again, and its fault may wait for the kernel to compact
// memory. Only the hint changes; NumPy keeps and frees the memory.
void PreferSmallPages(py::array& column) {
  constexpr py::ssize_t kNumpyHugePageBytes = py::ssize_t{1} << 22;
  if (column.nbytes() < kNumpyHugePageBytes) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(column.mutable_data());
  const std::uintptr_t end = begin + static_cast<std::uintptr_t>(column.nbytes());
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = end / page * page;
  // A kernel without huge pages refuses the hint; nothing depends on it.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_NOHUGEPAGE);
}

// A one-dimensional result column of `rows` items of `dtype`, not yet
// touched.
template <typename T>
std::pair<py::array, T*> ResultColumn(const py::dtype& dtype, py::ssize_t rows) {
  py::array column(dtype, std::vector<py::ssize_t>{rows});
  PreferSmallPages(column);
  return {column, static_cast<T*>(column.mutable_data())};
}

void ComputeRows(const Inputs& in, const Outputs& out, std::size_t begin, std::size_t end,
                 char selector) {
  const CodeColumn sex(in.sex, SexCode, ' ');
  const CodeColumn position(in.position, PositionCode, ' ');
  const CodeColumn oedema(in.oedema, OedemaCode, 'n');
  const CalcRecordData blank = BlankZscoresRecord();
  for (std::size_t i = begin; i < end; ++i) {
    CalcRecordData rec = blank;
    rec.sex = sex(i);
    if (in.age.present()) rec.age_days = AgeDays(in.age.number(i));
    if (in.weight.present()) rec.weight_g = EngineThousandths(in.weight.number(i));
    if (in.height.present()) rec.height_x1000 = EngineThousandths(in.height.number(i));
    rec.position = position(i);
    rec.oedema = oedema(i);
    if (out.further) {
      for (const BodyMeasurement m : kMeasurements)
        if (in.measured[m].present()) rec.measured[m] = EngineThousandths(in.measured[m].number(i));
      CalculateScores(rec, selector, ReferenceTable, AdditionalReferenceTable);
    } else {
      // The further indicators' columns are not asked for: the first four
      // only, which that overload computes the same.
      CalculateScores(rec, selector, ReferenceTable);
    }

    for (const Indicator k : kIndicators) {
      double* const z = out.z[k];
      if (z == nullptr) continue;
      const bool computed = ZscoreComputed(rec.z[k]);
      z[i] = computed ? rec.z[k] : kNaN;
      out.pct[k][i] = computed ? rec.pct[k] : kNaN;
    }
    if (out.bmi != nullptr) out.bmi[i] = BmiComputed(rec.bmi) ? rec.bmi : kNaN;
    out.position[i] =
        rec.position == 'l' || rec.position == 'h' ? static_cast<uint32_t>(rec.position) : 0;
  }
}

// Rows a thread gets at the least: below it, starting a thread costs more
// than the rows.
constexpr std::size_t kRowsPerThread = 16 * 1024;

// The result columns some row can have a value in, by name; the others are
// left out (NaN on every row).
py::dict Zscores(char selector, const py::object& sex, const py::object& age,
                 const py::object& weight, const py::object& height, const py::object& position,
                 const py::object& oedema, const py::kwargs& measurements) {
  if (!py::isinstance<py::array>(sex)) throw py::type_error("sex must be a NumPy array");
  const auto sex_array = py::reinterpret_borrow<py::array>(sex);
  if (sex_array.ndim() != 1) throw py::value_error("sex must be a column");
  const py::ssize_t rows = sex_array.shape(0);
  Inputs in{{sex, rows, "sex"},
            {age, rows, "age_days"},
            {weight, rows, "weight_kg"},
            {height, rows, "height_cm"},
            {position, rows, "position"},
            {oedema, rows, "oedema"},
            {}};
  // The measurements by the catalog's column names; each is given, None or
  // left out.
  std::size_t named = 0;
  for (const MeasurementInfo& m : kMeasurementCatalog) {
    if (!measurements.contains(m.column)) continue;
    in.measured[m.measurement] = InputColumn(measurements[m.column], rows, m.column);
    ++named;
  }
  if (named != measurements.size()) throw py::type_error("zscores: an unknown input column");

  py::dict result;
  Outputs out;
  const auto numbers = [&](const char* name) {
    auto [column, data] = ResultColumn<double>(py::dtype::of<double>(), rows);
    result[name] = column;
    return data;
  };
  for (const IndicatorInfo& info : kIndicatorCatalog) {
    if (!Computable(info.indicator, in, selector)) continue;
    out.z[info.indicator] = numbers(("z_" + std::string(info.batch_name)).c_str());
    out.pct[info.indicator] = numbers(("pct_" + std::string(info.batch_name)).c_str());
    if (IsFurther(info.indicator)) out.further = true;
  }
  if (in.weight.present() && in.height.present()) out.bmi = numbers("bmi");
  {
    auto [column, data] = ResultColumn<uint32_t>(py::dtype("U1"), rows);
    out.position = data;
    result["position_used"] = column;
  }

  const auto n = static_cast<std::size_t>(rows);
  {
    py::gil_scoped_release release;
    const std::size_t threads =
        std::clamp<std::size_t>(n / kRowsPerThread, 1, static_cast<std::size_t>(UsableCpuCount()));
    if (threads == 1) {
      ComputeRows(in, out, 0, n, selector);
    } else {
      std::vector<std::thread> workers;
      workers.reserve(threads);
      for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(ComputeRows, std::cref(in), std::cref(out), n * t / threads,
                             n * (t + 1) / threads, selector);
      }
      for (std::thread& w : workers) w.join();
    }
  }
  return result;
}

const char* StatusName(ReferenceLoadResult::Status status) {
  switch (status) {
    case ReferenceLoadResult::Status::Loaded:
      return "loaded";
    case ReferenceLoadResult::Status::Missing:
      return "missing";
    case ReferenceLoadResult::Status::Refused:
      return "refused";
  }
  return "missing";
}

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Loads the module's folder as the tools load theirs: the language file and
// both reference files, checked against the digests of this build. Tells
// the Python half how each went; it decides what stops the import.
py::dict LoadFolder(const std::string& directory) {
  const ProgramFolder& folder = ProgramContext::Instance().LoadFrom(
      QFile::decodeName(directory.c_str()),
      ProgramFolder::kLanguage | ProgramFolder::kReferences | ProgramFolder::kOnlyRead);
  // A refused file comes with the message the tools give.
  const auto part = [](const QString& path, const ReferenceLoadResult& r) {
    const std::string text = r.status == ReferenceLoadResult::Status::Refused
                                 ? NotTheBuiltTableText(path, r.problem).toStdString()
                                 : r.problem;
    return py::make_tuple(Native(path), StatusName(r.status), text);
  };
  py::dict parts;
  parts["reference"] = part(folder.referencePath(), folder.reference);
  parts["additional"] = part(folder.additionalPath(), folder.additional);
  parts["language"] = py::make_tuple(Native(folder.languagePath()),
                                     folder.languageLoaded ? "loaded" : "missing", "");
  return parts;
}

std::vector<std::string> Texts(const QStringList& list) {
  std::vector<std::string> texts;
  for (const QString& s : list) texts.push_back(s.toStdString());
  return texts;
}

struct LoadedSurvey {
  Survey survey;
  SurveyReadResult result;
};

// The survey read and recomputed as mensor-survey reads it (a new survey,
// then the file, against the module's tables).
LoadedSurvey ReadRecomputed(const std::string& path, char selector) {
  static const ReferenceTableData none;
  const ReferenceTableData* table = &none;
  const AdditionalReferenceTableData* more = nullptr;
  if (selector != kReferenceNchs) {
    table = ProgramContext::Instance().referenceTable();
    if (table == nullptr)
      throw py::value_error(
          "the growth standard's table is not loaded (reference=\"nchs\" needs none)");
    more = ProgramContext::Instance().additionalTable();
  }
  LoadedSurvey loaded;
  const QString name = QFile::decodeName(path.c_str());
  {
    py::gil_scoped_release release;
    // Reading sets the process-wide date order of the file, so one survey
    // is read at a time, whichever Python threads ask.
    static std::mutex reading;
    std::lock_guard lock(reading);
    SurveyDocument fresh;
    NewSurvey(fresh, QDate(2000, 1, 1));
    loaded.survey = std::move(fresh.survey);
    loaded.result = ReadSurvey(name, loaded.survey, {selector, table, more});
  }
  if (!loaded.result.ok) throw py::value_error(path + ": " + loaded.result.error.toStdString());
  return loaded;
}

// What the reading left out and the notes on the file, as mensor-survey
// tells them.
std::vector<std::string> ReadWarnings(const LoadedSurvey& loaded) {
  std::vector<std::string> lines;
  for (const SurveyProblem& p : loaded.result.problems)
    lines.push_back(QStringLiteral("not all of it was read: line %1: %2")
                        .arg(p.line)
                        .arg(p.text)
                        .toStdString());
  for (const std::string& note : Texts(SurveyReadNotes(loaded.result))) lines.push_back(note);
  return lines;
}

// The headers and the survey rows as `mensor-survey table` writes them.
py::tuple ReadSurveyTable(const std::string& path, char selector) {
  const LoadedSurvey loaded = ReadRecomputed(path, selector);
  const TextTable& table = loaded.survey.table;
  const int last = LastHeaderColumn(table);
  std::vector<std::string> headers;
  for (int c = 1; c <= last; ++c) headers.push_back(table.text(c, 0).toStdString());
  std::vector<std::vector<std::string>> columns(static_cast<std::size_t>(last));
  for (int r = 1; r < table.rowCount(); ++r) {
    if (!IsSurveyRow(table, r)) continue;
    for (int c = 1; c <= last; ++c)
      columns[static_cast<std::size_t>(c - 1)].push_back(table.text(c, r).toStdString());
  }
  return py::make_tuple(headers, columns, ReadWarnings(loaded));
}

// The figures of `mensor-survey stats` as its TSV; `design` "cluster" or
// "srs" as its --design.
py::tuple SurveyStatsTsv(const std::string& path, char selector, bool flagZeroOnly,
                         const std::string& design) {
  const std::optional<SurveyDesign> named = SurveyDesignNamed(QString::fromStdString(design));
  if (!named) throw py::value_error("design must be 'cluster' or 'srs', not '" + design + "'");
  const LoadedSurvey loaded = ReadRecomputed(path, selector);
  const SurveyReportInput input = SurveyReportInputFor(loaded.survey, selector, flagZeroOnly);
  QString tsv;
  {
    py::gil_scoped_release release;
    const SurveySample sample(loaded.survey.table, input.statistics);
    const std::vector<StatisticsRecord> records = StandardReportStatistics(sample, input.ageGroups);
    const std::vector<DesignEstimates> designs =
        StandardReportDesignEstimates(sample, input.ageGroups, records, *named);
    tsv = FormatStatisticsTsv(records, &designs);
  }
  return py::make_tuple(tsv.toStdString(), ReadWarnings(loaded));
}

}  // namespace

PYBIND11_MODULE(_mensor, m) {
  m.doc() = "The engine and the survey reader of MENSOR-2005 (use the package mensor).";
  m.def("output_names", &OutputNames);
  m.def("load_folder", &LoadFolder, py::arg("directory"));
  m.def("zscores", &Zscores, py::arg("selector"), py::arg("sex"), py::arg("age_days"),
        py::arg("weight_kg"), py::arg("height_cm"), py::arg("position"), py::arg("oedema"));
  m.def("measurement_names", [] {
    std::vector<std::string> names;
    for (const MeasurementInfo& info : kMeasurementCatalog) names.emplace_back(info.column);
    return names;
  });
  m.def("read_survey_table", &ReadSurveyTable, py::arg("path"), py::arg("selector"));
  m.def("survey_stats_tsv", &SurveyStatsTsv, py::arg("path"), py::arg("selector"),
        py::arg("flag_zero_only"), py::arg("design") = "cluster");
  m.attr("GROWTH_STANDARD") = py::str(std::string(1, kReferenceGrowthStandard));
  m.attr("NCHS") = py::str(std::string(1, kReferenceNchs));
}
