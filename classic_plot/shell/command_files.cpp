// Command files: one keyword a line with up to ten arguments, run in order without the
// user. The keywords load, convert, shift, scale and fit the patterns, write XY, INSTRM=0,
// bitmap and PostScript files, and may open the plot window until it is closed.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classic_plot/shell/command_line.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/drawing/hard_copies.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

void permut_real(float& a, float& b) {
  if (a > b) std::swap(a, b);
}

namespace {

Tavimore_params& store() { return tavimore_params(); }

constexpr std::size_t max_arguments = 10;
constexpr float small_value = 1.0e-6f;

// One line being run: its arguments and the state the file keeps between lines.
struct Command_run {
  std::string file;                // the command file
  std::vector<std::string> args;  // the words after the keyword
  bool loaded = false;            // a FILE line loaded a data file
  bool stop = false;              // the processing ends after this line
};

// A word as a real: false when it does not read.
bool read_real(const std::string& word, float& value) {
  if (word.empty() || word.find('/') != std::string::npos) return false;
  float v = 0.0f;
  if (!fio::read_list(word, v).ok()) return false;
  value = v;
  return true;
}
bool read_integer(const std::string& word, int32_t& value) {
  if (word.empty() || word.find_first_not_of("+-0123456789") != std::string::npos) return false;
  int32_t v = 0;
  if (!fio::read_list(word, v).ok()) return false;
  value = v;
  return true;
}

float first_real_or(const Command_run& run, float fallback) {
  float v = fallback;
  if (run.args.empty() || !read_real(run.args[0], v)) return fallback;
  return v;
}

bool needs_file() { return !store().current_file_name.blank(); }

// The two X limits into the displayed range, in increasing order; false when one of them
// does not read (the range is then kept).
bool limits(const Command_run& run) {
  Tavimore_params& p = store();
  float lo = p.zoom_Xmin, hi = p.zoom_Xmax;
  if (!read_real(run.args[0], lo) || !read_real(run.args[1], hi)) return false;
  p.zoom_Xmin = lo;
  p.zoom_Xmax = hi;
  permut_real(p.zoom_Xmin, p.zoom_Xmax);
  return true;
}

void open_plot_window() {
  Tavimore_params& p = store();
  if (p.fenetre_principale == 0 || !it::window_exists(p.fenetre_principale)) rw_main();
  redraw_plot();
}

// --- the keywords -------------------------------------------------------------------------

// The displayed and exported range becomes the extent of pattern f, which is the pattern on
// screen from then on.
void range_of_pattern(int32_t f) {
  Tavimore_params& p = store();
  const int32_t n = p.nombre_de_points(f);
  p.Theta_ini = p.Theta_fin = p.X(1, f);
  for (int32_t i = 2; i <= n; ++i) {
    p.Theta_ini = std::min(p.Theta_ini, p.X(i, f));
    p.Theta_fin = std::max(p.Theta_fin, p.X(i, f));
  }
  p.zoom_Xmin = p.Theta_ini;
  p.zoom_Xmax = p.Theta_fin;
  p.num_file_on_screen = f;
  // A single point has no step.
  p.Theta_step = n > 1 ? (p.Theta_fin - p.Theta_ini) / static_cast<float>(n - 1) : 0.0f;
}

void file_command(Command_run& run) {
  Tavimore_params& p = store();
  std::string name;
  int32_t format = 0;
  const auto& a = run.args;
  if (a.size() >= 2 && read_integer(a[1], format)) name = a[0];
  else if (a.size() >= 2 && read_integer(a[0], format)) name = a[1];
  if (name.empty()) {
    it::message_box(" ! Error reading 'FILE' arguments in " + fio::trim(run.file) + " !", "Tavimore message:");
    run.stop = true;
    return;
  }
  bool ok = false;
  test_format(format, ok);
  if (!ok) {
    it::message_box("! Erroneous Tavimore format number !", "Tavimore message: ");
    run.stop = true;
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    it::message_box(" ==> " + name + " does not exist in the current directory", "Tavimore WARNING:");
    run.stop = true;
    return;
  }
  p.current_file_name = name;
  bool error = false;
  const int32_t before = p.Npat;
  lecture_fichier_cmd(format, error);
  if (p.Lecture_ok) run.loaded = true;
  if (error) {
    run.stop = true;
    return;
  }
  // The pattern the later commands act on: the one loaded last, but of a refinement profile
  // (observed, calculated, difference and reflection curves) the observed profile, so that
  // the XY file holds the pattern and the plot spans its range, not that of the reflections.
  const int32_t f = p.file_type.RIETVELD && p.Npat > before ? before + 1 : p.Npat;
  if (f >= 1 && p.nombre_de_points(f) >= 1) {
    range_of_pattern(f);
    p.first_file = 1;
    p.last_file = p.Npat;
    p.step_file = 1;
  }
  get_name_directory(p.current_file_name.view(), p.fichier_reduit, p.data_directory);
}

void plot_command(Command_run& run) {
  Tavimore_params& p = store();
  if (!needs_file()) return;
  if (run.args.size() == 2) {
    calcul_extrema();
    if (!limits(run)) {
      it::message_box("! Unreadable X limits in the PLOT command: " + run.args[0] + " " + run.args[1] + " !",
                      "Tavimore message: ");
      return;
    }
    p.focus = true;
  }
  plot_from_cmd(run.loaded);
}

void fit_command(const Command_run& run, const std::string& mode) {
  if (!needs_file()) return;
  if (run.args.size() == 2) (void)limits(run);
  fit_single_peak_procedure(mode);
}

// SHIFT and OFFSET: values of 1E-6 or less, negative ones included, do nothing.
void shift_command(const Command_run& run, bool x, bool offset) {
  Tavimore_params& p = store();
  const float v = first_real_or(run, 0.0f);
  float& kept = offset ? (x ? p.offset_x : p.offset_y) : (x ? p.shift_x : p.shift_y);
  kept = v;
  if (v <= small_value) return;
  if (offset) offset_calc(x ? "X" : "Y", v, 0);
  else shift_calc(x ? "X" : "Y", v);
}

void multiply_command(const Command_run& run, bool x) {
  Tavimore_params& p = store();
  const float c = first_real_or(run, 999.0f);
  if (std::fabs(c) <= small_value || p.Npat < 1) return;
  for (int32_t i = 1; i <= p.nombre_de_points(p.Npat); ++i) (x ? p.X(i, p.Npat) : p.Y(i, p.Npat)) *= c;
}

void wave_command(const Command_run& run) {
  Tavimore_params& p = store();
  if (p.Npat < 1) return;
  float w = p.wave_cu_Ka.Ka1;
  if (!run.args.empty() && (!read_real(run.args[0], w) || w < 0.001f)) w = p.wave_cu_Ka.Ka1;
  p.longueur_d_onde(p.Npat) = w;
}

using Action = std::function<void(Command_run&)>;

// The conversions between X spaces: both forms for every pair, the short one only for the
// conversions to 2theta.
void add_conversions(std::map<std::string, Action>& table) {
  const std::vector<std::pair<std::string, std::string>> spaces = {
      {"2THETA", "2theta"}, {"Q", "q"}, {"D", "d"}, {"STL", "stl"}, {"S", "1sd"}};
  for (const auto& [from, from_name] : spaces) {
    for (const auto& [to, to_name] : spaces) {
      if (from == to) continue;
      // The range of the pattern on screen goes with its abscissae, so that a later XY
      // export or plot takes the converted points and not the range they had before.
      const Action convert = [f = from_name, t = to_name](Command_run&) {
        if (!needs_file()) return;
        transf_x_space(f, t);
        Tavimore_params& p = store();
        const int32_t shown = p.num_file_on_screen;
        if (!x_space_refused() && shown >= 1 && shown <= p.nombre_de_points.ubound(1) && p.nombre_de_points(shown) >= 1)
          range_of_pattern(shown);
      };
      table["TRANSF_" + from + "_" + to] = convert;
      if (to != "2THETA") table["TRANSF_" + from + "_TO_" + to] = convert;
    }
  }
}

const std::map<std::string, Action>& keywords() {
  static const std::map<std::string, Action> table = [] {
    std::map<std::string, Action> t;
    t["FILE"] = file_command;
    t["SAVE_AS_XY"] = [](Command_run&) {
      if (needs_file()) save_as_xy_file("CMD");
    };
    t["SAVE_AS_INSTRM_0"] = [](Command_run&) {
      if (needs_file()) save_as_instrm_0_file("CMD");
    };
    t["RESET"] = [](Command_run& run) {
      reinitialisation();
      run.loaded = false;
    };
    t["PLOT"] = plot_command;
    for (const char* k : {"BITMAP", "BMP", "CREATE_BITMAP", "CREATE_BMP", "EXPORT_AS_BITMAP", "EXPORT_AS_BMP",
                          "SAVE_AS_BITMAP", "SAVE_AS_BMP"})
      t[k] = [](Command_run&) {
        if (!needs_file()) return;
        open_plot_window();
        create_bmp_file("CMD");
      };
    for (const char* k : {"EPS", "PS", "POSTSCRIPT", "CREATE_EPS", "CREATE_PS", "CREATE_POSTSCRIPT", "EXPORT_AS_EPS",
                          "EXPORT_AS_PS", "EXPORT_AS_POSTSCRIPT", "SAVE_AS_EPS", "SAVE_AS_PS", "SAVE_AS_POSTSCRIPT"})
      t[k] = [](Command_run&) {
        if (!needs_file()) return;
        open_plot_window();
        store().orientation_paysage = true;
        create_postscript_file("CMD");
      };
    for (const char* k : {"NORM_UXD", "UXD_NORMA", "NORMALISATION_UXD", "UCS_NORM", "UXD_NORMALISATION"})
      t[k] = [](Command_run&) {
        if (needs_file()) constant_time_normalization("CMD");
      };
    t["SHIFT_X"] = [](Command_run& r) { shift_command(r, true, false); };
    t["SHIFT_Y"] = [](Command_run& r) { shift_command(r, false, false); };
    t["OFFSET_X"] = [](Command_run& r) { shift_command(r, true, true); };
    t["OFFSET_Y"] = [](Command_run& r) { shift_command(r, false, true); };
    t["MULTIPLY_X"] = [](Command_run& r) { multiply_command(r, true); };
    t["MULTIPLY_Y"] = [](Command_run& r) { multiply_command(r, false); };
    t["FIT_SINGLE_PEAK"] = [](Command_run& r) { fit_command(r, "CMD"); };
    for (const char* anode : {"CU", "MO", "CO", "FE"})
      t[std::string("FIT_SINGLE_DOUBLET_") + anode] = [mode = std::string("CMD_") + anode](Command_run& r) {
        fit_command(r, mode);
      };
    t["WAVE"] = wave_command;
    add_conversions(t);
    return t;
  }();
  return table;
}

}  // namespace

