// Peak search: the local maxima of an integer copy of the grid, taken band by band of their
// working value (above 990 first, then above 980 ... above 0) and in k, j, i scan order within a
// band, each refined by a quadratic fit, moved into the asymmetric unit and kept unless it
// lies within 0.25 A of an image of a peak already listed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_geometry.h"  // Distance_Fract

namespace murv {

namespace {

constexpr float duplicate_distance = 0.25f;
constexpr float asu_margin = 1.0e-5f;
constexpr float snap = 0.001f;
constexpr int32_t working_top = 1000;
constexpr int32_t band_width = 10;

float frac(float x) {
  const float r = x - std::floor(x);
  return r >= 1.0f ? 0.0f : r;
}

Vec3f frac3(const Vec3f& v) { return {frac(v[0]), frac(v[1]), frac(v[2])}; }

int wrap(int i, int n) { return fio::modulo(i - 1, n) + 1; }

// Shortest distance between a and the lattice images of b.
float min_image_distance(const Vec3f& a, const Vec3f& b, const Crystal_Cell& cell) {
  Vec3f d{};
  for (int c = 0; c < 3; ++c) d[std::size_t(c)] = b[std::size_t(c)] - a[std::size_t(c)] - std::round(b[std::size_t(c)] - a[std::size_t(c)]);
  auto at = [&](int u, int v, int w) {
    return Distance_Fract(a, a + d + Vec3f{float(u), float(v), float(w)}, cell);
  };
  float best = at(0, 0, 0);
  if (best <= duplicate_distance) return best;
  for (int u = -1; u <= 1; ++u)
    for (int v = -1; v <= 1; ++v)
      for (int w = -1; w <= 1; ++w)
        if (u != 0 || v != 0 || w != 0) best = std::min(best, at(u, v, w));
  return best;
}

bool inside_asu(const Vec3f& p, const Space_Group& g) {
  for (int c = 0; c < 3; ++c)
    if (!(g.asym_unit[0][std::size_t(c)] <= p[std::size_t(c)] && p[std::size_t(c)] <= g.asym_unit[1][std::size_t(c)] + asu_margin))
      return false;
  return true;
}

int32_t operator_count(const Space_Group& g) { return std::clamp(g.multiplicity, 0, int32_t(g.ops.size())); }

}  // namespace

void Add_Rho_Peak(const std::array<float, 4>& Point, const Space_Group& SpG, const Crystal_Cell& Cell,
                  int32_t& Count, fio::Array<float, 2>& Peaks) {
  if (Count < 0 || Peaks.extent(1) < 4) {
    err_maps.set(" Peak count negative or peak array with fewer than four rows");
    return;
  }
  const Vec3f p{Point[0], Point[1], Point[2]};
  const int32_t nops = operator_count(SpG);
  Vec3f image = frac3(p);
  for (int m = 0; m < nops; ++m) {
    image = frac3(applyso(SpG.ops[std::size_t(m)], p));
    if (inside_asu(image, SpG)) break;
  }
  for (int c = 1; c <= Count; ++c) {
    const Vec3f listed{Peaks(1, c), Peaks(2, c), Peaks(3, c)};
    for (int m = 0; m < nops; ++m)
      if (min_image_distance(image, frac3(applyso(SpG.ops[std::size_t(m)], listed)), Cell) <= duplicate_distance)
        return;
  }
  if (Count + 1 > Peaks.extent(2)) {
    err_maps.set(" The peak array has no room for another peak");
    return;
  }
  ++Count;
  Peaks(1, Count) = image[0];
  Peaks(2, Count) = image[1];
  Peaks(3, Count) = image[2];
  Peaks(4, Count) = Point[3];
}

void Peak_Position_Fit(Vec3f& Pos, const fio::Array<int32_t, 3>& G, int32_t i, int32_t j, int32_t k) {
  const int na = G.extent(1), nb = G.extent(2), nc = G.extent(3);
  auto L = [&](int a, int b, int c) {
    return std::log(float(std::max(G(wrap(i + a, na), wrap(j + b, nb), wrap(k + c, nc)), 1)));
  };
  // First derivatives: the five points at +1 less the five at -1 along an axis, over 10.
  auto first = [&](int axis) {
    float s = 0.0f;
    for (int u = -1; u <= 1; ++u)
      for (int v = -1; v <= 1; ++v) {
        if (u != 0 && v != 0) continue;
        std::array<int, 3> plus{}, minus{};
        plus[std::size_t(axis)] = 1;
        minus[std::size_t(axis)] = -1;
        plus[std::size_t((axis + 1) % 3)] = minus[std::size_t((axis + 1) % 3)] = u;
        plus[std::size_t((axis + 2) % 3)] = minus[std::size_t((axis + 2) % 3)] = v;
        s += L(plus[0], plus[1], plus[2]) - L(minus[0], minus[1], minus[2]);
      }
    return s / 10.0f;
  };
  auto at = [&](int axis, int along, int a1, int a2) {
    std::array<int, 3> o{};
    o[std::size_t(axis)] = along;
    o[std::size_t((axis + 1) % 3)] = a1;
    o[std::size_t((axis + 2) % 3)] = a2;
    return L(o[0], o[1], o[2]);
  };
  // Second derivatives, the least-squares values of a full quadratic over the 19 points.
  auto second = [&](int axis) {
    float s = -10.0f * L(0, 0, 0) + at(axis, 1, 0, 0) + at(axis, -1, 0, 0);
    s -= 6.0f * (at(axis, 0, 1, 0) + at(axis, 0, -1, 0) + at(axis, 0, 0, 1) + at(axis, 0, 0, -1));
    float edge = 0.0f;
    for (int along : {-1, 1})
      edge += at(axis, along, 1, 0) + at(axis, along, -1, 0) + at(axis, along, 0, 1) + at(axis, along, 0, -1);
    s += 5.0f * edge;
    s -= 2.0f * (at(axis, 0, 1, 1) + at(axis, 0, 1, -1) + at(axis, 0, -1, 1) + at(axis, 0, -1, -1));
    return s / 21.0f;
  };
  auto mixed = [&](int axis) {  // in the plane of the two other axes
    return (at(axis, 0, 1, 1) + at(axis, 0, -1, -1) - at(axis, 0, 1, -1) - at(axis, 0, -1, 1)) / 4.0f;
  };
  const float gx = first(0), gy = first(1), gz = first(2);
  const float hxx = second(0), hyy = second(1), hzz = second(2);
  const float hyz = mixed(0), hxz = mixed(1), hxy = mixed(2);
  // H d = -g by determinants.
  const float det = hxx * (hyy * hzz - hyz * hyz) - hxy * (hxy * hzz - hyz * hxz) + hxz * (hxy * hyz - hyy * hxz);
  const float dx = (-gx * (hyy * hzz - hyz * hyz) + gy * (hxy * hzz - hyz * hxz) - gz * (hxy * hyz - hyy * hxz)) / det;
  const float dy = (hxx * (-gy * hzz + gz * hyz) - hxy * (-gx * hzz + gz * hxz) + hxz * (-gx * hyz + gy * hxz)) / det;
  const float dz = (hxx * (-hyy * gz + hyz * gy) - hxy * (-hxy * gz + hyz * gx) + hxz * (-hxy * gy + hyy * gx)) / det;
  std::array<float, 3> d = {dx, dy, dz};
  for (float v : d)
    if (!(std::fabs(v) <= 1.0f)) d = {0.0f, 0.0f, 0.0f};
  const std::array<int, 3> idx = {i, j, k}, n = {na, nb, nc};
  for (int c = 0; c < 3; ++c) {
    float x = frac(float(idx[std::size_t(c)] - 1) / float(n[std::size_t(c)]) + d[std::size_t(c)] / float(n[std::size_t(c)]));
    if (x <= snap || x >= 1.0f - snap) x = 0.0f;
    Pos[std::size_t(c)] = x;
  }
}

namespace {

// The integer working copy: nint(rho * 1000 / max(MaxV, |MinV|)), magnitudes with abs.
bool working_grid(const fio::Array<float, 3>& rho, bool abs_code, fio::Array<int32_t, 3>& g) {
  const std::span<const float> v = rho.flat();
  float mx = v[0], mn = v[0];
  for (float r : v) {
    mx = std::max(mx, r);
    mn = std::min(mn, r);
  }
  const float top = std::max(mx, std::fabs(mn));
  if (!(top > 0.0f)) return false;
  const float s = float(working_top) / top;
  g.allocate_extents({rho.extent(1), rho.extent(2), rho.extent(3)});
  std::span<int32_t> out = g.flat();
  for (std::size_t e = 0; e < v.size(); ++e) {
    const int32_t w = fio::nint(v[e] * s);
    out[e] = abs_code ? std::abs(w) : w;
  }
  return true;
}

struct Scan_Range {
  int first = 1, last = 0;
};

Scan_Range scan_range(float lo, float hi, int n) {
  Scan_Range r;
  r.first = fio::nint(float(n) * lo) + (lo >= 0.0f ? 1 : 0);
  r.last = std::min(fio::nint(float(n) * hi) + 1, n);
  return r;
}

// Local maximum among the 18 face and edge neighbours: strictly above those before it in scan
// order, at least equal to those after it.
bool is_candidate(const fio::Array<int32_t, 3>& g, int i, int j, int k) {
  const int na = g.extent(1), nb = g.extent(2), nc = g.extent(3);
  auto at = [&](int a, int b, int c) { return g(wrap(i + a, na), wrap(j + b, nb), wrap(k + c, nc)); };
  const int32_t v = g(i, j, k);
  static constexpr int before[9][3] = {{-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {0, 0, -1},
                                       {-1, 0, -1}, {1, 0, -1}, {0, -1, -1}, {0, 1, -1}};
  static constexpr int after[9][3] = {{1, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1},
                                      {-1, 0, 1}, {1, 0, 1}, {0, -1, 1}, {0, 1, 1}};
  for (const auto& o : before)
    if (!(v > at(o[0], o[1], o[2]))) return false;
  for (const auto& o : after)
    if (!(v >= at(o[0], o[1], o[2]))) return false;
  return true;
}

struct Candidate {
  int band;
  int i, j, k;
};

// Every candidate once, in the order of the threshold passes: by band (the first pass whose
// threshold the value exceeds), then in scan order. A maximum met again in a later pass would
// be a duplicate of itself, so one visit gives the same list.
std::vector<Candidate> candidates(const fio::Array<int32_t, 3>& g, const Space_Group& spg) {
  std::array<Scan_Range, 3> r;
  for (int c = 0; c < 3; ++c)
    r[std::size_t(c)] = scan_range(spg.asym_unit[0][std::size_t(c)], spg.asym_unit[1][std::size_t(c)], g.extent(c + 1));
  std::vector<Candidate> out;
  for (int k = r[2].first; k <= r[2].last; ++k)
    for (int j = r[1].first; j <= r[1].last; ++j)
      for (int i = r[0].first; i <= r[0].last; ++i) {
        const int ii = wrap(i, g.extent(1)), jj = wrap(j, g.extent(2)), kk = wrap(k, g.extent(3));
        const int32_t v = g(ii, jj, kk);
        if (v < 1 || !is_candidate(g, ii, jj, kk)) continue;
        out.push_back({(working_top - v) / band_width + 1, ii, jj, kk});
      }
  std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.band < b.band; });
  return out;
}

}  // namespace

void Search_Rho_Peaks(const fio::Array<float, 3>& Rho, const Space_Group& SpG, const Crystal_Cell& Cell,
                      int32_t& NPeaks, fio::Array<float, 2>& Peaks, std::optional<bool> Abs_Code) {
  init_err_maps();
  Peaks.fill(0.0f);
  const int32_t wanted = NPeaks;
  NPeaks = 0;
  if (Rho.flat().empty()) {
    err_maps.set("Some dimension on Rho is zero");
    return;
  }
  if (wanted < 1 || wanted > Peaks.extent(2) || Peaks.extent(1) < 4) {
    err_maps.set(" Number of peaks asked for outside 1 to the columns of the peak array");
    return;
  }
  fio::Array<int32_t, 3> g;
  if (!working_grid(Rho, Abs_Code.value_or(false), g)) return;
  int32_t count = 0;
  for (const Candidate& c : candidates(g, SpG)) {
    Vec3f pos{};
    Peak_Position_Fit(pos, g, c.i, c.j, c.k);
    Add_Rho_Peak({pos[0], pos[1], pos[2], Rho(c.i, c.j, c.k)}, SpG, Cell, count, Peaks);
    if (count == wanted) break;
  }
  NPeaks = count;
}

}  // namespace murv
