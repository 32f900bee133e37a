// Reflection generation: the non-absent reflections of the asymmetric unit in a shell of
// sin(theta)/lambda for powders (in generation order or sorted by s), every non-absent
// reflection of an index box for single crystals, and the distinct equivalents of one
// reflection.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/reflections_utilities/murv_reflections_utilities_detail.h"

namespace murv {

namespace {

struct Shell {
  float smin = 0.0f, smax = 0.0f;
};

// The shell of sin(theta)/lambda; code "r" or "R" takes the values as d-spacings.
Shell shell_of(float value1, float value2, std::string_view code) {
  if (std::isnan(value1) || std::isnan(value2)) return {value1 + value2, value1 + value2};  // refused later
  const float lo = std::min(value1, value2), hi = std::max(value1, value2);
  const bool spacings = !code.empty() && (code[0] == 'r' || code[0] == 'R');
  if (spacings) return {1.0f / (2.0f * hi), 1.0f / (2.0f * lo)};
  return {lo, hi};
}

// Index maxima beyond this mean a limit that is no number or far beyond any diffraction
// experiment; the generators then produce nothing rather than loop over an unbounded box.
constexpr int32_t index_bound = 10000;

// The largest index of each component: nint(2·a·smax + 1); nullopt (and err_refl set) when a
// limit is not a number or the box is out of bounds.
std::optional<Vec3i> index_maxima(const Crystal_Cell& cell, float smin, float smax) {
  Vec3i m{};
  for (int i = 0; i < 3; ++i) {
    const float x = 2.0f * cell.cell_len[std::size_t(i)] * smax + 1.0f;
    if (!std::isfinite(x) || !std::isfinite(smin) || std::abs(x) > float(index_bound)) {
      err_refl.set("The sin(theta)/lambda limits give no usable index range for the cell");
      return std::nullopt;
    }
    m[std::size_t(i)] = fio::nint(x);
  }
  return m;
}

// The loop order as three distinct components 1 to 3; nullopt (and err_refl set) otherwise.
std::optional<Vec3i> loop_order(std::optional<Vec3i> order) {
  const Vec3i o = order.value_or(Vec3i{3, 2, 1});
  Vec3i sorted = o;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != Vec3i{1, 2, 3}) {
    err_refl.set("The loop order of the single-crystal generator is not a permutation of 1, 2, 3");
    return std::nullopt;
  }
  return o;
}

bool minus_31m_number(int32_t n) {
  switch (n) {
    case 149: case 151: case 153: case 157: case 159: case 162: case 163: return true;
    default: return false;
  }
}

// Lower index limits of the powder generators: the half or quarter of the box that holds the
// asymmetric unit of the group's class.
Vec3i lower_limits(const Space_Group& group, const Vec3i& m) {
  const int32_t n = group.number;
  if (detail::rhombohedral_axes(group)) return {0, -m[1], -m[2]};
  if (n < 1 || n > 230) return fio::feq(group.laue_class.view(), "-31m") ? Vec3i{0, 0, -m[2]} : Vec3i{-m[0], -m[1], 0};
  if (n <= 2) return {-m[0], -m[1], 0};
  if (n <= 15) return detail::unique_axis(group) == 'a' ? Vec3i{0, -m[1], 0} : Vec3i{-m[0], 0, 0};
  if (n >= 143 && n <= 148) return {0, -m[1], 0};
  if (minus_31m_number(n)) return {0, 0, -m[2]};
  return {0, 0, 0};
}

void say_full(int32_t capacity) {
  err_refl.set("The reflection array is full: only its first " + std::to_string(capacity) +
               " reflections are kept");
}

// The powder generation into out (its size the capacity); returns n.
int32_t generate_powder(const Crystal_Cell& cell, const Space_Group& group, bool friedel, Shell sh,
                        std::span<Hkl_Reflect> out) {
  init_err_refl();
  const std::optional<Vec3i> maxima = index_maxima(cell, sh.smin, sh.smax);
  if (!maxima) return 0;
  const Vec3i hi = *maxima;
  const Vec3i lo = lower_limits(group, hi);
  int32_t n = 0;
  // Without Friedel's law an acentric group splits a class of the Laue group into h's class
  // and -h's unless -h is an image of h: -h then follows h, with its own multiplicity, so the
  // list covers the whole sphere. With the law (or in a centric group) nothing is added and
  // the order is that of the unit alone.
  const bool anomalous = !friedel && group.centre_code == 1;
  auto add = [&](const Vec3i& v, float s) {
    if (std::size_t(n) >= out.size()) {
      say_full(int32_t(out.size()));
      return false;
    }
    out[std::size_t(n++)] = Hkl_Reflect{v, hkl_multi(v, group, friedel), s};
    return true;
  };
  for (int32_t h = lo[0]; h <= hi[0]; ++h)
    for (int32_t k = lo[1]; k <= hi[1]; ++k)
      for (int32_t l = lo[2]; l <= hi[2]; ++l) {
        const Vec3i hkl{h, k, l};
        if (detail::is_zero(hkl)) continue;
        const float s = hs_i(hkl, cell);
        if (s > sh.smax || s < sh.smin) continue;
        // The unit's test first: it is cheap and passes one point in the class's
        // multiplicity, and the absence test (a pass over every operator) then runs on those
        // alone. Both tests only filter, so the list is the same in either order.
        const Vec3i r = asu_hkl(hkl, group);
        if (detail::is_zero(r) || r == detail::neg(hkl)) continue;
        if (hkl_absenti(hkl, group)) continue;
        if (!add(hkl, s)) return n;
        const Vec3i mate = detail::neg(hkl);
        if (anomalous && !hkl_equivi(hkl, mate, group, false) && !add(mate, s)) return n;
      }
  return n;
}

// The order in which records are written: by increasing s (sort_r), or as generated.
std::vector<int32_t> output_order(std::span<const Hkl_Reflect> gen, int32_t n, std::optional<bool> no_order) {
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  if (no_order.value_or(false)) {
    for (int32_t i = 0; i < n; ++i) order[std::size_t(i)] = i + 1;
    return order;
  }
  std::vector<float> s(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) s[std::size_t(i)] = gen[std::size_t(i)].s;
  sort_r(s, n, order);
  return order;
}

std::vector<Hkl_Reflect> sorted_powder(const Crystal_Cell& cell, const Space_Group& group, bool friedel,
                                       float value1, float value2, std::string_view code, std::size_t capacity,
                                       std::optional<bool> no_order) {
  std::vector<Hkl_Reflect> gen(capacity);
  const int32_t n = generate_powder(cell, group, friedel, shell_of(value1, value2, code), gen);
  const std::vector<int32_t> order = output_order(gen, n, no_order);
  std::vector<Hkl_Reflect> out(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) out[std::size_t(i)] = gen[std::size_t(order[std::size_t(i)] - 1)];
  return out;
}

Hkl_Reflection full_record(const Hkl_Reflect& r) {
  Hkl_Reflection f;
  f.h = r.h;
  f.mult = r.mult;
  f.s = r.s;
  return f;
}

void fill_list(Hkl_Reflection_List& list, std::span<const Hkl_Reflect> recs) {
  init_reflist(list, int32_t(recs.size()));
  for (std::size_t i = 0; i < recs.size(); ++i) list.ref(int32_t(i + 1)) = full_record(recs[i]);
}

// The single-crystal scan into out; returns n.
int32_t generate_sxtal(const Crystal_Cell& cell, const Space_Group& group, float smin, float smax,
                       std::span<Hkl_Reflect> out, std::optional<Vec3i> order, std::optional<Hkl_Index_Limits> limits) {
  init_err_refl();
  const std::optional<Vec3i> maxima = index_maxima(cell, smin, smax);
  const std::optional<Vec3i> loops = loop_order(order);
  if (!maxima || !loops) return 0;
  const Vec3i m = *maxima;
  Hkl_Index_Limits lim{{{-m[0], m[0]}, {-m[1], m[1]}, {-m[2], m[2]}}};
  if (limits) lim = *limits;
  const Vec3i o = *loops;
  const int inner = o[0] - 1, middle = o[1] - 1, outer = o[2] - 1;
  int32_t n = 0;
  Vec3i hkl{};
  for (int32_t a = lim[std::size_t(outer)][0]; a <= lim[std::size_t(outer)][1]; ++a)
    for (int32_t b = lim[std::size_t(middle)][0]; b <= lim[std::size_t(middle)][1]; ++b)
      for (int32_t c = lim[std::size_t(inner)][0]; c <= lim[std::size_t(inner)][1]; ++c) {
        hkl[std::size_t(outer)] = a;
        hkl[std::size_t(middle)] = b;
        hkl[std::size_t(inner)] = c;
        if (detail::is_zero(hkl)) continue;
        const float s = hs_i(hkl, cell);
        if (s > smax || s < smin) continue;
        if (hkl_absenti(hkl, group)) continue;
        if (std::size_t(n) >= out.size()) {
          say_full(int32_t(out.size()));
          return n;
        }
        out[std::size_t(n++)] = Hkl_Reflect{hkl, hkl_multi(hkl, group, false), s};
      }
  return n;
}

// The distinct images of h, and with Friedel's law or in a centric group their negatives after
// them in the same order.
template <class V>
void equivalents(const V& h, const Space_Group& group, bool friedel, int32_t& mult, std::span<V> list) {
  const std::size_t room = std::min(list.size(), std::size_t(2 * std::max(group.reduced_op_count, 1)));
  for (std::size_t i = 0; i < room; ++i) list[i] = V{};
  const bool both_signs = friedel || group.centre_code != 1;
  std::vector<V> images(std::size_t(std::max(group.reduced_op_count, 1)));
  const int32_t count = detail::distinct_images(h, group, both_signs, std::span<V>(images));
  mult = both_signs ? 2 * count : count;
  for (int32_t j = 0; j < count && std::size_t(j) < list.size(); ++j) list[std::size_t(j)] = images[std::size_t(j)];
  if (!both_signs) return;
  for (int32_t j = 0; j < count && std::size_t(count + j) < list.size(); ++j)
    list[std::size_t(count + j)] = detail::neg(images[std::size_t(j)]);
}

}  // namespace

