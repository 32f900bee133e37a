// Operator analysis of the symmetry module: the geometric symbol of an operator (type, sense,
// screw or glide part, location of the element), the multiplication table of a group and the
// relations that a site-symmetry operator imposes on anisotropic displacement parameters.
#include <cmath>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv {

using namespace symdetail;

namespace {

constexpr float eps_identity = 0.0006f;  // sum of |t| of an identity that is no translation

// Fraction text of v, left-justified, trailing blanks removed: "+1/2", "-1", "0".
std::string frac_text(float v) {
  fio::FStr<10> f;
  get_fraction_2dig(v, f);
  return fio::trim(fio::adjustl(f.view()));
}

std::string without_leading_plus(std::string s) {
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  return s;
}

// A point x is fixed when R·x + t = x, that is (R - I)·x = -t. This matrix is the left side of
// that system, which is why the callers pass a negated translation.
fio::Mat3i minus_identity_of(const fio::Mat3i& r) { return r - fio::Mat3i::identity(); }

Vec3f neg(const Vec3f& a) { return -a; }
Vec3f scaled(const Vec3f& a, float f) { return a * f; }
bool all_small(const Vec3f& a) {
  return std::fabs(a[0]) <= eps_sym && std::fabs(a[1]) <= eps_sym && std::fabs(a[2]) <= eps_sym;
}
bool near(float v, float target) { return std::fabs(v - target) <= eps_sym; }

// Solution set of (rotation - I)·x = rhs in the solver's parametric form.
struct Location {
  Vec3f values{};
  Vec3f coefficients{};
  Vec3i free{};
};

Location solve_fixed(const fio::Mat3i& a, const Vec3f& rhs) {
  Location l;
  resolv_sist_3x3(a, rhs, l.values, l.coefficients, l.free);
  return l;
}

std::string location_text(const Location& l) {
  fio::FStr<30> s;
  get_string_resolv(l.values, l.coefficients, l.free, s);
  return s.trim();
}

// Zero coefficients make get_string_resolv print the three constants alone, so a plain vector can
// share the formatter of the lines and planes.
std::string point_text(const Vec3f& p) { return location_text(Location{p, Vec3f{}, Vec3i{}}); }

// Sense of a rotation (proper) or rotoinversion (improper) about the axis l: the orientation
// of (axis direction, q, image of q) for an auxiliary point q off the axis.
char rotation_sense(const fio::Mat3i& r, const Vec3f& t, const Location& l, bool proper) {
  // The start values 0 and 1 are two values of the free parameter. The loop turns them into two
  // points on the axis, and p1 - p0 is then its direction.
  Vec3f p0{0.0f, 0.0f, 0.0f}, p1{1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i < 3; ++i) {
    const int32_t f = l.free[i];
    if (f >= 1 && f <= 3) {
      p0[i] = l.values[i] + l.coefficients[i] * p0[std::size_t(f - 1)];
      p1[i] = l.values[i] + l.coefficients[i] * p1[std::size_t(f - 1)];
    } else {
      p0[i] = l.values[i];
      p1[i] = l.values[i];
    }
  }
  Vec3f& q = crystallographic_symmetry_state.sense_point;
  // q is chosen so that its plain dot product with p1 is zero, dividing by a component known to be
  // positive.
  if (p1[0] > 0.0f) {
    q[1] = 0.7f * p1[1];
    q[2] = 0.5f * p1[2];
    q[0] = -(p1[1] * q[1] + p1[2] * q[2]) / p1[0];
  } else if (p1[1] > 0.0f) {
    q[0] = 0.5f * p1[0];
    q[2] = 0.7f * p1[2];
    q[1] = -(p1[0] * q[0] + p1[2] * q[2]) / p1[1];
  } else if (p1[2] > 0.0f) {
    q[0] = 0.5f * p1[0];
    q[1] = 0.7f * p1[1];
    q[2] = -(p1[0] * q[0] + p1[1] * q[1]) / p1[2];
  }
  // A coordinate of q that coincides with p0 is moved away, by different amounts for each axis.
  // For the axis 0,0,z, q would be the origin and thus on the axis; the shifts make it
  // (0.5,1,1.5).
  if (std::fabs(q[0] - p0[0]) <= eps_sym) q[0] = q[0] * q[0] + 0.5f;
  if (std::fabs(q[1] - p0[1]) <= eps_sym) q[1] = q[1] * q[1] + 1.0f;
  if (std::fabs(q[2] - p0[2]) <= eps_sym) q[2] = q[2] * q[2] + 1.5f;
  // A screw shift adds a multiple of the axis direction to c, which leaves the determinant
  // unchanged. For "-y,x,z" the point (0.5,1,1.5) goes to (-1,0.5,1.5), the determinant is 1.25
  // and the sense is '+'.
  const Vec3f rq = (r * q + t);
  const Vec3f a = (p1 - p0), b = (q - p0), c = (rq - p0);
  const fio::Mat3f m = fio::Mat3f::from_rows({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
  const float d = determ_a_r(m);
  if (proper) return d > 0.0f ? '+' : '-';
  // The inversion in an improper operator turns c around and with it the sign of the determinant,
  // so the test is reversed.
  return d > 0.0f ? '-' : '+';
}

// Letter of a glide with glide vector g. The vector is first reduced by whole translations
// into (-1/2, 1/2], so that x-1/2,y,-z is an a-glide like x+1/2,y,-z; the d-glides are the
// reduced vectors of the table below.
char glide_letter(const Vec3f& g) {
  Vec3f v{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Adding 10 makes the value positive for components above -10, so that cutting the decimals
    // works as a floor. Then -0.5 becomes 0.5, and 0.75 becomes -0.25 after the step below.
    const float w = g[i] + 10.0f;
    v[i] = w - std::trunc(w);
    if (v[i] > 0.5f + eps_sym) v[i] -= 1.0f;
  }
  auto z = [](float x) { return std::fabs(x) <= eps_sym; };
  auto h = [](float x) { return near(x, 0.5f); };
  auto q = [](float x) { return near(x, 0.25f); };
  auto mq = [](float x) { return near(x, -0.25f); };
  auto pm = [](float x) { return near(std::fabs(x), 0.25f); };
  const float a = v[0], b = v[1], c = v[2];
  // A vector that fits none of the patterns keeps 'g', and symmetry_symbol_str prints its
  // components beside the letter.
  char letter = 'g';
  if (h(a) && z(b) && z(c)) letter = 'a';
  if (z(a) && h(b) && z(c)) letter = 'b';
  if (z(a) && z(b) && h(c)) letter = 'c';
  if ((h(a) && h(b) && z(c)) || (z(a) && h(b) && h(c)) || (h(a) && z(b) && h(c)) || (h(a) && h(b) && h(c)))
    letter = 'n';
  // A glide vector (1/4,3/4,0) arrives here as (1/4,-1/4,0) and matches the first pattern, because
  // pm accepts either sign.
  if ((q(a) && pm(b) && z(c)) || (z(a) && q(b) && pm(c)) || (pm(a) && z(b) && q(c)) ||
      (q(a) && q(b) && pm(c)) || (pm(a) && q(b) && q(c)) || (q(a) && pm(b) && q(c)) ||
      (mq(a) && q(b) && pm(c)) || (pm(a) && mq(b) && q(c)) || (q(a) && pm(b) && mq(c)))
    letter = 'd';
  return letter;
}

}  // namespace

void get_string_resolv(const Vec3f& values, const Vec3f& coefficients, const Vec3i& free, fio::CharSpan text) {
  Vec3f c = coefficients;
  // If one coefficient is a half, all three are doubled. This rescales the free parameter and
  // leaves the line the same: coefficients 1/2 and 1 are written as x and 2x. The constants are
  // not touched.
  for (std::size_t i = 0; i < 3; ++i)
    if (frac_text(c[i]).find("1/2") != std::string::npos) {
      c = scaled(c, 2.0f);
      break;
    }
  std::string s;
  for (std::size_t j = 0; j < 3; ++j) {
    if (j > 0) s += ',';
    if (std::fabs(c[j]) <= eps_sym) {
      s += without_leading_plus(frac_text(values[j]));
      continue;
    }
    std::string f = frac_text(c[j]);
    // A coefficient of 1 or -1 leaves just its sign before the letter, so the text reads "-x" and
    // not "-1x".
    if (near(std::fabs(c[j]), 1.0f)) f = c[j] < 0.0f ? "-" : "";
    else f = without_leading_plus(f);
    s += f;
    if (free[j] >= 1 && free[j] <= 3) s += "xyz"[free[j] - 1];
    // A constant within the comparison tolerance of zero is solver noise, not a shift.
    if (std::fabs(values[j]) > eps_sym) s += frac_text(values[j]);
  }
  std::string packed;
  for (char ch : s)
    if (ch != ' ') packed += ch;
  text = packed;
}

void symmetry_symbol_str(const fio::Mat3i& rotation, const Vec3f& translation, fio::CharSpan symbol) {
  // The text is reset first because the default branch below returns without writing a symbol.
  symbol.fill();
  const fio::Mat3i& r = rotation;
  const Vec3f& t = translation;
  const int32_t n = axes_rotation(r);
  const fio::Mat3i rm = minus_identity_of(r);
  std::string s;
  switch (n) {
    case 1:
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= eps_identity) s = "1";
      else s = "t (" + point_text(t) + ")";
      break;
    case -1:
      // The centre solves -x + t = x, so it lies at t/2: "-x+1/2,-y,-z" has it at 1/4,0,0.
      s = "-1 " + point_text(scaled(t, 0.5f));
      break;
    case -2: {
      // R·t + t is the translation of the operator applied twice. Zero means a mirror, otherwise
      // half of it is the glide vector. For "x,-y+1/2,z+1/2" u is (0,0,1) and g is (0,0,1/2), a
      // c-glide.
      const Vec3f u = (r * t + t);
      if (all_small(u)) {
        s = "m " + location_text(solve_fixed(rm, neg(t)));
      } else {
        const Vec3f g = scaled(u, 0.5f);
        // With the glide part in t no point is fixed and the system has no solution. Taking g away
        // leaves a pure reflection; in the example -2y = -1/2 puts the plane at y = 1/4.
        const std::string plane = location_text(solve_fixed(rm, neg((t - g))));
        const char letter = glide_letter(g);
        // The letters a, b and c already tell the glide vector, so it is printed only for the
        // others.
        if (letter == 'a' || letter == 'b' || letter == 'c') s = std::string(1, letter) + " " + plane;
        else s = std::string(1, letter) + " (" + point_text(g) + ") " + plane;
      }
      break;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      // The loop sums t + R·t + ... up to the power n-1, which is the translation of the operator
      // applied n times. An n-th of it is the screw part: "-x,-y,z+1/2" gives w = (0,0,1) and the
      // screw vector (0,0,1/2).
      Vec3f w = t, v = t;
      for (int32_t k = 1; k < n; ++k) {
        v = r * v;
        w = (w + v);
      }
      const bool screw = !all_small(w);
      const Vec3f sv = screw ? scaled(w, 1.0f / float(n)) : Vec3f{};
      const Location axis = solve_fixed(rm, neg((t - sv)));
      const char sense = rotation_sense(r, t, axis, determ_a_i(r) > 0);
      s = std::to_string(n);
      // A twofold rotation is the same in both directions, so it gets no sense.
      if (n != 2) s += sense;
      if (screw) s += " (" + point_text(sv) + ")";
      s += " " + location_text(axis);
      break;
    }
    case -3:
    case -4:
    case -6: {
      // A rotoinversion of these orders fixes one point, found from the operator itself. The axis
      // comes from the operator applied twice, R·R with translation R·t + t, which is a proper
      // rotation about the same axis. The symbol lists the axis first, then the point.
      const Location point = solve_fixed(rm, neg(t));
      const fio::Mat3i w = minus_identity_of(r * r);
      const Vec3f u = (r * t + t);
      const Location axis = solve_fixed(w, neg(u));
      const char sense = rotation_sense(r, t, axis, determ_a_i(r) < 0 ? false : true);
      s = std::to_string(n) + sense + " " + location_text(axis) + "; " + location_text(point);
      break;
    }
    default:
      return;
  }
  symbol = s;
}

void symmetry_symbol_op(const Sym_Op& op, fio::CharSpan symbol) { symmetry_symbol_str(op.rotation, op.translation, symbol); }

void symmetry_symbol_xyz(std::string_view text, fio::CharSpan symbol) {
  fio::Mat3i r;
  Vec3f t{};
  read_xsym(text, 1, r, t);
  symmetry_symbol_str(r, t, symbol);
}

// ---- multiplication table ---------------------------------------------------------------------

void set_spg_mult_table(const Space_Group& group, fio::MatrixView<int32_t> table, bool primitive) {
  // The whole table is cleared, also beyond the rows in use, so a zero means that no product was
  // stored there.
  for (int i = 1; i <= table.rows(); ++i)
    for (int j = 1; j <= table.cols(); ++j) table(i, j) = 0;
  std::string letter = group.lattice_letter.trim();
  // Without primitive the table covers the reduced operators, doubled unless centre_code is 1, and
  // products match up to centring vectors. With it all operators enter and the letter "P" lets
  // only whole translations pass.
  int32_t n = group.centre_code == 1 ? group.reduced_op_count : 2 * group.reduced_op_count;
  if (primitive) {
    letter = "P";
    n = group.multiplicity;
  }
  if (n < 1) return;
  if (n > int32_t(group.ops.size()) || n > group.multiplicity) {
    symmetry_error.set(" The operator list of the space group is shorter than its multiplication table");
    return;
  }
  if (table.rows() < n || table.cols() < n) {
    symmetry_error.set(" The multiplication table has fewer than " + std::to_string(n) + " rows or columns");
    return;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const Sym_Op& a = group.ops[std::size_t(i - 1)];
    for (int32_t j = 1; j <= n; ++j) {
      const Sym_Op& b = group.ops[std::size_t(j - 1)];
      const fio::Mat3i c = a.rotation * b.rotation;
      // b acts first, then a, so the product's translation is Ra·tb + ta. Entry (i, j) is
      // therefore operator i after operator j, and the order matters in groups that do not
      // commute.
      const Vec3f u = (a.rotation * b.translation + a.translation);
      for (int32_t k = 1; k <= n; ++k) {
        const Sym_Op& o = group.ops[std::size_t(k - 1)];
        if (lattice_trans((u - o.translation), letter) && c == o.rotation) {
          table(i, j) = k;
          break;
        }
      }
      // An empty entry means that the product is not in the list, so the operators do not form a
      // closed group. The work stops there and the entries found before remain.
      if (table(i, j) == 0) {
        symmetry_error.set(" Problems constructing the multiplication Table of the space group: " +
                           group.hm_symbol.trim());
        return;
      }
    }
  }
}

// ---- displacement-parameter relations -----------------------------------------------------------

void sym_b_relations_op(const fio::Mat3i& rotation, std::span<int32_t, 6> codes, std::span<float, 6> multipliers) {
  init_err_symm();
  // Invariance of the fractional tensor: R·β·Rᵀ = β. For a rotation with Rᵀ = R⁻¹ (cubic
  // axes) this is equivalent to Rᵀ·β·R = β, whose equations are kept in that form; on
  // hexagonal axes only R·β·Rᵀ holds.
  const fio::Mat3i rt = fio::transposed(rotation);
  const bool orthogonal = rt * rotation == fio::Mat3i::identity();
  // Passing the transposed matrix to the same formula turns Rᵀ·β·R into R·β·Rᵀ, so one loop below
  // serves both kinds of axes.
  const fio::Mat3i& R = orthogonal ? rotation : rt;  // the equations read R as in Rᵀ·β·R
  static constexpr std::array<std::array<int, 2>, 6> pq{{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};
  std::array<std::array<int32_t, 6>, 6> m{};
  for (std::size_t j = 0; j < 6; ++j) {
    const int p = pq[j][0], q = pq[j][1];
    for (std::size_t k = 0; k < 6; ++k) {
      const int a = pq[k][0], b = pq[k][1];
      // This is the coefficient of β(a,b) in element (p,q) of the transformed tensor. An
      // off-diagonal parameter stands for two equal elements and contributes twice. Subtracting
      // the identity afterwards turns invariance into m·β = 0.
      int32_t v = R(a, p) * R(b, q);
      if (a != b) v += R(b, p) * R(a, q);
      m[j][k] = v - (j == k ? 1 : 0);
    }
  }
  // Code -1 marks a parameter not yet settled. The multiplier 0 is also a result: parameters that
  // must vanish keep it.
  for (std::size_t k = 0; k < 6; ++k) {
    codes[k] = -1;
    multipliers[k] = 0.0f;
  }
  int32_t c = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    bool row_zero = true, col_zero = true;
    for (std::size_t i = 0; i < 6; ++i) {
      if (m[k][i] != 0) row_zero = false;
      if (m[i][k] != 0) col_zero = false;
    }
    // An equation with no terms, or a parameter that occurs in no equation, leaves the parameter
    // free: it refers to itself with multiplier 1.
    if (row_zero || col_zero) {
      codes[k] = int32_t(k + 1);
      multipliers[k] = 1.0f;
      ++c;
    }
  }
  if (c < 6) {
    for (std::size_t j = 0; j < 6; ++j) {
      int nonzero = 0;
      std::size_t at = 0;
      for (std::size_t k = 0; k < 6; ++k)
        if (m[j][k] != 0) {
          ++nonzero;
          at = k;
        }
      // A single term m·β = 0 forces the parameter to zero. For the twofold axis "-x,-y,z" the row
      // of β13 holds only -2, so β13 gets its own code 5 and multiplier 0.
      if (nonzero == 1 && codes[at] == -1) {
        codes[at] = int32_t(at + 1);
        ++c;
      }
    }
  }
  if (c < 6) {
    for (std::size_t j = 0; j < 6; ++j) {
      std::array<std::size_t, 6> cols{};
      int nonzero = 0;
      for (std::size_t k = 0; k < 6; ++k)
        if (m[j][k] != 0) cols[std::size_t(nonzero++)] = k;
      // Two terms tie one parameter to the other by the negative ratio of their coefficients. From
      // -β11 + β22 = 0, β22 gets code 1 and multiplier 1. A parameter that already has a code
      // serves as the reference.
      if (nonzero != 2) continue;
      const std::size_t k = cols[0], x = cols[1];
      if (codes[k] >= 0) {
        codes[x] = int32_t(k + 1);
        multipliers[x] = -float(m[j][k]) / float(m[j][x]);
      } else if (codes[x] >= 0) {
        codes[k] = int32_t(x + 1);
        multipliers[k] = -float(m[j][x]) / float(m[j][k]);
      } else {
        codes[k] = int32_t(k + 1);
        multipliers[k] = 1.0f;
        codes[x] = int32_t(k + 1);
        multipliers[x] = -float(m[j][k]) / float(m[j][x]);
      }
    }
  }
  for (std::size_t k = 0; k < 6; ++k)
    if (codes[k] == -1) {
      symmetry_error.set("Symmetry relations in B Factors are wrong! ");
      return;
    }
}

void sym_b_relations_st(std::string_view op_text, std::span<int32_t, 6> codes, std::span<float, 6> multipliers) {
  fio::Mat3i r;
  Vec3f t{};
  read_xsym(op_text, 1, r, t);
  sym_b_relations_op(r, codes, multipliers);
}

}  // namespace murv
