// The constant-wavelength least squares of one job: output files and their headers, the
// listing header and starting parameters, the points of the range with their weights, the
// Marquardt runs (with "Continue ?" between them) on the peak model, and the result files.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_profiles.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"

namespace tvm {

namespace it = kit::items;

// The result files of a job are named from this stem. The name is cut just before the position
// name_dot gives, so a dot at index 4 of "scan.dat" yields "scan"; a name without one falls back
// to "tvm".
std::string cwl_file_stem(const std::string& fit_file_name) {
  const std::string name = fio::trim(fit_file_name);
  const auto dot = name_dot(name);
  return dot == std::string::npos ? "tvm" : name.substr(0, dot);
}

namespace {

const std::string dashes36(36, '-');
const char* const banner_program = "                  --- PROGRAM: PELVORA ---";
const char* const banner_author = "             Korvalin Suite peak profile fitting";

// Opens a result file: its old content when it exists (to append), else empty; new tells
// which it was.
void open_result(Fit_output_file& f, const std::string& name, bool& is_new) {
  // Nothing stays open on disk: the whole file is held in f.text, and f.open only marks it for
  // writing by close_result_file.
  f.name = name;
  f.text.clear();
  f.open = true;
  // A file that exists but cannot be read counts as new too. Its text is then emptied, so no
  // partial content precedes the header the caller adds.
  is_new = !std::filesystem::exists(name) || !fio::read_file(name, f.text).ok();
  if (is_new) f.text.clear();
}

}  // namespace

// Writes the gathered text and ends the file's life in this job. Because f.text includes the old
// content loaded at opening, the write replaces the file as a whole instead of appending to it.
void close_result_file(Fit_output_file& f) {
  if (!f.open) return;
  // Cleared before the refusal test and the write, so a later close does nothing, even when this
  // one was refused or failed.
  f.open = false;
  const fio::OwnOutputKind fit(fit_curve_kind);  // the listing of an earlier fit, shown since, is written anew
  if (output_refused(f.name)) return;
  if (const fio::Status st = fio::write_file_atomic(f.name, f.text); !st.ok())
    tavimore_params().info_box = it::message_box(
        " ! Unable to write the file: " + f.name + ": " + fio::failure_reason(st), "Tavimore message: ");
}

namespace {

// Can be called from every exit of the job: files that were not opened, or are already closed, are
// skipped through their open flag.
void close_all(Cwl_fit_state& st) {
  for (Fit_output_file* f : {&st.out, &st.ref, &st.irf, &st.rst, &st.ipc}) close_result_file(*f);
}

// Prepares the texts of the job's files, whose names all start with s.filecode, so that must be
// set first. The REF, IRF, IPC and RST texts continue an existing file; headers are added only to
// new ones.
void open_output_files(Cw_diffraction_pv& s, Cwl_fit_state& st) {
  Tavimore_params& p = tavimore_params();
  const std::string code = s.filecode.trim();
  bool is_new = false;
  open_result(st.ref, code + "_PF.REF", is_new);
  // The state outlives a job. Without this reset, a flag left over from before would make
  // close_all write an IRF file that was not asked for; the IPC and RST flags are cleared for the
  // same reason.
  st.irf.open = false;
  if (tavimore_params().create_IRF_file) {
    open_result(st.irf, code + "_PF.IRF", is_new);
    if (is_new) {
      st.irf.add("! Resolution function (IRESO=8) : 2theta(deg.)  HG(deg.)   HL(deg.)     S_L    D_L");
      st.irf.add(fio::line("(5x,i3,a)", p.npeak, "      ! <<== include number of points in the following list"));
    }
  }
  st.ipc.open = false;
  if (p.create_IPC_file && p.IRF_known && p.X_space == 1) {
    open_result(st.ipc, code + "_PF.IPC", is_new);
    p.IPC_file_exist = !is_new;
  }
  st.rst.open = false;
  if (p.X_space == 1) {
    open_result(st.rst, code + "_PF.RST", is_new);
    if (is_new) {
      st.rst.add("! Tavimore profile fitting results:");
      st.rst.add("!   data file: " + p.fichier_reduit.trim());
      // The d(A) column needs a wavelength, so its heading appears only when alpha1 is above
      // 1.0e-6; otherwise the heading goes straight from sig_2theta to the intensity.
      if (p.alpha1 > 1.0e-6f) {
        st.rst.add(fio::line("(a,f8.5)", "!    wave (A): ", p.alpha1));
        st.rst.add("!");
        st.rst.add("!   2theta(deg.)     sig_2theta    d(A)        Intensity  sig_int");
      } else {
        st.rst.add("!");
        st.rst.add("!   2theta(deg.)     sig_2theta    Intensity  sig_int");
      }
      st.rst.add("!" + std::string(80, '-'));
    }
  }
  // The listing does not go through open_result: it starts empty for each job and replaces an
  // earlier one of the same name.
  st.out.name = code + "_PF.OUT";
  st.out.text.clear();
  st.out.open = true;
}

// The job header of the listing, and its log form.
void write_job_header(Cw_diffraction_pv& s, Fit_output_file& out, const std::string& title) {
  Tavimore_params& p = tavimore_params();
  // Formatted once for both the listing and the log. The limits are those requested; select_points
  // narrows them to real data points only later.
  const std::string values[5] = {
      fio::line("(a,1x,f12.6)", " => 2Theta(init)    :", s.ain), fio::line("(a,1x,f12.6)", " => 2Theta(fin )    :", s.afin),
      fio::line("(a,1x,i5)", " => Number of peaks :", p.npeak),
      fio::line("(a,1x,i5)", " => Number of background points :", s.n_ba),
      fio::line("(a,1x,i5)", " => Number of cycles:", s.c.icyc)};
  for (const char* l : {" ", " "}) out.add(l);
  out.add(std::string(12, ' ') + dashes36);
  out.add(banner_program);
  out.add(banner_author);
  out.add("                 (version 3.0 October 1998)");
  out.add(std::string(12, ' ') + dashes36);
  out.add("");
  out.add(" => TITLE: " + title);
  out.add("");
  out.add(" => 2Theta range, peaks and cycles read");
  for (const auto& v : values) out.add(v);
  if (!p.log_file) return;
  fit_log(" ");
  fit_log(" ");
  fit_log(std::string(12, ' ') + dashes36);
  fit_log(banner_program);
  fit_log(banner_author);
  fit_log("                 (version 4.0 December 2003)");
  fit_log(std::string(12, ' ') + dashes36);
  fit_log(" => TITLE: " + title);
  fit_log(" => 2Theta range, peaks and cycles read");
  for (const auto& v : values) fit_log(v);
}

// The cycle-listing window, opened once and kept.
void open_cycle_window(const std::string& title) {
  Tavimore_params& p = tavimore_params();
  if (!it::window_exists(p.pelvora_chi2_window)) {
    p.pelvora_chi2_window = it::open_text_window("L.S. refinement of CWL data:", 0.05, 0.05, 0.45, 0.35,
                                                 it::text_window_style, 0, it::load_icon("tavimore_icon"));
  }
  it::append_line(p.pelvora_chi2_window, fio::FStr<256>(" TITLE: " + title).trim());
  it::append_line(p.pelvora_chi2_window, " ");
}

struct Parameter_lines {
  std::vector<std::string> listing, logged;
};

// The starting parameters of the listing (and their log form).
Parameter_lines starting_parameters(const Cw_diffraction_pv& s, int32_t refined) {
  Tavimore_params& p = tavimore_params();
  const auto& pv = s.vs.pv;
  const auto& code = s.vs.code;
  Parameter_lines r;
  // Adds one line to each form, keeping them in step; the blank spacer lines go to the listing
  // alone.
  auto both = [&](const std::string& l, const std::string& g) {
    r.listing.push_back(l);
    r.logged.push_back(g);
  };
  // k is the parameter number from 1, hence k - 1 for the arrays.
  auto par = [&](const char* label, const char* log_label, int32_t k) {
    both(fio::line("(a,f14.6,i3)", label, pv[k - 1], code[k - 1]),
         fio::line("(a,f14.6,i3)", log_label, pv[k - 1], code[k - 1]));
  };
  r.listing.push_back(fio::line("(a,2f14.6)", " => Wave (A)               :", p.alpha1, p.alpha2));
  r.logged.push_back(fio::line("(a,2f14.6)", " => Wave (A)                :", p.alpha1, p.alpha2));
  r.listing.push_back("");
  both(" => Global parameters                 Flag", " => Global parameters                   Flag");
  par(" => Kalph2/Kalph1 ratio    :", " => Kalph2/Kalph1 ratio     : ", 1);
  par(" => Asymmetry parameter S_L:", " => Asymmetry parameter(S_L): ", 2);
  par(" => Asymmetry parameter D_L:", " => Asymmetry parameter(D_L): ", 3);
  r.listing.push_back("");
  for (const char* l : {"      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
                        "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T "})
    both(l, l);
  r.listing.push_back("");
  par(" => Parameter  U           :", " => Parameter  U        :", 4);
  par(" => Parameter  V           :", " => Parameter  V        :", 5);
  par(" => Parameter  W           :", " => Parameter  W        :", 6);
  par(" => Parameter  Z           :", " => Parameter  Z        :", 7);
  par(" => Parameter Eta0         :", " => Parameter Eta0      :", 8);
  par(" => Parameter  X           :", " => Parameter  X        :", 9);
  r.listing.push_back("");
  both(" => Background parameters", " => Background parameters");
  both("      Scatt. Variable     Background  Flag", "      Scatt. Variable     Background  Flag");
  // Only the background heights are parameters, from pv[9] on; their abscissae are in bac_pos.
  // These are still the positions given for the job, as select_points moves the two end ones
  // afterwards.
  for (int32_t j = 1; j <= s.n_ba; ++j) {
    const std::string l = fio::line("(2f18.4,i4)", s.bac_pos[j - 1], pv[8 + j], code[8 + j]);
    both(l, l);
  }
  r.listing.push_back("");
  both("      Position      Intensity      D-Gamma         D-Eta          Flags",
       "      Position      Intensity      D-Gamma         D-Eta          Flags");
  r.listing.push_back("");
  for (int32_t k = 1; k <= p.npeak; ++k) {
    // Index of the peak's first entry. With n_ba = 2, peak 1 starts at 11 and peak 2 at 15, so two
    // peaks end at 18, the last of the np = 19 entries.
    const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
    const std::string l = fio::line("(f14.6,f14.2,2f14.6,5x,4i3)", pv[f], pv[f + 1], pv[f + 2], pv[f + 3], code[f],
                                    code[f + 1], code[f + 2], code[f + 3]);
    both(l, l);
  }
  r.listing.push_back("");
  both(fio::line("(a,i4)", " => Total number of refined parameters: ", refined),
       fio::line("(a,i4)", " => Total number of refined parameters: ", refined));
  r.listing.push_back("");
  return r;
}

// The data file of the job (from the input file, an earlier result file or the pattern on
// screen) and its points in pattern 1.
void get_data(Cw_diffraction_pv& s) {
  Tavimore_params& p = tavimore_params();
  // With fit_from_pik the file name and format already in the parameters are kept as they are.
  if (!p.fit_from_pik) {
    if (p.file_type.PLV) {
      take_plv_data_file(s.filecode.trim() + "_PF.PLV");
    } else {
      const int32_t k = p.num_file_on_screen;
      // The number on screen may match no loaded file; the current name and format then stay
      // unchanged.
      if (k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) {
        p.Num_file_format = p.data_file(k).format;
        p.current_file_name = p.data_file(k).name;
        p.fit_file_name = p.current_file_name;
      }
      if (p.file_type.D6t2) {
        p.fit_file_format = p.file_format.D6T2;
        p.fit_file_name = p.scroll_name.selected;
      } else {
        p.fit_file_format = p.Num_file_format;
      }
    }
  }
  get_name_directory(p.scroll_name.selected.trim(), p.fichier_reduit, p.data_directory);
  if (!p.file_type.multicolonnes) {
    // The file is read only when no pattern is loaded or a new selection is pending. Clearing
    // select_files lets the next fit reuse the points in memory.
    if (p.Npat == 0 || p.select_files) {
      lecture_fichier();
      p.select_files = false;
    } else {
      get_data_file_features();
    }
  } else {
    take_column_on_screen();
  }
}

// Sorts pattern 1 by abscissa (a stable order for equal abscissae).
void sort_pattern_one() {
  // Sorts indices first, then moves X, Y and sigY together so that each point keeps its own
  // intensity and sigma. Abscissae 30, 10, 20 give the order 2, 3, 1. Without a pattern n is 0 and
  // nothing is touched.
  Tavimore_params& p = tavimore_params();
  const int32_t n = p.Npat >= 1 ? p.nombre_de_points(1) : 0;
  std::vector<int32_t> order(n);
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return p.X(a, 1) < p.X(b, 1); });
  // The sorted values go through copies, since writing straight into pattern 1 would overwrite
  // points not yet moved.
  std::vector<float> x(n), y(n), sg(n);
  for (int32_t i = 0; i < n; ++i) x[i] = p.X(order[i], 1), y[i] = p.Y(order[i], 1), sg[i] = p.sigY(order[i], 1);
  for (int32_t i = 0; i < n; ++i) p.X(i + 1, 1) = x[i], p.Y(i + 1, 1) = y[i], p.sigY(i + 1, 1) = sg[i];
}

