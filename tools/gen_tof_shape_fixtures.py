#!/usr/bin/python3
"""Reference values of the time-of-flight peak shapes by numerical convolution with scipy
(scipy.integrate.quad, the pulse split where it has its kink): the back-to-back exponential
pair convoluted with the Gaussian and with the pseudo-Voigt (the Lorentzian part on and
off), and the Ikeda-Carpenter pulse convoluted with the same kernels. The Gaussian has the
variance H^2 / (8 ln 2), the Lorentzian the full width H. Writes
murvlib/tests/data/tof_shapes_scipy.txt: per line the shape, its parameters, the offset and
the value."""
import math
import os

from scipy import integrate

OUT = os.path.join(os.path.dirname(__file__), '..', 'murvlib', 'tests', 'data', 'tof_shapes_scipy.txt')


def gauss(x, h):
    s2 = h * h / (8 * math.log(2))
    return math.exp(-x * x / (2 * s2)) / math.sqrt(2 * math.pi * s2)


def lorentz(x, h):
    return (h / (2 * math.pi)) / (x * x + h * h / 4)


def convolve(pulse, kernel, x, lo, hi):
    total = 0.0
    for a, b in ((lo, 0.0), (0.0, hi)):
        if b <= a:
            continue
        pts = [x] if a < x < b else None
        v, _ = integrate.quad(lambda t: pulse(t) * kernel(x - t), a, b, points=pts, limit=800, epsabs=1e-15,
                              epsrel=1e-12)
        total += v
    return total


def pair(a, b):
    return lambda t: (a * b / (a + b)) * (math.exp(a * t) if t < 0 else math.exp(-b * t))


def ikeda(a, b, r):
    x = a - b

    def p(t):
        if t < 0:
            return 0.0
        return (a / 2) * ((1 - r) * a * a * t * t * math.exp(-a * t) +
                          2 * r * a * a * b / x ** 3 * (math.exp(-b * t) - math.exp(-a * t) * (1 + x * t + x * x * t * t / 2)))
    return p


def main():
    lines = ['# TOF shapes by numerical convolution (scipy.integrate.quad); written by tools/gen_tof_shape_fixtures.py',
             '# jvd alpha beta H eta lorentzian offset value | ikeda d alpha beta H eta kappa f lorentzian offset value']
    for a, b, h, eta in ((0.3, 0.04, 15.0, 0.35), (1.2, 0.08, 4.0, 0.6)):
        p = pair(a, b)
        lo, hi = -60 / a, 60 / b
        for on in (0, 1):
            for k in range(0, 29):
                t = -4 * h + k * (14 * h) / 28
                g = convolve(p, lambda x: gauss(x, h), t, lo, hi)
                v = g
                if on:
                    v = (1 - eta) * g + eta * convolve(p, lambda x: lorentz(x, h), t, lo, hi)
                lines.append(f'jvd {a!r} {b!r} {h!r} {eta!r} {on} {t!r} {v!r}')
    for a, b, h, eta, kappa, d, f in ((0.3, 0.05, 12.0, 0.3, 40.0, 2.0, 0.75),):
        lam = d * f
        r = math.exp(-81.799 / (lam * lam * kappa))
        p = ikeda(a, b, r)
        for on in (0, 1):
            for k in range(0, 21):
                t = -40.0 + k * 10.0
                g = convolve(p, lambda x: gauss(x, h), t, 0.0, 60 / b)
                v = g
                if on:
                    v = (1 - eta) * g + eta * convolve(p, lambda x: lorentz(x, h), t, 0.0, 60 / b)
                lines.append(f'ikeda {d!r} {a!r} {b!r} {h!r} {eta!r} {kappa!r} {f!r} {on} {t!r} {v!r}')
    with open(OUT, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
