#include "common/sorting.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <utility>

#include "common/cp1252.h"

namespace {

const SortTableData::Entry kEmptyEntry{};

void CheckIndex(int i) {
  if (i < 1) throw std::out_of_range("SortTable index below 1");
}

double KeyOf(const SortTableData::Entry& e) {
  double key = 0;
  std::memcpy(&key, e.data() + 8, sizeof key);
  return key;
}

// Short-string order: unsigned bytes, then length.
bool TextLess(const SortTableData::Entry& a, const SortTableData::Entry& b) {
  const auto la = std::min<int>(static_cast<unsigned char>(a[0]), SortTableData::kTextCapacity);
  const auto lb = std::min<int>(static_cast<unsigned char>(b[0]), SortTableData::kTextCapacity);
  const int common = std::min(la, lb);
  for (int k = 1; k <= common; ++k) {
    const auto ca = static_cast<unsigned char>(a[k]);
    const auto cb = static_cast<unsigned char>(b[k]);
    if (ca != cb) return ca < cb;
  }
  return la < lb;
}

// Quicksort around the middle entry. The smaller side is sorted by
// recursion and the larger one by the loop, which keeps the stack depth
// logarithmic; the two sides are disjoint, so the result is the same as
// sorting low..j and then i..high.
template <typename Less>
void QuickSort(std::vector<SortTableData::Entry>& a, int low, int high, Less less) {
  while (low < high) {
    const SortTableData::Entry pivot = a[(low + high) / 2];
    int i = low;
    int j = high;
    do {
      while (less(a[i], pivot)) ++i;
      while (less(pivot, a[j])) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - low < high - i) {
      if (low < j) QuickSort(a, low, j, less);
      low = i;
    } else {
      if (i < high) QuickSort(a, i, high, less);
      high = j;
    }
  }
}

}  // namespace

SortTableData::SortTableData() : entries_(kInitialEntries + 1) {}

void SortTableData::ensure(int n) {
  if (n <= size()) return;
  const size_t grown = std::max<size_t>(static_cast<size_t>(n) + 1, entries_.size() * 2);
  entries_.resize(grown);
}

SortTableData::Entry& SortTableData::entry(int i) {
  CheckIndex(i);
  ensure(i);
  return entries_[static_cast<size_t>(i)];
}

const SortTableData::Entry& SortTableData::entry(int i) const {
  CheckIndex(i);
  return i <= size() ? entries_[static_cast<size_t>(i)] : kEmptyEntry;
}

void SortTableData::setTag(int i, const QString& tag) {
  WriteShortString(std::span<char>(entry(i).data(), kTagCapacity + 1), tag);
}

QString SortTableData::tag(int i) const {
  return ReadShortString(std::span<const char>(entry(i).data(), kTagCapacity + 1));
}

void SortTableData::setKey(int i, double key) {
  std::memcpy(entry(i).data() + 8, &key, sizeof key);
}

double SortTableData::key(int i) const { return KeyOf(entry(i)); }

void SortTableData::setText(int i, const QString& text) {
  WriteShortString(std::span<char>(entry(i).data(), kTextCapacity + 1), text);
}

QString SortTableData::text(int i) const {
  return ReadShortString(std::span<const char>(entry(i).data(), kTextCapacity + 1));
}

void NumericSort(int n) {
  if (n < 2) return;
  SortTable.ensure(n);
  QuickSort(SortTable.entries_, 1, n,
            [](const SortTableData::Entry& x, const SortTableData::Entry& y) {
              return KeyOf(x) < KeyOf(y);
            });
}

void TextSort(int n) {
  if (n < 2) return;
  SortTable.ensure(n);
  QuickSort(SortTable.entries_, 1, n, TextLess);
}
