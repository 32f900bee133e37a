// The dialogs of the 3-D model view: the picture saved or printed, the observer and light
// panels (each served by its own loop), the scaling factors, the model's counts and the About
// box.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/model3d/pelv_3dmodel.h"
#include "plot/state/pelv_3dmodel_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;
using kit::MsgKind;

constexpr int32_t Obs_Dialog = 123, Light_Dialog = 130, Scaling_Dialog = 131, Info_Dialog = 132,
                  About_Dialog = 103;
constexpr int32_t Obs_Rotation = 1265, Obs_Distance = 1262, Obs_Elevation = 1263;
constexpr int32_t Light_Elevation = 1258, Light_Rotation = 1259;
// Both panels carry these two field numbers, so they refer to whichever dialog is selected.
constexpr int32_t Panel_Close = 1257, Panel_Picture = 1266;
constexpr int32_t Hard_Copy_Target = 2;

// The choices of dialog 122 in order.
constexpr res::HardCopyDriver Choice_Drivers[6] = {res::HardCopyDriver::PostScript, res::HardCopyDriver::Svg,
                                                   res::HardCopyDriver::Png,        res::HardCopyDriver::Dxf,
                                                   res::HardCopyDriver::Cgm,        res::HardCopyDriver::Wmf};

// The model projected onto a hard-copy target with the program's banner, written as the file.
void write_model(const res::HardCopyOptions& o, const std::string& file) {
  const auto [w, h] = res::gl_window_size(model3d.model_window);
  gfx::Graphics& g = res::graphics();
  gfx::DrawList list;
  // The model is drawn into a target of its own, at the child window's size but at least 1 by 1.
  // The list is copied before the target is popped and dropped, as it belongs to that target.
  g.push(gfx::TargetKind::HardCopy, Hard_Copy_Target, std::max(1, w), std::max(1, h));
  g.current().list.clear();
  res::draw_model_on_target();
  Draw_Program_Banner();
  list = g.current().list;
  g.pop();
  g.drop_target(gfx::TargetKind::HardCopy, Hard_Copy_Target);
  if (o.driver == res::HardCopyDriver::Printer) {
    if (!res::print_picture(list, std::max(1, w), std::max(1, h))) murv::Show_Error_Box(res::print_problem("The model"));
    return;
  }
  if (output_refused(file)) return;
  if (!res::save_picture(list, detail::picture_kind(o.driver), file, std::max(1, w), std::max(1, h)))
    murv::Show_Error_Box("The picture could not be written to " + file + ": " + res::save_problem());
}

// The hard-copy options, then the printer or the file; a blank file name is refused.
void confirm_and_write(res::HardCopyOptions& o) {
  if (!res::hard_copy_options(o)) return;
  const std::string file = fio::trim(o.file);
  if (o.driver != res::HardCopyDriver::Printer && file.empty()) {
    murv::Show_Error_Box("Incorrect Filename: no file name was given");
    return;
  }
  write_model(o, file);
}

std::string f82(float v) { return fio::line("(f8.2)", v); }

// A small schematic seen from above: the model's square and the direction of the position at
// rotation `rot` and elevation `elev`, the elevation as a bar.
void draw_schematic(float rot, float elev) {
  // The picture field is looked up in the selected dialog, so each Show function selects its own
  // panel before it calls this.
  res::select_picture_field(Panel_Picture, 300, 100);
  gfx::Graphics& g = res::graphics();
  g.units(0, 0, 300, 100);
  g.clear(0xFFFFFF);
  g.colour_rgb(0);
  g.rectangle(40, 40, 60, 60);
  const double r = double(rot) * M_PI / 180;
  g.colour_rgb(0x0000C0);
  // The direction follows position(): rotation 0 ends at (50, 90) and rotation 90 at (90, 50).
  g.line(50, 50, 50 + 40 * std::sin(r), 50 + 40 * std::cos(r));
  g.circle(50 + 40 * std::sin(r), 50 + 40 * std::cos(r), 3);
  g.colour_rgb(0);
  g.line(150, 50, 290, 50);
  g.colour_rgb(0xC00000);
  const double e = double(elev) * M_PI / 180;
  // The bar reaches at most 130 across and 45 up or down from (150, 50), which keeps it inside the
  // field: 30 degrees ends near (262.6, 72.5).
  g.line(150, 50, 150 + 130 * std::cos(e), 50 + 45 * std::sin(e));
  res::update_picture_field(Panel_Picture);
}

