// The powder-profile block of a pattern in CIF: template items for the user to fill in, the
// probe, wavelength, profile R factors and ranges of the run, the profile points and the
// reflections inside the measured range.
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "murvlib/murv_string_utilities.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s);
  if (t.size() < n) t.resize(n, ' ');
  return t;
}

bool excluded(const Pattern_Controls& q, float x) {
  for (int32_t e = 1; e <= q.Nex && e <= IEXCL; ++e)
    if (q.Excl_Low(e) <= x && x <= q.Excl_High(e)) return true;
  return false;
}

// The d-spacing of a time-of-flight point: the positive root of t = Dtt1 d + Dtt2 d^2.
float tof_d(float t, float dtt1, float dtt2) {
  if (std::fabs(dtt2) < 1e-12f) return dtt1 != 0.0f ? t / dtt1 : 0.0f;
  const double disc = double(dtt1) * double(dtt1) + 4.0 * double(dtt2) * double(t);
  if (disc < 0) return 0.0f;
  return float((-double(dtt1) + std::sqrt(disc)) / (2.0 * double(dtt2)));
}

const char* Template[90] = {
    "#==============================================================================",
    "# 9. INSTRUMENT CHARACTERIZATION", "", "_exptl_special_details", "; ?", ";", "",
    "# if regions of the data are excluded, the reason(s) are supplied here:", "_pd_proc_info_excluded_regions",
    "; ?", ";", "", "# The following item is used to identify the equipment used to record",
    "# the powder pattern when the diffractogram was measured at a laboratory",
    "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", "",
    "_pd_instr_location", "; ?", ";",
    "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument", "; ?", ";", "",
    "_diffrn_ambient_temperature       ?", "_diffrn_source                    ?", "_diffrn_source_target             ?",
    "_diffrn_source_type               ?", "_diffrn_measurement_device_type   ?", "_diffrn_detector                  ?",
    "_diffrn_detector_type             ?       # make or model of detector", "",
    "_pd_meas_scan_method              ?       # options are 'step', 'cont',",
    "                                          # 'tof', 'fixed' or",
    "                                          # 'disp' (= dispersive)", "_pd_meas_special_details", ";  ?", ";",
    "", "# The following two items identify the program(s) used (if appropriate).",
    "_computing_data_collection        ?", "_computing_data_reduction         ?", "",
    "# Describe any processing performed on the data, prior to refinement.",
    "# For example: a manual Lp correction or a precomputed absorption correction",
    "_pd_proc_info_data_reduction      ?", "", "# The following item is used for angular dispersive measurements only.",
    "", "_diffrn_radiation_monochromator   ?", "", "# The following items are used to define the size of the instrument.",
    "# Not all distances are appropriate for all instrument types.", "", "_pd_instr_dist_src/mono           ?",
    "_pd_instr_dist_mono/spec          ?", "_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/anal          ?",
    "_pd_instr_dist_anal/detc          ?", "_pd_instr_dist_spec/detc          ?", "",
    "# 10. Specimen size and mounting information", "",
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.", "",
    "_pd_spec_size_axial               ?       # perpendicular to", "                                          # equatorial plane",
    "", "_pd_spec_size_equat               ?       # parallel to",
    "                                          # scattering vector", "                                          # in transmission",
    "", "_pd_spec_size_thick               ?       # parallel to",
    "                                          # scattering vector", "                                          # in reflection",
    "", "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the",
    "                                          # container.", "; ?", ";", "",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'", "",
    "_pd_spec_shape                    ?       # options are 'cylinder'",
    "                                          # 'flat_sheet' or 'irregular'", ""};

// The rows of the point loop of pattern n: every point outside the excluded regions, with its
// position (2theta, d or energy), observed intensity with its deviation, calculated profile
// and background; for time of flight the measured time last.
std::vector<std::string> point_rows(int32_t n) {
  const Pattern_Controls& q = pat(n);
  const Refinement_Arrays& a = arrays();
  const float zero = params().Global_Values(GS_Zero, n);
  std::vector<std::string> rows;
  const int32_t npts = data().NPTS(n);
  const float zero_i = data().Zero_i(n);
  for (int32_t i = 1; i <= npts; ++i) {
    const float x = a.TXV(i, n);
    if (excluded(q, x)) continue;
    std::string buf = fio::line("(i6)", i) + "   ";
    if (q.Uni == 0) buf += fio::line("(f8.4)", x - zero);
    else if (q.Uni == 1) buf += fio::line("(f8.4)", tof_d(x - zero - zero_i, q.Dtt1_Total, q.Dtt2_Total));
    else buf += fio::line("(f12.4)", (x - zero) * 1000.0f);
    buf = padded(buf, q.Uni == 2 ? 24 : 20) + cif::value_text(a.Y(i, n), std::sqrt(std::max(0.0f, a.VAR(i, n)))) + " " +
          fio::line("(2f18.4)", a.YC(i, n), a.BK(i, n));
    // Beside the d-spacing the time as measured, so that readers can show the pattern on its
    // own scale.
    if (q.Uni == 1) buf += fio::line("(f14.4)", x);
    rows.push_back(padded(buf, 132));
  }
  return rows;
}

