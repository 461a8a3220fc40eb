// mensor-zscores [--reference standard|nchs] [FILE]
//
// Indicators for every row of a TAB-separated table, for analysts working
// outside the windows. The whole input is read into one buffer, cut into
// chunks of lines that threads compute, and written back in input order.
#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "indicators.h"
#include "program_folder.h"
#include "reference_table.h"
#include "zscores_table.h"

namespace {

constexpr const char* kUsage = "usage: mensor-zscores [--reference standard|nchs] [FILE]\n";

struct Options {
  char selector = kReferenceGrowthStandard;
  std::string file;  // empty: standard input
};

enum class Parsed { kRun, kHelp, kBadUsage };

Parsed ParseArguments(int argc, char** argv, Options& options) {
  bool have_file = false;
  bool only_files = false;
  auto set_reference = [&](std::string_view value) {
    if (value == "standard") {
      options.selector = kReferenceGrowthStandard;
    } else if (value == "nchs") {
      options.selector = kReferenceNchs;
    } else {
      std::fprintf(stderr, "mensor-zscores: unknown reference '%.*s'\n",
                   static_cast<int>(value.size()), value.data());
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
    } else if (!only_files && arg == "--reference") {
      if (i + 1 >= argc) {
        std::fputs("mensor-zscores: --reference needs a value\n", stderr);
        return Parsed::kBadUsage;
      }
      if (!set_reference(argv[++i])) return Parsed::kBadUsage;
    } else if (!only_files && arg.starts_with("--reference=")) {
      if (!set_reference(arg.substr(std::strlen("--reference=")))) return Parsed::kBadUsage;
    } else if (!only_files && arg.size() > 1 && arg.front() == '-') {
      std::fprintf(stderr, "mensor-zscores: unknown option '%s'\n", argv[i]);
      return Parsed::kBadUsage;
    } else {
      if (have_file) {
        std::fputs("mensor-zscores: only one FILE may be given\n", stderr);
        return Parsed::kBadUsage;
      }
      have_file = true;
      options.file = arg == "-" ? std::string() : std::string(arg);
    }
  }
  return Parsed::kRun;
}

// Everything the stream holds. False on a read error.
bool ReadAll(std::FILE* in, std::string& data) {
  std::size_t used = 0;
  struct stat st {};
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
  }
  for (;;) {
    if (used == data.size()) data.resize(std::max(data.size() * 2, std::size_t{1} << 20));
    const std::size_t n = std::fread(data.data() + used, 1, data.size() - used, in);
    used += n;
    if (n == 0) {
      if (std::ferror(in)) return false;
      break;
    }
  }
  data.resize(used);
  return true;
}

std::string ExecutableFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

// The growth standard's table from the program folder. A missing or short
// file is one warning; the rows it lacks are zero and their indicators come
// out empty.
std::unique_ptr<ReferenceTableData> LoadTable(const char* argv0) {
  auto table = std::make_unique<ReferenceTableData>();
  const QString folder = LocateProgramDirectory(QFile::decodeName(ExecutableFolder(argv0).c_str()));
  const std::string path =
      QFile::encodeName(folder + QString::fromLatin1(kReferenceFileName)).toStdString();
  const int records = LoadReferenceTableFrom(path, *table);
  if (records == 0) {
    std::fprintf(stderr,
                 "mensor-zscores: warning: cannot read %s; growth-standard indicators stay empty\n",
                 path.c_str());
  } else if (records < kReferenceRecordCount) {
    std::fprintf(stderr,
                 "mensor-zscores: warning: %s holds %d of %d records; indicators of the missing "
                 "rows stay empty\n",
                 path.c_str(), records, kReferenceRecordCount);
  }
  return table;
}

struct Chunk {
  std::string_view lines;
  std::string out;
  std::atomic<bool> done{false};
};