// The points of pattern 1 inside ain..afin (both included) with weights 1 / sigma^2 (1 for
// sigma 0); the range becomes that of the first and last point.
void select_points(Cw_diffraction_pv& s, Cwl_fit_state& st) {
  // Expects pattern 1 sorted by abscissa, because the first and last points kept are taken as the
  // ends of the range.
  Tavimore_params& p = tavimore_params();
  st.xx.clear(), st.fobs.clear(), st.wf.clear();
  const int32_t n = p.Npat >= 1 ? p.nombre_de_points(1) : 0;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = p.X(i, 1);
    // Written as a negated inclusion so that a NaN abscissa, which fails both comparisons, is
    // dropped as well.
    if (!(s.ain <= x && x <= s.afin)) continue;
    const float sg = p.sigY(i, 1);
    st.xx.push_back(x);
    st.fobs.push_back(p.Y(i, 1));
    // A sigma of 0.5 gives weight 4. Sigma 0 would divide by zero, so such a point gets unit
    // weight.
    st.wf.push_back(sg != 0 ? 1.0f / (sg * sg) : 1.0f);
  }
  st.n_fit_points = static_cast<int32_t>(st.xx.size());
  st.fcalc.assign(st.xx.size(), 0.0f);
  st.ysub.clear();
  // Room for one calculated curve per peak: 500 points and 3 peaks take 1500 values. Above
  // max_sub_profile_peaks the array stays empty, and refine applies the same test before filling
  // it.
  if (p.npeak <= max_sub_profile_peaks) st.ysub.assign(st.xx.size() * std::max(p.npeak, 0), 0.0f);
  // Must come before front() and back(), which are undefined on an empty vector. The requested
  // limits stay intact for the caller's message.
  if (st.n_fit_points == 0) return;
  s.ain = st.xx.front();
  s.afin = st.xx.back();
  if (s.ain > s.afin) std::swap(s.ain, s.afin);
  // The end background points are moved onto the first and last data points, so the background
  // spans exactly the fitted range. At least one background point is required, as the last is
  // entry n_ba - 1.
  s.bac_pos[0] = s.ain;
  s.bac_pos[s.n_ba - 1] = s.afin;
}

