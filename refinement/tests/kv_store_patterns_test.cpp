// The pattern store: the 30 per-pattern arrays and WGHT resized with every kept column bit for
// bit, Y and VAR never below two columns, the byte counter's allowance (on 64 bits); a pattern
// copied and deleted in every per-pattern table, values outside the old list included; limits
// and bad numbers refused with their messages and no change, and so is a lack of memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/tests/address_space_limit.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"

#if defined(__SANITIZE_ADDRESS__)
// A failed allocation gives no memory instead of ending the test program, so that what the
// store does with it is what the tests see.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using A = kv::Refinement_Arrays;

// The per-pattern data set with the two arrays that keep at least two columns flagged.
template <class F>
void each_set_array(F&& f) {
  const auto list = std::make_tuple(
      &A::SPEC_REF, &A::IREFS, &A::extraSXinfo, &A::MLT, &A::ICOD, &A::IHKL, &A::FF, &A::FHASEN, &A::HALFL,
      &A::HALFG, &A::GAM, &A::GGI, &A::CCI, &A::ALFI, &A::BETI, &A::SL_I, &A::DL_I, &A::ASFA, &A::BSFA,
      &A::FOBS, &A::SIGM, &A::CORR, &A::REFS, &A::TXV, &A::Y, &A::VAR, &A::YC, &A::BK, &A::KR, &A::IWW);
  int index = 0;
  // Y and VAR are the 25th and 26th.
  std::apply([&](auto... m) { ((f(kv::arrays().*m, index, index == 24 || index == 25), ++index), ...); }, list);
}

template <class T>
void stamp(T& x, uint32_t seed) {
  if constexpr (std::is_same_v<T, kv::ReflectionText>) x = "r" + std::to_string(seed);
  else if constexpr (std::is_same_v<T, float>) std::memcpy(&x, &seed, sizeof x);  // any bit pattern
  else x = static_cast<T>(seed);
}

template <class T, int R>
std::vector<unsigned char> column_bytes(const fio::Array<T, R>& a, int j) {
  const std::size_t block = a.size() / std::size_t(a.extent(R));
  const auto* p = reinterpret_cast<const unsigned char*>(a.data() + std::size_t(j - 1) * block);
  return {p, p + block * sizeof(T)};
}

int last_extent(const fio::Array<float, 3>& a) { return a.extent(3); }
template <class T>
int last_extent(const fio::Array<T, 2>& a) { return a.extent(2); }

struct ColumnSnapshot {
  std::vector<std::vector<std::vector<unsigned char>>> cols;  // [array][column]
  std::vector<kv::WeightingRecord> wght;
};

