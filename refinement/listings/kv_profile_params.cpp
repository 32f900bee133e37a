// The profile listing of one phase in one pattern: applies the cycle's shifts to the phase's
// profile slots and propagation vectors, pulls values that left their physical range back
// (resetting the value and halving the slot's multiplier for the rest of the run), rebuilds
// the phase's cell from the refined metric, and writes the profile blocks of the main listing,
// the summary and the refined-parameters file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_math_general.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_profile_detail.h"
#include "refinement/listings/kv_results.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"
#include "runtime/registered_record.h"

namespace kv {

using namespace listing_detail;

// Working state shared by the update steps and the listing blocks of this file. It has no phase or
// pattern index on the slot shifts and sigmas, so it describes the phase and pattern handled last,
// and the blocks have to be written before the next call overwrites it.
const fio::Registered_Record<ProfileListingState> profile_listing_record{"kv::profile_listing",
                                                                           fio::State_Scope::Run};

ProfileListingState& profile_listing() { return profile_listing_record(); }

namespace {

// Number of profile slots visited per phase and pattern. Slots are counted from 1, and the further
// parameters that follow PS_Further are cut off at this bound too.
constexpr int32_t Slots = 800;
constexpr int32_t Max_Vectors = 24;

}  // namespace

namespace profile_detail {

// Returns a reference into the parameter arrays, so an assignment through it changes the model
// itself and not a listing copy.
float& value(int32_t ph, int32_t k, int32_t p) { return params().Phase_Values(ph, k, p); }
// Phase_Codes holds the multiplier of the slot, the factor that move applies to both shift and
// sigma. The index of the refined quantity comes from number, where 0 means not refined.
float& mult(int32_t ph, int32_t k, int32_t p) { return params().Phase_Codes(ph, k, p); }
int32_t number(int32_t ph, int32_t k, int32_t p) { return params().Phase_Numbers(ph, k, p); }

// Repeated corrections compound: a multiplier of 1.0 becomes 0.5 after the first and 0.25 after
// the second. The shift already applied in this cycle is not rescaled; the smaller factor acts the
// next time move reads it.
void halve(int32_t ph, int32_t k, int32_t p) { mult(ph, k, p) *= 0.5f; }

// A range warning: shown to the user and written to the main listing whatever Out says.
void warn(std::string_view text) {
  Write_Message_Line(text);
  out("(a)", text);
}

// The order value, shift, sigma is what the groups of three in the main listing formats expect;
// add_pair leaves out the shift for the two-column summary and the refined-parameters file.
void add_triplet(fio::Items& it, const ProfRef& r, int32_t k) { it << r.v(k) << r.s(k) << r.sd(k); }
void add_pair(fio::Items& it, const ProfRef& r, int32_t k) { it << r.v(k) << r.sd(k); }

}  // namespace profile_detail

using namespace profile_detail;

namespace {

// ---- the update of the slots and its corrections -------------------------------------------------

// The corrections made while a slot is updated freely (no limits in force for it).
void update_corrections(int32_t ph, int32_t p, int32_t k, float& v) {
  // Runs after move has added the shift to v, so v is the new value here and Prof_Shift(k) still
  // holds the step that led to it. The caller records the slot afterwards and therefore stores the
  // corrected value and sigma.
  ProfileListingState& w = profile_listing();
  const Phase_Pattern_Controls& pp = php(ph, p);
  const Pattern_Controls& pc = pat(p);
  // Changes value, multiplier and sigma together but leaves Prof_Shift as it was, so the listing
  // still shows the shift the cycle asked for.
  auto fix = [&](float to, float sigma, std::string_view text) {
    v = to;
    halve(ph, k, p);
    w.Prof_Sigma(k) = sigma;
    warn(text);
  };
  // Slots 15, 16 and 33 are tested for these two values of Npr alone. A negative value goes to a
  // small positive number rather than 0, with a sigma of 1.0 in place of the computed one.
  if (pp.Npr == 4 || pp.Npr == 7) {
    if (k == 15 && v < 0) fix(0.0001f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
    if (k == 16 && v < 0) fix(0.0001f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
    if (k == 33 && v < 0)
      fix(0.00001f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
  }
  // With Uni equal to 1 slots 4 and 47 carry sigma-1 and gamma-1. They return to the value before
  // this cycle: with a shift of -0.5 that led to -0.2, v - shift gives 0.3 again. Their sigma
  // becomes 0 because no step was kept.
  if (pc.Uni == 1) {
    if (k == 47 && v < 0 && pc.Res == 0)
      fix(v - w.Prof_Shift(47), 0.0f,
          " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
    if (k == 4 && v < 0 && pc.Res == 0)
      fix(v - w.Prof_Shift(4), 0.0f, " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
    if (k == 41 && v < 0 && pc.Iabscor == 4)
      fix(0.0001f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  }
}

// Shift, sigma and new value of one refined quantity with multiplier m and number n; the value
// is moved within the parameter's limits when limits are in force for it (returns true), and
// freely otherwise (returns false).
bool move(float& v, int32_t n, float m, float& shift, float& sigma, int32_t& limit_count) {
  // VX(n) holds the solved shift and RJAC(n, n) the variance term of quantity n. With RJAC 0.04,
  // VX 0.2, R_pr 0.8 and m 0.5, sigma is 0.2 * 0.5 = 0.1 and shift is 0.8 * 0.5 * 0.2 = 0.08.
  Refinement_Arrays& a = arrays();
  // The inner fabs keeps the root real if the diagonal term is negative, and the outer one keeps
  // sigma non-negative when the multiplier is negative.
  sigma = std::fabs(std::sqrt(std::fabs(a.RJAC(n, n))) * m);
  shift = runc().R_pr * m * a.VX(n);
  // Limits apply when Nre is not 0 and n lies within the refined count. The true result tells
  // update_slots to leave out its own corrections, so that a value is not handled by both
  // mechanisms.
  if (runc().Nre != 0 && n <= codes().Refined_Count) {
    Apply_Limited_Shift(v, shift, m, n, limit_count);
    return true;
  }
  v += shift;
  return false;
}

// Copies one quantity into the arrays indexed by refined number. Several slots may share a number;
// the first with a positive multiplier wins and later ones are ignored. A slot with a zero or
// negative multiplier does not set the flag, so a later slot with the same number can still supply
// the entry.
void record(fio::Array<Logical1, 1>& stored, int32_t n, float m, float v, float sigma, float shift) {
  if (stored(n) || m <= 0.0f) return;
  Refinement_Arrays& a = arrays();
  stored(n) = 1;
  a.VALX(n) = v;
  a.SVALX(n) = sigma;
  a.DVX(n) = shift;
}

// Has to run before the other steps: the range corrections, the cell, the blocks and the
// March-Dollase step-back all read the values, shifts or sigmas it leaves behind.
void update_slots(int32_t ph, int32_t p, int32_t& limit_count, fio::Array<Logical1, 1>& stored) {
  ProfileListingState& w = profile_listing();
  for (int32_t k = 1; k <= Slots; ++k) {
    const int32_t n = number(ph, k, p);
    // Unrefined slots are cleared explicitly because the shared state may still hold the shifts
    // and sigmas of another phase or pattern, which would then appear in this listing.
    if (n == 0) {
      w.Prof_Shift(k) = 0.0f;
      w.Prof_Sigma(k) = 0.0f;
      continue;
    }
    // v refers to the stored parameter, so move and update_corrections change the model in place
    // and record then sees the final number.
    float& v = value(ph, k, p);
    if (!move(v, n, mult(ph, k, p), w.Prof_Shift(k), w.Prof_Sigma(k), limit_count))
      update_corrections(ph, p, k, v);
    record(stored, n, mult(ph, k, p), v, w.Prof_Sigma(k), w.Prof_Shift(k));
  }
}

// Further parameters held in [-A, A] when the phase gives a limit A.
void bound_further(int32_t ph) {
  // The further parameters are held once per phase, in the slots of pattern 1, hence the fixed
  // pattern index below. With A = 2 a value of -3.5 becomes -2 and one of 1.2 stays. Multipliers
  // are not touched here.
  const Phase_Controls& c = kv::ph(ph);
  if (!c.Max_Amplitude_Set) return;
  const float A = c.Max_Amplitude;
  for (int32_t k = PS_Further + 1; k <= std::min(PS_Further + c.Furth, Slots); ++k) {
    float& v = value(ph, k, 1);
    v = std::min(A, std::max(-A, v));
  }
}

// Scale factors, extinction, absorption and preferred orientation out of range, tested
// whether the slot is refined or not.
void range_corrections(int32_t ph, int32_t p) {
  const Pattern_Controls& pc = pat(p);
  // Resets a slot that is strictly negative and reports whether it did; zero passes unchanged. The
  // multiplier is halved even if the slot has no refined number. As the value is non-negative
  // afterwards, a slot already repaired in update_corrections is not halved a second time here.
  auto below = [&](int32_t k, float to) {
    float& v = value(ph, k, p);
    if (!(v < 0)) return false;
    v = to;
    halve(ph, k, p);
    return true;
  };
  constexpr std::string_view fixing = " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts";
  constexpr std::string_view scale_line = " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
  // An integrated-intensity phase uses many slots as scale factors, so the tests for extinction,
  // absorption and preferred orientation below must not be applied to them; the branch returns
  // early.
  if (std::abs(php(ph, p).Irf) == 4) {
    auto scale = [&](int32_t k, int32_t number) {
      if (!below(k, 1.0e-10f)) return;
      Write_Message_Value(" WARNING, Negative Scale factor number:", number, 0.0f, 1);
      Write_Message_Line(fixing);
      out("(a)", scale_line);
    };
    for (int32_t k = 1; k <= 5; ++k) scale(k, k);
    // Slot number and scale number differ here: slot 12 is reported to the user as scale factor 6.
    // In the other ranges the two agree.
    scale(12, 6);
    for (int32_t k = 20; k <= 34; ++k) scale(k, k);
    for (int32_t k = 36; k <= 38; ++k) scale(k, k);
    return;
  }
  if (below(1, 1.0e-10f)) {
    Write_Message_Value(" WARNING, Negative Scale factor for phase:", ph, 0.0f, 1);
    Write_Message_Line(fixing);
    out("(a)", scale_line);
  }
  // Slot 17 is the extinction parameter when Uni is 1. Otherwise the same slot is listed as Eta or
  // m, so this correction must stay inside the test.
  if (pc.Uni == 1) {
    if (below(17, 0.0001f)) {
      Write_Message_Value(" WARNING, Negative Extinction for phase:", ph, 0.0f, 1);
      Write_Message_Line(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      out("(a)", " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (pc.Iabscor == 4 && below(41, 0.0001f)) {
      Write_Message_Line(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      out("(a)", " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  if (below(13, 0.0f)) warn(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  {
    float& v = value(ph, 13, p);
    // Slot 13 is a fraction and is held in [0, 1]. The lower test above leaves 0 after a reset, so
    // the two tests cannot both halve the multiplier in one call.
    if (v > 1.0f) {
      v = 1.0f;
      halve(ph, 13, p);
      warn(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
    }
  }
  // Nor is tested first on purpose: below changes the slot, and for other values of Nor a negative
  // slot 12 must be left alone. The reset value 1.0 is the March-Dollase r that means no preferred
  // orientation.
  if (pc.Nor == 1 && below(12, 1.0f))
    warn(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
}

void update_vectors(int32_t ph, int32_t& limit_count, fio::Array<Logical1, 1>& stored) {
  ProfileListingState& w = profile_listing();
  Param_State& ps = params();
  // Both tables are reset first, since components without a refined number are skipped in the loop
  // and would otherwise keep the entries of the phase handled before.
  w.Kvec_Sigma = decltype(w.Kvec_Sigma){};
  w.Kvec_Shift = decltype(w.Kvec_Shift){};
  const int32_t nvk = std::min(kv::ph(ph).Nvk, Max_Vectors);
  for (int32_t i = 1; i <= nvk; ++i)
    for (int32_t c = 1; c <= 3; ++c) {
      const int32_t n = ps.Kvec_Numbers(ph, i, c);
      if (n == 0) continue;
      const float m = ps.Kvec_Codes(ph, i, c);
      float& v = ps.Kvec_Values(ph, i, c);
      // The result of move is ignored because vector components have no range corrections; they
      // are either limited by Apply_Limited_Shift or moved freely.
      move(v, n, m, w.Kvec_Shift(i, c), w.Kvec_Sigma(i, c), limit_count);
      record(stored, n, m, v, w.Kvec_Sigma(i, c), w.Kvec_Shift(i, c));
    }
}

// ---- the cell ------------------------------------------------------------------------------------

void update_cell(int32_t ph, int32_t p) {
  // Must follow update_slots, which moves the slots the metric is refined in, and must precede the
  // blocks, which print Cell_New, Cell_Shift and the diagonal of Cell_Cov.
  ProfileListingState& w = profile_listing();
  float work[36] = {};
  float cell[6] = {};
  Covariance_Profile_Params(p, work, cell, ph);
  // The routine leaves the six deviations in the first six words of the work matrix.
  float sd[6];
  for (int32_t j = 0; j < 6; ++j) sd[j] = work[j];
  // The work matrix is read column by column. Its first six words are deviations, so the loop
  // below puts them on the diagonal: Cell_Cov(j, j) is a sigma, not a variance, and the blocks
  // print it as such.
  for (int32_t j = 1; j <= 6; ++j)
    for (int32_t i = 1; i <= 6; ++i) w.Cell_Cov(i, j) = work[(i - 1) + 6 * (j - 1)];
  for (int32_t j = 1; j <= 6; ++j) {
    w.Cell_Cov(j, j) = sd[j - 1];
    w.Cell_New(j) = cell[j - 1];
  }
  // Angles within 2.0e-5 degrees of 90 or 120 are snapped to the exact value, which removes
  // single-precision noise of about two steps at this size. An angle of 90.00001 becomes 90, while
  // 90.001 is kept as a real deviation.
  for (int32_t j = 4; j <= 6; ++j) {
    float& x = w.Cell_New(j);
    if (std::fabs(x - 90.0f) < 2.0e-5f) x = 90.0f;
    if (std::fabs(x - 120.0f) < 2.0e-5f) x = 120.0f;
  }
  Phase_Pattern_Controls& pp = php(ph, p);
  for (int32_t j = 1; j <= 6; ++j) {
    // The difference has to be taken before Cell_Patt is overwritten, as Cell_Patt still holds the
    // cell of the previous cycle at this point.
    w.Cell_Shift(j) = w.Cell_New(j) - pp.Cell_Patt(j);
    pp.Cell_Patt(j) = w.Cell_New(j);
  }
  const int32_t laue = codes().Laue(ph);
  // For Laue codes 8 to 12 just a and c are written back as refined quantities, and the angle
  // deviations are set to 0 further down.
  const bool axes_only = laue >= 8 && laue <= 12;
  Refinement_Arrays& a = arrays();
  for (int32_t j = 1; j <= 6; ++j) {
    if (axes_only && j != 1 && j != 3) continue;
    // Slots 6 to 11 carry the numbers of the six cell quantities. The assignment replaces what
    // update_slots may have recorded under the same number, so VALX and SVALX give cell constants
    // and their deviations.
    const int32_t n = number(ph, 5 + j, p);
    if (n == 0) continue;
    a.VALX(n) = w.Cell_New(j);
    a.SVALX(n) = sd[j - 1];
  }
  const float A = pp.Cell_Patt(1), B = pp.Cell_Patt(2), C = pp.Cell_Patt(3);
  const float ca = murv::cosd_sp(pp.Cell_Patt(4)), cb = murv::cosd_sp(pp.Cell_Patt(5)),
              cg = murv::cosd_sp(pp.Cell_Patt(6));
  // The usual triclinic volume formula with the terms in cos(beta) factored out. With three angles
  // of 90 degrees the root is 1 and V is A * B * C.
  const float V = A * B * C * std::sqrt((2.0f * ca * cg - cb) * cb + 1.0f - ca * ca - cg * cg);
  pp.Cell_Volume(1) = V;
  // This entry and the next are variances, not deviations. Relative variances of the lengths are
  // added and scaled by V squared; the next entry is the squared sigma of slot 1, the scale
  // factor.
  pp.Cell_Volume(2) = (sd[0] * sd[0] / (A * A) + sd[1] * sd[1] / (B * B) + sd[2] * sd[2] / (C * C)) * V * V;
  pp.Cell_Volume(3) = w.Prof_Sigma(1) * w.Prof_Sigma(1);

  murv::Crystal_Cell& cr = kv::ph(ph).Phase_Cell;
  murv::set_crystal_cell({w.Cell_New(1), w.Cell_New(2), w.Cell_New(3)}, {w.Cell_New(4), w.Cell_New(5), w.Cell_New(6)},
                         cr, "A");
  cr.cell_len_std = {sd[0], sd[1], sd[2]};
  if (axes_only)
    cr.cell_ang_std = {0.0f, 0.0f, 0.0f};
  else
    cr.cell_ang_std = {sd[3], sd[4], sd[5]};
  Setup_State& u = setup();
  // The 3x3 matrices are stored flat by columns, one column of the copy per phase: element (2, 1)
  // goes to n = 2 and (1, 2) to n = 4. Orth_Cr_Rows takes the transposed element, so its nine
  // words run along the rows.
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t i = 1; i <= 3; ++i) {
      const int32_t n = i + 3 * (j - 1);
      u.Cr_Orth_Copy(n, ph) = cr.Cr_Orth_cel(i, j);
      u.Orth_Cr_Copy(n, ph) = cr.Orth_Cr_cel(i, j);
      u.Orth_Cr_Rows(n, ph) = cr.Orth_Cr_cel(j, i);
    }
}

// ---- blocks --------------------------------------------------------------------------------------

void block_further(const ProfRef& r, int32_t ph, bool o, bool f, bool rp) {
  const Phase_Controls& c = kv::ph(ph);
  ProfileListingState& w = profile_listing();
  const int32_t aj = std::abs(c.Jbt);
  if (aj == 4) {
    if (o) out("(/,/,a,/,a)", " => TLS parameters ==>", "     Name            Value         Shift         Sigma");
    if (f) sum("(/,a,/,a)", " => TLS parameters  ==>", "        Name               Value         Sigma");
  } else if (aj == 6) {
    if (o)
      out("(/,/,a,/,a)", " => Amplitudes of symmetry modes ==>",
          "        Name             Value         Shift         Sigma");
    if (f) sum("(/,a,/,a)", " => Amplitudes of symmetry modes  ==>", "          Name            Value         Sigma");
  }
  // Limits the count to the slots that exist after PS_Further, matching the bound used in
  // bound_further.
  const int32_t nf = std::min(c.Furth, Slots - PS_Further);
  for (int32_t F = 1; F <= nf; ++F) {
    const int32_t k = PS_Further + F;
    const fio::FStr<14>& name = c.Furth_Name(F);
    if (o) out("(4x,a,3f14.6)", name, r.v(k), r.s(k), r.sd(k));
    if (f) {
      const float av = std::fabs(r.v(k)), sd = r.sd(k);
      // Marks a small amplitude that is less than two sigmas from zero. With 0.03 and sigma 0.02
      // the ratio 0.04 / 0.03 exceeds 1 and the note appears; with sigma 0.01 it is 0.67 and the
      // note stays blank. The lower bound on av comes first and also prevents a division by zero.
      w.Note_Text = (av > 1.0e-4f && av < 0.07f && sd > 1.0e-4f && 2.0f * sd / av > 1.0f)
                        ? " => Amplitude candidate to be nullified"
                        : " ";
      const std::string note(w.Note_Text.trimmed());
      sum("(5x,a,2f14.6,a)", name, r.v(k), sd, note);
    }
    if (rp) rpa("(a,2f14.6)", name, r.v(k), r.sd(k));
  }
  if (f) sum("(/,a)", " ");
}

void block_main(const ProfRef& r, int32_t ph, int32_t p) {
  ProfileListingState& w = profile_listing();
  // Str equal to 0 means that the strain slots 18 to 20 belong in this block. The same flag must
  // govern both the format text and the item list, or the values after it would be printed under
  // the wrong heading.
  const bool tof = pat(p).Uni == 1, strain = kv::ph(ph).Str == 0;
  std::string& fmt = w.Run_Format;
  if (!tof) {
    fmt = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/";
    fmt += "' => Overall tem. factor: ',3f10.6/";
    fmt += "' => Halfwidth parameters: ',/,3(5X,3F10.6,/),";
    fmt += "' => Cell parameters: ',/,6(4x,3F11.6,/),";
    fmt += "' => Preferred orientation: ',/,2(5X,3F10.6,/),";
    fmt += "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),";
    fmt += "' => X and Y parameters: ',/,2(5X,3F10.6,/),";
    if (strain) fmt += "' => Strain parameters: ',/,3(5x,3F10.6,/),";
    fmt += "' => Size   parameters (G,L): ',2(/5x,3F10.6) )";
  } else {
    fmt = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/";
    fmt += "' => Overall tem. factor: ',3f10.6/";
    fmt += "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F10.6,/),";
    fmt += "' => Cell parameters: ',/,6(4x,3F11.6,/),";
    fmt += "' => Preferred orientation: ',/,2(5X,3F10.6,/),";
    fmt += "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),";
    fmt += "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),";
    if (strain) fmt += "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),";
    fmt += "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )";
  }
  // The items follow the headings of the format strictly in order, three numbers for each: 25
  // triplets with strain, 22 without. Both formats have the same layout, so a single list serves
  // them; a change to one needs the same change in the other.
  fio::Items it;
  for (int32_t k : {1, 17, 2, 3, 4, 5}) add_triplet(it, r, k);
  for (int32_t j = 1; j <= 6; ++j) it << w.Cell_New(j) << w.Cell_Shift(j) << w.Cell_Cov(j, j);
  for (int32_t k : {12, 13, 14, 35, 36, 37, 15, 16}) add_triplet(it, r, k);
  if (strain)
    for (int32_t k : {18, 19, 20}) add_triplet(it, r, k);
  for (int32_t k : {34, 51}) add_triplet(it, r, k);
  out(fmt, it);
}

void block_main_extra(const ProfRef& r, int32_t ph, int32_t p) {
  // Slots 46 to 50 have two readings, split pseudo-Voigt parameters for Npr 11 and time-of-flight
  // widths plus LSTR for Uni 1. Neither is listed when Str is not 0.
  if (kv::ph(ph).Str != 0) return;
  fio::Items it;
  if (php(ph, p).Npr == 11) {
    for (int32_t k = 46; k <= 50; ++k) add_triplet(it, r, k);
    out("(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))", it);
  }
  if (pat(p).Uni == 1) {
    fio::Items t;
    for (int32_t k = 46; k <= 49; ++k) add_triplet(t, r, k);
    out("(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F10.6,/),' => STRAIN PARAMETER  LSTR : ',/,(5X,3F10.6,/) )",
        t);
  }
}

// Decides for both the main listing and the summary whether slots 41 and 42 are shown, which keeps
// the two outputs in step: Npr 4, 7 and above qualify, while 5 and 6 do not.
bool further_shape(int32_t ph, int32_t p) {
  const int32_t npr = php(ph, p).Npr;
  return npr == 4 || npr > 6;
}

void block_main_tail(const ProfRef& r, int32_t ph, int32_t p) {
  if (pat(p).Ratio_Negative_Flag != 0) {
    fio::Items it;
    for (int32_t k = 43; k <= 45; ++k) add_triplet(it, r, k);
    out("(a,3(/,5x,3f8.5))", " => U,V,W for Lambda(2): ", it);
  }
  if (further_shape(ph, p)) {
    fio::Items it;
    for (int32_t k = 41; k <= 42; ++k) add_triplet(it, r, k);
    out("(a,2(/,5x,3f10.6))", pat(p).Uni == 1 ? " => Absorption parameters: " : " => Further shape parameters: ", it);
  }
}

void block_cell_summary(bool rp, int32_t ph) {
  ProfileListingState& w = profile_listing();
  sum("(/,a)", " => Cell parameters      :");
  for (int32_t j = 1; j <= 6; ++j) sum("(27x,2f10.5)", w.Cell_New(j), w.Cell_Cov(j, j));
  sum("(a)", " ");
  // The records for the refined-parameters file give the cell, its sigmas and then the vector
  // count; write_vectors_summary is called directly after this block.
  if (!rp) return;
  rpa("(a,6f10.5)", "CELL ", w.Cell_New(1), w.Cell_New(2), w.Cell_New(3), w.Cell_New(4), w.Cell_New(5),
      w.Cell_New(6));
  rpa("(a,6f10.5)", "SIGM ", w.Cell_Cov(1, 1), w.Cell_Cov(2, 2), w.Cell_Cov(3, 3), w.Cell_Cov(4, 4),
      w.Cell_Cov(5, 5), w.Cell_Cov(6, 6));
  rpa("(a,i5)", "NNVK ", kv::ph(ph).Nvk);
}

void block_summary(const ProfRef& r, int32_t ph, int32_t p, bool rp) {
  ProfileListingState& w = profile_listing();
  const bool tof = pat(p).Uni == 1, strain = kv::ph(ph).Str == 0;
  std::string& fmt = w.Run_Format;
  if (!tof) {
    fmt = "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
    fmt += "' => Overall tem. factor  : ',2F10.5/,";
    fmt += "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
    fmt += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
    fmt += "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
    fmt += "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    if (strain) fmt += "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    fmt += "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
  } else {
    fmt = "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,";
    fmt += "' => Overall tem. factor  : ',2F10.5/,";
    fmt += "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),";
    fmt += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
    fmt += "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),";
    fmt += "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,";
    if (strain) fmt += "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),";
    fmt += "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)";
  }
  // The pairs are split at the strain parameters because the refined-parameters record may have to
  // stop there. The 14 pairs of head give the 28 numbers that its format uses up to and including
  // the XYPA line.
  fio::Items head;
  for (int32_t k : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) add_pair(head, r, k);
  fio::Items tail;
  if (strain)
    for (int32_t k : {18, 19, 20}) add_pair(tail, r, k);
  for (int32_t k : {34, 51}) add_pair(tail, r, k);
  fio::Items all = head;
  all.insert(all.end(), tail.begin(), tail.end());
  sum(fmt, all);
  if (!rp) return;
  // Without the strain pairs the record stops at the bare "STRA " line.
  const std::string_view rfmt =
      "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,'XYPA ',"
      "4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)";
  // fmt is a reference to Run_Format, so this assignment also replaces the summary format and may
  // come only after the summary has been written.
  w.Run_Format = std::string(rfmt);
  // Without strain the size pairs are withheld as well, since the format would print them under
  // STRA, where it expects six numbers first.
  rpa(rfmt, strain ? all : head);
}

void block_summary_extra(const ProfRef& r, int32_t ph, int32_t p) {
  if (kv::ph(ph).Str != 0) return;
  if (php(ph, p).Npr == 11) {
    fio::Items it;
    for (int32_t k = 46; k <= 50; ++k) add_pair(it, r, k);
    sum("(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", it);
  }
  if (pat(p).Uni == 1) {
    fio::Items it;
    for (int32_t k = 46; k <= 49; ++k) add_pair(it, r, k);
    sum("(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )", it);
  }
}

void block_summary_tail(const ProfRef& r, int32_t ph, int32_t p) {
  if (pat(p).Ratio_Negative_Flag != 0) {
    fio::Items it;
    for (int32_t k = 43; k <= 45; ++k) add_pair(it, r, k);
    sum("(a,/,3(27x,2f10.5,/),/)", " => U,V,W for Lambda(2)  : ", it);
  }
  if (further_shape(ph, p)) {
    fio::Items it;
    for (int32_t k = 41; k <= 42; ++k) add_pair(it, r, k);
    sum("(/,a,/,2(27x,2f10.5,/),/)", pat(p).Uni == 1 ? " => Absorption parameters: " : " => Add. shape parameters: ",
        it);
  }
}

void block_phase_shift(const ProfRef& r, bool o, bool f) {
  // The three shifts occupy slots 95, 96 and 97, directly after the last slot a five-direction
  // March-Dollase model can use.
  const char* title = " =>  Phase-dependent shift parameters ";
  static constexpr std::string_view names[3] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  if (o) {
    out("(/,/,a)", title);
    for (int32_t i = 0; i < 3; ++i) out("(a,3f14.6)", names[i], r.v(95 + i), r.s(95 + i), r.sd(95 + i));
  }
  if (f) {
    sum("(/,/,a)", title);
    for (int32_t i = 0; i < 3; ++i) sum("(a,2f14.6)", names[i], r.v(95 + i), r.sd(95 + i));
  }
}

// The multi-axial March-Dollase directions: the listed rows, the step-back of a diverging
// r or fraction, and the last fraction completing the sum to 1.
void multi_axial(int32_t ph, int32_t p, bool o, bool f) {
  ProfileListingState& w = profile_listing();
  const Phase_Pattern_Controls& pp = php(ph, p);
  // Five directions are the most the slots allow. Direction i keeps r in slot 83 + 2i and its
  // fraction in 84 + 2i, so the first uses 85 and 86 and the fifth 93 and 94.
  const int32_t n = std::clamp(pp.naxes, 0, 5);
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t a = 83 + 2 * i, b = 84 + 2 * i;
    w.MD_R(i) = value(ph, a, p);
    w.MD_R_Sigma(i) = w.Prof_Sigma(a);
    w.MD_Frac(i) = value(ph, b, p);
    w.MD_Frac_Sigma(i) = w.Prof_Sigma(b);
    float& va = value(ph, a, p);
    // Accepts r from 0 to 3. Outside it the shift of this cycle is taken back: a value of 3.2
    // reached by a shift of 0.4 returns to 2.8. The fraction below is treated alike with the range
    // 0 to 1.
    if (va < 0 || va > 3) {
      va -= w.Prof_Shift(a);
      halve(ph, a, p);
      warn(" WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
    float& vb = value(ph, b, p);
    if (vb < 0 || vb > 1) {
      vb -= w.Prof_Shift(b);
      halve(ph, b, p);
      warn(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
    }
  }
  // A model without directions has nothing to complete.
  if (n >= 1) {
    // Just the first n - 1 fractions are independent. With three directions at 0.5 and 0.3 the
    // last becomes 0.2; with 0.7 and 0.5 it would be -0.2, and each stored fraction is then set to
    // 1/3. For a single direction the sum is empty and the fraction is 1.
    float s = 0.0f;
    for (int32_t i = 1; i < n; ++i) s += w.MD_Frac(i);
    w.MD_Frac(n) = 1.0f - s;
    value(ph, 84 + 2 * n, p) = 1.0f - s;
    if (1.0f - s < 0.0f) {
      warn(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
      for (int32_t i = 1; i <= n; ++i) value(ph, 84 + 2 * i, p) = 1.0f / float(n);
    }
  }
  // One writer serves both outputs and differs only by unit. The integration steps are listed for
  // Nor 3 alone.
  auto lines = [&](int32_t unit) {
    put(unit, "(/,/,a)", " =>  March-Dollase multi-axial model for preferred orientation ");
    put(unit, "(a,i5)", "     Number of Preferred Orientation Directions: ", n);
    if (pat(p).Nor == 3) put(unit, "(a,i5)", "     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps);
    put(unit, "(a)", "     Pref-hkl         March-Dollase(r)          Fraction  ");
    for (int32_t i = 1; i <= n; ++i)
      put(unit, "(3f6.2,2(f12.4,f9.4))", pp.PO_Axes(1, i), pp.PO_Axes(2, i), pp.PO_Axes(3, i), w.MD_R(i), w.MD_R_Sigma(i),
          w.MD_Frac(i), w.MD_Frac_Sigma(i));
  };
  if (o) lines(Unit_Listing);
  if (f) lines(Unit_Summary);
}

}  // namespace

void Write_Profile_Params(int32_t p, int32_t ph, int32_t& limit_count, bool o, bool f,
                          fio::Array<Logical1, 1>& stored) {
  const Phase_Controls& c = kv::ph(ph);
  // Records for the refined-parameters file need both the final listing and a positive Rpa, so a
  // block that receives rp as true is also writing its summary.
  const bool rp = f && runc().Rpa > 0;
  const bool integrated = std::abs(php(ph, p).Irf) == 4;
  // Holds indices only and reads values, shifts and sigmas when asked, so it can be created before
  // the update and still show the updated and corrected numbers.
  ProfRef r{ph, p};

  update_slots(ph, p, limit_count, stored);
  // The further parameters belong to the phase and not to a pattern, so they are bounded and
  // listed once, with the first pattern.
  if (p == 1 && c.Furth > 0) {
    bound_further(ph);
    block_further(r, ph, o, f, rp);
  }
  const char* title =
      php(ph, p).Irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#" : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (o) out("(/,a,i3)", title, p);
  if (f) sum("(/,a,i3)", title, p);
  // Corrections, vectors and cell come before the blocks so that the printed values are those the
  // next cycle starts from. The warnings therefore appear between the title and the first block.
  range_corrections(ph, p);
  update_vectors(ph, limit_count, stored);
  update_cell(ph, p);

  if (o && !integrated) {
    block_main(r, ph, p);
    block_main_extra(r, ph, p);
  }
  if (o && integrated) write_integrated_main(r, ph, p);
  if (o && !integrated) block_main_tail(r, ph, p);
  write_vectors_main(ph, o);
  if (f && !integrated) {
    block_cell_summary(rp, ph);
    write_vectors_summary(ph, rp);
    block_summary(r, ph, p, rp);
    block_summary_extra(r, ph, p);
  }
  if (f && integrated) write_integrated_summary(r, ph, p, rp);
  if (f && !integrated) block_summary_tail(r, ph, p);
  if (php(ph, p).Ph_Shift != 0) block_phase_shift(r, o, f);
  // Called even when neither output is wanted, because it also steps diverging values back and
  // completes the last fraction in the model.
  if (pat(p).Nor == 2 || pat(p).Nor == 3) multi_axial(ph, p, o, f);
  if (c.Sol != 0) write_hkl_shifts(r, ph, p, o, f, rp);
  write_strain_size(r, ph, p, o, f, rp);
}

}  // namespace kv
