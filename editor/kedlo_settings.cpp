// The editor's settings file kedlo.set: the outside text editor, the refinement program, a
// browser (not on Windows), the last working directory and up to ten user tools. Read once
// at start-up, written once at exit.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/kedlo_state.h"
#include "kit/core/os.h"
#include "murvlib/murv_messages.h"
#include "runtime/files.h"
#include "runtime/input_file.h"

namespace kedlo {

namespace {

bool on_windows() { return editor().Editor_OS_Word == "WIND"; }

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// The text after the first "=", shifted left; the whole line when it has none.
std::string value_of(const std::string& line) {
  const auto eq = line.find('=');
  return trimmed(eq == std::string::npos ? line : line.substr(eq + 1));
}

// A "Tools Defined" line: the command line between the first "=" and "Text=", the menu text
// after "Text=" (20 characters); without "Text=" the same text is both.
void take_tool(const std::string& line, UserToolEntry& t) {
  const auto eq = line.find('=');
  const auto text = line.find("Text=");
  if (text != std::string::npos) {
    t.Command_Line = text > eq ? trimmed(line.substr(eq + 1, text - eq - 1)) : "";
    t.Text = trimmed(line.substr(text + 5)).substr(0, 20);
  } else {
    t.Command_Line = trimmed(line.substr(eq + 1));
    t.Text = t.Command_Line.substr(0, 20);
  }
}

}  // namespace

std::string default_korvalin_program() { return on_windows() ? "wkv2k" : "kv2k"; }

std::string keyless_korvalin_program() { return "wkv2k"; }

std::string settings_file_name() {
  const EditorState& e = editor();
  const std::string sep(1, e.Path_Separator);
  if (on_windows()) {
    const std::string dir = trimmed(e.Korvalin_Dir);
    return dir.empty() ? "kedlo.set" : dir + sep + "kedlo.set";
  }
  return kit::os::environment("HOME") + sep + ".kvh" + sep + "kedlo.set";
}

void Read_Editor_Settings() {
  EditorState& e = editor();
  e.Korvalin_Dir = kit::os::environment("KORVALIN");
  e.Editor_OS_Word = kit::os::system_kind() == kit::os::SystemKind::Windows ? "WIND" : "UNIX";
  e.Path_Separator = kit::os::separator();
  e.Editor_Path.clear();
  e.Korvalin_Program.clear();
  e.Browser_Path.clear();
  e.Last_Directory.clear();
  e.Manual_Dir.clear();
  e.N_Tools = 0;
  e.User_Tool.fill(UserToolEntry{});
  const std::string name = settings_file_name();
  fio::InputFile in(name);
  if (!kit::os::file_exists(name) || !in) {
    e.Korvalin_Program = default_korvalin_program();
  } else {
    // Lines are read whole: a long directory comes back as it was written.
    std::string raw;
    while (std::getline(in, raw)) {
      const std::string line = trimmed(raw);
      if (line.empty() || line[0] == '!') continue;
      const std::string key = line.substr(0, 5);  // compared exactly: case matters
      if (key == "Edito") e.Editor_Path = value_of(line);
      else if (key == "Korva") e.Korvalin_Program = value_of(line);
      else if (key == "Brows") e.Browser_Path = value_of(line);
      else if (key == "LastD") e.Last_Directory = value_of(line);
      else if (key == "Tools" && line.find('=') != std::string::npos) {
        // An eleventh tool ends the reading: it and every line after it are passed over.
        if (e.N_Tools == Max_Tools) break;
        take_tool(line, e.User_Tool[static_cast<std::size_t>(e.N_Tools++)]);
      }
    }
  }
  const std::string sep(1, e.Path_Separator);
  e.Manual_Dir = trimmed(e.Korvalin_Dir) + sep + "kedlo_htman" + sep;
}

bool Write_Editor_Settings() {
  EditorState& e = editor();
  const std::string name = settings_file_name();
  if (!on_windows()) {
    const std::string dir = kit::os::split_start_name(name).first;
    if (!kit::os::directory_exists(dir)) kit::os::make_directory(dir);
  }
  if (trimmed(e.Korvalin_Program).empty()) e.Korvalin_Program = keyless_korvalin_program();
  e.Last_Directory = kit::os::current_directory();
  std::ostringstream out;
  out << "! External ASCII Editor for Kedlo\n"
      << "  Editor = " << trimmed(e.Editor_Path) << "\n"
      << " \n"
      << "! Executable Korvalin program\n"
      << "  Korvalin = " << trimmed(e.Korvalin_Program) << "\n"
      << "\n";
  if (!on_windows())
    out << "! Browser for Linux version\n"
        << "  Browser = " << trimmed(e.Browser_Path) << "\n"
        << "\n";
  out << "! Last Directory Worked\n"
      << "  LastDirectory = " << trimmed(e.Last_Directory) << "\n"
      << "\n"
      << "! External Programs\n";
  for (int32_t i = 0; i < e.N_Tools; ++i) {
    const UserToolEntry& t = e.User_Tool[static_cast<std::size_t>(i)];
    out << "  Tools Defined = " << trimmed(t.Command_Line) << " Text= " << trimmed(t.Text) << "\n";
  }
  out << "\n";
  const fio::Status st = fio::write_file_atomic(name, out.str());
  if (st.ok()) return true;
  murv::Show_Error_Box("The settings file " + name + " could not be written: " + st.message);
  return false;
}

}  // namespace kedlo
