// Contour lines by marching squares and filled bands on the grid's triangulation.
#include "kit/core/pg_contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace kit::pg {

using gfx::Pt;

// NaN and infinities are missing whatever the marker is. The marker itself is compared exactly, so
// a value that differs from it by rounding counts as data.
bool Grid::is_missing(double v) const { return !std::isfinite(v) || (missing && v == *missing); }

// The functions below index z as i + j * nx and divide the plane into cells, so they rely on these
// checks and do not repeat them.
void check_grid(const Grid& g) {
  if (g.nx() < 2 || g.ny() < 2) throw std::invalid_argument("a contour grid needs at least 2 values along x and y");
  if (g.z.size() != g.nx() * g.ny())
    throw std::invalid_argument("the grid's z values do not number nx * ny (" + std::to_string(g.z.size()) + " for " +
                                std::to_string(g.nx()) + " x " + std::to_string(g.ny()) + ")");
  for (const auto* axis : {&g.x, &g.y})
    for (std::size_t i = 1; i < axis->size(); ++i)
      if (!((*axis)[i] > (*axis)[i - 1])) throw std::invalid_argument("the grid's axis values must increase strictly");
}

// The first value present seeds both ends, so the 0 they start from never widens the range. A grid
// with every value missing gives 0, 0, which draw_contour_map treats as flat.
std::pair<double, double> z_range(const Grid& g) {
  double lo = 0, hi = 0;
  bool any = false;
  for (double v : g.z) {
    if (g.is_missing(v)) continue;
    if (!any) lo = hi = v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    any = true;
  }
  return {lo, hi};
}

// The levels lie strictly between the ends, as a line at the minimum or maximum would enclose
// nothing: 0..10 with n = 4 gives 2, 4, 6, 8. An empty, reversed or NaN range gives no levels.
std::vector<double> equal_levels(double zmin, double zmax, int32_t n) {
  std::vector<double> out;
  if (!(zmax > zmin) || n <= 0) return out;
  for (int32_t k = 1; k <= n; ++k) out.push_back(zmin + (zmax - zmin) * k / (n + 1));
  return out;
}

namespace {

// Edge ids: 2 * (i + j * nx) is the edge from (i, j) to (i + 1, j), one more the edge
// from (i, j) to (i, j + 1).
struct Crossing {
  const Grid& g;
  double level;
  // Turns an edge id back into its two nodes and interpolates along it. With nx = 5, id 23 is node
  // 11, so i = 1, j = 2, and being odd it runs up to (1, 3); z of 2 and 6 at its ends and level 3
  // give t = 0.25. Ids must come from edges with one end above the level and the other not, or z1
  // - z0 may be 0.
  Pt at(std::size_t id) const {
    std::size_t node = id / 2, nx = g.nx();
    std::size_t i = node % nx, j = node / nx;
    std::size_t i1 = (id & 1) ? i : i + 1, j1 = (id & 1) ? j + 1 : j;
    double z0 = g.at(i, j), z1 = g.at(i1, j1);
    double t = (level - z0) / (z1 - z0);
    return {g.x[i] + t * (g.x[i1] - g.x[i]), g.y[j] + t * (g.y[j1] - g.y[j])};
  }
};

}  // namespace

