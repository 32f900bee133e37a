// Lattice two-fold axes of a cell, the conventional cell they imply, and the crystal family
// named by the equalities among the cell parameters.
#include <cmath>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/crystal_metrics/murv_crystal_metrics_detail.h"
#include "murvlib/murv_math_general.h"
#include "runtime/format.h"

namespace murv {

namespace {

Vec3f combine(const Vec3i& idx, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  return float(idx[0]) * a + float(idx[1]) * b + float(idx[2]) * c;
}

float length(const Vec3f& v) { return std::sqrt(dot(v, v)); }

Vec3f unit(const Vec3f& v) { return v / length(v); }

float cos_between(const Vec3f& u, const Vec3f& v) { return dot(unit(u), unit(v)); }
float angle_between(const Vec3f& u, const Vec3f& v) { return acosd_sp(cos_between(u, v)); }


// All components divisible by 2, or all by 3 (the zero vector included).
bool all_divisible_2_or_3(const Vec3i& v) { return !co_prime(v, 3); }


// Reverses row r of tr when its determinant is negative, so that the rows make a right-handed
// set; returns the determinant then.
int make_right_handed(fio::Mat3i& tr, int r) {
  int det = determ_a_i(tr);
  if (det < 0) {
    tr.set_row(r, -tr.row(r));
    det = -det;
  }
  return det;
}

// The message for an orthogonal cell (orthorhombic or cubic) whose axes are the rows of tr, of
// determinant det > 0; empty for a doubled cell that no face or body centring explains.
std::string orthogonal_cell_message(std::string_view family, const fio::Mat3i& tr, int det) {
  const Vec3i a = tr.row(1), b = tr.row(2), c = tr.row(3);
  std::string_view kind;
  if (det == 1)
    kind = "Primitive";
  else if (det != 2)
    kind = "F-centred";
  else if (all_divisible_2_or_3(b + c))
    kind = "A-centred";
  else if (all_divisible_2_or_3(a + b + c))
    kind = "I-centred";
  else if (all_divisible_2_or_3(a + b))
    kind = "C-centred";
  else if (all_divisible_2_or_3(a + c))
    kind = "B-centred";
  if (kind.empty()) return {};
  return std::string(family) + ", " + std::string(kind) + " cell";
}
}  // namespace

// ==== Two-fold axes ======================================================================

void get_twofold_axes(const Crystal_Cell& cell, float tol, Twofold_Axes& tw) {
  tw = Twofold_Axes{};
  const fio::Mat3f& m = cell.Cr_Orth_cel;
  tw.cart_a = {m(1, 1), m(2, 1), m(3, 1)};
  tw.cart_b = {m(1, 2), m(2, 2), m(3, 2)};
  tw.cart_c = {m(1, 3), m(2, 3), m(3, 3)};
  const float vol = cell.Vol_cel;
  auto over_v = [vol](Vec3f v) {
    for (float& x : v) x = x / vol;
    return v;
  };
  const Vec3f as = over_v(cross_product_sp(tw.cart_b, tw.cart_c));
  const Vec3f bs = over_v(cross_product_sp(tw.cart_c, tw.cart_a));
  const Vec3f cs = over_v(cross_product_sp(tw.cart_a, tw.cart_b));

  struct Found {
    Vec3i d, r;
    int32_t dot;
    float dev, len;
    Vec3f t;
  };
  std::array<Found, 12> found{};
  int n = 0;
  for (int u = 2; u >= 0 && n < 12; --u)
    for (int v = 2; v >= -2 && n < 12; --v)
      for (int w = 2; w >= -2 && n < 12; --w) {
        const Vec3i d{u, v, w};
        if (!co_prime(d, 2)) continue;
        const Vec3f t = combine(d, tw.cart_a, tw.cart_b, tw.cart_c);
        bool stored = false;
        for (int h = 2; h >= 0 && !stored; --h)
          for (int k = 2; k >= -2 && !stored; --k)
            for (int l = 2; l >= -2 && !stored; --l) {
              const Vec3i r{h, k, l};
              if (!co_prime(r, 2)) continue;
              const int32_t dot = std::abs(u * h + v * k + w * l);
              if (dot != 1 && dot != 2) continue;
              const Vec3f hs = combine(r, as, bs, cs);
              const float dev = atand_sp(length(cross_product_sp(t, hs)) / float(dot));
              if (!(dev <= tol)) continue;
              // A direction parallel to one already stored is the same axis.
              bool parallel = false;
              for (int i = 0; i < n && !parallel; ++i) parallel = determ_v_i(Vec3i{17, 41, 71}, found[i].d, d) == 0;
              if (parallel) continue;
              found[n++] = Found{d, r, dot, dev, length(t), t};
              stored = true;  // later pairs of this direction are parallel to it
            }
      }
  std::array<float, 12> lens{};
  std::array<int32_t, 12> order{};
  for (int i = 0; i < n; ++i) lens[i] = found[i].len;
  if (n > 0) sort_r(lens, n, order);
  for (int i = 0; i < n; ++i) {
    const Found& f = found[order[i] - 1];
    tw.direct_axes[i] = f.d;
    tw.recip_axes[i] = f.r;
    tw.index_dot[i] = f.dot;
    tw.deviation[i] = f.dev;
    tw.axis_length[i] = f.len;
    tw.cart_axes[i] = f.t;
  }
  tw.n_axes = n;
  tw.tol = tol;
}

// ==== Conventional cell ==================================================================

namespace {

// What a branch of the conventional-cell search leaves: rows of tr to build the cell from
// (the message set), the same with an error to report after building it, or a failure whose
// message is the error (no cell is built).
enum class ConvOutcome { cell, cell_with_error, failed };

// The two-fold axes and tolerances one search works with.
struct ConvSearch {
  const Twofold_Axes& tw;
  float eps;   // angular tolerance (degrees)
  float s;     // sin(eps): |cos| below it counts as perpendicular
  float told;  // length tolerance (angstrom)

