// The toolbar's start-up environment and its settings file tkv.set: defaults per system,
// the key reader (five-character, case-sensitive keys) and the writer of the fixed layout.
#include <fstream>

#include "kit/core/os.h"
#include "runtime/files.h"
#include "runtime/input_file.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace {

std::string ltrim(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}
// Carriage returns go as well, so a file with Windows line ends reads the same on the other
// systems.
std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}
// Trims after cutting, so a cut that falls behind a blank leaves none at the end: "ab cd" at width
// 3 gives "ab".
std::string cut(const std::string& s, size_t width) { return rtrim(s.substr(0, std::min(width, s.size()))); }

// A non-empty os_override() wins over the real system, which lets one system's defaults and paths
// be used on another. Any system other than Windows and Linux counts as "MACO".
std::string machine_os_code() {
  if (!os_override().empty()) return os_override();
  switch (kit::os::system_kind()) {
    case kit::os::SystemKind::Windows: return "WIND";
    case kit::os::SystemKind::Linux: return "LINU";
    default: return "MACO";
  }
}

void with_separator(std::string& dir, char sep) {
  if (!dir.empty() && dir.back() != sep) dir += sep;
}

}  // namespace

// This and the four accessors below each hold one object, made on first use and shared by the
// whole toolbar. They return references, so an assignment through them is seen everywhere.
Toolbar_Environment& environment() {
  static Toolbar_Environment e;
  return e;
}
Toolbar_Settings& settings() {
  static Toolbar_Settings s;
  return s;
}
Current_File& current_file() {
  static Current_File f;
  return f;
}
Toolbar_Ui& ui() {
  static Toolbar_Ui u;
  return u;
}
std::string& os_override() {
  static std::string o;
  return o;
}

Toolbar_Settings default_settings(const std::string& os_code) {
  Toolbar_Settings s;
  const bool win = os_code == "WIND", mac = os_code == "MACO";
  s.editor = mac ? "open" : "";
  s.korvalin_program = "wkv2k";
  s.tavimore_program = "tavimore";
  s.browser = win ? "C:\\Program Files\\Mozilla Firefox\\firefox.exe" : mac ? "open" : "firefox";
  s.behaviour = "Expose";
  s.prefix = win ? "cmd /t:0e /c" : "xterm -e";
  return s;
}

// Relies on suite_dir already ending in its separator, but adds one after home: "/home/u" gives
// "/home/u/.kvh/tkv.set".
std::string settings_path(const Toolbar_Environment& env, const std::string& home) {
  if (env.os_code == "WIND") return env.suite_dir + "tkv.set";
  const std::string sep(1, env.dir_separator);
  return home + sep + ".kvh" + sep + "tkv.set";
}

// Environment and settings are rebuilt from scratch, so a second call forgets unsaved changes. The
// system code comes first because the defaults and the file's path depend on it. If the file
// cannot be opened, the defaults stand.
void Read_Toolbar_Settings() {
  Toolbar_Environment& env = environment();
  env = Toolbar_Environment{};
  env.os_code = machine_os_code();
  env.dir_separator = kit::os::separator();
  env.suite_dir = kit::os::environment("KORVALIN");
  // Must precede the paths built below, which append names directly. An empty suite_dir stays
  // empty and makes them relative.
  with_separator(env.suite_dir, env.dir_separator);
  env.dim_file = env.suite_dir + "korvalin.dim";
  Toolbar_Settings& s = settings();
  s = default_settings(env.os_code);
  env.settings_file = settings_path(env, kit::os::environment("HOME"));

  fio::InputFile in(env.settings_file);
  std::string raw;
  while (in && std::getline(in, raw)) {
    std::string line = ltrim(rtrim(raw));
    if (line.empty() || line[0] == '!') continue;
    static const char* const keys[] = {"Prefix",   "Behaviour", "Editor",   "Korvalin",      "Tavimore",
                                       "Browser",  "PDFViewer", "PSViewer", "LastDirectory", "Tools Defined"};
    // The padding gives a short line five characters to compare. Only these count, so "Tools
    // Defined" is known by "Tools"; a new key must differ from the others within its first five.
    // Its place in the list is its case number below.
    std::string head = (line + "     ").substr(0, 5);
    int key = -1;
    for (int k = 0; k < 10 && key < 0; ++k)
      if (head == std::string(keys[k]).substr(0, 5)) key = k;
    if (key < 0) continue;
    const size_t eq = line.find('=');
    const std::string value = eq == std::string::npos ? line : ltrim(line.substr(eq + 1));
    // An empty value keeps the default for prefix, behaviour, browser and last directory. For the
    // other programs it overwrites the default, so an emptied editor setting stays empty.
    switch (key) {
      case 0: if (!value.empty()) s.prefix = cut(value, text_width); break;
      case 1: if (!value.empty()) s.behaviour = cut(value, behaviour_width); break;
      case 2: s.editor = rtrim(value); break;
      case 3: s.korvalin_program = rtrim(value); break;
      case 4: s.tavimore_program = rtrim(value); break;
      case 5: if (!value.empty()) s.browser = rtrim(value); break;
      case 6: s.pdf_viewer = rtrim(value); break;
      case 7: s.ps_viewer = rtrim(value); break;
      case 8:
        if (!value.empty()) {
          s.last_directory = rtrim(value);
          with_separator(s.last_directory, env.dir_separator);
          current_file().working_dir = s.last_directory;
          // Set_Start_Directory later clears working_dir, so it is this move of the process that
          // carries the last directory over to the new job.
          kit::os::change_directory(s.last_directory);  // a failure keeps the present one
        }
        break;
      case 9: {
        // There are four slots; further tool lines are ignored, which also keeps the index in
        // range.
        if (s.tool_count >= 4 || eq == std::string::npos) break;
        User_Tool& t = s.tools[s.tool_count++];
        // "Tools Defined = /opt/plot Text= Plotter" gives path "/opt/plot" and label "Plotter";
        // the 5 skips "Text=". Without that mark the value serves as both path and label.
        const size_t text = line.find("Text=", eq + 1);
        if (text != std::string::npos) {
          t.path = rtrim(ltrim(line.substr(eq + 1, text - eq - 1)));
          t.label = cut(ltrim(line.substr(text + 5)), label_width);
        } else {
          t.path = rtrim(value);
          t.label = cut(value, label_width);
        }
        break;
      }
    }
  }
  const std::string sep(1, env.dir_separator);
  env.help_dir = env.suite_dir + (env.os_code == "WIND" ? "Help" : "Html") + sep;
  env.docs_dir = env.suite_dir + "Docs" + sep;
  if (env.os_code != "WIND" && !s.pdf_viewer.empty() && ui().pdf_viewer) ui().pdf_viewer(s.pdf_viewer);
}

