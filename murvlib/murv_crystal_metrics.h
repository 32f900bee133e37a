// Cell metrics: the cell record with its metric tensors, reciprocal cell and orthogonalisation
// matrices; Cartesian vectors and displacement-parameter conversions; the metric-information
// printout; Niggli reduction; two-fold axes, conventional cell and crystal family; changes of
// setting, primitive cells and zone bases.
#pragma once

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>

#include "murvlib/murv_math_3d.h"  // Vec3f, Vec3i
#include "runtime/binary.h"  // ByteImage
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Cell record and its construction ================================================

// Lengths in angstrom, angles in degrees; matrices (i, j) with i the row, stored column by
// column. Cart_Frame 'A' or 'a': Cartesian x along a, y in the ab-plane; any other letter
// (default 'C'): z along c, y in the bc-plane, x along a* (the Busing-Levy frame).
struct Crystal_Cell {
  Vec3f cell_len{};      // a, b, c
  Vec3f cell_ang{};      // alpha, beta, gamma
  Vec3f cell_len_std{};  // standard deviations of a, b, c (0 when not given)
  Vec3f cell_ang_std{};  // standard deviations of the angles (0 when not given)
  Vec3f rec_len{};       // a*, b*, c* (1/angstrom)
  Vec3f rec_ang{};       // alpha*, beta*, gamma*
  fio::Mat3f GD{};           // direct metric tensor a_i . a_j
  fio::Mat3f GR{};           // reciprocal metric tensor a*_i . a*_j
  fio::Mat3f Cr_Orth_cel{};  // Cartesian = Cr_Orth_cel . fractional (columns: a, b, c)
  fio::Mat3f Orth_Cr_cel{};  // fractional = Orth_Cr_cel . Cartesian
  fio::Mat3f BL_M{};         // Busing-Levy B: Hc = BL_M . H
  fio::Mat3f BL_Minv{};      // inverse of BL_M
  float Vol_cel = 0.0f;      // direct volume (cubic angstrom)
  float RVol_cel = 0.0f;     // 1 / Vol_cel
  char Cart_Frame = 'C';
};

// The module's error state crys_error, shared by all its routines; reset() clears it.
struct Crystal_Metrics_State {
  fio::ModuleError crys_error;
  void reset() { crys_error.clear(); }
};
inline Crystal_Metrics_State crystal_metrics_state;
inline const fio::Registered_State crystal_metrics_state_registration{"crystal_metrics_state", fio::State_Scope::Library, [] { crystal_metrics_state.reset(); }};
inline fio::ModuleError& crys_error = crystal_metrics_state.crys_error;

void init_err_crys();  // flag false, message blank

// Builds cell from a, b, c and alpha, beta, gamma (degrees). frame: only its first character
// counts (empty = absent = "C"). The standard deviations are stored only when both are given.
// Clears crys_error, sets " Bad cell parameters " when the cell is singular, a parameter is
// not a number or the record is not sound (crystal_cell_is_sound), and " The provided angles
// cannot set a unit cell!" when the angles cannot close a cell (the volume would not be
// real); the record is then left incomplete.
void set_crystal_cell(const Vec3f& lengths, const Vec3f& angles, Crystal_Cell& cell,
                      std::string_view frame = {}, const std::optional<Vec3f>& lengths_std = std::nullopt,
                      const std::optional<Vec3f>& angles_std = std::nullopt);

// True when every quantity of the record is a finite number, both volumes are above 0 and the
// diagonals of both metric tensors are above 0: a cell that single precision can hold. An
// edge of 1e38 (infinite volume), 1e20 (infinite square) or one so short that its reciprocal
// overflows gives false; set_crystal_cell refuses such a cell with " Bad cell parameters ".
bool crystal_cell_is_sound(const Crystal_Cell& cell);

// Reciprocal lengths (1/angstrom), reciprocal angles (degrees), volume and 1/volume.
void recip(const Vec3f& lengths, const Vec3f& angles, Vec3f& rec_lengths, Vec3f& rec_angles, float& volume,
           float& rec_volume);
// Metric tensor of three lengths and three angles in degrees.
fio::Mat3f metrics(const Vec3f& lengths, const Vec3f& angles);
// Crystal-to-orthonormal matrix in frame A (frame starting with 'A' or 'a') or C (otherwise).
void get_cryst_orthog_matrix(const Vec3f& lengths, const Vec3f& angles, fio::Mat3f& matrix,
                             std::string_view frame = {});
