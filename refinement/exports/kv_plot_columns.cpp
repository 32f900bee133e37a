// The column files .pl1 (one line per point) and .pl2 (one line per reflection) of a pattern,
// in three variants chosen by Prf 4, 5 and 6.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/exports/kv_plot_detail.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_step_point.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

using plot_detail::excluded;
using plot_detail::trunc_int;

// Turns the refined arrays of one pattern into a point file and a reflection file, in three
// layouts. In each layout a run form opens both files through PlFiles and passes their streams to
// the stream form, which does the writing; PlFiles closes them when the run form returns. Layout A
// masks excluded regions in Y and YC, while B and C print those two unmasked, zero only the
// difference and share reflection_lines for the second file. Point indices start at 1, and a
// negative stored count is taken as 0, so an empty pattern gives no point lines.
int32_t points(int32_t p) { return std::max(data().NPTS(p), 0); }

// Y - YC, or 0 inside an excluded region.
float difference(int32_t p, int32_t i) {
  const Refinement_Arrays& a = arrays();
  return excluded(p, a.TXV(i, p)) ? 0.0f : a.Y(i, p) - a.YC(i, p);
}

// The point of an excluded-region limit: trunc((limit - Thmin) / Step + 1.5) on a constant-step
// pattern, the point at or below the limit otherwise; held inside 1 .. N.
int32_t limit_point(int32_t p, float limit) {
  const Pattern_Controls& c = pat(p);
  const int32_t n = points(p);
  int32_t i = 1;
  // With Thmin 10, Step 0.05 and a limit of 12.02, 40.4 + 1.5 truncates to 41, the nearest point
  // (12.00).
  if (data().CONST_STEP(p) == 1) i = step_point(limit, c.Thmin, c.Step, n);
  else if (n > 0) i = murv::locate_r(std::span<const float>(&arrays().TXV(1, p), std::size_t(n)), n, limit);
  // The upper bound is kept at 1 or more because std::clamp needs low <= high. For an empty
  // pattern the result 1 is no real point, so the caller must check n > 0 before using it as an
  // index.
  return std::clamp(i, 1, std::max(n, 1));
}

// The reflection lines of variants B and C: position, level, indices and IHKL.
template <class Level>
void reflection_lines(std::ostream& pl2, int32_t p, int32_t nref, Level level) {
  const Refinement_Arrays& a = arrays();
  for (int32_t r = 1; r <= nref; ++r) {
    const IrefsFields f = irefs_decode(a.IREFS(r, p));
    fio::write(pl2, "(f14.4,i8,a,3i3,a,i3)", plot_reflection_position(p, r), level(f.phase), " (", f.h, f.k, f.l,
               ") ", a.IHKL(r, p));
  }
}

// Owns both units for the length of a run form. The second file is tried only once the first is
// open, and the destructor also runs when ok() is false, so a lone first unit is still released.
struct PlFiles {
  fio::Unit* pl1 = nullptr;
  fio::Unit* pl2 = nullptr;
  explicit PlFiles(int32_t p) {
    pl1 = plot_detail::open_replace(pattern_export_name(p, ".pl1"));
    if (pl1 != nullptr) pl2 = plot_detail::open_replace(pattern_export_name(p, ".pl2"));
  }
  bool ok() const { return pl1 != nullptr && pl2 != nullptr; }
  ~PlFiles() {
    plot_detail::close(pl2);
    plot_detail::close(pl1);
  }
};

}  // namespace

float plot_reflection_position(int32_t p, int32_t r) {
  const Pattern_Controls& c = pat(p);
  const float pos = arrays().REFS(r, 2, p);
  const float tth = pos / 57.2958f;
  const float cs = c.Cos2T_Flag ? std::cos(tth) : std::cos(tth / 2.0f);
  return pos + params().Global_Values(GS_SyCos, p) * cs + params().Global_Values(GS_SySin, p) * std::sin(tth) +
         params().Global_Values(GS_Zero, p);
}

