#!/usr/bin/python3
"""Fixtures of the soft distance, angle and moment restraints and the linear restraints:
distances and angles from Cartesian coordinates (numpy, the cell's orthogonalisation matrix),
moment magnitudes from the Cartesian moment (components along the unit cell axes), their
derivatives by central differences in double precision, and the normal-equation terms
VX = w delta g, RJAC = w g g^T with w = chi2 / sigma^2. Writes
refinement/tests/data/restraint_fixtures.txt."""
import math
import os
import numpy as np

OUT = os.path.join(os.path.dirname(__file__), '..', 'refinement', 'tests', 'data', 'restraint_fixtures.txt')

OPS = ['x,y,z', '-x,-y,z', '-x,y,-z', 'x,-y,-z', 'z,x,y', 'z,-x,-y', '-z,-x,y', '-z,x,-y', 'y,z,x', '-y,z,-x',
       'y,-z,-x', '-y,-z,x', 'y,x,-z', '-y,-x,-z', 'y,-x,z', '-y,x,z', 'x,z,-y', '-x,z,y', '-x,-z,-y', 'x,-z,y',
       'z,y,-x', 'z,-y,x', '-z,y,x', '-z,-y,-x', 'x,y,z', '-y,x-y,z', '-x+y,-x,z', '-x,-y,z', 'y,-x+y,z',
       'x-y,x,z', 'y,x,-z', 'x-y,-y,-z', '-x,-x+y,-z', '-y,-x,-z', '-x+y,y,-z', 'x,x-y,-z']


def rotation(k):
    m = np.zeros((3, 3))
    for i, part in enumerate(OPS[abs(k) - 1].split(',')):
        for j, v in enumerate('xyz'):
            s = part.replace('-' + v, ' M ').replace('+' + v, ' P ').replace(v, ' P ')
            if ' M ' in s:
                m[i, j] = -1
            elif ' P ' in s:
                m[i, j] = 1
    return (-1 if k < 0 else 1) * m


def ortho(cell):
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(v) for v in (al, be, ga))
    v = math.sqrt(1 - math.cos(al) ** 2 - math.cos(be) ** 2 - math.cos(ga) ** 2 +
                  2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0, b * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0, 0, c * v / math.sin(ga)]])


