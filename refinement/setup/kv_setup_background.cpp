// The background of each profile pattern at set-up: the model named in the listing, the points
// and coefficients with their codes, the codes of points in excluded regions fixed, the size
// limit of Fourier filtering, the additional background profiles read from files, and the
// values of BK known before the first cycle (polynomial and Debye terms, cosine and Chebychev
// series, a background file, linear or cubic-spline interpolation between points).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "murvlib/murv_math_general.h"  // locate_r, spline, splint, sind_sp, cosd_sp
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_step_point.h"
#include "runtime/list.h"
#include "runtime/numeric.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Kind_Bac_File = 12, Unit_Bac = 12, Unit_Extra_Bac = 99;
constexpr float Four_Pi = 12.566371f;
// Passed to murv::spline for both ends of the curve in spline_interpolation.
constexpr float Natural_End = 9.9e32f;

// The signed background kind of the control file.
int32_t signed_nba(int32_t p) { return pat(p).Bkg_Sign == -1 ? -pat(p).Nba : pat(p).Nba; }

void write_six(const char* fmt, int32_t p, int32_t first, bool codes) {
  float v[6];
  // Six coefficients or six codes are copied from consecutive numbers, so first = 13 covers 13 to
  // 18. The format must have room for six numbers.
  for (int32_t k = 0; k < 6; ++k) v[k] = codes ? coeff_code(first + k, p) : coeff(first + k, p);
  out7(fmt, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// ---- set-up values --------------------------------------------------------------------------

void polynomial(int32_t p, bool debye) {
  const int32_t n = data().NPTS(p);
  Refinement_Arrays& ar = arrays();
  const float bkpos = pat(p).Bkpos, lambda = pat(p).Lambda_Pair(1);
  // One element more than the 24 coefficients, so that the indices match the coefficient numbers;
  // element 0 is not used.
  float c[25];
  for (int32_t j = 1; j <= 24; ++j) c[j] = coeff(j, p);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = ar.TXV(i, p);
    // The polynomial runs in the relative distance from the origin: with Bkpos 40 and x = 60, t is
    // 0.5. Bkpos must not be zero.
    const float t = x / bkpos - 1.0f, t2 = t * t, t3 = t2 * t, t4 = t2 * t2;
    // Coefficients 1 to 9 multiply t to the powers 0 to 8, the last five sharing the factor t4.
    // Coefficients 10 to 12 multiply 1/x, 1/x² and 1/x³, so a point at x = 0 has no finite value.
    float bk = c[1] + c[2] * t + c[3] * t2 + c[4] * t3 + t4 * (c[5] + c[6] * t + c[7] * t2 + c[8] * t3 + c[9] * t4) +
               c[10] / x + c[11] / (x * x) + c[12] / (x * x * x);
    if (debye) {
      // The angle x is halved and taken in degrees: x = 60 and a wavelength of 1.54 give q =
      // 12.566 × 0.5 / 1.54, about 4.08.
      const float q = Four_Pi * murv::sind_sp(x / 2.0f) / lambda;
      for (int32_t k = 1; k <= 6; ++k) {
        const float u = q * c[18 + k];
        // Coefficients 13 to 18 are the amplitudes and 19 to 24 the distances of the six Debye
        // terms. Near u = 0 the ratio sin(u)/u is replaced by its limit 1, which avoids 0/0 when a
        // distance is zero.
        bk += std::fabs(u) < 1e-4f ? c[12 + k] : c[12 + k] * std::sin(u) / u;
      }
    }
    ar.BK(i, p) = bk;
  }
}

void cosine_series(int32_t p) {
  const Pattern_Controls& pc = pat(p);
  // With Uni 1 the range is stretched so that Thmax falls at 180 degrees; with Thmax 20, b is 9
  // and x = 10 gives 90 degrees for k = 2. Otherwise x is used unscaled.
  const float b = pc.Uni == 1 ? 180.0f / pc.Thmax : 1.0f;
  Refinement_Arrays& ar = arrays();
  for (int32_t i = 1; i <= data().NPTS(p); ++i) {
    const float x = ar.TXV(i, p);
    float bk = coeff(1, p);
    for (int32_t k = 2; k <= 18; ++k) bk += coeff(k, p) * murv::cosd_sp(float(k - 1) * b * x);
    ar.BK(i, p) = bk;
  }
}

void chebychev_series(int32_t p) {
  const Pattern_Controls& pc = pat(p);
  Refinement_Arrays& ar = arrays();
  // Maps the range Thmin to Thmax onto -1 to 1, so the two limits must differ. With limits 10 and
  // 110, mid is 60 and scale 0.02, and x = 85 gives t = 0.5.
  const float mid = (pc.Thmin + pc.Thmax) / 2.0f, scale = 2.0f / (pc.Thmax - pc.Thmin);
  for (int32_t i = 1; i <= data().NPTS(p); ++i) {
    // The clamp keeps acos defined when rounding or a point outside the limits pushes t past 1 or
    // -1; such a point takes the value at the nearer end.
    const float t = std::clamp((ar.TXV(i, p) - mid) * scale, -1.0f, 1.0f);
    const float theta = std::acos(t);
    float bk = coeff(1, p);
    // The Chebychev polynomial of order k at t is cos(k acos t), so no recurrence is needed. At t
    // = 0.5, theta is 60 degrees and the second order gives cos 120° = -0.5.
    for (int32_t k = 1; k <= 23; ++k) bk += coeff(k + 1, p) * std::cos(float(k) * theta);
    ar.BK(i, p) = bk;
  }
}

// The message line that names a background file and the line where its reading stopped.
void name_file_line(std::string_view name, std::size_t line, std::string_view what) {
  Write_Message_Line(" => Background file " + std::string(name) + " at line " + std::to_string(line) + ": " +
                     std::string(what));
}

[[noreturn]] void bac_end(fio::Unit& u) {
  name_file_line(u.name(), u.in().line_number(), "the file ends or cannot be read");
  // Declared noreturn, the routine relies on stop not coming back; its callers go on without a
  // return of their own.
  stop(" End of file *.BAC ");
}

// A background value that is not a finite number ("NaN", "Infinity", 1e40 beyond single
// precision) would spoil every computed count: the run stops at its line (a list read over
// several lines names its first line and the value's place in it).
void check_finite(std::string_view name, std::size_t line, std::span<const float> values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (std::isfinite(values[k])) continue;
    name_file_line(name, line,
                   values.size() == 1 ? std::string("a background value that is not a finite number")
                                      : "value " + std::to_string(k + 1) +
                                            " of the list read from this line on is not a finite number");
    stop(" Background value not a finite number ");
  }
}

