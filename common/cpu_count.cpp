/*
 * Works out how many CPUs the process can use by combining its affinity mask with the cgroup CPU
 * quota. CgroupCpuLimit reads the mount list and the process's cgroup membership, matches
 * membership lines to mounts of the same version, then climbs from the process's folder to the
 * mount point and keeps the smallest limit found. In the limit functions 0 stands for no limit or
 * an unreadable file, so a failed step drops out of the comparison. UsableCpuCount looks up the
 * quota once per process but reads the affinity on each call.
 */
#include "common/cpu_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace cpu_count_detail {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool ReadNumber(std::string_view text, long long& value) {
  text = Trimmed(text);
  // The whole trimmed text must be a number: "12x" stops early and fails, though value then
  // already holds 12. "-1" parses, and RoundedUpCpus turns it into 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int RoundedUpCpus(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  // 150000 over 100000 gives 249999 / 100000 = 2, so one and a half CPUs count as two. The cap
  // keeps the result within int.
  const long long cpus = (quota + period - 1) / period;
  return static_cast<int>(std::min<long long>(cpus, 1 << 20));
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    // Empty parts are kept, so field positions stay fixed. The views point into the caller's text,
    // which must outlive them.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool ListHas(std::string_view list, std::string_view name) {
  for (std::string_view item : Split(list, ',')) {
    if (item == name) return true;
  }
  return false;
}

struct Mount {
  std::string root;        // the folder of the hierarchy mounted there
  std::string mountPoint;  // where it is mounted
  bool v2 = false;
};

// The cgroup mounts that can limit the CPU: the unified one and a v1 one
// with the cpu controller.
std::vector<Mount> CpuMounts(const std::string& mountinfo) {
  std::vector<Mount> mounts;
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    // The number of optional fields before the dash varies, so the line is split there: root and
    // mount point are counted from the start, type and options from the dash.
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::vector<std::string_view> before = Split(std::string_view(line).substr(0, dash), ' ');
    const std::vector<std::string_view> after = Split(std::string_view(line).substr(dash + 3), ' ');
    if (before.size() < 5 || after.size() < 3) continue;
    if (after[0] == "cgroup2") {
      mounts.push_back({std::string(before[3]), std::string(before[4]), true});
    } else if (after[0] == "cgroup" && ListHas(after[2], "cpu")) {
      mounts.push_back({std::string(before[3]), std::string(before[4]), false});
    }
  }
  return mounts;
}

// The limit set in one cgroup folder, 0 for none.
int LimitIn(const std::string& folder, bool v2) {
  std::string text;
  if (v2) return ReadFile(folder + "/cpu.max", text) ? CpusOfCpuMax(text) : 0;
  std::string period;
  if (!ReadFile(folder + "/cpu.cfs_quota_us", text) ||
      !ReadFile(folder + "/cpu.cfs_period_us", period))
    return 0;
  return CpusOfCfsQuota(text, period);
}

}  // namespace

int CpusOfCpuMax(std::string_view text) {
  const std::vector<std::string_view> parts = Split(Trimmed(text), ' ');
  if (parts.size() != 2 || parts[0] == "max") return 0;
  long long quota = 0;
  long long period = 0;
  if (!ReadNumber(parts[0], quota) || !ReadNumber(parts[1], period)) return 0;
  return RoundedUpCpus(quota, period);
}

int CpusOfCfsQuota(std::string_view quota, std::string_view period) {
  long long q = 0;
  long long p = 0;
  if (!ReadNumber(quota, q) || !ReadNumber(period, p)) return 0;
  return RoundedUpCpus(q, p);
}

int CgroupCpuLimit(const std::string& root) {
  std::string mountinfo;
  std::string membership;
  if (!ReadFile(root + "proc/self/mountinfo", mountinfo) ||
      !ReadFile(root + "proc/self/cgroup", membership))
    return 0;
  const std::vector<Mount> mounts = CpuMounts(mountinfo);

  int limit = 0;
  std::istringstream lines(membership);
  std::string line;
  while (std::getline(lines, line)) {
    // hierarchy-id:controllers:path
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    // The v2 line has an empty controller list, as in "0::/a/b".
    const bool v2 = controllers.empty();
    if (!v2 && !ListHas(controllers, "cpu")) continue;
    std::string path = line.substr(second + 1);
    for (const Mount& mount : mounts) {
      if (mount.v2 != v2) continue;
      // Without a cgroup namespace the path names the hierarchy from its
      // top, and the mount shows only the part below mount.root.
      std::string relative = path;
      if (mount.root != "/") {
        // With mount.root "/x" the path "/x/y" becomes "/y"; a path that does not start with
        // mount.root cannot be reached through this mount.
        if (relative.rfind(mount.root, 0) != 0) continue;
        relative = relative.substr(mount.root.size());
      }
      // root brings its own closing slash, so the mount point's leading one is dropped: "/" and
      // "/sys/fs/cgroup" join to "/sys/fs/cgroup".
      std::string top = root + mount.mountPoint.substr(mount.mountPoint.starts_with('/') ? 1 : 0);
      while (top.ends_with('/')) top.pop_back();
      std::string folder = top + relative;
      while (folder.ends_with('/')) folder.pop_back();
      // The cgroups above limit this one too.
      for (;;) {
        const int here = LimitIn(folder, v2);
        if (here > 0 && (limit == 0 || here < limit)) limit = here;
        // Stops once the mount point itself has been read. From "/sys/fs/cgroup/a/b" the loop
        // reads b, then a, then "/sys/fs/cgroup".
        if (folder.size() <= top.size()) break;
        folder.erase(folder.rfind('/'));
      }
    }
  }
  return limit;
}

}  // namespace cpu_count_detail

namespace {

int AffinityCount() {
  // The kernel answers EINVAL when the set is smaller than its own mask, so the size doubles from
  // 1024 up to 65536 CPUs. Other errors end the search with 0.
  for (int cpus = 1024; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<size_t>(cpus));
    if (!set) return 0;
    const size_t size = CPU_ALLOC_SIZE(static_cast<size_t>(cpus));
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return count;
    if (errno != EINVAL) return 0;
  }
  return 0;
}

}  // namespace

int UsableCpuCount() {
  // The cgroup's quota is set when the container starts; the affinity mask
  // can change while the program runs.
  static const int limit = cpu_count_detail::CgroupCpuLimit("/");
  int cpus = AffinityCount();
  // hardware_concurrency may return 0 when the count is unknown; the final max then still gives 1.
  if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
  if (limit > 0) cpus = std::min(cpus, limit);
  return std::max(cpus, 1);
}
