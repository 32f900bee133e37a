// The close of a phase's profile block in each pattern: the Laue class that constrains the
// cell, the cell printout and the local Cartesian frames of multipolar atoms (once per phase),
// and the copies of the cell matrices for the structure-factor code; after the pattern loop
// the propagation vectors with the marks of vectors equivalent to their opposites.
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "murvlib/murv_crystal_metrics.h"  // write_crystal_cell, rot_matrix
#include "murvlib/murv_kvectors.h"         // K_Opposite_Equiv
#include "murvlib/murv_string_utilities.h" // getword
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

using V3 = std::array<float, 3>;

// The comparison is exact and case-sensitive, so a type written as "mult" gets no frame.
bool multipolar_frame_type(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

float norm(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
V3 cross3(const V3& u, const V3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// A whole word read as an integer.
bool word_integer(std::string_view w, int32_t& n) {
  w = fio::trim_view(w);
  while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
  // std::from_chars takes a minus sign but refuses a plus and leading blanks, so both are removed
  // before it sees the word.
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  if (w.empty()) return false;
  const auto r = std::from_chars(w.data(), w.data() + w.size(), n);
  // The number must use up the whole word: "2a" stops at the letter and "1.0" at the point, and
  // both are refused. A number too large for int32_t is refused through the error code.
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

void frame_warning(std::string_view line) {
  out7("(/a)", "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
  out7("(a/)", "     The input line is:" + std::string(fio::trim_view(line)) +
                   " -> The rotation matrix is fixed to be the unit matrix");
}

void print_frame(const Atom_Record& a, const fio::Mat3f& R) {
  out7("(/4a)", " => Rotation matrix to local cartesian axis for atom: ", a.Atom_Label.view(), "  ", a.Typ.view());
  fio::OutItems items;
  for (const float x : R.a) fio::add_item(items, x);
  fio::write_items(listing_out(), fio::format("(3(3f12.4/))"), items);
}

// Works out the frame matrix of each multipolar atom of the phase and stores it in the frame
// record the atom points to. Atoms that share a record write the same matrix slots, so the last
// one handled decides what stays there.
void local_frames(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  const int32_t first = atoms_before(ph);
  Model& m = model();
  for (int32_t j = 1; j <= f.Nat; ++j) {
    const Atom_Record& a = atom(first + j);
    if (!multipolar_frame_type(a.Typ.view())) continue;
    // Spc counts the frame records from 1, hence the range test and the k - 1 in the subscript.
    const int32_t k = a.Spc;
    if (k < 1 || k > int32_t(m.Local_Frames.size())) continue;  // no frame record was read
    Local_Frame_Record& r = m.Local_Frames[std::size_t(k - 1)];
    fio::Mat3f R;
    // A record given by atoms is solved from its text line, where R comes back as the unit matrix
    // if the line is unusable. Otherwise the matrix is built from the stored axis and angle, with
    // the sign of the angle reversed.
    if (r.From_Atoms) Local_Axes_From_Atoms(first, ph, r.Frame_Text.view(), R);
    else R = murv::rot_matrix({r.Axis(1), r.Axis(2), r.Axis(3)}, -r.Angle, &f.Phase_Cell);
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t c = 1; c <= 3; ++c) r.Frame_Matrix(i, c) = R(i, c);
    print_frame(a, R);
  }
}

void copy_cell_matrices(int32_t ph) {
  const murv::Crystal_Cell& c = kv::ph(ph).Phase_Cell;
  Setup_State& u = setup();
  for (int32_t j = 1; j <= 3; ++j)
    for (int32_t i = 1; i <= 3; ++i) {
      // Flattens a 3x3 matrix column by column into slots 1 to 9; row 2 of column 3, for example,
      // goes to 2 + 3 * 2 = 8.
      const int32_t n = i + 3 * (j - 1);
      u.Cr_Orth_Copy(n, ph) = c.Cr_Orth_cel(i, j);
      u.Orth_Cr_Copy(n, ph) = c.Orth_Cr_cel(i, j);
      // The subscripts are swapped here, so this copy holds the transpose: slot 8 takes element
      // (3,2), where Orth_Cr_Copy takes (2,3).
      u.Orth_Cr_Rows(n, ph) = c.Orth_Cr_cel(j, i);
    }
}

}  // namespace

// Turns two directions into three perpendicular unit vectors: a keeps its direction, b is bent
// within the plane of a and b until it is perpendicular to a, and e3 is the plane's normal. For a
// = (2,0,0) and b = (1,3,0) the results are (1,0,0), (0,1,0) and (0,0,1). When fail comes back as
// 1, none of the three vectors has been changed.
void Orthonormal_Frame(V3& a, V3& b, V3& e3, int32_t& fail) {
  fail = 1;
  const float la = norm(a);
  if (la < 1.0e-7f) return;
  const V3 e1{a[0] / la, a[1] / la, a[2] / la};
  const V3 n = cross3(e1, b);
  const float ln = norm(n);
  // With e1 of unit length, ln is the length of the part of b perpendicular to a. It vanishes when
  // b is zero or parallel to a, and then no plane is defined.
  if (ln < 1.0e-7f) return;
  e3 = {n[0] / ln, n[1] / ln, n[2] / ln};
  a = e1;
  // e3 and e1 are perpendicular unit vectors, so their product already has unit length and needs
  // no division.
  b = cross3(e3, e1);
  fail = 0;
}

// Reads a line of two axis numbers and four atom names. The vector from the first atom to the
// second gives axis i1, and the vector from the third to the fourth fixes the plane that holds
// axis i2. R is set to the unit matrix first, so each failing path returns a usable matrix
// together with the warning.
void Local_Axes_From_Atoms(int32_t atoms_before, int32_t ph, std::string_view line, fio::Mat3f& R) {
  R = fio::Mat3f::identity();
  std::array<fio::FStr<6>, 6> w;
  int32_t count = 0;
  const std::string text(line.substr(0, std::min<std::size_t>(line.size(), 80)));
  murv::getword(text, murv::Text_List(w), count);
  int32_t i1 = 0, i2 = 0;
  // The axis numbers must be two different values from 1 to 3; equal numbers would put two vectors
  // in one column and leave the third axis undetermined.
  const bool indices = count >= 2 && word_integer(w[0].view(), i1) && word_integer(w[1].view(), i2) && i1 >= 1 &&
                       i1 <= 3 && i2 >= 1 && i2 <= 3 && i1 != i2;
  // The four atoms, each by the first atom of the phase whose label equals the word; a name
  // that matches none makes the line unusable.
  std::array<V3, 4> pos{};
  bool found = indices && count >= 6;
  const int32_t nat = kv::ph(ph).Nat;
  for (int32_t n = 0; n < 4 && found; ++n) {
    const std::string_view name = fio::trim_view(w[std::size_t(n + 2)].view());
    // Cleared for each name, so the outer loop ends at the first name without a matching atom.
    found = false;
    for (int32_t j = 1; j <= nat && !found; ++j) {
      if (fio::trim_view(atom(atoms_before + j).Atom_Label.view()) != name) continue;
      const auto& x = params().Atom_Values;
      // The stored coordinates are taken as they stand, with no symmetry operation or cell
      // translation applied.
      pos[std::size_t(n)] = {x(atoms_before + j, AS_X), x(atoms_before + j, AS_Y), x(atoms_before + j, AS_Z)};
      found = true;
    }
  }
  int32_t fail = 1;
  V3 e1{}, e2{}, e3{};
  if (found) {
    // The differences are turned into Cartesian components before lengths and cross products are
    // taken, because those formulas do not hold along oblique cell axes.
    const fio::Mat3f& M = kv::ph(ph).Phase_Cell.Cr_Orth_cel;
    const V3 d1{pos[1][0] - pos[0][0], pos[1][1] - pos[0][1], pos[1][2] - pos[0][2]};
    const V3 d2{pos[3][0] - pos[2][0], pos[3][1] - pos[2][1], pos[3][2] - pos[2][2]};
    e1 = M * d1;
    e2 = M * d2;
    Orthonormal_Frame(e1, e2, e3, fail);
  }
  if (fail != 0) {
    frame_warning(line);
    return;
  }
  // The axis numbers add up to 6, so the one left over follows by subtraction: axes 1 and 3 leave
  // 6 - 1 - 3 = 2.
  const int32_t i3 = 6 - i1 - i2;
  R.set_column(i1, e1);
  R.set_column(i2, e2);
  R.set_column(i3, e3);
}

void write_cell_constraints(int32_t ph, int32_t p, bool first_pattern) {
  (void)p;
  const Phase_Controls& f = kv::ph(ph);
  out7("(/a,a)", " => Cell constraints according to Laue symmetry: ", f.Phase_SpaceGroup.laue_class.view());
  if (first_pattern) {
    murv::write_crystal_cell(f.Phase_Cell, listing_out());
    local_frames(ph);
  }
  // Done at each call, not just for the first pattern; the copies are indexed by phase alone, so a
  // later pattern refills the same slots.
  copy_cell_matrices(ph);
}

void list_propagation_vectors(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  // The per-cycle listing keeps the shifts and sigmas of 24 vectors per phase.
  if (f.Nvk > 24) {
    const std::string msg = " => Too many propagation vectors in phase " + std::to_string(ph) + ": " +
                            std::to_string(f.Nvk) + " (at most 24)";
    out7("(a)", msg);
    Write_Message_Line(msg);
    stop(msg);
  }
  // Bounds the loops by the size of the arrays below; a phase without propagation vectors returns
  // here and prints nothing.
  const int32_t nvk = std::min(f.Nvk, N_EQ);
  if (nvk <= 0) return;
  Setup_State& u = setup();
  std::array<bool, N_EQ + 1> used{};
  for (int32_t i = 1; i <= nvk; ++i) used[std::size_t(i)] = true;
  const std::string_view lattice = f.Phase_SpaceGroup.lattice_letter.trimmed();
  const auto& kval = params().Kvec_Values;
  const auto& kc = params().Kvec_Codes;
  for (int32_t i = 1; i <= nvk; ++i)
    u.K_Equiv_Minus_K(ph, i) = murv::K_Opposite_Equiv({kval(ph, i, 1), kval(ph, i, 2), kval(ph, i, 3)}, lattice) ? 1 : 0;
  // With the opposites added, the second half of the list holds them. A vector equivalent to its
  // own opposite makes the added one a duplicate, so only that half is marked: of 4 vectors,
  // numbers 3 and 4 may be dropped while 1 and 2 stay in use.
  if (f.Minus_K_Added.view() == "Y") {
    for (int32_t i = nvk / 2 + 1; i <= nvk; ++i)
      if (u.K_Equiv_Minus_K(ph, i) != 0) used[std::size_t(i)] = false;
    out7("(/a/)", " => The list of [K] vectors has been augmented with [-K]");
    out7("(/a,i3,a)", " => Number of propagation vectors [K]+[-K] = ", f.Nvk,
         " -> The effective number may be lower if some Ks are equivalent to -K");
  } else {
    out7("(/a,i3)", " => Number of propagation vectors [K] = ", f.Nvk);
  }
  // Unused vectors are still listed, with a note, so the numbering agrees with the subscripts of
  // the value and code tables.
  for (int32_t i = 1; i <= nvk; ++i) {
    const std::string_view note = used[std::size_t(i)] ? "" : " -> Not used (eq. to a previous k-vector)";
    out7("(' => Vector [K]: ',i3,3f8.4,a)", i, kval(ph, i, 1), kval(ph, i, 2), kval(ph, i, 3), note);
    out7("('          Code: ',i3,3f8.2)", i, kc(ph, i, 1), kc(ph, i, 2), kc(ph, i, 3));
  }
}

void write_phase_constraints(int32_t ph) {
  list_propagation_vectors(ph);
  write_soft_restraints(ph);
}

}  // namespace kv
