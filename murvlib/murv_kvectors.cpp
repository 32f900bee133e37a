// The little group of a propagation vector and its star: built by visiting the point-group
// operators once, each joining G_k, an existing arm or a new arm.
#include "murvlib/murv_kvectors.h"

#include <memory>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"

namespace murv {

namespace {

// The integer form of d when every component lies within the mathematics tolerance of an
// integer.
std::optional<Vec3i> integral_form(const Vec3f& d) {
  // The tolerance is the shared epsg (1e-5 by default), so set_epsg changes every equivalence
  // decision here. Components 0.333 and -0.666 differ by 0.999, which is 1e-3 from an integer, so
  // they count as distinct; thirds need enough digits.
  if (!zbelongv(d)) return std::nullopt;
  return Vec3i{fio::nint(d[0]), fio::nint(d[1]), fio::nint(d[2])};
}

bool even(int32_t x) { return fio::mod(x, 2) == 0; }

// Whether (u, v, w) is a reciprocal-lattice vector of the centring letter; nullopt for a
// letter outside the table.
std::optional<bool> lattice_rule(const Vec3i& h, char letter) {
  const int32_t u = h[0], v = h[1], w = h[2];
  switch (fio::upper_char(letter)) {
    case 'P': return true;
    case 'A': return even(v + w);
    case 'B': return even(u + w);
    case 'C': return even(u + v);
    case 'I': return even(u + v + w);
    // Comparing the remainder with 0 makes its sign for negative sums irrelevant: (1,0,1) gives 0
    // and passes, (1,0,0) gives -1 and fails.
    case 'R': return fio::mod(-u + v + w, 3) == 0;
    // Mixed parity fails, so (1,1,1) and (2,0,0) pass but (1,1,0) does not.
    case 'F': return (even(u) && even(v) && even(w)) || (!even(u) && !even(v) && !even(w));
    default: return std::nullopt;
  }
}

char lattice_letter(std::string_view lattice) {
  for (char c : lattice)
    if (c != ' ') return c;
  // An all-blank text ends in the default case of lattice_rule, so each caller decides through
  // value_or what it means.
  return ' ';
}

Vec3f minus(const Vec3f& a, const Vec3f& b) { return a - b; }
Vec3f negated(const Vec3f& a) { return -a; }

// Places operator g: in G_k, in the arm it reaches, or as the representative of a new arm.
void place_operator(int32_t g, const Vec3f& k, std::string_view lattice, K_Vector_Group& gk,
                    std::array<int32_t, max_k_arms>& entries) {
  const Vec3f h = hr_r(k, gk.space_group.ops[std::size_t(g - 1)].rotation);
  // Testing against k first keeps G_k operators out of the arm search below, which therefore never
  // adds to arm 1.
  if (K_Lattice_Equiv(h, k, lattice)) {
    ++gk.gk_count;
    gk.gk_ops(gk.gk_count) = g;
    gk.arm_ops(gk.gk_count, 1) = g;
    return;
  }
  for (int32_t i = 1; i <= gk.arm_count; ++i) {
    if (!K_Lattice_Equiv(h, gk.arms(i), lattice)) continue;
    // The counters start at 1 because position 1 belongs to the representative, so the next
    // operator reaching an arm lands at position 2.
    const int32_t pos = ++entries[std::size_t(i - 1)];
    if (pos <= max_k_arms) gk.arm_ops(pos, i) = g;
    return;
  }
  if (gk.arm_count >= max_k_arms) return;
  ++gk.arm_count;
  gk.arms(gk.arm_count) = h;
  gk.arm_ops(1, gk.arm_count) = g;
  // Representatives grow downwards from the top of the array that G_k fills from the bottom: arm 2
  // goes to gk_ops(191), arm 3 to gk_ops(190).
  gk.gk_ops(193 - gk.arm_count) = g;
}

}  // namespace

bool K_Lattice_Equiv(const Vec3f& k1, const Vec3f& k2, std::string_view lattice) {
  // For k = (1/2,0,0) and its negative the difference is (1,0,0), a lattice vector for P but not
  // for I, where the sum 1 is odd.
  const std::optional<Vec3i> d = integral_form(minus(k1, k2));
  if (!d) return false;
  return lattice_rule(*d, lattice_letter(lattice)).value_or(false);
}

bool K_Opposite_Equiv(const Vec3f& k, std::string_view lattice) {
  // 2k is the difference between k and -k, so this asks the same as K_Lattice_Equiv(k, -k) except
  // for an unknown letter.
  const std::optional<Vec3i> d = integral_form({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]});
  if (!d) return false;
  return lattice_rule(*d, lattice_letter(lattice)).value_or(true);
}

void Build_K_Group(const Vec3f& k, const Space_Group& group, K_Vector_Group& gk) {
  // Clearing first supplies the zeros that end the arm lists. Neither k nor group may refer into
  // gk, since both are read after this.
  gk = K_Vector_Group{};
  gk.space_group = group;
  gk.gk_count = 1;
  gk.gk_ops(1) = 1;
  gk.gk_ops(192) = 1;
  gk.arm_count = 1;
  gk.arms(1) = k;
  gk.minus_k_equivalent = true;
  std::array<int32_t, max_k_arms> entries;
  entries.fill(1);
  const std::string_view lattice = group.lattice_letter.view();
  int32_t n = group.reduced_op_count;
  if (group.centre_code == 1) {
    gk.minus_k_equivalent = K_Lattice_Equiv(k, negated(k), lattice);
  } else {
    // Index reduced_op_count is operator number reduced_op_count + 1, the first of the second
    // half. The result means "k is equivalent to -k" only if that operator is the inversion.
    const Vec3f h = hr_r(k, group.ops[std::size_t(group.reduced_op_count)].rotation);
    gk.minus_k_equivalent = K_Lattice_Equiv(h, k, lattice);
    n = 2 * group.reduced_op_count;
  }
  // Operator 1 was entered by hand above, so the loop starts at 2. Rising order keeps the G_k list
  // sorted and makes each representative the lowest-numbered operator that reaches its arm.
  for (int32_t g = 2; g <= n; ++g) place_operator(g, k, lattice, gk, entries);
}