// A background file as read (Nba 1, -2): one title line, then NPTS values of a constant-step
// pattern, or (x, y) lines of which y is taken; at most NPTS values, the missing ones 0.
void background_file(int32_t p) {
  Open_Run_File(Kind_Bac_File, p, 0);
  fio::Unit* u = run_unit(Unit_Bac);
  if (Run_Failed() || u == nullptr) stop(Run_Message());
  fio::LineReader& in = u->in();
  const int32_t n = data().NPTS(p);
  std::span<float> bk = arrays().BK.column(p);
  // Cleared first, because a file of (x, y) lines may end early and the points it does not reach
  // must read 0.
  std::fill(bk.begin(), bk.begin() + std::min<std::size_t>(bk.size(), std::size_t(std::max(n, 0))), 0.0f);
  std::string rec;
  if (!in.next(rec)) bac_end(*u);
  if (data().CONST_STEP(p) == 1) {
    // The line number is taken before the list is read, because the read moves it on and a message
    // about a bad value has to name the line where the list began.
    const std::size_t first = in.line_number() + 1;
    // A constant-step file must supply all NPTS values; a short one stops the run, whereas a short
    // (x, y) file is accepted.
    if (n > 0 && !fio::read_list(in, bk.subspan(0, std::size_t(n))).ok()) bac_end(*u);
    check_finite(u->name(), first, bk.subspan(0, std::size_t(std::max(n, 0))));
  } else {
    int32_t k = 0;
    // Heights are given to the points in file order; x is read but not compared with the point's
    // position. Lines starting with "!" do not count as points, and the first line that cannot be
    // read as two numbers ends the reading.
    while (k < n && in.next(rec)) {
      std::string_view line(rec);
      line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
      if (line.substr(0, 1) == "!") continue;
      float x = 0, y = 0;
      if (!fio::read_list(line, x, y).ok()) break;
      check_finite(u->name(), in.line_number(), std::span<const float>(&y, 1));
      bk[std::size_t(k++)] = y;
    }
  }
  front().Units.close(Unit_Bac);
}

