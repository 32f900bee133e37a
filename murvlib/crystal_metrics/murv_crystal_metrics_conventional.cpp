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
  Vec3f r;
  for (int i = 0; i < 3; ++i) r[i] = float(idx[0]) * a[i] + float(idx[1]) * b[i] + float(idx[2]) * c[i];
  return r;
}

float length(const Vec3f& v) { return std::sqrt(dot(v, v)); }

Vec3f unit(const Vec3f& v) {
  const float l = length(v);
  return {v[0] / l, v[1] / l, v[2] / l};
}

float cos_between(const Vec3f& u, const Vec3f& v) { return dot(unit(u), unit(v)); }
float angle_between(const Vec3f& u, const Vec3f& v) { return acosd_sp(cos_between(u, v)); }

Vec3i add(const Vec3i& u, const Vec3i& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }
Vec3i neg(const Vec3i& u) { return {-u[0], -u[1], -u[2]}; }

// All components divisible by 2, or all by 3 (the zero vector included).
bool all_divisible_2_or_3(const Vec3i& v) { return !co_prime(v, 3); }

fio::Mat3i from_rows(const Vec3i& r1, const Vec3i& r2, const Vec3i& r3) {
  return fio::Mat3i::from_rows({{{r1[0], r1[1], r1[2]}, {r2[0], r2[1], r2[2]}, {r3[0], r3[1], r3[2]}}});
}
Vec3i row(const fio::Mat3i& m, int i) { return {m(i, 1), m(i, 2), m(i, 3)}; }
void set_row(fio::Mat3i& m, int i, const Vec3i& v) {
  for (int j = 1; j <= 3; ++j) m(i, j) = v[j - 1];
}

// Reverses row r of tr when its determinant is negative, so that the rows make a right-handed
// set; returns the determinant then.
int make_right_handed(fio::Mat3i& tr, int r) {
  int det = determ_a_i(tr);
  if (det < 0) {
    set_row(tr, r, neg(row(tr, r)));
    det = -det;
  }
  return det;
}

