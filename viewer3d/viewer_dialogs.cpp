// The viewer's option dialogs: symmetry, box limits, cell, graphics quality and material,
// lamp and moment arrows, their refresh from the scene, and the reactions to their fields
// and OK buttons. The dialogs keep no state of their own: every control shows a value of
// the scene or of the drawing frame.
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "viewer3d/kv_studio.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"

namespace kvs {

namespace res = kit::res;

namespace {

// Carries values both ways between the option dialogs and the scene, the drawing frame and the
// shape sizes. Refresh_Viewer_Dialogs loads the controls, the atom, bond and propagation vector
// lists included. Going back, Option_Field_Changed applies a single changed control at once, while
// the Apply functions read a dialog's fields together. Controls are addressed within the dialog
// selected last, so a select_dialog call has to precede each group of reads or writes. Bars hold
// whole percentages of the fractions stored behind them.
std::string trim(std::string_view s) { return fio::trim(std::string(s)); }

// A colour component (single precision) or a shape fraction (double) as a track-bar
// position: times 100 in its own precision, truncated (0.9 of a colour shows 90).
int32_t percent(float v) { return static_cast<int32_t>(v * 100.0f); }
int32_t percent(double v) { return static_cast<int32_t>(v * 100.0); }

// Acts on the dialog selected last, which the caller has to set.
void enable(int32_t field, bool on) { res::put_state(field, on ? kit::FieldState::Enabled : kit::FieldState::Disabled); }

// The arrow is built from the sizes in `shapes`, so a setter calls this after storing its new
// size; called earlier, it would build the old arrow again.
void recompile_arrow() { Build_Moment_Arrow_List(); }

}  // namespace

// ---- refresh ----

void fill_symmetry_dialog() {
  res::select_dialog(ctl::symmetry);
  // Without a space group only the grid is emptied; the text fields keep their contents.
  if (!frame.have_space_group) {
    res::grid_rows(ctl::generator_grid, 0);
    return;
  }
  const murv::Space_Group& g = frame.space_group;
  // A multiplicity of zero or less marks an invalid group: the symbols are replaced by
  // placeholders and the grid shows the identity alone.
  if (g.multiplicity <= 0) {
    res::put_text(ctl::symbol_field, "--Non valid--");
    for (int32_t f : {ctl::hm_field, ctl::hall_field, ctl::system_field}) res::put_text(f, "-NA-");
    res::grid_rows(ctl::generator_grid, 1);
    res::put_cell_text(ctl::generator_grid, 1, 1, "X,Y,Z");
    return;
  }
  // The grid stops at 192 rows however large the multiplicity is, so op_symbols is read at indices
  // 0 to 191 at most.
  const int32_t n = std::min<int32_t>(g.multiplicity, 192);
  res::grid_rows(ctl::generator_grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::grid_row_label(ctl::generator_grid, i, fio::line("(I3)", i));
    // Grid rows count from 1 and the operator symbols from 0.
    res::put_cell_text(ctl::generator_grid, 1, i, trim(g.op_symbols[static_cast<std::size_t>(i - 1)].view()));
  }
  res::put_state(ctl::generator_grid, kit::FieldState::ReadOnly);
  res::put_radio(ctl::symbol_mode);
  const std::string hm = trim(g.hm_symbol.view()), hall = trim(g.hall_symbol.view());
  // The Hall symbol stands in when the group has no Hermann-Mauguin symbol.
  res::put_text(ctl::symbol_field, hm.empty() ? hall : hm);
  res::put_text(ctl::hm_field, hm);
  res::put_text(ctl::hall_field, hall);
  res::put_text(ctl::system_field, trim(g.crystal_system.view()));
}

void Refresh_Viewer_Dialogs() {
  res::select_dialog(ctl::strip);
  res::put_text(ctl::status_line, viewer.scene_file);
  fill_symmetry_dialog();
  // Cell and box may be absent; their controls then keep the values they had.
  if (frame.cell) {
    res::select_dialog(ctl::cell);
    const Scene_Cell& c = *frame.cell;
    // Lengths come first, then angles, the order in which Apply_Cell_Dialog reads the same fields
    // back.
    const float v[6] = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    for (std::size_t i = 0; i < 6; ++i) res::put_real(ctl::cell_fields[i], v[i]);
  }
  if (frame.box) {
    res::select_dialog(ctl::box);
    const Scene_Box& b = *frame.box;
    // Minimum and maximum alternate for x, y and z; Apply_Box_Dialog relies on this order.
    const float v[6] = {b.x_min, b.x_max, b.y_min, b.y_max, b.z_min, b.z_max};
    for (std::size_t i = 0; i < 6; ++i) res::put_real(ctl::box_spins[i], v[i]);
  }
  fill_atom_list();
  fill_bond_list();
  // The test for an empty text must come before its first character is taken.
  if (scene.magnetic_lattice && !scene.magnetic_lattice->empty()) {
    static const std::string letters = "PABCIRF";
    const std::size_t at = letters.find((*scene.magnetic_lattice)[0]);
    // Only a single known letter moves the combo box, whose options follow the order of `letters`:
    // "C" is found at 3 and selects option 4. Anything else leaves the choice as it was.
    if (scene.magnetic_lattice->size() == 1 && at != std::string::npos) {
      res::select_dialog(ctl::magnetic_phase);
      res::put_option(ctl::lattice_combo, static_cast<int32_t>(at) + 1);
    }
  }
  Fill_K_Vector_List();
  res::select_dialog(ctl::graphics);
  // Shows the slice count held in `shapes`, whereas Set_Graphic_Quality stores its counts in
  // `mouse` and then calls Restore_Draw_Quality.
  res::put_value(ctl::quality_bar, shapes.sphere_slices);
  res::put_value(ctl::shininess_bar, frame.shininess);
  for (std::size_t i = 0; i < 3; ++i) res::put_value(ctl::specular_bars[i], percent(frame.specular[i]));
  res::select_dialog(ctl::lamp);
  for (std::size_t i = 0; i < 3; ++i) {
    res::put_real(ctl::lamp_spins[i], frame.lamp_position[i]);
    res::put_value(ctl::lamp_bars[i], percent(frame.lamp_diffuse[i]));
  }
  res::select_dialog(ctl::moment);
  res::put_value(ctl::arrow_width_bar, percent(shapes.arrow_head_radius));
  // The bar shows the head's share of the arrow, while the stored value is the shaft's: a shaft of
  // 0.75 puts the bar at 25.
  res::put_value(ctl::arrow_length_bar, percent(1.0 - shapes.arrow_shaft_length));
  res::put_value(ctl::moment_radius_bar, percent(shapes.arrow_shaft_radius));
}

// ---- shapes ----

void Set_Graphic_Quality(int32_t n) {
  // Counts outside 6 to 60 are ignored and the previous quality stays.
  if (n < 6 || n > 60) return;
  mouse.sphere_slices = mouse.arrow_slices = mouse.bond_slices = n;
  Restore_Draw_Quality();
}

void Set_Arrow_Length(int32_t n) {
  // Keeps the shaft between 0.05 and 0.95 of the arrow, so neither shaft nor head vanishes. A bar
  // at 25 gives a shaft of 0.75.
  if (n < 5 || n > 95) return;
  shapes.arrow_shaft_length = (100.0 - n) / 100.0;
  recompile_arrow();
}

void Set_Arrow_Width(int32_t n) {
  // The head may not become narrower than the shaft: with a shaft radius of 0.1, a bar at 8 is
  // ignored, while 10 is accepted.
  if (n < 5 || n / 100.0 < shapes.arrow_shaft_radius) return;
  shapes.arrow_head_radius = n / 100.0;
  recompile_arrow();
}

void Set_Moment_Radius(int32_t n) {
  // Keeps a radius set here at 0.05 or more; Set_Arrow_Width measures the head against this value.
  if (n < 5) return;
  shapes.arrow_shaft_radius = n / 100.0;
  recompile_arrow();
}

// ---- symmetry, box, cell, lamp ----

void symmetry_mode_changed() {
  // The symbol and generator halves are enabled in opposition, so one of them is open for input at
  // a time.
  res::select_dialog(ctl::symmetry);
  const bool symbol = res::get_radio(ctl::symbol_mode) == ctl::symbol_mode;
  enable(ctl::symbol_label, symbol);
  enable(ctl::symbol_field, symbol);
  enable(ctl::generator_group, !symbol);
  enable(ctl::generator_grid, !symbol);
}

void Apply_Symmetry_Dialog() {
  res::select_dialog(ctl::symmetry);
  const bool symbol = res::get_radio(ctl::symbol_mode) == ctl::symbol_mode;
  enable(ctl::symbol_field, symbol);
  enable(ctl::generator_group, !symbol);
  std::string text = res::get_text(ctl::symbol_field);
  // The cut to 80 characters comes before trimming, so leading blanks count towards it.
  if (text.size() > 80) text.resize(80);
  // A blank symbol leaves the scene's space group unchanged.
  if (trim(text).empty()) return;
  Set_Scene_Space_Group(text);
  // Shows the symbols and operators of the group now in the frame in place of the typed text.
  fill_symmetry_dialog();
  // The multiplicity on the atom's page depends on the space group, so it has to be shown anew.
  Show_Selected_Atom();
}

// Runs for every change of a single limit as well, and passes all six limits on together.
void Apply_Box_Dialog() {
  res::select_dialog(ctl::box);
  float v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = static_cast<float>(res::get_real(ctl::box_spins[i]));
  Set_Scene_Box(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void Apply_Cell_Dialog() {
  res::select_dialog(ctl::cell);
  float v[6];
  for (std::size_t i = 0; i < 6; ++i) v[i] = static_cast<float>(res::get_real(ctl::cell_fields[i]));
  // The first three values are the lengths and the last three the angles.
  Set_Scene_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
}

void Apply_Lamp_Dialog() {
  res::select_dialog(ctl::lamp);
  for (std::size_t i = 0; i < 3; ++i) frame.lamp_position[i] = static_cast<float>(res::get_real(ctl::lamp_spins[i]));
}

// Field changes of dialogs 102, 103, 117, 118 and 120.
void Option_Field_Changed(int32_t dialog, int32_t field) {
  switch (dialog) {
    case ctl::symmetry:
      if (field == ctl::symbol_mode || field == ctl::generator_mode) symmetry_mode_changed();
      break;
    case ctl::box:
      // A change of any one limit applies the whole box.
      for (int32_t f : ctl::box_spins)
        if (f == field) Apply_Box_Dialog();
      break;
    case ctl::graphics:
      res::select_dialog(ctl::graphics);
      if (field == ctl::quality_bar) Set_Graphic_Quality(res::get_value(field));
      if (field == ctl::shininess_bar) frame.shininess = res::get_value(field);
      // Reverses percent: a bar at 40 stores 0.4. The frame is written directly, with no list to
      // rebuild.
      for (std::size_t i = 0; i < 3; ++i)
        if (field == ctl::specular_bars[i]) frame.specular[i] = static_cast<float>(res::get_value(field)) / 100.0f;
      break;
    case ctl::lamp:
      res::select_dialog(ctl::lamp);
      for (std::size_t i = 0; i < 3; ++i) {
        // Position and colour of the lamp take effect as soon as a control moves;
        // Apply_Lamp_Dialog reads just the position again.
        if (field == ctl::lamp_spins[i]) frame.lamp_position[i] = static_cast<float>(res::get_real(field));
        if (field == ctl::lamp_bars[i]) frame.lamp_diffuse[i] = static_cast<float>(res::get_value(field)) / 100.0f;
      }
      break;
    case ctl::moment:
      res::select_dialog(ctl::moment);
      // The setters check the range, so a bar position they refuse leaves the arrow as it is.
      if (field == ctl::arrow_length_bar) Set_Arrow_Length(res::get_value(field));
      if (field == ctl::arrow_width_bar) Set_Arrow_Width(res::get_value(field));
      if (field == ctl::moment_radius_bar) Set_Moment_Radius(res::get_value(field));
      break;
    // Other dialogs change nothing here, the cell's among them: its values reach the scene through
    // Apply_Cell_Dialog.
    default: break;
  }
}

}  // namespace kvs
