// The constant-step INSTRM=0 export (the pattern on screen resampled by the clamped spline)
// and the single-scan export: one INSTRM=10 file per scan and the buffer file listing them.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr const char* report_title = "Tavimore message:";

Tavimore_params& store() { return tavimore_params(); }

// A format can yield several records; each one is added with its own line end, so callers never
// add one.
template <class... A>
void put(std::string& out, std::string_view fmt, const A&... a) {
  for (const std::string& r : fio::records(fmt, a...)) out += r + '\n';
}

// The index is checked against the array before the flag is read, so a missing array or an Npat of
// 0 answers false.
bool raw_sigma_of_last() {
  const Tavimore_params& p = store();
  return p.raw_sigma.allocated() && p.Npat >= 1 && p.Npat <= p.raw_sigma.ubound(1) && p.raw_sigma(p.Npat);
}

bool multiplied_by_detectors(int32_t format) { return format == 3 || format == 7; }

// The description of a single-pattern format number (blank outside the table).
Text format_type(int32_t format) {
  const Tavimore_params& p = store();
  if (!p.tavimore_data_file.allocated() || format < 1 || format > p.tavimore_data_file.ubound(1)) return Text();
  return p.tavimore_data_file(format).type;
}

void instrm_0_header(std::string& out, int32_t layout, int32_t f) {
  Tavimore_params& p = store();
  // Layout 1 opens with lines marked by "!"; any other layout has four empty lines in their place.
  // The line with the range follows in both cases.
  if (layout != 1) {
    out += "\n\n\n\n";
    return;
  }
  put(out, "(A)", "! INSTRM_0 file created by Tavimore:");
  put(out, "(2A)", "!   Initial file:   ", p.data_directory.trim() + p.fichier_reduit.trim());
  put(out, "(2A)", "!   Initial format: ", format_type(p.data_file(p.Npat).format));
  put(out, "(A)", "! ");
  // At most one of the two warnings is written, and the one on detectors comes first.
  if (multiplied_by_detectors(p.data_file(f).format)) {
    put(out, "(A)", "!   Initial data have been multiplied by the mean number of detector");
    put(out, "(A)", "!   for each counting: sigmas will not be rigourously right !!");
  } else if (raw_sigma_of_last()) {
    put(out, "(A)", "! !! Warning: Sigmas will not be rigourously right !!");
  }
  put(out, "(A)", "! ");
}

// The counts of the pattern resampled at Theta_ini + k Theta_step, k = 0..npts-1.
std::vector<int32_t> resampled_counts(int32_t f) {
  Tavimore_params& p = store();
  const int32_t n = p.nombre_de_points(f);
  // The store counts from 1 and these vectors from 0, hence the i - 1. The counts are multiplied
  // by nb_det_moy before the spline is built, so the curve goes through the scaled values.
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), y2(x.size());
  for (int32_t i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i - 1)] = p.X(i, f);
    y[static_cast<std::size_t>(i - 1)] = p.Y(i, f) * p.nb_det_moy;
  }
  // The second derivatives of all the points must be ready before the first call of math_splint,
  // which takes them in y2.
  derivee_seconde(x, y, n, y2);
  std::vector<int32_t> counts;
  counts.reserve(static_cast<std::size_t>(p.npts));
  float v = 0.0f;
  for (int32_t k = 0; k < p.npts; ++k) {
    // Each abscissa is worked out from k and not by adding the step again and again, so rounding
    // errors do not pile up along the pattern.
    math_splint(x, y, n, y2, p.Theta_ini + static_cast<float>(k) * p.Theta_step, v);
    counts.push_back(writers::rounded_count(v));
  }
  return counts;
}

}  // namespace

