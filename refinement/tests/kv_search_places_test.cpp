// Parameter places of the searches on small hand-made models: the places lists and counts, the
// moves (with the domain-population halving and an exact restore), setting, reading and
// installing parameters by the first-place rule, and the solution table.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "murvlib/murv_random_deviates.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/tests/kv_test_support.h"

namespace {

class SearchPlaces : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = 50, d.MaxPOINT = 200, d.MaxPARAM = 20, d.MaxOVERL = 8, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 2;
    // Phase 2 of pattern 1 has atoms 3 and 4 (phase 1 has atoms 1 and 2).
    kv::ph(1).Nat = 2;
    kv::ph(2).Nat = 2;
    auto& v = kv::params().Atom_Values;
    for (int32_t i = 1; i <= 4; ++i)
      for (int32_t s = 1; s <= kv::NAT_P; ++s) v(i, s) = 0.01f * float(i * 100 + s);
    for (int32_t s = 1; s <= kv::MPAR; ++s) kv::params().Phase_Values(2, s, 1) = 1.0f + 0.001f * float(s);
  }
  static void tie_atom(int32_t i, int32_t slot, int32_t n, float m) {
    kv::params().Atom_Numbers(i, slot) = n;
    kv::params().Atom_Codes(i, slot) = m;
  }
  static void tie_phase(int32_t slot, int32_t n, float m) {
    kv::params().Phase_Numbers(2, slot, 1) = n;
    kv::params().Phase_Codes(2, slot, 1) = m;
  }
  // Three domains in set 1 of phase 2, populations 0.5, 0.3, 0.2 (member 2: 0.1 each).
  static kv::Magnetic_Domain_Set& domains(bool chiral) {
    kv::ph(2).Mag_Dom_Set = 1;
    kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
    s.Num_Dom = 3;
    s.Chiral_Dom = chiral;
    const float pop[3] = {0.5f, 0.3f, 0.2f};
    for (int32_t k = 1; k <= 3; ++k) s.Dom_Pop(1, k) = pop[k - 1], s.Dom_Pop(2, k) = 0.1f;
    return s;
  }
  static void search_for(std::vector<int32_t> numbers) {
    kv::runc().Nre = int32_t(numbers.size());
    int32_t top = 0;
    for (std::size_t j = 0; j < numbers.size(); ++j) {
      kv::arrays().ILI(int32_t(j + 1)) = numbers[j];
      kv::arrays().NUMPAR(numbers[j]) = 1;
      top = std::max(top, numbers[j]);
    }
    kv::runc().max_sa_param = top;
    kv::Build_Parameter_Places(1, 2, 2, 2, kv::runc().Nre);
  }
  // The bits of every table a place can be in.
  static std::vector<uint32_t> image() {
    std::vector<uint32_t> b;
    for (float f : kv::params().Atom_Values.flat()) b.push_back(std::bit_cast<uint32_t>(f));
    for (float f : kv::params().Phase_Values.flat()) b.push_back(std::bit_cast<uint32_t>(f));
    const kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t m = 1; m <= 2; ++m) b.push_back(std::bit_cast<uint32_t>(s.Dom_Pop(m, k)));
    return b;
  }
  float& atom_value(int32_t i, int32_t s) { return kv::params().Atom_Values(i, s); }
  float& phase_value(int32_t s) { return kv::params().Phase_Values(2, s, 1); }
};

