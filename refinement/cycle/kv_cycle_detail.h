// Pieces of the cycle module shared by its source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Q of the Debye-like background terms at x by the pattern's scattering variable.
float debye_q(float x, int32_t p);
// sin(z)/z, 1 at z = 0.
float sinc(float z);
// The background model's value at x (every model but the interpolation).
float background_value(float x, int32_t p);
// The background is an interpolation between points of which some are refined.
bool interpolated_refined(int32_t p);
// BK += the extra background profiles of the pattern (MORE 2 or 3).
void add_background_profiles(int32_t p);
// The derivatives of the background parameters at point i added to DERIV.
void background_derivatives(int32_t i, int32_t p, float x);
// Per point of the pattern (index i - 1): inside an excluded region.
std::vector<bool> excluded_points(int32_t p, int32_t npts);
// Point number of x: trunc((x - Thmin)/Step + 1.5) on a constant step, else by bisection.
int32_t point_number(float x, int32_t p, int32_t npts);
// NPAR div NPATT, the parameters counted against each pattern.
int32_t params_per_pattern();
// A line to the listing (unit 7) when it is open.
void listing_line(const std::string& line);

}  // namespace kv