void hkl_gen(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
             int32_t& n, std::span<Hkl_Reflect> reflex) {
  n = generate_powder(cell, group, friedel, shell_of(value1, value2, ""), reflex);
}

void hkl_uni_reflect(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
                     std::string_view code, int32_t& n, std::span<Hkl_Reflect> reflex, std::optional<bool> no_order) {
  const std::vector<Hkl_Reflect> out =
      sorted_powder(cell, group, friedel, value1, value2, code, reflex.size(), no_order);
  n = int32_t(out.size());
  std::copy(out.begin(), out.end(), reflex.begin());
}

void hkl_uni_reflection(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1,
                        float value2, std::string_view code, int32_t& n, std::span<Hkl_Reflection> reflex,
                        std::optional<bool> no_order) {
  const std::vector<Hkl_Reflect> out =
      sorted_powder(cell, group, friedel, value1, value2, code, reflex.size(), no_order);
  n = int32_t(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    reflex[i].h = out[i].h;
    reflex[i].mult = out[i].mult;
    reflex[i].s = out[i].s;
  }
}

void hkl_uni_refllist(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
                      std::string_view code, int32_t capacity, Hkl_Reflection_List& list,
                      std::optional<bool> no_order) {
  const std::vector<Hkl_Reflect> out = sorted_powder(cell, group, friedel, value1, value2, code,
                                                     std::size_t(std::max(capacity, 0)), no_order);
  fill_list(list, out);
}

