import math

import numpy as np
import pandas as pd
import pytest

import mensor
from conftest import FIXTURES, run_tool


@pytest.fixture(scope="module")
def survey_file(tmp_path_factory):
    """A survey of 400 children in 8 clusters, imported by mensor-survey."""
    folder = tmp_path_factory.mktemp("survey")
    rng = np.random.default_rng(7)
    rows = 400
    birth = pd.Timestamp("2003-01-01") + pd.to_timedelta(rng.integers(0, 1700, rows), "D")
    frame = pd.DataFrame({
        "Cluster": rng.integers(1, 9, rows),
        "Sex": rng.choice(["m", "f"], rows),
        "Birthdate": birth.strftime("%Y-%m-%d"),
        "Surveydate": "2008-03-15",
        "Weight": rng.uniform(5, 22, rows).round(1),
        "Height": rng.uniform(55, 115, rows).round(1),
        "Oedema": rng.choice(["n", "y"], rows, p=[.97, .03]),
        "Measure": rng.choice(["l", "h"], rows),
    })
    frame.loc[rng.random(rows) < 0.05, "Weight"] = np.nan
    source = folder / "children.csv"
    frame.to_csv(source, index=False)
    path = folder / "children.qns"
    run_tool("mensor-survey", ["import", str(source), str(path)])
    return path


def tool_table(args):
    lines = run_tool("mensor-survey", args).split("\n")
    return lines[0].split("\t"), [line.split("\t") for line in lines[1:] if line]


@pytest.mark.parametrize("reference", ["standard", "nchs"])
def test_read_survey_is_the_tools_table(survey_file, reference):
    headers, rows = tool_table(["--reference", reference, "table", str(survey_file)])
    frame = mensor.read_survey(survey_file, reference=reference)
    assert list(frame.columns) == headers
    assert len(rows) == 400
    assert frame.values.tolist() == rows
    # Recomputed, not as the file holds them: the z-scores are there.
    assert (frame["WHZ"].str.strip() != "").sum() > 300


def cell(text):
    return math.nan if text == "" else float(text)


@pytest.mark.parametrize("args,options", [
    ([], {}),
    (["--flag0"], {"flag0": True}),
    (["--design", "srs"], {"design": "srs"}),
    (["--flag0", "--design", "cluster"], {"flag0": True, "design": "cluster"}),
])
def test_survey_stats_is_the_tools_stats(survey_file, args, options):
    headers, rows = tool_table(["stats", *args, str(survey_file)])
    frame = mensor.survey_stats(survey_file, **options)
    assert list(frame.columns) == headers
    assert len(frame) == len(rows)
    assert any(r[1].startswith("cluster:") for r in rows)
    for got, want in zip(frame.itertuples(index=False), rows):
        assert list(got[:3]) == want[:3]
        for g, w in zip(got[3:], want[3:]):
            assert (math.isnan(g) and w == "") or g == cell(w), (got[:3], g, w)


def test_survey_stats_design_is_cluster_or_srs(survey_file):
    def everybody(frame):
        return frame[(frame["indicator"] == "WHZ") & (frame["set"] == "all")
                     & (frame["age_group"] == "total")].iloc[0]
    cluster = everybody(mensor.survey_stats(survey_file))
    srs = everybody(mensor.survey_stats(survey_file, design="srs"))
    # The same children; as a simple random sample each is its own cluster.
    assert cluster["n_children"] == srs["n_children"]
    assert cluster["clusters"] == 8
    assert srs["clusters"] == srs["n_children"]
    assert cluster["dp_L2"] == srs["dp_L2"]
    assert cluster["dse_L2"] != srs["dse_L2"]
    for design in ("SRS", "pps", ""):
        with pytest.raises(ValueError, match="cluster.*srs"):
            mensor.survey_stats(survey_file, design=design)


def test_what_the_tool_tells_about_a_file_comes_as_warnings():
    with pytest.warns(UserWarning, match="UTF-8"):
        frame = mensor.read_survey(f"{FIXTURES}/survey/calc_utf8.qns")
    assert frame["Village"].iloc[0] == "Müller"


def test_a_file_that_is_no_survey_raises(tmp_path):
    path = tmp_path / "not.qns"
    path.write_bytes(b"\x00\x01 plainly not a survey\n")
    with pytest.raises(ValueError, match="not.qns"):
        mensor.read_survey(path)
    with pytest.raises(ValueError, match="not.qns"):
        mensor.survey_stats(path)
