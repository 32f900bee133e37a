// Derived magnetic-moment quantities of the results listing: the modulus of a moment given by
// components along the cell axes, the crystallographic components of a moment given in
// spherical coordinates, both with standard deviations from the inverted normal matrix, and
// the perpendicular imaginary part of a simple helix.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

// Cosines of the cell angles alpha, beta, gamma of a magnetic phase.
struct MomentCosines {
  float alpha = 0, beta = 0, gamma = 0;
};
struct MomentModulus {
  float M = 0, Sigma = 0;
};
struct MomentComponents {
  std::array<float, 3> m{}, sigma{};
};

// The phase's cell angles as refined in the first pattern in use to which it contributes;
// the angles of its own cell when it contributes to none.
MomentCosines magnetic_cell_cosines(int32_t phase);
// |M| of atom K's moment in slots first_slot .. first_slot + 2 (Bohr magnetons along unit
// cell axes) and its sigma. The real part reports a negative quadratic form and uses its
// absolute value; an imaginary part below 1e-12 gives 0 and 0.
MomentModulus magnetic_moment_modulus(int32_t phase, int32_t K, int32_t first_slot, const MomentCosines& cs,
                                       bool real_part);
// Components along a, b, c of the spherical moment (modulus, phi, theta in degrees) in slots
// first_slot .. first_slot + 2, with their sigmas.
MomentComponents spherical_moment_components(int32_t phase, int32_t K, int32_t first_slot);
// Holds the imaginary part of a simple helix perpendicular to the real part: Iz for job 1
// when slot 8 is refined, Iphi (and Itheta) for job -1 when slot 7 is refined. A zero
// denominator or an arc-cosine argument outside [-1, 1] leaves the slot and reports it.
void apply_helix_constraint(int32_t phase, int32_t K, const MomentCosines& cs);

}  // namespace kv
