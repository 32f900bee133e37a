"""Helpers the fixture scripts share for describing cctbx (sgtbx) groups the way Murvlib
spells them, cctbx's neighbour search and the choice of a reflection shell. Imported by scripts in this folder, run with
Debian's /usr/bin/python3."""
import subprocess

from cctbx import crystal, miller, sgtbx


def cctbx_version():
    """The version of the cctbx that wrote a fixture: the Debian package's version, which stays
    the same from run to run (the module's own __version__ carries the day it is asked)."""
    try:
        r = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "python3-cctbx"],
                           capture_output=True, text=True, check=True)
        return "(python3-cctbx " + r.stdout.strip() + ")"
    except (OSError, subprocess.CalledProcessError):
        return "(python3-cctbx)"


def oriented(symbol):
    """'P 3 1 m' -> '31m', 'P 1 2/m 1' -> '2/m', 'R -3 m :H' -> '-3m' (library spelling)."""
    parts = symbol.split(":")[0].split()[1:]
    if len(parts) == 3 and parts.count("1") >= 2 and parts != ["1", "1", "1"]:
        parts = [p for p in parts if p != "1"]  # monoclinic
    if len(parts) == 3 and parts[0] in ("3", "-3"):
        if parts[1] == "1":
            return parts[0] + "1" + parts[2]     # 312, 31m, -31m
        return parts[0] + parts[1]               # 321 -> 32, 3m1 -> 3m, -3m1 -> -3m
    if parts == ["1", "1", "1"]:
        return "1"
    return "".join(parts)


def laue_and_point_group(g):
    """The derived Laue class and point group of g in its own basis, in library spelling."""
    laue = oriented(str(sgtbx.space_group_info(group=g.build_derived_laue_group())))
    pg = oriented(str(sgtbx.space_group_info(group=g.build_derived_point_group())))
    return laue, pg


def centre_code(g):
    """1 acentric, 2 inversion at the origin, 0 inversion elsewhere."""
    if not g.is_centric():
        return 1
    if g.is_origin_centric():
        return 2
    return 0


def neighbours(cs, sites, dmax):
    """Per central atom of the crystal symmetry cs with fractional sites (a flex.vec3_double),
    the list of (j, distance, image position) within dmax, all j for each atom, in cctbx's
    pair_asu_table order."""
    asu = cs.asu_mappings(buffer_thickness=dmax)
    asu.process_sites_frac(sites, min_distance_sym_equiv=0.01)
    table = crystal.pair_asu_table(asu)
    table.add_all_pairs(distance_cutoff=dmax)
    out = {i: [] for i in range(len(sites))}
    for d in crystal.calculate_distances(table, sites, skip_j_seq_less_than_i_seq=False):
        image = d.rt_mx_ji * sites[d.j_seq]
        out[d.i_seq].append((d.j_seq, d.distance, image))
    return out


def shell_limit(cs, target, d_probe):
    """An smax (sin(theta)/lambda) with about target classes of reflections below it, halfway
    across a gap of at least one part in a thousand between two consecutive values of the
    reflections of cs down to d_probe (angstrom), so that no reflection lies near the limit."""
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_probe)
    s = sorted(set(round(0.5 / d, 9) for d in cs.unit_cell().d(ms.indices())))
    for i in range(min(target, len(s) - 2), len(s) - 1):
        lo, hi = s[i], s[i + 1]
        if hi - lo > 1e-3 * hi:
            return 0.5 * (lo + hi)
    raise RuntimeError("no gap in the shell")


def symmetry_of(hall, volume):
    """The group of a Hall symbol with cctbx's any_compatible_unit_cell of that volume, its
    parameters rounded to six decimals as the fixtures write them: (group, parameters,
    crystal.symmetry)."""
    g = sgtbx.space_group(hall)
    info = sgtbx.space_group_info(group=g)
    cell = info.any_compatible_unit_cell(volume=volume)
    params = tuple(float("%.6f" % p) for p in cell.parameters())
    return g, params, crystal.symmetry(unit_cell=params, space_group_info=info)


def group_key(g):
    """The key the symmetry tests compare operator sets by: FNV-1a 64 of the sorted operator
    texts, rotation by rows and translation in 24ths reduced into the cell."""
    texts = []
    for op in g.all_ops():
        t24 = [int(round(24 * v)) % 24 for v in op.t().as_double()]
        texts.append(" ".join(str(v) for v in list(op.r().num()) + t24))
    h = 0xcbf29ce484222325
    for c in ";".join(sorted(texts)).encode():
        h ^= c
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h
