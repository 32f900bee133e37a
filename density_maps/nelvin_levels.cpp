// The plot window's levels: dialog 114 sets the number of levels and their range in density
// or sigma units, with dialog 112 for the colour set of the levels and dialog 117 for each
// level's line type and width.
#include <algorithm>
#include <cmath>
#include <string>

#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"

namespace nelvin {

namespace res = kit::res;

namespace {

constexpr int32_t levels_dialog = 114, count_field = 1088, density_radio = 1179, sigma_radio = 1180,
                  min_field = 1089, max_field = 1090, step_field = 1183, colours_button = 1243, style_button = 1244;
// The swatch ids run on from first_swatch, one per level: with 20 levels they are 1222 to 1241 and
// end just before user_radio. More levels would make swatch ids collide with that radio button.
constexpr int32_t colours_dialog = 112, set1_radio = 1198, set2_radio = 1221, user_radio = 1242, first_swatch = 1222;
constexpr int32_t style_dialog = 117, level_field = 1246, width_field = 1245, solid_radio = 1247, finish_button = 1254;

// The map's standard deviation, 1 when it has none (a flat map), so that sigma units stay finite.
float sigma_of(const Fourier_Map_Data& map) {
  const float s = map.header.rho_sigma;
  return s > 0.0f ? s : 1.0f;
}

// Fills the fields from the plot state in the chosen unit. The step is for display only, since OK
// does not read it back: a range of 0 to 5 with 10 levels shows 0.500. The floor of 1 on the count
// keeps the division defined when nlevels is 0.
void show_levels(const Fourier_Plot_State& ps, bool sigma_units) {
  const float lo = sigma_units ? ps.sig_min : ps.dens_min, hi = sigma_units ? ps.sig_max : ps.dens_max;
  res::put_integer(count_field, ps.nlevels);
  res::put_radio(sigma_units ? sigma_radio : density_radio);
  res::put_real(min_field, double(lo), "f10.3");
  res::put_real(max_field, double(hi), "f10.3");
  res::put_real(step_field, double(std::abs(hi - lo) / float(std::max(ps.nlevels, 1))), "f10.3");
}

// The 20 colours of a set: 1 and 2 the built-in ones, 3 the user's.
std::array<Rgb, levels> colour_set(int32_t set, const std::array<Rgb, levels>& user) {
  return set == 1 ? level_colours_set1 : set == 2 ? level_colours_set2 : user;
}

void paint_swatch(int32_t k, const Rgb& c) { res::put_colours(first_swatch + k, rgb_value(c), rgb_value(c)); }

}  // namespace

// Lets the user pick one of three colour sets and edit the third. Edits go into a local copy; OK
// loads the chosen set into the live palette and the settings, and the user's colours are stored
// after the dialog has closed.
void Level_Colours_Dialog() {
  NelvinProgram& p = program();
  Fourier_Gui_Settings& st = p.settings;
  res::load_dialog(colours_dialog);
  res::show_dialog(res::Show::SemiModeless);
  // Kept because OK overwrites st.level_set, and the test at the end needs to know whether the set
  // changed.
  const int32_t start_set = st.level_set;
  res::put_radio(start_set == 2 ? set2_radio : start_set == 3 ? user_radio : set1_radio);
  std::array<Rgb, levels> edited = st.user;
  if (p.plot.user_set)
    for (int32_t k = 0; k < levels; ++k) paint_swatch(k, edited[std::size_t(k)]);
  bool changed_colour = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == colours_dialog) break;
    // Messages of other windows are read and dropped here, so the levels dialog that opened this
    // one does not react until this loop ends.
    if (m.kind != kit::MsgKind::PushButton || m.win != colours_dialog) continue;
    res::select_dialog(colours_dialog);
    if (m.value1 == kit::id_cancel) break;
    if (m.value1 == kit::id_ok) {
      const int32_t r = res::get_radio(set1_radio);
      st.level_set = r == set2_radio ? 2 : r == user_radio ? 3 : 1;
      // The edited copy is passed, not st.user, which does not hold the new colours until the
      // dialog has closed.
      const auto colours = colour_set(st.level_set, edited);
      for (int32_t k = 0; k < levels; ++k) {
        const int32_t v = rgb_value(colours[std::size_t(k)]);
        res::graphics().set_palette(level_palette_base + 1 + k, v);
        // The live palette and the settings must get the same value, as the start-up rebuilds the
        // palette from the settings. Level k = 0 goes to entry level_palette_base + 1.
        st.palette[std::size_t(level_palette_base + 1 + k)] = v;
      }
      break;
    }
    // A swatch: its colour in the chooser, while the user set is chosen.
    const int32_t k = m.value1 - first_swatch;
    // Button 1230 gives k = 8; set1_radio gives -24 and user_radio gives 20, so both fall outside
    // the swatches and are ignored.
    if (k < 0 || k >= levels || res::get_radio(set1_radio) != user_radio) continue;
    int32_t colour = rgb_value(edited[std::size_t(k)]);
    if (res::choose_colour(colour)) {
      edited[std::size_t(k)] = rgb_split(colour);
      res::select_dialog(colours_dialog);
      paint_swatch(k, edited[std::size_t(k)]);
      changed_colour = true;
    }
  }
  res::graphics().fill(gfx::FillKind::Outline);
  res::select_window(0);
  res::select_dialog(colours_dialog);
  res::unload_dialog();
  if (st.level_set == 3 && (st.level_set != start_set || changed_colour)) {
    st.user = edited;
    p.plot.user_set = true;
    p.gs.settings_changed = mark_true;
  }
}

