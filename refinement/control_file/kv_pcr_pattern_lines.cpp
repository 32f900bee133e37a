// The per-pattern lines between the output options and the instrument lines: wavelength (or
// time-of-flight, or Laue set) lines with VARY and FIX, the cycle line with the scan ranges,
// background points, excluded regions and the additional scattering factors.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_reader_detail.h"

namespace kv {

namespace {

constexpr int32_t Uni_Tof = 1, Uni_Laue = 10;
constexpr int32_t Ilo_Flat_Plate = 2;
constexpr int32_t Iabscor_Negative_MuR = 4;
constexpr float Min_Wdt = 3.0f;
constexpr int32_t Ratio_Index = 0;
constexpr float Table_End = -100.0f;
constexpr int32_t Max_Table_Pairs = N_FORM - 1;  // the 60th place holds the end line
constexpr int32_t Kind_Neutron = 0, Kind_No_Table = 2;

std::string shown(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// The wavelengths of a 2theta pattern that is refined, on their line: the first positive, the
// second not negative (0 for none). No reflection has a position otherwise, and the run would stop at
// the first cycle without saying why.
bool wavelengths_usable(const Pattern_Controls& c, int32_t p, float l1, float l2) {
  if (c.Uni != 0 || c.Pattern_Refine_Flag == 0 || (l1 > 0 && l2 >= 0)) return true;
  pcr_error({" => Pattern" + pcr_int(p, 3) + ": Lambda1 " + shown(l1) + ", Lambda2 " + shown(l2) +
             ": a wavelength must be positive (Lambda2 0 for one wavelength)"});
  return false;
}

// Weights (1, 0), but a ratio the resolution file gave stays.
void default_wavelength_weights() {
  for (int32_t p = 1; p <= NPATT; ++p) {
    Pattern_Controls& c = pat(p);
    const bool from_file = c.Res != 0 && data().Irf_Wave(p);
    c.Lambda_Weight(1) = 1.0f;
    if (!from_file) c.Lambda_Weight(2) = 0.0f;
  }
}

// Time-of-flight line: Bkpos Wdt Iabscor.
bool read_tof_line(int32_t p) {
  Pattern_Controls& c = pat(p);
  if (!pcr_typed_line("ffi", c.Bkpos, c.Wdt, c.Iabscor)) return false;
  Read_Vary_Fix_Lines(p);
  c.Lambda_Pair(1) = c.Lambda_Pair(2) = 1.0f;
  c.Lambda_Weight(1) = c.Lambda_Weight(2) = 1.0f;
  if (std::abs(c.Job) == 3 || c.Prf == 1) c.Prf = 3;
  if (c.Npr != 7 && c.Npr != 9 && c.Npr != 10 && c.Npr != 13) c.Npr = 9;
  return true;
}

// The ten-column wavelength line and its rules, in their order.
bool read_wavelength_line(int32_t p) {
  Pattern_Controls& c = pat(p);
  const Data_State& d = data();
  float l1 = 0, l2 = 0, ratio = 0, bkpos = 0, wdt = 0, cthm = 0, mur = 0, asylim = 0, rpolarz = 0, mur2 = 0;
  if (!pcr_typed_line("ffffffffff", l1, l2, ratio, bkpos, wdt, cthm, mur, asylim, rpolarz, mur2)) return false;
  const bool file = c.Res != 0;
  if ((!file || !d.Irf_Wave(p)) && !wavelengths_usable(c, p, l1, l2)) return false;
  c.Bkpos = bkpos;
  c.Wdt = wdt;
  c.AsyLim = asylim;
  if (!file || !d.Irf_Wave(p)) {
    c.Lambda_Pair(1) = l1;
    c.Lambda_Pair(2) = l2;
  } else {
    ratio = c.Lambda_Weight(2);
  }
  if (!file || !d.Irf_Cthm(p)) c.Cthm = cthm;
  if (!file || !d.Irf_Rpolarz(p)) c.Rpolarz = rpolarz;
  if (mur < 0) {
    c.Iabscor = Iabscor_Negative_MuR;
    mur = -mur;
  } else if (mur > 1.0e-4f) {
    c.Iabscor = c.Ilo == Ilo_Flat_Plate ? 1 : 2;
  }
  c.Ratio_Negative_Flag = ratio < 0 ? 1 : 0;
  ratio = std::abs(ratio);
  c.Lambda_Weight(1) = 1.0f;
  c.Lambda_Weight(2) = ratio;
  if (ratio > 0 && ratio < 1 && mur2 < 1.0e-9f) mur2 = mur;
  c.MuR_Pair(1) = mur;
  c.MuR_Pair(2) = mur2;
  if (c.Wdt < Min_Wdt) c.Wdt = Min_Wdt;
  Read_Vary_Fix_Lines(p);
  if (pcr::vary_has(p, "ratio")) {
    pcr::coeff(Ratio_Index, p) = ratio;
    pcr::coeff_code(Ratio_Index, p) = 1.0f;
  }
  return true;
}

// The wavelength lines.
bool read_wavelength_lines() {
  default_wavelength_weights();
  if (runc().Cry != 0 && pat(1).Uni != Uni_Laue) return true;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    bool ok = true;
    if (c.Integrated_Flag) ok = c.Uni != Uni_Laue || Read_Flags_Pattern(p);
    else if (c.Uni == Uni_Tof) ok = read_tof_line(p);
    else if (c.Uni == Uni_Laue) ok = Read_Flags_Pattern(p);
    else ok = read_wavelength_line(p);
    if (!ok) return false;
  }
  return true;
}

// The range values of a pattern: stored, or with a resolution file the larger of the two.
void store_range(int32_t p, const float (&v)[5]) {
  Pattern_Controls& c = pat(p);
  float* dest[5] = {&c.Thmin, &c.Step, &c.Thmax, &c.PSD, &c.Sent0};
  for (int i = 0; i < 5; ++i) *dest[i] = c.Res != 0 ? std::max(*dest[i], v[i]) : v[i];
}

// The cycle line and the range lines.
bool read_cycle_and_range_lines() {
  Run_Controls& r = runc();
  float v[5] = {0, 0, 0, 0, 0};
  if (r.Old_Format_Flag) {
    if (!pcr_typed_line("iffffffffff", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl, v[0], v[1], v[2], v[3], v[4]))
      return false;
    if (pat(1).Uni != Uni_Laue) store_range(1, v);
  } else {
    if (!pcr_typed_line("ifffff", r.NCY, r.Eps, r.R_at, r.R_an, r.R_pr, r.R_gl)) return false;
    for (int32_t p = 1; p <= dims().npatt; ++p) {
      if (pat(p).Integrated_Flag) continue;
      if (!pcr_typed_line("fffff", v[0], v[1], v[2], v[3], v[4])) return false;
      store_range(p, v);
    }
  }
  if (r.Eps < 0.001f) r.Eps = 0.01f;
  if (r.NCY < 2) r.NCY = 1;
  return true;
}

bool in_excluded_region(const Pattern_Controls& c, float x) {
  for (int32_t k = 1; k <= c.Nex; ++k)
    if (c.Excl_Low(k) <= x && x <= c.Excl_High(k)) return true;
  return false;
}

// Points, regions, then the backgd keywords.
bool read_points_and_regions(int32_t p) {
  Pattern_Controls& c = pat(p);
  const bool points = c.Nba >= 2 && (c.Bkg_Sign == 1 || (c.Nba >= 6 && c.Bkg_Sign == -1));
  for (int32_t k = 1; points && k <= c.Nba; ++k) {
    if (!pcr_typed_line("fff", c.Bkg_Position(k), pcr::coeff(k, p), pcr::coeff_code(k, p))) return false;
    if (std::abs(pcr::coeff_code(k, p)) > 0.5f) c.Bkg_Refined_Flag = true;
  }
  for (int32_t k = 1; k <= c.Nex; ++k)
    if (!pcr_typed_line("ff", c.Excl_Low(k), c.Excl_High(k))) return false;
  if (pcr::vary_has(p, "backgd")) {
    for (int32_t k = 1; k <= c.Nba; ++k) {
      float& code = pcr::coeff_code(k, p);
      if (!in_excluded_region(c, c.Bkg_Position(k)) && std::abs(code) < 0.05f) code = 1.0f;
    }
    c.Bkg_Refined_Flag = true;
  }
  if (pcr::fix_has(p, "backgd")) {
    for (int32_t k = 1; k <= c.Nba; ++k) pcr::coeff_code(k, p) = 0.0f;
    c.Bkg_Refined_Flag = false;
  }
  return true;
}

// The background points and excluded regions of every pattern.
bool read_background_points() {
  if (runc().Cry != 0) return true;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    Pattern_Controls& c = pat(p);
    if (c.Bkpos <= 0) c.Bkpos = (c.Thmax - c.Thmin) * 0.5f;
    if (!c.Integrated_Flag && !read_points_and_regions(p)) return false;
  }
  return true;
}

// A tabulated form factor (Nsc negative): pairs up to the end line; the end line also follows
// a full table.
bool read_table_pairs(int32_t k, int32_t p) {
  SpeciesTable& s = model().Species;
  for (int32_t n = 1;; ++n) {
    float x = 0, y = 0;
    if (!pcr_typed_line("ff", x, y)) return false;
    if (std::abs(x - Table_End) < 1.0e-4f) {
      s.Sp_TabN(k, p) = n - 1;
      return true;
    }
    if (n > Max_Table_Pairs) {
      pcr_limit_error("pairs of the scattering table " + std::string(s.Sp_Name(k, p).trimmed()) + " of pattern" +
                          pcr::i3(p),
                      Max_Table_Pairs);
      return false;
    }
    s.Sp_TabX(n, k, p) = x;
    s.Sp_Coef(n, k, p) = y;
  }
}

// Nsc positive: lines of nine reals; the one with a third value is the coefficient line, the
// others add their first two values as pairs of the pattern.
bool read_coefficient_lines(int32_t k, int32_t p) {
  SpeciesTable& s = model().Species;
  for (int32_t n = 1;; ++n) {
    float a[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!pcr_typed_line("fffffffff", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8])) return false;
    for (int32_t i = 1; i <= 9; ++i) s.Sp_Coef(i, k, p) = a[i - 1];
    if (std::abs(a[2]) > 1.0e-6f) return true;
    if (n >= N_FORM) {
      pcr_error({" Too many scattering factor entries "});
      return false;
    }
    s.Scatt_Pair_S(n, p) = a[0];
    s.Scatt_Pair_F(n, p) = a[1];
  }
}

