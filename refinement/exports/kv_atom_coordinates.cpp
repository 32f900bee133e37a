// The atom-coordinates file: every position of each atom of a phase in the cell, one record
// per distinct position: named with the label and the running number of the position for
// plain phases, with the moment turned by the magnetic symmetry for magnetic phases, and over
// the supercell with the modulation displacement for modulated ones.
#include "refinement/exports/kv_atom_coordinates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

using murv::Vec3f;

constexpr int32_t Atm_Kind = 18, Atm_Unit = 22;
constexpr float Same = 2e-4f;

// Brings a position into [0, 0.99999) by whole translations. A coordinate just below 0
// (above -1e-5) would move to 0.99999 or above and back without end: it is taken as 0, so
// that 0.999995 is written as 0.00000 and never as -0.00001 or 1.00000.
void into_cell(Vec3f& y) {
  for (float& v : y) {
    if (!std::isfinite(v)) continue;
    v -= std::floor(v);
    if (v >= 0.99999f) v -= 1.0f;
    if (v < 0.0f) v = 0.0f;
  }
}

bool equal(const Vec3f& a, const Vec3f& b) {
  return std::abs(a[0] - b[0]) <= Same && std::abs(a[1] - b[1]) <= Same && std::abs(a[2] - b[2]) <= Same;
}

// The kind-A name: label, "_" and the running number, cut to eight characters.
std::string record_name(std::string_view label, int32_t k) {
  std::string name = std::string(fio::trim(label)) + "_" + std::to_string(k);
  name.resize(10, ' ');
  return name.substr(0, 8);
}

struct AtomWriter {
  std::ostream& out;
  std::string_view label;
  std::vector<Vec3f> list;  // the positions written for the atom

  void record(const Vec3f& x) {
    list.push_back(x);
    fio::write(out, "(a8,1x,3f8.5)", record_name(label, int32_t(list.size())), x[0], x[1], x[2]);
  }
  bool known(const Vec3f& x) const {
    for (const Vec3f& e : list)
      if (equal(x, e)) return true;
    return false;
  }
};

}  // namespace

