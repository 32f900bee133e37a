// The curves of a finished constant-wavelength fit as patterns of the plot: observed,
// each peak alone, calculated, difference and the peak marks, each slot also written as a
// plot file (tvm_fit.dom, peak_k.xy, tvm_fit.cal, obs_calc.xy, peaks.xy); and the same
// curves of a fit in progress, without files.
#include <algorithm>
#include <filesystem>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace {

// Turns the arrays of a fit into pattern slots, slot 1 holding the observed curve, and for a
// finished fit writes the same points as text. A finished fit takes slots one after another
// through p.Npat, so the room left decides how many curves appear; a running fit refreshes slots 1
// to 4 at each cycle. Both paths first find the lowest and highest observed value, kept in the
// shared fit state, because the difference curve and the peak marks are placed below the data from
// them. The constant-wavelength entry points add only their peaks and range to the general
// routines.
struct Curve_style {
  int32_t color, type;
  float size;
  int32_t style;
};
constexpr Curve_style observed_style{255, 4, 1.5f, 0};
constexpr Curve_style line_style{0, 1, 0.0f, 1};
constexpr Curve_style difference_style{16711680, 1, 0.0f, 1};
constexpr Curve_style marks_style{32768, 8, 2.5f, 0};

float peak_position(int32_t k) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  // The vector holds nine global parameters, n_ba background values, then four values a peak with
  // the position first. With n_ba = 2, peak 1 is at element 11 and peak 2 at element 15, counted
  // from 0.
  return s.vs.pv[static_cast<std::size_t>(s.n_ba + 10 + 4 * (k - 1) - 1)];
}

std::string point(float x, float y) { return fio::line("(2(2x,f12.5))", x, y) + "\n"; }

// With keep_colour the slot keeps the colour it already has, so that the per-peak curves stay
// distinguishable although they share one line style.
void set_slot(int32_t slot, const std::string& title, int32_t points, const Curve_style& st, bool keep_colour = false) {
  Tavimore_params& p = tavimore_params();
  p.trace_pattern(slot) = true;
  p.nombre_de_points(slot) = points;
  p.data_file(slot).title = title;
  Pattern_features& f = p.pattern(slot);
  if (!keep_colour) f.color = st.color;
  f.type = st.type, f.size = st.size, f.style = st.style;
}

// Both ends are excluded: a peak exactly at ain or afin counts as outside.
bool inside(float x) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  return s.ain < x && x < s.afin;
}

// Per-peak files of an earlier fit, in the folder where they are written.
void delete_peak_files(const std::string& dir) {
  std::error_code ec;
  // An empty folder name means the current directory, which is also where the bare file names
  // would then be written.
  const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
  // The error code makes a folder that cannot be opened give an empty loop instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    // A length above 8 asks for at least one character between "peak_" and ".xy": "peak_1.xy" has
    // 9.
    if (n.rfind("peak_", 0) == 0 && n.size() > 8 && n.substr(n.size() - 3) == ".xy") std::filesystem::remove(e.path(), ec);
  }
}

// The next curve slot of a finished fit while the plot has room for it, and its plot file
// in the data folder (the slot's file name, the trimmed path returned).
bool final_plot_room() {
  const Tavimore_params& p = tavimore_params();
  // Slot number MaxCourbes itself is not taken: with a limit of 20 the last slot filled is 19. The
  // second test keeps the slot within the columns of the X array.
  return p.Npat + 1 != p.MaxCourbes && p.Npat + 1 <= p.X.extent(2);
}

std::string final_plot_slot(const std::string& dir, const std::string& file) {
  Tavimore_params& p = tavimore_params();
  // The slot is taken before it is named, so final_plot_room has to be asked first. Folder and
  // file are joined as they stand, hence dir must bring its own separator.
  ++p.Npat;
  p.data_file(p.Npat).name = dir + file;
  return fio::trim(dir + file);
}