bool Write_Pl1_Pl2_A(std::ostream& pl1, std::ostream& pl2, int32_t p, int32_t nref, float bkg_min, float y_max) {
  // Written as a negated test so that a NaN range is refused too.
  if (!(y_max - bkg_min > 0.0f)) return false;
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const int32_t n = points(p), nex = std::clamp(c.Nex, 0, IEXCL);

  // The intensities with the excluded points set to 0, in a copy: the profile outputs that
  // follow still see the pattern as it was refined.
  std::vector<float> y(static_cast<std::size_t>(n)), yc(static_cast<std::size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    y[std::size_t(i - 1)] = a.Y(i, p);
    yc[std::size_t(i - 1)] = a.YC(i, p);
  }
  for (int32_t j = 1; j <= nex && n > 0; ++j) {
    const int32_t i1 = limit_point(p, c.Excl_Low(j)), i2 = limit_point(p, c.Excl_High(j));
    for (int32_t i = i1; i <= i2; ++i) y[std::size_t(i - 1)] = yc[std::size_t(i - 1)] = 0.0f;
  }
  const float step = c.Step;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = a.TXV(i, p), yi = y[std::size_t(i - 1)], yci = yc[std::size_t(i - 1)];
    fio::write_list(pl1, x, yi, yci, yi - yci);
    const int32_t tx = trunc_int(double(10.0f * x));
    // Edges are matched by tenths of an x unit, not by equality. With low 30 and step 0.05, the
    // point 29.95 gives 299 on both sides and is followed by a zero record at 29.95.
    for (int32_t j = 1; j <= nex; ++j) {
      const float low = c.Excl_Low(j), high = c.Excl_High(j);
      if (trunc_int(double(10.0f * (low - step))) == tx) fio::write_list(pl1, low - step, 0.0f, 0.0f, 0.0f);
      else if (trunc_int(double(10.0f * high)) == tx) fio::write_list(pl1, high + step, 0.0f, 0.0f, 0.0f);
    }
  }
  for (int32_t r = 1; r <= nref; ++r) {
    const int32_t t = trunc_int(double(10.0f * a.REFS(r, 2, p)));
    bool inside = false;
    // The comparison is strict and in tenths, on the stored position without shifts. For limits 30
    // and 40, 30.05 (300) is kept, 30.15 (301) is dropped and 40.05 (400) is kept.
    for (int32_t j = 1; j <= nex && !inside; ++j)
      inside = t > trunc_int(double(10.0f * c.Excl_Low(j))) && t < trunc_int(double(10.0f * c.Excl_High(j)));
    if (inside) continue;
    // 10 - trunc(IREFS / 1.4e8): the code word's phase field gives the level, so neighbouring
    // phases can share one.
    const float level = float(10 - a.IREFS(r, p) / 140000000);
    fio::write_list(pl2, plot_reflection_position(p, r), level, 0.8f);
  }
  return true;
}

void Write_Pl1_Pl2_B(std::ostream& pl1, std::ostream& pl2, int32_t p, int32_t nref, float bkg_min, float y_max) {
  const Refinement_Arrays& a = arrays();
  // Shifts and values are truncated separately before subtracting: with y_max 1000, a difference
  // of -30.7 prints as -30 - 250 = -280.
  const int32_t dshift = trunc_int(double(y_max / 4.0f)), bshift = trunc_int(double(bkg_min / 4.0f));
  for (int32_t i = 1; i <= points(p); ++i)
    fio::write(pl1, "(f14.4,4(1x,i8))", a.TXV(i, p), trunc_int(double(a.Y(i, p))), trunc_int(double(a.YC(i, p))),
               trunc_int(double(difference(p, i))) - dshift, trunc_int(double(Background_At_Point(i, p))) - bshift);
  // Truncated before it is multiplied: y_max 1000 gives 62, so phases 1, 2 and 3 lie at 0, -62 and
  // -124.
  const int32_t tick = trunc_int(double(y_max / 16.0f));
  reflection_lines(pl2, p, nref, [&](int32_t phase) { return tick * (1 - phase); });
}

void Write_Pl1_Pl2_C(std::ostream& pl1, std::ostream& pl2, int32_t p, int32_t nref, float bkg_min, float y_max) {
  const Refinement_Arrays& a = arrays();
  for (int32_t i = 1; i <= points(p); ++i)
    fio::write(pl1, "(5f14.4)", a.TXV(i, p), a.Y(i, p), a.YC(i, p), difference(p, i) - y_max / 4.0f,
               Background_At_Point(i, p) - bkg_min / 4.0f);
  // Stays real until the product is truncated, so y_max 1000 puts phase 3 at -125, where variant B
  // gives -124.
  const float tick = y_max / 16.0f;
  reflection_lines(pl2, p, nref, [&](int32_t phase) { return trunc_int(double(-tick * float(phase - 1))); });
}

void Write_Pl1_Pl2_A(int32_t p, int32_t nref, float bkg_min, float y_max) {
  // Tested before PlFiles opens anything, since opening in Replace mode would let an empty pair
  // take the place of earlier files.
  if (!(y_max - bkg_min > 0.0f)) return;
  PlFiles f(p);
  if (f.ok()) Write_Pl1_Pl2_A(f.pl1->out(), f.pl2->out(), p, nref, bkg_min, y_max);
}

void Write_Pl1_Pl2_B(int32_t p, int32_t nref, float bkg_min, float y_max) {
  PlFiles f(p);
  if (f.ok()) Write_Pl1_Pl2_B(f.pl1->out(), f.pl2->out(), p, nref, bkg_min, y_max);
}

void Write_Pl1_Pl2_C(int32_t p, int32_t nref, float bkg_min, float y_max) {
  PlFiles f(p);
  if (f.ok()) Write_Pl1_Pl2_C(f.pl1->out(), f.pl2->out(), p, nref, bkg_min, y_max);
}

}  // namespace kv