// First each cell adds its line segments as pairs of edge ids, then segments that meet on an edge
// are chained, and only then are ids turned into points. Chaining by id needs no comparison of
// rounded coordinates. An open line ends at the grid's border or at a cell with a missing corner.
std::vector<std::vector<Pt>> contour_lines(const Grid& g, double level) {
  check_grid(g);
  const std::size_t nx = g.nx(), ny = g.ny();
  std::vector<std::array<std::size_t, 2>> segs;
  for (std::size_t j = 0; j + 1 < ny; ++j) {
    for (std::size_t i = 0; i + 1 < nx; ++i) {
      double a = g.at(i, j), b = g.at(i + 1, j), c = g.at(i + 1, j + 1), d = g.at(i, j + 1);
      if (g.is_missing(a) || g.is_missing(b) || g.is_missing(c) || g.is_missing(d)) continue;
      // One bit per corner, anticlockwise from the lower left. A corner equal to the level counts
      // as not above, so the two ends of a crossed edge always differ in z.
      int code = (a > level) | (b > level) << 1 | (c > level) << 2 | (d > level) << 3;
      if (code == 0 || code == 15) continue;
      // Neighbouring cells must compute the same id for the side they share: T here is B of the
      // cell above, and R is L of the cell to the right. The joining below depends on it.
      const std::size_t B = 2 * (i + j * nx), L = B + 1, T = 2 * (i + (j + 1) * nx), R = 2 * (i + 1 + j * nx) + 1;
      auto add = [&](std::size_t p, std::size_t q) { segs.push_back({p, q}); };
      // Decides the two saddle cases, where opposite corners are above and the segments could pair
      // either way. With a = c = 10, b = d = 0 the mean is 5: at level 4 the high corners join
      // through the middle and the segments cut off b and d; at level 6 they cut off a and c.
      bool centre_above = (a + b + c + d) / 4 > level;
      switch (code) {
        case 1: case 14: add(L, B); break;
        case 2: case 13: add(B, R); break;
        case 3: case 12: add(L, R); break;
        case 4: case 11: add(R, T); break;
        case 6: case 9: add(B, T); break;
        case 7: case 8: add(L, T); break;
        case 5:  // a and c above
          if (centre_above) { add(B, R); add(T, L); } else { add(L, B); add(R, T); }
          break;
        case 10:  // b and d above
          if (centre_above) { add(L, B); add(R, T); } else { add(B, R); add(T, L); }
          break;
      }
    }
  }
  // Join the segments through the edges they share (two at most per edge).
  std::vector<std::array<int64_t, 2>> by_edge(2 * nx * ny, {-1, -1});
  // Fills the first free slot of each edge, -1 meaning free. Two are enough, because an edge
  // borders at most two cells and a cell uses each of its edges at most once.
  for (std::size_t s = 0; s < segs.size(); ++s)
    for (std::size_t e : segs[s]) (by_edge[e][0] < 0 ? by_edge[e][0] : by_edge[e][1]) = static_cast<int64_t>(s);
  std::vector<char> used(segs.size(), 0);
  Crossing cross{g, level};
  std::vector<std::vector<Pt>> lines;
  // Gives the segment on the far side of an edge, or -1 where the line ends.
  auto other = [&](std::size_t edge, int64_t seg) { return by_edge[edge][0] == seg ? by_edge[edge][1] : by_edge[edge][0]; };
  for (std::size_t s0 = 0; s0 < segs.size(); ++s0) {
    if (used[s0]) continue;
    used[s0] = 1;
    // Walk from each end of the first segment; the edges in order along the line.
    std::vector<std::size_t> fwd{segs[s0][1]}, back{segs[s0][0]};
    // On a closed line the first walk goes all the way round and stops at s0, already used, with
    // the starting edge as its last entry. The second walk then ends at once, and the line comes
    // out with its first point repeated at the end.
    for (auto* chain : {&fwd, &back}) {
      int64_t seg = static_cast<int64_t>(s0);
      for (;;) {
        std::size_t edge = chain->back();
        int64_t next = other(edge, seg);
        if (next < 0 || used[next]) break;
        used[next] = 1;
        const auto& sg = segs[next];
        chain->push_back(sg[0] == edge ? sg[1] : sg[0]);
        seg = next;
      }
    }
    std::vector<Pt> pts;
    pts.reserve(fwd.size() + back.size());
    // The backward walk is reversed so that the points run from one end of the line through
    // segment s0 to the other.
    for (auto it = back.rbegin(); it != back.rend(); ++it) pts.push_back(cross.at(*it));
    for (std::size_t e : fwd) pts.push_back(cross.at(e));
    lines.push_back(std::move(pts));
  }
  return lines;
}

