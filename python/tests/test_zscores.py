import inspect
import os
import shutil
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import mensor
from conftest import formatted, tool_results, visit_table


@pytest.mark.parametrize("reference", ["standard", "nchs"])
def test_text_columns_give_the_tools_results(reference):
    frame = visit_table(3000, seed=1)
    expected = tool_results(frame, reference)
    got = formatted(mensor.zscores(reference=reference, **{c: frame[c] for c in frame.columns}))
    assert list(got) == list(expected)
    for name in expected:
        assert got[name] == expected[name], name


def test_numbers_and_codes_as_numbers_give_the_tools_results():
    # What pandas reads from the tool's table: floats with NaN for empty or
    # unreadable fields, sex as the digits 1 and 2.
    rng = np.random.default_rng(2)
    rows = 2000
    frame = pd.DataFrame({
        "sex": rng.choice(["1", "2", ""], rows, p=[.45, .45, .1]),
        "age_days": [repr(v) for v in rng.uniform(0, 1900, rows)],
        "weight_kg": [repr(v) for v in rng.uniform(2, 25, rows)],
        "height_cm": [repr(v) for v in rng.uniform(45, 120, rows)],
        "position": rng.choice(["l", "h", ""], rows),
        "muac_cm": [repr(v) for v in rng.uniform(9, 20, rows)],
    })
    frame.loc[rng.random(rows) < 0.1, "weight_kg"] = ""
    expected = tool_results(frame)
    numeric = {
        "sex": pd.to_numeric(frame["sex"]).to_numpy(),
        **{c: pd.to_numeric(frame[c]).to_numpy()
           for c in ("age_days", "weight_kg", "height_cm", "muac_cm")},
        "position": frame["position"].to_numpy(dtype="U1"),
    }
    assert numeric["sex"].dtype == np.float64
    got = formatted(mensor.zscores(**numeric))
    for name in expected:
        assert got[name] == expected[name], name


def test_add_zscores_adds_the_columns_to_a_frame_read_from_the_table():
    frame = visit_table(1500, seed=3)
    frame.insert(0, "child", [f"c{i}" for i in range(len(frame))])
    expected = tool_results(frame)
    # As an analyst reads it: numbers parsed where pandas can, names in
    # another case.
    read = frame.rename(columns={"sex": "Sex", "weight_kg": "WEIGHT_KG"})
    read["height_cm"] = pd.to_numeric(read["height_cm"], errors="coerce")
    out = mensor.add_zscores(read)
    assert list(out.columns) == list(read.columns) + list(mensor.OUTPUT_COLUMNS)
    assert list(out["child"]) == list(frame["child"])
    # Unreadable heights became NaN and "12,5" could not be parsed by
    # pandas; those rows differ by construction, the rest must not.
    same = pd.to_numeric(frame["height_cm"], errors="coerce").notna() | (frame["height_cm"] == "")
    got = formatted({c: out[c].to_numpy() for c in mensor.OUTPUT_COLUMNS})
    for name in expected:
        assert [g for g, s in zip(got[name], same) if s] == \
               [e for e, s in zip(expected[name], same) if s], name
    # The frame passed in is left as it was.
    assert "z_wa" not in read.columns


def test_missing_columns_and_unknown_reference():
    z = mensor.zscores(sex=["m", "f"], age_days=[400, 400], weight_kg=None, height_cm=[75, 75])
    assert np.isnan(z["z_wa"]).all() and not np.isnan(z["z_ha"]).any()
    assert np.isnan(z["z_hc"]).all()
    empty = mensor.zscores(sex=[], age_days=[], weight_kg=[], height_cm=[])
    assert all(len(v) == 0 for v in empty.values())
    with pytest.raises(ValueError, match="reference"):
        mensor.zscores(["m"], [1], [3], [50], reference="who")
    with pytest.raises(ValueError, match="weight_kg"):
        mensor.zscores(["m", "f"], [1, 2], [3], [50, 51])
    with pytest.raises(KeyError, match="sex"):
        mensor.add_zscores(pd.DataFrame({"age_days": [1]}))


