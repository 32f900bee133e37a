// Bond rules (BOND by label, CONN by species), the search of their bond groups and the
// bond display lists.
#include <cmath>

#include "kit/gl/gl_api.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

namespace {

using kit::gl::gl_api;
namespace glc = kit::gl::glc;

constexpr float shortest_bond = 0.01f;  // ångström: an atom and itself are never bonded
constexpr float same_site = 0.01f;      // fractional: two atoms closer than this are one site

float length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Returns copies of the atom records, so the result does not follow later changes to the scene.
// Names are compared at their padded width, 10 characters for labels and 2 for species, trailing
// blanks included.
std::vector<Scene_Atom_Record> find_atoms(std::string_view name, bool by_species) {
  std::vector<Scene_Atom_Record> r;
  const std::string key = pad(name, by_species ? 2 : 10);
  for (const Scene_Atom& a : scene.atoms)
    if ((by_species ? pad(a.species, 2) : pad(a.label, 10)) == key) r.push_back(a);
  return r;
}

void add_rule(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius, bool hidden,
              std::optional<Rgba> colour, bool by_species) {
  const auto a = find_atoms(name1, by_species), b = find_atoms(name2, by_species);
  // A rule whose names match no atom on either side is dropped without being stored, so the atoms
  // must be added before their bonds.
  if (a.empty() || b.empty()) return;
  auto groups = Search_Bond_Pairs(a, b, dmin, dmax, by_species, colour);
  if (scene.bonds.empty() && shapes.bond_cylinder_list == 0) Build_Bond_Cylinder_List();
  Scene_Bond& node = scene.bonds.emplace_back();
  // A species name is first brought to two characters and then padded to the stored width of 10.
  // research_bond_groups relies on this when it takes the first two characters back.
  node.name1 = pad(by_species ? pad(name1, 2) : name1, 10);
  node.name2 = pad(by_species ? pad(name2, 2) : name2, 10);
  node.dmin = dmin;
  node.dmax = dmax;
  node.by_species = by_species;
  node.colour_given = colour.has_value();
  if (colour) node.colour = *colour;
  node.radius = radius;
  node.hidden = hidden;
  node.groups = std::move(groups);
  node.display_list = gl_api().GenLists(1);
  Build_Bond_List(node);
  Compile_Bonds_Master_List();
}

// Bond translations: int(min) − 1 .. int(max) on each axis.
template <class F>
void for_bond_translations(F f) {
  // The upper end is one cell lower than for atoms, since a pair starts from a copy in the home
  // cell and its other end already reaches the neighbours. Limits of −0.2 and 1.2 give
  // translations −1, 0 and 1.
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  for (int32_t i = box_cell(b.x_min) - 1; i <= box_cell(b.x_max); ++i)
    for (int32_t j = box_cell(b.y_min) - 1; j <= box_cell(b.y_max); ++j)
      for (int32_t k = box_cell(b.z_min) - 1; k <= box_cell(b.z_max); ++k) f(float(i), float(j), float(k));
}

void half_bond(const Vec3& start, const Vec3& angles, const Rgba& colour, float half, float radius) {
  auto& gl = gl_api();
  gl.PushMatrix();
  gl.Translatef(start[0], start[1], start[2]);
  gl.Rotatef(angles[1], 0, 0, 1);
  // Read upwards from the scaling: the cylinder along x is stretched, tilted towards +z by
  // angles[2], then turned about z by angles[1]. With angles[1] = 0 and angles[2] = 90 it ends up
  // along +z. Swapping the two rotations would point it elsewhere.
  gl.Rotatef(-angles[2], 0, 1, 0);
  gl.Materialfv(glc::FRONT_AND_BACK, glc::AMBIENT_AND_DIFFUSE, colour.data());
  gl.Scalef(half, radius, radius);
  gl.CallList(shapes.bond_cylinder_list);
  gl.PopMatrix();
}

}  // namespace

std::vector<Scene_Atom_Record> Find_Atoms_By_Label(std::string_view name) { return find_atoms(name, false); }
std::vector<Scene_Atom_Record> Find_Atoms_By_Species(std::string_view species) {
  return find_atoms(species.substr(0, std::min<std::size_t>(2, species.size())), true);
}

void Add_Scene_Bond(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius,
                    bool hidden, std::optional<Rgba> colour) {
  add_rule(name1, name2, dmin, dmax, radius, hidden, colour, false);
}

void Add_Scene_Connection(std::string_view species1, std::string_view species2, float dmin, float dmax,
                          float radius, bool hidden, std::optional<Rgba> colour) {
  add_rule(species1.substr(0, std::min<std::size_t>(2, species1.size())),
           species2.substr(0, std::min<std::size_t>(2, species2.size())), dmin, dmax, radius, hidden, colour, true);
}

