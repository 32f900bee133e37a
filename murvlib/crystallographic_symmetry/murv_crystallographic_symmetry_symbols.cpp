// Names of operators and groups: rotation orders and the reference rotations, crystal
// systems, Laue classes and point groups from operators, symmetry-element, Seitz and
// Shubnikov symbols, setting and translation texts, magnetic operator texts and the short
// operator codes of the distance listings. Tables in tables/murv_crystallographic_symmetry_*.
#include <cmath>
#include <string>

#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "runtime/list.h"

namespace murv {

using namespace symdetail;

// ---- rotation order and reference rotations -----------------------------------------------

int32_t axes_rotation(const fio::Mat3i& r) {
  // A proper rotation by an angle has trace 1 + 2 cos(angle), so determinant and trace together
  // fix the order. Trace 2, for example, means a cosine of 1/2, that is 60 degrees and order 6.
  // Any other pair returns 0.
  const int32_t d = determ_a_i(r);
  const int32_t t = trace_i(r);
  if (d == 1) {
    switch (t) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  // An improper matrix is minus a proper one, so its trace changes sign: a mirror has trace 1 and
  // gives -2.
  if (d == -1) {
    switch (t) {
      case -3: return -1;
      case -2: return -6;
      case -1: return -4;
      case 0: return -3;
      case 1: return -2;
      default: return 0;
    }
  }
  return 0;
}

namespace {

constexpr std::string_view not_found_prefix = " Try to re-write your S.O. using a rotational part";
constexpr std::string_view in_cubic = " identical to a S.O. of the space group P m -3 m";
constexpr std::string_view in_hexagonal = " identical to a S.O. of the space group P 6/m m m";
constexpr std::string_view in_both = " identical to a S.O. of the space group P m -3 m or P 6/m m m";

// Signed row of a rotation among rows first..last (+k, or -k for -R_k); 0 when absent.
int32_t find_row(const fio::Mat3i& r, int32_t first, int32_t last) {
  first = std::max(first, 1);
  last = std::min(last, 36);
  for (int32_t j = first; j <= last; ++j)
    if (Reference_Rotations[std::size_t(j - 1)] == r) return j;
  // Improper operations are found through their negative: if -r equals row 5 the result is -5. The
  // matrix itself is tried over the whole range first.
  const fio::Mat3i m = -r;
  for (int32_t j = first; j <= last; ++j)
    if (Reference_Rotations[std::size_t(j - 1)] == m) return -j;
  return 0;
}

}  // namespace

// Clears the error state on entry, so an earlier error is lost, and reports failure both as index
// 0 and as a message.
void searchop(const fio::Mat3i& r, int32_t first, int32_t last, int32_t& index) {
  init_err_symm();
  index = find_row(r, first, last);
  if (index != 0) return;
  std::string m(not_found_prefix);
  if (first == 1 && last == 24) m += in_cubic;
  else if (first == 25 && last == 36) m += in_hexagonal;
  else m += in_both;
  symmetry_error.set(m);
}

// ---- crystal system ---------------------------------------------------------------------------

void get_crystal_system_r_op(int32_t n, std::span<const fio::Mat3i> rotations, int32_t& system,
                             fio::CharSpan family) {
  // Orders are counted without regard to sign, so a mirror counts as a two-fold. The numbers
  // tested below are those of a list without inversion partners or centring copies; all four
  // operators of 2/m would give n2 = 2, not 1.
  int32_t n2 = 0, n3 = 0, n4 = 0, n6 = 0;
  const std::size_t m = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, rotations.size());
  for (std::size_t k = 0; k < m; ++k) {
    const int32_t o = axes_rotation(rotations[k]);
    switch (o) {
      case 0: symmetry_error.set(" Axes rotation wrong"); return;
      case 2: case -2: ++n2; break;
      case 3: case -3: ++n3; break;
      case 4: case -4: ++n4; break;
      case 6: case -6: ++n6; break;
      default: break;
    }
  }
  // The order of the tests matters, because higher systems contain elements of lower ones. Group
  // 23 has eight three-folds but also three two-folds, which would pass for orthorhombic, and 622
  // has two three-folds next to its two six-folds. Counts that match nothing end as triclinic.
  if (n3 == 8) { system = 7; family = "c"; }
  else if (n6 == 2) { system = 6; family = "h"; }
  else if (n3 == 2) { system = 5; family = "h"; }
  else if (n4 == 2) { system = 4; family = "t"; }
  else if (n2 == 3) { system = 3; family = "o"; }
  else if (n2 == 1) { system = 2; family = "m"; }
  else { system = 1; family = "a"; }
}

void get_crystal_system_r_st(int32_t n, std::span<const std::string_view> operators, int32_t& system,
                             fio::CharSpan family) {
  const std::size_t m = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, operators.size());
  std::vector<fio::Mat3i> rot(m);
  for (std::size_t k = 0; k < m; ++k) read_xsym(operators[k], 1, rot[k]);
  get_crystal_system_r_op(int32_t(m), rot, system, family);
}