// The first point i1 of the interpolation: the point of x1 by the step, or by bisection.
int32_t first_point(int32_t p, float x1) {
  const Pattern_Controls& pc = pat(p);
  const int32_t n = data().NPTS(p);
  // With a constant step the position follows from arithmetic; otherwise the search depends on the
  // positions in TXV being in order.
  if (data().CONST_STEP(p) == 1) return step_point(x1, pc.Thmin, pc.Step, n);
  return murv::locate_r(std::span<const float>(arrays().TXV.column(p)), n, x1);
}

void fill_start(int32_t p, int32_t i1, float h1) {
  // Points up to and including i1 get the height of the first background point. The interpolation
  // then starts at i1 and sets that point again.
  const int32_t last = std::min(i1, data().NPTS(p));
  for (int32_t i = 1; i <= last; ++i) arrays().BK(i, p) = h1;
}

// The background points and heights, with the end point at Thmax appended when asked.
void background_points(int32_t p, int32_t n, std::vector<float>& x, std::vector<float>& h) {
  x.assign(std::size_t(n), 0.0f);
  h.assign(std::size_t(n), 0.0f);
  for (int32_t j = 1; j <= n; ++j) {
    // The position index is capped at IBACP, the last one used here. The end point at Thmax is not
    // added in this routine; both callers push it themselves.
    x[std::size_t(j - 1)] = pat(p).Bkg_Position(std::min(j, IBACP));
    h[std::size_t(j - 1)] = coeff(j, p);
  }
}

void linear_interpolation(int32_t p) {
  const Pattern_Controls& pc = pat(p);
  const int32_t npts = data().NPTS(p), nb = std::min(pc.Nba, IBACP);
  std::vector<float> x, h;
  background_points(p, nb, x, h);
  int32_t i1 = 1;
  // If the first background point lies below Thmin there is nothing to fill, and the loop starts
  // at point 1, moving j forward to the segment that holds it.
  if (x[0] >= pc.Thmin) {
    i1 = first_point(p, x[0]);
    fill_start(p, i1, h[0]);
  }
  // The last height is carried flat to Thmax, so points beyond the last given position still have
  // a segment to lie in.
  if (x.back() <= pc.Thmax) x.push_back(pc.Thmax), h.push_back(h.back());
  Refinement_Arrays& ar = arrays();
  const std::size_t m = x.size();
  std::size_t j = 1;  // 0-based index of the right end of the segment
  // The index j is not reset between points, so one pass serves the whole pattern; this needs both
  // the points and the background positions in ascending order.
  for (int32_t i = std::max(i1, 1); i <= npts; ++i) {
    const float xi = ar.TXV(i, p);
    while (j < m && !(x[j] > xi)) ++j;
    if (j >= m) {
      // A point on the last background point (the end point at Thmax) takes its height; one
      // beyond it keeps its value.
      if (xi == x[m - 1]) ar.BK(i, p) = h[m - 1];
      continue;
    }
    const float dx = x[j] - x[j - 1];
    // Background points closer than 1e-4 get slope 0 instead of a division by almost nothing.
    // Between (10, 100) and (20, 200) the slope is 10, so a point at 15 gets 150.
    const float slope = std::fabs(dx) > 1e-4f ? (h[j] - h[j - 1]) / dx : 0.0f;
    ar.BK(i, p) = h[j - 1] + (xi - x[j - 1]) * slope;
  }
}

