// Propagation vectors: equivalence of two vectors modulo the reciprocal lattice of a centred
// cell, whether k is equivalent to -k, the little group G_k with the star of k (its arms and
// the coset decomposition of the group by G_k), images under G_k, and the group's printout.
// Vectors are in reciprocal-lattice units and act as row vectors (k·R).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"

namespace murv {

inline constexpr int32_t max_k_arms = 48;

struct K_Vector_Group {
  Space_Group space_group;            // copy of the group the record was built for
  int32_t gk_count = 0;               // operators of G_k (at least 1 once built)
  bool minus_k_equivalent = false;    // -k is equivalent to k
  // gk_ops(1..gk_count): operator numbers of G_k in increasing order, gk_ops(1) = 1;
  // gk_ops(192), gk_ops(191), ...: the coset representative of arm 1, 2, ...
  std::array<int32_t, 192> gk_ops_data{};
  // arm_ops(position, arm): the operators taking k to the arm; position 1 of arm 1 is 0, of
  // any other arm its representative; a list ends at the first 0 after position 1.
  std::array<std::array<int32_t, max_k_arms>, max_k_arms> arm_ops_data{};
  int32_t arm_count = 0;              // arms of the star, 1 to 48
  std::array<Vec3f, max_k_arms> arms_data{};  // arm 1 is k itself

  int32_t& gk_ops(int32_t i) { return gk_ops_data.at(std::size_t(i - 1)); }
  int32_t gk_ops(int32_t i) const { return gk_ops_data.at(std::size_t(i - 1)); }
  int32_t& arm_ops(int32_t pos, int32_t arm) { return arm_ops_data.at(std::size_t(arm - 1)).at(std::size_t(pos - 1)); }
  int32_t arm_ops(int32_t pos, int32_t arm) const {
    return arm_ops_data.at(std::size_t(arm - 1)).at(std::size_t(pos - 1));
  }
  Vec3f& arms(int32_t arm) { return arms_data.at(std::size_t(arm - 1)); }
  const Vec3f& arms(int32_t arm) const { return arms_data.at(std::size_t(arm - 1)); }
};

// k1 - k2 is a reciprocal-lattice vector of the lattice (its first non-blank letter: P, A, B,
// C, I, R, F; any other letter gives false).
bool K_Lattice_Equiv(const Vec3f& k1, const Vec3f& k2, std::string_view lattice);
// 2k is a reciprocal-lattice vector (a letter outside P, A, B, C, I, R, F gives true when 2k
// is integral).
bool K_Opposite_Equiv(const Vec3f& k, std::string_view lattice);
void Build_K_Group(const Vec3f& k, const Space_Group& group, K_Vector_Group& gk);
// k2 equals k1·R for an operator of G_k (within 0.0002), or with with_minus its negative when
// -k is equivalent to k and the group is not centric at the origin.
bool K_Image_Equiv(const Vec3f& k1, const Vec3f& k2, const K_Vector_Group& gk,
                   std::optional<bool> with_minus = std::nullopt);
// The group, its star and its operators; without a unit on standard output.
void Write_K_Group(const K_Vector_Group& gk, std::ostream* unit = nullptr);

}  // namespace murv
