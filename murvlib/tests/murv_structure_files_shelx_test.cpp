// SHELX files: the instruction readers and their defaults, the atom lines with their codes,
// continuation lines and riding hydrogens, instruction lines that look like atoms, species
// numbers outside the SFAC list, and .ins files read to cctbx's reading of them.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "structure_files_test_support.h"
#include "test_support.h"
#include "murvlib/tests/test_support.h"

namespace {

using namespace murv;

// Line numbers count from 1 in these readers, so the number of lines is also the index of the last
// one.
int32_t last(const std::vector<std::string>& l) { return static_cast<int32_t>(l.size()); }

TEST(ShelxItems, InstructionsAndDefaults) {
  // The commented CELL line stands before the real one on purpose: if it were read, the wavelength
  // would come out as 1 and the cell as 2 to 7.
  auto l = murv_test::lines(
      "TITL a test\n! CELL 1 2 3 4 5 6 7\nCELL 0.71073 5.4 5.5 5.6 90 91 90\nZERR 4.00 0.001 0.001 0.002 0 0.01 0\n"
      "LATT -7\nSYMM -X, 1/2+Y, 1/2-Z\nSYMM X, -Y, Z\nSYMM -X, -Y, -Z\nSFAC C H N O\nUNIT 24 32 4 8\n"
      "FVAR 0.5432 0.61\n");
  const Const_Text_List t(l);
  std::array<float, 6> cell{}, s{};
  float lambda = 0;
  // The readers take n as the line to start from and may change it, so it is set again before each
  // call.
  int32_t z = 0, n = 1;
  // CELL holds the wavelength and then six cell values, ZERR holds Z and then six deviations. So
  // s[2] is the fourth number on the ZERR line, 0.002, and s[4] the sixth, 0.01.
  Shx_Get_Cell(t, n, last(l), cell, &s, &lambda, &z);
  EXPECT_EQ(cell, (std::array<float, 6>{5.4f, 5.5f, 5.6f, 90, 91, 90}));
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_EQ(z, 4);
  EXPECT_FLOAT_EQ(s[2], 0.002f);
  EXPECT_FLOAT_EQ(s[4], 0.01f);
  int32_t latt = 0, nops = 0, nspecies = 0, nfvar = 0;
  n = 1;
  Shx_Get_Lattice(t, n, last(l), latt);
  EXPECT_EQ(latt, -7);
  std::vector<std::string> ops, species;
  n = 1;
  Shx_Get_Symm_Ops(t, n, last(l), nops, ops);
  EXPECT_EQ(ops, (std::vector<std::string>{"-X, 1/2+Y, 1/2-Z", "X, -Y, Z", "-X, -Y, -Z"}));
  EXPECT_EQ(n, 9);
  std::vector<float> contents;
  n = 1;
  Shx_Get_Contents(t, n, last(l), nspecies, species, &contents);
  EXPECT_EQ(species, (std::vector<std::string>{"C", "H", "N", "O"}));
  EXPECT_EQ(contents, (std::vector<float>{24, 32, 4, 8}));
  std::array<float, 10> fv{};
  n = 1;
  Shx_Get_Free_Vars(t, n, last(l), nfvar, fv);
  EXPECT_EQ(nfvar, 2);
  // With FVAR present, the slots beyond the values given are zero. Without FVAR, as checked
  // further down, the count is 1 and even slot 5 holds 1.0.
  EXPECT_EQ(fv, (std::array<float, 10>{0.5432f, 0.61f, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::string title;
  n = 1;
  Shx_Get_Title(t, n, last(l), title);
  EXPECT_EQ(title, "a test");

  // CELL needs seven numbers, the wavelength included. The output variables still hold values from
  // the first text, so the zeros below show that they are overwritten and not merely left alone.
  auto bare = murv_test::lines("TITL nothing\nCELL 5.4 5.5 5.6 90 91 90\n");  // six numbers do not count
  const Const_Text_List b(bare);
  n = 1;
  Shx_Get_Cell(b, n, last(bare), cell, &s, &lambda, &z);
  EXPECT_EQ(cell, (std::array<float, 6>{}));
  EXPECT_EQ(z, 0);
  n = 2;
  Shx_Get_Symm_Ops(b, n, last(bare), nops, ops);
  EXPECT_EQ(nops, 0);
  EXPECT_EQ(n, 1);
  n = 1;
  Shx_Get_Free_Vars(b, n, last(bare), nfvar, fv);
  EXPECT_EQ(nfvar, 1);
  EXPECT_EQ(fv[5], 1.0f);
  n = 1;
  Shx_Get_Lattice(b, n, last(bare), latt);
  // A file without LATT counts as LATT 1, a primitive lattice with an inversion centre.
  EXPECT_EQ(latt, 1);
}

struct Read {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
};

// Clears the global error state before parsing, so that err_strfile describes this text alone when
// the caller looks at it afterwards.
Read read(const std::vector<std::string>& lines) {
  Read r;
  Init_Err_StrFile();
  Shx_Get_Structure(Const_Text_List(lines), last(lines), r.cell, r.group, r.atoms);
  return r;
}

TEST(ShelxStructure, LatticeCodesBuildTheGroup) {
  // The multiplicity is the number of centring points, times the identity plus the SYMM operators,
  // times 2 when the LATT number is positive. LATT -4 with one SYMM gives 4 x 2 x 1 = 8; LATT 5
  // with none gives 2 x 1 x 2 = 4.
  struct Case {
    const char* lines;
    int32_t multiplicity;
  } cases[] = {
      {"LATT 1\nSYMM -X, 1/2+Y, 1/2-Z\n", 4},  // the operator and the inversion
      {"", 2},                                // no LATT, no SYMM: the inversion alone
      {"LATT -1\n", 1},
      {"LATT -4\nSYMM -X, -Y, Z\n", 8},       // F centring, no inversion
      {"LATT 5\n", 4},                        // A centring and the inversion
  };
  for (const Case& c : cases) {
    // The atom line stops after the coordinates, so the occupancy and displacement fields must be
    // optional.
    Read r = read(murv_test::lines(std::string("CELL 1 5 6 7 90 90 90\n") + c.lines + "SFAC C\nC1 1 0.1 0.2 0.3\n"));
    ASSERT_FALSE(err_strfile.failed) << c.lines << err_strfile.text();
    EXPECT_EQ(r.group.multiplicity, c.multiplicity) << c.lines;
    EXPECT_EQ(r.atoms.natoms, 1) << c.lines;
  }
}

TEST(ShelxStructure, AtomLinesAndCodes) {
  // UNIT, WGHT and REM carry enough numbers to pass for atom lines and have to be rejected by
  // name. The nine atoms left are C1, H1, H2, O1LONG, O2, O3, C2, HO1 and H3.
  Read r = read(murv_test::lines("TITL codes\nCELL 0.71 5 6 7 90 90 90\nLATT -1\nSFAC C H O Ho\nUNIT 1 2 3 4\n"
                         "FVAR 1.0 0.6\nWGHT 0.1 0.2 0.3 0.4\nREM 1 2 3 4 5\n"
                         "C1 1 0.1234 0.2345 0.3456 11.00000 0.05\n"
                         "H1 2 0.1 0.1 0.1 11.0 -1.2\nH2 2 0.2 0.2 0.2 11.0 -1.5\n"
                         "O1LONG 3 10.25 0.5 0.75 10.5\n"
                         "O2 3 0.1 0.2 0.3 21.0\nO3 3 0.1 0.2 0.3 -21.0\n"
                         "C2 1 0.1 0.2 0.3 11.0 0.01 0.02 =\n 0.03 0.004 0.005 0.006\n"
                         "HO1 4 0.5 0.5 0.5 11.0 0.02\nH3 2 0.6 0.6 0.6 11.0 -1.5\n"
                         "Q1 1 0.3 0.3 0.3 11.0 0.05 1.23\n"
                         "HKLF 4\nC9 1 0.1 0.1 0.1\n"));
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  ASSERT_EQ(r.atoms.natoms, 9);  // no instruction line, no Q-peak, nothing after HKLF
  auto at = [&](int32_t i) -> const Atom_Site& { return r.atoms.atom(i); };
  EXPECT_EQ(at(1).label.trimmed(), "C1");
  EXPECT_EQ(at(1).chem_symbol.trimmed(), "C");
  // Adding 10 to a parameter marks it as fixed, so 11.0 stands for an occupancy of 1. For O1LONG
  // the same rule turns the coordinate 10.25 into 0.25 and the occupancy 10.5 into 0.5.
  EXPECT_FLOAT_EQ(at(1).occ, 1.0f);
  // B is 8 pi squared times U: 78.95683 x 0.05 = 3.94784.
  EXPECT_NEAR(at(1).biso, 3.94784f, 1e-5);
  // A negative U on a hydrogen is a multiple of its parent's U: 1.2 x 0.05 = 0.06.
  EXPECT_NEAR(at(2).ueq, 0.06f, 1e-7);
  EXPECT_NEAR(at(2).biso, 4.7374f, 1e-4);
  // 1.5 x 0.05 = 0.075; taking H1 as the parent would give 0.09.
  EXPECT_NEAR(at(3).ueq, 0.075f, 1e-7);  // parent C1, the hydrogen H1 skipped
  EXPECT_EQ(at(4).label.view().substr(0, 4), "O1LO");
  EXPECT_EQ(at(4).x, (Vec3f{0.25f, 0.5f, 0.75f}));
  EXPECT_FLOAT_EQ(at(4).occ, 0.5f);
  // 21.0 means 1 times free variable 2, which is 0.6. The negative form -21.0 means 1 times (1 -
  // 0.6) = 0.4.
  EXPECT_NEAR(at(5).occ, 0.6f, 1e-6);
  EXPECT_NEAR(at(6).occ, 0.4f, 1e-6);
  EXPECT_EQ(at(7).thermal_type.trimmed(), "aniso");
  EXPECT_EQ(at(7).u_type.trimmed(), "beta");
  // The file lists U11 U22 U33 U23 U13 U12, while the array has the last three reversed: 0.004
  // 0.005 0.006 becomes 0.006, 0.005, 0.004. The values also straddle the "=" continuation, so a
  // lost second line would show here.
  Adp6 beta = convert_u_betas({0.01f, 0.02f, 0.03f, 0.006f, 0.005f, 0.004f}, r.cell);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(at(7).u[k], beta[k], 1e-8f) << k;
  EXPECT_NEAR(at(7).ueq, u_equiv(r.cell, {0.01f, 0.02f, 0.03f, 0.006f, 0.005f, 0.004f}), 1e-8);
  EXPECT_EQ(at(8).chem_symbol.trimmed(), "Ho");
  // 1.5 x 0.02 = 0.03, from HO1 just above. A test on the first letter of the symbol or label
  // would skip it and use C2 instead.
  EXPECT_NEAR(at(9).ueq, 0.03f, 1e-7);  // Ho is a parent, not a hydrogen
}

TEST(ShelxStructure, BadFilesAreReported) {
  // SFAC lists two species, so number 3 points past the list. The returned structure is ignored;
  // only the error state matters.
  read(murv_test::lines("TITL x\nCELL 0.71 5 6 7 90 90 90\nSFAC C O\nC1 3 0.1 0.2 0.3 11.0 0.05\n"));
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_NE(std::string(err_strfile.text()).find("Species number 3"), std::string::npos) << err_strfile.text();
  read(murv_test::lines("TITL x\nSFAC C O\nC1 1 0.1 0.2 0.3 11.0 0.05\n"));
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_NE(std::string(err_strfile.text()).find("CELL"), std::string::npos);
}

TEST(ShelxStructure, InsFilesReadAsCctbxReadsThem) {
  for (const char* name : {"shelx_p21c", "shelx_f43m", "shelx_c2c"}) {
    SCOPED_TRACE(name);
    File_Lines f;
    Init_Err_StrFile();
    Load_File_Lines(murv_test::data_path(std::string(name) + ".ins"), f);
    Read r;
    Shx_Get_Structure(Const_Text_List(f.line.flat()), f.nlines, r.cell, r.group, r.atoms);
    ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
    std::istringstream ref(murv_test::read_test_data(std::string(name) + ".ref"));
    // The helper consumes the cell and operator part of the reference, leaving the stream at the
    // first atom record. Its return value is the divisor for the occupancies below.
    const int ops = murv_test::expect_reference_cell_and_ops(ref, r.cell, r.group);
    int32_t i = 0;
    std::string tag;
    for (std::string line; std::getline(ref, line);) {
      std::istringstream in(line);
      std::string label, type, kind;
      double x[3], occ;
      int mult;
      in >> tag >> label >> type >> x[0] >> x[1] >> x[2] >> occ >> mult >> kind;
      // Guards the 1-based access that follows when the reader found fewer atoms than the
      // reference; the comparison after the loop catches surplus atoms.
      ASSERT_LT(i, r.atoms.natoms);
      const Atom_Site& a = r.atoms.atom(++i);
      SCOPED_TRACE(label);
      EXPECT_EQ(a.label.trimmed(), label);
      EXPECT_EQ(a.chem_symbol.trimmed(), type);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a.x[k], x[k], 1e-6);
      EXPECT_EQ(a.mult, mult);
      // The reader keeps occupancy scaled by site multiplicity over the number of operators. A
      // fully occupied site of multiplicity 2 among 4 operators is therefore expected as 1 x 2 / 4
      // = 0.5.
      EXPECT_NEAR(a.occ, occ * mult / ops, 1e-5);  // cctbx gives the share of a full site
      if (kind == "iso") {
        double u = 0;
        in >> u;
        EXPECT_NEAR(a.ueq, u, 1e-7);
        EXPECT_NEAR(a.biso, u * 78.95683, 1e-5);
      } else {
        EXPECT_EQ(a.u_type.trimmed(), "beta");
        for (std::size_t k = 0; k < 6; ++k) {
          double b = 0;
          in >> b;
          EXPECT_NEAR(a.u[k], b, 2e-7) << k;
        }
      }
    }
    EXPECT_EQ(i, r.atoms.natoms);
  }
}

}  // namespace