  Vec3f cart(const Vec3i& idx) const { return combine(idx, tw.cart_a, tw.cart_b, tw.cart_c); }
  Vec3f axis(int i) const { return tw.cart_axes[std::size_t(i)]; }
  Vec3i direct(int i) const { return tw.direct_axes[std::size_t(i)]; }
  float axis_length(int i) const { return tw.axis_length[std::size_t(i)]; }
  bool perpendicular(const Vec3f& u, const Vec3f& v) const { return std::fabs(cos_between(u, v)) < s; }
};

// Calls take(v) on the lattice vectors of the search box of the monoclinic and trigonal
// branches (i, j from -3 to 3, k from 0 to 3, primitive ones only) until it returns true.
template <class Take>
void search_box(Take&& take) {
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3i v{i, j, k};
        if (all_divisible_2_or_3(v)) continue;
        if (take(v)) return;
      }
}

// Index of the shortest of the listed vectors, skipping position skip.
int shortest_of(const ConvSearch& cs, const Vec3i* list, int n, int skip) {
  int best = -1;
  float lb = 9.0e30f;
  for (int i = 0; i < n; ++i) {
    if (i == skip) continue;
    const float l = length(cs.cart(list[i]));
    if (l < lb) {
      lb = l;
      best = i;
    }
  }
  return best;
}

// The centring of a monoclinic cell with rows a, b, c of determinant det.
ConvOutcome monoclinic_centring(const fio::Mat3i& tr, int det, fio::CharSpan msg) {
  const Vec3i a = tr.row(1), b = tr.row(2), c = tr.row(3);
  if (det == 1) {
    msg = "Monoclinic, primitive cell";
  } else if (det == 2) {
    if (all_divisible_2_or_3(b + c))
      msg = "Monoclinic, A-centred cell";
    else if (all_divisible_2_or_3(a + b + c))
      msg = "Monoclinic, I-centred cell";
    else if (all_divisible_2_or_3(a + b))
      msg = "Monoclinic, C-centred cell";
  } else {
    msg = "Error in monoclinic cell";
    return ConvOutcome::cell_with_error;
  }
  return ConvOutcome::cell;
}

// One axis: b along it, a and c the two shortest lattice vectors perpendicular to it, with
// beta obtuse.
ConvOutcome monoclinic_cell(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  tr.set_row(2, cs.direct(0));
  std::array<Vec3i, 200> list{};
  int nl = 0;
  search_box([&](const Vec3i& v) {
    if (!cs.perpendicular(cs.cart(v), cs.axis(0))) return false;
    for (int i = 0; i < nl; ++i)
      if (co_linear_i(v, list[std::size_t(i)], 3)) return false;
    list[std::size_t(nl++)] = v;
    return nl == int(list.size());
  });
  if (nl < 2) {
    msg = "Monoclinic basis vectors a-c not found!";
    return ConvOutcome::failed;
  }
  const int ia = shortest_of(cs, list.data(), nl, -1);
  const int ic = shortest_of(cs, list.data(), nl, ia);
  tr.set_row(1, list[std::size_t(ia)]);
  tr.set_row(3, list[std::size_t(ic)]);
  const int det = make_right_handed(tr, 2);
  if (cos_between(cs.cart(tr.row(1)), cs.cart(tr.row(3))) > 0.0f) {
    tr.set_row(2, -tr.row(2));
    tr.set_row(3, -tr.row(3));
  }
  return monoclinic_centring(tr, det, msg);
}

// Two axes at 120 (or, reversed, 60) degrees and a lattice vector perpendicular to both;
// da, db, dc and ca, cb, cc are the three axes ordered by length.
ConvOutcome trigonal_cell(const ConvSearch& cs, const std::array<int, 3>& o, fio::Mat3i& tr, fio::CharSpan msg) {
  const Vec3f ca = cs.axis(o[0]), cb = cs.axis(o[1]), cc = cs.axis(o[2]);
  const Vec3i da = cs.direct(o[0]), db = cs.direct(o[1]), dc = cs.direct(o[2]);
  const float th[3] = {angle_between(cb, cc), angle_between(cc, ca), angle_between(ca, cb)};
  int k = -1, sign = 1;
  for (int i = 0; i < 3 && k < 0; ++i)
    if (std::fabs(th[i] - 120.0f) < cs.eps) k = i;
  if (k < 0) {
    sign = -1;
    for (int i = 0; i < 3 && k < 0; ++i)
      if (std::fabs(th[i] - 60.0f) < cs.eps) k = i;
  }
  constexpr std::string_view failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  if (k < 0) {
    msg = failed;
    return ConvOutcome::failed;
  }
  const Vec3i r1 = k == 0 ? db : da;
  Vec3i r2 = k == 2 ? db : dc;
  if (sign < 0) r2 = -r2;
  tr.set_row(1, r1);
  tr.set_row(2, r2);
  bool found = false;
  const Vec3f c1 = cs.cart(r1), c2 = cs.cart(r2);
  search_box([&](const Vec3i& v) {
    const Vec3f cv = cs.cart(v);
    if (!cs.perpendicular(cv, c1) || !cs.perpendicular(cv, c2)) return false;
    tr.set_row(3, v);
    found = true;
    return true;
  });
  if (!found) {
    msg = failed;
    return ConvOutcome::failed;
  }
  const int det = make_right_handed(tr, 3);
  if (det == 1) {
    msg = "Primitive hexagonal cell";
  } else if (det == 3) {
    const Vec3i t = tr.row(1) + tr.row(1) + tr.row(2) + tr.row(3);
    msg = all_divisible_2_or_3(t) ? "Rhombohedral, obverse setting cell" : "Rhombohedral, reverse setting cell";
  }
  return ConvOutcome::cell;
}

// Three axes: orthorhombic when they are mutually perpendicular (a the shortest, c the
// longest, ties keeping the earlier position), trigonal otherwise.
ConvOutcome three_axes_cell(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  std::array<int, 3> o = {0, 1, 2};
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && cs.axis_length(o[j]) < cs.axis_length(o[j - 1]); --j) std::swap(o[j], o[j - 1]);
  const Vec3f ca = cs.axis(o[0]), cb = cs.axis(o[1]), cc = cs.axis(o[2]);
  if (!(cs.perpendicular(ca, cb) && cs.perpendicular(ca, cc) && cs.perpendicular(cb, cc)))
    return trigonal_cell(cs, o, tr, msg);
  tr = fio::Mat3i::from_rows({cs.direct(o[0]), cs.direct(o[1]), cs.direct(o[2])});
  const int det = make_right_handed(tr, 3);
  if (const std::string m = orthogonal_cell_message("Orthorhombic", tr, det); !m.empty()) msg = m;
  return ConvOutcome::cell;
}