namespace {

// One operator of the list the writer uses: rotation and translation, and for magnetic phases
// the signed matrix number and the phase of each magnetic set (from the operator it repeats).
struct AtmOp {
  murv::Sym_Op op;
  int32_t source = 1;  // the operator of the phase whose magnetic data it carries
  bool negated = false;
};

// The operators of phase p: the group's, followed for a centrosymmetric magnetic phase by
// their negatives. The list is the writer's own: the phase's group record stays as it was read,
// so that the CIF and the other writers that follow see the group unchanged.
std::vector<AtmOp> operator_list(const Phase_Controls& f, bool magnetic) {
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  std::vector<AtmOp> ops;
  if (f.Jbt == 5 || g.multiplicity <= 0) {
    murv::Sym_Op e;
    for (int32_t i = 1; i <= 3; ++i) e.rotation(i, i) = 1;
    ops.push_back({e, 1, false});
    return ops;
  }
  const int32_t K = std::min<int32_t>(g.multiplicity, int32_t(g.ops.size()));
  for (int32_t s = 1; s <= K; ++s) ops.push_back({g.ops[std::size_t(s - 1)], s, false});
  if (magnetic && f.Cen == 2) {
    for (int32_t s = 1; s <= K; ++s) {
      murv::Sym_Op n = g.ops[std::size_t(s - 1)];
      for (int32_t i = 1; i <= 3; ++i) {
        n.translation[std::size_t(i - 1)] = -n.translation[std::size_t(i - 1)];
        for (int32_t j = 1; j <= 3; ++j) n.rotation(i, j) = -n.rotation(i, j);
      }
      ops.push_back({n, s, true});
    }
  }
  return ops;
}

// The record kinds of the file.
enum class RecordKind { Plain, Modulated, Magnetic, Atom_Moment, Moment_Component, Atom_Helical };

// sign(code) times reference rotation |code| applied to v; v itself for code 0 or outside 1..36.
Vec3f turn(int32_t code, const Vec3f& v) {
  const int32_t k = std::abs(code);
  if (k < 1 || k > int32_t(murv::Reference_Rotations.size())) return v;
  const fio::Mat3i& r = murv::Reference_Rotations[std::size_t(k - 1)];
  const float sg = code < 0 ? -1.0f : 1.0f;
  Vec3f o{};
  for (int32_t i = 1; i <= 3; ++i)
    o[std::size_t(i - 1)] = sg * (float(r(i, 1)) * v[0] + float(r(i, 2)) * v[1] + float(r(i, 3)) * v[2]);
  return o;
}

// The flags text of a Vk_ line: DEP and MAG as the vector carries a displacive and a magnetic
// modulation (a vector with neither is written as magnetic).
std::string vector_flags(const Phase_Controls& f, int32_t v) {
  const bool dep = f.Dvek_Used(v) != 0, mag = f.Vek_Used(v) != 0;
  std::string t = dep && mag ? "DEP MAG" : mag ? "  MAG" : dep ? "  DEP" : " MAG";
  t.resize(16, ' ');
  return t;
}

// The conical (|Jbt| 5) frame of the first atom's cone-axis angles: e1, e2 span the rotating
// part and e3 is the cone axis, each along the cell axes scaled by the cell lengths.
struct ConeFrame {
  Vec3f e1{}, e2{}, e3{};
};
ConeFrame cone_frame(int32_t a, const Vec3f& L) {
  const auto& xl = params().Atom_Values;
  const float al = xl(a, 9), be = xl(a, 10);
  const float ca = murv::cosd_sp(al), sa = murv::sind_sp(al), cb = murv::cosd_sp(be), sb = murv::sind_sp(be);
  return {{L[0] * ca * cb, L[1] * sa * cb, -L[2] * sb}, {-L[0] * sa, L[1] * ca, 0.0f}, {L[0] * ca * sb, L[1] * sa * sb, L[2] * cb}};
}
Vec3f frac_of(const fio::Mat3f& M, const Vec3f& v, float s) {
  Vec3f o{};
  for (int32_t i = 1; i <= 3; ++i) o[std::size_t(i - 1)] = s * (M(i, 1) * v[0] + M(i, 2) * v[1] + M(i, 3) * v[2]);
  return o;
}

// What the records of a phase's atoms read.
struct AtmPhase {
  int32_t p, jbt;
  const Phase_Controls* f;
  bool magnetic, modulated, cone_static, spherical;
  int32_t nvk;                  // propagation vectors as given
  std::vector<Vec3f> centrings;  // of the symbol's lattice letter (none for P or an unknown letter)
  fio::Mat3f B{};               // the multiple cell: x' = B^T (x - o)
  Vec3f o{};
  std::array<int32_t, 3> N{1, 1, 1};  // the modulated phase's supercell
  std::vector<AtmOp> list;
  Vec3f Lc{};
  fio::Mat3f Mc{};
  ConeFrame cone;

