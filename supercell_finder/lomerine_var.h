// The supercell and propagation-vector finder's job and searches: the .sat job file and the
// header of the .sup listing, the reciprocal metric and reflection list of a trial cell,
// the commensurate supercell search and the propagation-vector grid search. Everything the
// searches show goes through a Finder_Io (the window's lines, the lines the user types and
// the listing), so they run the same without a window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime/fstr.h"
#include "runtime/line_reader.h"

namespace lomerine {

inline constexpr int32_t max_obs = 40;             // observed lines of a job
inline constexpr int32_t max_reflections = 50000;  // a generated reflection or parent list
inline constexpr int32_t max_candidates = 24;      // candidates kept per observed line
inline constexpr int32_t max_solutions = 6000;     // the solution store and the best list

// Where the finder's output goes: the main window's lines (already cut by mess), the line
// the user types when asked, and the listing (.sup).
struct Finder_Io {
  std::function<void(const std::string&)> window;
  std::function<std::string()> read_line;
  std::ostream* listing = nullptr;
};

// Appends one line to the window: trailing blanks removed, cut at 132 characters.
void mess(Finder_Io& io, const std::string& text);

// The run ends early (after its message): caught by the main routine. `waited` tells
// whether the user has already confirmed; `status` is the program's exit status (1 for a
// job that could not be used, 0 for a search that found nothing to list).
struct Finder_Stop {
  std::string reason;
  bool waited = false;
  int status = 1;
};

// The job, as read from the .sat file, with what is derived from it.
struct Job {
  fio::FStr<80> title;
  int32_t NOBS = 0, NSOL = 0, IDAT = 0, IND = 0, KVT = 0;
  float TOL = 0;
  std::array<float, 6> cell{};  // a, b, c (A), alpha, beta, gamma (degrees)
  float lambda = 0;
  std::array<float, max_obs> obs{};    // the positions as given
  std::array<float, max_obs> dstar{};  // 1/A
  std::array<float, max_obs> tol{};    // 1/A of d*
  std::array<float, max_obs> two_theta{};
  float expected_r = 0;  // percent
  float s_max = 0;
  // KVT 0
  int32_t IaMax = 0, IbMax = 0, IcMax = 0, NTRIALS = 1, CSYSTEM = 0;
  std::array<float, 6> delta{}, lower{}, upper{};
  // KVT 1
  int32_t ILAT = 0, N_harmonic = 0, IAXE = 0, IXY = 0, IYZ = 0, IXZ = 0, IX0 = 0, IY0 = 0, IZ0 = 0, ICOND = 0;
  float Kx_min = 0, Kx_max = 1, Ky_min = 0, Ky_max = 1, Kz_min = 0, Kz_max = 1;
  int32_t N_div_a = 0, N_div_b = 0, N_div_c = 0;
  float R_admis = 0;
};

// The reciprocal metric of the working supercell.
struct Metric {
  float V = 0, as = 0, bs = 0, cs = 0;
  float sin_al = 0, sin_be = 0, sin_ga = 0;
  float g_bc = 0, g_ca = 0, g_ab = 0;  // 2 b*c* cos alpha*, 2 c*a* cos beta*, 2 a*b* cos gamma*
};

struct Reflection {
  int32_t h = 0, k = 0, l = 0;
  float dstar = 0;
};

// The module's state: the job, the working supercell and its metric and reflections, and the
// random trial cells' generator (never seeded, so runs repeat).
struct Lomerine_Var {
  Job job;
  std::array<float, 6> cell{};  // the working supercell A, B, C, alpha, beta, gamma
  Metric metric;
  std::vector<Reflection> refl;  // reused in place, at most max_reflections
  int32_t NGEN = 0, Hmax = 0, Kmax = 0, Lmax = 0;
  std::mt19937 random;
  void reset();
};
Lomerine_Var& lomerine_var();

// The next data line of the job file: leading blanks removed, "!" lines skipped; false at
// the end of the file.
bool lomerine_get_texte(fio::LineReader& in, std::string& line);

// Reads the job, derives the positions and tolerances, writes the listing header and the
// window's two lines. Throws Finder_Stop after the message of a file it cannot use.
void input_data(fio::LineReader& in, Finder_Io& io);

void lomerine_recip();
float qval(int32_t h, int32_t k, int32_t l);
void genh(int32_t IND);

void cell_setup();
// index(1..n) of values(1..n) in ascending order (index sort; the tie order of the
// median-of-three quicksort with insertion below 7 entries).
void sort(int32_t n, const std::vector<float>& values, std::vector<int32_t>& index, Finder_Io& io);
void superlattice(Finder_Io& io);
void kvec_grid_search(Finder_Io& io);

}  // namespace lomerine