// Five axes: a and b the shorter of each pair at 45 or 135 degrees, c the axis in no pair.
ConvOutcome tetragonal_cell(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  bool marked[5] = {};
  int ia = -1, ib = -1;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) {
      const float th = angle_between(cs.axis(i), cs.axis(j));
      if (std::fabs(th - 45.0f) < cs.eps || std::fabs(th - 135.0f) < cs.eps) {
        marked[i] = marked[j] = true;
        const int shorter = cs.axis_length(j) < cs.axis_length(i) ? j : i;
        if (ia < 0)
          ia = shorter;
        else
          ib = shorter;
      }
    }
  int ic = -1;
  for (int i = 0; i < 5 && ic < 0; ++i)
    if (!marked[i]) ic = i;
  if (ia < 0 || ib < 0 || ia == ib) {
    msg = "Basis vectors a-b not found!";
    return ConvOutcome::failed;
  }
  if (ic < 0) {
    msg = "The c-axis of a tetragonal cell was not found!";
    return ConvOutcome::failed;
  }
  tr = fio::Mat3i::from_rows({cs.direct(ia), cs.direct(ib), cs.direct(ic)});
  const int det = make_right_handed(tr, 3);
  if (det != 1 && det != 2) {
    msg = "Error in tetragonal cell";
    return ConvOutcome::failed;
  }
  msg = det == 1 ? "Tetragonal, Primitive cell" : "Tetragonal, I-centred cell";
  return ConvOutcome::cell;
}

