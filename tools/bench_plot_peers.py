#!/usr/bin/python3
"""Times matplotlib (Agg, 1200 x 800 pixels) on the pictures of bench/tavimore_graph2d_bench.cpp
and bench/tavimore_contour_bench.cpp: the 10,000-point profile with its markers, three curves,
500 reflection ticks, axes and tick labels; and contourf of the 50 x 3000 series with 31
thresholds (30 bands). Prints the best of 5 redraws in milliseconds, beside the figure of the
whole draw (the artists made and drawn). Run: /usr/bin/python3 tools/bench_plot_peers.py
"""
import math

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from bench_timing import best  # noqa: E402


def hashed(r):
    h = (r * 2654435761) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 2246822519) & 0xFFFFFFFF
    h ^= h >> 13
    return (h & 0xFFFFFF) / float(0x1000000)


def profile(n=10000):
    step = 120.0 / (n - 1)
    x = 10.0 + step * np.arange(n)
    r = np.round(x / 0.24).astype(np.int64)
    t = x - 0.24 * r
    u = np.array([hashed(int(v)) for v in r])
    ycalc = 300.0 - x + 2000.0 * u ** 3 * np.exp(-t * t / 0.0008)
    y = ycalc + 20.0 * np.sin(np.arange(1, n + 1))
    return x, y, ycalc



def redraw_and_whole(make):
    """The best redraw of one figure that make() builds, and the best whole draw (the figure
    made, drawn and closed), in milliseconds."""
    fig = make()
    redraw = best(fig.canvas.draw)
    plt.close(fig)

    def whole():
        f = make()
        f.canvas.draw()
        plt.close(f)

    return redraw, best(whole)


def graph2d():
    x, y, ycalc = profile()
    ticks = 10.0 + 0.24 * np.arange(1, 501)

    def make():
        fig = plt.figure(figsize=(12, 8), dpi=100, facecolor=(150 / 255, 200 / 255, 150 / 255))
        ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
        ax.plot(x, y, "rs", markersize=6, markerfacecolor="none", markeredgewidth=1)
        ax.plot(x, y, "r-", lw=1)
        ax.plot(x, ycalc, "k-", lw=1)
        ax.plot(x, -200 - ycalc + y, "b-", lw=1)
        ax.vlines(ticks, -150, -100, colors="g", lw=1)
        ax.set_xlim(x[0], x[-1])
        ax.set_ylim(-400, 2400)
        ax.set_xlabel("2theta")
        ax.set_ylabel("Intensity")
        return fig

    redraw, whole = redraw_and_whole(make)
    print(f"graph2d prf 10000 points, 500 ticks: redraw {redraw:.1f} ms, whole {whole:.1f} ms")


def contour():
    nprof, npts = 50, 3000
    x = 10.0 + 0.04 * np.arange(npts)
    z = np.empty((nprof, npts))
    for k in range(1, nprof + 1):
        t = np.fmod(x + 0.01 * k, 2.5) - 1.25
        z[k - 1] = 100.0 + (500.0 + 20.0 * k) * np.exp(-t * t / 0.01)
    yk = np.arange(1.0, nprof + 1)
    levels = z.min() + (z.max() - z.min()) * np.arange(31) / 30

    def make():
        fig = plt.figure(figsize=(12, 8), dpi=100)
        ax = fig.add_axes([0.1, 0.1, 0.8, 0.75])
        ax.contourf(x, yk, z, levels=levels, cmap="viridis")
        return fig

    redraw, whole = redraw_and_whole(make)
    print(f"contourf 50 x 3000, 31 levels: redraw {redraw:.1f} ms, whole {whole:.1f} ms")


if __name__ == "__main__":
    graph2d()
    contour()