// ---- Laue class and point group ---------------------------------------------------------------

namespace {

// The rotations of a reduced list counted by signed order (index order + 6), with the first
// operator of each order, and the Laue class and point group they call for, family by family.
struct Order_Census {
  const Space_Group& g;
  fio::CharSpan laue, point_group;
  int32_t N = 0;
  bool centric = false;
  std::array<int32_t, 13> cnt{};
  // get_laue_pg sets these slots to -1 before counting, since 0 is a valid operator index and
  // would look like a hit.
  std::array<int32_t, 13> first{};

  int32_t n(int o) const { return cnt[std::size_t(o + 6)]; }
  const fio::Mat3i* first_of(int o) const {
    const int32_t k = first[std::size_t(o + 6)];
    return k < 0 ? nullptr : &g.ops[std::size_t(k)].rotation;
  }
  // Goes through searchop, so a rotation missing from the range also sets symmetry_error. The 0
  // returned then equals none of the special rows the callers test for.
  static int32_t search(const fio::Mat3i& r, int32_t a, int32_t b) {
    int32_t idx = 0;
    searchop(r, a, b, idx);
    return idx;
  }
  void both(std::string_view l, std::string_view p) {
    laue = l;
    point_group = p;
  }
  void cubic();
  void hexagonal();
  void trigonal();
  void tetragonal();
  void orthorhombic();
  void monoclinic();
};

// Eight three-folds: m-3 or m-3m.
void Order_Census::cubic() {
  // N counts the reduced list, which leaves out the inversion partners of a centric group. So m-3
  // and 23 both have N = 12 and the centric flag decides.
  if (N == 12) both("m-3", centric ? "m-3" : "23");
  else if (N == 24) {
    laue = "m-3m";
    if (centric) point_group = "m-3m";
    else if (n(4) == 6) point_group = "432";
    else if (n(-4) == 6) point_group = "-43m";
  }
}

// Two six-folds: 6/m or 6/mmm, the orientation of -6m2 from the first two-fold.
void Order_Census::hexagonal() {
  if (N == 6) {
    laue = "6/m";
    if (centric) point_group = "6/m";
    else if (n(6) == 2) point_group = "6";
    else if (n(-6) == 2) point_group = "-6";
  } else if (N == 12) {
    laue = "6/mmm";
    if (centric) {
      point_group = "6/mmm";
    } else {
      if (n(-6) == 2) {
        if (const fio::Mat3i* r = first_of(2)) point_group = search(*r, 25, 36) == 31 ? "-62m" : "-6m2";
      }
      if (n(6) == 2) {
        // 622 has seven two-folds, one along the six-fold axis and six across it. 6mm has six
        // mirrors instead of those six.
        if (n(2) == 7) point_group = "622";
        else if (n(-2) == 6) point_group = "6mm";
      }
    }
  }
}

// Two three-folds: -3 or one of the -3m classes, oriented by the first two-fold or mirror.
void Order_Census::trigonal() {
  if (N == 3) {
    both("-3", centric ? "-3" : "3");
  } else if (N == 6) {
    // Without hexagonal axes the two orientations of the -3m classes are not told apart, so no
    // reference row is looked up.
    if (!g.hexagonal_axes) {
      laue = "-3m";
      if (centric) point_group = "-3m";
      else if (n(2) == 3) point_group = "32";
      else if (n(-2) == 3) point_group = "3m";
    } else if (centric) {
      if (const fio::Mat3i* r = first_of(-2)) {
        int32_t v = search(*r, 25, 36);
        // A mirror comes back as minus a row from 25 to 36. The folding gives 13 to 24, the
        // numbering index_rotation uses for improper hexagonal operators: mirror y,x,z is found as
        // -34, becomes 22 and marks the 31m orientation.
        if (v < 0) v = -v - 12;
        if (v == 22) both("-31m", "-31m");
        else both("-3m", "-3m");
      } else if (const fio::Mat3i* r2 = first_of(2)) {
        // A reduced list of proper rotations only: the two-fold -y,-x,-z (the partner of
        // the reflection y,x,z) marks the 31m orientation.
        if (search(*r2, 25, 36) == 34) both("-31m", "-31m");
        else both("-3m", "-3m");
      }
    } else if (n(2) == 3) {
      if (const fio::Mat3i* r = first_of(2)) {
        if (search(*r, 25, 36) == 34) both("-31m", "312");
        else both("-3m", "32");
      }
    } else if (n(-2) == 3) {
      if (const fio::Mat3i* r = first_of(-2)) {
        int32_t v = search(*r, 25, 36);
        if (v < 0) v = -v - 12;
        if (v == 22) both("-31m", "31m");
        else both("-3m", "3m");
      }
    }
  }
}

// Two four-folds: 4/m or 4/mmm, the orientation of -42m from the first mirror.
void Order_Census::tetragonal() {
  if (N == 4) {
    laue = "4/m";
    if (centric) point_group = "4/m";
    else if (n(4) == 2) point_group = "4";
    else if (n(-4) == 2) point_group = "-4";
  } else if (N == 8) {
    laue = "4/mmm";
    if (centric) {
      point_group = "4/mmm";
    } else {
      if (n(-4) == 2) {
        if (const fio::Mat3i* r = first_of(-2)) {
          int32_t v = search(*r, 1, 24);
          // Improper results are folded to 25..48, as in index_rotation: -4 becomes 24 + 4 = 28.
          // Row 4 is the two-fold that orthorhombic() takes for 2mm, so 28 is the mirror normal to
          // a.
          if (v < 0) v = 24 - v;
          point_group = v == 28 ? "-4m2" : "-42m";
        }
      }
      if (n(4) == 2) {
        if (n(2) == 5) point_group = "422";
        else if (n(-2) == 4) point_group = "4mm";
      }
    }
  }
}

// Three two-folds: mmm, the orientation of mm2 from its two-fold.
void Order_Census::orthorhombic() {
  laue = "mmm";
  if (centric) point_group = "mmm";
  else if (n(2) == 3) point_group = "222";
  else if (n(-2) == 2) {
    // This class has a single two-fold, so the first one found is the polar axis. Row 4 puts it
    // along a, row 3 along b, and any other result is taken as c.
    if (const fio::Mat3i* r = first_of(2)) {
      const int32_t v = search(*r, 1, 24);
      point_group = v == 4 ? "2mm" : v == 3 ? "m2m" : "mm2";
    }
  }
}

// One two-fold: 2/m.
void Order_Census::monoclinic() {
  laue = "2/m";
  if (centric) point_group = "2/m";
  else if (n(2) == 1) point_group = "2";
  else if (n(-2) == 1) point_group = "m";
}

}  // namespace

