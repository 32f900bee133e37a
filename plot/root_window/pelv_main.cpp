// The plot program's main routine: the command line, the start-up in its fixed order, and the
// message loop that hands each message to the handler of the window it belongs to.
#include "plot/root_window/pelv_main.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/hklgen/pelv_hklgen.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/quick_view/pelv_win_qvprf.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/fstr.h"
#include "runtime/list.h"
#include "runtime/state_registry.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

std::string argument(int argc, char** argv, int i) {
  return i < argc && argv && argv[i] ? std::string(argv[i]) : std::string();
}

// The preferences file: on Windows in the current directory, else in the suite directory;
// elsewhere only in HOME/.kvh. "" when it is not there.
std::string find_preferences_file() {
  const Startup_Configuration& c = startup;
  const std::string sep(c.Path_Sep.view()), name = c.Pref_File_Name.trim();
  std::vector<std::string> places;
  if (c.OS_Word == "WIND") places = {kit::os::current_directory(), c.Suite_Dir.trim()};
  else places = {kit::os::environment("HOME") + sep + ".kvh"};
  for (const std::string& dir : places)
    if (kit::os::file_exists(dir + sep + name)) return dir + sep + name;
  return "";
}

void info_box(const std::string& text, const std::string& title) {
  res::message_box(box::ok_only, box::icon_info, 1, text, title);
}

// The root window at the given size; a size below 1 is 80 % of the screen's.
void open_root_window(int32_t width, int32_t height) {
  const Startup_Configuration& c = startup;
  const auto [sw, sh] = res::screen_size();
  if (width < 1) width = int32_t(std::lround(0.8 * sw));
  if (height < 1) height = int32_t(std::lround(0.8 * sh));
  main_loop.open_width = width;
  main_loop.open_height = height;
  const std::string title = c.Program_Name.trim() + " " + c.Program_Version.trim() + "-2012";
  res::open_main_window(title, Root_Menu, width, height);
  root_window.window_open = true;
  res::put_toolbar(0, 1, Toolbar_None);
  for (int32_t p = 2; p <= 4; ++p) res::put_toolbar(0, p, 0);
  res::status_bar_parts(std::vector<int32_t>(std::begin(Root_Status_Parts), std::end(Root_Status_Parts)));
}

void load_command_line_file() {
  const std::string name = main_loop.cmdline_file.trim();
  // A relative name is taken from where the program was started, whatever the settings
  // files made the working directory.
  kit::os::change_directory(main_loop.startup_dir.trim());
  const std::string kind = Command_Line_Kind(name);
  if (kind == "none") {
    info_box("ERROR: Unkown Data File format", "Tavimore-2006");
  } else if (kind == "prf") {
    Open_Prf_File(name);
    Plot_ReMake();
  } else if (!kind.empty()) {
    Open_Pattern_Files(name);
    Plot_ReMake();
  }
}

void start_up(int argc, char** argv) {
  Main_Loop_State& s = main_loop;
  Startup_Configuration& c = startup;
  const int nargs = argc - 1;
  gate_writes_by_the_loaded_files();
  s.cmdline_file = nargs >= 1 ? Command_Line_File(argument(argc, argv, 1)) : std::string();
  res::start(tavimore_resources(), argc, argv);
  res::bind_window_messages();
  init_configure();
  // Without a size of the user's (command line or preferences) the window takes 80 % of the
  // screen: the built-in 800 x 500 leaves a large screen empty and hides toolbar buttons.
  int32_t width = 0, height = 0;
  if (nargs > 2) {
    width = Command_Line_Size(argument(argc, argv, 2), c.Main_Width);
    height = Command_Line_Size(argument(argc, argv, 3), c.Main_Height);
  }
  s.startup_dir = kit::os::current_directory();
  Init_Environment();
  Default_Graph_Preferences();
  const std::string prefs = find_preferences_file();
  s.prefs_found = !prefs.empty();
  s.prefs_failed = false;
  std::string prefs_error;
  if (s.prefs_found) {
    bool error = true;
    Read_Preferences_File(prefs, error, prefs_error);
    s.prefs_failed = error;
    if (error) Default_Graph_Preferences();
    else width = c.Main_Width, height = c.Main_Height;
  } else {
    Default_Graph_Preferences();
  }
  open_root_window(width, height);
  Read_Recent_Files();
  Update_Recent_Files();
  if (!s.prefs_found)
    info_box("WARNING: No preferences file.\rDefault preferences will be used\rGo to <Options> menu, click on "
             "<Preferences>\rand then on <Save global preferences>",
             "Loading preferences file");
  if (s.prefs_failed)
    info_box("ERROR: loading preferences file.\r" + fio::trim(prefs_error) + "\rDefault preferences will be used",
             "Loading preferences file");
  Draw_Empty_Screen();
  Reset_Profiles();
  Set_Mode_None();
  Draw_Empty_Screen();
  res::select_window(0);
  if (!s.cmdline_file.blank()) load_command_line_file();
}

}  // namespace

std::string Command_Line_File(std::string_view argument) {
  std::string text(argument);
  const std::size_t last = fio::len_trim(text);
  const bool closing = last > 0 && text[last - 1] == '"';
  if (!text.empty() && text[0] == '"') text[0] = ' ';
  if (closing) text[last - 1] = ' ';
  return fio::trim(fio::adjustl(text));
}

int32_t Command_Line_Size(std::string_view argument, int32_t default_value) {
  int32_t value = default_value;
  const std::string text(argument.substr(0, 30));
  if (!fio::read_list(std::string_view(text), value).ok()) return default_value;
  return value;
}

std::string Command_Line_Kind(std::string_view name) {
  const std::size_t dot = name_dot(name);
  if (dot == std::string_view::npos) return "none";
  std::string ext(name.substr(dot + 1, 3));
  ext.resize(3, ' ');
  for (char& ch : ext)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  if (ext == "prf" || ext == "dat" || ext == "xys") return ext;
  if (ext == "xy ") return "xy";
  return "";
}

namespace {
Loop_Handlers program_handlers() {
  return {ihand_winroot, ihand_winqvprf, Handle_Child_Close, Handle_Modeless_Dialog, HKL_Gen_Handler};
}
}  // namespace

Loop_Handlers& loop_handlers() {
  static Loop_Handlers h = program_handlers();
  return h;
}

// A reset of the program's states puts the program's own handlers back.
const fio::Registered_State loop_handlers_registration{"pelv_loop_handlers", fio::State_Scope::Program,
                                                       [] { loop_handlers() = program_handlers(); }};

void Dispatch_Message() {
  const Loop_Handlers& h = loop_handlers();
  const Main_Loop_State& s = main_loop;
  if (s.msg_window == 0) h.root();
  if (s.msg_window == quickview.QV_Window) h.quick_view();
  if (root_window.is_editor(s.msg_window)) h.editor();
  if (s.msg_window == Clipboard_Dialog) h.clipboard();
  if (s.msg_window == HklGen_Dialog) h.hkl_gen();
}

void Tavimore2006_Main(int argc, char** argv) {
  start_up(argc, argv);
  Main_Loop_State& s = main_loop;
  for (;;) {
    const kit::Message m = res::wait_message();
    s.msg_type = m.kind;
    s.msg_record = m;
    s.msg_window = m.win;
    Dispatch_Message();
  }
}

}  // namespace pelv
