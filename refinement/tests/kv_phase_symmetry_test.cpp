// The space-group line and the symmetry block: symbols cut and collapsed, Hall symbols, the
// operator table of a named group (centre at and off the origin, centring copies), operators
// as matrices and as texts (generators), magnetic and displacement matrices, basis functions,
// time reversal, and the block's errors with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_phase_test_support.h"
#include "refinement/state/kv_codes.h"

namespace {

using kv::ph;
using kv_test::at_line;
using kv_test::error_lines;

// Runs only Read_Phase_Commands, so a test's text needs no atom or profile lines after the
// symmetry block.
class PhaseSymmetry : public kv_test::PhaseReaderTest {
 protected:
  // A phase with the header's Jbt and Isy and the given symmetry lines.
  void read(int32_t jbt, int32_t isy, const std::string& lines) {
    bind("Ph\n 0 0 0 0 0 1 " + std::to_string(jbt) + " 0 " + std::to_string(isy) + " 0 0 0.0 0 5 0\n" + lines);
    kv::Read_Phase_Commands(1);
  }
  // Codes of the operators that were kept, in stored order; operators dropped as centring copies
  // or as inverses do not appear.
  static std::vector<int32_t> rotation_codes() {
    std::vector<int32_t> v;
    for (int32_t k = 1; k <= ph(1).Nsym; ++k) v.push_back(ph(1).Msym_Int_A(k));
    return v;
  }
  // The argument m picks one of the magnetic matrices that an operator can carry; the tests here
  // use the first.
  static std::vector<int32_t> magnetic_codes(int32_t m = 1) {
    std::vector<int32_t> v;
    for (int32_t k = 1; k <= ph(1).Nsym; ++k) v.push_back(ph(1).Mag_Rot_Code(m, k));
    return v;
  }
};

TEST_F(PhaseSymmetry, NamedGroupWithTheCentreAtTheOriginKeepsTheProperOperators) {
  read(0, 0, "P  21/c  <-- the group\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  // The double blank collapses to one and the text from the arrow on is cut. The symbol is then
  // padded to its 20 characters, 6 + 14.
  EXPECT_EQ(f.Spg_Symbol.view(), std::string("P 21/c") + std::string(14, ' '));
  EXPECT_EQ(f.Spg_Symbol_Kind, 0);
  EXPECT_EQ(f.Cen, 2);
  EXPECT_EQ(kv::codes().Laue(1), 2);
  // The group has four operators. With the centre at the origin only the two proper ones are kept
  // and Cen = 2 stands for the other two.
  EXPECT_EQ(rotation_codes(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(f.Msym_Trans(2, 2), 0.5f);
  EXPECT_EQ(f.Msym_Trans(3, 2), 0.5f);
  // One lattice point times the factor 2 of the centre gives 2, and CenMult2 is its square, 4.
  EXPECT_EQ(f.CenMult, 2.0f);
  EXPECT_EQ(f.CenMult2, 4);
}

TEST_F(PhaseSymmetry, HallSymbolsBuildTheGroupAndLoseTheWord) {
  read(0, 0, "hall -P 2ybc\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(ph(1).Spg_Symbol_Kind, 1);
  // The word is recognised in lower case too, and it is removed from the stored symbol, leaving
  // Spg_Symbol_Kind to tell that this is a Hall symbol.
  EXPECT_EQ(ph(1).Spg_Symbol, "-P 2ybc");
  EXPECT_EQ(ph(1).Phase_SpaceGroup.number, 14);
  EXPECT_EQ(rotation_codes(), (std::vector<int32_t>{1, 3}));
}

TEST_F(PhaseSymmetry, CentreOffTheOriginKeepsEveryOperatorAndCentringCopiesAreDropped) {
  // The n shifts the inversion by half of each axis, which puts the centre at 1/4,1/4,1/4. An
  // operator's inverse partner then has another translation, so all 4 x 2 = 8 operators are stored
  // and Cen is 1.
  read(0, 0, "HALL P 2 2 -1n\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  ASSERT_EQ(ph(1).Phase_SpaceGroup.centre_code, murv::inversion_centre::off_origin);
  EXPECT_EQ(ph(1).Nsym, 8);
  EXPECT_EQ(ph(1).Cen, 1);
  // Restores the defaults so that nothing of the first group reaches the second reading.
  SetUp();
  read(0, 0, "F m -3 m\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  // The 192 operators of the group are 24 kept, times 4 lattice points, times 2 for the centre.
  // The last two factors give CenMult 8, and its square is 64.
  EXPECT_EQ(ph(1).Nsym, 24);
  EXPECT_EQ(ph(1).CenMult, 8.0f);
  EXPECT_EQ(ph(1).CenMult2, 64);
  EXPECT_EQ(kv::codes().Laue(1), 14);
}

// The last four are the first four moved by the centring 1/2,1/2,0, in the same order, so operator
// n + 4 is the copy of operator n.
const char* C2m_Ops[] = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z",
                         "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"};

TEST_F(PhaseSymmetry, MagneticCentredOperatorsKeepOneOfEachCentringCopy) {
  // The fourth number of the count line asks for one magnetic matrix per operator, so an MSYM line
  // follows each SYMM line.
  std::string lines = "C 2/m\n 8 1 2 1\n";
  for (const char* op : C2m_Ops) lines += std::string("SYMM ") + op + "\nMSYM -u,v,-w,0.0\n";
  read(1, -1, lines);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  // A negative code is the rotation of the positive one times the inversion: -x,y,-z is 3 and
  // x,-y,z is -3.
  EXPECT_EQ(rotation_codes(), (std::vector<int32_t>{1, 3, -1, -3}));
  EXPECT_EQ(magnetic_codes(), (std::vector<int32_t>{3, 3, 3, 3}));
  EXPECT_EQ(ph(1).CenMult, 2.0f);
  EXPECT_EQ(ph(1).CenMult2, 4);
  // The lines of the dropped copies are counted as well: 8 SYMM and 8 MSYM lines.
  EXPECT_EQ(ph(1).N_Sym_Lines, 16);
  EXPECT_EQ(ph(1).Nsym_Listed, 8);  // the count line, for the writer
  std::vector<int32_t> slots;
  for (int32_t n = 1; n <= 8; ++n) slots.push_back(ph(1).Listed_Slot(n));
  // Listed operators 5 to 8 point at the kept slots 1 to 4 of which they are copies.
  EXPECT_EQ(slots, (std::vector<int32_t>{1, 2, 3, 4, 1, 2, 3, 4}));
  // The texts are numbered as listed, not as kept, so the sixth is still there although only four
  // operators remain.
  EXPECT_EQ(ph(1).Op_Text(6).trimmed(), "-x+1/2,y+1/2,-z");
  EXPECT_EQ(ph(1).Phase_SpaceGroup.multiplicity, 8);
  // Without magnetic matrices every operator stays.
  SetUp();
  lines = "C 2/m\n 8 1 2 0\n";
  for (const char* op : C2m_Ops) lines += std::string("SYMM ") + op + "\n";
  read(0, -1, lines);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(ph(1).Nsym, 8);
  EXPECT_EQ(ph(1).MagMat, 0);
}

TEST_F(PhaseSymmetry, OperatorsAsMatricesAndAsGenerators) {
  // With Isy 1 the operators come as numbers. A symmetry operator is three rows of three integers,
  // each followed by its translation, while a magnetic matrix is nine integers followed by a
  // single phase.
  read(1, 1,
       "P 2\n 2 1 2 1\n 1 0 0 0.0  0 1 0 0.0  0 0 1 0.0\n 1 0 0 0 1 0 0 0 1 0.0\n"
       "-1 0 0 0.0  0 1 0 0.5  0 0 -1 0.0\n-1 0 0 0 1 0 0 0 -1 0.25\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(rotation_codes(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(magnetic_codes(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ph(1).Mag_Phase(1, 2), 0.25f);
  // The text is built from the matrix here. No symbolic lines were read, hence the zero count of
  // N_Sym_Lines below.
  EXPECT_EQ(ph(1).Op_Text(2).trimmed(), "-x,y+1/2,-z");
  EXPECT_EQ(ph(1).N_Sym_Lines, 0);
  SetUp();
  read(0, -1, "P 2/m\n 2 1 2 0\nGEN  -x,y,-z\nGEN  -x,-y,-z\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  // Nsym is 2 although the two generators produce a group of four operators, with its centre at
  // the origin.
  EXPECT_EQ(ph(1).Nsym, 2);
  EXPECT_EQ(ph(1).Phase_SpaceGroup.multiplicity, 4);
  EXPECT_EQ(ph(1).Phase_SpaceGroup.centre_code, murv::inversion_centre::at_origin);
}

TEST_F(PhaseSymmetry, BasisFunctionsOfComplexRepresentationsFollowEachOperator) {
  // The -2 of the count line asks for two representations with imaginary parts, so a BASI line
  // follows each BASR line, and the 3 is the number of basis functions. The next line holds one
  // Ci_Indicator for each function.
  read(-1, -2,
       "P 2\n 2 1 2 -2 3\n 1 0 1\n"
       "SYMM x,y,z\nBASR 1 0 0  0 1 0  0 0 1\nBASI 0 0 0  0 0 0  0 0 2\nBASR 2 0 0  0 2 0  0 0 2\nBASI 0 0 0  0 0 0  0 "
       "0 3\n"
       "SYMM -x,y,-z\n! remark\nBASR -1 0 0  0 1 0  0 0 -1\nBASI 0 0 0  0 0 0  0 0 4\nBASR 5 0 0  0 5 0  0 0 5\nBASI 6 "
       "0 0  0 0 0  0 0 0\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  // The header gives Jbt as -1 and the sign is gone after the reading.
  EXPECT_EQ(f.Jbt, 1);
  EXPECT_EQ(f.MagMat, -2);
  EXPECT_EQ(f.N_Bas, 3);
  EXPECT_EQ(f.Ci_Indicator(1), 1);
  EXPECT_EQ(f.Ci_Indicator(2), 0);
  EXPECT_EQ(kv::runc().Total_Ireps, 2);
  const auto& br = kv::model().Basis_Real;
  const auto& bi = kv::model().Basis_Imag;
  // The third index is the representation and the fourth the operator: (3, 3, 2, 1) is the last
  // number of the second BASR line under x,y,z.
  EXPECT_EQ(br(3, 3, 2, 1), 2.0f);
  EXPECT_EQ(bi(3, 3, 1, 1), 2.0f);
  EXPECT_EQ(bi(3, 3, 2, 1), 3.0f);
  EXPECT_EQ(br(1, 1, 1, 2), -1.0f);
  EXPECT_EQ(bi(1, 1, 2, 2), 6.0f);
  // Each of the two operators has one SYMM line and two BASR and BASI pairs, 2 x 5 = 10.
  EXPECT_EQ(f.N_Sym_Lines, 10);  // the remark is not kept
}

TEST_F(PhaseSymmetry, DisplacementMatricesKeepTheirRemarkLines) {
  read(15,
       -1, "P 2\n 2 1 2 1 1\nSYMM x,y,z\nDSYM u,v,w,0.0\nMSYM u,v,w,0.0\nSYMM -x,y,-z\n! d\nDSYM -u,v,-w,0.5\nMSYM "
           "u,-v,w,0.0\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  EXPECT_EQ(f.DepMat, 1);
  // The displacement matrix -u,v,-w has code 3. The magnetic matrix u,-v,w of the same operator is
  // its negative, hence -3 below.
  EXPECT_EQ(f.DepMat_Code(1, 2), 3);
  EXPECT_EQ(f.DepMat_Phase(1, 2), 0.5f);
  EXPECT_EQ(f.Mag_Rot_Code(1, 2), -3);
  // Two operators of three lines each plus the remark, which takes place 5 in the order read,
  // unlike the remark between basis functions.
  EXPECT_EQ(f.N_Sym_Lines, 7);
  EXPECT_EQ(f.Sym_Text(5).trimmed(), "! d");
}

TEST_F(PhaseSymmetry, TimeReversalGivesTheSignedMagneticCodes) {
  // The symbol field is 20 columns wide, so here Mag starts the tail and makes the reader take the
  // line of signs.
  read(10, 0, "P 2 2 2             Mag\n 1 -1 1 -1\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(ph(1).MAG_SYMMETRY_FLAG, 1);
  EXPECT_EQ(ph(1).MagMat, 1);
  ASSERT_EQ(rotation_codes(), (std::vector<int32_t>{1, 4, 3, 2}));
  // Each code is the rotation code times the sign of that operator: 4 with -1 gives -4.
  EXPECT_EQ(magnetic_codes(), (std::vector<int32_t>{1, -4, 3, -2}));
  SetUp();
  // A centred group needs one sign more than its kept operators: four for the proper ones and a
  // fifth for the inversion. The fifth goes to Time_Rev(5) and leaves the four codes alone.
  read(10, 0, "P m m m             Mag\n 1 1 -1 -1 -1\n");
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(ph(1).Time_Rev(5), -1);
  EXPECT_EQ(magnetic_codes(), (std::vector<int32_t>{1, 4, -3, -2}));
  // "Mag" past the eighth column of the tail reads no line.
  SetUp();
  read(10, 0, "P 2 2 2                     Mag\n");
  ASSERT_TRUE(kv::pcr_ok());
  EXPECT_EQ(ph(1).MAG_SYMMETRY_FLAG, 0);
  EXPECT_EQ(ph(1).MagMat, 0);
}

TEST_F(PhaseSymmetry, BlockErrorsAreByteExactAndNameTheirLine) {
  struct Case {
    int32_t jbt, isy;
    const char* lines;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {10, 0, "P 2 2 2             Mag\n 1 -1 0 1\n",
       {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  4 symmetry operators",
        at_line(4)}},
      {10, 0, "P m m m             Mag\n 1 1 1 1\n",
       {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators",
        at_line(4)}},
      {1, -2, "P 1\n 1 1 1 10 1\n 0\n", {" Too many irreducible representations. Phase:   1", at_line(5)}},
      {1, -1, "P 1\n 1 1 1 9\n", {" Too many magnetic rotation matrices in phase  1", at_line(4)}},
      {15, -1, "P 1\n 1 1 1 9 1\n", {" Too many atomic shifts rotation matrices in phase  1", at_line(4)}},
      {1, -1, "P 1\n 2 1 1 1\nSYMM x,y,z\nMSYM u,v,w,0.0\n",
       {" => Unexpected end of file: symmetry block of phase  1", at_line(7)}},
      {1, -2, "P 1\n 1 1 1 1 2\n 0 0\nSYMM x,y,z\nBASR 1 0 0\n",
       {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1", at_line(7)}},
      {1, -2, "P 1\n 1 1 1 -1 1\n 0\nSYMM x,y,z\nBASR 1 0 0\nBASI 1\n",
       {" Error Reading BASI! ...less Basis Functions than asked. Phase:  1", at_line(8)}},
      {0, -1, "P 1\n 1 1 1 0\nSYMM x,q,z\n", {"  Error reading a symmetry operator of phase  1"}},
      // A matrix that is no rotation of the table (its code would be 0) is refused on its own
      // line, as text, as integers and as a magnetic matrix.
      {0, -1, "P 1\n 2 1 1 0\nSYMM x,y,z\nSYMM x+y,y,z\n",
       {"  Error reading a symmetry operator of phase  1",
        "   The matrix is no rotation of the cubic numbering that the Laue class  1 selects:",
        "   Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m",
        at_line(6)}},
      {0, 1, "P 1\n 1 1 1 0\n 1 1 0 0.0 0 1 0 0.0 0 0 1 0.0\n",
       {"  Error reading a symmetry operator of phase  1",
        "   The matrix is no rotation of the cubic numbering that the Laue class  1 selects:"}},
      {1, -1, "P 1\n 1 1 1 1\nSYMM x,y,z\nMSYM u,u,w,0.0\n",
       {"  Error reading a symmetry operator of phase  1",
        "   The matrix is no rotation of the cubic numbering that the Laue class  1 selects:",
        "   Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m",
        at_line(6)}},
      // Operators that form no group: the space-group line is named, with the block's lines,
      // not the last operator's line.
      {0, -1, "P 1\n 2 1 1 0\nSYMM x,y,z\nSYMM y,z,x\n",
       {"  Error building the space group of phase  1", "    The operators of the operators given do not form a group",
        "   The operators of the symmetry block, lines 4 to 6 of the control file", at_line(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SetUp();
    read(c.jbt, c.isy, c.lines);
    EXPECT_EQ(murv::findfmt_error_code, kv::Pcr_Reader_Error);
    const auto got = error_lines();
    // Only the leading lines of the record are compared, as some cases list just the first ones.
    // The size check must be fatal because the loop below indexes got.
    ASSERT_GE(got.size(), c.message.size());
    for (std::size_t i = 0; i < c.message.size(); ++i) EXPECT_EQ(got[i], c.message[i]);
  }
}

TEST_F(PhaseSymmetry, MoreThan48DistinctOperatorsWarnAndAreDropped) {
  std::string lines = "P 1\n 49 1 1 0\n";
  // The translations i/97 run from 0 to 48/97, all below one cell and all different, so no
  // operator is a lattice copy of another and the 49th exceeds the limit.
  for (int i = 0; i < 49; ++i) lines += "SYMM x,y,z+" + std::to_string(i) + "/97\n";
  read(0, -1, lines);
  // The local string hides the fixture's method of the same name, so the call needs this.
  const auto l = this->lines();
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[0].find("Warning!!, symmetry op. are possibly wrong!"), std::string::npos);
  EXPECT_NE(l[1].find("Please, supply your own symmetry operators"), std::string::npos);
}

}  // namespace
