// The point-contribution file of a profile-matching phase: the points at its peaks and, at
// each, the contribution jLP CORR Omega A of each of its reflections, eight a line, in the
// layout Read_Spr_File reads back.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "refinement/control_file/kv_spr_file.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_step_point.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

int32_t reflection_total(int32_t n) {
  int32_t t = 0;
  // Both limits guard the arrays: the phase count is held to the NPHT phases, and the sum to the
  // MaxREFLX reflections.
  for (int32_t q = 1; q <= std::clamp(runc().Nph, 0, NPHT); ++q) t += NREF(q, n);
  return std::min(t, dims().MaxREFLX);
}

// The peak position of reflection r as the profile of the pattern places it.
float peak_position(int32_t r, int32_t n) {
  const Refinement_Arrays& a = arrays();
  // Outside time of flight the profile code gives the position. In time of flight, Npr 10 takes
  // the stored position as it is; other profiles add the zero shift and a term in d squared, each
  // the sum of a refined and a per-pattern part. A zero of 2 and a coefficient of -1.5 at d = 2
  // move the peak by 2 - 6 = -4.
  if (pat(n).Uni != 1) return prf_reflection_position(n, r);
  if (php(irefs_phase(a.IREFS(r, n)), n).Npr == 10) return a.REFS(r, 2, n);
  const float d = a.REFS(r, 4, n);
  return a.REFS(r, 2, n) + gv(GS_Zero, n) + data().Zero_i(n) + (gv(GS_Dtt2, n) + data().Dtt2_i(n)) * d * d;
}

bool excluded(int32_t n, float T) {
  const Pattern_Controls& c = pat(n);
  // Both ends of a region count as excluded, and Nex is held to the size of the table.
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e)
    if (c.Excl_Low(e) <= T && T <= c.Excl_High(e)) return true;
  return false;
}

}  // namespace

Spr_Points spr_peak_points(int32_t n, int32_t npts) {
  Spr_Points s;
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(n);
  const int32_t total = reflection_total(n);
  s.numbers.assign(std::size_t(total), 0);
  const std::span<const float> x(&a.TXV(1, n), std::size_t(std::max(npts, 0)));
  for (int32_t q = 1; q <= std::clamp(runc().Nph, 0, NPHT); ++q) {
    if (ph(q).Jbt != 2) continue;
    // With several phases of Jbt 2, the phase and the numbers of the last one remain, while the
    // points of all of them accumulate.
    s.phase = q;
    std::fill(s.numbers.begin(), s.numbers.end(), 0);
    int32_t count = 0;
    for (int32_t r = 1; r <= total; ++r) {
      const int32_t code = a.IREFS(r, n);
      if (irefs_phase(code) != q || irefs_wave(code) != 1) continue;
      // Numbered before the range tests, so a reflection whose peak is excluded or out of range
      // still takes a number and those after it keep their place in the phase's list.
      s.numbers[std::size_t(r - 1)] = ++count;
      const float T = peak_position(r, n);
      if (T > c.Thmax || excluded(n, T)) continue;
      int32_t i = 0;
      // A constant step lets the index be computed from the position; otherwise the point is
      // searched for in the ordered abscissae. An index outside 1 to npts is dropped below, which
      // is how peaks before the first point are removed.
      if (data().CONST_STEP(n) == 1) i = step_point(T, c.Thmin, c.Step, npts);
      else i = murv::locate_r(x, npts, T);
      if (i >= 1 && i <= npts) s.points.push_back(i);
    }
  }
  // Every peak point once, in point order, whichever phase's reflection put it there.
  std::sort(s.points.begin(), s.points.end());
  // unique removes only neighbouring repeats, so the sort must come first.
  s.points.erase(std::unique(s.points.begin(), s.points.end()), s.points.end());
  return s;
}

std::string spr_output_name(int32_t n) {
  const std::string_view name = pat(n).Spr_File_Name.trimmed();
  return spr_file_path(name.empty() ? front().Job_Code() : name);
}

