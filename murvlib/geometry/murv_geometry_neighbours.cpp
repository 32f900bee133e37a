// The neighbour table Coord_Info: its allocation and the silent fillers that search every
// image of every atom within a distance limit under all operators of the group.
#include <cmath>
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"

namespace murv {

void Free_Coord_Info() {
  coord_info = Coord_Info{};
}

void Alloc_Coord_Info(int32_t atoms, int32_t multiplicity, float dmax, int32_t& max_neighbours) {
  Free_Coord_Info();
  const float q = dmax / 0.4f;
  const float cube = q * q * q;
  // Atoms of a dense packing of 0.8-angstrom spheres within dmax, or every image of every atom.
  const int32_t by_distance = cube >= 2147483520.0f ? INT32_MAX : int32_t(std::trunc(cube));
  Coord_Info& c = coord_info;
  c.Neigh_Max = std::max(multiplicity * atoms, by_distance);
  c.Neigh_Atoms = atoms;
  max_neighbours = c.Neigh_Max;
  const int n = std::max(atoms, 0), m = std::max(c.Neigh_Max, 0);
  c.Neigh_Count.allocate_extents({n});
  c.Neigh_Index.allocate_extents({n, m});
  c.Neigh_Op.allocate_extents({n, m});
  c.Neigh_Dist.allocate_extents({n, m});
  c.Neigh_Sigma.allocate_extents({n, m});
  c.Neigh_Trans.allocate_extents({3, n, m});
}

namespace {

void too_many_distances(std::string_view label) {
  err_geom.set(" => Too many distances around atom: " + std::string(label));
}

// The search of the silent fillers for atom a: every atom j, every operator of the full list,
// the translations of the box. Returns false (err_geom set) when the row is full.
bool search_atom(int32_t a, const geo::Search_Limits& lim, const Crystal_Cell& cell, const Space_Group& group,
                 const Atom_Site_List& atoms, std::vector<Vec3f>& found) {
  Coord_Info& ci = coord_info;
  const Vec3f x0 = atoms.atom(a).x;
  ci.Neigh_Count(a) = 0;
  for (int32_t j = 1; j <= atoms.natoms; ++j) {
    found.assign(1, x0);
    for (int32_t k = 1; k <= group.multiplicity; ++k) {
      const Vec3f x1 = applyso(group.ops[std::size_t(k - 1)], atoms.atom(j).x);
      auto verdict = [&](const Vec3f& xx, const Vec3f&, const Vec3i& i) {
        const float d = Distance_Fract(x0, xx, cell);
        if (d > lim.dmax || d < 0.001f) return geo::Image_Verdict::reject;
        const int32_t s = ci.Neigh_Count(a) + 1;
        if (s > ci.Neigh_Max) {
          too_many_distances(atoms.atom(a).label.sub_view(1, 5));
          return geo::Image_Verdict::stop;
        }
        ci.Neigh_Count(a) = s;
        ci.Neigh_Dist(a, s) = d;
        ci.Neigh_Index(a, s) = j;
        ci.Neigh_Op(a, s) = k;
        for (int m = 1; m <= 3; ++m) ci.Neigh_Trans(m, a, s) = float(i[std::size_t(m - 1)]);
        return geo::Image_Verdict::accept;
      };
      if (!geo::search_images(x0, x1, geo::no_centring(), lim, found, verdict)) return false;
    }
  }
  return true;
}

// Whether the table was sized for at least the atoms of the list.
bool table_fits(const Atom_Site_List& atoms) {
  if (atoms.natoms <= coord_info.Neigh_Atoms && atoms.natoms <= atoms.capacity()) return true;
  err_geom.set(" => The neighbour table has room for " + std::to_string(coord_info.Neigh_Atoms) +
               " atoms, the list holds " + std::to_string(atoms.natoms));
  return false;
}

}  // namespace

void Set_Coord_Info(int32_t /*max_neighbours*/, float dmax, const Crystal_Cell& cell, const Space_Group& group,
                    const Atom_Site_List& atoms) {
  if (!table_fits(atoms)) return;
  const geo::Search_Limits lim(dmax, cell);
  std::vector<Vec3f> found;
  for (int32_t a = 1; a <= atoms.natoms; ++a)
    if (!search_atom(a, lim, cell, group, atoms, found)) return;
}

void Set_Coord_Info_Atom(int32_t atom, int32_t /*max_neighbours*/, float dmax, const Crystal_Cell& cell,
                         const Space_Group& group, const Atom_Site_List& atoms) {
  if (!table_fits(atoms) || atom < 1 || atom > atoms.natoms) return;
  Coord_Info& ci = coord_info;
  std::vector<char> old_mark(std::size_t(atoms.natoms) + 1, 0), new_mark(std::size_t(atoms.natoms) + 1, 0);
  old_mark[std::size_t(atom)] = 1;
  for (int32_t s = 1; s <= ci.Neigh_Count(atom); ++s) old_mark[std::size_t(ci.Neigh_Index(atom, s))] = 1;

  const geo::Search_Limits lim(dmax, cell);
  std::vector<Vec3f> found;
  if (!search_atom(atom, lim, cell, group, atoms, found)) return;
  old_mark[std::size_t(atom)] = 0;
  for (int32_t s = 1; s <= ci.Neigh_Count(atom); ++s) new_mark[std::size_t(ci.Neigh_Index(atom, s))] = 1;
  for (int32_t m = 1; m <= atoms.natoms; ++m)
    if (old_mark[std::size_t(m)] || new_mark[std::size_t(m)])
      if (!search_atom(m, lim, cell, group, atoms, found)) return;
}

}  // namespace murv
