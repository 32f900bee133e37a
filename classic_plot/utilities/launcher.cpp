// The launcher of every outside program of the plot program.
#include "classic_plot/utilities/launcher.h"

#include <algorithm>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/macros.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"
#include "runtime/suite_paths.h"

namespace tvm {

namespace it = kit::items;

namespace {

bool is_quote(char c) { return c == '"' || c == '\''; }

}  // namespace

bool launch(const Launch& l) {
  Tavimore_params& p = tavimore_params();
  if (l.argv.empty() || l.argv.front().empty()) return false;
  // A program path stored between quotes (the settings allow it) is started without them.
  std::vector<std::string> argv = l.argv;
  std::string& program = argv.front();
  if (program.size() >= 2 && is_quote(program.front()) && is_quote(program.back()))
    program = program.substr(1, program.size() - 2);
  kit::os::CommandFlags flags;
  flags.wait = l.wait;
  flags.directory = l.directory;
  flags.empty_input = l.empty_input;
  flags.in_terminal = l.in_terminal;
  const int32_t code = kit::os::run_command(argv, flags);
  if (code == kit::os::command_ok) return true;
  if (code == kit::os::command_no_terminal)
    p.info_box = it::message_box(kit::os::terminal_missing_message(kit::os::find_terminal(), program), "Tavimore message: ");
  else
    p.info_box = it::message_box("! Unable to start " + program + " !", "Tavimore message: ");
  return false;
}

char program_kind(int32_t k) {
  const Tavimore_params& p = tavimore_params();
  if (k < 1 || k > static_cast<int32_t>(p.version.size())) return ' ';
  return p.version(k)(1);
}

bool launch_program(int32_t k, std::vector<std::string> argv, bool wait, const std::string& label,
                    const std::string& directory) {
  Tavimore_params& p = tavimore_params();
  Launch l;
  l.wait = wait;
  l.empty_input = wait;  // a waited program must never block the plot program on a prompt
  l.directory = directory.empty() ? p.data_directory.trim() : directory;
  if (program_kind(k) == 'D') {
    // The console-argument dialog appends its answers to the line, each after one blank
    // and quoted; they come back as bare arguments.
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "\"" : " \"") + a + "\"";
    const std::size_t before = line.size();
    p.click_on_ok = false;
    get_dos_arguments(k, line, label);
    if (!p.click_on_ok) return false;  // a file choice was cancelled
    if (line.size() > before)
      for (std::string& a : kit::os::split_command(line.substr(before))) argv.push_back(std::move(a));
    l.in_terminal = true;
    l.directory = p.data_directory.trim();
  }
  l.argv = std::move(argv);
  return launch(l);
}

void get_dos_arguments(int32_t k, std::string& command, const std::string&) {
  Tavimore_params& p = tavimore_params();
  Launch_state& s = launch_state();
  s.dos_args = {};
  const int32_t n = k >= 1 && k <= static_cast<int32_t>(p.nb_dos_arg.size()) ? p.nb_dos_arg(k) : 0;
  p.click_on_ok = false;
  const int32_t j = k - builtin_program_slots;
  std::string user_name;
  if (j >= 1 && j <= static_cast<int32_t>(p.user_progr_name.size())) user_name = p.user_progr_name(j).trim();
  const bool cut = user_name.starts_with("INEL") || user_name.starts_with("MCMAILLE");
  std::string joined;
  for (int32_t i = 1; i <= std::min(n, 3); ++i) {
    const std::string title = "Select argument " + std::to_string(i) + " for " + fio::trim(command) + ": ";
    std::string path;
    if (!it::get_open_file_name(path, title, p.data_directory.trim(), {}, it::file_must_exist)) {
      p.click_on_ok = false;
      return;
    }
    fio::PathText name;
    get_name_directory(path, name, p.data_directory);
    std::string arg = name.trim();
    if (cut) arg = arg.substr(0, arg.find('.'));
    s.dos_args[static_cast<std::size_t>(i - 1)] = arg;
    joined += " \"" + arg + "\"";
  }
  p.click_on_ok = true;
  command = fio::trim(command) + joined;
}

std::string in_data_directory(const std::string& name) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  const Tavimore_params& p = tavimore_params();
  if (name.empty() || separator(name.front())) return name;
  if (name.size() > 1 && name[1] == ':') return name;
  std::string dir = p.data_directory.trim();
  if (!dir.empty() && !separator(dir.back())) dir += kit::os::separator();
  return dir + name;
}

}  // namespace tvm
