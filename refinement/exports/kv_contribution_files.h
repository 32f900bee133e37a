// The contribution files of the end of a run: the phase-contribution file (.sub), one phase's
// calculated profile point by point, with or without the background; and the
// point-contribution file (.spr) of a profile-matching phase, the points at its peaks with
// what each of its reflections adds there, which a later run reads back (Read_Spr_File).
//
// Both recompute the peaks with the profile code of the cycles (cw_peak_contribution and its
// time-of-flight and energy companions), so that what they write is what the last cycle
// computed. Each writer has a stream form (tests) and a form that opens, writes and closes
// the file of the run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace kv {

// ---- phase-contribution file -------------------------------------------------------------------

inline constexpr int32_t Sub_Kind = 19;  // the opener's kind: job code + phase + suffix + ".sub"
inline constexpr int32_t Sub_Unit = 23;

// The contribution of phase ph at every point of pattern n (the sum of its reflections'
// Scale jLP FF CORR Omega A within Wdt widths), plus the background when Ipr is 3 or more:
// the values w(1..N) of the file at [0..N-1].
std::vector<float> phase_contribution_values(int32_t n, int32_t ph);
// Line 1 and the values of the file. A constant-step pattern writes the x range and the
// values as integers ten a line; any other pattern a line per point with the corrected x.
void Write_Phase_Contributions(std::ostream& out, int32_t n, int32_t ph);
// Opens the file (a failure stops the program through the Stop/Warning box), announces the
// phase, writes and closes.
void Write_Phase_Contributions(int32_t n, int32_t ph);

// ---- point-contribution file ---------------------------------------------------------------------

// The points the file lists for pattern n (ascending point numbers, each once) and the
// numbers the file gives the first-wavelength reflections of the profile-matching phase
// (index r - 1; 0 for a reflection it does not number). Empty when no phase has Jbt 2.
struct Spr_Points {
  int32_t phase = 0;             // the profile-matching phase: the last with Jbt 2
  std::vector<int32_t> points;   // point numbers 1..N
  std::vector<int32_t> numbers;  // by reflection
};
Spr_Points spr_peak_points(int32_t n, int32_t npts);
// The file name: the pattern's output name (the job code when it is blank), ".spr" added when
// its last component holds no dot.
std::string spr_output_name(int32_t n);
void Write_Spr_File(std::ostream& out, int32_t n, int32_t npts);
// Writes the file of the run; an open failure is reported in the Stop/Warning box (the run
// goes on) and leaves any earlier file as it was.
void Write_Spr_File(int32_t n, int32_t npts);

}  // namespace kv