  Vec3f kvec(int32_t v) const {
    return Vec3f{params().Kvec_Values(p, v, 1), params().Kvec_Values(p, v, 2), params().Kvec_Values(p, v, 3)};
  }
};

// The title, cell, group and propagation-vector lines.
void write_header(std::ostream& out, const AtmPhase& ap) {
  const Phase_Controls& f = *ap.f;
  const murv::Crystal_Cell& c = f.Phase_Cell;
  fio::write(out, "(a,i3)", "TITLE  Atom coordinates of phase no:", ap.p);
  fio::write(out, "(a,6f11.6)", "CELL ", c.cell_len[0], c.cell_len[1], c.cell_len[2], c.cell_ang[0], c.cell_ang[1],
             c.cell_ang[2]);
  fio::write(out, "(a,a)", "SPGR ", f.Spg_Symbol);
  if (!ap.magnetic && !ap.modulated) return;
  const int32_t nvk = ap.nvk;
  fio::write(out, "(a,i3)", "JBTV ", 1);
  fio::write(out, "(a,i3)", "VECK ", ap.cone_static ? nvk + 1 : nvk);
  // Vector numbers take as many digits as they need, so that vector 10 keeps its number.
  if (ap.cone_static) {
    const Vec3f k1 = nvk >= 1 ? ap.kvec(1) : Vec3f{};
    fio::write(out, "(a,3f9.5)", "Vk_1 ", 0.0f, 0.0f, 0.0f);
    fio::write(out, "(a,3f9.5)", "Vk_2 ", k1[0], k1[1], k1[2]);
    return;
  }
  for (int32_t v = 1; v <= nvk; ++v) {
    const Vec3f k = ap.kvec(v);
    fio::write(out, "(a,3f9.5,3x,a)", "Vk_" + std::to_string(v) + " ", k[0], k[1], k[2], vector_flags(f, v));
  }
}

// The multiple cell: B the inverse of A (|Jdi| 2) or of its transpose (-2), with the
// supercell lines of a modulated phase.
void multiple_cell(std::ostream& out, AtmPhase& ap) {
  const Phase_Controls& f = *ap.f;
  fio::Mat3f P{};
  for (int32_t i = 1; i <= 3; ++i) P(i, i) = 1.0f;
  if (std::abs(f.Jdi) == 2) {
    for (int32_t r = 1; r <= 3; ++r) {
      ap.o[std::size_t(r - 1)] = f.Trans_Origin(r);
      for (int32_t s = 1; s <= 3; ++s) P(r, s) = f.Jdi == -2 ? f.Trans_Matrix(s, r) : f.Trans_Matrix(r, s);
    }
  }
  int32_t singular = 0;
  murv::matrix_inverse(P, ap.B, singular);
  if (!ap.modulated) return;
  Modulation_Cell_Multipliers(ap.p, ap.nvk, ap.N);
  fio::write(out, "(a,3i4)", "M_CEL", ap.N[0], ap.N[1], ap.N[2]);
  for (int32_t r = 1; r <= 3; ++r)
    fio::write(out, "(a,3f6.1,f8.3)", "CELL_T", P(r, 1), P(r, 2), P(r, 3), ap.o[std::size_t(r - 1)]);
}

// A position already written for the atom, also (for non-magnetic phases) up to a centring
// vector with any signs.
bool already_written(const AtmPhase& ap, const AtomWriter& w, const Vec3f& pos) {
  bool dup = w.known(pos);
  if (ap.magnetic) return dup;
  for (const Vec3f& t : ap.centrings) {
    for (int32_t sign = 0; sign < 8 && !dup; ++sign) {
      Vec3f d = t;
      for (int32_t i = 0; i < 3; ++i)
        if (sign & (1 << i)) d[std::size_t(i)] = -d[std::size_t(i)];
      for (const Vec3f& e : w.list)
        if (equal(pos, Vec3f{e[0] + d[0], e[1] + d[1], e[2] + d[2]})) dup = true;
    }
  }
  return dup;
}

// One atom's moment: components along the cell axes; the conical description turns the cone
// of each atom into its rotating part R, I and its static part S along the cone axis. kv is
// the vector of the atom's moment.
struct AtmMoment {
  Vec3f R{}, I{}, S{}, kv{};
};

// One image of atom a at pos (y0 the operator's image in the cell, Lt the lattice
// translation that brought it there, u its modulation displacement, c the supercell cell)
// as a record of its kind.
void write_image(std::ostream& out, const AtmPhase& ap, RecordKind kind, int32_t a, const AtmOp& op,
                 const AtmMoment& mm, const Vec3f& x, const Vec3f& pos, const Vec3f& y0, const Vec3f& Lt,
                 const std::array<float, 3>& u, const std::array<int32_t, 3>& cc) {
  const Phase_Controls& f = *ap.f;
  const Atom_Record& r = atom(a);
  const auto& val = params().Atom_Values;
  const auto& code = params().Atom_Codes;
  const Vec3f &R = mm.R, &I = mm.I, &S = mm.S, &kv = mm.kv;
  // The moment turned by the operator's magnetic matrix, and its phase.
  const int32_t m = r.Mag;
  const bool has_set = m >= 1 && m <= NMAGM && op.source >= 1 && op.source <= N_EQ;
  Vec3f Rp = R, Ip = I;
  float phi = val(a, 12);
  if (ap.nvk > 0) phi += kv[0] * Lt[0] + kv[1] * Lt[1] + kv[2] * Lt[2];
  if (has_set) {
    const int32_t mc = f.Mag_Rot_Code(m, op.source);
    Rp = turn(mc, R);
    Ip = turn(mc, I);
    phi += f.Mag_Phase(m, op.source);
  }
  if (ap.jbt == 5) {
    Rp = R;
    Ip = I;
    // The cone turns with the propagation vector from one atom to the next.
    phi = val(a, 12) + kv[0] * x[0] + kv[1] * x[1] + kv[2] * x[2];
  }
  const std::string label(r.Atom_Label.view()), typ(r.Typ.view());
  switch (kind) {
    case RecordKind::Modulated:
      fio::write(out, "(a,1x,a,i3,1x,i2,1x,5f8.5,2i5,3x,3f10.5,3f4.1,/16x,5f8.2,13x,3f10.5)", label, typ, r.Mag,
                 r.Vek, pos[0], pos[1], pos[2], val(a, AS_Biso), 1.0f, 0, 0, y0[0], y0[1], y0[2], float(cc[0]),
                 float(cc[1]), float(cc[2]), code(a, AS_X), code(a, AS_Y), code(a, AS_Z), code(a, AS_Biso),
                 code(a, AS_Occ), u[0], u[1], u[2]);
      break;
    case RecordKind::Magnetic:
      fio::write(out, "(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)", label, typ, r.Mag,
                 r.Vek, y0[0], y0[1], y0[2], val(a, AS_Biso), 1.0f, Rp[0], Rp[1], Rp[2], code(a, AS_X),
                 code(a, AS_Y), code(a, AS_Z), code(a, AS_Biso), code(a, AS_Occ), code(a, 6), code(a, 7),
                 code(a, 8), Ip[0], Ip[1], Ip[2], val(a, AS_Beta11), val(a, AS_Beta22), val(a, AS_Beta33), phi,
                 code(a, 9), code(a, 10), code(a, 11), code(a, AS_Beta11), code(a, AS_Beta22),
                 code(a, AS_Beta33), code(a, 12));
      break;
    case RecordKind::Atom_Moment:
      fio::write(out, "(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)", "ATOM ", label, y0[0], y0[1], y0[2],
                 val(a, AS_Biso), 1.0f, typ, "MK_P ", std::max(1, std::abs(r.Vek)), Rp[0], Rp[1], Rp[2], Ip[0],
                 Ip[1], Ip[2], phi);
      break;
    case RecordKind::Moment_Component:
      fio::write(out, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", std::abs(r.Vek), Rp[0], Rp[1], Rp[2], Ip[0], Ip[1],
                 Ip[2], phi);
      break;
    case RecordKind::Atom_Helical:
      fio::write(out, "(a,a,1x,5f9.5,5x,a)", "ATOM ", label, y0[0], y0[1], y0[2], val(a, AS_Biso), 1.0f, typ);
      if (!ap.cone_static) {
        fio::write(out, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", std::max(1, std::abs(r.Vek)), Rp[0], Rp[1], Rp[2],
                   Ip[0], Ip[1], Ip[2], phi);
      } else {
        fio::write(out, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 1, S[0], S[1], S[2], 0.0f, 0.0f, 0.0f, 0.0f);
        fio::write(out, "(a,i3,1x,6f9.3,f9.5)", "MK_P ", 2, Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2], phi);
      }
      break;
    case RecordKind::Plain: break;
  }
}