// The shoelace sum: positive for corners running anticlockwise with y upwards, negative for
// clockwise, and 0 for no points. The unit square from (0, 0) by way of (1, 0) gives 1.
double polygon_area(const std::vector<Pt>& pts) {
  double a = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const Pt& p = pts[i];
    const Pt& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

namespace {

struct Vz {
  double x, y, z;
};

// A convex polygon of a few corners (a triangle cut by two levels has at most five), kept
// on the stack: a map cuts hundreds of thousands of them.
struct SmallPolygon {
  std::array<Vz, 8> v;
  std::size_t n = 0;
};

// The part of a convex polygon on one side of a level of its linear z, into out.
void clip_level(const SmallPolygon& poly, double level, bool keep_above, SmallPolygon& out) {
  out.n = 0;
  const std::size_t n = poly.n;
  for (std::size_t k = 0; k < n; ++k) {
    const Vz& p = poly.v[k];
    const Vz& q = poly.v[k + 1 < n ? k + 1 : 0];
    bool pin = keep_above ? p.z >= level : p.z <= level;
    bool qin = keep_above ? q.z >= level : q.z <= level;
    if (pin) out.v[out.n++] = p;
    if (pin != qin) {
      // Only one of p and q is on the wanted side, so their z differ and the division is sound.
      // With z of 2 and 6 and level 3, the point lies a quarter of the way along.
      double t = (level - p.z) / (q.z - p.z);
      out.v[out.n++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), level};
    }
  }
}

}  // namespace

