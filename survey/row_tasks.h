// Work on many table rows at once: rows in tasks of a few thousand, on up to
// eight threads, no more than the CPUs this process may use. The caller makes sure that rows are
// independent and that every cell the work touches exists (nothing may resize the table).
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/cpu_count.h"

namespace survey_detail {

inline constexpr int kRowsPerTask = 2048;

// work(row) for every row in [first, end).
template <typename Work>
void ForEachRow(int first, int end, Work work) {
  const int count = std::max(0, end - first);
  const int tasks = (count + kRowsPerTask - 1) / kRowsPerTask;
  const int threads = std::min<int>(tasks, std::clamp<int>(UsableCpuCount(), 1, 8));
  if (threads <= 1) {
    for (int r = first; r < end; ++r) work(r);
    return;
  }
  std::atomic<int> next{0};
  auto run = [&] {
    for (int task = next.fetch_add(1); task < tasks; task = next.fetch_add(1)) {
      const int from = first + task * kRowsPerTask;
      const int to = std::min(end, from + kRowsPerTask);
      for (int r = from; r < to; ++r) work(r);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

}  // namespace survey_detail
