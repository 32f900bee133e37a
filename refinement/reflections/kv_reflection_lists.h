// Reflection lists of the refinement: the Lorentz, polarisation and absorption factor of a
// reflection, the preferred-orientation and intensity corrections of the three pattern kinds,
// the set-up of one reflection row (position, widths, intensity factor, special-reflection
// link, starting intensity), the sort of a block by position and the generation of a phase's
// block from its Laue class. The rows and the code word are in state/kv_reflections.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "murvlib/murv_math_3d.h"  // Vec3f, Vec3i
#include "refinement/run/kv_listing_line.h"
#include "runtime/array.h"         // fio::Mat3f
#include "runtime/format.h"        // fio::line

namespace kv {

// ---- services of other modules ------------------------------------------------------------
//
// The routines of the data-input and profile modules that a reflection row needs, which sit
// above this folder, reached through this table (so that a test can also set each term of a
// row on its own). Its built-in entries are the modules' own routines: the instrumental widths
// of the resolution file, the strain, size and shift of the profile module with the phase's
// metric and the Thompson-Cox-Hastings total width. The nuclear kernel comes from the kernel
// table, the observed points and the cycle from the run's records. Program scope:
// reset_program_state (and reset_reflection_services) restore them.

struct ReflectionServices {
  // Fills GGI, CCI, SL_I, DL_I of row i: (pattern, wavelength, row, position, tan^2 theta or
  // E^2, tan theta or E, cos theta or 1).
  std::function<void(int32_t p, int32_t w, int32_t i, float pos, float t2, float t, float c)> Irf_Reflection_Widths;
  // Fills GGI, CCI, ALFI, BETI of row i from the time-of-flight tables: (pattern, row, d).
  std::function<void(int32_t p, int32_t i, float d)> Irf_Lookup_Reflection;
  // Strain term S: (pattern, row, scattering vector, phase, 1/d^2, strain model).
  std::function<float(int32_t p, int32_t i, const murv::Vec3f& v, int32_t ph, float rd2, int32_t model)> STRAIN;
  // Lorentzian size term F_L: (pattern, row, wavelength, scattering vector, phase, 1/d^2).
  std::function<float(int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float rd2)>
      Aniso_Size_Broadening;
  // hkl-dependent shift in the pattern's unit: (pattern, row, wavelength, vector, phase, the
  // kind's variable: tan theta, d or 1/d, 1/d^2).
  std::function<float(int32_t p, int32_t i, int32_t w, const murv::Vec3f& v, int32_t ph, float x, float rd2)>
      Hkl_Peak_Shift;
  // Total FWHM H and mixing eta of the pseudo-Voigt from H_G and H_L.
  std::function<void(float hg, float hl, float& h, float& eta)> Pv_Fwhm_Eta;
};
ReflectionServices& reflection_services();
// The built-in routines of every service.
void reset_reflection_services();

// ---- the listing and the stop of the producers ---------------------------------------------

// The records of a format on the listing (listing_line, run/kv_listing_line.h).
template <class... A>
void listing_format_line(std::string_view fmt, const A&... a) {
  listing_line(fio::line(fmt, a...));
}
// Shows the text in the stop box, which ends the run.
[[noreturn]] void stop_run(std::string_view box);
// The line said before a "Too many reflections" stop: the limit and where it is set.
std::string reflection_limit_text(int32_t maxreflx);

// ---- Lorentz, polarisation and absorption factor --------------------------------------------

// Coefficients of the cylinder absorption A(mu) at a sine s (of the reflection, or sin theta_B
// of a time-of-flight bank): C2, C3, C4 of the range mu < 3, C4', C5, C6, C7 of mu >= 3.
struct CylinderCoefficients {
  float C2 = 0, C3 = 0, C4 = 0, C4p = 0, C5 = 0, C6 = 0, C7 = 0;
};
CylinderCoefficients cylinder_coefficients(float s);
// A(mu) of a cylinder with these coefficients.
float cylinder_absorption(const CylinderCoefficients& c, float mu);
// d ln A / d mu.
float cylinder_absorption_dlog(const CylinderCoefficients& c, float mu);

// The geometric intensity factor L of a reflection of phase ph in pattern p: r the d-spacing
// (time of flight and energy), sin theta and cos theta of the reflection at wavelength w, the
// position its 2theta in degrees (or time of flight) before zero and displacement shifts.
void Lorentz_Polar_Absorption(int32_t ph, int32_t p, float r, float sinth, float costh, float position, float& L,
                              int32_t w);

// ---- preferred orientation and intensity corrections -------------------------------------------
//
// Each routine stores the correction of row n in CORR(n, p), multiplies Y by it and, when
// want_derivatives is not 0 and the run refines parameters, scales DERIV and adds the
// derivatives of its own parameters. rd2 = 1/d^2, s2 = (sin theta/lambda)^2, H the scattering
// vector, M the phase's reciprocal-metric coefficients (diagonal: h^2, k^2, l^2; M(1,2), M(1,3),
// M(2,3): hk, hl, kl), sin2 = sin^2 theta of the reflection.

void Pref_Orient_Cw(int32_t p, int32_t w, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H,
                    const fio::Mat3f& M, float sin2, float& Y, int32_t want_derivatives);
void Pref_Orient_Tof(int32_t p, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H, const fio::Mat3f& M,
                     float& Y, int32_t want_derivatives);
void Pref_Orient_Ed(int32_t p, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H, const fio::Mat3f& M,
                    float& Y, int32_t want_derivatives);
// The metric coefficients of phase ph in pattern p (phase slots 6 to 11) as the routines take them.
fio::Mat3f phase_metric(int32_t ph, int32_t p);

// ---- one reflection row ---------------------------------------------------------------------

// Where one wavelength entry of a reflection lies in the pattern's variable.
struct ReflectionPosition {
  bool made = false;       // false: sin^2 theta outside [1e-10, 1): no entry for this wavelength
  float bare = 0;          // REFS(i,2): the position without displacement and zero
  float D = 0, Z = 0;      // displacement and zero terms
  float P = 0;             // the full position bare + D + Z
  float refs4 = 0;         // REFS(i,4): sin^2 theta (2theta), else d
  float sinth = 0, costh = 0, sin2 = 0, tan2 = 0, tanth = 0;  // 2theta patterns
  float d = 0;             // d-spacing, angstrom
  float eb = 0;            // E_B (energy patterns)
  float n_cross = 0;       // cross-over weight of time-of-flight Npr 10
};

// The position of wavelength entry w of the scattering vector v (s = sin theta/lambda) of
// phase ph in pattern p, whose shift is that of row i.
ReflectionPosition reflection_entry_position(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v,
                                              float s);

// The identity of a new row: code-word indices, multiplicity and vector number.
struct ReflectionIdentity {
  murv::Vec3i hkl{};  // indices of the code word (0, 0, 0 for satellites of the origin)
  int32_t mult = 0;
  int32_t ivk = 0;    // vector number, 0 for a reflection of the lattice
};

// The preferred-orientation routine of the pattern's kind for row i (intensity 0, no
// derivatives), which sets CORR(i, p); false for the kinds without one (Q and 1/d).
bool row_correction(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v, float s,
                    const ReflectionPosition& pos);

// How a row entered the list: generated, or read from a reflection file. A read row takes the
// whole strain term as Gaussian, has the layer term in every width, a profile-11 right half
// without strain and size, no propagation-vector multiplier in REFS(i,3), and its starting
// intensity (Irf 1) always from the observed pattern.
enum class RowForm { Generated, Read_File };

// Sets up row i of pattern p for entry w of v: code word, multiplicity, vector number,
// special-reflection link, intensity factor, instrumental terms, widths and, for a
// profile-matching phase, the starting intensity. pos is reflection_entry_position's result.
void set_up_reflection_row(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v, float s,
                           const ReflectionPosition& pos, const ReflectionIdentity& id,
                           RowForm form = RowForm::Generated);

// ---- sorting and generation ----------------------------------------------------------------------

// Phase code of Sort_Reflections that sorts the whole list of a pattern across phases.
inline constexpr int32_t Sort_All_Phases = 1000;
// Orders the block of phase c (or every row of pattern p for c = 1000) by REFS(i,2,p),
// equal positions keeping their order; every per-reflection array travels with its row.
void Sort_Reflections(int32_t p, int32_t maxreflx, int32_t c);

// The symbol of the centrosymmetric parent group of a magnetic phase: its lattice letter and
// the spaced form of its Laue class (" -1" for a class outside the table), or the class's
// other spelling where the spaced form would not build a group of that class.
std::string magnetic_parent_symbol(std::string_view letter, std::string_view laue);

// Builds, sorts and counts the block of phase ph in pattern p from its symmetry, cell and the
// pattern's range, and writes the report to the listing.
void Generate_Reflections(int32_t p, int32_t maxreflx, int32_t ph);

// Reads the block of phase ph in pattern p from its reflection file (FILE_HKL, else the run's
// reflection file of kind 6), sets up every row inside the pattern's range and sorts the block.
// Bad input stops the run through the stop box.
void Read_Reflection_File(int32_t p, int32_t maxreflx, int32_t ph);

// Generates the primary reflections of phase ph for integrated data (the simulation mode): the
// reflections of pattern p's 2theta range at the wavelength of the phase's integrated-intensity
// file, with satellites, parked at the top rows of the pattern below the earlier phases'
// integrated rows. ub, when given, is the phase's orientation matrix, nine reals by columns.
void Generate_Reflections_Int(int32_t maxreflx, int32_t ph, const float* ub = nullptr, int32_t p = 1);

}  // namespace kv
