// The reflections that reach each point of a pattern (KR = first + MaxREFLX last), the checks
// of the reflection set, the optional reflection and point listings, and the point loop that
// every profile path walks.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"  // locate_r
#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/reflections/kv_reflection_lists.h"  // Sort_Reflections
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_step_point.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Assigns a contiguous range of reflection indices to every point of a pattern, then walks the
// points with those ranges. Order_Reflections_Points turns each reflection's window into point
// numbers, marks the excluded points, packs the ranges into KR and checks the result, stopping the
// run if it is unusable. point_loop later unpacks KR, publishes the range in the cycle state and
// calls the two functions Profile_Path_Dispatch chose for the calculation mode. KR therefore has
// to be filled before a profile path runs, and both sides must use the same MaxREFLX.
constexpr int32_t PS_Pref1 = 12, PS_Pref2 = 13;
constexpr int32_t PS_Zero_Ph = 95, PS_SyCos_Ph = 96, PS_SySin_Ph = 97;
constexpr int32_t Npr_Split_Pv = 11, Npr_Tof_Pv = 7;
constexpr int32_t Mode_Cw_Neutrons = 1, Mode_Cw_Xrays = 5, Mode_Pv = 10;

// Indexed by the pattern's Uni code, 0 to 4; list_points clamps the code into that range before
// the lookup.
const char* const Unit_Names[5] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ", "  S-value "};

float phv(int32_t ph, int32_t slot, int32_t p) { return params().Phase_Values(ph, slot, p); }

