// The apparent-size (.siz) and strain (.str) files of a phase: the value along every direction
// of a 1 degree grid over the upper hemisphere, with its standard deviation propagated from the
// refined isotropic and anisotropic size and strain parameters; and their diagrams (.bin), the
// normalised grid as a solid 61 x 61 x 61 voxel map in the binary map-file format.
//
// Names: job code + "_size_" or "_strain_" + phase number, then, in a run with several
// patterns, "_" + pattern number (so that a second pattern does not replace the first's files);
// the extension.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int32_t Size_Strain_Unit = 29;

// Job code + "_size_"/"_strain_" + phase (+ "_" + pattern when the run has several).
std::string size_strain_base_name(int32_t phase, int32_t pattern, std::string_view kind);

// The value and standard deviation along one direction (theta, phi in degrees).
struct DirectionValue {
  float value = 0, sigma = 0;
  float h = 0, k = 0, l = 0, Hc = 0, Kc = 0, Lc = 0;
};
DirectionValue size_along(int32_t phase, int32_t pattern, float theta, float phi, float& last_F);
DirectionValue strain_along(int32_t phase, int32_t pattern, float theta, float phi);

// The file's text into out, the grid into the export state (not yet normalised); false, with
// the message, when the file cannot be formed (a first wavelength of 0 for the size file).
bool Write_Size_File(std::ostream& out, int32_t phase, int32_t pattern, std::string& why);
bool Write_Strain_File(std::ostream& out, int32_t phase, int32_t pattern, std::string& why);
// The files of the run with their diagrams. The grid is divided by 1.05 x its maximum when
// that is positive before the diagram is written.
void Write_Size_File(int32_t phase, int32_t pattern);
void Write_Strain_File(int32_t phase, int32_t pattern);

// The diagram of a grid (Grid_Size values, element theta + 91 phi) as base_name + ".bin";
// kind "size" titles it "Average-Size Diagram", anything else " Micro-Strain Diagram".
// An error is reported in the Stop/Warning box and leaves any earlier file as it was.
void Write_Size_Strain_Diagram(int32_t phase, std::span<const float> grid, std::string_view base_name,
                               std::string_view kind);
// The voxel map (61^3 values, i fastest): 5 inside the surface r(theta, phi) = grid value.
std::vector<float> size_strain_voxels(std::span<const float> grid);

}  // namespace kv
