// Every structure reader on cut and damaged copies of good files: each ends with its error or
// with a structure that passes the reader's own checks (a cell, a group with operators, at
// least one atom, every number finite), never with an exception or outside an array (the
// sanitizer build checks).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"

namespace {

using namespace murv;

using Reader = void (*)(const std::vector<std::string>&, Crystal_Cell&, Space_Group&, Atom_Site_List&);

void cif(const std::vector<std::string>& l, Crystal_Cell& c, Space_Group& g, Atom_Site_List& a) {
  Cif_Get_Structure(Const_Text_List(l), static_cast<int32_t>(l.size()), c, g, a);
}
void shx(const std::vector<std::string>& l, Crystal_Cell& c, Space_Group& g, Atom_Site_List& a) {
  Shx_Get_Structure(Const_Text_List(l), static_cast<int32_t>(l.size()), c, g, a);
}
void cfl(const std::vector<std::string>& l, Crystal_Cell& c, Space_Group& g, Atom_Site_List& a) {
  Cfl_Get_Structure(Const_Text_List(l), static_cast<int32_t>(l.size()), c, g, a);
}
void pcr(const std::vector<std::string>& l, Crystal_Cell& c, Space_Group& g, Atom_Site_List& a) {
  Pcr_Get_Structure(Const_Text_List(l), static_cast<int32_t>(l.size()), c, g, a);
}

bool finite(float v) { return std::isfinite(v); }

// What a read that reports no error must hold. A CFL file may describe a cell and a group
// alone (symmetry jobs read it so); the other formats always hold atoms.
void expect_sound(const Crystal_Cell& c, const Space_Group& g, const Atom_Site_List& a, bool atoms_optional,
                  const std::string& what) {
  if (err_strfile.failed) return;
  if (!atoms_optional) {
    ASSERT_GE(a.natoms, 1) << what;
  }
  ASSERT_GE(g.multiplicity, 1) << what;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(c.cell_len[k] > 0 && finite(c.cell_len[k])) << what;
    EXPECT_TRUE(c.cell_ang[k] > 0 && c.cell_ang[k] < 180) << what;
  }
  for (int32_t i = 1; i <= a.natoms; ++i) {
    const Atom_Site& s = a.atom(i);
    for (float x : s.x) ASSERT_TRUE(finite(x)) << what;
    for (float u : s.u) ASSERT_TRUE(finite(u)) << what;
    ASSERT_TRUE(finite(s.occ) && s.occ >= 0) << what;
    ASSERT_TRUE(finite(s.biso) && finite(s.ueq)) << what;
    ASSERT_GE(s.mult, 1) << what;
  }
}

// Prefixes at every line end, copies with one character replaced, and copies with one line
// dropped or doubled.
std::vector<std::string> damaged(const std::string& good, std::mt19937& rng) {
  std::vector<std::string> out;
  std::vector<std::size_t> ends;
  for (std::size_t p = good.find('\n'); p != std::string::npos; p = good.find('\n', p + 1)) {
    out.push_back(good.substr(0, p + 1));
    ends.push_back(p);
  }
  const std::string junk = "x-.9 0E+,;\t!#/'\"=?_()nN";
  for (int k = 0; k < 400; ++k) {
    std::string s = good;
    s[rng() % s.size()] = junk[rng() % junk.size()];
    out.push_back(s);
  }
  for (int k = 0; k < 60 && ends.size() > 1; ++k) {
    const std::size_t l = rng() % (ends.size() - 1);
    const std::size_t b = ends[l] + 1, e = ends[l + 1] + 1;
    out.push_back(k % 2 ? good.substr(0, b) + good.substr(e) : good.substr(0, e) + good.substr(b, e - b) +
                  good.substr(e));
  }
  return out;
}

TEST(StructureDamage, DamagedFilesEndInAnErrorOrASoundStructure) {
  struct Case {
    Reader reader;
    std::string good;
  };
  const Case cases[] = {
      {cif, murv_test::read_test_data("faults/cif_loop_layout.cif")},
      {cif, murv_test::read_test_data("faults/cif_special_rounded.cif")},
      {cif, murv_test::read_test_data("cif_ops_c2m.cif")},
      {cif, murv_test::read_test_data("cif_cod_catio3.cif")},
      {shx, murv_test::read_test_data("shelx_p21c.ins")},
      {shx, murv_test::read_test_data("faults/shx_u33_continued.ins")},
      {shx, murv_test::read_test_data("faults/shx_free_variables.ins")},
      {cfl, "TITLE t\nCELL 5.1 5.2 5.3 90 95 90\nSPGR P 21/c\nATOM Fe1 Fe 0.1 0.2 0.3 0.5 1.0\n"
            "ATOM O1 O 0 0 0 0.6 0.5\nU_IJ 0.01 0.02 0.03 0 0.001 0\n"},
      {pcr, "COMM t\n!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
            "Silicon\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
            "   1   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   5   0\n"
            "F d -3 m                 <--Space group symbol\n"
            "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
            "Si      SI     0.12500  0.12500  0.12500  0.45000   0.04167   0   0   0    0  # site 8a\n"
            "                  0.00     0.00     0.00     0.00      0.00\n"
            "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
            "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000    # 1 2 3\n"},
  };
  std::mt19937 rng(20261228);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    for (const std::string& text : damaged(c.good, rng)) {
      const std::vector<std::string> lines = murv_test::lines(text);
      Crystal_Cell cell;
      Space_Group group;
      Atom_Site_List atoms;
      Init_Err_StrFile();
      ASSERT_NO_THROW(c.reader(lines, cell, group, atoms)) << text;
      expect_sound(cell, group, atoms, c.reader == cfl, text);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
