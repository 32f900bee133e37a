// The initial atom tables of the run conditions (nuclear, magnetic heads, general with
// form-factor models, displacement waves), the symmetry modes, the multiple-cell matrix, the
// rigid-body table with its conversions to radians, and the composition of a phase with its
// density against periodictable weights (tools/gen_setup_composition_fixtures.py). Layouts
// that wrap or stop early are compared with gfortran's (tools/gen_setup_phase_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "kv_setup_phase_support.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_setup.h"

namespace kv_test {
namespace {

using kv::ph;
using kv::php;

// The gfortran layouts: case name -> lines.
std::map<std::string, std::vector<std::string>> gfortran_layouts() { return fixture_blocks("setup_phase_formats.txt"); }

// The lines after the first that equals `first` (exclusive), n of them.
std::vector<std::string> after(const std::vector<std::string>& l, const std::string& first, std::size_t n) {
  // A missing heading and a block cut short both give an empty vector, so the caller's comparison
  // fails with a readable difference instead of reading past the end of the listing.
  auto at = std::find(l.begin(), l.end(), first);
  // The first test guards the second: end - at - 1 counts the lines behind the match, and it means
  // something only once a match exists. With the match on the last line and n = 1 the count is 0,
  // so the result is empty.
  if (at == l.end() || std::size_t(l.end() - at - 1) < n) return {};
  return {at + 1, at + 1 + std::ptrdiff_t(n)};
}

// Returns a reference into the shared parameter table, so tests both set and check values through
// it. Both indices count from 1. The tests use k 1 to 3 for coordinates, 4 for B, 5 for the
// occupation, 6 to 8 for the first magnetic values, 13 to 18 for betas and 19 to 32 for
// form-factor or displacement values.
float& xl(int32_t a, int32_t k) { return kv::params().Atom_Values(a, k); }
// The refinement codes share the indexing of xl: the code of value (a, k) is at (a, k) here, and
// the listing prints it on the Codes line below that value.
float& xc(int32_t a, int32_t k) { return kv::params().Atom_Codes(a, k); }

// Base of the fixtures below. A test fills the shared state through group_phase, atom, xl and xc,
// runs the writer, then reads back both the listing text and the values the writer changed in that
// state.
class AtomTableTest : public PhaseSetupTest {
 protected:
  // The epsilon has to be set before the tables are written, and it outlives the call, so it is
  // put back to its default at once; otherwise later tests in the same process would run with
  // 0.001.
  void list(int32_t k = 1) {
    murv::set_epsg(0.001f);
    kv::write_atom_tables(k);
    murv::set_epsg_default();
  }
};

// Three values of Icod in one phase: Pb with 1, O3 with -2, which adds a Betas line, and S with 4,
// which adds two Formf groups and its harmonic set. The whole listing is compared, so an extra or
// missing line fails as well as a wrong digit.
TEST_F(AtomTableTest, NuclearTableWithMultiplicitiesBetasAndFormFactors) {
  group_phase(1, "P n m a");
  ph(1).Nat = 3;
  atom(1, "Pb", "PB", 0.1875f, 0.25f, 0.167f, 1.4f, 0.5f);
  kv::atom(1).N_t = 1;
  atom(2, "O3", "O", 0.08f, 0.03f, 0.81f, 1.0f, 1.0f);
  kv::atom(2).N_t = -2;
  // Index 13 gets 0.001 and index 18 gets 0.006, so the expected Betas line shows at once if two
  // components are swapped. The lone code 71 does the same for the Codes line.
  for (int32_t k = 13; k <= 18; ++k) xl(2, k) = 0.001f * float(k - 12);
  xc(2, 13) = 71.0f;
  atom(3, "S", "SASH", 0.19f, 0.25f, 0.68f);
  kv::atom(3).N_t = 4;
  // Spc counts from 1 and Harm_Sets from 0, so Spc 1 selects Harm_Sets[0], which is filled below.
  kv::atom(3).Spc = 1;
  kv::model().FF_Object_Count = 1;
  kv::Harm_Set& h = kv::model().Harm_Sets[0];
  h.Kind = "klj";
  h.N = 3;
  for (int32_t c = 1; c <= 3; ++c) {
    h.Terms(1, c) = c;
    h.Terms(2, c) = 2 * c;
    h.Matrix(c, c) = 1.0f;
  }
  // Fourteen values, printed as two Formf groups of seven, 19 to 25 and 26 to 32, each with its
  // own Codes line.
  for (int32_t k = 19; k <= 32; ++k) xl(3, k) = 0.5f;
  list();
  EXPECT_EQ(kv::atom(1).N_t, 0);  // Icod 1 is cleared in the nuclear table
  EXPECT_EQ(kv::atom(1).Mult, 4);
  EXPECT_EQ(kv::atom(2).Mult, 8);
  // The factor is the occupation times the general multiplicity over the site multiplicity. Pnma
  // has 8 general positions and y = 0.25 lies on the mirror, with 4: Pb gives 0.5 * 8 / 4 = 1, O3
  // gives 1 * 8 / 8 = 1 and S gives 1 * 8 / 4 = 2.
  EXPECT_FLOAT_EQ(kv::setup().Site_Occ_Factor(1), 1.0f);
  EXPECT_FLOAT_EQ(kv::setup().Site_Occ_Factor(2), 1.0f);
  EXPECT_FLOAT_EQ(kv::setup().Site_Occ_Factor(3), 2.0f);
  const std::vector<std::string> l = listing();
  const std::vector<std::string> want = {
      "",
      " => Initial parameters ==>",
      " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
      "                             B11       B22       B33       B12       B13       B23",
      " Pb     PB                 0.18750   0.25000   0.16700   1.40000   0.50000           0    0    0    4",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000",
      " O3     O                  0.08000   0.03000   0.81000   1.00000   1.00000           0    0    0    8",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Betas:    0.00100   0.00200   0.00300   0.00400   0.00500   0.00600",
      "                 Codes:   71.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      " S      SASH               0.19000   0.25000   0.68000   0.50000   1.00000           0    0    1    4",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Formf:    0.50000   0.50000   0.50000   0.50000   0.50000   0.50000   0.50000",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Formf:    0.50000   0.50000   0.50000   0.50000   0.50000   0.50000   0.50000",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   3",
      "  Transformation matrix to local cartesian axes: ",
      "                   1.0000    0.0000    0.0000",
      "                   0.0000    1.0000    0.0000",
      "                   0.0000    0.0000    1.0000",
      gfortran_layouts()["klj3"][0]};
  EXPECT_EQ(l, want);
}

TEST_F(AtomTableTest, HarmonicIndicesOfTwelveTermsAndOtherKindsHaveNone) {
  group_phase(1, "P 1", 10);
  ph(1).Nat = 1;
  atom(1, "C1", "SASH", 0, 0, 0);
  kv::atom(1).N_t = 4;
  kv::atom(1).Spc = 1;
  kv::Harm_Set& h = kv::model().Harm_Sets[0];
  h.Kind = "ylmp";
  h.N = 12;  // a harmonic set holds at most 12 terms
  // The three indices follow different patterns, so a wrong order of rows or columns changes the
  // text: k = 5 gives 5, 2, 0 and k = 12 gives 12, 0, 1.
  for (int32_t k = 1; k <= 12; ++k) {
    h.Terms(1, k) = k;
    h.Terms(2, k) = k % 3;
    h.Terms(3, k) = 1 - k % 2;
  }
  list();
  const std::vector<std::string> l = listing();
  // The indices are the last thing written for an atom with a harmonic set, so with a single atom
  // they are the last line of the listing.
  EXPECT_EQ(l.back(), gfortran_layouts()["ylmp13"][0]);

  // The second half needs a fresh state and an empty listing; without them back() could not tell
  // the two kinds apart.
  restart();
  start(1);
  group_phase(1, "P 1", 10);
  ph(1).Nat = 1;
  atom(1, "C1", "SASH", 0, 0, 0);
  kv::atom(1).N_t = 4;
  kv::atom(1).Spc = 1;
  kv::model().Harm_Sets[0].Kind = "real";
  list();
  EXPECT_TRUE(listing().back().starts_with("                "));  // the last matrix row
}

// Icod selects the extra lines of an atom, and for Icod 4 the type name (MULT, DIPO, DISP) selects
// the density model. One atom per case keeps the line counts below traceable to their source.
TEST_F(AtomTableTest, GeneralTableByIcodAndTheDensityModels) {
  group_phase(1, "P 1", 10);
  ph(1).Nat = 5;
  atom(1, "Fe1", "MFE3", 0, 0, 0);
  kv::atom(1).N_t = 3;
  kv::atom(1).Mag = 1;
  kv::atom(1).Vek = 1;
  atom(2, "Fe2", "FE", 0.5f, 0.5f, 0.5f);
  kv::atom(2).N_t = 5;
  atom(3, "Ni1", "MULT", 0.25f, 0.25f, 0.25f);
  kv::atom(3).N_t = 4;
  kv::atom(3).Spc = 1;
  atom(4, "O1", "DIPO", 0.3f, 0.3f, 0.3f);
  kv::atom(4).N_t = 4;
  kv::atom(4).Spc = 2;
  atom(5, "O2", "DISP", 0.4f, 0.4f, 0.4f);
  kv::atom(5).N_t = 4;
  kv::atom(5).Spc = 3;
  // Spc 1, 2 and 3 of the Icod 4 atoms point to these records in order. MULT prints six exponents,
  // DIPO one and DISP two. From_Atoms picks the atom text for the local axes; the second record
  // leaves it unset and prints angle and axis instead.
  kv::Local_Frame_Record& r1 = kv::model().Local_Frames[0];
  r1.From_Atoms = true;
  r1.Frame_Text = "O1 O2 O3 O4";
  for (int32_t k = 1; k <= 6; ++k) r1.Exponents(k) = k;
  kv::Local_Frame_Record& r2 = kv::model().Local_Frames[1];
  r2.Angle = 30.0f;
  r2.Axis(3) = 1.0f;
  r2.Exponents(1) = 2;
  kv::Local_Frame_Record& r3 = kv::model().Local_Frames[2];
  r3.Exponents(1) = 2;
  r3.Exponents(2) = 1;
  list();
  const std::vector<std::string> l = listing();
  EXPECT_EQ(l[2], " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult");
  EXPECT_EQ(l[3], " Fe1    MFE3      1   1    0.00000   0.00000   0.00000   0.50000   1.00000       3    0    1");
  EXPECT_EQ(l[4], "                 Codes:       0.00      0.00      0.00      0.00      0.00");
  EXPECT_TRUE(l[5].starts_with("                Mag Par    0.00000"));
  EXPECT_TRUE(l[7].starts_with("                 Betas:    0.00000"));
  EXPECT_TRUE(l[8].starts_with("                 Codes:       0.00"));
  // Icod 5: betas, then two form-factor groups.
  auto count = [&](const std::string& prefix) {
    return std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.starts_with(prefix); });
  };
  // Formf groups: 2 (Fe2) + 5 (MULT) + 2 (DIPO) + 2 (DISP).
  EXPECT_EQ(count("                 Formf: "), 11);
  // One Betas line comes from Fe1 with Icod 3 and one from Fe2 with Icod 5; the three Icod 4 atoms
  // print none.
  EXPECT_EQ(count("                 Betas: "), 2);
  EXPECT_TRUE(contains(l, "   Scattering density approximated by multipolar development "));
  EXPECT_TRUE(contains(l, "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  1  2  3  4  5  6"));
  EXPECT_TRUE(contains(l, "   Local cartesian axes obtained from the following info: "));
  EXPECT_TRUE(contains(l, "   -> V1 V2  Atoms 1->4 : O1 O2 O3 O4"));
  EXPECT_TRUE(contains(l, "   Scattering density from a p-orbital (l=1) "));
  EXPECT_TRUE(contains(l, "   Radial Model (n):  2"));
  EXPECT_TRUE(contains(l, "   Rotation to local cartesian axes: "));
  EXPECT_TRUE(contains(l, "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000"));
  EXPECT_TRUE(contains(l, "   Scattering density from a hybrid sp-orbital "));
  EXPECT_TRUE(contains(l, "   Radial Model (np, ns):  2  1"));
  // Covalent radii by label for Icod 4 and 5, by type otherwise.
  float by_label = 0, by_type = 0;
  // The expected radii come from the same library lookup, so this checks which string is looked
  // up, not the radius itself: the label of atom 2, but the type MFE3 of atom 1.
  murv::Get_Element_Cov_Radius("Fe2   ", by_label);
  murv::Get_Element_Cov_Radius("MFE3", by_type);
  EXPECT_FLOAT_EQ(kv::setup().Atom_Cov_Rad(2), by_label);
  EXPECT_FLOAT_EQ(kv::setup().Atom_Cov_Rad(1), by_type);
}

