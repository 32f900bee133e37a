// Magnetic phases for the magnetic-kernel tests: the cases of
// refinement/tests/data/sfac_magnetic_cases.txt (tools/gen_sfac_magnetic_fixtures.py: numpy and
// cctbx) loaded as phase 1 of pattern 1, and a call of the case's kernel with the options of a
// reflection line.
#pragma once

#include <array>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_sfac_support.h"

namespace kv_test {

// Reads magnetic reference cases from a text table, writes one of them into the shared kv state as
// phase 1 of pattern 1, and computes F2 of its reflections with the kernel the case names.
// read_mag_cases fills the MagCase records, MagTest::load copies one into the state, and
// MagTest::call then runs a kernel on that state. load must come before call, because call takes
// the operator and atom counts and Cen from the phase, not from the case. A test may therefore
// alter the loaded phase between calls.
struct MagCase {
  struct Refl {
    std::array<float, 3> h{};
    int32_t k = 0;
    float s2 = 0;
    kv::SfacOptions o;
    double f2 = 0;
    // Expected complex components, in the order the tests compare them with Mhv(1..3); f2 is the
    // expected F2.
    std::array<std::complex<double>, 3> F{};
  };
  std::string name, kernel;
  int32_t jbt = 0, hel = 0, isy = 0, cen = 1, nvk = 0, nlat = 1, nbas = 0, centre = 1;
  std::string minusk = "N";
  std::array<float, 6> cell{};
  struct Op {
    std::array<int32_t, 9> R{};
    std::array<float, 3> t{};
    int32_t tr = 1;
  };
  std::vector<Op> ops;
  // Keyed by (operator, matrix set), both counted from 1; the value is the rotation, row by row,
  // and its phase.
  std::map<std::pair<int32_t, int32_t>, std::pair<std::array<int32_t, 9>, float>> mats;
  std::map<int32_t, std::pair<std::array<float, 3>, int32_t>> kvec;
  // The last of the three key numbers is the set number, which load counts towards MagMat; the
  // value is the real and the imaginary vector.
  std::map<std::array<int32_t, 3>, std::pair<std::array<float, 3>, std::array<float, 3>>> basis;
  std::map<int32_t, int32_t> ci;
  // A vector, not a map, because the position of an ion gives its species number: the first is
  // species 1.
  std::vector<std::pair<std::string, std::array<float, 7>>> ions;
  struct Atom {
    std::string label, ion;
    int32_t nt = 1, mag = 1, vek = 0;
    std::array<float, 18> s{};  // slots 1..18
  };
  std::vector<Atom> atoms;
  std::vector<Refl> refl;
};

// One keyword per line; each "case" line starts a new record and the lines after it add to that
// record. Blank lines, lines beginning with # and unknown keywords are skipped.
inline std::vector<MagCase> read_mag_cases() {
  std::ifstream in(murv_test::data_path("sfac_magnetic_cases.txt"));
  std::vector<MagCase> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "case") {
      out.emplace_back();
      is >> out.back().name >> out.back().kernel;
      continue;
    }
    if (key == "end") continue;
    // Taken afresh for each line, since adding a case can move the vector's elements. A "case"
    // line must precede all other data lines.
    MagCase& c = out.back();
    if (key == "phase") {
      is >> c.jbt >> c.hel >> c.isy >> c.cen >> c.nvk >> c.minusk >> c.nlat >> c.nbas;
    } else if (key == "cell") {
      for (float& v : c.cell) is >> v;
    } else if (key == "centre") {
      is >> c.centre;
    } else if (key == "op") {
      MagCase::Op o;
      for (int32_t& v : o.R) is >> v;
      for (float& v : o.t) is >> v;
      is >> o.tr;
      c.ops.push_back(o);
    } else if (key == "mat") {
      int32_t o, m;
      std::array<int32_t, 9> M{};
      float ph;
      is >> o >> m;
      for (int32_t& v : M) is >> v;
      is >> ph;
      c.mats[{o, m}] = {M, ph};
    } else if (key == "kvec") {
      int32_t v, eq;
      std::array<float, 3> k{};
      is >> v >> k[0] >> k[1] >> k[2] >> eq;
      c.kvec[v] = {k, eq};
    } else if (key == "basis") {
      std::array<int32_t, 3> id{};
      std::array<float, 3> re{}, im{};
      is >> id[0] >> id[1] >> id[2] >> re[0] >> re[1] >> re[2] >> im[0] >> im[1] >> im[2];
      c.basis[id] = {re, im};
    } else if (key == "ci") {
      int32_t q, v;
      is >> q >> v;
      c.ci[q] = v;
    } else if (key == "ion") {
      std::pair<std::string, std::array<float, 7>> ion;
      is >> ion.first;
      for (float& v : ion.second) is >> v;
      c.ions.push_back(ion);
    } else if (key == "atom") {
      MagCase::Atom a;
      is >> a.label >> a.ion >> a.nt >> a.mag >> a.vek;
      for (float& v : a.s) is >> v;
      c.atoms.push_back(a);
    } else if (key == "refl") {
      MagCase::Refl r;
      int32_t chir, shift;
      std::string opt;
      std::array<int32_t, 9> D{};
      std::array<float, 3> t{};
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.k >> r.s2 >> chir >> opt;
      for (int32_t& v : D) is >> v;
      is >> shift >> t[0] >> t[1] >> t[2] >> r.f2;
      for (auto& F : r.F) {
        double re, im;
        is >> re >> im;
        F = {re, im};
      }
      r.o.Chirality = chir != 0;
      // "-" means no domain matrix: D, Option and t stay unset. The matrix and shift columns are
      // still read above, as f2 and F follow them on the line.
      if (opt != "-") {
        std::array<std::array<int32_t, 3>, 3> m{};
        // The nine numbers run row by row, so i = 5 goes to m[1][2].
        for (int i = 0; i < 9; ++i) m[std::size_t(i / 3)][std::size_t(i % 3)] = D[std::size_t(i)];
        r.o.D = m;
        r.o.Option = opt[0];
        if (shift) r.o.t = t;
      }
      r.o.Kvec = r.k;
      c.refl.push_back(r);
    }
  }
  return out;
}

