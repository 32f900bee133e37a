// hadrixon: turns the molecules of a CFL file into rigid-body descriptions for the refinement
// program. The program's state and its routines; hadrixon.cpp holds them, hadrixon_main.cpp
// is the executable's entry.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_molecules.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace hadrixon {

using murv::Molecule_Record;
using murv::Vec3f;

inline constexpr int32_t max_molecules = 10;
// The version line of the console banner and the output file's opening lines.
inline constexpr std::string_view version_line = "                  (Korvalin Suite, version of December 2004)";

// Which conversion of a molecule failed (0 none).
enum Conversion_Code : int32_t {
  conversion_ok = 0,
  failed_fractional = 1,
  failed_spherical = 2,
  failed_cartesian = 3,
  failed_zmatrix = 4
};

// The program state of one run, shared by the reading, the conversion and the writer. The
// main routine makes it and hands it to every routine by reference.
struct Hadrixon_State {
  fio::PathText Input_File_Name;  // kept whole, folders and all
  fio::PathText Output_File_Name;
  bool Names_Error = false;
  std::array<Molecule_Record, max_molecules> molecules_;
  int32_t N_Molecules = 0;
  std::array<bool, max_molecules> xyz_given_{};
  std::array<std::array<Vec3f, 3>, max_molecules> xyz_points_{};  // P1, P2, P3 of each molecule
  // Lines of the input read before each molecule's block was looked for: its atoms' lines are
  // found from there when a refusal names them.
  std::array<std::size_t, max_molecules> block_starts_{};
  murv::Crystal_Cell Cell;
  bool Cell_Given = false;
  Molecule_Record Mol_Fractional, Mol_Cartesian, Mol_Spherical, Mol_Zmatrix;
  int32_t Conversion_Failure = conversion_ok;

  // Molecule i, numbered from 1, its frame flag and the three points of its XYZ_Frame line.
  Molecule_Record& Molecules(int32_t i) { return molecules_[std::size_t(i - 1)]; }
  const Molecule_Record& Molecules(int32_t i) const { return molecules_[std::size_t(i - 1)]; }
  bool& Xyz_Given(int32_t i) { return xyz_given_[std::size_t(i - 1)]; }
  bool Xyz_Given(int32_t i) const { return xyz_given_[std::size_t(i - 1)]; }
  Vec3f& Xyz_P1(int32_t i) { return xyz_points_[std::size_t(i - 1)][0]; }
  Vec3f& Xyz_P2(int32_t i) { return xyz_points_[std::size_t(i - 1)][1]; }
  Vec3f& Xyz_P3(int32_t i) { return xyz_points_[std::size_t(i - 1)][2]; }
  const Vec3f& Xyz_P1(int32_t i) const { return xyz_points_[std::size_t(i - 1)][0]; }
  const Vec3f& Xyz_P2(int32_t i) const { return xyz_points_[std::size_t(i - 1)][1]; }
  const Vec3f& Xyz_P3(int32_t i) const { return xyz_points_[std::size_t(i - 1)][2]; }
  std::size_t& Block_Start(int32_t i) { return block_starts_[std::size_t(i - 1)]; }
  void reset() { *this = Hadrixon_State{}; }
};

// Fills the file names from the arguments or the two prompts; Names_Error for more than two
// arguments or a blank input name.
void file_names(Hadrixon_State& s, std::span<const std::string> args, std::ostream& con, std::istream& in);

// The rigid-body sections of the current molecule (the four working records), leaving out
// the form that code names and any form that holds no atoms.
void Write_Rigid_Body(const Hadrixon_State& s, int32_t code, std::ostream& out);

// The whole run: args are the command-line arguments after the program name; the exit status.
// The second form leaves the run's state in s for the caller to look at.
int32_t Rigid_Body_Conversion_Main(std::span<const std::string> args, std::ostream& con, std::istream& in);
int32_t Rigid_Body_Conversion_Main(std::span<const std::string> args, std::ostream& con, std::istream& in,
                                   Hadrixon_State& s);

}  // namespace hadrixon
