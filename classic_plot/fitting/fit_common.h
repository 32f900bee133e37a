// What the constant-wavelength and the time-of-flight fits share besides the selection: the
// title and the refusal of a job of a fitting input file, the title a job's files carry, the
// fit's lines in the log file, the whole-file writes, the names' stems, the data of a job
// (the file a fit profile names, the column on screen), the diffractometer
// presets and the user's own U, V, W, Z (fitting/diffractometer_dialog.cpp), the roads of a
// fit from an input file or a peak search and the loading of the fitted profile and the
// compaction of the peaks a parameter box keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "classic_plot/fitting/fit_input.h"
#include "classic_plot/utilities/dialog_order.h"
#include "kit/front_items/front_items.h"

namespace tvm {

// The title record of the next job, cut to 132 characters; false at the end of the file.
bool read_fit_title(Fit_input_reader& in, std::string& title);

// Refuses the job at line `line` of the input file `name` with a message saying what is
// wrong, and clears click_on_ok; false, for the reader to return. The caller closes the file.
bool refuse_fit_job(const std::string& name, std::size_t line, const std::string& what);

// The title of a job: the input file's reduced name for a job read from a file, else the
// title of the pattern on screen (256 blanks when there is none).
std::string fit_job_title();

// A line of the fit in the log file, when the log file is kept.
void fit_log(const std::string& text);

// Writes a result or plot file whole (atomically); a failure shows a message naming it.
void write_fit_file(const std::string& name, const std::string& text);

// A file name up to its last "." (empty without one).
std::string name_before_dot(const std::string& name);

// What a kind of fit gives the input-file road: the first pass over the file (its data code
// and job type; false after its own message), the message of a data code the program does
// not read and whether it also clears click_on_ok, what follows the choice of a job's data
// file, the reading of the next job, its fit, and whether the job asked for another.
struct Fit_input_road {
  std::function<bool(const std::string& path, int32_t& inst, int32_t& jobt)> first_pass;
  std::string incompatible;
  bool incompatible_clears_ok = false;
  std::function<void()> data_file_chosen;
  std::function<bool(Fit_input_reader& in, const std::string& path)> read_job;
  std::function<void(int32_t& failure)> fit;
  std::function<bool()> another_job;
};

// The fit from an input file: the user chooses a .PIK or .NEW file (a .NEW file is copied
// to a .PIK file of its stem first), the data file of a job that asks for one, then each job
// of the file is read and fitted in turn; failure is set by a job that gives no result.
void run_fit_input_file(const Fit_input_road& road, int32_t& failure);

// Loads the profile file a fit wrote, `name` in format `format` (100 constant wavelength,
// 101 a refinement profile, read as the refinement program's when `korvalin`), in place of
// the plotted patterns, and redraws with fresh graduations.
void load_fit_profile(const std::string& name, int32_t format, bool korvalin);

// What a kind of fit gives the road of a fit from a peak search or an input file: whether
// the peaks of a search are fitted as they are, what precedes that fit, the fit of the job
// held, the input-file road, and the loading of the profile the fit wrote.
struct Fit_profile_road {
  std::function<bool()> fit_found_peaks;
  std::function<void()> before_fit;
  std::function<void(int32_t& failure)> fit, start;
  std::function<void()> load;
};

// The data file and format a fit profile (.PLV) names in its second and third lines, after
// their colons (leading blanks dropped), made the fit's from the file `plv_name`: the current
// file, the fit's file and their format. Nothing changes when the file has fewer lines.
void take_plv_data_file(const std::string& plv_name);
// The column on screen of a multi-column file into pattern 1, with sigmas sqrt(Y) (1 where
// that is 1e-5 or less), which becomes the only pattern.
void take_column_on_screen();

// The peak fits' resolution preset of the current pattern into my_diffracto (0: none) with
// its U, V, W in the fit's vector; the last preset asks for U, V, W, Z (dialog_box_u_v_w,
// which also keeps them in my_U..my_Z).
void dialog_box_diffractometer();
void dialog_box_u_v_w();

// The fit of the peaks a search found (the pattern's diffractometer asked first when it has
// none) or of an input file's jobs, then the fitted profile loaded; a failed fit closes
// its windows instead.
void run_fit_profile_road(const Fit_profile_road& road);

// A starting-parameter box of a peak fit: its items with the positions (0-based) of its
// fields and check boxes in creation order, the first keep box and the first output button.
struct ParameterBox {
  kit::items::DialogItems items;
  std::vector<std::size_t> fields, checks;
  std::size_t keep = 0, radios = 0;
  void add_field(float value, int32_t x, int32_t y, int32_t width = 50) {
    fields.push_back(items.size());
    items.push_back(dlg::field(dlg::value_text(value), x, y, width));
  }
  void add_check(bool on, int32_t x, int32_t y) {
    checks.push_back(items.size());
    items.push_back(dlg::check("", on, x, y, 10));
  }
  // A label, its value's field and, when flag >= 0, the flag's box (at x + 60, x + 115).
  void add_value(const char* text, int32_t x, int32_t y, float value, int32_t flag = -1) {
    items.push_back(dlg::label(text, x, y));
    add_field(value, x + 60, y);
    if (flag >= 0) add_check(flag != 0, x + 115, y);
  }
};

// The box's three work arrays, reserved for the counts given: its items, the item numbers of
// its fields and those of its check boxes. One that cannot be had is named in a message
// (" >> Allocation problem: dialog !", "edit_box", "check_box"); false then, and the box is
// not to be shown.
bool reserve_parameter_box(ParameterBox& b, std::size_t items, std::size_t fields, std::size_t checks);

// The lines a fitting cycle listed, up to the first blank one, into the chi2 window.
void show_cycle_lines(std::span<const std::string> lines);
// After a converged fit: the range fitted, low to high, is kept for the next fit of this
// selection (unless the fit runs again on it, or the list is full), and the excluded regions
// are drawn again.
void keep_converged_range(float low, float high);
// "Continue ?" asked after a cycle that has not converged; true for Yes.
bool continue_fitting();

// The peaks a parameter box of npeak peaks leaves: those whose keep box (items[keep + k - 1])
// is ticked, unless none is, then of those the ones inside the fit's range, each carried
// down by move; npeak and pelvora_selected_point follow. A range without any peak calls
// none_in_range and leaves no peak.
void keep_box_peaks(const kit::items::DialogItems& items, std::size_t keep, int32_t npeak,
                    const std::function<bool(int32_t)>& inside, const std::function<void(int32_t, int32_t)>& move,
                    const std::function<void()>& none_in_range);

// Keeps the peaks 1..npeak for which keep(k) holds, in order: move(to, from) carries what a
// peak holds from position `from` to the lower position `to`. Gives the count kept.
int32_t compact_fit_peaks(int32_t npeak, const std::function<bool(int32_t)>& keep,
                          const std::function<void(int32_t, int32_t)>& move);

}  // namespace tvm
