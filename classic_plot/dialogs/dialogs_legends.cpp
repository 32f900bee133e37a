// The legend positions dialog and the reflection-label dialogs.
#include <algorithm>
#include <array>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/records/redraw_hook.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

constexpr const char* warning_title = "Tavimore WARNING !";

// A font made again with its face and attributes and a new angle.
void turn(int32_t& font, float angle) {
  // Handle 0 is passed over, so a legend that has no font yet keeps 0 and no font is made for it.
  if (font == 0) return;
  const it::FontData f = it::get_font_data(font);
  // The new handle replaces the old one through the reference, so the caller must pass the stored
  // field itself and not a copy of it.
  font = it::make_font(f.face, f.points, f.style, angle);
}

// Phases count from 1. An unallocated table or an index outside 1..ubound reads as false, and the
// allocation test has to come first because ubound is asked of the table after it.
bool flag_at(const Vec<fio::Logical>& v, int32_t i) { return v.allocated() && i >= 1 && i <= v.ubound(1) && bool(v(i)); }
// Takes the same bounds as flag_at. A write outside them is dropped without a message, so a phase
// number of 0 changes nothing.
void set_flag(Vec<fio::Logical>& v, int32_t i, bool on) {
  if (v.allocated() && i >= 1 && i <= v.ubound(1)) v(i) = on;
}

void redraw() { redraw_plot(); }

}  // namespace

// Four parallel tables, indexed by row r, drive the layout, the checks and the log, so a new
// legend needs an entry in each of them and a larger loop bound. The pointers go straight into the
// store, and accepted values land there without a copying step.
void select_legends_positions() {
  Tavimore_params& p = store();
  std::array<Legend_item*, 4> legends = {&p.legend_X, &p.legend_Y, &p.legend_main, &p.legend_filename};
  constexpr std::array<const char*, 4> row_texts = {"X legend:", "Y legend:", "Main legend:", "Files names:"};
  Dialog d{dialog_state().legend_positions,
           [&](DialogItems& items) {
             // These three headings take items 0 to 2, which is why the first row starts at item
             // 3.
             items = {label("X position [0.-1.]:", 100, 10), label("Y position [0.-1.]:", 200, 10),
                      label("Rotation [0.-360.]:", 300, 10)};
             for (int32_t r = 0; r < 4; ++r) {
               // Rows sit at y = 32, 43, 54 and 65, which leaves the buttons at 87 clear below the
               // last one.
               const int32_t y = 32 + 11 * r;
               items.push_back(label(row_texts[r], 10, y, 80, r == 0));
               items.push_back(field(value_text(legends[r]->position_X), 100, y, 50));
               items.push_back(field(value_text(legends[r]->position_Y), 200, y, 50));
               items.push_back(field(value_text(legends[r]->rotation), 300, y, 50));
             }
             items.push_back(button(kind::ok, 150, 87));
             items.push_back(button(kind::cancel, 250, 87));
           },
           "Enter positions and rotation values:", 400};
  constexpr std::array<const char*, 4> rotation_texts = {
      "!! Rotation value 0. - 360. range !!", "!! Rotation value in the 0. - 360. range !!",
      "!! Rotation in the 0. - 360. range !!", "!! Rotation in the 0. - 360. range !!"};
  const bool accepted = run_dialog(
      d, {[&] {
            for (int32_t r = 0; r < 4; ++r) {
              Legend_item& l = *legends[r];
              // Index of the row's X field: three headings and the row's own label come before it,
              // then four items per row. For the main legend, r = 2 gives f = 12, with Y at 13 and
              // the rotation at 14.
              const std::size_t f = 4 + 4 * static_cast<std::size_t>(r);
              float v = 0;
              if (!read_real(d.items[f], v)) return false;
              // Both limits are inclusive. The main legend has no lower limit because a negative X
              // there stands for the centered format: -1 passes in row 2 and is refused in the
              // other rows.
              if (r == 2 ? v > 1.0f : (v < 0.0f || v > 1.0f)) {
                refuse(r == 2 ? "!! X < 1. !!" : "!! X position in the 0. - 1. range !!", false, warning_title);
                return false;
              }
              l.position_X = v;
              if (!read_real(d.items[f + 1], v)) return false;
              if (v < 0.0f || v > 1.0f) {
                refuse("!! Y position in the 0. - 1. range !!", false, warning_title);
                return false;
              }
              l.position_Y = v;
              if (!read_real(d.items[f + 2], v)) return false;
              // Both 0 and 360 are accepted. The message comes from the table by row, since the
              // wording differs between legends.
              if (v < 0.0f || v > 360.0f) {
                refuse(rotation_texts[r], false, warning_title);
                return false;
              }
              l.rotation = v;
              // A centered main legend cannot be turned. The test needs both X and the rotation of
              // this row, so it has to follow both stores, and it compares with eps so that a tiny
              // rotation still counts as zero.
              if (r == 2 && l.position_X < 0.0f && l.rotation > p.eps) {
                refuse("!! Centered format and non zero rotation value are incompatible !!", false, warning_title);
                return false;
              }
            }
            // Fonts are made again after the loop, so a refused entry in any row returns before a
            // font is touched. The symbol font takes the X legend's angle and has no field of its
            // own.
            turn(p.legend_main.font, p.legend_main.rotation);
            turn(p.legend_X.font, p.legend_X.rotation);
            turn(p.symbol_font, p.legend_X.rotation);
            turn(p.legend_Y.font, p.legend_Y.rotation);
            turn(p.legend_filename.font, p.legend_filename.rotation);
            return true;
          },
          [&] {
            // Labels are padded to one width so the numbers line up. The rotation has five
            // characters with one decimal, just enough for the largest accepted value, 360.0.
            constexpr std::array<const char*, 4> log_texts = {" X legend:       ", " Y legend:       ",
                                                              " Main legend:    ", " files names:    "};
            for (int32_t r = 0; r < 4; ++r)
              log(log_texts[r] + fio::edit_f(legends[r]->position_X, 6, 3) + fio::edit_f(legends[r]->position_Y, 6, 3) +
                  fio::edit_f(legends[r]->rotation, 5, 1));
          }});
  (void)accepted;
}

