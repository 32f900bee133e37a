// kv_studio's main routine: the command line, the start-up order (main window with the
// control strip as its content, the dialogs, the splash, GL output to the drawing field,
// the first read), and the one event loop that serves every menu command, tool-bar button,
// push button, field change and mouse event, redrawing the scene after each of them.
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kit/core/os.h"
#include "kit/core/writers.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "kit/gl/gl_api.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/loaded_files.h"
#include "viewer3d/kv_studio.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"
#include "viewer3d/scene_polyhedra.h"
#include "viewer3d/scene_redraw.h"

const kit::ResourceSet& kv_studio_resources_set();

namespace kvs {

Viewer_Main_State viewer;

const kit::ResourceSet& kv_studio_resources() { return kv_studio_resources_set(); }

namespace res = kit::res;
using kit::Message;
using kit::MsgKind;

namespace {

// The kit's file-dialog flags as the program passes them.
inline constexpr int32_t open_flags = 138, save_flags = 43;
inline constexpr int32_t timed_wait_ms = 200;  // between the passes of a loop with a time limit

// Without leading and trailing blanks.
std::string trim(const std::string& s) { return fio::trim(fio::adjustl(s)); }
bool have_file() { return !trim(viewer.scene_file).empty(); }

void show_status(const std::string& text) {
  res::select_dialog(ctl::strip);
  res::put_text(ctl::status_line, text);
}

void show_dialog(int32_t id) {
  res::select_dialog(id);
  res::show_dialog(res::Show::Modeless);
}

void open_scene(const std::string& name) {
  const std::string problem = Read_Scene_File(name, &mouse.view);
  frame.rotation = Quaternion_To_Matrix(mouse.view);
  if (!problem.empty()) murv::Show_Error_Box(problem);
}

void save_scene() { Write_Scene_File(viewer.scene_file, mouse.view); }

void save_scene_as() {
  std::string name = viewer.scene_file;
  res::select_file(save_flags, "KVStudio Input File|*.kvs;*.cfl|", "Save KVStudio files", name);
  if (res::exit_button() != 1) return;
  viewer.scene_file = trim(name);
  save_scene();
}

// The chosen colour (0xBBGGRR) as red, green, blue bytes / 256 and alpha 1; false when the
// chooser was cancelled.
bool choose_colour(Rgba& out) {
  int32_t colour = 0;
  if (!res::choose_colour(colour)) return false;
  out = {static_cast<float>(colour & 0xFF) / 256.0f, static_cast<float>((colour >> 8) & 0xFF) / 256.0f,
         static_cast<float>((colour >> 16) & 0xFF) / 256.0f, 1.0f};
  return true;
}

void close_scene() {
  if (have_file()) {
    res::message_box(3, 2, 1, "Do you want to save the changes ?", "Save");
    if (res::last_answer() == 1) save_scene();
  }
  Set_Default_Box();
  Set_Space_Group_P1();
  Clear_Scene_Atoms();
  Clear_Scene_Bonds();
  Clear_Magnetic_Atoms();
  // The polyhedra go too: they were built around the atoms just removed.
  Clear_Scene_Polyhedra();
  viewer.editor_open = false;
}

void open_manual() {
  if (trim(viewer.suite_dir).empty()) return;
  const std::string sep(1, viewer.separator);
  const std::string path = viewer.os_code == "WIND" ? viewer.suite_dir + sep + "Help" + sep + "kvstudio.chm"
                                                    : viewer.suite_dir + sep + "Html" + sep + "kvstudio.html";
  res::show_help(trim(path));
}

// The list of magnetic moments that a window shows, a file of the program's own in the
// temporary folder: it goes at Exit, at the program's end and when a signal ends it.
fio::TemporaryPath moment_listing;

void list_moments() {
  const std::string path = Moment_Listing_Path();
  moment_listing.enter_file(path);
  std::ostringstream out;
  List_Magnetic_Moments(out);
  if (const fio::Status st = fio::write_file_atomic(path, out.str()); !st.ok()) {
    murv::Show_Error_Box("The list of magnetic moments cannot be written to " + path + ": " + st.message);
    return;
  }
  viewer.moments_window = res::open_output_window(path, "KV-Studio Magnetic list");
}

void edit_scene_file() {
  if (!have_file() || viewer.editor_open) return;
  const std::string name = trim(viewer.scene_file);
  viewer.editor_window = res::open_text_window(name, "Edition of file: " + name);
  viewer.editor_open = viewer.editor_window > 0;
  if (viewer.editor_open) scene_writer.edited_file = name;
}

// A name given from the folder the program was in before a dialog entered another one, made
// to lead to the same file from there.
void keep_place(std::string& name, const std::filesystem::path& before) {
  const std::string plain = trim(name);
  std::error_code ec;
  if (plain.empty() || std::filesystem::path(plain).is_absolute() || before.empty()) return;
  if (const std::filesystem::path now = std::filesystem::current_path(ec); ec || now == before) return;
  name = (before / plain).string();
}

void export_bitmap() {
  // The dialog enters the picture's folder: the scene, named from the folder before, keeps its
  // file (a later Save would otherwise write a scene of that name in the picture's folder).
  std::error_code ec;
  const std::filesystem::path before = std::filesystem::current_path(ec);
  std::string name = viewer.scene_file;
  res::select_file(save_flags, "Bitmap file|*.bmp|", "Save as Bitmap", name);
  keep_place(viewer.scene_file, before);
  keep_place(scene_writer.edited_file, before);
  if (res::exit_button() == 1) {
    // The picture never lands on the scene it shows (the dialog offers the scene's own name):
    // the write gate refuses it, in the error box, before the picture is made.
    if (fio::pass_write_gate(trim(name)).ok())
      if (const fio::Status st = Export_Scene_Bitmap(trim(name)); !st.ok())
        res::message_box(0, 1, 1, "The picture could not be written to " + trim(name) + ": " + fio::failure_reason(st),
                         "Export bitmap");
  }
  Select_Drawing_Field();
}

void with_cell(void (*change)(Scene_Cell&)) {
  if (frame.cell) change(*frame.cell);
}

// Mouse mode and continuous reading from the control strip, as its OK reads them.
void read_control_strip() {
  res::select_dialog(ctl::strip);
  mouse.mode = res::get_radio(ctl::rotate_mode) - ctl::rotate_mode + 1;
  viewer.continuous = res::get_check(ctl::continuous_toggle);
  show_status(viewer.continuous ? std::string("READ CONTINUOUS") : viewer.scene_file);
}

}  // namespace

std::string Scene_File_Argument(const std::string& argument) {
  std::string name = argument;
  const std::string upper = murv::u_case(name);
  if (!upper.empty() && upper[0] == '"') name[0] = ' ';
  const std::size_t end = name.find_last_not_of(' ');
  if (end != std::string::npos && name[end] == '"') name[end] = ' ';
  name = trim(name);
  if (upper.find(".KVS") == std::string::npos && upper.find(".CFL") == std::string::npos) name += ".kvs";
  return name;
}

std::string Moment_Listing_Path() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = ".";
  return (dir / ("kv_studio_moments_" + std::to_string(getpid()) + ".txt")).string();
}

