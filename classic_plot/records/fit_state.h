// What the constant-wavelength least squares keeps after a job for the result window and the
// plots: the fitted points, weights, calculated profile and sub-profiles, the last reduced
// chi-square, and the result files of the job, held whole until the job closes them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kit/front_items/drawing.h"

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

// Stem of a job's output names: the data file's name up to its last "." ("tvm" without).
std::string cwl_file_stem(const std::string& fit_file_name);

// The fitted profile file of a data file: stem_PF.PLV, or tvm_PF.PLV for a name without ".".
std::string cwl_profile_file_name(const std::string& fit_file_name);

// The mouse procedure of the selection (two background clicks, then the top and the half
// width of each peak; a right click ends it) and the fitting command it leads to: blank for
// the usual command, "fit_auto_single_peak" for the automatic fit without the box.
int32_t cwl_pelvora_proc(const kit::items::MouseEvent& event);
void cwl_pelvora_procedure(const std::string& argument);
// The automatic fit of the one peak (text blank or "CMD") or Ka doublet ("CU", "MO", "CO",
// "FE", or "CMD_" and those) in the displayed range of the current pattern.
void fit_single_peak_procedure(const std::string& text);

// Reads the fitting input file the user chooses (.PIK or .NEW) and runs each of its jobs;
// failure is set to 1 by a job that gives no result.
void cwl_profile_fitting_start(int32_t& failure);
// Refines the job held in cw_diffraction_pv and writes its result files.
void cwl_profile_fitting(int32_t& failure);
// Writes a result file whole (when open) and marks it closed; a failure shows a message.
void close_result_file(Fit_output_file& f);
// The report window of a finished job and the records of its result lists.
void cwl_plv_output_window(float fit_result_chi2, int32_t n_fit_points);
// The fit's curves into the pattern slots and the plot files (the failure flag 0: with the
// calculated and difference curves).
void cwl_fit_final_plot(int32_t n_fit_points, int32_t& failure);
// The curves of a fit in progress at a cycle into slots 1-4 (observed, calculated,
// difference, peak marks) and a redraw; cycle 1 also sets the abscissae, titles and styles.
void plot_fit(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
              std::span<const float> ycalc);
// The peaks of a fit in progress: how many, the position of peak k (1-based), and the fit's
// range, outside which a peak gets no mark.
struct Fit_cycle_peaks {
  int32_t count = 0;
  std::function<float(int32_t)> position;
  float low = 0, high = 0;
};
// What plot_fit does, for the peaks of either kind of fit.
void plot_fit_cycle(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
                    std::span<const float> ycalc, const Fit_cycle_peaks& peaks);
// What cwl_fit_final_plot does, for the n points and the peaks of either kind of fit; the
// per-peak curves of the constant-wavelength sub-profiles when sub_profiles is set.
void fit_final_plot_curves(int32_t n, std::span<const float> xx, std::span<const float> fobs,
                           std::span<const float> fcalc, int32_t failure, const Fit_cycle_peaks& peaks,
                           bool sub_profiles);
// The starting-parameter box of a mouse-selected fit: leaves pelvora_calcul, add_peaks and
// load_irf_file and the accepted values in the fit's vector.
void cwl_dialog_box_pelvora_parameters();
// Reads the profile file open on unit 1 into slots 1-5 (format 100).
void lecture_fichier_plv();
// The records of a fitting input file, as the fit from an input file reads them back: the
// title line, the job line with the data code `inst` and `npeak` peaks, the wavelengths,
// the nine global parameters, the background points and the peaks of the fit's vector.
std::string cwl_fitting_input(const std::string& title, int32_t inst, int32_t npeak);
// The refined input file filecode_PF.new and the profile file stem_PF.PLV of a job.
void cwl_output_files(int32_t n_fit_points, const std::vector<float>& xx, const std::vector<float>& fobs,
                      const std::vector<float>& fcalc, int32_t data_format, float fit_result_chi2);

}  // namespace tvm
