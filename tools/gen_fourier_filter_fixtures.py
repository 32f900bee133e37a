#!/usr/bin/python3
"""Fixtures of the Fourier-filtered background: numpy's rfft/irfft of the zero-filled residual
with the parabolic taper, for patterns with and without excluded regions, constant and
variable steps. Writes refinement/tests/data/fourier_filter_fixtures.txt."""
import math
import os
import numpy as np

OUT = os.path.join(os.path.dirname(__file__), '..', 'refinement', 'tests', 'data', 'fourier_filter_fixtures.txt')


def locate(xx, x):
    n = len(xx)
    if x <= xx[0]:
        return 1
    if x >= xx[-1]:
        return n
    return int(np.searchsorted(xx, x, side='right'))  # j with xx(j) <= x < xx(j+1), 1-based


def expected(x, y, yc, bk, w, excl, const_step, thmin, step):
    npts = len(x)
    a = (y - yc - bk).astype(np.float64)
    for lo_t, hi_t in excl:
        if not hi_t > thmin:
            continue
        if const_step:
            lo = int((lo_t - thmin) / step + 1.5)
            hi = int((hi_t - thmin) / step + 1.5)
        else:
            lo, hi = locate(x, lo_t), locate(x, hi_t)
        lo, hi = max(lo, 1), min(hi, npts)
        a[lo - 1:hi] = 0.0
        if hi >= npts:
            break
    m = 2 * npts
    e = 2
    while e < int(np.float32(m) + np.float32(2.0) * np.float32(w)):
        e *= 2
    n = e // 2
    r = np.zeros(n)
    r[:npts] = a
    F = np.fft.rfft(r)
    k = np.arange(len(F), dtype=np.float64)
    f = np.maximum(0.0, 1.0 - (k * w / e) ** 2)
    # once a factor (divided by N) has fallen to 1e-8, every later harmonic goes
    small = np.nonzero((f / n <= 1.0e-8) & (k >= 1))[0]
    if len(small):
        f[small[0]:] = 0.0
    f[0] = 1.0
    f[-1] = max(0.0, 1.0 - w * w / 16.0)  # the Nyquist term
    out = np.fft.irfft(F * f, n=n)
    return bk + out[:npts]


def case(name, npts, w, excl, const_step, seed):
    rng = np.random.default_rng(seed)
    if const_step:
        thmin, step = 10.0, 0.05
        x = thmin + step * np.arange(npts)
    else:
        thmin, step = 1000.0, 0.0
        x = thmin + np.cumsum(rng.uniform(2.0, 6.0, npts)) - 2.0
        x[0] = thmin
    t = np.arange(npts) / npts
    y = 200 + 80 * np.sin(6.0 * t) + 30 * np.cos(17.0 * t) + rng.normal(0, 4, npts)
    for c in (0.21, 0.47, 0.73):
        y += 500 * np.exp(-((t - c) / 0.01) ** 2)
    yc = np.zeros(npts)
    for c in (0.21, 0.47, 0.73):
        yc += 480 * np.exp(-((t - c) / 0.0105) ** 2)
    bk = 150 + 20 * t
    y, yc, bk = (v.astype(np.float32) for v in (y, yc, bk))
    x = x.astype(np.float32)
    exp = expected(x.astype(np.float64), y.astype(np.float64), yc.astype(np.float64), bk.astype(np.float64), w,
                   excl, const_step, float(np.float32(thmin)), float(np.float32(step)))
    lines = [f'case {name}', f'npts {npts}', f'window {w!r}', f'const {1 if const_step else 0}',
             f'range {thmin!r} {step!r}']
    for lo, hi in excl:
        lines.append(f'excl {lo!r} {hi!r}')
    for key, v in (('x', x), ('y', y), ('yc', yc), ('bk', bk), ('bk_after', exp)):
        lines.append(key + ' ' + ' '.join(repr(float(u)) for u in v))
    return lines


def main():
    lines = ['# Fourier-filtered background: numpy rfft/irfft of the zero-filled residual with the taper',
             '# max(0, 1 - (k w / e)^2), harmonics removed once the factor falls to 1e-8 N; written by',
             '# tools/gen_fourier_filter_fixtures.py']
    lines += case('plain', 200, 6.0, [], True, 1)
    lines += case('excluded_middle', 300, 12.5, [(12.0, 12.6), (9.0, 9.5)], True, 2)
    lines += case('excluded_end', 257, 40.0, [(22.0, 99.0), (11.0, 11.4)], True, 3)
    lines += case('variable_step', 180, 20.0, [(1100.0, 1180.0)], False, 4)
    with open(OUT, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
