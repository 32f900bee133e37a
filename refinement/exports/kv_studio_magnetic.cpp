// The magnetic block of a scene file: lattice letter, propagation vectors, the magnetic
// symmetry with its time-reversal signs, and per magnetic site a MATOM record followed by
// its moment components (SKP), for moments given by components, spherical angles, two
// Euler-rotated axes, basis functions or the conical description.
#include "refinement/exports/kv_studio_magnetic.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "refinement/exports/kv_scene_detail.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kv::scene {

namespace {

using murv::Vec3f;

// Atom slots of the moment parameters: Rx Ry Rz Ix Iy Iz (or their spherical, helix or
// basis-coefficient forms) at 6-11, MagPh at 12, the coefficients C7-C9 at 13-15.
constexpr int32_t Slot_Rx = 6, Slot_MagPh = 12;
float xl(int32_t a, int32_t slot) { return params().Atom_Values(a, slot); }
// Coefficient C_i (i = 1..9) of the basis functions; a function beyond the ninth has none.
float basis_coefficient(int32_t a, int32_t i) {
  if (i <= 6) return xl(a, Slot_Rx + i - 1);
  if (i <= 9) return xl(a, 13 + i - 7);
  return 0.0f;
}

struct Block {
  std::ostream& out;
  int32_t phase, offset, mode;
  std::string envelope = padded("", Work_Width);
  Vec3f L;
  const fio::Mat3f& M;
};

void vectors(Block& b) {
  const int32_t n = written_vectors(b.phase);
  if (n == 0) fio::write(b.out, "(a)", Zero_K);
  for (int32_t k = 1; k <= n; ++k) {
    const Vec3f v = kvector(b.phase, k);
    fio::write(b.out, "(a,3f10.5)", "K  ", v[0], v[1], v[2]);
  }
}

void symm_msym(std::ostream& out, const murv::Space_Group& g, int32_t op, int32_t tr) {
  fio::FStr<20> text;
  Magnetic_Operator_Symbol(g.ops[std::size_t(op - 1)].rotation, tr, text);
  fio::write(out, "(a,a)", "SYMM ", g.op_symbols[std::size_t(op - 1)]);
  fio::write(out, "(a,a,a)", "MSYM ", text.trimmed(), ",0.0");
}

void symmetry(Block& b) {
  const Phase_Controls& f = ph(b.phase);
  if (f.N_Sym_Lines > 0 && f.Isy != -2) {
    for (int32_t i = 1; i <= f.N_Sym_Lines; ++i) fio::write(b.out, "(a)", f.Sym_Text(i).trimmed());
    return;
  }
  if (b.mode == Scene_Nuclear_Magnetic && f.Time_Rev(1) == 1) {
    const murv::Space_Group& g = f.Phase_SpaceGroup;
    const int32_t n = g.reduced_op_count;
    for (int32_t j = 1; j <= n; ++j) symm_msym(b.out, g, j, f.Time_Rev(j));
    if (g.centre_code == 2)
      for (int32_t j = 1; j <= n; ++j) symm_msym(b.out, g, n + j, f.Time_Rev(n + 1) * f.Time_Rev(j));
    return;
  }
  fio::write(b.out, "(a)", Identity_Symm);
  fio::write(b.out, "(a)", Identity_Msym);
}

// The display text of a magnetic atom (blank when it sets the envelope) and its element.
std::string atom_texts(Block& b, int32_t a, bool poly) {
  const std::string_view T = atom(a).Atom_Info.view();
  if (const std::size_t e = find1(T, "ENVELOP"); e > 0) {
    b.envelope = padded(T.substr(e - 1), Work_Width);
    return padded("", Work_Width);
  }
  std::string W = display_text(T, poly, false);
  apply_colour(W);
  return W;
}

int32_t vector_number(const Atom_Record& r) { return r.Vek == 0 ? 1 : std::abs(r.Vek); }

// The moment of an ordinary magnetic atom as real and imaginary crystal components.
void ordinary_moment(const Block& b, int32_t a, Vec3f& R, Vec3f& I) {
  const Phase_Controls& f = ph(b.phase);
  const bool spherical = (b.mode == Scene_Nuclear_Magnetic) ? f.Jbt == -10 : f.Jbt == -1;
  if (f.Hel == 2) {
    helix_moment(xl(a, 6), xl(a, 7), xl(a, 9), xl(a, 10), xl(a, 8), b.M, b.L, R, I);
  } else if (spherical) {
    Spherical_To_Cartesian_Moment(xl(a, 6), xl(a, 7), xl(a, 8), b.M, b.L, R);
    Spherical_To_Cartesian_Moment(xl(a, 9), xl(a, 10), xl(a, 11), b.M, b.L, I);
  } else {
    R = {xl(a, 6), xl(a, 7), xl(a, 8)};
    I = {xl(a, 9), xl(a, 10), xl(a, 11)};
  }
}

// A repeat: an earlier atom of the phase lies within 0.001 (sum of absolute differences).
bool repeats_earlier(const std::vector<Vec3f>& x, std::size_t j) {
  for (std::size_t i = 0; i < j; ++i)
    if (std::fabs(x[j][0] - x[i][0]) + std::fabs(x[j][1] - x[i][1]) + std::fabs(x[j][2] - x[i][2]) < 0.001f) return true;
  return false;
}

void ordinary_atoms(Block& b) {
  const bool all = b.mode != Scene_Nuclear_Magnetic;
  const bool poly = b.mode != Scene_Magnetic && b.mode != Scene_Nuclear_Magnetic;
  std::vector<Vec3f> x(std::size_t(std::max(ph(b.phase).Nat, 0)));
  for (std::size_t j = 0; j < x.size(); ++j) x[j] = atom_position(b.offset + int32_t(j) + 1);
  for (int32_t j = 1; j <= ph(b.phase).Nat; ++j) {
    const int32_t a = b.offset + j;
    const Atom_Record& r = atom(a);
    if (!all && r.N_t != 1 && r.N_t != 3) continue;
    const std::string W = atom_texts(b, a, poly);
    Vec3f R, I;
    ordinary_moment(b, a, R, I);
    if (!repeats_earlier(x, std::size_t(j - 1)))
      matom_record(b.out, r.Atom_Label.view(), 6, magnetic_element(r.Typ.view()), x[std::size_t(j - 1)], b.envelope);
    skp_record(b.out, vector_number(r), r.Mag, R, I, xl(a, Slot_MagPh), W);
  }
}

// Atoms generated by every operator, with moments summed over the basis functions of the
// atom's set (the sets of the earlier phases come first in the table).
void basis_atoms(Block& b) {
  const Phase_Controls& f = ph(b.phase);
  int32_t g = 0;
  for (int32_t q = 1; q < b.phase; ++q) g += std::abs(ph(q).MagMat);
  const bool poly = b.mode != Scene_Magnetic;
  const Model& md = model();
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t a = b.offset + j;
    const Atom_Record& r = atom(a);
    if (r.N_t == 0 || r.N_t == 2) continue;
    const std::string W = atom_texts(b, a, poly);
    const std::string element = magnetic_element(r.Typ.view());
    const Vec3f x = atom_position(a);
    for (int32_t op = 1; op <= f.Nsym; ++op) {
      const murv::Sym_Op& s = f.Phase_SpaceGroup.ops[std::size_t(op - 1)];
      const Vec3f xg = s.apply(x);
      std::string label = fio::trim(r.Atom_Label.view()) + "_" + fio::line("(i3)", op);
      std::erase(label, ' ');
      Vec3f R{0, 0, 0}, I{0, 0, 0};
      for (int32_t i = 1; i <= f.N_Bas; ++i) {
        const float c = basis_coefficient(a, i);
        const float w = float(f.Ci_Indicator(i));
        for (int32_t k = 1; k <= 3; ++k) {
          const float br = md.Basis_Real(k, i, g + r.Mag, op), bi = md.Basis_Imag(k, i, g + r.Mag, op);
          R[k - 1] += c * ((1.0f - w) * br - w * bi);
          I[k - 1] += c * ((1.0f - w) * bi + w * br);
        }
      }
      matom_record(b.out, label, 10, element, xg, b.envelope);
      skp_record(b.out, vector_number(r), r.Mag, R, I, xl(a, Slot_MagPh), W);
    }
  }
}

