// The help and text windows. Every window is placed by fractions of the screen, carries the
// program's icon, hands its mouse drags to drag_proc (marked text to the clipboard) and
// replaces the window of its kind that is open.
#include "classic_plot/launch/tvm_text.h"

#include <fstream>
#include <vector>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace tvm {

namespace it = kit::items;

namespace {

using Place = Guide_place;
constexpr Place whole_place{0.4, 0.05, 0.57, 0.6};
constexpr Place section_place{0.4, 0.05, 0.57, 0.4};
constexpr Place tool_guide_place{0.4, 0.0, 0.57, 0.4};
constexpr Place settings_place{0.5, 0.05, 0.47, 0.5};

// Lines are appended to whatever the window already holds, so callers pass a freshly opened one.
// Binary mode leaves the handling of line ends to read_guide_line.
void show_file_lines(int32_t window, const std::string& file) {
  fio::InputFile in(file, std::ios::binary);
  for (std::string line; read_guide_line(in, line);) it::append_line(window, fio::trim(line));
}

// What a whole-file window shows: where, under which title, the line at its top, and
// whether it is flashed.
struct Whole_file {
  const char* title;
  const char* missing_title;  // nullptr: a missing file shows nothing
  Place place;
  // Handed to scroll_to_line once the file has been loaded: 492 opens the Korvalin guide deep in
  // its text, 1 opens a file at its top.
  int32_t line;
  bool flash = true;
};

// The handle is a reference to the field that remembers this kind of window, which is how the next
// call finds the window to replace. The old window is closed before the file is looked for, so
// after a missing file no earlier text stays on screen. The handle is assigned only when a new
// window is opened.
void show_whole_file(const std::string& file, int32_t& handle, const Whole_file& w) {
  Tavimore_params& p = tavimore_params();
  close_window(handle);
  if (!kit::os::file_exists(file)) {
    if (w.missing_title) {
      p.info_text = file + " does not exist";
      p.info_box = it::message_box(p.info_text.trim(), w.missing_title);
    }
    return;
  }
  // The titles end in a colon and a blank because the file's path is joined straight on to them.
  handle = open_guide_window(w.title + file, w.place);
  show_file_lines(handle, file);
  it::scroll_to_line(handle, w.line);
  if (w.flash) it::flash_window(handle);
}

// The whole-file windows of the program's own folder show nothing while TAVIMORE is unset.
void show_tavimore_file(const std::string& name, int32_t& handle, const Whole_file& w) {
  // This return comes before show_whole_file, so with no folder set a window already open is left
  // alone and no message appears.
  const std::string dir = tavimore_params().tavimore_path_name.trim();
  if (dir.empty()) return;
  show_whole_file(docs_file(dir, name), handle, w);
}

}  // namespace

void edit_user_guide(const std::string& name) {
  Tavimore_params& p = tavimore_params();
  // Only the exact name "korvalin.ins" selects the Korvalin folder; any other name is looked up
  // under the Tavimore folder.
  const std::string dir = name == "korvalin.ins" ? p.korvalin_path_name.trim() : p.tavimore_path_name.trim();
  const std::string file = docs_file(dir, name);
  if (!kit::os::file_exists(file)) {
    p.info_text = file + " does not exist";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    return;
  }
  edition_fichier(file);
}

void korvalin_ins_affichage() {
  Tavimore_params& p = tavimore_params();
  // The folder is read from the KORVALIN environment variable at each call, while edit_user_guide
  // and korvalin_news take korvalin_path_name.
  const std::string file = docs_file(kit::os::environment("KORVALIN"), "korvalin.ins");
  show_whole_file(file, p.Korvalin_ins_window, {"Korvalin user's guide: ", "Tavimore message:", section_place, 492});
}

void windic_ins_affichage() {
  show_tavimore_file("wdicvol04.ins", launch_state().windic_ins_window,
                     {"WinDICVOL04 user's guide: ", "Tavimore message:", tool_guide_place, 43});
}

void treor_ins_affichage() {
  show_tavimore_file("treor.ins", launch_state().treor_ins_window,
                     {"WinTREOR90 user's guide: ", "Tavimore message", tool_guide_place, 300});
}

void lomerine_ins_affichage() {
  show_tavimore_file("lomerine.ins", launch_state().lomerine_ins_window,
                     {"Lomerine user's guide: ", "Tavimore message", tool_guide_place, 1});
}

void tavimore_ins() {
  // With nullptr as missing title, an absent tavimore.ins gives no message, unlike the other
  // guides and news files shown here.
  show_tavimore_file("tavimore.ins", tavimore_params().Tavimore_ins_window,
                     {"Tavimore.ins: ", nullptr, whole_place, 1, false});
}

