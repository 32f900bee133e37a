// Starting programs from the toolbar: every start is an argument vector (never a shell
// line), run in the process's current directory, which is the job's working directory,
// with an empty standard input, and never waited for.
#include "kit/core/os.h"
#include "runtime/suite_paths.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A program or viewer setting: quotes group its words; without quotes it is one word, even
// with blanks in it (a path such as "C:\Program Files\...").
std::vector<std::string> program_words(const std::string& program) {
  const std::string p = trim(program);
  if (p.find('"') == std::string::npos) return {p};
  return kit::os::split_command(p);
}

// The terminal of a console start, by the suite's rule over the configured prefix; when none is
// there, a box names the terminals looked for.
kit::os::Terminal terminal_for(const std::string& program) {
  const kit::os::Terminal t = kit::os::find_terminal(trim(settings().prefix));
  if (!t.found() && ui().error_box) ui().error_box("Error Message", kit::os::terminal_missing_message(t, program));
  return t;
}

void start(const std::vector<std::string>& argv) {
  kit::os::CommandFlags flags;
  flags.directory = kit::os::current_directory();
  flags.empty_input = true;
  if (kit::os::run_command(argv, flags) != kit::os::command_ok && ui().error_box)
    ui().error_box("Error Message", "The program " + argv.front() + " could not be started");
}

}  // namespace

int32_t& editor_window() {
  static int32_t handle = -1;
  return handle;
}

void Launch_Program(const std::string& program, const std::string& argument, bool console) {
  if (trim(program).empty()) return;
  std::vector<std::string> argv = program_words(program);
  for (std::string& w : kit::os::split_command(trim(argument))) argv.push_back(std::move(w));
  if (console) {
    const kit::os::Terminal t = terminal_for(trim(program));
    if (!t.found()) return;
    argv = kit::os::terminal_command(t, std::move(argv));
  }
  start(argv);
}

void Edit_Text_File(const std::string& file) {
  if (!trim(settings().editor).empty()) {
    std::vector<std::string> argv = program_words(settings().editor);
    argv.push_back(trim(file));
    start(argv);
    return;
  }
  if (editor_window() > 0 || !ui().open_editor_window) return;
  editor_window() = ui().open_editor_window(trim(file));
}

void Editor_Window_Closed() { editor_window() = -1; }

void Open_In_Browser(const std::string& target) {
  if (trim(settings().browser).empty()) return;
  std::vector<std::string> argv = program_words(settings().browser);
  argv.push_back(trim(target));
  start(argv);
}

void Run_Script_Dialog() {
  if (!ui().script_dialog) return;
  const std::optional<std::string> chosen = ui().script_dialog();
  if (!chosen) return;
  const kit::os::Terminal t = terminal_for(trim(*chosen));
  if (!t.found()) return;
  std::vector<std::string> argv;
  if (!trim(*chosen).empty()) argv.push_back(trim(*chosen));
  start(kit::os::terminal_command(t, std::move(argv)));
}

}  // namespace tkv
