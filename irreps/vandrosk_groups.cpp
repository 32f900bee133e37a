// Seitz matrices, the space group's generators and its coset representatives modulo the
// lattice translations.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_string_utilities.h"

namespace vdk {

Seitz_Matrix Seitz_Matrix::identity() {
  Seitz_Matrix s;
  for (int i = 1; i <= 4; ++i) s(i, i) = 1;
  return s;
}

// The translation is taken in 24ths, so 12 is half a cell, and is not reduced to one cell. The
// fourth row stays 0 0 0 1, which lets an ordinary matrix product compose two operations.
Seitz_Matrix Seitz_Matrix::from(const fio::Mat3i& rotation, const std::array<int32_t, 3>& t24) {
  Seitz_Matrix s;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) s(i, j) = rotation(i, j);
    s(i, 4) = t24[std::size_t(i - 1)];
  }
  s(4, 4) = 1;
  return s;
}

fio::Mat3i Seitz_Matrix::rotation() const {
  fio::Mat3i r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = (*this)(i, j);
  return r;
}

murv::Vec3f Seitz_Matrix::translation() const {
  // Whole cells survive the conversion: 36 becomes 1.5, not 0.5.
  return {float((*this)(1, 4)) / 24.0f, float((*this)(2, 4)) / 24.0f, float((*this)(3, 4)) / 24.0f};
}

// The result applies b first and then a: rotation Ra·Rb, translation Ra·tb + ta. A twofold screw
// along z with translation 12 squares to the identity rotation with translation 24, and that full
// cell is kept because it carries a phase for a non-zero k.
Seitz_Matrix Seitz_Product(const Seitz_Matrix& a, const Seitz_Matrix& b) {
  Seitz_Matrix r;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      int32_t s = 0;
      for (int m = 1; m <= 4; ++m) s += a(i, m) * b(m, j);
      r(i, j) = s;
    }
  return r;
}

// With n = 3 only the rotations are compared, so operations that differ by a translation count as
// equal; n = 4 would compare the translations too.
bool Same_Rotation(int n, const Seitz_Matrix& a, const Seitz_Matrix& b) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

// Inverse rotation by cofactors over the determinant (exact for crystallographic rotations),
// translation -R⁻¹·t.
Seitz_Matrix Seitz_Inverse(const Seitz_Matrix& g) {
  const fio::Mat3i r = g.rotation();
  // The rotation must be non-singular, as the cofactors are divided by this value. For a
  // determinant of 1 or -1 the integer division leaves no remainder.
  const int32_t det = murv::determ_a_i(r);
  fio::Mat3i inv;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The cyclic indices give each cofactor its sign without a separate factor, and using j for
      // the rows and i for the columns performs the transposition. For i = 1, j = 2 this is
      // r(3,2)·r(1,3) - r(3,3)·r(1,2).
      const int a1 = j % 3 + 1, a2 = (j + 1) % 3 + 1, b1 = i % 3 + 1, b2 = (i + 1) % 3 + 1;
      inv(i, j) = (r(a1, b1) * r(a2, b2) - r(a1, b2) * r(a2, b1)) / det;
    }
  std::array<int32_t, 3> t{};
  for (int i = 1; i <= 3; ++i) {
    int32_t s = 0;
    for (int j = 1; j <= 3; ++j) s += inv(i, j) * g(j, 4);
    // Not reduced to one cell, so the product of g with its inverse is the identity with zero
    // translation, not merely a lattice translation.
    t[std::size_t(i - 1)] = -s;
  }
  return Seitz_Matrix::from(inv, t);
}

double Translation_Phase(const murv::Vec3f& k, const Seitz_Matrix& a, const Seitz_Matrix& b) {
  double x = 0.0;
  // Translations are in 24ths, so the result is in 24ths of a turn: a difference of 24 along x
  // with k = (0.5, 0, 0) gives 12, half a turn.
  for (int c = 1; c <= 3; ++c) x += double(a(c, 4) - b(c, 4)) * double(k[std::size_t(c - 1)]);
  x = std::fmod(x, 24.0);
  // fmod keeps the sign of its argument, so -6 becomes 18. The next line folds values just under
  // 24 to 0, because rounding could otherwise give one phase two very different numbers.
  if (x < 0.0) x += 24.0;
  if (24.0 - x < 0.0001) x = 0.0;
  return x;
}