// A panel served until its close button or its close request; `changed` takes each trackbar
// the user moves. Other messages are dropped meanwhile.
template <class Changed>
void serve_panel(int32_t dialog, Changed changed) {
  // The dialog must already be loaded and shown; it is unloaded here at the end. While this loop
  // runs, spin ticks and repaint requests of the model window are not acted on.
  res::enable_messages(MsgKind::FieldChanged, true);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.win != dialog) continue;
    if (m.kind == MsgKind::CloseRequest || (m.kind == MsgKind::PushButton && m.value1 == Panel_Close)) break;
    // A message that names two different fields is passed over, so the callback runs only when
    // both numbers are the same field.
    if (m.kind == MsgKind::FieldChanged && m.value1 == m.value2) {
      res::select_dialog(dialog);
      changed(m.value1, res::get_value(m.value1));
    }
  }
  res::enable_messages(MsgKind::FieldChanged, false);
  res::select_dialog(dialog);
  res::unload_dialog();
}

}  // namespace

// Shows the position held in the state, so Set_Obs_Position must come first, and the dialog must
// be loaded. It also writes the angles to the status bar of the model window.
void Show_Obs_Panel() {
  const Model3D_State& s = model3d;
  res::select_dialog(Obs_Dialog);
  res::put_text(1268, f82(s.obs_pos[0]));
  res::put_text(1269, f82(s.obs_pos[1]));
  res::put_text(1270, f82(s.obs_pos[2]));
  res::window_status_text(s.model_window, 3, " Rotation : " + f82(s.obs_rot));
  res::window_status_text(s.model_window, 4, " Elevation : " + f82(s.obs_elev));
  draw_schematic(s.obs_rot, s.obs_elev);
}

// Set_Light_Position must come first here too. The light's angles go to the panel alone, not to
// the status bar.
void Show_Light_Panel() {
  const Model3D_State& s = model3d;
  res::select_dialog(Light_Dialog);
  res::put_text(1271, f82(s.light_pos[0]));
  res::put_text(1272, f82(s.light_pos[1]));
  res::put_text(1293, f82(s.light_pos[2]));
  draw_schematic(s.light_rot, s.light_elev);
}

void Model3D_Obs_Control() {
  Model3D_State& s = model3d;
  res::load_dialog(Obs_Dialog);
  // The fields take whole numbers, so an elevation of 89.9 is put as 89; the state keeps its
  // fraction until that trackbar is moved.
  res::put_value(Obs_Rotation, int32_t(s.obs_rot));
  res::put_value(Obs_Distance, int32_t(s.obs_dist));
  res::put_value(Obs_Elevation, int32_t(s.obs_elev));
  res::show_dialog(res::Show::Modeless);
  Show_Obs_Panel();
  serve_panel(Obs_Dialog, [&s](int32_t field, int32_t value) {
    if (field == Obs_Rotation) s.obs_rot = float(value);
    else if (field == Obs_Distance) s.obs_dist = float(value);
    else if (field == Obs_Elevation) s.obs_elev = std::clamp(float(value), -89.9f, 89.9f);
    else return;
    // The order matters: the picture and the panel both read the position just set. The elevation
    // limit of 89.9 above is the one the mouse drag keeps.
    Set_Obs_Position();
    Draw_Model3D();
    Show_Obs_Panel();
  });
}

void Model3D_Light_Control() {
  Model3D_State& s = model3d;
  res::load_dialog(Light_Dialog);
  res::put_value(Light_Elevation, int32_t(s.light_elev));
  res::put_value(Light_Rotation, int32_t(s.light_rot));
  res::show_dialog(res::Show::Modeless);
  Show_Light_Panel();
  // The light's distance has no trackbar, so it stays as the state holds it and only the direction
  // changes.
  serve_panel(Light_Dialog, [&s](int32_t field, int32_t value) {
    if (field == Light_Elevation) s.light_elev = float(value);
    else if (field == Light_Rotation) s.light_rot = float(value);
    else return;
    Set_Light_Position();
    Draw_Model3D();
    Show_Light_Panel();
  });
}