// The rows of the reflection loop of pattern n: the reflections of every phase inside the
// measured range and outside the excluded regions.
std::vector<std::string> reflection_rows(int32_t n) {
  const Pattern_Controls& q = pat(n);
  const Refinement_Arrays& a = arrays();
  const float zero = params().Global_Values(GS_Zero, n);
  std::vector<std::string> rows;
  int32_t total = 0;
  for (int32_t f = 1; f <= NPHT; ++f) total += NREF(f, n);
  for (int32_t k = 1; k <= total; ++k) {
    const IrefsFields c = irefs_decode(a.IREFS(k, n));
    const float P = a.REFS(k, 2, n);
    if (excluded(q, P) || P < q.Thmin - zero || P > q.Thmax - zero) continue;
    const int32_t jbt = c.phase >= 1 && c.phase <= NPHT ? std::abs(ph(c.phase).Jbt) : 0;
    // Le Bail and profile-matching phases hold extraction lists in FOBS and FHASEN, not values
    // of the row.
    const std::string fobs = jbt == 2 ? "             ?" : fio::line("(f14.4)", a.FOBS(k, n));
    const std::string phase = (jbt == 2 || jbt == 3) ? "       ?" : fio::line("(f8.2)", a.FHASEN(k, n) * 57.29578f);
    std::string idx;
    const int32_t v = a.IHKL(k, n);
    if (c.phase >= 1 && c.phase <= NPHT && ph(c.phase).Nvk != 0 && v != 0) {
      const auto& kv = params().Kvec_Values;
      idx = fio::line("(3f7.2)", c.h + kv(c.phase, v, 1), c.k + kv(c.phase, v, 2), c.l + kv(c.phase, v, 3));
    } else {
      idx = fio::line("(3i4)", c.h, c.k, c.l);
    }
    rows.push_back(idx + fio::line("(1x,i3,1x,i3,2x,a,2x)", a.MLT(k, n), c.phase, "o") + fobs +
                   fio::line("(f14.4)", a.FF(k, n)) + phase + fio::line("(f10.5)", a.REFS(k, 4, n)));
  }
  return rows;
}

}  // namespace

