// Rigid-body and Z-matrix atom lines written: four lines per atom by its class (group start,
// continuation, free), the internal coordinates by KIND, angles back in degrees while the
// set-up holds them in radians, and the layer factors on the written reference points.
#include <cmath>
#include <cstdlib>

#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "runtime/numeric.h"

namespace kv::atom_lines {

namespace {

constexpr double Deg_Per_Rad = 57.29577951308232;

// The written copy of the atom's values 1..16: angles back in degrees when DEG is positive
// and the set-up holds them in radians; the stored values stay as they are.
struct RigidCopy {
  float v[17] = {};
  float& operator()(int32_t k) { return v[k]; }
};

RigidCopy written_values(int32_t phase, int32_t a, RigidClass cls) {
  RigidCopy c;
  for (int32_t k = 1; k <= 16; ++k) c(k) = xl(a, k);
  const int32_t deg = atom(a).Vek, kind = atom(a).Mag;
  if (deg <= 0 || !ph(phase).Run_Units_Set) return c;
  auto to_degrees = [&](int32_t k) { c(k) = float(double(c(k)) * Deg_Per_Rad); };
  if (cls == RigidClass::Group_Start) {
    to_degrees(7);
    to_degrees(8);
    to_degrees(15);
  }
  if (kind == 0 || kind == 3) {
    to_degrees(10);
    to_degrees(11);
  } else if (kind == 2) {
    to_degrees(10);
  }
  return c;
}

bool zmatrix_heading(int32_t first, int32_t nat) {
  for (int32_t i = 1; i <= nat; ++i)
    if (std::abs(fio::nint(xl(first + i, 6))) == 4) return true;
  return false;
}

// Whether the atom's third line uses the layouts with angles (DEG positive, KIND 0 to 3).
bool degree_layout(int32_t a) { return atom(a).Vek > 0 && atom(a).Mag >= 0 && atom(a).Mag <= 3; }

void write_group_start(PcrOutput& out, int32_t phase, int32_t a, RigidCopy& c) {
  const Atom_Record& r = atom(a);
  const float x0 = c(12) * layer_factor(phase, 1), y0 = c(13) * layer_factor(phase, 2),
              z0 = c(14) * layer_factor(phase, 3);
  const bool angles = degree_layout(a);
  out.put(angles ? "(a6,1x,a4,2x,6f9.5,2f9.3,i3,2x,a)" : "(a6,1x,a4,2x,8f9.5,i3,2x,a)", r.Atom_Label, r.Typ, c(1), c(2),
          c(3), c(4), c(5), c(6), c(7), c(8), r.Spc, comment_text(a));
  out.put("(13x,8f9.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5), code_of(a, 6),
          code_of(a, 7), code_of(a, 8));
  std::string_view fmt = "(4x,8f9.5,2i6)";
  if (angles && r.Mag == 1) fmt = "(4x,6f9.5,2f9.3,2i6)";
  else if (angles && r.Mag == 2) fmt = "(4x,f9.5,f9.3,4f9.5,2f9.3,2i6)";
  else if (angles) fmt = "(4x,f9.5,2f9.3,3f9.5,2f9.3,2i6)";
  out.put(fmt, c(9), c(10), c(11), x0, y0, z0, c(15), c(16), r.Vek, r.Mag);
  out.put("(4x,7f9.2)", code_of(a, 9), code_of(a, 10), code_of(a, 11), code_of(a, 12), code_of(a, 13), code_of(a, 14),
          code_of(a, 15));
}

void write_continuation(PcrOutput& out, int32_t a, RigidCopy& c) {
  const Atom_Record& r = atom(a);
  out.put("(a6,1x,a4,2x,5f9.5,8x,3i4,7x,i3,2x,a)", r.Atom_Label, r.Typ, c(1), c(2), c(3), c(4), c(5),
          fio::nint(c(6)), fio::nint(c(7)), fio::nint(c(8)), r.Spc, comment_text(a));
  out.put("(13x,5f9.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5));
  std::string_view fmt = "(4x,3f9.5)";
  if (degree_layout(a) && r.Mag == 2) fmt = "(4x,f9.5,f9.3,f9.5)";
  else if (degree_layout(a) && r.Mag != 1) fmt = "(4x,f9.5,2f9.3)";
  out.put(fmt, c(9), c(10), c(11));
  out.put("(4x,3f9.2)", code_of(a, 9), code_of(a, 10), code_of(a, 11));
}

// A free atom of a rigid-body phase: the set-up turns only the group origins of layered phases
// into fractions, so its coordinates are written as they are held.
void write_free(PcrOutput& out, int32_t a, RigidCopy& c) {
  const Atom_Record& r = atom(a);
  out.put("(a6,1x,a4,2x,5f9.5,20x,a,i3,2x,a)", r.Atom_Label, r.Typ, c(1), c(2), c(3), c(4), c(5), " 0 0 0 ", r.Spc,
          comment_text(a));
  out.put("(13x,5f9.2)", code_of(a, 1), code_of(a, 2), code_of(a, 3), code_of(a, 4), code_of(a, 5));
  out.put("(4x,6f9.5)", c(9), c(10), c(11), c(12), c(13), c(14));
  out.put("(4x,6f9.2)", code_of(a, 9), code_of(a, 10), code_of(a, 11), code_of(a, 12), code_of(a, 13), code_of(a, 14));
}

}  // namespace

void write_rigid_atoms(PcrOutput& out, int32_t phase, int32_t first, int32_t nat) {
  out.put("(a)", "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  if (zmatrix_heading(first, nat))
    out.put("(a)", "!     dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND");
  else
    out.put("(a)", "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    const RigidClass cls = rigid_class(atom(a).Atom_Label.view());
    RigidCopy c = written_values(phase, a, cls);
    if (cls == RigidClass::Group_Start) write_group_start(out, phase, a, c);
    else if (cls == RigidClass::Continuation) write_continuation(out, a, c);
    else write_free(out, a, c);
  }
}

}  // namespace kv::atom_lines