// Volume and its standard deviation from the parameters and their standard deviations. Angles
// that cannot close a cell give 0 for both and set crys_error (" The provided angles cannot
// set a unit cell!") instead of a volume that is not a number.
void volume_sigma_from_cell(const Vec3f& lengths, const Vec3f& angles, const Vec3f& lengths_std,
                            const Vec3f& angles_std, float& volume, float& volume_std);

// The 300-byte little-endian image of a cell record (map files of the Fourier programs):
// the reals in field order, matrices column by column, Cart_Frame at byte 296, three bytes
// of padding (written as zeros, ignored on reading).
inline constexpr std::size_t crystal_cell_image_size = 300;
fio::ByteImage crystal_cell_to_image(const Crystal_Cell& cell);
// A shorter image reads as zeros past its end (image.overrun() tells).
Crystal_Cell crystal_cell_from_image(const fio::ByteImage& image);

// ==== Frames, vectors and displacement-parameter conversions ============================

// Displacement parameters in the order 11, 22, 33, 12, 13, 23.
using Adp6 = std::array<float, 6>;
// de_orth[k - 1](i, j): derivative of Cr_Orth_cel(i, j) with respect to parameter k of
// a, b, c, alpha, beta, gamma (angles in radians); the storage order is that of a 3x3x6 array.
using Deriv_Orth = std::array<fio::Mat3f, 6>;

// Cartesian components of v. mode "D"/"d": v direct; "R"/"r": v reciprocal (both in the
// record's frame); "BL"/"bl": v reciprocal, "BLD"/"bld": v direct (both in the Busing-Levy
// frame). Trailing blanks of mode are ignored. Any other mode gives (0, 0, 0) and sets crys_error.
Vec3f cart_vector(std::string_view mode, const Vec3f& v, const Crystal_Cell& cell);
// The same vector divided by its length (a zero vector stays zero).
Vec3f cart_u_vector(std::string_view mode, const Vec3f& v, const Crystal_Cell& cell);
// Right-handed rotation by angle (degrees) about axis: Cartesian, or crystal when cell is given.
fio::Mat3f rot_matrix(const Vec3f& axis, float angle, const Crystal_Cell* cell = nullptr);

Adp6 convert_u_b(const Adp6& u);
Adp6 convert_b_u(const Adp6& b);
Adp6 convert_u_betas(const Adp6& u, const Crystal_Cell& cell);
Adp6 convert_betas_u(const Adp6& betas, const Crystal_Cell& cell);
Adp6 convert_b_betas(const Adp6& b, const Crystal_Cell& cell);
Adp6 convert_betas_b(const Adp6& betas, const Crystal_Cell& cell);
// Equivalent isotropic U (square angstrom) of U_ij.
float u_equiv(const Crystal_Cell& cell, const Adp6& u);
// Standard deviation of Vol_cel from the record's standard deviations.
float cell_volume_sigma(const Crystal_Cell& cell);
// Derivatives of the orthogonalisation matrix of frame (A when it starts with 'A' or 'a').
void get_deriv_orth_cell(const Crystal_Cell& cell, Deriv_Orth& de_orth, std::string_view frame = {});

// ==== Cell printout =====================================================================

// The 36-line metric-information block of the listings.
void write_crystal_cell(const Crystal_Cell& cell, std::ostream& out = std::cout);

// ==== Niggli reduction ==================================================================

// Niggli matrix in storage order A, D, B, E, C, F: first row (A, B, C) = (a.a, b.b, c.c),
// second row (D, E, F) = (b.c, a.c, a.b).
using Niggli_Mat = std::array<float, 6>;
// (A/C, B/C, 2D/C, 2E/C, 2F/C) of the reduced cell.
using Niggli_Point = std::array<float, 5>;

// The reduction proper: niggli_mat is reduced in place. trans (row convention: reduced vector
// i = sum_j trans(i, j) * input vector j) is searched only when reduced_cell is given too.
// Clears crys_error on entry and returns true on success; on failure crys_error holds the
// reason (iteration limit, a reduced cell that the cell builder refuses, or no matrix with
// entries in -2..2 relating the two cells when trans is asked for) and the optional outputs
// not yet written keep their values.
bool Niggli_Cell_NiggliMat(Niggli_Mat& niggli_mat, Niggli_Point* niggli_point = nullptr,
                           Crystal_Cell* reduced_cell = nullptr, fio::Mat3f* trans = nullptr);
// cell_values: a, b, c, alpha, beta, gamma, replaced by the reduced ones.
void niggli_cell_abc(std::array<float, 6>& cell_values, Niggli_Point* niggli_point = nullptr,
                     Crystal_Cell* reduced_cell = nullptr, fio::Mat3f* trans = nullptr);