// The per-peak curves of a constant-wavelength fit whose sub-profiles were computed (15
// peaks at most), after the observed curve.
void sub_profile_curves(const std::string& head, const std::string& dir, int32_t n) {
  Tavimore_params& p = tavimore_params();
  Cwl_fit_state& st = cwl_fit_state();
  const int32_t npeak = p.npeak;
  // The 4 stands for the observed, calculated, difference and marks slots, which must still fit
  // beside the peaks. A single peak gets no curve of its own, and ysub must hold n values for each
  // peak.
  const bool per_peak = npeak + 4 < p.MaxCourbes && npeak > 1 &&
                        st.ysub.size() >= static_cast<std::size_t>(n) * static_cast<std::size_t>(npeak);
  if (!per_peak) return;
  // Without this, a fit of 5 peaks after one of 8 would leave peak_6.xy to peak_8.xy behind.
  delete_peak_files(dir);
  for (int32_t k = 1; k <= npeak; ++k) {
    // A skipped peak uses up no slot but keeps its number: with peak 2 outside the range, slots 2
    // and 3 hold peak_1.xy and peak_3.xy.
    if (!inside(peak_position(k)) || !final_plot_room()) continue;
    const std::string file = fio::line(k < 10 ? "(a,i1,a)" : "(a,i2,a)", "peak_", k, ".xy");
    const std::string path = final_plot_slot(dir, file);
    std::string t = head + fio::line("(a,i2)", "! Peak: ", k) + "\n";
    for (int32_t i = 1; i <= n; ++i) {
      // The curves lie end to end, n values a peak: with n = 500, the first point of peak 3 is
      // element 1000.
      const float y = st.ysub[static_cast<std::size_t>(k - 1) * n + (i - 1)];
      p.X(i, p.Npat) = st.xx[i - 1], p.Y(i, p.Npat) = y;
      t += point(st.xx[i - 1], y);
    }
    write_fit_file(path, t);
    set_slot(p.Npat, file, n, line_style, true);
  }
}

}  // namespace

void fit_final_plot_curves(int32_t n, std::span<const float> xx, std::span<const float> fobs,
                           std::span<const float> fcalc, int32_t failure, const Fit_cycle_peaks& peaks,
                           bool sub_profiles) {
  Tavimore_params& p = tavimore_params();
  Cwl_fit_state& st = cwl_fit_state();
  // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in order.
  const int32_t screen = std::clamp(p.num_file_on_screen, 1, std::max(1, static_cast<int32_t>(p.data_file.size())));
  // The title is copied before slot 1 is renamed "Yobs" below; taken later, it would be lost
  // whenever slot 1 is the pattern on screen.
  const std::string head = "! TITLE: " + std::string(p.data_file(screen).title.view()) + "\n";
  const std::string dir = p.data_directory.trim();
  const int32_t npeak = peaks.count;
  // Each fit's offsets follow its own observed range.
  st.Yobs_mini = 1.0e9f, st.Yobs_maxi = -1.0e9f;

  p.Npat = 1;
  std::string dom = head;
  for (int32_t i = 1; i <= n; ++i) {
    p.X(i, 1) = xx[i - 1], p.Y(i, 1) = fobs[i - 1];
    st.Yobs_mini = std::min(st.Yobs_mini, fobs[i - 1]);
    st.Yobs_maxi = std::max(st.Yobs_maxi, fobs[i - 1]);
    dom += point(xx[i - 1], fobs[i - 1]);
  }
  write_fit_file("tvm_fit.dom", dom);
  // Needs the complete range, so it follows the loop; the offsets of the later curves are computed
  // from it.
  p.Y_delta = st.Yobs_maxi - st.Yobs_mini;
  set_slot(1, "Yobs", n, observed_style);
  if (sub_profiles) sub_profile_curves(head, dir, n);
  if (failure == 0) {
    if (final_plot_room()) {
      const std::string path = final_plot_slot(dir, "tvm_fit.cal");
      std::string t = head + fio::line("(a,i2,a)", "! Calculated profile with ", npeak, npeak == 1 ? " peak" : " peaks") + "\n";
      for (int32_t i = 1; i <= n; ++i) {
        p.X(i, p.Npat) = xx[i - 1], p.Y(i, p.Npat) = fcalc[i - 1];
        t += point(xx[i - 1], fcalc[i - 1]);
      }
      write_fit_file(path, t);
      set_slot(p.Npat, "tvm_fit.cal", n, line_style);
    }
    if (final_plot_room()) {
      const std::string path = final_plot_slot(dir, "obs_calc.xy");
      std::string t = head + "! Yobs - Ycalc \n";
      // The calculated curve is the slot just before this one: if there is room here, there was
      // room for that curve too.
      const int32_t calc = p.Npat - 1;
      for (int32_t i = 1; i <= n; ++i) {
        // Shifts the difference below the data. For observed values from 100 to 600, Y_delta is
        // 500 and a zero difference is drawn at 100 - 100 = 0, while the marks go to 100 - 50 =
        // 50, between the two.
        const float y = p.Y(i, 1) - p.Y(i, calc) + st.Yobs_mini - 0.2f * p.Y_delta;
        p.X(i, p.Npat) = xx[i - 1], p.Y(i, p.Npat) = y;
        t += point(xx[i - 1], y);
      }
      write_fit_file(path, t);
      set_slot(p.Npat, "Yobs-Ycalc", n, difference_style);
    }
  }
  if (final_plot_room()) {
    const std::string path = final_plot_slot(dir, "peaks.xy");
    st.last_file = p.Npat;
    std::string t = head + "! peaks position\n";
    const float mark = st.Yobs_mini - 0.1f * p.Y_delta;
    for (int32_t k = 1; k <= npeak && k <= p.X.extent(1); ++k) {
      const float x = peaks.position(k);
      if (!(peaks.low < x && x < peaks.high)) continue;
      p.X(k, p.Npat) = x, p.Y(k, p.Npat) = mark;
      t += point(x, mark);
    }
    write_fit_file(path, t);
    set_slot(p.Npat, "peaks positions", npeak, marks_style);
    p.modif_pattern_color = p.modif_pattern_marker = p.modif_pattern_style = p.modif_pattern_pen_width = true;
  }
  p.nb_pattern_to_plot = p.Npat;
}