// In a multiple cell the inversion and centring copies are added explicitly.
void add_multiple_cell_copies(const AtmPhase& ap, AtomWriter& w) {
  if (ap.f->Cen == 2) {
    const std::size_t m = w.list.size();
    for (std::size_t k = 0; k < m; ++k) {
      Vec3f v3{-w.list[k][0], -w.list[k][1], -w.list[k][2]};
      into_cell(v3);
      if (!w.known(v3)) w.record(v3);
    }
  }
  const std::size_t m = w.list.size();
  for (const Vec3f& t : ap.centrings) {
    for (std::size_t k = 0; k < m; ++k) {
      Vec3f v3{w.list[k][0] + t[0], w.list[k][1] + t[1], w.list[k][2] + t[2]};
      into_cell(v3);
      if (!w.known(v3)) w.record(v3);
    }
  }
}

// The moment of atom a (j within the phase) and the vector it goes with.
AtmMoment atom_moment(AtmPhase& ap, int32_t a, int32_t j) {
  const Phase_Controls& f = *ap.f;
  const Atom_Record& r = atom(a);
  const auto& val = params().Atom_Values;
  AtmMoment mm;
  if (ap.magnetic || f.Jdi == -1) {
    if (ap.jbt == 5) {
      if (j == 1) ap.cone = cone_frame(a, ap.Lc);
      const float mu = val(a, 6), psi = val(a, 7);
      const float ms = mu * murv::sind_sp(psi), mc = mu * murv::cosd_sp(psi);
      mm.R = frac_of(ap.Mc, ap.cone.e1, ms);
      mm.I = frac_of(ap.Mc, ap.cone.e2, ms);
      mm.S = frac_of(ap.Mc, ap.cone.e3, mc);
    } else {
      scene::atom_moment(ap.p, a, ap.spherical, mm.R, mm.I);
    }
  }
  // The vector of the atom's moment: Vek, or for a negative Vek the opposite vector.
  int32_t v = r.Vek > 0 ? r.Vek : (f.Minus_K_Added == "Y" ? std::abs(r.Vek) + std::abs(f.Nvk) / 2 : std::abs(r.Vek) + 1);
  if (v <= 0 || v > 48) v = 1;
  mm.kv = ap.nvk > 0 ? ap.kvec(std::min(v, std::max(std::abs(f.Nvk), 1))) : Vec3f{};
  return mm;
}

