// The opening of a phase block against lines made by hand from the layouts: the R_Bragg lines
// only for refined contributing patterns, MAGDOM values after the colon with the last code 0,
// Irf 2 of profile-matching phases, both header layouts (Pr in one decimal), the space-group
// forms, symmetry blocks with magnetic matrices from the reference rotations, the time
// reversal line, bond-valence lines, and the refusal of counts beyond their tables.
#include <array>
#include <string>
#include <vector>

#include "kv_phase_write_test_support.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/state/kv_codes.h"

namespace {

using kv::ph;
using kv::php;

// The tests on this fixture fill the program-wide model through ph, php and the kv accessors,
// write phase 1 and check the resulting lines against text typed by hand. Fields a test does not
// set keep what SetUp and the program state give them, so a test that loops over cases has to put
// that shared state back between entries.
class PhaseOpening : public kv_test::PhaseWriteTest {
 protected:
  // The writer is wrapped in a lambda because lines_of supplies the output object and splits what
  // was written into lines. The raw bytes of the same write stay in text_, which the repeat check
  // below relies on.
  std::vector<std::string> opening(int32_t p = 1) {
    return lines_of([&](kv::PcrOutput& out) { kv::write_phase_opening(out, p); });
  }
};

// One exclamation mark and 79 dashes make 80 characters; the whole-list comparison fails if the
// writer's rule differs by a single dash.
const std::string Sep = "!" + std::string(79, '-');

TEST_F(PhaseOpening, MultiLayoutWithDomainsAndProfileMatchingIrf) {
  // Two patterns are needed to show that the Irf and Pr blocks repeat per pattern while the
  // R_Bragg line does not.
  kv::dims().npatt = 2;
  kv::pat(2).Pattern_Refine_Flag = 0;  // pattern 2 excluded: no R_Bragg line for it
  // Pattern 2 contributes, as the expected " 1 1" shows, so its refine flag alone is what keeps
  // its R_Bragg line out.
  php(1, 2).Contrib = 1;
  php(1, 1).R_BRAGG_PHASE = 12.3f;
  kv::Phase_Controls& f = ph(1);
  f.Phase_Name = "Hematite";
  f.N_Commands = 3;
  // Text up to the colon is kept as typed, double blanks included, while everything after it is
  // replaced from the domain set.
  f.Commands_Text(1) = "MAGDOM  x,y,z  : 0.6 11.0";
  f.Commands_Text(2) = "EFF_MOMENT";
  // Lower case is recognised too, and the trailing "old" must vanish because the values are
  // written afresh. As the last domain its code 21.0 comes out as 0.00.
  f.Commands_Text(3) = "magdom -x,-y,z:0.4 21.0 old";
  // Selects Domain_Sets(1), the set filled just below; the number and the index have to agree or
  // the MAGDOM lines would take their values from another set.
  f.Mag_Dom_Set = 1;
  kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(1);
  d.Num_Dom = 2;
  d.Dom_Pop(1, 1) = 0.6f, d.Dom_Code(1, 1) = 11.0f;
  d.Dom_Pop(1, 2) = 0.4f, d.Dom_Code(1, 2) = 21.0f;
  // Jbt 2 is what makes the written Irf 2, and More 1 is what brings in the Jvi line.
  f.Ang = 1, f.Jbt = 2, f.ATZ = 123.4567f, f.More = 1;
  f.Spg_Symbol = "P 1 21/c 1";
  // Both patterns get equal values, so the two expected blocks differ only in the pattern number.
  for (int32_t k = 1; k <= 2; ++k) {
    php(1, k).Npr = 5;
    php(1, k).Pref_Dir(3, 1) = 1.0f;
    php(1, k).Brind = 1.0f;
  }
  // Pattern 1 stays at 0 and pattern 2 holds 1, yet both are written as 2: the override does not
  // depend on the stored Irf.
  php(1, 2).Irf = 1;
  const std::vector<std::string> want = {
      Sep,
      "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:    12.30",
      Sep,
      "Hematite",
      "!",
      "COMMANDS",
      "MAGDOM  x,y,z  :   0.60000   11.00",
      "EFF_MOMENT",
      "magdom -x,-y,z:   0.40000    0.00",
      "END COMMANDS",
      "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More",
      "   0   0   1   2   0   0   0        123.4567   0   1",
      "!Jvi Jdi Hel Sol Mom Ter  N_Domains",
      "   0   0   0   0   0   0      0",
      "!Contributions (0/1) of this phase to the  2 patterns",
      " 1 1",
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1",
      "   2   5    0      0      0",
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1",
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  2",
      "   2   5    0      0      0",
      "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  2",
      "  0.000  0.000  1.000  1.000  0.000  0.000  0.000",
      "!",
      "P 1 21/c 1               <--Space group symbol",
  };
  const std::vector<std::string> got = opening();
  // Comparing the complete list also catches extra lines and changes of order, which a search for
  // single lines would miss.
  EXPECT_EQ(got, want);
  // The written Irf 2 and the last domain's code 0 are the written copy's: the model is left
  // as it was, and a second write gives the same bytes.
  EXPECT_EQ(php(1, 1).Irf, 0);
  EXPECT_EQ(php(1, 2).Irf, 1);
  EXPECT_EQ(d.Dom_Code(1, 2), 21.0f);
  EXPECT_EQ(d.Dom_Code(1, 1), 11.0f);
  // A copy is needed because the next opening() replaces text_.
  const std::string first = text_;
  opening();
  EXPECT_EQ(text_, first);
}

TEST_F(PhaseOpening, PairedDomainsWithTwin) {
  kv::Phase_Controls& f = ph(1);
  f.N_Commands = 2;
  f.Commands_Text(1) = "MAGDOM x,y,z:1 2 3 4 TWIN";
  // This command has no TWIN, but its expected line does: the word follows Twin_Dom of the set,
  // not the text typed in the command.
  f.Commands_Text(2) = "MAGDOM -x,y,-z:1 2 3 4";
  f.Mag_Dom_Set = 2;
  kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(2);
  // Chiral_Dom gives each domain two populations and two codes. The first index picks the member
  // of the pair and the second the domain, and a line lists both populations before both codes.
  d.Num_Dom = 2, d.Chiral_Dom = true, d.Twin_Dom = true;
  d.Dom_Pop(1, 1) = 0.25f, d.Dom_Pop(2, 1) = 0.5f, d.Dom_Code(1, 1) = 31.0f, d.Dom_Code(2, 1) = 41.0f;
  d.Dom_Pop(1, 2) = 0.75f, d.Dom_Pop(2, 2) = 0.5f, d.Dom_Code(1, 2) = 51.0f, d.Dom_Code(2, 2) = 61.0f;
  const std::vector<std::string> got = opening();
  EXPECT_TRUE(contains(got, {"COMMANDS", "MAGDOM x,y,z:   0.25000   0.50000   31.00   41.00    TWIN",
                             "MAGDOM -x,y,-z:   0.75000   0.50000   51.00    0.00    TWIN", "END COMMANDS"}));
  // Only the second population's code of the last domain is written as 0; the model keeps it.
  EXPECT_EQ(d.Dom_Code(1, 2), 51.0f);
  EXPECT_EQ(d.Dom_Code(2, 2), 61.0f);
}

// In this layout the header has a Mom column instead of Ang, and the Pr values and Npr move into
// the main header line.
TEST_F(PhaseOpening, SingleLayoutHeaderWithMomentColumnAndOneDecimalPr) {
  kv::runc().Old_Format_Flag = true;
  kv::runc().Pcr_Title = "COMM single layout";  // other titles are written in the multi layout
  kv::Phase_Controls& f = ph(1);
  f.Phase_Name = "Mag";
  // Ang 7 appears nowhere in the expected header, which proves that the third column is Mom. Nvk 2
  // with the minus vectors added is written as -1: half the count, with the sign marking the
  // addition.
  f.Nat = 1, f.Mom = 2, f.Ang = 7, f.Jbt = 1, f.Nvk = 2, f.Minus_K_Added = "Y", f.More = 1;
  // With one decimal 0.123 becomes 0.1 and 0.96 rounds up to 1.0, so cutting off digits instead of
  // rounding would be noticed.
  php(1, 1).Pref_Dir(1, 1) = 0.123f, php(1, 1).Pref_Dir(2, 1) = 0.96f;
  php(1, 1).Npr = 5, php(1, 1).Brind = 1.0f;
  f.Spg_Symbol = "P -1";
  const std::vector<std::string> got = opening();
  const std::vector<std::string> want = {
      "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
      "   1   0   2 0.1 1.0 0.0   1   0   0   0   0          0.000  -1   5   1",
      "!",
      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains",
      "   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0",
      "!",
      "P -1                     <--Space group symbol for hkl generation",
  };
  // An assertion, not an expectation, since begin() + 5 below would run past the end of a shorter
  // list.
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(got.begin() + 5, got.end()), want);
}

