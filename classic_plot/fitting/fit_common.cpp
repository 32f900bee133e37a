/*
 * Carries the steps that the peak fits have in common, while what differs between fits comes in as
 * callbacks in a road structure or as function arguments. One path starts from an input file,
 * settles the program format and data file, then reads and fits its jobs in turn; the other starts
 * from peaks picked on screen or from a start callback, and loads the profile when the fit
 * succeeds. Around them stand helpers for titles, output, peak lists and dialog storage. Results
 * pass through the shared parameters: click_on_ok tells whether a run was accepted, and info_box
 * takes the answer of a message box.
 */
#include "classic_plot/fitting/fit_common.h"

#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "classic_plot/fitting/selection_marks.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/allocation.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/loaded_files.h"
#include "runtime/list.h"

namespace tvm {

bool read_fit_title(Fit_input_reader& in, std::string& title) {
  if (!in.next(title)) return false;
  // Longer titles are cut to 132 characters, not refused; false means that no line was left to
  // read.
  if (title.size() > 132) title.resize(132);
  return true;
}

bool refuse_fit_job(const std::string& name, std::size_t line, const std::string& what) {
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(
      " ! Wrong PIK file format: " + what + " (" + name + ", line " + std::to_string(line) + ") !", "Tavimore message: ");
  p.click_on_ok = false;
  // The constant false lets a job reader refuse and leave in a single return statement.
  return false;
}

std::string fit_job_title() {
  Tavimore_params& p = tavimore_params();
  if (p.fit_from_pik) return p.fichier_reduit.trim();
  const int32_t k = p.num_file_on_screen;
  if (k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) return std::string(p.data_file(k).title.view());
  // With no valid pattern on screen the title is 256 blanks, not an empty string.
  return std::string(256, ' ');
}

void fit_log(const std::string& text) {
  if (tavimore_params().log_file) write_log_file(fio::trim(text));
}

void write_fit_file(const std::string& name, const std::string& text) {
  const fio::OwnOutputKind fit(fit_curve_kind);  // a curve of an earlier fit, shown since, is written anew
  // A refused name ends the call without a message from here. The function returns nothing, so a
  // failed write is known to the user through the box but not to the caller.
  if (output_refused(name)) return;
  if (const fio::Status st = fio::write_file_atomic(name, text); !st.ok())
    tavimore_params().info_box = kit::items::message_box(
        " ! Unable to write the file: " + name + ": " + fio::failure_reason(st), "Tavimore message: ");
}

std::string name_before_dot(const std::string& name) {
  const auto dot = name_dot(name);
  // A name without a dot gives an empty string: "sample.dat" yields "sample", but "sample" yields
  // "".
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

namespace {

void fit_box(const std::string& text) {
  tavimore_params().info_box = kit::items::message_box(text, "Tavimore message: ");
}

}  // namespace

void run_fit_input_file(const Fit_input_road& road, int32_t& failure) {
  Tavimore_params& p = tavimore_params();
  // Cleared before the file box opens, so a cancelled choice leaves it false. It becomes true once
  // a file is chosen, and the failures handled below clear it again.
  p.click_on_ok = false;
  std::string chosen;
  if (!kit::items::get_open_file_name(chosen, "Select Profile fitting input file to edit", p.data_directory.trim(),
                                      {{"Profile fitting input files", "*.PIK;*.NEW"}}))
    return;
  get_name_directory(chosen, p.file_name.PIK, p.data_directory);
  p.click_on_ok = true;
  // The name is kept as chosen: on a case-sensitive file system it is the file's name.
  std::string name = p.file_name.PIK.trim();
  // A copy, so the input file is still opened from its own directory whatever later calls store in
  // data_directory.
  const std::string dir = p.data_directory.trim();

  int32_t inst = 0, jobt = 0;
  if (!road.first_pass(dir + name, inst, jobt)) return;
  p.Num_file_format = program_format_of(inst);
  // Format 0 means that the instrument code of the input file has no matching program format.
  // Whether this also counts as a refusal is left to the road's incompatible_clears_ok.
  if (p.Num_file_format == 0) {
    fit_box(road.incompatible);
    fit_box(name);
    if (road.incompatible_clears_ok) p.click_on_ok = false;
    return;
  }
  if (is_new_file(name)) {
    // The part up to and including the dot is kept: "quartz.NEW" is copied to "quartz.PIK". From
    // here on the copy is the input file, and the chosen one is just read.
    const std::string copy = name.substr(0, name_dot(name, false) + 1) + "PIK";
    if (!kit::os::copy_file(dir + name, dir + copy)) {
      fit_box(" ! Unable to copy " + dir + name + " to " + copy);
      p.click_on_ok = false;
      return;
    }
    name = copy;
    p.file_name.PIK = name;
  }
  // These two job types take their data from a file the user picks; for other values the input
  // file's own name goes into fichier_reduit.
  if (jobt == 1 || jobt == 2) {
    if (!choose_data_file(p.Num_file_format)) {
      p.click_on_ok = false;
      return;
    }
    if (road.data_file_chosen) road.data_file_chosen();
  } else {
    get_name_directory(name, p.fichier_reduit, p.data_directory);
  }

  Fit_input_reader in;
  if (!in.open(dir + name)) {
    fit_box(" ! Unable to open " + dir + name + " (" + in.failure() + ")");
    p.click_on_ok = false;
    return;
  }
  // One reader serves the whole loop, so each job is read from where the previous one stopped. A
  // job that cannot be read ends the run, and the jobs after it are not tried.
  for (;;) {
    if (!road.read_job(in, dir + name)) return;
    road.fit(failure);
    if (!road.another_job()) break;
  }
}

void load_fit_profile(const std::string& name, int32_t format, bool korvalin) {
  constexpr int32_t reload_item = 613;
  Tavimore_params& p = tavimore_params();
  // The name, format and counters must be set before lecture_rietveld_file, which takes no
  // arguments.
  p.current_file_name = name;
  p.Num_file_format = format;
  p.Npat = 0, p.nb_pattern_to_plot = 0;
  p.grad_auto_X = p.grad_auto_Y = true;
  if (korvalin) p.prof_fit_type.Korvalin = true;
  lecture_rietveld_file();
  p.sup_file = p.Npat + 1 != p.MaxCourbes;
  // A failed read leaves the zoom, the toolbar and the drawing as they were.
  if (!p.Lecture_ok) return;
  p.zoom = p.focus = false;
  p.powder_toolbar_enabled = true;
  init_grad();
  redraw_plot();
  set_menu_item_state(reload_item, 0);
}

void take_plv_data_file(const std::string& plv_name) {
  Tavimore_params& p = tavimore_params();
  fio::LineReader plv;
  std::string l1, l2, l3;
  // The first line is read just to reach the next two. A file that cannot be opened or has fewer
  // than three lines changes nothing.
  if (!plv.open(plv_name) || !plv.next(l1) || !plv.next(l2) || !plv.next(l3)) return;
  auto after_colon = [](const std::string& l) {
    // The first colon ends the label, so a value may contain colons itself: "File: C:\a.dat" gives
    // "C:\a.dat".
    const auto c = l.find(':');
    std::string t = c == std::string::npos ? std::string() : l.substr(c + 1);
    const auto b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b);
  };
  p.current_file_name = after_colon(l2);
  // Read into a local, so that an unreadable format number leaves the current format in place.
  int32_t format = p.Num_file_format;
  if (fio::read_list(after_colon(l3), format).ok()) p.Num_file_format = format;
  p.fit_file_name = p.current_file_name;
  p.fit_file_format = p.Num_file_format;
}

void take_column_on_screen() {
  Tavimore_params& p = tavimore_params();
  const int32_t col = p.num_file_on_screen;
  for (int32_t i = 1; i <= p.nombre_de_points(1); ++i) {
    p.Y(i, 1) = p.Y(i, col);
    const float sq = std::sqrt(p.Y(i, 1));
    // Sigma is the square root of the count, 10 for 100. A zero, tiny or negative count gets 1,
    // which keeps a later weight finite.
    p.sigY(i, 1) = sq > 1.0e-5f ? sq : 1.0f;
  }
  p.Npat = 1;
}

void run_fit_profile_road(const Fit_profile_road& road) {
  Tavimore_params& p = tavimore_params();
  int32_t failure = 0;
  if (road.fit_found_peaks()) {
    const int32_t k = p.num_file_on_screen;
    if (!p.my_diffracto.allocated() || k < 1 || k > static_cast<int32_t>(p.my_diffracto.size())) return;
    if (p.my_diffracto(k) == 0) dialog_box_diffractometer();
    // The dialog stores 0 when it is cancelled, so a second 0 means that no resolution was chosen
    // and the fit is abandoned.
    if (p.my_diffracto(k) == 0) return;
    if (road.before_fit) road.before_fit();
    road.fit(failure);
  } else {
    road.start(failure);
    if (!p.click_on_ok) {
      p.peak_search = false;
      return;
    }
  }
  if (failure != 0) {
    close_fit_window(p.reading_data_box);
    close_fit_window(p.tmp_window);
    return;
  }
  road.load();
}

void keep_box_peaks(const kit::items::DialogItems& items, std::size_t keep, int32_t npeak,
                    const std::function<bool(int32_t)>& inside, const std::function<void(int32_t, int32_t)>& move,
                    const std::function<void()>& none_in_range) {
  Tavimore_params& p = tavimore_params();
  auto ticked = [&](int32_t k) { return items[keep + static_cast<std::size_t>(k - 1)].number != 0; };
  int32_t kept = 0;
  for (int32_t k = 1; k <= npeak; ++k) kept += ticked(k) ? 1 : 0;
  int32_t n = npeak;
  // No tick at all has the same effect as every tick: the whole list goes on to the range test.
  if (kept > 0 && kept < npeak) {
    n = compact_fit_peaks(npeak, ticked, move);
    p.npeak = n, p.pelvora_selected_point = 2 * n + 2;
  }
  int32_t in = 0;
  // Counted after the first compaction, so inside sees the new peak numbers. Peaks are moved only
  // if some lie inside and some outside.
  for (int32_t k = 1; k <= n; ++k) in += inside(k) ? 1 : 0;
  if (in == 0) {
    none_in_range();
    p.npeak = 0;
  } else if (in < n) {
    p.npeak = compact_fit_peaks(n, inside, move);
    p.pelvora_selected_point = 2 * p.npeak + 2;
  }
}

int32_t compact_fit_peaks(int32_t npeak, const std::function<bool(int32_t)>& keep,
                          const std::function<void(int32_t, int32_t)>& move) {
  int32_t kept = 0;
  for (int32_t k = 1; k <= npeak; ++k) {
    if (!keep(k)) continue;
    ++kept;
    // A peak moves only to a lower slot that was already examined, so no unread peak is
    // overwritten and the order is kept. Keeping 1, 3 and 4 of four calls move(2, 3) and move(3,
    // 4) and returns 3.
    if (kept != k) move(kept, k);
  }
  return kept;
}

bool reserve_parameter_box(ParameterBox& b, std::size_t items, std::size_t fields, std::size_t checks) {
  const std::pair<const char*, std::function<void()>> arrays[] = {{"dialog", [&] { b.items.reserve(items); }},
                                                                  {"edit_box", [&] { b.fields.reserve(fields); }},
                                                                  {"check_box", [&] { b.checks.reserve(checks); }}};
  // The arrays are reserved one at a time so that the message can name the one that failed. Both a
  // lack of memory and a size beyond the vector's limit end in the same refusal.
  for (const auto& [name, reserve] : arrays) {
    bool had = true;
    try {
      const fio::RecoverableAllocation recoverable;
      if (allocation_fails(name)) throw std::bad_alloc();
      reserve();
    } catch (const std::bad_alloc&) {
      had = false;
    } catch (const std::length_error&) {
      had = false;
    }
    if (!had) {
      b = ParameterBox{};  // what was had goes back
      tavimore_params().info_box =
          kit::items::message_box(std::string(" >> Allocation problem: ") + name + " !", "Tavimore message: ");
      return false;
    }
  }
  return true;
}

void show_cycle_lines(std::span<const std::string> lines) {
  Tavimore_params& p = tavimore_params();
  for (const std::string& l : lines) {
    const std::string t = fio::FStr<256>(l).trim();
    // The first blank line ends the output, even if text follows it.
    if (t.empty()) break;
    kit::items::append_line(p.pelvora_chi2_window, t);
  }
}

void keep_converged_range(float low, float high) {
  Tavimore_params& p = tavimore_params();
  // A repeated fit adds no second entry for its range, and a range beyond the capacity of ALOW is
  // left out without a message. The plot flag below is set in either case.
  if (!p.pelvora_again && p.nb_angular_ranges < static_cast<int32_t>(p.ALOW.size())) {
    ++p.nb_angular_ranges;
    p.ALOW(p.nb_angular_ranges) = low;
    p.AHIGH(p.nb_angular_ranges) = high;
  }
  p.plot_in_excluded_regions = true;
}

bool continue_fitting() {
  namespace it = kit::items;
  return it::message_box("Continue ?", "Profile fitting", it::box_style::yes_no | it::box_style::question) ==
         it::box_answer::yes;
}

}  // namespace tvm
