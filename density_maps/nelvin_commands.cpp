// The file commands that need no window: running orvast on the control file, the file given
// on the command line, and the choice of the listing to show.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "density_maps/nelvin.h"
#include "density_maps/nelvin_text.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/input_file.h"
#include "runtime/line_reader.h"
#include "runtime/program_main.h"  // out_of_memory_message
#include "runtime/run_outputs.h"

namespace nelvin {

namespace {

bool is_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string in_directory(const Fourier_Gui_State& gs, std::string_view name) { return fourier_file_path(gs, name); }

// An empty file of nelvin's own in the system's temporary folder that takes orvast's console
// text (its standard output and error) for the length of a run, entered in capture for
// removal (also when a signal ends nelvin meanwhile); empty when none can be made.
std::string console_capture_file(fio::TemporaryPath& capture) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        (dir / ("nelvin_orvast_" + std::to_string(getpid()) + "_" + std::to_string(serial++))).string();
    const fio::Status st = capture.make_file(name);
    if (st.ok()) return name;
    if (st.code != EEXIST) return {};
  }
  return {};
}

// The console text orvast wrote, passed on to nelvin's own standard output as it would have
// gone without the capture; the capture file is removed.
std::string take_console_text(fio::TemporaryPath& capture) {
  if (capture.path().empty()) return {};
  fio::InputFile in(capture.path(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  capture.remove();
  std::cout << text << std::flush;
  return text;
}

// Why the run failed: orvast's last error on its console (" => Message Error: <text>") with the
// " => " lines that follow it (the file and the system's reason), one a line, or its line of a
// lack of memory, the only one it writes then; else what the start or the end of the program
// says.
std::string run_failure_reason(const fio::ProcessResult& result, const std::string& console) {
  constexpr std::string_view error = " => Message Error: ", more = " => ";
  constexpr std::string_view no_memory = fio::out_of_memory_message;
  std::string reason;
  bool in_error = false;
  std::string_view rest = console;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == no_memory) {
      reason = fio::trim(line.substr(more.size()));
      in_error = false;
    } else if (line.starts_with(error)) {
      reason = fio::trim(line.substr(error.size()));
      in_error = true;
    } else if (in_error && line.starts_with(more)) {
      reason += "\n" + fio::trim(line.substr(more.size()));
    } else {
      in_error = false;
    }
  }
  if (!reason.empty()) return reason;
  if (!result.status.ok()) return result.status.message;
  if (result.finished && result.signal != 0) return "orvast was ended by signal " + std::to_string(result.signal);
  if (result.finished) return "orvast ended with exit status " + std::to_string(result.exit_code);
  return {};
}

}  // namespace

std::string fourier_file_path(const Fourier_Gui_State& gs, std::string_view name) {
  const std::string_view dir = gs.working_directory.trimmed();
  if (dir.empty() || std::filesystem::path(std::string(name)).is_absolute()) return std::string(name);
  return std::string(dir) + gs.separator + std::string(name);
}

std::vector<std::string> fourier_read_files(const Fourier_Gui_State& gs, const Fourier_Job& job, bool control) {
  std::vector<std::string> files;
  const auto add = [&](std::string_view name) {
    if (!name.empty()) files.push_back(fourier_file_path(gs, name));
  };
  add(job.reflection_file.trimmed());
  add(job.atoms_file.trimmed());
  add(gs.bin_file.trimmed());
  if (gs.kind == file_kind::map_grid) add(gs.asc_file.trimmed());
  if (control) add(gs.input_file.trimmed());
  return files;
}

bool fourier_output_allowed(const Fourier_Gui_State& gs, const Fourier_Job& job, const std::string& output, bool control,
                            NelvinUi& ui) {
  const fio::Status st = fio::check_renamed_outputs(fourier_read_files(gs, job, control), {output});
  if (st.ok()) return true;
  ui.error_box(st.message);
  return false;
}

void Run_Fourier_Console(Fourier_Gui_State& gs, NelvinUi& ui, const ProcessRunner& runner) {
  gs.run_done = 0;
  if (is_set(gs.err) || is_set(gs.cancel)) return;
  const std::vector<std::string> argv{"orvast", std::string(gs.input_file.trimmed())};
  fio::ProcessOptions options;
  options.wait = true;
  options.working_directory = std::string(gs.working_directory.trimmed());
  options.empty_stdin = true;
  // orvast says why it stopped on its console: its console text is caught to read it.
  fio::TemporaryPath capture;
  options.stdout_path = console_capture_file(capture);
  options.stderr_to_stdout = !options.stdout_path.empty();
  ui.status_text(1, "Orvast Program is running...");
  ui.running_box(true);
  const fio::ProcessResult result = runner ? runner(argv, options) : fio::start_process(argv, options);
  const std::string console = take_console_text(capture);
  ui.running_box(false);
  ui.status_text(1, " ");
  // orvast exits 0 only when its run finished; a map left by an earlier run is never shown as
  // the new one.
  if (!result.ok()) {
    const std::string reason = run_failure_reason(result, console);
    ui.error_box(reason.empty() ? std::string("Error executing Fourier Calculations")
                                : "Error executing Fourier Calculations: " + reason);
    gs.err = mark_true;
  } else {
    gs.run_done = mark_true;
    gs.cancel = 0;
    ui.menu_state(command::plot, true);
  }
  ui.status_text(2, "File: " + std::string(gs.input_file.trimmed()));
}

