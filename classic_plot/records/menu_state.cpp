// The states of the menu items and toolbar buttons that follow what is loaded and plotted,
// and the status-bar layouts (the button groups shown and hidden together are in
// records/menu_module.cpp).
//
// Items are addressed by command number, or by position in their drop-down where the
// steps name positions; positions count separators, and a separator's state shows nothing.
// A later step overrides an earlier one for the same item; an item no step touches keeps
// its state.
#include "classic_plot/records/menu_state.h"

#include <initializer_list>
#include <string>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr int32_t enabled = it::menu_flag::enabled, greyed = it::menu_flag::greyed, checked = it::menu_flag::checked;
constexpr int32_t shown = it::tool_state::shown, hidden = it::tool_state::hidden;
constexpr int32_t profile_fit_button = 23;  // powder toolbar, command 612

// Gives one of two states, so an item set through it never keeps an earlier one.
int32_t enabled_if(bool condition) { return condition ? enabled : greyed; }

// Goes through menu_item, which throws when the tree lacks the command; the two public refresh
// functions therefore test menu_tree_defined before any call here.
void set(int32_t command, int32_t state) { it::update_menu_item(menu_item(command), state); }
void set(std::initializer_list<int32_t> commands, int32_t state) {
  for (int32_t c : commands) set(c, state);
}
// Both ends are included, and every number between them must exist in the tree: a gap would throw
// halfway, leaving the items before it already changed.
void set_range(int32_t first, int32_t last, int32_t state) {
  for (int32_t c = first; c <= last; ++c) set(c, state);
}
// Positions from 1, separators included.
void set_positions(it::Menu& menu, int32_t first, int32_t last, int32_t state) {
  // Position 1 is element 0. This route also reaches items that have no command number, such as
  // separators and the openers of drop-downs.
  for (int32_t i = first; i <= last; ++i) it::update_menu_item(menu[static_cast<std::size_t>(i - 1)], state);
}
// The refresh in its steps, grouped by menu.
void refresh_file_menu(const Tavimore_params& p, Menu_module& m) {
  // With no pattern loaded this block is skipped and its items keep the state redefinition_menus
  // gave them.
  if (p.Npat >= 1) {
    set_positions(m.file_menu, 11, 25, enabled);
    set({119, 120, 121, 122, 125, 126, 132, 133, 134}, enabled);
    set(117, enabled_if(p.sup || p.nb_pattern_to_plot == 1));
  }
  // Has to follow the block above, which enables 121 and 122 for any loaded pattern. With three
  // patterns loaded and two plotted, they are enabled there and greyed here.
  if (p.nb_pattern_to_plot != 1 || !p.data_2theta || p.X_space != 1) set({121, 122}, greyed);
  if (p.Npat > 1) set(113, enabled);
  if (p.pelvora_calcul) set({125, 126}, enabled);
  // Overrides the line for 113 above: with Npat 3 and two sections to plot, 113 is enabled first
  // and then greyed.
  if (p.file_type.MPD) {
    set(114, enabled);
    set(113, enabled_if(p.nb_section_to_plot == 1));
  }
}

// Items 213 and 216 are set twice. The unconditional settings further down decide their final
// state, whatever the blocks on Npat and X_space gave them.
void refresh_plot_and_options(const Tavimore_params& p) {
  const bool korvalin = p.prof_fit_type.Korvalin;
  if (p.Npat > 0) {
    set({201, 202, 213}, enabled);
    set({216, 217, 218, 219}, enabled_if(p.X_space == 1));
  }
  if (p.Npat > 1) {
    set({204, 207, 208, 209, 210}, enabled);
    set(211, enabled_if(!p.file_type.PLV && !korvalin));
  }
  if (p.X_space == 1 && p.data_2theta) set(203, enabled);
  set(205, enabled);
  set(213, enabled_if(!p.file_type.MPD && !korvalin));
  set(216, enabled_if(!korvalin));
  set_range(306, 311, enabled);
  set(316, enabled);
  set_range(302, 305, enabled);
}

void refresh_points_menu(const Tavimore_params& p, Menu_module& m) {
  // For a MIC file the whole menu keeps its state, greyed items included.
  if (p.file_type.MIC) return;
  set_positions(m.points_menu, 1, 11, enabled);
  set_range(410, 414, enabled);
  // Comes after positions 1-11 are enabled, because position 4 is among them. The test also holds
  // for Npat 0, not just for several patterns.
  if (p.Npat != 1) {
    set(401, greyed);
    set_positions(m.points_menu, 4, 4, greyed);  // a separator: nothing shows
  }
  set({415, 416, 417}, enabled_if(p.peak_search || p.background_search));
}