// Every distinct image of atom a (j within the phase) under its operators and the supercell.
void write_atom(std::ostream& out, AtmPhase& ap, int32_t a, int32_t j) {
  const Phase_Controls& f = *ap.f;
  const Atom_Record& r = atom(a);
  const auto& val = params().Atom_Values;
  const int32_t jbt = ap.jbt;
  const Vec3f x{val(a, AS_X), val(a, AS_Y), val(a, AS_Z)};
  RecordKind kind = RecordKind::Plain;
  if (f.Jdi == -1) kind = jbt == 5 ? RecordKind::Atom_Helical : std::abs(r.Vek) < 2 ? RecordKind::Atom_Moment : RecordKind::Moment_Component;
  else if (ap.magnetic) kind = RecordKind::Magnetic;
  else if (ap.modulated) kind = RecordKind::Modulated;
  const AtmMoment mm = atom_moment(ap, a, j);

  std::vector<AtmOp> ops;
  if (!ap.magnetic && r.In != 0 && r.Fin != 0) {
    if (r.Fin >= r.In) {
      ops.push_back(ap.list[0]);
      for (int32_t s = r.In; s <= r.Fin; ++s)
        if (s >= 1 && s <= int32_t(ap.list.size())) ops.push_back(ap.list[std::size_t(s - 1)]);
    }
  } else {
    ops = ap.list;
  }
  AtomWriter w{out, r.Atom_Label.view(), {}};
  bool first = true;
  for (const AtmOp& op : ops) {
    for (int32_t c1 = 0; c1 < ap.N[0]; ++c1)
      for (int32_t c2 = 0; c2 < ap.N[1]; ++c2)
        for (int32_t c3 = 0; c3 < ap.N[2]; ++c3) {
          const Vec3f y = jbt == 5 ? x : op.op.apply(x);
          Vec3f y0 = y;
          into_cell(y0);
          // The lattice translation that brought y into the cell.
          const Vec3f Lt{std::round(y0[0] - y[0]), std::round(y0[1] - y[1]), std::round(y0[2] - y[2])};
          Vec3f pos = y;
          std::array<float, 3> u{0.0f, 0.0f, 0.0f};
          if (ap.modulated) {
            Modulation_Displacement(u, ap.p, a, op.source, c1, c2, c3);
            if (op.negated) u = {-u[0], -u[1], -u[2]};
            pos = {y[0] + float(c1) + u[0], y[1] + float(c2) + u[1], y[2] + float(c3) + u[2]};
          }
          Transform_Difference(ap.B, ap.o, pos);
          into_cell(pos);
          if (!first && already_written(ap, w, pos)) continue;
          first = false;
          if (kind == RecordKind::Plain) {
            w.record(pos);
            continue;
          }
          w.list.push_back(pos);
          write_image(out, ap, kind, a, op, mm, x, pos, y0, Lt, u, {c1, c2, c3});
        }
  }
  if (std::abs(f.Jdi) == 2 && !ap.magnetic) add_multiple_cell_copies(ap, w);
}

}  // namespace

