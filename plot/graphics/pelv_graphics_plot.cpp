// The limits and the layout of the 2-D plot.
#include <algorithm>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace pelv {
namespace {

// Does nothing while the main window is closed, so the limits can be worked out without it.
void enable_item(int32_t item, bool on) {
  if (root_window.window_open) kit::res::command_enable(0, item, on);
}

// The tick rows of each phase inside a zone of height zone below the data: rows 7 units
// long, 1 apart, the first 2 units down, the difference zero 11 units under the last row.
void lay_out_ticks(float zone) {
  Graphics_State& g = graphics_state;
  const int32_t n = std::min(g.PRFPhases, Max_Prf_Phases);
  if (n < 1) return;
  // The unit divides by the true phase count while rows are laid out for at most Max_Prf_Phases.
  // Heights are measured up from the difference zero: a zone of 140 with one phase gives a unit of
  // 5, a tick top at 90 and a bottom at 55.
  g.TickUnit = zone / float(8 * g.PRFPhases + 20);
  for (int32_t p = 1; p <= n; ++p) {
    g.ReflTickTop(p) = zone - float(8 * p + 2) * g.TickUnit;
    g.ReflTickBottom(p) = zone - float(8 * p + 9) * g.TickUnit;
  }
}

// The x range of a profile without the excluded regions that touch its sides.
std::pair<float, float> narrowed_range(const murv::Diffraction_Pattern& pat, const Profile_Info& info) {
  // Regions are taken in stored order, each against the limits narrowed so far, so a region
  // adjoining an earlier one narrows further. With data from 10 to 100, a region 0 to 15 moves lo
  // to 15. Regions covering the whole profile leave hi at or below lo, which the callers test for.
  float lo = pat.xmin, hi = pat.xmax;
  for (int32_t r = 1; r <= std::min(info.nexcl, Max_Excluded_Regions); ++r) {
    const float a = info.excl_min(r), b = info.excl_max(r);
    if (a <= 0 || a <= lo) lo = std::max(lo, b);
    if (b >= hi) hi = std::min(hi, a);
  }
  return {lo, hi};
}

}  // namespace

// Rebuilds the limits, the active .prf profile, the mixed-variable flag and the mode from the
// loaded profiles. Returns false when there are none, with the old limits kept, though a
// calculation tool has been left by then.
bool Plot_ReMake_State() {
  Profile_Slots& s = profile_slots;
  Graphics_State& g = graphics_state;
  // The contour and 3-D views rebuild as from "multi"; a calculation tool is left first.
  if (Graphic_Mode() == "calculation") Set_Mode_Calculation(0);
  const int32_t n = s.nperfiles;
  if (n < 1) return false;

  g.FullXmin = s.Profiles(1).xmin;
  g.FullXmax = s.Profiles(1).xmax;
  g.FullYmin = s.Profiles(1).ymin;
  g.FullYmax = s.Profiles(1).ymax;
  for (int32_t k = 2; k <= n; ++k) {
    const murv::Diffraction_Pattern& p = s.Profiles(k);
    g.FullXmin = std::min(g.FullXmin, p.xmin);
    g.FullXmax = std::max(g.FullXmax, p.xmax);
    g.FullYmin = std::min(g.FullYmin, p.ymin);
    g.FullYmax = std::max(g.FullYmax, p.ymax);
  }
  if (plot_preferences.ignore_excluded_at_sides) {
    float lo = 0, hi = 0;
    for (int32_t k = 1; k <= n; ++k) {
      const auto [a, b] = narrowed_range(s.Profiles(k), s.Profiles_Info(k));
      lo = k == 1 ? a : std::min(lo, a);
      hi = k == 1 ? b : std::max(hi, b);
    }
    // If the excluded regions leave no range at all, the full data range stays.
    if (hi > lo) {
      g.FullXmin = lo;
      g.FullXmax = hi;
    }
  }
  g.PlotXmin = g.FullXmin;
  g.PlotXmax = g.FullXmax;
  // Intensities from 0 to 1000 give a plot from -50 to 1050, a difference zero at -140 and a .prf
  // lower limit of -200.
  const float r = g.FullYmax - g.FullYmin;
  g.PlotYmax = g.FullYmax + 0.05f * r;
  g.PlotYmin = g.FullYmin - 0.05f * r;
  g.ContourYmin = 1;
  g.ContourYmax = n;
  g.DiffZone = 0.14f * r;
  g.DiffOffset = g.FullYmin - 0.14f * r;
  g.PRFYmin = g.FullYmin - 0.2f * r;
  enable_item(40016, true);

  // The first .prf profile in slot order becomes the active one. Its lower limit then replaces the
  // 5 % margin, making room for the ticks and the difference curve.
  s.ProfilePRFloaded = false;
  s.ProfilePRFactive = 0;
  for (int32_t k = 1; k <= n; ++k) {
    if (s.Profiles_Info(k).is_prf()) {
      s.ProfilePRFactive = k;
      s.ProfilePRFloaded = true;
      break;
    }
  }
  if (s.ProfilePRFloaded) {
    g.PlotYmin = g.PRFYmin;
    g.PRFPhases = s.Profiles_Info(s.ProfilePRFactive).nphases;
    lay_out_ticks(g.DiffZone);
  }

  xspace.MixedXspace = false;
  const std::string var(s.Profiles(1).scattering_variable.trimmed());
  for (int32_t k = 2; k <= n; ++k) {
    if (s.Profiles(k).scattering_variable.trimmed() != var) {
      xspace.MixedXspace = true;
      break;
    }
  }
  // These two items are unchanged in the single, multi and calculation columns of the state table,
  // so the mode set below keeps what is chosen here.
  enable_item(40042, !xspace.MixedXspace && var == "2theta");
  enable_item(40043, !xspace.MixedXspace && var == "TOF");

  if (n == 1) {
    // Calculation 0 comes first because it clears the tool checks and sets items that the single
    // column leaves unchanged.
    Set_Mode_Calculation(0);
    Set_Mode_Single();
    calc_lists.sel_peaks.clear();
    calc_lists.bkg_points.clear();
    calc_lists.hklgen.clear();
    // This must follow the mode change, whose columns enable several of these items again.
    if (s.ProfilePRFloaded)
      for (int32_t item : {40024, 40095, 40099, 40120, 40138, 40139, 40154}) enable_item(item, false);
  } else {
    Set_Mode_Multi();
  }
  return true;
}