// Both ticks go to plot-wide flags, not to the per-phase tables that the later dialogs fill. Any
// answer other than ok returns before the stores, so the flags and the plot stay as they were.
void reflexion_text_dialog_box_2t_d() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.reflexion_2t_d,
           [&](DialogItems& items) {
             items = {check("Write reflexions position", p.write_position, 30, 10, 100),
                      check("Write reflexions d_hkl", p.peak_search_write_d, 30, 25, 100), button(kind::ok, 30, 45),
                      button(kind::cancel, 80, 45)};
           },
           "- Reflexion text - ", 150, {}, &st.first_reflexion_2t_d};
  if (open_dialog(d) != kind::ok) return;
  p.write_position = ticked(d.items[0]);
  p.peak_search_write_d = ticked(d.items[1]);
  redraw();
}

void reflexion_text_dialog_box1() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.reflexion1,
           [&](DialogItems& items) {
             // One tick box serves two flags: with a reflexion file it stands for the comments,
             // otherwise for the positions. The store after ok repeats this test, so the two
             // choices must be changed together.
             items = {p.reflexion_file ? check("Write reflexions comments", p.indices_hkl.write, 30, 10, 100)
                                       : check("Write reflexions position", p.write_position, 30, 10, 100),
                      button(kind::ok, 30, 30), button(kind::cancel, 80, 30)};
           },
           "- Reflexion text - ", 150, {}, &st.first_reflexion1};
  if (open_dialog(d) != kind::ok) return;
  (p.reflexion_file ? p.indices_hkl.write : p.write_position) = ticked(d.items[0]);
  redraw();
}