def test_large_columns_are_split_over_threads_with_the_same_results():
    rng = np.random.default_rng(4)
    rows = 200_000
    columns = dict(sex=rng.choice([1.0, 2.0], rows), age_days=rng.uniform(0, 1856, rows),
                   weight_kg=rng.uniform(3, 25, rows), height_cm=rng.uniform(50, 115, rows))
    whole = mensor.zscores(**columns)
    part = mensor.zscores(**{k: v[-1000:] for k, v in columns.items()})
    for name in ("z_wa", "z_ha", "z_wh", "bmi"):
        np.testing.assert_array_equal(whole[name][-1000:], part[name])


def copied_module(tmp_path):
    package = os.path.dirname(mensor.__file__)
    target = tmp_path / "mensor"
    shutil.copytree(package, target, ignore=shutil.ignore_patterns("__pycache__"))
    return target


def import_in(folder, env_extra=None):
    env = dict(os.environ, PYTHONPATH=str(folder), **(env_extra or {}))
    return subprocess.run([sys.executable, "-c", "import mensor; print(mensor.FOLDER)"],
                          capture_output=True, text=True, env=env, cwd=folder, timeout=60)


@pytest.mark.parametrize("name", ["mensor_qor2005.dat", "mensor_qor2005_more.dat"])
def test_a_changed_reference_file_stops_the_import_naming_it(tmp_path, name):
    target = copied_module(tmp_path)
    assert import_in(tmp_path).returncode == 0
    data = bytearray((target / name).read_bytes())
    data[-3] ^= 0x01  # one bit of the last record
    (target / name).write_bytes(bytes(data))
    done = import_in(tmp_path)
    assert done.returncode != 0
    assert "ReferenceFileError" in done.stderr
    assert str(target / name) in done.stderr


def test_the_module_reads_its_own_folder_whatever_mensor_home_says(tmp_path):
    target = copied_module(tmp_path)
    done = import_in(tmp_path, {"MENSOR_HOME": str(tmp_path / "elsewhere")})
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str(target)


def test_object_columns_with_missing_values_read_as_empty_fields():
    # As pandas holds a column with gaps: None, NaN and numbers among texts.
    frame = pd.DataFrame({"sex": ["m", "f", "m", "f", "m"],
                          "age_days": ["400", None, "731", "12,5", "900"],
                          "weight_kg": [9.5, "11.0", None, "3,9", float("nan")],
                          "height_cm": ["75", "82.5", "88", "51", "90"],
                          "position": [None, "h", float("nan"), "l", "h"]})
    assert frame["weight_kg"].dtype == object
    as_texts = frame.astype(object).where(frame.notna(), "").astype(str)
    expected = tool_results(as_texts)
    got = formatted(mensor.zscores(**{c: frame[c] for c in frame.columns}))
    for name in expected:
        assert got[name] == expected[name], name


def test_a_result_column_already_in_the_frame_is_replaced():
    frame = pd.DataFrame({"sex": ["m"], "age_days": [400], "weight_kg": [9.6],
                          "height_cm": [76.0], "z_wa": ["old"]})
    out = mensor.add_zscores(frame)
    assert list(out.columns).count("z_wa") == 1
    assert out["z_wa"].iloc[0] == mensor.zscores(["m"], [400], [9.6], [76.0])["z_wa"][0]


