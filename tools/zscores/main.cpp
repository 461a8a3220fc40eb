// mensor-zscores [--reference standard|nchs] [FILE]
//
// Indicators for every row of a TAB-separated table, for analysts working
// outside the windows. The input is streamed: read in chunks of lines that
// threads compute and written back in input order, with a bounded number
// of chunks in flight, so memory does not grow with the table.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/cpu_count.h"
#include "common/program_context.h"
#include "common/tool_help.h"
#include "common/version.h"
#include "engine/indicators.h"
#include "engine/reference_table.h"
#include "tools/zscores/line_reader.h"
#include "tools/zscores/zscores_table.h"

namespace {

constexpr const char* kUsage = "usage: mensor-zscores [--reference standard|nchs] [FILE]\n";

QString HelpPage() {
  return WrappedParagraph(LangOr(HelpText::Zscores)) + QLatin1Char('\n') +
         LangOr(HelpText::Options) + QLatin1Char('\n') +
         OptionLine("  --reference standard|nchs  ", HelpText::Reference) +
         OptionLine("  --help                     ", HelpText::ThisText) +
         OptionLine("  --version                  ", HelpText::TheVersion) + QLatin1Char('\n') +
         WrappedParagraph(LangOr(HelpText::ProgramFolder));
}

// One message of the tool on standard error, after its name.
void Complain(const std::string& text) {
  const std::string line = "mensor-zscores: " + text + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

struct Options {
  char selector = kReferenceGrowthStandard;
  std::string file;  // empty: standard input
};

enum class Parsed { kRun, kHelp, kVersion, kBadUsage };

Parsed ParseArguments(int argc, char** argv, Options& options) {
  bool have_file = false;
  bool only_files = false;
  auto set_reference = [&](std::string_view value) {
    if (value == "standard") {
      options.selector = kReferenceGrowthStandard;
    } else if (value == "nchs") {
      options.selector = kReferenceNchs;
    } else {
      Complain(ToolMessage(ToolText::UnknownReference, {value}));
      return false;
    }
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!only_files && arg == "--") {
      only_files = true;
    } else if (!only_files && (arg == "--help" || arg == "-h")) {
      return Parsed::kHelp;
    } else if (!only_files && arg == "--version") {
      return Parsed::kVersion;
    } else if (!only_files && arg == "--reference") {
      if (i + 1 >= argc) {
        Complain(ToolMessage(ToolText::ReferenceNeedsValue));
        return Parsed::kBadUsage;
      }
      if (!set_reference(argv[++i])) return Parsed::kBadUsage;
    } else if (!only_files && arg.starts_with("--reference=")) {
      if (!set_reference(arg.substr(std::strlen("--reference=")))) return Parsed::kBadUsage;
    } else if (!only_files && arg.size() > 1 && arg.front() == '-') {
      Complain(ToolMessage(ToolText::UnknownOption, {arg}));
      return Parsed::kBadUsage;
    } else {
      if (have_file) {
        Complain(ToolMessage(ToolText::OnlyOneFile));
        return Parsed::kBadUsage;
      }
      have_file = true;
      options.file = arg == "-" ? std::string() : std::string(arg);
    }
  }
  return Parsed::kRun;
}

// Reads from a file descriptor, keeping the errno of a failed read.
struct FdSource {
  int fd;
  int* error;
  std::ptrdiff_t operator()(char* data, std::size_t size) const {
    for (;;) {
      const ssize_t n = ::read(fd, data, size);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      *error = errno;
      return -1;
    }
  }
};

// The growth standard's table from the program folder (ReferenceTable). A
// missing file is one warning; its indicators come out empty. A file whose
// content is not the growth standard's the build made is refused: false,
// and the message names it.
bool CheckReference(const ProgramFolder& folder) {
  const std::string path = QFile::encodeName(folder.referencePath()).toStdString();
  switch (folder.reference.status) {
    case ReferenceLoadResult::Status::Refused:
      Complain(NotTheBuiltTableText(folder.referencePath(), folder.reference.problem)
                   .toLocal8Bit()
                   .toStdString());
      return false;
    case ReferenceLoadResult::Status::Missing:
      Complain(ToolMessage(ToolText::ReferenceMissingWarning, {path}));
      break;
    case ReferenceLoadResult::Status::Loaded:
      break;
  }
  return true;
}

// The second table (head circumference, arm circumference, skinfolds).
// Missing or refused, those columns stay empty and the rest is computed as
// always; a table that asks for them hears why.
void CheckAdditional(const ProgramFolder& folder, const TableLayout& layout) {
  const std::string path = QFile::encodeName(folder.additionalPath()).toStdString();
  if (folder.additional.status == ReferenceLoadResult::Status::Refused) {
    const std::string why = NotTheBuiltTableText(folder.additionalPath(), folder.additional.problem)
                                .toLocal8Bit()
                                .toStdString();
    Complain(ToolMessage(ToolText::AdditionalRefusedWarning, {why}));
  } else if (layout.has_further &&
             folder.additional.status == ReferenceLoadResult::Status::Missing) {
    Complain(ToolMessage(ToolText::AdditionalMissingWarning, {path}));
  }
}

bool Write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// One chunk of input on its way through the workers to the output.
struct Slot {
  std::string input;
  std::string output;
  LineReader::Status read = LineReader::Status::kOk;  // how reading ended with this chunk
  LinesOutcome outcome;
  bool done = false;  // computed and not yet written; guarded by the mutex
};

// Why the output stopped early. Line numbers count the header as line 1.
struct Failure {
  enum class Kind { kNone, kWrite, kRead, kExtraField, kTooLong } kind = Kind::kNone;
  std::size_t line = 0;
  std::size_t field = 0;
  int error = 0;
};

// Reads the body chunk by chunk and writes the results in input order on
// this thread while worker threads compute the chunks. At most a ring of
// chunks is in flight, so neither a large input nor a slow reader of the
// output makes memory grow. Stops at the first chunk that ends in a failure,
// after writing the complete lines before it.
Failure ComputeAndWrite(LineReader& reader, const TableLayout& layout, char selector,
                        const ReferenceTableData& table, const AdditionalReferenceTableData& more) {
  const auto threads = static_cast<std::size_t>(UsableCpuCount());
  const std::size_t ring = threads * 4;
  std::vector<Slot> chunks(ring);

  std::mutex mutex;
  std::condition_variable filled;  // a chunk to compute, or the end
  std::condition_variable done;    // a chunk computed
  std::size_t handed = 0;          // chunks read; guarded
  std::size_t taken = 0;           // chunks a worker has begun; guarded
  bool input_over = false;         // no more chunks will come; guarded
  bool abandoned = false;          // the output stopped; guarded

  auto work = [&] {
    for (;;) {
      std::size_t seq = 0;
      {
        std::unique_lock lock(mutex);
        filled.wait(lock, [&] { return taken < handed || input_over || abandoned; });
        if (abandoned || taken == handed) return;
        seq = taken++;
      }
      Slot& slot = chunks[seq % ring];
      slot.output.clear();
      slot.outcome = ProcessLines(slot.input, layout, selector, table, more, slot.output);
      {
        std::lock_guard lock(mutex);
        slot.done = true;
      }
      done.notify_one();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

  Failure failure;
  std::size_t line = 1;  // the header
  std::size_t read_seq = 0;
  std::size_t write_seq = 0;
  bool reading = true;
  for (;;) {
    Slot& next = chunks[write_seq % ring];
    bool ready = false;
    {
      std::lock_guard lock(mutex);
      ready = next.done;
    }
    if (ready) {
      if (!Write(next.output)) {
        failure = {Failure::Kind::kWrite, 0, 0, errno};
        break;
      }
      line += next.outcome.lines;
      if (next.outcome.stop == LinesOutcome::Stop::kExtraField) {
        failure = {Failure::Kind::kExtraField, line + 1, next.outcome.field, 0};
        break;
      }
      if (next.outcome.stop == LinesOutcome::Stop::kTooLong ||
          next.read == LineReader::Status::kTooLong) {
        failure = {Failure::Kind::kTooLong, line + 1, 0, 0};
        break;
      }
      if (next.read == LineReader::Status::kReadError) {
        failure.kind = Failure::Kind::kRead;
        break;
      }
      // A chunk that held a very long line gives its room back.
      constexpr std::size_t kKeep = 8 * kChunkBytes;
      if (next.input.capacity() > kKeep) std::string().swap(next.input);
      if (next.output.capacity() > kKeep) std::string().swap(next.output);
      {
        std::lock_guard lock(mutex);
        next.done = false;
      }
      ++write_seq;
      continue;
    }
    if (reading && read_seq - write_seq < ring) {
      Slot& slot = chunks[read_seq % ring];
      slot.read = reader.NextLines(slot.input);
      // A chunk that ends in a failure still goes through, so that the
      // lines before it are written first.
      const bool end = slot.read == LineReader::Status::kEnd;
      reading = slot.read == LineReader::Status::kOk;
      {
        std::lock_guard lock(mutex);
        if (!end) ++handed;
        input_over = !reading;
      }
      if (reading) {
        filled.notify_one();
      } else {
        filled.notify_all();
      }
      if (!end) ++read_seq;
      continue;
    }
    if (write_seq == read_seq) break;  // everything read is written
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return next.done; });
  }

  {
    std::lock_guard lock(mutex);
    abandoned = true;
  }
  filled.notify_all();
  for (std::thread& t : workers) t.join();
  return failure;
}

}  // namespace