void Model3D_Scaling() {
  Model3D_State& s = model3d;
  res::load_dialog(Scaling_Dialog);
  res::put_real(1308, s.scale_x, "f10.2");
  res::put_real(1309, s.scale_y, "f10.2");
  res::put_real(1310, s.scale_z, "f10.2");
  // The fields are read after the dialog ends and before it is unloaded, whichever way it was
  // closed; ok then decides whether they are used.
  const bool ok = Run_Modal_Dialog(Scaling_Dialog);
  res::select_dialog(Scaling_Dialog);
  float v[3] = {0, 0, 0};
  bool valid = true;
  for (int32_t k = 0; k < 3; ++k) {
    v[k] = float(res::get_real(1308 + k));
    // The error is asked for right after its own field, before the next one is read. The range is
    // tested in float, so an entry of 0.2 equals 0.2f and passes.
    valid = valid && res::last_error() == res::no_error && v[k] >= 0.2f && v[k] <= 5.0f;
  }
  res::unload_dialog();
  if (!ok) return;
  if (!valid) {
    murv::Show_Error_Box("Invalid value. Try again.");
    return;
  }
  // The factors are stored only when all three are valid: entries of 1, 6 and 1 change nothing, as
  // 6 is above 5. They enter the vertices, so a draw without a build would not show them.
  s.scale_x = v[0], s.scale_y = v[1], s.scale_z = v[2];
  Build_Model3D();
  Draw_Model3D();
}

void Model3D_Info() {
  const kit::m3d::Model& model = res::model3d();
  res::load_dialog(Info_Dialog);
  res::put_integer(1311, model.vertices_in_use());
  res::put_integer(1312, model.facets_in_use());
  res::put_integer(1313, model.max_vertices());
  res::put_integer(1314, model.max_facets());
  Run_Modal_Dialog(Info_Dialog);
  res::select_dialog(Info_Dialog);
  res::unload_dialog();
}

void Model3D_About() {
  res::load_dialog(About_Dialog);
  // The main window's About box with the name and the version only.
  res::put_text(1230, startup.Program_Name.trim());
  res::put_text(1231, startup.Program_Version.trim());
  res::put_text(1232, "");
  res::put_text(1233, "");
  Run_Modal_Dialog(About_Dialog);
  res::select_dialog(About_Dialog);
  res::unload_dialog();
}

void Model3D_Save_Graphic() {
  res::load_dialog(Graphic_Format_Dialog);
  // The sixth format, the Wmf driver, can be chosen only where the system word is WIND.
  if (startup.OS_Word.trimmed() != "WIND") res::put_state(Graphic_Format_Radios[5], kit::FieldState::Disabled);
  const bool ok = Run_Modal_Dialog(Graphic_Format_Dialog);
  res::select_dialog(Graphic_Format_Dialog);
  const int32_t id = res::get_radio(Graphic_Format_Radios[0]);
  res::unload_dialog();
  if (!ok) return;
  // The radio's field number becomes its place from 1 to 6, which picks the driver: the third
  // radio gives Choice_Drivers[2], Png. A number that matches none leaves 0, and nothing is
  // written.
  int32_t choice = 0;
  for (int32_t c = 1; c <= 6; ++c)
    if (Graphic_Format_Radios[c - 1] == id) choice = c;
  if (choice < 1 || choice > 6) return;
  res::HardCopyOptions o;
  o.driver = Choice_Drivers[choice - 1];
  o.file = "filename";
  confirm_and_write(o);
}

void Model3D_Print() {
  const std::string os(startup.OS_Word.trimmed());
  res::HardCopyOptions o;
  // With LINU or MACO printing means a PostScript file, which passes the same file checks as a
  // saved picture; WIND goes to the printer and needs no name. Another word ends here, before the
  // options are asked for.
  if (os == "LINU" || os == "MACO") {
    o.driver = res::HardCopyDriver::PostScript;
    o.file = "filename.ps";
  } else if (os == "WIND") {
    o.driver = res::HardCopyDriver::Printer;
  } else {
    murv::Show_Error_Box("Error detecting the Operating System");
    return;
  }
  confirm_and_write(o);
}

}  // namespace pelv
