// The naming walk: which quantity names a shared number (atoms, then vectors, then domains of
// each phase, then per pattern the phase slots and the global slots), numbers outside 1 .. n,
// and the number source (codewords, or the number arrays once the codes are decoded).
#include <gtest/gtest.h>

#include <string>

#include "kv_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::ph;

class NameWalk : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::arrays().NAMPAR.allocate({fio::Bounds{1, 40}});
    // Two phases of two atoms each, two patterns.
    kv::runc().Nph = 2;
    kv::dims().npatt = 2;
    kv::params().Last_Slot.fill(97);
    for (int32_t k = 1; k <= 2; ++k) ph(k).Nat = 2;
    const char* labels[] = {"Fe1", "O1", "Fe2", "O2"};
    for (int32_t i = 1; i <= 4; ++i) kv::atom(i).Atom_Label = labels[i - 1];
  }
  std::string nampar(int32_t k) { return kv::arrays().NAMPAR(k).str(); }
};

std::string pad(std::string s) { return kv::ParamName(s).str(); }

TEST_F(NameWalk, FirstQuantityMetNamesASharedNumber) {
  auto& p = kv::params();
  p.Atom_Codes(3, kv::AS_X) = 51.0f;   // phase 2, Fe2
  p.Atom_Codes(2, kv::AS_X) = 51.0f;   // phase 1, O1: met first
  p.Atom_Codes(4, kv::AS_Biso) = 61.0f;
  p.Phase_Codes(1, kv::PS_Scale, 1) = 61.0f;  // shares with an atom of phase 2: the atom names it
  p.Global_Codes(kv::GS_Zero, 1) = 71.0f;
  p.Phase_Codes(2, kv::PS_Scale, 2) = 71.0f;  // pattern 1 comes before pattern 2
  p.Global_Codes(kv::GS_Lambda, 1) = 81.0f;
  p.Phase_Codes(2, kv::PS_Cell_A, 1) = 81.0f;  // within a pattern the phase slots come first
  p.Global_Codes(kv::GS_Background, 1) = 91.0f;
  p.Phase_Codes(1, kv::PS_Cell_B, 2) = 91.0f;
  p.Kvec_Codes(1, 1, 2) = 101.0f;
  ph(1).Nvk = 1;
  p.Phase_Codes(1, 2, 1) = 101.0f;           // the vector of phase 1 comes before any pattern
  ph(2).Mag_Dom_Set = 1;
  kv::model().Domain_Sets(1).Num_Dom = 2;
  kv::model().Domain_Sets(1).Dom_Code(2, 2) = 111.0f;
  p.Atom_Codes(1, kv::AS_Occ) = 121.0f;
  kv::pat(1).Uni = 0;
  kv::Set_Parameter_Names(12);
  EXPECT_EQ(nampar(5), pad("X_O1_ph1"));
  EXPECT_EQ(nampar(6), pad("Biso_O2_ph2"));
  EXPECT_EQ(nampar(7), pad("Zero_pat1"));
  EXPECT_EQ(nampar(8), pad("Cell_A_ph2_pat1"));
  EXPECT_EQ(nampar(9), pad("Bck_0_pat1"));
  EXPECT_EQ(nampar(10), pad("Ky_1_ph1"));
  EXPECT_EQ(nampar(11), pad("Pop_Chir_MagD_2_ph2"));
  EXPECT_EQ(nampar(12), pad("Occ_Fe1_ph1"));
}

TEST_F(NameWalk, NumbersOutsideTheRangeAreSkippedAndEntriesKept) {
  auto& p = kv::params();
  kv::arrays().NAMPAR(7) = "kept";
  kv::arrays().NAMPAR(3) = "kept";
  p.Atom_Codes(1, 1) = 11.0f;
  p.Atom_Codes(1, 2) = -21.5f;  // codeword: number 2
  p.Atom_Codes(1, 3) = 71.0f;   // beyond n = 3
  p.Atom_Codes(1, 4) = 9.0f;    // number 0
  kv::Set_Parameter_Names(3);
  EXPECT_EQ(nampar(1), pad("X_Fe1_ph1"));
  EXPECT_EQ(nampar(2), pad("Y_Fe1_ph1"));
  EXPECT_EQ(nampar(3), pad("kept"));
  EXPECT_EQ(nampar(7), pad("kept"));
}

TEST_F(NameWalk, DecodedCodesReadTheNumberArrays) {
  auto& p = kv::params();
  kv::program().Codes_Decoded = true;
  p.Atom_Codes(2, kv::AS_Z) = 1.0f;     // a multiplier
  p.Atom_Numbers(2, kv::AS_Z) = 4;
  p.Atom_Codes(1, kv::AS_X) = 31.0f;    // would be 3 as a codeword, but its number is 0
  p.Global_Codes(14, 2) = -1.0f;
  p.Global_Numbers(14, 2) = 3;
  ph(1).Mag_Dom_Set = 2;
  kv::model().Domain_Sets(2).Num_Dom = 1;
  kv::model().Domain_Sets(2).Dom_Par(1, 1) = 2;
  kv::Set_Parameter_Names(4);
  EXPECT_EQ(nampar(4), pad("Z_O1_ph1"));
  EXPECT_EQ(nampar(3), pad("Bck_0_pat2"));
  EXPECT_EQ(nampar(2), pad("Pop_MagD_1_ph1"));
  EXPECT_EQ(nampar(1), pad(""));
}

}  // namespace
