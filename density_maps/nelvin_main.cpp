// nelvin's main routine: the start-up (state, window, settings, the command-line file), the
// event loop over menu 30001 and the window messages, the run and exit sequences, and New.
#include <filesystem>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_messages.h"
#include "runtime/clock.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace nelvin {

namespace res = kit::res;

namespace {

bool on_unix() { return program().gs.system_word.trimmed() != "WIND"; }

void run_console(Fourier_Gui_State& gs, Fourier_Job&) { Run_Fourier_Console(gs, window_ui(), run_process_repainting); }

// The window part of the settings' start: the main window with its menu, toolbar and status
// bar, the commands that need a job greyed, the date, the start-up level colours.
void open_fourier_main_window() {
  res::bind_window_messages();
  res::open_main_window("Nelvin Program", ctl::menu);
  res::put_toolbar(0, 1, ctl::toolbar);
  res::status_bar_parts({5000, 3000, 2000});
  for (int32_t c : {command::c40011, command::c40021, cmd::plot, cmd::save, cmd::orvast, cmd::output})
    window_ui().menu_state(c, false);
  const fio::DateTime t = fio::local_date_time();
  std::string date = "Date: ";
  fio::append_i(date, t.day, 2);
  date += '-';
  fio::append_i(date, t.month, 2);
  date += '-';
  fio::append_i(date, t.year, 4);
  res::status_bar_text(3, date);
}

// The palette entries the settings name (0 background, 120 foreground, 197..216 the levels),
// then the whole window as the drawing area.
void apply_fourier_palette() {
  kit::gfx::Graphics& g = res::graphics();
  const auto& palette = program().settings.palette;
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (palette[i]) g.set_palette(int32_t(i), *palette[i]);
  res::select_window(0);
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
}

// After the plot window returns, the main window shows its title again on UNIX.
void plot_then_title() {
  Fourier_Plot_Window();
  if (on_unix()) Draw_Fourier_Title_Screen();
}

// Orvast Program: one run, then the map named after the control file.
void run_fourier_sequence() {
  NelvinProgram& p = program();
  Run_Fourier_Console(p.gs, window_ui(), run_process_repainting);
  if (!is_set(p.gs.run_done)) return;
  Read_Fourier_Bin(p.gs, p.job, p.map, window_ui(), run_console);
  if (!is_set(p.gs.err)) plot_then_title();
}

void open_fourier_command() {
  NelvinProgram& p = program();
  Load_Fourier_File(p.gs, p.job, p.map, window_ui(), p.env);
  Draw_Fourier_Title_Screen();
  if (is_set(p.gs.err) || is_set(p.gs.cancel)) return;
  if (p.gs.kind != file_kind::control) plot_then_title();
}

void start_with_argument(const std::string& argument) {
  NelvinProgram& p = program();
  p.gs.code = argument;
  Open_Fourier_Argument(p.gs, window_ui());
  if (is_set(p.gs.err)) return;
  // The job is the control file's, as after Open, so that Save writes what the user has.
  if (p.gs.kind == file_kind::control) {
    if (!read_fourier_input_file(p.gs, p.job, window_ui())) return;
    p.gs.err = 0;  // an instruction nelvin does not read is orvast's to report
  }
  // A control file is run first: no run has been done yet.
  Read_Fourier_Bin(p.gs, p.job, p.map, window_ui(), run_console);
  if (!is_set(p.gs.err)) plot_then_title();
}

}  // namespace

std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

void New_Fourier_Job() {
  NelvinProgram& p = program();
  Fourier_Gui_State& gs = p.gs;
  gs.cancel = 0;
  Edit_Fourier_Page();
  Draw_Fourier_Title_Screen();
  if (is_set(gs.cancel)) return;
  std::error_code ec;
  if (gs.working_directory.len_trim() > 0) std::filesystem::current_path(std::string(gs.working_directory.trimmed()), ec);
  const std::string_view code = fio::trim_view(gs.code.view());
  const auto dot = code.find('.');
  gs.input_file = dot == std::string_view::npos ? std::string(code) + ".inp" : std::string(code.substr(0, dot + 1)) + "inp";
  gs.kind = file_kind::control;
  Write_Fourier_Input(gs, p.job, window_ui());
  if (is_set(gs.err) || is_set(gs.cancel)) return;
  res::status_bar_text(2, "File: " + std::string(gs.input_file.trimmed()));
  res::command_enable(0, cmd::orvast, true);
}