void refresh_x_space_menu(const Tavimore_params& p) {
  set(501, enabled_if(!p.prof_fit_type.Korvalin));
  if (!p.file_type.MIC) {
    // A KV_Xtal plot greys 502-507 unless sintheta_plot is set, in which case it is treated like
    // the other data. In the enabling branch, an X_space other than 1 leaves the range as it was.
    if (!p.KV_Xtal || p.sintheta_plot) {
      if (p.X_space == 1) set_range(502, 507, enabled);
    } else {
      set_range(502, 507, greyed);
    }
    if (p.nb_pattern_to_plot == 1) {
      if (p.data_2theta) set(512, enabled);
    } else {
      set(512, greyed);
    }
  }
  const bool one = p.nb_pattern_to_plot == 1;
  // WHP_plot takes precedence: with both flags set, the second branch runs. With neither set,
  // 508-511 keep their state.
  if (!p.WHP_plot && p.ASS_plot) {
    set(508, enabled);
    set({509, 510}, greyed);
    // With several patterns plotted, 511 is neither enabled nor greyed here and keeps its earlier
    // state.
    if (one) set(511, enabled);
  } else if (p.WHP_plot) {
    set(508, greyed);
    if (one) set(509, enabled);
    set(510, enabled);
    set(511, greyed);
  }
}

void refresh_calculations_menu(const Tavimore_params& p, Menu_module& m) {
  // For a MIC file only 626 is updated, and the rest of the menu is left alone. For other files
  // 626 is greyed at the end.
  if (p.file_type.MIC) {
    set(626, enabled_if(p.Npat == 1));
    return;
  }
  // The pattern count drives the menu: n = 2 enables 601, 602 and 603, while n = 3 greys 602 and
  // enables the other two.
  const int32_t n = p.nb_pattern_to_plot;
  set({601, 603}, enabled_if(n >= 2));
  set(602, enabled_if(n == 2));
  set({604, 608, 609}, enabled);
  constexpr int32_t smoothing = 6;  // the opener of the smoothing drop-down
  if (n == 1) {
    set({605, 606, 607}, enabled);
    set_positions(m.calcul_menu, smoothing, smoothing, enabled);
    set_positions(m.calcul_menu, 1, 13, enabled);
    set({616, 617, 618, 619, 620, 627}, enabled);
    set_powder_button(profile_fit_button, shown);
    // Undoes the showing of the button just above, so it must come second. For a file that is not
    // PELVORA, X_space 4 greys 612 and hides the button, while 1, 6 and 7 leave it shown.
    if (!p.file_type.PELVORA && p.X_space != 1 && p.X_space != 6 && p.X_space != 7) {
      set(612, greyed);
      set_powder_button(profile_fit_button, hidden);
    }
    set({621, 622}, enabled);
  } else {
    set(605, greyed);
    set_positions(m.calcul_menu, smoothing, smoothing, greyed);
    set_positions(m.calcul_menu, 9, 13, greyed);
    set({616, 627}, greyed);
    set({617, 618, 619, 620}, enabled);
    set_powder_button(profile_fit_button, hidden);
    set({621, 622}, greyed);
  }
  set(613, enabled_if(p.file_type.PLV || p.pelvora_calcul));
  set(626, greyed);
}

void refresh_profile_and_text_menus(const Tavimore_params& p) {
  const auto& f = p.file_type;
  // For other profile types 701-709 are not touched. Apart from 707 nothing here greys them; that
  // is left to redefinition_menus.
  if (p.prof_fit_type.JANA2000_2006 || p.prof_fit_type.Korvalin) {
    set_range(701, 706, enabled);
    set(707, enabled_if(p.KV_Xtal && !p.sintheta_plot));
    set({708, 709}, enabled);
  }
  set(800, enabled_if(p.nb_pattern_to_plot == 1 || f.RIETVELD));
  set(801, enabled_if(f.RIETVELD || f.MIC || p.peak_search || f.PLV || p.reflexion_file));
  set(802, enabled_if(p.X_space == 1 && p.data_2theta && (f.PLV || f.RIETVELD || p.peak_search)));
  set(803, p.legend_filename.write ? checked : enabled);
  set({804, 805, 806, 820}, enabled);
  set_range(807, 812, enabled);
  set_range(813, 818, enabled);
  // Only ever enables 819. When the indices are not written it keeps its state, and
  // redefinition_menus is what greys it again.
  if (p.indices_hkl.write) set(819, enabled);
}

}  // namespace

void modification_menus() {
  // Before the tree is filled, the first set call would throw in menu_item, so the function
  // returns with nothing changed.
  if (!menu_tree_defined()) return;
  const Tavimore_params& p = tavimore_params();
  Menu_module& m = menu_module();
  refresh_file_menu(p, m);
  refresh_plot_and_options(p);
  refresh_points_menu(p, m);
  refresh_x_space_menu(p);
  refresh_calculations_menu(p, m);
  refresh_profile_and_text_menus(p);
}

