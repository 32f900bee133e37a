// The time-of-flight peak fit from a fitting input file (.PIK, or .NEW as a previous fit
// wrote it) and the least squares of one job: its output files and listing, the points of
// the range with their weights, the Marquardt runs (with "Continue ?" between them) on the
// Jorgensen-Von Dreele model, and the results.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/fit_input.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/loading.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm::tof_diffraction {

namespace it = kit::items;

namespace {

const std::string dashes = std::string(12, ' ') + std::string(36, '-') + " ";

Tavimore_params& P() { return tavimore_params(); }
void box(const std::string& text) { P().info_box = it::message_box(text, "Tavimore message: "); }

// Both readers of the job line fill this struct: read_job takes all twelve values, the first pass
// stops after the job type. The zero defaults stand for whatever the first pass does not read.
struct Job_line {
  float tof_init = 0, tof_fin = 0, percent = 0;
  int32_t nbac = 0, npeak = 0, ncyc = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0, constr = 0;
};

// Reads one job into the state; counts are checked before any record is stored, so that a
// refused job leaves nothing half-read.
bool read_job(Fit_input_reader& in, const std::string& name) {
  Tof_diffraction& s = state();
  Tavimore_params& p = P();
  std::string title;
  if (!read_fit_title(in, title)) return refuse_fit_job(name, in.line(), "the file ends before the job");
  Job_line j;
  // The order of these arguments is the order of the columns in the file, and input_file_text
  // writes the same order. A change on one side must be made on the other, or a written file will
  // not read back.
  if (!in.values(j.tof_init, j.tof_fin, j.nbac, j.npeak, j.ncyc, j.inst, j.jobt, j.cont, j.weight, j.corr, j.constr,
                 j.percent))
    return refuse_fit_job(name, in.line(), "incomplete job line");
  float dtt1 = 0;
  if (!in.values(dtt1)) return refuse_fit_job(name, in.line(), "no d to T.O.F. coefficient");
  // The background heights go into the fixed parameter vector from its seventh place on, so the
  // count is limited before anything is stored. A count below one is refused too, since the range
  // check below reads the first and last background points.
  if (j.nbac > max_tof_background) {
    box(" ! WARNING: too many background parameters !");
    return false;
  }
  if (j.nbac < 1) return refuse_fit_job(name, in.line(), "no background point");
  if (j.npeak < 1) return refuse_fit_job(name, in.line(), "no peak");
  if (j.npeak > max_tof_peaks) return refuse_fit_job(name, in.line(), "more than 80 peaks");
  s.tof_title = title;
  s.TOF_init = j.tof_init, s.TOF_fin = j.tof_fin;
  // The peak count is kept twice. The listing and the fit use the shared one, while the written
  // input file and the report loop on the state's own, so the two must agree.
  s.Nbac = j.nbac, s.Npeak = j.npeak, p.npeak = j.npeak;
  s.tof_conditions.icyc = j.ncyc;
  s.tof_inst = j.inst, s.tof_jobt = j.jobt, s.Cont = j.cont;
  s.tof_conditions.iw = j.weight, s.tof_conditions.corrmax = j.corr;
  if (j.constr != 0) s.tof_conditions.constr = true;
  s.tof_conditions.percent = j.percent;
  tof_fit_params().tof_dtt1 = dtt1;
  // One vector holds the six global parameters, then Nbac background heights, then six values for
  // each peak. A parameter's refinement flag has the same index in code as its value has in pv.
  auto& pv = s.tof_state.pv;
  auto& code = s.tof_state.code;
  for (int32_t k = 1; k <= 6; ++k)
    if (!in.values(pv[k - 1], code[k - 1])) return refuse_fit_job(name, in.line(), "global parameter");
  // Background point b goes to index 5 + b, just after the six globals: with two points, indices 6
  // and 7. Its position is not a fitted parameter and is kept apart in tof_bkg_pos.
  for (int32_t b = 1; b <= s.Nbac; ++b)
    if (!in.values(s.tof_bkg_pos[b - 1], pv[5 + b], code[5 + b])) {
      box(" ! Wrong PIK file format !");
      p.click_on_ok = false;
      return false;
    }
  // The range is only ever widened here, so that the first and last background points lie inside
  // it. With a range starting at 5000 and a first background point at 4900, the fit starts at
  // 4900.
  if (s.TOF_init > s.tof_bkg_pos[0]) s.TOF_init = s.tof_bkg_pos[0];
  if (s.TOF_fin < s.tof_bkg_pos[s.Nbac - 1]) s.TOF_fin = s.tof_bkg_pos[s.Nbac - 1];
  for (int32_t k = 1; k <= s.Npeak; ++k) {
    // Zero-based index of the peak's position. With two background points, peak 1 starts at index
    // 8 and peak 2 at 14. The intensity and the shifts of sigma, alpha, beta and eta follow, and
    // the record gives six values before its six flags.
    const int32_t f = s.Nbac + 7 + 6 * (k - 1) - 1;
    if (!in.values(pv[f], pv[f + 1], pv[f + 2], pv[f + 3], pv[f + 4], pv[f + 5], code[f], code[f + 1], code[f + 2],
                   code[f + 3], code[f + 4], code[f + 5]))
      return refuse_fit_job(name, in.line(), "peak record");
  }
  return true;
}

void open_result(Fit_output_file& f, const std::string& name, bool append) {
  // The file is built up in memory. In append mode its present text on disk is loaded first, so
  // that new lines follow the earlier results; if that reading fails, the text starts empty.
  f.name = name;
  f.text.clear();
  f.open = true;
  if (append && std::filesystem::exists(name) && !fio::read_file(name, f.text).ok()) f.text.clear();
}

void close_all(Tof_diffraction& s) {
  // Each way out of tof_profile_fitting comes through here, the failures included, so that the
  // listing is closed whatever the outcome.
  for (Fit_output_file* f : {&s.out, &s.ref, &s.new_file}) close_result_file(*f);
}

void write_header(Tof_diffraction& s, const std::string& title) {
  Fit_output_file& out = s.out;
  // These lines are formatted once because the listing and the log both show them. They are made
  // before the points are selected, so the range is the one asked for, not yet that of the data.
  const std::string values[5] = {fio::line("(a,f14.3)", " => TOF(init)       : ", s.TOF_init),
                                 fio::line("(a,f14.3)", " => TOF(fin )       : ", s.TOF_fin),
                                 fio::line("(a,i5)", " => Number of peaks : ", P().npeak),
                                 fio::line("(a,i5)", " => Number of background points : ", s.Nbac),
                                 fio::line("(a,i5)", " => Number of cycles: ", s.tof_conditions.icyc)};
  out.add(" ");
  out.add(" ");
  out.add(dashes);
  out.add("                  --- PROGRAM: TOF-Pelvora ---");
  out.add("             Korvalin Suite peak profile fitting");
  out.add("                (version 0.1 January 2003) ");
  out.add(dashes);
  out.add("");
  out.add(" => TITLE: " + title);
  out.add("");
  out.add(" => TOF range, peaks and cycles read ");
  for (const auto& v : values) out.add(v);
  fit_log(" ");
  fit_log(" ");
  fit_log(dashes);
  fit_log("                   --- PROGRAM: TOF-Pelvora ---");
  fit_log("             Korvalin Suite peak profile fitting");
  fit_log("                 (version 0.1 January 2003) ");
  fit_log(dashes);
  fit_log(" => TITLE: " + title);
  fit_log(" => TOF range, peaks and cycles read ");
  for (const auto& v : values) fit_log(v);
}

void write_parameters(Tof_diffraction& s, int32_t refined) {
  Fit_output_file& out = s.out;
  const auto& pv = s.tof_state.pv;
  const auto& code = s.tof_state.code;
  static const char* const names[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                                       " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  out.add("");
  out.add(" => Global parameters          Flag");
  fit_log(" => Global parameters        Flag");
  for (int32_t k = 0; k < 6; ++k) {
    out.add(fio::line("(a,f14.6,i3)", names[k], pv[k], code[k]));
    fit_log(fio::line("(a,f12.4,i3)", names[k], pv[k], code[k]));
  }
  for (const char* l : {" => Background parameters", "      Scatt. Variable     Background  Flag"}) {
    // Only the section heading has '=' as its second character, so only it gets a blank line
    // before it, and only in the listing; the column heading starts with spaces.
    if (l[1] == '=') out.add("");
    out.add(l);
    fit_log(l);
  }
  for (int32_t j = 1; j <= s.Nbac; ++j) {
    const std::string l = fio::line("(2f18.4,i4)", s.tof_bkg_pos[j - 1], pv[5 + j], code[5 + j]);
    out.add(l);
    fit_log(l);
  }
  const std::string head =
      "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags";
  out.add("");
  out.add(head);
  out.add("");
  fit_log(head);
  for (int32_t k = 1; k <= P().npeak; ++k) {
    // The same zero-based layout as in read_job: Nbac + 6 values come before the first peak.
    const int32_t f = s.Nbac + 7 + 6 * (k - 1) - 1;
    out.add(fio::line("(f14.6,f14.2,4f14.6,5x,6i2)", pv[f], pv[f + 1], pv[f + 2], pv[f + 3], pv[f + 4], pv[f + 5], code[f],
                      code[f + 1], code[f + 2], code[f + 3], code[f + 4], code[f + 5]));
    fit_log(fio::line("(f14.4,f14.2,4f14.5,5x,6i2)", pv[f], pv[f + 1], pv[f + 2], pv[f + 3], pv[f + 4], pv[f + 5], code[f],
                  code[f + 1], code[f + 2], code[f + 3], code[f + 4], code[f + 5]));
  }
  set_nampar(s.Nbac, P().npeak);
  const std::string total = fio::line("(a,i4)", " => Total number of refined parameters: ", refined);
  out.add("");
  out.add(total);
  out.add("");
  fit_log(total);
}

// The data of the job: the pattern already read (input-file road), the file of an earlier
// profile, or the pattern on screen, into pattern 1.
void get_data(Tof_diffraction& s) {
  Tavimore_params& p = P();
  // A job from an input file skips this part, its data file having been chosen on the way in.
  // Otherwise the data come either from the profile file of the stem or from the file on screen,
  // whose name and format become those of the fit.
  if (!p.fit_from_pik) {
    if (p.file_type.PLV) {
      take_plv_data_file(s.tof_file_code.trim() + "_PF.PLV");
    } else {
      const int32_t k = p.num_file_on_screen;
      // The screen number counts from one and may match no loaded file; in that case the file name
      // and format stay as they were.
      if (k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) {
        p.Num_file_format = p.data_file(k).format;
        p.current_file_name = p.data_file(k).name;
        p.fit_file_name = p.current_file_name;
        p.fit_file_format = p.Num_file_format;
      }
    }
  }
  if (!p.file_type.multicolonnes) {
    if (p.Npat == 0) lecture_fichier();
    else get_data_file_features();
    return;
  }
  take_column_on_screen();
}

// The points of pattern 1 inside the range (both ends included), in the pattern's order,
// with weights 1 / sigma^2 (1 for sigma 0); the range becomes that of the first and last.
void select_points(Tof_diffraction& s) {
  Tavimore_params& p = P();
  s.xx.clear(), s.fobs.clear(), s.wf.clear();
  // Without a pattern there are no points, and the count is held to what the X array can store, so
  // the loop cannot index past it.
  const int32_t n = p.Npat >= 1 ? std::min(p.nombre_de_points(1), p.X.extent(1)) : 0;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = p.X(i, 1);
    // The test is written as a negation so that a point whose abscissa is not a number is left out
    // as well.
    if (!(s.TOF_init <= x && x <= s.TOF_fin)) continue;
    // The sigma array may be missing or shorter than the pattern, and its extents are checked
    // before it is read. A point without sigma counts as sigma 0 and gets weight 1; a sigma of 2
    // gives a weight of 0.25.
    const float sg = p.sigY.extent(2) >= 1 && i <= p.sigY.extent(1) ? p.sigY(i, 1) : 0.0f;
    s.xx.push_back(x), s.fobs.push_back(p.Y(i, 1));
    s.wf.push_back(sg != 0 ? 1.0f / (sg * sg) : 1.0f);
  }
  s.tof_n_points = static_cast<int32_t>(s.xx.size());
  s.fcalc.assign(s.xx.size(), 0.0f);
  s.ysub.clear();
  // One value per point and peak, so 500 points and 3 peaks take 1500. Above the peak limit the
  // array stays empty, and refine tests the same limit before it has the curves computed.
  if (p.npeak <= max_sub_profile_peaks) s.ysub.assign(s.xx.size() * static_cast<std::size_t>(std::max(p.npeak, 0)), 0.0f);
  // Leaving here keeps the requested range for the caller's message, and front and back must not
  // be called on an empty vector.
  if (s.tof_n_points == 0) return;
  s.TOF_init = s.xx.front(), s.TOF_fin = s.xx.back();
  // A pattern stored from high to low time of flight gives its ends in reverse order, while the
  // range must run upward.
  if (s.TOF_init > s.TOF_fin) std::swap(s.TOF_init, s.TOF_fin);
  // The outer background points move to the ends of the data, so that the background spans the
  // fitted points exactly. Their heights and the points between them are unchanged.
  s.tof_bkg_pos[0] = s.TOF_init;
  s.tof_bkg_pos[static_cast<std::size_t>(s.Nbac - 1)] = s.TOF_fin;
}

void refine(Tof_diffraction& s) {
  Tavimore_params& p = P();
  // Adapter from the fitting routine's model signature to the peak sum: the value comes back in y,
  // the derivatives in der when they are asked for.
  const murv::Point_Model_V1 model = [](int32_t i, float x, float& y, std::span<const float> a,
                                        std::optional<std::span<float>> der) {
    sum_jorgensen_vondreele_peaks(i, x, y, a, der);
  };
  std::ostringstream listing;
  for (;;) {
    // Renewed for each run, so that no line of the previous one is shown again. There are two
    // lines more than cycles, 32 for 30 cycles, and a negative cycle count is taken as 0.
    s.scroll_lines.assign(static_cast<std::size_t>(std::max(s.tof_conditions.icyc, 0) + 2), std::string(256, ' '));
    // The parameters in tof_state are not reset between passes of the loop, so a continued fit
    // starts from where the last run ended.
    murv::marquardt_fit_v1(model, s.xx, s.fobs, s.wf, s.fcalc, s.tof_n_points, s.tof_conditions, s.tof_state, listing,
                           s.tof_chi2, std::span<std::string>(s.scroll_lines));
    show_cycle_lines(s.scroll_lines);
    if (p.npeak <= max_sub_profile_peaks) tof_sub_profile_jorgensen_vondreele(s.tof_n_points, s.xx, p.npeak, s.ysub);
    // A perfect fit leaves nothing to lower: it has converged.
    if (s.tof_chi2 < 1.0e-5f) s.tof_conditions.reached = true;
    if (s.tof_conditions.reached) {
      // A command file runs without a user to answer, so the message box is left out there; the
      // log gets its line in both cases.
      if (!p.run_tavimore_by_command_file)
        p.info_box = it::message_box(" Convergence Reached! ", "Tavimore message: Profile fitting ");
      fit_log(" => Profile fitting:  Convergence Reached !");
      fit_log(" ");
      keep_converged_range(s.TOF_init, s.TOF_fin);
      break;
    }
    if (!continue_fitting()) break;
  }
  // The listing gathers the output of all the runs and goes into the result text once, after the
  // loop.
  s.out.text += listing.str();
}

}  // namespace

