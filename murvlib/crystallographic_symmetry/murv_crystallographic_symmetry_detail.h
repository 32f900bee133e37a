// Shared internals of the symmetry module's sources: small helpers on operators and texts and
// the thin calls into the mathematics and string modules that the symmetry code uses.
#pragma once

#include <string>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"

namespace murv::symdetail {

inline constexpr float eps_sym = 0.0002f;  // translations and fraction values compare within this

// The signed fraction text of a value, as the string module writes it ("+1/2", " 0", "-1").
inline std::string fraction_2dig(float v) {
  fio::FStr<6> f;
  get_fraction_2dig(v, f);
  return f.str();
}

inline Vec3f reduce_cell(const Vec3f& v) { return modulo_lat(v); }
inline bool integral(const Vec3f& v) { return zbelongv(std::span<const float>(v)); }

inline bool is_identity(const fio::Mat3i& r) { return r == fio::Mat3i::identity(); }
inline bool is_minus_identity(const fio::Mat3i& r) { return r == -fio::Mat3i::identity(); }
inline bool is_zero(const fio::Mat3i& r) { return r == fio::Mat3i{}; }

// Writes s into the output window (cut or blank-padded).
inline void put(fio::CharSpan out, std::string_view s) { out = s; }

// Replaces every occurrence of one character.
inline std::string replace_char(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

}  // namespace murv::symdetail

namespace murv::symdetail {
// Symmetry-element texts and Kovalev labels of reference rotation k (index k - 1) and of its
// product with the inversion; rotation symbols of the compact Seitz notation.
extern const std::array<std::string_view, 36> element_proper;
extern const std::array<std::string_view, 36> element_improper;
extern const std::array<std::string_view, 36> kovalev_proper;
extern const std::array<std::string_view, 36> kovalev_improper;
extern const std::array<std::string_view, 48> seitz_rotation_cubic;
extern const std::array<std::string_view, 24> seitz_rotation_hexagonal;
}  // namespace murv::symdetail

namespace murv::symdetail {
// Whether ops is a group modulo whole cell translations: each operator once, the identity
// among them, and g·s in ops for every generator g and every s in ops (generators must
// generate ops, as the builder's reduced list, inversion and centrings do).
bool is_closed_group(std::span<const Sym_Op> ops, std::span<const Sym_Op> generators);
// Whether the order of a group ops fits its centring: lattice_points times a crystallographic
// point group order (even when centric), lattice_points pure translations.
bool group_order_fits(std::span<const Sym_Op> ops, int32_t lattice_points, bool centric);
}  // namespace murv::symdetail