// Marquardt runs until convergence or until the user answers No to "Continue ?".
void refine(Cw_diffraction_pv& s, Cwl_fit_state& st) {
  // Each pass is one complete Marquardt run on the same s.vs. Leaving by convergence or by the
  // user's No both lead on to the result files.
  Tavimore_params& p = tavimore_params();
  const murv::Point_Model_V1 model = [](int32_t i, float x, float& y, std::span<const float> a,
                                        std::optional<std::span<float>> der) { sum_pv_peaks(i, x, y, a, der); };
  std::ostringstream listing;
  for (;;) {
    // Refilled with blanks for each run so that no line of the previous one is shown again. 10
    // cycles give 12 lines; a negative cycle count is taken as 0.
    st.scroll_lines.assign(static_cast<std::size_t>(std::max(s.c.icyc, 0) + 2), std::string(256, ' '));
    marquardt_fit_v1(model, st.xx, st.fobs, st.wf, st.fcalc, st.n_fit_points, s.c, s.vs, listing, st.fit_result_chi2,
                     std::span<std::string>(st.scroll_lines));
    show_cycle_lines(st.scroll_lines);
    if (p.npeak <= max_sub_profile_peaks) cwl_sub_profile(st.n_fit_points, st.xx, p.npeak, st.ysub);
    // A perfect fit leaves nothing to lower: it has converged.
    if (st.fit_result_chi2 < 1.0e-6f) s.c.reached = true;
    if (s.c.reached) {
      // A command-file run skips the message box and the log lines but still leaves the loop
      // below.
      if (!p.run_tavimore_by_command_file) {
        p.info_box = it::message_box(" Convergence Reached! ", "Tavimore message: profile fitting ");
        fit_log(" => Profile fitting:  Convergence Reached !");
        fit_log(" ");
      }
      keep_converged_range(s.ain, s.afin);
      break;
    }
    if (!continue_fitting()) break;
  }
  // The listing stream collects the output of all runs and joins the OUT text once, after the
  // last.
  st.out.text += listing.str();
}

