// Clicks of the calculation mode: the fitting range and the peaks to fit, the selected peaks
// and the background points, each added or deleted one at a time; messages go to the first
// part of the status bar or into the library's boxes.
#include <string>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/detection/pelv_detection.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace pelv {

namespace {

// Without an open root window there is no status bar to write to, and the text is dropped.
void status_prompt(const std::string& text) {
  if (root_window.window_open) kit::res::status_bar_text(1, text);
}

// The background under x on the fit's background line.
float line_background(float x) {
  // Linear interpolation between the two ends: from (10, 100) to (20, 200), x = 12.5 gives 125.
  // The ends must differ in x; Select_Fitting_Point accepts no upper end at or below the lower
  // one.
  const Fit_Range_Point &lo = fit_state.bck_line(1), &hi = fit_state.bck_line(2);
  return lo.y + (hi.y - lo.y) * ((x - lo.x) / (hi.x - lo.x));
}

// Closes the gap so that the peaks stay in slots 1 to n without holes. Removing 2 of 4 copies slot
// 3 to 2 and 4 to 3; slot 4 keeps its old content beyond the new count.
void remove_fit_peak(int32_t i) {
  for (int32_t k = i; k < fit_state.n_fit_peaks; ++k) fit_state.fit_peaks(k) = fit_state.fit_peaks(k + 1);
  --fit_state.n_fit_peaks;
}

}  // namespace

void Calculation_Click(float x, float y) {
  switch (graphics_state.CalcMode) {
    case 1: {
      // Fitting clicks act only on 2theta and time-of-flight profiles; with any other scattering
      // variable the click changes nothing.
      const std::string var = murv::l_case(profile_slots.Profiles(1).scattering_variable.trimmed());
      if (var == "2theta") Select_Fitting_Point(x, y, false);
      else if (var == "tof") Select_Fitting_Point(x, y, true);
      break;
    }
    case 2: Edit_Selected_Peak(x, y, detection_state.peak_insert, detection_state.peak_delete); break;
    case 3: Edit_Background_Point(x, y, detection_state.bkg_insert, detection_state.bkg_delete); break;
    default: break;
  }
  // The graph is redrawn after each click, whether or not a mode has acted on it.
  Refresh_Graph();
}

// The meaning of a click depends on the selected flags of the two line ends: the first click sets
// the lower end, the second the upper end, and later ones add or delete peaks.
void Select_Fitting_Point(float x, float y, bool time_of_flight) {
  Fit_Range_Point &lo = fit_state.bck_line(1), &hi = fit_state.bck_line(2);
  if (!lo.selected) {
    lo = {x, y, true};
    status_prompt("Select now the upper limit on background points");
    return;
  }
  if (!hi.selected) {
    hi = {x, y, true};
    // The end is already stored at this point, so a refusal only takes back its flag. The lower
    // end stays, and the next click is again read as the upper end.
    if (lo.x >= x) {
      murv::Show_Error_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      hi.selected = false;
    } else {
      status_prompt("From now, you only need add/delete peaks into the range define previously");
    }
    return;
  }
  if (fit_state.n_fit_peaks >= Max_Fit_Peaks) {
    murv::Show_Info_Box("The maximum number of peaks to fit was reached!");
    return;
  }
  // Clicks outside the range are ignored without a message.
  if (x < lo.x || x > hi.x) return;
  const float b = line_background(x);
  float w = 0.0f;
  if (!time_of_flight) {
    w = murv::Peak_Half_Width(profile_slots.Profiles(1), x, y, b);
    // A negative half width ends the click before any peak is added or deleted.
    if (w < 0.0f) return;
  }
  // A click within a thousandth of the range from a peak deletes it instead of adding another: for
  // a range from 10 to 30 the tolerance is 0.02.
  const float t = 0.001f * (hi.x - lo.x);
  for (int32_t i = 1; i <= fit_state.n_fit_peaks; ++i) {
    if (std::fabs(fit_state.fit_peaks(i).pos - x) <= t) {
      remove_fit_peak(i);
      status_prompt("A peak was deleted");
      return;
    }
  }
  // The count grows first and then names the new slot; the limit test above guarantees that the
  // slot exists.
  Fit_Peak& f = fit_state.fit_peaks(++fit_state.n_fit_peaks);
  f.pos = x, f.inten = y, f.picked = true;
  if (!time_of_flight) {
    // The same start values as in Fit_Peak_Detection: x 30, y 110, b 10 and w 0.2 give shape1 29.9
    // and shape2 60.
    f.shape1 = x - 0.5f * w;
    f.shape3 = w;
    f.shape2 = b + 0.5f * (y - b);
    f.width_known = true;
  }
  status_prompt("A peak was added");
}

