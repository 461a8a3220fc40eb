import dask.dataframe as dd
import pytest
from distributed import Client, LocalCluster

import mensor
import mensor.dask
from conftest import formatted, tool_results, visit_table


@pytest.fixture(scope="module")
def client():
    # Worker processes import mensor as any analyst's would: from
    # PYTHONPATH, which they inherit.
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      worker_dashboard_address=None, timeout=60) as cluster, \
            Client(cluster, timeout=60) as c:
        yield c


def test_partitions_on_a_local_cluster_give_the_tools_results(client):
    frame = visit_table(2400, seed=11)
    expected = tool_results(frame)
    ddf = dd.from_pandas(frame, npartitions=6)
    lazy = mensor.dask.add_zscores(ddf)
    assert list(lazy.columns) == list(frame.columns) + list(mensor.OUTPUT_COLUMNS)
    future = client.compute(lazy)
    out = future.result(timeout=120)
    # Ran on the workers, not here.
    assert len(client.scheduler_info()["workers"]) == 2
    assert list(out.index) == list(frame.index)
    got = formatted({c: out[c].to_numpy() for c in mensor.OUTPUT_COLUMNS})
    for name in expected:
        assert got[name] == expected[name], name


def test_meta_matches_what_the_partitions_give(client):
    frame = visit_table(50, seed=12)
    lazy = mensor.dask.add_zscores(dd.from_pandas(frame, npartitions=2), reference="nchs")
    out = client.compute(lazy).result(timeout=120)
    assert dict(out.dtypes) == dict(lazy._meta.dtypes)
    with pytest.raises(ValueError, match="reference"):
        mensor.dask.add_zscores(dd.from_pandas(frame, npartitions=2), reference="who")
