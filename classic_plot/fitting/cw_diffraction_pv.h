// The constant-wavelength peak model's module state that the resolution routines share:
// the background-point count of the fit and the scratch reals of the Thompson-Cox-Hastings
// width solvers (feta, fgau and zbrent in fitting/tch_solver.h).
#pragma once

#include <cstdint>

namespace tvm {

struct Cw_diffraction_pv {
  int32_t n_ba = 0;  // background points of the fit (at most 100)
  // Scratch of the width solvers: total FWHM, Lorentzian and Gaussian FWHM, mixing eta, and
  // the root q = HL / H.
  float h = 0, hl = 0, hg = 0, eta = 0, ratio = 0;
  void reset() { *this = Cw_diffraction_pv{}; }
};
Cw_diffraction_pv& cw_diffraction_pv();

// The time-of-flight fit's resolution terms that a resolution file sets: tof_param(k),
// k from 1 (entries 3 to 5 are Global-Sig-2, -1, -0), and the d-to-TOF factor.
struct Tof_fit_params {
  float tof_param[16] = {};  // element k - 1 is tof_param(k)
  float tof_dtt1 = 0;
  void reset() { *this = Tof_fit_params{}; }
};
Tof_fit_params& tof_fit_params();

}  // namespace tvm
