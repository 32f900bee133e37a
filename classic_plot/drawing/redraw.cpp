// The redraw driver: the drawing order, the data extremes and the margins of each kind of
// plot, the frame's place, the graduations, the painting of the whole picture in one
// bracket, and the mouse procedure the mode flags choose for the plot window.
#include <algorithm>
#include <cmath>
#include <limits>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/fitting/tof_diffraction.h"

namespace tvm {

namespace {

namespace it = kit::items;
namespace m = mapping;

using m::counted;
using m::for_each_walked;
using m::in_slot;
using m::no_maximum;
using m::no_minimum;
inline constexpr int32_t picking_mask = 6656;  // left, middle and right clicks
inline constexpr int32_t zoom_mask = 39424;    // the clicks, moves and left drags
inline constexpr int32_t hkl_font_command = 819;
inline constexpr int32_t max_named_file_patterns = 17;

Tavimore_params& P() { return tavimore_params(); }

// Loops over the patterns must take their direction from step_file: in reverse order first_file is
// the highest slot and the step is -1, so a plain upward loop would stop at once.
void set_drawing_order(Tavimore_params& p) {
  const int32_t last = m::last_slot(p);
  if (p.plot_in_positive_order) {
    p.first_file = 1;
    p.last_file = last;
    p.step_file = 1;
  } else {
    p.first_file = last;
    p.last_file = 1;
    p.step_file = -1;
  }
}

// Margins of the plots that are not bare data windows.
void apply_margins(Tavimore_params& p) {
  if (p.file_type.MIC) {
    // Both lower limits start at zero; the upper ones keep the data's extremes.
    p.Xmini = p.Ymini = p.zoom_Xmin = p.zoom_Ymin = p.user_zoom_xmin = p.user_zoom_ymin = 0;
  } else if (p.file_type.KVSEQ_mic || p.file_type.KVSEQ_dist || p.file_type.KVSEQ_hkl || p.file_type.KVSEQ_SEQ) {
    // The upper margin uses the lowered minimum: 0.11 of the first range.
    p.Xmini = p.Xmini - 0.1f * (p.Xmaxi - p.Xmini);
    p.Xmaxi = p.Xmaxi + 0.1f * (p.Xmaxi - p.Xmini);
    p.zoom_Xmin = p.user_zoom_xmin = p.Xmini;
    p.zoom_Xmax = p.user_zoom_xmax = p.Xmaxi;
  }
  if (p.trace_sigma) {
    // The range first grows by the largest sigma so that the error bars fit, then by the margin.
    // With limits 0 and 100 and max_sigY 10 it becomes -10 to 110, then -22 to 123.2. The order
    // matters, because each line reads the result of the one before.
    p.Ymini = p.Ymini - p.max_sigY;
    p.Ymaxi = p.Ymaxi + p.max_sigY;
    p.Ymini = p.Ymini - 0.1f * (p.Ymaxi - p.Ymini);
    p.Ymaxi = p.Ymaxi + 0.1f * (p.Ymaxi - p.Ymini);
    p.zoom_Ymin = p.user_zoom_ymin = p.Ymini;
    p.zoom_Ymax = p.user_zoom_ymax = p.Ymaxi;
  }
}

void place_frame(Tavimore_params& p) {
  Frame& c = p.cadre;
  // The width is taken from largeur_tmp on each redraw, so leaving the half-width plot restores
  // the usual one. A width of 0.5 centres the frame between 0.25 and 0.75.
  c.largeur = p.KV_Xtal && p.F2calc_F2obs_plot ? 0.5f : c.largeur_tmp;
  c.gauche = 0.5f - 0.5f * c.largeur;
  c.droite = 0.5f + 0.5f * c.largeur;
  // Both tolerances follow the size of the frame: a width of 0.5 gives 0.0025.
  p.Critere_x = 0.005f * c.largeur;
  p.critere_y = 0.01f * c.hauteur;
}

void show_toolbars(Tavimore_params& p) {
  if (p.multi_pattern || p.multi_prf_in_folder) {
    p.PRF_buttons = false;
    modif_toolbar("prf");
  }
  if (p.file_type.D6t2) {
    p.hkl_buttons = false;
    modif_toolbar("hkl");
  }
  if (p.data_single_crystal) set_single_crystal_toolbar();
}

using Mouse_procedure = int32_t (*)(const it::MouseEvent&);
// The names must match those of mouse_procedure_choice. A name not listed here ends in mouse_zoom
// without any error, so a new mode needs an entry in both functions.
Mouse_procedure mouse_procedure(const std::string& name) {
  if (name == "mouse_background") return mouse_background;
  if (name == "selected_points_proc") return selected_points_proc;
  if (name == "integration_proc") return integration_proc;
  if (name == "cwl_pelvora_proc") return cwl_pelvora_proc;
  if (name == "tof_pelvora_proc") return tof_diffraction::tof_pelvora_proc;
  if (name == "add_peaks_proc") return add_peaks_proc;
  if (name == "remove_peaks_proc") return remove_peaks_proc;
  return mouse_zoom;
}

}  // namespace

// Finds the Y limits over the shown patterns, taking only the points that counted accepts. The
// zoom window follows the result unless fichier_tvm is set, in which case it keeps its limits.
void calcul_yextrema() {
  Tavimore_params& p = P();
  p.Ymini = no_minimum;
  p.Ymaxi = no_maximum;
  for_each_walked(p, [&](int32_t k) {
    if (!m::shown(p, k)) return;
    const int32_t n = m::points_of(p, k);
    for (int32_t i = 1; i <= n; ++i) {
      if (!counted(p, i, k)) continue;
      // The running value comes first in min and max: when Y is not a number the comparison is
      // false and the running value is kept.
      p.Ymini = std::min(p.Ymini, p.Y(i, k));
      p.Ymaxi = std::max(p.Ymaxi, p.Y(i, k));
    }
  });
  // The limits still stand crossed when no point was counted; 0 to 1 then gives the frame a usable
  // height.
  if (p.Ymaxi < p.Ymini) {
    p.Ymini = 0;
    p.Ymaxi = 1;
  }
  test_min_max(p.Xmini, p.Xmaxi, p.Ymini, p.Ymaxi);
  if (!p.fichier_tvm) {
    p.zoom_Ymin = p.Ymini;
    p.zoom_Ymax = p.Ymaxi;
  }
}

// Fits the Y window to the shown points strictly inside the X window. Points lying exactly on a
// limit are left out, and Ymini and Ymaxi are not touched.
void calcul_yextrema_range() {
  Tavimore_params& p = P();
  float lo = no_minimum, hi = no_maximum;
  for_each_walked(p, [&](int32_t k) {
    if (!m::shown(p, k)) return;
    const int32_t n = m::points_of(p, k);
    for (int32_t i = 1; i <= n; ++i) {
      const float x = p.X(i, k);
      if (!(p.zoom_Xmin < x && x < p.zoom_Xmax)) continue;
      lo = std::min(lo, p.Y(i, k));
      hi = std::max(hi, p.Y(i, k));
    }
  });
  // No point inside the X window: the Y window stays as it was.
  if (hi < lo) return;
  p.zoom_Ymin = lo;
  p.zoom_Ymax = hi;
}

// Sets two different ranges: the zoom window from the shown points inside the X window, then
// Ymini, Ymaxi and the user zoom from the points of all slots, hidden patterns included.
void get_ymin_ymax() {
  Tavimore_params& p = P();
  calcul_yextrema_range();
  p.Ymini = std::numeric_limits<float>::max();
  p.Ymaxi = -std::numeric_limits<float>::max();
  const int32_t slots = p.Y.allocated() ? p.Y.ubound(2) : 0;
  for (int32_t k = 1; k <= slots; ++k) {
    const int32_t n = m::points_of(p, k);
    for (int32_t i = 1; i <= n; ++i) {
      p.Ymini = std::min(p.Ymini, p.Y(i, k));
      p.Ymaxi = std::max(p.Ymaxi, p.Y(i, k));
    }
  }
  p.user_zoom_ymin = p.Ymini;
  p.user_zoom_ymax = p.Ymaxi;
}

// The first flag that is set wins, so the order of the tests is the priority when several modes
// are on. A cursor of 0 tells arm_mouse_procedure to leave the present cursor alone.
Mouse_choice mouse_procedure_choice() {
  const Tavimore_params& p = P();
  const int32_t cross = it::cursor_cross;
  if (p.create_Background) return {"mouse_background", cross, picking_mask};
  if (p.select_points) return {"selected_points_proc", cross, picking_mask};
  if (p.integration) return {"integration_proc", cross, picking_mask};
  if (p.pelvora_calcul)
    return {p.data_2theta || p.data_single_crystal ? "cwl_pelvora_proc" : "tof_pelvora_proc", cross, picking_mask};
  if (p.add_peaks) return {"add_peaks_proc", cross, picking_mask};
  if (p.remove_peaks) return {"remove_peaks_proc", cross, picking_mask};
  return {"mouse_zoom", p.modif_curseur ? 0 : it::cursor_arrow, zoom_mask};
}

void arm_mouse_procedure() {
  Tavimore_params& p = P();
  const Mouse_choice c = mouse_procedure_choice();
  if (c.cursor != 0) {
    p.curseur = it::load_cursor(c.cursor);
    it::change_main_window(p.fenetre_principale, p.curseur);
  }
  const Mouse_procedure proc = mouse_procedure(c.procedure);
  // proc is captured by value, because the handler is called after this function has returned.
  it::capture_mouse(p.fenetre_principale, [proc](const it::MouseEvent& e) { return proc(e); }, c.mask);
}

// Paints from back to front: the background first, then curves, frame, rule lines and texts, so
// that later items stay visible over earlier ones.
void plot_patterns(Surface& s) {
  Tavimore_params& p = P();
  const Frame& c = p.cadre;
  s.pen(p.back_plot_color);
  s.brush(p.back_plot_color);
  s.rectangle(c.gauche, c.haut, c.droite, c.bas);
  // The zero line spans the difference curve drawn in this picture.
  p.premier_point = p.dernier_point = 0;
  trace_des_points(s);
  new_trace_cadre(s);
  if (p.KV_Xtal && p.F2calc_F2obs_plot && p.plot_equiF2_line) {
    s.pen(255, 0, 0.001);
    s.line(c.gauche, c.bas, c.droite, c.haut);
  }
  if (p.plot_zero_difference) trace_zero_difference(s);
  if (p.draw_horiz_line) trace_ligne_horizontale(s);
  if (p.draw_vert_line) trace_ligne_verticale(s);
  display_legendes(s);
  // These lines change the stored flag, not a local copy, so ecrire_texte_ps follows the same
  // choice on the page. Order matters: 20 patterns switch the names off, but a RIETVELD file then
  // takes the setting of legend_PRF_filename whatever the count.
  if (p.nb_pattern_to_plot > max_named_file_patterns) p.legend_filename.write = false;
  if (p.file_type.RIETVELD) p.legend_filename.write = p.legend_PRF_filename.write;
  if (p.legend_filename.write) display_file_name(s);
  const bool labels = p.indices_hkl.write || p.write_position || p.peak_search_write_d;
  if (labels) display_reflexion_text(s);
  if (menu_tree_defined()) it::update_menu_item(menu_item(hkl_font_command), labels ? 0 : 1);
  if (p.centroide) calcul_centroide(s);
  close_window(p.reading_data_box);
  close_window(p.tmp_window);
}

// Each stage feeds the next: drawing order, extremes, margins, frame, graduations, then the
// painting. With zoom or focus on, extremes and margins are skipped so that the chosen window
// survives the redraw.
void dessin() {
  Tavimore_params& p = P();
  set_drawing_order(p);
  if (!p.zoom && !p.focus) {
    calcul_extrema();
    // Without valid data the redraw stops here, and the previous picture stays.
    if (!p.Lecture_ok) return;
    if (p.powder_toolbar_enabled) modif_powder_toolbar();
    apply_margins(p);
  } else if (!p.powder_toolbar_enabled) {
    modif_powder_toolbar();
  }
  show_toolbars(p);
  place_frame(p);
  new_graduations();
  // trace_cadre_ps divides by these spans to place graduations by value, so they are renewed on
  // each redraw from the zoom limits in force.
  p.delta_x = p.zoom_Xmax - p.zoom_Xmin;
  p.delta_y = p.zoom_Ymax - p.zoom_Ymin;
  // A negative range marks one not yet set. It takes the span of the present window and is not
  // changed by later redraws while it stays at zero or above.
  if (p.X_range < 0) p.X_range = p.delta_x;
  if (p.Y_range < 0) p.Y_range = p.delta_y;
  if (p.liste_hkl_window != 0 && it::window_exists(p.liste_hkl_window)) liste_hkl();
  p.click_on_tic = p.click_on_background_point = false;
  // Before the main window opens (a command line or command file still loading) there is
  // nothing to paint: the state is ready for the first picture.
  if (p.fenetre_principale == 0 || !it::window_exists(p.fenetre_principale)) return;
  // begin_picture and end_picture form a pair, so no return may be added between them. The early
  // return above comes before the bracket is opened.
  Surface s(it::begin_picture(p.fenetre_principale));
  plot_patterns(s);
  arm_mouse_procedure();
  it::end_picture(s.handle());
}

}  // namespace tvm