// Nothing happens when insert and remove are both set or both clear.
void Edit_Selected_Peak(float x, float y, bool insert, bool remove) {
  std::vector<std::array<float, 3>>& rows = calc_lists.sel_peaks;
  const int32_t n = int32_t(rows.size());
  if (insert && !remove) {
    if (n >= Max_Sel_Peaks) {
      murv::Show_Error_Box("The limit number of peaks has been attained!");
      return;
    }
    // The mean background of the neighbours; the last row's beyond it; 0 in an empty list.
    float b = 0.0f;
    if (n >= 1) {
      // The rows are triples, so their positions are first gathered into a plain list for the
      // lookup.
      std::vector<float> pos(static_cast<std::size_t>(n));
      for (int32_t i = 0; i < n; ++i) pos[std::size_t(i)] = rows[std::size_t(i)][0];
      const int32_t j = murv::locate_r(pos, n, x);
      // The index j counts from 1, so rows j - 1 and j are the neighbours. With three rows, j = 1
      // averages rows 0 and 1, and j = 3 takes row 2 alone.
      b = j < n ? (rows[std::size_t(j - 1)][2] + rows[std::size_t(j)][2]) / 2.0f : rows[std::size_t(n - 1)][2];
    }
    rows.push_back({x, y, b});
    // These pointers are taken after push_back, which may move the rows in memory. The stride of 3
    // makes each one walk a single column.
    Strided px{&rows[0][0], 3}, py{&rows[0][1], 3}, pb{&rows[0][2], 3};
    // The background column is sorted along with its peak. The order by x is what the next
    // neighbour lookup relies on.
    Sort_Points_By_X(px, py, n + 1, &pb);
  } else if (remove && !insert) {
    // One hundredth of the plotted width: a window from 10 to 110 gives 1 on either side of the
    // click.
    const float t = 0.01f * (graphics_state.PlotXmax - graphics_state.PlotXmin);
    for (int32_t i = 0; i < n; ++i) {
      const float p = rows[std::size_t(i)][0];
      if (x - t < p && p < x + t) {
        // Returning at once limits a click to one peak, the lowest in x of those within reach, and
        // leaves the loop before n is out of date.
        rows.erase(rows.begin() + i);
        return;
      }
    }
    murv::Show_Error_Box("No peaks found in this position for removing");
  }
}

void Edit_Background_Point(float x, float y, bool insert, bool remove) {
  std::vector<std::array<float, 2>>& rows = calc_lists.bkg_points;
  const int32_t n = int32_t(rows.size());
  if (insert && !remove) {
    if (n >= Max_Bkg_Points) {
      murv::Show_Error_Box("The limit number of background points has been attained!");
      return;
    }
    rows.push_back({x, y});
    // n was taken before the push, hence n + 1; the stride is 2 because a row is a pair.
    Sort_Points_By_X({&rows[0][0], 2}, {&rows[0][1], 2}, n + 1);
  } else if (remove && !insert) {
    // Unlike a peak, a background point must lie near the click in y as well, so the tolerance
    // follows the zoom in both directions.
    const float tx = 0.01f * (graphics_state.PlotXmax - graphics_state.PlotXmin);
    const float ty = 0.01f * (graphics_state.PlotYmax - graphics_state.PlotYmin);
    for (int32_t i = 0; i < n; ++i) {
      const auto [p, v] = rows[std::size_t(i)];
      if (x - tx < p && p < x + tx && y - ty < v && v < y + ty) {
        rows.erase(rows.begin() + i);
        return;
      }
    }
    murv::Show_Error_Box("No background point found in this position for removing");
  }
}

}  // namespace pelv