// One entry of the scattering-factor lines.
bool read_scattering_entry(int32_t k, int32_t p) {
  SpeciesTable& s = model().Species;
  const Pattern_Controls& c = pat(p);
  if (!pcr_typed_line("4ffi", s.Sp_Name(k, p), s.Sp_Dfp(k, p), s.Sp_Dfpp(k, p), s.Sp_Kind(k, p))) return false;
  const int32_t kind = s.Sp_Kind(k, p);
  const int32_t job = std::abs(c.Job);
  if (kind == Kind_Neutron && (job == 1 || job == 3)) return true;
  if (kind == Kind_Neutron) murv::lcase(s.Sp_Name(k, p).span());
  if (kind == Kind_No_Table) return true;
  return c.Nsc < 0 ? read_table_pairs(k, p) : read_coefficient_lines(k, p);
}

bool read_scattering_factors() {
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const int32_t n = std::abs(pat(p).Nsc);
    if (n == 0) continue;
    model().Species.Sp_Count(p) = n;
    for (int32_t k = 1; k <= n; ++k)
      if (!read_scattering_entry(k, p)) return false;
  }
  return true;
}

}  // namespace

bool read_pattern_level_lines() {
  return read_wavelength_lines() && read_cycle_and_range_lines() && read_background_points() &&
         read_scattering_factors();
}

}  // namespace kv