void spline_interpolation(int32_t p) {
  const Pattern_Controls& pc = pat(p);
  const int32_t npts = data().NPTS(p), nb = std::min(pc.Nba, IBACP);
  std::vector<float> x, h;
  background_points(p, nb, x, h);
  int32_t i1 = 1;
  if (x[0] > pc.Thmin) {
    i1 = first_point(p, x[0]);
    if (i1 >= 1) fill_start(p, i1, h[0]);
  }
  // The comparison is strict, unlike the one in linear_interpolation: a last point already at
  // Thmax must not be repeated, because the spline divides by the distance between neighbouring
  // points.
  if (pc.Thmax > x.back()) x.push_back(pc.Thmax), h.push_back(h.back());
  const int32_t m = int32_t(x.size());
  std::vector<float> y2(x.size(), 0.0f);
  // The second derivatives are worked out once for all background points; splint then uses them
  // for each data point.
  murv::spline(x, h, m, Natural_End, Natural_End, y2);
  Refinement_Arrays& ar = arrays();
  for (int32_t i = std::max(i1, 1); i <= npts; ++i) {
    float v = 0;
    murv::splint(x, h, y2, m, ar.TXV(i, p), v);
    ar.BK(i, p) = v;
  }
}

void add_extra_profiles(int32_t p) {
  const Pattern_Controls& pc = pat(p);
  const fio::Array<float, 3>& e = setup().Extra_Bkg_Profile;
  // Nothing is added unless profiles were requested and the array has been allocated by
  // read_extra_background_files.
  if ((pc.MORE != 2 && pc.MORE != 3) || e.size() == 0 || pc.Extra_Bkg_Count < 1) return;
  Refinement_Arrays& ar = arrays();
  const int32_t n = std::min(data().NPTS(p), e.ubound(1));
  const int32_t nb = std::min(pc.Extra_Bkg_Count, e.ubound(2));
  // The profiles are added to what BK already holds, with coefficient 277 + b as the weight of
  // profile b. A BK of 100, a coefficient of 0.5 and a profile value of 40 give 120.
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t b = 1; b <= nb; ++b) ar.BK(i, p) += coeff(277 + b, p) * e(i, b, p);
}

// ---- additional background profiles ------------------------------------------------------------

std::string extra_file_name(int32_t p, int32_t b) {
  const fio::FStr<9>& code = pat(p).Extra_Bkg_Code(b);
  if (!code.blank()) return code.trim() + ".bac";
  // Without a code of its own, profile 2 of a pattern with file code abc is looked for in
  // abc_2.bac.
  return std::string(front().File_Code(p).trimmed()) + "_" + std::to_string(b) + ".bac";
}

void allocate_extra_profiles() {
  fio::Array<float, 3>& e = setup().Extra_Bkg_Profile;
  // One array serves all patterns and is sized on the first call, so NPTS and Extra_Bkg_Count of
  // every pattern must be known before the first pattern reads its profiles.
  if (e.size() != 0) return;
  int32_t points = 1, profiles = 1;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    points = std::max(points, data().NPTS(p));
    profiles = std::max(profiles, std::min(pat(p).Extra_Bkg_Count, N_BKG_PROFILES));
  }
  e.allocate_extents({points, profiles, std::max(dims().npatt, 1)});
  e.fill(0.0f);
}

}  // namespace

