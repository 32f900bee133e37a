// Laue (and monochromatic single-crystal) integrated intensities: the reader of a pattern's
// intensity files into the top rows of its reflection arrays, the tables of unique
// reflections each Laue phase can show with the links of the observed reflections to them and
// the histogram of the observed wavelengths, the correction factor of one observed reflection
// (Lorentz, extinction, incident flux, detector efficiency) with its logarithmic derivatives,
// and stand-alone forms of the wavelength models. The tables, correction records and
// statistics live in state/kv_integrated.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "murvlib/murv_math_3d.h"  // Vec3f
#include "refinement/state/kv_sfac.h"  // HklReal3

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
int32_t laue_column(int32_t ph);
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
void laue_chebychev_terms(int32_t p, float lambda, int32_t n, Strided<float> t);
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


// ---- calculated intensities and their agreement ------------------------------------------

// The scale factor a reflection's |ICOD| selects is phase slot SCALE_SLOT(|ICOD|) (kv_sxtal.h).

// What the Laue intensity routines call of other modules: the single-crystal extinction
// correction is built in; the merges of equivalent reflections (kv_sxtal_merge.cpp) are bound
// at start-up by the composition root (setup/kv_build_stages.cpp). An empty entry is a routine
// that was not bound: a run that needs the extinction correction stops naming it; a merge asked for is
// reported as not done.
struct LaueServices {
  // Sets CORR(r, p) of the single-crystal form by phase k's extinction model (it reads FF(r, p))
  // and writes its derivatives into DERIV: (pattern, reflection, phase, H, (sin theta/lambda)^2,
  // lambda).
  std::function<void(int32_t p, int32_t r, int32_t k, const HklReal3& H, float Stl2, float lambda)>
      Extinction_Correction;
  // Reads back the reflection records written on the unit and averages the equivalents.
  std::function<void(int32_t unit, int32_t phase)> Merge_Equivalents;
  // Averages the equivalent reflections of phase ph in pattern p (job_merged.int, .mrg).
  std::function<void(int32_t p, int32_t ph, float& result)> Merge_Equivalents_Int;
};
// Program scope: reset_program_state restores the built-in entries.
LaueServices& laue_services();

// F2 of the call's reflection r (a generated reflection of the Laue tables, or an observed row)
// of its phase in pattern p, with integer indices hkl, by the kernel that the phase's job
// chooses (none for the profile-matching jobs, -4 and +-15: F2 is left as it is), with the
// magnetic domains of its domain set or its chiral fraction, and their derivatives added to
// DERIV (cleared by the caller). The magnetic part goes to *magnetic when given (0 when there
// is none), else to BK(MaxPOINT - MaxREFLX + r, p). In the first cycle, with Hkl 10, a phase
// with domains writes one record to unit 30.
void Sfac_Dispatch_Int(const KernelCall& call, const std::array<int32_t, 3>& hkl, float& F2, int32_t t,
                       float* magnetic = nullptr);
// The kernel values of the last dispatch with domains (for the domain listing): the number of
// domains summed, whether chiral partners were, F_j and F'_j.
struct LaueDomainValues {
  int32_t n = 0;
  bool chiral = false;
  std::array<float, 24> F{}, F_chiral{};
};
const LaueDomainValues& laue_domain_values();

// One cycle of Laue pattern p: the F2 of every observed generated reflection once, each
// observed reflection's calculated intensity CORR scale F2 and its derivatives, the harmonic
// groups summed and added to the normal equations (VX, RJAC) with the pattern's weights.
void Laue_Intensities_Lsq(int32_t p, int32_t npar);
// The same for runs with magnetic domains: every observed row on its own (indices from
// IREFS), the domain that |ICOD| selects, the single-crystal extinction correction.
void Laue_Intensities_Lsq_Dom(int32_t p, int32_t npar);
// For each treated phase k (|Irf| 4 or Cry 4) of pattern p: R[k - 1] = sum Iobs / sum Icalc over
// the observed groups (0 when the calculated sum is not positive); other entries are untouched.
void Estimate_Phase_Scale(int32_t p, std::span<float> R);
// The agreement factors of phase i in Laue pattern p (RF2, RF2w, RF, Chi2, and of the
// fundamental and satellite reflections), kept in CHI2_PHASE and R_BRAGG_PHASE. Mode 0 also
// reports them and records the largest weighted difference (Max_Delta_Sigma_Laue); mode 1 writes the end-of-run
// listing and files; any other mode only computes. The live-plot pseudo-pattern is filled when
// Ls2 is 4. cycle goes to the live plot.
void Laue_Statistics(int32_t p, int32_t i, int32_t mode, int32_t cycle);

}  // namespace kv