void Open_Fourier_Argument(Fourier_Gui_State& gs, NelvinUi& ui) {
  gs.err = 0;
  std::string code(fio::trim_view(gs.code.view()));
  const auto sep = code.rfind(gs.separator);
  if (sep != std::string::npos) {
    gs.working_directory = code.substr(0, sep);
    code = code.substr(sep + 1);
  }
  const auto dot = code.find('.');
  std::string input = dot == std::string::npos ? code + ".inp" : code;
  gs.code = dot == std::string::npos ? code : code.substr(0, dot);
  const std::string full = in_directory(gs, input);
  std::error_code ec;
  if (!is_file(full)) {
    // What stands under the name and cannot be read (a FIFO, a device, a folder) is said.
    const std::string cause = fio::unreadable_cause(full);
    ui.error_box(cause.empty() ? "Input Control File Not Found"
                               : "Error opening the input file (" + fio::unreadable_reason(full) + ")");
    gs.input_file = "";
    gs.code = "";
    gs.working_directory = std::filesystem::current_path(ec).string();
    gs.err = mark_true;
    return;
  }
  if (gs.working_directory.len_trim() > 0) std::filesystem::current_path(std::string(gs.working_directory.trimmed()), ec);
  gs.working_directory = std::filesystem::current_path(ec).string();
  const auto first = input.find('.');
  const std::string ext = murv::l_case(input.substr(first + 1, 3));
  gs.input_file = input;
  if (ext == "inp") {
    gs.kind = file_kind::control;
  } else if (ext == "bin") {
    gs.kind = file_kind::binary_map;
    gs.bin_file = input;
    gs.input_file = "";
  } else if (ext == "asc" || ext == "map") {
    gs.kind = ext == "asc" ? file_kind::ascii_map : file_kind::map_grid;
    gs.asc_file = input;
    gs.input_file = "";
  } else {
    ui.error_box("Input file type is unknown");
    gs.input_file = "";
    gs.err = mark_true;
  }
}

std::string fourier_listing_file(Fourier_Gui_State& gs, NelvinUi& ui) {
  const std::string_view input = gs.input_file.trimmed();
  const auto dot = input.rfind('.');
  const std::string stem = dot == std::string_view::npos ? std::string(input) + "." : std::string(input.substr(0, dot + 1));
  for (const char* ext : {"fout", "out"}) {
    const std::string name = stem + ext;
    if (!input.empty() && is_file(in_directory(gs, name))) {
      gs.listing_file = name;
      return in_directory(gs, name);
    }
  }
  gs.listing_file = "";
  const auto chosen = ui.select_file("Fourier Output |*.out;*.fout|", "Load Output Fourier File", 10, "");
  if (!chosen || fio::trim_view(*chosen).empty()) return {};
  gs.listing_file = fio::trim_view(*chosen);
  return std::string(fio::trim_view(*chosen));
}

bool read_fourier_input_file(Fourier_Gui_State& gs, Fourier_Job& job, NelvinUi& ui) {
  fio::LineReader in;
  if (!in.open(fourier_file_path(gs, gs.input_file.trimmed()))) {
    ui.error_box("Error opening the input file (" + in.failure() + ")");
    gs.err = mark_true;
    return false;
  }
  Read_Fourier_Input(gs, job, in, ui);
  return true;
}

void Load_Fourier_File(Fourier_Gui_State& gs, Fourier_Job& job, Fourier_Map_Data& map, NelvinUi& ui,
                       const NelvinEnv& env) {
  const std::string start = std::string(gs.working_directory.trimmed()) + gs.separator;
  const auto chosen = ui.select_file("Fourier Input File|*.inp;*.bin;*.asc;*.map|", "Load Input File", 10, start);
  if (!chosen) {
    gs.working_directory = "";
    gs.cancel = mark_true;
    return;
  }
  Reset_Fourier_Gui_State(gs, job, env);
  ui.reset_plot_state();
  gs.code = std::string(fio::trim_view(text::ltrim(*chosen)));
  Open_Fourier_Argument(gs, ui);
  if (is_set(gs.err)) return;
  if (gs.kind == file_kind::control) {
    if (!read_fourier_input_file(gs, job, ui)) return;
    ui.menu_state(command::orvast, true);
    ui.menu_state(command::plot, false);
    ui.status_text(2, "File: " + std::string(gs.input_file.trimmed()));
    return;
  }
  // A map: the binary map of the file (of the same name for .asc and .map, without peaks).
  Read_Fourier_Bin(gs, job, map, ui, {}, gs.kind == file_kind::binary_map);
  if (is_set(gs.err)) return;
  ui.menu_state(command::orvast, false);
  ui.menu_state(command::plot, true);
  ui.status_text(2, "File: " + std::string(gs.kind == file_kind::binary_map ? gs.bin_file.trimmed() : gs.asc_file.trimmed()));
}

}  // namespace nelvin
