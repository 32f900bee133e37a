// Widths, mixing and the symmetric pseudo-Voigt of one peak of the constant-wavelength fit
// from the stored parameters (vs.pv of cw_diffraction_pv), and the simulated profile that
// simulation-only jobs write instead of refining.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// FWHM (degrees) at the 2theta x of the peak whose first parameter has index f (1-based):
// Z / cos(theta) + sqrt(W + (V + U tan(theta)) tan(theta)) + its width shift.
void calcul_fwhm(float x, int32_t f, float& fwhm);
// eta = X x + Eta0 + the peak's eta shift.
void calcul_eta(float x, int32_t f, float& eta);
// The unit-area pseudo-Voigt of FWHM h and mixing eta at x - position, without cut-off.
void calcul_pv_function(float x, int32_t f, float h, float eta, float& value);
// Twenty points per smallest peak FWHM over ain..afin.
void determination_nombre_de_points(int32_t& n);
// Writes "profile.som" (background plus all peaks) and, with more than one peak,
// "profile_<k>.sim" (background plus peak k) in the current directory.
void cwl_profile_simulation();
// "profile_<k>.sim", the number without blanks.
std::string simulated_peak_file_name(int32_t k);

// The fitting input files written before a fit starts: "old_pelvora_CWL.pik" from the
// constant-wavelength job; a file that cannot be written shows a message.
void save_as_pelvora_cwl_file();

}  // namespace tvm