void tavimore_news() {
  show_tavimore_file("tavimore.new", tavimore_params().Tavimore_news_window,
                     {"Tavimore.new: ", "Tavimore message:", whole_place, 1, false});
}

void korvalin_news() {
  Tavimore_params& p = tavimore_params();
  const std::string dir = p.korvalin_path_name.trim();
  // The same guard as in show_tavimore_file, needed again because this function calls
  // show_whole_file directly with the Korvalin folder.
  if (dir.empty()) return;
  show_whole_file(docs_file(dir, "kv2k.inf"), p.Korvalin_news_window,
                  {"Korvalin.new: ", "Tavimore message:", whole_place, 1, false});
}

void tavimore_set() {
  Tavimore_params& p = tavimore_params();
  // A reference into the launch state: both the settings file and the defaults text store their
  // window here, so whichever comes second replaces the first.
  int32_t& w = launch_state().settings_window;
  close_window(w);
  const std::string file = p.tavimore_file_setup.trim();
  if (!file.empty() && kit::os::file_exists(file)) {
    w = open_guide_window("Tavimore.set: " + file, settings_place);
    show_file_lines(w, file);
    return;
  }
  // The message comes first, then a window listing the values. A set name whose file is gone is
  // treated like an empty name.
  p.info_box = it::message_box(
      "Tavimore setting file (tavimore.set) does not exist. Default parameters values will be used!",
      "Tavimore message: ");
  w = open_guide_window("Tavimore settings:", settings_place);
  // The figures are read from the parameters at the time of the call, so the window shows what is
  // in effect. Each is right-justified in six columns, so 100 gives three blanks and "100",
  // directly followed by its "!" remark.
  const std::vector<std::string> lines = {
      "!",
      "! dimensions of arrays",
      " Max_Patterns = " + fio::line("(i6)", p.MaxCourbes) + "! max. number of patterns",
      " Max_Points   = " + fio::line("(i6)", p.MaxPoints) + "! max. number of data points",
      " Max_Refl     = " + fio::line("(i6)", p.MaxRefl) + "! max. number of Bragg reflexions",
      std::string("! Sigma arrays: ") + (p.sigma_arrays ? "Y" : "N"),
      "!",
  };
  for (const std::string& l : lines) it::append_line(w, l);
}

void text_about_tavimore() {
  Tavimore_params& p = tavimore_params();
  const std::string in10(10, ' '), in14(14, ' '), in5(5, ' ');
  const std::vector<std::string> about_lines = {
      std::string(30, ' ') + "Tavimore   [Dec. 2026]",
      "",
      in10 + "The Korvalin Suite developers (1) and the Tavimore maintainers (2)",
      "",
      in10 + "(1) Korvalin Suite project",
      in14 + "Powder diffraction software group",
      in14 + "Crystallography programs of the suite",
      in14 + "See the suite's web site for contacts",
      "",
      in10 + "(2) Tavimore plot program",
      in14 + "Plots, peak search and program launching",
      in14 + "See the program's web page",
      "",
      in5 + "E-mail: korvalin-suite@example.org",
      in5 + "Web:    https://korvalin.example.org/tavimore/",
  };
  std::string text;
  // The line break goes in front of every line but the first, so the text neither starts nor ends
  // with an empty line.
  for (std::size_t i = 0; i < about_lines.size(); ++i) text += (i ? "\n" : "") + about_lines[i];
  p.info_box = it::message_box(text, "About Tavimore:");
  if (p.log_file) {
    write_log_file(" ");
    write_log_file(fio::trim(text));
    write_log_file(" ");
  }
}

void tavimore_hlp() {
  Tavimore_params& p = tavimore_params();
  const std::string dir = without_final_separators(p.tavimore_path_name.trim());
  // An unset folder does not stop this one: the bare name is then looked for in the current
  // directory. Final separators are removed first so that the join never doubles them. The file is
  // expected in the folder itself, without docs_file.
  const std::string file = dir.empty() ? "tavimore.hlp" : dir + kit::os::separator() + "tavimore.hlp";
  if (!kit::os::file_exists(file)) {
    p.info_text = file + " does not exist";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
    return;
  }
  if (kit::os::open_document(file) != kit::os::command_ok)
    p.info_box = it::message_box("! Unable to open " + file + " !", "Tavimore message: ");
}

// Only reports: it returns nothing and stops nothing, so the caller must itself leave the command
// that needs data. The log gets the warning only when logging is on.
void warning_no_file() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! No data on screen!", "TAVIMORE WARNING !");
  if (p.log_file) {
    write_log_file(" => WARNING: ! No data on screen!");
    write_log_file(" ");
  }
}

}  // namespace tvm