void hkl_gen_sxtal_reflection(const Crystal_Cell& cell, const Space_Group& group, float smin, float smax,
                              int32_t& n, std::span<Hkl_Reflect> reflex, std::optional<Vec3i> order,
                              std::optional<Hkl_Index_Limits> limits) {
  n = generate_sxtal(cell, group, smin, smax, reflex, order, limits);
}

void hkl_gen_sxtal_list(const Crystal_Cell& cell, const Space_Group& group, float smin, float smax, int32_t& n,
                        Hkl_Reflection_List& list, std::optional<Vec3i> order,
                        std::optional<Hkl_Index_Limits> limits) {
  init_err_refl();
  const std::optional<Vec3i> maxima = index_maxima(cell, smin, smax);
  Vec3i m{};
  if (maxima) m = *maxima;
  auto side = [](int32_t x) { return std::size_t(std::max(2 * x + 1, 0)); };
  std::vector<Hkl_Reflect> scratch(side(m[0]) * side(m[1]) * side(m[2]));
  n = generate_sxtal(cell, group, smin, smax, scratch, order, limits);
  fill_list(list, std::span<const Hkl_Reflect>(scratch.data(), std::size_t(n)));
}

void hkl_equiv_listi(const Vec3i& h, const Space_Group& group, bool friedel, int32_t& mult, std::span<Vec3i> list) {
  equivalents(h, group, friedel, mult, list);
}

void hkl_equiv_listr(const Vec3f& h, const Space_Group& group, bool friedel, int32_t& mult, std::span<Vec3f> list) {
  equivalents(h, group, friedel, mult, list);
}

}  // namespace murv