// Seven axes: a, b the first pair of equal length at 120 degrees, c the first axis
// perpendicular to both.
ConvOutcome hexagonal_cell(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  int ia = -1, ib = -1;
  for (int i = 0; i < 7 && ia < 0; ++i)
    for (int j = i + 1; j < 7 && ia < 0; ++j)
      if (std::fabs(angle_between(cs.axis(i), cs.axis(j)) - 120.0f) < cs.eps &&
          std::fabs(cs.axis_length(i) - cs.axis_length(j)) < cs.told) {
        ia = i;
        ib = j;
      }
  if (ia < 0) {
    msg = "Hexagonal basis vectors a-b at 120 degrees not found!";
    return ConvOutcome::failed;
  }
  int ic = -1;
  for (int i = 0; i < 7 && ic < 0; ++i)
    if (cs.perpendicular(cs.axis(i), cs.axis(ia)) && cs.perpendicular(cs.axis(i), cs.axis(ib))) ic = i;
  if (ic < 0) {
    msg = "The c-axis of a hexagonal cell was not found!";
    return ConvOutcome::failed;
  }
  tr = fio::Mat3i::from_rows({cs.direct(ia), cs.direct(ib), cs.direct(ic)});
  const int det = make_right_handed(tr, 3);
  msg = det == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
  return ConvOutcome::cell;
}

// Nine axes: the first triple (in index order) of mutually perpendicular axes of equal length.
ConvOutcome cubic_cell(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  int ia = -1, ib = -1, ic = -1;
  auto equal = [&cs](int i, int j) { return std::fabs(cs.axis_length(i) - cs.axis_length(j)) < cs.told; };
  for (int i = 0; i < 9 && ia < 0; ++i)
    for (int j = i + 1; j < 9 && ia < 0; ++j)
      for (int k = j + 1; k < 9 && ia < 0; ++k)
        if (cs.perpendicular(cs.axis(i), cs.axis(j)) && cs.perpendicular(cs.axis(i), cs.axis(k)) &&
            cs.perpendicular(cs.axis(j), cs.axis(k)) && equal(i, j) && equal(i, k) && equal(j, k)) {
          ia = i;
          ib = j;
          ic = k;
        }
  if (ia < 0) {
    msg = "Pseudo-cubic but tolerance too small ... ";
    return ConvOutcome::failed;
  }
  tr = fio::Mat3i::from_rows({cs.direct(ia), cs.direct(ib), cs.direct(ic)});
  const int det = make_right_handed(tr, 3);
  if (const std::string m = orthogonal_cell_message("Cubic", tr, det); !m.empty()) msg = m;
  return ConvOutcome::cell;
}

