// The shared work area of the two in-place sorts. Callers fill entries
// 1..n, sort, and read them back; one sort at a time.
#pragma once

#include <QString>
#include <array>
#include <vector>

class SortTableData {
 public:
  static constexpr int kInitialEntries = 20000;
  static constexpr int kTagCapacity = 7;
  static constexpr int kTextCapacity = 15;
  // An entry is either a tag (length byte + 7 bytes, Windows-1252) followed
  // by a double key (host byte order; the table is never written out), or one text (length byte +
  // 15 bytes).
  using Entry = std::array<char, 16>;

  SortTableData();

  // Number of entries available (index 1..size()).
  int size() const { return static_cast<int>(entries_.size()) - 1; }
  // Grows the table to at least n entries; never shrinks it.
  void ensure(int n);

  // Writes beyond size() grow the table; reads beyond it see an empty entry.
  // An index below 1 throws std::out_of_range.
  void setTag(int i, const QString& tag);  // cut to 7 characters
  QString tag(int i) const;
  void setKey(int i, double key);
  double key(int i) const;
  void setText(int i, const QString& text);  // cut to 15 characters
  QString text(int i) const;

  Entry& entry(int i);
  const Entry& entry(int i) const;

 private:
  friend void NumericSort(int n);
  friend void TextSort(int n);
  std::vector<Entry> entries_;  // [0] unused
};

extern SortTableData& SortTable;

// Ascending by key over entries 1..n; each 16-byte entry moves whole, so the
// tag travels with its key. Equal keys may change their order.
void NumericSort(int n);
// Ascending by text over entries 1..n: byte by byte (Windows-1252 codes,
// case-sensitive), a prefix before the longer text.
void TextSort(int n);