// Resets the x limits alone, by the same rule as Plot_ReMake_State; the y and contour limits stay
// as they are.
void Calc_Contour_Limits() {
  const Profile_Slots& s = profile_slots;
  Graphics_State& g = graphics_state;
  const int32_t n = s.nperfiles;
  if (n < 1) return;
  float lo = s.Profiles(1).xmin, hi = s.Profiles(1).xmax;
  for (int32_t k = 2; k <= n; ++k) lo = std::min(lo, s.Profiles(k).xmin), hi = std::max(hi, s.Profiles(k).xmax);
  if (plot_preferences.ignore_excluded_at_sides) {
    float a0 = 0, b0 = 0;
    for (int32_t k = 1; k <= n; ++k) {
      const auto [a, b] = narrowed_range(s.Profiles(k), s.Profiles_Info(k));
      a0 = k == 1 ? a : std::min(a0, a);
      b0 = k == 1 ? b : std::max(b0, b);
    }
    if (b0 > a0) lo = a0, hi = b0;
  }
  g.FullXmin = g.PlotXmin = lo;
  g.FullXmax = g.PlotXmax = hi;
}

// Fits the y limits to the points strictly inside the present x range, over all loaded profiles.
void Calc_Focus_Limits() {
  Graphics_State& g = graphics_state;
  const Profile_Slots& s = profile_slots;
  // The limits start reversed so that the points found pull them into place. With no point inside,
  // or a single intensity level, lo is not below hi and the old limits stay.
  float lo = g.FullYmax, hi = g.FullYmin;
  for (int32_t k = 1; k <= s.nperfiles; ++k) {
    const murv::Diffraction_Pattern& p = s.Profiles(k);
    for (int32_t i = 1; i <= p.npts; ++i) {
      if (p.x(i) > g.PlotXmin && p.x(i) < g.PlotXmax) {
        lo = std::min(lo, p.y(i));
        hi = std::max(hi, p.y(i));
      }
    }
  }
  if (lo >= hi) return;
  const float gap = 0.05f * (hi - lo);
  g.PlotYmax = hi + gap;
  lo -= gap;
  if (s.ProfilePRFloaded) {
    // The zones scale with the padded height: intensities 0 to 100 give -5 to 105, so r is 110,
    // the difference zero -20.4 and the lower limit -27. With the ticks shown but no difference
    // curve, the plot ends at the lowest tick row instead.
    const float r = g.PlotYmax - lo;
    g.DiffOffset = lo - 0.14f * r;
    g.PRFYmin = lo - 0.2f * r;
    lay_out_ticks(0.14f * r);
    if (graphics_state.ShowYdif) lo = g.PRFYmin;
    else if (graphics_state.ShowRefl && g.PRFPhases >= 1)
      lo = g.DiffOffset + g.ReflTickBottom(std::min(g.PRFPhases, Max_Prf_Phases));
  }
  g.PlotYmin = lo;
}

}  // namespace pelv