// The message for an orthogonal cell (orthorhombic or cubic) whose axes are the rows of tr, of
// determinant det > 0; empty for a doubled cell that no face or body centring explains.
std::string orthogonal_cell_message(std::string_view family, const fio::Mat3i& tr, int det) {
  const Vec3i a = row(tr, 1), b = row(tr, 2), c = row(tr, 3);
  std::string_view kind;
  if (det == 1)
    kind = "Primitive";
  else if (det != 2)
    kind = "F-centred";
  else if (all_divisible_2_or_3(add(b, c)))
    kind = "A-centred";
  else if (all_divisible_2_or_3(add(add(a, b), c)))
    kind = "I-centred";
  else if (all_divisible_2_or_3(add(a, b)))
    kind = "C-centred";
  else if (all_divisible_2_or_3(add(a, c)))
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

void get_conventional_cell(const Twofold_Axes& tw, Crystal_Cell& cell, fio::Mat3i& tr, fio::CharSpan conv_message,
                           bool& ok, std::optional<float> told_opt) {
  const float eps = tw.tol;
  const float s = sind_sp(eps);
  const float told = told_opt.value_or(0.2f);
  auto cart = [&tw](const Vec3i& idx) { return combine(idx, tw.cart_a, tw.cart_b, tw.cart_c); };
  auto perpendicular = [s](const Vec3f& u, const Vec3f& v) { return std::fabs(cos_between(u, v)) < s; };
  auto fail = [&](std::string_view msg) {
    conv_message = msg;
    ok = false;
  };

  tr = fio::Mat3i::identity();
  ok = true;
  const int n = tw.n_axes;
  if (n < 0 || n > 12) {
    fail(fio::line("(a,i3)", "Wrong number of two-fold axes! ", n));
    return;
  }
  auto axis = [&tw](int i) { return tw.cart_axes[std::size_t(i)]; };

  // The first lattice vector in the search box of the monoclinic and trigonal branches that
  // passes the test.
  auto search_box = [](auto&& take) {
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j)
        for (int k = 0; k <= 3; ++k) {
          const Vec3i v{i, j, k};
          if (all_divisible_2_or_3(v)) continue;
          if (take(v)) return;
        }
  };

  bool mono_error = false;
  switch (n) {
    case 1: {  // Monoclinic: b along the axis, a and c the two shortest vectors perpendicular to it.
      set_row(tr, 2, tw.direct_axes[0]);
      std::array<Vec3i, 200> list{};
      int nl = 0;
      search_box([&](const Vec3i& v) {
        if (!perpendicular(cart(v), axis(0))) return false;
        for (int i = 0; i < nl; ++i)
          if (co_linear_i(v, list[std::size_t(i)], 3)) return false;
        list[std::size_t(nl++)] = v;
        return nl == int(list.size());
      });
      if (nl < 2) {
        fail("Monoclinic basis vectors a-c not found!");
        return;
      }
      int ia = -1, ic = -1;
      float la = 9.0e30f, lc = 9.0e30f;
      for (int i = 0; i < nl; ++i) {
        const float l = length(cart(list[std::size_t(i)]));
        if (l < la) {
          la = l;
          ia = i;
        }
      }
      for (int i = 0; i < nl; ++i) {
        if (i == ia) continue;
        const float l = length(cart(list[std::size_t(i)]));
        if (l < lc) {
          lc = l;
          ic = i;
        }
      }
      set_row(tr, 1, list[std::size_t(ia)]);
      set_row(tr, 3, list[std::size_t(ic)]);
      const int det = make_right_handed(tr, 2);
      if (cos_between(cart(row(tr, 1)), cart(row(tr, 3))) > 0.0f) {
        set_row(tr, 2, neg(row(tr, 2)));
        set_row(tr, 3, neg(row(tr, 3)));
      }
      const Vec3i a = row(tr, 1), b = row(tr, 2), c = row(tr, 3);
      if (det == 1) {
        conv_message = "Monoclinic, primitive cell";
      } else if (det == 2) {
        if (all_divisible_2_or_3(add(b, c)))
          conv_message = "Monoclinic, A-centred cell";
        else if (all_divisible_2_or_3(add(add(a, b), c)))
          conv_message = "Monoclinic, I-centred cell";
        else if (all_divisible_2_or_3(add(a, b)))
          conv_message = "Monoclinic, C-centred cell";
      } else {
        conv_message = "Error in monoclinic cell";
        mono_error = true;
      }
      break;
    }
    case 3: {
      // By length: a the shortest, c the longest, ties keep the earlier position.
      int o[3] = {0, 1, 2};
      for (int i = 1; i < 3; ++i)
        for (int j = i; j > 0 && tw.axis_length[std::size_t(o[j])] < tw.axis_length[std::size_t(o[j - 1])]; --j)
          std::swap(o[j], o[j - 1]);
      const Vec3f ca = axis(o[0]), cb = axis(o[1]), cc = axis(o[2]);
      const Vec3i da = tw.direct_axes[std::size_t(o[0])], db = tw.direct_axes[std::size_t(o[1])],
                  dc = tw.direct_axes[std::size_t(o[2])];
      if (perpendicular(ca, cb) && perpendicular(ca, cc) && perpendicular(cb, cc)) {
        tr = from_rows(da, db, dc);
        const int det = make_right_handed(tr, 3);
        if (const std::string m = orthogonal_cell_message("Orthorhombic", tr, det); !m.empty()) conv_message = m;
        break;
      }
      // Trigonal: two axes at 120 (or 60) degrees and a lattice vector perpendicular to both.
      const float th[3] = {angle_between(cb, cc), angle_between(cc, ca), angle_between(ca, cb)};
      int k = -1, sign = 1;
      for (int i = 0; i < 3 && k < 0; ++i)
        if (std::fabs(th[i] - 120.0f) < eps) k = i;
      if (k < 0) {
        sign = -1;
        for (int i = 0; i < 3 && k < 0; ++i)
          if (std::fabs(th[i] - 60.0f) < eps) k = i;
      }
      if (k < 0) {
        fail("Trigonal/Rhombohedral test failed! Supply only one two-fold axis");
        return;
      }
      const Vec3i r1 = k == 0 ? db : da;
      Vec3i r2 = k == 2 ? db : dc;
      if (sign < 0) r2 = neg(r2);
      set_row(tr, 1, r1);
      set_row(tr, 2, r2);
      ok = false;
      const Vec3f c1 = cart(r1), c2 = cart(r2);
      search_box([&](const Vec3i& v) {
        const Vec3f cv = cart(v);
        if (!perpendicular(cv, c1) || !perpendicular(cv, c2)) return false;
        set_row(tr, 3, v);
        ok = true;
        return true;
      });
      if (!ok) {
        fail("Trigonal/Rhombohedral test failed! Supply only one two-fold axis");
        return;
      }
      const int det = make_right_handed(tr, 3);
      if (det == 1) {
        conv_message = "Primitive hexagonal cell";
      } else if (det == 3) {
        const Vec3i t = add(add(add(row(tr, 1), row(tr, 1)), row(tr, 2)), row(tr, 3));
        conv_message = all_divisible_2_or_3(t) ? "Rhombohedral, obverse setting cell" : "Rhombohedral, reverse setting cell";
      }
      break;
    }
    case 5: {  // Tetragonal: a and b at 45/135 degrees to the diagonal axes, c the unmarked axis.
      bool marked[5] = {};
      int ia = -1, ib = -1;
      for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) {
          const float th = angle_between(axis(i), axis(j));
          if (std::fabs(th - 45.0f) < eps || std::fabs(th - 135.0f) < eps) {
            marked[i] = marked[j] = true;
            const int shorter = tw.axis_length[std::size_t(j)] < tw.axis_length[std::size_t(i)] ? j : i;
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
        fail("Basis vectors a-b not found!");
        return;
      }
      if (ic < 0) {
        fail("The c-axis of a tetragonal cell was not found!");
        return;
      }
      tr = from_rows(tw.direct_axes[std::size_t(ia)], tw.direct_axes[std::size_t(ib)], tw.direct_axes[std::size_t(ic)]);
      const int det = make_right_handed(tr, 3);
      if (det == 1) {
        conv_message = "Tetragonal, Primitive cell";
      } else if (det == 2) {
        conv_message = "Tetragonal, I-centred cell";
      } else {
        fail("Error in tetragonal cell");
        return;
      }
      break;
    }
    case 7: {  // Hexagonal: a, b of equal length at 120 degrees, c perpendicular to both.
      int ia = -1, ib = -1;
      for (int i = 0; i < 7 && ia < 0; ++i)
        for (int j = i + 1; j < 7 && ia < 0; ++j)
          if (std::fabs(angle_between(axis(i), axis(j)) - 120.0f) < eps &&
              std::fabs(tw.axis_length[std::size_t(i)] - tw.axis_length[std::size_t(j)]) < told) {
            ia = i;
            ib = j;
          }
      if (ia < 0) {
        fail("Hexagonal basis vectors a-b at 120 degrees not found!");
        return;
      }
      int ic = -1;
      for (int i = 0; i < 7 && ic < 0; ++i)
        if (perpendicular(axis(i), axis(ia)) && perpendicular(axis(i), axis(ib))) ic = i;
      if (ic < 0) {
        fail("The c-axis of a hexagonal cell was not found!");
        return;
      }
      tr = from_rows(tw.direct_axes[std::size_t(ia)], tw.direct_axes[std::size_t(ib)], tw.direct_axes[std::size_t(ic)]);
      const int det = make_right_handed(tr, 3);
      conv_message = det == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
      break;
    }
    case 9: {  // Cubic: three mutually perpendicular axes of equal length.
      int ia = -1, ib = -1, ic = -1;
      for (int i = 0; i < 9 && ia < 0; ++i)
        for (int j = i + 1; j < 9 && ia < 0; ++j)
          for (int k = j + 1; k < 9 && ia < 0; ++k) {
            const float li = tw.axis_length[std::size_t(i)], lj = tw.axis_length[std::size_t(j)],
                        lk = tw.axis_length[std::size_t(k)];
            if (perpendicular(axis(i), axis(j)) && perpendicular(axis(i), axis(k)) && perpendicular(axis(j), axis(k)) &&
                std::fabs(li - lj) < told && std::fabs(li - lk) < told && std::fabs(lj - lk) < told) {
              ia = i;
              ib = j;
              ic = k;
            }
          }
      if (ia < 0) {
        fail("Pseudo-cubic but tolerance too small ... ");
        return;
      }
      tr = from_rows(tw.direct_axes[std::size_t(ia)], tw.direct_axes[std::size_t(ib)], tw.direct_axes[std::size_t(ic)]);
      const int det = make_right_handed(tr, 3);
      if (const std::string m = orthogonal_cell_message("Cubic", tr, det); !m.empty()) conv_message = m;
      break;
    }
    default:
      fail(fio::line("(a,i3)", "Wrong number of two-fold axes! ", n));
      return;
  }

  // The conventional cell from the Cartesian vectors of the three rows.
  const Vec3f va = cart(row(tr, 1)), vb = cart(row(tr, 2)), vc = cart(row(tr, 3));
  set_crystal_cell(Vec3f{length(va), length(vb), length(vc)},
                   Vec3f{angle_between(vb, vc), angle_between(vc, va), angle_between(va, vb)}, cell);
  ok = !mono_error && !crys_error.failed;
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
