// The conversions between data values and portions of the plot window, in the mapping the
// last redraw set (utilities/mapping.h), and the cursor read-out in the status bar: what
// every mouse procedure uses, the fits' included.
#pragma once

#include <string>

#include "classic_plot/utilities/surface.h"

namespace tvm {

// Data value and portion of the plot window, for "X" or "Y" (a portion in Y is kept inside
// the frame); the cursor read-out in the status bar, and also on the plot.
void get_coord_pixel(const std::string& axis, float value, float& portion);
void get_position_curseur(const std::string& axis, float portion, float& value);
void affichage_coordonnees(float x, float y);
void affichage_coordonnees_point(Surface& surface, float x, float y);

}  // namespace tvm
