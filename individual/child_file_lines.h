// The line helpers both halves of the child file's code share: the
// records' lines, and the texts they are read as and written from.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstring>
#include <span>
#include <vector>

#include "common/cp1252.h"
#include "individual/child_file.h"

namespace ChildFile {

inline constexpr char kCrLf[] = "\r\n";

// One physical line: its text is [begin, end) without CR LF or LF; the next
// line starts at `next`.
struct Line {
  qsizetype begin = 0;
  qsizetype end = 0;
  qsizetype next = 0;
  qsizetype size() const { return end - begin; }
};

inline Line LineAt(const QByteArray& bytes, qsizetype pos, qsizetype limit) {
  const char* data = bytes.constData();
  const void* lf = std::memchr(data + pos, '\n', static_cast<size_t>(limit - pos));
  Line line;
  line.begin = pos;
  line.end = lf != nullptr ? static_cast<const char*>(lf) - data : limit;
  line.next = lf != nullptr ? line.end + 1 : limit;
  if (line.end > pos && data[line.end - 1] == '\r') --line.end;
  return line;
}

inline bool IsSeparator(const QByteArray& bytes, const Line& line) {
  return line.size() == 1 && bytes[line.begin] == kSeparatorByte;
}

inline QString Decode(const QByteArray& bytes, const Line& line) {
  return FromCp1252(
      std::span<const char>(bytes.constData() + line.begin, static_cast<size_t>(line.size())));
}

inline std::vector<Line> LinesOf(const QByteArray& bytes, const RecordSpan& record) {
  std::vector<Line> lines;
  for (qsizetype pos = record.begin; pos < record.end;) {
    lines.push_back(LineAt(bytes, pos, record.end));
    pos = lines.back().next;
  }
  return lines;
}

inline QString Quoted(const QString& text) {
  constexpr qsizetype kShown = 40;
  if (text.size() <= kShown) return QLatin1Char('"') + text + QLatin1Char('"');
  return QLatin1Char('"') + text.left(kShown) +
         QStringLiteral("...\" (%1 characters)").arg(text.size());
}

inline void AppendCp1252(QByteArray& out, const QString& text) { out += ToCp1252(text); }

}  // namespace ChildFile