def main():
    cell = (5.3, 6.1, 7.4, 84.0, 97.5, 103.0)
    M = ortho(cell)
    atoms = np.array([[0.11, 0.23, 0.31], [0.42, 0.17, 0.05], [0.28, 0.61, 0.44], [0.71, 0.38, 0.83]])
    chi2 = 2.5
    # parameter numbers of the coordinates (0 fixed) and multipliers
    num = [[1, 2, 3], [4, 0, 5], [6, 7, 8], [9, 9, 0]]
    mult = [[1, 1, 1], [1, 0, -1], [1, 1, 1], [1, -1, 0]]
    npar = 9
    dist = [(1, 2, 1, (0, 0, 0), 2.0, 0.02), (1, 3, -1, (1, 0, 0), 3.1, 0.05), (2, 4, 15, (0, 1, -1), 4.0, 0.1),
            (4, 4, 2, (1, 1, 0), 5.5, 0.03)]
    ang = [(2, 1, 3, 1, 1, (0, 0, 0), (0, 0, 0), 100.0, 0.5), (3, 2, 4, -1, 9, (1, 0, 0), (0, 0, 1), 70.0, 1.0)]

    def pos(xs, i, k, t):
        return rotation(k) @ xs[i - 1] + np.array(t, dtype=float)

    def distance(xs, r):
        a1, a2, k, t = r[0], r[1], r[2], r[3]
        return float(np.linalg.norm(M @ (xs[a1 - 1] - pos(xs, a2, k, t))))

    def angle(xs, r):
        a1, a2, a3, k2, k3, t2, t3 = r[:7]
        p2 = pos(xs, a2, k2, t2)
        u = M @ (xs[a1 - 1] - p2)
        v = M @ (pos(xs, a3, k3, t3) - p2)
        return math.degrees(math.acos(np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))))

    def grad(f, r):
        g = np.zeros(npar + 1)
        h = 1e-6
        for ia in range(4):
            for c in range(3):
                n = num[ia][c]
                if n == 0:
                    continue
                xp = atoms.copy(); xp[ia, c] += h
                xm = atoms.copy(); xm[ia, c] -= h
                g[n] += mult[ia][c] * (f(xp, r) - f(xm, r)) / (2 * h)
        return g

    lines = ['# Soft restraints: numpy distances and angles from Cartesian coordinates, derivatives by central',
             '# differences; written by tools/gen_restraint_fixtures.py',
             'case restraints', 'cell ' + ' '.join(repr(v) for v in cell), f'chi2 {chi2!r}', f'npar {npar}']
    for i, x in enumerate(atoms):
        lines.append('atom ' + ' '.join(repr(float(v)) for v in x) + ' ' + ' '.join(str(v) for v in num[i]) + ' ' +
                     ' '.join(str(v) for v in mult[i]))
    for kind, items, f in (('dist', dist, distance), ('ang', ang, angle)):
        VX = np.zeros(npar + 1)
        RJ = np.zeros((npar + 1, npar + 1))
        wsum = 0.0
        s2 = 0.0
        for r in items:
            val = f(atoms, r)
            target, sigma = r[-2], r[-1]
            w = chi2 / sigma ** 2
            delta = target - val
            g = grad(f, r)
            VX += w * delta * g
            RJ += w * np.outer(g, g)
            wsum += delta * delta / sigma ** 2
            s2 += delta * delta
            flat = []
            for v in r:
                flat += list(v) if isinstance(v, tuple) else [v]
            lines.append(kind + 'def ' + ' '.join(repr(float(v)) for v in flat))
            lines.append(kind + 'calc ' + repr(val))
        n = len(items)
        lines.append(kind + 'mean ' + repr(wsum / n))
        lines.append(kind + 'rms ' + repr(math.sqrt(s2 / n)))
        lines.append(kind + 'vx ' + ' '.join(repr(float(v)) for v in VX[1:]))
        for i in range(1, npar + 1):
            lines.append(kind + 'rjac ' + ' '.join(repr(float(v)) for v in RJ[i, 1:]))
    lines += moments(cell)
    with open(OUT, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')


def moments(cell):
    """Moment restraints of a phase whose moments are components along the cell axes. The
    test gives the atoms these types and N_t (the species code is characters 2 and 3 of the
    type, the third blank when it is a digit): MFE3 1, MFE2 1, MV3 1, O 0, MFE3 2; and the
    restraints Fe 4.5 0.1, V 2.0 0.2, Co 3.0 0.1 (no atom of that species)."""
    E = ortho(cell)
    E = E / np.linalg.norm(E, axis=0)  # unit vectors along a, b, c
    mom = np.array([[2.1, -1.3, 3.2], [0.4, 3.9, -1.1], [1.2, 0.7, 1.5], [1.0, 1.0, 1.0], [3.0, 0.0, 0.0]])
    num = [[1, 2, 3], [4, 0, 5], [6, 6, 7], [8, 8, 8], [9, 9, 9]]
    mult = [[1, 1, 1], [1, 0, -1], [1, -1, 1], [1, 1, 1], [1, 1, 1]]
    species = ['FE', 'FE', 'V ', 'O ', 'FE']
    n_t = [1, 1, 1, 0, 2]
    restraints = [('FE', 4.5, 0.1), ('V ', 2.0, 0.2), ('CO', 3.0, 0.1)]
    npar, chi2 = 9, 1.7
    VX = np.zeros(npar + 1)
    RJ = np.zeros((npar + 1, npar + 1))
    wsum = s2 = 0.0
    count = 0
    h = 1e-6
    for code, target, sigma in restraints:
        for ia in range(len(mom)):
            if n_t[ia] in (0, 2) or species[ia] != code:
                continue
            size = float(np.linalg.norm(E @ mom[ia]))
            g = np.zeros(npar + 1)
            for c in range(3):
                if num[ia][c] == 0:
                    continue
                mp = mom[ia].copy(); mp[c] += h
                mm = mom[ia].copy(); mm[c] -= h
                g[num[ia][c]] += mult[ia][c] * (np.linalg.norm(E @ mp) - np.linalg.norm(E @ mm)) / (2 * h)
            w = chi2 / sigma ** 2
            delta = target - size
            VX += w * delta * g
            RJ += w * np.outer(g, g)
            wsum += delta * delta / sigma ** 2
            s2 += delta * delta
            count += 1
    out = ['case moments', 'cell ' + ' '.join(repr(v) for v in cell), f'chi2 {chi2!r}', f'npar {npar}']
    for i, m in enumerate(mom):
        out.append('matom ' + ' '.join(repr(float(v)) for v in m) + ' ' + ' '.join(str(v) for v in num[i]) + ' ' +
                   ' '.join(str(v) for v in mult[i]))
    for code, target, sigma in restraints:
        out.append(f'momdef {target!r} {sigma!r}')
    out.append(f'momn {count}')
    out.append('mommean ' + repr(wsum / count))
    out.append('momrms ' + repr(math.sqrt(s2 / count)))
    out.append('momvx ' + ' '.join(repr(float(v)) for v in VX[1:]))
    for i in range(1, npar + 1):
        out.append('momrjac ' + ' '.join(repr(float(v)) for v in RJ[i, 1:]))
    return out


if __name__ == '__main__':
    main()
