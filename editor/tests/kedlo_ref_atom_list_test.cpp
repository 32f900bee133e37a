// The shared atom list: a phase's count raised and lowered with the later phases' atoms moved
// whole (records and the values, codes and numbers of all 64 slots), and the 830-atom limit.
#include "editor/kedlo_ref_atom_list.h"
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

class KedloAtomList : public kedlo_test::PageTest {
 protected:
  // The atoms of phases 3 to Nph, whole.
  static std::vector<kedlo::AtomEntryCopy> later_atoms() {
    std::vector<kedlo::AtomEntryCopy> v;
    for (int32_t e = kedlo::atom_list_offset(3) + 1; e <= kedlo::total_atoms(); ++e) v.push_back(kedlo::take_atom(e));
    return v;
  }
  static bool same(const kedlo::AtomEntryCopy& a, const kedlo::AtomEntryCopy& b) {
    return a.record.Atom_Label == b.record.Atom_Label && a.record.Typ == b.record.Typ && a.record.N_t == b.record.N_t &&
           a.record.Spc == b.record.Spc && a.record.Atom_Info == b.record.Atom_Info && a.values == b.values &&
           a.codes == b.codes && a.numbers == b.numbers;
  }
};

TEST_F(KedloAtomList, LaterPhasesMoveWithACountChange) {
  open_fixture("phases_nuclear");
  ASSERT_GE(kv::runc().Nph, 3);
  const int32_t nat2 = kv::ph(2).Nat, total = kedlo::total_atoms();
  EXPECT_EQ(kedlo::atom_entry(2, 1), kv::ph(1).Nat + 1);
  // Marks on the later atoms' slots the fixture leaves at 0.
  for (int32_t e = kedlo::atom_list_offset(3) + 1; e <= total; ++e) {
    kv::params().Atom_Values(e, 64) = static_cast<float>(e);
    kv::params().Atom_Codes(e, 40) = 10.0f * static_cast<float>(e) + 1.0f;
    kv::params().Atom_Numbers(e, 33) = e;
  }
  const std::vector<kedlo::AtomEntryCopy> before = later_atoms();
  ASSERT_FALSE(before.empty());
  const kedlo::AtomEntryCopy last_of_2 = kedlo::take_atom(kedlo::atom_entry(2, nat2));

  for (int32_t n : {nat2 + 2, nat2 - 3, 0, nat2}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(kedlo::set_phase_atom_count(2, n));
    EXPECT_EQ(kv::ph(2).Nat, n);
    EXPECT_EQ(kedlo::total_atoms(), total - nat2 + n);
    const std::vector<kedlo::AtomEntryCopy> after = later_atoms();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(same(after[i], before[i])) << i;
    // The entries freed at the end of the list are blank.
    for (int32_t e = kedlo::total_atoms() + 1; e <= total + 2; ++e) EXPECT_TRUE(same(kedlo::take_atom(e), {})) << e;
  }
  // Raised back, the phase's lost atoms come back blank, not as other phases' atoms.
  EXPECT_TRUE(same(kedlo::take_atom(kedlo::atom_entry(2, nat2)), {}));
  EXPECT_FALSE(same(last_of_2, {}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(KedloAtomList, CountsBeyondTheListAreRefused) {
  open_fixture("phases_nuclear");
  const int32_t others = kedlo::total_atoms() - kv::ph(1).Nat;
  const std::vector<kedlo::AtomEntryCopy> before = later_atoms();
  EXPECT_FALSE(kedlo::atom_list_fits(1, kv::NATS - others + 1));
  EXPECT_TRUE(kedlo::atom_list_fits(1, kv::NATS - others));
  EXPECT_FALSE(kedlo::atom_list_fits(1, -1));
  const int32_t nat = kv::ph(1).Nat;
  EXPECT_FALSE(kedlo::resize_phase_atoms(1, -1));
  EXPECT_TRUE(boxes().empty());
  kit::res::play_script("answer 1\n");
  EXPECT_FALSE(kedlo::set_phase_atom_count(1, kv::NATS - others + 1));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | At most 830 atoms in all phases"}));
  EXPECT_EQ(kv::ph(1).Nat, nat);
  ASSERT_TRUE(kedlo::set_phase_atom_count(1, kv::NATS - others));
  EXPECT_EQ(kedlo::total_atoms(), kv::NATS);
  const std::vector<kedlo::AtomEntryCopy> after = later_atoms();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(same(after[i], before[i])) << i;
}

}  // namespace
