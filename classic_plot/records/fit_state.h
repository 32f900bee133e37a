// What the constant-wavelength least squares keeps after a job for the result window and the
// plots: the fitted points, weights, calculated profile and sub-profiles, the last reduced
// chi-square, and the result files of the job, held whole until the job closes them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tvm {

// One result file of a job: its name and its whole content (what was there when the job
// opened it to append, then the job's records). Written in one piece when closed.
struct Fit_output_file {
  std::string name;
  std::string text;
  bool open = false;
  void add(const std::string& line) { text += line + "\n"; }
};

// A fitted peak of a loaded profile file: integrated intensity, FWHM and mixing.
struct Profile_parameter_record {
  float intensite = 0, fwhm = 0, eta = 0;
};

struct Cwl_fit_state {
  int32_t n_fit_points = 0;
  std::vector<float> xx, fobs, wf, fcalc;
  std::vector<float> ysub;  // (n_fit_points, npeak), first index fastest; npeak <= 15 only
  float fit_result_chi2 = 0;
  std::vector<std::string> scroll_lines;  // icyc + 2 cycle-listing texts of the engine
  Fit_output_file ref, irf, ipc, rst, out;
  std::vector<Profile_parameter_record> Profile_parameter;  // the peaks of the last .PLV read
  // The observed range of the last fit plotted (reset at each fit) and its marks' slot.
  float Yobs_mini = 1.0e9f, Yobs_maxi = -1.0e9f;
  int32_t last_file = 0;
  void reset() { *this = Cwl_fit_state{}; }
};
Cwl_fit_state& cwl_fit_state();

// Most peaks for which a job computes and plots the per-peak sub-profiles.
inline constexpr int32_t max_sub_profile_peaks = 15;

// What the mouse selection keeps between clicks: the background line, the pixel positions
// of its marks, and how many peaks of the list have had their picks converted to starting
// values (so that a pass after "Add peak(s)" converts only its own peaks).
struct Cwl_selection_state {
  float slope = 0, intercept = 0;
  float first_pixel_x = 0, first_pixel_y = 0, half_pixel_x = 0, half_pixel_y = 0, mirror_pixel_x = 0, bar_base = 0;
  int32_t converted = 0;
  void reset() { *this = Cwl_selection_state{}; }
};
Cwl_selection_state& cwl_selection_state();

}  // namespace tvm