void Select_Drawing_Field() {
  res::select_dialog(ctl::strip);
  viewer.gl = res::select_gl_field(ctl::gl_field);
  kit::gl::bind_gl_api(viewer.gl ? &kit::gl::real_gl_api() : nullptr);
  const auto [w, h] = res::gl_field_size(ctl::gl_field);
  frame.area_size = {w, h};
}

void Viewer_Redraw() {
  Redraw_Scene([] {
    if (viewer.gl) res::show_gl_field();
  });
}

fio::Status Export_Scene_Bitmap(const std::string& path) {
  const bool gl = res::select_gl_picture(export_width, export_height);
  kit::gl::bind_gl_api(gl ? &kit::gl::real_gl_api() : nullptr);
  const auto area = frame.area_size;
  frame.area_size = {export_width, export_height};
  Redraw_Scene();
  kit::gfx::Rgba picture = res::gl_picture();
  frame.area_size = area;
  if (picture.pixels.empty()) {
    // No GL here (the offscreen platform): the picture holds the background only.
    picture.width = export_width;
    picture.height = export_height;
    picture.pixels.resize(std::size_t(export_width) * export_height * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
      for (std::size_t c = 0; c < 4; ++c)
        picture.pixels[i + c] = c == 3 ? 255 : static_cast<uint8_t>(std::min(frame.background[c], 1.0f) * 255.0f);
  }
  std::string ext = path.size() >= 4 ? murv::u_case(path.substr(path.size() - 4)) : "";
  std::string bytes;
  try {
    bytes = ext == ".PNG" ? kit::gfx::write_png(picture) : ext == ".PCX" ? kit::gfx::write_pcx(picture)
                                                                        : kit::gfx::write_bmp(picture);
  } catch (const std::exception& e) {
    return fio::Status::error(EIO,
                              "Cannot write file '" + path + "': the picture could not be encoded (" + e.what() + ")");
  }
  return fio::write_file_atomic(path, bytes, true);
}

void Viewer_Start_Up(const std::vector<std::string>& args) {
  viewer.reset();
  mouse.reset();
  // The scene shown is the program's loaded file: no picture, page or list of the program or
  // of the kit replaces it; only its own Save writes it (Write_Scene_File).
  murv::name_loaded_files([] {
    return have_file() ? std::vector<std::string>{trim(viewer.scene_file)} : std::vector<std::string>{};
  });
  if (!args.empty()) viewer.scene_file = Scene_File_Argument(args[0]);
  const kit::os::SystemKind kind = kit::os::system_kind();
  viewer.os_code = kind == kit::os::SystemKind::Windows ? "WIND" : kind == kit::os::SystemKind::Linux ? "LINU" : "MACO";
  viewer.separator = kit::os::separator();
  viewer.suite_dir = kit::os::environment("KORVALIN");
  res::bind_window_messages();
  res::open_main_window(main_title, ctl::main_menu, 0, 0, ctl::strip);
  res::put_toolbar(0, 1, ctl::file_toolbar);
  res::put_toolbar(0, 4, ctl::scene_toolbar);
  for (int32_t d : {ctl::symmetry, ctl::box, ctl::cell, ctl::about, ctl::axes, ctl::atoms, ctl::bonds,
                    ctl::magnetic_phase, ctl::magnetic_operators, ctl::graphics, ctl::lamp, ctl::splash, ctl::moment})
    res::load_dialog(d);
  Refresh_Viewer_Dialogs();
  // The splash for two seconds, where the window manager places it.
  res::select_dialog(ctl::splash);
  res::show_dialog(res::Show::SemiModeless);
  res::pause(200);
  res::select_dialog(ctl::splash);
  res::hide_dialog();
  res::enable_messages(MsgKind::MouseButUp, true);
  res::enable_messages(MsgKind::MouseMove, true);
  res::enable_messages(MsgKind::FieldChanged, true);
  Select_Drawing_Field();
  Init_GL_State();
  if (have_file()) {
    open_scene(viewer.scene_file);
    show_status(viewer.scene_file);
    res::select_dialog(ctl::symmetry);
    res::put_text(ctl::symbol_field, std::string(frame.space_group.hm_symbol.view()));
    Refresh_Viewer_Dialogs();
  }
  Select_Drawing_Field();
  Viewer_Redraw();
  viewer.running = true;
}

void Viewer_Idle_Pass() {
  res::select_dialog(ctl::strip);
  if (!res::get_check(ctl::continuous_toggle)) {
    show_status(viewer.scene_file);
    return;
  }
  (void)Read_Scene_File(viewer.scene_file);  // read again and again: nothing is shown
  Apply_Box_Dialog();
  show_status("READ CONTINUOUS");
}

void Viewer_Command(int32_t command) {
  switch (command) {
    case 40003:
    case 40117: {
      std::string name = viewer.scene_file;
      res::select_file(open_flags, "KVStudio Input File (*.kvs or *.cfl))|*.kvs;*.cfl|", "Open KVStudio files", name);
      if (res::exit_button() != 1) break;
      viewer.scene_file = trim(name);
      open_scene(viewer.scene_file);
      Refresh_Viewer_Dialogs();
      break;
    }
    case 40004:
    case 40119:
      if (have_file()) save_scene();
      else save_scene_as();
      break;
    case 40005:
    case 40120: save_scene_as(); break;
    case 40006: close_scene(); break;
    case 40007:
      if (!res::may_end_program()) break;  // an editor's text kept: the viewer goes on
      res::select_no_gl();
      kit::gl::bind_gl_api(nullptr);
      moment_listing.remove();
      viewer.running = false;
      break;
    case 40009:
      res::select_dialog(ctl::about);
      res::show_dialog(res::Show::Modeless);
      break;
    case 40012: show_dialog(ctl::magnetic_phase); break;
    case 40013: show_dialog(ctl::symmetry); break;
    case 40014: show_dialog(ctl::moment); break;
    case 40015: show_dialog(ctl::atoms); break;
    case 40016: show_dialog(ctl::bonds); break;
    case 40017: list_moments(); break;
    case 40019: show_dialog(ctl::magnetic_operators); break;
    case 40021: show_dialog(ctl::cell); break;
    case 40023: show_dialog(ctl::axes); break;
    case 40024: open_manual(); break;
    case 40025: show_dialog(ctl::box); break;
    case 40026: show_dialog(ctl::lamp); break;
    case 40028: export_bitmap(); break;
    case 40029: show_dialog(ctl::graphics); break;
    case 40101: {
      if (!frame.cell) break;
      Rgba c;
      if (choose_colour(c)) frame.cell->colour = c;
      break;
    }
    case 40102: with_cell([](Scene_Cell& c) { c.hidden = false, c.repeat_cells = true; }); break;
    case 40103: with_cell([](Scene_Cell& c) { c.hidden = true; }); break;
    case 40104: with_cell([](Scene_Cell& c) { c.hidden = false, c.repeat_cells = false; }); break;
    case 40105:
      if (frame.axes) frame.axes->hidden = false;
      break;
    case 40107:
      if (frame.axes) frame.axes->hidden = true;
      break;
    case 40106: Set_Atoms_Hidden(true), Show_Selected_Atom(); break;
    case 40110: Set_Atoms_Hidden(false), Show_Selected_Atom(); break;
    case 40111: Set_Hydrogens_Hidden(true), Show_Selected_Atom(); break;
    case 40116: Set_Hydrogens_Hidden(false), Show_Selected_Atom(); break;
    case 40109: Set_Bonds_Hidden(true), Show_Selected_Bond(); break;
    case 40112: Set_Bonds_Hidden(false), Show_Selected_Bond(); break;
    case 40113: Set_Magnetic_Atoms_Hidden(false); break;
    case 40114: Set_Magnetic_Atoms_Hidden(true); break;
    case 40108: {
      Rgba c;
      if (choose_colour(c)) frame.background = c;
      break;
    }
    case 40118:
      if (!have_file()) break;
      if (const std::string problem = Read_Scene_File(viewer.scene_file); !problem.empty()) murv::Show_Error_Box(problem);
      Refresh_Viewer_Dialogs();
      break;
    case 40121: edit_scene_file(); break;
    default: break;  // New, Polyhedra, Magnetic atoms and unknown numbers do nothing
  }
}

void Viewer_Push_Button(int32_t dialog, int32_t button) {
  switch (button) {
    case kit::id_ok:
      if (dialog == ctl::strip) read_control_strip();
      if (dialog == ctl::symmetry) Apply_Symmetry_Dialog();
      if (dialog == ctl::box) Apply_Box_Dialog();
      if (dialog == ctl::cell) Apply_Cell_Dialog();
      if (dialog == ctl::lamp) Apply_Lamp_Dialog();
      break;
    case kit::id_cancel:
      if (res::dialog_loaded(dialog) && dialog != ctl::strip) {
        res::select_dialog(dialog);
        res::hide_dialog();
      }
      break;
    case kit::id_help: open_manual(); break;
    case ctl::reset_shift: frame.screen_shift = {0, 0}; break;
    case ctl::atom_insert: Atom_Insert(); break;
    case ctl::atom_delete: Atom_Delete(); break;
    case ctl::bond_delete: Bond_Delete(); break;
    case ctl::bond_insert: Bond_Insert(); break;
    case ctl::k_delete:
      if (dialog == ctl::magnetic_phase) K_Vector_Delete();
      break;
    case ctl::k_insert: K_Vector_Insert(); break;
    default: break;
  }
}

void Viewer_Field_Changed(int32_t dialog, int32_t field, bool) {
  switch (dialog) {
    case ctl::strip:
      if (field == ctl::rotate_mode || field == ctl::zoom_mode || field == ctl::translate_mode ||
          field == ctl::continuous_toggle)
        read_control_strip();
      break;
    case ctl::atoms:
    case ctl::atom_general:
    case ctl::atom_display:
      if (field == ctl::atom_list) Show_Selected_Atom();
      else if (dialog == ctl::atom_display) Atom_Display_Changed(field);
      break;
    case ctl::bonds:
      if (field == ctl::bond_list) Show_Selected_Bond();
      break;
    case ctl::magnetic_phase:
      if (field == ctl::k_list) K_Vector_Selected();
      break;
    default: Option_Field_Changed(dialog, field); break;
  }
}

bool Viewer_Event(const Message& m) {
  switch (m.kind) {
    case MsgKind::None: Viewer_Idle_Pass(); break;
    case MsgKind::MenuSelect: Viewer_Command(m.value1); break;
    case MsgKind::PushButton: Viewer_Push_Button(m.win, m.value1); break;
    case MsgKind::MouseButDown:
      // A wheel turn arrives as a press that no release follows: it starts no drag.
      if (m.value1 != kit::mouse::wheel_up && m.value1 != kit::mouse::wheel_down) Mouse_Button_Down(m.x, m.y);
      break;
    case MsgKind::MouseButUp: Mouse_Button_Up(); break;
    case MsgKind::MouseMove: Mouse_Move(m.x, m.y); break;
    case MsgKind::Resize:
    case MsgKind::Expose: Select_Drawing_Field(); break;
    case MsgKind::CloseRequest:
      if (m.win == 0) {
        Viewer_Command(40007);
      } else if (m.win > 0 && m.win == viewer.editor_window) {
        // The scene file's editor: the file may be saved over again.
        res::close_child_window(m.win);
        viewer.editor_window = 0;
        viewer.editor_open = false;
        scene_writer.edited_file.clear();
      } else if (m.win > 0 && m.win == viewer.moments_window) {
        res::close_child_window(m.win);
        viewer.moments_window = 0;
      } else if (res::dialog_loaded(m.win) && m.win != ctl::strip) {
        res::select_dialog(m.win);
        res::hide_dialog();
      }
      break;
    case MsgKind::FieldChanged: Viewer_Field_Changed(m.win, m.value2, viewer.continuous); break;
    default: break;
  }
  if (!viewer.running) return false;
  Viewer_Redraw();
  return true;
}

void Viewer_Event_Loop(double max_seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (viewer.running) {
    // Without GL the scene is drawn into the kit's recorder, which nothing reads in the
    // program: it keeps one pass, so that passes without pause do not heap up its text.
    if (!viewer.gl) kit::gl::gl_recorder().clear();
    Message m;
    if (viewer.continuous) {
      // Continuous reading never waits: with nothing waiting the pass reads the file again
      // and redraws at once.
      if (!res::peek_message(m)) m = Message{};
    } else if (max_seconds > 0) {
      if (!res::wait_message_for(timed_wait_ms, m)) m.kind = MsgKind::TimerExpired;
    } else {
      m = res::wait_message();
    }
    if (!Viewer_Event(m)) break;
    if (max_seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= max_seconds)
      return;
  }
}

int Structure_Viewer_Main(const std::vector<std::string>& args) {
  Viewer_Start_Up(args);
  Viewer_Event_Loop();
  res::close_main_window();
  return 0;
}

}  // namespace kvs
