// Scene files: the reader that turns a scene file (.kvs) or a CFL file into the scene, the
// writer that saves the scene as a scene file, the hand-over of a file's magnetic
// description to the magnetic-structure tables, and the listing of the magnetic moments.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "viewer3d/quaternions.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

// What the reader keeps from one read to the next: the current colour (red, green, blue,
// opacity; set by every COLOR word and by a MATOM line without one) and the magnetic
// lattice letter of the last LATTICE line ("P" until one is read).
struct Scene_Reader_State {
  Rgba current_colour{0, 0, 0, 0};
  char lattice_letter = 'P';
  void reset() { *this = Scene_Reader_State{}; }
};
extern Scene_Reader_State scene_reader;

// The working arrays of one read; lines beyond them are ignored.
inline constexpr int max_scene_generators = 192;
inline constexpr int max_scene_symmetry = 192;
inline constexpr int max_scene_k_vectors = 24;
inline constexpr int max_scene_msym_sets = 24;  // MSYM lines after one SYMM line
inline constexpr int max_scene_skp_terms = 24;  // SKP lines of one magnetic atom
inline constexpr std::size_t scene_line_width = 256;  // characters of a line that are seen

// Reads the scene or CFL file into the scene lists, the frame and, when view is given, the
// view orientation (see scene_reader.cpp for the line grammar). Returns what went wrong, for
// the caller to show, or nothing: a file that cannot be read, or that is no text, leaves the
// space group "P 1" and the lists as they were; a line whose leading keyword's values do not
// read is named (the first such line), the rest of the file read as usual.
std::string Read_Scene_File(std::string_view name, Quaternion* view = nullptr);

// The components along the cell edges of a vector given as (r, phi, theta): its length, its
// azimuth and its polar angle in degrees in the Cartesian frame of the crystal cell (z along
// c, x along a*); without a cell the Cartesian components themselves.
Vec3 spherical_to_edge_components(float r, float phi, float theta, const murv::Crystal_Cell* cell);

// Replaces the magnetic-structure tables by copies of the first nk k-vectors, the first
// nsym symmetry texts and the texts of operators 1..nsym and sets 1..nset (msym[i][j], blank
// where absent), all texts 80 characters; a count below zero counts as zero.
void Store_Magnetic_Tables(char lattice, std::span<const Vec3> k_vectors, std::span<const std::string> symmetry,
                           std::span<const std::vector<std::string>> msym, int nk, int nsym, int nset);
// Releases the four tables: the scene then has no magnetic description.
void Free_Magnetic_Tables();

// The writer's module state: the file shown in the viewer's editor window (blank when none);
// that file is not saved over while it is open there.
struct Scene_Writer_State {
  std::string edited_file;
  void reset() { *this = Scene_Writer_State{}; }
};
extern Scene_Writer_State scene_writer;

// Saves the scene and the view as a scene file, written whole or not at all. A refusal or
// a failure is told to the user in an error box and leaves any existing file untouched.
void Write_Scene_File(std::string_view name, const Quaternion& view);
// The per-list lines of a scene file, from head to tail.
void Write_Scene_Atoms(std::ostream& out);
void Write_Scene_Bonds(std::ostream& out);
void Write_Scene_Magnetic_Block(std::ostream& out);
void Write_Scene_Polyhedra(std::ostream& out);
// The whole scene file, as Write_Scene_File writes it.
void write_scene_lines(std::ostream& out, const Quaternion& view);

// The report of the magnetic structure: tables, then per magnetic atom the moment of each
// of its positions at every lattice translation that keeps it inside the box.
void List_Magnetic_Moments(std::ostream& out);

}  // namespace kvs
