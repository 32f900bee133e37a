// The current-phase files of the searches: one file per kept solution (at most nine), written
// from the last down to the first so that solution 1's atom values stay in the model; the
// phase lines, the "Current R_Bragg" field (1.0e25 as asterisks), the written Nvk of a phase
// given with -k, the MAGDOM command line, and the atom records of job 0 and of a magnetic job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_run.h"
#include "refinement/tests/kv_test_support.h"

namespace {

class Current_Phase : public kv_test::Engine_Test {
 protected:
  void SetUp() override {
    Engine_Test::SetUp();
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
