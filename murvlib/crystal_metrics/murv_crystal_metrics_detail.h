// Helpers shared by the sources of the cell-metrics module (not part of its interface).
#pragma once

#include <string_view>

#include "murvlib/murv_crystal_metrics.h"

namespace murv::detail_cell {

// Frame A is chosen by a first character 'A' or 'a'; anything else (or nothing) is frame C.
inline bool frame_is_a(std::string_view frame) { return !frame.empty() && (frame[0] == 'A' || frame[0] == 'a'); }

// Lengths and angles of a metric tensor: a' = sqrt(G11), alpha' = arccos(G23 / (b' c')), ...
void lengths_angles_of_metric(const fio::Mat3f& g, Vec3f& lengths, Vec3f& angles);

// The enumeration of integer matrices with entries -2..2 (T11, T21, T31, T12, ... the first
// slowest) and determinant +1, looking for the first one whose transformed cell_from (row
// convention) matches cell_to within tol. Each candidate gives exactly the lengths and angles
// that change_setting_cell would store. On return trans holds the match, or the last
// candidate tried; the module error states are those the last candidate's cell leaves.
bool search_transfm(const Crystal_Cell& cell_from, const Crystal_Cell& cell_to, float tol, fio::Mat3f& trans);

}  // namespace murv::detail_cell