// In "CMD" mode the range and the step come from the pattern itself, and the closing box is left
// out; otherwise the dialog comes first, and cancelling it writes nothing. Both ways meet at the
// check of the step.
void save_as_instrm_0_file(const std::string& mode) {
  Tavimore_params& p = store();
  const bool cmd_mode = fio::trim(mode) == "CMD";
  const int32_t f = p.num_file_on_screen;
  if (f < 1 || f > p.nombre_de_points.ubound(1)) return;
  int32_t layout = 1;
  std::string output;
  if (!cmd_mode) {
    if (raw_sigma_of_last())
      p.info_box = it::message_box(multiplied_by_detectors(p.data_file(f).format)
                                       ? " !! Data will be multiplied by the mean number of detector for each "
                                         "counting: sigmas will not be rigourously right !!"
                                       : " !! Warning: Sigmas will not be rigourously right !!",
                                   report_title, it::box_style::exclamation);
    dialog_box_2theta_limits(layout);
    if (!p.click_on_ok) return;
    fio::PathText name;
    // This call also gives data_directory, which the header prints in front of the initial file's
    // name.
    get_name_directory(p.data_file(f).name.view(), name, p.data_directory);
    output = writers::name_with_suffix(name.view(), "_INSTRM0.dat");
  } else {
    const int32_t n = p.nombre_de_points(f);
    // The whole range in n - 11 steps: a pattern of 11 points or fewer has no such step.
    if (n <= 11) {
      it::message_box("! Too few points (" + std::to_string(n) + ") for an INSTRM_0 file: 12 at least !",
                      "Tavimore message: ");
      return;
    }
    output = writers::name_with_suffix(p.current_file_name.view(), "_INSTRM0.dat");
    p.Theta_ini = p.X(1, f);
    p.Theta_fin = p.X(n, f);
    // With 111 points from 10 to 60 the step is 50 / 100 = 0.5, which leads to 101 points in the
    // file.
    p.Theta_step = (p.Theta_fin - p.Theta_ini) / static_cast<float>(n - 11);
  }
  // Of the 1.5, 1 counts the starting point and 0.5 rounds to the nearest whole step: 10 to 20 by
  // 0.1 gives about 101.5, cut to 101, and a quotient of 99.9999 still gives 101.
  const float steps = (p.Theta_fin - p.Theta_ini) / p.Theta_step + 1.5f;
  // The negated comparisons also catch a NaN, for which every comparison is false. A step of 0 has
  // already been divided by at this point, but the first test refuses it before the result is
  // used.
  if (!(p.Theta_step > 0.0f) || !(steps >= 1.0f) || steps > static_cast<float>(std::numeric_limits<int32_t>::max())) {
    it::message_box("! The step of an INSTRM_0 file must be positive !", "Tavimore message: ");
    return;
  }
  p.npts = static_cast<int32_t>(steps);
  // The end is moved onto the last grid point, so that the header agrees with the counts: 10 to
  // 20.04 by 0.1 gives 101 points and an end of 20.0.
  p.Theta_fin = p.Theta_ini + static_cast<float>(p.npts - 1) * p.Theta_step;
  std::string out;
  instrm_0_header(out, layout, f);
  put(out, "(3(1X,F14.6),2X,A)", p.Theta_ini, p.Theta_step, p.Theta_fin, p.legend_main.text.trim());
  const std::vector<int32_t> counts = resampled_counts(f);
  // Ten counts of eight columns to a row, the last row taking what is left: 101 counts make ten
  // full rows and one of a single count.
  for (std::size_t k = 0; k < counts.size(); k += 10) {
    std::string row;
    for (std::size_t j = k; j < counts.size() && j < k + 10; ++j) row += fio::line("(I8)", counts[j]);
    out += row + '\n';
  }
  if (!writers::write_whole_file(output, out) || cmd_mode) return;
  p.info_box = it::message_box(" The " + output + " has been created: it contains " + fio::line("(I5)", p.npts) +
                                   " points",
                               report_title);
}

// --- single scans -----------------------------------------------------------------------

namespace {

// Scan i of a run of `count`, its number zero-padded to the digits of count.
std::string scan_name(const std::string& stem, int32_t i, int32_t count) {
  // Scan 7 of 120 becomes "_s007", so that the names sort in the order of the scans.
  const std::string digits = std::to_string(i);
  const std::size_t width = std::to_string(count).size();
  return stem + "_s" + std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

}  // namespace

void save_as_single_scans() {
  Tavimore_params& p = store();
  if (p.Npat < 1) return;
  fio::PathText name;
  // The name of the first pattern gives the stem for every scan file and for the buffer file.
  get_name_directory(p.data_file(1).name.view(), name, p.data_directory);
  const std::string stem = writers::name_with_suffix(name.view(), "");
  std::string buffer;
  for (int32_t i = 1; i <= p.Npat; ++i) {
    const std::string scan = scan_name(stem, i, p.Npat) + ".dat";
    // A temperature of 0.01 or less counts as not given: it is left out of both the scan's header
    // and its buffer line.
    const float t = p.temperature(i);
    std::string out;
    put(out, "(A)", "! File created by Tavimore ");
    put(out, "(2A)", "! INITIAL .UXD FILE: ", p.scroll_name.raw.trim());
    put(out, "(A,I4)", "! SCAN #:            ", i);
    put(out, "(2A)", "! KORVALIN format:   ", "INSTRM_10 (X,Y,sig)");
    put(out, "(2A)", "! DATE:              ", p.experiment_date.trim());
    put(out, "(2A)", "! SAMPLE:            ", p.legend_main.text.trim());
    put(out, "(A)", "! DIFFRACTOMETER:    ");
    put(out, "(A,F10.5)", "! WAVE (A):          ", p.longueur_d_onde(1));
    if (t > 0.01f) put(out, "(A,F7.2)", "! TEMPERATURE        ", t);
    put(out, "(A,I6)", "! NUMBER OF DATA:    ", p.nombre_de_points(i));
    put(out, "(A)", "! ");
    // The deviation of a negative count is taken from its size.
    for (int32_t j = 1; j <= p.nombre_de_points(i); ++j)
      put(out, "(1X,3F15.5)", p.X(j, i), p.Y(j, i), std::sqrt(std::fabs(p.Y(j, i))));
    // The first failed write ends the export: the scan files written before it stay, and no buffer
    // file is made.
    if (!writers::write_whole_file(scan, out)) return;
    // The buffer file lists the scan as a free-format read takes it back whole.
    if (t > 0.01f) put(buffer, "(A,5X,F7.2)", list_item_name(scan), t);
    else buffer += list_item_name(scan) + '\n';
  }
  // Written last, so that it only names scan files that have already been written.
  if (!writers::write_whole_file(stem + "_scans.buf", buffer)) return;
  p.info_box = it::message_box(fio::line("(I4,A)", p.Npat, " individual scan files have been created (INSTRM10 format)."),
                               report_title);
}

}  // namespace tvm
