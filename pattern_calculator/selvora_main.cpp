// The powder pattern calculator's program: the main window with the job dialog, the one event
// loop, the menu and toolbar commands with the command state that lets a failed step stop a
// command, the results viewer and the start of the plot program on the computed pattern.
#include <string>
#include <vector>

#include "kit/core/os.h"
#include "kit/core/selvora_os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_messages.h"
#include "runtime/loaded_files.h"
#include "pattern_calculator/selvora_window.h"

namespace selvora {

namespace {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

constexpr const char* plot_program = "tavimore-2006";

std::string trimmed(std::string_view s) { return std::string(fio::trim_view(s)); }

// The part of a path after its last separator.
std::string after_separator(const std::string& path) {
  const char sep = os_detection_state().Dir_Separator.view()[0];
  const std::size_t p = path.find_last_of(std::string(1, sep == ' ' ? '/' : sep) + "/");
  return p == std::string::npos ? trimmed(path) : path.substr(p + 1);
}

// A save selector of the job files: the chosen path, or nothing when cancelled.
std::optional<std::string> save_selector(std::string_view filter, std::string_view title, std::string start) {
  res::select_file(flags::save | flags::prompt_on_overwrite | flags::change_directory, std::string(filter),
                   std::string(title), start);
  if (res::exit_button() != 1 || trimmed(start).empty()) return std::nullopt;
  return start;
}

// Writes the job under its code, or under the name the save selector gives; false when the
// selector was cancelled or the file could not be written.
bool save_job(Selvora_State& st) {
  if (st.Job_Code.trimmed().empty()) {
    const std::optional<std::string> path = save_selector(job_file_filter, job_file_title, "");
    if (!path) return false;
    Write_Job_CFL(st, path);
  } else {
    Write_Job_CFL(st);
  }
  return st.Command_State == command_state::ok;
}

void read_and_show(Selvora_State& st) {
  Read_Job_File(st);
  if (st.Command_State == command_state::ok) Job_To_Dialog(st);
}

}  // namespace

std::function<void(const kit::Message&, Selvora_State&)>& loop_probe() {
  static std::function<void(const kit::Message&, Selvora_State&)> probe;
  return probe;
}

void Open_Calculator_Window() {
  res::open_main_window("Powder Pattern Calculator", ctl::menu, 1180, 860, ctl::dialog);
  res::put_toolbar(0, 1, ctl::toolbar);
  res::status_bar_parts({10000});
}

bool Select_Job_File(Selvora_State& st) {
  std::string path = kit::os::current_directory() + std::string(os_detection_state().Dir_Separator.trimmed()) + "*.cfl";
  res::select_file(flags::prompt_on_overwrite | flags::change_directory, std::string(job_file_filter),
                   std::string(job_file_title), path);
  st.Job_File_Name = "";
  if (res::exit_button() != 1) return false;
  st.Job_File_Name = after_separator(path);
  const std::string name(st.Job_File_Name.trimmed());
  st.Job_Code = name.substr(0, name.rfind('.'));
  return true;
}

void View_Results(Selvora_State& st) {
  // Before any job the code is blank and the listing looked for is ".powder".
  const std::string name = trimmed(st.Job_Code.view()) + ".powder";
  if (!kit::os::file_exists(name)) {
    murv::Show_Info_Box("The file " + name + " does not exist!");
    return;
  }
  const int32_t handle = res::open_output_window(name, "Selvora Text Editor");
  if (handle <= 0) return;  // it could not be read: a box said why
  // The viewer is modal-like: every message until its own close request is dropped (another
  // window's close leaves it open).
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == handle) break;
  }
  res::close_child_window(handle);
}

void Start_Plot_Program(Selvora_State& st) {
  const std::string name = trimmed(st.Output_Data_File.view());
  if (!kit::os::file_exists(name)) {
    murv::Show_Error_Box("Sorry, the file " + name + " was not found");
    return;
  }
  // The pattern file is one argument of the plot program, whatever its name holds.
  kit::os::CommandFlags no_wait;
  res::run_command(std::vector<std::string>{plot_program, name}, no_wait);
  if (res::last_error() != kit::res::no_error)
    murv::Show_Error_Box("The plot program " + std::string(plot_program) + " could not be started on " + name +
                         ": it is not installed or not on the PATH.");
}

