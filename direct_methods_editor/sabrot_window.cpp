// The direct-methods editor's main window and event loop: the status bar, printing and
// viewing files, the file selector, the no-job and job-open states of the controls, the
// menu commands, and the start of the outside direct-methods program by argument vector.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "direct_methods_editor/sabrot_gui.h"
#include "kit/core/os.h"
#include "kit/core/selvora_os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_messages.h"
#include "runtime/clock.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/process.h"
#include "runtime/state_registry.h"
#include "runtime/suite_paths.h"

namespace sabrot {

namespace {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;
using kit::FieldState;

Gui_State gui;
int32_t command_error = 0;
const fio::Registered_State registration{"sabrot::gui", fio::State_Scope::Program, [] {
                                           gui.reset();
                                           command_error = 0;
                                         }};

constexpr std::string_view cdr_filter = "Bramo Input File (*.cdr)|*.cdr|";
constexpr std::string_view lpt_filter = "Output Bramo File (*.lpt)|*.lpt|";
constexpr std::string_view selector_title = "Select Bramo Files";

// Commands greyed while no job is open.
constexpr int32_t job_commands[] = {ctl::cmd_close, ctl::cmd_save, ctl::cmd_save_as, ctl::cmd_print, ctl::cmd_run};
constexpr int32_t page_fields[] = {ctl::title, ctl::cell, ctl::group_symbol, ctl::contents};

bool on_windows() { return selvora::os_detection_state().OS_Word == "WIND"; }

// The separators a chosen path may hold: the system's, and "/" everywhere.
std::size_t last_separator(const std::string& path) {
  std::string seps = "/";
  const auto& os = selvora::os_detection_state();
  if (!os.Dir_Separator.blank()) seps += os.Dir_Separator.view()[0];
  return path.find_last_of(seps);
}

std::string separator_text() {
  const auto& os = selvora::os_detection_state();
  return os.Dir_Separator.blank() ? std::string(1, kit::os::separator()) : os.Dir_Separator.trim();
}

std::string current_directory_with_separator() {
  std::string dir = kit::os::current_directory();
  if (dir.empty() || dir.back() != separator_text()[0]) dir += separator_text();
  return dir;
}

std::string two(int32_t v) { return fio::line("(I2.2)", v); }

void set_controls(bool on) {
  for (int32_t c : job_commands) res::command_enable(0, c, on);
  res::select_dialog(ctl::main_dialog);
  for (int32_t f = ctl::radio_crystal; f <= ctl::save_button; ++f)
    if (f != ctl::tabs) res::put_state(f, on ? FieldState::Enabled : FieldState::Disabled);
  res::select_dialog(ctl::crystal_page);
  for (int32_t f : page_fields) res::put_state(f, on ? FieldState::Enabled : FieldState::Disabled);
  res::select_dialog(ctl::main_dialog);
  res::select_tab(ctl::tabs, 1);
}

// Save As once the pages have read: a name from the save selector (its folder becomes the
// working directory), the job file written under it and its code set to that name.
void save_under_new_name() {
  Direct_Methods_Job& job = dm_job();
  std::string name;
  res::select_file(flags::save | flags::prompt_on_overwrite | flags::change_directory, std::string(cdr_filter),
                   std::string(selector_title), name);
  if (res::exit_button() != 1) return;
  job.working_directory = current_directory_with_separator();
  if (const std::size_t sep = last_separator(name); sep != std::string::npos) name = name.substr(sep + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  name = fio::trim(name);
  if (name.empty()) return;
  Write_Cdr_File(name);
  job.job_code = name;
}

// Save: the pages read into the job, then the job file written (a blank code asks for a
// name); a page that does not read writes nothing.
void save_job() {
  Direct_Methods_Job& job = dm_job();
  Read_Cdr_Pages();
  if (job.read_failed != 0) {
    job.read_failed = 0;
    return;
  }
  if (!job.job_code.blank()) Write_Cdr_File();
  else save_under_new_name();
  Show_Job_Status();
}

void run_bramo() {
  const Direct_Methods_Job& job = dm_job();
  if (job.job_code.blank()) return;
  // Bramo runs on its own in its console window: whether it is there and how it ends is not
  // watched, only a start that fails.
  res::set_cursor(0, res::CursorShape::Busy);
  res::status_bar_text(2, std::string(bramo_running));
  Run_Direct_Methods("bramo", 0, job.job_code.trim(), true);
  res::status_bar_text(2, job.working_directory.trim());
  res::set_cursor(0, res::CursorShape::Arrow);
  if (Take_Command_Error() == res::command_failed) murv::Show_Error_Box("Error executing Bramo Program");
}

void open_job() {
  Direct_Methods_Job& job = dm_job();
  job.read_failed = 0;
  std::string path;
  Select_Direct_Methods_File(std::string(cdr_filter), path);
  path = fio::trim(path);
  if (path.empty()) return;
  const std::size_t sep = last_separator(path);
  // A bare name lies in the current directory.
  job.working_directory = sep == std::string::npos ? current_directory_with_separator() : path.substr(0, sep + 1);
  std::string code = sep == std::string::npos ? path : path.substr(sep + 1);
  // The code is the name up to its last full stop, as Save As and the command line take it:
  // a job saved as new.b.cdr opens again as new.b.cdr.
  if (const std::size_t dot = code.rfind('.'); dot != std::string::npos) code.resize(dot);
  job.job_code = code;
  kit::os::change_directory(job.working_directory.trim());
  Reset_Direct_Methods_Job();
  Read_Cdr_File();
  if (job.read_failed != 0) {
    job.job_code = "";
    Reset_Direct_Methods_Job();
    // The pages show the empty job rather than what the failed read left in them.
    Fill_Cdr_Pages();
    Disable_Cdr_Controls();
    job.read_failed = 0;
  } else {
    Enable_Cdr_Controls();
    Fill_Cdr_Pages();
  }
  Show_Job_Status();
}

}  // namespace

Gui_State& gui_state() { return gui; }

std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

// ==== window and file services =================================================================

void Open_Direct_Methods_Window() {
  res::open_main_window("Bramo Graphical Editor", ctl::menu, 0, 0, ctl::main_dialog);
  res::put_toolbar(0, 1, ctl::toolbar);
  res::status_bar_parts({630, 5000, 360, 2000, 400, 10000 - 630 - 5000 - 360 - 2000 - 400});
  res::status_bar_text(1, "WorkDir:");
  res::status_bar_text(3, "CDR:");
  res::status_bar_text(5, "Date:");
  Show_Job_Status();
  const fio::DateTime t = fio::local_date_time();
  res::status_bar_text(6, two(t.day) + "/" + two(t.month) + "/" + fio::line("(I4.4)", t.year));
}

void Show_Job_Status() {
  res::status_bar_text(2, dm_job().working_directory.trim());
  res::status_bar_text(4, dm_job().job_code.trim());
}

void Print_Cdr_File() {
  const Direct_Methods_Job& job = dm_job();
  if (job.job_code.blank()) return;
  const std::string file = job.job_code.trim() + ".cdr";
  if (!res::print_text_file(file)) murv::Show_Error_Box(res::print_problem("The file " + file));
}

void View_File_In_Editor(const std::string& path) {
  if (gui.editor_window > 0) return;
  const int32_t handle = res::open_text_window(path, "Bramo Editor");
  if (handle > 0) gui.editor_window = handle;
}

void Select_Direct_Methods_File(const std::string& filter, std::string& result) {
  result.clear();
  std::string name;
  res::select_file(flags::must_exist, filter, std::string(selector_title), name);
  if (res::exit_button() == 1) result = name;  // whole, however deep its folder
}

std::vector<std::string> Direct_Methods_Command(std::string_view program, std::optional<std::string_view> arguments,
                                                bool console) {
  const std::string name = fio::trim(program);
  if (name.empty()) return {};
  std::vector<std::string> argv{name};
  const std::string args = arguments ? fio::trim(fio::adjustl(*arguments)) : std::string();
  if (!args.empty()) argv.push_back(args);
  if (!console) return argv;
  if (on_windows()) {
    argv.insert(argv.begin(), {"cmd", "/t:0e", "/c"});
    return argv;
  }
  kit::os::Terminal t = kit::os::find_terminal();
  if (!t.found()) t.prefix = kit::os::terminal_prefix();
  return kit::os::terminal_command(t, std::move(argv));
}

void Run_Direct_Methods(std::string_view program, int32_t /*flags: 0, a visible window, no wait*/,
                        std::optional<std::string_view> arguments, bool console) {
  // A console start needs a terminal, as the console prefix needs its command interpreter:
  // none there is a start that fails.
  if (console && !on_windows() && !kit::os::find_terminal().found()) {
    command_error = res::command_failed;
    return;
  }
  const std::vector<std::string> argv = Direct_Methods_Command(program, arguments, console);
  if (argv.empty()) return;
  fio::ProcessOptions options;
  options.wait = false;
  const fio::ProcessResult r = fio::start_process(argv, options);
  command_error = r.status.ok() ? res::no_error : res::command_failed;
}

int32_t Take_Command_Error() { return std::exchange(command_error, res::no_error); }

// ==== states and pages =========================================================================

void Enable_Cdr_Controls() { set_controls(true); }
void Disable_Cdr_Controls() { set_controls(false); }

void Fill_Cdr_Pages() {
  Fill_Crystal_Data_Page();
  Fill_Intensity_Page();
  Fill_SFFT_Page();
  Fill_Fourier_Page();
  Fill_Known_Information_Page();
  res::select_dialog(ctl::main_dialog);
  res::put_radio(ctl::radio_crystal);
  res::select_tab(ctl::tabs, 1);
}

void Read_Cdr_Pages() {
  Direct_Methods_Job& job = dm_job();
  Read_Crystal_Data_Page();
  const bool first_failed = job.read_failed != 0;
  job.read_failed = 0;
  Read_Intensity_Page();
  Read_SFFT_Page();
  Read_Fourier_Page();
  Read_Known_Information_Page();
  if (first_failed) job.read_failed = 1;
  res::select_dialog(ctl::main_dialog);
}

// The pages in the radios' order, and where each sits in the tab control.
constexpr int32_t tab_of_radio[] = {1, 3, 2, 4, 5};  // pages 102, 103, 109, 105, 104

void Select_Cdr_Page() {
  const kit::Message& m = gui.last;
  if (m.value1 != m.value2) return;
  const int32_t radio = res::get_radio(ctl::radio_crystal) - ctl::radio_crystal + 1;
  if (radio >= 1 && radio <= 5) res::select_tab(ctl::tabs, tab_of_radio[radio - 1]);
}

// A page chosen by its tab: the "Pages" radios follow, so that both show the same page.
void Cdr_Tab_Changed() {
  const kit::Message& m = gui.last;
  if (m.value1 != ctl::tabs) return;
  res::select_dialog(ctl::main_dialog);
  for (int32_t radio = 1; radio <= 5; ++radio)
    if (tab_of_radio[radio - 1] == m.value2) res::put_radio(ctl::radio_crystal + radio - 1);
}

void Cdr_Push_Button() {
  switch (gui.last.value1) {
    case ctl::save_button: save_job(); break;
    case ctl::exit_button: dm_job().read_failed = 1; break;
    default: break;
  }
}

void Cdr_Field_Changed() {
  const int32_t page = gui.last.win;
  if (res::dialog_loaded(page)) res::select_dialog(page);
  switch (page) {
    case ctl::crystal_page: Crystal_Data_Changed(); break;
    case ctl::intensity_page: Intensity_Page_Changed(); break;
    case ctl::sfft_page: SFFT_Page_Changed(); break;
    case ctl::fourier_page: Fourier_Page_Changed(); break;
    case ctl::known_page: Known_Information_Changed(); break;
    case ctl::main_dialog: Select_Cdr_Page(); break;
    default: break;
  }
  res::select_dialog(ctl::main_dialog);
}

// ==== commands =================================================================================

void Direct_Methods_Menu() {
  Direct_Methods_Job& job = dm_job();
  switch (gui.last.value1) {
    case ctl::cmd_new:
      job.read_failed = 0;
      job.job_code = "";
      Reset_Direct_Methods_Job();
      Enable_Cdr_Controls();
      Fill_Cdr_Pages();
      Show_Job_Status();
      break;
    case ctl::cmd_open: open_job(); break;
    case ctl::cmd_close:
      job.read_failed = 0;
      job.job_code = "";
      Reset_Direct_Methods_Job();
      Fill_Cdr_Pages();
      Disable_Cdr_Controls();
      Show_Job_Status();
      break;
    case ctl::cmd_save: save_job(); break;
    case ctl::cmd_save_as:
      Read_Cdr_Pages();
      if (job.read_failed != 0) job.read_failed = 0;
      else save_under_new_name();
      Show_Job_Status();
      break;
    case ctl::cmd_print: Print_Cdr_File(); break;
    case ctl::cmd_exit: job.read_failed = 1; break;
    case ctl::cmd_run: run_bramo(); break;
    case ctl::cmd_view: {
      std::string path;
      Select_Direct_Methods_File(std::string(lpt_filter), path);
      if (!fio::trim(path).empty()) View_File_In_Editor(fio::trim(path));
      break;
    }
    case ctl::cmd_manual: res::show_help(fio::trim(sabrot_state().settings.suite_directory) + "bramo.chm"); break;
    case ctl::cmd_about: Show_Direct_Methods_About(); break;
    default: break;
  }
  res::select_dialog(ctl::main_dialog);
}

void Load_About_Dialog() {
  res::load_dialog(ctl::about_dialog);
  res::put_text(ctl::about_program, "Sabrot Program (version 1.00)");
  res::put_text(ctl::about_date, "Jan-2008");
  res::put_colours(ctl::about_date, 0x0000FF);  // red
  res::put_text(ctl::about_notice, "Input editor of the Bramo program");
  res::put_colours(ctl::about_notice, 0x800000);  // dark blue
}

void Show_Direct_Methods_About() {
  Load_About_Dialog();
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const kit::Message m = res::wait_message();
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == kit::id_ok) ||
        (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::about_dialog))
      break;
  }
  res::unload_dialog();
  res::select_dialog(ctl::main_dialog);
}

