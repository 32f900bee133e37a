// Geometry: torsions, angles and distances (plain and with standard deviations), rotation
// matrices and Euler-type angles, the neighbour table of a structure under its space group,
// the distance and angle listings, the restraints file, the CIF geometry loops, point lists
// and the distances of a structure expanded to P1.
//
// Reals are single precision; points are three reals; Euler-type angles (phi, theta, chi)
// mean Rz(phi).Ry(theta).Rz(chi). A mode text selects units by its first character only:
// "D"/"d" degrees (else radians); "S"/"s" spherical, "C"/"c" or none Cartesian points.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "murvlib/murv_atoms.h"                       // Atom_Site_List, Cell_Atom_Table
#include "murvlib/murv_crystal_metrics.h"             // Crystal_Cell, Deriv_Orth
#include "murvlib/murv_crystallographic_symmetry.h"   // Space_Group
#include "murvlib/murv_math_3d.h"                     // Vec3f
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Neighbour table and module state =================================================

// The neighbours of every atom of a list: slots 1..Neigh_Count(a) of atom a are in use, in
// the order the search finds them (by atom, operator, translation). The image at slot s lies
// at R.x + t + Neigh_Trans(., a, s) with x the position of atom Neigh_Index(a, s) and (R, t)
// operator Neigh_Op(a, s).
struct Coord_Info {
  int32_t Neigh_Atoms = 0;               // atoms the table is sized for
  int32_t Neigh_Max = 0;                 // slots per atom
  fio::Array<int32_t, 1> Neigh_Count;    // (atom)
  fio::Array<int32_t, 2> Neigh_Index;    // (atom, slot) atom number of the neighbour
  fio::Array<int32_t, 2> Neigh_Op;       // (atom, slot) operator number
  fio::Array<float, 2> Neigh_Dist;       // (atom, slot) angstrom
  fio::Array<float, 2> Neigh_Sigma;      // (atom, slot) standard deviation of the distance
  fio::Array<float, 3> Neigh_Trans;      // (component, atom, slot) cell units
};

struct Geometry_State {
  fio::ModuleError err_geom;
  Coord_Info coord_info;
  void reset() {
    err_geom.clear();
    coord_info = Coord_Info{};
  }
};
inline Geometry_State geometry_state;
inline const fio::Registered_State geometry_state_registration{"geometry_state", fio::State_Scope::Library, [] { geometry_state.reset(); }};
inline fio::ModuleError& err_geom = geometry_state.err_geom;
inline Coord_Info& coord_info = geometry_state.coord_info;

// Flag false, message blank.
void Init_Err_Geom();

// Releases the table and sizes it for atoms with Neigh_Max = max(multiplicity*atoms,
// trunc((dmax/0.4)^3)), every element zero; returns Neigh_Max in max_neighbours.
void Alloc_Coord_Info(int32_t atoms, int32_t multiplicity, float dmax, int32_t& max_neighbours);
void Free_Coord_Info();
// Fills the table (allocated by Alloc_Coord_Info for this list, group and dmax) with every
// image within dmax under all operators of the group. A list larger than the table, or an
// atom with more neighbours than Neigh_Max, stops the fill with err_geom set.
void Set_Coord_Info(int32_t max_neighbours, float dmax, const Crystal_Cell& cell, const Space_Group& group,
                    const Atom_Site_List& atoms);
// Recomputes the rows of one atom (number in the list) and of its old and new neighbours.
void Set_Coord_Info_Atom(int32_t atom, int32_t max_neighbours, float dmax, const Crystal_Cell& cell,
                         const Space_Group& group, const Atom_Site_List& atoms);

// ==== Angles, distances and rotation matrices ============================================

// Torsion p1-p2-p3-p4 in degrees, -180 < t <= 180, by the IUPAC convention: positive when,
// seen along p2 -> p3, the bond p2-p1 must be turned clockwise to eclipse p3-p4 (the triple
// product of the bond vectors is positive); anti-periplanar gives +180, and 0 when three
// consecutive points are on a line.
float Dihedral_Angle_Points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4);
// The same from the three consecutive bond vectors u = p2 - p1, v = p3 - p2, w = p4 - p3.
float Dihedral_Angle_Vectors(const Vec3f& u, const Vec3f& v, const Vec3f& w);
// Angle (radians) reduced into (-pi, pi] for a >= -6 pi.
float Angle_Mod_Pi(float a);
std::vector<float> Angle_Mod_Pi_Vec(std::span<const float> a);
// Angle (degrees) between two vectors of equal length, under the n x n metric g when given.
float Vector_Angle_Int(std::span<const int32_t> u, std::span<const int32_t> v);
float Vector_Angle_Int(std::span<const int32_t> u, std::span<const int32_t> v, fio::MatrixView<const float> g);
float Vector_Angle_Real(std::span<const float> u, std::span<const float> v);
float Vector_Angle_Real(std::span<const float> u, std::span<const float> v, fio::MatrixView<const float> g);
// Fractional coordinate brought into [0, 1) for x >= -10.
float Reduce_To_Cell(float x);
std::vector<float> Reduce_To_Cell_Vec(std::span<const float> x);
// Distance (angstrom) between two fractional positions, as given (no lattice reduction).
float Distance_Fract(const Vec3f& x0, const Vec3f& x1, const Crystal_Cell& cell);
// Distance between Cartesian points or, with mode "S", spherical points (r, theta, phi in
// degrees); 0 for any other mode letter.
float Distance_Sph_Cart(const Vec3f& p1, const Vec3f& p2, std::string_view mode = {});
fio::Mat3f Matrix_PhiTheChi(float phi, float theta, float chi, std::string_view mode = {});
fio::Mat3f Matrix_Rot_X(float omega, std::string_view mode = {});
fio::Mat3f Matrix_Rot_Y(float omega, std::string_view mode = {});
fio::Mat3f Matrix_Rot_Z(float omega, std::string_view mode = {});
// Distance d between fractional positions with its standard deviation sd, from the cell's
// standard deviations (deriv: get_deriv_orth_cell for the frame the cell was built in) and
// those of the positions (s0, s1). Coincident positions give d = 0 and sd = 0.
void Distance_With_Sigma(const Crystal_Cell& cell, const Deriv_Orth& deriv, const Vec3f& x0, const Vec3f& x1,
                         const Vec3f& s0, const Vec3f& s1, float& d, float& sd);

