// Set-up of the Z-matrix groups of a job-4 phase: each group becomes a molecule record in
// MOLEC (Z-matrix form, angles in degrees), a working copy is converted to Cartesian
// coordinates of the group frame and then to fractional ones, and the results feed the atoms:
// XL 1-3, the spherical coordinates of the frame position and that position rotated into the
// cell's orientation. The first cycle lists each group three times on the main listing.
#include <cmath>

#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_3d.h"
#include "refinement/kernels/kv_rigid_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/numeric.h"

namespace kv {

using namespace rigid_detail;

namespace {

constexpr float deg_per_rad = 57.29577951308232f;

// MOLEC(k) refreshed from the atom parameters of Z-matrix group k (atoms f .. f + n - 1).
void fill_molecule(Prog_Molecule_Record& m, int32_t f, int32_t n) {
  RigidState& rs = rigid();
  if (m.coords.empty() || m.atom_count != n) Prog_Allocate_Molecule(m, n);
  Split_Label(atom(f).Atom_Label.view(), rs.GRP_PREFIX(f), rs.GRP_LABNUM(f));
  m.name = "RGB_" + std::string(rs.GRP_PREFIX(f).view());
  m.coordinate_type = "Z";
  m.has_connectivity = true;
  m.thermal_type = "ISO";
  m.centre = {xl(f, 12), xl(f, 13), xl(f, 14)};
  m.orientation = {xl(f, 8) * deg_per_rad, xl(f, 7) * deg_per_rad, xl(f, 15) * deg_per_rad};
  m.euler_matrix = murv::Matrix_PhiTheChi(xl(f, 8), xl(f, 7), xl(f, 15));
  m.has_euler_matrix = true;
  for (int32_t L = 1; L <= n; ++L) {
    const int32_t i = f + L - 1;
    const std::size_t j = std::size_t(L - 1);
    m.labels[j] = atom(i).Atom_Label;
    m.symbols[j] = atom(i).Typ;
    m.coords[j] = {xl(i, 9), xl(i, 10) * deg_per_rad, xl(i, 11) * deg_per_rad};
    m.biso[j] = xl(i, 4);
    m.occ[j] = xl(i, 5);
    for (int32_t c = 0; c < 3; ++c) m.connectivity[j][std::size_t(c)] = fio::nint(xl(i, 6 + c));
  }
  m.connectivity[0] = {0, 0, 0};
}

}  // namespace

void Set_Zmatrix_Rigid_Bodies(int32_t iph) {
  RigidState& rs = rigid();
  rs.Setup_Serial = next_setup_stamp();
  int32_t o = 0;
  for (int32_t l = 1; l < iph; ++l) o += rs.NGRZ(l);
  std::ostream* out = nullptr;
  if (rs.RB_CYCLE == 1)
    if (fio::Unit* u = run_unit(Unit_Listing)) out = &u->out();
  const murv::Crystal_Cell& cell = ph(iph).Phase_Cell;
  for (int32_t k = o + 1; k <= o + rs.NGRZ(iph); ++k) {
    const int32_t f = rs.GRP_FIRST(k), n = rs.GRP_NATOM(k);
    if (n <= 0) continue;
    Prog_Molecule_Record& m = rs.MOLEC[std::size_t(k - 1)];
    fill_molecule(m, f, n);
    Prog_Molecule_Record t = m;
    if (out) Prog_Print_Molecule(t, *out);
    Prog_Zmatrix_to_Cartesian(t);
    if (rs.Prog_Molecule_Error.flag)
      stop_run({std::string(rs.Prog_Molecule_Error.message.trimmed())}, " Wrong connectivity in a Z-matrix group");
    if (out) Prog_Print_Molecule(t, *out);
    const fio::Mat3f& e = t.euler_matrix;
    for (int32_t L = 1; L <= n; ++L) {
      const int32_t i = f + L - 1;
      const fio::Vec3<float>& x = t.coords[std::size_t(L - 1)];
      rs.RB_XROT(i) = e * x;
      murv::get_spheric_coord_sp(x, rs.RB_R(i), rs.RB_THETA(i), rs.RB_PHI(i));
    }
    Prog_Cartesian_to_Fractional(t, cell);
    for (int32_t L = 1; L <= n; ++L) set_position(f + L - 1, t.coords[std::size_t(L - 1)]);
    if (out) Prog_Print_Molecule(t, *out);
  }
}

}  // namespace kv
