// The automatic search of the calculation mode (background points, peaks and satellite peaks
// of a profile inside an x window, found from the derivatives of a spline through it), the
// dialogs that run it and fill the calculation lists, and the mouse edits of those lists.
// The search itself uses no part of the kit; its parameters and error state live in
// detection_state (state/pelv_detection_state.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "runtime/array.h"
#include "runtime/status.h"

namespace pelv {

// ---- The search ------------------------------------------------------------------------

// What a search found. values are the intensities of peaks or the values of background
// points; backgrounds (the background under each peak) stay unallocated after a background
// search. Arrays 1..count.
struct Peak_Search_Result {
  int32_t count = 0;
  fio::Array<float, 1> positions;
  fio::Array<float, 1> values;
  fio::Array<float, 1> backgrounds;
  void release() {
    count = 0;
    positions.deallocate();
    values.deallocate();
    backgrounds.deallocate();
  }
};

// Background points, peaks ("" or any word but the two below), "background" or "satellites"
// (peaks of observed - calculated + background) of pat between x_lo and x_hi. Writes
// background.xy or peak.aps into the current directory. On failure detect_error is set with
// detect_message, and result is left as it was; a peak search whose peaks all fall below the
// background ends without error and leaves result alone too.
void Detect_Peaks_Background(const murv::Diffraction_Pattern& pat, float x_lo, float x_hi, std::string_view mode,
                             Peak_Search_Result& result);

// A found peak: its position, intensity and the background under it.
struct Found_Peak {
  float pos = 0, inten = 0, bgr = 0;
};
// A background point.
struct Background_Point {
  float pos = 0, value = 0;
};

// The steps of the search, each on plain 0-based arrays of the lengths named.
//
// The fine grid of the window's n measured points (X, Y): U, V of 2n - 1 points at half the
// mean step, the spline's second derivatives d2 (2n - 1) and its first derivative d1 at the
// first N = 2n - 2 fine points, smoothed `smoothing` times.
struct Fine_Grid {
  std::vector<float> U, V, d1, d2;
  int32_t N = 0;
};
Fine_Grid Resample_Window(std::span<const float> X, std::span<const float> Y, int32_t smoothing);

// The lowest point of each of int(sqrt(n)) x segments where d1 is flat (bkg_threshold).
std::vector<Background_Point> Find_Background_Points(std::span<const float> X, std::span<const float> Y,
                                                     std::span<const float> d1);
// Main peaks (downward zero crossings of d1), then shoulders on falling and on rising flanks,
// sorted by position with an exchange sort. d2 is smoothed in place first.
std::vector<Found_Peak> Find_Derivative_Peaks(const Fine_Grid& g, std::span<float> d2,
                                              std::span<const Background_Point> bkg);
// The background under each peak from the spline through the points: -1 for a peak at or
// left of the first point. Repeated positions among the points are used once.
void Background_At_Peaks(std::span<const Background_Point> bkg, std::vector<Found_Peak>& peaks);
// Drops the peaks whose neighbourhood on the fine grid is not above background x (1 + peak_threshold).
void Check_Peaks_Above_Background(const Fine_Grid& g, std::vector<Found_Peak>& peaks);
// Drops the K-alpha2 companion of each peak (peak_type 2, 3, 4: copper, molybdenum, cobalt).
void Remove_Kalpha2_Peaks(int32_t peak_type, std::vector<Found_Peak>& peaks);

// The two files of the search; false when the file cannot be opened (open_failed) or written,
// the failure (naming the file, with the system's reason) in `failure` when given.
bool Write_Background_File(const std::string& path, const murv::Diffraction_Pattern& pat,
                           std::span<const Background_Point> points, bool& open_failed,
                           fio::Status* failure = nullptr);
bool Write_Peak_File(const std::string& path, const murv::Diffraction_Pattern& pat,
                     std::span<const Found_Peak> peaks, bool& open_failed, fio::Status* failure = nullptr);

// ---- The dialogs ---------------------------------------------------------------------------

inline constexpr int32_t Peak_Detection_Dialog_Id = 148;
inline constexpr int32_t Background_Detection_Dialog_Id = 149;
inline constexpr int32_t Max_Sel_Peaks = 200;
inline constexpr int32_t Max_Bkg_Points = 300;

// Calculations > Peak detection > "Auto detection" / "Satellites detection" and
// Calculations > Background > "Auto detection": status false when the list was filled; the
// message is blank then, "Cancelled" after Cancel, or the reason of the failure.
void Peak_Detection_Dialog(bool& status, std::string& message);
void Satellite_Detection_Dialog(bool& status, std::string& message);
void Background_Detection_Dialog(bool& status, std::string& message);
// Calculations > Profile fitting > "Auto detection": the fit's background line over the
// plotted window, the peak dialog, then the peaks to fit (at most 100); shows its own boxes.
void Fit_Peak_Detection();

// ---- The mouse in the calculation mode ---------------------------------------------------

// A click at (x, y), plot units, inside the axes: the tool of the calculation sub-mode, then
// the graph redrawn.
void Calculation_Click(float x, float y);
// One click of the profile-fitting tool: the two ends of the fitting range, then a peak to
// fit added or deleted.
void Select_Fitting_Point(float x, float y, bool time_of_flight);
// One click of the peak tool and of the background tool (insert and delete are the tool's
// switches; both or neither set does nothing).
void Edit_Selected_Peak(float x, float y, bool insert, bool remove);
void Edit_Background_Point(float x, float y, bool insert, bool remove);

// Sorts rows 1..count by x with an exchange sort, carrying y and z (when given) along; rows
// of equal x are never exchanged with each other directly. The lists are strided views.
struct Strided {
  float* base = nullptr;
  int32_t stride = 1;
  float& operator()(int32_t i) const { return base[std::ptrdiff_t(i - 1) * stride]; }
};
void Sort_Points_By_X(Strided x, Strided y, int32_t count, Strided* z = nullptr);

}  // namespace pelv