void exit_fourier_gui() {
  NelvinProgram& p = program();
  if (is_set(p.gs.modified)) {
    murv::Show_Question_Box("Do you want to save the last modifications?");
    if (res::last_answer() == 1) Write_Fourier_Input(p.gs, p.job, window_ui());
  }
  if (is_set(p.gs.settings_changed)) {
    murv::Show_Question_Box("Do you want to save the present settings?");
    fio::Status failure;
    if (res::last_answer() == 1 && !Write_Fourier_Gui_Settings(p.settings, p.env, &failure))
      murv::Show_Error_Box("The settings file " + p.settings.settings_path + " cannot be written: " +
                           fio::failure_reason(failure));
  }
  Read_Fourier_Gui_Directory(p.gs, p.env, "write");
}

bool fourier_gui_command(int32_t command) {
  NelvinProgram& p = program();
  switch (command) {
    case cmd::new_job: New_Fourier_Job(); break;
    case cmd::open: open_fourier_command(); break;
    case cmd::save: Write_Fourier_Input(p.gs, p.job, window_ui()); break;
    case cmd::print: Print_Fourier_File(); break;
    case cmd::exit:
    case cmd::quit: exit_fourier_gui(); return false;
    case cmd::title:
    case cmd::data_files:
    case cmd::cell:
    case cmd::space_group:
    case cmd::atoms:
    case cmd::listing:
    case cmd::synthesis:
    case cmd::reflections:
    case cmd::peaks: Edit_Fourier_Page_Command(command); break;
    case cmd::orvast: run_fourier_sequence(); break;
    case cmd::output: View_Fourier_Output(); break;
    case cmd::plot: plot_then_title(); break;
    case cmd::help: Show_Fourier_Help(); break;
    case cmd::about: Show_Fourier_About(); break;
    default: break;
  }
  return true;
}

namespace {

// One message of the main loop; false when the program ends.
bool fourier_gui_message(const kit::Message& m) {
  NelvinProgram& p = program();
  switch (m.kind) {
    case kit::MsgKind::MenuSelect: return fourier_gui_command(m.value1);
    case kit::MsgKind::PushButton:
      // The Help button of a dialog.
      if (m.value1 == kit::id_help) res::show_help(fourier_help_path(p.gs));
      return true;
    case kit::MsgKind::Expose:
    case kit::MsgKind::Resize:
      Draw_Fourier_Title_Screen();
      return true;
    case kit::MsgKind::CloseRequest:
      if (m.win == 0) {
        exit_fourier_gui();
        return false;
      }
      if (m.win == p.gs.viewer) {
        res::close_child_window(p.gs.viewer);
        p.gs.viewer = -1;
      }
      return true;
    default: return true;
  }
}

// The files of the job shown (its control file, its reflections and atoms) are the program's
// loaded files: no picture, page or other write of the program or of the kit replaces one;
// the job's own save writes its control file. The maps are not named: the program writes the
// binary map of a grid it reads itself, and its own check (fourier_output_allowed) keeps
// every export off the maps it reads.
void gate_writes_by_the_job_files() {
  fio::loaded_files::set_source([] {
    const NelvinProgram& q = program();
    std::vector<std::string> files;
    for (const std::string_view name : {q.job.reflection_file.trimmed(), q.job.atoms_file.trimmed()})
      if (!name.empty()) files.push_back(fourier_file_path(q.gs, name));
    if (q.gs.kind == file_kind::control && !q.gs.input_file.trimmed().empty())
      files.push_back(fourier_file_path(q.gs, q.gs.input_file.trimmed()));
    return files;
  });
  fio::loaded_files::set_refusal_shown([](const fio::Status& st) { window_ui().error_box(st.message); });
}

}  // namespace

int Fourier_Gui_Main(const std::vector<std::string>& args) {
  NelvinProgram& p = program();
  p.reset();
  gate_writes_by_the_job_files();
  p.env = NelvinEnv::from_process();
  Reset_Fourier_Gui_State(p.gs, p.job, p.env);
  open_fourier_main_window();
  start_fourier_gui_settings(p.settings);
  Read_Fourier_Gui_Settings(p.settings, p.gs, p.env);
  apply_fourier_palette();
  Reset_Fourier_Plot_State();
  const std::string argument = args.empty() ? std::string() : std::string(fio::trim_view(args[0]));
  if (!argument.empty()) {
    start_with_argument(argument);
  } else {
    Read_Fourier_Gui_Directory(p.gs, p.env);
    Draw_Fourier_Title_Screen();
  }
  if (loop_probe()) loop_probe()(kit::Message{});
  for (;;) {
    const kit::Message m = res::wait_message();
    if (!fourier_gui_message(m)) break;
    if (loop_probe()) loop_probe()(m);
  }
  res::close_main_window();
  return 0;
}

}  // namespace nelvin