namespace {

// The signed area of pts[from, to), summed as polygon_area sums it.
double area_of(const std::vector<Pt>& pts, std::size_t from, std::size_t to) {
  double a = 0;
  for (std::size_t i = from; i < to; ++i) {
    const Pt& p = pts[i];
    const Pt& q = pts[i + 1 < to ? i + 1 : from];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

}  // namespace

namespace {

// The bands' polygons of rows j0 .. j1 - 1 of cells, appended to `bands`.
void cut_rows(const Grid& g, const std::vector<double>& t, std::size_t j0, std::size_t j1, BandPolygons& bands) {
  const std::size_t nb = t.size() - 1, nx = g.nx();
  auto add = [&](std::size_t b, std::initializer_list<Pt> pts) {
    bands.pts[b].insert(bands.pts[b].end(), pts);
    bands.ends[b].push_back(bands.pts[b].size());
  };
  // A value on an inner threshold belongs to the band above, and the topmost value to the last
  // band. For thresholds 0, 10, 20, the value 10 gives band 1, 20 gives band 1 through the min,
  // and 25 gives -1.
  auto band_of = [&](double v) -> int64_t {
    if (v < t.front() || v > t.back()) return -1;
    auto k = static_cast<int64_t>(std::upper_bound(t.begin(), t.end(), v) - t.begin()) - 1;
    return std::min<int64_t>(k, static_cast<int64_t>(nb) - 1);
  };
  SmallPolygon poly, scratch;
  for (std::size_t j = j0; j < j1; ++j) {
    // Cells wholly inside one band are merged along the row into one rectangle.
    int64_t run_band = -1;
    std::size_t run_start = 0;
    // Closes the open run at grid column end, if there is one. It must be called before anything
    // breaks the run, or the rectangle would span the cell that broke it.
    auto flush = [&](std::size_t end) {
      if (run_band >= 0)
        add(std::size_t(run_band), {{g.x[run_start], g.y[j]}, {g.x[end], g.y[j]}, {g.x[end], g.y[j + 1]},
                                    {g.x[run_start], g.y[j + 1]}});
      run_band = -1;
    };
    for (std::size_t i = 0; i + 1 < nx; ++i) {
      const std::array<Vz, 4> c{Vz{g.x[i], g.y[j], g.at(i, j)}, Vz{g.x[i + 1], g.y[j], g.at(i + 1, j)},
                                Vz{g.x[i + 1], g.y[j + 1], g.at(i + 1, j + 1)}, Vz{g.x[i], g.y[j + 1], g.at(i, j + 1)}};
      if (g.is_missing(c[0].z) || g.is_missing(c[1].z) || g.is_missing(c[2].z) || g.is_missing(c[3].z)) {
        flush(i);
        continue;
      }
      double lo = std::min({c[0].z, c[1].z, c[2].z, c[3].z}), hi = std::max({c[0].z, c[1].z, c[2].z, c[3].z});
      int64_t blo = band_of(lo), bhi = band_of(hi);
      if (blo >= 0 && blo == bhi) {
        if (run_band != blo) {
          flush(i);
          run_band = blo;
          run_start = i;
        }
        continue;
      }
      flush(i);
      // The centre takes the mean of the corners, and each side forms a triangle with it. Within a
      // triangle z is linear, which clip_level needs, and along a shared side both cells
      // interpolate between the same two nodes, so their bands meet.
      const Vz mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, (c[0].z + c[1].z + c[2].z + c[3].z) / 4};
      for (int k = 0; k < 4; ++k) {
        const Vz& p = c[k];
        const Vz& q = c[(k + 1) % 4];
        double tlo = std::min({p.z, q.z, mid.z}), thi = std::max({p.z, q.z, mid.z});
        // Limits the loop to the bands this triangle can reach. With thresholds 0, 10, 20 and z
        // from -5 to 12, first is band 0 and last is band 1. The test below skips triangles wholly
        // below or above the thresholds.
        int64_t first = std::max<int64_t>(0, band_of(std::max(tlo, t.front())));
        int64_t last = band_of(std::min(thi, t.back()));
        if (thi < t.front() || tlo > t.back() || last < 0) continue;
        for (int64_t b = first; b <= last; ++b) {
          // The triangle is set again for each band, since the second cut writes its result over
          // poly.
          poly.v[0] = p, poly.v[1] = q, poly.v[2] = mid, poly.n = 3;
          clip_level(poly, t[b], true, scratch);
          if (scratch.n < 3) continue;
          clip_level(scratch, t[b + 1], false, poly);
          if (poly.n < 3) continue;
          std::vector<Pt>& out = bands.pts[std::size_t(b)];
          const std::size_t from = out.size();
          for (std::size_t v = 0; v < poly.n; ++v) out.push_back({poly.v[v].x, poly.v[v].y});
          // The corners already stand in the band's buffer; recording the end makes them a
          // polygon, and the resize takes them back. This drops pieces with no area, such as a
          // triangle that touches the band with one corner, which clip_level returns as the same
          // point three times.
          if (std::fabs(area_of(out, from, out.size())) > 0) bands.ends[std::size_t(b)].push_back(out.size());
          else out.resize(from);
        }
      }
    }
    flush(nx - 1);
  }
}

// Runs f(0) .. f(n - 1) at once, f(0) on this thread (and those no thread could be started
// for); the first exception thrown is thrown again once all have ended.
template <class F>
void at_once(std::size_t n, F f) {
  std::vector<std::exception_ptr> errors(n);
  auto run = [&](std::size_t k) {
    try {
      f(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(n);
  // Stays at the first index without a thread. If n is 4 and the thread for 2 cannot be started,
  // this thread runs 0, 2 and 3.
  std::size_t started = 1;
  try {
    for (; started < n; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
    // No thread to be had (a limit on memory or processes): the blocks left run on this one,
    // and the threads already started are still joined.
  }
  run(0);
  for (std::size_t k = started; k < n; ++k) run(k);
  // All threads are joined before anything is thrown: they use this function's locals, and
  // destroying a joinable std::thread ends the program. Of several exceptions the one with the
  // lowest index is thrown, not the earliest in time.
  for (std::thread& th : threads) th.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace

// A large grid is cut in blocks of rows at once, one a thread, and the blocks' polygons are
// joined band by band in row order: the same polygons in the same order as one pass.
BandPolygons band_polygons(const Grid& g, const std::vector<double>& t) {
  check_grid(g);
  if (t.size() < 2) throw std::invalid_argument("filled bands need at least two thresholds");
  for (std::size_t k = 1; k < t.size(); ++k)
    if (t[k] < t[k - 1]) throw std::invalid_argument("band thresholds must not decrease");
  const std::size_t nb = t.size() - 1, rows = g.ny() - 1;
  const std::size_t cells = rows * (g.nx() - 1);
  const std::size_t most = std::min<std::size_t>(8, rows);
  // Below 50000 cells a single block is used and no thread started. hardware_concurrency may
  // return 0 when the number is unknown, which the clamp raises to 1; most is at least 1, since
  // check_grid ensures a row of cells.
  const std::size_t blocks = cells < 50000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most);
  std::vector<BandPolygons> parts(blocks);
  at_once(blocks, [&](std::size_t k) {
    parts[k].pts.resize(nb);
    parts[k].ends.resize(nb);
    // Each block starts at the row where the one before it ends: 10 rows in 4 blocks split at 0,
    // 2, 5, 7, 10.
    cut_rows(g, t, rows * k / blocks, rows * (k + 1) / blocks, parts[k]);
  });
  if (blocks == 1) return std::move(parts[0]);
  BandPolygons bands;
  bands.pts.resize(nb);
  bands.ends.resize(nb);
  const std::size_t joiners = std::min(blocks, nb);
  at_once(joiners, [&](std::size_t k) {
    // Joiner k takes every joiners-th band, so no band is written by two threads: with 3 joiners
    // and 7 bands, joiner 0 takes 0, 3 and 6.
    for (std::size_t b = k; b < nb; b += joiners) {
      std::size_t points = 0, polygons = 0;
      for (const BandPolygons& part : parts) points += part.pts[b].size(), polygons += part.ends[b].size();
      bands.pts[b].reserve(points);
      bands.ends[b].reserve(polygons);
      for (const BandPolygons& part : parts) {
        // Ends count from the start of their own part's buffer and must be shifted by the points
        // already joined, so the size is read before the insert. After 12 points, a part's end of
        // 4 becomes 16.
        const std::size_t offset = bands.pts[b].size();
        bands.pts[b].insert(bands.pts[b].end(), part.pts[b].begin(), part.pts[b].end());
        for (std::size_t end : part.ends[b]) bands.ends[b].push_back(offset + end);
      }
    }
  });
  return bands;
}

// Copies the flat buffers into a vector per polygon, which costs an allocation each; draw_bands
// uses the flat form directly.
std::vector<std::vector<std::vector<Pt>>> filled_bands(const Grid& g, const std::vector<double>& t) {
  const BandPolygons flat = band_polygons(g, t);
  std::vector<std::vector<std::vector<Pt>>> bands(flat.pts.size());
  for (std::size_t b = 0; b < bands.size(); ++b)
    for (std::size_t p = 0; p < flat.ends[b].size(); ++p)
      bands[b].emplace_back(flat.pts[b].begin() + std::ptrdiff_t(flat.begin(b, p)),
                            flat.pts[b].begin() + std::ptrdiff_t(flat.ends[b][p]));
  return bands;
}

std::vector<std::string> band_key_labels(int32_t g) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= g; ++i) {
    std::string s = std::to_string(i);
    if (i == 1) s += " Min";
    else if (i == g) s += " Max";
    // Each label is padded or cut to exactly 8 characters, so 1 becomes "1 Min" and three blanks.
    // colour_key trims the blanks again before drawing.
    s.resize(std::max<std::size_t>(8, s.size()), ' ');
    out.push_back(s.substr(0, 8));
  }
  return out;
}

int32_t clamp_contour_levels(int32_t levels) { return levels < 4 ? 3 : std::min(levels, 50); }
// Holds the value to 4..20 and rounds it down to a multiple of 4: 2 gives 4, 11 gives 8, 99 gives
// 20.
int32_t clamp_granularity(int32_t g) { return std::clamp(g, 4, 20) / 4 * 4; }

// Blends each 8-bit channel on its own, so none carries into the next: 0xFF0000 and 0x0000FF at t
// = 0.5 give 0x800080. Bits above the lowest 24 are dropped.
int32_t mix_colour(int32_t a, int32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  int32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<int32_t>(std::lround(ca + t * (cb - ca))) << shift;
  }
  return out;
}

namespace {
std::string trimmed(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

void colour_key(Plot& plot, const std::vector<KeyEntry>& entries, std::string_view position, int32_t text_colour,
                double cw, double ch) {
  if (entries.empty()) return;
  gfx::Graphics& g = plot.graphics();
  const gfx::Box box = plot.plot_box();
  // The key lies outside the plot box, so it is drawn in units of the whole target with clipping
  // off. These settings stay in force on return, which is why draw_contour_map draws the key last.
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.fill(gfx::FillKind::Solid);
  g.char_size(cw, ch);
  g.rotation(0);
  const double n = static_cast<double>(entries.size());
  if (position == "R") {
    // A column right of the plot: band 1 at the bottom.
    double x1 = box.x2 + 0.02, x2 = x1 + 0.03, step = (box.y2 - box.y1) / n;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      double y1 = box.y1 + step * k;
      g.colour_rgb(entries[k].colour);
      g.rectangle(x1, y1, x2, y1 + step);
      g.colour_rgb(text_colour);
      g.justify(gfx::Justify::Left);
      // Lowered by about a third of the character height so that the text looks centred on its
      // box.
      g.text(x2 + 0.005, y1 + step / 2 - ch * 0.35, trimmed(entries[k].text));
    }
  } else if (position == "U") {
    // A row above the plot, band 1 at the left, the texts above their boxes.
    double y1 = box.y2 + 0.01, y2 = y1 + 0.025, step = (box.x2 - box.x1) / n;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      double x1 = box.x1 + step * k;
      g.colour_rgb(entries[k].colour);
      g.rectangle(x1, y1, x1 + step, y2);
      g.colour_rgb(text_colour);
      g.justify(gfx::Justify::Centre);
      g.text(x1 + step / 2, y2 + 0.005, trimmed(entries[k].text));
    }
  } else {
    throw std::invalid_argument("unknown key position \"" + std::string(position) + "\"");
  }
  g.fill(gfx::FillKind::Outline);
  g.justify(gfx::Justify::Left);
}

// Colour k belongs to level k, and the last one repeats. The width is put back to 1 at the end so
// that later lines do not inherit it.
void draw_contour_lines(Plot& plot, const Grid& g, const std::vector<double>& levels,
                        const std::vector<int32_t>& colours, double line_width) {
  gfx::Graphics& gr = plot.graphics();
  plot.select(true);
  gr.line_width(line_width);
  gr.line_type(gfx::LineType::Solid);
  std::vector<double> xs, ys;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    gr.colour_rgb(colours.empty() ? 0 : colours[std::min(k, colours.size() - 1)]);
    for (const auto& line : contour_lines(g, levels[k])) {
      xs.clear();
      ys.clear();
      for (const Pt& p : line) {
        xs.push_back(p.x);
        ys.push_back(p.y);
      }
      gr.polyline(xs, ys);
    }
  }
  gr.line_width(1);
}

void draw_bands(Plot& plot, const Grid& g, const std::vector<double>& thresholds, const std::vector<int32_t>& colours) {
  gfx::Graphics& gr = plot.graphics();
  plot.select(true);
  gr.fill(gfx::FillKind::Solid);
  BandPolygons bands = band_polygons(g, thresholds);
  // A band's polygons are one command (a large map is tens of thousands of them), which
  // takes the band's buffers.
  for (std::size_t b = 0; b < bands.pts.size(); ++b) {
    // Band b lies between thresholds b and b + 1, so n thresholds use n - 1 colours.
    gr.colour_rgb(colours.empty() ? 0 : colours[std::min(b, colours.size() - 1)]);
    gr.polygons(std::move(bands.pts[b]), std::move(bands.ends[b]));
  }
  gr.fill(gfx::FillKind::Outline);
}

ContourResult draw_contour_map(Plot& plot, const Grid& g, const ContourMap& m) {
  check_grid(g);
  ContourResult r;
  auto [zmin, zmax] = z_range(g);
  const bool flat = !(zmax > zmin);
  // Makes n bands of equal height with colours from min_colour to max_colour. For z 0..10 and n =
  // 5 the thresholds are 0, 2, 4, 6, 8, 10 and the blend runs 0, 0.25, 0.5, 0.75, 1; a single band
  // takes min_colour, avoiding a division by 0.
  auto graded = [&](int32_t n) {
    n = std::max(1, n);
    std::vector<double> t;
    std::vector<int32_t> colours;
    for (int32_t k = 0; k <= n; ++k) t.push_back(zmin + (zmax - zmin) * k / n);
    for (int32_t k = 0; k < n; ++k) colours.push_back(mix_colour(m.min_colour, m.max_colour, n == 1 ? 0.0 : double(k) / (n - 1)));
    // With one value everywhere all thresholds would be equal, and cut_rows would put the cells in
    // the last band, in max_colour. Two equal thresholds leave one band, filled in the first
    // colour.
    if (flat) t = {zmin, zmax};
    draw_bands(plot, g, t, colours);
    r.levels = t;
  };
  switch (m.graph_type) {
    case 1:
    case 2: {
      if (flat) break;  // one value everywhere: no line to draw
      r.levels = equal_levels(zmin, zmax, 10);
      std::vector<int32_t> colours{m.min_colour, m.max_colour};
      colours.resize(10, m.default_colour);
      draw_contour_lines(plot, g, r.levels, colours, m.graph_type == 1 ? 1 : 2);
      break;
    }
    case 3: graded(m.granules); break;
    case 4: graded(m.smooth_bands); break;
    case 5: {
      const int32_t gn = clamp_granularity(m.granularity);
      std::vector<double> t;
      for (int32_t k = 0; k <= gn; ++k) t.push_back(zmin + (zmax - zmin) * k / gn);
      std::vector<int32_t> colours;
      for (int32_t k = 0; k < gn; ++k)
        colours.push_back(k < static_cast<int32_t>(m.level_colours.size()) ? m.level_colours[k] : 0);
      draw_bands(plot, g, flat ? std::vector<double>{zmin, zmax} : t, colours);
      r.levels = t;
      auto labels = band_key_labels(gn);
      for (int32_t k = 0; k < gn; ++k) r.key.push_back({labels[k], colours[k]});
      colour_key(plot, r.key, m.key_position, m.key_text_colour, m.key_char_width, m.key_char_height);
      break;
    }
    default: break;  // no contours for other types
  }
  return r;
}

// Each node takes the mean of the samples within rx and ry of it, weighted by 1 / distance
// squared. Samples of 10 at distance 1 and 20 at distance 2 give (10 + 20 / 4) / (1 + 1 / 4) = 12.
// A node with no sample in reach stays missing. Nothing here checks the axes: check_grid later
// needs nx and ny of at least 2 and rising ends.
Grid grid_scattered(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& zs,
                    double x1, double x2, std::size_t nx, double y1, double y2, std::size_t ny, double rx, double ry,
                    double missing) {
  Grid g;
  g.missing = missing;
  const auto axis = [](double a, double b, std::size_t n) {
    std::vector<double> v(n);
    // A single value takes the start of the range, as the formula would divide 0 by 0.
    for (std::size_t i = 0; i < n; ++i) v[i] = n == 1 ? a : a + (b - a) * double(i) / double(n - 1);
    return v;
  };
  g.x = axis(x1, x2, nx);
  g.y = axis(y1, y2, ny);
  g.z.assign(nx * ny, missing);
  const std::size_t n = std::min({xs.size(), ys.size(), zs.size()});
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i) {
      double sw = 0, swz = 0;
      bool exact = false;
      for (std::size_t k = 0; k < n && !exact; ++k) {
        const double dx = xs[k] - g.x[i], dy = ys[k] - g.y[j];
        if (std::abs(dx) > rx || std::abs(dy) > ry) continue;
        const double d2 = dx * dx + dy * dy;
        // A sample exactly on the node would have infinite weight, so its value is taken as it is;
        // if several lie there, the first one counts.
        if (d2 == 0) {
          g.z[i + j * nx] = zs[k];
          exact = true;
          break;
        }
        sw += 1 / d2;
        swz += zs[k] / d2;
      }
      if (!exact && sw > 0) g.z[i + j * nx] = swz / sw;
    }
  return g;
}

}  // namespace kit::pg
