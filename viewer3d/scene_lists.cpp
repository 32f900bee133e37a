// The scene lists: finding, deleting, clearing and hiding nodes, master lists, dialog
// entries, the propagation-vector table and small vector helpers.
#include "viewer3d/scene_lists.h"

#include <cmath>

#include "kit/gl/gl_api.h"
#include "runtime/state_registry.h"

namespace kvs {

// Edits the shared scene lists and keeps the GL display lists in step with them. A master list
// only calls the lists of visible nodes, so deleting or hiding nodes is followed by recompiling
// the master of that kind. Clearing a kind frees its nodes' lists and then the master itself. The
// getters answer an invalid position with default fields, and the propagation-vector and vector
// helpers touch no GL.
Scene_Lists_State scene;
const fio::Registered_State scene_registration{"kv_studio_scene", fio::State_Scope::Program, [] { scene.reset(); }};

namespace {

using kit::gl::gl_api;

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

template <class Node>
bool valid(const std::vector<Node>& list, int32_t n) {
  // The sign is tested first, because a negative n cast to size_t would become a huge number.
  return n >= 1 && std::size_t(n) <= list.size();
}

template <class Node>
void compile_master(const std::vector<Node>& list, uint32_t& master, bool even_when_empty) {
  // An empty list never causes a master to be created; an existing one is emptied only when the
  // caller asks for it, as deletion does.
  if (list.empty() && !(even_when_empty && master != 0)) return;
  if (master == 0) master = gl_api().GenLists(1);
  gl_api().NewList(master, kit::gl::glc::COMPILE);
  // Compiling records calls by name, not the contents called, so a node's list can be rebuilt
  // under the same name without touching the master. A changed hidden flag does need a recompile.
  for (const Node& node : list)
    if (!node.hidden) gl_api().CallList(node.display_list);
  gl_api().EndList();
}

template <class Node>
void delete_node(std::vector<Node>& list, std::size_t index, int32_t names) {
  // A name of 0 means no list was made. The names must be freed before the erase, which destroys
  // the only record of them.
  if (list[index].display_list != 0) gl_api().DeleteLists(list[index].display_list, names);
  list.erase(list.begin() + std::ptrdiff_t(index));
}

// Deleting recompiles the master list at once, so a deleted name is never called again
// (an empty list then gets an empty master list).
template <class Node, class Names>
void delete_nth(std::vector<Node>& list, int32_t n, uint32_t& master, Names names) {
  if (!valid(list, n)) return;
  // The block size is worked out while the node still exists; n counts from 1, the index from 0.
  delete_node(list, std::size_t(n - 1), names(list[std::size_t(n - 1)]));
  compile_master(list, master, true);
}

template <class Node, class Names>
void clear_all(std::vector<Node>& list, uint32_t& master, Names names) {
  while (!list.empty()) delete_node(list, 0, names(list.front()));
  if (master != 0) gl_api().DeleteLists(master, 1);
  // Back to 0 so that the next compile takes a fresh name instead of writing to the freed one.
  master = 0;
}

int32_t one_name(const auto&) { return 1; }

}  // namespace

std::string pad(std::string_view s, std::size_t width) {
  // Cuts as well as fills: "H" at width 2 gives "H ", "Carbon" gives "Ca".
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.resize(width, ' ');
  return r;
}

int32_t Scene_Magnetic_Atom::list_block() const {
  const int32_t n = int32_t(copies.size());
  // With 4 copies this is 9 for an envelope with edges, 5 for an envelope alone and 1 otherwise;
  // edges without an envelope add nothing. Deletion frees this many names, so copies and flags
  // must still match those the block was allocated for.
  return envelope ? (edges ? 2 * n + 1 : n + 1) : 1;
}

void Compile_Atoms_Master_List() { compile_master(scene.atoms, scene.atoms_master, false); }
void Compile_Bonds_Master_List() { compile_master(scene.bonds, scene.bonds_master, false); }
void Compile_Moments_Master_List() { compile_master(scene.magnetic_atoms, scene.moments_master, false); }

void Delete_Scene_Atom(int32_t n) { delete_nth(scene.atoms, n, scene.atoms_master, one_name<Scene_Atom>); }
void Delete_Scene_Bond(int32_t n) { delete_nth(scene.bonds, n, scene.bonds_master, one_name<Scene_Bond>); }
void Delete_Magnetic_Atom(int32_t n) {
  delete_nth(scene.magnetic_atoms, n, scene.moments_master, [](const Scene_Magnetic_Atom& m) { return m.list_block(); });
}
void Clear_Scene_Atoms() { clear_all(scene.atoms, scene.atoms_master, one_name<Scene_Atom>); }
void Clear_Scene_Bonds() { clear_all(scene.bonds, scene.bonds_master, one_name<Scene_Bond>); }
void Clear_Magnetic_Atoms() {
  clear_all(scene.magnetic_atoms, scene.moments_master, [](const Scene_Magnetic_Atom& m) { return m.list_block(); });
}

void Set_Atoms_Hidden(bool flag) {
  // Overwrites each atom's own flag, so an earlier mix of hidden and shown atoms is not
  // remembered.
  for (Scene_Atom& a : scene.atoms) a.hidden = flag;
  Compile_Atoms_Master_List();
}
void Set_Bonds_Hidden(bool flag) {
  for (Scene_Bond& b : scene.bonds) b.hidden = flag;
  Compile_Bonds_Master_List();
}
void Set_Magnetic_Atoms_Hidden(bool flag) {
  for (Scene_Magnetic_Atom& m : scene.magnetic_atoms) m.hidden = flag;
  Compile_Moments_Master_List();
}
void Set_Hydrogens_Hidden(bool flag) {
  for (Scene_Atom& a : scene.atoms) {
    // Padding lets a bare "H" match while "He" and "Ho" do not.
    const std::string sp = pad(a.species, 2);
    if (sp == "H " || sp == "D ") a.hidden = flag;
  }
  Compile_Atoms_Master_List();
}

std::vector<std::string> List_Atom_Names() {
  std::vector<std::string> r;
  // Width 13 holds a full 2-character species, a blank and a 10-character label; "Fe" with "Fe1"
  // reads "Fe Fe1".
  for (const Scene_Atom& a : scene.atoms)
    r.push_back(pad(std::string(trim(a.species)) + " " + std::string(trim(a.label)), 13));
  // This last entry's position is one past the atoms, for which Get_Scene_Atom returns its
  // defaults.
  r.push_back(pad("-New atom-", 13));
  return r;
}

std::vector<std::string> List_Bond_Names() {
  std::vector<std::string> r;
  // Two full 10-character names and the dashes fill exactly 22.
  for (const Scene_Bond& b : scene.bonds)
    r.push_back(pad(std::string(trim(b.name1)) + "--" + std::string(trim(b.name2)), 22));
  r.push_back(pad("-New bond-", 22));
  return r;
}

Atom_Fields Get_Scene_Atom(int32_t n) {
  if (!valid(scene.atoms, n)) return {};
  const Scene_Atom& a = scene.atoms[std::size_t(n - 1)];
  // Filled by position, so the order must follow the members of Atom_Fields.
  return {a.label, a.species, a.position, a.radius, a.hidden, a.colour, a.copy_count, a.colour_from_table};
}

Bond_Fields Get_Scene_Bond(int32_t n) {
  if (!valid(scene.bonds, n)) return {};
  const Scene_Bond& b = scene.bonds[std::size_t(n - 1)];
  Bond_Fields f{b.name1, b.name2, b.dmin, b.dmax, b.radius, b.by_species, b.colour_given, b.hidden, {}};
  // The first group's first colour stands for the whole rule, though other groups may differ.
  if (!b.groups.empty()) f.colour = b.groups.front().colour1;
  return f;
}

void Add_K_Vector(const Vec3& k) {
  // The first vector creates the table.
  if (!scene.k_vectors) scene.k_vectors.emplace();
  scene.k_vectors->push_back(k);
}

void Set_K_Vector(int32_t n, const Vec3& k) {
  if (!scene.k_vectors || n < 1 || std::size_t(n) > scene.k_vectors->size()) return;
  (*scene.k_vectors)[std::size_t(n - 1)] = k;
}

void Delete_K_Vector(int32_t n) {
  if (!scene.k_vectors || n < 1 || std::size_t(n) > scene.k_vectors->size()) return;
  // Removing the last vector leaves an empty table, not an absent one; later vectors move down by
  // one position.
  scene.k_vectors->erase(scene.k_vectors->begin() + (n - 1));
}

float Vector_Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float Dot_Product(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Normalise_Vector(const Vec3& v) {
  const float n = Vector_Norm(v);
  if (n == 0) return v;  // no direction: left as it is rather than divided by zero
  return {v[0] / n, v[1] / n, v[2] / n};
}

}  // namespace kvs
