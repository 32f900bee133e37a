// The console build's state and the pieces its main routine and sequential mode share: the
// command text, the system codes, prompts and answers, the banner and file-name helpers.
#include "refinement/console/kv2k_state.h"

#include <ostream>

#include "refinement/console/kv2k_sink.h"
#include "refinement/state/kv_limits.h"  // reset_record
#include "refinement/run/kv_run.h"
#include "runtime/os.h"  // the running system's kind
#include "runtime/registered_record.h"
#include "runtime/units.h"

namespace kv {

void Kv2kConsoleState::reset() { reset_record(*this); }

// The console's values live as long as the program: reset at its start with the front end's.
const fio::Registered_Record<Kv2kConsoleState> console_record{"kv::console", fio::State_Scope::Program};

Kv2kConsoleState& console_state() { return console_record(); }

bool rebuild_command_text(std::span<const std::string> args, std::string& text) {
  text.clear();
  for (const std::string& arg : args) {
    const std::string word = fio::trim(arg);
    if (word.size() > Console_Max_Text) {
      console_line("  ==> Argument longer than 512 characters: " + word.substr(0, 60) + "...");
      return false;
    }
    const std::string item = word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
    text = fio::trim(text) + " " + item;
  }
  text = fio::strip(text);
  return true;
}

void set_system_codes() {
  Front_State& f = front();
  switch (fio::os::system_kind()) {
    case fio::os::SystemKind::Windows: f.OS_Code = "WIND", f.OS_Short = "WIN"; break;
    case fio::os::SystemKind::Mac: f.OS_Code = "UNIX", f.OS_Short = "MAC"; break;
    case fio::os::SystemKind::Linux: f.OS_Code = "UNIX", f.OS_Short = "LIN"; break;
  }
  f.Path_Sep = std::string(1, fio::os::separator());
}

bool ask(std::string_view prompt, std::string& answer) {
  std::ostream& con = fio::console();
  con << prompt;
  con.flush();
  fio::LineReader* k = console_state().Keyboard;
  fio::LineReader& in = k ? *k : fio::console_in();
  if (in.next(answer)) return true;
  answer.clear();
  return false;
}

void console_line(std::string_view text) {
  std::ostream& con = fio::console();
  con << text << '\n';
  con.flush();
}

void write_console_banner() {
  static const char* const lines[] = {
      "        **********************************************************",
      "        ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **",
      "        **********************************************************",
      "                       M U L T I -- P A T T E R N                ",
      "            Rietveld, Profile Matching & Integrated Intensity",
      "                 Refinement of X-ray and/or Neutron Data",
  };
  for (const char* line : lines) Write_Message_Line_Console(line);
  const fio::FStr<3>& os = front().OS_Short;
  if (os == "WIN") Write_Message_Line_Console("                 (Multi_Pattern: WindowsConsole-version)");
  else if (os == "LIN") Write_Message_Line_Console("                     (Multi_Pattern: Linux-version)");
  else if (os == "MAC") Write_Message_Line_Console("                     (Multi_Pattern: MacIntosh-version)");
  else if (os == "SOL") Write_Message_Line_Console("                     (Multi_Pattern: Solaris-version)");
  else Write_Message_Line_Console("                     (Multi_Pattern: generic-version)");
  Write_Message_Line_Console(" ");
}

std::size_t extension_dot(std::string_view name, bool first) {
  // A dot in a directory name is no extension.
  const std::size_t sep = name.find_last_of(front().OS_Short == "WIN" ? "/\\" : "/");
  const std::size_t from = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = first ? name.find('.', from) : name.rfind('.');
  if (dot == std::string_view::npos || dot < from) return 0;
  return dot + 1;
}

}  // namespace kv