Vec3f apply_m(const fio::Mat3f& M, const Vec3f& v) {
  Vec3f o;
  for (int i = 1; i <= 3; ++i) o[i - 1] = M(i, 1) * v[0] + M(i, 2) * v[1] + M(i, 3) * v[2];
  return o;
}

// The conical description: the frame from the first atom's cone-axis angles, one static
// component on the zero vector when Irf is 0, and the rotating part on the first vector.
void cone_block(Block& b) {
  const Phase_Controls& f = ph(b.phase);
  const bool static_part = php(b.phase, 1).Irf == 0;
  const Vec3f k1 = kvector(b.phase, 1);
  if (static_part) fio::write(b.out, "(a)", Zero_K);
  fio::write(b.out, "(a,3f10.5)", "K  ", k1[0], k1[1], k1[2]);
  fio::write(b.out, "(a)", Identity_Symm);
  fio::write(b.out, "(a)", Identity_Msym);
  const bool poly = b.mode != Scene_Magnetic;
  Vec3f e1, e2, e3;
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const int32_t a = b.offset + j;
    const Atom_Record& r = atom(a);
    const std::string W = atom_texts(b, a, poly);
    if (j == 1) {
      using murv::cosd_sp, murv::sind_sp;
      const float al = xl(a, 9), be = xl(a, 10);
      const float ca = cosd_sp(al), sa = sind_sp(al), cb = cosd_sp(be), sb = sind_sp(be);
      e1 = {b.L[0] * ca * cb, b.L[1] * sa * cb, -b.L[2] * sb};
      e2 = {-b.L[0] * sa, b.L[1] * ca, 0.0f};
      e3 = {b.L[0] * ca * sb, b.L[1] * sa * sb, b.L[2] * cb};
    }
    const float mu = xl(a, 6), psi = xl(a, 7);
    const float ms = mu * murv::sind_sp(psi), mc = mu * murv::cosd_sp(psi);
    const Vec3f R = apply_m(b.M, Vec3f{ms * e1[0], ms * e1[1], ms * e1[2]});
    const Vec3f I = apply_m(b.M, Vec3f{ms * e2[0], ms * e2[1], ms * e2[2]});
    const Vec3f x = atom_position(a);
    const float phi = k1[0] * x[0] + k1[1] * x[1] + k1[2] * x[2];
    matom_record(b.out, r.Atom_Label.view(), 6, magnetic_element(r.Typ.view()), x, b.envelope);
    if (!static_part) {
      skp_record(b.out, 1, 1, R, I, phi, W);
    } else {
      const Vec3f S = apply_m(b.M, Vec3f{mc * e3[0], mc * e3[1], mc * e3[2]});
      skp_record(b.out, 1, 1, S, Vec3f{0, 0, 0}, 0.0f, W);
      skp_record(b.out, 2, 1, R, I, phi, W, false);
    }
  }
}

}  // namespace

