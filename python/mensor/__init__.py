"""MENSOR-2005's indicator engine and survey reader for NumPy and pandas.

    import mensor
    z = mensor.zscores(sex=["m", "f"], age_days=[400, 731],
                       weight_kg=[9.6, 11.2], height_cm=[76.0, 84.5])
    z["z_wa"]            # NumPy arrays, NaN where not computed

    frame = mensor.add_zscores(df)          # the columns mensor-zscores reads
    ddf = mensor.dask.add_zscores(ddf)      # the same, partition by partition

The codes are those of mensor-zscores: sex "m"/"1" boy, "f"/"w"/"2" girl;
position "l" lying, "h" standing; oedema "y". The reference files travel in
this folder and are checked at import against the digests of the build.
"""

import importlib
import io
import math
import numbers
import os
import warnings

import numpy as np

from . import _mensor

__all__ = [
    "OUTPUT_COLUMNS",
    "INPUT_COLUMNS",
    "ReferenceFileError",
    "zscores",
    "add_zscores",
    "read_survey",
    "survey_stats",
]

FOLDER = os.path.dirname(os.path.abspath(__file__))

# The result columns, named and ordered as mensor-zscores appends them.
OUTPUT_COLUMNS = tuple(_mensor.output_names())
# The input columns mensor-zscores reads (names match ignoring case).
INPUT_COLUMNS = ("sex", "age_days", "weight_kg", "height_cm", "position", "oedema",
                 *_mensor.measurement_names())


class ReferenceFileError(ImportError):
    """A reference file of the module is not the one this build made."""


def _load_folder():
    parts = _mensor.load_folder(FOLDER)
    for key in ("reference", "additional"):
        path, status, message = parts[key]
        if status == "refused":
            raise ReferenceFileError(message, path=path)
        if status == "missing":
            warnings.warn(f"cannot read {path}; its indicators stay empty (NaN)",
                          RuntimeWarning, stacklevel=3)


_load_folder()


def _selector(reference):
    if reference == "standard":
        return _mensor.GROWTH_STANDARD
    if reference == "nchs":
        return _mensor.NCHS
    raise ValueError(f"unknown reference {reference!r} (standard or nchs)")


def _field(value):
    """One value of an object column as the table's field would hold it."""
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        return value.encode("utf-8")
    if isinstance(value, numbers.Number) and not isinstance(value, bool):
        if isinstance(value, numbers.Real) and math.isnan(value):
            return b""
        return repr(float(value) if isinstance(value, float) else value).encode("ascii")
    return b""  # None, pandas.NA, NaT and the like: an empty field


def _missing(a):
    try:
        import pandas as pd
    except ImportError:
        return np.array([v is None or (isinstance(v, float) and math.isnan(v)) for v in a],
                        dtype=bool)
    return np.asarray(pd.isna(a), dtype=bool)


def _column(values, rows, name):
    """A column as the compiled half takes it: float64 numbers or bytes."""
    if values is None:
        return None
    a = np.asarray(values)
    if a.ndim == 0 and rows is not None:
        a = np.full(rows, a[()])  # one value for every row
    if a.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional")
    if rows is not None and len(a) != rows:
        raise ValueError(f"{name} has {len(a)} values; sex has {rows}")
    kind = a.dtype.kind
    if kind in "biuf":
        return np.ascontiguousarray(a, dtype=np.float64)
    if kind == "S":
        return np.ascontiguousarray(a)
    if kind == "U":
        try:
            return np.ascontiguousarray(a.astype("S"))  # ASCII, at NumPy's speed
        except UnicodeEncodeError:
            return np.ascontiguousarray(np.char.encode(a, "utf-8"))
    if kind == "O":
        # Texts, numbers and missing values mixed, as pandas holds a column
        # read from a file: each as the table's field would hold it.
        missing = _missing(a)
        if missing.any():
            a = a.copy()
            a[missing] = b""
        try:
            return np.ascontiguousarray(a.astype("S"))
        except (UnicodeEncodeError, TypeError, ValueError):
            fields = [_field(v) for v in a]
            return np.array(fields, dtype="S") if fields else np.zeros(0, dtype="S1")
    raise TypeError(f"{name}: values of type {a.dtype} cannot be read")


