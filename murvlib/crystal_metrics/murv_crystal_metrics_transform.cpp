// Changes of setting of a cell, the search of the small integer matrix relating two cells,
// primitive cells of centred ones and the two shortest lattice vectors of a zone.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/crystal_metrics/murv_crystal_metrics_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace detail_cell {

void lengths_angles_of_metric(const fio::Mat3f& g, Vec3f& l, Vec3f& ang) {
  l = {std::sqrt(g(1, 1)), std::sqrt(g(2, 2)), std::sqrt(g(3, 3))};
  ang[0] = acosd_sp(g(2, 3) / (l[1] * l[2]));
  ang[1] = acosd_sp(g(1, 3) / (l[0] * l[2]));
  ang[2] = acosd_sp(g(1, 2) / (l[0] * l[1]));
}

namespace {
constexpr int n_rows = 125;  // integer rows (x, y, z) with entries -2..2
constexpr int row_index(int x, int y, int z) { return (x + 2) * 25 + (y + 2) * 5 + (z + 2); }
}  // namespace

bool search_transfm(const Crystal_Cell& from, const Crystal_Cell& to, float tol, fio::Mat3f& trans) {
  // A candidate's metric is G' = (T.G).T^T. Row i of T.G depends on row i of T only, and
  // G'(p, q) on rows p and q only, so every length sqrt(G'(i, i)) and every angle
  // arccos(G'(p, q) / (len p . len q)) that a candidate can produce is formed once per row
  // (pair), with the same single-precision operations, in the same order, as
  // change_setting_cell uses: the first match is the one a cell-by-cell search finds.
  const fio::Mat3f gt = transposed(from.GD);
  std::vector<Vec3f> p(n_rows), t(n_rows);
  std::vector<float> len(n_rows);
  for (int x = -2; x <= 2; ++x)
    for (int y = -2; y <= 2; ++y)
      for (int z = -2; z <= 2; ++z) {
        const int r = row_index(x, y, z);
        t[r] = {float(x), float(y), float(z)};
        p[r] = gt * t[r];  // row r of T.G
      }
  for (int r = 0; r < n_rows; ++r) len[r] = std::sqrt(dot(p[r], t[r]));
  std::vector<float> ang(std::size_t(n_rows) * n_rows);
  for (int r = 0; r < n_rows; ++r)
    for (int q = 0; q < n_rows; ++q) {
      const float gpq = dot(p[r], t[q]);
      float a = acosd_sp(gpq / (len[r] * len[q]));
      if (a < 1.0e-5f) a = 90.0f;  // as the cell builder stores it
      ang[std::size_t(r) * n_rows + q] = a;
    }

  const float a0 = to.cell_len[0], b0 = to.cell_len[1], c0 = to.cell_len[2];
  const float al0 = to.cell_ang[0], be0 = to.cell_ang[1], ga0 = to.cell_ang[2];
  int best[9] = {};
  bool found = false;
  for (int t11 = -2; t11 <= 2 && !found; ++t11)
    for (int t21 = -2; t21 <= 2 && !found; ++t21)
      for (int t31 = -2; t31 <= 2 && !found; ++t31)
        for (int t12 = -2; t12 <= 2 && !found; ++t12)
          for (int t22 = -2; t22 <= 2 && !found; ++t22)
            for (int t32 = -2; t32 <= 2 && !found; ++t32) {
              // Cofactors of the third column: det = t13 c1 + t23 c2 + t33 c3.
              const int c1 = t21 * t32 - t31 * t22;
              const int c2 = t31 * t12 - t11 * t32;
              const int c3 = t11 * t22 - t21 * t12;
              for (int t13 = -2; t13 <= 2 && !found; ++t13)
                for (int t23 = -2; t23 <= 2 && !found; ++t23)
                  for (int t33 = -2; t33 <= 2; ++t33) {
                    if (t13 * c1 + t23 * c2 + t33 * c3 != 1) continue;
                    const int r1 = row_index(t11, t12, t13);
                    const int r2 = row_index(t21, t22, t23);
                    const int r3 = row_index(t31, t32, t33);
                    const float s = std::fabs(len[r1] - a0) + std::fabs(len[r2] - b0) + std::fabs(len[r3] - c0) +
                                    std::fabs(ang[std::size_t(r2) * n_rows + r3] - al0) +
                                    std::fabs(ang[std::size_t(r1) * n_rows + r3] - be0) +
                                    std::fabs(ang[std::size_t(r1) * n_rows + r2] - ga0);
                    const int m[9] = {t11, t21, t31, t12, t22, t32, t13, t23, t33};
                    std::copy(m, m + 9, best);
                    if (s < tol) {
                      found = true;
                      break;
                    }
                  }
            }
  for (int k = 0; k < 9; ++k) trans.a[std::size_t(k)] = float(best[k]);
  // The cell of the last candidate, for the error states it leaves behind.
  Crystal_Cell scratch;
  change_setting_cell(from, trans, scratch);
  return found;
}

}  // namespace detail_cell

// ==== Cell transformations ==============================================================

void change_setting_cell(const Crystal_Cell& cell, const fio::Mat3f& mat, Crystal_Cell& new_cell,
                         std::string_view mat_kind) {
  using namespace detail_cell;
  const bool column_form = mat_kind.size() >= 2 && (mat_kind.substr(0, 2) == "it" || mat_kind.substr(0, 2) == "IT");
  const fio::Mat3f g = column_form ? transposed(mat) * cell.GD * mat
                                   : mat * cell.GD * transposed(mat);
  Vec3f l, ang;
  lengths_angles_of_metric(g, l, ang);
  set_crystal_cell(l, ang, new_cell);
}