void run_command_file(const std::string& name) {
  Tavimore_params& p = store();
  const std::string file = fio::trim(name);
  std::string content;
  std::error_code ec;
  // The reason follows: what stands there (or nothing) when it is no file, else that of the
  // failed read.
  std::string reason;
  if (!std::filesystem::is_regular_file(file, ec)) {
    reason = fio::unreadable_reason(file);
    if (reason.empty()) reason = "is not a regular file";
  } else if (const fio::Status st = fio::read_file(file, content); !st.ok()) {
    reason = fio::failure_reason(st);
  }
  if (!reason.empty()) {
    p.info_box = it::message_box("! " + file + " command file does not exist ! (" + reason + ")", "Tavimore message: ");
    return;
  }
  Command_run run;
  run.file = file;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line whole: a file named on it keeps its whole folder.
    std::vector<std::string> words = command_words(line);
    // A blank line ends the file.
    if (words.empty()) return;
    const std::string keyword = fio::upper(words.front());
    const auto action = keywords().find(keyword);
    // Another first word ("!" of a comment included) does nothing, however long the line.
    if (action == keywords().end()) continue;
    run.args.assign(words.begin() + 1, words.end());
    if (run.args.size() > max_arguments) {
      p.info_box = it::message_box(" Too much arguments in the command" + keyword + " !!", "Tavimore message");
      return;
    }
    p.Lecture_ok = run.loaded;
    action->second(run);
    if (run.stop) return;
  }
}

}  // namespace tvm
