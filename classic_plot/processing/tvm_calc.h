// The calculations on the plotted curves: shifts and offsets, the Fourier
// filter, normalisation, derivative and smoothing, sum, difference and average,
// the coefficients of a curve, and the centroid of the points in the drawn range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvm {

class Surface;

// Moves curves 2.. Npat + sup by multiples of shift along "X" or "Y".
void shift_calc(const std::string& axis, float shift);
// Moves curve n by offset; n = 0 moves every curve 1 .. Npat + sup.
void offset_calc(const std::string& axis, float offset, int32_t n);

// Fourier filtering: the command and the low-pass filter (y(1..L) at half scale; false after
// its message when the window is too wide).
void calcul_fourier_filtering();
bool smooft(std::vector<float>& y, int32_t n, float pts, int32_t nmax);

// Scales every plotted curve so that its highest point becomes the rate asked.
void data_normalization();
// The pattern on screen differentiated (N - 1 points) or smoothed, as the calculated curve.
void calcul_derivative();
void calcul_smoothing();
// The sum, the difference (a dialog chooses a - b or b - a) and the average of the plotted
// patterns on the first one's grid, as the calculated curve.
void addition();
void soustraction();
void moyenne();
// X and Y of curve n multiplied by the coefficients asked.
void enter_coef(int32_t n);

// The centroid, integrated intensity and estimated FWHM of the points of the pattern on
// screen inside the drawn X range, with its markers drawn on the plot being painted.
void calcul_centroide(Surface& paint);

}  // namespace tvm