void get_transfm_matrix(const Crystal_Cell& cell_from, const Crystal_Cell& cell_to, fio::Mat3f& trans, bool& ok,
                        std::optional<float> tol) {
  ok = detail_cell::search_transfm(cell_from, cell_to, tol.value_or(0.3f), trans);
}

void get_primitive_cell(std::string_view lat_type, const Crystal_Cell& centred_cell, Crystal_Cell& primitive_cell,
                        fio::Mat3f& transfm) {
  using namespace detail_cell;
  std::size_t i = 0;
  while (i < lat_type.size() && lat_type[i] == ' ') ++i;
  const char letter = i < lat_type.size() ? fio::upper_char(lat_type[i]) : ' ';
  constexpr float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  fio::Mat3f t;
  switch (letter) {
    case 'A': t = fio::Mat3f::from_rows({{{1, 0, 0}, {0, h, h}, {0, -h, h}}}); break;
    case 'B': t = fio::Mat3f::from_rows({{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}); break;
    case 'C': t = fio::Mat3f::from_rows({{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}); break;
    case 'I': t = fio::Mat3f::from_rows({{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}); break;
    case 'R': t = fio::Mat3f::from_rows({{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}}); break;
    case 'F': t = fio::Mat3f::from_rows({{{h, 0, h}, {h, h, 0}, {0, h, h}}}); break;
    default:
      primitive_cell = centred_cell;
      transfm = fio::Mat3f::identity();
      return;
  }
  transfm = t;
  // Rows of T . Cr_Orth_cel^T: the Cartesian components of the new basis vectors.
  const fio::Mat3f v = t * transposed(centred_cell.Cr_Orth_cel);
  const fio::Mat3f g = v * transposed(v);
  Vec3f l, ang;
  lengths_angles_of_metric(g, l, ang);
  set_crystal_cell(l, ang, primitive_cell);
}

void get_basis_from_uvw(float dmin, const Vec3i& uvw, const Crystal_Cell& cell, Zone_Basis& zone, bool& ok,
                        std::optional<std::string_view> mode) {
  zone.count = 0;
  zone.axis = uvw;
  ok = false;
  Vec3i best1{71, 121, 113}, best2{117, 91, -111};
  auto store = [&zone, &best1, &best2] {
    for (Vec3i* b : {&best1, &best2}) {
      int neg = 0, zero = 0;
      for (int x : *b) {
        if (x < 0) ++neg;
        if (x == 0) ++zero;
      }
      if (neg >= 2 || (neg == 1 && zero == 2))
        for (int& x : *b) x = -x;
    }
    zone.basis_1 = best1;
    zone.basis_2 = best2;
  };
  // An all-zero axis defines no zone, and a limit that is not a positive number no section.
  int64_t amax = 0;
  for (int x : uvw) amax = std::max<int64_t>(amax, std::llabs(int64_t(x)));
  if (amax == 0 || !(dmin > 0.0f) || !std::isfinite(dmin)) {
    store();
    return;
  }
  const int64_t nmax = 3 * amax;
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::llabs(int64_t(uvw[i])) > std::llabs(int64_t(uvw[k]))) k = i;
  std::array<int64_t, 3> w{uvw[0], uvw[1], uvw[2]};
  if (w[k] < 0)
    for (auto& x : w) x = -x;
  const int p = k == 0 ? 1 : 0;
  const int q = k == 2 ? 1 : 2;

  const bool direct = mode.has_value();
  const fio::Mat3f& g = direct ? cell.GD : cell.GR;
  const float limit = direct ? dmin * dmin : 1.0f / (dmin * dmin);
  auto index_limit = [&](float x) -> int64_t {
    if (!(x < float(nmax))) return nmax;
    return std::min<int64_t>(nmax, fio::nint(x));
  };
  const int64_t np = index_limit(direct ? dmin / cell.cell_len[p] + 1.0f : cell.cell_len[p] / dmin + 1.0f);
  const int64_t nq = index_limit(direct ? dmin / cell.cell_len[q] + 1.0f : cell.cell_len[q] / dmin + 1.0f);

  // A search box this large comes only from a huge axis with a tiny limit: refuse it rather
  // than scan for hours.
  if (double(2 * np + 1) * double(2 * nq + 1) > 4.0e8) {
    store();
    return;
  }

  float l1 = 1.0e5f, l2 = 1.0e5f;
  int m1 = 0, m2 = 0;
  for (int64_t i = np; i >= -np; --i)
    for (int64_t j = nq; j >= -nq; --j) {
      if (i == 0 && j == 0) continue;
      const int64_t num = -(i * w[p] + j * w[q]);
      if (num % w[k] != 0) continue;
      Vec3i v{};
      v[p] = int32_t(i);
      v[q] = int32_t(j);
      v[k] = int32_t(num / w[k]);
      const Vec3f fv{float(v[0]), float(v[1]), float(v[2])};
      const float s = dot(fv, g * fv);
      if (s > limit || s < 1.0e-20f) continue;
      if (s < l1) {
        if (!co_linear_i(v, best1, 3)) {
          best2 = best1;
          l2 = l1;
          if (m1 > 0) ++m2;
        }
        best1 = v;
        l1 = s;
        ++m1;
      } else if (s < l2 && !co_linear_i(v, best1, 3)) {
        best2 = v;
        l2 = s;
        ++m2;
      }
    }
  ok = m1 > 0 && m2 > 0;
  store();
}

}  // namespace murv
