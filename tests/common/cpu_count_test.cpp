// The CPUs a process may use: its affinity mask and its cgroup's quota, and
// the row pool that is sized from them.
#include "common/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <thread>

#include "survey/row_tasks.h"

namespace {

using namespace cpu_count_detail;

// The table pairs the text of a cpu.max file, quota then period, with the CPU count expected from
// it. A fraction rounds up, so 150000 over 100000 is 1.5 and gives 2, and 50000 gives 1. Zero
// stands for no limit, and is also the answer to empty, negative or malformed text, a zero period
// and a third field.
TEST(CpuCount, QuotaTexts) {
  const struct {
    const char* cpuMax;
    int cpus;
  } v2[] = {{"max 100000\n", 0},   {"200000 100000\n", 2}, {"150000 100000", 2},
            {"50000 100000\n", 1}, {"100000 100000", 1},   {"", 0},
            {"garbage", 0},        {"-5 100000", 0},       {"100000 0", 0},
            {"100000 100000 1", 0}};
  for (const auto& c : v2) EXPECT_EQ(CpusOfCpuMax(c.cpuMax), c.cpus) << c.cpuMax;

  // Here quota and period arrive as two separate texts. A quota of -1 means unlimited and gives 0,
  // while 250000 over 100000 is 2.5 and rounds up to 3.
  const struct {
    const char* quota;
    const char* period;
    int cpus;
  } v1[] = {{"-1\n", "100000\n", 0},
            {"250000\n", "100000\n", 3},
            {"100000", "100000", 1},
            {"x", "100000", 0},
            {"100000", "", 0}};
  for (const auto& c : v1) EXPECT_EQ(CpusOfCfsQuota(c.quota, c.period), c.cpus) << c.quota;
}

// A temporary directory that plays the part of "/", so that a test can lay out its own proc and
// sys trees. The directory goes away with the object.
class FakeRoot {
 public:
  FakeRoot() { EXPECT_TRUE(dir_.isValid()); }
  std::string root() const { return dir_.path().toStdString() + "/"; }
  // Opening for writing truncates, so a second write to the same path replaces the limit. The file
  // is closed on return, before the code under test reads it. A failed ASSERT leaves only this
  // helper, not the calling test.
  void write(const QString& path, const QByteArray& text) {
    const QString full = dir_.filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).absolutePath()));
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

 private:
  QTemporaryDir dir_;
};

TEST(CpuCount, UnifiedHierarchyTakesTheTightestLimitOnThePath) {
  FakeRoot fake;
  fake.write("proc/self/mountinfo",
             "22 1 0:20 / /proc rw - proc proc rw\n"
             "30 1 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n");
  fake.write("proc/self/cgroup", "0::/machine/app.scope\n");
  fake.write("sys/fs/cgroup/cpu.max", "max 100000\n");
  fake.write("sys/fs/cgroup/machine/cpu.max", "300000 100000\n");
  fake.write("sys/fs/cgroup/machine/app.scope/cpu.max", "max 100000\n");
  // The leaf and the top say "max", so the 3 CPUs of the group between them decide.
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 3);
  fake.write("sys/fs/cgroup/machine/app.scope/cpu.max", "120000 100000\n");
  // Now the leaf allows 1.2 CPUs, rounded up to 2, which is tighter than its parent's 3.
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 2);
}

TEST(CpuCount, VersionOneCpuControllerBelowTheMountsRoot) {
  FakeRoot fake;
  // A container without a cgroup namespace: its cgroup path names the
  // hierarchy from the top, the mount shows only the container's part.
  fake.write("proc/self/mountinfo",
             "40 32 0:37 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro - cgroup cgroup "
             "rw,cpu,cpuacct\n"
             "41 32 0:38 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n");
  // The cgroup path equals the root field of the mount, so nothing is left to append and the quota
  // files lie directly in the mount point. The memory lines carry the same path, so only the
  // controller name tells the two hierarchies apart.
  fake.write("proc/self/cgroup", "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n");
  fake.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "200000\n");
  fake.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 2);
  fake.write("sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 0);
}

// Missing files and lines with too few fields both count as no limit.
TEST(CpuCount, NoCgroupFilesNoLimit) {
  FakeRoot fake;
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 0);
  fake.write("proc/self/mountinfo", "garbage\n\n - \n");
  fake.write("proc/self/cgroup", "::\nnonsense\n");
  EXPECT_EQ(CgroupCpuLimit(fake.root()), 0);
}

// The affinity mask of this thread narrowed to its first CPUs for a scope
// (taskset does the same to a whole process).
class NarrowedAffinity {
 public:
  // Keeps the first CPUs of the current mask: from {2, 3, 5} a request for two leaves {2, 3}.
  // Threads started while the object lives inherit the narrowed mask. If fewer CPUs exist than
  // asked for, all are kept, and callers must look at available().
  explicit NarrowedAffinity(int cpus) {
    CPU_ZERO(&saved_);
    EXPECT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      if (!CPU_ISSET(cpu, &saved_)) continue;
      CPU_SET(cpu, &narrow);
      ++taken;
    }
    available_ = CPU_COUNT(&saved_);
    EXPECT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
  }
  // Runs on a skipped or failed test too, so later tests get the full mask back.
  ~NarrowedAffinity() { sched_setaffinity(0, sizeof saved_, &saved_); }
  NarrowedAffinity(const NarrowedAffinity&) = delete;
  NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;
  int available() const { return available_; }

 private:
  cpu_set_t saved_;
  int available_ = 0;
};

TEST(CpuCount, FollowsTheAffinityMask) {
  {
    const NarrowedAffinity one(1);
    EXPECT_EQ(UsableCpuCount(), 1);
  }
  {
    const NarrowedAffinity two(2);
    if (two.available() < 2) GTEST_SKIP() << "one CPU only";
    EXPECT_EQ(UsableCpuCount(), 2);
  }
  EXPECT_GE(UsableCpuCount(), 1);
  EXPECT_LE(UsableCpuCount(), static_cast<int>(std::thread::hardware_concurrency()));
}

// Linux lists one directory per thread under /proc/self/task.
int ThreadsOfThisProcess() {
  return static_cast<int>(
      QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The most threads this process had while the rows of a table large enough
// for many tasks were worked on, beyond those it had before.
int ExtraRowThreads() {
  const int before = ThreadsOfThisProcess();
  std::mutex mutex;
  int most = before;
  survey_detail::ForEachRow(0, 40 * survey_detail::kRowsPerTask, [&](int row) {
    // Counts once per task, at its first row. The lock is needed because rows may run on several
    // threads that all update the maximum.
    if (row % survey_detail::kRowsPerTask != 0) return;
    const std::lock_guard lock(mutex);
    most = std::max(most, ThreadsOfThisProcess());
  });
  return most - before;
}

TEST(CpuCount, RowPoolUsesNoMoreThreadsThanTheProcessHasCpus) {
  {
    const NarrowedAffinity one(1);
    // The calling thread is already in the count taken before, so one CPU means no extra thread
    // and two CPUs mean one.
    EXPECT_EQ(ExtraRowThreads(), 0);
  }
  const NarrowedAffinity two(2);
  if (two.available() < 2) GTEST_SKIP() << "one CPU only";
  EXPECT_EQ(ExtraRowThreads(), 1);
}

}  // namespace