void get_laue_pg(const Space_Group& g, fio::CharSpan laue, fio::CharSpan point_group) {
  // Both texts are blanked before anything can fail, so an early return leaves blanks and not the
  // caller's old text.
  laue.fill();
  point_group.fill();
  init_err_symm();
  Order_Census c{g, laue, point_group};
  c.N = std::min<int32_t>(g.reduced_op_count, int32_t(g.ops.size()));
  if (c.N <= 0) {
    symmetry_error.set(" No symmetry operators are given");
    return;
  }
  c.first.fill(-1);
  for (int32_t k = 0; k < c.N; ++k) {
    const int32_t o = axes_rotation(g.ops[std::size_t(k)].rotation);
    if (o == 0) {
      symmetry_error.set(" Rotation Not Determined");
      return;
    }
    ++c.cnt[std::size_t(o + 6)];
    if (c.first[std::size_t(o + 6)] < 0) c.first[std::size_t(o + 6)] = k;
  }
  c.centric = g.centre_code != inversion_centre::none;
  // Totals take both signs, since a reduced list may hold an element as proper or as improper.
  // They choose the family; the family functions then look at the signs.
  const int32_t T3 = c.n(3) + c.n(-3), T6 = c.n(6) + c.n(-6), T4 = c.n(4) + c.n(-4), T2 = c.n(2) + c.n(-2);
  if (T3 == 8) return c.cubic();
  if (T6 == 2) return c.hexagonal();
  if (T3 == 2) return c.trigonal();
  if (T4 == 2) return c.tetragonal();
  if (T2 == 3) return c.orthorhombic();
  if (T2 == 1) return c.monoclinic();
  // Several operators whose counts fit no family leave both texts blank, without an error being
  // set here.
  if (c.N == 1) c.both("-1", c.centric ? "-1" : "1");
}

