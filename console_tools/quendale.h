// quendale: distances, angles, bond distributions, coordination-polyhedra distortions,
// bond-valence sums, restraints and bond-valence maps of one crystal structure. The job's
// settings, the reader of its instruction lines and the program's main routine; quendale.cpp
// holds them, quendale_main.cpp is the executable's entry.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fstr.h"

namespace quendale {

inline constexpr float default_dmax = 3.2f;
inline constexpr float default_dangl = 0.0f;
inline constexpr float default_tol = 20.0f;  // percent
inline constexpr int32_t max_bvpar_lines = 15;
inline constexpr int32_t default_map_grid = 32;
inline constexpr float default_map_radius = 4.0f;

// What a job may ask the computations for, refused with the size asked beyond it: the
// neighbour tables of the distance limit (one row per atom, as many neighbours as the limit's
// cube or every image of every atom allows; at most 2 GiB), the bond-valence map (four bytes
// a point, at most 2 GiB) and the distances the map computes (every atom image of every
// lattice translation within its radius at every point; beyond max_map_distances the run
// would not end in any time a job has).
inline constexpr double max_table_bytes = 2.0 * 1024.0 * 1024.0 * 1024.0;
inline constexpr double max_map_bytes = 2.0 * 1024.0 * 1024.0 * 1024.0;
inline constexpr double max_map_distances = 1.0e12;

// The settings of a job's instruction lines; each keeps its default when its line is absent.
struct Bond_Valence_Job {
  float Dmax = default_dmax;    // angstrom: distances computed up to it
  float Dangl = default_dangl;  // angstrom: bonds whose angles are listed (above 0.001 only)
  float Tol = default_tol;      // percent on the sum of the ionic radii
  std::vector<fio::FStr<80>> Bvpar_Lines;
  bool List_Distances = false;
  bool Write_Restraints = false;
  bool Polyhedra_Wanted = false;
  bool Map_Wanted = false;
  std::array<int32_t, 3> Map_Grid{default_map_grid, default_map_grid, default_map_grid};
  fio::FStr<4> Map_Probe;
  float Map_Radius = default_map_radius;
  int32_t Dmax_Line = 0, Map_Line = 0;  // the lines that set Dmax and the map (0: none)
  fio::FStr<80> Title;
  int32_t N_Bvpar() const { return int32_t(Bvpar_Lines.size()); }
};

// Reads the instruction lines of a CFL job from every line of the file; notices about values
// that cannot be read go to the console. False (with the message in fault) at a 16th BVPAR
// line, which cannot be held, at a value that is not a finite number, and at a map grid
// beyond max_map_bytes.
class InstructionReader {
 public:
  InstructionReader(Bond_Valence_Job& job, std::ostream& con, std::string_view file)
      : job_(job), con_(con), file_(file) {}

  bool read(std::span<const std::string> lines);
  const std::string& fault() const { return fault_; }

 private:
  Bond_Valence_Job& job_;
  std::ostream& con_;
  std::string file_;
  std::string fault_;

  std::string where(int32_t n) const;
  void notice(int32_t n, std::string_view what);
  bool line(std::string_view raw, int32_t n);
  bool bvpar(const std::string& l, int32_t n);
  bool dmax(std::string_view rest, int32_t n);
  bool tol(std::string_view rest, int32_t n);
  bool sane(std::span<const float> values, std::string_view what, int32_t n);
  bool map(std::string_view rest, int32_t n);
  bool flags(const std::string& l, int32_t n);
};

// The whole run: args are the command-line arguments after the program name; the exit status.
int32_t Bond_Valence_Main(std::span<const std::string> args, std::ostream& con, std::istream& in);

}  // namespace quendale
