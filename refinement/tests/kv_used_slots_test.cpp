// The reset of the run state and the defaults of a reading clear the slots of the model's
// large tables that a run used, and a reading keeps the refinement arrays whose bounds stay:
// a reading after a larger one (sixteen phases, 830 atoms, two patterns), with or without
// the reset of a run between, after a phase copied by the store or after a Nph lowered by
// hand, leaves every slot of every table, every parameter family and every refinement array
// as a fresh program's reading of the same file; arrays a run wrote are cleared in place;
// a writer that stores beyond the used slots without noting them is found by the check of
// the bounds-checked builds, and so is a value stored after the reset of the run state in a
// record that the reading then does not clear again.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"
#include "refinement/state/kv_used_slots.h"
#include "refinement/store/kv_store.h"

namespace {

// The refinement arrays of a numeric or text type, by name.
#define KV_REFINEMENT_ARRAYS(X)                                                                                   \
  X(NAMPAR) X(ILI) X(NUMPAR) X(JPOUT) X(IANA) X(SHF) X(VLIM1) X(VLIM2) X(VL_Ch) X(DERIV) X(VX) X(DVX) X(VALX)      \
  X(SVALX) X(RJAC) X(TANN) X(TANN2) X(HSS) X(DERSTO) X(SOLUC) X(SPEC_REF) X(IREFS) X(extraSXinfo) X(MLT) X(ICOD) \
  X(IHKL) X(Code_ph) X(FF) X(FHASEN) X(HALFL) X(HALFG) X(GAM) X(GGI) X(CCI) X(ALFI) X(BETI) X(SL_I) X(DL_I)      \
  X(ASFA) X(BSFA) X(FOBS) X(SIGM) X(CORR) X(REFS) X(Mhv) X(TXV) X(Y) X(VAR) X(YC) X(BK) X(KR) X(IWW)

// Every slot of the model's tables, the parameter families and the refinement arrays.
struct AllSlots {
  kv::Model model;
  kv::Param_State params;
  kv::Refinement_Arrays arrays;
  int32_t npatt = 0;

  static AllSlots take() { return {kv::model(), kv::params(), kv::arrays(), kv::dims().npatt}; }
};

// The records outside the tables in the form the model comparison takes, every entry counted.
kv_test::WholeModel records_of(const kv::Model& m) {
  kv_test::WholeModel w;
  w.domains = m.Domain_Sets;
  w.n_modes = m.N_vector_modes;
  w.modes = m.Mode_Vectors;
  w.harm = m.Harm_Sets;
  w.frames = m.Local_Frames;
  w.n_harm = int32_t(w.harm.size());
  w.n_frames = int32_t(w.frames.size());
  w.basis_real = m.Basis_Real;
  w.basis_imag = m.Basis_Imag;
  w.spec_ref = m.Spec_Ref_Hkl;
  w.species = m.Species;
  return w;
}

void expect_same_slots(const AllSlots& a, const AllSlots& b) {
  ASSERT_EQ(a.npatt, b.npatt) << "npatt";
  kv_test::expect_same_run(a.model.Run, b.model.Run);
  EXPECT_EQ(a.model.FF_Object_Count, b.model.FF_Object_Count);
  EXPECT_EQ(a.model.Local_Frame_Count, b.model.Local_Frame_Count);
  for (int32_t p = 1; p <= kv::NPATT; ++p)
    kv_test::expect_same_pattern(a.model.Patterns[std::size_t(p - 1)], b.model.Patterns[std::size_t(p - 1)],
                                 "pattern slot " + std::to_string(p) + " ");
  for (int32_t k = 1; k <= kv::NPHT; ++k) {
    const std::string where = "phase slot " + std::to_string(k) + " ";
    kv_test::expect_same_phase(a.model.Phases[std::size_t(k - 1)], b.model.Phases[std::size_t(k - 1)], where);
    for (int32_t p = 1; p <= kv::NPATT; ++p) {
      const std::size_t i = std::size_t((k - 1) + kv::NPHT * (p - 1));
      kv_test::expect_same_phase_pattern(a.model.Phase_Patterns[i], b.model.Phase_Patterns[i],
                                         where + "pattern " + std::to_string(p) + " ");
    }
  }
  for (int32_t i = 1; i <= kv::NATS; ++i)
    kv_test::expect_same_atom(a.model.Atoms[std::size_t(i - 1)], b.model.Atoms[std::size_t(i - 1)],
                              "atom slot " + std::to_string(i) + " ");
  kv_test::expect_same_records(records_of(a.model), records_of(b.model));
  kv_test::expect_same_params(a.params, b.params);
#define KV_SAME_ARRAY(name) kv_test::expect_same_flat(a.arrays.name, b.arrays.name, #name);
  KV_REFINEMENT_ARRAYS(KV_SAME_ARRAY)
#undef KV_SAME_ARRAY
  ASSERT_EQ(a.arrays.WGHT.size(), b.arrays.WGHT.size()) << "WGHT";
  for (int32_t p = 1; p <= int32_t(a.arrays.WGHT.size()); ++p) {
    const kv::WeightingRecord &x = a.arrays.WGHT(p), &y = b.arrays.WGHT(p);
    EXPECT_TRUE(x.Refine == y.Refine && x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e &&
                x.f == y.f)
        << "WGHT of pattern " << p;
  }
  EXPECT_EQ(a.arrays.Allocated_Memory, b.arrays.Allocated_Memory) << "Allocated_Memory";
}

class UsedSlots : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"cw.dat", "xr.dat", "job.dat", "one.dat"});
  }
  void read_fixture(const char* name) {
    ASSERT_TRUE(read(kv_test::fixture(name))) << name << ": " << testing::PrintToString(kv_test::error_lines());
  }
  // What a fresh program reads from small_job.pcr.
  AllSlots fresh_small() {
    kv::reset_program_state();
    bind_program();
    read_fixture("small_job.pcr");
    return AllSlots::take();
  }
  void bind_program() {
    kv::bind_sink(std::make_shared<kv::RecordingSink>());
    kv::front().File_Code(0) = "job";
  }
};

