// The phase store: a phase deleted or copied in every per-phase table with its atoms in the
// pool, its special-reflection parameters at the slots its new place gives them, its mode
// vectors, SASH references, basis functions and domain set; the run-wide flags of the phases
// left; the limits (16 phases, 830 atoms, 9 representations, 3 domain sets, 50 SASH records)
// and bad numbers refused with their messages and no change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_test_support.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"

namespace {

// Special reflections per phase in pattern 2 (pattern 1 has none).
constexpr int32_t Spec_Count[] = {2, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Representations with basis functions per phase (phases 2 and 3 are Isy -2 magnetic phases).
constexpr int32_t Reps[] = {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Basis_Real(1, 1, r, 48) for r = 1 .. 5: 10 k + j for representation j of phase k.
std::vector<float> basis_column() {
  std::vector<float> v;
  for (int32_t r = 1; r <= 5; ++r) v.push_back(kv::model().Basis_Real(1, 1, r, 48));
  return v;
}

class PhaseStore : public kv_test::EngineTest {
 protected:
  void fresh() {
    kv::reset_program_state();
    sink_ = std::make_shared<kv::RecordingSink>();
    kv::bind_sink(sink_);
  }
  // Phases 1..nat.size() with those atom counts; phase k and its atoms carry k in every table.
  void build(const std::vector<int32_t>& nat) {
    kv::runc().Nph = int32_t(nat.size());
    kv::model().Spec_Ref_Hkl.allocate_extents({4, 80, kv::NPHT, kv::NPATT});
    kv::model().N_vector_modes(1) = 2;
    kv::model().Mode_Vectors.assign(2 * kv::NPHT, kv::Symmetry_Mode_Vector{});
    int32_t a = 0;
    for (int32_t k = 1; k <= int32_t(nat.size()); ++k) {
      kv::Phase_Controls& p = kv::ph(k);
      p.Nat = nat[std::size_t(k - 1)];
      p.Phase_Name = "phase " + std::to_string(k);
      p.Sym_Text(960) = "last line " + std::to_string(k);
      p.Nsym_Listed = k, p.Listed_Slot(48) = 100 + k;
      p.Dis = k, p.Dist_Restraints(500).Dist_Value = float(k);
      // Phases 1 and 3 own domain sets 1 and 2, as the reader numbers them.
      if (k == 1 || k == 3) {
        p.Mag_Dom_Set = (k + 1) / 2;
        kv::model().Domain_Sets(p.Mag_Dom_Set).Dom_Pop(1, 1) = float(k);
      }
      if (Reps[k - 1] != 0) p.Jbt = 1, p.Isy = -2, p.MagMat = -Reps[k - 1];
      kv::php(k, 50).Ph_Shift = k;
      kv::php(k, 2).Nsp_Ref = Spec_Count[k - 1];
      kv::model().Spec_Ref_Hkl(1, 1, k, 2) = 10 * k;
      kv::model().N_vector_modes(k) = k == 1 ? 2 : 1;
      kv::mode_vector(1, k).Atm = "M" + std::to_string(k);
      kv::params().Last_Slot(k) = 97;
      kv::params().Kvec_Values(k, 48, 3) = float(k);
      kv::params().Phase_Values(k, 800, 50) = float(k);
      kv::params().Phase_Numbers(k, 1, 1) = 100 + k;
      kv::codes().Laue(k) = k, kv::setup().K_Equiv_Minus_K(k, 48) = k, kv::setup().Orth_Cr_Copy(9, k) = float(k);
      for (int32_t i = 1; i <= p.Nat; ++i) {
        ++a;
        kv::atom(a).Atom_Label = "A" + std::to_string(a);
        kv::atom(a).Spc = a;  // the SASH record of the atom
        kv::params().Atom_Values(a, 64) = float(a);
        kv::params().Atom_Codes(a, 1) = 10.0f * float(a) + 1;
      }
    }
    for (int32_t k = 1, r = 0; k <= int32_t(nat.size()); ++k)
      for (int32_t j = 1; j <= Reps[k - 1]; ++j) {
        kv::model().Basis_Real(1, 1, ++r, 48) = float(10 * k + j);
        kv::model().Basis_Imag(3, 12, r, 1) = float(10 * k + j);
      }
    // The special reflections' parameters: phase k, reflection j at 97 + S + 3j - 2 .. 3j,
    // S three times the reflections of the phases before it.
    int32_t S = 0;
    for (int32_t k = 1; k <= int32_t(nat.size()); ++k) {
      for (int32_t j = 1; j <= Spec_Count[k - 1]; ++j)
        for (int32_t t = 0; t < 3; ++t) {
          kv::params().Phase_Values(k, 97 + S + 3 * j - 2 + t, 2) = float(1000 * k + 10 * j + t);
          kv::params().Phase_Numbers(k, 97 + S + 3 * j - 2 + t, 2) = 100 * k + 10 * j + t;
        }
      S += 3 * Spec_Count[k - 1];
    }
  }
  // Phase slot `slot` holds what build gave phase `want` (0: cleared).
  static void expect_phase(int32_t slot, int32_t want) {
    SCOPED_TRACE("slot " + std::to_string(slot) + " holds phase " + std::to_string(want));
    const kv::Phase_Controls& p = kv::ph(slot);
    EXPECT_EQ(p.Phase_Name.trim(), want ? "phase " + std::to_string(want) : "");
    EXPECT_EQ(p.Sym_Text(960).trim(), want ? "last line " + std::to_string(want) : "");
    EXPECT_EQ(p.Nsym_Listed, want);
    EXPECT_EQ(p.Listed_Slot(48), want ? 100 + want : 0);
    EXPECT_EQ(p.Dist_Restraints(500).Dist_Value, float(want));
    if (want == 1 || want == 3) {
      ASSERT_GE(p.Mag_Dom_Set, 1);
      EXPECT_EQ(kv::model().Domain_Sets(p.Mag_Dom_Set).Dom_Pop(1, 1), float(want));
    } else {
      EXPECT_EQ(p.Mag_Dom_Set, 0);
    }
    EXPECT_EQ(kv::php(slot, 50).Ph_Shift, want);
    EXPECT_EQ(kv::model().Spec_Ref_Hkl(1, 1, slot, 2), 10 * want);
    EXPECT_EQ(kv::mode_vector(1, slot).Atm.trim(), want ? "M" + std::to_string(want) : "");
    EXPECT_EQ(kv::params().Kvec_Values(slot, 48, 3), float(want));
    EXPECT_EQ(kv::params().Phase_Values(slot, 800, 50), float(want));
    EXPECT_EQ(kv::params().Phase_Numbers(slot, 1, 1), want ? 100 + want : 0);
    EXPECT_EQ(kv::codes().Laue(slot), want);
    EXPECT_EQ(kv::setup().K_Equiv_Minus_K(slot, 48), want);
    EXPECT_EQ(kv::setup().Orth_Cr_Copy(9, slot), float(want));
  }
  // Atom entry i holds what build gave atom `want` (0: cleared).
  static void expect_atom(int32_t i, int32_t want) {
    EXPECT_EQ(kv::atom(i).Atom_Label.trim(), want ? "A" + std::to_string(want) : "") << i;
    EXPECT_EQ(kv::atom(i).Spc, want) << i;
    EXPECT_EQ(kv::params().Atom_Values(i, 64), float(want)) << i;
    EXPECT_EQ(kv::params().Atom_Codes(i, 1), want ? 10.0f * float(want) + 1 : 0.0f) << i;
  }
  // The special-reflection parameters of slot `slot` in pattern 2 are those of phase `want`,
  // starting behind 97 + S; nothing else stands behind the last ordinary slot.
  static void expect_specials(int32_t slot, int32_t want, int32_t S) {
    SCOPED_TRACE("specials of slot " + std::to_string(slot));
    for (int32_t s = 98; s <= 140; ++s) {
      const int32_t r = s - 97 - S - 1;  // 0-based position in the phase's list
      const bool in = r >= 0 && r < 3 * Spec_Count[want - 1];
      const int32_t j = r / 3 + 1, t = r % 3;
      EXPECT_EQ(kv::params().Phase_Numbers(slot, s, 2), in ? 100 * want + 10 * j + t : 0) << s;
      EXPECT_EQ(kv::params().Phase_Values(slot, s, 2), in ? float(1000 * want + 10 * j + t) : 0.0f) << s;
    }
  }
};

TEST_F(PhaseStore, DeletingMovesPhasesAtomsAndSpecials) {
  const struct {
    int32_t ip;
    std::vector<int32_t> holds, nat;  // slots 1..3 afterwards
    std::vector<int32_t> atoms;       // entries 1..15 afterwards
    std::vector<int32_t> S;           // special offsets of slots 1..2 afterwards
    std::vector<float> basis;         // representations 1..5 afterwards
    std::vector<int32_t> sets;        // domain sets of slots 1..2 afterwards
  } cases[] = {
      {1, {2, 3, 0}, {5, 6, 0}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0}, {0, 3}, {21, 22, 31, 0, 0},
       {0, 1}},
      {2, {1, 3, 0}, {4, 6, 0}, {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0}, {0, 6}, {31, 0, 0, 0, 0}, {1, 2}},
      {3, {1, 2, 0}, {4, 5, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0}, {0, 6}, {21, 22, 0, 0, 0}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("delete phase " + std::to_string(c.ip));
    fresh();
    build({4, 5, 6});
    ASSERT_TRUE(kv::Delete_Phase(c.ip));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(kv::runc().Nph, 3);
    for (int32_t k = 1; k <= 3; ++k) {
      expect_phase(k, c.holds[std::size_t(k - 1)]);
      EXPECT_EQ(kv::ph(k).Nat, c.nat[std::size_t(k - 1)]);
    }
    for (int32_t i = 1; i <= 15; ++i) expect_atom(i, c.atoms[std::size_t(i - 1)]);
    for (int32_t k = 1; k <= 2; ++k) {
      expect_specials(k, c.holds[std::size_t(k - 1)], c.S[std::size_t(k - 1)]);
      EXPECT_EQ(kv::ph(k).Mag_Dom_Set, c.sets[std::size_t(k - 1)]);
    }
    EXPECT_EQ(basis_column(), c.basis);
    EXPECT_EQ(kv::model().Basis_Imag(3, 12, 1, 1), c.basis[0]);
    // The set the deleted phase left is cleared behind the sets still owned.
    EXPECT_EQ(kv::model().Domain_Sets(2).Dom_Pop(1, 1), c.ip == 2 ? 3.0f : 0.0f);
    EXPECT_EQ(kv::model().Domain_Sets(3).Dom_Pop(1, 1), 0.0f);
    EXPECT_EQ(kv::runc().Total_Ireps, 3 - Reps[c.ip - 1]);
  }
}

TEST_F(PhaseStore, CopyEqualsItsSourceBehindTheLastPhase) {
  for (int32_t ip = 1; ip <= 3; ++ip) {
    SCOPED_TRACE("copy phase " + std::to_string(ip));
    fresh();
    build({4, 5, 6});
    ASSERT_TRUE(kv::Copy_Phase(ip));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(kv::runc().Nph, 3);
    for (int32_t k = 1; k <= 3; ++k) expect_phase(k, k);
    expect_phase(4, ip);
    EXPECT_EQ(kv::ph(4).Nat, kv::ph(ip).Nat);
    const int32_t first = ip == 1 ? 0 : ip == 2 ? 4 : 9;
    for (int32_t i = 1; i <= 15; ++i) expect_atom(i, i);
    for (int32_t i = 1; i <= kv::ph(ip).Nat; ++i) expect_atom(15 + i, first + i);
    expect_atom(15 + kv::ph(ip).Nat + 1, 0);
    // Behind phases 1..3 (2 + 1 + 3 reflections) the copy's specials start at 97 + 18; the
    // other phases keep theirs.
    expect_specials(4, ip, 18);
    expect_specials(2, 2, 6);
    // The copy's representations follow the three of phases 2 and 3; a domain-set owner's copy
    // owns set 3, a copy of its own.
    const std::vector<std::vector<float>> basis = {{21, 22, 31, 0, 0}, {21, 22, 31, 21, 22}, {21, 22, 31, 31, 0}};
    EXPECT_EQ(basis_column(), basis[std::size_t(ip - 1)]);
    EXPECT_EQ(kv::runc().Total_Ireps, 3 + Reps[ip - 1]);
    EXPECT_EQ(kv::ph(4).Mag_Dom_Set, ip == 2 ? 0 : 3);
    EXPECT_EQ(kv::ph(ip).Mag_Dom_Set, ip == 2 ? 0 : (ip + 1) / 2);
  }
}

// Every phase nuclear, every atom in use a SASH atom with form-factor lines (each owns a record).
void sash_atoms() {
  for (int32_t a = 1, k = 1; k <= kv::runc().Nph; ++k) {
    kv::ph(k).Jbt = 0, kv::ph(k).MagMat = 0;
    for (int32_t i = 1; i <= kv::ph(k).Nat; ++i, ++a) kv::atom(a).Typ = "SASH", kv::atom(a).N_t = 4;
  }
}

TEST_F(PhaseStore, LimitsAndBadNumbersChangeNothing) {
  const std::string max_phases = " => Error copying the Phase. You already have the maximum number of phases allowed!";
  const std::string max_atoms = " => Error copying the Phase. The maximum number of atoms allowed was superada!";
  std::vector<int32_t> fifteen(15, 1), sixteen(16, 1);
  std::vector<int32_t> pool_820_10{810, 10}, pool_819_11{809, 11}, sixteen_full(16, 0);
  sixteen_full[0] = 820, sixteen_full[1] = 10;
  const struct {
    const char* what;
    std::vector<int32_t> nat;
    bool copy;
    int32_t ip;
    std::vector<std::string> msg;
    void (*prepare)() = nullptr;
  } cases[] = {
      {"copy with 15 phases", fifteen, true, 15, {}},
      {"copy with 16 phases", sixteen, true, 1, {max_phases}},
      {"820 + 10 atoms", pool_820_10, true, 2, {}},
      {"820 + 11 atoms", pool_819_11, true, 2, {max_atoms}},
      {"16 phases and too many atoms", sixteen_full, true, 1, {max_phases}},
      {"an empty phase with the pool full", {820, 10, 0}, true, 3, {}},
      {"copy phase 0", {1, 2}, true, 0, {" => Error copying the Phase. There is no Phase 0!"}},
      {"copy phase 3 of 2", {1, 2}, true, 3, {" => Error copying the Phase. There is no Phase 3!"}},
      {"delete with no phase", {}, false, 1, {" => Error deleting Phase. None phase is defined at the moment!"}},
      {"delete phase 3 of 2", {1, 2}, false, 3, {" => Error deleting Phase. There is no Phase 3!"}},
      {"representations 8 + 1", {1, 1, 1}, true, 3, {}, [] { kv::ph(2).MagMat = -7; }},
      {"representations 8 + 7", {1, 1, 1}, true, 2,
       {" => Error copying the Phase. Its representations would pass the 9 allowed in a run!"},
       [] { kv::ph(2).MagMat = -7; }},
      {"a domain set owner with three sets owned", {1, 1, 1, 1}, true, 1,
       {" => Error copying the Phase. Its magnetic domains would need more than 3 domain sets!"},
       [] { kv::ph(4).Mag_Dom_Set = 3; }},
      {"a phase without domains with three sets owned", {1, 1, 1, 1}, true, 2, {}, [] { kv::ph(4).Mag_Dom_Set = 3; }},
      {"SASH records 30 + 20", {20, 10}, true, 1, {}, sash_atoms},
      {"SASH records 35 + 25", {10, 25}, true, 2,
       {" => Error copying the Phase. Its SASH atoms would pass the 50 records allowed!"}, sash_atoms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    build(c.nat);
    if (c.prepare) c.prepare();
    const int32_t nph = int32_t(c.nat.size());
    const bool ok = c.copy ? kv::Copy_Phase(c.ip) : kv::Delete_Phase(c.ip);
    EXPECT_EQ(ok, c.msg.empty());
    EXPECT_EQ(lines(), c.msg);
    EXPECT_EQ(kv::runc().Nph, nph);
    if (ok) {
      expect_phase(nph + 1, c.ip);
      continue;
    }
    for (int32_t k = 1; k <= nph; ++k) EXPECT_EQ(kv::ph(k).Nat, c.nat[std::size_t(k - 1)]);
    if (nph < kv::NPHT) expect_phase(nph + 1, 0);
  }
}

// The run-wide values the phase readers derive are those of the phases left: phase 2 alone has
// restraints, domains, an integrated pattern and symmetry modes, phase 3 three representations.
TEST_F(PhaseStore, RunWideFlagsAreThoseOfThePhasesLeft) {
  struct Flags {
    bool restraints, domains, integrated, modes;
    int32_t reps;
    bool operator==(const Flags&) const = default;
  };
  const struct {
    const char* what;
    bool copy;
    int32_t ip, cry;
    Flags after;
  } cases[] = {
      {"delete phase 2", false, 2, 0, {false, false, false, false, 3}},
      {"delete phase 2 with Cry 4", false, 2, 4, {false, false, true, false, 3}},
      {"delete phase 3", false, 3, 0, {true, true, true, true, 0}},
      {"delete phase 1", false, 1, 0, {true, true, true, true, 3}},
      {"copy phase 3", true, 3, 0, {true, true, true, true, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    kv::runc().Nph = 3, kv::runc().Cry = c.cry;
    kv::dims().npatt = 2;
    kv::ph(2).Ang = 1, kv::ph(2).N_Domains = 2, kv::ph(2).Jbt = -6, kv::php(2, 2).Irf = -4;
    kv::ph(3).Jbt = 5, kv::ph(3).Isy = -2, kv::ph(3).MagMat = -3;
    kv::php(3, 3).Irf = 4;  // pattern slot 3 is not counted
    kv::Run_Controls& r = kv::runc();
    r.Restraints_Present = r.Magnetic_Domains_Present = r.Integrated_Data_Present = r.Has_Mode_Phase = true;
    r.Total_Ireps = 3;
    ASSERT_TRUE(c.copy ? kv::Copy_Phase(c.ip) : kv::Delete_Phase(c.ip));
    const Flags got{r.Restraints_Present, r.Magnetic_Domains_Present, r.Integrated_Data_Present, r.Has_Mode_Phase,
                    r.Total_Ireps};
    EXPECT_TRUE(got == c.after) << got.restraints << got.domains << got.integrated << got.modes << " " << got.reps;
  }
}

}  // namespace