class PatternStore : public kv_test::EngineTest {
 protected:
  // A clean state for the next case of a table, with an empty recording sink.
  void fresh() {
    kv::reset_program_state();
    sink_ = std::make_shared<kv::RecordingSink>();
    kv::bind_sink(sink_);
  }
  void allocate(int32_t R, int32_t N, int32_t n) {
    kv::dims().MaxREFLX = R, kv::dims().MaxPOINT = N, kv::dims().npatt = n;
    kv::Allocate_Refinement_Arrays();
    each_set_array([](auto& a, int index, bool) {
      uint32_t i = 0;
      for (auto& x : a.flat()) stamp(x, uint32_t(index) * 100003u + i++ * 7u + 0x3f800001u);
    });
    for (int32_t p = 1; p <= kv::arrays().WGHT.extent(1); ++p) kv::arrays().WGHT(p) = {true, float(p), 2, 3, 4, 5, 6};
  }
  static ColumnSnapshot snapshot() {
    ColumnSnapshot s;
    each_set_array([&](auto& a, int, bool) {
      auto& v = s.cols.emplace_back();
      for (int j = 1; j <= last_extent(a); ++j) v.push_back(column_bytes(a, j));
    });
    for (int32_t p = 1; p <= kv::arrays().WGHT.extent(1); ++p) s.wght.push_back(kv::arrays().WGHT(p));
    return s;
  }
  // Run in a child process: the address space limited to a little more than the process holds,
  // so that the first new array of the set does not fit, one pattern added, the limit taken
  // back. Exits 0 when the refusal said its line and left every column, npatt and the byte
  // count as they were; otherwise says what differed and exits 1.
  [[noreturn]] void grow_with_too_little_memory(const ColumnSnapshot& before) const {
    const int64_t mem = kv::arrays().Allocated_Memory;
    bool grew = false;
    const bool limited =
        murv_test::run_with_address_space_room(std::size_t(128) << 10, [&] { grew = kv::Increase_Patterns(); });
    std::string faults;
    if (!limited) faults += "the address space could not be limited; ";
    if (grew) faults += "the set grew; ";
    if (kv::dims().npatt != 2 || kv::arrays().Allocated_Memory != mem) faults += "npatt or the byte count changed; ";
    if (lines() != std::vector<std::string>{" => Error Allocating the incremented Pattern Arrays"})
      faults += "not the one message line; ";
    if (!(snapshot().cols == before.cols)) faults += "a column changed; ";
    std::fputs(faults.c_str(), stderr);
    std::_Exit(faults.empty() ? 0 : 1);
  }
};

bool same_weighting(const kv::WeightingRecord& a, const kv::WeightingRecord& b) {
  return a.Refine == b.Refine && a.a == b.a && a.f == b.f;
}