def test_memory_of_dropped_results_does_not_leak_into_the_next():
    rng = np.random.default_rng(5)
    rows = 50_000
    first = dict(sex=rng.choice([1.0, 2.0], rows), age_days=rng.uniform(0, 1856, rows),
                 weight_kg=rng.uniform(3, 25, rows), height_cm=rng.uniform(50, 115, rows),
                 hc_cm=rng.uniform(35, 52, rows))
    kept = mensor.zscores(**first)
    # Every result of this one is computed; its columns are then let go.
    other = mensor.zscores(**dict(first, muac_cm=rng.uniform(10, 18, rows)))
    del other
    # Nothing computed here: every cell must say so, whatever memory it got.
    empty = mensor.zscores(sex=np.zeros(rows), age_days=None, weight_kg=None, height_cm=None)
    assert all(np.isnan(v).all() for k, v in empty.items() if k != "position_used")
    assert (empty["position_used"] == "").all()
    again = mensor.zscores(**first)
    for name in mensor.OUTPUT_COLUMNS:
        np.testing.assert_array_equal(again[name], kept[name])


def test_other_python_threads_run_while_it_computes():
    import threading
    import time

    rng = np.random.default_rng(6)
    rows = 3_000_000
    columns = dict(sex=rng.choice([1.0, 2.0], rows), age_days=rng.uniform(0, 1856, rows),
                   weight_kg=rng.uniform(3, 25, rows), height_cm=rng.uniform(50, 115, rows))
    looping = threading.Event()
    span = {}

    def compute():
        looping.wait()
        begin = time.perf_counter()
        mensor.zscores(**columns)
        span["seconds"] = time.perf_counter() - begin

    worker = threading.Thread(target=compute)
    worker.start()
    # The longest this thread waits between two of its steps: with the GIL
    # held while computing, the whole computation.
    longest, last = 0.0, time.perf_counter()
    while worker.is_alive():
        looping.set()
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    worker.join()
    assert span["seconds"] > 0.02
    assert longest < span["seconds"] / 2, (longest, span["seconds"])


FURTHER = ("z_hc", "pct_hc", "z_muac", "pct_muac", "z_tsf", "pct_tsf", "z_ssf", "pct_ssf")


@pytest.mark.parametrize("given, reference, not_computed", [
    # The first four indicators only: the further ones' columns stay empty.
    (("age_days", "weight_kg", "height_cm"), "standard", set(FURTHER)),
    # One further measurement: the other three stay empty.
    (("age_days", "weight_kg", "height_cm", "hc_cm"), "standard", set(FURTHER[2:])),
    # No weight: nothing weight-based, not even the BMI value.
    (("age_days", "height_cm", "muac_cm", "tsf_mm", "ssf_mm"), "standard",
     {"z_wa", "pct_wa", "z_wh", "pct_wh", "z_bmi", "pct_bmi", "bmi", "z_hc", "pct_hc"}),
    # No height.
    (("age_days", "weight_kg", "hc_cm", "muac_cm", "tsf_mm", "ssf_mm"), "standard",
     {"z_ha", "pct_ha", "z_wh", "pct_wh", "z_bmi", "pct_bmi", "bmi"}),
    # No age: weight-for-height and the BMI value only, whatever else is given.
    (("weight_kg", "height_cm", "hc_cm", "muac_cm"), "standard",
     {"z_wa", "pct_wa", "z_ha", "pct_ha", "z_bmi", "pct_bmi", *FURTHER}),
    # NCHS has neither BMI-for-age nor the further indicators.
    (("age_days", "weight_kg", "height_cm", "hc_cm", "muac_cm", "tsf_mm", "ssf_mm"), "nchs",
     {"z_bmi", "pct_bmi", *FURTHER}),
])
def test_columns_no_row_can_fill_are_read_only_nan_and_the_rest_the_tools(given, reference,
                                                                          not_computed):
    frame = visit_table(1200, seed=7)[["sex", "position", "oedema", *given]]
    expected = tool_results(frame, reference)
    arguments = {name: None for name in mensor.INPUT_COLUMNS}
    arguments.update({c: frame[c] for c in frame.columns})
    got = mensor.zscores(reference=reference, **arguments)
    texts = formatted(got)
    for name in expected:
        assert texts[name] == expected[name], name
    assert {name for name, v in got.items() if not v.flags.writeable} == not_computed
    for name in not_computed:
        assert set(expected[name]) == {""}, name
        assert got[name].dtype == np.float64 and got[name].shape == (len(frame),)