// The signed code of a rotation matrix (rows) in the reference rotations, 0 when none.
inline int32_t code_of(const std::array<int32_t, 9>& M) {
  // Tries each reference rotation and its negative. A match with the negative of entry k = 4 gives
  // -5; the 1 added to k keeps 0 free for "none".
  for (std::size_t k = 0; k < murv::Reference_Rotations.size(); ++k)
    for (int32_t sg : {1, -1}) {
      bool same = true;
      for (int r = 0; r < 3 && same; ++r)
        for (int c = 0; c < 3 && same; ++c)
          same = sg * murv::Reference_Rotations[k](r + 1, c + 1) == M[std::size_t(3 * r + c)];
      if (same) return sg * int32_t(k + 1);
    }
  return 0;
}

// call is public and static so that free helper functions can use it without a fixture object.
class MagTest : public SfacTest {
 protected:
  // The case as phase 1 of pattern 1 (species 1.. the case's ions).
  void load(const MagCase& c) {
    // Only entries the case names are written; others keep the value they had before.
    kv::Phase_Controls& f = kv::ph(1);
    murv::set_crystal_cell({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, f.Phase_Cell);
    for (int32_t i = 1; i <= 6; ++i) kv::php(1, 1).Cell_Patt(i) = c.cell[std::size_t(i - 1)];
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Jtyp = 1;
    f.Jbt = c.jbt, f.Hel = c.hel, f.Isy = c.isy, f.Cen = c.cen, f.Nvk = c.nvk, f.N_Bas = c.nbas;
    f.Minus_K_Added = c.minusk;
    f.Nsym = int32_t(c.ops.size());
    for (std::size_t o = 0; o < c.ops.size(); ++o) {
      murv::Sym_Op& op = f.Phase_SpaceGroup.ops[o];
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) op.rotation(r + 1, q + 1) = c.ops[o].R[std::size_t(3 * r + q)];
      op.translation = {c.ops[o].t[0], c.ops[o].t[1], c.ops[o].t[2]};
      f.Time_Rev(int32_t(o + 1)) = c.ops[o].tr;
    }
    // The entry after the last operator holds the value for the centre: with 4 operators,
    // Time_Rev(5).
    f.Time_Rev(f.Nsym + 1) = c.centre;
    int32_t sets = 0;
    for (const auto& [id, m] : c.mats) {
      // The state is indexed (set, operator), the reverse of the map's key.
      f.Mag_Rot_Code(id.second, id.first) = code_of(m.first);
      ASSERT_NE(f.Mag_Rot_Code(id.second, id.first), 0) << c.name;
      f.Mag_Phase(id.second, id.first) = m.second;
      sets = std::max(sets, id.second);
    }
    for (const auto& [id, b] : c.basis) {
      for (int32_t q = 1; q <= 3; ++q) {
        kv::model().Basis_Real(q, id[1], id[2], id[0]) = b.first[std::size_t(q - 1)];
        kv::model().Basis_Imag(q, id[1], id[2], id[0]) = b.second[std::size_t(q - 1)];
      }
      sets = std::max(sets, id[2]);
    }
    for (const auto& [q, v] : c.ci) f.Ci_Indicator(q) = v;
    // The sign tells basis functions from matrices: two sets give -2 for the basis kernel and 2
    // for the others.
    f.MagMat = c.kernel == "basis" ? -sets : sets;
    f.CenMult = float(c.nlat);
    // The square of CenMult, as an integer: nlat 2 gives 2 and 4.
    f.CenMult2 = c.nlat * c.nlat;
    for (const auto& [v, k] : c.kvec) {
      for (int32_t q = 1; q <= 3; ++q) kv::params().Kvec_Values(1, v, q) = k.first[std::size_t(q - 1)];
      kv::setup().K_Equiv_Minus_K(1, v) = k.second;
    }
    kv::SpeciesTable& s = kv::model().Species;
    std::map<std::string, int32_t> index;
    for (std::size_t n = 0; n < c.ions.size(); ++n) {
      s.Sp_Name(int32_t(n + 1), 1) = c.ions[n].first;
      for (int32_t j = 1; j <= 7; ++j) s.Sp_Coef(j, int32_t(n + 1), 1) = c.ions[n].second[std::size_t(j - 1)];
      index[c.ions[n].first] = int32_t(n + 1);
    }
    f.Nat = int32_t(c.atoms.size());
    for (std::size_t j = 0; j < c.atoms.size(); ++j) {
      const int32_t i = int32_t(j + 1);
      const MagCase::Atom& a = c.atoms[j];
      kv::atom(i).Atom_Label = a.label;
      kv::atom(i).Typ = a.ion;
      kv::atom(i).N_t = a.nt, kv::atom(i).Mag = a.mag, kv::atom(i).Vek = a.vek;
      // An atom's ion must be among the case's ions, otherwise at() throws.
      kv::Atom_Mag_Species(i, 1) = index.at(a.ion);
      for (int32_t q = 1; q <= 18; ++q) kv::params().Atom_Values(i, q) = a.s[std::size_t(q - 1)];
    }
    // Makes the next kernel call prepare the moments anew. A test that changes atom values after a
    // call must clear this mark again.
    kv::Mag_Setup_Done(1) = 0;
  }