void finish_job(Cw_diffraction_pv& s, Cwl_fit_state& st, int32_t& failure) {
  Tavimore_params& p = tavimore_params();
  // A NaN chi2 means there are no usable results: the caller is told through failure, and the
  // files are still closed so that the listing up to this point is written.
  if (std::isnan(st.fit_result_chi2)) {
    failure = 1;
    close_all(st);
    return;
  }
  cwl_output_files(st.n_fit_points, st.xx, st.fobs, st.fcalc, s.itype, st.fit_result_chi2);
  cwl_plv_output_window(st.fit_result_chi2, st.n_fit_points);
  // Closing writes only what the texts hold by now, so it has to follow the output calls above.
  close_all(st);
  if (tavimore_params().create_IRF_file) {
    fit_log(" Create IRF file  :");
    fit_log("  > fit_file_name : " + p.fit_file_name.trim());
    const std::string name = p.fit_file_name.trim();
    if (name_dot(name) != std::string::npos)
      p.info_box = it::message_box(cwl_file_stem(name) + "_PF.IRF FILE has been created", "Tavimore message:");
  }
  // The final plot is left out for command-file runs, peak searches, fits started from
  // fit_from_pik and when icont is 1.
  if (s.icont != 1 && !p.fit_from_pik && !p.peak_search && !p.run_tavimore_by_command_file)
    cwl_fit_final_plot(st.n_fit_points, failure);
}

}  // namespace