// The body cut after every kChunkLines-th LF.
std::vector<std::string_view> SplitIntoChunks(std::string_view body) {
  std::vector<std::string_view> chunks;
  while (!body.empty()) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < kChunkLines && end < body.size(); ++n) {
      const void* lf = std::memchr(body.data() + end, '\n', body.size() - end);
      end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - body.data()) + 1
               : body.size();
    }
    chunks.push_back(body.substr(0, end));
    body.remove_prefix(end);
  }
  return chunks;
}

bool Write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Computes the chunks on worker threads and writes them in order. Workers
// stay at most a window of chunks ahead of the writer, so a slow reader of
// the output does not make the whole result pile up in memory.
bool ComputeAndWrite(const std::vector<std::string_view>& pieces, const TableLayout& layout,
                     char selector, const ReferenceTableData& table) {
  const std::size_t count = pieces.size();
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                      std::max<std::size_t>(count, 1));
  if (threads <= 1) {
    std::string out;
    for (const std::string_view piece : pieces) {
      out.clear();
      ProcessLines(piece, layout, selector, table, out);
      if (!Write(out)) return false;
    }
    return true;
  }

  const std::unique_ptr<Chunk[]> chunks(new Chunk[count]);
  for (std::size_t i = 0; i < count; ++i) chunks[i].lines = pieces[i];
  const std::size_t window = threads * 4;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> written{0};
  std::atomic<bool> abandoned{false};

  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      for (std::size_t w = written.load(); i >= w + window; w = written.load()) {
        if (abandoned.load()) return;
        written.wait(w);
      }
      if (abandoned.load()) return;
      ProcessLines(chunks[i].lines, layout, selector, table, chunks[i].out);
      chunks[i].done.store(true, std::memory_order_release);
      chunks[i].done.notify_one();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

  bool ok = true;
  for (std::size_t i = 0; i < count; ++i) {
    chunks[i].done.wait(false, std::memory_order_acquire);
    if (!Write(chunks[i].out)) {
      ok = false;
      abandoned.store(true);
      written.store(count);
      written.notify_all();
      break;
    }
    std::string().swap(chunks[i].out);
    written.store(i + 1);
    written.notify_all();
  }
  for (std::thread& t : workers) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (ParseArguments(argc, argv, options)) {
    case Parsed::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case Parsed::kBadUsage:
      std::fputs(kUsage, stderr);
      return 2;
    case Parsed::kRun:
      break;
  }

  std::string data;
  if (options.file.empty()) {
    if (!ReadAll(stdin, data)) {
      std::fprintf(stderr, "mensor-zscores: cannot read standard input: %s\n",
                   std::strerror(errno));
      return 1;
    }
  } else {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(options.file.c_str(), "rb"),
                                                             &std::fclose);
    if (!in) {
      std::fprintf(stderr, "mensor-zscores: cannot open %s: %s\n", options.file.c_str(),
                   std::strerror(errno));
      return 1;
    }
    if (!ReadAll(in.get(), data)) {
      std::fprintf(stderr, "mensor-zscores: cannot read %s: %s\n", options.file.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }

  const std::string_view input = data;
  const std::size_t header_end = input.find('\n');
  const std::string_view header = WithoutCr(input.substr(0, header_end));
  const TableLayout layout = ReadHeader(header);
  if (!layout.has_sex) {
    std::fputs("mensor-zscores: the header line has no sex column\n", stderr);
    return 2;
  }
  const std::string_view body =
      header_end == std::string_view::npos ? std::string_view() : input.substr(header_end + 1);

  // The NCHS reference is built in; only the growth standard needs the file.
  const std::unique_ptr<ReferenceTableData> table = options.selector == kReferenceNchs
                                                        ? std::make_unique<ReferenceTableData>()
                                                        : LoadTable(argv[0]);

  std::string head(header);
  head.append(kResultHeader);
  head.push_back('\n');
  bool ok = Write(head) && ComputeAndWrite(SplitIntoChunks(body), layout, options.selector, *table);
  ok = std::fflush(stdout) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "mensor-zscores: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