void magnetic_block(std::ostream& out, int32_t phase, int32_t offset, int32_t mode) {
  const Phase_Controls& f = ph(phase);
  Block b{out, phase, offset, mode, padded("", Work_Width), cell_lengths(phase), cart_to_frac(phase)};
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", "{");
  fio::write(out, "(a,a)", "LATTICE ", f.Spg_Symbol.view().substr(0, 1));
  if (std::abs(f.Jbt) == 5) {
    cone_block(b);
  } else {
    vectors(b);
    symmetry(b);
    if (f.Isy == -2) basis_atoms(b);
    else ordinary_atoms(b);
  }
  fio::write(out, "(a)", "}");
}

void genr_records(std::ostream& out, int32_t phase) {
  const Phase_Controls& f = ph(phase);
  for (int32_t i = 1; i <= f.N_Sym_Lines; ++i) {
    const std::string_view line = f.Sym_Text(i).view();
    if (line.find("MSYM") == std::string_view::npos) fio::write(out, "(a,a)", "GENR ", fio::trim_view(line.substr(4)));
  }
  if (f.Cen == 2) fio::write(out, "(a)", "GENR -x,-y,-z");
  switch (f.Spg_Symbol.view()[0]) {
    case 'A': fio::write(out, "(a)", "GENR x,y+1/2,z+1/2"); break;
    case 'B': fio::write(out, "(a)", "GENR x+1/2,y,z+1/2"); break;
    case 'C': fio::write(out, "(a)", "GENR x+1/2,y+1/2,z"); break;
    case 'I': fio::write(out, "(a)", "GENR x+1/2,y+1/2,z+1/2"); break;
    case 'R':
      fio::write(out, "(a)", "GENR x+2/3,y+1/3,z+1/3");
      fio::write(out, "(a)", "GENR x+1/3 ,y+2/3,z+2/3");
      break;
    case 'F':
      fio::write(out, "(a)", "GENR x+1/2,y+1/2,z");
      fio::write(out, "(a)", "GENR x+1/2,y,z+1/2");
      break;
    default: break;
  }
}

}  // namespace kv::scene