// ==== Rotation axes and Euler angles =======================================================

// Angle (degrees, 0..180) and an axis (not normalised) of a rotation matrix.
void Rot_Axis_Angle(const fio::Mat3f& r, Vec3f& axis, float& angle);
// Euler-type angles of an orthogonal matrix; a matrix that is not orthogonal sets err_geom and
// leaves the angles untouched (err_geom is never cleared here).
void Get_PhiTheChi(const fio::Mat3f& m, float& phi, float& theta, float& chi, std::string_view mode = {});
// Frame on three fractional points (z from x3 to x1, x in the plane towards x2) and its
// Euler-type angles; m is the crystal-to-orthonormal matrix. Coincident or collinear points
// set err_geom and leave the angles (and the frame) untouched.
void get_euler_from_fract(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, const fio::Mat3f& m, float& phi,
                          float& theta, float& chi, fio::Mat3f* frame = nullptr, std::string_view mode = {});

// ==== Listings ===========================================================================

// Distances up to dmax and angles between neighbours up to dangl around every atom, under
// the reduced operators with the centrings and the inversion; fills the neighbour table. The
// listing goes to lun when given. Callers test err_geom afterwards.
void Print_Distances_Angles(float dmax, float dangl, const Crystal_Cell& cell, const Space_Group& group,
                            const Atom_Site_List& atoms, std::ostream* lun = nullptr);

// Distances and angles with standard deviations under every operator of the group; fills the
// neighbour table with the distances' standard deviations. Optional outputs: the listing on
// lun; the restraints file (written when lun_restraints is true, to restraints_file or, when
// that is empty, "MURV_Restraints.tpcr"); the CIF geometry loops appended to lun_cif.
// Callers test err_geom afterwards.
inline constexpr std::string_view default_restraints_file = "MURV_Restraints.tpcr";
void Distances_Angles_Restraints(float dmax, float dangl, const Crystal_Cell& cell, const Space_Group& group,
                                 const Atom_Site_List& atoms, std::ostream* lun = nullptr,
                                 bool lun_restraints = false, std::ostream* lun_cif = nullptr,
                                 std::string_view restraints_file = {});

// ==== Point lists ==========================================================================

// Named points in fractional coordinates, arrays indexed 1..capacity.
struct Point_List {
  int32_t num_points = 0;
  fio::Array<fio::FStr<12>, 1> label;
  fio::Array<int32_t, 1> tag;      // orbit number (0: none)
  fio::Array<float, 2> coord;      // (3, capacity)
  int32_t capacity() const { return label.allocated() ? label.extent(1) : 0; }
};

// Status codes of the point-list routines.
inline constexpr int32_t point_list_ok = 0;
inline constexpr int32_t point_list_bad_request = 1;  // n <= 0, or a singular transformation
inline constexpr int32_t point_list_no_memory = 2;
inline constexpr int32_t point_list_full = 3;          // the new list has no room left

// Prepares the list for n points (arrays already allocated keep their size) and clears it.
void Alloc_Point_List(int32_t n, Point_List& list, int32_t& status);
void Free_Point_List(Point_List& list);
// The points re-expressed in the cell whose basis vectors are the rows of transformation
// (old basis) with its origin at origin, every distinct copy inside the new cell, labelled
// "<old label>_<number>". Status 1 for a singular transformation (new list untouched), 3 when
// the new list has no room for every copy (it then holds those found first).
void Points_In_New_Cell(const fio::Mat3f& transformation, const Vec3f& origin, const Point_List& list,
                        Point_List& new_list, int32_t& status);
// Tags every point with the number of its orbit under the group.
void Set_Orbits_Point_List(const Space_Group& group, Point_List& list);

// ==== Distances in P1 and distance lists ===================================================

// The neighbour list that P1_dist fills is the cell atom table of the atoms module.
using Atom_Neighbour_List = Cell_Atom_Table;
inline void Alloc_Atom_Neighbour_List(int32_t count1, int32_t count2, float dmax, Atom_Neighbour_List& list) {
  Alloc_Cell_Atom_Table(count1, count2, dmax, list);
}

// Neighbours within dmax of every atom of a structure expanded to P1 (lattice translations
// and centrings only), stored in the list with the distinct distances per species pair; the
// listing and the neighbour matrix go to lun when given. Callers test err_geom afterwards.
void P1_dist(float dmax, const Crystal_Cell& cell, const Space_Group& group, Atom_Neighbour_List& atoms,
             std::ostream* lun = nullptr);
// Distances up to dmax from every atom to all images under the group's operators.
void Print_Distances(std::ostream& lun, float dmax, const Crystal_Cell& cell, const Space_Group& group,
                     const Atom_Site_List& atoms);

}  // namespace murv