TEST_F(AtomTableTest, MagneticHeadsAndTags) {
  // jbt, isy and hel choose the layout; head and second are the two heading lines, and tag is the
  // seven characters that open the continuation line of the atom from column 17 on.
  struct Case {
    int32_t jbt, isy, hel;
    std::string head, second, tag;
  };
  // The pairs differ in one switch: Jbt -1 with hel 0 against 2, and Jbt 1 with isy 0 against -2.
  // A head chosen by Jbt alone would therefore fail.
  const std::vector<Case> cases = {
      {5, 0, 2,
       " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
       "                            THETA       PHI       P11       P13       P14       P15       P12", "P9-15->"},
      {-1, 0, 0,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
       "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase",
       " Imm-> "},
      {-1, 0, 2,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
       "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase", "       "},
      {1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
       "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase",
       " Imm-> "},
      {1, -2, 0,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
       "                              C4        C5        C6        C7        C8       C9     MagPhase", "       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    restart();
    start(1);
    group_phase(1, "P 1", c.jbt);
    ph(1).Isy = c.isy;
    ph(1).Hel = c.hel;
    ph(1).Nat = 1;
    // Together with the three values below, the parameters run from 0.125 to 1.0 in steps of 1/8.
    // These are exact in binary, so no rounding enters the printed line, and each column has a
    // value of its own.
    atom(1, "Mn1", "MMN2", 0.125f, 0.25f, 0.375f, 0.5f, 0.625f);
    kv::atom(1).Mag = 1;
    kv::atom(1).Vek = 1;
    xl(1, 6) = 0.75f;
    xl(1, 7) = 0.875f;
    xl(1, 8) = 1.0f;
    kv::write_atom_tables(1);
    const std::vector<std::string> l = listing();
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[1], c.isy == -2 ? " => Initial parameters (Ci-> Coefficients of basis vectors) ==>"
              : " => Initial parameters ==>");
    EXPECT_EQ(l[2], c.head);
    EXPECT_EQ(l[3], c.second);
    // The atom line is the same text in all five cases; the switches change only the headings and
    // the tag tested here.
    EXPECT_EQ(l[4], gfortran_layouts()["magnetic_atom"][0]);
    EXPECT_EQ(l[6].substr(17, 7), c.tag);
    // The writer records that vector 1 is in use because the atom has Vek = 1.
    EXPECT_EQ(ph(1).Vek_Used(1), 1);
    EXPECT_EQ(kv::atom(1).Mult, 0);  // the magnetic layout computes no multiplicity
  }
}

