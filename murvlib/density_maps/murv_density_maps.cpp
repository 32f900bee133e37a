// Density grids: the module's error state, statistics, the point interpolators, extended
// grids over a box and plane sections.
#include <cmath>

#include "murvlib/murv_density_maps.h"

namespace murv {

namespace {

constexpr std::string_view msg_zero_dimension = "Some dimension on Rho is zero";
// Variances up to this value count as a flat map and give a sigma of 0.
constexpr float flat_variance = 1.0e-4f;

// The grid dimensions passed separately must be positive and within the array.
bool check_ngrid(const fio::Array<float, 3>& rho, const std::array<int32_t, 3>& ngrid) {
  // Ngrid may be smaller than the array, whose leading part is then used; a larger one is an
  // error.
  for (int d = 0; d < 3; ++d) {
    if (ngrid[std::size_t(d)] <= 0 || rho.extent(d + 1) <= 0) {
      err_maps.set(msg_zero_dimension);
      return false;
    }
    if (ngrid[std::size_t(d)] > rho.extent(d + 1)) {
      err_maps.set(" Grid dimensions larger than the extents of Rho");
      return false;
    }
  }
  return true;
}

// x - floor(x): a fractional coordinate into [0, 1), however far it lies from the cell (a
// tiny negative x whose difference rounds to 1 gives 0).
float reduce(float x) {
  const float r = x - std::floor(x);
  return r >= 1.0f ? 0.0f : r;
}

}  // namespace

void init_err_maps() { err_maps.clear(); }

void Calc_Rho_Statistics(const fio::Array<float, 3>& Rho, float& MaxV, float& MinV, float& AveV, float& SigmaV) {
  init_err_maps();
  const std::span<const float> v = Rho.flat();
  if (v.empty()) {
    err_maps.set(msg_zero_dimension);
    return;
  }
  float mx = v[0], mn = v[0];
  double s1 = 0.0, s2 = 0.0;
  for (float r : v) {
    mx = std::max(mx, r);
    mn = std::min(mn, r);
    s1 += double(r);
    s2 += double(r) * double(r);
  }
  const double n = double(v.size());
  const double ave = s1 / n;
  // Mean of squares minus square of the mean, over n and not n - 1: the values 1 and 3 give 5 - 4
  // = 1. Rounding can make this slightly negative for a flat map, and the threshold below keeps
  // such a value away from the square root.
  const double var = s2 / n - ave * ave;
  MaxV = mx;
  MinV = mn;
  AveV = float(ave);
  SigmaV = var > double(flat_variance) ? float(std::sqrt(var)) : 0.0f;
}

float Linear_Interp(float t, float a, float b) { return (1.0f - t) * a + t * b; }

// The first digit of each corner value belongs to u, the second to v: u = 1 and v = 0 gives f10.
float Bilinear_Interp(float u, float v, float f00, float f01, float f10, float f11) {
  return f00 + u * (f10 - f00) + v * (f01 - f00) + u * v * (f11 - f10 - f01 + f00);
}

float Trilinear_Interp(float u, float v, float w, float f000, float f001, float f010, float f011, float f100,
                       float f101, float f110, float f111) {
  // The eight corners are reduced along u to four values, then along v to two and along w to one.
  // The digits after c therefore stand for v and w.
  const float c00 = Linear_Interp(u, f000, f100), c01 = Linear_Interp(u, f001, f101);
  const float c10 = Linear_Interp(u, f010, f110), c11 = Linear_Interp(u, f011, f111);
  return Linear_Interp(w, Linear_Interp(v, c00, c10), Linear_Interp(v, c01, c11));
}

namespace {

constexpr float near_node = 1.0e-5f;

// The coordinate of a new point in [0, 1]: near 0 or 1 it is that bound, else reduced.
float into_cell(float x) {
  // A coordinate near 1 must stay 1 instead of wrapping to 0; locate_node then puts it at the end
  // of the last cell.
  if (std::fabs(x) <= near_node) return 0.0f;
  if (std::fabs(x - 1.0f) <= near_node) return 1.0f;
  return reduce(x);
}

// Lower cell index l (1..n) along an axis and the fraction inside the cell.
void locate_node(float x, int n, int& l, float& f) {
  l = n;
  for (int c = 1; c <= n; ++c) {
    const float lo = float(c - 1) / float(n), hi = float(c) / float(n);
    // A cell owns its upper bound, so x = 0.5 with n = 4 gives l = 2 and f = 1, the same value as
    // node 3. The tolerance test is needed for x = 0, which lies above no lower bound.
    if (std::fabs(x - lo) <= near_node || (lo < x && x <= hi)) {
      l = c;
      break;
    }
  }
  f = (x - float(l - 1) / float(n)) * float(n);
  if (std::fabs(f) <= near_node) f = 0.0f;
}

// The limits hold a lower and an upper bound for each axis in turn.
bool is_unit_box(const std::array<float, 6>& b) {
  for (int a = 0; a < 3; ++a)
    if (std::fabs(b[std::size_t(2 * a)]) > near_node || std::fabs(b[std::size_t(2 * a + 1)] - 1.0f) > near_node)
      return false;
  return true;
}

}  // namespace

void Extend_Rho_Map(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid,
                    const std::array<float, 6>& Limits, fio::Array<float, 3>& RhoNew) {
  init_err_maps();
  if (!check_ngrid(Rho, Ngrid)) return;
  const int na = Ngrid[0], nb = Ngrid[1], nc = Ngrid[2];
  // One point more than the grid along each axis, so that both ends of the box are included. A
  // failed check above leaves RhoNew as it was.
  RhoNew.allocate_extents({na + 1, nb + 1, nc + 1});
  auto wrap = [](int i, int n) { return i > n ? 1 : i; };
  // For the plain cell the new points fall on grid nodes, so values are copied without
  // interpolation and layer n + 1 repeats layer 1.
  if (is_unit_box(Limits)) {
    for (int k = 1; k <= nc + 1; ++k)
      for (int j = 1; j <= nb + 1; ++j)
        for (int i = 1; i <= na + 1; ++i) RhoNew(i, j, k) = Rho(wrap(i, na), wrap(j, nb), wrap(k, nc));
    return;
  }
  const float dx = std::fabs(Limits[1] - Limits[0]) / float(na), dy = std::fabs(Limits[3] - Limits[2]) / float(nb),
              dz = std::fabs(Limits[5] - Limits[4]) / float(nc);
  for (int i = 1; i <= na + 1; ++i)
    for (int j = 1; j <= nb + 1; ++j)
      for (int k = 1; k <= nc + 1; ++k) {
        int l, m, n;
        float fx, fy, fz;
        locate_node(into_cell(Limits[0] + float(i - 1) * dx), na, l, fx);
        locate_node(into_cell(Limits[2] + float(j - 1) * dy), nb, m, fy);
        locate_node(into_cell(Limits[4] + float(k - 1) * dz), nc, n, fz);
        const int l1 = wrap(l + 1, na), m1 = wrap(m + 1, nb), n1 = wrap(n + 1, nc);
        RhoNew(i, j, k) = Trilinear_Interp(fx, fy, fz, Rho(l, m, n), Rho(l, m, n1), Rho(l, m1, n), Rho(l, m1, n1),
                                           Rho(l1, m, n), Rho(l1, m, n1), Rho(l1, m1, n), Rho(l1, m1, n1));
      }
}

namespace {

constexpr float near_section_node = 1.0e-4f;

// Lower node k (1..np) of the section coordinate a in [0, 1) and the fraction t.
void section_node(float a, int np, int& k, float& t) {
  // Works like locate_node, but with a wider tolerance and without setting a tiny fraction to 0.
  // With np = 4, a = 0.3 gives k = 2 and t = 0.2.
  k = np;
  for (int c = 1; c <= np; ++c) {
    const float lo = float(c - 1) / float(np), hi = float(c) / float(np);
    if (std::fabs(a - lo) <= near_section_node || (lo < a && a <= hi)) {
      k = c;
      break;
    }
  }
  t = (a - float(k - 1) / float(np)) * float(np);
}

bool check_section(const fio::Array<float, 3>& rho, const std::array<int32_t, 3>& ngrid, int32_t plane,
                   int32_t layer, const std::array<int32_t, 2>& npts, const fio::Array<float, 2>& section) {
  if (!check_ngrid(rho, ngrid)) return false;
  if (plane < 1 || plane > 3) {
    err_maps.set(" Section plane code outside 1 to 3");
    return false;
  }
  if (layer < 0) {
    err_maps.set(" Negative layer of a section");
    return false;
  }
  // A single point would make the step in Calc_Rho_Section divide by zero.
  if (npts[0] < 2 || npts[1] < 2) {
    err_maps.set(" A section needs at least two points along each axis");
    return false;
  }
  // The caller must allocate the section beforehand; Calc_Rho_Section does not size it.
  if (section.extent(1) < npts[0] || section.extent(2) < npts[1]) {
    err_maps.set(" The section array is smaller than the points asked for");
    return false;
  }
  return true;
}

}  // namespace

void Calc_Rho_Section(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid, int32_t Plane,
                      int32_t Layer, const std::array<float, 4>& Window, const std::array<int32_t, 2>& NPts,
                      fio::Array<float, 2>& Section) {
  init_err_maps();
  if (!check_section(Rho, Ngrid, Plane, Layer, NPts, Section)) return;
  Section.fill(0.0f);
  // In-plane axes p, q and the perpendicular axis, as indices into (a, b, c).
  static constexpr int axes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  // Plane 1 spans a and b with layers along c, plane 2 spans b and c, and plane 3 spans c and a.
  const int ap = axes[Plane - 1][0], aq = axes[Plane - 1][1], al = axes[Plane - 1][2];
  const int np = Ngrid[std::size_t(ap)], nq = Ngrid[std::size_t(aq)], nl = Ngrid[std::size_t(al)];
  // Layer nl + 1 closes the cell and equals layer 1: with nl = 10, layer 11 gives 0 and then 1.
  int layer = fio::modulo(Layer, nl + 1);
  if (layer == 0 || layer > nl) layer = 1;
  auto value = [&](int ip, int iq) {
    std::array<int, 3> idx{};
    idx[std::size_t(ap)] = ip;
    idx[std::size_t(aq)] = iq;
    idx[std::size_t(al)] = layer;
    return Rho(idx[0], idx[1], idx[2]);
  };
  for (int i = 1; i <= NPts[0]; ++i) {
    // Window holds the start on p and q, then the end on p and q. Both ends are sampled, and
    // reduce brings points outside the cell back into it.
    const float a = reduce(Window[0] + float(i - 1) * (Window[2] - Window[0]) / float(NPts[0] - 1));
    int k;
    float t;
    section_node(a, np, k, t);
    const int k1 = k + 1 > np ? 1 : k + 1;
    for (int j = 1; j <= NPts[1]; ++j) {
      const float b = reduce(Window[1] + float(j - 1) * (Window[3] - Window[1]) / float(NPts[1] - 1));
      int l;
      float w;
      section_node(b, nq, l, w);
      const int l1 = l + 1 > nq ? 1 : l + 1;
      const float c = value(k, l), g = value(k1, l), h = value(k, l1), ii = value(k1, l1);
      // Bilinear blend with t along p and w along q: t = 1 and w = 0 leaves g, the neighbour along
      // p.
      Section(i, j) = Section(i, j) + (c + w * (h - c) + t * (g - c) + t * w * (ii - h - g + c));
    }
  }
}

}  // namespace murv
