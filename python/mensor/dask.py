"""The indicators over a Dask DataFrame, partition by partition.

    import dask.dataframe as dd
    import mensor.dask
    ddf = dd.read_csv("visits-*.tsv", sep="\\t")
    result = mensor.dask.add_zscores(ddf).compute()

Each worker imports mensor (PYTHONPATH or the installed package) and
computes its partitions with mensor.add_zscores.
"""

import mensor


def add_zscores(ddf, reference="standard"):
    """A Dask DataFrame: `ddf` with the result columns of mensor-zscores."""
    mensor._selector(reference)  # a wrong name fails here, not on a worker
    meta = mensor.add_zscores(ddf._meta, reference=reference)
    return ddf.map_partitions(mensor.add_zscores, reference=reference, meta=meta)
