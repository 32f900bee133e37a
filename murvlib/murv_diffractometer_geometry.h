// Single-crystal diffractometer geometry: the frames of an Eulerian-cradle instrument and
// its detector, the elementary rotation matrices, and the carrying of a reciprocal vector
// between the phi-axis frame (z1), the chi frame (z3) and the laboratory frame (z4).
//
// Laboratory frame: x, y, z right-handed, z vertical (up), the incident beam along +y; 2theta
// and gamma are measured in the horizontal plane from +y towards +x, nu is the elevation of
// the diffracted beam above that plane. z1 = UB.h; z3 = X(chi).Phi(phi).z1; z4 = Omega(omega).z3.
// Reals are single precision and angles are degrees, through the degree trigonometry of the
// mathematics module. The routines report failures through codes or flags, never through a
// module error state.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "murvlib/murv_crystal_metrics.h"  // Crystal_Cell, Zone_Basis
#include "murvlib/murv_math_3d.h"          // Vec3f
#include "runtime/runtime.h"

namespace murv {

// ==== Frames, rotation matrices and reciprocal-vector transforms ========================

// Phi(a) = [[c, s, 0], [-s, c, 0], [0, 0, 1]] (also the omega matrix Omega),
// X(a) = [[c, 0, s], [0, 1, 0], [-s, 0, c]] (the chi matrix) and the rotation about x
// [[1, 0, 0], [0, c, -s], [0, s, c]], with c = cos a, s = sin a.
fio::Mat3f Phi_Mat(float angle);
fio::Mat3f Chi_Mat(float angle);
fio::Mat3f Rot_X_Mat(float angle);

// Phi(a).v and Phi(a)^T.v.
Vec3f Rotate_Z(const Vec3f& v, float angle);
Vec3f Rotate_Z_Back(const Vec3f& v, float angle);

// X(chi).Phi(phi).v and its inverse Phi(phi)^T.X(chi)^T.v.
Vec3f Z3_From_Z1(const Vec3f& v, float chi, float phi);
Vec3f Z1_From_Z3(const Vec3f& v, float chi, float phi);
// Omega(omega).X(chi).Phi(phi).v and its inverse.
Vec3f Z4_From_Z1(const Vec3f& v, float omega, float chi, float phi);
Vec3f Z1_From_Z4(const Vec3f& v, float omega, float chi, float phi);

// Scattering vector in the laboratory of a beam diffracted at (gamma, nu), wavelength in
// angstrom: (sin g cos n, cos g cos n - 1, sin n)/wave, of length 2 sin(theta)/wave.
Vec3f Z4_From_Detector(float wave, float gamma, float nu);
// That vector in the frame of a normal-beam crystal turned by omega: Omega(omega)^T.z4.
Vec3f Z_From_Normal_Beam(float wave, float gamma, float omega, float nu);
// ... and in the phi-axis frame of a crystal on an Eulerian cradle.
Vec3f Z1_From_Normal_Beam(float wave, float chi, float phi, float gamma, float omega, float nu);
// z1 of a reflection seen at 2theta in the horizontal plane, by the matrices and by the
// closed formula d*.(cos phi cos chi cos a - sin phi sin a, sin phi cos chi cos a + cos phi
// sin a, sin chi cos a), a = omega - theta. The two agree to rounding.
Vec3f Z1_From_Angles_Mat(float wave, float two_theta, float omega, float chi, float phi);
Vec3f Z1_From_Angles(float wave, float two_theta, float omega, float chi, float phi);

// chi and phi that bring z onto +x: phi = atan2d(y, x), chi = atan2d(z, sqrt(x^2 + y^2));
// a vector on the z axis (x = y = 0 exactly) gives phi = 0 and chi = +90 (z >= 0) or -90.
void Chi_Phi_Of_Vector(const Vec3f& z, float& chi, float& phi);

// v divided by its length. A vector whose squared length is not above 0 is left as it was
// and `null` becomes true; otherwise `null` is false.
void Unit_Vector(Vec3f& v, bool& null);

// ==== Orientation matrix from two reflections ===========================================

// UB carries Miller indices into the phi-axis frame: z1 = UB.h, UB = U.B, stored row by row
// as fio::Mat3f (row, column).

// Busing-Levy B of a cell: rows (a*, b* cos g*, c* cos b*), (0, b* sin g*, -c* sin b* cos alpha),
// (0, 0, 1/c). It equals the cell record's BL_M.
void BL_B_Matrix(const Crystal_Cell& cell, fio::Mat3f& B);

// The frame [a^, v^, w^] (columns) with a^ = a/|a|, w^ = (a^ x b)/|a^ x b|, v^ = w^ x a^; a
// becomes a^ and b becomes v^. fail is true, and M is left as it was, when a is zero or a
// and b are parallel.
void Orthonormal_Frame(Vec3f& a, Vec3f& b, fio::Mat3f& M, bool& fail);

// UB = U.B with U the rotation that brings B.h1 onto the direction of u1 and B.h2 into the
// plane of u1 and u2 on the side of u2 (u1, u2 observed phi-axis vectors). On a failure of
// either frame UB is all zeros and fail is true.
void UB_From_Two_Vectors(const fio::Mat3f& B, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                         fio::Mat3f& UB, bool& fail);

// UB of two reflections of a zone perpendicular to the vertical rotation axis, both in the
// horizontal plane, h2 observed at the rotation angle `angle` (degrees) and h1 placed at its
// angle from h2 in the reciprocal metric; wave in angstrom. ok is true on success and message
// a single blank; co-linear reflections, a reflection out of reach at this wavelength
// (wave d*/2 > 1) and a failed frame give ok false with a message (UB all zeros only for the
// last).
void UB_From_Two_Reflections(float wave, const Crystal_Cell& cell, const Vec3f& h1, const Vec3f& h2, float angle,
                             fio::Mat3f& UB, bool& ok, std::string& message);

// UB of one reflection h observed at `angle`, of the zone whose axis the caller put in
// zone.axis, with the second reflection the shortest in-plane vector of the zone that is not
// co-linear with h (get_basis_from_uvw with limit 1, which fills zone). h must be
// perpendicular to the axis within 0.01.
void UB_From_Zone_Reflection(float wave, const Crystal_Cell& cell, Zone_Basis& zone, const Vec3f& h, float angle,
                             fio::Mat3f& UB, bool& ok, std::string& message);

// ==== Cell parameters and axis angles from UB ============================================

// The direct cell (a, b, c in angstrom, alpha, beta, gamma in degrees) and the reciprocal cell
// (a*, b*, c*, alpha*, beta*, gamma*) that UB implies (columns of UB are a*, b*, c*), each
// written only when asked for. With a stream, the block of the cells, UB^-1 and the angles
// between the reciprocal axes and the diffractometer axes at all angles zero is printed. A
// singular UB gives zero cells and a message in the listing instead of the block.
void Cell_From_UB(const fio::Mat3f& UB, std::ostream* lun = nullptr, std::array<float, 6>* dcel = nullptr,
                  std::array<float, 6>* rcel = nullptr);

// ==== Four-circle settings =============================================================

// Codes of the setting routines.
enum Setting_Code : int32_t {
  Setting_Ok = 0,
  Setting_Zero_Vector = 1,     // zero vector, or (Angles_From_Hkl, Laue angles) out of reach
  Setting_Sine_Beyond_1 = 2,   // sin(theta), or another sine, beyond 1
  Setting_Degenerate = -1,     // degenerate cell, vector on the rotation axis, no solution
};

// Geometry codes of a four-circle instrument (igeom): the two chi solutions, chi fixed at -90
// or at +90.
enum Four_Circle_Geometry : int32_t { Geom_Chi_First = 1, Geom_Chi_Second = 2, Geom_Chi_Minus90 = 3, Geom_Chi_Plus90 = 4 };

// Bisecting setting (omega = theta) of the phi-axis vector z1 at wavelength wave: phi and chi
// bring z1 onto +x (chi in -90..90), 2theta = 2 asind(wave |z1|/2). code 1 for |z1| <= 1e-4 and
// 2 beyond reach; then all four angles are 0.
void Bisecting_Angles(float wave, const Vec3f& z1, float& tth, float& om, float& ch, float& ph, int32_t& code);

// Four-circle setting of the reflection h (real Miller indices) through UB at wave, choosing
// the chi solution by the geometry code (2theta limits 0 and 180; upper chi limit 200 for
// geometry 2, else 170). code 1 when out of reach (nothing written) or when 2theta lies
// outside its limits (2theta and omega written). For geometry 1 or 2, phi and chi are brought
// into -180..180, and chi below (upper limit - 360) moves up by 360 when the limit exceeds 180.
void Angles_From_Hkl(const Vec3f& h, float& tth, float& om, float& ch, float& ph, int32_t& code, float wave,
                     const fio::Mat3f& UB, int32_t geometry);

// d = 1/|z| and theta = asind(wave |z|/2). code 1 (d = theta = 0) for |z| <= 1e-4; code 2 beyond
// reach (theta = 0, d kept).
void D_Theta_From_Z(float wave, const Vec3f& z, float& d, float& theta, int32_t& code);
// d and theta of h in the cell (a, b, c, alpha, beta, gamma). code 0 on success; -1 (d = theta
// = 0) for angles that close no cell; 1 (d = theta = 0) when 1/d^2 is not positive; 2 beyond
// reach (theta = 0, d kept).
void D_Theta_From_Cell(float wave, const Vec3f& h, const std::array<float, 6>& cell, float& d, float& theta,
                       int32_t& code);

// ==== Normal-beam, lifting-detector and Laue settings ===================================

// An angle reduced into -180..180: x - 360 trunc((x + 180 s)/360), s the sign of x (+1 at 0).
float Reduce_Angle_180(float x);

// Four-circle setting with a detector lifted to the elevation nu: chi, phi, gamma, omega of the
// phi-axis vector z. Codes 1 and 2 as Bisecting_Angles, -2 when cos(2theta)/cos(nu) is beyond
// 1, -1 for a vertical detector (|cos nu| <= 1e-4) away from theta = 45; the four outputs are
// then 0.
void Lifting_Detector_Angles(float wave, const Vec3f& z, float nu, float& ch, float& ph, float& gamma, float& om,
                             int32_t& code);

// Normal-beam setting (gamma, omega, nu) of the vector z in the omega-axis frame: code 1 and 2
// as above (all three 0), -1 for z on the rotation axis, -2 when no omega reaches it.
void Normal_Beam_From_Z(float wave, const Vec3f& z, float& gamma, float& om, float& nu, int32_t& code);
// The same for a phi-axis vector z1 on a crystal at chi, phi: z = X(chi).Phi(phi).z1.
void Normal_Beam_From_Z1(float wave, const Vec3f& z1, float ch, float ph, float& gamma, float& om, float& nu,
                         int32_t& code);
// Normal-beam setting of h through UB: angles[0..3] = (gamma, omega, nu, theta), every element
// of angles first set to 0. side (+1 or -1) chooses the side of the detector; 0 becomes 1 in
// the caller's variable. Codes: 0, 1 beyond reach, 2 no solution (vertical or unreachable
// elevation), 3 no gamma, 4 zero vector. On success the offsets, when given, are added to
// gamma, omega and nu.
void Normal_Beam_From_Hkl(float wave, const fio::Mat3f& UB, const Vec3f& h, int32_t& side, std::span<float> angles,
                          int32_t& code, const std::array<float, 3>* offsets = nullptr);

// Bisecting four-circle angles (2theta, chi, phi; the input omega is not used) to normal-beam
// angles (gamma, omega, nu). Codes 1, 2, 3 when the elevation, gamma or omega has no solution.
void Bisecting_To_Normal_Beam(float tth, float om_in, float ch, float ph, float& gamma, float& om, float& nu,
                              int32_t& code);
// Normal-beam angles (gamma, omega, nu) to the bisecting setting (2theta, omega = theta, chi, phi).
void Normal_Beam_To_Bisecting(float gamma, float om_in, float nu, float& tth, float& om, float& ch, float& ph);

// Wavelength (out) and detector direction (gamma, nu) at which the vector z diffracts in a
// white beam with the crystal at rest. code 0 on success; 1 (wave = gamma = nu = 0) when z
// cannot diffract (z_y >= 0 or z zero), 1 (gamma = nu = 0) when no direction exists.
void Laue_Angles_From_Z(const Vec3f& z, float& wave, float& gamma, float& nu, int32_t& code);

// ==== Azimuthal (psi) settings ==========================================================

// The azimuth psi of a reflection in diffraction position is its turn about its own
// scattering vector; psi = 0 when the component of the crystal reference perpendicular to the
// vector points along the component of the laboratory vertical perpendicular to it. The
// crystal reference is M.(0, 0, 1) (c*), or M.(0, 1, 0) (b*) for h parallel to (0, 0, 1).
// fail is true for h zero (within 1e-4), and then nothing is written.
void Psi_Reference(const Vec3f& h, const fio::Mat3f& M, Vec3f& reference, Vec3f& lab_reference, bool& fail);

// psi of the reflection h (phi-axis vector z1 = M.h) at the setting omega, chi, phi; fail
// (psi not written) when the reference or the vertical is parallel to the vector.
void Psi_From_Angles(const Vec3f& h, const Vec3f& z1, float om, float ch, float ph, const fio::Mat3f& M, float& psi,
                     bool& fail);
// The setting (omega, chi, phi) with the reflection where the starting setting puts it, at
// azimuth psi; chi comes out in 0..180 (a start with chi < 0 returns as its twin omega + 180,
// -chi, phi + 180). With chi at 0 or 180 omega is taken from the starting setting. On failure
// the angles are left as they were.
void Angles_At_Psi(const Vec3f& h, const Vec3f& z1, float psi, const fio::Mat3f& M, float& om, float& ch, float& ph,
                   bool& fail);

// A crystal turned about the direct-lattice direction [uvw] (reals; its sign is changed when
// it points away from z1): the detector angles gamma, nu, the azimuth psi and the Euler
// angles omega, chi, phi at which z1 diffracts, with the axis lying horizontal along
// (cos gamma, -sin gamma, 0). Codes: 0; 1 zero vector, 2 beyond reach; -1 for a zero axis, a
// reflection too far along the axis, or no azimuth reference; -2 when no elevation exists.
void Axis_Psi_Setting(float wave, const Vec3f& z1, const fio::Mat3f& UB, Vec3f& uvw, float& psi, float& ch, float& ph,
                      float& gamma, float& om, float& nu, int32_t& code);

}  // namespace murv