int main(int argc, char** argv) {
  // The messages below come from the language file, as --help does.
  LoadHelpLanguage(argv[0]);
  Options options;
  switch (ParseArguments(argc, argv, options)) {
    case Parsed::kHelp:
      PrintHelp(kUsage, HelpPage());
      return 0;
    case Parsed::kVersion:
      PrintVersion("mensor-zscores");
      return 0;
    case Parsed::kBadUsage:
      std::fputs(kUsage, stderr);
      return 2;
    case Parsed::kRun:
      break;
  }

  int read_error = 0;
  int fd = STDIN_FILENO;
  const std::string input_name =
      options.file.empty() ? ToolMessage(ToolText::StandardInput) : options.file;
  if (!options.file.empty()) {
    fd = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const std::string reason = std::strerror(errno);
      Complain(ToolMessage(ToolText::CannotOpen, {options.file, reason}));
      return 1;
    }
  }
  LineReader reader(FdSource{fd, &read_error}, kChunkBytes, kMaxLineBytes, kReadBytes);
  const auto cannot_read = [&] {
    const std::string reason = std::strerror(read_error);
    Complain(ToolMessage(ToolText::CannotRead, {input_name, reason}));
    return 1;
  };

  std::string header;
  switch (reader.FirstLine(header)) {
    case LineReader::Status::kReadError:
      return cannot_read();
    case LineReader::Status::kTooLong:
      Complain(ToolMessage(ToolText::FirstLineTooLong, {std::to_string(kMaxLineBytes)}));
      return 2;
    case LineReader::Status::kOk:
    case LineReader::Status::kEnd:
      break;
  }
  const TableLayout layout = ReadHeader(header);
  if (!layout.has_sex) {
    Complain(ToolMessage(ToolText::NoSexColumn));
    return 2;
  }

  // The NCHS reference is built in; only the growth standard needs the
  // files, and under NCHS the four further indicators are not computed.
  const bool standard = options.selector != kReferenceNchs;
  const ProgramFolder& folder = ProgramContext::Instance().Load(
      ExecutableFolder(argv[0]), standard ? unsigned{ProgramFolder::kReferences} : 0U);
  if (standard && !CheckReference(folder)) return 2;
  if (standard) CheckAdditional(folder, layout);
  const ReferenceTableData& table = ReferenceTable;
  const AdditionalReferenceTableData& more = AdditionalReferenceTable;

  header.append(kResultHeader);
  header.push_back('\n');
  Failure failure;
  if (!Write(header)) {
    failure = {Failure::Kind::kWrite, 0, 0, errno};
  } else {
    failure = ComputeAndWrite(reader, layout, options.selector, table, more);
  }
  if (std::fflush(stdout) != 0 && failure.kind == Failure::Kind::kNone) {
    failure = {Failure::Kind::kWrite, 0, 0, errno};
  }
  switch (failure.kind) {
    case Failure::Kind::kNone:
      return 0;
    case Failure::Kind::kWrite:
      Complain(ToolMessage(ToolText::CannotWriteOutputBecause, {std::strerror(failure.error)}));
      return 1;
    case Failure::Kind::kRead:
      return cannot_read();
    case Failure::Kind::kExtraField:
      Complain(ToolMessage(ToolText::ExtraField,
                           {std::to_string(failure.line), std::to_string(failure.field),
                            std::to_string(layout.columns.size())}));
      return 2;
    case Failure::Kind::kTooLong:
      Complain(ToolMessage(ToolText::LineTooLong,
                           {std::to_string(failure.line), std::to_string(kMaxLineBytes)}));
      return 2;
  }
  return 0;
}
