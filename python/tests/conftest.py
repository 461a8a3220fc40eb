import os
import subprocess

import numpy as np
import pandas as pd

BIN = os.environ.get("MENSOR_BIN_DIR", os.path.join(os.path.dirname(__file__), "../../build/bin"))
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
FIXTURES = os.path.join(SOURCE, "tests", "fixtures")


def run_tool(name, args, stdin=None):
    done = subprocess.run([os.path.join(BIN, name), *args], input=stdin, capture_output=True,
                          check=False, timeout=120)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode()


def visit_table(rows, seed):
    """A table in the batch tool's columns with every kind of field it reads:
    codes in both cases and as digits, blanks, comma decimals, missing and
    unreadable values, ages beyond the tables and before birth."""
    rng = np.random.default_rng(seed)
    sex = rng.choice(["m", "f", "M", "W", "1", "2", "", "x"], rows,
                     p=[.3, .3, .05, .05, .1, .1, .05, .05])
    age = np.array([round(v, int(d)) for v, d in zip(rng.uniform(-10, 2000, rows), rng.integers(0, 4, rows))])
    weight = rng.uniform(1.5, 30, rows)
    height = rng.uniform(40, 125, rows)
    position = rng.choice(["l", "h", "L", "H", "", "s"], rows)
    oedema = rng.choice(["y", "n", "Y", ""], rows, p=[.05, .8, .05, .1])
    further = {name: rng.uniform(low, high, rows)
               for name, low, high in (("hc_cm", 30, 55), ("muac_cm", 9, 20),
                                       ("tsf_mm", 3, 20), ("ssf_mm", 3, 20))}

    def text(values, precision):
        out = []
        for v in values:
            r = rng.random()
            if r < 0.05:
                out.append("")
            elif r < 0.07:
                out.append("n/a")
            elif r < 0.12:
                out.append(f"{v:.{precision}f}".replace(".", ","))
            elif r < 0.2:
                out.append(repr(float(v)))
            else:
                out.append(f"{v:.{precision}f}")
        return out

    columns = {"sex": list(sex), "age_days": text(age, 2), "weight_kg": text(weight, 3),
               "height_cm": text(height, 1), "position": list(position),
               "oedema": list(oedema)}
    for name, values in further.items():
        columns[name] = text(values, 1)
    return pd.DataFrame(columns)


def to_tsv(frame):
    lines = ["\t".join(frame.columns)]
    for row in frame.itertuples(index=False):
        lines.append("\t".join(row))
    return "\n".join(lines) + "\n"


def tool_results(frame, reference="standard"):
    """mensor-zscores's result columns for the frame, as texts."""
    out = run_tool("mensor-zscores", ["--reference", reference], to_tsv(frame).encode())
    lines = out.split("\n")
    header = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:] if line]
    assert len(rows) == len(frame)
    first = len(frame.columns)
    return {name: [r[first + i] for r in rows] for i, name in enumerate(header[first:])}


def formatted(result):
    """The module's results written as the batch tool writes them."""
    texts = {}
    for name, values in result.items():
        if name == "position_used":
            texts[name] = [str(v) for v in values]
        else:
            texts[name] = ["" if np.isnan(v) else f"{v:.6f}" for v in values]
    return texts
