// What the two ways of murv_sfac share inside the module: the species look-up, the anomalous
// terms, the reports and the structure-factor sum of one reflection with its derivatives.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "pattern_calculator/murv_sfac.h"

namespace murv::sfac_detail {

inline constexpr double two_pi = 6.283185307179586;
// Mott relation: fe = mott * (Z - f0) / s^2 in angstrom.
inline constexpr float mott = 0.023934f;

// The species of the atoms by their lower-case scattering symbols (4 characters whole) in
// rows 1 to 214 of the X-ray table, which must be filled: the species in order of first
// appearance, each atom's species index (0 for an atom without a row) and the key of the
// last atom without a row (empty when every atom has one).
struct Species_Lookup {
  std::vector<Sfac_Species> species;
  std::vector<int32_t> index;  // per atom, 0-based position in atoms; species 1-based
  std::string missing;
};
Species_Lookup look_up_species(const Atom_Site_List& atoms);

// f' and f'' of every atom's chemical element at the anode line nearest lambda (angstrom),
// into AFP and AFPP (left as they are for an element the table lacks).
void apply_anomalous_terms(const Atom_Site_List& atoms, float lambda, fio::Array<float, 1>& AFP,
                           fio::Array<float, 1>& AFPP);

// The scattering-factor reports: the title block, the two lines of a missing wavelength and
// the coefficient block (with f' and f'' of each representative atom for X-rays, Z for
// electrons).
void write_report_title(std::ostream& os, bool electrons);
void write_missed_lambda(std::ostream& os);
void write_coefficient_block(std::ostream& os, bool electrons, const Atom_Site_List& atoms,
                             const std::vector<Sfac_Species>& species, const fio::Array<float, 1>& AFP,
                             const fio::Array<float, 1>& AFPP);

// (Re)allocates a 1-based table of n elements (none when n <= 0), all zero; false when the
// memory cannot be had.
template <class T, int R>
bool allocate_zeroed(fio::Array<T, R>& table, std::array<int, R> extents) {
  try {
    if (table.allocated()) table.deallocate();
    for (int& e : extents) e = e < 0 ? 0 : e;
    table.allocate_extents(extents);
    table.fill(T{});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// One reduced operator as a reflection sees it: h R_k and h . t_k.
struct Op_Terms {
  Vec3i hr{};
  double ht = 0.0;
};

// The per-atom factors of one reflection: scattering factor f and its imaginary part g (both
// with M), V = occ exp(-Biso s^2) and exp(-Biso s^2) (the occupancy derivative of V).
struct Atom_Factors {
  float f = 0.0f, g = 0.0f, v = 0.0f, dv_docc = 0.0f;
};

// |F|^2 (and F, and the derivatives) of one reflection from the operator terms and the
// per-atom factors, as Sfac_Of_Reflection defines them.
void reflection_sums(char mode, std::span<const Op_Terms> ops, int32_t centre_code, float s2,
                     const Atom_Site_List& atoms, std::span<const Atom_Factors> factors, float& sf2,
                     const Sfac_Derivs& deriv, std::complex<float>* fc, const char* routine);

// The phase of atom position x under an operator: 2 pi (h R . x + h . t), in double, rounded.
inline float atom_phase(const Op_Terms& op, const Vec3f& x) {
  const double d = double(op.hr[0]) * double(x[0]) + double(op.hr[1]) * double(x[1]) +
                   double(op.hr[2]) * double(x[2]) + op.ht;
  return float(two_pi * d);
}

// The anisotropic factor at h R of an atom whose six u values are the betas.
inline float aniso_factor(const Vec3i& h, const Adp6& beta) {
  const float h1 = float(h[0]), h2 = float(h[1]), h3 = float(h[2]);
  return std::exp(-(beta[0] * h1 * h1 + beta[1] * h2 * h2 + beta[2] * h3 * h3 + 2.0f * beta[3] * h1 * h2 +
                    2.0f * beta[4] * h1 * h3 + 2.0f * beta[5] * h2 * h3));
}

inline bool is_aniso(const Atom_Site& a) { return a.thermal_type.view() == "aniso"; }

}  // namespace murv::sfac_detail