TEST_F(PatternStore, ResizingKeepsColumnsBitForBit) {
  // (npatt, k: 0 grows, else the pattern removed) -> columns after, and for each new column the
  // old column it holds (0: new, unwritten); Y and VAR are listed apart.
  const struct {
    int32_t n, k;
    std::vector<int> from, from_y;
  } cases[] = {
      {3, 0, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {1, 0, {1, 0}, {1, 2}},  // Y and VAR already had two columns
      {3, 1, {2, 3}, {2, 3}},
      {3, 2, {1, 3}, {1, 3}},
      {3, 3, {1, 2}, {1, 2}},
      {2, 1, {2}, {2, 2}},
      {2, 2, {1}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("npatt " + std::to_string(c.n) + " k " + std::to_string(c.k));
    fresh();
    allocate(5, 7, c.n);
    const ColumnSnapshot before = snapshot();
    ASSERT_TRUE(c.k == 0 ? kv::Increase_Patterns() : kv::Decrease_Patterns(c.k));
    EXPECT_EQ(kv::dims().npatt, c.n);
    EXPECT_TRUE(lines().empty());
    std::size_t idx = 0;
    each_set_array([&](auto& a, int, bool two) {
      const std::vector<int>& from = two ? c.from_y : c.from;
      ASSERT_EQ(last_extent(a), int(from.size())) << idx;
      EXPECT_EQ(a.extent(1), idx < 23 ? 5 : idx == 23 ? 8 : 7);  // TXV has one row more
      for (std::size_t j = 0; j < from.size(); ++j) {
        if (from[j] == 0) continue;
        EXPECT_EQ(column_bytes(a, int(j + 1)), before.cols[idx][std::size_t(from[j] - 1)]) << idx << " column " << j +
            1;
      }
      ++idx;
    });
    EXPECT_EQ(kv::arrays().REFS.extent(2), 6);
    ASSERT_EQ(kv::arrays().WGHT.extent(1), int(c.from.size()));
    for (std::size_t j = 0; j < c.from.size(); ++j)
      if (c.from[j]) {
        EXPECT_TRUE(same_weighting(kv::arrays().WGHT(int(j + 1)), before.wght[std::size_t(c.from[j] - 1)]));
      }
  }
}

TEST_F(PatternStore, ByteAllowanceOfTheWorkedExampleOnSixtyFourBits) {
  kv::dims().npatt = 3;  // standard dimensions: MaxREFLX 20000, MaxPOINT 70000
  kv::Allocate_Refinement_Arrays();
  const int64_t start = int64_t(1) << 31;  // past the 32-bit range: no wrap
  kv::arrays().Allocated_Memory = start;
  ASSERT_TRUE(kv::Increase_Patterns());
  EXPECT_EQ(kv::arrays().Allocated_Memory - start, 4380000);
  EXPECT_EQ(kv::arrays().Y.extent(2), 4);
  EXPECT_EQ(kv::arrays().REFS.extent(3), 4);
  kv::dims().npatt = 4;
  ASSERT_TRUE(kv::Decrease_Patterns(2));
  EXPECT_EQ(kv::arrays().Allocated_Memory, start);
  // Between one and two patterns Y does not change size, and the allowance leaves it out.
  kv::dims().npatt = 1;
  kv::Deallocate_Refinement_Arrays();
  kv::Allocate_Refinement_Arrays();
  const int64_t one = kv::arrays().Allocated_Memory;
  ASSERT_TRUE(kv::Increase_Patterns());
  EXPECT_EQ(kv::arrays().Allocated_Memory - one, 121 * 20000 + 24 * 70000);
  kv::dims().npatt = 2;
  ASSERT_TRUE(kv::Decrease_Patterns(1));
  EXPECT_EQ(kv::arrays().Allocated_Memory, one);
}

TEST_F(PatternStore, LimitsAndBadNumbersChangeNothing) {
  const std::string inc_max = " => Error increasing the number of Patterns. You have the maximum possible!";
  const std::string dec_min = " => Error decreasing the number of Patterns. You have 0 Patterns to delete!";
  const std::string copy_max =
      " => Error copying the Pattern. You already have the maximum number of patterns allowed!";
  const struct {
    const char* what;
    int32_t n;
    bool (*op)();
    std::vector<std::string> msg;
  } cases[] = {
      {"grow at 49", 49, [] { return kv::Increase_Patterns(); }, {}},
      {"grow at 50", 50, [] { return kv::Increase_Patterns(); }, {inc_max}},
      {"copy at 49", 49, [] { return kv::Copy_Pattern(49); }, {}},
      {"copy at 50", 50, [] { return kv::Copy_Pattern(1); }, {copy_max}},
      {"copy pattern 0", 3, [] { return kv::Copy_Pattern(0); },
       {" => Error copying the Pattern. There is no Pattern 0!"}},
      {"copy pattern 4 of 3", 3, [] { return kv::Copy_Pattern(4); },
       {" => Error copying the Pattern. There is no Pattern 4!"}},
      {"shrink one", 1, [] { return kv::Decrease_Patterns(1); }, {dec_min}},
      {"delete the one left", 1, [] { return kv::Delete_Pattern(1); }, {dec_min}},
      {"shrink 3 of 2", 2, [] { return kv::Decrease_Patterns(3); },
       {" => Error decreasing the number of Patterns. There is no Pattern 3!"}},
      {"delete 0 of 2", 2, [] { return kv::Delete_Pattern(0); },
       {" => Error deleting the Pattern. There is no Pattern 0!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    allocate(2, 3, c.n);
    kv::pat(1).Job = 7;
    const int64_t mem = kv::arrays().Allocated_Memory;
    const ColumnSnapshot before = snapshot();
    EXPECT_EQ(c.op(), c.msg.empty());
    EXPECT_EQ(lines(), c.msg);
    EXPECT_EQ(kv::dims().npatt, c.n);
    if (c.msg.empty()) continue;
    EXPECT_EQ(kv::arrays().Allocated_Memory, mem);
    EXPECT_EQ(snapshot().cols, before.cols);
    EXPECT_EQ(kv::pat(1).Job, 7);
  }
}

TEST_F(PatternStore, TooLittleMemoryLeavesEveryPatternAsItWas) {
  allocate(100000, 7, 2);
  const ColumnSnapshot before = snapshot();
  EXPECT_EXIT(grow_with_too_little_memory(before), ::testing::ExitedWithCode(0), "");
}

// ---- copy and delete over every per-pattern table ----------------------------------------------

class PatternTables : public PatternStore {
 protected:
  // Pattern p carries p in every table, values the old list left in place included.
  void fill(int32_t p) {
    kv::Pattern_Controls& c = kv::pat(p);
    c.Job = p, c.Anm = 10 + p, c.Integrated_Flag = p % 2, c.W_PAT = 0.5f * float(p);
    c.Vary_Line = "VARY x" + std::to_string(p), c.Vary_Flag = true, c.Fix_Line = "FIX y" + std::to_string(p);
    c.Spr_File_Name = "prof" + std::to_string(p), c.Extra_Bkg_Count = p;
    c.Extra_Bkg_Code(1) = "bkg" + std::to_string(p);
    c.Laue_Sets = p, c.Lambda_min = float(p), c.Histogram_File_Name = "hist" + std::to_string(p);
    c.Bkg_Position(0) = float(p), c.Bkg_Position(277) = -float(p);
    for (int32_t k = 1; k <= kv::NPHT; ++k) {
      kv::Phase_Pattern_Controls& q = kv::php(k, p);
      q.Ph_Shift = 100 * k + p, q.naxes = p, q.N_Int_steps = k, q.Num_ScaleFact = p, q.Contrib = 1;
      q.Hkl_File_Name = "hkl" + std::to_string(k) + "_" + std::to_string(p);
    }
    kv::Param_State& m = kv::params();
    m.Global_Values(1, p) = float(p), m.Global_Codes(300, p) = 10.0f * float(p) + 1, m.Global_Numbers(300, p) = p;
    m.Phase_Values(16, 800, p) = float(p), m.Phase_Codes(1, 1, p) = 21.0f * float(p), m.Phase_Numbers(2, 3, p) = p;
    kv::SpeciesTable& s = kv::model().Species;
    s.Sp_Name(16, p) = "S" + std::to_string(p), s.Sp_Coef(60, 16, p) = float(p), s.Sp_Count(p) = p;
    s.Scatt_Pair_F(1, p) = float(p);
    kv::front().File_Code(p) = "data" + std::to_string(p), kv::front().Data_File_Ext(p) = ".x" + std::to_string(p);
    kv::run().Irf_File_Name(p) = "res" + std::to_string(p);
    kv::data().Zero_i(p) = float(p), kv::data().Irf_Wave(p) = true;
    kv::setup().Anom_Col(p) = p, kv::setup().Cal_Mode_Patt(p) = p;
    kv::arrays().Code_ph(1, p) = int8_t(p);
  }
  // Whether slot `got` holds what fill(`want`) put there (want 0: the cleared slot).
  static void expect_pattern(int32_t got, int32_t want) {
    SCOPED_TRACE("slot " + std::to_string(got) + " holds " + std::to_string(want));
    if (want == 0) {
      EXPECT_TRUE(kv::pat(got) == kv::Pattern_Controls{});
    } else {
      EXPECT_EQ(kv::pat(got).Anm, 10 + want);
      EXPECT_EQ(kv::pat(got).Vary_Line.view().substr(0, 7), "VARY x" + std::to_string(want));
      EXPECT_EQ(kv::pat(got).Lambda_min, float(want));
      EXPECT_EQ(kv::pat(got).Bkg_Position(277), -float(want));
    }
    EXPECT_EQ(kv::php(16, got).Ph_Shift, want ? 1600 + want : 0);
    EXPECT_EQ(kv::php(3, got).N_Int_steps, want ? 3 : 0);
    EXPECT_EQ(kv::php(2, got).Hkl_File_Name.trim(), want ? "hkl2_" + std::to_string(want) : "");
    const kv::Param_State& m = kv::params();
    EXPECT_EQ(m.Global_Values(1, got), float(want));
    EXPECT_EQ(m.Global_Numbers(300, got), want);
    EXPECT_EQ(m.Phase_Values(16, 800, got), float(want));
    EXPECT_EQ(m.Phase_Numbers(2, 3, got), want);
    EXPECT_EQ(kv::model().Species.Sp_Coef(60, 16, got), float(want));
    EXPECT_EQ(kv::model().Species.Sp_Count(got), want);
    EXPECT_EQ(kv::front().File_Code(got).trim(), want ? "data" + std::to_string(want) : "");
    EXPECT_EQ(kv::run().Irf_File_Name(got).trim(), want ? "res" + std::to_string(want) : "");
    EXPECT_EQ(kv::data().Zero_i(got), float(want));
    EXPECT_EQ(kv::setup().Anom_Col(got), want);
    EXPECT_EQ(kv::arrays().Code_ph(1, got), want ? want : 1);  // a cleared code reads its default
  }
  void build(int32_t n) {
    allocate(4, 6, n);
    for (int32_t p = 1; p <= n; ++p) fill(p);
  }
};

TEST_F(PatternTables, DeletingMovesEveryTableAndClearsTheLastSlot) {
  const struct {
    int32_t n, k;
    std::vector<int32_t> holds;  // slots 1..n afterwards (0 cleared)
  } cases[] = {{3, 1, {2, 3, 0}}, {3, 2, {1, 3, 0}}, {3, 3, {1, 2, 0}}, {2, 1, {2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("delete " + std::to_string(c.k) + " of " + std::to_string(c.n));
    fresh();
    build(c.n);
    const ColumnSnapshot before = snapshot();
    ASSERT_TRUE(kv::Delete_Pattern(c.k));
    for (int32_t p = 1; p <= c.n; ++p) expect_pattern(p, c.holds[std::size_t(p - 1)]);
    // The arrays' columns went with their patterns.
    EXPECT_EQ(column_bytes(kv::arrays().REFS, 1), before.cols[22][std::size_t(c.holds[0] - 1)]);
    EXPECT_EQ(column_bytes(kv::arrays().IWW, 1), before.cols[29][std::size_t(c.holds[0] - 1)]);
  }
}

TEST_F(PatternTables, CopyEqualsItsSourceAndLeavesTheOthers) {
  build(3);
  const ColumnSnapshot before = snapshot();
  ASSERT_TRUE(kv::Copy_Pattern(2));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(kv::dims().npatt, 3);
  for (int32_t p = 1; p <= 3; ++p) expect_pattern(p, p);
  expect_pattern(4, 2);
  EXPECT_TRUE(kv::pat(4) == kv::pat(2));
  std::size_t idx = 0;
  each_set_array([&](auto& a, int, bool) {
    ASSERT_EQ(last_extent(a), 4);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(column_bytes(a, j), before.cols[idx][std::size_t(j - 1)]) << idx;
    EXPECT_EQ(column_bytes(a, 4), before.cols[idx][1]) << idx;
    ++idx;
  });
  EXPECT_TRUE(same_weighting(kv::arrays().WGHT(4), kv::arrays().WGHT(2)));
}

// Integrated data are present while a pattern left has a phase with |Irf| 4.
TEST_F(PatternTables, IntegratedDataFlagFollowsThePatternsLeft) {
  for (int32_t k : {1, 2}) {
    SCOPED_TRACE("delete pattern " + std::to_string(k));
    fresh();
    build(2);
    kv::runc().Nph = 1;
    kv::php(1, 1).Irf = -4;
    kv::runc().Integrated_Data_Present = true;
    ASSERT_TRUE(kv::Delete_Pattern(k));
    EXPECT_EQ(kv::runc().Integrated_Data_Present, k == 2);
  }
}

}  // namespace