void write_background_kind(int32_t p) {
  Pattern_Controls& c = pat(p);
  const int32_t nba = signed_nba(p);
  // Small values name a model, while 2 and above or -6 and below also give the number of points,
  // so the exact values are tested before the ranges. set_background_values divides the kinds in
  // the same way and has to be kept in step.
  if (nba == 0) out7("(a)", " => Background refined by polynomial function");
  else if (nba == 1) out7("(a)", " => Background read from file");
  else if (nba == -1) out7("(a)", " => Background refined by Debye-like and Polynomial functions");
  else if (nba == -2) {
    out7("(a)", " => Background adjusted by Fourier filtering ");
    // Besides writing the listing this sets Ppl, so leaving out the call changes the run's
    // settings for Fourier filtering.
    c.Ppl = 2;
  } else if (nba == -3) out7("(a)", " => Background adjusted by 12-terms polynomial function ");
  else if (nba == -4) out7("(a)", " => Background adjusted by 12/18-terms cosine Fourier series ");
  else if (nba == -5) out7("(a)", " => Background adjusted by 24-terms Chebychev polynomials ");
  else if (nba <= -6) out7("(a,i4,a)", " => Background interpolated by cubic splines between the ", c.Nba, " points given");
  else out7("(a,i4,a)", " => Background linearly interpolated between the ", c.Nba, " points given");
}

void write_background_points(int32_t p) {
  if (runc().Cry != 0) return;
  Pattern_Controls& c = pat(p);
  const int32_t nb = std::min(c.Nba, IBACP);
  if (c.Nba >= 6 && !c.Bkg_File_Flag) {
    fio::OutItems items;
    fio::add_item(items, " => Background ==> ");
    fio::add_item(items, "    Position   Intensity");
    for (int32_t j = 1; j <= nb; ++j) {
      fio::add_item(items, c.Bkg_Position(j));
      fio::add_item(items, coeff(j, p));
      fio::add_item(items, coeff_code(j, p));
    }
    fio::write_items(listing_out(), fio::format("(a/a/20(3f12.2/))"), items);
    out7("(a)", " ");
  }
  if (c.Nex < 1 || !c.Bkg_Refined_Flag || signed_nba(p) < 1) return;
  for (int32_t r = 1; r <= std::min(c.Nex, IEXCL); ++r)
    for (int32_t j = 1; j <= nb; ++j) {
      const float x = c.Bkg_Position(j);
      // Both limits belong to the excluded region, so a background point exactly on one is fixed
      // too.
      if (x < c.Excl_Low(r) || x > c.Excl_High(r)) continue;
      // A zero code takes the height out of the refinement while its value stays in use for the
      // interpolation.
      coeff_code(j, p) = 0.0f;
      out7("(2(a,f12.2))", " => Background height fixed to", coeff(j, p), " at point (in excluded region): ", x);
    }
}

