// The state the redraw leaves behind for every drawing routine, the mouse procedures and
// the hard copies: the walk over the patterns, the data extremes and windows, the
// graduations, the data-to-window mapping and the style of the pattern being drawn.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvm {

// A point whose Y-scale transform cannot be undone (ln of a value at or below 1e-5, Y.Q**2
// at X = 0): its slot, X, the value the transform left and the intensity to give back.
struct Kept_intensity {
  int32_t pattern = 0, point = 0;
  float x = 0, shown = 0, y = 0;
};

struct Drawing_state_params {
  // The intensities the Y-scale mode in force could not keep, given back on its undo.
  std::vector<Kept_intensity> y_scale_kept;
  // The reflection tics highlighted under the cursor (their X, Y) and the phase of the first:
  // the zoom procedure's own scratch, never the saved copy of the data in tmp_X and tmp_Y.
  std::vector<std::pair<float, float>> tic_highlight;
  int32_t tic_highlight_phase = 0;
  // The items a left click listed (their pop-up texts) and their count; released by a right
  // click. A move over refinement-profile tics also sets the count.
  std::vector<std::string> selection_menu;
  int32_t nb_listed = 0;
  // The walk over the patterns: from first_file to last_file by step_file (+1 or -1).
  int32_t first_file = 0, last_file = 0, step_file = 1;
  // The data window shown, and the last one the user chose.
  float zoom_Xmin = 0, zoom_Xmax = 0, zoom_Ymin = 0, zoom_Ymax = 0;
  float user_zoom_xmin = 0, user_zoom_xmax = 0, user_zoom_ymin = 0, user_zoom_ymax = 0;
  float max_sigY = 0;  // the largest standard deviation of the displayed patterns
  // Graduations: step, first and last graduation in use, the user's fixed ones.
  float div_x = 0, div_y = 0;
  // False when the axis has no graduation to draw (an empty or inverted data window).
  bool grad_X_shown = true, grad_Y_shown = true;
  float borne_inf_x = 0, borne_sup_x = 0, borne_inf_y = 0, borne_sup_y = 0;
  float first_grad_X = 0, last_grad_X = 0, first_grad_Y = 0, last_grad_Y = 0;
  // The mapping: data values at the frame's edges and portions per data unit.
  float first_X = 0, last_X = 0, first_y = 0, last_y = 0;
  float coef_gr_X = 0, coef_gr_Y = 0;
  float pixel_X = 0, pixel_Y = 0;     // the position of the item being drawn (portions)
  float Critere_x = 0, critere_y = 0;  // click tolerances of the mouse procedures
  // The first and last point of the difference curve drawn in this redraw.
  int32_t premier_point = 0, dernier_point = 0;
  // The style of the pattern being drawn (get_plot_features).
  int32_t current_color = 0, current_type = 0;
  float current_size = 0;
  int32_t current_style = 0, current_pen_width = 0;
  // The hard copies' frames: the PostScript page's in points, the HP-GL file's in plotter
  // units (edges, width, height, units per data unit); kept after the export.
  float X1PS = 0, X2PS = 0, Y1PS = 0, Y2PS = 0, Largeur_cadre_ps = 0, Hauteur_cadre_ps = 0;
  float coef_gr_X_PS = 0, coef_gr_Y_PS = 0;
  float X1HP = 0, X2HP = 0, Y1HP = 0, Y2HP = 0, Largeur_cadre_HP = 0, Hauteur_cadre_HP = 0;
  float coef_gr_X_HP = 0, coef_gr_Y_HP = 0;
  // The stream the hard-copy lines go to while an export writes (Hard_copy_output), else none.
  std::ostream* hard_copy_stream = nullptr;
  // The smaller fonts made for legends too wide for the frame, by (font, points).
  std::map<std::pair<int32_t, int32_t>, int32_t> narrowed_fonts;
  // The Y text the I.Q**2 scale keeps from the previous read-out.
  std::string readout_y_text = "Y = ";
};

}  // namespace tvm
