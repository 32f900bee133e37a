// The editor's main window (dialog 181 with the seven block buttons beside the job's
// picture, menu 30001, a five-part status bar), its message loop, the enabling of entries
// and buttons, the watch on the control file and the About box.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "runtime/clock.h"

// Made by the resource compiler from resources/kedlo.kres and the refinement pages' files.
const kit::ResourceSet& kedlo_resources_set();
const kit::ResourceSet& kedlo_refine_resources_set();
const kit::ResourceSet& kedlo_refpat_resources_set();
const kit::ResourceSet& kedlo_refatm_resources_set();
const kit::ResourceSet& kedlo_template_resources_set();

namespace kedlo {

namespace res = kit::res;

namespace {

// Adds the entries of one resource file to the set; a number that two files use is a fault of
// the build, stopped at the first start with the number named.
template <class Map>
void merge_entries(Map& into, const Map& from, const char* what) {
  for (const auto& [id, entry] : from)
    if (!into.emplace(id, entry).second) {
      std::fprintf(stderr, "kedlo: %s %d is defined in two resource files\n", what, static_cast<int>(id));
      std::abort();
    }
}

}  // namespace

const kit::ResourceSet& kedlo_resources() {
  static const kit::ResourceSet set = [] {
    kit::ResourceSet s = ::kedlo_resources_set();
    for (const kit::ResourceSet* part :
         {&::kedlo_refine_resources_set(), &::kedlo_refpat_resources_set(), &::kedlo_refatm_resources_set(),
          &::kedlo_template_resources_set()}) {
      merge_entries(s.dialogs, part->dialogs, "dialog");
      merge_entries(s.menus, part->menus, "menu");
      merge_entries(s.toolbars, part->toolbars, "toolbar");
      merge_entries(s.strings, part->strings, "string");
      merge_entries(s.bitmaps, part->bitmaps, "bitmap");
    }
    return s;
  }();
  return set;
}

namespace {

constexpr int32_t Main_Menu = 30001;
constexpr int32_t File_Entries[] = {40041, 40008, 40009, 40036, 40022, 40023, 40025, 40013};
constexpr int32_t Block_Buttons[] = {1002, 1004, 1005, 1030, 1457, 1006, 1008};
// The main dialog's line under the buttons, with the resource's text.
constexpr int32_t Start_Hint = 1389;
constexpr const char* Start_Hint_Text = "Open a control file (.pcr) or start a new job from the File menu.";
constexpr int32_t First_Tool = 40043, Further_Tools = 40145;
const char* const Under_Construction = "Sorry! This option is under construction!";

// The Editor menu: entry and extension, in the order they are set.
struct CodeFileEntry {
  int32_t command;
  const char* ext;
};
constexpr CodeFileEntry Editor_Entries[] = {
    {40023, "pcr"}, {40029, "dat"}, {40010, "irf"}, {40011, "shp"}, {40019, "cor"}, {40030, "mic"},
    {40025, "out"}, {40032, "sym"}, {40026, "bac"}, {40024, "sum"}, {40027, "sub"}, {40028, "hkl"},
    {40031, "int"}, {40033, "atm"}, {40034, "dis"}, {40035, "inp"}};
// The menu commands that show a file of the job in the text editor.
constexpr CodeFileEntry Edit_Commands[] = {
    {40023, "pcr"}, {40029, "dat"}, {40010, "irf"}, {40011, "shp"}, {40019, "cor"}, {40030, "mic"},
    {40025, "out"}, {40024, "sum"}, {40026, "bac"}, {40027, "sub"}, {40028, "hkl"}, {40031, "int"},
    {40032, "sym"}, {40033, "atm"}, {40034, "dis"}, {40035, "inp"}};

std::string i2(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%2d", v);
  return std::string(b).size() > 2 ? "**" : b;
}

// Two digits with a leading zero, as a clock shows them ("09").
std::string i2_2(int32_t v) { return v >= 0 && v < 10 ? "0" + std::to_string(v) : i2(v); }

const char* const Main_Title = "Editor of PCR Files";

std::string i4(int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%4d", v);
  return std::string(b).size() > 4 ? "****" : b;
}

// Runs a dialog routine with the main dialog selected again afterwards.
void run_dialog(const std::function<void()>& fn) {
  if (fn) fn();
  else murv::Show_Info_Box(Under_Construction);
  res::select_dialog(Main_Dialog);
}

// Enabled after a template or an import made a job with patterns and phases.
void import_rule() {
  if (kv::dims().npatt > 0 && kv::runc().Nph > 0) {
    Set_File_Menu_State(true);
    Set_Main_Buttons_State(true);
    Update_Status_Bar();
  }
}

void template_command(const std::function<void()>& pick, const std::string& kind) {
  EditorDialogs& d = editor_dialogs();
  if (pick) pick();
  if (d.Dialog_Template) d.Dialog_Template(kind);
  else murv::Show_Info_Box(Under_Construction);
  res::select_dialog(Main_Dialog);
  import_rule();
}

// True when the command was Exit.
bool menu_command(int32_t id) {
  EditorDialogs& d = editor_dialogs();
  for (const CodeFileEntry& e : Edit_Commands)
    if (e.command == id) {
      if (d.Edit_Code_File) d.Edit_Code_File(e.ext);
      else murv::Show_Info_Box(Under_Construction);
      return false;
    }
  switch (id) {
    case 40006: New_PCR_File(); break;
    case 40007: Select_PCR_File(); break;
    case 40041: Close_PCR_File(); break;
    case 40008: Save_PCR_File(); break;
    case 40009: Save_PCR_As(); break;
    case 40036: Reload_PCR_File(); break;
    case 40022: Print_PCR_File(); break;
    case 40005:
    case 40012: return true;
    case 40037: Show_Unsaved_PCR(); break;
    case 40013:
      run_dialog(d.Launch_Korvalin);
      Set_Editor_Menus();  // the run may have made new output files
      break;
    case 40038:
    case 40040: murv::Show_Info_Box(Under_Construction); break;
    case 40039: res::run_command("gvandrosk", false); break;
    case 40102: res::run_command("nelvin", false); break;
    case 40015: template_command(d.Pick_CIF_File, "cif"); break;
    case 40017: template_command(d.Pick_Shelx_File, "shelx"); break;
    case 40018: template_command({}, ""); break;
    case 40045: run_dialog(d.Dialog_IRF_Editor); break;
    case 40020: res::show_help(editor().Manual_Dir + "index.htm"); break;
    case 40021:
      Dialog_About();
      res::select_dialog(Main_Dialog);
      break;
    default: break;  // the user tools are started by the loop
  }
  return false;
}

void button_command(int32_t id) {
  EditorDialogs& d = editor_dialogs();
  switch (id) {
    case 1002: run_dialog(d.Dialog_General); break;
    case 1004:
      run_dialog(d.Dialog_Patterns);
      Update_Status_Bar();
      break;
    case 1005:
      run_dialog(d.Dialog_Phases);
      Update_Status_Bar();
      break;
    case 1030: run_dialog(d.Dialog_Refinement); break;
    case 1457: run_dialog(d.Dialog_Constraints); break;
    case 1006: run_dialog(d.Dialog_Restraints); break;
    case 1008: run_dialog(d.Dialog_Output); break;
    case kit::id_help: res::show_help(editor().Manual_Dir + "dialog_main.htm"); break;
    default: break;
  }
}

void start_tools(int32_t id) {
  const EditorState& e = editor();
  for (int32_t i = 0; i < e.N_Tools; ++i)
    if (e.User_Tool[static_cast<std::size_t>(i)].Command == id)
      res::run_command(e.User_Tool[static_cast<std::size_t>(i)].Command_Line, false);
}

// Exit, from the menu or the window's close: the question about an edited job, then the
// editor windows' about their unsaved texts, then the settings written. False when the user
// cancelled.
bool exit_editor() {
  if (!confirm_unsaved_job() || !res::may_end_program()) return false;
  Write_Editor_Settings();
  res::close_main_window();
  return true;
}

}  // namespace

EditorDialogs& editor_dialogs() {
  static EditorDialogs d;
  return d;
}

void Get_Command_Line_File(int argc, char** argv) {
  set_job_code("");
  if (argc < 2 || !argv || !argv[1]) return;
  std::string arg(argv[1]);
  const char sep = kit::os::separator();
  const auto cut = arg.find_last_of(sep == '/' ? "/" : "/\\");
  std::string dir = cut == std::string::npos ? "" : arg.substr(0, cut == 0 ? 1 : cut);
  std::string base = cut == std::string::npos ? arg : arg.substr(cut + 1);
  const auto b = base.find_first_not_of(' '), e = base.find_last_not_of(' ');
  base = b == std::string::npos ? "" : base.substr(b, e - b + 1);
  // Cut at the last ".", as the file dialogs cut: run.b.pcr is the job run.b.
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
  if (base.empty()) return;
  // The job's other files are looked for beside it: the working directory moves there, as
  // the open dialog moves it.
  if (!dir.empty() && !kit::os::change_directory(dir)) {
    set_job_code(dir + sep + base);
    return;
  }
  set_job_code(base);
}

void Update_Status_Bar() {
  // Only an open job is named: a code from the command line whose file is not read yet (or
  // not there) is no job, and must not stand in the status bar while its box is up.
  const std::string code = editor().Job_Open ? job_code() : std::string();
  res::status_bar_text(1, code.empty() ? " " : code);
  res::status_bar_text(2, "Profiles: " + i2(kv::dims().npatt));
  res::status_bar_text(3, "Phases: " + i2(kv::runc().Nph));
  const fio::DateTime t = fio::local_date_time();
  res::status_bar_text(4, i2(t.day) + "/" + i2(t.month) + "/" + i4(t.year));
  res::status_bar_text(5, i2_2(t.hour) + ":" + i2_2(t.minute) + ":" + i2_2(t.second));
}

void Draw_Main_Bitmap() {
  EditorState& e = editor();
  e.Picture_File.clear();
  const std::string code = job_code();
  if (code.empty()) return;
  if (kit::os::file_exists(code + ".png")) e.Picture_File = code + ".png";
  else if (kit::os::file_exists(code + ".bmp")) e.Picture_File = code + ".bmp";
  else return;
  const int32_t selected = res::selected_dialog();
  res::select_dialog(Main_Dialog);
  res::put_picture_file(Picture_Field, e.Picture_File);  // a picture that does not read leaves the old one
  if (selected != 0 && res::dialog_loaded(selected)) res::select_dialog(selected);
}

void Open_Main_Window() {
  res::open_main_window(Main_Title, Main_Menu, 0, 0, Main_Dialog);
  res::status_bar_parts({6400, 900, 900, 900, 900});
  Update_Status_Bar();
  Draw_Main_Bitmap();
}

void Set_File_Menu_State(bool on) {
  for (int32_t id : File_Entries) res::menu_enable(id, on);
  editor().Job_Open = on;
}

void Set_Main_Buttons_State(bool on) {
  const int32_t selected = res::selected_dialog();
  res::select_dialog(Main_Dialog);
  for (int32_t id : Block_Buttons) res::put_state(id, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
  // The hint on how to begin stands only while there is no job to edit.
  res::put_text(Start_Hint, on ? "" : Start_Hint_Text);
  if (selected != 0 && res::dialog_loaded(selected)) res::select_dialog(selected);
}

void Set_Editor_Menus() {
  const std::string code = job_code();
  auto [dir, base] = kit::os::split_start_name(code);
  for (const CodeFileEntry& e : Editor_Entries) {
    // code*.ext: longer names that begin with the code count too.
    const bool any = !base.empty() && !kit::os::list_files(dir.empty() ? "." : dir, base + "*." + e.ext).empty();
    res::menu_enable(e.command, any);
  }
}

void Build_Tools_Menu() {
  EditorState& e = editor();
  if (e.N_Tools == 0) {
    res::menu_enable(First_Tool, false);
    return;
  }
  int32_t previous = First_Tool;
  for (int32_t i = 0; i < e.N_Tools; ++i) {
    UserToolEntry& t = e.User_Tool[static_cast<std::size_t>(i)];
    if (i == 0) {
      t.Command = First_Tool;
      res::menu_rename(First_Tool, t.Text);
    } else {
      t.Command = Further_Tools + i - 1;
      res::menu_add_after(previous, t.Command, t.Text);
    }
    previous = t.Command;
  }
}

std::array<int32_t, 7> file_stamp(const std::string& path) {
  const kit::os::FileInfo info = res::file_info(path);
  if (!info.exists) return {};
  return {static_cast<int32_t>(static_cast<uint32_t>(info.size & 0xFFFFFFFF)), info.year, info.month, info.day,
          info.hour, info.minute, info.second};
}

void Check_PCR_Modified() {
  EditorState& e = editor();
  const std::string code = job_code();
  if (code.empty()) return;
  const std::array<int32_t, 7> now = file_stamp(code + ".pcr");
  if (now[0] <= 0 || e.Pcr_File_Stamp[0] <= 0) return;
  bool changed = false;
  bool decided = false;
  for (std::size_t k = 1; k < 7 && !decided; ++k) {
    if (now[k] == e.Pcr_File_Stamp[k]) continue;
    if (now[k] < e.Pcr_File_Stamp[k]) return;  // an older copy put back: no question
    changed = decided = true;
  }
  if (!decided) changed = now[0] != e.Pcr_File_Stamp[0];
  if (!changed) return;
  murv::Show_Question_Box("The PCR File was modified by external program\r\nRe-load PCR File?");
  if (res::last_answer() == 1) Open_PCR_File();
  e.Pcr_File_Stamp = now;
}

void Dialog_About() {
  res::load_dialog(102);
  res::put_text(1351, "Kedlo (version 2.00)");
  res::put_text(1312, "Apr-2005");
  res::show_dialog(res::Show::Modal);
  while (true) {
    const kit::Message m = res::wait_message();
    if ((m.kind == kit::MsgKind::PushButton && (m.value1 == kit::id_ok || m.value1 == kit::id_cancel)) ||
        dlg::close_requested(m, 102))
      break;
  }
  res::unload_dialog();
}

int Editor_Main(int argc, char** argv) {
  res::start(kedlo_resources(), argc, argv);
  // The control file of the job open is the program's loaded file: no page, picture or other
  // write of the program or of the kit replaces it; its own Save writes it (write_sequence).
  murv::name_loaded_files([] {
    return editor().Job_Open && !job_code().empty() ? std::vector<std::string>{job_code() + ".pcr"}
                                                     : std::vector<std::string>{};
  });
  res::bind_window_messages();
  bind_editor_engine();
  Get_Command_Line_File(argc, argv);
  Read_Editor_Settings();
  Open_Main_Window();
  Build_Tools_Menu();
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  Open_PCR_File();
  res::select_dialog(Main_Dialog);
  while (true) {
    const kit::Message m = res::wait_message();
    switch (m.kind) {
      case kit::MsgKind::MenuSelect:
        if ((m.value1 == 40005 || m.value1 == 40012) && exit_editor()) return 0;
        if (m.value1 != 40005 && m.value1 != 40012) {
          menu_command(m.value1);
          start_tools(m.value1);
        }
        break;
      case kit::MsgKind::PushButton:
        if (m.win == Main_Dialog) button_command(m.value1);
        break;
      case kit::MsgKind::Expose:
      case kit::MsgKind::Resize:
        if (m.win == 0 || m.win == Main_Dialog) {
          Update_Status_Bar();
          Draw_Main_Bitmap();
          res::select_dialog(Main_Dialog);
        }
        break;
      case kit::MsgKind::CloseRequest:
        if ((m.win == 0 || m.win == Main_Dialog) && exit_editor()) return 0;
        break;
      default: break;
    }
    Check_PCR_Modified();
  }
}

}  // namespace kedlo
