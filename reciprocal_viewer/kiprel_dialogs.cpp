// The viewer's two small dialogs: the resolution limit with up to ten resolution circles
// (dialog 103), and the zone axis whose perpendicular section is drawn (dialog 105).
#include <array>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"  // choose_colour
#include "murvlib/murv_crystal_metrics.h"  // get_basis_from_uvw
#include "murvlib/murv_string_utilities.h"  // GETNUM
#include "reciprocal_viewer/kiprel.h"

namespace kiprel {
namespace {

namespace res = kit::res;

// Grid 1009: two groups of five rows; a slot's row and the first column of its group.
struct Slot_Cell {
  int32_t row, base;
};
constexpr Slot_Cell cell_of(int32_t slot) { return {(slot - 1) % 5 + 1, slot <= 5 ? 0 : 5}; }
constexpr int32_t number_col = 1, use_col = 2, d_col = 3, colour_col = 4, pick_col = 5;
constexpr int32_t slot_of(int32_t col, int32_t row) { return row + (col > 5 ? 5 : 0); }

enum class Closed { Ok, Cancel };

// Serves the shown dialog until OK or Cancel (a close request cancels); `field` sees every
// other field change.
template <class F>
Closed serve(F&& field) {
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && m.value1 == 1) return Closed::Ok;
    if ((m.kind == kit::MsgKind::PushButton && m.value1 == 2) || m.kind == kit::MsgKind::CloseRequest)
      return Closed::Cancel;
    if (m.kind == kit::MsgKind::FieldChanged) field(m);
    if (dialog_probe()) dialog_probe()(m);
  }
}

void fill_circles_grid(const std::array<int32_t, max_circles>& colours) {
  for (int32_t base : {0, 5}) {  // the slot numbers and the colour cells only show
    res::put_column_state(ctl::circles_grid, base + number_col, kit::FieldState::ReadOnly);
    res::put_column_state(ctl::circles_grid, base + colour_col, kit::FieldState::ReadOnly);
  }
  for (int32_t slot = 1; slot <= max_circles; ++slot) {
    const Slot_Cell c = cell_of(slot);
    res::put_cell_text(ctl::circles_grid, c.base + number_col, c.row, fio::line("(i2)", slot));
  }
  for (int32_t slot = 1; slot <= std::min(viewer.circle_count, max_circles); ++slot) {
    const Slot_Cell c = cell_of(slot);
    res::put_cell_check(ctl::circles_grid, c.base + use_col, c.row, true);
    res::put_cell_real(ctl::circles_grid, c.base + d_col, c.row, viewer.circles[std::size_t(slot - 1)].d_spacing);
    res::put_cell_colours(ctl::circles_grid, c.base + colour_col, c.row, kit::no_colour, colours[std::size_t(slot - 1)]);
  }
}

// A click in the grid: a use box shows or clears the slot's colour; a colour box picks one.
void circles_grid_click(const kit::Message& m, std::array<int32_t, max_circles>& colours) {
  if (m.value1 != ctl::circles_grid || m.value2 != ctl::circles_grid || m.col_left != m.col_entered ||
      m.row_left != m.row_entered)
    return;
  const int32_t col = m.col_entered, row = m.row_entered, base = col > 5 ? 5 : 0;
  int32_t& colour = colours[std::size_t(slot_of(col, row) - 1)];
  if (col - base == use_col) {
    const bool on = res::get_cell_check(ctl::circles_grid, col, row);
    res::put_cell_colours(ctl::circles_grid, base + colour_col, row, kit::no_colour, on ? colour : kit::no_colour);
  } else if (col - base == pick_col) {
    res::put_cell_check(ctl::circles_grid, col, row, false);
    int32_t chosen = colour;
    if (res::choose_colour(chosen)) {
      colour = chosen;
      res::put_cell_colours(ctl::circles_grid, base + colour_col, row, kit::no_colour, colour);
    }
  }
}

// The circles in grid order, renumbered without gaps, each with the colour of its position.
void read_circles(const std::array<int32_t, max_circles>& colours) {
  viewer.circle_count = 0;
  for (int32_t slot = 1; slot <= max_circles; ++slot) {
    const Slot_Cell c = cell_of(slot);
    if (!res::get_cell_check(ctl::circles_grid, c.base + use_col, c.row)) continue;
    const double d = res::get_cell_real(ctl::circles_grid, c.base + d_col, c.row);
    if (res::last_error() != res::no_error) continue;
    Resolution_Circle& circle = viewer.circles[std::size_t(viewer.circle_count++)];
    circle.d_spacing = float(d);
    circle.colour = colours[std::size_t(slot - 1)];
  }
}

}  // namespace

std::function<void(const kit::Message&)>& dialog_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

void Resolution_Circles_Dialog() {
  std::array<int32_t, max_circles> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = viewer.circles[i].colour;
  res::load_dialog(ctl::circles_dialog);
  res::put_real(ctl::d_min_field, viewer.d_min);
  fill_circles_grid(colours);
  res::enable_messages(kit::MsgKind::FieldChanged, true);  // the grid's clicks (the viewer keeps them on)
  res::show_dialog(res::Show::Modal);
  const Closed closed = serve([&](const kit::Message& m) { circles_grid_click(m, colours); });
  res::select_dialog(ctl::circles_dialog);
  if (closed == Closed::Ok) {
    const double d = res::get_real(ctl::d_min_field);
    if (res::last_error() == res::no_error) viewer.d_min = float(d);
    read_circles(colours);
  }
  res::unload_dialog();
}

int32_t Zone_Axis_Dialog() {
  res::load_dialog(ctl::zone_dialog);
  res::put_text(ctl::zone_text, "");
  res::show_dialog(res::Show::Modal);
  const Closed closed = serve([](const kit::Message&) {});
  res::select_dialog(ctl::zone_dialog);
  const std::string text = closed == Closed::Ok ? res::get_text(ctl::zone_text).substr(0, 40) : "";
  res::unload_dialog();
  if (text.find_first_not_of(' ') == std::string::npos) return -1;

  std::array<float, 10> real{};
  std::array<int32_t, 10> integer{};
  int32_t count = 0;
  murv::GETNUM(text, real, integer, count);
  if (count < 3) return -1;
  bool ok = false;
  murv::get_basis_from_uvw(viewer.d_min, {integer[0], integer[1], integer[2]}, viewer.cells[0], viewer.zone, ok);
  if (!ok) return 1;
  viewer.view_axis = view_zone;
  return 0;
}

}  // namespace kiprel
