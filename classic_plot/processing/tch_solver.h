// The Thompson-Cox-Hastings width split: from a pseudo-Voigt's total FWHM H and mixing eta
// to its Gaussian and Lorentzian FWHM, by Brent's method on feta and fgau, which read the
// scratch reals of cw_diffraction_pv (eta; h and hl).
#pragma once

#include <functional>

namespace tvm {

// eta - q (1.36603 - 0.47719 q + 0.11116 q^2), q = HL / H.
float feta(float q);
// h - (hg^5 + 2.69269 hg^4 hl + 2.42843 hg^3 hl^2 + 4.47163 hg^2 hl^3 + 0.07842 hg hl^4 + hl^5)^0.2.
float fgau(float hg);
// A root of f in [x1, x2] to within tol, in single precision (at most 100 iterations).
// Lecture_ok tells whether f(x1) and f(x2) bracket a root; when they do not, the message box
// " Wrong values to apply T.C.H. formulae !!" is shown and the result means nothing.
float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol);

}  // namespace tvm