[[noreturn]] void stop_box(const std::string& text) {
  Stop_Warning_Box(text, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops
}

// The window of reflection k on the pattern's axis, shift included.
void reflection_window(int32_t k, int32_t p, float& lo, float& hi) {
  Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  const float H = a.REFS(k, 1, p), x = a.REFS(k, 2, p), W = c.Wdt;
  // A phase number outside 1..NPHT gives profile 0, which selects the symmetric window; the phase
  // shifts are then read from phase 1 through q.
  const int32_t npr = (ph >= 1 && ph <= NPHT) ? php(ph, p).Npr : 0;
  float L = W * H;
  // Only the split profile has a separate right-hand width. With W = 10, H = 0.2 and HALFL = 0.3
  // the window runs from x - 2 to x + 3 before the shift.
  float R = npr == Npr_Split_Pv ? W * a.HALFL(k, p) : W * H;
  float s = 0.0f;
  const int32_t q = (ph >= 1 && ph <= NPHT) ? ph : 1;
  if (c.Uni == 1) {
    if (npr != Npr_Tof_Pv) {
      // The reciprocals of REFS 5 and 6 lengthen the two sides independently, so a small value on
      // one side stretches the window there.
      L = W * (H + 1.3862944f / a.REFS(k, 5, p));
      R = W * (H + 1.3862944f / a.REFS(k, 6, p));
    }
    // Profile 10 holds the whole time of flight, the others its variable part.
    const float d = a.REFS(k, 4, p);
    if (npr != 10) s = gv(GS_Zero, p) + data().Zero_i(p) + c.Dtt2_Total * d * d;
  } else if (c.Uni == 2) {
    const float d = a.REFS(k, 4, p);
    s = c.Dtt2_Total / (d * d) + gv(GS_Zero, p);
  } else {
    // x is in degrees: dividing by 114.59155, twice 57.29578, gives the cosine of half the angle,
    // while the sine takes the full angle. Pattern and phase shifts add up.
    s = gv(GS_Zero, p) + phv(q, PS_Zero_Ph, p) + (gv(GS_SyCos, p) + phv(q, PS_SyCos_Ph, p)) * std::cos(x / 114.59155f) +
        (gv(GS_SySin, p) + phv(q, PS_SySin_Ph, p)) * std::sin(x / 57.29578f);
  }
  lo = x - L + s;
  hi = x + R + s;
}

void list_reflections(int32_t p, int32_t nref) {
  Refinement_Arrays& a = arrays();
  for (int32_t k = 1; k <= nref; ++k) {
    const IrefsFields f = irefs_decode(a.IREFS(k, p));
    const bool vk = f.phase >= 1 && f.phase <= NPHT && ph(f.phase).Nvk != 0;
    // The heading is repeated every 100 reflections, at k = 1, 101, 201 and so on, and its IVK
    // column follows the phase of the reflection printed next.
    if ((k - 1) % 100 == 0)
      listing_line(vk ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                      : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
    std::string line = fio::line("(i5,i4,3i4)", k, f.wave, f.h, f.k, f.l);
    if (vk) line += fio::line("(i5)", a.IHKL(k, p));
    line += fio::line("(i6,6f14.5)", f.phase, a.REFS(k, 1, p), a.REFS(k, 2, p), a.REFS(k, 3, p), a.REFS(k, 4, p),
                      a.REFS(k, 5, p), a.REFS(k, 6, p));
    listing_line(line);
  }
}

void list_points(int32_t p, int32_t npts, const std::vector<int32_t>& first, const std::vector<int32_t>& last) {
  Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const std::string unit = Unit_Names[std::clamp(c.Uni, 0, 4)];
  if (data().CONST_STEP(p) != 0)
    listing_line(fio::line("(a,f10.4,a,f10.4,a,f10.5,a)", " Pattern from ", c.Thmin, " to ", c.Thmax, " in steps of ",
                           c.Step, unit));
  else
    listing_line(fio::line("(a,f10.4,a,f10.4,a,a)", "Pattern from ", c.Thmin, " to ", c.Thmax, " in", unit));
  listing_line("   " + unit + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
  for (int32_t i = 1; i <= npts; ++i) {
    const float b = Background_At_Point(i, p);
    listing_line(fio::line("(f12.4,4f14.2,2i5)", a.TXV(i, p), a.Y(i, p), b, a.Y(i, p) - b, a.VAR(i, p),
                           first[std::size_t(i - 1)], last[std::size_t(i - 1)]));
  }
}

void overlap_stop(int32_t p, int32_t i, int32_t count) {
  Write_Message_Line(" Excessive peak overlap! (see *.OUT)");
  listing_line(fio::line("(a,i3)", " => Excessive peak overlap for pattern ", p));
  listing_line(fio::line("(a,i6,a,i6,a)", "    at the ", i, "th step there are ", count, " reflections"));
  listing_line(" => Solutions: ");
  listing_line(fio::line("(a,f8.3)", "    Decrease the value of *WDT* which is now ", pat(p).Wdt));
  listing_line("    Perhaps the FWHM parameters give too broad peaks");
  listing_line("    Change the starting values of FWHM parameters!");
  listing_line("    The maximun allowed number of reflections contributing");
  listing_line(fio::line("(a,i6)", "    to a single point is: ", dims().MaxOVERL));
  stop_box(" Excessive peak overlap");
}

void check_reflection_set(int32_t p, int32_t npts) {
  Refinement_Arrays& a = arrays();
  const int32_t R = dims().MaxREFLX;
  for (int32_t i = 1; i <= npts; ++i) {
    const int32_t k = a.KR(i, p);
    // 0 means that no reflection reaches the point, and exactly R means that it is excluded;
    // neither holds a range to measure.
    if (k == 0 || k == R) continue;
    const int32_t first = k % R, last = (k / R) % R;
    // The count spans the whole index range, including reflections in between that do not reach
    // the point. Ring slots are chosen by index modulo MaxOVERL, so a longer range would make two
    // of its reflections share a slot.
    if (last - first + 1 > dims().MaxOVERL) overlap_stop(p, i, last - first + 1);
  }
  int32_t found = 0;
  for (int32_t i = 1; i <= npts && found == 0; ++i)
    if (a.KR(i, p) != 0 && a.KR(i, p) != R) found = i;
  // stop_box must not return here: with found still 0, the next statement would read KR at point
  // 0.
  if (found == 0) stop_box(" NO REFLECTIONS FOUND -> Check your input data");
  const int32_t first = a.KR(found, p) % R;
  if (first >= 1 && a.REFS(first, 2, p) >= pat(p).AsyLim && params().Phase_Numbers(1, PS_Asy1, p) > 0 &&
      pat(p).Uni == 0) {
    listing_line(" => Asymmetry parameters usage invalid !!");
    // Where the control file says so: the first reflection already lies beyond the angle up
    // to which the asymmetry is applied, while Asy1 is refined.
    Write_Message_Line(" => Pattern " + std::to_string(p) + ": Asy1 of phase 1 is refined, but the first reflection lies" +
                       " beyond AsyLim (" + fio::trim(fio::adjustl(fio::line("(f10.3)", pat(p).AsyLim))) + ")");
    Write_Message_Line(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    stop_box(" Asymmetry parameters usage invalid !!");
  }
  for (int32_t ph = 1; ph <= std::min(runc().Nph, NPHT); ++ph) {
    // Both values count as zero within 1.0e-7, and a positive parameter number for Pref2 is what
    // marks it as refined.
    if (std::fabs(phv(ph, PS_Pref1, p)) <= 1.0e-7f && std::fabs(phv(ph, PS_Pref2, p)) <= 1.0e-7f &&
        params().Phase_Numbers(ph, PS_Pref2, p) > 0) {
      listing_line(" => Preferred orientation usage invalid !!");
      Write_Message_Line(" => Phase " + std::to_string(ph) + ", pattern " + std::to_string(p) +
                         ": Pref2 is refined while Pref1 and Pref2 are both 0");
      Write_Message_Line(" Preferred orientation usage invalid !!");
      stop_box(" Preferred orientation usage invalid !!");
    }
  }
}

}  // namespace

// Integer division drops the remainder, so 25 refined parameters over 2 patterns give 12; the
// lower bound of 1 avoids dividing by zero patterns.
int32_t params_per_pattern() { return codes().Refined_Count / std::max(dims().npatt, 1); }

// Returns a 1-based point number, by arithmetic for a constant step and by searching the TXV
// column otherwise. The search result is raised to at least 1, and an empty pattern gives 1 before
// the address of its first point is taken.
int32_t point_number(float x, int32_t p, int32_t npts) {
  const Pattern_Controls& c = pat(p);
  if (data().CONST_STEP(p) != 0) return step_point(x, c.Thmin, c.Step, npts);
  if (npts <= 0) return 1;
  return std::max(1, murv::locate_r(std::span<const float>(&arrays().TXV(1, p), std::size_t(npts)), npts, x));
}

// Element i - 1 belongs to point i. Both ends of an excluded region are marked, and overlapping
// regions simply set the same flags again.
std::vector<bool> excluded_points(int32_t p, int32_t npts) {
  std::vector<bool> ex(std::size_t(std::max(npts, 0)), false);
  const Pattern_Controls& c = pat(p);
  for (int32_t r = 1; r <= std::min(c.Nex, IEXCL); ++r) {
    // A region ending at or below the pattern's start is skipped; otherwise the search's lower
    // bound of 1 could turn it into the range 1..1 and exclude the first point.
    if (!(c.Excl_High(r) > c.Thmin)) continue;
    const int32_t lo = point_number(c.Excl_Low(r), p, npts), hi = point_number(c.Excl_High(r), p, npts);
    for (int32_t i = std::max(lo, 1); i <= std::min(hi, npts); ++i) ex[std::size_t(i - 1)] = true;
    // Regions after one that reaches the last point are not read, so the list has to be in
    // ascending order.
    if (hi >= npts) break;
  }
  return ex;
}

void Order_Reflections_Points(int32_t p, int32_t npts) {
  Refinement_Arrays& a = arrays();
  const int32_t R = dims().MaxREFLX;
  int32_t nref = 0;
  for (int32_t ph = 1; ph <= std::min(runc().Nph, NPHT); ++ph) nref += NREF(ph, p);
  nref = std::min(nref, R - 1);  // KR packs first and last below MaxREFLX
  Write_Message_Value(" Ordering reflections contributing to each point for pattern:", p, 0.0f, 1);
  // Sorting comes before the windows are mapped because first and last are positions in the
  // reflection list; reordering it afterwards would make KR point at other reflections.
  if (runc().Nph > 1) Sort_Reflections(p, R, Sort_All_Phases);
  std::vector<int32_t> first(std::size_t(npts), 0), last(std::size_t(npts), 0);
  if (pat(p).Ls3 != 0 && nref > 0) list_reflections(p, nref);
  for (int32_t k = 1; k <= nref; ++k) {
    float lo = 0, hi = 0;
    reflection_window(k, p, lo, hi);
    // The limits keep the indices within the 1..npts entries of first and last. When the end falls
    // below the start, as with npts = 0, the loop adds nothing.
    const int32_t ilo = std::min(std::max(point_number(lo, p, npts), 1), std::max(npts, 1));
    const int32_t ihi = std::min(point_number(hi, p, npts), npts);
    for (int32_t i = ilo; i <= ihi; ++i) {
      // k rises, so last is overwritten and ends as the largest index while first keeps the
      // smallest. If reflection 3 covers points 10 to 20 and reflection 5 covers 15 to 30, point
      // 16 gets 3..5, with 4 included whether or not it reaches the point.
      last[std::size_t(i - 1)] = k;
      if (first[std::size_t(i - 1)] == 0) first[std::size_t(i - 1)] = k;
    }
  }
  const std::vector<bool> ex = excluded_points(p, npts);
  for (int32_t i = 1; i <= npts; ++i)
    if (ex[std::size_t(i - 1)]) {
      // The pair 0, 1 packs to exactly R, which tells an excluded point from an empty one (0). It
      // is set after the window loop, which would otherwise overwrite it.
      first[std::size_t(i - 1)] = 0;
      last[std::size_t(i - 1)] = 1;
    }
  for (int32_t i = 1; i <= npts; ++i)
    if (first[std::size_t(i - 1)] > 1) {
      // At most one point is changed, the earliest whose range starts after reflection 1. A range
      // 3..5 becomes 1..5, and the overlap check then counts 5 reflections instead of 3.
      first[std::size_t(i - 1)] = 1;
      break;
    }
  // With R = 1000, first = 3 and last = 7 pack to 7003; 7003 % 1000 and 7003 / 1000 give them
  // back. The product is formed in int32_t, which holds the largest possible value, R * R - 1, for
  // R up to 46340.
  for (int32_t i = 1; i <= npts; ++i) a.KR(i, p) = R * last[std::size_t(i - 1)] + first[std::size_t(i - 1)];
  // Listed before the checks, so the ranges are already written if a check stops the run.
  if (pat(p).Ls2 == 1) list_points(p, npts, first, last);
  check_reflection_set(p, npts);
}

void point_loop(int32_t p, const ReflectionParamsFn& params_fn, const CalcProfileFn& profile, bool& neg_g,
                bool& neg_l) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  const int32_t R = dims().MaxREFLX;
  const int32_t npts = data().NPTS(p);
  // The lowest reflection whose parameters have not been computed in this pass.
  int32_t next = 1;
  // Nothing in the loop reads the normal matrix: its terms are added in batches of points.
  const Observation_Batch batch;
  for (int32_t i = 1; i <= npts; ++i) {
    const float x = a.TXV(i, p);
    const int32_t k = a.KR(i, p);
    // Excluded points are left out entirely: they enter neither Nin nor the profile calculation.
    if (k == R) continue;
    const int32_t first = k % R, last = (k / R) % R;
    // calc_profile takes its summation range from these two fields, so they are set before the
    // call; a first of 0 leaves its sum empty and only the background part remains.
    cs.Cur_First(p) = first;
    cs.Cur_Last(p) = last;
    cs.Nin(p) += 1;
    if (first != 0 && last != 0) {
      cs.Nc(p) += 1;
      // Each reflection's parameters are computed once, just before the first point that needs
      // them, because ring slots are reused as k grows. With next = 4 and last = 6, reflections 4,
      // 5 and 6 are prepared and next becomes 7; a later point with last = 5 prepares nothing.
      if (last >= next) {
        if (params_fn)
          for (int32_t r = next; r <= last; ++r) params_fn(r, p, neg_g, neg_l);
        next = last + 1;
      }
      if (profile) profile(i, p, x);
    } else if (cs.Bkg_Recompute(p)) {
      // A point without reflections is calculated only while Bkg_Recompute is set for the pattern;
      // it counts in Nin but not in Nc.
      if (profile) profile(i, p, x);
    }
  }
}

void Profile_Path_Dispatch(int32_t p, bool& neg_g, bool& neg_l) {
  const CycleLinks& l = cycle_links();
  const int32_t mode = setup().Cal_Mode_Patt(p);
  // Modes 1 and 5 take the fast path, which stops the run for profiles other than 5, 7 and 12.
  // Modes from 10 up take the Pv path, and the rest, such as 2 or 6, the general one.
  if (mode == Mode_Cw_Neutrons || mode == Mode_Cw_Xrays)
    point_loop(p, l.Reflection_Params_Cw_Fast, l.Calc_Profile_Cw_Fast, neg_g, neg_l);
  else if (mode >= Mode_Pv)
    point_loop(p, l.Reflection_Params_Pv, l.Calc_Profile_Pv, neg_g, neg_l);
  else
    point_loop(p, l.Reflection_Params_Cw, l.Calc_Profile_Cw, neg_g, neg_l);
}

}  // namespace kv
