// The records that a constant-wavelength fit appends to its result lists (filecode_PF.REF,
// .IRF, .RST and .IPC) from the per-peak quantities the results window computes: one block
// a fit, after the headers the job wrote when it opened the files.
#pragma once

#include <string>
#include <vector>

#include "classic_plot/records/fit_state.h"

namespace tvm {

// What the results window derives for one peak (2theta, widths in degrees 2theta).
struct Cwl_peak_result {
  float position = 0, sig_position = 0, intensity = 0, sig_intensity = 0;
  float fwhm = 0, sig_fwhm = 0, eta = 0, sig_eta = 0;
  float hg2 = 0, hg = 0, hl = 0, beta_g = 0, beta_l = 0, beta = 0, imax = 0;
  bool voigt = true;  // the TCH split found a Voigt profile
};

// The intrinsic-profile quantities of one peak for the IPC list (d* in 1/angstrom,
// integral breadths x 1000).
struct Cwl_ipc_result {
  enum Kind { ok, non_voigt, hg_sample_negative };
  Kind kind = ok;
  float position = 0, d_star = 0;
  float hgo = 0, hgi = 0, hg = 0, hlo = 0, hli = 0, hl = 0;
  float beta_go = 0, beta_gi = 0, beta_g = 0, beta_lo = 0, beta_li = 0, beta_l = 0;
  float beta = 0, beta_over_d2 = 0, beta_over_d_squared = 0, app_size = 0, max_strain = 0;
};

// A REF block: an empty line, the title, the header and one record a peak.
void add_ref_block(Fit_output_file& ref, const std::string& fit_file_name, const std::vector<Cwl_peak_result>& peaks);
// One IRF record a peak, with the asymmetry parameters S_L and D_L.
void add_irf_records(Fit_output_file& irf, const std::vector<Cwl_peak_result>& peaks, float s_l, float d_l);
// One RST record a peak; with a wavelength above eps, the d-spacing too.
void add_rst_records(Fit_output_file& rst, const std::vector<Cwl_peak_result>& peaks, float alpha1, float eps);

// The header block of a new IPC list.
struct Cwl_ipc_header {
  std::string pattern_file, irf_file;  // blank irf_file: no IRF line
  int32_t ireso = 0;
  float u = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
  float alpha1 = 0, eps = 1.0e-6f;
};
void add_ipc_header(Fit_output_file& ipc, const Cwl_ipc_header& h);
// The peak records and, with more than one peak, the trailer of the means and deviations
// of the apparent sizes and strains.
void add_ipc_records(Fit_output_file& ipc, const std::vector<Cwl_ipc_result>& peaks, bool with_wavelength,
                     float mean_size, float sd_size, float mean_strain, float sd_strain);

}  // namespace tvm
