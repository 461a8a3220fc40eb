// Cuts a byte stream into the lines of a table while holding only a chunk
// of it. CR, LF and CR LF each end a line (old spreadsheet exports end lines
// with CR alone). A line longer than the limit is refused rather than
// gathered without bound, so an input that never ends a line (/dev/zero)
// cannot take the memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

class LineReader {
 public:
  // Fills up to `size` bytes at `data`: the count read, 0 at the end of the
  // input, negative on a read error.
  using Source = std::function<std::ptrdiff_t(char* data, std::size_t size)>;

  enum class Status {
    kOk,
    kEnd,        // nothing left
    kTooLong,    // the next line holds more than max_line bytes; stop reading
    kReadError,  // stop reading
  };

  // chunk_bytes: about how much NextLines hands out at a time; read_bytes:
  // the size of one read.
  LineReader(Source source, std::size_t chunk_bytes, std::size_t max_line, std::size_t read_bytes)
      : source_(std::move(source)),
        chunk_bytes_(chunk_bytes),
        max_line_(max_line),
        read_bytes_(read_bytes) {}

  // The first line without its line end. kEnd only for an empty input.
  Status FirstLine(std::string& line) {
    line.clear();
    for (std::size_t from = 0;;) {
      std::size_t i = from;
      while (i < buffer_.size() && !IsLineEnd(buffer_[i])) ++i;
      // A CR as the last byte read may be the first half of a CR LF.
      const bool decided = i < buffer_.size() && (buffer_[i] == '\n' || i + 1 < buffer_.size());
      if (i > max_line_) return Status::kTooLong;
      if (decided || end_) {
        if (failed_) return Status::kReadError;
        if (buffer_.empty()) return Status::kEnd;
        line.assign(buffer_, 0, i);
        std::size_t next = i;
        if (next < buffer_.size()) {
          if (buffer_[next] == '\r' && next + 1 < buffer_.size() && buffer_[next + 1] == '\n')
            ++next;
          ++next;
        }
        buffer_.erase(0, next);
        return Status::kOk;
      }
      from = i;
      Read();
    }
  }

  // Replaces `lines` by the next complete lines, each with its line end
  // (only the input's last line may lack one): about chunk_bytes of them,
  // more when a single line is longer. Never cuts between a CR and its LF.
  // kTooLong when an unfinished line outgrows max_line; what is held stays
  // within max_line plus two reads. A line over the limit whose end came
  // in the same read is handed out: the caller refuses it by its length.
  Status NextLines(std::string& lines) {
    lines.clear();
    for (;;) {
      if (failed_) return Status::kReadError;
      if (end_) {
        if (buffer_.empty()) return Status::kEnd;
        lines.swap(buffer_);
        buffer_.clear();
        searched_ = 0;
        return Status::kOk;
      }
      if (buffer_.size() >= chunk_bytes_) {
        if (const std::size_t cut = LastCut(); cut > 0) {
          lines.swap(buffer_);
          buffer_.assign(lines, cut);
          lines.resize(cut);
          searched_ = 0;
          return Status::kOk;
        }
        // One unfinished line fills the buffer; room for its CR LF.
        if (buffer_.size() > max_line_ + 1) {
          buffer_.clear();
          searched_ = 0;
          return Status::kTooLong;
        }
      }
      Read();
    }
  }

 private:
  static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

  void Read() {
    const std::size_t old = buffer_.size();
    buffer_.resize(old + read_bytes_);
    const std::ptrdiff_t n = source_(buffer_.data() + old, read_bytes_);
    buffer_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) failed_ = true;
    if (n <= 0) end_ = true;
  }

  // Just past the buffer's last line end; 0 when it has none. A CR as the
  // last byte does not count yet: its LF may come with the next read.
  std::size_t LastCut() {
    std::size_t i = buffer_.size();
    if (buffer_.back() == '\r') --i;
    const std::size_t unsearched_end = i;
    while (i > searched_) {
      --i;
      if (IsLineEnd(buffer_[i])) return i + 1;
    }
    searched_ = unsearched_end;
    return 0;
  }

  Source source_;
  std::size_t chunk_bytes_;
  std::size_t max_line_;
  std::size_t read_bytes_;
  std::string buffer_;        // read and not yet handed out
  std::size_t searched_ = 0;  // buffer_[0, searched_) holds no line end
  bool end_ = false;
  bool failed_ = false;
};