// ---- symmetry-element symbols -----------------------------------------------------------------

namespace {

// Signed term of one coefficient in a fixed width: sign (blank for a leading plus) and letter.
std::string term(int32_t c, char letter, bool leading, bool magnetic) {
  std::string s;
  // A zero coefficient still takes its full width in blanks, so the commas line up across all
  // operators of one layout.
  if (c == 0) return std::string(magnetic ? 3 : 2, ' ');
  s += c < 0 ? '-' : (leading ? ' ' : '+');
  if (magnetic) s += 'M';
  s += letter;
  return s;
}

// Operator text of operator index n in the cubic (10 characters, 13 magnetic) or the
// hexagonal (14, 19 magnetic) layout.
std::string operator_text(const fio::Mat3i& m, bool hexagonal, bool magnetic) {
  static constexpr char L[3] = {'x', 'y', 'z'};
  std::string s = "(";
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) s += ',';
    if (!hexagonal || i == 3) {
      // One non-zero coefficient per row.
      int j = 1;
      while (j < 3 && m(i, j) == 0) ++j;
      s += term(m(i, j), L[j - 1], true, magnetic);
    } else {
      // The first two rows reserve room for both x and y. The y term needs a written plus when x
      // stands before it: row (1,1,0) ends in x+y, while (0,1,0) gives three blanks and y.
      const bool x_present = m(i, 1) != 0;
      s += term(m(i, 1), 'x', true, magnetic);
      s += term(m(i, 2), 'y', !x_present, magnetic);
    }
  }
  s += ')';
  return s;
}

// The rotation of operator index n: cubic 1..48 (R_n, then -R_(n-24)), hexagonal 1..24
// (R_(n+24), then -R_(n+12)).
bool index_rotation(int32_t n, bool hexagonal, fio::Mat3i& m) {
  if (!hexagonal) {
    if (n < 1 || n > 48) return false;
    m = n <= 24 ? Reference_Rotations[std::size_t(n - 1)] : -Reference_Rotations[std::size_t(n - 25)];
  } else {
    if (n < 1 || n > 24) return false;
    // Example: n = 5 gives R_29 and n = 17 gives -R_29, so a rotation and its negative lie 12
    // apart here, against 24 in the cubic part.
    m = n <= 12 ? Reference_Rotations[std::size_t(n + 23)] : -(Reference_Rotations[std::size_t(n + 11)]);
  }
  return true;
}

// Row of the rotation in the part chosen by the hexagonal flag, with the message on failure.
int32_t find_in_part(const fio::Mat3i& r) {
  init_err_symm();
  // This flag is module state, read by the two Seitz functions as well. It must suit the axes of
  // the matrix passed in, or a valid rotation may be reported as not found.
  const bool hex = current_hexagonal_axes;
  const int32_t k = hex ? find_row(r, 25, 36) : find_row(r, 1, 24);
  if (k == 0) symmetry_error.set(std::string(not_found_prefix) + std::string(hex ? in_hexagonal : in_cubic));
  return k;
}

fio::FStr<14> element_text(int32_t k) {
  // k must not be 0, which would index before the start of the improper table. Both callers return
  // first in that case.
  return fio::FStr<14>(k > 0 ? element_proper[std::size_t(k - 1)] : element_improper[std::size_t(-k - 1)]);
}

}  // namespace

void get_symel(const fio::Mat3i& rotation, fio::CharSpan text) {
  const int32_t k = find_in_part(rotation);
  if (k == 0) {
    text.fill();
    return;
  }
  text = element_text(k).view();
}

void get_symkov(const fio::Mat3i& rotation, fio::CharSpan text) {
  const int32_t k = find_in_part(rotation);
  if (k == 0) {
    text.fill();
    return;
  }
  const std::string_view label = k > 0 ? kovalev_proper[std::size_t(k - 1)] : kovalev_improper[std::size_t(-k - 1)];
  text = std::string(element_text(k).view()) + " -> " + std::string(label);
}

