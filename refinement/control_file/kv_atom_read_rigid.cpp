// Rigid-body and Z-matrix atom lines read: four lines per atom by its class, the coordinate
// conversion requests of a negative KIND, radians given in the file turned into degrees, and
// KIND and DEG settled after the phase's last atom.
#include <cmath>
#include <cstdlib>

#include "murvlib/murv_math_3d.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace kv::atom_lines {

namespace {

constexpr double Deg_Per_Rad = 57.29577951308232;

// The kind a conversion request leaves (-1 and -21 Cartesian, -10 and -20 spherical, -2 and
// -12 cylindrical); any other value stays.
int32_t target_kind(int32_t kind) {
  switch (kind) {
    case -1:
    case -21: return 1;
    case -10:
    case -20: return 0;
    case -2:
    case -12: return 2;
    default: return kind;
  }
}

// Converts xl 9..11 of the atom in place by the request, through Cartesian coordinates when
// it starts from another kind; angles in degrees when DEG > 0, else radians.
void convert_coordinates(int32_t a, int32_t kind, int32_t deg) {
  const std::string_view mode = deg > 0 ? "D" : "";
  float& p1 = xl(a, 9);
  float& p2 = xl(a, 10);
  float& p3 = xl(a, 11);
  murv::Vec3f c{p1, p2, p3};
  if (kind == -1 || kind == -2) murv::get_cart_from_spher_sp(p1, p2, p3, c, mode);
  else if (kind == -20 || kind == -21) murv::get_cart_from_cylin_sp(p1, p2, p3, c, mode);
  if (kind == -2 || kind == -12) {
    murv::get_cylindr_coord_sp(c, p1, p2, p3, mode);
  } else if (kind == -10 || kind == -20) {
    murv::get_spheric_coord_sp(c, p1, p2, p3, mode);
  } else if (kind == -1 || kind == -21) {
    p1 = c[0];
    p2 = c[1];
    p3 = c[2];
  }
}

void radians_to_degrees(int32_t a, RigidClass cls, int32_t kind) {
  auto deg = [&](int32_t k) { xl(a, k) = float(double(xl(a, k)) * Deg_Per_Rad); };
  if (cls == RigidClass::Group_Start) {
    deg(7);
    deg(8);
    deg(15);
  }
  if (kind == -20 || kind == -10 || kind == 0 || kind == 3) {
    deg(10);
    deg(11);
  } else if (kind == -12 || kind == -2 || kind == 2) {
    deg(10);
  }
}

// Lines 2 to 4 of a group start or free atom.
bool read_long_form(int32_t a, RigidClass cls) {
  Atom_Record& r = atom(a);
  if (cls == RigidClass::Free) r.N_t = 2;
  if (!read_run(a, "ffffffff", 1, 8, true)) return false;
  fio::InTargets t;
  for (int32_t k = 9; k <= 16; ++k) fio::add_target(t, xl(a, k));
  fio::add_target(t, r.Vek);
  fio::add_target(t, r.Mag);
  if (!pcr_typed_items("ffffffffii", t)) return false;
  if (cls == RigidClass::Free) r.Vek = r.Mag = 0;
  if (!read_run(a, "fffffff", 9, 7, true)) return false;
  const int32_t kind = target_kind(r.Mag);
  if (kind < 0 || kind > 3) {
    pcr_limit_error("KIND of a rigid-body atom", 3);
    return false;
  }
  return true;
}

// Lines 2 to 4 of a continuation atom: only the first five codes, three values and three
// codes are kept.
bool read_short_form(int32_t a, int32_t last_long) {
  Atom_Record& r = atom(a);
  r.Vek = last_long > 0 ? atom(last_long).Vek : 0;
  r.Mag = last_long > 0 ? atom(last_long).Mag : 0;
  float v[8] = {};
  if (!pcr_typed_line("ffffffff", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])) return false;
  for (int32_t k = 1; k <= 5; ++k) xl_code(a, k) = v[k - 1];
  if (!pcr_typed_line("ffffffff", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])) return false;
  for (int32_t k = 9; k <= 11; ++k) xl(a, k) = v[k - 9];
  if (!pcr_typed_line("fffffff", v[0], v[1], v[2], v[3], v[4], v[5], v[6])) return false;
  for (int32_t k = 9; k <= 11; ++k) xl_code(a, k) = v[k - 9];
  return true;
}

bool read_rigid_atom(int32_t phase, int32_t a, int32_t& last_long) {
  Atom_Record& r = atom(a);
  r.N_t = 0;
  fio::FStr<6> label;
  fio::FStr<4> typ;
  fio::InTargets t;
  fio::add_target(t, label);
  fio::add_target(t, typ);
  for (int32_t k = 1; k <= 8; ++k) fio::add_target(t, xl(a, k));
  fio::add_target(t, r.Spc);
  if (!pcr_typed_items("64ffffffffi", t)) return false;
  if (!store_names(a, label.view(), typ.view())) return false;
  take_comment(a, pcr_last_line());
  const RigidClass cls = rigid_class(label.view());
  if (cls == RigidClass::Continuation) {
    if (!read_short_form(a, last_long)) return false;
  } else {
    if (!read_long_form(a, cls)) return false;
    last_long = a;
  }
  if (ph(phase).Layer_Axis == 0) warn_coordinates(a, "coordidate");
  warn_biso(a, -1.0f);
  warn_occupancy(a, -1.0f);
  if (r.Mag < 0) convert_coordinates(a, r.Mag, r.Vek);
  if (r.Vek < 0) radians_to_degrees(a, cls, r.Mag);
  return true;
}

}  // namespace

bool read_rigid_atoms(int32_t phase, int32_t first, int32_t nat) {
  int32_t last_long = 0;
  for (int32_t i = 1; i <= nat; ++i)
    if (!read_rigid_atom(phase, first + i, last_long)) return false;
  for (int32_t i = 1; i <= nat; ++i) {
    Atom_Record& r = atom(first + i);
    r.Vek = std::abs(r.Vek);
    r.Mag = target_kind(r.Mag);
  }
  return true;
}

}  // namespace kv::atom_lines
