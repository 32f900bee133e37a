// The launcher's window over the kit's resource facade; the routines of tkv_core reach it
// through the hooks bound here.
#include "toolbar/tkv_window.h"

#include <cstdio>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "runtime/clock.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Exit button 1 is the accepted choice; a blank name is treated like a cancel, so callers never
// receive an empty path.
std::optional<std::string> choose_file(const std::string& filter, const std::string& title) {
  std::string name;
  res::select_file(flags::must_exist | flags::change_directory, filter, title, name);
  if (res::exit_button() != 1 || trim(name).empty()) return std::nullopt;
  return name;
}

// Button 1 copies the fields to v and returns true; button 2 leaves v untouched and returns false,
// on which Edit_Dimensions_File stops before writing. Ranges are not checked here: dimension_lines
// refuses a value too wide for its field, such as 12345678, whose eight digits exceed seven
// characters.
bool dimensions_dialog(Dimension_Values& v) {
  res::load_dialog(101);
  res::put_integer(1048, v.max_point);
  res::put_integer(1049, v.max_reflx);
  res::put_integer(1050, v.max_param);
  res::put_integer(1051, v.max_overl);
  res::put_real(1052, v.shorten, "f7.5");  // as the resource shows it: 0.70000
  res::show_dialog_centred(res::Show::SemiModeless);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 == 1) {
      res::select_dialog(101);
      v.max_point = res::get_integer(1048);
      v.max_reflx = res::get_integer(1049);
      v.max_param = res::get_integer(1050);
      v.max_overl = res::get_integer(1051);
      v.shorten = res::get_real(1052);
      ok = true;
      break;
    }
    if (m.value1 == 2) break;
  }
  res::select_dialog(101);
  res::unload_dialog();
  return ok;
}

// Button 1047 browses and fills field 1046, button 1 returns that field's text, button 2 returns
// nothing. The text may be blank; Run_Script_Dialog then opens the terminal without a command.
std::optional<std::string> script_dialog() {
  res::load_dialog(103);
  res::show_dialog_centred(res::Show::SemiModeless);
  std::optional<std::string> out;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind != kit::MsgKind::PushButton) continue;
    res::select_dialog(103);
    if (m.value1 == 1047) {
      if (const auto chosen = choose_file("Programs/Scripts files|*.exe;*;*.bat|", "Select Script/Program")) {
        // The chooser has been open in between, so dialog 103 is selected again before its field
        // is written.
        res::select_dialog(103);
        res::put_text(1046, *chosen);
      }
      continue;
    }
    if (m.value1 == 1) out = res::get_text(1046);
    if (m.value1 == 1 || m.value1 == 2) break;
  }
  res::select_dialog(103);
  res::unload_dialog();
  return out;
}

}  // namespace

// Toolbar_Main calls this before anything else, because the other routines reach the window
// through these hooks and silently skip those that are unset. The error hook drops the caption it
// is given.
void bind_toolbar_ui() {
  Toolbar_Ui& u = ui();
  u.status_text = [](int32_t part, const std::string& text) { res::status_bar_text(part, text); };
  u.menu_state = [](int32_t command, bool on) { res::menu_enable(command, on); };
  u.menu_text = [](int32_t command, const std::string& text) { res::menu_rename(command, text); };
  u.info_box = [](const std::string& text) { murv::Show_Info_Box(text); };
  u.error_box = [](const std::string&, const std::string& text) { murv::Show_Error_Box(text); };
  u.select_file = choose_file;
  u.select_dir = [](const std::string& start) -> std::optional<std::string> {
    // The chooser writes its result into dir, so it works on a copy and the caller's folder
    // survives a cancel.
    std::string dir = start;
    if (!res::select_directory("Select Working Directory", dir, true)) return std::nullopt;
    return dir;
  };
  u.dimensions_dialog = dimensions_dialog;
  u.show_document = [](const std::string& path) { res::show_help(path); };
  // Without a file (none chosen yet) the editor opens empty, as the kit's editor does on a
  // blank name, ready for a new text.
  u.open_editor_window = [](const std::string& file) {
    if (file.empty()) return res::open_child_window("Korvalin Suite Editor", 0, false);
    return res::open_text_window(file, "Korvalin Suite Editor");
  };
  u.script_dialog = script_dialog;
  u.about_box = Toolbar_About;
  u.settings_dialog = Toolbar_Settings_Dialog;
  u.window_position = [] { return res::main_window_position(); };
  u.may_end = [] { return res::may_end_program(); };
}