bool K_Image_Equiv(const Vec3f& k1, const Vec3f& k2, const K_Vector_Group& gk, std::optional<bool> with_minus) {
  if (gk.gk_count <= 0) return false;
  // With centre_code 2 the doubled operator range already puts the inversion into G_k when k is
  // equivalent to -k, so negated images need no separate test.
  const bool minus_too = with_minus.value_or(false) && gk.space_group.centre_code != 2 && gk.minus_k_equivalent;
  for (int32_t j = 1; j <= gk.gk_count; ++j) {
    const Vec3f h = hr_r(k1, gk.space_group.ops[std::size_t(gk.gk_ops(j) - 1)].rotation);
    // This compares components directly, without reducing by the lattice: a k2 that differs from
    // an image by a reciprocal-lattice vector does not match.
    if (hkl_equalr(k2, h)) return true;
    if (minus_too && hkl_equalr(k2, negated(h))) return true;
  }
  return false;
}

namespace {

std::string arm_label(int32_t i) {
  std::string label = "k_" + (i < 10 ? fio::line("(i1)", i) : fio::line("(i2)", i));
  return fio::cut_pad(label, 4);
}

std::string_view symbol(const K_Vector_Group& gk, int32_t op) {
  return gk.space_group.op_symbols[std::size_t(op - 1)].trimmed();
}

void write_header(std::ostream& os, const K_Vector_Group& gk) {
  fio::write(os, "(/,a,/,a,/)", "      PROPAGATION VECTOR GROUP INFORMATION", "      ====================================");
  fio::write(os, "(a,3f8.4,a)", " => The input propagation vector is: K=(", gk.arms(1), " )");
  fio::write(os, "(a)", gk.minus_k_equivalent ? " => K .. IS .. equivalent to -K " : " => K .. IS NOT .. equivalent to -K ");
  fio::write(os, "(a)", " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
  fio::write(os, "(a)", "    The list of equivalent k-vectors are also given on the right of operators.     ");
  fio::write(os, "(a,i3,a,/)", " => The star of K is formed by the following ", gk.arm_count, " vectors:");
}

void write_arm(std::ostream& os, const K_Vector_Group& gk, int32_t i, std::size_t width) {
  const int32_t rep = gk.gk_ops(193 - i);
  const Vec3f k = gk.arms(1);
  // Both prefixes are 11 characters wide, so marked and unmarked arms line up.
  const bool opposite = K_Lattice_Equiv(negated(k), gk.arms(i), gk.space_group.lattice_letter.view());
  const std::string prefix = (opposite ? "  Eqv. -K: " : std::string(11, ' ')) + arm_label(i) + " = (";
  fio::write(os, "(/,a,3f8.4,a,i3,2a)", prefix, gk.arms(i), " )    Op: (", rep, ") ", symbol(gk, rep));
  // Position 1 is skipped because the representative is already printed, and for arm 1 it holds 0,
  // which would end the loop at once.
  for (int32_t j = 2; j <= max_k_arms; ++j) {
    const int32_t o = gk.arm_ops(j, i);
    if (o == 0) break;
    // The image is recomputed from k and printed unreduced, so it may differ from the arm's own
    // vector by a reciprocal-lattice vector.
    const Vec3f image = hr_r(k, gk.space_group.ops[std::size_t(o - 1)].rotation);
    fio::write(os, "(a,i3,3a,3f8.4,a)", "                                                 Op: (", o, ") ",
               fio::cut_pad(symbol(gk, o), width), "  -> ( ", image, " )");
  }
}

void write_closing_note(std::ostream& os) {
  fio::write(os, "(/,a)", " => The original space group is non-centrosymmetric and K is not equivalent to -K");
  fio::write(os, "(a)", "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
  fio::write(os, "(a)", "    vector k=-K should be included in applications where final vector components have ");
  fio::write(os, "(a,/)", "    to be real values.   ");
}

}  // namespace

void Write_K_Group(const K_Vector_Group& gk, std::ostream* unit) {
  std::ostream& os = unit ? *unit : fio::console();
  write_header(os, gk);
  std::size_t width = 0;
  for (int32_t i = 1; i <= gk.space_group.multiplicity; ++i)
    width = std::max(width, gk.space_group.op_symbols[std::size_t(i - 1)].len_trim());
  for (int32_t i = 1; i <= gk.arm_count; ++i) write_arm(os, gk, i, width);
  fio::write(os, "(/,a,/)", " => G_k has the following symmetry operators: ");
  for (int32_t i = 1; i <= gk.gk_count; ++i)
    fio::write(os, "(a,i3,a,i3,2a)", "    ", i, " SYMM(", gk.gk_ops(i), ") = ", symbol(gk, gk.gk_ops(i)));
  // The note is confined to centre_code 1 because otherwise the inversion is among the visited
  // operators and -k already appears in the star.
  if (!gk.minus_k_equivalent && gk.space_group.centre_code == 1) write_closing_note(os);
}

}  // namespace murv