void Write_Powder_Cif(std::string_view name_view, int32_t n) {
  const std::string name(name_view);
  fio::UnitTable& units = front().Units;
  int32_t unit = Cif_Unit;
  fio::OpenMode mode = fio::OpenMode::Replace;
  if (fio::Unit* open = units.find_by_name(name)) {
    // A second pattern with the same data-file code: its block follows the first one.
    unit = open->number();
    units.close(unit);
    mode = fio::OpenMode::Append;
  } else if (units.find(unit) != nullptr) {
    units.close(unit);
  }
  if (!units.open(unit, name, mode).ok() || units.find(unit) == nullptr) {
    const std::string msg = " => Error opening file: " + name;
    Write_Message_Line(msg);
    Stop_Warning_Box(msg, 1);
    return;
  }
  std::ostream& out = units.find(unit)->out();
  // One record per line; tens of thousands of rows go out this way, so without a format.
  auto line = [&out](std::string_view s) {
    out.write(s.data(), std::streamsize(s.size()));
    out.put('\n');
  };
  const Pattern_Controls& q = pat(n);
  const std::string code = n >= 1 ? fio::trim(front().File_Code(n).view()) : std::string();

  line(" ");
  line("#" + std::string(46, '='));
  line("# Powder diffraction pattern number " + fio::line("(i3)", n));
  line("#" + std::string(46, '='));
  line(" ");
  // Block names are unique in a file: a block appended to an earlier pattern's is numbered, and
  // so is its identifier, the data file's code whole (folder and all) in CIF's character set,
  // quoted where a bare CIF value would not read as it ("_scan", "sub b/x", "loop_/x").
  const std::string number = mode == fio::OpenMode::Append ? "_" + std::to_string(n) : std::string();
  const std::string block = code.empty() ? "profile" + number : cif::block_code(code, number);
  line("data_" + block);
  line(" ");
  line(code.empty() ? "_pd_block_id      ?" : "_pd_block_id    " + murv::cif_value(cif::ascii_text(code) + number));
  for (const char* t : Template) line(padded(t, 100));
  line("     ");
  switch (q.Job) {
    case 0: case 2: line("_diffrn_radiation_probe                x-rays "); break;
    case 1: case 3: line("_diffrn_radiation_probe                neutrons "); break;
    case 4: case -4: line("_diffrn_radiation_probe                electrons "); break;
    default: break;
  }
  if (q.Uni == 0) line("_diffrn_radiation_wavelength        " + fio::line("(f10.4)", q.Lambda_Pair(1)));
  line("     ");
  const PatternReliability& r = cycle().Reliability(n);
  auto rf = [&](std::string_view nm, std::size_t w, float v) { line(padded(nm, w) + fio::line("(f12.4)", v)); };
  for (std::string_view t : {"#  The following profile R-factors are NOT CORRECTED for background",
                             "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard"})
    line(t);
  line(" ");
  rf("_pd_proc_ls_prof_R_factor", 35, r.All.Rp);
  rf("_pd_proc_ls_prof_wR_factor", 35, r.All.Rwp);
  rf("_pd_proc_ls_prof_wR_expected", 35, r.All.Rexp);
  line(" ");
  for (std::string_view t : {"#  The following profile R-factors are CORRECTED for background",
                             "#  The sum is extended to all non-excluded points.",
                             "#  These items are not in the current CIF standard, but are defined above"})
    line(t);
  line(" ");
  rf("_pd_proc_ls_prof_cR_factor", 36, r.All.Rp_B);
  rf("_pd_proc_ls_prof_cwR_factor", 36, r.All.Rwp_B);
  rf("_pd_proc_ls_prof_cwR_expected", 36, r.All.Rexp_B);
  line(" ");
  line("#  The following items are not in the CIF standard, but are defined above");
  line(" ");
  rf("_pd_proc_ls_prof_chi2", 32, r.All.Chi2);
  rf("_pd_proc_ls_prof_echi2", 32, r.Bragg.Chi2);
  line("  ");
  for (std::string_view t : {"_pd_proc_ls_background_function   ", ";   Korvalin Background function number  ", ";", " ",
                             "_exptl_absorpt_process_details", ";   Korvalin Absorption/surface roughness correction    "})
    line(t);
  line(padded(" No correction is applied ?.", 102));
  for (std::string_view t : {";", " ", "_pd_proc_ls_profile_function", ";", ";", "_pd_proc_ls_peak_cutoff 0.00500",
                             "_pd_calc_method  \"   Rietveld Refinement\" ", " ", "#---- raw/calc data loop -----   "})
    line(t);
  const float zero = params().Global_Values(GS_Zero, n);
  const char* meas[3] = {"_pd_meas_2theta_range_min ", "_pd_meas_2theta_range_max ", "_pd_meas_2theta_range_inc "};
  const char* proc[3] = {"_pd_proc_2theta_range_min ", "_pd_proc_2theta_range_max ", "_pd_proc_2theta_range_inc "};
  const float mv[3] = {q.Thmin, q.Thmax, q.Step}, pv[3] = {q.Thmin - zero, q.Thmax - zero, q.Step};
  // Time-of-flight and energy patterns have no 2theta range: the items stay to be filled in.
  for (int32_t k = 0; k < 3; ++k) line(meas[k] + (q.Uni == 0 ? fio::line("(f14.6)", mv[k]) : std::string("?")));
  for (int32_t k = 0; k < 3; ++k) line(proc[k] + (q.Uni == 0 ? fio::line("(f14.6)", pv[k]) : std::string("?")));
  line(" ");
  // A loop needs at least one row (CIF readers refuse an empty one): the rows are collected
  // first, and a pattern without points or reflections in range writes no loop.
  std::vector<std::string> rows = point_rows(n);
  if (!rows.empty()) {
    line("loop_");
    line("_pd_proc_point_id");
    line(q.Uni == 0 ? "_pd_proc_2theta_corrected   " : q.Uni == 1 ? "_pd_proc_d_spacing " : "_pd_proc_energy_incident  ");
    for (std::string_view t : {"_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc"})
      line(t);
    if (q.Uni == 1) line("_pd_meas_time_of_flight");
    line(" ");
    for (const std::string& r : rows) line(r);
  }
  line("_pd_proc_number_of_points" + fio::line("(i7)", int32_t(rows.size())));
  line(" ");
  rows = reflection_rows(n);
  if (!rows.empty()) {
    line("loop_");
    for (std::string_view t : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                               "_pd_refln_phase_id", "_refln_observed_status", "_refln_F_squared_meas",
                               "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing"})
      line(padded("      " + std::string(t), 31));
    for (const std::string& r : rows) line(r);
  }
  line(" ");
  line(padded("# The following lines are used to test the character set of files sent by", 78));
  line(padded("# network email or other means. They are not part of the CIF data set.", 78));
  line(padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
  line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace kv
