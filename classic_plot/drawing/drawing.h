// The plot's drawing core: the redraw driver and its painter, the data extremes, the pattern
// curves (lines, bars, areas, markers, error bars, section lines, reference lines), the frame
// with its graduations, and the continuous-line form of a curve.
//
// Positions are portions of the plot window's client area (x from the left, y from the top).
// A data point (x, y) lies at pX = gauche + (x - first_X) coef_gr_X, pY = bas - (y - first_y)
// coef_gr_Y, the mapping new_graduations sets in every redraw.
#pragma once

#include <cstdint>

#include "classic_plot/utilities/surface.h"

namespace tvm {

// --- the redraw -----------------------------------------------------------------------
// Recomputes extremes (unless zoomed or focused), frame and graduations, paints the main
// window and hands its mouse to the procedure the mode flags choose.
void dessin();
// The whole picture into a surface (window, bitmap or printed page) from the current state.
void plot_patterns(Surface& surface);
void calcul_yextrema();
void calcul_yextrema_range();
void get_ymin_ymax();
// The Y-scale modes: each brings the loaded intensities from the mode in force into its own
// (never call one while its own mode is in force), sets the title and redraws.
void linear_y_scale();
void sqrt_y_scale();
void log_y_scale();
void y_q2_scale();
// The texts on the plot: axis legends and title, the file-name block with its samples, the
// reflection labels.
void display_legendes(Surface& surface);
void display_file_name(Surface& surface);
void display_reflexion_text(Surface& surface);
// The indices alone of every reflection of a microstructure file or a refinement profile,
// without the phase, wavelength and reflection-file rules; nothing calls it yet.
void display_indices(Surface& surface);
// The plot window's mouse procedure of the plain mode: drag zoom, whole data, read-out and
// the reload of a rewritten refinement profile.
int32_t mouse_zoom(const kit::items::MouseEvent& event);
// The tics of a refinement profile under the cursor (portions), highlighted by direct
// drawing (gone at the next repaint) and copied into the selection pattern; their count. A
// click also lists them in the information window and the pop-up records.
int32_t affichage_hkl(float x, float y, bool click = false);
// The locked cursor: the last point of the displayed pattern within a quarter of the click
// tolerance of x is marked (direct drawing) and copied into the selection pattern.
void locked_cursor_routine(float x);
// The sizing arrows near the frame's edges, the arrow elsewhere; nothing calls it.
void modif_curseur_type(float x, float y);

// The mouse procedure of the plot window, from the mode flags: its name, the cursor number
// to set (0: the cursor is left as it is) and the event mask.
struct Mouse_choice {
  const char* procedure;
  int32_t cursor;
  int32_t mask;
};
Mouse_choice mouse_procedure_choice();
// Sets the cursor and hands the main window's mouse to the chosen procedure.
void arm_mouse_procedure();

// --- the curves -----------------------------------------------------------------------
void trace_des_points(Surface& surface);
void plot_error_bar(Surface& surface, float half);
void gestion_parties_cachees(Surface& surface, int32_t k);
void plot_polygone(Surface& surface, int32_t n, int32_t k);
void trace_3dlines(Surface& surface);
void trace_zero_difference(Surface& surface);
void trace_ligne_horizontale(Surface& surface);
void trace_ligne_verticale(Surface& surface);

// --- the frame and graduations --------------------------------------------------------
void new_graduations();
// A step of one significant digit near a tenth of lo..hi (hi > lo), the first graduation
// at or below lo and the count of steps reaching hi. Single precision throughout.
void graduations_automatiques(float& lo, float& hi, float& step, int32_t& count, float& first, float& last);
// The same from a given first graduation; the count stops two steps short of hi.
void new_graduations_automatiques(float& lo, float& hi, float& step, int32_t& count, float first, float& last);
void new_trace_cadre(Surface& surface);

// --- the continuous line --------------------------------------------------------------
// Pattern k as polylines, broken at the excluded regions, in the current style.
void plot_continuous_line(Surface& surface, int32_t k);

}  // namespace tvm