void Write_Spr_File(std::ostream& out, int32_t n, int32_t npts) {
  const Refinement_Arrays& a = arrays();
  const int32_t uni = pat(n).Uni;
  const int32_t R = dims().MaxREFLX;
  const Spr_Points s = spr_peak_points(n, npts);
  const int32_t npoi = int32_t(s.points.size());
  // KR packs two reflection indices as first + R x last: with R = 1000, 12005 means 5 to 12. The
  // points are sorted, so this is the last reflection reaching the highest peak point.
  const int32_t neff = npoi > 0 ? (a.KR(s.points.back(), n) / R) % R : 0;
  fio::write(out, "(a)", "! Npoi  Neff x-unit");
  fio::write(out, "(3i6)", npoi, neff, uni);
  // For other units the file ends after the counts.
  if (uni != 0 && uni != 1) return;
  fio::write(out, "(a,a)", "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ",
             uni == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2");
  fio::write(out, "(a)", "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
  // A time-of-flight run of one phase writes the calculated profile; otherwise the phase's
  // own calculated intensity, the sum of its contributions times Scale and FF.
  const bool tof_single = uni == 1 && runc().Nph == 1;
  const float scale = s.phase > 0 ? params().Phase_Values(s.phase, PS_Scale, n) : 0.0f;
  const fio::Format& block = fio::format("(24x,8f12.4)");
  std::vector<float> contrib;
  for (int32_t N = 1; N <= npoi; ++N) {
    const int32_t i = s.points[std::size_t(N - 1)];
    const float b = Background_At_Point(i, n);
    const float x = a.TXV(i, n);
    const int32_t kr = a.KR(i, n);
    // A first index of 0 means that no reflection reaches the point, and the loop below is
    // skipped.
    const int32_t first = kr % R, last = (kr / R) % R;
    contrib.clear();
    int32_t nref1 = 0, r_first = 0, r_last = 0;
    float sum = 0.0f;
    if (kr != R && first != 0)
      for (int32_t r = first; r <= last; ++r) {
        const int32_t code = a.IREFS(r, n);
        // For Uni 0 this is the same selection as in spr_peak_points, so the reflections kept here
        // have consecutive numbers and the first number and the count describe the whole range.
        if (irefs_phase(code) != s.phase || (uni == 0 && irefs_wave(code) != 1)) continue;
        const float c = uni == 0 ? cw_peak_contribution(r, n, x, false).jlpc : tof_peak_contribution(r, n, x).jlpc;
        if (contrib.empty()) {
          // The file gets the number within the phase, while r_first and r_last keep the indices
          // in the full list, needed to look up the two positions.
          nref1 = r <= int32_t(s.numbers.size()) ? s.numbers[std::size_t(r - 1)] : 0;
          r_first = r;
        }
        r_last = r;
        contrib.push_back(c);
        sum += scale * c * a.FF(r, n);
      }
    const int32_t m = int32_t(contrib.size());
    // A point observed below its background is written as 0, not as a negative intensity.
    const float net = std::max(0.0f, a.Y(i, n) - b);
    const float calc = tof_single ? a.YC(i, n) : sum;
    // With nref1 = 12 and five contributions the range is 12 to 16. With none, the line shows 0
    // and -1 and no block follows it.
    fio::write(out, "(4i6,7f12.3)", N, i, nref1, nref1 + m - 1, net, a.VAR(i, n), calc, b, x,
               r_first > 0 ? a.REFS(r_first, 2, n) : 0.0f, r_last > 0 ? a.REFS(r_last, 2, n) : 0.0f);
    if (m == 0) continue;
    fio::OutItems items;
    for (float v : contrib) fio::add_item(items, v);
    // The format is reused until the items run out: 19 contributions take lines of 8, 8 and 3,
    // each indented by 24 blanks.
    fio::write_items(out, block, items);
  }
}

void Write_Spr_File(int32_t n, int32_t npts) {
  fio::UnitTable& units = front().Units;
  const int unit = units.free_unit();
  const std::string path = spr_output_name(n);
  // A lack of free units is turned into an error status, so it is reported in the same way as a
  // failed opening.
  const fio::Status st = unit > 0 ? units.open(unit, path, fio::OpenMode::Replace)
                                  : fio::Status::error(1, "no free unit");
  if (!st.ok()) {
    Stop_Warning_Box(" => Error opening file: " + path + " (" + st.message + ")", 0);
    return;
  }
  Write_Spr_File(units.find(unit)->out(), n, npts);
  units.close(unit);
}

}  // namespace kv
