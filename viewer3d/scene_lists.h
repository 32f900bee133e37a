// The viewer's scene: lists of atoms, bond rules and magnetic atoms in creation order
// (positions counted from 1), each node owning its display list, each kind with one master
// list that calls the lists of the nodes not hidden; the magnetic tables; the element
// defaults; adding atoms and bond rules, the bond search, and the atom and bond lists.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "viewer3d/scene_frame.h"

namespace kvs {

// The data of one atom without its list links; searches hand out copies of it.
struct Scene_Atom_Record {
  std::string label;    // 10 characters, blank padded
  std::string species;  // 2 characters, blank padded ("H " for hydrogen)
  float radius = 1.0f;
  Rgba colour{};
  Vec3 position{};
  int32_t copy_count = 0;
  bool colour_from_table = false;
  std::vector<Vec3> copies;  // the distinct images in the unit cell
};

struct Scene_Atom : Scene_Atom_Record {
  bool hidden = false;
  uint32_t display_list = 0;
};

struct Bond_Group {
  Rgba colour1{}, colour2{};
  std::vector<std::array<float, 6>> pairs;  // first end, second end (fractional)
};

struct Scene_Bond {
  std::string name1, name2;  // 10 characters each: labels (BOND) or species (CONN)
  float dmin = 0, dmax = 0;
  bool by_species = false;
  bool colour_given = false;
  float radius = 1.0f;
  Rgba colour{};  // the rule's own colour when colour_given (kept for a new search)
  std::vector<Bond_Group> groups;
  bool hidden = false;
  uint32_t display_list = 0;
};

// One Fourier term of a magnetic atom's moment.
struct Moment_Term {
  int32_t k_index = 1;                                 // column of the propagation-vector table
  int32_t operator_set = 1;                            // which magnetic text of each operator
  std::array<std::complex<float>, 3> coefficient{};   // R + iI, along a, b, c
  float phase = 0;                                     // cycles, the shift into the cell included
  std::vector<std::array<std::complex<float>, 3>> components;  // per copy
  Rgba colour{};
};

struct Scene_Magnetic_Atom {
  std::string label, species;
  Vec3 position{};
  std::vector<Vec3> copies;  // copy (c − 1)·nsym + s: centring c, operator s
  std::vector<Moment_Term> terms;
  bool hidden = false, group = false, envelope = false, edges = false;
  Rgba envelope_colour{}, edge_colour{};
  float edge_width = 0, scale = 1;
  uint32_t display_list = 0;  // first of a block: 1, n + 1 (envelope) or 2n + 1 (and edges) names
  int32_t list_block() const;
};

struct Scene_Lists_State {
  std::vector<Scene_Atom> atoms;
  std::vector<Scene_Bond> bonds;
  std::vector<Scene_Magnetic_Atom> magnetic_atoms;
  uint32_t atoms_master = 0, bonds_master = 0, moments_master = 0;  // 0: none yet
  // The magnetic-structure tables. The lattice letter is stored together with the operator
  // texts (Store_Magnetic_Tables) and released with them, so its presence says whether the
  // operator tables exist (possibly with no operator); the drawing takes "P" without one.
  std::optional<std::string> magnetic_lattice;
  std::optional<std::vector<Vec3>> k_vectors;  // absent: no table
  std::vector<std::string> symmetry_texts;                // per operator, 80 characters
  std::vector<std::vector<std::string>> magnetic_texts;  // per operator, per set, 80 characters
  bool bonds_stale = false;  // an atom moved: the bond groups are searched again at the next draw
  void reset() { *this = Scene_Lists_State{}; }
};
extern Scene_Lists_State scene;

// A name blank padded (or cut) to its field width.
std::string pad(std::string_view s, std::size_t width);

// ---- lists (positions from 1; an index naming no node does nothing) ----
void Delete_Scene_Atom(int32_t n);
void Delete_Scene_Bond(int32_t n);
void Delete_Magnetic_Atom(int32_t n);
void Clear_Scene_Atoms();
void Clear_Scene_Bonds();
void Clear_Magnetic_Atoms();
void Set_Atoms_Hidden(bool flag);
void Set_Bonds_Hidden(bool flag);
void Set_Magnetic_Atoms_Hidden(bool flag);
void Set_Hydrogens_Hidden(bool flag);  // species exactly "H " or "D "
void Compile_Atoms_Master_List();
void Compile_Bonds_Master_List();
void Compile_Moments_Master_List();

// Dialog entries: 13-character "species label" per atom then "-New atom-"; 22-character
// "name1--name2" per rule then "-New bond-".
std::vector<std::string> List_Atom_Names();
std::vector<std::string> List_Bond_Names();

struct Atom_Fields {
  std::string label = "???", species = "??";
  Vec3 position{};
  float radius = 1.0f;
  bool hidden = false;
  Rgba colour{};
  int32_t copy_count = 0;
  bool colour_from_table = true;
};
Atom_Fields Get_Scene_Atom(int32_t n);
struct Bond_Fields {
  std::string name1 = "???", name2 = "???";
  float dmin = 0.0f, dmax = 2.0f, radius = 1.0f;
  bool by_species = true, colour_given = true, hidden = false;
  Rgba colour{1, 1, 1, 1};
};
Bond_Fields Get_Scene_Bond(int32_t n);

void Add_K_Vector(const Vec3& k);
void Set_K_Vector(int32_t n, const Vec3& k);
void Delete_K_Vector(int32_t n);

float Vector_Norm(const Vec3& v);
float Dot_Product(const Vec3& a, const Vec3& b);
Vec3 Normalise_Vector(const Vec3& v);

// ---- element defaults ----
// Default colour (red, green, blue, opacity) of a species given as its two-character field;
// colour may be a strided view (one column of a 4 × n array). A symbol is matched over
// exactly two characters: a one-letter element as capital + blank ("O "), a two-letter one
// as "Fe" or "FE"; anything else gets grey (0.5, 0.5, 0.5, 1).
void Element_Colour(std::span<float> colour, std::string_view species, std::size_t stride = 1);
// Default radius of a species, matched as above; 1.0 when unmatched.
float Element_Radius(std::string_view species);

// ---- atoms ----
void Add_Scene_Atom(std::string_view label, std::string_view species, const Vec3& position, float radius,
                    bool hidden, std::optional<Rgba> colour = std::nullopt);
void Fill_Scene_Atom(Scene_Atom& node, std::string_view label, std::string_view species, const Vec3& position,
                     float radius, const Rgba& colour, const murv::Space_Group& group);
struct Atom_Changes {
  std::optional<std::string> label, species;
  std::optional<Vec3> position;
  std::optional<float> radius;
  std::optional<bool> hidden;
  std::optional<Rgba> colour;
  bool use_table_colour = false;
};
void Modify_Scene_Atom(int32_t n, const Atom_Changes& changes);
// The distinct images of the atom's position in the unit cell under the group's operators.
void Expand_Atom_Positions(Scene_Atom_Record& atom, const murv::Space_Group& group);

// ---- bonds ----
void Add_Scene_Bond(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius,
                    bool hidden, std::optional<Rgba> colour = std::nullopt);
void Add_Scene_Connection(std::string_view species1, std::string_view species2, float dmin, float dmax,
                          float radius, bool hidden, std::optional<Rgba> colour = std::nullopt);
std::vector<Scene_Atom_Record> Find_Atoms_By_Label(std::string_view name);
std::vector<Scene_Atom_Record> Find_Atoms_By_Species(std::string_view species);
std::vector<Bond_Group> Search_Bond_Pairs(const std::vector<Scene_Atom_Record>& a,
                                          const std::vector<Scene_Atom_Record>& b, float dmin, float dmax,
                                          bool by_species, std::optional<Rgba> colour = std::nullopt);
// Searches the groups of every rule again (after a change of cell, symmetry or positions).
void research_bond_groups();

// ---- display lists ----
void Build_Atom_List(Scene_Atom& atom);
void Build_Bond_List(Scene_Bond& bond);
void Draw_Atoms();
void Draw_Bonds();
void Rebuild_All_Atom_Lists();
void Rebuild_Box_Bond_Lists();

}  // namespace kvs
