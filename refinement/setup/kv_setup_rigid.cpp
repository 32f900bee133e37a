// The rigid-body atom table of a phase: the sixteen parameters and codes of every atom with its
// multiplicity, and the angles given in degrees turned into radians (the group's orientation
// on its first atom, the angular internal coordinates by KIND, and in an annealing run the
// limits and steps of the angular parameters, each limit row once).
#include <string>

#include "refinement/control_file/kv_atom_lines.h"  // Species_Index_Is_One
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_atoms_detail.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr double Rad_Per_Deg = 0.017453292519943295;
constexpr int32_t Cry_Annealing = 3;

void to_radians(float& v) { v = float(double(v) * Rad_Per_Deg); }
void slot_to_radians(int32_t a, int32_t k) { to_radians(params().Atom_Values(a, k)); }

void header() {
  out7("(/a//a/a/a/a//a/a/)", " => Initial parameters ==>",
       " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
       "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
       "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
       "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
       " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
       "                               P9       P10       P11       P12       P13       P14       P15       P16");
}

void atom_lines(int32_t a) {
  const Atom_Record& r = atom(a);
  const bool degrees = r.Vek != 0;
  if (degrees)
    out7("(1x,a,1x,a,12x,6f10.5,2f10.3,2i5)", r.Atom_Label, r.Typ, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5),
         xl(a, 6), xl(a, 7), xl(a, 8), r.Spc, r.Mult);
  else
    out7("(1x,a,1x,a,12x,8f10.5,2i5)", r.Atom_Label, r.Typ, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5),
         xl(a, 6), xl(a, 7), xl(a, 8), r.Spc, r.Mult);
  out7("(17x,a,8f10.2)", "Codes: ", xc(a, 1), xc(a, 2), xc(a, 3), xc(a, 4), xc(a, 5), xc(a, 6), xc(a, 7), xc(a, 8));
  out7(degrees ? "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)" : "(17x,a,8f10.5)", " P9--> ", xl(a, 9), xl(a, 10), xl(a, 11),
       xl(a, 12), xl(a, 13), xl(a, 14), xl(a, 15), xl(a, 16));
  out7("(17x,a,7f10.2)", "Codes: ", xc(a, 9), xc(a, 10), xc(a, 11), xc(a, 12), xc(a, 13), xc(a, 14), xc(a, 15));
}

// A limit row on an angular rigid-body parameter ("?hRGB..." or "PhiIn...").
bool angular_name(std::string_view name) {
  return (name.size() >= 5 && name.substr(1, 4) == "hRGB") || name.substr(0, 5) == "PhiIn";
}

// In an annealing run, the limits and step of every angular row not yet converted, each named
// by the parameter of its row.
void angular_limits_to_radians() {
  if (runc().Nre < 1 || runc().Cry != Cry_Annealing) return;
  Refinement_Arrays& A = arrays();
  if (!A.ILI.allocated()) return;
  const int32_t rows = std::min(runc().Nre, A.ILI.ubound(1));
  for (int32_t k = 1; k <= rows; ++k) {
    const int32_t n = A.ILI(k);
    if (n < 1 || n > A.NAMPAR.ubound(1)) continue;
    const std::string_view name = A.NAMPAR(n).view();
    if (!angular_name(name) || A.VL_Ch(k) != 0) continue;
    A.VL_Ch(k) = 1;
    to_radians(A.DVX(k));
    to_radians(A.VLIM1(n));
    to_radians(A.VLIM2(n));
    out7("(15x,a)", "WARNING! (Angular parameters changed internally to radians: ");
    out7("(15x,a,3f10.4)", "Limits and step for Simulated Annealing: " + std::string(A.NAMPAR(n).trimmed()), A.VLIM1(n),
         A.VLIM2(n), A.DVX(k));
  }
}

void angles_to_radians(int32_t a) {
  const Atom_Record& r = atom(a);
  if (Species_Index_Is_One(r.Atom_Label.view())) {
    slot_to_radians(a, 7);
    slot_to_radians(a, 8);
    slot_to_radians(a, 15);
  }
  if (r.Mag == 0 || r.Mag == 3) {
    slot_to_radians(a, 10);
    slot_to_radians(a, 11);
  } else if (r.Mag == 2) {
    slot_to_radians(a, 10);
  }
  angular_limits_to_radians();
}

}  // namespace

void write_rigid_body_table(int32_t ph) {
  Phase_Controls& f = kv::ph(ph);
  header();
  const int32_t first = atoms_before(ph);
  const int32_t nat = std::clamp(f.Nat, 0, NATS - first);
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    set_site_multiplicity(ph, a, i);
    atom_lines(a);
    if (atom(a).Vek >= 1) angles_to_radians(a);
  }
  // From here the angles are held in radians: the control-file writer turns them back.
  f.Run_Units_Set = true;
}

}  // namespace kv
