// How many CPUs this process may run on: the CPUs of its affinity mask
// (taskset, a container's cpuset), lowered to a cgroup's CPU quota (a
// container started with --cpus=2). Thread pools are sized from it;
// hardware_concurrency() counts every CPU of the machine.
#pragma once

#include <string>
#include <string_view>

// At least 1.
int UsableCpuCount();

namespace cpu_count_detail {

// The CPUs of a cgroup v2 "cpu.max" text ("max 100000" or "150000 100000"),
// rounded up; 0 when it sets no limit or cannot be read.
int CpusOfCpuMax(std::string_view text);
// The same for cgroup v1: cpu.cfs_quota_us ("-1" is no limit) and
// cpu.cfs_period_us.
int CpusOfCfsQuota(std::string_view quota, std::string_view period);
// The tightest CPU limit of this process's cgroup and of the cgroups above
// it, 0 for none. The files are read below root ("/" normally), so that a
// test can lay out its own /proc/self and /sys/fs/cgroup.
int CgroupCpuLimit(const std::string& root);

}  // namespace cpu_count_detail