// Reads nothing from the store: the states are fixed, whatever is still loaded. It gives
// modification_menus a known start, since many of its steps only enable items and rely on this
// function to grey them.
void redefinition_menus() {
  if (!menu_tree_defined()) return;
  Menu_module& m = menu_module();
  set(110, enabled);
  set({113, 114}, greyed);
  set_positions(m.file_menu, 12, 17, greyed);
  set_range(119, 123, greyed);
  set({125, 126}, greyed);
  set_positions(m.file_menu, 18, 20, enabled);
  set_positions(m.file_menu, 21, 22, greyed);
  set_range(132, 134, greyed);

  set_positions(m.plot_menu, 1, 6, greyed);
  set({213, 216, 217, 218}, greyed);
  set_positions(m.plot_menu, 19, 19, greyed);  // a separator: nothing shows
  set_range(207, 211, greyed);

  set_range(306, 311, greyed);
  set(316, greyed);
  set_range(302, 305, greyed);

  set_positions(m.points_menu, 1, 10, greyed);
  set_positions(m.points_menu, 13, 15, greyed);
  set_range(410, 414, greyed);

  // Greys the whole range, including 508-512, which refresh_x_space_menu leaves unchanged in some
  // plot modes.
  set_range(501, 512, greyed);

  set_positions(m.calcul_menu, 1, 14, greyed);
  set({616, 617, 618, 619, 620, 626}, greyed);
  // The toolbar button goes with the calculations menu, as in refresh_calculations_menu, so it
  // does not stay visible with nothing loaded.
  set_powder_button(profile_fit_button, hidden);
  set({606, 607, 621, 622}, greyed);

  set_range(701, 709, greyed);
  set_positions(m.text_menu, 1, 7, greyed);
  set(820, greyed);
  set_range(807, 812, greyed);
  set_range(813, 819, greyed);
}

void effacer_ecran() {
  Tavimore_params& p = tavimore_params();
  // The four calls below flip their groups, so each flag is first forced to true to make them
  // hide. All four flags end false, and the next flip of a group shows it.
  p.powder_toolbar_enabled = p.hkl_buttons = p.PRF_buttons = p.dist_buttons = true;
  modif_powder_toolbar();
  modif_toolbar("hkl");
  modif_toolbar("prf");
  modif_toolbar("dist");
  // The retained picture emptied: a new one, closed with nothing drawn.
  if (p.fenetre_principale != 0 && it::window_exists(p.fenetre_principale))
    it::end_picture(it::begin_picture(p.fenetre_principale));
}

namespace {
void status_field(int32_t field, int32_t kind, double width, const std::string& text) {
  // Fields are counted from 1, so field 6 is element 5. The bar has six, and field must lie in
  // 1-6.
  it::StatusField& f = menu_module().status_bar[static_cast<std::size_t>(field - 1)];
  it::set_status_field(f, kind, width, text);
}
// A field whose text is not given keeps it.
void status_field(int32_t field, int32_t kind, double width) {
  status_field(field, kind, width, menu_module().status_bar[static_cast<std::size_t>(field - 1)].text);
}
}  // namespace

void general_status_bar() {
  namespace k = it::status_kind;
  // The first four fields pass no text and keep the one they have. The widths add up to 1: four of
  // 0.1 and two of 0.3.
  status_field(1, k::date, 0.1);
  status_field(2, k::time, 0.1);
  status_field(3, k::num_lock, 0.1);
  status_field(4, k::caps_lock, 0.1);
  status_field(5, k::text, 0.3, " ");
  status_field(6, k::text, 0.3, " ");
  // The count must match the fields laid out above; the three-field layouts set it to 3.
  tavimore_params().nb_status_in_status_bar = 6;
}

void new_status() {
  // Fields 1-3 are taken over from the six-field layout, with widths 0.5 + 0.25 + 0.25 = 1. Fields
  // 4-6 keep their contents, and only the count leaves them out.
  status_field(1, it::status_kind::text, 0.5, "Mouse: Left : select point / Right: Valid & exit");
  status_field(2, it::status_kind::text, 0.25, " ");
  status_field(3, it::status_kind::text, 0.25, " ");
  tavimore_params().nb_status_in_status_bar = 3;
}

// Blanks the texts but keeps the three-field layout and its count. Going back to the date, time
// and lock fields takes a call to general_status_bar.
void clear_status() {
  status_field(1, it::status_kind::text, 0.5, " ");
  status_field(2, it::status_kind::text, 0.25, " ");
  status_field(3, it::status_kind::text, 0.25, " ");
  tavimore_params().nb_status_in_status_bar = 3;
}

}  // namespace tvm
