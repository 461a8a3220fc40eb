#!/usr/bin/python3
"""10 million children through the Python module, against the engine's cost.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_zscores.py [BUILD_DIR]
    ROWS=1000000 PARTITIONS=8 ...           (smaller runs)
    DASK=0 ...                              (mensor.zscores only)

1. mensor.zscores on NumPy columns, on every usable CPU and on one: wall
   time, rows per second, and process CPU time per row (the output's fresh
   memory included) against the engine's own per-call cost on the same
   children (build/bench/engine_bench, BM_ScoresGrowthStandardMixed, on
   one CPU, taken again before every run), target at most 1.5 times it.
   Medians of RUNS runs (5); the ratio is the median of each run's own.
2. mensor.dask.add_zscores on a distributed.LocalCluster of 4 worker
   processes, the frame made on the workers in 40 partitions: wall time and
   rows per second, and the same pipeline without the indicators to show
   what the partitions cost by themselves.
"""

import json
import os
import subprocess
import sys
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
ROWS = int(os.environ.get("ROWS", 10_000_000))
PARTITIONS = int(os.environ.get("PARTITIONS", 40))
WORKERS = 4
TARGET = 1.5
RUNS = int(os.environ.get("RUNS", 5))
DASK = os.environ.get("DASK", "1") != "0"

sys.path.insert(0, os.path.join(BUILD, "python"))
import mensor  # noqa: E402


def children(rows, seed):
    """The mixed children engine_bench times the engine on (both sexes,
    every age to five years, lying and standing), repeated, and turned by
    `seed` so that partitions differ: as NumPy columns in the units and
    codes of mensor-zscores."""
    i = (np.arange(rows) + seed) % 1024
    age = ((i * 761) % 1850).astype(np.float64)
    cm = 50 + 27 * (1 - np.exp(-age / 300)) + 0.0095 * age + (i % 7) - 3
    kg = 3.3 + 9 * (1 - np.exp(-age / 350)) + 0.0028 * age + 0.3 * ((i % 5) - 2.0)
    return {
        "sex": np.where(i % 2 == 1, b"m", b"w"),
        "age_days": age,
        # The engine bench truncates to grams and thousandths of a cm.
        "weight_kg": np.trunc(kg * 1000) / 1000,
        "height_cm": np.trunc(cm * 1000) / 1000,
        "position": np.where(age < 731, b"l", b"h"),
    }


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def engine_call_ns(cpu, repetitions):
    """The median of `repetitions` repetitions, pinned to `cpu`."""
    exe = os.path.join(BUILD, "bench", "engine_bench")
    out = subprocess.run(["taskset", "-c", str(cpu), exe,
                          "--benchmark_filter=^BM_ScoresGrowthStandardMixed$",
                          f"--benchmark_repetitions={repetitions}", "--benchmark_format=json",
                          "--benchmark_min_time=0.5"],
                         capture_output=True, text=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[runs[0]["time_unit"]]
    return median(b["cpu_time"] * scale for b in runs)


def timed(function):
    wall, cpu = time.perf_counter(), time.process_time()
    result = function()
    return result, time.perf_counter() - wall, time.process_time() - cpu


def module_runs():
    cpu = sorted(os.sched_getaffinity(0))[0]
    columns = children(ROWS, 0)
    print(f"{ROWS:,} rows; each figure below the median of {RUNS} runs, best in brackets; "
          f"before each run the engine's call (CalculateScores, CPU {cpu}, one repetition), "
          f"so that on a shared machine both figures of a ratio come from the same minute")
    for label, cpus in (("all usable CPUs", None), ("one CPU", {cpu})):
        saved = os.sched_getaffinity(0)
        walls, cpus_ns, engines, ratios = [], [], [], []
        try:
            if cpus:
                os.sched_setaffinity(0, cpus)
            mensor.zscores(**{k: v[:1000] for k, v in columns.items()})
            for _ in range(RUNS):
                engine_ns = engine_call_ns(cpu, 1)
                result, wall, cpu_s = timed(lambda: mensor.zscores(**columns))
                walls.append(wall)
                cpus_ns.append(cpu_s / ROWS * 1e9)
                engines.append(engine_ns)
                ratios.append(cpus_ns[-1] / engine_ns)
                del result
        finally:
            os.sched_setaffinity(0, saved)
        wall, per_row, ratio = median(walls), median(cpus_ns), median(ratios)
        verdict = "within" if ratio <= TARGET else "OVER"
        print(f"  mensor.zscores, {label:16}: {wall:6.2f} s wall ({min(walls):.2f}), "
              f"{ROWS / wall / 1e6:5.1f} M rows/s, CPU {per_row:4.0f} ns a row ({min(cpus_ns):.0f}), "
              f"engine {median(engines):.0f} ns ({min(engines):.0f}): {ratio:.2f} x the engine's "
              f"call ({min(ratios):.2f}..{max(ratios):.2f}; target <= {TARGET}): {verdict}")


def partition(index, rows):
    import pandas as pd
    return pd.DataFrame(children(rows, index))


def dask_runs():
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    import mensor.dask

    sizes = [ROWS // PARTITIONS + (1 if i < ROWS % PARTITIONS else 0) for i in range(PARTITIONS)]
    os.environ["PYTHONPATH"] = os.path.join(BUILD, "python")
    with LocalCluster(n_workers=WORKERS, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        def frame():
            return dd.from_map(partition, range(PARTITIONS), sizes,
                               meta=partition(0, 0))

        # Warm the workers (imports) before timing.
        mensor.dask.add_zscores(frame().head(10, compute=False)).compute()
        for label, build in (("partitions only", lambda: frame()["weight_kg"].count()),
                             ("mensor.dask.add_zscores", lambda: mensor.dask.add_zscores(
                                 frame())["z_wa"].count())):
            runs = []
            for _ in range(RUNS):
                count, wall, _cpu = timed(lambda: build().compute())
                runs.append(wall)
            wall = median(runs)
            print(f"  {label:24}: {WORKERS} workers, {PARTITIONS} partitions: median {wall:6.2f} s "
                  f"wall, {ROWS / wall / 1e6:5.2f} M rows/s ({count:,} counted)")


if __name__ == "__main__":
    print(f"{os.cpu_count()} CPUs, {len(os.sched_getaffinity(0))} usable, load {os.getloadavg()[0]:.1f}")
    module_runs()
    if DASK:
        dask_runs()
    print(f"load {os.getloadavg()[0]:.1f} at the end")
