// Coordination polyhedra: around every position of the atoms of one label, the convex hull
// of the atoms bonded to it (its ligands, from the BOND rules on the label and the CONN
// rules on its species). Each position's hull is compiled once into a display list; a
// node per POLY line places them in the drawing box, and one master list calls the nodes
// that are displayed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer3d/scene_lists.h"

namespace kvs {

// The polyhedra around all positions of one central atom.
struct Centre_Polyhedra {
  Rgba colour{};
  Vec3 edge_colour{};
  float edge_width = 1.0f;
  int32_t ligand_count = 0;                // ligands of the first position
  std::vector<Vec3> centres;               // the atom's positions in the unit cell (fractional)
  std::vector<std::vector<Vec3>> ligands;  // per position, its own ligands (fractional)
  std::vector<uint32_t> display_lists;     // per position
  bool edges = true;
};

struct Scene_Polyhedron {
  std::string name;  // 10 characters
  std::vector<Centre_Polyhedra> records;
  bool no_display = false;
  uint32_t display_list = 0;
};

struct Scene_Polyhedra_State {
  std::vector<Scene_Polyhedron> nodes;
  std::optional<uint32_t> master;  // the master list, once made
  // The largest CONN maximum distance read so far in the current scene file (kept by the
  // reader); the rules' own CONN maxima count as well.
  float conn_max = 0;
  void reset() { *this = Scene_Polyhedra_State{}; }
};
extern Scene_Polyhedra_State polyhedra;

inline constexpr std::size_t max_polyhedron_groups = 1000;   // gathered per lookup; more are ignored
inline constexpr std::size_t max_polyhedron_ligands = 1000;  // per position; more are ignored

// The bond distance limit below which a rule's minimum must lie to give ligands.
float polyhedron_distance_limit();
// Bond groups of the rules that name the (10-character) name first and another name second.
std::vector<Bond_Group> Collect_Centre_Bonds(std::string_view name, bool& found);
std::vector<Vec3> Frac_To_Cart_Points(const std::vector<Vec3>& points);
std::vector<Centre_Polyhedra> Build_Polyhedra(std::string_view name, bool& found, bool edges, const Vec3& edge_colour,
                                              float edge_width, std::optional<Rgba> colour = std::nullopt);
void Add_Scene_Polyhedron(std::string_view name, bool no_display, std::optional<Rgba> colour = std::nullopt,
                          bool edges = true, const Vec3& edge_colour = {0, 0, 0}, float edge_width = 1.0f);
void Build_Polyhedron_List(Scene_Polyhedron& node);
void Compile_Polyhedra_List();
void Delete_Scene_Polyhedron(int32_t k);  // 1-based; the caller recompiles the master list
void Clear_Scene_Polyhedra();
void Draw_Polyhedra();
void Rebuild_All_Polyhedron_Lists();

}  // namespace kvs
