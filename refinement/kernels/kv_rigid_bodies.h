// Rigid bodies of job-4 phases: the refinement program's molecule record and its Z-matrix
// conversions, the set-up of the groups (placement, centre of mass, TLS) with its listing and
// of the Z-matrix groups, and the structure-factor kernels of rigid-body phases with their
// derivatives. State in refinement/state/kv_rigid.h; the mass table in kv_rigid_mass.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/state/kv_rigid.h"
#include "refinement/state/kv_sfac.h"

namespace kv {

// ---- molecule record ------------------------------------------------------------------------

// Resets the record and allocates it for n atoms.
void Prog_Init_Molecule(Prog_Molecule_Record& m, int32_t n);
// Frees the per-atom arrays and, for n > 0, allocates them (blank and zero) for n atoms.
void Prog_Allocate_Molecule(Prog_Molecule_Record& m, int32_t n);
// The listing of the record on the stream (the main listing in the rigid-body set-up).
void Prog_Print_Molecule(const Prog_Molecule_Record& m, std::ostream& out);
// Cartesian coordinates of the molecule frame -> fractional: centre + M . E . x.
void Prog_Cartesian_to_Fractional(Prog_Molecule_Record& m, const murv::Crystal_Cell& cell);

// ---- conversions ------------------------------------------------------------------------------

// Z-matrix (d, bond angle, torsion in degrees) -> Cartesian coordinates of the molecule frame
// (atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane). A reference number outside
// 1..i-1 (atom 3: its N1; atoms 4 on: all three, which must differ) leaves the atom as it was
// and sets Prog_Molecule_Error naming the molecule and the atom.
void Prog_Zmatrix_to_Cartesian(Prog_Molecule_Record& m);
// Cartesian -> Z-matrix, the connectivity searched first when the record has none; the frame
// goes into the Euler matrix and the first atom's position into the centre, so the atoms keep
// their places in the cell. On failure the coordinates stay and Prog_Molecule_Error is set.
void Prog_Cartesian_to_Zmatrix(Prog_Molecule_Record& m, const murv::Crystal_Cell& cell,
                               std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);
// The Z-matrix references of every atom from the bonds within dmin..dmax (0.6, 3.0 A).
void Prog_Connectivity(Prog_Molecule_Record& m, std::optional<float> dmin = std::nullopt,
                       std::optional<float> dmax = std::nullopt);
// Distance, bond angle p1-p2-p3 and torsion p1-p2-p3-p4 (degrees) of p1.
void Prog_Point_To_Zmatrix_Coords(std::array<float, 3>& result, const fio::Vec3<float>& p1,
                                  const fio::Vec3<float>& p2, const fio::Vec3<float>& p3,
                                  const fio::Vec3<float>& p4);

// ---- groups ---------------------------------------------------------------------------------------

// The prefix (2 characters, before the first digit) and the number read from the first digit
// on; a label without a digit gives its first two characters and 0.
void Split_Label(std::string_view label, fio::FStr<2>& prefix, int32_t& number);
// The mass of a two-letter symbol (made upper case in place); not_found 1 leaves mass alone.
void Atomic_Mass(fio::FStr<2>& symbol, float& mass, int32_t& not_found);
// The 98 rows of the mass table (symbol, mass) in their order.
struct MassRow {
  const char* symbol;
  float mass;
};
extern const std::array<MassRow, 98> Atomic_Mass_Table;

// Sets up every group of phase iph (atoms iat0 + 1 .. iat0 + nat): placement into XL 1-3,
// centres of mass, TLS tensors from the phase slots of pattern ipatt; lists them.
void Rigid_Body_Groups(int32_t ipatt, int32_t iph, int32_t nat, int32_t iat0);
// The reduced set-up of the searches (no listing, centre of mass, TLS or .ort file); returns
// the phase's number of Z-matrix groups.
int32_t Rigid_Body_Groups_SA(int32_t iph, int32_t nat, int32_t iat0);
// The eigen-analysis of T (x 100, A^2) and L (deg^2) of group g on the listing, and in the
// last cycle on the summary as well.
void List_TL_Tensors(int32_t g, std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l,
                     std::ostream* listing, std::ostream* summary, int32_t icycle, int32_t ncycles);
// Places the atoms of every Z-matrix group of phase iph through MOLEC.
void Set_Zmatrix_Rigid_Bodies(int32_t iph);

// The rotation Rz(phi) Ry(theta) Rz(chi) and its parts and derivatives for a group.
void set_group_matrices(Rigid_Body_Group& g);

// ---- TLS ---------------------------------------------------------------------------------------------

// U = T + A L A^T + A S + S^T A^T at Cartesian r (relative to the TLS origin), as U11 U22 U33
// U12 U13 U23; t, l, s in the group's order and units.
std::array<float, 6> tls_u_cart(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                const std::array<float, 9>& s, const fio::Vec3<float>& r);
// beta = 2 pi^2 N U N^T of a Cartesian U (U11 U22 U33 U12 U13 U23), N Cartesian -> crystal;
// returned as beta11 beta22 beta33 beta12 beta13 beta23.
std::array<float, 6> beta_from_u_cart(const std::array<float, 6>& u, const fio::Mat3<float>& n);

// ---- kernels and derivatives ---------------------------------------------------------------------

// The structure-factor kernel of job-4 phases (the one kernel signature).
void Sfac_Rigid_Body(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The same without derivatives, TLS or .ort file, after the reduced set-up.
void Sfac_Rigid_Body_SA(const KernelCall& call, float& F2, const SfacOptions& options = {});
// The 18 derivatives of R . (r sin t cos f, r sin t sin f, r cos t): block[6 c + j] for the
// Cartesian component c and j = theta, phi, chi of the group, r, t, f of the atom.
void Group_Position_Derivatives(float theta, float phi, float chi, float r, float t, float f,
                                std::array<float, 18>& block);
// The same block from group g's stored matrices for atom a, the last three columns R . J by
// the atom's KIND; false (block zero in those columns) for a KIND without a Jacobian.
bool Group_Position_Derivatives_Tab(int32_t g, int32_t a, std::array<float, 18>& block);
// The 21 derivatives of the TLS exponent -2 pi^2 (q T q + p L p + 2 p S q), q = N^T h',
// p = r x q, with the trace of S held at zero through S22 = -(S11 + S33).
void TLS_Derivatives(const std::array<float, 3>& h, const fio::Mat3<float>& n, float x, float y, float z,
                     std::array<float, 21>& e);

}  // namespace kv
