// The calculations on loaded profiles: the five-point smoothing filter, Fourier low-pass
// smoothing with its packed real transform, the efficiency and shift/multiplier files, sums,
// averages and differences into a new slot, the corrections of x and y, the excluded regions,
// and the reordering of the list. The cores here use no part of the kit; the dialogs that run
// them are in pelv_calculations_dialogs.cpp and pelv_dialogs*.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "murvlib/murv_pattern_files.h"
#include "runtime/status.h"

namespace fio {
class LineReader;
}

namespace pelv {

// ---- Smoothing ---------------------------------------------------------------------------

// The quadratic five-point least-squares filter (-3, 12, 17, 12, -3)/35 applied once to every
// value with two neighbours on each side, from a copy of the input; the first two and the
// last two values keep theirs, and fewer than 5 values are left alone.
void LowPass_Filter(std::span<float> values, int32_t passes = 1, int32_t unused = 1);

// The transform sizes of Fourier smoothing n values with a window of pts points: M, the
// smallest power of two from 2 up not below int(2 n + 2 pts) (formed in single precision),
// and N = M / 2, the length actually transformed.
struct Fourier_Sizes {
  int32_t M = 0, N = 0;
};
Fourier_Sizes Fourier_Window_Sizes(int32_t n, float pts);
// The transforms of Fourier smoothing under the plot program's names: Murvlib's packed
// transform of a power-of-two count of real values, and its radix-2 transform of interleaved
// complex pairs through which the packed one runs (the span's length gives the count). They
// are the library's routines, not copies.
inline constexpr auto& Real_FFT = fourier::Real_Fft;
inline constexpr auto& Complex_FFT = fourier::Complex_Fft;
// Low-pass Fourier smoothing of values[0 .. n-1] in place: the zero-padded transform of
// length N, each frequency j damped by max(0, (1 - (pts/M)^2 j^2)) / N, the highest one by
// max(0, 1 - pts^2/4) / N, transformed back; the two end values then copy their neighbours.
void Fourier_Smooth_Array(std::span<float> values, int32_t n, float pts);

// The efficiency of one point: raw / smoothed, or 1 when the smoothed value is not positive.
float Efficiency_Ratio(float raw, float smoothed);
// tavimore-2006.eff from Fourier smoothing: one line (I5,2F14.5) per point, its number, 0
// and its efficiency. False when the file could not be written (nothing is left behind).
bool Write_Efficiency_File(const std::string& path, std::span<const float> raw, std::span<const float> smoothed,
                           fio::Status* failure = nullptr);

// ---- New profiles from loaded ones ------------------------------------------------------

inline constexpr const char* Max_Profiles_Message = "The maximum number of profiles has been attained!";

// Slot nperfiles + 1 made a copy of slot `source`, and nperfiles raised; false (nothing
// changed) when the list is full.
bool New_Profile_Slot(int32_t source);
// ymin and ymax of a pattern from its y values (3.4028235e38 and -3.4028235e38 without points).
void Set_Y_Limits(murv::Diffraction_Pattern& pat);
// All four limits from x and y, with the same rule for a pattern without points.
void Set_XY_Limits(murv::Diffraction_Pattern& pat);

// The sum (mode 0) or average (mode 1) of the chosen slots (increasing slot numbers) into a
// new slot. False with the reason when nothing was made.
bool Sum_Average_Chosen(int32_t mode, std::span<const int32_t> chosen, std::string& message);
// The difference of slot a minus slot b into a new slot; false with the reason.
bool Difference_Of(int32_t a, int32_t b, std::string& message);

// ---- Corrections -------------------------------------------------------------------------

// Per point k (1-based, k - 1 here) of the loaded profiles: the x shift and the efficiency.
struct Efficiency_Table {
  std::vector<float> shift, eff;
};
// Reads at most P records "j shift efficiency" in free format from the top; reading stops at
// the first record that does not read. A point number outside 1..P is ignored; every
// efficiency below 0.0001 becomes 1. Points without a record keep shift 0 and efficiency 1.
Efficiency_Table Read_Efficiency_Records(fio::LineReader& in, int32_t P);
// Every point k of every loaded slot: x += shift(k), y /= eff(k); the limits follow.
void Apply_Efficiency_Table(const Efficiency_Table& table);

// Slot d shifted by s in x and multiplied by m in y, limits recomputed, and the shift and the
// factor added to the slot number's accumulations.
void Apply_Shift_Multiply(int32_t d, float s, float m);
// The multiplier that brings ymax of slot d to v; 1 when that ymax is not positive.
float Normalisation_Multiplier(int32_t d, float v);
// tavimore-2006.eff of the accumulations: one line (I5,2F14.5) per slot 1..rows, its number,
// cum_x_shift and 1 / cum_y_mult. False when the file could not be written.
bool Write_Shift_Multiplier_File(const std::string& path, int32_t rows, fio::Status* failure = nullptr);

// ---- Transformations ----------------------------------------------------------------------

// x += dx, y += dy on slot i, its limits and its excluded regions.
void Offset_Profile(int32_t i, float dx, float dy);
// The line m x + c that keeps reference r and moves present p to new n; false when p = r.
bool Scaling_Line(float r, float p, float n, float& m, float& c);
// x (and xmin, xmax and the excluded regions) or y (and ymin, ymax) of slot i mapped by m v + c.
void Scale_X_Profile(int32_t i, float m, float c);
void Scale_Y_Profile(int32_t i, float m, float c);
// Profile i moved by (i - 1) (sx - last_shift_x) in x and (i - 1) (sy - last_shift_y) in y,
// excluded regions with x, limits recomputed; the last shifts become sx, sy.
void Shift_All_Profiles(float sx, float sy);
// The mean monitor of the loaded profiles, at least 1.
float Average_Monitor();
// y of every loaded profile multiplied by target / monitor, ymin and ymax recomputed.
void Normalize_Monitors(float target);

// ---- Excluded regions and the list --------------------------------------------------------

inline constexpr int32_t Excluded_Tree_Step = 1000;  // tree ids: profile i 1000 i, region k 1000 i + k
// Appends lo..hi to slot i's regions; false when it has 100 already.
bool Add_Excluded_Region(int32_t i, float lo, float hi);
// Region k of slot i removed, the later ones moved down.
void Delete_Excluded_Region(int32_t i, int32_t k);
// Every region of slot i removed and its bounds cleared.
void Clear_Excluded_Regions(int32_t i);
// A region's line of the administration tree: "(", k in two columns, ")" and the bounds in
// (f12.4) separated by " /".
std::string Excluded_Region_Text(int32_t k, float lo, float hi);

// The ticked slots (ticked[j - 1] for slot j) moved to the end by adjacent exchanges, the
// others keeping their order, the list shortened and the freed slots emptied. The show flags
// move with their profiles; the freed slots are shown again.
void Remove_Ticked_Profiles(std::vector<bool> ticked);
// Sort_Profiles with the show flags moved with their profiles.
void Sort_Profiles_And_Flags(int32_t order, std::span<float> keys);

}  // namespace pelv

namespace pelv {

// ---- The commands and their dialogs ------------------------------------------------------

inline constexpr int32_t Smoothing_Dialog = 140, Sum_Dialog = 141, Difference_Dialog = 139, Multiply_Dialog = 159;
inline constexpr const char* Efficiency_File_Name = "tavimore-2006.eff";

// Dialog 140 for the five-point filter or Fourier smoothing of slot 1 (into a new slot or in
// place) or of every slot. Refusals are shown in the error box; the caller redraws.
void Polynomial_Smoothing();
void Fourier_Smoothing();
// Dialog 141 (mode 0 the sum, 1 the average) and dialog 139: a new profile, or error set with
// "Cancelled" or the reason, nothing changed.
void Sum_Average_Profiles(int32_t mode, bool& error, std::string& message);
void Difference_Profiles(bool& error, std::string& message);
// The efficiency file chosen by the user applied to every loaded profile; error set with the
// reason, or with "Cancelled" when no file was chosen.
void Apply_Efficiency_File(bool& error, std::string& message);
// Dialog 159 until "Close" (error set, "Cancelled") or an "Apply" with no row ticked.
void Multiply_Shift_Profiles(bool& error, std::string& message);

}  // namespace pelv