// The parameters, flags and counts must already be in the state, from read_job or from the
// parameter box. failure is set to 1 on error but not cleared here, so the caller has to start it
// at 0.
void tof_profile_fitting(int32_t& failure) {
  Tof_diffraction& s = state();
  Tavimore_params& p = P();
  // The conditions outlive a job; a flag left true by an earlier fit would end refine after its
  // first run.
  s.tof_conditions.reached = false;
  const std::string name = p.fit_file_name.trim();
  const auto dot = name_dot(name);
  s.tof_file_code = dot == std::string::npos ? std::string() : name.substr(0, dot);
  const std::string stem = s.tof_file_code.trim();
  open_result(s.ref, stem + "_PF.REF", true);
  open_result(s.out, stem + "_PF.OUT", false);
  open_result(s.new_file, stem + "_PF.new", false);
  s.new_file.open = false;  // the refined input file is written whole by the output stage
  const std::string title = fit_job_title();
  write_header(s, title);
  // The mouse selection counts its peaks in the shared parameters only, so the state's count is
  // brought level here for the output stage.
  s.Npeak = p.npeak;
  if (!it::window_exists(p.pelvora_chi2_window))
    p.pelvora_chi2_window = it::open_text_window("L.S. refinement of T.O.F. data:", 0.05, 0.05, 0.45, 0.35,
                                                 it::text_window_style, 0, it::load_icon("tavimore_icon"));
  it::append_line(p.pelvora_chi2_window, fio::FStr<256>(" TITLE: " + title).trim());

  // Six globals, the background heights and six values a peak: two background points and three
  // peaks make 26.
  s.tof_state.np = s.Nbac + 6 + 6 * p.npeak;
  // Any non-zero flag refines its parameter.
  int32_t refined = 0;
  for (int32_t l = 0; l < s.tof_state.np && l < max_tof_params; ++l) {
    // Input files may hold flags other than 0 and 1. Reducing them to 0 or 1 lets the sum count
    // the refined parameters, which later also gives the degrees of freedom of the expected R
    // factor.
    s.tof_state.code[l] = s.tof_state.code[l] != 0 ? 1 : 0;
    refined += s.tof_state.code[l];
  }
  s.tof_conditions.npvar = refined;
  // Written before the data are read, because select_points moves the range and the outer
  // background positions; the listing thus shows the starting values.
  write_parameters(s, refined);

  get_data(s);
  select_points(s);
  if (s.tof_n_points == 0) {
    p.info_box = it::message_box(" => No data point in the range " +
                                     fio::line("(f12.3,a,f12.3)", s.TOF_init, " - ", s.TOF_fin) + " of " + name,
                                 "Tavimore message: Profile fitting procedure");
    fit_log(" => No data point in the fitting range !");
    failure = 1;
    close_all(s);
    return;
  }
  refine(s);
  // A chi-square that is not a number means the fit broke down. The job ends before the refined
  // input file and the profile file are written from such values.
  if (std::isnan(s.tof_chi2)) {
    failure = 1;
    close_all(s);
    return;
  }
  // The order matters: the output files take their stem from tof_file_code, which the report
  // window then sets again, and the report adds lines to the REF text, so the files are closed
  // last.
  tof_output_files(s.tof_n_points, s.xx, s.fobs, s.fcalc);
  tof_plv_output_window(s.tof_chi2, s.tof_n_points, s.fobs, s.fcalc, s.wf);
  close_all(s);
  if (s.Cont != 1 && !p.fit_from_pik && !p.peak_search)
    tof_fit_final_plot(s.xx, s.fobs, s.fcalc, s.tof_n_points, failure);
}