 public:
  // F2 of reflection r of the case through its kernel (reflection number Iref).
  static float call(const MagCase& c, const MagCase::Refl& r, int32_t Iref = 1) {
    const kv::Phase_Controls& f = kv::ph(1);
    float f2 = 0;
    // A copy, so that adding Hkl_Int leaves the case's own options unchanged.
    kv::SfacOptions o = r.o;
    if (c.kernel == "cone") {
      std::array<int32_t, 3> H{};
      const std::array<float, 3> k = r.k ? c.kvec.at(r.k).first : std::array<float, 3>{};
      // The cone kernel also takes the integer indices without the propagation vector. Rounding is
      // needed because the float difference can fall just under an integer, and truncation would
      // turn 0.9999999 into 0.
      for (int q = 0; q < 3; ++q) H[std::size_t(q)] = int32_t(std::lround(r.h[std::size_t(q)] - k[std::size_t(q)]));
      o.Hkl_Int = H;
      kv::Sfac_Magnetic_Job5({1, Iref, 1, f.Nsym, f.Nat, 0, f.Cen, r.h, r.s2}, f2, o);
    } else if (c.kernel == "helix") {
      kv::Sfac_Magnetic_Helix({1, Iref, 1, f.Nsym, f.Nat, 0, f.Cen, r.h, r.s2}, f2, o);
    } else if (c.kernel == "basis") {
      kv::Sfac_Magnetic_Basis({1, Iref, 1, f.Nsym, f.Nat, 0, f.Cen, r.h, r.s2}, f2, o);
    } else {
      kv::Sfac_Magnetic({1, Iref, 1, f.Nsym, f.Nat, 0, f.Cen, r.h, r.s2}, f2, o);
    }
    return f2;
  }
};

}  // namespace kv_test
