// Helpers shared by the sources of the cell-metrics module (not part of its interface).
#pragma once

#include <string_view>

#include "murvlib/murv_crystal_metrics.h"

namespace murv::detail_cell {

// Frame A is chosen by a first character 'A' or 'a'; anything else (or nothing) is frame C.
inline bool frame_is_a(std::string_view frame) { return !frame.empty() && (frame[0] == 'A' || frame[0] == 'a'); }

// m . v, each component summed over k = 1, 2, 3 in that order.
inline Vec3f matvec(const fio::Mat3f& m, const Vec3f& v) {
  Vec3f r;
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

// a . b, each element summed over k = 1, 2, 3 in that order.
inline fio::Mat3f matmul(const fio::Mat3f& a, const fio::Mat3f& b) {
  fio::Mat3f c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return c;
}

inline fio::Mat3f transposed(const fio::Mat3f& m) {
  fio::Mat3f t;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

inline float dot3(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Lengths and angles of a metric tensor: a' = sqrt(G11), alpha' = arccos(G23 / (b' c')), ...
void lengths_angles_of_metric(const fio::Mat3f& g, Vec3f& lengths, Vec3f& angles);

// The enumeration of integer matrices with entries -2..2 (T11, T21, T31, T12, ... the first
// slowest) and determinant +1, looking for the first one whose transformed cell_from (row
// convention) matches cell_to within tol. Each candidate gives exactly the lengths and angles
// that change_setting_cell would store. On return trans holds the match, or the last
// candidate tried; the module error states are those the last candidate's cell leaves.
bool search_transfm(const Crystal_Cell& cell_from, const Crystal_Cell& cell_to, float tol, fio::Mat3f& trans);

}  // namespace murv::detail_cell
