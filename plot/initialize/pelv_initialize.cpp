// The start-up configuration: the tables of each system, the settings-file names, and the
// search of the suite's directory, the last working directory and the last refinement job.
#include "plot/initialize/pelv_initialize.h"

#include <string_view>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/directory_file.h"
#include "runtime/line_reader.h"
#include "runtime/suite_paths.h"

const kit::ResourceSet& tavimore_resources_set();

namespace pelv {

const kit::ResourceSet& tavimore_resources() { return ::tavimore_resources_set(); }

namespace {

// The tool programs, the console prefix and the suite's program names of one system.
struct System_Programs {
  const char* word;
  const char* sep;
  const char* explorer;
  const char* browser;
  const char* pdf_viewer;
  const char* command;
  const char* editor;
  const char* compress;
  const char* console_prefix;
  const char* exe;  // ".exe" on Windows
};

constexpr System_Programs System_Tables[] = {
    {"WIND", "\\", "explorer.exe", "C:\\Program Files\\Internet Explorer\\iexplore.exe", "", "cmd.exe", "notepad.exe",
     "7zFM ", "cmd /t:0e /c", ".exe"},
    {"LINU", "/", "konqueror", "firefox", "acroread", "xterm", "gedit", "gzip -d", "xterm -e", ""},
    {"MACO", "/", "open .", "open -a firefox", "open -a acroread", "xterm", "bbedit", "", "xterm", ""},
};

std::string kit_os_word() {
  switch (kit::os::system_kind()) {
    case kit::os::SystemKind::Windows: return "WIND";
    case kit::os::SystemKind::Linux: return "LINU";
    case kit::os::SystemKind::Mac: return "MACO";
  }
  return "UNKN";
}

void set_identity(Startup_Configuration& c) {
  c.Program_Name = "Tavimore-2006";
  c.Program_Version = "Version: 0.50";
  c.Program_Date = "June 2012";
  c.About_Text1 = "a Powder Diffraction graphic tool";
  c.About_Text2 = "for Windows, Linux and MacOS";
  c.Home_Page_Address = "https://korvalin.example.org/";
  c.Download_Page_Address = "https://korvalin.example.org/download/";
  c.Main_Width = 800;
  c.Main_Height = 500;
  c.Main_Back_Colour = rgb(130, 200, 130);
  c.Main_Text_Colour = rgb(0, 0, 255);
  c.Confirm_Exit = true;
}

// False for an unknown system word.
bool set_system_programs(Startup_Configuration& c) {
  const System_Programs* t = nullptr;
  for (const System_Programs& s : System_Tables)
    if (c.OS_Word == s.word) t = &s;
  if (!t) return false;
  c.Path_Sep = t->sep;
  c.Line_End = "\r\n";
  c.Explorer_Prog = t->explorer;
  c.Browser_Prog = t->browser;
  c.PDF_Viewer_Prog = t->pdf_viewer;
  c.CIF_Viewer_Prog = "";
  c.PS_Viewer_Prog = "";
  c.Command_Prog = t->command;
  c.Editor_Prog = t->editor;
  c.Compress_Prog = t->compress;
  c.Console_Prefix = t->console_prefix;
  const bool windows = c.OS_Word == "WIND";
  const std::string exe = t->exe;
  c.Prog_Refinement = "wkv2k" + exe;
  c.Prog_PCR_Editor = "kedlo" + exe;
  c.Prog_Studio = "kv_studio" + exe;
  c.Prog_Bond_Valence = "tervosin" + exe;
  c.Prog_Irreps = "gvandrosk" + exe;
  c.Prog_Fourier = "nelvin" + exe;
  c.Prog_Dicvol = windows ? "wdicvol06.exe" : "dicvol06";
  c.Prog_Propagation = "hoskarin" + exe;
  c.Prog_Treor = windows ? "wtreor90.exe" : "treor90";
  c.Prog_Ito = windows ? "wito15.exe" : "ito15";
  return true;
}

// "tvplot", the character before the version's last ".", the two after it, ".set".
void set_file_names(Startup_Configuration& c) {
  const std::string_view v = c.Program_Version.view();
  const std::size_t dot = v.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0)
    throw fio::ProgramStop("Fault: /pelv_initialize/init_configure/03 bad setfilename");
  std::string name = "tvplot";
  name += v[dot - 1];
  name += v.substr(dot + 1, 2);
  c.Pref_File_Name = name + ".set";
  c.Recent_File_Name = "tavimore.mlf";
  for (int i = 1; i <= Max_Recent_Files; ++i) c.Recent_Files(i) = "-";
}

// The kit's existence test, for a directory too: a settings name that is a directory exists
// and cannot be opened.
bool entry_exists(const std::string& path) { return kit::os::file_exists(path) || kit::os::directory_exists(path); }

void cannot_open(const char* name, const std::string& reason = {}) {
  murv::Show_Error_Box("The file: " + std::string(name) + ", cannot be opened!" +
                       (reason.empty() ? std::string() : " (" + reason + ")"));
}

bool open_settings(fio::LineReader& in, const std::string& path, const char* name) {
  if (!in.open(path)) {  // a folder is refused, its reason "is a folder"
    cannot_open(name, in.failure());
    return false;
  }
  return true;
}

std::string_view without_leading_blanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view("") : s.substr(first);
}