void Level_Style_Dialog() {
  NelvinProgram& p = program();
  // A zero width or type means that the level was not set in this dialog, and its stored style is
  // then left alone.
  std::array<std::array<int32_t, 2>, levels> work{};  // width, type
  res::load_dialog(style_dialog);
  res::put_range(level_field, 1, levels);
  res::put_range(width_field, 1, 5);
  res::show_dialog(res::Show::SemiModeless);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == style_dialog) break;
    if (m.kind != kit::MsgKind::PushButton || m.win != style_dialog) continue;
    if (m.value1 == kit::id_cancel) break;
    // OK records the level shown and keeps the dialog open for the next one; finish_button records
    // it and closes.
    if (m.value1 != kit::id_ok && m.value1 != finish_button) continue;
    res::select_dialog(style_dialog);
    const int32_t level = res::get_integer(level_field);
    const int32_t width = res::get_integer(width_field);
    // The line types follow the order of the radio ids from solid_radio: 1247 gives type 1, 1249
    // gives type 3.
    const int32_t type = res::get_radio(solid_radio) - solid_radio + 1;
    if (level >= 1 && level <= levels && res::last_error() == res::no_error)
      work[std::size_t(level - 1)] = {width, type};
    if (m.value1 == finish_button) break;
  }
  // unload_dialog takes no id, so the dialog to be unloaded has to be selected first.
  res::select_dialog(style_dialog);
  res::unload_dialog();
  for (std::size_t k = 0; k < std::size_t(levels); ++k) {
    Level_Style& s = p.settings.styles[k];
    // Only a real difference marks the settings as changed, because that mark makes the exit
    // sequence ask whether to save them.
    if (work[k][0] > 0 && work[k][0] != s.width) {
      s.width = work[k][0];
      p.gs.settings_changed = mark_true;
    }
    if (work[k][1] > 0 && work[k][1] != s.type) {
      s.type = work[k][1];
      p.gs.settings_changed = mark_true;
    }
  }
}

// Edits the level count and range directly in the plot state, puts them back unless OK was
// pressed, and redraws the plot. Isosurface mode has its own dialog and leaves before anything is
// loaded here.
void Fourier_Levels_Dialog() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  if (ps.mode == draw_mode::isosurface) return isosurface_levels_dialog();
  const float sigma = sigma_of(p.map);
  res::load_dialog(levels_dialog);
  res::put_range(count_field, 1, levels);
  // This copy must be taken before the range is filled in or converted below, or Cancel would
  // restore the converted numbers.
  const Fourier_Plot_State kept = ps;
  if (!ps.user_range) {
    // Without a range from the user, the map's own extremes are offered in both units: a maximum
    // of 0.6 with a sigma of 0.2 shows as 3.
    ps.dens_min = p.map.rho_min;
    ps.dens_max = p.map.rho_max;
    ps.sig_min = ps.dens_min / sigma;
    ps.sig_max = ps.dens_max / sigma;
  } else {
    ps.sig_min /= sigma;
    ps.sig_max /= sigma;
  }
  bool sigma_units = ps.sigma;
  show_levels(ps, sigma_units);
  if (ps.mode != draw_mode::contour) res::put_state(style_button, kit::FieldState::Disabled);
  res::show_dialog(res::Show::SemiModeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest && m.win == levels_dialog) break;
    if (m.win != levels_dialog) continue;
    res::select_dialog(levels_dialog);
    if (m.kind == kit::MsgKind::FieldChanged) {
      // The focus on the other unit's radio: the range in that unit.
      if ((m.value2 == sigma_radio) != sigma_units && (m.value2 == sigma_radio || m.value2 == density_radio)) {
        sigma_units = m.value2 == sigma_radio;
        show_levels(ps, sigma_units);
      }
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 == kit::id_cancel) break;
    if (m.value1 == colours_button) {
      Level_Colours_Dialog();
      continue;
    }
    if (m.value1 == style_button) {
      Level_Style_Dialog();
      continue;
    }
    if (m.value1 != kit::id_ok) continue;
    const int32_t n = res::get_integer(count_field);
    const bool by_sigma = res::get_radio(density_radio) == sigma_radio;
    const float lo = float(res::get_real(min_field)), hi = float(res::get_real(max_field));
    // A count outside the range is brought to the nearest limit: 0 becomes 1, and 25 becomes 20
    // with 20 levels.
    ps.nlevels = std::clamp(n, 1, levels);
    if (by_sigma) {
      // A range typed in sigma units is stored as density: with a sigma of 0.2, a typed 3 is kept
      // as 0.6.
      ps.sig_min = lo * sigma;
      ps.sig_max = hi * sigma;
    } else {
      ps.dens_min = lo;
      ps.dens_max = hi;
    }
    ps.sigma = by_sigma;
    ps.user_range = true;
    ok = true;
    break;
  }
  if (!ok) {
    // The fields are restored one by one because assigning the whole copy would also undo
    // user_set, which the colours dialog may have raised in the meantime.
    ps.nlevels = kept.nlevels;
    ps.sigma = kept.sigma;
    ps.user_range = kept.user_range;
    ps.dens_min = kept.dens_min;
    ps.dens_max = kept.dens_max;
    ps.sig_min = kept.sig_min;
    ps.sig_max = kept.sig_max;
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::select_dialog(levels_dialog);
  res::unload_dialog();
  // The redraw follows Cancel too, as colours and line styles changed through the nested dialogs
  // stay in force.
  redraw_fourier_plot();
}

}  // namespace nelvin