void tof_profile_fitting_start(int32_t& failure) {
  Fit_input_road road;
  // The title and the job line up to its job type.
  road.first_pass = [](const std::string& path, int32_t& inst, int32_t& jobt) {
    Fit_input_reader in;
    std::string title;
    Job_line j;
    const bool opened = in.open(path);
    if (!opened || !read_fit_title(in, title) ||
        !in.values(j.tof_init, j.tof_fin, j.nbac, j.npeak, j.ncyc, j.inst, j.jobt)) {
      // The reader's own reason is added only when the file could not be opened; a bad title or
      // job line gets the plain message.
      box(opened ? "! Unknown format !" : "! Unknown format ! (" + in.failure() + ")");
      P().click_on_ok = false;
      return false;
    }
    inst = j.inst, jobt = j.jobt;
    return true;
  };
  road.incompatible = "!  Format non compatible with Tavimore ! ";
  road.incompatible_clears_ok = true;
  road.data_file_chosen = [] { state().tof_file_code = P().fit_file_name.trim(); };
  road.read_job = read_job;
  road.fit = tof_profile_fitting;
  // A non-zero Cont on the job just done means that another job follows in the same file.
  road.another_job = [] { return state().Cont != 0; };
  run_fit_input_file(road, failure);
}

}  // namespace tvm::tof_diffraction
