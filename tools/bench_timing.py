"""The timing the peer scripts of bench/ share: the best of several runs of a callable, in
milliseconds (the least disturbed run on a shared machine)."""
import time


def best(fn, runs=5):
    out = []
    for _ in range(runs):
        t = time.perf_counter()
        fn()
        out.append(time.perf_counter() - t)
    return min(out) * 1000
