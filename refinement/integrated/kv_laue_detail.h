// What the Laue sources share among themselves: the search of the incident-spectrum table.
#pragma once

#include <cstdint>
#include <optional>

namespace kv {

struct Pattern_Controls;

namespace laue_detail {

inline constexpr int32_t Spectrum_Slot0 = 40;  // spectrum value i is the global parameter 40 + i

// Where lambda lies in the incident-spectrum table of pattern c (wavelengths Bkg_Position(1 ..
// m), m = Inc_Spect.): the point j before it and the fraction t of the interval to j + 1; at the
// last point j = m, t = 0 and last. None outside the table (or without one).
// Points of the table: Inc_Spect., within the positions and the global slots (40 + m <= 300).
int32_t spectrum_points(const Pattern_Controls& c);
struct TablePoint {
  int32_t j = 0;
  float t = 0;
  bool last = false;
};
std::optional<TablePoint> spectrum_table_point(const Pattern_Controls& c, float lambda);

// The first row of phase ph's block in pattern p less one: the block is b + 1 .. b + NREF_PHASE
// (ph, p), below the blocks of the phases before it, and is visited from its top row down
// (file order).
int32_t block_base(int32_t ph, int32_t p);

// Variance V and factor q of one closed observation of phase k in pattern p by the pattern's
// Iwg (sigma^2 + p2 P^2 for scheme 2, the SHELX-like scheme 3 from WGHT with s = sin
// theta/lambda, the mean variance for 1), scaled by the phase's last Chi2 when Rmuc > 0.9 and
// that Chi2 exceeds chi2_floor.
struct ObservationWeight {
  float V = 1.0f, q = 1.0f;
};
ObservationWeight observation_weight(int32_t p, int32_t k, float Iobs, float sigma, float G, float s, float p2,
                                      float chi2_floor);

}  // namespace laue_detail
}  // namespace kv
