// Density maps sampled periodically over one unit cell: statistics, point interpolators,
// extended grids and plane sections, contour segments of a two-dimensional grid, isosurface
// polygons by marching cubes and the search of symmetry-unique peaks.
//
// Grid conventions: Rho(i, j, k), indices from 1, the first along a; point (i, j, k) lies at
// ((i-1)/na, (j-1)/nb, (k-1)/nc) and indices wrap periodically. An extended grid has one more
// point per axis, its last plane repeating the first. Box limits are six reals x1, x2, y1, y2,
// z1, z2. Failures set the module's error state (err_maps) and return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"            // Crystal_Cell
#include "murvlib/murv_crystallographic_symmetry.h"  // Space_Group, applyso
#include "murvlib/murv_math_3d.h"                    // Vec3f
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// Room of the contour and isosurface point arrays (columns).
inline constexpr int32_t max_map_points = 150000;

// One row of the cube table: number of polygon groups, their kind (points per group: 1 three,
// 2 four, 3 seven, 4 ten, 5 four, 6 seven) and the edge numbers 1..12 in writing order.
struct Cube_Table_Entry {
  int32_t count = 0;
  int32_t kind = 0;
  std::array<int32_t, 12> edges{};
};

// The rows as built in (murvlib/tables/murv_density_maps_cube_table.cpp).
extern const std::array<Cube_Table_Entry, 256> cube_table_rows;

struct Density_Maps_State {
  fio::ModuleError err_maps;
  std::array<Cube_Table_Entry, 256> cube_table{};
  void reset() {
    err_maps.clear();
    cube_table = {};
  }
};
inline Density_Maps_State density_maps_state;
inline const fio::Registered_State density_maps_state_registration{"density_maps_state", fio::State_Scope::Library, [] { density_maps_state.reset(); }};
inline fio::ModuleError& err_maps = density_maps_state.err_maps;

void init_err_maps();

// ==== Statistics and interpolation =====================================================

// Largest and smallest value, average and spread (0 when the variance is not above 1e-4). The
// sums are taken in double. An empty grid sets the error and leaves the outputs alone.
void Calc_Rho_Statistics(const fio::Array<float, 3>& Rho, float& MaxV, float& MinV, float& AveV, float& SigmaV);

float Linear_Interp(float t, float a, float b);
// Corner fUV at offsets (U, V) along (u, v).
float Bilinear_Interp(float u, float v, float f00, float f01, float f10, float f11);
// Corner fUVW at offsets (U, V, W) along (u, v, w).
float Trilinear_Interp(float u, float v, float w, float f000, float f001, float f010, float f011, float f100,
                       float f101, float f110, float f111);

// ==== Extended maps and sections =======================================================

// RhoNew (allocated here with extents na+1, nb+1, nc+1) samples the box of Limits with the
// grid's number of intervals, by trilinear interpolation of the periodic grid.
void Extend_Rho_Map(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid,
                    const std::array<float, 6>& Limits, fio::Array<float, 3>& RhoNew);
// Section of plane 1 (perpendicular to c), 2 (to a) or 3 (to b) at grid layer Layer, over the
// window p1, q1, p2, q2 with NPts points; Section must hold NPts(1) x NPts(2) elements.
void Calc_Rho_Section(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid, int32_t Plane,
                      int32_t Layer, const std::array<float, 4>& Window, const std::array<int32_t, 2>& NPts,
                      fio::Array<float, 2>& Section);

// ==== Contours ===========================================================================

// Appends the contour segments of levels Z(1..NC) of D(ilb..iub, jlb..jub) to Xyz (3 rows: x,
// y, level number), two columns per segment; X and Y hold the abscissae (X[i - ilb]) and
// ordinates. A full array keeps what fits and reports the number of segments dropped.
void Calc_Rho_Contours(const fio::Array<float, 2>& D, int32_t ilb, int32_t iub, int32_t jlb, int32_t jub,
                       std::span<const float> X, std::span<const float> Y, std::span<const float> Z, int32_t NC,
                       int32_t& NPts, fio::Array<float, 2>& Xyz);
// Zero of h, linear between points p and q, along x.
float Contour_Crossing(int32_t p, int32_t q, std::span<const float> h, std::span<const float> x);

// ==== Isosurfaces ========================================================================

void Init_Cube_Table();
// Case number of the corner flags (corner k at bit k), folded into 128..255 (Tri) or 0..127.
int32_t Cube_Case_Index(const std::array<int32_t, 8>& Flags, bool Tri);
void Cube_Case_Corners(std::array<int32_t, 8>& Flags, int32_t Case);
Vec3f Cube_Edge_Midpoint(int32_t Edge);
void Cube_Edge_Point(Vec3f& Point, int32_t Edge, float Level, const std::array<float, 8>& Values);

// Polygon vertices (edge midpoints) of the isosurfaces at Levels into Xyz (4 rows: x, y, z,
// kind); NPoints(l) counts the vertices of level l. Method "TR" cuts polygons into triangles.
void Calc_Rho_Isosurface(const fio::Array<float, 3>& Rho, const std::array<int32_t, 3>& Ngrid, int32_t NLevels,
                         std::span<const float> Levels, std::string_view Method, std::span<int32_t> NPoints,
                         fio::Array<float, 2>& Xyz, std::optional<std::array<float, 6>> Limits = std::nullopt,
                         std::optional<std::array<int32_t, 3>> Step = std::nullopt);

// ==== Peaks ===============================================================================

// The highest symmetry-unique maxima (x, y, z in [0, 1), density at the grid point) in the
// columns of Peaks (at least 4 rows); NPeaks in: wanted, out: found.
void Search_Rho_Peaks(const fio::Array<float, 3>& Rho, const Space_Group& SpG, const Crystal_Cell& Cell,
                      int32_t& NPeaks, fio::Array<float, 2>& Peaks, std::optional<bool> Abs_Code = std::nullopt);
// Position refined by the quadratic fit to ln of the 19 values around (i, j, k).
void Peak_Position_Fit(Vec3f& Pos, const fio::Array<int32_t, 3>& G, int32_t i, int32_t j, int32_t k);
// Adds Point (x, y, z, value) reduced into the asymmetric unit unless it lies within 0.25 A
// of an image of a listed peak.
void Add_Rho_Peak(const std::array<float, 4>& Point, const Space_Group& SpG, const Crystal_Cell& Cell,
                  int32_t& Count, fio::Array<float, 2>& Peaks);

}  // namespace murv
