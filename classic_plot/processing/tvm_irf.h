// The resolution curves: the Caglioti FWHM and the instrumental Gaussian and Lorentzian
// widths written as curves (caglioti.xy, IRF_HG.xy, IRF_HL.xy, IRF_Hpv.xy).
#pragma once


namespace tvm {

void fwhm_calculation();
// FWHM (degrees) of the modified Caglioti formula at 2theta (degrees); -0.1 after a negative square.
void caglioti_formula(float two_theta, float& fwhm);
void irf_calculation();
// Gaussian and Lorentzian FWHM at 2theta (degrees) by IRESO (-2, -1, 1); hg -0.1 on failure.
void calcul_hg_hl(float two_theta, float& hg, float& hl);
// Integral breadth of a Voigt function from those of its Gaussian and Lorentzian parts.
void calcul_beta(float beta_g, float beta_l, float& beta);

}  // namespace tvm