def test_a_column_without_its_input_can_be_read_and_copied_but_not_written():
    frame = pd.DataFrame({"sex": ["m", "f", "m"], "age_days": [400, 500, 600],
                          "weight_kg": [9.1, 9.8, 10.6], "height_cm": [75.0, 77.5, 80.0]})
    z = mensor.zscores(**{c: frame[c] for c in frame.columns})
    hc = z["z_hc"]
    # Read and computed with like any column.
    assert np.isnan(hc).all() and np.isnan(hc + z["z_wa"]).all()
    assert pd.Series(hc).isna().all() and len(hc[1:]) == 2
    # Not written into: no call's result changes another's.
    with pytest.raises(ValueError):
        hc[0] = 1.0
    with pytest.raises(ValueError):
        hc += 1.0
    with pytest.raises(ValueError):
        hc.flags.writeable = True
    for copy in (np.array(hc), hc.copy()):
        copy[0] = 1.0
        assert copy.flags.writeable and copy[0] == 1.0 and np.isnan(copy[1:]).all()
    assert np.isnan(z["z_hc"]).all() and np.isnan(z["z_muac"]).all()
    # The other columns are ordinary arrays.
    z["z_wa"][0] = 1.0
    assert z["z_wa"][0] == 1.0

    # A frame gets ordinary columns, each its own.
    first, second = mensor.add_zscores(frame), mensor.add_zscores(frame)
    first.loc[0, "z_hc"] = 1.0
    first["z_muac"] += 2.0
    assert first.loc[0, "z_hc"] == 1.0 and first["z_hc"].iloc[1:].isna().all()
    assert first["z_muac"].isna().all() and first["pct_hc"].isna().all()
    assert second[list(FURTHER)].isna().all().all()
    assert all(first[c].to_numpy().flags.writeable for c in mensor.OUTPUT_COLUMNS)


def test_every_one_byte_code_reads_as_the_tool_reads_it():
    # Codes held as NumPy bytes of one character: every ASCII character a
    # table field can hold, and the empty field, as sex, position and oedema.
    codes = [""] + [chr(b) for b in range(1, 128) if chr(b) not in "\t\n\r"]
    rows = len(codes) * 3
    shifted = lambda k: [codes[(i * 7 + k) % len(codes)] for i in range(rows)]
    frame = pd.DataFrame({
        "sex": [codes[i % len(codes)] for i in range(rows)],
        "age_days": [str(100 + 5 * i) for i in range(rows)],
        "weight_kg": [f"{6 + 0.02 * i:.3f}" for i in range(rows)],
        "height_cm": [f"{60 + 0.08 * i:.1f}" for i in range(rows)],
        "position": shifted(1), "oedema": shifted(2)})
    for name in ("m", "1", "W", "l", "H", "y", "Y"):
        assert name in frame["sex"].values
    expected = tool_results(frame)
    columns = {c: frame[c].to_numpy() for c in frame.columns}
    for name in ("sex", "position", "oedema"):
        columns[name] = np.array([v.encode("ascii") for v in frame[name]], dtype="S1")
    got = formatted(mensor.zscores(**columns))
    for name in expected:
        assert got[name] == expected[name], name


def test_the_inputs_are_the_tools_and_an_unknown_measurement_is_refused():
    # The keywords of zscores are the input columns, the measurements among
    # them: a new measurement needs its keyword.
    keywords = set(inspect.signature(mensor.zscores).parameters) - {"reference"}
    assert keywords == set(mensor.INPUT_COLUMNS)
    sex = np.array([b"m"], dtype="S1")
    with pytest.raises(TypeError):
        mensor._mensor.zscores(mensor._mensor.GROWTH_STANDARD, sex, None, None, None, None, None,
                               knee_cm=None)
