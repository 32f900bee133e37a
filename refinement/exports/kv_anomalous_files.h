// The anomalous-difference files of a resonant pattern against a non-resonant reference: the
// plot file (.pgf) of the classic plot program, with the observed differences on a common
// 2 sin(theta)/lambda grid (Write_Pgf_Sintl), and the simulated non-resonant pattern on the
// resonant pattern's points, written as a block-layout profile file and a four-curve plot file
// (Write_Anomalous_Prf). The end-of-run output calls them before the background enters YC.
//
// File names: job code + "_" + the resonant and the reference pattern numbers + the
// extension, each number with as many digits as it needs (patterns 1 and 3: "_13").
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// ---- the plot-file layout ------------------------------------------------------------------------

// One curve of a plot file: the texts of its block header and its points.
struct PgfCurve {
  std::string file_text, title;
  std::string_view size_line, colour_line;  // whole lines, as the layout gives them
  int32_t style = 0;
  std::vector<float> x, y;
};
struct PgfPlot {
  std::vector<std::string> legends;  // the "# MAIN LEGEND TEXT:  " lines
  std::string x_text;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<PgfCurve> curves;  // three or four
};
// Writes the whole file; the date line is the clock's present date and time.
void write_pgf_plot(std::ostream& out, const PgfPlot& plot);
// Creates or replaces the file with the text; an open failure is reported in the Stop/Warning
// box (the run goes on).
void write_text_file(const std::string& path, const std::string& text);

// ---- observed anomalous differences -------------------------------------------------------------

// Resamples y, given at the n_src increasing abscissae x_src, at x_min + (j - 1) step for
// j = 1..n_grid by linear interpolation; a grid point outside every interval gets 0. The
// results replace y[0..n_grid-1]; y must hold max(n_src, n_grid) values. The values are
// formed in a separate array, so a grid finer than the source never reads a value already
// replaced.
void Interpolate_To_Grid(int32_t n_src, std::span<const float> x_src, std::span<float> y, float x_min, float step,
                         int32_t n_grid);

// The name of an anomalous-difference file: job code, "_", both pattern numbers, extension.
std::string anomalous_file_name(int32_t pattern_res, int32_t pattern_ref, std::string_view ext);

// The observed and calculated differences of pattern_res against pattern_ref. Returns false,
// with the refusal message in `why` and nothing written, when the patterns give no usable
// differences (a resonant calculated sum of zero, a single grid point, no common x range).
bool Write_Pgf_Sintl(std::ostream& out, int32_t pattern_res, int32_t pattern_ref, int32_t npts_res,
                     int32_t npts_ref, std::string& why);
// Writes the file of the run; a refusal or an open failure is reported and writes nothing.
void Write_Pgf_Sintl(int32_t pattern_res, int32_t pattern_ref, int32_t npts_res, int32_t npts_ref);

// ---- simulated non-resonant pattern -------------------------------------------------------------

// Index m(j) (0 none) of the reference reflection with the same code as resonant reflection
// j = 1..NR_res, found by the forward search of a pointer that moves back at most five places
// after a match.
std::vector<int32_t> match_reference_reflections(int32_t pattern_res, int32_t pattern_ref);
// The calculated pattern of the resonant pattern's reflections and profiles with the squared
// structure factors of the matching reference reflections, into profile[0..npts_res-1].
void Calc_NonResonant_Profile(int32_t pattern_res, int32_t pattern_ref, std::span<float> profile);

// The curves of the simulated differences, scaled so that the largest net observation of the
// resonant pattern is 100 (w = 100 / that maximum; 0 when it is not positive).
struct AnomalousCurves {
  float w = 0;
  std::vector<float> no, cr, F, sn, Dobs, Dcal;
  float L = 0;
};
AnomalousCurves anomalous_simulation(int32_t pattern_res, int32_t pattern_ref, int32_t npts_res);
// The two files from the curves: the profile file in the block layout and the plot file.
void Write_Anomalous_Prf(std::ostream& prf, std::ostream& pgf, int32_t pattern_res, int32_t pattern_ref,
                         const AnomalousCurves& c);
// Simulates and writes both files of the run (anomalous_file_name with ".prf" and ".pgf").
void Write_Anomalous_Prf(int32_t pattern_res, int32_t pattern_ref, int32_t npts_res);

}  // namespace kv
