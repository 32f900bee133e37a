// The current-phase files of the searches: one file per kept solution (at most nine), written
// from the last down to the first so that solution 1's atom values stay in the model; the
// phase lines, the "Current R_Bragg" field (1.0e25 as asterisks), the written Nvk of a phase
// given with -k, the MAGDOM command line, and the atom records of job 0 and of a magnetic job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/tests/kv_test_support.h"

namespace {

class Current_Phase : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 20, d.MaxPOINT = 100, d.MaxPARAM = 20, d.MaxOVERL = 8, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::front().File_Code(0) = "job";
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = kv::ph(1);
    f.Phase_Name = "Test phase";
    f.Spg_Symbol = "P 21 21 21";
    f.Nat = 2;
    for (int32_t i = 1; i <= 2; ++i) {
      kv::atom(i).Atom_Label = i == 1 ? "O1" : "Fe2";
      kv::atom(i).Typ = i == 1 ? "O" : "FE";
      for (int32_t k = 1; k <= 5; ++k) kv::params().Atom_Values(i, k) = 0.1f * float(k) + 0.01f * float(i);
    }
    // Parameter 1 drives atom 1's x (multiplier 1) and atom 2's y (multiplier -1).
    kv::params().Atom_Numbers(1, 1) = 1, kv::params().Atom_Codes(1, 1) = 1.0f;
    kv::params().Atom_Numbers(2, 2) = 1, kv::params().Atom_Codes(2, 2) = -1.0f;
    kv::arrays().NUMPAR(1) = 1;
    kv::runc().Nsolu = 3;
    const float cost[3] = {12.34f, 1.0e25f, 5.0f};
    for (int32_t s = 1; s <= 3; ++s) {
      kv::search().SOLRF(s) = cost[s - 1];
      kv::search().Filled(s) = 1;
      kv::arrays().SOLUC(1, s) = 0.1f * float(s);
    }
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(Current_Phase, OneFilePerSolutionEndingWithTheFirst) {
  const float y2 = kv::params().Atom_Values(2, 2), x1 = kv::params().Atom_Values(1, 1);
  kv::Write_Current_Phase(1);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_TRUE(std::filesystem::exists("job.so" + std::to_string(n))) << n;
  EXPECT_FALSE(std::filesystem::exists("job.so4"));
  EXPECT_EQ(kv::params().Atom_Values(1, 1), 0.1f);
  EXPECT_NEAR(kv::params().Atom_Values(2, 2), y2 - (0.1f - x1), 1e-6);
  const auto so1 = kv_test::split_lines(kv_test::read_text("job.so1"));
  ASSERT_EQ(so1.size(), 13u);
  EXPECT_EQ(so1[0], "!");
  EXPECT_EQ(so1[1], "!  Data for PHASE number:   1  ==> Current R_Bragg:    12.34");
  EXPECT_EQ(so1[2].size(), 164u);
  EXPECT_EQ(so1[2].substr(0, 10), "Test phase");
  EXPECT_EQ(so1[4], "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
  EXPECT_EQ(so1[5], "   2   0   0 0.0 0.0 0.0   0   0   0   0   0        0.00   0   0   0");
  EXPECT_EQ(so1[7], "P 21 21 21               <--Space group symbol");
  EXPECT_EQ(so1[8], "!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
  EXPECT_EQ(so1[9], "O1     O       0.10000  0.21000  0.31000  0.41000  0.51000   0   0   0");
  EXPECT_EQ(so1[10], "                 11.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(so1[12], "                  0.00   -11.00     0.00     0.00     0.00");
  const auto so2 = kv_test::split_lines(kv_test::read_text("job.so2"));
  EXPECT_EQ(so2[1], "!  Data for PHASE number:   1  ==> Current R_Bragg: ********");
  // At most nine files.
  kv::runc().Nsolu = 12;
  kv::Write_Current_Phase(1);
  EXPECT_TRUE(std::filesystem::exists("job.so9"));
  EXPECT_FALSE(std::filesystem::exists("job.so10"));
}

TEST_F(Current_Phase, MagneticPhaseWithDomainsAndMinusK) {
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 5;
  f.Nvk = 4;
  f.Minus_K_Added = "Y";
  f.Mag_Dom_Set = 1;
  kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(1);
  d.Num_Dom = 2;
  d.Dom_Pop(1, 1) = 0.25f, d.Dom_Par(1, 1) = 3, d.Dom_Code(1, 1) = 1.0f;
  f.N_Commands = 2;
  f.Commands_Text(1) = "magdom first domain:   old text";
  f.Commands_Text(2) = "MAGDOM without colon";
  kv::runc().Nsolu = 1;
  kv::Write_Current_Phase(1);
  const auto so1 = kv_test::split_lines(kv_test::read_text("job.so1"));
  ASSERT_GE(so1.size(), 20u);
  EXPECT_EQ(so1[4], "COMMANDS");
  EXPECT_EQ(so1[5].substr(0, 38), "magdom first domain:   0.25000   31.00");
  EXPECT_EQ(so1[6].substr(0, 20), "MAGDOM without colon");
  EXPECT_EQ(so1[7], "END COMMANDS");
  EXPECT_EQ(so1[9].substr(0, 60), "   2   0   0 0.0 0.0 0.0   5   0   0   0   0        0.00  -2");
  EXPECT_EQ(f.Commands_Text(1).trimmed(), "magdom first domain:   0.25000   31.00");
  // The magnetic records: two comment lines, then four lines per atom in one statement.
  const auto at = std::find(so1.begin(), so1.end(),
                            "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Mom     Phic   Phase");
  ASSERT_NE(at, so1.end());
  EXPECT_EQ(at[1], "!     Phi & Theta  of Cone-axis + unused params");
  EXPECT_EQ(so1.end() - at, 2 + 8);
}

}  // namespace

namespace {

// The atom records of the layouts other than job 0's plain lines, by the phase's job: the
// comment lines and the number of lines below them, with the lines the edge cases concern.
class CurrentPhaseRecords : public Current_Phase {
 protected:
  std::vector<std::string> atom_block(int32_t jbt, const std::string& first_comment) {
    kv::ph(1).Jbt = jbt;
    kv::runc().Nsolu = 1;
    kv::Write_Current_Phase(1);
    const auto so1 = kv_test::split_lines(kv_test::read_text("job.so1"));
    const auto at = std::find(so1.begin(), so1.end(), first_comment);
    EXPECT_NE(at, so1.end()) << first_comment;
    return {at, so1.end()};
  }
  static void values(int32_t i, std::initializer_list<std::pair<int32_t, float>> v) {
    for (auto [k, x] : v) kv::params().Atom_Values(i, k) = x;
  }
};

TEST_F(CurrentPhaseRecords, NuclearAnisotropicAndFormFactorAtoms) {
  kv::atom(1).N_t = -2;  // the anisotropic lines follow, as for 2
  kv::atom(2).N_t = 5;   // the form-factor comment, two pairs, then the anisotropic pair
  kv::codes().Aniso_Class(1) = 1;
  const auto b = atom_block(0, "!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
  ASSERT_EQ(b.size(), 2u + 4 + 9);
  EXPECT_EQ(b[1], "!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
  EXPECT_EQ(b[4].substr(0, 4), "    ");
  EXPECT_EQ(b[4].size(), 4u + 6 * 9);
  EXPECT_EQ(b[8], "! Form-factor refinable parameters");
  EXPECT_EQ(b[9].size(), 4u + 7 * 9);
  EXPECT_EQ(b[13].size(), 4u + 6 * 9);
}

TEST_F(CurrentPhaseRecords, RigidBodyAtoms) {
  // C1 defines its group (number 1) with DEG 1: angles written in degrees; X has no digit;
  // C2 has a digit, DEG 1 and KIND 4: its first line alone; C3 KIND 2 (cylindrical).
  kv::Phase_Controls& f = kv::ph(1);
  f.Nat = 4;
  const char* labels[4] = {"C1", "Xa", "C2", "C3"};
  const int32_t kind[4] = {0, 0, 4, 2};
  for (int32_t i = 1; i <= 4; ++i) {
    kv::atom(i).Atom_Label = labels[i - 1];
    kv::atom(i).Typ = "C";
    kv::atom(i).Vek = 1;  // DEG
    kv::atom(i).Mag = kind[i - 1];
    kv::atom(i).Spc = 2;
  }
  values(1, {{7, 0.5f}, {8, 0.25f}, {10, 1.0f}});
  values(4, {{9, 1.5f}, {10, 0.5f}, {11, 0.75f}});
  const auto b =
      atom_block(4, "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
  ASSERT_EQ(b.size(), 2u + 4 + 4 + 1 + 4);
  EXPECT_EQ(b[1], "!        d      theta     phi       X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
  // Places 7 and 8 in F9.3 after six F9.5 fields: 0.5 and 0.25 radians in degrees.
  EXPECT_EQ(b[2].substr(13 + 54, 18), "   28.648   14.324");
  EXPECT_EQ(b[2].substr(13 + 72, 3), "  2");
  // Line 3 of the defining atom: place 9 (F9.5), then place 10 in degrees (F9.3).
  EXPECT_EQ(b[4].substr(4, 18), fio::line("(f9.5)", kv::params().Atom_Values(1, 9)) + "   57.296");
  EXPECT_EQ(b[4].substr(b[4].size() - 12), "     1     0");  // DEG, KIND
  EXPECT_EQ(b[6].substr(13 + 45, 27), "                     0 0 0 ");
  EXPECT_EQ(b[8].size(), 4u + 6 * 9);  // places 9..14 of the label without a digit
  EXPECT_EQ(b[10].substr(0, 2), "C2");  // KIND 4: nothing more
  EXPECT_EQ(b[11].substr(0, 2), "C3");
  EXPECT_EQ(b[13], "      1.50000   28.648  0.75000");  // cylindrical: d, angle in degrees, z
}

TEST_F(CurrentPhaseRecords, NuclearAndMagneticAtoms) {
  kv::atom(1).N_t = 3;  // moments and betas
  kv::atom(2).N_t = 0;  // its two lines only
  for (int32_t jbt : {-10, 10}) {
    SCOPED_TRACE(jbt);
    const auto b = atom_block(jbt, "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type");
    ASSERT_EQ(b.size(), 5u + 6 + 2);
    EXPECT_EQ(b[1], "!Line below:Codes");
    EXPECT_EQ(b[2], jbt < 0 ? "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh"
                            : "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh");
    EXPECT_EQ(b[3], "!Line below:Codes or...");
    EXPECT_EQ(b[4], "!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
    EXPECT_EQ(b[7].substr(70), " <-MagPar");
    EXPECT_EQ(b[9].substr(60), " <-Betas");
    EXPECT_EQ(b[11].substr(0, 3), "Fe2");
  }
}

TEST_F(CurrentPhaseRecords, ConeAtomsFourLinesEach) {
  kv::ph(1).Nat = 3;
  kv::atom(3).Atom_Label = "Mn3";
  kv::atom(3).Typ = "MMN2";
  const auto b = atom_block(5, "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Mom     Phic   Phase");
  ASSERT_EQ(b.size(), 2u + 12);
  EXPECT_EQ(b[1], "!     Phi & Theta  of Cone-axis + unused params");
  EXPECT_EQ(b[10].substr(0, 9), "Mn3    MM");
  EXPECT_EQ(b[11].substr(0, 18), std::string(18, ' '));
}

}  // namespace