bool Write_Atom_Coordinates(std::ostream& out, int32_t p, int32_t before) {
  const Phase_Controls& f = ph(p);
  AtmPhase ap;
  ap.p = p;
  ap.f = &f;
  ap.jbt = std::abs(f.Jbt);
  const int32_t jbt = ap.jbt;
  ap.magnetic = jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && f.Jdi != 2);
  ap.modulated = jbt == 15;

  murv::latsym(f.Spg_Symbol.view());
  if (murv::symmetry_error.failed) murv::symmetry_error.clear();
  else
    for (int32_t k = 1; k < murv::current_lattice.points; ++k) ap.centrings.push_back(murv::current_lattice.translations[std::size_t(k)]);

  // Propagation vectors: the list as given (half of it when the opposites were appended).
  ap.nvk = f.Minus_K_Added == "Y" ? std::abs(f.Nvk) / 2 : std::abs(f.Nvk);
  ap.cone_static = jbt == 5 && php(p, 1).Irf == 0;
  write_header(out, ap);
  multiple_cell(out, ap);

  ap.list = operator_list(f, ap.magnetic);
  ap.Lc = scene::cell_lengths(p);
  ap.Mc = scene::cart_to_frac(p);
  ap.spherical = f.Jbt == -1 || f.Jbt == -10 || f.Jbt == -15;
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t a = before + j;
    const Atom_Record& r = atom(a);
    if ((jbt == 10 || jbt == 15) && std::abs(f.Jdi) == 1 && r.N_t != 1 && r.N_t != 3) continue;
    write_atom(out, ap, a, j);
  }
  return true;
}

void Write_Atom_Coordinates(int32_t p, int32_t before) {
  Open_Run_File(Atm_Kind, 1, p);
  fio::Unit* u = run_unit(Atm_Unit);
  if (Run_Failed() || u == nullptr) {
    // The other outputs of the run go on; the message names the file.
    std::string_view msg = Run_Message();
    if (msg.rfind(" => ", 0) == 0) msg.remove_prefix(4);  // the message line adds its own mark
    Write_Message_Line(msg);
    return;
  }
  Write_Atom_Coordinates(u->out(), p, before);
  front().Units.close(Atm_Unit);
}

}  // namespace kv