// Every value of an array set to something no reading leaves there.
template <class T, int R>
void scribble(fio::Array<T, R>& a) {
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, kv::PhaseCode>) a.fill(T(3));
  else if constexpr (std::is_same_v<T, std::complex<float>>) a.fill({1.0f, -1.0f});
  else a.fill(T("written by a run"));
}

// Every array a run sizes, written as a run writes them.
void write_every_array() {
  kv::Refinement_Arrays& a = kv::arrays();
#define KV_SCRIBBLE(name) scribble(a.name);
  KV_REFINEMENT_ARRAYS(KV_SCRIBBLE)
#undef KV_SCRIBBLE
  a.WGHT.fill(kv::WeightingRecord{true, 1, 2, 3, 4, 5, 6});
}

TEST_F(UsedSlots, AReadingLeavesWhatAFreshProgramReads) {
  const AllSlots fresh = fresh_small();
  const struct {
    const char* what;
    std::function<void()> before;
  } cases[] = {
      {"after the 16-phase file", [&] { read_fixture("rt_large.pcr"); }},
      {"after the 16-phase file and the reset of a run",
       [&] {
         read_fixture("rt_large.pcr");
         kv::reset_run_state();
         bind_program();
       }},
      {"after a copied phase and Nph lowered by hand",
       [&] {
         read_fixture("store_three_phases.pcr");
         ASSERT_TRUE(kv::Copy_Phase(3));
         kv::runc().Nph = 4;
         kv::runc().Nph = 2;  // the last two dropped by lowering Nph alone
         kv::set_phase_run_flags(2, kv::dims().npatt);
       }},
      {"after a run wrote every refinement array",
       [&] {
         read_fixture("small_job.pcr");
         write_every_array();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kv::reset_program_state();
    bind_program();
    c.before();
    const float* kept = kv::arrays().RJAC.data();
    read_fixture("small_job.pcr");
    if (std::string(c.what).find("every refinement array") != std::string::npos) {
      EXPECT_EQ(kv::arrays().RJAC.data(), kept) << "the arrays of the same bounds are kept";
    }
    expect_same_slots(AllSlots::take(), fresh);
  }
}

// The check of the bounds-checked builds: a slot written beyond the used ones and not noted
// stops the defaults of the next reading with the slot named, and is cleared once noted; the
// reset of the run state clears it (what a test or a caller wrote there by hand).
TEST_F(UsedSlots, ASlotWrittenBeyondTheUsedOnesIsFound) {
  if (!fio::bounds_checked) GTEST_SKIP() << "the check runs in bounds-checked builds";
  const struct {
    const char* slot;
    std::function<void()> write;
    int32_t phases, atoms;
  } cases[] = {
      {"phase slot 5", [] { kv::ph(5).Nat = 3; }, 5, 0},
      {"the record of phase slot 3 in pattern 7", [] { kv::php(3, 7).Irf = 2; }, 3, 0},
      {"atom slot 100", [] { kv::atom(100).Typ = "O"; }, 0, 100},
      {"Atom_Codes of atom slot 12", [] { kv::params().Atom_Codes(12, 4) = 11.0f; }, 0, 12},
  };
  auto cleared = [] {
    EXPECT_EQ(kv::ph(5).Nat, 0);
    EXPECT_EQ(kv::php(3, 7).Irf, 0);
    EXPECT_EQ(kv::atom(100).Typ, "");
    EXPECT_EQ(kv::params().Atom_Codes(12, 4), 0.0f);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    read_fixture("small_job.pcr");
    c.write();
    try {
      kv::Set_Default_Values();
      ADD_FAILURE() << "the defaults did not stop";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.slot), std::string::npos) << e.what();
    }
    kv::note_used_slots(c.phases, c.atoms);
    kv::Set_Default_Values();
    cleared();
    read_fixture("small_job.pcr");
    c.write();
    kv::reset_run_state();
    bind_program();
    cleared();
  }
}

// After the reset of the run state a reading clears neither the data-input record nor the
// parameter families, species and basis functions again: in bounds-checked builds a value
// stored in one of them before the reading's defaults stops the defaults (or the reading, for
// the data-input record) with the record named.
TEST_F(UsedSlots, ARecordWrittenAfterTheResetIsFound) {
  if (!fio::bounds_checked) GTEST_SKIP() << "the check runs in bounds-checked builds";
  const struct {
    const char* record;
    std::function<void()> write;
  } cases[] = {
      {"Phase_Values", [] { kv::params().Phase_Values(3, 7, 2) = 1.0f; }},
      {"Global_Numbers", [] { kv::params().Global_Numbers(5, 1) = 4; }},
      {"the species table", [] { kv::model().Species.Sp_Coef(1, 2, 3) = 0.5f; }},
      {"the basis functions", [] { kv::model().Basis_Imag(1, 1, 1, 1) = 1.0f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    kv::reset_run_state();
    bind_program();
    c.write();
    try {
      kv::Set_Default_Values();
      ADD_FAILURE() << "the defaults did not stop";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.record), std::string::npos) << e.what();
    }
  }
  kv::reset_run_state();
  bind_program();
  kv::data().NPTS(2) = 7;
  EXPECT_THROW(read(kv_test::fixture("small_job.pcr")), std::logic_error);
  kv::front().Units.close(kv::Unit_Pcr);
}

}  // namespace