// ==== main routine and loop ====================================================================

void Direct_Methods_Gui_Loop() {
  Direct_Methods_Job& job = dm_job();
  if (!job.job_code.blank()) {
    Reset_Direct_Methods_Job();
    Read_Cdr_File();
    if (job.read_failed == 0) {
      Enable_Cdr_Controls();
      Fill_Cdr_Pages();
    }
  } else {
    Disable_Cdr_Controls();
  }
  Show_Job_Status();
  job.read_failed = 0;
  res::select_dialog(ctl::main_dialog);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  for (;;) {
    gui.last = res::wait_message();
    const kit::Message& m = gui.last;
    bool leave = false;
    switch (m.kind) {
      case kit::MsgKind::MenuSelect:
        Direct_Methods_Menu();
        leave = job.read_failed == 1;
        break;
      case kit::MsgKind::PushButton:
        Cdr_Push_Button();
        leave = job.read_failed == 1;
        break;
      case kit::MsgKind::Expose:
        Show_Job_Status();
        res::select_dialog(ctl::main_dialog);
        break;
      case kit::MsgKind::CloseRequest:
        if (gui.editor_window > 0 && m.win == gui.editor_window) {
          res::close_child_window(gui.editor_window);
          gui.editor_window = -1;
        } else {
          leave = true;
        }
        break;
      case kit::MsgKind::FieldChanged:
        Cdr_Field_Changed();
        leave = job.read_failed == 1;
        break;
      case kit::MsgKind::TabChanged: Cdr_Tab_Changed(); break;
      default: break;
    }
    if (leave) {
      if (res::may_end_program()) return;
      job.read_failed = 0;  // an editor's text kept: the program goes on
    }
    if (loop_probe()) {
      res::select_dialog(ctl::main_dialog);
      loop_probe()(m);
      res::select_dialog(ctl::main_dialog);
    }
  }
}

int Direct_Methods_Gui_Main(const std::vector<std::string>& args) {
  // The job file shown is the program's loaded file: no page, picture or other write of the
  // program or of the kit replaces it; its own Save writes it (Write_Cdr_File).
  murv::name_loaded_files([] {
    const std::string code = fio::trim(dm_job().job_code.view());
    return code.empty() ? std::vector<std::string>{} : std::vector<std::string>{code + ".cdr"};
  });
  res::bind_window_messages();
  selvora::Detect_Operating_System();
  Read_Direct_Methods_Settings();
  Read_Command_Line_Job(args);
  Open_Direct_Methods_Window();
  Direct_Methods_Gui_Loop();
  Write_Direct_Methods_Settings();
  res::close_main_window();
  return 0;
}

}  // namespace sabrot

// Made by the resource compiler from resources/sabrot.kres.
const kit::ResourceSet& sabrot_resources_set();

const kit::ResourceSet& sabrot::sabrot_resources() { return sabrot_resources_set(); }