// The 24 proper rotations of m-3m and the 12 of 6/mmm in the order of International Tables.
const std::array<const char*, 36> Ita_Rotations = {
    "x,y,z",    "-x,-y,z",  "-x,y,-z",  "x,-y,-z",   "z,x,y",    "z,-x,-y",  "-z,-x,y",   "-z,x,-y",  "y,z,x",
    "-y,z,-x",  "y,-z,-x",  "-y,-z,x",  "y,x,-z",    "-y,-x,-z", "y,-x,z",   "-y,x,z",    "x,z,-y",   "-x,z,y",
    "-x,-z,-y", "x,-z,y",   "z,y,-x",   "z,-y,x",    "-z,y,x",   "-z,-y,-x", "x,y,z",     "-y,x-y,z", "-x+y,-x,z",
    "-x,-y,z",  "y,-x+y,z", "x-y,x,z",  "y,x,-z",    "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};

// Rows of a Jones symbol without translations.
std::array<std::array<int, 3>, 3> jones(const std::string& s) {
  // Starts from zeros, so a letter absent from a row leaves its element 0.
  std::array<std::array<int, 3>, 3> m{};
  int row = 0, sign = 1;
  // For "-x+y,-x,z" the rows become -1 1 0, then -1 0 0, then 0 0 1. A symbol may hold only x, y,
  // z, signs and commas, because any other character would reach the last branch and be used as a
  // column index.
  for (char ch : s) {
    // A comma opens the next row and resets the sign; a letter resets it too, so a minus applies
    // to one letter only.
    if (ch == ',') ++row, sign = 1;
    else if (ch == '-') sign = -1;
    else if (ch == '+') sign = 1;
    else m[std::size_t(row)][std::size_t(ch - 'x')] = sign, sign = 1;
  }
  return m;
}

// The position in this table is the number that the magnetic codes use, so order matters as much
// as content. Some rotations occur in both the cubic and the hexagonal part, for example the
// identity at entries 1 and 25, and both places must hold.
TEST(Reference_Rotations, TheThirtySixEntriesAreTheTablesRotations) {
  for (std::size_t j = 0; j < 36; ++j) {
    const auto want = jones(Ita_Rotations[j]);
    // The library matrices count rows and columns from 1 and jones() counts from 0, hence the two
    // subtractions.
    for (int r = 1; r <= 3; ++r)
      for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(murv::Reference_Rotations[j](r, col), want[std::size_t(r - 1)][std::size_t(col - 1)])
            << "entry " << j + 1 << " (" << Ita_Rotations[j] << ") element " << r << col;
  }
}

TEST_F(PhaseOpening, ListedOperatorsWithMagneticMatrices) {
  kv::Phase_Controls& f = ph(1);
  // Isy 1 asks for operators written out as matrices, and MagMat 1 adds one magnetic matrix line
  // after each operator.
  f.Jbt = 10, f.Isy = 1, f.Nsym = 2, f.Cen = 1, f.MagMat = 1;
  // Listed operator i is found through its slot, and slots count from 1: slot 1 is ops[0] and slot
  // 2 is ops[1].
  f.Nsym_Listed = 2, f.Listed_Slot(1) = 1, f.Listed_Slot(2) = 2;
  kv::codes().Laue(1) = 1;
  f.Spg_Symbol = "P 1";
  murv::Sym_Op& op1 = f.Phase_SpaceGroup.ops[0];
  murv::Sym_Op& op2 = f.Phase_SpaceGroup.ops[1];
  op1.rotation = fio::Mat3i{};
  op2.rotation = fio::Mat3i{};
  // Gives the identity for the first operator and diag(-1, -1, 1) for the second; the off-diagonal
  // zeros come from the clearing just above.
  for (int i = 1; i <= 3; ++i) op1.rotation(i, i) = 1, op2.rotation(i, i) = i == 3 ? 1 : -1;
  op2.translation = {0.5f, 0.0f, 0.25f};
  f.Mag_Rot_Code(1, 1) = 1;
  // The code's size picks the reference rotation and its sign multiplies the matrix. Entry 13 is
  // y,x,-z with rows 0 1 0, 1 0 0, 0 0 -1; negated, that gives 0 -1 0, -1 0 0, 0 0 1. The first
  // index is the matrix and the second the operator.
  f.Mag_Rot_Code(1, 2) = -13, f.Mag_Phase(1, 2) = 0.5f;
  const std::vector<std::string> want = {
      "P 1                      <--Space group symbol",
      "!Nsym Cen Laue MagMat",
      "   2   1   1   1",
      "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3",
      "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph",
      "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000",
      "   1   0   0   0   1   0   0   0   1    0.000000",
      "  -1   0   0    0.500000   0  -1   0    0.000000   0   0   1    0.250000",
      "   0  -1   0  -1   0   0   0   0   1    0.500000",
  };
  const std::vector<std::string> got = opening();
  ASSERT_GE(got.size(), want.size());
  // Only the end of the opening is compared, so the header lines before the symbol may change
  // without touching this test.
  EXPECT_EQ(std::vector<std::string>(got.end() - std::ptrdiff_t(want.size()), got.end()), want);
}

TEST_F(PhaseOpening, SymmetryBlockForms) {
  struct Case {
    const char* name;
    // A plain function pointer takes these lambdas because they capture nothing; each one sets
    // just what its form needs on top of the loop's defaults.
    void (*set)(kv::Phase_Controls&);
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"basis functions with three indicators and stored lines",
       [](kv::Phase_Controls& f) {
         // The count line gives the operators listed, not the distinct ones kept.
         f.Jbt = 1, f.Isy = -2, f.Nsym = 2, f.Nsym_Listed = 4, f.Cen = 2, f.MagMat = 1, f.N_Bas = 3;
         // The other two indicators stay 0, so three basis functions give "  0  1  0".
         f.Ci_Indicator(2) = 1;
         f.N_Sym_Lines = 2;
         // The trailing blanks are deliberate: the stored line is expected without them.
         f.Sym_Text(1) = "SYMM x,y,z   ";
         f.Sym_Text(2) = "BASR 1 0 0";
       },
       {"P 1                      <--Space group symbol for hkl generation", "! Nsym   Cen  Laue Ireps N_Bas",
        "     4     2     3     1     3", "! Real(0)-Imaginary(1) indicator for Ci", "  0  1  0", "!",
        "SYMM x,y,z", "BASR 1 0 0", "!"}},
      {"time reversal of a centric group, five values",
       [](kv::Phase_Controls& f) {
         // Four operators give four time-reversal values, and Cen 2 adds a fifth for the
         // inversion.
         f.Jbt = -10, f.Nsym = 4, f.Cen = 2, f.MAG_SYMMETRY_FLAG = 1;
         const int tr[5] = {1, -1, 1, -1, 1};
         for (int i = 0; i < 5; ++i) f.Time_Rev(i + 1) = tr[i];
       },
       {"P 1" + std::string(18, ' ') + "Magnetic symmetry below", "! Time Reversal Operations on Crystal Space Group",
        "  1 -1  1 -1  1"}},
      {"dependent matrices of job 15",
       [](kv::Phase_Controls& f) {
         // Both matrix kinds are on, so the count line gains a DepMat column before MagMat and
         // each operator is followed by two matrix lines.
         f.Jbt = 15, f.Isy = 1, f.Nsym = 1, f.Nsym_Listed = 1, f.Cen = 1, f.DepMat = 1, f.MagMat = 1;
         f.Listed_Slot(1) = 1;
         f.Phase_SpaceGroup.ops[0].rotation = fio::Mat3i{};
         for (int i = 1; i <= 3; ++i) f.Phase_SpaceGroup.ops[0].rotation(i, i) = 1;
         // Code 2 stands for diag(-1, -1, 1) and code -1 for the negated identity, so the two
         // matrix lines cannot be mistaken for each other.
         f.DepMat_Code(1, 1) = 2, f.Mag_Rot_Code(1, 1) = -1;
       },
       {"P 1                      <--Space group symbol", "!Nsym Cen Laue DepMat MagMat", "   1   1   3   1   1",
        "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3",
        "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph", "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph",
        "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000",
        "  -1   0   0   0  -1   0   0   0   1    0.000000", "  -1   0   0   0  -1   0   0   0  -1    0.000000"}},
      {"Hall symbol", [](kv::Phase_Controls& f) { f.Spg_Symbol_Kind = 1, f.Spg_Symbol = "-P 2ybc"; },
       {"HALL -P 2ybc             "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: the reset clears what the last case left, SetUp, which the framework runs
    // only once per test, restores the fixture's base, and the defaults come before c.set so that
    // a case may override them, as the Hall symbol does.
    kv::reset_program_state();
    SetUp();
    ph(1).Spg_Symbol = "P 1";
    kv::codes().Laue(1) = 3;
    c.set(ph(1));
    const std::vector<std::string> got = opening();
    ASSERT_GE(got.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - std::ptrdiff_t(c.tail.size()), got.end()), c.tail);
  }
}

TEST_F(PhaseOpening, BondValenceLinesInTheHeader) {
  kv::Phase_Controls& f = ph(1);
  f.More = 1, f.Jdi = 3, f.Max_dst_dist = 3.2f, f.Max_dst_angles = 2.5f;
  f.Spg_Symbol = "F m -3 m";
  // With no anions the line for their names is still written, empty, after the cation names.
  f.Bvs_Flag = "BVS", f.N_cations = 2, f.N_anions = 0, f.Tolerance = 2.5f;
  f.Bvs_Names_A(1) = "FE+3", f.Bvs_Names_A(2) = "MN+2";
  const std::vector<std::string> bvs = {"!",
                                        "! Max_dst(dist) (angles)  Bond-Valence Calc.",
                                        "      3.2000      2.5000        BVS",
                                        "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions",
                                        "       2           0                2.50",
                                        "FE+3 MN+2",
                                        "",
                                        "!",
                                        "F m -3 m                 <--Space group symbol"};
  const std::vector<std::string> got = opening();
  EXPECT_TRUE(contains(got, bvs)) << testing::PrintToString(got);
  f.Bvs_Flag = "bvs";  // only capitals ask for the species lines
  // The expected lines go straight from the distance line to the space-group symbol, with no
  // counts or names between.
  EXPECT_TRUE(contains(opening(),
                       {"!", "! Max_dst(dist) (angles)  Bond-Valence Calc.", "      3.2000      2.5000        bvs",
                                   "F m -3 m                 <--Space group symbol"}));
}

TEST_F(PhaseOpening, CountsBeyondTheirTablesRefuseTheWrite) {
  struct Case {
    const char* name;
    // Takes no phase because some cases set pattern data or reallocate a model table.
    void (*set)();
    const char* message;
  };
  // The counts lie just past their limits, such as 49 operators where 48 is the maximum. The
  // shift-condition count is stored negative and reported by its size, so ModS -101 gives 101.
  const Case cases[] = {
      {"operators", [] { ph(1).Isy = 1, ph(1).Nsym = 49; }, "symmetry operators =49 of phase  1, maximum 48"},
      {"listed operators", [] { ph(1).Isy = 1, ph(1).Nsym = 1, ph(1).Nsym_Listed = 49; }, "symmetry operators =49"},
      {"listed operator without a slot",
       [] { ph(1).Isy = 1, ph(1).Nsym = 1, ph(1).Nsym_Listed = 2, ph(1).Listed_Slot(1) = 1; },
       "Listed operator  2 of phase  1 stands for no slot of the operator table"},
      {"magnetic matrices", [] { ph(1).Isy = 1, ph(1).Nsym = 1, ph(1).MagMat = 9; }, "magnetic matrices =9"},
      {"indicators", [] { ph(1).Isy = -2, ph(1).N_Bas = 13; }, "basis-function indicators =13"},
      {"matrix code", [] { ph(1).Jbt = 1, ph(1).Isy = 1, ph(1).Nsym = 1, ph(1).MagMat = 1,
                          ph(1).Mag_Rot_Code(1, 1) = 37; },
       "magnetic-matrix code =37"},
      {"axes", [] { kv::pat(1).Nor = 2, php(1, 1).naxes = 6; }, "preferred-orientation axes =6"},
      {"shift conditions", [] { ph(1).Sol = 1, ph(1).ModS = -101; }, "shift conditions =101"},
      {"domains", [] { ph(1).N_Domains = 25; }, "domains =25"},
      {"cations", [] { ph(1).Jdi = 4, ph(1).Bvs_Flag = "BVS", ph(1).N_cations = 17; }, "bond-valence cations =17"},
      {"vectors", [] { ph(1).Nvk = 49; }, "propagation vectors =49"},
      {"special-reflection slots",
       [] {
         // Room for 300 reflections lets 235 fit this table, so the refusal has to come from the
         // parameter slots. At three slots each, 235 reflections take 705, and the 802 reported is
         // 97 beyond that.
         kv::model().Spec_Ref_Hkl.allocate_extents({4, 300, kv::NPHT, kv::NPATT});
         php(1, 1).Nsp_Ref = 235;
       },
       "special-reflection slots =802"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::reset_program_state();
    SetUp();
    c.set();
    // The whole block is written here, not just the opening, because axes, vectors and special
    // reflections belong to its later parts.
    const std::vector<std::string> got = lines_of([](kv::PcrOutput& out) { kv::write_phase_block(out, 1); });
    EXPECT_TRUE(failed_);
    // A refused write must yield no lines at all, not the part that came before the bad count.
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(murv::findfmt_error_code, 100);
    // A search is enough, since some entries give only the distinctive part of the message.
    EXPECT_NE(murv::findfmt_messages.txt[0].view().find(c.message), std::string_view::npos)
        << murv::findfmt_messages.txt[0].view();
  }
}

}  // namespace
