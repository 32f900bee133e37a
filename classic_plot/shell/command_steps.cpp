// The shared steps of the command cases.
#include "classic_plot/shell/command_steps.h"

#include <algorithm>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/start_values.h"
#include "runtime/list.h"

namespace tvm::cmd {

namespace it = kit::items;

// Callers log without testing anything themselves: with log_file off the line is dropped here.
void log(std::string_view text) {
  if (store().log_file) write_log_file(text);
}

// Puts the box's answer in info_box, then writes the log entry. An empty log_text means the log
// repeats the words of the box, so a caller passes one only when the two must differ. The " " line
// closes the entry.
void refuse(const std::string& text, const std::string& title, int32_t style, const std::string& log_text) {
  Tavimore_params& p = store();
  p.info_box = it::message_box(text, title, style);
  log(" => " + (log_text.empty() ? text : log_text));
  log(" ");
}

void redraw() { redraw_plot(); }
void menu_refresh() { modification_menus(); }

// The three flags go down before the menu refresh, so that the menus are worked out from the
// cleared state. With sup off, patterns_on_screen also stops looking at slot Npat + 1.
void mark_reset() {
  Tavimore_params& p = store();
  p.sup = false;
  p.peak_search = false;
  p.background_search = false;
  menu_refresh();
}

void no_file_warning() { warning_no_file(); }

// The dialog starts from the field's last value in data_directory. A cancelled dialog returns
// before anything is written, so the field and the current file keep their values. After a choice
// data_directory has moved too, and the next dialog starts there.
bool open_file_dialog(const std::string& title, const std::string& description, const std::string& pattern,
                      fio::PathText& field) {
  Tavimore_params& p = store();
  it::FileFilters filters;
  // With both parts empty the list stays empty and the dialog gets no filter at all.
  if (!description.empty() || !pattern.empty()) filters.emplace_back(description, pattern);
  std::string path = field.trim();
  if (!it::get_open_file_name(path, title, p.data_directory.trim(), filters, it::file_must_exist)) return false;
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  p.current_file_name = path;
  p.scroll_name.selected = path;
  field = path;
  return true;
}

namespace {

// " => " + the text and " " in the log, format_correct false.
bool refused(const std::string& text, const std::string& title, const std::string& log_text) {
  // Returns false in every case, so that a guard can show its refusal and leave load_guards in one
  // return statement.
  refuse(text, title, 0, log_text);
  store().format_correct = false;
  return false;
}

}  // namespace

// The guards run in a fixed order: room for one more pattern, the format dialog, then whether the
// chosen format may join what is already loaded. On true, Num_file_format holds the choice and
// format_correct is set; a refusal or a cancelled dialog leaves format_correct false, apart from
// the first guard these hold from the reset below.
bool load_guards(bool raw, std::string& filter) {
  Tavimore_params& p = store();
  // Tested before the dialog, so that nobody chooses a format for a pattern that has no slot.
  if (p.Npat == p.MaxCourbes) {
    const std::string text = "!! Max_Patterns = " + number(p.MaxCourbes) + " in Tavimore.set !!";
    return refused(text, "Tavimore Warning!", "WARNING: " + text);
  }
  p.sup_file = p.Npat + 2 != p.MaxCourbes;
  // Zero stands for "no format chosen": the dialog has to put a number here, and a zero afterwards
  // is taken as cancelled.
  p.Num_file_format = 0;
  p.format_correct = false;
  if (raw) dialog_box_format_raw_data(filter);
  else dialog_box_format(filter);
  if (p.Num_file_format == 0) return false;
  // An empty plot has nothing to clash with, so the mixing tests below are skipped.
  if (p.Npat == 0) {
    p.format_correct = true;
    return true;
  }
  // Format 100 is not tested against the loaded patterns: they are cleared and the load goes
  // ahead.
  if (!raw && p.Num_file_format == 100) {
    reinitialisation();
    p.sup_file = p.Npat + 1 != p.MaxCourbes;
    p.format_correct = true;
    return true;
  }
  // Over time of flight data every raw format is refused, while a pattern file passes with the
  // GSAS format, 1 or 14.
  if (p.data_tof) {
    if (raw) {
      const std::string text = "! Constant wavelength data cannot be mixed with time of flight data: please reset !";
      return refused(text, message_title, text);
    }
    const int32_t n = p.Num_file_format;
    if (n != p.file_format.GSAS && n != 1 && n != 14)
      return refused("! Constant wavelength data cannot be mixed with time of flight data !", message_title,
                     "! Constant wavelength data can not be mixed with time of flight data !");
  }
  if (p.NPROF7_IRF || p.caglioti_IRF) {
    const std::string text = "! Diffraction data can not be mixed with a IRF file: please Reset !";
    return refused(text, message_title, text);
  }
  p.format_correct = true;
  return true;
}

// These words are the "from" and "to" arguments of transf_x_space, so they must stay exactly as
// that routine expects them.
std::string x_space_name(int32_t x_space) {
  switch (x_space) {
    case 1: return "2theta";
    case 2: return "q";
    case 3: return "d";
    case 4: return "stl";
    case 5: return "1sd";
    default: return "";
  }
}

// The patterns already loaded and the new one must be in the same space while the reader runs. In
// space 3, for example, the plot goes from "d" to "2theta", the file is read, and everything
// returns to "d". Spaces outside 2 to 5 are read without any conversion.
void read_in_2theta(const std::function<void()>& read) {
  Tavimore_params& p = store();
  if (p.scale_Y.SQRT) linear_y_scale();
  else if (p.scale_Y.LOG) log_y_scale();
  const bool other_space = p.X_space >= 2 && p.X_space <= 5;
  // Taken before the read, since the way back must use the space shown at the start whatever the
  // reader does to X_space.
  const std::string shown = x_space_name(p.X_space);
  if (other_space) transf_x_space(shown, "2theta");
  read();
  // The patterns loaded before go back to the space shown even when the read failed: the
  // plot still names that space.
  if (other_space) transf_x_space("2theta", shown);
}

// The brush is made and kept in the store even when there is no main window yet; only the window
// change and the repaint need one.
void window_repaint() {
  Tavimore_params& p = store();
  p.introduction_brush = it::make_brush(p.back_screen_color);
  if (!it::window_exists(p.fenetre_principale)) return;
  it::change_main_window(p.fenetre_principale, 0, p.introduction_brush,
                         [](it::Window w) { introduction_proc(w); });
  it::repaint_window(p.fenetre_principale);
}

// Numbers are 1-based and ascending. With Npat = 3 and sup set, slot 4 is looked at as well, but
// only if trace_pattern has four entries: the smaller of the two limits wins.
std::vector<int32_t> patterns_on_screen() {
  const Tavimore_params& p = store();
  std::vector<int32_t> out;
  const int32_t last = std::min<int32_t>(p.Npat + (p.sup ? 1 : 0), static_cast<int32_t>(p.trace_pattern.size()));
  for (int32_t k = 1; k <= last; ++k)
    if (p.trace_pattern(k)) out.push_back(k);
  return out;
}

// The return value says whether to go on; the answer itself is in same_for_all. With one pattern
// or none there is nothing to ask, so the result is true and same_for_all stays false.
bool same_for_all_question(const std::string& what) {
  Tavimore_params& p = store();
  p.same_for_all = false;
  if (p.nb_pattern_to_plot <= 1) return true;
  // Set before the dialog, so the result is false only if the dialog clears it.
  p.click_on_ok = true;
  dialog_box_same_for_all(what);
  return p.click_on_ok;
}

std::string number(int32_t n) { return std::to_string(n); }
std::string number(float x) { return fio::trim(fio::list_line(x)); }

}  // namespace tvm::cmd

namespace tvm::cmd {

// Splits at the first bar and drops one closing bar: "Data|*.dat|" gives "Data" and "*.dat", and
// "A|*.a|*.b|" gives "A" and "*.a|*.b". Without a bar the whole text is the pattern and the
// description is empty.
std::pair<std::string, std::string> filter_pair(const std::string& filter) {
  const auto bar = filter.find('|');
  if (bar == std::string::npos) return {"", fio::trim(filter)};
  std::string pattern = filter.substr(bar + 1);
  if (!pattern.empty() && pattern.back() == '|') pattern.pop_back();
  return {fio::trim(filter.substr(0, bar)), fio::trim(pattern)};
}

// The size is tested first, so that the bounds of an empty table are never asked for. Callers may
// therefore pass any number, such as a raw format less 50.
std::string kind_type(const Vec<File_kind>& kinds, int32_t i) {
  if (kinds.size() == 0 || i < kinds.lbound(1) || i > kinds.ubound(1)) return "";
  return kinds(i).type.trim();
}

}  // namespace tvm::cmd