def zscores(sex, age_days, weight_kg, height_cm, position=None, oedema=None, hc_cm=None,
            muac_cm=None, tsf_mm=None, ssf_mm=None, reference="standard"):
    """The indicators of every child, as mensor-zscores computes them.

    Every argument is a column (a NumPy array, a pandas Series, a list) of
    the same length, or None for a column not given. Numbers may also come
    as texts, read as mensor-zscores reads its fields. Returns a dict of
    NumPy arrays named as OUTPUT_COLUMNS: float64 with NaN where a value is
    not computed, and position_used ("l", "h" or "") as texts.

    A column that no row can have a value in, because an input it needs was
    not given (None) or the reference has no such indicator (BMI-for-age
    and the four further ones on "nchs"), is a read-only view of one NaN
    (no memory of its own, so 10 million rows without hc_cm cost nothing for
    z_hc): read it, compute with it, pass it on; writing into it raises
    ValueError, and np.array(column) or column.copy() gives a writable
    copy. The other columns are ordinary arrays of their own.
    """
    selector = _selector(reference)
    if sex is None:
        raise ValueError("sex is needed")
    sex_column = _column(sex, None, "sex")
    rows = len(sex_column)
    named = dict(age_days=age_days, weight_kg=weight_kg, height_cm=height_cm,
                 position=position, oedema=oedema, hc_cm=hc_cm, muac_cm=muac_cm,
                 tsf_mm=tsf_mm, ssf_mm=ssf_mm)
    columns = {k: _column(v, rows, k) for k, v in named.items()}
    # The compiled half leaves out the columns no row can have a value in.
    result = _mensor.zscores(selector, sex_column, **columns)
    return {name: result[name] if name in result else _not_computed(rows)
            for name in OUTPUT_COLUMNS}


def _not_computed(rows):
    """A read-only NaN column of `rows` values without memory of its own."""
    nan = np.full((), np.nan)
    nan.flags.writeable = False  # nor can the view be made writable
    return np.broadcast_to(nan, (rows,))


def _input_columns(frame):
    """The frame's column for each input name, the first match ignoring case."""
    found = {}
    for column in frame.columns:
        key = str(column).strip().lower()
        if key in INPUT_COLUMNS and key not in found:
            found[key] = column
    return found


def add_zscores(df, reference="standard"):
    """A copy of the pandas DataFrame `df` with the result columns added.

    `df` holds the columns mensor-zscores reads (sex, age_days, weight_kg,
    height_cm, and any of position, oedema, hc_cm, muac_cm, tsf_mm,
    ssf_mm); a result column it already has is replaced (and comes after
    the others, where the tool appends it).
    """
    found = _input_columns(df)
    if "sex" not in found:
        raise KeyError("the frame has no sex column")
    arguments = {name: (df[found[name]] if name in found else None) for name in INPUT_COLUMNS}
    result = zscores(reference=reference, **arguments)
    import pandas as pd

    result["position_used"] = result["position_used"].astype(object)
    # Ordinary columns, whatever pandas would make of read-only views.
    result = {k: v if v.flags.writeable else v.copy() for k, v in result.items()}
    added = pd.DataFrame(result, index=df.index, copy=False)
    kept = df.drop(columns=[c for c in df.columns if c in result])
    # One concatenation rather than a column at a time: a frame of millions
    # of rows is copied once.
    return pd.concat([kept, added], axis=1)


def _warn(path, lines):
    for line in lines:
        warnings.warn(f"{path}: {line}", UserWarning, stacklevel=3)


def read_survey(path, reference="standard"):
    """The survey file as the survey window shows it, every row recomputed.

    A pandas DataFrame of texts, one column per header of the table as
    `mensor-survey table` writes it. Lines of the file that could not be
    read are told as warnings; a file that is no survey raises ValueError.
    """
    import pandas as pd

    headers, columns, notes = _mensor.read_survey_table(os.fspath(path), _selector(reference))
    _warn(path, notes)
    # Repeated headers stay apart by their place.
    frame = pd.DataFrame({i: pd.Series(c, dtype=object) for i, c in enumerate(columns)})
    frame.columns = headers
    return frame


def survey_stats(path, reference="standard", flag0=False, design="cluster"):
    """The standard report's figures of `mensor-survey stats` as a DataFrame.

    flag0: only children with flag 0, as `--flag0`. Figures are unrounded;
    what the report leaves out is NaN. design: the design of the d* columns,
    "cluster" (the tool's default) or "srs" (every child a cluster of its
    own), as `--design`.
    """
    import pandas as pd

    if design not in ("cluster", "srs"):
        raise ValueError(f"design must be 'cluster' or 'srs', not {design!r}")
    tsv, notes = _mensor.survey_stats_tsv(os.fspath(path), _selector(reference), bool(flag0),
                                          design)
    _warn(path, notes)
    return pd.read_csv(io.StringIO(tsv), sep="\t", dtype={"indicator": str, "set": str,
                                                        "age_group": str},
                       keep_default_na=False, na_values=[""], float_precision="round_trip")


def __getattr__(name):
    # mensor.dask loads Dask only when it is asked for.
    if name == "dask":
        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module 'mensor' has no attribute {name!r}")
