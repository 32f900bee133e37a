// The reciprocal-space grid of a single-crystal numor: the h, k, l range its frames cover,
// steps chosen so that the grid holds about as many cells as the numor has pixels over all
// frames, every pixel of every frame put into its cell, the cell means, and empty inner
// cells filled from their six neighbours.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

using Vec3f = murv::Vec3f;

// A step below this (a component that does not change from the centre pixel to its
// neighbours) would leave range / step undefined.
constexpr float Min_Step = 1.0e-6f;
// Cells the grid may hold beyond the pixels over all frames before its steps are widened:
// keeps an axis whose step had to be raised to the minimum from asking for a huge grid.
constexpr double Max_Cells_Per_Sample = 4.0;
constexpr double Max_Cells_Extra = 4096.0;


int32_t divisions(float range, float step) { return std::max(1, fio::nint(range / step)); }

// The lengths of a*, b* and c*: the columns of the UB matrix in force.
Vec3f reciprocal_lengths() {
  Vec3f len{};
  for (int j = 1; j <= 3; ++j) {
    const Vec3f c = murv::Current_UB.column(j);
    len[std::size_t(j - 1)] = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return len;
}

// The source of h, k, l of a pixel and frame (Grid_Input::hkl_of).
using Hkl_Source = decltype(Grid_Input::hkl_of);

void find_limits(const Grid_Input& d, const Hkl_Source& hkl_of) {
  Detector_Viewer_State& v = detector_viewer;
  for (std::size_t c = 0; c < 3; ++c) v.grid_min[c] = d.hkl_min[c], v.grid_max[c] = d.hkl_max[c];
  for (const int32_t a : {1, d.nv})
    for (const int32_t b : {1, d.nw})
      for (const int32_t f : {1, d.nf}) {
        Vec3f hkl{};
        if (!hkl_of(a, b, f, hkl)) continue;
        for (std::size_t c = 0; c < 3; ++c) {
          v.grid_min[c] = std::min(v.grid_min[c], hkl[c]);
          v.grid_max[c] = std::max(v.grid_max[c], hkl[c]);
        }
      }
}

// Steps from the centre pixel and its neighbours along the three directions. The centre of a
// direction with one pixel or frame is that pixel, whose neighbour is itself.
void find_steps(const Grid_Input& d, const Hkl_Source& hkl_of) {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t ca = std::max(d.nv / 2, 1), cb = std::max(d.nw / 2, 1), cf = std::max(d.nf / 2, 1);
  Vec3f centre{};
  v.grid_step = {0, 0, 0};
  if (hkl_of(ca, cb, cf, centre)) {
    const int32_t next[3][3] = {{std::min(ca + 1, d.nv), cb, cf}, {ca, std::min(cb + 1, d.nw), cf},
                                {ca, cb, std::min(cf + 1, d.nf)}};
    for (const auto& p : next) {
      Vec3f hkl{};
      if (!hkl_of(p[0], p[1], p[2], hkl)) continue;
      for (std::size_t c = 0; c < 3; ++c) v.grid_step[c] = std::max(v.grid_step[c], std::abs(hkl[c] - centre[c]));
    }
  }
  for (float& s : v.grid_step) s = std::max(s, Min_Step);
}

void print_summary(std::ostream& out) {
  const Detector_Viewer_State& v = detector_viewer;
  const std::array<float, 3>&mn = v.grid_min, &mx = v.grid_max, &r = v.grid_range, &st = v.grid_step;
  const Vec3f len = reciprocal_lengths();
  fio::write_list(out, "       h-min(r.l.u.) : ", mn[0], mn[1], mn[2]);
  fio::write_list(out, "       h-max(r.l.u.) : ", mx[0], mx[1], mx[2]);
  fio::write_list(out, "     h-range(r.l.u.) : ", r[0], r[1], r[2]);
  fio::write_list(out, "   Initial divisions : ", v.grid_divisions[0], v.grid_divisions[1], v.grid_divisions[2]);
  fio::write_list(out, "     h-steps(r.l.u.) : ", st[0], st[1], st[2]);
  fio::write_list(out, "   h-steps(1/angstr) : ", st[0] * len[0], st[1] * len[1], st[2] * len[2]);
}

// The cube-root rescaling to about one cell per pixel and frame, then a bound on the cells.
void rescale(const Grid_Input& d) {
  Detector_Viewer_State& v = detector_viewer;
  std::array<int32_t, 3>& div = v.grid_divisions;
  const float samples = float(d.nf) * float(d.nw) * float(d.nv);
  const float factor = std::cbrt(float(div[0]) * float(div[1]) * float(div[2]) / samples);
  for (std::size_t c = 0; c < 3; ++c) {
    v.grid_step[c] = std::max(v.grid_step[c] * factor, Min_Step);
    div[c] = divisions(v.grid_range[c], v.grid_step[c]);
  }
  const double limit = Max_Cells_Per_Sample * double(samples) + Max_Cells_Extra;
  while (double(div[0]) * double(div[1]) * double(div[2]) > limit) {
    const std::size_t c = std::size_t(std::max_element(div.begin(), div.end()) - div.begin());
    v.grid_step[c] *= 2.0f;
    div[c] = divisions(v.grid_range[c], v.grid_step[c]);
  }
}

void allocate_grid() {
  Detector_Viewer_State& v = detector_viewer;
  std::vector<float>* axes[3] = {&v.grid_h, &v.grid_k, &v.grid_l};
  for (std::size_t c = 0; c < 3; ++c) {
    axes[c]->assign(std::size_t(v.grid_divisions[c]), 0.0f);
    for (int32_t i = 1; i <= v.grid_divisions[c]; ++i)
      (*axes[c])[std::size_t(i - 1)] = v.grid_min[c] + float(i - 1) * v.grid_step[c];
  }
  v.hkl_grid.allocate({fio::Bounds{1, v.grid_divisions[0]}, fio::Bounds{1, v.grid_divisions[1]},
                       fio::Bounds{1, v.grid_divisions[2]}});
}

// Every pixel of every frame into its cell nint((hkl - min) / step); the cells' sums into
// hkl_grid and their counts into `count` (same layout).
void bin_pixels(const Grid_Input& d, const Hkl_Source& hkl_of, std::vector<int32_t>& count) {
  Detector_Viewer_State& v = detector_viewer;
  const std::array<int32_t, 3> div = v.grid_divisions;
  const std::size_t sk = std::size_t(div[0]), sl = std::size_t(div[0]) * std::size_t(div[1]);
  float* sum = v.hkl_grid.data();
  const int32_t frames = std::min(d.nf, d.counts.ubound(2));
  const int32_t pixels = d.counts.extent(1);
  for (int32_t f = 1; f <= frames; ++f) {
    const float* counts = &d.counts(1, f);
    for (int32_t b = 1; b <= d.nw; ++b)
      for (int32_t a = 1; a <= d.nv; ++a) {
        const int32_t p = (b - 1) * d.nv + a;
        if (p > pixels) continue;
        Vec3f hkl{};
        if (!hkl_of(a, b, f, hkl)) continue;
        std::array<int32_t, 3> idx{};
        bool inside = true;
        for (std::size_t c = 0; c < 3 && inside; ++c) {
          idx[c] = fio::nint((hkl[c] - v.grid_min[c]) / v.grid_step[c]);
          inside = idx[c] >= 1 && idx[c] <= div[c];
        }
        if (!inside) continue;
        const std::size_t at = std::size_t(idx[0] - 1) + std::size_t(idx[1] - 1) * sk + std::size_t(idx[2] - 1) * sl;
        ++count[at];
        sum[at] += float(int32_t(counts[p - 1]));
      }
  }
}

}  // namespace