void Complex_To_Modulus_Phase(std::complex<double> z, double& modulus, double& phase) {
  constexpr double step = std::numbers::pi / 12.0;
  modulus = std::abs(z);
  // Leaves before the division below; a zero entry gets phase 0 by convention.
  if (modulus == 0.0) {
    phase = 0.0;
    return;
  }
  // Rounding can push the ratio slightly past 1, where acos would return NaN.
  const double c = std::clamp(z.real() / modulus, -1.0, 1.0);
  phase = std::acos(c) / step;
  // acos covers only 0 to 12, the half turn with non-negative sine, so the imaginary part selects
  // the other half. For z = -i the first value is 6, whose sine gives +1 against -1, and the phase
  // becomes 18.
  if (std::abs(modulus * std::sin(phase * step) - z.imag()) > 0.1) phase = 24.0 - phase;
}

std::complex<double> entry_complex(double modulus, double phase24) {
  constexpr double step = std::numbers::pi / 12.0;
  double re = modulus * std::cos(phase24 * step), im = modulus * std::sin(phase24 * step);
  // Removes the residue of cos and sin: modulus 1 with phase 6 gives exactly i instead of a real
  // part near 6e-17.
  if (std::abs(re) < 0.000001) re = 0.0;
  if (std::abs(im) < 0.000001) im = 0.0;
  return {re, im};
}

void Extend_Group_By_Generator(const Seitz_Matrix& generator, std::vector<Seitz_Matrix>& elements,
                               int32_t& next_free, int32_t count) {
  // Slot 0 is unused and slot 49 takes the candidate that closes a group of 48, hence two more
  // than max_gk.
  if (elements.size() < std::size_t(max_gk + 2)) elements.resize(std::size_t(max_gk + 2));
  // H is elements 1 to h and must be a group with the identity first. The extended list is closed
  // when the generator maps H onto itself by conjugation, so the order of the generators matters.
  const int32_t h = count - 1;
  int32_t p = next_free;
  elements[std::size_t(p)] = generator;
  for (;;) {
    // Slot p holds a candidate power of the generator. If its rotation is already listed, p
    // becomes the next free slot and the candidate is left there uncounted. A fourfold rotation
    // added to the identity fills 2, 3 and 4, and its fourth power in slot 5 ends the loop.
    for (int32_t j = 1; j < p; ++j)
      if (Same_Rotation(3, elements[std::size_t(j)], elements[std::size_t(p)])) {
        next_free = p;
        return;
      }
    // Tested before the coset is written, so the writes below stay within slot 49.
    if (p + h - 1 > max_gk) throw fio::ProgramStop(" => The group has more than 48 elements modulo lattice translations!");
    // Starts at 2 because the product with the identity is the candidate itself, already in slot
    // p.
    for (int32_t i = 2; i <= h; ++i) elements[std::size_t(p + i - 1)] = Seitz_Product(elements[std::size_t(p)], elements[std::size_t(i)]);
    const int32_t n = p + h;
    elements[std::size_t(n)] = Seitz_Product(generator, elements[std::size_t(p)]);
    p = n;
  }
}

namespace {

Seitz_Matrix seitz_of(const murv::Sym_Op& op) {
  std::array<int32_t, 3> t{};
  // Rounding is needed since a third stored as 0.3333 gives 7.9992, which must become 8 and not 7.
  for (std::size_t c = 0; c < 3; ++c) t[c] = int32_t(std::lround(24.0 * double(op.translation[c])));
  return Seitz_Matrix::from(op.rotation, t);
}

// The pieces of a generator text between its ";" separators, each cut to 30 characters.
std::vector<fio::FStr<30>> generator_pieces(std::string_view text) {
  std::vector<fio::FStr<30>> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = text.find(';', start);
    // Leading blanks go before the cut to 30 characters, so they do not use up the width. A text
    // without ";" gives one piece, and a trailing ";" adds an empty last one.
    pieces.emplace_back(fio::adjustl(text.substr(start, semi == std::string_view::npos ? text.npos : semi - start)));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return pieces;
}

void build_group(std::string_view group_text, bool generators_given, const std::string* standard_symbol,
                 murv::Space_Group& group) {
  // Given generators take precedence over a standard symbol, and the group text is read as a
  // symbol only when neither applies. Failures are picked up by the caller from
  // murv::symmetry_error.
  if (generators_given) {
    const std::vector<fio::FStr<30>> pieces = generator_pieces(fio::trim_view(group_text));
    murv::Set_SpaceGroup(group_text, group, murv::Generator_List(pieces), int32_t(pieces.size()), "GEN");
  } else if (standard_symbol) {
    murv::Set_SpaceGroup(*standard_symbol, group, std::nullopt, std::nullopt, "ITC");
  } else {
    murv::Set_SpaceGroup(group_text, group, std::nullopt, std::nullopt, std::nullopt, "F_HALL");
  }
}

}  // namespace