// Needs the settings and the job to be ready: the behaviour decides whether the window stays on
// top, and the status bar is filled from current_file().
void Open_Toolbar_Window() {
  res::bind_window_messages();
  res::open_main_window("Korvalin Suite ToolBar", 30001, 950, 1);
  res::place_main_window(10, 10, settings().behaviour == "onTop");
  res::put_toolbar(0, 1, 30101);
  res::status_bar_parts({1200, 4350, 650, 1400, 410, 560, 425, 1005});  // the last takes the rest
  const Current_File& f = current_file();
  const fio::DateTime t = fio::local_date_time();
  // The date takes ten characters and the closing null, which 16 holds. It is written once, when
  // the window opens.
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", t.day, t.month, t.year);
  const std::string parts[8] = {"Working Directory:", f.working_dir, "Code File:", f.code, "Type:", f.file_type,
                                "Date:", date};
  // Parts are numbered from 1 and alternate label and value: folder, code, type and date land in
  // parts 2, 4, 6 and 8.
  for (int32_t i = 0; i < 8; ++i) res::status_bar_text(i + 1, parts[i]);
}

// The window's close box asks whether to quit, then the editor asks about its unsaved text
// (which can call the end off too); true when the user quits.
bool Confirm_Toolbar_Exit() {
  namespace box = kit::qt::box;
  return res::message_box(box::yes_no, box::icon_question, 1, "Do you really want to quit the Korvalin Suite toolbar ?",
                          "Exit") == box::answer_yes &&
         res::may_end_program();
}

// Returns when a command sets quit_requested() or the user confirms closing the window; saving and
// closing are left to Toolbar_Main. The flag is cleared first so that an earlier request cannot
// end a new loop, and the menus are set before the first message is taken.
void Toolbar_Event_Loop() {
  quit_requested() = false;
  Update_File_Type_Menu();
  Refresh_Tools_Menu();
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::MenuSelect) {
      Toolbar_Command(m.value1);
      if (quit_requested()) return;
    } else if (m.kind == kit::MsgKind::CloseRequest) {
      // A close request for the editor ends just that window. It is closed before
      // Editor_Window_Closed sets the handle to -1, since the call needs the handle; after that
      // Edit_Text_File can open a new one.
      if (editor_window() > 0 && m.win == editor_window()) {
        res::close_child_window(editor_window());
        Editor_Window_Closed();
        continue;
      }
      if (Confirm_Toolbar_Exit()) return;
    }
  }
}

void Toolbar_About() {
  res::load_dialog(102);
  res::put_text(1021, "Toolbar Korvalin Suite Program (2.05)");
  res::put_text(1023, "July-2011");
  res::show_dialog_centred(res::Show::SemiModeless);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && m.value1 == 1) break;
  }
  res::select_dialog(102);
  res::unload_dialog();
}

namespace {

// The settings dialog's rows: field, Browse button, chooser title, setting.
struct Setting_Row {
  int32_t field, browse;
  const char* title;
  // A pointer to member, so that one table serves for filling the fields, reading them back and
  // handling the Browse buttons.
  std::string Toolbar_Settings::*setting;
  bool name_only;  // the refinement and plot programs are stored without their folder
};
const Setting_Row setting_rows[] = {
    {1011, 1038, "Select Korvalin program", &Toolbar_Settings::korvalin_program, true},
    {1012, 1039, "Select Tavimore program", &Toolbar_Settings::tavimore_program, true},
    {1014, 1040, "Select editor program", &Toolbar_Settings::editor, false},
    {1015, 1041, "Select browser program", &Toolbar_Settings::browser, false},
    {1001, 1042, "Select PDF viewer program", &Toolbar_Settings::pdf_viewer, false},
    {1003, 1043, "Select PostScript viewer program", &Toolbar_Settings::ps_viewer, false},
};
// Three lists in step: index i is the same tool in each, and the same slot in
// Toolbar_Settings::tools.
const int32_t tool_path_fields[4] = {1005, 1020, 1024, 1028}, tool_label_fields[4] = {1019, 1023, 1027, 1031},
              tool_browse[4] = {1034, 1035, 1036, 1037};

std::string cut(const std::string& s, size_t width) { return trim(s.substr(0, std::min(width, s.size()))); }

}  // namespace

