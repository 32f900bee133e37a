// What the two ways of murv_sfac share inside the module: the species look-up, the anomalous
// terms, the reports and the structure-factor sum of one reflection with its derivatives.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "pattern_calculator/murv_sfac.h"
#include "runtime/allocation.h"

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
    const fio::RecoverableAllocation recoverable;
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

// One reduced operator as a reflection sees it: h R_k (also as reals, for the phases) and h . t_k.
struct Op_Terms {
  Vec3i hr{};
  double ht = 0.0;
  std::array<double, 3> hr_d{};
  Op_Terms() = default;
  Op_Terms(const Vec3i& h, double t) : hr(h), ht(t), hr_d{double(h[0]), double(h[1]), double(h[2])} {}
};

// The per-atom factors of one reflection: scattering factor f and its imaginary part g (both
// with M), V = occ exp(-Biso s^2) and exp(-Biso s^2) (the occupancy derivative of V).
struct Atom_Factors {
  float f = 0.0f, g = 0.0f, v = 0.0f, dv_docc = 0.0f;
};

// |F|^2, F and the derivatives of one reflection from the operator terms and the per-atom
// factors, as Sfac_Of_Reflection defines them.
void reflection_sums_with_derivatives(char mode, std::span<const Op_Terms> ops, int32_t centre_code, float s2,
                                      const Atom_Site_List& atoms, std::span<const Atom_Factors> factors,
                                      float& sf2, const Sfac_Derivs& deriv, std::complex<float>* fc,
                                      const char* routine);

// The phase of atom position x under an operator: 2 pi (h R . x + h . t), in double, rounded.
inline float atom_phase(const Op_Terms& op, const Vec3f& x) {
  const double d = op.hr_d[0] * double(x[0]) + op.hr_d[1] * double(x[1]) + op.hr_d[2] * double(x[2]) + op.ht;
  return float(two_pi * d);
}

// The anisotropic factor at h R of an atom whose six u values are the betas.
inline float aniso_factor(const Vec3i& h, const Adp6& beta) {
  const float h1 = float(h[0]), h2 = float(h[1]), h3 = float(h[2]);
  return std::exp(-(beta[0] * h1 * h1 + beta[1] * h2 * h2 + beta[2] * h3 * h3 + 2.0f * beta[3] * h1 * h2 +
                    2.0f * beta[4] * h1 * h3 + 2.0f * beta[5] * h2 * h3));
}

inline bool is_aniso(const Atom_Site& a) { return a.thermal_type.view() == "aniso"; }

// The same as reflection_sums_with_derivatives; factor_of(j) gives the factors of atom j
// (0-based). Without derivatives one pass over the atoms, with nothing stored.
template <class Factor_Of>
void reflection_sums(char mode, std::span<const Op_Terms> ops, int32_t centre_code, float s2,
                     const Atom_Site_List& atoms, Factor_Of&& factor_of, float& sf2, const Sfac_Derivs& deriv,
                     std::complex<float>* fc, const char* routine) {
  const int32_t nat = std::max(atoms.natoms, 0);
  if (deriv) {
    std::vector<Atom_Factors> factors(static_cast<std::size_t>(nat));
    for (int32_t j = 0; j < nat; ++j) factors[std::size_t(j)] = factor_of(j);
    reflection_sums_with_derivatives(mode, ops, centre_code, s2, atoms, factors, sf2, deriv, fc, routine);
    return;
  }
  const bool centric = centre_code == inversion_centre::at_origin;
  float c = 0.0f, d = 0.0f, e = 0.0f, g = 0.0f;
  for (int32_t j = 0; j < nat; ++j) {
    const Atom_Site& atom = atoms.atom(j + 1);
    float a = 0.0f, b = 0.0f;
    if (is_aniso(atom)) {
      for (const Op_Terms& op : ops) {
        const float phi = atom_phase(op, atom.x), t = aniso_factor(op.hr, atom.u);
        a += t * std::cos(phi);
        if (!centric) b += t * std::sin(phi);
      }
    } else if (centric) {
      for (const Op_Terms& op : ops) a += std::cos(atom_phase(op, atom.x));
    } else {
      for (const Op_Terms& op : ops) {
        const float phi = atom_phase(op, atom.x);
        a += std::cos(phi);
        b += std::sin(phi);
      }
    }
    const Atom_Factors af = factor_of(j);
    const float w = af.v * af.f, u = af.v * af.g;
    c += a * w;
    d += a * u;
    e += b * w;
    g += b * u;
  }
  const float a_total = c - g, b_total = d + e;
  sf2 = (mode == 'P' || mode == 'p') ? c * c + g * g + d * d + e * e : a_total * a_total + b_total * b_total;
  if (fc) *fc = {a_total, b_total};
}

}  // namespace murv::sfac_detail
