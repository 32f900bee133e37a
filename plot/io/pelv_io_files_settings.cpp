// The plot program's own settings files: the preferences file of fixed layout, the
// recent-files list, and the program reset that empties the profile slots.
#include <ostream>
#include <sstream>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "plot/io/pelv_io_files.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"

namespace pelv {

namespace {

// Section titles of the preferences file; reading never compares them.
constexpr const char* Pref_Header = "<<<<< Preferences setting file (do not edit and modify) >>>>>";
constexpr const char* Main_Title = "<-- Main window Preferences -->";
constexpr const char* Environment_Title = "<-- Environment Preferences -->";
constexpr const char* Profiles_Title = "<-- Profile Data Preferences -->";
constexpr const char* Graph2D_Title = "<-- Graph 2D Preferences -->";
constexpr const char* Prf_Title = "<-- Preferences Profile PRF-->";
constexpr const char* Contour_Title = "<-- Graph 2D Contour Preferences -->";
constexpr const char* Graph3D_Title = "<-- Graph 3D Preferences -->";
constexpr const char* Surface_Title = "<-- Graph 3D Surface Preferences -->";
constexpr std::size_t Program_Line_Width = 200;  // the width the program lines were always padded to
constexpr const char* QuickView_Title = "<-- QuickView PRF Preferences -->";

bool unix_like() { return !(startup.OS_Word == "WIND"); }

std::string user_settings_dir() { return kit::os::environment("HOME") + startup.Path_Sep.str() + ".kvh"; }

void write_text_style(std::ostream& os, const Text_Style& t) {
  fio::write(os, "(5i10)", t.colour, t.position, t.font, t.style, t.size);
}

void write_preferences(std::ostream& os) {
  const Startup_Configuration& c = startup;
  const Plot_Preferences& p = plot_preferences;
  const std::string identity = c.Program_Name.trim() + " " + c.Program_Version.trim() + " " + c.Program_Date.trim();
  fio::write(os, "(a)", Pref_Header);
  fio::write(os, "(a)", identity);
  fio::write(os, "(a)", Main_Title);
  fio::write(os, "(2i5,2i10,l3)", c.Main_Width, c.Main_Height, c.Main_Back_Colour, c.Main_Text_Colour,
             c.Confirm_Exit);
  fio::write(os, "(a)", Environment_Title);
  fio::write(os, "(2l3)", p.Save_Context, p.Internal_Editor);
  fio::write(os, "(a)", c.Suite_Dir.trimmed());
  // Each program's line is padded to 200 characters as it always was; a longer path is written whole.
  for (const fio::PathText* prog : {&c.Editor_Prog, &c.Browser_Prog, &c.PDF_Viewer_Prog, &c.CIF_Viewer_Prog,
                                    &c.PS_Viewer_Prog, &c.Compress_Prog}) {
    std::string line = prog->str();
    if (line.size() < Program_Line_Width) line.resize(Program_Line_Width, ' ');
    fio::write(os, "(a)", line);
  }
  fio::write(os, "(a)", c.Prog_Refinement.trimmed());
  fio::write(os, "(a)", c.Console_Prefix.trimmed());
  fio::write(os, "(a)", Profiles_Title);
  for (int k = 1; k <= N_Profile_Styles; ++k) {
    const Profile_Style& s = p.profile_styles(k);
    fio::write(os, "(6i10,l3)", s.line_colour, s.line_style, s.line_pitch, s.marker_colour, s.marker_type,
               s.marker_size, s.match_colour);
  }
  fio::write(os, "(a)", Graph2D_Title);
  fio::write(os, "(a)", p.single_title);
  fio::write(os, "(a)", p.multi_title);
  fio::write(os, "(3i10,l3)", p.frame_background, p.frame_foreground, p.excluded_colour, p.show_excluded);
  write_text_style(os, p.title_text);
  write_text_style(os, p.label_x_text);
  write_text_style(os, p.label_y_text);
  fio::write(os, "(4i10)", p.legend_text.position, p.legend_text.font, p.legend_text.style, p.legend_text.size);
  write_text_style(os, p.scale_x_text);
  write_text_style(os, p.scale_y_text);
  fio::write(os, "(a)", Prf_Title);
  fio::write(os, "(5i10)", p.ycalc_colour, p.ycalc_line_style, p.ycalc_pitch, p.ycalc_marker_type, p.ycalc_marker_size);
  fio::write(os, "(5i10)", p.ydif_colour, p.ydif_line_style, p.ydif_pitch, p.ydif_marker_type, p.ydif_marker_size);
  fio::write(os, "(2i10,l3)", p.reflection_colour, p.reflection_pitch, p.live_reflections);
  fio::write(os, "(i10,4l3)", p.excluded_colour, p.show_excluded, p.ignore_excluded_at_sides,
             p.excluded_match_foreground, p.hide_negative_y);
  fio::write(os, "(a)", Contour_Title);
  fio::write(os, "(a)", p.contour_title);
  fio::write(os, "(4i10)", p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z);
  fio::write(os, "(3i10)", p.contour_type, p.contour_granularity, p.contour_levels);
  fio::write(os, "(20i10)", p.contour_colours.a);
  fio::write(os, "(a)", Graph3D_Title);
  fio::write(os, "(a)", p.graph3d_title);
  fio::write(os, "(i10)", p.graph3d_background);
  fio::write(os, "(a)", Surface_Title);
  fio::write(os, "(a)", p.surface_title);
  fio::write(os, "(4i10)", p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z);
  fio::write(os, "(i10)", p.surface_type);
  fio::write(os, "(a)", QuickView_Title);
  fio::write(os, "(2i10)", p.quickview_background, p.quickview_foreground);
  fio::write(os, "(l3)", p.quickview_show_excluded);
  fio::write(os, "(i10)", p.quickview_excluded_colour);
}

// The reads of one file: each reads one record with its format into its targets.
class Pref_Lines {
 public:
  explicit Pref_Lines(fio::LineReader& in) : in_(in) {}
  template <class... T>
  bool read(std::string_view fmt, T&&... targets) {
    return fio::read(in_, fmt, std::forward<T>(targets)...).ok();
  }
  // The next line whole, however long: a path is never cut to a field's width.
  bool line(fio::PathText& target) {
    std::string text;
    if (!in_.next(text)) return false;
    target = fio::trim(text);
    return true;
  }
  bool text_style(Text_Style& t) { return read("(5i10)", t.colour, t.position, t.font, t.style, t.size); }
  void step_back() { in_.backspace(); }

