// The bond-valence map: on a grid over the cell, the bond-valence sum that an ion of the
// probe species would have at each point, from every image of the atoms within a distance
// limit, written to the job's map file.
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_geometry.h"          // Distance_Fract
#include "murvlib/murv_string_utilities.h"  // u_case

namespace murv {

namespace {

constexpr int32_t values_per_line = 8;

// Species whose name is the probe's, exactly: O-2 is never taken for CO+2.
int32_t probe_species(const Bvs_Atom_List& list, const Bvs_Name& probe) {
  for (int32_t j = 1; j <= list.Num_Species; ++j)
    if (list.Species(j) == probe) return j;
  return 0;
}

// The list's atoms, those labelled like the probe made inactive, expanded to the cell.
void expanded_atoms(const Bvs_Atom_List& list, const Space_Group& group, const Bvs_Name& probe,
                    Atom_Site_List& expanded) {
  Atom_Site_List work;
  Alloc_Atom_List(list.Num_Atoms, work);
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    work.atom(i) = list.Atoms(i);
    if (u_case(work.atom(i).label.trimmed()) == probe.trimmed()) work.atom(i).active = false;
  }
  Expand_Atom_List_P1(group, work, expanded, true);
  Free_Atom_List(work);
}

// Lattice translations along one axis that can bring an atom within delta of coordinate u.
void translation_range(float u, float delta, int32_t& low, int32_t& high) {
  low = int32_t(std::trunc(u - delta));
  if (u - delta <= 0.0f) --low;
  high = int32_t(std::trunc(u + delta));
}

// Value at one point; false (err_bvs set) when an atom within reach has no species.
bool point_value(const Atom_Site_List& atoms, const Crystal_Cell& cell, int32_t p, const Vec3f& x, float drmax,
                 float& value) {
  const auto& s = bond_valence_state;
  std::array<int32_t, 3> lo{}, hi{};
  for (int k = 0; k < 3; ++k) translation_range(x[k], drmax / cell.cell_len[k], lo[std::size_t(k)], hi[std::size_t(k)]);
  value = 0.0f;
  for (int32_t n = 1; n <= atoms.natoms; ++n) {
    const Atom_Site& a = atoms.atom(n);
    for (int32_t tz = lo[2]; tz <= hi[2]; ++tz)
      for (int32_t ty = lo[1]; ty <= hi[1]; ++ty)
        for (int32_t tx = lo[0]; tx <= hi[0]; ++tx) {
          const Vec3f pos{a.x[0] + float(tx), a.x[1] + float(ty), a.x[2] + float(tz)};
          const float d = Distance_Fract(x, pos, cell);
          if (d > drmax) continue;
          const int32_t r = a.ind[0];
          if (r == 0) {
            err_bvs.set("The atom is not in the Species Table");
            return false;
          }
          if (s.Table_d0(p, r) <= 0.0f) continue;  // no parameter for the pair: no contribution
          value += a.free_values[0] * std::exp((s.Table_d0(p, r) - d) / s.Table_B0(p, r));
        }
  }
  return true;
}

struct Map_Grid {
  int32_t na, nb, nc;
  std::vector<float> v;  // c fastest, then a, then b
  float& at(int32_t ic, int32_t ia, int32_t ib) {
    return v[std::size_t(ic - 1) + std::size_t(nc) * (std::size_t(ia - 1) + std::size_t(na) * std::size_t(ib - 1))];
  }
};

void write_map(const std::string& name, const Crystal_Cell& cell, const Map_Grid& g) {
  fio::AtomicFile file(name);
  std::ostream& out = file.stream();
  fio::write(out, "(a)", "BVS Calculations using Quendale Program");
  fio::write(out, "(a)", " BVS ");
  fio::write(out, "(3f12.4,3x,3f8.3)", cell.cell_len[0], cell.cell_len[1], cell.cell_len[2], cell.cell_ang[0],
             cell.cell_ang[1], cell.cell_ang[2]);
  fio::write(out, "(9i6)", g.na, g.nb, g.nc, 0, g.na - 1, 0, g.nb - 1, 0, g.nc - 1);
  for (std::size_t k = 0; k < g.v.size(); k += values_per_line) {
    std::string line;
    for (std::size_t m = k; m < std::min(g.v.size(), k + values_per_line); ++m) line += fio::line("(e12.5)", g.v[m]);
    out << line << '\n';
  }
  const fio::Status st = file.is_open() ? file.commit() : file.status();
  if (!st.ok()) err_bvs.set("The map file could not be written: " + st.message);
}

}  // namespace

void Bvs_Map(const Bvs_Atom_List& list, const Space_Group& group, const Crystal_Cell& cell, std::string_view job_code,
             int32_t na, int32_t nb, int32_t nc, std::string_view probe, float drmax) {
  if (list.Num_Atoms <= 0 || na <= 0 || nb <= 0 || nc <= 0) return;
  const Bvs_Name probe_name(u_case(probe.substr(0, std::min<std::size_t>(probe.size(), 4))));
  const int32_t p = probe_species(list, probe_name);
  if (p == 0) {
    err_bvs.set("The point atom " + std::string(probe) + " is not in the Species Table");
    return;
  }
  Atom_Site_List atoms;
  expanded_atoms(list, group, probe_name, atoms);
  Map_Grid g{na, nb, nc, std::vector<float>(std::size_t(na) * std::size_t(nb) * std::size_t(nc), 0.0f)};
  for (int32_t ic = 1; ic <= nc; ++ic)
    for (int32_t ia = 1; ia <= na; ++ia)
      for (int32_t ib = 1; ib <= nb; ++ib) {
        const Vec3f x{float(ia - 1) / float(na), float(ib - 1) / float(nb), float(ic - 1) / float(nc)};
        if (!point_value(atoms, cell, p, x, drmax, g.at(ic, ia, ib))) return;
      }
  write_map(fio::trim(job_code) + ".map", cell, g);
}

}  // namespace murv