// Numbers of lattice two-fold axes by holohedry.
constexpr int monoclinic_axes = 1;
constexpr int orthorhombic_or_trigonal_axes = 3;
constexpr int tetragonal_axes = 5;
constexpr int hexagonal_axes = 7;
constexpr int cubic_axes = 9;

// The branch for the number of axes; any other number is an error.
ConvOutcome conventional_rows(const ConvSearch& cs, fio::Mat3i& tr, fio::CharSpan msg) {
  switch (cs.tw.n_axes) {
    case monoclinic_axes: return monoclinic_cell(cs, tr, msg);
    case orthorhombic_or_trigonal_axes: return three_axes_cell(cs, tr, msg);
    case tetragonal_axes: return tetragonal_cell(cs, tr, msg);
    case hexagonal_axes: return hexagonal_cell(cs, tr, msg);
    case cubic_axes: return cubic_cell(cs, tr, msg);
    default: msg = fio::line("(a,i3)", "Wrong number of two-fold axes! ", cs.tw.n_axes); return ConvOutcome::failed;
  }
}

}  // namespace

void get_conventional_cell(const Twofold_Axes& tw, Crystal_Cell& cell, fio::Mat3i& tr, fio::CharSpan conv_message,
                           bool& ok, std::optional<float> told_opt) {
  const ConvSearch cs{tw, tw.tol, sind_sp(tw.tol), told_opt.value_or(0.2f)};
  tr = fio::Mat3i::identity();
  const ConvOutcome outcome = conventional_rows(cs, tr, conv_message);
  if (outcome == ConvOutcome::failed) {
    ok = false;
    return;
  }
  // The conventional cell from the Cartesian vectors of the three rows.
  const Vec3f va = cs.cart(tr.row(1)), vb = cs.cart(tr.row(2)), vc = cs.cart(tr.row(3));
  set_crystal_cell(Vec3f{length(va), length(vb), length(vc)},
                   Vec3f{angle_between(vb, vc), angle_between(vc, va), angle_between(va, vb)}, cell);
  ok = outcome == ConvOutcome::cell && !crys_error.failed;
}

// ==== Crystal family =====================================================================

void get_cryst_family(const Crystal_Cell& cell, fio::CharSpan family, fio::CharSpan symbol, fio::CharSpan system) {
  family = "";
  symbol = "";
  system = "";
  const float a = cell.cell_len[0], b = cell.cell_len[1], c = cell.cell_len[2];
  const float al = cell.cell_ang[0], be = cell.cell_ang[1], ga = cell.cell_ang[2];
  for (float x : {a, b, c})
    if (!(x > 0.0f) || !std::isfinite(x)) {
      crys_error.set(" Error obtaining Crystal Familiy");
      return;
    }
  for (float x : {al, be, ga})
    if (!(x > 0.0f && x < 180.0f)) {
      crys_error.set(" Error obtaining Crystal Familiy");
      return;
    }
  auto eq = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f; };
  const bool ab = eq(a, b), ac = eq(a, c);
  const int right = int(eq(al, 90.0f)) + int(eq(be, 90.0f)) + int(eq(ga, 90.0f));
  const char* f = "Triclinic";
  const char* sym = "a";
  const char* sys = "Triclinic";
  if (right == 3) {
    if (ab && ac) {
      f = sys = "Cubic";
      sym = "c";
    } else if (ab) {
      f = sys = "Tetragonal";
      sym = "t";
    } else {
      f = sys = "Orthorhombic";
      sym = "o";
    }
  } else if (eq(al, 90.0f) && eq(be, 90.0f) && eq(ga, 120.0f) && ab) {
    f = sys = "Hexagonal";
    sym = "h";
  } else if (right == 0 && eq(be, al) && eq(ga, al) && ab && ac) {
    f = "Hexagonal";
    sym = "h";
    sys = "Trigonal";
  } else if (right == 2) {
    f = sys = "Monoclinic";
    sym = "m";
  }
  family = f;
  symbol = sym;
  system = sys;
}

}  // namespace murv