// Nki = 2 makes two depla groups of seven values, each ended by its Dep and Dvek numbers. The
// second atom has no waves and shows that its lines fall back to the plain Mag Par form.
TEST_F(AtomTableTest, DisplacementWaves) {
  group_phase(1, "P 1", -15);
  ph(1).Nat = 2;
  atom(1, "Ti1", "TI", 0.1f, 0.2f, 0.3f);
  kv::atom(1).N_t = 2;
  kv::atom(1).Nki = 2;
  kv::atom(1).Dep(1) = 1;
  kv::atom(1).Dvek(1) = 3;
  // Each value names its own index: 0.19 in the listing is index 19 and 0.32 is index 32. The
  // groups are thus seen to be 19 to 25 and 26 to 32, and code 11 at index 32 must end the last
  // Codes line.
  for (int32_t k = 19; k <= 32; ++k) xl(1, k) = 0.01f * float(k);
  xc(1, 32) = 11.0f;
  atom(2, "O1", "O", 0.5f, 0.5f, 0.5f);
  kv::atom(2).N_t = 1;
  list();
  const std::vector<std::string> l = listing();
  EXPECT_EQ(l[2], " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
  EXPECT_EQ(l[3], " Ti1    TI        0   0    0.10000   0.20000   0.30000   0.50000   1.00000   2   2    1");
  EXPECT_TRUE(l[5].starts_with("                 Betas: "));
  EXPECT_EQ(
      l[7], "                 depla:    0.19000   0.20000   0.21000   0.22000   0.23000   0.24000   0.25000   1   3");
  EXPECT_EQ(l[8], "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00");
  EXPECT_EQ(
      l[9], "                 depla:    0.26000   0.27000   0.28000   0.29000   0.30000   0.31000   0.32000   0   0");
  EXPECT_EQ(l[10], "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00     11.00");
  EXPECT_TRUE(l[13].starts_with("                Mag Par "));
  // Three heading lines after the blank one would shift every index above, so the total is fixed
  // too: 3 lines of heading with the blank, 8 for Ti1 and 4 for O1.
  EXPECT_EQ(l.size(), 15u);
}

TEST_F(AtomTableTest, SymmetryModesWithALabelOutsideTheAsymmetricUnit) {
  group_phase(1, "P 1", 6);
  ph(1).Jdi = 0;  // no atom table for mode phases outside Jdi 3, 4
  ph(1).Nat = 1;
  atom(1, "Ti1", "TI", 0, 0, 0);
  // The vectors must be allotted before mode_vector is used to assign to them; there is room for
  // two in each of NPHT phases.
  kv::model().Mode_Vectors.assign(std::size_t(2 * kv::NPHT), kv::Symmetry_Mode_Vector{});
  kv::model().N_vector_modes(1) = 2;
  // The coefficient precedes the vector in this record but is the last column of the listing: 1.0
  // ends up under Coeff and the final 0.5 under Vz.
  kv::mode_vector(1, 1) = {1, fio::FStr<6>("Ti1"), fio::FStr<12>("GM4-"), 1.0f, 0.0f, 0.0f, 0.5f};
  kv::mode_vector(2, 1) = {2, fio::FStr<6>("O9"), fio::FStr<12>("X3+"), -0.5f, 0.25f, 0.0f, 0.0f};
  ph(1).Furth = 1;
  ph(1).Furth_Name(1) = "A_GM4-";
  kv::Mode_Amp(1, 1) = 0.125f;
  // The code of amplitude i is stored behind the offset PS_Further, so the first amplitude takes
  // PS_Further + 1; it is the 21.0000 of the last listing line.
  kv::params().Phase_Codes(1, kv::PS_Further + 1, 1) = 21.0f;
  list();
  const std::vector<std::string> l = listing();
  const std::vector<std::string> want = {
      "",
      " ==>  Polarisation Vectors of Symmetry Modes for each atom ",
      "      Number of vector modes:    2",
      "",
      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
      "       1        Ti1           GM4-            0.000000  0.000000  0.500000    1.000000",
      "       2        O9            X3+             0.250000  0.000000  0.000000   -0.500000",
      "",
      "  W A R N I N G! The following polarisation vector contribution not applied ",
      "       2        O9            X3+             0.250000  0.000000  0.000000",
      "  The atom label O9     is not in the asymmetric unit! ",
      "",
      " ==>   Amplitudes of Symmetry Modes  ",
      "       Number of independent modes:    1",
      "",
      "   Amplitude_Name         Amplitude_value      Refinement_code     ",
      "      A_GM4-                 0.125000             21.0000"};
  EXPECT_EQ(l, want);
  const std::vector<std::string> shown_lines = shown();
  // The warning is also shown to the user, in one line worded differently from the listing. A
  // substring is searched because the text around it is not part of this test.
  EXPECT_TRUE(std::any_of(shown_lines.begin(), shown_lines.end(), [](const std::string& x) {
    return x.find("W A R N I N G! The atom label O9     is not in the asymmetric unit!") != std::string::npos;
  }));

  // No vector modes: the headings with a count of 0.
  restart();
  start(1);
  group_phase(1, "P 1", -6);
  list();
  const std::vector<std::string> m = listing();
  EXPECT_EQ(m[2], "      Number of vector modes:    0");
  EXPECT_EQ(m[4], " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  EXPECT_EQ(m[5], "");
}

// The sign of Jdi changes only the line that names the convention; the matrix is printed the same
// way for both signs. The lone off-diagonal -1 at (1, 2) must appear in the first row, so a
// transposed print would fail.
TEST_F(AtomTableTest, MultipleCellMatrixByTheSignOfJdi) {
  for (int32_t jdi : {2, -2}) {
    restart();
    start(1);
    group_phase(1, "P 1");
    ph(1).Jdi = jdi;
    ph(1).Trans_Matrix(1, 1) = 2;
    ph(1).Trans_Matrix(2, 2) = 1;
    ph(1).Trans_Matrix(3, 3) = 1;
    ph(1).Trans_Matrix(1, 2) = -1;
    ph(1).Trans_Origin(1) = 0.5f;
    kv::write_multiple_cell_matrix(1);
    const std::vector<std::string> l = listing();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], " => Transformation Matrix for Multiple Cell coordinate calculations: ");
    EXPECT_EQ(l[1], jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                             : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
    EXPECT_EQ(l[2], "   2.0  -1.0   0.0 0.50000");
    EXPECT_EQ(l[3], "   0.0   1.0   0.0 0.00000");
  }
}

// ---- rigid bodies

class RigidTableTest : public AtomTableTest {
 protected:
  // Three atoms in a rigid-body phase; the tests treat 1 and 3, both labelled C1, as first atoms
  // of a group and C2 as a follower. Parameter k holds 10 * k, so 70 is index 7 and 150 is index
  // 15, and it is plain which ones were converted.
  void SetUp() override {
    AtomTableTest::SetUp();
    group_phase(1, "P 1", 4);
    ph(1).Nat = 3;
    atom(1, "C1", "C", 0.1f, 0.2f, 0.3f);  // first atom of its group
    atom(2, "C2", "C", 0.4f, 0.5f, 0.6f);
    atom(3, "C1", "C", 0.4f, 0.5f, 0.6f);
    for (int32_t a = 1; a <= 3; ++a)
      for (int32_t k = 7; k <= 16; ++k) xl(a, k) = 10.0f * float(k);
  }
  // Limit row k on parameter n named `name`: limits and step in degrees.
  static void limit(int32_t k, int32_t n, const std::string& name, float lo, float hi, float step) {
    // Two kinds of index meet here: the name and the limits are stored by parameter number n, the
    // step by row k, and ILI links row to parameter. For limit(1, 5, ...) the upper limit is
    // VLIM2(5) but the step is DVX(1).
    kv::Refinement_Arrays& A = kv::arrays();
    A.ILI(k) = n;
    A.NAMPAR(n) = name;
    A.VLIM1(n) = lo;
    A.VLIM2(n) = hi;
    A.DVX(k) = step;
  }
  // The product is formed in double and rounded once to float. The tests compare with EXPECT_EQ,
  // so a product in float, which can differ in the last bit, would not do.
  static float rad(float deg) { return float(double(deg) * 0.017453292519943295); }
};

// Vek = 1 marks angles in degrees. For the first atom of a group P7, P8 and P15 are converted; P10
// and P11 depend on the kind of coordinates in Mag: both for spherical, P10 alone for cylindrical,
// neither for Cartesian.
TEST_F(RigidTableTest, DegreesAndKindsTurnedIntoRadiansOnce) {
  kv::atom(1).Vek = 1;  // DEG
  kv::atom(1).Mag = 0;  // KIND spherical
  kv::atom(2).Vek = 1;
  kv::atom(2).Mag = 2;  // cylindrical
  kv::atom(3).Vek = 1;
  kv::atom(3).Mag = 1;  // Cartesian: P9 to P11 stay
  kv::runc().Cry = 3;
  kv::runc().Nre = 3;
  // The parameter name decides whether a limit row is angular: the ThRGB and PhiIn rows are
  // converted, the Scale row keeps its 0 to 2.
  limit(1, 5, "ThRGB_C1", 0, 90, 5);
  limit(2, 6, "PhiIn_C2", -180, 180, 10);
  limit(3, 7, "Scale", 0, 2, 0.1f);
  list();
  EXPECT_EQ(xl(1, 7), rad(70));
  EXPECT_EQ(xl(1, 8), rad(80));
  EXPECT_EQ(xl(1, 15), rad(150));
  EXPECT_EQ(xl(1, 10), rad(100));
  EXPECT_EQ(xl(1, 11), rad(110));
  // P9 is a length in spherical coordinates, so it keeps its 90 while its neighbours P10 and P11
  // change.
  EXPECT_EQ(xl(1, 9), 90.0f);
  EXPECT_EQ(xl(2, 7), 70.0f);  // not the first atom of a group
  EXPECT_EQ(xl(2, 10), rad(100));
  EXPECT_EQ(xl(2, 11), 110.0f);
  EXPECT_EQ(xl(3, 7), rad(70));
  EXPECT_EQ(xl(3, 10), 100.0f);
  kv::Refinement_Arrays& A = kv::arrays();
  EXPECT_EQ(A.VLIM2(5), rad(90));
  EXPECT_EQ(A.DVX(1), rad(5));
  EXPECT_EQ(A.VLIM1(6), rad(-180));
  EXPECT_EQ(A.VLIM2(7), 2.0f);
  // VL_Ch is indexed by row, like the step, and marks the rows whose limits were converted, so
  // that the writer can turn them back.
  EXPECT_EQ(A.VL_Ch(1), 1);
  EXPECT_EQ(A.VL_Ch(3), 0);
  EXPECT_TRUE(ph(1).Run_Units_Set);
  const std::vector<std::string> l = listing();
  // One warning for each angular limit row, hence 2 for three rows. The new limits are listed in
  // radians: 90 degrees is 1.5708 and the step of 5 degrees is 0.0873.
  EXPECT_EQ(std::count(l.begin(), l.end(),
                       "               WARNING! (Angular parameters changed internally to radians: "), 2);
  EXPECT_TRUE(
      contains(l, "               Limits and step for Simulated Annealing: ThRGB_C1    0.0000    1.5708    0.0873"));
  EXPECT_EQ(l[1], " => Initial parameters ==>");
  EXPECT_EQ(
      l[8], " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        "
            "P8     Spc   Mult ");
  // The table still shows the angles in degrees, although the state now holds radians. Those
  // fields carry three decimals, 70.000, where the other parameters carry five.
  EXPECT_EQ(
      l[11], " C1     C                  0.10000   0.20000   0.30000   0.50000   1.00000   0.00000    70.000    "
             "80.000    0    1");
  EXPECT_EQ(
      l[13], "                  P9-->   90.00000   100.000   110.000 120.00000 130.00000 140.00000   150.000   160.000");
  EXPECT_EQ(l[14], "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00");
}

// Two independent conditions are switched off: Vek = 0 keeps atom 1 as given, and Cry 0 keeps the
// limits as given even though the name is angular. Atom 2 still has Vek = 1, which shows that
// converting an atom alone prints no limit warning.
TEST_F(RigidTableTest, RadiansGivenAndRunsWithoutAnnealingConvertNoLimits) {
  kv::atom(1).Vek = 0;
  kv::runc().Cry = 0;
  kv::runc().Nre = 1;
  limit(1, 5, "ThRGB_C1", 0, 90, 5);
  kv::atom(2).Vek = 1;
  list();
  EXPECT_EQ(xl(1, 7), 70.0f);
  EXPECT_EQ(kv::arrays().VLIM2(5), 90.0f);
  const std::vector<std::string> l = listing();
  // With Vek = 0 the same angles are printed with five decimals, like any other parameter.
  EXPECT_EQ(
      l[11], " C1     C                  0.10000   0.20000   0.30000   0.50000   1.00000   0.00000  70.00000  "
             "80.00000    0    1");
  EXPECT_EQ(
      l[13], "                  P9-->   90.00000 100.00000 110.00000 120.00000 130.00000 140.00000 150.00000 160.00000");
  EXPECT_FALSE(contains(l, "               WARNING! (Angular parameters changed internally to radians: "));
}

// The round trip of a limit row: 90 and 5 degrees become 1.5708 and 0.0873 in the state, and the
// written line must read 90.0000 and 5.0000 again.
TEST_F(RigidTableTest, TheWrittenLimitsAreInDegreesAgain) {
  kv::atom(1).Vek = 1;
  kv::runc().Cry = 3;
  kv::runc().Nre = 1;
  limit(1, 5, "ThRGB_C1", 0, 90, 5);
  list();
  kv::PcrOutput out;
  kv::write_limit_lines(out);
  const std::string text = out.text();
  EXPECT_NE(text.find("   5      0.0000     90.0000      5.0000   0  ThRGB_C1"), std::string::npos) << text;
  EXPECT_EQ(kv::arrays().VLIM2(5), rad(90));  // the state stays in radians
}

// ---- composition

struct CompositionCase {
  // One reference row: cell volume, mass of the cell content and density.
  std::string name;
  float volume, mass, density;
};
std::map<std::string, CompositionCase> composition_cases() {
  // Fields are split at white space, so a name cannot contain blanks, and reading stops at the
  // first row that does not parse. If the file cannot be opened the map stays empty and the
  // callers' at() throws, so no test compares against zeros.
  std::ifstream in(murv_test::data_path("setup_composition.tsv"));
  std::map<std::string, CompositionCase> out;
  CompositionCase c;
  while (in >> c.name >> c.volume >> c.mass >> c.density) out[c.name] = c;
  return out;
}

class CompositionTest : public AtomTableTest {
 protected:
  // The order matters: writing the atom tables also fills in the multiplicities and site
  // occupation factors, and the composition is worked out from the phase after that.
  void compose(int32_t k = 1) {
    murv::set_epsg(0.001f);
    kv::write_atom_tables(k);
    kv::write_phase_composition(k);
    murv::set_epsg_default();
  }
  // Occupations are given as site over general multiplicity, 4/8 = 0.5 on the mirror at y = 0.25
  // and 8/8 = 1 for O3. An atz of 0 asks the program to calculate the value; any other value used
  // here is kept.
  void pbso4(float atz) {
    group_phase(1, "P n m a");
    cell(1, 8.478f, 5.398f, 6.958f);
    ph(1).Nat = 5;
    ph(1).ATZ = atz;
    atom(1, "Pb", "PB", 0.1875f, 0.25f, 0.167f, 1.4f, 0.5f);
    atom(2, "S", "S", 0.0654f, 0.25f, 0.684f, 0.4f, 0.5f);
    atom(3, "O1", "O", 0.9082f, 0.25f, 0.5954f, 1.9f, 0.5f);
    atom(4, "O2", "O", 0.1937f, 0.25f, 0.5439f, 1.4f, 0.5f);
    atom(5, "O3", "O", 0.0812f, 0.0272f, 0.8086f, 1.3f, 1.0f);
  }
};

TEST_F(CompositionTest, LeadSulphateContentAtzAndDensity) {
  pbso4(0.0f);
  compose();
  const CompositionCase oracle = composition_cases().at("PbSO4");
  // The first site gives 0.5 * 8 / 4 = 1, so the scale is 1.0000 and the cell content is
  // occupation times 8: 4 for Pb, S, O1 and O2 and 8 for O3.
  EXPECT_FLOAT_EQ(kv::setup().First_Site_Occ(1), 1.0f);
  EXPECT_NEAR(ph(1).ATZ, oracle.mass, 0.001f * oracle.mass);
  const std::vector<std::string> l = listing();
  const std::vector<std::string> want = {
      "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
      "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)",
      "    The given occupation factors have been obtained mutiplying m/M by   1.0000"};
  EXPECT_EQ(after(l, " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ", 3), want);
  const std::vector<std::string> content = after(l, " => The chemical content of the unit cell is: ", 1);
  EXPECT_EQ(content, (std::vector<std::string>{
                         "       4.0000 PB   +   4.0000 S    +   4.0000 O    +   4.0000 O    +   8.0000 O      "}));
  EXPECT_EQ(after(l, " => The normalized site occupation numbers in % are: ", 1),
            (std::vector<std::string>{"     100.0000 Pb     :      100.0000 S      :      100.0000 O1     :      "
                                      "100.0000 O2     :      100.0000 O3       "}));
  EXPECT_TRUE(contains(l, "      -> Atom: PB  ,  Chemical element: PB  Atomic Mass:   207.2000"));
  // The density against periodictable's weights.
  const auto d = std::find_if(l.begin(), l.end(), [](const std::string& x) {
    return x.starts_with(" => The density (volumic mass) of the compound is: ");
  });
  ASSERT_NE(d, l.end());
  // The heading is 51 characters long, so the number starts at column 51 and takes 8. As a rough
  // check, four formula units of 303.26 in 318.4 cubic angstroms give about 6.33 g/cm3.
  const float rho = std::stof(d->substr(51, 8));
  EXPECT_NEAR(rho, oracle.density, 0.001f * oracle.density);
  // The summary line is rebuilt from the number read out of the listing, so the two files must
  // report the same density to three decimals.
  EXPECT_EQ(summary().back(), fio::line(
      "(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", 1, " is: ", rho, " g/cm3"));
  EXPECT_TRUE(contains(l, fio::line("(a,f10.2)", " => The suggested value of ATZ is", ph(1).ATZ)));
  EXPECT_TRUE(contains(l, "    This value will be used for quantitative analysis and ouput to the PCR/NEW file"));
}

TEST_F(CompositionTest, GivenAtzStaysAndTheSharedFirstSite) {
  pbso4(2.0f);
  // Atoms 1 and 2 on one site, half each: F = 1.
  xl(2, 1) = xl(1, 1);
  xl(2, 2) = xl(1, 2);
  xl(2, 3) = xl(1, 3);
  // Each atom now fills 0.25 * 8 / 4 = 0.5 of the site, and the sum over the two atoms is the 1
  // expected below. Counting the first atom alone would give 0.5. The coordinates are copied, not
  // retyped, so they match exactly.
  xl(1, 5) = 0.25f;
  xl(2, 5) = 0.25f;
  compose();
  EXPECT_FLOAT_EQ(kv::setup().First_Site_Occ(1), 1.0f);
  EXPECT_FLOAT_EQ(ph(1).ATZ, 2.0f);
  const std::vector<std::string> l = listing();
  const auto given = std::find_if(l.begin(), l.end(), [](const std::string& x) {
    return x.starts_with(" => The given value of ATZ is          2.00 the program has calculated: ");
  });
  ASSERT_NE(given, l.end());
  EXPECT_EQ(*(given + 1), "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  EXPECT_TRUE(contains(l, "    The phase contains sites partially occupied"));
}

// The general multiplicity of F m -3 m is 192 and both sites have 4 positions, so 4/192 means full
// occupation and the cell holds 4 Fe and 4 O. The element must be found behind the M prefix and
// the charge suffix of the type names.
TEST_F(CompositionTest, MagneticTypesOxidationSuffixesAndTheMassFactor) {
  group_phase(1, "F m -3 m", 10);
  cell(1, 4.33f, 4.33f, 4.33f);
  ph(1).Nat = 2;
  atom(1, "Fe1", "MFE3", 0, 0, 0, 0.5f, 4.0f / 192.0f);
  kv::atom(1).N_t = 1;
  atom(2, "O1", "O2-", 0.5f, 0.5f, 0.5f, 0.5f, 4.0f / 192.0f);
  compose();
  const CompositionCase oracle = composition_cases().at("FeO");
  const std::vector<std::string> l = listing();
  // Either of two tabulated weights is accepted; they differ by far less than the 0.001 relative
  // tolerance of the mass and density checks.
  EXPECT_TRUE(contains(l, "      -> Atom: MFE3,  Chemical element: FE  Atomic Mass:    55.8470") ||
              contains(l, "      -> Atom: MFE3,  Chemical element: FE  Atomic Mass:    55.8450"));
  EXPECT_TRUE(contains(l, "      -> Atom: O2- ,  Chemical element: O   Atomic Mass:    15.9994") ||
              contains(l, "      -> Atom: O2- ,  Chemical element: O   Atomic Mass:    15.9990"));
  EXPECT_NEAR(ph(1).ATZ, oracle.mass, 0.001f * oracle.mass);
  const auto d = std::find_if(l.begin(), l.end(), [](const std::string& x) {
    return x.starts_with(" => The density (volumic mass) of the compound is: ");
  });
  ASSERT_NE(d, l.end());
  EXPECT_NEAR(std::stof(d->substr(51, 8)), oracle.density, 0.001f * oracle.density);

  // Icod 4 atoms take their second form-factor parameter as mass factor, unless MULT.
  restart();
  start(1);
  group_phase(1, "F m -3 m", 10);
  cell(1, 4.33f, 4.33f, 4.33f);
  ph(1).Nat = 2;
  atom(1, "Fe1", "DIPO", 0, 0, 0, 0.5f, 4.0f / 192.0f);
  kv::atom(1).N_t = 4;
  // Form-factor values start at index 19, so 20 is the second one. Both atoms get 0.5 there, but
  // MULT must ignore it: the mass is 4 * 0.5 * Fe + 4 * O, about 111.7 + 64.0 = 175.7.
  xl(1, 20) = 0.5f;
  atom(2, "O1", "MULT", 0.5f, 0.5f, 0.5f, 0.5f, 4.0f / 192.0f);
  kv::atom(2).N_t = 4;
  xl(2, 20) = 0.5f;
  compose();
  float fe = 0, o = 0;
  murv::Get_Element_Weight("FE", fe);
  murv::Get_Element_Weight("O ", o);
  EXPECT_FLOAT_EQ(ph(1).ATZ, 4.0f * 0.5f * fe + 4.0f * o);
}

TEST_F(CompositionTest, TwelveAtomsWrapAsGfortranWritesThem) {
  group_phase(1, "P 1");
  cell(1, 5, 5, 5);
  ph(1).Nat = 12;
  for (int32_t k = 1; k <= 12; ++k) {
    // The x values differ, so atoms 1 and 2 do not count as one shared first site. In P 1 every
    // multiplicity is 1, and the occupations relative to the first atom are 100, 50, 33.3 and so
    // on down to 8.3 percent.
    atom(k, "O" + std::to_string(k), "O" + std::to_string(k), 0.05f * float(k), 0, 0, 0.5f, 1.0f / float(k));
  }
  compose();
  const std::vector<std::string> l = listing();
  const auto g = gfortran_layouts();
  // m n = k / (12 ... ) is not k here: compare the layout of the occupations (100 / k).
  EXPECT_EQ(after(l, " => The normalized site occupation numbers in % are: ", 2), g.at("occupations12"));
  const std::vector<std::string> c = after(l, " => The chemical content of the unit cell is: ", 2);
  ASSERT_EQ(c.size(), 2u);
  // Only the length of the first line is compared, because the fixture was written with other
  // contents; the layout and the place of the wrap are what must agree.
  EXPECT_EQ(c[0].size(), g.at("content12")[0].size());
  EXPECT_TRUE(c[1].ends_with(" O12    "));
  EXPECT_TRUE(contains(l, "    The phase contains sites partially occupied"));
}

TEST_F(CompositionTest, TenAtomsEndWithTheEmptyLineOfTheFormat) {
  group_phase(1, "P 1");
  cell(1, 5, 5, 5);
  ph(1).Nat = 10;
  // Occupations 0.1 k: relative to the first site, m n = k as in the gfortran case.
  for (int32_t k = 1; k <= 10; ++k)
    atom(k, "O" + std::to_string(k), "O" + std::to_string(k), 0.05f * float(k), 0, 0, 0.5f, 0.1f * float(k));
  compose();
  const std::vector<std::string> c = after(listing(), " => The chemical content of the unit cell is: ", 2);
  const std::vector<std::string> g = gfortran_layouts().at("content10");
  ASSERT_EQ(c.size(), 2u);
  // Ten items fill one line exactly and the format then starts another, so the second line belongs
  // to the expected text although it holds no atoms.
  EXPECT_EQ(c[1], g[1]);
  EXPECT_EQ(c[0], g[0]);
}

TEST_F(CompositionTest, APhaseWithoutAtomsHasNoComposition) {
  group_phase(1, "P 1");
  ph(1).Nat = 0;
  ph(1).ATZ = 1.5f;
  // A value other than 1 is planted so that the reset can be seen: without atoms the function sets
  // it to 1, leaves ATZ as given and writes nothing.
  kv::setup().First_Site_Occ(1) = 0.3f;
  kv::write_phase_composition(1);
  EXPECT_TRUE(listing().empty());
  EXPECT_FLOAT_EQ(kv::setup().First_Site_Occ(1), 1.0f);
  EXPECT_FLOAT_EQ(ph(1).ATZ, 1.5f);
}

TEST_F(CompositionTest, LayeredCoordinatesBecomeFractionsAndAreWrittenBack) {
  pbso4(0.0f);
  ph(1).Layer_Axis = 2;
  // Coordinates along the layer axis are given in angstroms, so the fractions are multiplied by b
  // = 5.398: O3 goes from 0.0272 to about 0.1468, and the set-up must divide it back.
  for (int32_t a = 1; a <= 5; ++a) xl(a, 2) *= 5.398f;
  // Saved before compose, which overwrites the coordinate in place.
  const float y5 = xl(5, 2);
  compose();
  EXPECT_FLOAT_EQ(xl(5, 2), y5 / 5.398f);
  EXPECT_TRUE(ph(1).Run_Units_Set);

  // A rigid-body phase converts the group origins of the first atoms of the groups only.
  restart();
  start(1);
  group_phase(1, "P 1", 4);
  cell(1, 5, 6, 7);
  ph(1).Nat = 2;
  ph(1).Layer_Axis = 3;
  atom(1, "C1", "C", 0.1f, 0.2f, 0.3f);
  atom(2, "C2", "C", 0.1f, 0.2f, 0.3f);
  // Index 14 is the group origin along the third axis. With c = 7, 3.5 becomes 0.5 for the first
  // atom; the second atom follows its group and must keep 3.5, and the ordinary z of 0.3 is not
  // touched.
  xl(1, 14) = 3.5f;
  xl(2, 14) = 3.5f;
  compose();
  EXPECT_FLOAT_EQ(xl(1, 14), 0.5f);
  EXPECT_FLOAT_EQ(xl(2, 14), 3.5f);
  EXPECT_FLOAT_EQ(xl(1, 3), 0.3f);
  // Written back: the group origin in angstroms again, the coordinates as they were.
  kv::PcrOutput out;
  kv::write_atom_lines(out, 1);
  const std::vector<std::string> w = split_lines(out.text());
  ASSERT_GE(w.size(), 6u);
  // Three coordinate fields of nine characters each, starting at column 13.
  EXPECT_EQ(w[2].substr(13, 27), "  0.10000  0.20000  0.30000");
  // The origin is multiplied by c again on output, 0.5 * 7 = 3.5, so the written control file
  // keeps the units it was read in.
  EXPECT_NE(w[4].find("  3.50000"), std::string::npos) << w[4];
}

}  // namespace
}  // namespace kv_test