void Fill_Grid_Gaps() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t nh = v.grid_divisions[0], nk = v.grid_divisions[1], nl = v.grid_divisions[2];
  const fio::Array<float, 3> copy = v.hkl_grid;
  for (int32_t l = 2; l <= nl - 1; ++l)
    for (int32_t k = 2; k <= nk - 1; ++k)
      for (int32_t h = 2; h <= nh - 1; ++h) {
        if (!(copy(h, k, l) < 0.001f)) continue;
        const float s = copy(h - 1, k, l) + copy(h + 1, k, l) + copy(h, k - 1, l) + copy(h, k + 1, l) +
                        copy(h, k, l - 1) + copy(h, k, l + 1);
        v.hkl_grid(h, k, l) = s / 6.0f;
      }
}

void Build_Grid_From_Hkl(const Grid_Input& d, std::ostream& out) {
  Detector_Viewer_State& v = detector_viewer;
  if (d.nv < 1 || d.nw < 1 || d.nf < 1 || !d.counts.allocated() || !d.hkl_of) return;
  find_limits(d, d.hkl_of);
  find_steps(d, d.hkl_of);
  for (std::size_t c = 0; c < 3; ++c) {
    v.grid_range[c] = v.grid_max[c] - v.grid_min[c];
    v.grid_divisions[c] = divisions(v.grid_range[c], v.grid_step[c]);
  }
  print_summary(out);
  rescale(d);
  allocate_grid();
  std::vector<int32_t> count(v.hkl_grid.size(), 0);
  bin_pixels(d, d.hkl_of, count);
  float* g = v.hkl_grid.data();
  for (std::size_t i = 0; i < count.size(); ++i)
    if (count[i] != 0) g[i] /= float(count[i]);
  Fill_Grid_Gaps();
}

// The numor's geometry is the source: each pixel's scattering vector through the inverse of
// the UB matrix in force. Its trigonometry outweighs the call through Grid_Input::hkl_of.
void Build_Reciprocal_Grid(std::ostream& out) {
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr) return;
  const auto hkl_of = [n](int32_t a, int32_t b, int32_t f, Vec3f& hkl) {
    Vec3f z{};
    if (!murv::Calc_Scan_Hkl(a, b, f, *n, z)) return false;
    hkl = murv::Current_UB_Inv * z;
    return true;
  };
  Build_Grid_From_Hkl(
      {murv::Detector_Frame.nz, murv::Detector_Frame.nx, n->n_frames, n->hkl_min, n->hkl_max, n->counts, hkl_of}, out);
}

void Build_Reciprocal_Grid() { Build_Reciprocal_Grid(std::cout); }

}  // namespace pelv
