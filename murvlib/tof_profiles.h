// Time-of-flight peak shapes and the special functions they are built from: the fitted
// complementary error function and its derivative (double and single precision), the
// exponentially scaled complex exponential integral, the back-to-back exponentials
// convoluted with a Gaussian or a pseudo-Voigt, and the Ikeda-Carpenter moderator pulse
// convoluted with a pseudo-Voigt. Every shape is a function of the time offset of a profile
// point from the peak; derivatives go to a Deriv_TOF record when the caller passes one.
#pragma once

#include <complex>

namespace murv {

// ---- Special functions (pure, no state) ---------------------------------------------------

// erfc(x) by a rational Chebyshev-type fit, relative error about 1e-7.
double derfcc(double x);
float erfcc(float x);  // the same fit computed entirely in single precision
// d erfc(x)/dx = -2/sqrt(pi) exp(-x^2).
double derfccp(double x);
float erfccp(float x);
// exp(z) E1(z), the exponential integral scaled so that large Re z does not overflow;
// (1e300, 0) for z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// ---- Time-of-flight shapes ----------------------------------------------------------------

// Derivatives of a time-of-flight shape: with respect to alpha, beta, the time offset,
// the Gaussian variance sigma^2, the full width H, the Lorentzian fraction eta and kappa.
// Each shape writes only the fields it names and leaves the others as they were.
struct Deriv_TOF {
  float alfa = 0, beta = 0, dt = 0, sigma = 0, gamma = 0, eta = 0, kappa = 0;
};

// Module state: whether the shapes with a pseudo-Voigt include its Lorentzian component.
// The callers set it before each call (true when the reflection's Lorentzian width
// exceeds 0.001).
struct Tof_Profiles_State {
  bool tof_lorentzian_on = false;
  void reset() { tof_lorentzian_on = false; }
};
extern Tof_Profiles_State tof_profiles_state;

// Back-to-back exponentials (rise rate alfa, decay rate beta) convoluted with a Gaussian of
// variance sigma2; dt = time of the point minus the peak position. Fields alfa, beta, dt,
// sigma, gamma of deriv are written when deriv is given.
void tof_jorgensen(float dt, float alfa, float beta, float sigma2, float& value, Deriv_TOF* deriv = nullptr);

// The same pair convoluted with a pseudo-Voigt of full width h and Lorentzian fraction eta
// (the Lorentzian part only while tof_lorentzian_on). Fields alfa, beta, dt, sigma, gamma,
// eta written.
void tof_jorgensen_vondreele(float dt, float alfa, float beta, float h, float eta, float& value,
                             Deriv_TOF* deriv = nullptr);

// Ikeda-Carpenter pulse (fast rate alfa, slow rate beta, storage term of kappa) convoluted
// with a pseudo-Voigt of width h and fraction eta; d the d-spacing and f the factor that
// turns it into the wavelength (lambda = d f). All seven fields written.
void tof_ikeda_carpenter(float dt, float d, float alfa, float beta, float h, float eta, float kappa, float f,
                         float& value, Deriv_TOF* deriv = nullptr);

}  // namespace murv