void cwl_fit_final_plot(int32_t n_fit_points, int32_t& failure) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  const Cwl_fit_state& st = cwl_fit_state();
  // The failure flag is only read on this path, although it arrives by reference.
  fit_final_plot_curves(n_fit_points, st.xx, st.fobs, st.fcalc, failure,
                        {tavimore_params().npeak, peak_position, s.ain, s.afin}, true);
}

void plot_fit_cycle(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
                    std::span<const float> ycalc, const Fit_cycle_peaks& peaks) {
  Tavimore_params& p = tavimore_params();
  Cwl_fit_state& st = cwl_fit_state();
  // The count is cut to the shortest input and to the rows of the pattern arrays, so the loops
  // below cannot run past either.
  n = std::min({n, static_cast<int32_t>(x.size()), static_cast<int32_t>(yobs.size()),
                static_cast<int32_t>(ycalc.size()), p.X.extent(1)});
  if (n < 1 || p.X.extent(2) < 4) return;
  // A fit's first cycle starts its own observed range, so that its offsets do not follow
  // the fits plotted before it.
  if (cycle == 1) st.Yobs_mini = 1.0e9f, st.Yobs_maxi = -1.0e9f;
  for (int32_t i = 1; i <= n; ++i) {
    p.Y(i, 1) = yobs[i - 1], p.Y(i, 2) = ycalc[i - 1];
    st.Yobs_mini = std::min(st.Yobs_mini, yobs[i - 1]);
    st.Yobs_maxi = std::max(st.Yobs_maxi, yobs[i - 1]);
  }
  p.Y_delta = st.Yobs_maxi - st.Yobs_mini;
  // A second pass is needed because the offset depends on the range of all n points, known only
  // after the first one.
  for (int32_t i = 1; i <= n; ++i) p.Y(i, 3) = p.Y(i, 1) - p.Y(i, 2) + st.Yobs_mini - 0.2f * p.Y_delta;
  const int32_t npeak = std::min(peaks.count, p.X.extent(1));
  for (int32_t k = 1; k <= npeak; ++k) {
    const float at = peaks.position(k);
    if (!(peaks.low < at && at < peaks.high)) continue;
    p.X(k, 4) = at, p.Y(k, 4) = st.Yobs_mini - 0.1f * p.Y_delta;
  }
  p.tmp_file_name = fio::trim(fio::line("(a,i2)", "Profile fitting: cycle #", cycle));
  if (cycle == 1) {
    // The abscissae are set at cycle 1 only, so a fit has to start with that cycle and keep its
    // points unchanged in the later ones.
    for (int32_t i = 1; i <= n; ++i) p.X(i, 1) = p.X(i, 2) = p.X(i, 3) = x[i - 1];
    set_slot(1, "Yobs", n, observed_style);
    set_slot(2, "Ycalc", n, line_style);
    set_slot(3, "Yobs-Ycalc", n, difference_style);
    set_slot(4, "peaks positions", peaks.count, marks_style);
    p.Npat = 4;
    p.modif_pattern_color = p.modif_pattern_marker = p.modif_pattern_style = p.modif_pattern_pen_width = true;
    p.nb_pattern_to_plot = 4;
  }
  p.zoom = p.focus = false;
  p.powder_toolbar_enabled = true;
  init_grad();
  redraw_plot();
}

void plot_fit(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
              std::span<const float> ycalc) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  plot_fit_cycle(cycle, n, x, yobs, ycalc, {tavimore_params().npeak, peak_position, s.ain, s.afin});
}

}  // namespace tvm