// Button 1 takes the fields over into settings(), button 2 leaves, button 1033 writes the file and
// the remaining known buttons browse. Button 1 does not write the file; Toolbar_Main does that at
// the end of the run. A browsed choice is stored at once, so button 2 does not take it back.
void Toolbar_Settings_Dialog() {
  Toolbar_Settings& s = settings();
  const bool windows = environment().os_code == "WIND";
  res::load_dialog(108);
  for (const Setting_Row& r : setting_rows) res::put_text(r.field, s.*r.setting);
  if (windows) res::put_state(1001, kit::FieldState::Disabled);
  for (int32_t i = 0; i < 4; ++i) {
    res::put_text(tool_path_fields[i], s.tools[i].path);
    res::put_text(tool_label_fields[i], s.tools[i].label);
  }
  res::put_check(1032, s.behaviour == "onTop");
  res::put_text(1045, s.prefix);
  res::show_dialog_centred(res::Show::SemiModeless);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind != kit::MsgKind::PushButton) continue;
    res::select_dialog(108);
    if (m.value1 == 2) break;
    if (m.value1 == 1033) {
      Write_Toolbar_Settings("dialog_box");  // the values in memory, not the fields shown
      continue;
    }
    if (m.value1 == 1) {
      for (const Setting_Row& r : setting_rows)
        if (r.field != 1001) s.*r.setting = trim(res::get_text(r.field));
      // Field 1001 is disabled on Windows, so it is left out of the loop above and the setting is
      // emptied there.
      s.pdf_viewer = windows ? "" : trim(res::get_text(1001));
      if (!windows && !s.pdf_viewer.empty() && ui().pdf_viewer) ui().pdf_viewer(s.pdf_viewer);
      // Packs the tools to the front: paths in rows 1 and 3 alone become slots 0 and 1 with a
      // count of 2. A row without a path is dropped along with its label. Building in a fresh
      // array leaves the unused slots empty.
      s.tool_count = 0;
      std::array<User_Tool, 4> tools{};
      for (int32_t i = 0; i < 4; ++i) {
        const std::string path = trim(res::get_text(tool_path_fields[i]));
        if (path.empty()) continue;
        tools[s.tool_count++] = {cut(res::get_text(tool_label_fields[i]), label_width), path};
      }
      s.tools = tools;
      Refresh_Tools_Menu();
      // Selected again after the menu calls, as the two reads below act on the selected dialog.
      res::select_dialog(108);
      s.prefix = cut(res::get_text(1045), text_width);
      s.behaviour = res::get_check(1032) ? "onTop" : "Expose";
      break;
    }
    // A Browse button: the choice is stored at once and shown.
    std::string* target = nullptr;
    const char* title = nullptr;
    int32_t field = 0;
    bool name_only = false;
    for (const Setting_Row& r : setting_rows)
      if (r.browse == m.value1) target = &(s.*r.setting), title = r.title, field = r.field, name_only = r.name_only;
    // The title stays null for a tool, and that is how the code below knows to build one: button
    // 1034 gives "#1", button 1037 "#4".
    for (int32_t i = 0; i < 4; ++i)
      if (tool_browse[i] == m.value1) {
        target = &s.tools[i].path;
        field = tool_path_fields[i];
      }
    // Skips buttons that belong to no row, and the PDF viewer's on Windows, where its field is
    // disabled.
    if (!target || (windows && m.value1 == 1042)) continue;
    std::string tool_title;
    if (!title) {
      tool_title = "Select external program #" + std::to_string(m.value1 - 1033);
      title = tool_title.c_str();
    }
    // The chooser starts from the present setting and works on a copy, so a cancel leaves the
    // setting alone.
    std::string name = *target;
    res::select_file(flags::must_exist, "Programs files|*.exe;*|", title, name);
    res::select_dialog(108);
    if (res::exit_button() != 1 || trim(name).empty()) continue;
    // "/opt/suite/wkv2k" is stored as "wkv2k", the form the default settings use; a name without a
    // folder passes unchanged.
    if (name_only) {
      const size_t last = name.rfind(environment().dir_separator);
      if (last != std::string::npos) name = name.substr(last + 1);
    }
    *target = trim(name);
    res::put_text(field, *target);
  }
  res::select_dialog(108);
  res::unload_dialog();
}

// The order matters: hooks, then settings, then the job, which uses the environment and directory
// the settings set up, then the window that shows both. The final save passes an empty mode and so
// shows no confirmation. A failed save is reported in its box but does not change the exit code.
int Toolbar_Main(const std::vector<std::string>& args) {
  bind_toolbar_ui();
  Read_Toolbar_Settings();
  Set_Start_Directory(args);
  Open_Toolbar_Window();
  Toolbar_Event_Loop();
  Write_Toolbar_Settings("");
  res::close_main_window();
  return 0;
}

}  // namespace tkv

const kit::ResourceSet& tkv_resources_set();
// The set is declared at global scope; this wrapper gives it the tkv name that main hands to
// kit::res::start before Toolbar_Main runs.
const kit::ResourceSet& tkv::tkv_resources() { return tkv_resources_set(); }
