// The constant-wavelength profile fit's routines: the mouse selection and the fitting
// command, the automatic single-peak fit, the input-file road and the refinement of a job,
// the result files, report window and plots, and the starting-parameter box. What they keep
// is in classic_plot/records/fit_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "classic_plot/records/fit_state.h"
#include "kit/front_items/drawing.h"

namespace tvm {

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
// The records of a fitting input file, as the fit from an input file reads them back: the
// title line, the job line with the data code `inst` and `npeak` peaks, the wavelengths,
// the nine global parameters, the background points and the peaks of the fit's vector.
std::string cwl_fitting_input(const std::string& title, int32_t inst, int32_t npeak);
// The refined input file filecode_PF.new and the profile file stem_PF.PLV of a job.
void cwl_output_files(int32_t n_fit_points, const std::vector<float>& xx, const std::vector<float>& fobs,
                      const std::vector<float>& fcalc, int32_t data_format, float fit_result_chi2);

}  // namespace tvm
