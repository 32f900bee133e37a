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
struct Table_Point {
  int32_t j = 0;
  float t = 0;
  bool last = false;
};
std::optional<Table_Point> spectrum_table_point(const Pattern_Controls& c, float lambda);

}  // namespace laue_detail
}  // namespace kv
