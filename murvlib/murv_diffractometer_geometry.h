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
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "murvlib/murv_crystal_metrics.h"  // Crystal_Cell, Zone_Basis
#include "murvlib/murv_math_3d.h"          // Vec3f
#include "murvlib/murv_numor_data.h"       // SXTAL_Numor, Current_Instrument, Current_Orient
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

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

// Four-circle setting of the reflection h (real Miller indices), choosing the chi solution by
// the geometry code. With wave, UB and geometry all given: those, 2theta limits 0 and 180 and
// an upper chi limit of 200 for geometry 2, else 170. Otherwise the current orientation's
// wavelength and UB, the current instrument's geometry code, the limits of its first angular
// motor for 2theta and the upper limit of its third for chi. code 1 when out of reach or no
// orientation is set (nothing written) or when 2theta lies outside its limits (2theta and
// omega written). For geometry 1 or 2, phi and chi are brought into -180..180, and chi below
// (upper limit - 360) moves up by 360 when the limit exceeds 180.
void Angles_From_Hkl(const Vec3f& h, float& tth, float& om, float& ch, float& ph, int32_t& code,
                     std::optional<float> wave = std::nullopt, std::optional<fio::Mat3f> UB = std::nullopt,
                     std::optional<int32_t> geometry = std::nullopt);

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

// ==== Area-detector pixels ===============================================================

// Detector kinds: 1 a cylinder curved vertically (pixel rows on an arc of radius dist about
// a horizontal axis), 2 flat, 3 a cylinder curved horizontally (pixel columns on an arc about
// the vertical axis).
enum Detector_Kind : int32_t { Detector_Cylinder_Vertical = 1, Detector_Flat = 2, Detector_Cylinder_Horizontal = 3 };

// The area detector in use. Pixel positions count from 0; the centre is at
// ((nx - 1)/2, (nz - 1)/2). Lengths are in the instrument's length unit; for kind 3 off1 is an
// angle in degrees.
struct Detector_Frame_Type {
  float off1 = 0.0f;   // horizontal offset, added to the horizontal coordinate
  float off3 = 0.0f;   // vertical offset, added to the vertical coordinate
  float dist = 0.0f;   // sample-detector distance (radius of the cylinder for kinds 1 and 3)
  float off2 = 0.0f;   // offset added to the distance
  float pix_x = 0.0f;  // horizontal pixel pitch
  float pix_z = 0.0f;  // vertical pixel pitch
  int32_t nx = 0;      // horizontal pixel count
  int32_t nz = 0;      // vertical pixel count
  int32_t kind = 0;    // Detector_Kind
  bool frame_set = false;
};

// A time-of-flight area detector, filled only by Set_Tof_Detector.
struct Tof_Detector_Type {
  float flight_add = 0.0f;  // length added to the secondary flight path
  float tof_dist = 0.0f;    // sample-detector distance
  float width = 0.0f, height = 0.0f;
  float x0 = 0.0f;          // horizontal offset
  float dist0 = 0.0f;       // offset added to tof_dist
  float z0 = 0.0f;          // vertical offset
  float t0 = 0.0f;          // time offset
  float tof_factor = 0.0f;  // time of flight per (path length x wavelength)
  int32_t tof_nx = 0, tof_nz = 0;
  bool set = false;
};

// The module's state: the two detectors; reset() restores the start-up zeros.
struct Diffractometer_Geometry_State {
  Detector_Frame_Type detector_frame;
  Tof_Detector_Type tof_detector;
  void reset() { *this = Diffractometer_Geometry_State{}; }
};
inline Diffractometer_Geometry_State diffractometer_geometry_state;
inline const fio::Registered_State diffractometer_geometry_state_registration{"diffractometer_geometry_state", fio::State_Scope::Library, [] { diffractometer_geometry_state.reset(); }};
inline Detector_Frame_Type& Detector_Frame = diffractometer_geometry_state.detector_frame;
inline Tof_Detector_Type& Tof_Detector = diffractometer_geometry_state.tof_detector;

// Sets the area detector: with all six arguments present from them, the offsets 0; with any
// absent all of it, offsets included, from the current instrument. frame_set becomes true.
void Set_Frame_Codes(std::optional<float> dist = std::nullopt, std::optional<float> pix_x = std::nullopt,
                     std::optional<float> pix_z = std::nullopt, std::optional<int32_t> nx = std::nullopt,
                     std::optional<int32_t> nz = std::nullopt, std::optional<int32_t> kind = std::nullopt);

// mode >= 0: the direction (gamma, nu) of the beam reaching pixel (x, z) with the detector arm
// at gamma_det, and the pixel's detector-plane coordinates X, Z (before the offsets); a kind
// outside 1..3 writes nothing. mode < 0: X, Z and the pixel (x, z) reached by the direction
// (gamma, nu); fail is true unless the pixel lies strictly inside the detector.
void Pixel_Angles(int32_t mode, float gamma_det, float& gamma, float& nu, float& X, float& Z, float& x, float& z,
                  bool& fail);
// The same for the vertically curved cylinder (kind 1 layout) with gamma carrying the arm in
// and the direction out for mode >= 0; for mode < 0 the horizontal position is that of the arm
// (it depends on the offsets only).
void Pixel_Angles_Cylinder(int32_t mode, float& gamma, float& nu, float& x, float& z, bool& fail);

// Fills the time-of-flight detector (lengths, pixel counts, offsets, time offset and factor);
// false, and nothing changed, unless the pixel counts, width and height are positive and the
// factor is not zero.
bool Set_Tof_Detector(const Tof_Detector_Type& tof);
// mode >= 0: the direction (gamma, nu), wavelength and detector-plane X, Z of the pixel
// (px, pz), relative to the centre, at time of flight tof; mode < 0: the pixel and tof of the
// direction (gamma, nu) at wavelength wave. fail is set (never cleared) outside the detector,
// for a direction 90 degrees or more from the arm, and while no detector has been set.
void Pixel_Angles_Tof(int32_t mode, float gamma_det, float& wave, float& nu, float& gamma, float& X, float& Z,
                      float& px, float& tof, float& pz, bool& fail);

// The phi-axis vector z1 of pixel (ix horizontal, iz vertical) of frame `frame` (1-based) of a
// numor, at the current orientation's wavelength: the numor's phi, chi, omega, gamma with the
// scanned angles of the frame (row 4 of frame_values for "omega" and "phi" scans, rows 4..7 as
// gamma, omega, chi, phi for "q-scan"). Returns false, z1 untouched, when the detector frame
// was never set, its kind is outside 1..3, no wavelength is set, or the frame or its rows lie
// outside frame_values.
bool Calc_Scan_Hkl(int32_t iz, int32_t ix, int32_t frame, const SXTAL_Numor& numor, Vec3f& z1);

}  // namespace murv