TEST_F(SearchPlaces, ListsCountsAndMoves) {
  tie_atom(3, kv::AS_X, 1, 1.0f);
  tie_atom(4, kv::AS_Y, 1, -1.0f);
  tie_atom(4, kv::AS_Z, 2, 1.0f);  // number 2: an atom place and a phase place
  tie_phase(kv::PS_Cell_A, 2, 1.0f);
  tie_phase(kv::PS_Scale, 3, 1.0f);  // number 3: phase slots only
  tie_phase(12, 3, 0.5f);
  tie_atom(1, kv::AS_X, 1, 1.0f);   // phase 1's atoms are not searched here
  search_for({1, 2, 3, 5});         // 5 drives nothing
  const kv::SearchState& st = kv::search();
  EXPECT_EQ(st.Place_Count, (std::vector<int32_t>{2, 1, -2, 0}));
  EXPECT_EQ(st.Atom_Places[0], 3 * 65 + 1);
  EXPECT_EQ(st.Atom_Places[1], 4 * 65 + 3);
  EXPECT_EQ(st.Atom_Places[4], 4 * 65 + 2);  // the further place of 1 after the Nre entries
  EXPECT_EQ(st.Phase_Places[2], kv::PS_Scale);
  EXPECT_EQ(st.Phase_Places[5], 12);

  const auto before = image();
  const float x = atom_value(3, 1), y = atom_value(4, 2), z = atom_value(4, 3), a = phase_value(kv::PS_Cell_A);
  int32_t cursor = 4;
  float s = 0.1f;
  bool reduced = true;
  kv::Shift_Anneal_Parameter(1, 2, 1, cursor, st.Place_Count[0], s, reduced);
  EXPECT_EQ(cursor, 5);
  EXPECT_FALSE(reduced);
  EXPECT_EQ(atom_value(3, 1), x + 0.1f);
  EXPECT_EQ(atom_value(4, 2), y + -1.0f * 0.1f);
  kv::restore_anneal_move();
  EXPECT_EQ(image(), before);  // exact, though y - 0.1 + 0.1 is not y in floats

  // Number 2 moves its atom place only.
  cursor = 5;
  kv::Shift_Anneal_Parameter(1, 2, 2, cursor, st.Place_Count[1], s, reduced);
  EXPECT_EQ(atom_value(4, 3), z + 0.1f);
  EXPECT_EQ(phase_value(kv::PS_Cell_A), a);
  kv::restore_anneal_move();
  // Number 3 moves both phase slots by their multipliers.
  const float sc = phase_value(kv::PS_Scale), s12 = phase_value(12);
  kv::Shift_Anneal_Parameter(1, 2, 3, cursor, st.Place_Count[2], s, reduced);
  EXPECT_EQ(cursor, 6);
  EXPECT_EQ(phase_value(kv::PS_Scale), sc + 0.1f);
  EXPECT_EQ(phase_value(12), s12 + 0.5f * 0.1f);
  kv::restore_anneal_move();
  // Number 5 has no place: nothing moves.
  kv::Shift_Anneal_Parameter(1, 2, 4, cursor, st.Place_Count[3], s, reduced);
  EXPECT_EQ(image(), before);

  // Setting reaches every place of a number; the first place takes v whatever its multiplier.
  kv::Set_Parameter_Value(1, 2, 2, 2, 2, 7.0f);
  EXPECT_EQ(atom_value(4, 3), 7.0f);
  EXPECT_EQ(phase_value(kv::PS_Cell_A), a + 1.0f * (7.0f - z));
  EXPECT_EQ(kv::arrays().DERIV(2), z);
  tie_atom(3, kv::AS_X, 1, 3.0f);
  kv::Set_Parameter_Value(1, 2, 2, 2, 1, 0.25f);
  EXPECT_EQ(atom_value(3, 1), 0.25f);
  EXPECT_EQ(atom_value(4, 2), y + -1.0f * (0.25f - x));
  const std::vector<float> now = kv::Current_Parameter_Values(1, 2, 2, 2);
  EXPECT_EQ(now[1], 0.25f);
  EXPECT_EQ(now[2], 7.0f);
  EXPECT_EQ(now[3], sc);
  EXPECT_EQ(now[5], 0.0f);
}

TEST_F(SearchPlaces, DomainPopulationsKeepTheirSum) {
  for (bool chiral : {false, true}) {
    SCOPED_TRACE(chiral ? "chirality on" : "chirality off");
    kv::Magnetic_Domain_Set& d = domains(chiral);
    d.Dom_Par(1, 1) = 4, d.Dom_Code(1, 1) = 1.0f;
    search_for({4});
    EXPECT_EQ(kv::search().Place_Count[0], -1);
    EXPECT_EQ(kv::search().Domain_Places[0], 1);
    float& dep = d.Dom_Pop(chiral ? 2 : 1, 3);
    const float dep0 = dep, pop0 = d.Dom_Pop(1, 1);
    int32_t cursor = 1;
    bool reduced = false;
    // A shift the dependent population can follow.
    float s = chiral ? 0.05f : 0.1f;
    kv::Shift_Anneal_Parameter(1, 2, 1, cursor, -1, s, reduced);
    EXPECT_FALSE(reduced);
    EXPECT_EQ(dep, dep0 - s);
    EXPECT_EQ(d.Dom_Pop(1, 1), pop0 + s);
    kv::restore_anneal_move();
    EXPECT_EQ(dep, dep0);
    // One that would push it below 0 is halved until it does not; the trial value follows.
    s = 0.7f;
    kv::Shift_Anneal_Parameter(1, 2, 1, cursor, -1, s, reduced);
    EXPECT_TRUE(reduced);
    EXPECT_LE(s, dep0);
    EXPECT_GE(dep, 0.0f);
    EXPECT_EQ(d.Dom_Pop(1, 1), pop0 + s);
    EXPECT_NEAR(d.Dom_Pop(1, 1) + dep, pop0 + dep0, 1e-6);
    kv::restore_anneal_move();
    // A dependent population already outside 0..1 does not move at all.
    dep = 1.5f;
    s = 0.1f;
    kv::Shift_Anneal_Parameter(1, 2, 1, cursor, -1, s, reduced);
    EXPECT_TRUE(reduced);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(dep, 1.5f);
    EXPECT_EQ(d.Dom_Pop(1, 1), pop0);
    dep = dep0;
    d.Dom_Par(1, 1) = 0;
  }
}