void group_generators(const murv::Space_Group& group, std::vector<Seitz_Matrix>& generators) {
  generators.clear();
  // (a builder may count the identity of P 1 as a generator: only operators of the list count)
  const int32_t m = std::min(group.generator_count, group.reduced_op_count - 1);
  for (int32_t i = 1; i <= m; ++i) generators.push_back(seitz_of(group.ops[std::size_t(i)]));
  // Code 2 adds the inversion with zero translation; code 0 takes its translation from the
  // operator that follows the reduced list. It goes last, and as it commutes with every rotation
  // it extends whatever group the others built.
  if (group.centre_code == 0 || group.centre_code == 2) {
    std::array<int32_t, 3> t{};
    if (group.centre_code == 0) {
      const Seitz_Matrix inversion = seitz_of(group.ops[std::size_t(group.reduced_op_count)]);
      t = {inversion(1, 4), inversion(2, 4), inversion(3, 4)};
    }
    fio::Mat3i minus;
    for (int i = 1; i <= 3; ++i) minus(i, i) = -1;
    generators.push_back(Seitz_Matrix::from(minus, t));
  }
}

void coset_list(const std::vector<Seitz_Matrix>& generators, std::vector<Seitz_Matrix>& cosets, int32_t& n) {
  cosets.assign(std::size_t(max_gk + 2), Seitz_Matrix{});
  cosets[1] = Seitz_Matrix::identity();
  int32_t next = 2;
  // next serves both as the slot to fill and, copied by value, as the size of the present group
  // plus one. Without generators n stays 1, the identity alone.
  for (const Seitz_Matrix& g : generators) Extend_Group_By_Generator(g, cosets, next, next);
  n = next - 1;
}

void Space_Group_Generators(std::ostream& out, std::string_view group_text, bool generators_given,
                            const std::string* standard_symbol, murv::Space_Group& group,
                            std::vector<Seitz_Matrix>& generators, bool& error) {
  error = false;
  generators.clear();
  build_group(group_text, generators_given, standard_symbol, group);
  // On failure generators stays empty and nothing is listed, so the caller must test error before
  // using either result.
  if (murv::symmetry_error.failed || group.multiplicity < 1) {
    error = true;
    return;
  }
  murv::write_spacegroup(group, out, true);
  group_generators(group, generators);
  // The same bound as in group_generators, so that GEN(i) names the i-th matrix returned; the
  // inversion, pushed last there, takes the number count.
  const int32_t m = std::min(group.generator_count, group.reduced_op_count - 1);
  const bool centric = group.centre_code == 0 || group.centre_code == 2;
  const int32_t count = int32_t(generators.size());
  fio::write(out, "(/,a,i3,/)", " => Number of generators of space group: ", count);
  for (int32_t i = 1; i <= m; ++i) fio::write(out, "(a,i1,a,a)", " GEN(", i, "): ", group.op_symbols[std::size_t(i)]);
  if (centric)
    fio::write(out, "(a,i1,a,a)", " GEN(", count, "): ", group.op_symbols[std::size_t(group.reduced_op_count)]);
}

void Coset_Representatives(Vandrosk_State& vs, std::ostream& out, std::string_view group_text, bool generators_given,
                           const std::string* standard_symbol, murv::Space_Group& group,
                           std::vector<Seitz_Matrix>& cosets, int32_t& n) {
  std::vector<Seitz_Matrix> generators;
  bool error = false;
  Space_Group_Generators(out, group_text, generators_given, standard_symbol, group, generators, error);
  if (error) {
    std::ostream& con = *vs.con;
    fio::write(con, "(a,a,a)", " => Generators of the Space group: ", fio::trim_view(group_text), " not determined!");
    fio::write(con, "(a)", " => Please provide the generators in a XX.in file");
    fio::write(out, "(a,a,a)", " => Generators of the Space group: ", fio::trim_view(group_text), " not determined!");
    // The message is empty because the console and the listing have already been told the reason.
    throw fio::ProgramStop("");
  }
  coset_list(generators, cosets, n);
  fio::write(out, "(/,a,a,/)", "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: ", group_text);
  fio::write(out, "(a)", "  Num          Symmetry-Element                  Eqv. Positions ");
  fio::write(out, "(a)", " -------------------------------------------------------------- ");
  for (int32_t i = 1; i <= n; ++i) {
    fio::FStr<30> xyz;
    murv::get_symsymbi(cosets[std::size_t(i)].rotation(), cosets[std::size_t(i)].translation(), xyz);
    fio::FStr<40> symbol;
    if (i <= group.multiplicity) murv::symmetry_symbol_xyz(group.op_symbols[std::size_t(i - 1)].view(), symbol);
    fio::write(out, "(a,i3,a,a40,a)", " (", i, ")   ", symbol, xyz.trimmed());
  }
  out << '\n';
}

}  // namespace vdk