// The six parameters are replaced by the reduced ones only when reduced_cell is absent.
void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        Niggli_Point* niggli_point = nullptr, Crystal_Cell* reduced_cell = nullptr,
                        fio::Mat3f* trans = nullptr);
// The reduced cell goes to reduced_cell when given, else replaces cell.
void niggli_cell_type(Crystal_Cell& cell, Niggli_Point* niggli_point = nullptr, Crystal_Cell* reduced_cell = nullptr,
                      fio::Mat3f* trans = nullptr);
// Basis vectors in an orthonormal frame.
void niggli_cell_vect(const Vec3f& vec_a, const Vec3f& vec_b, const Vec3f& vec_c, Niggli_Point* niggli_point = nullptr,
                      Crystal_Cell* reduced_cell = nullptr, fio::Mat3f* trans = nullptr);

// ==== Two-fold axes, conventional cell and crystal family ===============================

// Lattice two-fold axes of a cell, sorted by increasing length (entries beyond n_axes zero).
struct Twofold_Axes {
  int32_t n_axes = 0;
  float tol = 3.0f;                          // angular tolerance (degrees)
  std::array<Vec3f, 12> cart_axes{};         // u.a + v.b + w.c (angstrom)
  std::array<Vec3i, 12> direct_axes{};       // [u v w]
  std::array<Vec3i, 12> recip_axes{};        // (h k l) paired with it
  std::array<int32_t, 12> index_dot{};       // |uh + vk + wl|, 1 or 2
  std::array<float, 12> deviation{};         // angle between the two (degrees)
  std::array<float, 12> axis_length{};       // |u.a + v.b + w.c| (angstrom)
  Vec3f cart_a{}, cart_b{}, cart_c{};        // columns of the cell's Cr_Orth_cel
};

// Two-fold axes within tol degrees.
void get_twofold_axes(const Crystal_Cell& cell, float tol, Twofold_Axes& twofold);
// Conventional cell from the two-fold axes; tr (row convention) takes the input basis to it.
// told: tolerance for equal lengths (angstrom, default 0.2). conv_message names the cell, or
// why none was found (ok false).
void get_conventional_cell(const Twofold_Axes& twofold, Crystal_Cell& cell, fio::Mat3i& tr, fio::CharSpan conv_message,
                           bool& ok, std::optional<float> told = std::nullopt);
// Crystal family, its letter and the crystal system from the equalities among the parameters
// (within 1e-4). Sets crys_error with " Error obtaining Crystal Familiy" for a cell whose
// lengths are not positive or whose angles are not between 0 and 180 degrees.
void get_cryst_family(const Crystal_Cell& cell, fio::CharSpan family, fio::CharSpan symbol, fio::CharSpan system);

// ==== Cell transformations ==============================================================

// Two lattice vectors spanning a section perpendicular to (reciprocal mode) or containing
// (direct mode) a zone axis.
struct Zone_Basis {
  int32_t count = 0;
  Vec3i axis{};
  Vec3i basis_1{};
  Vec3i basis_2{};
};

// new_cell from cell's metric transformed by mat: rows of mat are the new basis vectors
// (G' = mat.G.mat^T), or its columns when mat_kind starts with "it" or "IT" (G' = mat^T.G.mat).
void change_setting_cell(const Crystal_Cell& cell, const fio::Mat3f& mat, Crystal_Cell& new_cell,
                         std::string_view mat_kind = {});
// The first integer matrix (entries -2..2, determinant +1) taking cell_from to cell_to within
// tol (sum of length and angle differences, default 0.3); ok false when none does.
void get_transfm_matrix(const Crystal_Cell& cell_from, const Crystal_Cell& cell_to, fio::Mat3f& trans, bool& ok,
                        std::optional<float> tol = std::nullopt);
// Primitive cell of a cell centred as lat_type says (A, B, C, I, R, F; anything else copies).
void get_primitive_cell(std::string_view lat_type, const Crystal_Cell& centred_cell, Crystal_Cell& primitive_cell,
                        fio::Mat3f& transfm);
// The two shortest lattice vectors of the zone of uvw within dmin (angstrom): reciprocal
// vectors with 1/|h| >= dmin when mode is absent, direct vectors of length <= dmin when
// mode is given (its text is not read).
void get_basis_from_uvw(float dmin, const Vec3i& uvw, const Crystal_Cell& cell, Zone_Basis& zone, bool& ok,
                        std::optional<std::string_view> mode = std::nullopt);

}  // namespace murv