// The boxes open from the plot-wide flags, but the answer goes into the per-phase tables at index
// NPHASE.
void reflexion_text_dialog_box2() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  Dialog d{st.reflexion2,
           [&](DialogItems& items) {
             items = {check("Write reflexions indices", p.indices_hkl.write, 30, 10, 100),
                      check("Write reflexions positions", p.write_position, 30, 25, 100), button(kind::ok, 30, 45),
                      button(kind::cancel, 80, 45)};
           },
           "- Reflexion text - ", 150, {}, &st.first_reflexion2};
  if (open_dialog(d) != kind::ok) return;
  // set_flag ignores the write when the table is not allocated or NPHASE lies outside it, so no
  // separate check is needed here.
  set_flag(p.write_indices_reflexion, p.NPHASE, ticked(d.items[0]));
  set_flag(p.write_position_reflexion, p.NPHASE, ticked(d.items[1]));
  redraw();
}

// One row of three ticks per phase. The item list is built here and not by a builder, because its
// length depends on the number of phases and it is kept in the dialog state between openings.
void reflexion_text_dialog_box3() {
  Tavimore_params& p = store();
  Dialog_state& st = dialog_state();
  const int32_t phases = p.NPHASE;
  // The list is built on the first opening or when the item count has changed. Otherwise the kept
  // items, with their last ticks, are shown again.
  if (st.first_reflexion3 || p.nb_item != p.tmp_nb_item) {
    p.tmp_nb_item = p.nb_item;
    // A negative count is raised to 0 before the cast, since it would turn into a huge unsigned
    // size.
    if (!allocate_items(st.reflexion3, static_cast<std::size_t>(std::max(p.nb_item, 0)))) return;
    st.first_reflexion3 = false;
    DialogItems& items = st.reflexion3;
    // Items fill the allocated list in order, and put drops whatever does not fit. A full table
    // takes 1 heading, 4 items per phase and 2 buttons: 15 items for three phases.
    std::size_t k = 0;
    auto put = [&](DialogItem item) {
      if (k < items.size()) items[k++] = std::move(item);
    };
    put(label(" Phase      Write indices     Write position     Write d(A)", 10, 10, 250, true));
    // Set before the loop so the buttons have a place even with no phases: they then sit at 40.
    // With three phases the rows are at 30, 40 and 50 and the buttons at 70.
    int32_t y = 20;
    for (int32_t i = 1; i <= phases; ++i) {
      y = 20 + 10 * i;
      put(label(fio::edit_i(i, 2) + ": ", 10, y, 10));
      put(check("", flag_at(p.write_indices_reflexion, i), 60, y, 10));
      put(check("", flag_at(p.write_position_reflexion, i), 110, y, 10));
      put(check("", flag_at(p.write_d_reflexion, i), 160, y, 10));
    }
    put(button(kind::ok, 100, y + 20, 30));
    put(button(kind::cancel, 150, y + 20, 30));
  }
  // The builder is left empty because the items are already in place.
  Dialog d{st.reflexion3, {}, "- Reflexion text - ", 250};
  if (open_dialog(d) != kind::ok) return;
  bool indices = false, positions = false;
  for (int32_t i = 1; i <= phases; ++i) {
    // Index of the phase's number label, after the heading. Phase 2 gives f = 5, so its ticks for
    // indices, position and d are items 6, 7 and 8.
    const std::size_t f = 1 + 4 * static_cast<std::size_t>(i - 1);
    if (f + 3 > st.reflexion3.size()) break;
    set_flag(p.write_indices_reflexion, i, ticked(st.reflexion3[f + 1]));
    set_flag(p.write_position_reflexion, i, ticked(st.reflexion3[f + 2]));
    set_flag(p.write_d_reflexion, i, ticked(st.reflexion3[f + 3]));
    // The plot-wide flags are gathered over the phases, so one ticked phase is enough to turn them
    // on. A d tick counts as a position: if phase 2 has just its d box ticked, write_position
    // becomes true and indices_hkl.write false.
    indices = indices || ticked(st.reflexion3[f + 1]);
    positions = positions || ticked(st.reflexion3[f + 2]) || ticked(st.reflexion3[f + 3]);
  }
  p.indices_hkl.write = indices;
  p.write_position = positions;
  redraw();
}

}  // namespace tvm