void change_to_last_dir(const Startup_Configuration& c) {
  if (!c.Last_Dir.blank()) kit::os::change_directory(c.Last_Dir.trim());
}

// The toolbar's settings: the first line whose key begins with "LASTD" (any case) gives the
// last working directory, the text after its first "=". False when it cannot be opened.
bool read_toolbar_settings(Startup_Configuration& c, const std::string& path) {
  fio::LineReader in;
  if (!open_settings(in, path, "tkv.set")) return false;
  std::string line;
  while (in.next(line)) {
    const std::string_view text = fio::trim_view(without_leading_blanks(line));
    if (text.empty() || text.front() == '!') continue;
    if (fio::upper(text.substr(0, 5)) != "LASTD") continue;
    const std::size_t eq = text.find('=');
    c.Last_Dir = eq == std::string_view::npos ? std::string_view("") : without_leading_blanks(text.substr(eq + 1));
    change_to_last_dir(c);
    break;
  }
  return true;
}

bool read_directory_file(Startup_Configuration& c, const std::string& path) {
  fio::LineReader in;
  if (!open_settings(in, path, "tavimore.dir")) return false;
  std::string line;
  if (in.next(line)) {
    c.Last_Dir = line;
    change_to_last_dir(c);
  }
  return true;
}

// The refinement program's directory file: its run directory (ending with the separator)
// and its job code, joined; a second line that holds a separator is a whole path already.
void read_refinement_directory(Startup_Configuration& c, const std::string& path) {
  const auto lines = fio::os::read_directory_file(path);
  if (!lines) {
    cannot_open("korvalin.dir");
    return;
  }
  const std::string code = fio::trim(lines->job_code);
  if (!lines->has_job_line || code.empty()) c.Last_Job = "";
  else if (code.find(c.Path_Sep.view()) != std::string::npos) c.Last_Job = code;
  else c.Last_Job = fio::trim(lines->working_folder) + code;
}

void drop_trailing_separator(fio::PathText& dir, char sep) {
  const std::string t = dir.trim();
  if (!t.empty() && t.back() == sep) dir = std::string(t.substr(0, t.size() - 1));
}

}  // namespace

std::string& os_word_override() {
  static std::string word;
  return word;
}

std::string settings_file(const std::string& name) {
  return startup.Settings_Dir.trim() + startup.Path_Sep.str() + name;
}

void init_configure() {
  Startup_Configuration& c = startup;
  set_identity(c);
  c.OS_Word = os_word_override().empty() ? kit_os_word() : os_word_override();
  if (!set_system_programs(c)) {
    c.OS_Word = "UNKN";
    murv::Show_Error_Box("Fault: Unknown Operating System ");
    throw fio::ProgramStop("Fault: Unknown Operating System ");
  }
  c.Clipboard_Shown = false;
  c.Startup_Dir = "";
  c.Startup_Dir = kit::os::current_directory();
  set_file_names(c);
}

void Init_Environment() {
  Startup_Configuration& c = startup;
  const char sep = c.Path_Sep.view()[0];
  // The suite's folder: the setting, else KORVALIN. Without either (KORVALIN unset, blank or
  // naming no folder) the suite's folder stays blank and no settings file is read.
  if (!kit::os::directory_exists(c.Suite_Dir.trim())) c.Suite_Dir = kit::os::environment("KORVALIN");
  if (!kit::os::directory_exists(c.Suite_Dir.trim())) {
    kit::res::message_box(kit::qt::box::ok_only, kit::qt::box::icon_exclamation, 1, "Korvalin path not found...",
                          "Warning");
    c.Suite_Dir = "";
  }
  if (c.OS_Word == "WIND") {
    c.Settings_Dir = c.Suite_Dir;
  } else {
    const std::string kvh = kit::os::environment("HOME") + sep + ".kvh";
    if (!kit::os::directory_exists(kvh)) kit::os::make_directory(kvh);
    c.Settings_Dir = kvh;
  }
  c.Last_Job = "";
  c.Run_Job_Path = "";
  c.Last_Dir = "";
  if (c.Suite_Dir.blank()) return;
  drop_trailing_separator(c.Suite_Dir, sep);
  drop_trailing_separator(c.Settings_Dir, sep);

  const std::string toolbar = settings_file("tkv.set"), own = settings_file("tavimore.dir");
  if (entry_exists(toolbar)) {
    if (!read_toolbar_settings(c, toolbar)) return;
  } else if (entry_exists(own)) {
    if (!read_directory_file(c, own)) return;
  }
  // The refinement program's directory file, where that program writes it.
  const std::string refinement = fio::os::directory_file();
  if (entry_exists(refinement)) read_refinement_directory(c, refinement);
}

void write_directory_file() {
  fio::AtomicFile out(settings_file("tavimore.dir"));
  if (!out.is_open()) return;
  out.stream() << startup.Last_Dir.trimmed() << '\n';
  (void)out.commit();
}

bool Run_Modal_Dialog(int32_t dialog) {
  kit::res::show_dialog(kit::res::Show::Modal);
  for (;;) {
    const kit::Message m = kit::res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && m.win == dialog && (m.value1 == 1 || m.value1 == 2)) return m.value1 == 1;
    if (m.kind == kit::MsgKind::CloseRequest && m.win == dialog) return false;
  }
}

}  // namespace pelv
