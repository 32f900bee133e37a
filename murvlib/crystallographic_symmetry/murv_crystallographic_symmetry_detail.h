// Shared internals of the symmetry module's sources: small helpers on operators and texts and
// the thin calls into the mathematics and string modules that the symmetry code uses.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// ---- centrings ----

// The standard centring vectors in twelfths, in the order they are matched: A, B, C, I and
// the two of R.
inline constexpr std::array<std::array<int32_t, 3>, 6> standard_twelfths = {{
    {0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
// Letter index (0 A, 1 B, 2 C, 3 I, 4 R) of each standard vector.
inline constexpr std::array<int, 6> standard_letter = {0, 1, 2, 3, 4, 4};
// Flags of the centrings A, B, C, I, R met in a list of translations.
using Centring_Flags = std::array<bool, 5>;

// A translation in twelfths, each component rounded half away from zero (not reduced).
inline std::array<int32_t, 3> twelfths(const Vec3f& v) {
  return {fio::nint(12.0f * v[0]), fio::nint(12.0f * v[1]), fio::nint(12.0f * v[2])};
}

// -1 when the twelfths match no standard vector, else the letter index.
inline int standard_match(const std::array<int32_t, 3>& k) {
  for (std::size_t e = 0; e < standard_twelfths.size(); ++e)
    if (k == standard_twelfths[e]) return standard_letter[e];
  return -1;
}

// The letter that the flags A, B, C, I, R call for: F for two of A, B, C, else the last set
// (P for none).
inline char letter_of_flags(const Centring_Flags& f) {
  if (int(f[0]) + int(f[1]) + int(f[2]) >= 2) return 'F';
  char l = 'P';
  static constexpr char names[5] = {'A', 'B', 'C', 'I', 'R'};
  for (int i = 0; i < 5; ++i)
    if (f[std::size_t(i)]) l = names[i];
  return l;
}

// ---- rotations ----

// The distinct rotations of a list, in list order; with centric, one of each pair R, -R (the
// first met): the reduced list that the crystal-system and Laue-class classifications read.
inline std::vector<std::size_t> distinct_rotations(std::span<const fio::Mat3i> rotations, bool centric) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    const fio::Mat3i& r = rotations[i];
    bool seen = false;
    for (std::size_t q : kept)
      if (rotations[q] == r || (centric && rotations[q] == -r)) {
        seen = true;
        break;
      }
    if (!seen) kept.push_back(i);
  }
  return kept;
}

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

namespace murv::symdetail {
// Look-ups of the settings table (rows 1..612; -1 for none). row_by_hm compares the 12
// characters of a key, row_by_hall a whole Hall symbol in either case; row_by_number gives
// the first row of a number's own block of rows (the table keeps one row of No. 15 among the
// rows of No. 13, which is skipped).
int row_by_hm(std::string_view key12);
int row_by_hall(std::string_view key);
int row_by_number(int32_t n);

// A symbol split at its setting suffix (":1", ":2", ":H", ":R", blanks around the colon
// allowed): the blank-free upper-case symbol and the suffix letter (blank without one, '?'
// for a suffix that is none of these).
struct CompactSymbol {
  std::string body;
  char suffix = ' ';
};
CompactSymbol compact_of(std::string_view s);
// A typed Hermann-Mauguin symbol cleaned: upper case, single blanks, underscores of
// subscripts dropped, a closing word H or R of a rhombohedral symbol turned into its suffix.
std::string clean_hm_text(std::string_view text);
// The row of a typed Hermann-Mauguin symbol (upper case, trimmed): as the table spells it
// (the whole text, at most 12 characters), cleaned, compact or suffixed, another program's
// name of a table setting, or with e glides; -1 for none, -2 with the message set when the
// compact form names rows of different groups.
int row_by_typed_hm(std::string_view ws);
// Another program's name of a setting outside the table: its written form and Hall symbol.
bool hall_alias(std::string_view text, std::string& display, std::string& hall);
// A compact Hermann-Mauguin symbol (no blank) written with its parts apart: C112 as C 1 1 2,
// Fm-3m as F m -3 m; a text with blanks comes back unchanged.
std::string spaced_hm(std::string_view s);
// The parts after the lattice letter of a Hermann-Mauguin symbol.
int hm_part_count(std::string_view text);
// A short monoclinic symbol (one part) whose glide b can only lie in the c-unique setting,
// written in that setting (P 21/b as P 1 1 21/b); blank for any other text.
std::string c_unique_reading(std::string_view cleaned);
// The refusal of a glide along the normal of its own plane (the c of P m m c, the /c of
// P 4/c), which no group has, naming the glide and the symbol as shown; blank when every glide
// of the cleaned symbol can exist. system: 1 triclinic .. 7 cubic, as the builder finds it.
std::string impossible_glide(std::string_view cleaned, std::string_view shown, int32_t system);
// Whether the text is written as a whole number; whether the number reader finds exactly one
// number in it.
bool is_whole_number(std::string_view s);
bool reads_as_one_number(std::string_view s);
}  // namespace murv::symdetail

namespace murv::symdetail {
// Empties what the space-group builder keeps of earlier constructions (the operator texts,
// group tests and special positions of each operator list, the operators of the table's Hall
// symbols): the next constructions make them again, with the same results.
void forget_builder_caches();
}  // namespace murv::symdetail

namespace murv::symdetail {
// A Hall symbol whose change of basis is written as an operator, "-R 3 2" (-y+z,x+z,-x+y+z)":
// the whole operator list of the group in the new basis and the settings-table row whose
// operators are the same set (-1 for none).
struct Basis_Changed_Hall {
  int row = -1;
  std::vector<Sym_Op> ops;
};
// Whether the text ends with a parenthesis holding an operator (a comma or x, y, z), not an
// origin shift of three numbers.
bool has_basis_change_operator(std::string_view text);
// Reads such a symbol; false with the message set (naming the symbol) when its Hall part or
// its operator does not give a space group in the new basis.
bool read_basis_changed_hall(std::string_view text, Basis_Changed_Hall& out);
// Empties the table rows' operator sets that the matching keeps.
void forget_basis_change_rows();
}  // namespace murv::symdetail