// Read_Toolbar_Settings must be able to read this back: it strips the indent, skips "!" lines and
// the blank separators, and needs the keys to agree with its list in their first five characters.
std::vector<std::string> settings_lines(const Toolbar_Settings& s) {
  std::vector<std::string> out;
  auto block = [&](const char* comment, const char* key, const std::string& value) {
    out.push_back(comment);
    out.push_back(std::string("  ") + key + " = " + rtrim(value));
    out.push_back(" ");
  };
  block("! External ASCII Editor for the Toolbar", "Editor", s.editor);
  block("! Executable Korvalin program", "Korvalin", s.korvalin_program);
  block("! Executable Tavimore program", "Tavimore", s.tavimore_program);
  block("! Browser program version", "Browser", s.browser);
  block("! PDF Viewer program", "PDFViewer", s.pdf_viewer);
  block("! PS Viewer program version", "PSViewer", s.ps_viewer);
  block("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "Behaviour", s.behaviour);
  block("! Prefix for launching console programs", "Prefix", s.prefix);
  if (s.tool_count >= 1) {
    out.push_back("! External Programs");
    for (int32_t i = 0; i < s.tool_count && i < 4; ++i)
      out.push_back("  Tools Defined = " + rtrim(s.tools[i].path) + " Text= " + rtrim(s.tools[i].label));
    out.push_back(" ");
  }
  block("! Last Working Directory", "LastDirectory", s.last_directory);
  return out;
}

// The path is worked out anew from HOME, and the .kvh folder is made before the file is opened,
// since opening would fail without it. A failure is shown in a box and returned as false.
bool Write_Toolbar_Settings(const std::string& mode) {
  Toolbar_Environment& env = environment();
  const std::string home = kit::os::environment("HOME");
  env.settings_file = settings_path(env, home);
  if (env.os_code != "WIND") {
    const std::string kvh = home + env.dir_separator + ".kvh";
    if (!kit::os::directory_exists(kvh)) kit::os::make_directory(kvh);
  }
  Toolbar_Settings& s = settings();
  // Taken from the process, not from working_dir. The separator may be missing here, as the reader
  // adds it.
  s.last_directory = ltrim(kit::os::current_directory());
  fio::AtomicFile out(env.settings_file);
  for (const std::string& l : settings_lines(s)) out.stream() << l << '\n';
  const fio::Status st = out.is_open() ? out.commit() : out.status();
  if (!st.ok()) {
    if (ui().error_box)
      ui().error_box("Error Message",
                     "The settings file " + env.settings_file + " could not be written: " + fio::failure_reason(st));
    return false;
  }
  if (mode == "dialog_box" && ui().info_box)
    ui().info_box(" Preferences have been saved in " + env.settings_file + " setting file");
  return true;
}

void Refresh_Tools_Menu() {
  static const int32_t entries[4] = {cmd::tool_1, cmd::tool_2, cmd::tool_3, cmd::tool_4};
  const Toolbar_Settings& s = settings();
  for (int32_t i = 0; i < 4; ++i) {
    // Tools fill the slots from 0 without gaps, so the count alone tells used entries from free
    // ones, which are greyed and get the not_defined text.
    const bool used = i < s.tool_count;
    if (ui().menu_state) ui().menu_state(entries[i], used);
    if (ui().menu_text) ui().menu_text(entries[i], used ? rtrim(s.tools[i].label) : not_defined);
  }
  if (ui().menu_state) ui().menu_state(cmd::tools_popup, s.tool_count >= 1);
}

}  // namespace tkv