// Runs one job from the current parameters. failure is changed only by finish_job, so the
// simulation and no-data exits leave the caller's value as it was.
void cwl_profile_fitting(int32_t& failure) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Cwl_fit_state& st = cwl_fit_state();
  Tavimore_params& p = tavimore_params();
  // The model state is shared between jobs, and refine would take a flag left true by an earlier
  // one as convergence.
  s.c.reached = false;
  s.filecode = cwl_file_stem(p.fit_file_name.trim());
  fit_log("");
  fit_log(" > fit_file_name : " + p.fit_file_name.trim());
  fit_log(" > file_code     : " + s.filecode.trim());
  open_output_files(s, st);
  const std::string title = fit_job_title();
  write_job_header(s, st.out, title);
  s.npeakx = p.npeak;
  open_cycle_window(title);

  // Nine global parameters, one per background point and four per peak: 2 background points and 3
  // peaks give 2 + 9 + 12 = 23.
  s.vs.np = s.n_ba + 9 + 4 * p.npeak;
  // These job types use no Kalph2 contribution: the ratio is set to 0 and held fixed. This
  // precedes the count below, so it is never included among the refined parameters.
  if (s.jobtyp == 2 || s.jobtyp == 4) s.vs.pv[0] = 0, s.vs.code[0] = 0;
  int32_t refined = 0;
  for (int32_t l = 0; l < s.vs.np; ++l) refined += s.vs.code[l] != 0;
  s.c.npvar = refined;
  set_nampar(s.n_ba, p.npeak);
  const Parameter_lines lines = starting_parameters(s, refined);
  for (const auto& l : lines.listing) st.out.add(l);
  for (const auto& l : lines.logged) fit_log(l);

  // A simulation needs no measured points, so it ends here, before any data is loaded.
  if (s.jobtyp == 3 || s.jobtyp == 4) {
    cwl_profile_simulation();
    close_all(st);
    return;
  }
  // The order matters: the points are loaded, then sorted, then cut to the range, each step
  // relying on the one before.
  get_data(s);
  sort_pattern_one();
  select_points(s, st);
  if (st.n_fit_points == 0) {
    p.info_box = it::message_box(" => No data point in the range " + fio::line("(f10.4,a,f10.4)", s.ain, " - ", s.afin) +
                                     " of " + p.fit_file_name.trim(),
                                 "Tavimore message: Profile fitting procedure");
    fit_log(" => No data point in the fitting range !");
    close_all(st);
    return;
  }
  // Cleared just before the runs so that the warning after them concerns this job alone.
  s.width_clamped = false;
  refine(s, st);
  // Added before finish_job, which writes the OUT file and would otherwise leave the warning out.
  if (s.width_clamped)
    st.out.add(" => WARNING: U.tan**2(theta) + V.tan(theta) + W < 0: the smallest width (1.0E-06) was used");
  finish_job(s, st, failure);
}

}  // namespace tvm