void Browse_Work_Directory(Selvora_State& st) {
  std::string dir = kit::os::current_directory();
  res::select_file(flags::directory, "", "Selecting Work Directory for Selvora", dir);
  st.Work_Directory = res::exit_button() == 1 ? dir : kit::os::current_directory();
  res::put_text(ctl::work_dir, trimmed(st.Work_Directory.view()));
}

void Do_Menu_Command(Selvora_State& st, int32_t command) {
  switch (command) {
    case cmd::new_job:
      Default_Job(st);
      break;
    case cmd::template_job: {
      // A cancelled selector reads and changes nothing.
      const std::optional<std::string> path = save_selector(template_filter, template_title, std::string(template_start_name));
      if (!path) return;
      Write_Template_CFL(st, path);
      if (st.Command_State == command_state::ok) read_and_show(st);
      break;
    }
    case cmd::open:
      if (Select_Job_File(st)) read_and_show(st);  // a cancelled Open reads nothing
      break;
    case cmd::close:
      Dialog_To_Job(st);
      if (st.Command_State != command_state::ok || !save_job(st)) return;
      Default_Job(st);
      Set_Job_Controls(false);
      break;
    case cmd::save:
    case cmd::save_as: {
      Dialog_To_Job(st);
      if (st.Command_State != command_state::ok) return;
      if (command == cmd::save_as) st.Job_Code = "";
      save_job(st);
      break;
    }
    case cmd::exit:
      st.Command_State = command_state::quit;
      break;
    case cmd::calculate:
      Dialog_To_Job(st);
      if (st.Command_State == command_state::ok) Calc_Powder_Pattern(st);
      if (st.Command_State == command_state::ok) Start_Plot_Program(st);
      break;
    case cmd::view:
      View_Results(st);
      break;
    default:  // Print, About and Manual among them: they do nothing
      break;
  }
}

void Selvora_Event_Loop(Selvora_State& st) {
  st.Command_State = command_state::ok;
  Set_Default_Job_Values(st);
  Set_Job_Controls(false);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  for (;;) {
    const kit::Message m = res::wait_message();
    res::select_dialog(ctl::dialog);
    // The end (the window's close, Exit) waits for the editors' unsaved texts, whose Cancel
    // keeps the program going.
    if (m.kind == kit::MsgKind::CloseRequest) {
      if (res::may_end_program()) break;
      continue;
    }
    if (m.kind == kit::MsgKind::MenuSelect) {
      Do_Menu_Command(st, m.value1);
      if (st.Command_State == command_state::quit) {
        if (res::may_end_program()) break;
        st.Command_State = command_state::ok;
      }
      if (st.Command_State == command_state::failed) st.Command_State = command_state::ok;
    } else if (m.kind == kit::MsgKind::PushButton) {
      if (m.value1 == ctl::browse) Browse_Work_Directory(st);
    } else if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      Handle_Field_Change(st, m.value1);
    }
    if (loop_probe()) {
      res::select_dialog(ctl::dialog);
      loop_probe()(m, st);
    }
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
}

int Selvora_Main(Selvora_State& st) {
  // The job read is the program's loaded file: no pattern, listing, page or picture of the
  // program or of the kit replaces it.
  murv::name_loaded_files([&st] {
    return st.Loaded_Job_Path.empty() ? std::vector<std::string>{} : std::vector<std::string>{st.Loaded_Job_Path};
  });
  Detect_Operating_System();
  res::bind_window_messages();
  Open_Calculator_Window();
  Selvora_Event_Loop(st);
  res::close_main_window();
  fio::loaded_files::set_source(nullptr);  // the state is the caller's, and may go
  return 0;
}

}  // namespace selvora

// Made by the resource compiler from resources/selvora.kres.
const kit::ResourceSet& selvora_resources_set();

const kit::ResourceSet& selvora::selvora_resources() { return selvora_resources_set(); }