 private:
  fio::LineReader& in_;
};

// Lines 1 to 16: the header, the main window and the environment. Returns the failure text,
// or nullptr.
const char* read_main_and_environment(Pref_Lines& r) {
  Startup_Configuration& c = startup;
  Plot_Preferences& p = plot_preferences;
  fio::FStr<100> work;
  if (!r.read("(a)", work)) return "Error reading line 1 of header";
  if (!r.read("(a)", work)) return "Error reading line 2 of header";
  if (!r.read("(a)", work)) return "Error reading line 1 of main window preferences values";
  if (!r.read("(2i5,2i10,l3)", c.Main_Width, c.Main_Height, c.Main_Back_Colour, c.Main_Text_Colour, c.Confirm_Exit))
    return "Error reading main window preferences values";
  if (!r.read("(a)", work)) return "Error reading title section environment";
  // Lines 6 to 13: only the last read decides.
  r.read("(2l3)", p.Save_Context, p.Internal_Editor);
  fio::PathText suite;
  if (r.line(suite)) c.Suite_Dir = suite.trim();
  for (fio::PathText* prog : {&c.Editor_Prog, &c.Browser_Prog, &c.PDF_Viewer_Prog, &c.CIF_Viewer_Prog,
                              &c.PS_Viewer_Prog})
    r.line(*prog);
  if (!r.line(c.Compress_Prog)) return "Error reading enviroment preferences values";
  // Lines 14 and 15 (the refinement program and the console prefix) may be missing in older
  // files; the section title after them starts with "<". With both lines there the first is
  // the program whatever it is called; with one, it is the program only when it names kv2k.
  const auto is_title = [](const fio::PathText& line) { return line.view().find('<') != std::string_view::npos; };
  fio::PathText first, second;
  if (!r.line(first)) return "Error reading enviroment preferences values";
  if (is_title(first)) {
    r.step_back();
  } else {
    if (!r.line(second)) return "Error reading enviroment preferences values";
    if (is_title(second)) {
      r.step_back();
      if (first.view().find("kv2k") != std::string_view::npos) c.Prog_Refinement = first.trimmed();
      else if (!first.blank()) c.Console_Prefix = first.trimmed();
    } else {
      if (!first.blank()) c.Prog_Refinement = first.trimmed();
      if (!second.blank()) c.Console_Prefix = second.trimmed();
    }
  }
  if (!r.read("(a)", work)) return "Error reading title section profiles data";
  return nullptr;
}

// Lines 17 to 59: the profile styles and the drawing sections.
const char* read_drawing(Pref_Lines& r) {
  Plot_Preferences& p = plot_preferences;
  fio::FStr<100> work;
  for (int k = 1; k <= N_Profile_Styles; ++k) {
    Profile_Style& s = p.profile_styles(k);
    if (!r.read("(6i10,l3)", s.line_colour, s.line_style, s.line_pitch, s.marker_colour, s.marker_type,
                s.marker_size, s.match_colour))
      return "Error reading setting of profiles data";
  }
  if (!r.read("(a)", work)) return "Error reading title section graphic 2D";
  r.read("(a)", p.single_title);
  r.read("(a)", p.multi_title);
  r.read("(3i10,l3)", p.frame_background, p.frame_foreground, p.excluded_colour, p.show_excluded);
  r.text_style(p.title_text);
  r.text_style(p.label_x_text);
  r.text_style(p.label_y_text);
  r.read("(4i10)", p.legend_text.position, p.legend_text.font, p.legend_text.style, p.legend_text.size);
  r.text_style(p.scale_x_text);
  if (!r.text_style(p.scale_y_text)) return "Error reading graphic 2D preferences values";
  r.read("(a)", work);
  r.read("(5i10)", p.ycalc_colour, p.ycalc_line_style, p.ycalc_pitch, p.ycalc_marker_type, p.ycalc_marker_size);
  r.read("(5i10)", p.ydif_colour, p.ydif_line_style, p.ydif_pitch, p.ydif_marker_type, p.ydif_marker_size);
  r.read("(2i10,l3)", p.reflection_colour, p.reflection_pitch, p.live_reflections);
  if (!r.read("(i10,4l3)", p.excluded_colour, p.show_excluded, p.ignore_excluded_at_sides,
              p.excluded_match_foreground, p.hide_negative_y))
    return "Error reading PRF preferences values";
  r.read("(a)", work);
  r.read("(a)", p.contour_title);
  r.read("(4i10)", p.contour_background, p.contour_foreground, p.contour_min_z, p.contour_max_z);
  r.read("(3i10)", p.contour_type, p.contour_granularity, p.contour_levels);
  if (!r.read("(20i10)", p.contour_colours.a)) return "Error reading graphic 2D contour preferences values";
  r.read("(a)", work);
  r.read("(a)", p.graph3d_title);
  if (!r.read("(i10)", p.graph3d_background)) return "Error reading graphic 3D preferences values";
  r.read("(a)", work);
  r.read("(a)", p.surface_title);
  r.read("(4i10)", p.surface_background, p.surface_lattice, p.surface_min_z, p.surface_max_z);
  if (!r.read("(i10)", p.surface_type)) return "Error reading graphic 3D Surface preferences values";
  r.read("(a)", work);
  r.read("(2i10)", p.quickview_background, p.quickview_foreground);
  r.read("(l3)", p.quickview_show_excluded);
  if (!r.read("(i10)", p.quickview_excluded_colour)) return "Error reading QuickView preferences values";
  return nullptr;
}

}  // namespace

std::string preferences_file_path(std::string_view scope) {
  const Startup_Configuration& c = startup;
  std::string dir;
  if (unix_like()) dir = user_settings_dir();
  else if (scope == "local") dir = kit::os::current_directory();
  else dir = c.Suite_Dir.blank() ? c.Startup_Dir.trim() : c.Suite_Dir.trim();
  return dir + c.Path_Sep.str() + c.Pref_File_Name.trim();
}

void Write_Preferences_File(bool& error, std::string& message, std::string_view scope) {
  error = true;
  if (unix_like() && !kit::os::directory_exists(user_settings_dir())) kit::os::make_directory(user_settings_dir());
  const std::string path = preferences_file_path(scope);
  fio::AtomicFile out(path);
  fio::Status st = out.status();
  if (out.is_open()) {
    write_preferences(out.stream());
    st = out.commit();
    if (st.ok()) {
      error = false;
      return;
    }
  }
  message = "Unable to write setting file " + path + ": " + fio::failure_reason(st);
}

void Read_Preferences_File(std::string_view path, bool& error, std::string& message) {
  error = true;
  fio::LineReader in;
  if (!in.open(fio::trim(path))) {
    message = "Unable to read setting file (" + in.failure() + ")";
    return;
  }
  Pref_Lines r(in);
  const char* failure = read_main_and_environment(r);
  if (!failure) failure = read_drawing(r);
  if (failure) {
    message = failure;
    return;
  }
  error = false;
}

std::string recent_files_path() {
  return startup.Startup_Dir.trim() + startup.Path_Sep.str() + startup.Recent_File_Name.trim();
}

void Read_Recent_Files() {
  const std::string path = recent_files_path();
  if (!kit::os::file_exists(path)) return;
  fio::LineReader in;
  if (!in.open(path)) return;
  std::string line;
  for (int i = 1; i <= Max_Recent_Files && in.next(line); ++i) {
    startup.Recent_Files(i) = fio::trim(line);
  }
}

void Save_Recent_Files() {
  fio::AtomicFile out(recent_files_path());
  if (!out.is_open()) return;
  for (int i = 1; i <= Max_Recent_Files; ++i) out.stream() << startup.Recent_Files(i).trimmed() << '\n';
  (void)out.commit();
}

void Update_Recent_Files() {
  if (!root_window.window_open) return;
  for (int i = 1; i <= Max_Recent_Files; ++i) {
    const int32_t item = Recent_File_Items[i - 1];
    const fio::PathText& entry = startup.Recent_Files(i);
    const std::string number = std::to_string(i) + ". ";
    const bool empty = entry == "-";
    kit::res::menu_rename(item, number + (empty ? std::string("<Empty>") : entry.trim()));
    kit::res::menu_enable(item, !empty);
  }
}

void Reset_Profiles() {
  Profile_Slots& s = profile_slots;
  for (int32_t i = 1; i <= s.nperfiles; ++i) {
    Init_Profile(s.Profiles(i));
    Init_Profile_Info(s.Profiles_Info(i));
  }
  s.nperfiles = 0;
  s.ProfilePRFloaded = false;
  s.ProfilePRFactive = 0;
  s.Profile_Shown.fill(true);
  graphics_state.ShowYcalc = graphics_state.ShowYdif = graphics_state.ShowRefl = true;
  root_window.ViewTarget = false;
  detector_runs.last_shift_x = detector_runs.last_shift_y = 0.0f;
  raw_file.Efficiency_Correction = false;
  detector_runs.Detector2D_Flag = false;
  quickview.QuickViewShown = false;
  plot_preferences.quickview_show_excluded = true;
  hklgen.hklgen_nref = 0;
  if (root_window.window_open) {
    kit::res::menu_check(View_Target_Item, false);
    kit::res::status_bar_text(3, " ");
    kit::res::status_bar_text(4, " ");
    for (int32_t dialog : {HklGen_Dialog, Clipboard_Dialog}) {
      if (!kit::res::dialog_loaded(dialog)) continue;
      kit::res::select_dialog(dialog);
      kit::res::unload_dialog();
    }
  }
  hklgen.hklgen_open = false;
  startup.Clipboard_Shown = false;
}

}  // namespace pelv
