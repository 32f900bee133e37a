#!/usr/bin/python3
"""NumPy references of Murvlib's radix-2 transforms (murvlib/fourier_fft_radix2.cpp).

Source: NumPy's FFT (python3-numpy, as packaged by Debian).
Run: /usr/bin/python3 tools/gen_fourier_fft_fixtures.py (byte-identical on re-runs).

Writes murvlib/tests/data/fft_radix2_numpy.txt. The inputs are those of the other transforms'
fixture (tools/gen_orvast_fixtures.py): x(j) = cos(0.731 j + 0.2) + 0.3 sin(2.17 j)
+ i (cos(1.311 j) - 0.2 sin(0.57 j)), each part rounded to single precision first.
- "complex n sign", then n lines "re im": the transform of the n complex values with the
  kernel exp(sign 2 pi i jk/n), not scaled: n ifft(x) for sign +1, fft(x) for sign -1.
- "real n", then n lines: the packed transform of the n real parts Re x(j) with the kernel
  exp(+2 pi i jk/n), which is the conjugate of rfft: X(0), X(n/2), then Re X(k), Im X(k) for
  k = 1 .. n/2 - 1.
- "realinv n", then n lines: the inverse of the n real parts read as a packed transform,
  times n/2: (n/2) irfft(conj(X)) with X(0) = x(0), X(n/2) = x(1), X(k) = x(2k) + i x(2k+1).
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "fft_radix2_numpy.txt")


def test_input(n):
    j = np.arange(n, dtype=float)
    re = np.float32(np.cos(0.731 * j + 0.2) + 0.3 * np.sin(2.17 * j)).astype(float)
    im = np.float32(np.cos(1.311 * j) - 0.2 * np.sin(0.57 * j)).astype(float)
    return re + 1j * im


def packed(spectrum, n):
    out = [spectrum[0].real, spectrum[n // 2].real]
    for k in range(1, n // 2):
        out += [spectrum[k].real, spectrum[k].imag]
    return out


def main():
    out = ["# numpy references of the radix-2 transforms; see tools/gen_fourier_fft_fixtures.py"]
    for n in (8, 64, 256):
        x = test_input(n)
        for sign, y in ((1, np.fft.ifft(x) * n), (-1, np.fft.fft(x))):
            out.append("complex %d %d" % (n, sign))
            out += ["%.9e %.9e" % (v.real, v.imag) for v in y]
    for n in (2, 4, 16, 512):
        r = test_input(n).real
        out.append("real %d" % n)
        out += ["%.9e" % v for v in packed(np.conj(np.fft.rfft(r)), n)]
        spectrum = np.zeros(n // 2 + 1, dtype=complex)
        spectrum[0], spectrum[n // 2] = r[0], r[1]
        for k in range(1, n // 2):
            spectrum[k] = r[2 * k] + 1j * r[2 * k + 1]
        out.append("realinv %d" % n)
        out += ["%.9e" % v for v in np.fft.irfft(np.conj(spectrum), n) * (n / 2)]
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
