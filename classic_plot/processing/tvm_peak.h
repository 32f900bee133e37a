// The automatic peak and background search on the pattern on screen; the peak checks and
// the saved peak lists are in tvm_fout.h. Vectors here are 1-based: element 0 is unused,
// so the indices read as in the search's description (grid point 2m - 1 is data point m).
#pragma once

#include <cstdint>
#include <vector>

namespace tvm {

using Vec1 = std::vector<float>;  // element i is entry i; element 0 unused

// The first n entries of the background, peak and selected-point lists, each in its window
// beside the plot (the background list not while peaks are searched).
void write_background_window(int32_t n);
void write_peaks_window(int32_t n);
void write_selected_points_window(int32_t n);

// The whole search: background points, then (unless background_search is set) peaks and
// shoulders, their files, curves, windows and the profile-fitting state.
void automatic_search();
// Background points from the n points (x, y) and the smoothed slope d1 on the grid (nd
// values): nbg intervals in, the points found out (background_X, background_Y).
void recherche_du_bruit_de_fond(const Vec1& x, const Vec1& y, int32_t n, const Vec1& d1, int32_t nd, int32_t& nbg);
// Peaks and shoulders on a grid of n points from the smoothed slopes d1 and d2 and the nbg
// background points; position_pic and intensite_pic sorted by position.
void new_recherche_de_pics(const Vec1& x, const Vec1& y, const Vec1& d1, const Vec1& d2, int32_t n, int32_t& npeak,
                           int32_t nbg);
// The older search without the second derivative: shoulders placed at their own grid point.
void recherche_de_pics(const Vec1& x, const Vec1& y, const Vec1& d1, int32_t n, int32_t& npeak, int32_t nbg);
// The spline through the background points under each peak; -1 at or before the first.
void bruit_de_fond_pic(int32_t npeak, int32_t nbg);
// y = Y(i) of the first point with X(i) < x; unchanged when there is none.
void bruit_de_fond(const Vec1& x, const Vec1& y, int32_t n, float xp, float& yp);
// The profile-fitting state from the peaks and background points of a search over
// x_first..x_last.
void fill_fitting_state(float x_first, float x_last, int32_t npeak, int32_t nbg);

}  // namespace tvm