void write_background_parameters(int32_t p) {
  // The groups printed follow the coefficient numbers the models read. Kinds that interpolate
  // between points have no branch here.
  const int32_t nba = signed_nba(p);
  if (nba == 0 || nba == -3) {
    out7("(a/a,f8.3,a)", " => Background parameters and codes ==>",
         " => Origin of polynomial at 2theta/TOF/E(KeV): ", pat(p).Bkpos, "  ");
    write_six("(6g12.5)", p, 1, false);
    write_six("(6f12.2)", p, 1, true);
    if (nba == -3) {
      write_six("(6g15.6)", p, 7, false);
      write_six("(6f12.2)", p, 7, true);
    }
  } else if (nba == -1) {
    const char* heads[3] = {" => Background Polynomial parameters and codes ==>",
                            " => Background Bc(i) parameters and codes ==>", " => Background D(i) parameters and codes ==>"};
    // The same numbering as in polynomial: 1 for the polynomial, 13 for the Debye amplitudes, 19
    // for the distances.
    const int32_t firsts[3] = {1, 13, 19};
    for (int32_t g = 0; g < 3; ++g) {
      out7("(a/)", heads[g]);
      write_six("(6g12.5)", p, firsts[g], false);
      write_six("(6f12.2)", p, firsts[g], true);
    }
  } else if (nba == 1) {
    out7("(/a/a/)", " => Background read from file and transformed according to:",
         "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    out7("(a//10x,4f12.6/10x,4f12.2)", " => Background coefficients a,b,c,d and codes ==>", coeff(1, p), coeff(2, p),
         coeff(3, p), coeff(4, p), coeff_code(1, p), coeff_code(2, p), coeff_code(3, p), coeff_code(4, p));
  } else if (nba == -2) {
    both("(a,f8.2)", " => Window for Fourier filtering :", pat(p).Fourier_Window);
  } else if (nba == -4) {
    out7("(a)", " => Background parameters and codes for cosine Fourier series ==>");
    // Three groups of six cover the 18 coefficients that cosine_series sums.
    for (int32_t g = 0; g < 3; ++g) {
      write_six("(6g12.5)", p, 1 + 6 * g, false);
      write_six("(6f12.2)", p, 1 + 6 * g, true);
    }
  } else if (nba == -5) {
    out7("(a)", " => Background parameters and codes for Chebychev polynomials ==>");
    for (int32_t g = 0; g < 4; ++g) {
      write_six("(6f12.5)", p, 1 + 6 * g, false);
      write_six("(6f12.2)", p, 1 + 6 * g, true);
    }
  }
}

void check_fourier_limit(int32_t p) {
  const int32_t npts = data().NPTS(p), max_point = dims().MaxPOINT;
  const float window = pat(p).Fourier_Window;
  // Worked out in 64 bits so that doubling a large count, and then m, does not overflow. With 5000
  // points and a window of 100, need is 10200 and m becomes 16384.
  const int64_t need = 2 * (int64_t(npts) + int64_t(fio::nint(window)));
  int64_t m = 2;
  while (m < need) m *= 2;
  // A power of two equal to MaxPOINT is still accepted.
  if (m <= max_point) return;
  Write_Message_Value(" Too many data points for Fourier filtering, NPTS= ", npts, 0.0f, 1);
  Write_Message_Value("                                          FWINDOW= ", 0, window, 2);
  // The message takes a 32-bit number, so a larger m is shown as the biggest one that fits.
  Write_Message_Value(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", int32_t(std::min<int64_t>(m, INT32_MAX)),
                      0.0f, 1);
  Write_Message_Value(" M(2^k) should be less than ", max_point, 0.0f, 1);
  stop(" You should diminish your maximum 2Theta/TOF/En ! ");
}

void read_extra_background_files(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if ((c.MORE != 2 && c.MORE != 3) || c.Extra_Bkg_Count < 1) return;
  allocate_extra_profiles();
  fio::Array<float, 3>& e = setup().Extra_Bkg_Profile;
  const int32_t count = std::min(c.Extra_Bkg_Count, e.ubound(2));
  const int32_t npts = std::min(data().NPTS(p), e.ubound(1));
  std::vector<std::string> names;
  for (int32_t b = 1; b <= count; ++b) {
    const std::string name = extra_file_name(p, b);
    names.push_back(name);
    fio::LineReader in;
    if (!in.open(name)) {
      Write_Message_Line(" Error opening the file: " + name + " (" + in.failure() + ")");
      stop(" Error opening additional background file: " + name);
    }
    std::string rec;
    // With Ins 10 the file has six lines ahead of one (x, y) line per point; otherwise it has one
    // title line and then a plain list of values.
    if (c.Ins == 10) {
      for (int32_t k = 0; k < 6; ++k) in.next(rec);
      for (int32_t i = 1; i <= npts; ++i) {
        float x = 0, y = 0;
        // The end of the file and an unreadable line are kept apart: an unreadable line sets its
        // own point to 0 and the reading goes on, while the end of the file stops the loop.
        const bool at_end = !in.next(rec);
        if (!at_end && fio::read_list(rec, x, y).ok()) {
          check_finite(name, in.line_number(), std::span<const float>(&y, 1));
          e(i, b, p) = y;
          continue;
        }
        e(i, b, p) = 0.0f;
        Write_Message_Line(fio::line("(a,i6)", " Read background has been nullified at point: ", i));
        if (at_end) break;  // the rest of a short file stays 0, reported once
      }
    } else {
      in.next(rec);
      const std::size_t first = in.line_number() + 1;
      std::vector<float> v(std::size_t(std::max(npts, 0)), 0.0f);
      // In a plain list a value cannot be matched to its point once one is missing, so a short or
      // unreadable list stops the run.
      if (!v.empty() && !fio::read_list(in, std::span<float>(v)).ok()) {
        Write_Message_Line(" Error reading background profile in the file: " + name);
        name_file_line(name, in.line_number(), "the file ends or cannot be read");
        stop(" Error reading background profile in the file: " + name);
      }
      check_finite(name, first, v);
      for (int32_t i = 1; i <= npts; ++i) e(i, b, p) = v[std::size_t(i - 1)];
    }
  }
  out7("(/a,i2)", " => Additional background profiles read : ", c.Extra_Bkg_Count);
  out7("(a)", "    Coefficients of the linear combination and codes : ");
  fio::OutItems values, codes;
  for (int32_t b = 1; b <= count; ++b) {
    // Values and codes are gathered in the same order, so each code stands under its coefficient
    // in the two lines written below.
    fio::add_item(values, coeff(277 + b, p));
    fio::add_item(codes, coeff_code(277 + b, p));
  }
  fio::write_items(listing_out(), fio::format("(10f12.4)"), values);
  fio::write_items(listing_out(), fio::format("(10f12.4/)"), codes);
  for (int32_t b = 1; b <= count; ++b)
    out7("(a,i1,a)", "    Background profile #", b, " read from file: " + names[std::size_t(b - 1)]);
  out7("(a)", " ");
}

void set_background_values(int32_t p) {
  const int32_t nba = signed_nba(p);
  if (nba == 0 || nba == -3) polynomial(p, false);
  else if (nba == -1) polynomial(p, true);
  else if (nba == -4) cosine_series(p);
  else if (nba == -5) chebychev_series(p);
  else if (nba == 1 || nba == -2) background_file(p);
  else if (nba >= 2) linear_interpolation(p);
  else if (nba <= -6) spline_interpolation(p);
  // This has to come last because the models assign BK, which would wipe out profiles added
  // earlier. The profiles must have been read by then, or nothing is added.
  add_extra_profiles(p);
}

float extra_background_value(int32_t i, int32_t k, int32_t p) {
  const fio::Array<float, 3>& e = setup().Extra_Bkg_Profile;
  // A request outside the stored points, profiles or patterns gives 0, as does a run without
  // additional profiles, so the caller needs no test of its own.
  if (e.size() == 0 || i < 1 || k < 1 || p < 1 || i > e.ubound(1) || k > e.ubound(2) || p > e.ubound(3)) return 0.0f;
  return e(i, k, p);
}

int32_t radiation_index(int32_t p) {
  // The table must stay in descending order, because the loop takes the first entry below the
  // limit.
  static constexpr float W[5] = {2.28962f, 1.93597f, 1.54051f, 0.70926f, 0.556363f};
  const Pattern_Controls& c = pat(p);
  if (!(c.Job == 0 || c.Job == 2 || std::abs(c.Job) == 4)) return 0;
  // The margin of 0.1 lets a wavelength slightly below a table entry still match it: 1.5405 gives
  // a limit of 1.6405, which passes over the first two entries and returns 3.
  const float limit = c.Lambda_Pair(1) + 0.1f;
  for (int32_t i = 0; i < 5; ++i)
    if (W[i] < limit) return i + 1;
  // A wavelength too short for every entry, such as 0.4 with its limit of 0.5, is given the last
  // index.
  return 5;
}

}  // namespace kv
