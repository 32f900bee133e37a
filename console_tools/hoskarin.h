// hoskarin: searches the propagation vector k of a modulated structure from the positions of
// its satellite peaks. The job record, the run's context and the routines of the program;
// hoskarin.cpp holds them, hoskarin_main.cpp is the executable's entry.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_math_3d.h"
#include "runtime/fstr.h"

namespace hoskarin {

using murv::Vec3f;
using murv::Vec3i;

// Lattice codes of the job (SPGR's first letter).
enum Lattice : int32_t {
  lattice_p = 1,
  lattice_r = 2,  // rhombohedral on hexagonal axes, obverse
  lattice_f = 3,
  lattice_i = 4,
  lattice_c = 5,
  lattice_a = 6,
  lattice_b = 7
};

// The scale a peak list is given in.
enum class ListKind { two_theta, dstar, q, d, tof };

enum class OutputLevel { none, brief, full };  // NO-OUTPUT, SHORT-OUTPUT, LONG-OUTPUT

inline constexpr int32_t line_width = 132;  // job lines are read as 132 characters

// The sizes a search may ask for, each refused with its size beyond its limit: the
// best-solution list has room for max_solutions places; the trial vectors of the grid are
// counted in a 64-bit integer, so a grid must have fewer than max_grid_points (2^63); the
// parent list is generated within an index box of (2 hmax + 1)(2 kmax + 1)(2 lmax + 1)
// triples, and its parents and their satellites (two per parent with a harmonic order) are
// numbered in 32-bit integers, so the box may hold at most max_parent_box triples.
inline constexpr int32_t max_solutions = 6000;
inline constexpr double max_grid_points = 9223372036854775808.0;
inline constexpr int64_t max_parent_box = (int64_t(1) << 30) - 1;

struct Satellite_Peak {
  float position = 0.0f;   // 2theta (degrees) or TOF (microseconds)
  float dstar = 0.0f;      // 1/d (1/angstrom)
  float dstar_tol = 0.0f;  // half-width of the matching window (1/angstrom)
  float read = 0.0f;       // the value as read
};

struct K_Vector_Job {
  fio::FStr<line_width> title;
  int32_t lattice = lattice_p;
  int32_t harmonic = 0;
  std::array<float, 6> cell{};
  bool cell_given = false;
  bool constant_wavelength = true;
  bool time_of_flight = false;
  bool wavelength_given = false;  // a CWTOL line was read
  float lambda = 1.0f;
  float dtt1 = 0.0f;
  float tolerance = 0.3f;  // degrees 2theta or microseconds
  std::vector<Satellite_Peak> peaks;
  bool list_given = false;
  ListKind list_kind = ListKind::two_theta;
  int32_t list_line = 0;  // line of the list keyword
  int32_t nsol = 10;
  int32_t nsol_line = 0;
  std::array<float, 3> kmin{0.0f, 0.0f, 0.0f};
  std::array<float, 3> kmax{1.0f, 1.0f, 1.0f};
  std::array<int32_t, 3> ndiv{200, 200, 200};
  int32_t kdiv_line = 0;
  OutputLevel output = OutputLevel::brief;
  bool commensurate = false;
  float expected_r = 0.0f;  // percent
  float accept_r = 0.0f;    // twice the expected R
};

struct K_Solution {
  Vec3f k{};
  float r = 30.0f;  // percent; 30 marks a place not yet filled
};

// What one run writes to and reads from: the console, the console's input and the result
// file, with the two file names. The program's routines take it and the job by reference;
// nothing of a run is kept at namespace scope.
struct Run {
  std::ostream& con;
  std::istream& in;
  std::ostream& kup;
  std::string job_file;
  std::string result_file;
};

// ==== Names of the files ==================================================================

struct FileNames {
  std::string job;
  std::string result;
};

// "job" reads job.cfl, "job.sat" reads job.sat; the result is the name up to the first point
// after the last directory separator, with ".kup".
FileNames names_from_argument(std::string_view arg);
// The two prompts; blank answers (and the end of input) give hoskarin.cfl and hoskarin.kup.
FileNames names_from_console(Run& run);

// ==== Job, search and program ==============================================================

// Reads the job file named in run.job_file into job: 0 when the job is complete, 1 after an
// error, whose lines are then on the console.
int32_t Read_K_Vector_Search_Input(Run& run, K_Vector_Job& job);
// The listing of a job read and found complete (result file), with its two console lines.
void write_job_listing(Run& run, const K_Vector_Job& job);

// What a search ends with: its counters and the best-solution list.
struct Search_Summary {
  int64_t matched = 0;
  int64_t accepted = 0;
  std::vector<K_Solution> best;
};
// The special vectors, then the grid; writes its lines to the console and the result file.
Search_Summary K_Vector_Search(Run& run, const K_Vector_Job& job);

// The whole run: args are the command-line arguments after the program name; the exit status.
int32_t K_Vector_Search_Main(std::span<const std::string> args, std::ostream& con, std::istream& in);

// ==== Pieces of the search that the tests look at ==========================================

// The 90 special trial vectors in the order they are tried.
extern const std::array<Vec3f, 90> special_vectors;
// A primitive lattice skips the special vectors with a component above 0.51.
bool tried_for_primitive(const Vec3f& k);

// The reciprocal metric of the cell in single precision, and the d* of a vector of
// reciprocal-lattice coordinates.
struct ReciprocalMetric {
  float aa = 0, bb = 0, cc = 0;              // a*^2, b*^2, c*^2
  float ab = 0, ac = 0, bc = 0;              // a*b* cos gamma*, a*c* cos beta*, b*c* cos alpha*
  float sin_al = 0, sin_be = 0, sin_ga = 0;  // sines of the reciprocal angles
  float astar = 0, bstar = 0, cstar = 0;

  explicit ReciprocalMetric(const std::array<float, 6>& cell);
  float dstar(float x1, float x2, float x3) const {
    return std::sqrt(aa * x1 * x1 + bb * x2 * x2 + cc * x3 * x3 + 2.0f * ab * x1 * x2 + 2.0f * ac * x1 * x3 +
                     2.0f * bc * x2 * x3);
  }
};

struct IndexLimits {
  int32_t h = 0, k = 0, l = 0;
};
// Index limits of the parents: every satellite H - k up to the largest peak d* has its parent
// H within them (the reach of the largest d* rounded up, plus one for k); index_reach gives
// them in double precision, before they are known to fit an index.
std::array<double, 3> index_reach(const ReciprocalMetric& m, std::span<const Satellite_Peak> peaks);
IndexLimits index_limits(const ReciprocalMetric& m, std::span<const Satellite_Peak> peaks);
// The parents within the limits that the lattice centring allows, in generation order; with a
// metric, only those of a finite d* up to reach.
std::vector<Vec3i> parent_list(const IndexLimits& lim, int32_t lattice, const ReciprocalMetric* metric = nullptr,
                               float reach = 0.0f);

}  // namespace hoskarin
