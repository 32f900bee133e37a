// The viewer's event loop and its menu and toolbar commands: the three display states (start
// screen, 2-D section, 3-D view), the file selector of Open, the view, intensity and drag-mode
// choices, the exports and the editor windows.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_messages.h"
#include "reciprocal_viewer/kiprel.h"
#include "runtime/loaded_files.h"

namespace kiprel {

namespace res = kit::res;
namespace gfx = kit::gfx;
using kit::MsgKind;

namespace {

// Every menu command here belongs to window 0, the main window, so these helpers fix that
// argument.
void check(int32_t c, bool on) { res::command_check(0, c, on); }
void enable(int32_t c, bool on) { res::command_enable(0, c, on); }
// The check mark doubles as state: the view commands and the toggles read it back to decide what
// to do. Code that changes a mode must therefore change the marks with it.
bool checked(int32_t c) { return res::command_is_checked(0, c); }

// The 2-D section drawn into the main window.
void show_section() {
  // The drawing routine takes no window argument, so the main window has to be selected before it
  // and updated after it.
  res::select_window(0);
  Draw_Reciprocal_Section();
  res::update_window(0);
}
// Sets the scale without drawing. Callers run it after a new estimate or a resize and before the
// picture is drawn.
void rescale() {
  res::select_window(0);
  Scale_Section_To_Window();
}
// The picture of the view that is shown: the 3-D frame in 3-D, else the section.
void show_current() {
  if (viewer.mode_3d) Draw_Reciprocal_3D();
  else show_section();
}
void show_title_screen() {
  res::select_window(0);
  Clear_Drawing_Area();
  Draw_Title_Screen();
  res::update_window(0);
}

// A handle of 0 means no bitmap. Resetting it here makes a second call harmless and lets the
// Expose handler see that there is nothing to put on the screen.
void destroy_bitmap() {
  if (viewer.bitmap != 0 && res::bitmap_exists(viewer.bitmap)) res::destroy_bitmap(viewer.bitmap);
  viewer.bitmap = 0;
}
// The old bitmap goes first, so there is one at a time and its size follows the window. A drawing
// area of 0 by 0 still gives a bitmap of 1 by 1.
void new_bitmap() {
  destroy_bitmap();
  const auto [w, h] = res::window_drawing_size(0);
  viewer.bitmap = res::create_bitmap(std::max(1, w), std::max(1, h));
}

// Makes the three items a radio group. Just the marks change; the caller sets intensity_choice to
// the matching 0, 1 or 2.
void only_intensity(int32_t c) {
  for (int32_t i : {cmd::obs, cmd::calc, cmd::diff}) check(i, i == c);
}
// The four flags and the four marks change together, so one drag mode is on after each call.
void only_drag_mode(int32_t c) {
  viewer.rotate_xy = c == cmd::rotate_xy;
  viewer.rotate_z = c == cmd::rotate_z;
  viewer.translate = c == cmd::translate;
  viewer.zoom = c == cmd::zoom;
  for (int32_t i : {cmd::rotate_xy, cmd::rotate_z, cmd::translate, cmd::zoom}) check(i, i == c);
}
void points_on_when_data(bool with_intensity) {
  // Without reflections, or already computed points in 3-D, the function leaves show_points and
  // its mark as they were; it does not switch them off.
  if (viewer.hkl_list.nref <= 0 && !(viewer.mode_3d && viewer.point_count > 0)) return;
  viewer.show_points = true;
  check(cmd::points, true);
  if (with_intensity) {
    viewer.intensity_choice = 0;
    only_intensity(cmd::obs);
  }
}

// A section of the a*, b* or c* direction (view axis 1 to 3), its menu items and nodes.
void principal_section(int32_t axis) {
  // The order must match the view axes, since axis - 1 is the index of the item to check.
  static const int32_t items[] = {cmd::view_a, cmd::view_b, cmd::view_c};
  const Vec3f e[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // The section is spanned by the two unit vectors other than the axis: axis a takes (0,1,0) and
  // (0,0,1), axis b takes (1,0,0) and (0,0,1), axis c takes (1,0,0) and (0,1,0). Nothing is
  // estimated or drawn here; the caller does that next.
  viewer.section_u1 = axis == view_a ? e[1] : e[0];
  viewer.section_u2 = axis == view_c ? e[1] : e[2];
  viewer.view_axis = axis;
  for (int32_t i : {cmd::view_a, cmd::view_b, cmd::view_c, cmd::view_user}) check(i, i == items[axis - 1]);
  // Needed because user_section disables these three items.
  for (int32_t i : {cmd::up, cmd::down, cmd::cell_plot}) enable(i, true);
}
void estimate_and_show() {
  Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
  // The estimator sets read_failed to -1 when the search box has no nodes or is too large, after
  // showing its own error box. Returning here leaves the former picture on the screen.
  if (viewer.read_failed != 0) return;
  rescale();
  show_section();
}

// Has to run before the drawing calls, because show_current and picture_list choose the picture by
// mode_3d.
void enter_3d() {
  viewer.mode_2d = false;
  viewer.mode_3d = true;
  res::put_toolbar(0, 4, ctl::toolbar_3d);
  only_drag_mode(cmd::rotate_xy);
  enable(cmd::cell_plot, true);  // the cells' plot serves both views
}

// The picture of the view shown, as a drawing list for a file.
gfx::DrawList picture_list() {
  gfx::Graphics& g = res::graphics();
  const auto [w, h] = res::window_drawing_size(0);
  // With a hard-copy target of the window's size on top, the same drawing routines that serve the
  // screen record into its list instead.
  g.push(gfx::TargetKind::HardCopy, 1, std::max(1, w), std::max(1, h));
  if (viewer.mode_3d) Draw_Reciprocal_3D_Frame();
  else {
    // The section is scaled again while the pushed target is the current one.
    Scale_Section_To_Window();
    Draw_Reciprocal_Section();
  }
  // The list must be taken before the pop; afterwards current() is the target that was active
  // before.
  gfx::DrawList list = g.current().list;
  g.pop();
  g.drop_target(gfx::TargetKind::HardCopy, 1);
  return list;
}

// The picture of the view shown into the file code followed by the extension.
void export_picture(res::PictureFile kind, const char* extension) {
  // A file code "job" with ".ps" gives "job.ps". The path holds no directory, so the file goes to
  // the current one.
  const std::string path = viewer.file_code.trim() + extension;
  // The picture never lands on a file of the job (a reflection file named job.ps, a link): the
  // write gate refuses it in the error box (the job's files are the program's loaded files).
  if (!fio::pass_write_gate(path).ok()) return;
  const auto [w, h] = res::window_drawing_size(0);
  if (!res::save_picture(picture_list(), kind, path, std::max(1, w), std::max(1, h)))
    murv::Show_Error_Box("The picture could not be written to " + path + ": " + res::save_problem());
}

void print_picture() {
  const auto [w, h] = res::window_drawing_size(0);
  if (!res::print_picture(picture_list(), std::max(1, w), std::max(1, h)))
    murv::Show_Error_Box(res::print_problem("The plot"));
}

// The editor on a file; a second open of the file shows its window again, of the same number.
void open_editor(const std::string& path) {
  const int32_t window = res::open_text_window(path, "Kiprel ASCII Editor");
  auto& open = viewer.editor_windows;
  // Just positive window numbers are stored, and each once. The CloseRequest handler finds an
  // editor by this number and removes it from the list.
  if (window > 0 && std::find(open.begin(), open.end(), window) == open.end()) open.push_back(window);
}

void open_file() {
  // The reader is called even after a cancelled selection, then with an empty cfl_file. Its
  // read_failed, not the selector's result, decides whether the command goes on.
  Select_Cfl_File();
  Read_Reciprocal_Cfl();
  if (viewer.read_failed != 0) return;
  enable(cmd::close, true);
  enable(cmd::print, true);
  // Without a geometry both views are offered and the file opens in 2-D. With one, the 2-D item is
  // disabled and the file opens in 3-D.
  if (viewer.geometry == no_geometry) {
    for (int32_t c : {cmd::view_2d, cmd::view_3d}) enable(c, true);
    check(cmd::view_2d, true);
    check(cmd::view_3d, false);
    res::put_toolbar(0, 4, ctl::toolbar_2d);
    principal_section(view_c);
    Show_Cell_Status(viewer.cells[0]);
    Show_Space_Group_Status(viewer.space_group);
    viewer.mode_2d = true;
    viewer.mode_3d = false;
    // Each file opened this way starts from the limit 1.0, which has to be set before the
    // estimate. A spanning vector of length 0.1 then gives a half-width of nint(1.0 / 0.1) = 10,
    // so its multiples are tried from -11 to 11, and nodes with a d-spacing of at least 1.0 are
    // kept.
    viewer.d_min = 1.0f;
    Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
    if (viewer.read_failed == 0) {
      // The ranges come from the reflection list, not from the estimate, and bound the up and down
      // commands. Each layer starts at max(0, lowest index): indices -3 to 5 start at 0, indices 2
      // to 5 at 2.
      Set_Index_Ranges();
      rescale();
      points_on_when_data(true);
    }
    show_section();
    return;
  }
  enable(cmd::view_2d, false);
  check(cmd::view_2d, false);
  enable(cmd::view_3d, true);
  check(cmd::view_3d, true);
  Show_Cell_Status(viewer.cells[0]);
  Show_Space_Group_Status(viewer.space_group);
  enter_3d();
  Angles_To_Reciprocal();
  Set_Cell_Axes_3D();
  rescale();
  // The bitmap is made before the drawing here, in show_3d and on a resize, since Expose repaints
  // the 3-D view by putting this bitmap back.
  new_bitmap();
  // The test is on point_count, as the points of this branch need not come from the reflection
  // list.
  if (viewer.point_count > 0) {
    viewer.show_points = true;
    check(cmd::points, true);
    viewer.intensity_choice = 0;
    only_intensity(cmd::obs);
  }
  Draw_Reciprocal_3D();
}

void close_file() {
  viewer.view_axis = view_none;
  viewer.layer = {};
  viewer.index_min = {};
  viewer.index_max = {};
  viewer.cfl_file = "";
  viewer.file_code = "";
  // Both flags false is the third state, the start screen; Expose and Resize then paint the title.
  viewer.mode_2d = viewer.mode_3d = false;
  viewer.show_absences = viewer.show_points = viewer.show_cell_grids = false;
  viewer.cell_grid_flags = {};
  enable(cmd::close, false);
  enable(cmd::print, false);
  for (int32_t c : {cmd::view_2d, cmd::view_3d}) {
    check(c, false);
    enable(c, false);
  }
  res::put_toolbar(0, 4, 0);
  for (int32_t part : {2, 4, 6}) res::status_bar_text(part, "");
  destroy_bitmap();
  show_title_screen();
}

void cell_plot_toggle() {
  // The new state is the opposite of the check mark. In 2-D show_cell_grids alone carries it; in
  // 3-D a single cell also takes it as its own flag, and several cells get a dialog to choose
  // from.
  const bool on = !checked(cmd::cell_plot);
  check(cmd::cell_plot, on);
  viewer.show_cell_grids = on;
  if (viewer.mode_3d) {
    if (viewer.cell_count == 1) {
      viewer.cell_grid_flags[0] = on;
    } else if (viewer.cell_count > 1) {
      if (on) {
        res::load_dialog(ctl::cells_dialog);
        for (int32_t i = 1; i <= viewer.cell_count; ++i) {
          // Grid rows count from 1 and the flag arrays from 0.
          res::put_cell_check(ctl::cell_grids_grid, i, 1, viewer.cell_grid_flags[std::size_t(i - 1)]);
          res::put_cell_check(ctl::move_cells_grid, i, 1, viewer.move_cell[std::size_t(i - 1)]);
        }
        // A modeless dialog is not served here: its grid changes and its exit button arrive in
        // Reciprocal_Viewer_Loop.
        res::show_dialog(res::Show::Modeless);
      } else if (res::dialog_loaded(ctl::cells_dialog)) {
        res::select_dialog(ctl::cells_dialog);
        res::unload_dialog();
      }
    }
  }
  show_current();
}

}  // namespace

void Select_Cfl_File() {
  std::string name = kit::os::current_directory() + viewer.dir_separator + "*.cfl";
  res::select_file(kit::qt::file_flags::must_exist | kit::qt::file_flags::change_directory, "Kiprel File|*.cfl|",
                   "Kiprel Files", name);
  // Cleared before the exit button is looked at, so a cancelled selection leaves no file name
  // behind.
  viewer.cfl_file = "";
  if (res::exit_button() != 1) {
    viewer.file_code = "";
    return;
  }
  // Directory and extension are cut off: with "/" as separator, "data/job.cfl" gives the file name
  // "job.cfl" and the file code "job". The last dot counts, so "a.b.cfl" gives "a.b".
  const std::size_t sep = name.find_last_of(viewer.dir_separator);
  const std::string base = sep == std::string::npos ? name : name.substr(sep + 1);
  viewer.cfl_file = base;
  if (fio::trim(base).empty()) return;
  const std::size_t dot = base.rfind('.');
  viewer.file_code = dot == std::string::npos ? base : base.substr(0, dot);
}

namespace {

// The resolution circles' dialog; a new d_min estimates the section again.
void resolution_circles() {
  const float before = viewer.d_min;
  Resolution_Circles_Dialog();
  // Edited circles need just a redraw. A limit going from 1.0 to 0.9 estimates again; one going
  // from 1.0 to 1.005 does not.
  if (std::abs(viewer.d_min - before) > 0.01f) {
    Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
    if (viewer.read_failed != 0) return;
    rescale();
  }
  show_current();
}

// A section of the zone axis the user gives in its dialog; chosen again, the c section.
void user_section() {
  if (!checked(cmd::view_user)) {
    for (int32_t c : {cmd::view_a, cmd::view_b, cmd::view_c, cmd::cell_plot}) check(c, false);
    check(cmd::view_user, true);
    // Layers are stepped along a principal axis, which a zone section does not have.
    enable(cmd::up, false);
    enable(cmd::down, false);
    viewer.cell_grid_flags[0] = false;
    enable(cmd::cell_plot, false);
    // The result 0 means that a basis was found; the dialog has then filled viewer.zone and set
    // view_axis to view_zone.
    if (Zone_Axis_Dialog() == 0) {
      const auto real = [](const Vec3i& v) { return Vec3f{float(v[0]), float(v[1]), float(v[2])}; };
      viewer.section_u1 = real(viewer.zone.basis_1);
      viewer.section_u2 = real(viewer.zone.basis_2);
      Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
      if (viewer.read_failed != 0) return;
    }
  } else {
    principal_section(view_c);
    Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
    if (viewer.read_failed != 0) return;
  }
  rescale();
  show_section();
}

// The three-dimensional view of the reciprocal lattice.
void show_3d() {
  if (checked(cmd::view_3d)) return;
  check(cmd::view_2d, false);
  check(cmd::view_3d, true);
  enter_3d();
  // Replaces the section's nodes by those of the whole sphere and turns the reflection list into
  // 3-D points, so the axes and the drawing come after it.
  Estimate_Reflections_3D();
  Set_Cell_Axes_3D();
  rescale();
  new_bitmap();
  if (viewer.hkl_list.nref > 0) {
    viewer.show_points = true;
    check(cmd::points, true);
  }
  Draw_Reciprocal_3D();
}

// Back to the two-dimensional section.
void show_2d() {
  if (checked(cmd::view_2d)) return;
  destroy_bitmap();
  viewer.mode_2d = true;
  viewer.mode_3d = false;
  check(cmd::view_2d, true);
  check(cmd::view_3d, false);
  res::put_toolbar(0, 4, ctl::toolbar_2d);
  if (viewer.hkl_list.nref > 0) {
    viewer.show_points = true;
    check(cmd::points, true);
  }
  // The window is cleared first because estimate_and_show returns without drawing when the
  // estimate fails; the 3-D picture would otherwise stay under the 2-D mode.
  res::select_window(0);
  Clear_Drawing_Area();
  res::update_window(0);
  // The 3-D view put its own nodes into the shared list, so the section has to be estimated again.
  estimate_and_show();
}

}  // namespace

void Reciprocal_Viewer_Menu(int32_t command) {
  switch (command) {
    case cmd::about: Show_About_Box(); break;
    case cmd::open: open_file(); break;
    case cmd::export_ps: export_picture(res::PictureFile::PostScript, ".ps"); break;
    case cmd::export_emf: export_picture(res::PictureFile::Emf, ".emf"); break;
    case cmd::print: print_picture(); break;
    case cmd::close: close_file(); break;
    case cmd::circles: resolution_circles(); break;
    case cmd::obs:
    case cmd::calc:
    case cmd::diff:
      // The same numbering as in the 3-D estimate: 0 takes fobs, 1 takes fcalc, 2 their
      // difference.
      viewer.intensity_choice = command == cmd::obs ? 0 : command == cmd::calc ? 1 : 2;
      only_intensity(command);
      show_current();
      break;
    case cmd::edit_file: {
      std::string name;
      res::select_file(kit::qt::file_flags::must_exist, "All files|*.*|", "Editing-a-File", name);
      if (res::exit_button() == 1 && !fio::trim(name).empty()) open_editor(name);
      break;
    }
    case cmd::edit_cfl: open_editor(viewer.cfl_file.trim()); break;
    case cmd::view_a:
    case cmd::view_b:
    case cmd::view_c: {
      if (checked(command)) break;
      principal_section(command == cmd::view_a ? view_a : command == cmd::view_b ? view_b : view_c);
      estimate_and_show();
      break;
    }
    case cmd::view_user: user_section(); break;
    case cmd::up:
    case cmd::down:
      // The axis number is used as an index below, so zone sections and the state without an axis
      // are kept out.
      if (viewer.view_axis >= view_a && viewer.view_axis <= view_c) {
        const std::size_t a = std::size_t(viewer.view_axis - 1);
        // The step stops at the ends of the index range: with a range of -4 to 4, up at layer 4
        // stays at 4.
        viewer.layer[a] = command == cmd::up ? std::min(viewer.layer[a] + 1, viewer.index_max[a])
                                             : std::max(viewer.layer[a] - 1, viewer.index_min[a]);
        show_current();
      }
      break;
    case cmd::points:
      viewer.show_points = !checked(cmd::points);
      check(cmd::points, viewer.show_points);
      show_current();
      break;
    case cmd::absences:
      viewer.show_absences = !checked(cmd::absences);
      check(cmd::absences, viewer.show_absences);
      show_current();
      break;
    case cmd::circles_on:
      viewer.show_circles = !checked(cmd::circles_on);
      check(cmd::circles_on, viewer.show_circles);
      show_current();
      break;
    case cmd::cell_plot: cell_plot_toggle(); break;
    case cmd::view_3d: show_3d(); break;
    case cmd::view_2d: show_2d(); break;
    case cmd::rotate_xy:
    case cmd::rotate_z:
    case cmd::translate:
    case cmd::zoom:
      // Choosing the active mode again does nothing, so one of the four always stays on.
      if (!checked(command)) only_drag_mode(command);
      break;
    case cmd::new_centre:
      only_drag_mode(cmd::rotate_xy);
      viewer.view_offset_x = viewer.view_offset_y = 0.0f;
      Draw_Reciprocal_3D();
      break;
    // The kit may refuse, for example when an editor's text is to be kept; the loop tests the flag
    // after each menu command.
    case cmd::exit: viewer.exit_requested = res::may_end_program(); break;
    default: break;  // help: no action
  }
}

void Reciprocal_Viewer_Loop() {
  viewer.exit_requested = false;
  Set_Viewer_Defaults();
  res::enable_messages(MsgKind::FieldChanged, true);
  res::enable_messages(MsgKind::MouseMove, true);
  show_title_screen();
  for (int32_t c : {cmd::close, cmd::print, cmd::view_2d, cmd::view_3d}) enable(c, false);

  // Both ways out of the loop go through this, so the two message kinds enabled above are switched
  // off again.
  const auto stop = [] {
    res::enable_messages(MsgKind::MouseMove, false);
    res::enable_messages(MsgKind::FieldChanged, false);
  };
  for (;;) {
    const kit::Message m = res::wait_message();
    switch (m.kind) {
      case MsgKind::MenuSelect:
        Reciprocal_Viewer_Menu(m.value1);
        if (viewer.exit_requested) return stop();
        break;
      case MsgKind::PushButton:
        if (m.value1 == ctl::cells_exit) {
          if (res::dialog_loaded(ctl::cells_dialog)) {
            res::select_dialog(ctl::cells_dialog);
            res::unload_dialog();
          }
          check(cmd::cell_plot, false);
          viewer.show_cell_grids = false;
          for (int32_t i = 0; i < viewer.cell_count; ++i) viewer.move_cell[std::size_t(i)] = true;
          Draw_Reciprocal_3D();
        }
        break;
      case MsgKind::MouseButDown:
        if (m.value1 == kit::mouse::button_left || m.value1 == kit::mouse::button_right) {
          if (viewer.mode_3d) {
            // Button-up messages are enabled just for the length of a drag; the MouseButUp case
            // turns them off.
            res::enable_messages(MsgKind::MouseButUp, true);
            viewer.drag_point = {float(res::window_to_units(m.win, m.x, m.y).x),
                                 float(res::window_to_units(m.win, m.x, m.y).y)};
            viewer.drag_pixel = {m.x, m.y};
            viewer.dragging = true;
          } else if (viewer.mode_2d && m.value1 == kit::mouse::button_left) {
            const gfx::Pt p = res::window_to_units(m.win, m.x, m.y);
            // In 2-D a drag starts in the child window alone; a left click in another window just
            // selects a node.
            if (m.win == viewer.child_window) {
              res::enable_messages(MsgKind::MouseButUp, true);
              viewer.dragging = true;
              viewer.drag_point = {float(p.x), float(p.y)};
            }
            // Without a node near the click the selection becomes (0,0,0). A later right click
            // plots the profile of whatever is selected here.
            viewer.selected_hkl = Node_Near(float(p.x), float(p.y)).value_or(Vec3i{0, 0, 0});
          } else if (viewer.mode_2d) {
            Plot_Node_Profile(viewer.selected_hkl, 0);
          }
        }
        break;
      case MsgKind::MouseButUp:
        if (viewer.mode_3d || (viewer.mode_2d && m.win == viewer.child_window)) {
          res::enable_messages(MsgKind::MouseButUp, false);
          viewer.dragging = false;
        }
        break;
      case MsgKind::MouseMove: Reciprocal_Mouse_Move(m); break;
      case MsgKind::Expose:
        if (m.win != 0) break;
        // The section and the title are drawn anew, while the 3-D view is restored from its
        // bitmap; in 3-D without a bitmap nothing is painted.
        if (viewer.mode_2d) show_section();
        else if (viewer.mode_3d && viewer.bitmap != 0) res::put_bitmap(viewer.bitmap, 0, 0, 0);
        else if (!viewer.mode_3d) show_title_screen();
        break;
      case MsgKind::Resize:
        if (m.win != 0) break;
        if (viewer.mode_2d) {
          rescale();
          show_section();
        } else if (viewer.mode_3d) {
          new_bitmap();
          Draw_Reciprocal_3D();
        } else {
          show_title_screen();
        }
        break;
      // The window is matched in order: an editor, the child drawing window, another window, and
      // last the main window, whose closing ends the loop.
      case MsgKind::CloseRequest:
        // An editor window its user closed (the kit closed it at once, asking first).
        if (auto& open = viewer.editor_windows; std::erase(open, m.win) != 0) {
          res::close_child_window(m.win);
          break;
        }
        if (m.win != 0 && m.win == viewer.child_window) {
          res::close_drawing_window(viewer.child_window);
          // With -1 stored, later messages no longer match the closed window.
          viewer.child_window = -1;
          break;
        }
        if (m.win != 0) break;  // a dialog's close box
        if (!res::may_end_program()) break;  // an editor's text kept: the viewer goes on
        return stop();
      case MsgKind::FieldChanged:
        // Unequal values mean a move from one field to another, which changes no check box.
        if (m.value1 != m.value2) break;
        if (m.value1 == ctl::cell_grids_grid || m.value1 == ctl::move_cells_grid) {
          // The cell getter names a field but no dialog, so the dialog must be selected first. All
          // rows are then read again, whichever box was clicked.
          res::select_dialog(ctl::cells_dialog);
          for (int32_t i = 1; i <= viewer.cell_count; ++i) {
            const bool on = res::get_cell_check(m.value1, i, 1);
            if (m.value1 == ctl::cell_grids_grid) viewer.cell_grid_flags[std::size_t(i - 1)] = on;
            else viewer.move_cell[std::size_t(i - 1)] = on;
          }
          Draw_Reciprocal_3D();
        }
        break;
      default: break;
    }
  }
}

}  // namespace kiprel
