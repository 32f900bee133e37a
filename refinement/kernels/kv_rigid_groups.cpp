// Set-up of the rigid-body groups of a job-4 phase: grouping of the atoms by label, the
// options of each group (standard, satellite, three points, Z-matrix, TLS), the placement of
// the atoms' fractional positions from the group origin, orientation and internal coordinates,
// the centres of mass and the TLS tensors; and the reduced set-up of the searches.
//
// With A the cell's crystal-to-Cartesian matrix and N = A^-1, a group atom's position is
// centre + N . R . v, v its internal coordinates as a Cartesian vector and R = Rz(phi) Ry(theta)
// Rz(chi). The positions are written back into XL columns 1-3, so the kernels, listings and
// exports see ordinary positions.
#include <cmath>
#include <string>

#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_3d.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/kernels/kv_rigid_detail.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/numeric.h"

namespace kv {

using V3 = fio::Vec3<float>;

// ---- small services ---------------------------------------------------------------------------

void Split_Label(std::string_view label, fio::FStr<2>& prefix, int32_t& number) {
  const std::size_t p = label.find_first_of("0123456789");
  if (p == std::string_view::npos) {
    prefix = label.substr(0, std::min<std::size_t>(2, label.size()));
    number = 0;
    return;
  }
  prefix = label.substr(0, p);
  int32_t n = 0;
  // A number that does not read (as "1A") counts as no number: the atom is free.
  if (!fio::read_list(label.substr(p), n).ok()) n = 0;
  number = n;
}

void Atomic_Mass(fio::FStr<2>& symbol, float& mass, int32_t& not_found) {
  char s[2] = {symbol.view()[0], symbol.view()[1]};
  for (char& c : s)
    if (static_cast<unsigned char>(c) > 96) c = char(c - 32);
  symbol = std::string_view(s, 2);
  for (const MassRow& r : Atomic_Mass_Table) {
    if (r.symbol[0] == s[0] && r.symbol[1] == s[1]) {
      mass = r.mass;
      not_found = 0;
      return;
    }
  }
  not_found = 1;
}

void set_group_matrices(Rigid_Body_Group& g) {
  const float ct = std::cos(g.theta), st = std::sin(g.theta);
  const float cp = std::cos(g.phi), sp = std::sin(g.phi);
  const float cc = std::cos(g.chi), sc = std::sin(g.chi);
  const fio::Mat3f rzp = fio::Mat3f::from_rows({{{cp, -sp, 0}, {sp, cp, 0}, {0, 0, 1}}});
  const fio::Mat3f drzp = fio::Mat3f::from_rows({{{-sp, -cp, 0}, {cp, -sp, 0}, {0, 0, 0}}});
  const fio::Mat3f ryt = fio::Mat3f::from_rows({{{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}}});
  const fio::Mat3f dryt = fio::Mat3f::from_rows({{{-st, 0, ct}, {0, 0, 0}, {-ct, 0, -st}}});
  const fio::Mat3f rzc = fio::Mat3f::from_rows({{{cc, -sc, 0}, {sc, cc, 0}, {0, 0, 1}}});
  const fio::Mat3f drzc = fio::Mat3f::from_rows({{{-sc, -cc, 0}, {cc, -sc, 0}, {0, 0, 0}}});
  g.rot_zy = rzp * ryt;
  g.rot_z = rzc;
  g.rot = g.rot_zy * rzc;
  g.d_rot_theta = (rzp * dryt) * rzc;
  g.d_rot_phi = (drzp * ryt) * rzc;
  g.d_rot_chi = g.rot_zy * drzc;
}

std::array<float, 6> tls_u_cart(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                const std::array<float, 9>& s, const V3& r) {
  const float x = r[0], y = r[1], z = r[2];
  const fio::Mat3f a = fio::Mat3f::from_rows({{{0, z, -y}, {-z, 0, x}, {y, -x, 0}}});
  const fio::Mat3f lm = fio::Mat3f::from_rows({{{l[0], l[3], l[4]}, {l[3], l[1], l[5]}, {l[4], l[5], l[2]}}});
  const fio::Mat3f sm = fio::Mat3f::from_rows({{{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}}});
  const fio::Mat3f as = a * sm;
  const fio::Mat3f u = (a * lm) * fio::transposed(a) + as + fio::transposed(as);
  return {t[0] + u(1, 1), t[1] + u(2, 2), t[2] + u(3, 3), t[3] + u(1, 2), t[4] + u(1, 3), t[5] + u(2, 3)};
}

std::array<float, 6> beta_from_u_cart(const std::array<float, 6>& u, const fio::Mat3f& n) {
  const fio::Mat3f um = fio::Mat3f::from_rows({{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}});
  const fio::Mat3f w = (n * um) * fio::transposed(n);
  const float f = 19.739208802178716f;  // 2 pi^2
  return {f * w(1, 1), f * w(2, 2), f * w(3, 3), f * w(1, 2), f * w(1, 3), f * w(2, 3)};
}

namespace rigid_detail {

[[noreturn]] void stop_run(std::initializer_list<std::string> lines, const std::string& box) {
  for (const std::string& l : lines) Write_Message_Line(l);
  Stop_Warning_Box(box, 1);
  throw fio::ProgramStop(box, 1);  // not reached: the box stops the program
}

V3 position(int32_t a) { return {xl(a, 1), xl(a, 2), xl(a, 3)}; }
void set_position(int32_t a, const V3& x) {
  xl(a, 1) = x[0];
  xl(a, 2) = x[1];
  xl(a, 3) = x[2];
}

// The groups of the job-4 phases before iph and their Z-matrix groups, counted from the atom
// labels and first-atom options, so that the numbering does not depend on the order in which
// the phases happen to be set up.
void groups_before(int32_t iph, int32_t& groups, int32_t& zgroups) {
  groups = zgroups = 0;
  int32_t a0 = 0;
  for (int32_t k = 1; k < iph; ++k) {
    const Phase_Controls& f = ph(k);
    if (f.Jbt == 4) {
      for (int32_t a = a0 + 1; a <= a0 + f.Nat; ++a) {
        fio::FStr<2> prefix;
        int32_t num = 0;
        Split_Label(atom(a).Atom_Label.view(), prefix, num);
        if (num != 1) continue;
        ++groups;
        if (std::abs(fio::nint(xl(a, 6))) == 4) ++zgroups;
      }
    }
    a0 += f.Nat;
  }
}

// The option and the two digits of P6: option the nearest integer, digits |nint((P6 - option)
// * 100)|; an option of 0 is 1 with P6 rewritten.
void decode_p6(float& p6, int32_t& option, int32_t& digits) {
  option = fio::nint(p6);
  digits = std::abs(fio::nint((p6 - float(option)) * 100.0f));
  if (option == 0) {
    option = 1;
    p6 = 1.0f;
  }
}

void decode_p16(float p16, int32_t& atom1, int32_t& atom2) {
  atom1 = fio::nint(p16);
  atom2 = fio::nint((p16 - float(atom1)) * 100.0f);
}

// Spherical internal coordinates of an atom by its KIND (0 spherical, 1 Cartesian, 2
// cylindrical); false for another KIND, whose values stay as they were.
bool internal_by_kind(int32_t a, int32_t kind, bool sa, float& r, float& t, float& p) {
  const V3 c{xl(a, 9), xl(a, 10), xl(a, 11)};
  if (kind == 1) {
    murv::get_spheric_coord_sp(c, r, t, p);
  } else if (kind == 2) {
    V3 x{};
    murv::get_cart_from_cylin_sp(c[0], c[1], c[2], x);
    murv::get_spheric_coord_sp(x, r, t, p);
  } else if (kind == 0 || sa) {
    r = c[0], t = c[1], p = c[2];
  } else {
    return false;
  }
  return true;
}

// R . (r sin t cos f, r sin t sin f, r cos t) formed as rot_zy . u with chi added to f.
V3 rotated(const Rigid_Body_Group& g, float r, float t, float f) {
  const float rs = r * std::sin(t);
  const V3 u{rs * std::cos(f + g.chi), rs * std::sin(f + g.chi), r * std::cos(t)};
  return g.rot_zy * u;
}

std::string lab(int32_t a) { return std::string(atom(a).Atom_Label.trimmed()); }

}  // namespace rigid_detail

using namespace rigid_detail;

namespace {

void write_banner() {
  const std::string title = "        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const std::string rule = "    " + std::string(72, '=');
  Write_Message_Line("");
  Write_Message_Line(title);
  Write_Message_Line("");
  Write_Message_Line(rule);
  if (fio::Unit* u = run_unit(Unit_Listing)) u->out() << '\n' << title << "\n\n" << rule << "\n\n";
}

void open_ort_file(int32_t iph) {
  std::string name(front().Job_Code());
  name += iph <= 9 ? fio::line("(i1)", iph) : fio::line("(i2)", iph);
  name += ".ort";
  const fio::Status st = front().Units.open(Ort_Unit_Base + iph, name, fio::OpenMode::Replace);
  if (!st.ok())
    stop_run({" => Error opening the rigid-body atom file: " + name}, " => Error opening file: " + name);
}

// The satellite part of a group start: reference group and atoms, origin and orientation.
void satellite_start(Rigid_Body_Group& g, int32_t gn, int32_t a, int32_t iph, int32_t nat, int32_t iat0,
                     int32_t before, const fio::Mat3f& amat) {
  g.ref_group = g.ipg;
  decode_p16(xl(a, 16), g.ref_atom1, g.ref_atom2);
  int32_t count = before;
  bool found = false;
  for (int32_t k = 1; k <= nat && !found; ++k) {
    const int32_t b = iat0 + k;
    fio::FStr<2> prefix;
    int32_t num = 0;
    Split_Label(atom(b).Atom_Label.view(), prefix, num);
    if (num == 1) ++count;
    if (b == g.ref_atom1 && count == g.ref_group) found = true;
  }
  if (!found)
    stop_run({fio::line("(a,i2,a)", " => The satellite group No", gn, " has not a reference group"),
              "   or the reference group is not correct"},
             " Satellite group without ref. group");
  if (g.ref_group >= gn) stop_run({}, "Put Main Group before its satellites");
  if (g.ref_atom2 < 0 || g.ref_atom2 > iat0 + nat)
    stop_run({fio::line("(a,i2,a,i4,a)", " => The satellite group No", gn, ": second reference atom", g.ref_atom2,
                        " does not exist")},
             " Satellite group without ref. group");
  (void)iph;
  g.ref_pos1 = position(g.ref_atom1);
  xl(a, 12) = g.ref_pos1[0];
  xl(a, 13) = g.ref_pos1[1];
  xl(a, 14) = g.ref_pos1[2];
  if (g.ref_atom2 != 0) {
    g.ref_pos2 = position(g.ref_atom2);
    float r = 0, t = 0, p = 0;
    murv::get_spheric_coord_sp(amat * (g.ref_pos1 - g.ref_pos2), r, t, p);
    xl(a, 7) = t;
    xl(a, 8) = p;
  } else {
    xl(a, 7) = rb_group(g.ref_group).theta;
    xl(a, 8) = rb_group(g.ref_group).phi;
  }
}

// Option 3: the orientation from the first atom, the point in its columns 9-11 and the origin;
// afterwards the group is an option-1 group.
void three_point_start(int32_t gn, int32_t a, const fio::Mat3f& amat, fio::Mat3f& frame) {
  const V3 x1 = position(a), x2{xl(a, 9), xl(a, 10), xl(a, 11)}, x3{xl(a, 12), xl(a, 13), xl(a, 14)};
  float phi = 0, theta = 0, chi = 0;
  murv::err_geom.clear();
  frame = fio::Mat3f::identity();
  murv::get_euler_from_fract(x1, x2, x3, amat, phi, theta, chi, &frame);
  if (murv::err_geom.failed) {
    murv::err_geom.clear();
    stop_run({fio::line("(a,i2,a)", " => Group No", gn, ": the first atom, its point and the origin are on a line")},
             " Option 3 needs three points that define a plane");
  }
  xl(a, 7) = theta;
  xl(a, 8) = phi;
  xl(a, 15) = chi;
  xl(a, 6) = xl(a, 6) < 0.0f ? -1.0f : 1.0f;
}

void tls_start(Rigid_Body_Group& g, int32_t ipatt, int32_t iph, int32_t& counter) {
  g.tls = 1;
  if (counter > MPAR - TLS_PARS)
    stop_run({fio::line("(a,i3,a,i4)", "==> Dimension of MPAR = ", MPAR, " too low ! Dimension required : ",
                        counter + TLS_PARS)},
             "Dimension out of range with TLS option");
  auto par = [&](int32_t j) -> float& { return params().Phase_Values(iph, counter + j, ipatt); };
  for (int32_t j = 0; j < 6; ++j) g.t[std::size_t(j)] = par(j + 1);
  for (int32_t j = 0; j < 6; ++j) g.l[std::size_t(j)] = par(j + 7);
  for (int32_t j = 0; j < 9; ++j) g.s[std::size_t(j)] = par(j + 13);
  g.s[1] = -(g.s[0] + g.s[2]);
  par(14) = g.s[1];
  g.tls_base = counter;
  counter += TLS_PARS;
}

// The atom's internal coordinates are refined but have no derivatives (a Z-matrix atom, or a
// KIND other than 0, 1, 2): refused, naming the atom and the parameter.
void check_internal_codes(int32_t a, int32_t option, int32_t kind) {
  if (option != 4 && kind >= 0 && kind <= 2) return;
  for (int32_t c = 9; c <= 11; ++c) {
    const int32_t p = params().Atom_Numbers(a, c);
    if (p == 0) continue;
    stop_run({fio::line("(a,a,a,i1,a,i4,a)", " => Atom ", lab(a), ": internal coordinate ", c - 8,
                        " is refined as parameter", p, ", but its description has no derivatives")},
             " Refined internal coordinates without derivatives");
  }
}

// A new group defined by atom a (its label's number is 1): counted (more than the maximum stops
// the run), cleared, named by the label's prefix and started at a. Returns its number.
int32_t new_group(int32_t a) {
  RigidState& rs = rigid();
  if (++rs.NGRP > RB_MAX_GROUPS) {
    const std::string m = fio::line("(a,i3)", "  Number of groups greater than maximum: ", RB_MAX_GROUPS);
    stop_run({m}, m);
  }
  Rigid_Body_Group& g = rb_group(rs.NGRP);
  g = Rigid_Body_Group{};
  g.label = rs.GRP_PREFIX(a);
  g.first_atom = a;
  return rs.NGRP;
}

void add_to_centre_of_mass(const Rigid_Body_Group& g, int32_t gn, int32_t a) {
  const int32_t mg = std::abs(g.option) == 2 ? g.ref_group : gn;
  Rigid_Body_Group& m = rb_group(mg);
  if (m.ipg != 1) return;
  fio::FStr<2> sym = atom(a).Typ.view().substr(0, 2);
  float mass = 0;
  int32_t missing = 0;
  Atomic_Mass(sym, mass, missing);
  if (missing)
    stop_run({" => Undefined atom : " + std::string(atom(a).Typ.view()) + " in centre of mass calculations"},
             " Problem with IPG=1 option");
  // A satellite atom enters with its position from the reference group's origin, the origin
  // the kernel refers it to.
  V3 x = rigid().RB_XROT(a);
  if (std::abs(g.option) == 2) x = x + rigid().RB_XROT(g.ref_atom1);
  m.com = (m.com * m.mass + mass * x) / (m.mass + mass);
  m.mass += mass;
  rigid().RB_ATOM_MASS(a) = mass;
}

}  // namespace

void Rigid_Body_Groups(int32_t ipatt, int32_t iph, int32_t nat, int32_t iat0) {
  RigidState& rs = rigid();
  if (!rs.Banner_Done) {
    write_banner();
    rs.Banner_Done = true;
  }
  rs.RB_SET(iph) = 1;
  rs.Setup_Serial = next_setup_stamp();
  if (nat > NATS) {
    const std::string m = fio::line("(a,i3)", " Number of atoms greater than the maximum:", NATS);
    stop_run({m}, m);
  }
  int32_t before = 0, zpos = 0;
  groups_before(iph, before, zpos);
  rs.NGRP = before;
  int32_t zcount = 0, tls_counter = TLS_FIRST_PAR;
  bool listed = false;
  if (!rs.ORT_DONE(iph)) open_ort_file(iph);
  const murv::Crystal_Cell& cell = ph(iph).Phase_Cell;
  const fio::Mat3f& amat = cell.Cr_Orth_cel;
  const fio::Mat3f& nmat = cell.Orth_Cr_cel;
  fio::Mat3f frame = fio::Mat3f::identity();  // option 3: the frame of the three points
  int32_t gn = 0;
  for (int32_t k = 1; k <= nat; ++k) {
    const int32_t a = iat0 + k;
    Split_Label(atom(a).Atom_Label.view(), rs.GRP_PREFIX(a), rs.GRP_LABNUM(a));
    rs.RB_ATOM_GROUP(a) = 0;
    rs.RB_ATOM_MASS(a) = 0;
    const int32_t num = rs.GRP_LABNUM(a);
    if (num == 0) {
      rs.RB_XROT(a) = amat * position(a);
      continue;
    }
    if (num == 1) {
      gn = new_group(a);
      Rigid_Body_Group& g = rb_group(gn);
      if (std::abs(runc().Cry) >= 2) xl(a, 6) = std::abs(xl(a, 6));
      decode_p6(xl(a, 6), g.option, g.ipg);
      if (g.option < 0) listed = true;
      if (g.option < -5 || g.option > 5)
        stop_run({fio::line("(a,i2,a)", " => Group No", gn, " unknown option")},
                 " abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
      switch (std::abs(g.option)) {
        case 2: satellite_start(g, gn, a, iph, nat, iat0, before, amat); break;
        case 3: three_point_start(gn, a, amat, frame); break;
        case 4:
          ++zpos;
          ++zcount;
          rs.GRP_FIRST(zpos) = a;
          rs.GRP_NATOM(zpos) = 0;
          break;
        case 5: tls_start(g, ipatt, iph, tls_counter); break;
        default: break;
      }
      g.theta = xl(a, 7);
      g.phi = xl(a, 8);
      g.chi = xl(a, 15);
      set_group_matrices(g);
      g.centre = std::abs(g.option) == 2 ? g.ref_pos1 : V3{xl(a, 12), xl(a, 13), xl(a, 14)};
    }
    if (gn == 0)
      stop_run({" =>PB : Atom " + lab(a) + " continues a group but no group has been opened in its phase"},
               "  Atoms in a group must have the same label");
    Rigid_Body_Group& g = rb_group(gn);
    rs.RB_ATOM_GROUP(a) = gn;
    if (!(rs.GRP_PREFIX(a) == g.label))
      stop_run({" =>PB : Atoms in a group must have the same label i.e \"" + std::string(g.label.view()) + "\""},
               "  Atoms in a group must have the same label");
    const int32_t option = std::abs(g.option);
    check_internal_codes(a, option, atom(a).Mag);
    if (option == 4) {
      ++rs.GRP_NATOM(zpos);
      continue;
    }
    if (option == 3) {
      // Spherical coordinates of the atom in the frame of the three points; the atom's
      // columns 9-11 now hold spherical coordinates, so its KIND becomes 0.
      const V3 c = amat * (position(a) - g.centre);
      murv::get_spheric_coord_sp(fio::transposed(frame) * c, rs.RB_R(a), rs.RB_THETA(a), rs.RB_PHI(a));
      xl(a, 9) = rs.RB_R(a);
      xl(a, 10) = rs.RB_THETA(a);
      xl(a, 11) = rs.RB_PHI(a);
      atom(a).Mag = 0;
      const float r = rs.RB_R(a), t = rs.RB_THETA(a), p = rs.RB_PHI(a);
      rs.RB_XROT(a) = frame * V3{r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t)};
    } else {
      float r = 0, t = 0, p = 0;
      if (internal_by_kind(a, atom(a).Mag, false, r, t, p)) {
        rs.RB_R(a) = r;
        rs.RB_THETA(a) = t;
        rs.RB_PHI(a) = p;
      }
      rs.RB_XROT(a) = rotated(g, rs.RB_R(a), rs.RB_THETA(a), rs.RB_PHI(a));
    }
    set_position(a, g.centre + nmat * rs.RB_XROT(a));
    add_to_centre_of_mass(g, gn, a);
  }
  rs.NGR_PHASE(iph) = rs.NGRP;
  rs.NGRZ(iph) = zcount;
  list_rigid_body_groups(iph, nat, iat0, listed);
}

int32_t Rigid_Body_Groups_SA(int32_t iph, int32_t nat, int32_t iat0) {
  RigidState& rs = rigid();
  rs.RB_SET(iph) = 1;
  rs.Setup_Serial = next_setup_stamp();
  if (nat > NATS) {
    const std::string m = fio::line("(a,i3)", " Number of atoms greater than the maximum:", NATS);
    stop_run({m}, m);
  }
  int32_t before = 0, zpos = 0;
  groups_before(iph, before, zpos);
  rs.NGRP = before;
  int32_t zcount = 0;
  const murv::Crystal_Cell& cell = ph(iph).Phase_Cell;
  const fio::Mat3f& amat = cell.Cr_Orth_cel;
  const fio::Mat3f& nmat = cell.Orth_Cr_cel;
  int32_t gn = 0;
  for (int32_t k = 1; k <= nat; ++k) {
    const int32_t a = iat0 + k;
    Split_Label(atom(a).Atom_Label.view(), rs.GRP_PREFIX(a), rs.GRP_LABNUM(a));
    rs.RB_ATOM_GROUP(a) = 0;
    const int32_t num = rs.GRP_LABNUM(a);
    if (num == 0) {
      rs.RB_XROT(a) = amat * position(a);
      continue;
    }
    if (num == 1) {
      gn = new_group(a);
      Rigid_Body_Group& g = rb_group(gn);
      decode_p6(xl(a, 6), g.option, g.ipg);
      const int32_t option = std::abs(g.option);
      if (option == 2) satellite_start(g, gn, a, iph, nat, iat0, before, amat);
      if (option == 4) {
        ++zpos;
        ++zcount;
        rs.GRP_FIRST(zpos) = a;
        rs.GRP_NATOM(zpos) = 0;
      }
      g.theta = xl(a, 7);
      g.phi = xl(a, 8);
      // The searches keep chi only for standard and TLS groups.
      g.chi = option == 1 || option == 5 ? xl(a, 15) : 0.0f;
      set_group_matrices(g);
      g.centre = option == 2 ? g.ref_pos1 : V3{xl(a, 12), xl(a, 13), xl(a, 14)};
    }
    if (gn == 0)
      stop_run({" =>PB : Atom " + lab(a) + " continues a group but no group has been opened in its phase"},
               "  Atoms in a group must have the same label");
    Rigid_Body_Group& g = rb_group(gn);
    rs.RB_ATOM_GROUP(a) = gn;
    if (!(rs.GRP_PREFIX(a) == g.label))
      stop_run({" =>PB : Atoms in a group must have the same label i.e \"" + std::string(g.label.view()) + "\""},
               "  Atoms in a group must have the same label");
    const int32_t option = std::abs(g.option);
    if (option == 4) {
      ++rs.GRP_NATOM(zpos);
      continue;
    }
    if (option != 1 && option != 2 && option != 5) continue;
    float r = 0, t = 0, p = 0;
    internal_by_kind(a, atom(a).Mag, true, r, t, p);
    rs.RB_R(a) = r;
    rs.RB_THETA(a) = t;
    rs.RB_PHI(a) = p;
    rs.RB_XROT(a) = rotated(g, r, t, p);
    set_position(a, g.centre + nmat * rs.RB_XROT(a));
  }
  rs.NGR_PHASE(iph) = rs.NGRP;
  rs.NGRZ(iph) = zcount;
  return zcount;
}

}  // namespace kv
