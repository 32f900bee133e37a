// Laue (and monochromatic single-crystal) integrated intensities: the reader of a pattern's
// intensity files into the top rows of its reflection arrays, the tables of unique
// reflections each Laue phase can show with the links of the observed reflections to them and
// the histogram of the observed wavelengths, the correction factor of one observed reflection
// (Lorentz, extinction, incident flux, detector efficiency) with its logarithmic derivatives,
// and stand-alone forms of the wavelength models. The tables, correction records and
// statistics live in state/kv_integrated.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "murvlib/murv_math_3d.h"  // Vec3f

namespace kv {

// ---- raw intensities -----------------------------------------------------------------------

// Reads the intensity files of Laue pattern n for phase D (the first call of a run for the
// pattern reads them; later calls list zero sums for their phase): each reflection line goes
// to the next free row from MaxREFLX down, with its code word, observed value, wavelength,
// d-spacing and detector quantities, used (ICOD 1), kept although absent (-1) or excluded (0).
// Writes the counts, sums and weighting scheme to the listing. A file that cannot be opened or
// read, too many reflections or none at all stop the run.
void Read_Laue_Intensities(int32_t n, int32_t D);

// ---- reflection tables and wavelength histogram --------------------------------------------

// The unique reflections of every phase of the Laue patterns between the patterns' sin
// theta/lambda limits, then Write_Wavelength_Histogram for every pattern.
void Wavelength_Histogram();
// Laue pattern p (others are left alone): resets its correction records, links each observed
// fundamental reflection to the generated reflection it is an equivalent of (KR, LAUE_USED),
// writes the four count lines of each phase to the console and the histogram of the observed
// wavelengths to exp_wavelength_histogram.dat.
void Write_Wavelength_Histogram(int32_t p);
// The column of phase ph in the Laue tables (1 .. LAUE_NPH), 0 when it takes part in no Laue
// pattern.
int32_t Laue_Column(int32_t ph);
// Words of the text: 1 + the positions where a separator (blank unless given) is followed by
// another character, after the leading blanks are passed over; 0 for a blank text.
int32_t Count_Words(std::string_view text, std::optional<char> separator = std::nullopt);

// ---- corrections of one reflection ---------------------------------------------------------

// CORR(r, p) of observed reflection r of phase k in Laue pattern p, the product of the Lorentz
// factor, the extinction factor, the incident flux and the detector efficiency, and the
// logarithmic derivatives with respect to the refined correction parameters in DERIV (each
// entry written, times its code's multiplier). H the indices (plus the propagation vector) of
// the generated reflection, s its sin theta/lambda, lambda the observed wavelength, F2 the
// generated reflection's F^2, n the correction record to fill.
void Laue_Corrections(int32_t p, int32_t r, int32_t k, const murv::Vec3f& H, float s, float lambda, float F2,
                      int32_t n);

// ---- wavelength models ---------------------------------------------------------------------

// A view of every stride-th element of an array (the coefficients of a row of a table).
template <class T>
struct Strided {
  T* first = nullptr;
  std::ptrdiff_t stride = 1;
  Strided() = default;
  Strided(T* f, std::ptrdiff_t s = 1) : first(f), stride(s) {}
  Strided(std::span<T> s) : first(s.data()) {}
  // Element i, 1-based.
  T& operator()(int32_t i) const { return first[std::ptrdiff_t(i - 1) * stride]; }
};

// T_i(lambda) - T_i(Lambda_norm) of the Chebychev polynomials of order 1 .. n over the pattern's
// wavelength range (the argument clamped to [-1, 1]), into t(1 .. n).
void Laue_Chebychev_Terms(int32_t p, float lambda, int32_t n, Strided<float> t);
// Phi = exp(-sum c_i T_i) and, when asked, dPhi_i = -Phi T_i (i = 1 .. n); n is kept as the
// module's count of Chebychev terms.
void Laue_Chebychev_Absorption(int32_t p, float lambda, int32_t n, Strided<const float> c, float& Phi,
                               std::optional<Strided<float>> dPhi = std::nullopt);
// S = sum c_i T_i and, when asked, dS_i = T_i; n <= 0 gives 0.
void Laue_Chebychev_Sum(int32_t p, float lambda, int32_t n, Strided<const float> c, float& S,
                        std::optional<Strided<float>> dS = std::nullopt);
// Linear interpolation of the incident-spectrum table (wavelengths Bkg_Position(1 .. m), values
// the pattern parameters 41 .. 40 + m, m = Inc_Spect.): Phi, and the parameter numbers of the
// two neighbouring points with the derivatives of Phi (0 and 0 for a point not refined).
// Outside the table Phi = 1 and ok false.
void Incident_Spectrum_Interpolate(int32_t p, float lambda, float& Phi, int32_t& k1, float& w1, int32_t& k2,
                                   float& w2, bool& ok);
// The second spectrum table at lambda: interpolated (Cor 1; the value at the last point past
// it) or as a power series S_1 + sum S_{i+1} lambda^i.
void Incident_Spectrum_Value(int32_t p, float lambda, float& S);
// 0.5 lambda_a^4 times the pattern's ninth global parameter, times the spectrum at lambda_b
// (the table for Cor 1, the power series when its flag is 1).
void Spectrum_Lorentz_Factor(int32_t p, float lambda_a, float lambda_b, float& R);

}  // namespace kv
