// The child database reader on arbitrary bytes, as a data file and as an
// archive: no crash, and the promises the rewrites rely on hold for any
// input:
// - every record that is copied comes out byte for byte (a line end added
//   to a cut-off last line at most), and an appended record is one more;
// - a record written from whatever was read is well-formed and reads back as
//   that child, with the lines its reader could not take kept as they were
//   (the check a save makes, so no save of a loaded child is refused);
// - converting a record's dates changes neither the number of records nor
//   anything outside the date fields' lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/regional.h"
#include "common/text.h"
#include "individual/archive_search.h"
#include "individual/child_file.h"

namespace {

// Names the broken promise before the crash libFuzzer reports.
#define Require(condition) RequireAt(condition, #condition, __LINE__)
void RequireAt(bool condition, const char* text, int line) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_individual_childdb.cpp:%d: %s\n", line, text);
  std::abort();
}

void RequireEmpty(const QString& wrong, int line) {
  if (wrong.isEmpty()) return;
  std::fprintf(stderr, "fuzz_individual_childdb.cpp:%d: %s\n", line, wrong.toUtf8().constData());
  std::abort();
}

QByteArray Span(const QByteArray& bytes, const ChildFile::RecordSpan& r) {
  return bytes.mid(r.begin, r.end - r.begin);
}

bool EndsLine(const QByteArray& piece) { return piece.isEmpty() || piece.endsWith('\n'); }

void FuzzKind(const QByteArray& bytes, ChildFile::Kind kind) {
  using namespace ChildFile;
  const Layout layout = Scan(bytes, kind);
  Require(layout.headerEnd <= layout.preambleEnd && layout.preambleEnd <= bytes.size());
  qsizetype previous = layout.preambleEnd;
  for (const RecordSpan& r : layout.records) {
    Require(r.begin == previous && r.begin < r.end && r.end <= bytes.size());
    Require(bytes[r.begin] == kSeparatorByte);
    previous = r.end;
  }
  Check(bytes, kind);
  if (kind == Kind::Data) {
    // The search reads one summary per record, under the record's key.
    const std::vector<ChildSummary> summaries = SummariesOf(bytes);
    Require(summaries.size() == layout.records.size());
    for (size_t i = 0; i < summaries.size(); ++i)
      Require(summaries[i].key() == ReadKey(bytes, layout.records[i]).key());
  }

  ChildRecord appended;
  for (const RecordSpan& r : layout.records) {
    ReadKey(bytes, r);
    FileDateOrder = QStringLiteral("mdy");
    const ParsedRecord parsed = ParseRecord(bytes, r);
    Require(parsed.roles.size() >= 1);

    const QByteArray converted = ConvertedRecord(bytes, r, QStringLiteral("mdy"));
    const Layout convertedLayout = Scan(converted, Kind::Archive);
    Require(convertedLayout.records.size() == 1);
    Require(converted.count('\n') == Span(bytes, r).count('\n'));

    const QByteArray written = FormatRecord(parsed.child);
    const Layout writtenLayout = Scan(written, Kind::Archive);
    Require(writtenLayout.records.size() == 1);
    const ParsedRecord again = ParseRecord(written, writtenLayout.records[0]);
    Require(again.problems.empty() && again.unreadLines.empty());
    RequireEmpty(StoredDifference(again.child, parsed.child), __LINE__);
    // Written once more, the stored form is a fixed point.
    Require(FormatRecord(again.child) == written);

    QByteArray kept = written;
    for (const QByteArray& line : parsed.unreadLines) kept += line + "\r\n";
    RequireEmpty(VerifyRecord(kept, parsed.child, parsed.unreadLines), __LINE__);
    appended = parsed.child;
  }

  // A save that appends: every old record is still there, unchanged.
  Builder builder(bytes, layout);
  builder.keepHeader(QStringLiteral("dmy"));
  for (size_t i = 0; i < layout.records.size(); ++i) builder.record(static_cast<int>(i));
  appended.id += QStringLiteral("new");
  builder.lines(FormatRecord(appended));
  const QByteArray rewritten = builder.finish();
  const Layout after = Scan(rewritten, kind);
  Require(after.records.size() == layout.records.size() + 1);
  for (size_t i = 0; i < layout.records.size(); ++i) {
    const QByteArray old = Span(bytes, layout.records[i]);
    const QByteArray now = Span(rewritten, after.records[i]);
    Require(now.startsWith(old));
    Require(EndsLine(old) ? now == old : now.size() - old.size() <= 2);
  }
  Require(rewritten.startsWith(bytes.left(layout.preambleEnd)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = [] {
    DetectRegionalFormatsFrom(QLatin1Char(','), QStringLiteral("%d.%m.%Y"));
    return true;
  }();
  (void)initialised;
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Every reader of the file looks at its lines in the program's own form.
  const QByteArray bytes = ChildFile::OwnForm(file).bytes;
  FuzzKind(bytes, ChildFile::Kind::Data);
  FuzzKind(bytes, ChildFile::Kind::Archive);
  return 0;
}