TEST_F(SearchPlaces, SolutionTableAndInstall) {
  tie_atom(3, kv::AS_X, 1, 1.0f);
  tie_atom(4, kv::AS_X, 1, 2.0f);
  tie_phase(kv::PS_Scale, 2, 1.0f);
  tie_atom(3, kv::AS_Biso, 6, 1.0f);  // refined, not searched: never stored
  search_for({1, 2});
  kv::Refinement_Arrays& ra = kv::arrays();
  kv::SearchState& st = kv::search();
  for (int32_t k = 1; k <= kv::NSOL; ++k) st.SOLRF(k) = 9.9999e34f;
  ra.SOLUC(6, 1) = -3.0f;
  kv::runc().Nsolu = 1;
  kv::Write_Config_Params(1, 1, 2, 2, 2, 12.5f);
  EXPECT_EQ(st.SOLRF(1), 12.5f);
  EXPECT_EQ(ra.SOLUC(1, 1), atom_value(3, 1));
  EXPECT_EQ(ra.SOLUC(2, 1), phase_value(kv::PS_Scale));
  EXPECT_EQ(ra.SOLUC(6, 1), -3.0f);
  atom_value(3, 1) = 0.9f;
  kv::Write_Config_Params(1, 1, 2, 2, 2, 11.0f);  // Nsolu 1: overwrites
  EXPECT_EQ(st.SOLRF(1), 11.0f);
  EXPECT_EQ(st.SOLRF(2), 9.9999e34f);
  EXPECT_EQ(ra.SOLUC(1, 1), 0.9f);
  // Nsolu 3: the earlier solutions move down, the last one is lost.
  kv::runc().Nsolu = 3;
  kv::Write_Config_Params(1, 1, 2, 2, 2, 10.0f);
  atom_value(3, 1) = 0.8f;
  kv::Write_Config_Params(1, 1, 2, 2, 2, 9.0f);
  atom_value(3, 1) = 0.7f;
  kv::Write_Config_Params(1, 1, 2, 2, 2, 8.0f);
  EXPECT_EQ((std::vector<float>{st.SOLRF(1), st.SOLRF(2), st.SOLRF(3), st.SOLRF(4)}),
            (std::vector<float>{8.0f, 9.0f, 10.0f, 9.9999e34f}));
  EXPECT_EQ(ra.SOLUC(1, 2), 0.8f);
  EXPECT_EQ(ra.SOLUC(1, 3), 0.9f);
  // Installing solution 1 after a random configuration restores it, further places by the
  // first-place rule.
  ra.VLIM1(1) = 0.0f, ra.VLIM2(1) = 1.0f, ra.VLIM1(2) = 5.0f, ra.VLIM2(2) = 6.0f;
  murv::random_seed_put(std::array<int32_t, 2>{11, 13});
  kv::Random_Configuration(1, 2, 2, 2);
  EXPECT_GE(atom_value(3, 1), 0.0f);
  EXPECT_LT(atom_value(3, 1), 1.0f);
  EXPECT_GE(phase_value(kv::PS_Scale), 5.0f);
  EXPECT_LT(phase_value(kv::PS_Scale), 6.0f);
  const float r = atom_value(3, 1), x4 = atom_value(4, 1);
  kv::Install_Best_Configuration(1, 2, 2, 2);
  EXPECT_EQ(atom_value(3, 1), 0.7f);
  EXPECT_EQ(atom_value(4, 1), x4 + 2.0f * (0.7f - r));
  EXPECT_EQ(phase_value(kv::PS_Scale), ra.SOLUC(2, 1));
}

}  // namespace
