// Coordination polyhedra (see scene_polyhedra.h).
#include "viewer3d/scene_polyhedra.h"

#include <algorithm>
#include <cmath>

#include "kit/gl/gl_api.h"
#include "viewer3d/convex_hull.h"

namespace kvs {

// Shared with the scene reader, which sets conn_max to 1.9 at the start of a read and raises it
// with each CONN line.
Scene_Polyhedra_State polyhedra;

namespace {

using kit::gl::gl_api;
namespace glc = kit::gl::glc;

// Compared with a distance taken in fractional coordinates: along a cell edge of length 10 it
// stands for 0.0001.
constexpr float same_position = 1e-5f;  // fractional

// The lists are deleted before the records are cleared, since the records hold their only numbers.
void release(std::vector<Centre_Polyhedra>& records) {
  for (Centre_Polyhedra& r : records)
    for (uint32_t l : r.display_lists) gl_api().DeleteLists(l, 1);
  records.clear();
}

// Frees the placing list and the hull lists; the node itself stays in the vector for the caller to
// remove.
void release(Scene_Polyhedron& node) {
  gl_api().DeleteLists(node.display_list, 1);
  release(node.records);
}

}  // namespace

// Never below 1.9. If conn_max is 1.9 and a species rule reaches 2.4, the limit is 2.4, and a rule
// whose dmin is 2.4 or more gives no ligands.
float polyhedron_distance_limit() {
  float limit = std::max(1.9f, polyhedra.conn_max);
  for (const Scene_Bond& b : scene.bonds)
    if (b.by_species) limit = std::max(limit, b.dmax);
  return limit;
}

// Only rules with the centre as first name count, and those joining it to its own name are
// skipped. found tells that a rule matched, even if it brought no groups; it is cleared on entry,
// so a caller adding up several lookups needs a separate flag for each.
std::vector<Bond_Group> Collect_Centre_Bonds(std::string_view name, bool& found) {
  std::vector<Bond_Group> groups;
  found = false;
  const std::string key = pad(name, 10);
  const float limit = polyhedron_distance_limit();
  for (const Scene_Bond& b : scene.bonds) {
    if (pad(b.name1, 10) != key || pad(b.name2, 10) == key || !(b.dmin < limit)) continue;
    found = true;
    for (const Bond_Group& g : b.groups)
      if (groups.size() < max_polyhedron_groups) groups.push_back(g);
  }
  return groups;
}

std::vector<Vec3> Frac_To_Cart_Points(const std::vector<Vec3>& points) {
  std::vector<Vec3> r;
  r.reserve(points.size());
  for (const Vec3& p : points) r.push_back(Frac_To_Cart(p));
  return r;
}

// Gathers the bond groups for the label and for its species, then compiles one hull per position.
// found becomes true once any position has a ligand. Records can come back with found false, and
// their display lists then still have to be released by the caller.
std::vector<Centre_Polyhedra> Build_Polyhedra(std::string_view name, bool& found, bool edges, const Vec3& edge_colour,
                                              float edge_width, std::optional<Rgba> colour) {
  std::vector<Centre_Polyhedra> records;
  found = false;
  const auto atoms = Find_Atoms_By_Label(pad(name, 10));
  if (atoms.empty()) return records;
  bool any_rule = false;
  std::vector<Bond_Group> groups = Collect_Centre_Bonds(name, any_rule);
  for (const Scene_Atom_Record& a : atoms) {
    bool f = false;
    // The species is cut or padded to 2 characters, then padded to 10, because the lookup compares
    // 10-character names.
    for (Bond_Group& g : Collect_Centre_Bonds(pad(pad(a.species, 2), 10), f)) groups.push_back(std::move(g));
    any_rule = any_rule || f;
  }
  if (!any_rule) return records;

  for (const Scene_Atom_Record& a : atoms) {
    Centre_Polyhedra& r = records.emplace_back();
    r.edges = edges;
    r.edge_colour = edge_colour;
    r.edge_width = edge_width;
    r.colour = colour ? *colour : a.colour;
    r.centres = a.copies;
    for (std::size_t k = 0; k < r.centres.size(); ++k) {
      const Vec3& c = r.centres[k];
      std::vector<Vec3> lig;
      for (const Bond_Group& g : groups) {
        // A group kept for a pair without bonds holds one zero pair, which is not a bond
        // (an atom at the origin would otherwise be its own ligand).
        if (g.pairs.size() == 1 && g.pairs[0] == std::array<float, 6>{}) continue;
        for (const auto& b : g.pairs) {
          const float dx = c[0] - b[0], dy = c[1] - b[1], dz = c[2] - b[2];
          // A pair holds the centre in its first three numbers and the bonded atom in the last
          // three. Positions are compared without lattice shifts, so a pair counts only if it
          // starts at this very copy of the centre.
          if (std::sqrt(dx * dx + dy * dy + dz * dz) < same_position && lig.size() < max_polyhedron_ligands)
            lig.push_back({b[3], b[4], b[5]});
        }
      }
      if (k == 0) r.ligand_count = static_cast<int32_t>(lig.size());
      found = found || !lig.empty();
      // Made even for a position without ligands, so that display_lists and ligands keep the same
      // index as centres.
      const uint32_t list = gl_api().GenLists(1);
      gl_api().NewList(list, glc::COMPILE);
      // The hull keeps the ligands' own Cartesian positions, not positions relative to the centre.
      const std::vector<Vec3> cart = Frac_To_Cart_Points(lig);
      chull3D(hull_points(cart), r.colour, r.edges, r.edge_colour, r.edge_width);
      gl_api().EndList();
      r.display_lists.push_back(list);
      r.ligands.push_back(std::move(lig));
    }
  }
  return records;
}

// Compiles the calls that place the node's hulls in the box. The node must already own a list
// number.
void Build_Polyhedron_List(Scene_Polyhedron& node) {
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  auto& gl = gl_api();
  gl.NewList(node.display_list, glc::COMPILE);
  for (int32_t i = box_cell(b.x_min) - 1; i <= box_cell(b.x_max); ++i)
    for (int32_t j = box_cell(b.y_min) - 1; j <= box_cell(b.y_max); ++j)
      for (int32_t k = box_cell(b.z_min) - 1; k <= box_cell(b.z_max); ++k)
        for (const Centre_Polyhedra& r : node.records)
          for (std::size_t c = 0; c < r.centres.size(); ++c) {
            const Vec3 p{r.centres[c][0] + float(i), r.centres[c][1] + float(j), r.centres[c][2] + float(k)};
            // The centre alone decides: a polyhedron whose centre is inside is drawn whole, even
            // if its corners reach out of the box.
            if (!Inside_Box(p)) continue;
            // Only the cell translation is applied, since the hull already stands at its place in
            // the unit cell.
            const Vec3 t = Lattice_Point_To_Cart({i, j, k});
            gl.PushMatrix();
            gl.Translatef(t[0], t[1], t[2]);
            gl.CallList(r.display_lists[c]);
            gl.PopMatrix();
          }
  gl.EndList();
}

void Compile_Polyhedra_List() {
  if (polyhedra.nodes.empty()) return;
  auto& gl = gl_api();
  // The number is made once and reused, so each later call replaces the contents of the same list.
  if (!polyhedra.master) polyhedra.master = gl.GenLists(1);
  gl.NewList(*polyhedra.master, glc::COMPILE);
  for (const Scene_Polyhedron& n : polyhedra.nodes)
    if (!n.no_display) gl.CallList(n.display_list);
  gl.EndList();
}

void Add_Scene_Polyhedron(std::string_view name, bool no_display, std::optional<Rgba> colour, bool edges,
                          const Vec3& edge_colour, float edge_width) {
  bool found = false;
  auto records = Build_Polyhedra(name, found, edges, edge_colour, edge_width, colour);
  // No position has a ligand: the lists just made are freed, and neither a node nor a new master
  // list results.
  if (!found) {
    release(records);
    return;
  }
  Scene_Polyhedron& n = polyhedra.nodes.emplace_back();
  n.name = pad(name, 10);
  n.no_display = no_display;
  n.records = std::move(records);
  n.display_list = gl_api().GenLists(1);
  Build_Polyhedron_List(n);
  Compile_Polyhedra_List();
}

void Delete_Scene_Polyhedron(int32_t k) {
  if (k < 1 || static_cast<std::size_t>(k) > polyhedra.nodes.size()) return;
  release(polyhedra.nodes[static_cast<std::size_t>(k - 1)]);
  // The later nodes move down: after deleting 2 of 3, the former third is number 2.
  polyhedra.nodes.erase(polyhedra.nodes.begin() + (k - 1));
}

void Clear_Scene_Polyhedra() {
  for (Scene_Polyhedron& n : polyhedra.nodes) release(n);
  polyhedra.nodes.clear();
  if (polyhedra.master) gl_api().DeleteLists(*polyhedra.master, 1);
  // Without a number, the next Compile_Polyhedra_List makes a new master list.
  polyhedra.master.reset();
}

// The nodes keep their list numbers, so the master list, which calls them by number, need not be
// compiled again.
void Rebuild_All_Polyhedron_Lists() {
  for (Scene_Polyhedron& n : polyhedra.nodes) Build_Polyhedron_List(n);
}

void Draw_Polyhedra() {
  if (frame.symmetry_changed || frame.box_changed || frame.cell_changed) Rebuild_All_Polyhedron_Lists();
  if (polyhedra.master) gl_api().CallList(*polyhedra.master);
}

}  // namespace kvs