void decodmatmag(const fio::Mat3i& rotation, fio::CharSpan text) {
  init_err_symm();
  const int32_t k = find_row(rotation, 1, 36);
  if (k == 0) {
    symmetry_error.set(std::string(not_found_prefix) + std::string(in_both));
    text.fill();
    return;
  }
  // Rows of the hexagonal part take the hexagonal texts also without the hexagonal flag:
  // they have no cubic text.
  const int32_t a = std::abs(k);
  fio::Mat3i m;
  // The signed row becomes an operator index: -5 gives 29, while in the hexagonal part 30 gives 6
  // and -30 gives 18. These are in range by construction, so the returned flag needs no test.
  if (a <= 24) index_rotation(k > 0 ? a : a + 24, false, m);
  else index_rotation(k > 0 ? a - 24 : a - 12, true, m);
  text = fio::FStr<19>(operator_text(m, a > 24, true)).view();
}

void get_seitz(int32_t index, const Vec3f& t, fio::CharSpan text) {
  const bool hex = current_hexagonal_axes;
  fio::Mat3i m;
  // A bad index leaves text untouched, while get_seitz_symbol blanks it. Neither function clears
  // an earlier error itself.
  if (!index_rotation(index, hex, m)) {
    symmetry_error.set(" Operator index out of range in the Seitz symbol");
    return;
  }
  const std::string op = operator_text(m, hex, false);
  std::string s = "{" + op.substr(1, op.size() - 2) + "|";
  static constexpr std::array<std::pair<float, std::string_view>, 16> fr = {{
      {0.0f, " 0 "}, {0.5f, "1/2"}, {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"}, {0.25f, "1/4"},
      {0.75f, "3/4"}, {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"}, {0.125f, "1/8"}, {0.375f, "3/8"},
      {0.625f, "5/8"}, {0.875f, "7/8"}, {1.0f, "1  "}, {2.0f, "2  "}, {3.0f, "3  "}, {4.0f, "4  "}}};
  for (float c : t) {
    // Each matched component takes four characters, a sign and a three-character text, with no
    // separator. A shift of -0.5 is matched by its magnitude and written -1/2. A value further
    // than eps_sym from every entry adds nothing.
    for (const auto& [v, txt] : fr)
      if (std::fabs(std::fabs(c) - v) <= eps_sym) {
        s += c < 0.0f ? '-' : ' ';
        s += txt;
        break;
      }
  }
  s += '}';
  // Only the symbol's own characters are written; those behind the brace stay.
  const std::size_t k = std::min(s.size(), text.size());
  for (std::size_t i = 0; i < k; ++i) text.data()[i] = s[i];
}

void get_seitz_symbol(int32_t index, int32_t time_reversal, const Vec3f& t, fio::CharSpan text) {
  const bool hex = current_hexagonal_axes;
  const int32_t top = hex ? 24 : 48;
  if (index < 1 || index > top) {
    symmetry_error.set(" Operator index out of range in the Seitz symbol");
    text.fill();
    return;
  }
  const std::string_view rot =
      hex ? seitz_rotation_hexagonal[std::size_t(index - 1)] : seitz_rotation_cubic[std::size_t(index - 1)];
  std::string tr = fraction_2dig(t[0]) + "," + fraction_2dig(t[1]) + "," + fraction_2dig(t[2]);
  tr = replace_char(tr, '+', ' ');
  std::string s = pack_string("(" + std::string(rot) + " | " + tr + ")");
  s = fio::trim(s);
  if (time_reversal == -1) s += "'";
  text = s;
}

void get_shubnikov_operator_symbol(const fio::Mat3i& rotation, const fio::Mat3i& magnetic_rotation,
                                   const Vec3f& translation, fio::CharSpan text) {
  auto part = [](const fio::Mat3i& r, const Vec3f& t, bool moment) {
    std::string b(80, ' ');
    get_symsymbi(r, t, b);
    std::string s = fio::trim(b);
    if (moment) {
      s = replace_char(s, 'x', 'u');
      s = replace_char(s, 'y', 'v');
      s = replace_char(s, 'z', 'w');
    }
    // Empty fields are filled with 0. Two bare commas become 0,, then 0,,0 and at last 0,0,0;
    // filling both ends first leaves at most one empty field, the middle one.
    if (!s.empty() && s.front() == ',') s.insert(0, "0");
    if (!s.empty() && s.back() == ',') s += "0";
    const std::size_t p = s.find(",,");
    if (p != std::string::npos) s.insert(p + 1, "0");
    return fio::trim(pack_string(s));
  };
  // The magnetic part is written with a zero translation, because a translation does not act on a
  // moment.
  text = "(" + part(rotation, translation, false) + ";" + part(magnetic_rotation, Vec3f{}, true) + ")";
}

void get_setting_info(const fio::Mat3f& matrix, const Vec3f& origin, fio::CharSpan text,
                      std::optional<std::string_view> form) {
  fio::Mat3f m = matrix;
  if (form && form->size() >= 2) {
    const std::string_view f = form->substr(0, 2);
    // The transpose is taken when the first two characters are it or IT; a shorter or different
    // form leaves the matrix as given.
    if (f == "it" || f == "IT") m = fio::transposed(matrix);
  }
  std::string b(80, ' ');
  get_symsymbr(m, Vec3f{}, b);
  std::string s = fio::trim(b);
  const std::size_t c1 = s.find(',');
  const std::size_t c2 = s.rfind(',');
  if (c1 != std::string::npos && c2 != std::string::npos && c2 > c1) {
    // The later insertion comes first so that c1 still points at its comma. From x,y,z the
    // finished text is a'=a, b'=b, c'=c.
    s.insert(c2 + 1, " c'=");
    s.insert(c1 + 1, " b'=");
  }
  s = "a'=" + s;
  for (std::size_t i = 3; i < s.size(); ++i) {
    if (s[i] == 'x') s[i] = 'a';
    else if (s[i] == 'y') s[i] = 'b';
    else if (s[i] == 'z') s[i] = 'c';
  }
  // "b'" and "c'" contain no x, y, z; only the letters of the terms change.
  text = s + "  -> Origin: " + frac_trans_2dig(std::span<const float, 3>(origin)).trim();
}

// ---- operator texts and codes -------------------------------------------------------------

namespace {

std::string origin_list(const Vec3f& v) {
  std::string s;
  // The last component gets a comma too. get_trasfm_symbol turns that one into a semicolon,
  // get_transl_symbol into a blank.
  for (float c : v) s += fio::trim(fraction_2dig(c)) + ",";
  return s;
}

}  // namespace

void get_trasfm_symbol(const fio::Mat3i& matrix, const Vec3f& origin, fio::CharSpan text) {
  fio::FStr<25> basis;
  get_symsymbi(matrix, Vec3f{}, basis);
  std::string b = basis.trim();
  b = replace_char(replace_char(replace_char(b, 'x', 'a'), 'y', 'b'), 'z', 'c');
  fio::FStr<25> obuf(origin_list(origin));
  std::string o = obuf.trim();
  if (!o.empty()) o.back() = ';';
  std::string packed;
  for (char c : o)
    if (c != '+' && c != ' ') packed += c;
  text = "(" + packed + " " + b + ")";
}

void get_transl_symbol(const Vec3f& translation, fio::CharSpan text) {
  fio::FStr<25> buf(origin_list(translation));
  std::string s = buf.str();
  const std::size_t n = fio::len_trim(s);
  if (n > 0 && s[n - 1] == ',') s[n - 1] = ' ';
  s = replace_char(s, '+', ' ');
  text = "(" + fio::trim(s) + ")";
}

void sym_prod_st(std::string_view op1, std::string_view op2, fio::CharSpan product, bool reduce) {
  Sym_Op a, b;
  read_xsym(op1, 1, a.rotation, a.translation);
  read_xsym(op2, 1, b.rotation, b.translation);
  // op1 is the first factor. Symmetry operations do not commute in general, so swapping the two
  // changes the product.
  const Sym_Op p = sym_prod(a, b, reduce);
  get_symsymbi(p.rotation, p.translation, product);
}

// Reads an operator in u, v, w followed by a comma and a number, such as msym u,v,w,0.25. The last
// comma ends the operator part, so the number field must be there; without it the third component
// would be taken for the number.
void read_msymm(std::string_view text, fio::Mat3i& rotation, float& factor, bool check) {
  init_err_symm();
  rotation = fio::Mat3i{};
  const std::string s = fio::lower(fio::adjustl(text));
  const std::string caller = fio::trim(text);
  const std::size_t n = fio::len_trim(s);
  const std::size_t lc = s.rfind(',', n == 0 ? 0 : n - 1);
  const std::size_t last_comma = (lc == std::string::npos || n == 0) ? 0 : lc + 1;  // 1-based, 0 none
  factor = 0.0f;
  {
    float f = 0.0f;
    const std::string_view rest = std::string_view(s).substr(last_comma, n - std::min(n, last_comma));
    // A number that cannot be read counts as 0 and sets no error.
    if (fio::read_list(rest, f).ok()) factor = f;
    else factor = 0.0f;
  }
  std::size_t start = 1;
  // Skips the four keyword letters and the one character behind them. In msym u,v,w,0.25 the
  // operator part then runs from position 6 to 10, counted from 1.
  if (s.size() >= 4 && (s.compare(0, 4, "msym") == 0 || s.compare(0, 4, "dsym") == 0)) start = 6;
  const std::size_t end = last_comma == 0 ? 0 : last_comma - 1;  // last position of the operator part
  if (end < start) {
    symmetry_error.set(" Blank operator field " + caller);
    return;
  }
  std::size_t field = start;
  for (int r = 1; r <= 3; ++r) {
    int sign = 1;
    bool seen = false;
    std::size_t i = field;
    bool separator = false;
    for (; i <= end; ++i) {
      const char c = s[i - 1];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        separator = true;
        break;
      }
      if (c == 'u' || c == 'v' || c == 'w') {
        // The letter gives the column, u to w as 1 to 3. The sign returns to plus after each
        // letter, so u-v stores 1 and -1.
        rotation(r, c - 'u' + 1) = sign;
        sign = 1;
        seen = true;
      } else if (c == '+' || c == '-') {
        sign = c == '+' ? 1 : -1;
        seen = true;
      } else {
        // Digits land here too, so coefficients are limited to plus or minus one. Rows already
        // read stay in rotation.
        symmetry_error.set(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    if (!seen) {
      symmetry_error.set(" Blank operator field " + caller);
      return;
    }
    // A field ended by the end of the operator part is scanned again by the rows left.
    if (separator) field = i + 1;
  }
  if (check && determ_a_i(rotation) == 0) symmetry_error.set(" The above operator is wrong " + caller);
}

// The code is an underscore, the operator number and, for a lattice shift, a point and three
// digits, each the shift plus 5. Operator 3 shifted by 1,0,-1 gives _3.654.
void write_symtrans_code(int32_t number, const Vec3f& t, fio::CharSpan code) {
  code.fill();
  if (number < 1) return;
  std::string s = "_" + (number <= 999 ? std::to_string(number) : std::string("***"));
  std::array<int32_t, 3> nk{};
  bool shifted = false;
  for (std::size_t k = 0; k < 3; ++k) {
    nk[k] = fio::nint(t[k]);
    if (nk[k] != 0) shifted = true;
  }
  if (shifted) {
    s += '.';
    for (int32_t v : nk) {
      // One digit covers shifts from -5 to 4; others show as an asterisk. The 64-bit sum cannot
      // overflow.
      const int64_t d = int64_t(v) + 5;
      s += (d >= 0 && d <= 9) ? char('0' + d) : '*';
    }
  } else if (s == "_1") {
    // Operator 1 without a shift stays blank, which read_symtrans_code reads back as number 1 and
    // no translation.
    return;
  }
  code = s;
}

void read_symtrans_code(std::string_view code, int32_t& number, Vec3f& translation) {
  number = 1;
  translation = Vec3f{};
  if (fio::len_trim(code) == 0) return;
  const fio::FStr<8> c(fio::adjustl(code));
  const std::string_view v = c.view();
  const std::size_t n = c.len_trim();
  const std::size_t i = fio::index(v, "_");
  const std::size_t dot = fio::index(v, ".");
  const std::size_t j = dot == 0 ? n + 1 : dot;
  int32_t num = 1;
  // Positions count from 1, and 0 means absent. In _3.654 the number lies between positions 1 and
  // 3. Without an underscore i is 0 and reading starts at the first character.
  if (j <= i + 1 || !fio::read_list(v.substr(i, j - 1 - i), num).ok()) return;  // unreadable: initial values
  if (dot != 0) {
    int32_t t = 0;
    // number is assigned after the shift has been read too, so an unreadable shift gives operator
    // 1 with no translation, not a half-read code.
    if (n <= dot || !fio::read_list(v.substr(dot, n - dot), t).ok()) return;
    number = num;
    translation = {float(t / 100 - 5), float((t % 100) / 10 - 5), float(t % 10 - 5)};
    return;
  }
  number = num;
}

}  // namespace murv
