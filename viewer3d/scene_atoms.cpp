// Scene atoms: the element defaults of their colour and radius, adding and changing atoms,
// their images in the unit cell and their display lists.
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "kit/gl/gl_api.h"
#include "murvlib/murv_math_general.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

namespace {

// One row of the element table: a symbol of one or two letters, the default colour and the default
// radius.
struct Element_Row {
  std::string_view symbol;
  float red, green, blue, radius;
};

constexpr Element_Row element_rows[] = {
#include "viewer3d/tables/element_table.inc"
};
// Adding or removing a table row stops the build until this count is changed with it.
static_assert(std::size(element_rows) == 86);

// The species padded or cut to two characters.
std::array<char, 2> two_chars(std::string_view s) {
  // The blank fill makes "C" and "C " the same key and keeps an empty species from being indexed.
  return {s.size() > 0 ? s[0] : ' ', s.size() > 1 ? s[1] : ' '};
}

// Returns a pointer into the static table, or null when no row matches. The rows are scanned in
// order and the first match wins.
const Element_Row* find_element(std::string_view species) {
  const auto sp = two_chars(species);
  for (const Element_Row& row : element_rows) {
    if (row.symbol.size() == 1) {
      // A one-letter symbol needs a blank in second place. Otherwise a species such as "Ca" would
      // already match the row of "C".
      if (sp[0] == row.symbol[0] && sp[1] == ' ') return &row;
    } else if (sp[0] == row.symbol[0] &&
               (sp[1] == row.symbol[1] || sp[1] == char(std::toupper(static_cast<unsigned char>(row.symbol[1]))))) {
      // The second letter may be in the table's case or in upper case, so both "Cl" and "CL" find
      // a "Cl" row. The first letter must match exactly.
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

// Writes red, green, blue and alpha to elements 0, stride, 2·stride and 3·stride, so a colour can
// be set inside an interleaved array. An unknown species gets opaque mid grey.
void Element_Colour(std::span<float> colour, std::string_view species, std::size_t stride) {
  const Element_Row* row = find_element(species);
  const std::array<float, 4> c = row ? std::array<float, 4>{row->red, row->green, row->blue, 1.0f}
                                     : std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f};
  // The bound drops components that would fall past the end: a span of 8 with stride 2 takes all
  // four, at 0, 2, 4 and 6, while a span of 3 with stride 1 takes no alpha.
  for (std::size_t i = 0; i < 4 && i * stride < colour.size(); ++i) colour[i * stride] = c[i];
}

float Element_Radius(std::string_view species) {
  const Element_Row* row = find_element(species);
  return row ? row->radius : 1.0f;
}

}  // namespace kvs

// ---- atoms, their images and their display lists ----

namespace kvs {

namespace {

using kit::gl::gl_api;
namespace glc = kit::gl::glc;

Vec3 reduce(const Vec3& v) { return murv::modulo_lat(v); }

// Sum of the periodic coordinate differences (each d taken as d − nint(d)).
float periodic_distance(const Vec3& a, const Vec3& b) {
  float s = 0;
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    // Removing the nearest integer makes the comparison ignore whole cells: 0.99999 against 0
    // gives 0.99999 − 1, so a distance of 0.00001.
    s += std::abs(d - std::nearbyint(d));
  }
  return s;
}

// Atom translations: int(min) − 1 .. int(max) + 1 on each axis (int truncating toward zero).
template <class F>
void for_atom_translations(F f) {
  // The box must exist before frame.box is dereferenced. The extra cell on each side makes up for
  // truncation: limits of −0.2 and 1.2 both lose their fraction, giving 0 and 1, and the loop then
  // covers −1 to 2. Callers discard the surplus with Inside_Box.
  Ensure_Scene_Box();
  const Scene_Box& b = *frame.box;
  for (int32_t i = box_cell(b.x_min) - 1; i <= box_cell(b.x_max) + 1; ++i)
    for (int32_t j = box_cell(b.y_min) - 1; j <= box_cell(b.y_max) + 1; ++j)
      for (int32_t k = box_cell(b.z_min) - 1; k <= box_cell(b.z_max) + 1; ++k) f(float(i), float(j), float(k));
}

void sphere_at(const Vec3& frac, float r) {
  auto& gl = gl_api();
  const Vec3 c = Frac_To_Cart(frac);
  gl.PushMatrix();
  gl.Translatef(c[0], c[1], c[2]);
  // OpenGL applies the last transform to the vertices first, so the shared sphere is scaled about
  // its own centre and then moved. Scaling before translating would also multiply the centre by r.
  gl.Scalef(r, r, r);
  gl.CallList(shapes.sphere_list);
  gl.PopMatrix();
}

}  // namespace

// Rebuilds the copies from atom.position and the group's operators, keeping one copy for each
// distinct image. The previous copies are dropped, so it can be run again after a move or a change
// of symmetry.
void Expand_Atom_Positions(Scene_Atom_Record& atom, const murv::Space_Group& group) {
  atom.copies.clear();
  if (frame.molecule_mode) {
    atom.copies.push_back(atom.position);
    atom.copy_count = 1;
    return;
  }
  // Images are compared before the 1e-4 floor and across cell faces (an image at 0.99999
  // is the one at 0), so a special position gets its multiplicity; the stored copies carry
  // the floor that keeps them off the cell faces.
  const Vec3 x1 = reduce(atom.position);
  std::vector<Vec3> raw{x1};
  Vec3 first = x1;
  if (x1[0] + x1[1] + x1[2] < 1e-4f) first = {1e-4f, 1e-4f, 1e-4f};
  atom.copies.push_back(first);
  const murv::Vec3f x{x1[0], x1[1], x1[2]};
  // The loop starts at 1 because the reduced position itself already stands for operator 0.
  for (int32_t j = 1; j < group.multiplicity; ++j) {
    const murv::Vec3f w = murv::applyso(group.ops[std::size_t(j)], x);
    const Vec3 v = reduce({w[0], w[1], w[2]});
    bool repeat = false;
    // With an inversion at the origin, an atom at (0, 0, 0) maps onto itself and keeps one copy.
    // One at (0.25, 0, 0) maps to (0.75, 0, 0), a periodic distance of 0.5, and gets a second.
    for (const Vec3& k : raw)
      if (periodic_distance(k, v) < 2e-4f) {
        repeat = true;
        break;
      }
    if (repeat) continue;
    raw.push_back(v);
    Vec3 stored = v;
    for (float& c : stored)
      if (c < 1e-4f) c = 1e-4f;
    atom.copies.push_back(stored);
  }
  atom.copy_count = int32_t(atom.copies.size());
}

void Fill_Scene_Atom(Scene_Atom& node, std::string_view label, std::string_view species, const Vec3& position,
                     float radius, const Rgba& colour, const murv::Space_Group& group) {
  node.label = pad(label, 10);
  node.species = pad(species, 2);
  node.radius = radius;
  node.colour = colour;
  // Must be set before the expansion below, which reads node.position. In molecule mode the
  // coordinates are not reduced to a cell.
  node.position = frame.molecule_mode ? position : reduce(position);
  Expand_Atom_Positions(node, group);
}

void Add_Scene_Atom(std::string_view label, std::string_view species, const Vec3& position, float radius,
                    bool hidden, std::optional<Rgba> colour) {
  // The atom's list calls the shared sphere by its number, so the sphere is built before the first
  // atom is compiled.
  if (scene.atoms.empty() && shapes.sphere_list == 0) Build_Sphere_List();
  if (!frame.have_space_group) Set_Space_Group_P1();
  Rgba c{};
  if (colour)
    c = *colour;
  else
    Element_Colour(c, pad(species, 2));
  Scene_Atom& node = scene.atoms.emplace_back();
  Fill_Scene_Atom(node, label, species, position, radius, c, frame.space_group);
  node.colour_from_table = !colour;
  node.hidden = hidden;
  // The list number must be reserved before Build_Atom_List compiles into it, and the master list
  // is compiled last so that it takes in the new atom.
  node.display_list = gl_api().GenLists(1);
  Build_Atom_List(node);
  Compile_Atoms_Master_List();
}

// Changes just the fields that are set in ch. Atoms are numbered from 1, and a number outside the
// list is ignored.
void Modify_Scene_Atom(int32_t n, const Atom_Changes& ch) {
  if (n < 1 || std::size_t(n) > scene.atoms.size()) return;
  Scene_Atom& a = scene.atoms[std::size_t(n - 1)];
  if (ch.label) a.label = pad(*ch.label, 10);
  if (ch.species) a.species = pad(*ch.species, 2);
  if (ch.hidden) {
    a.hidden = *ch.hidden;
    // Hiding concerns only the master list; the atom's own list stays as compiled.
    Compile_Atoms_Master_List();
  }
  // Label, species and visibility are not part of the atom's own list, so it need not be
  // recompiled for them. A new species alone therefore leaves colour and radius as they were.
  if (!ch.position && !ch.radius && !ch.colour && !ch.use_table_colour) return;
  if (ch.radius) a.radius = *ch.radius;
  if (ch.position) {
    a.position = *ch.position;
    if (!frame.have_space_group) Set_Space_Group_P1();
    Expand_Atom_Positions(a, frame.space_group);
    // The bond groups hold copied coordinates, so they no longer fit the moved atom. Draw_Bonds
    // sees this flag and searches again.
    scene.bonds_stale = true;
  }
  if (ch.colour) {
    a.colour = *ch.colour;
    a.colour_from_table = false;
  }
  // Runs after the explicit colour, so the table colour wins if both are asked for, and it looks
  // up the species already updated above.
  if (ch.use_table_colour) {
    Element_Colour(a.colour, a.species);
    a.colour_from_table = true;
  }
  Build_Atom_List(a);
}

void Build_Atom_List(Scene_Atom& atom) {
  if (frame.symmetry_changed) {
    if (!frame.have_space_group) Set_Space_Group_P1();
    Expand_Atom_Positions(atom, frame.space_group);
  }
  auto& gl = gl_api();
  gl.NewList(atom.display_list, glc::COMPILE);
  // The colour values are recorded when the list is compiled, so a later change to atom.colour
  // shows only after a rebuild.
  gl.Materialfv(glc::FRONT_AND_BACK, glc::AMBIENT_AND_DIFFUSE, atom.colour.data());
  if (frame.molecule_mode) {
    if (!atom.copies.empty()) sphere_at(atom.copies.front(), atom.radius);
  } else {
    for_atom_translations([&](float i, float j, float k) {
      for (const Vec3& e : atom.copies) {
        const Vec3 p{e[0] + i, e[1] + j, e[2] + k};
        if (Inside_Box(p)) sphere_at(p, atom.radius);
      }
    });
  }
  gl.EndList();
}

void Rebuild_All_Atom_Lists() {
  for (Scene_Atom& a : scene.atoms) Build_Atom_List(a);
}

// Has to run before Draw_Bonds in a frame: after a symmetry change the bond search reads the
// copies that are re-expanded here.
void Draw_Atoms() {
  if (frame.symmetry_changed || frame.box_changed || frame.cell_changed) Rebuild_All_Atom_Lists();
  if (scene.atoms_master != 0) gl_api().CallList(scene.atoms_master);
}

}  // namespace kvs