// Makes one group for each pair of atoms examined and fills it with the copy pairs whose distance
// lies in dmin to dmax, both ends included. The first end stays where the copy is stored; the
// second is tried in the 27 cells around it.
std::vector<Bond_Group> Search_Bond_Pairs(const std::vector<Scene_Atom_Record>& a,
                                          const std::vector<Scene_Atom_Record>& b, float dmin, float dmax,
                                          bool by_species, std::optional<Rgba> colour) {
  std::vector<Bond_Group> groups;
  if (a.empty() || b.empty()) return groups;
  // Only the first entries are compared, which is enough because each list was gathered under a
  // single name.
  const bool same_sets =
      by_species ? pad(a[0].species, 2) == pad(b[0].species, 2) : pad(a[0].label, 10) == pad(b[0].label, 10);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // When both lists are the same, atoms i and j would meet again as j and i. Stopping at j = i
    // leaves 6 groups for 3 atoms instead of 9.
    const std::size_t j_end = same_sets ? std::min(i + 1, b.size()) : b.size();
    for (std::size_t j = 0; j < j_end; ++j) {
      Bond_Group& g = groups.emplace_back();
      const bool one_site = length(sub(a[i].position, b[j].position)) <= same_site;
      for (std::size_t p = 0; p < a[i].copies.size(); ++p) {
        const Vec3& x = a[i].copies[p];
        for (int t1 = -1; t1 <= 1; ++t1)
          for (int t2 = -1; t2 <= 1; ++t2)
            for (int t3 = -1; t3 <= 1; ++t3) {
              // The same halving for the copies of one site: with 4 copies, 10 combinations are
              // tried instead of 16. The case q = p stays in, because an atom can be bonded to its
              // own image in a neighbouring cell.
              const std::size_t last = one_site ? std::min(p + 1, b[j].copies.size()) : b[j].copies.size();
              for (std::size_t q = 0; q < last; ++q) {
                const Vec3 y{b[j].copies[q][0] + float(t1), b[j].copies[q][1] + float(t2),
                             b[j].copies[q][2] + float(t3)};
                // The difference is taken in fractional coordinates and converted afterwards, so
                // the limits are compared with a true Cartesian length even in an oblique cell.
                const float d = length(Frac_To_Cart(sub(x, y)));
                if (dmin <= d && d <= dmax && d > shortest_bond) g.pairs.push_back({x[0], x[1], x[2], y[0], y[1], y[2]});
              }
            }
      }
      // Without a colour of its own, the rule takes the colours the two atoms have at the time of
      // the search, one for each end.
      g.colour1 = colour ? *colour : a[i].colour;
      g.colour2 = colour ? *colour : b[j].colour;
      // Keeps g.pairs from being empty. The all-zero pair has no length, and Build_Bond_List
      // passes over it.
      if (g.pairs.empty()) g.pairs.push_back({});
    }
  }
  return groups;
}

// Repeats the search of each rule from its stored names, limits and colour, looking the atoms up
// afresh. A rule whose atoms are gone gets no groups but remains in the scene. The display lists
// are not touched, so the caller must rebuild them.
void research_bond_groups() {
  for (Scene_Bond& r : scene.bonds) {
    const std::string_view n1 = r.by_species ? std::string_view(r.name1).substr(0, 2) : std::string_view(r.name1);
    const std::string_view n2 = r.by_species ? std::string_view(r.name2).substr(0, 2) : std::string_view(r.name2);
    r.groups = Search_Bond_Pairs(find_atoms(n1, r.by_species), find_atoms(n2, r.by_species), r.dmin, r.dmax,
                                 r.by_species, r.colour_given ? std::optional<Rgba>(r.colour) : std::nullopt);
  }
  scene.bonds_stale = false;
}

void Build_Bond_List(Scene_Bond& bond) {
  auto& gl = gl_api();
  gl.NewList(bond.display_list, glc::COMPILE);
  for (const Bond_Group& g : bond.groups)
    for_bond_translations([&](float i, float j, float k) {
      for (const auto& pr : g.pairs) {
        // Both ends move by the same translation, so the bond keeps its length and direction. It
        // is drawn only if both ends lie inside the box; a bond crossing the box face is left out
        // whole.
        const Vec3 p{pr[0] + i, pr[1] + j, pr[2] + k}, q{pr[3] + i, pr[4] + j, pr[5] + k};
        // The zero length test first: it also skips the zero pair of a group without bonds.
        if (!(length(sub(p, q)) > 0) || !Inside_Box(p) || !Inside_Box(q)) continue;
        const Vec3 c1 = Frac_To_Cart(p), c2 = Frac_To_Cart(q);
        const Vec3 mid{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
        // s holds the length and the two angles of the direction from c1 to c2. Both halves share
        // it: a bond of length 2.0 becomes a cylinder of 1.0 from c1 in colour1 and another of 1.0
        // from the midpoint in colour2.
        const Vec3 s = Cart_To_Spherical(sub(c2, c1));
        half_bond(c1, s, g.colour1, s[0] / 2, bond.radius);
        half_bond(mid, s, g.colour2, s[0] / 2, bond.radius);
      }
    });
  gl.EndList();
}

// A new box changes which translations are drawn but not which atoms are bonded, so the groups are
// kept and only the lists are compiled again.
void Rebuild_Box_Bond_Lists() {
  if (!frame.box_changed) return;
  for (Scene_Bond& b : scene.bonds) Build_Bond_List(b);
}

void Draw_Bonds() {
  // A new cell, new symmetry or a moved atom makes the groups stale: they are searched again
  // (the atoms were re-expanded by Draw_Atoms) and every bond list is recompiled.
  if (frame.cell_changed || frame.symmetry_changed || scene.bonds_stale) {
    // The search must precede the compilation, which reads the groups. It also clears bonds_stale,
    // so a moved atom costs one search and not one per frame.
    research_bond_groups();
    for (Scene_Bond& b : scene.bonds) Build_Bond_List(b);
  } else {
    Rebuild_Box_Bond_Lists();
  }
  // Zero is not a valid OpenGL list number and here means that there is no master list to call.
  if (scene.bonds_master != 0) gl_api().CallList(scene.bonds_master);
}

}  // namespace kvs
