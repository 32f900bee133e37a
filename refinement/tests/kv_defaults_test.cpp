// Default values of the refinement state: the non-zero defaults, what the defaults keep and
// what they clear when called alone (as the control-file editor does), their idempotence,
// and the refinement arrays (cleared when allocated, skipped otherwise).
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "kv_test_support.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::pat;
using kv::ph;
using kv::php;
using kv::runc;

// Runs kv::Set_Default_Values against the shared kv state and checks its outcome from four sides:
// the values it sets, what it keeps and clears after an earlier reading, whether a second call
// changes anything, and how it treats the refinement arrays. The state is reached through
// accessors such as runc(), pat(n) and kv::params(), so a test first dirties it, then calls the
// defaults, then reads the same accessors. Two of the tests share one helper that dirties the
// state, and its values must stay in step with the expectations that follow it.
class Defaults : public kv_test::EngineTest {};

TEST_F(Defaults, NonZeroValues) {
  kv::Set_Default_Values();
  const kv::Param_State& p = kv::params();
  // Integers are cast to float so that one table holds both kinds. The comparison is exact, which
  // works because the small integers convert without rounding and the fractions are expected as
  // float literals. The rows for a second pattern or phase expect 0, showing that the wavelengths,
  // Jtyp and the profile start values go to the first one alone.
  const struct {
    const char* what;
    float value, expected;
  } table[] = {
      {"Nph", float(runc().Nph), 1},
      {"Pcr", float(runc().Pcr), 1},
      {"NCY", float(runc().NCY), 1},
      {"Eps", runc().Eps, 0.1f},
      {"Plot_Pattern", float(runc().Range_Pattern), 1},
      {"R_at", runc().R_at, 1},
      {"R_an", runc().R_an, 1},
      {"R_pr", runc().R_pr, 1},
      {"R_gl", runc().R_gl, 1},
      {"Lambda1(1)", pat(1).Lambda_Pair(1), 1.54056f},
      {"Lambda2(1)", pat(1).Lambda_Pair(2), 1.54439f},
      {"weight(1)", pat(1).Lambda_Weight(1), 1.0f},
      {"Ratio(1)", pat(1).Lambda_Weight(2), 0.5f},
      {"Lambda1(2)", pat(2).Lambda_Pair(1), 0},
      {"Ratio(2)", pat(2).Lambda_Weight(2), 0},
      {"Jtyp(1,1)", float(php(1, 1).Jtyp), 2},
      {"Jtyp(2,1)", float(php(2, 1).Jtyp), 0},
      {"Jtyp(1,2)", float(php(1, 2).Jtyp), 0},
      {"Scale(1,1)", p.Phase_Values(1, kv::PS_Scale, 1), 0.001f},
      {"U(1,1)", p.Phase_Values(1, kv::PS_U, 1), 0.004133f},
      {"V(1,1)", p.Phase_Values(1, kv::PS_V, 1), -0.007618f},
      {"W(1,1)", p.Phase_Values(1, kv::PS_W, 1), 0.006255f},
      {"X(1,1)", p.Phase_Values(1, kv::PS_X, 1), 0.018961f},
      {"Scale(2,1)", p.Phase_Values(2, kv::PS_Scale, 1), 0},
      {"Scale(1,2)", p.Phase_Values(1, kv::PS_Scale, 2), 0},
  };
  for (const auto& row : table) EXPECT_EQ(row.value, row.expected) << row.what;
  // The bound is the constant NPATT, not the npatt of a run, so patterns beyond those in use must
  // have these defaults too.
  for (int32_t n = 1; n <= kv::NPATT; ++n) {
    SCOPED_TRACE(n);
    const kv::Pattern_Controls& c = pat(n);
    EXPECT_EQ(c.Job, 2);
    EXPECT_EQ(c.Npr, 7);
    EXPECT_EQ(c.Prf, 1);
    EXPECT_EQ(c.Ioc, 1);
    EXPECT_EQ(c.Iabscor, 2);
    EXPECT_EQ(c.Thmin, 1.0f);
    EXPECT_EQ(c.Step, 0.02f);
    EXPECT_EQ(c.Thmax, 150.0f);
    EXPECT_EQ(c.Cthm, 0.91f);
    EXPECT_EQ(c.Bkpos, 40.0f);
    EXPECT_EQ(c.Wdt, 8.0f);
    EXPECT_EQ(c.Intensity_Table_Mode1, 1);
    EXPECT_EQ(c.Intensity_Table_Mode2, 1);
    EXPECT_EQ(c.Intensity_Table1(150), 1.0f);
    EXPECT_EQ(c.Intensity_Table2(1), 1.0f);
  }
  for (int32_t k = 1; k <= kv::NPHT; ++k) {
    EXPECT_EQ(p.Last_Slot(k), 97);
    EXPECT_EQ(ph(k).Max_Amplitude, 2.0f);
    EXPECT_EQ(ph(k).Max_dst_angles, 2.5f);
  }
  // Every other phase slot of every phase and pattern is 0.
  int nonzero = 0;
  // The table already accounts for five non-zero slots: Scale, U, V, W and X of phase 1 in pattern
  // 1. A total of exactly 5 therefore proves that no other slot was set. A new non-zero default
  // needs both a table row and a higher count.
  for (float v : p.Phase_Values.flat()) nonzero += v != 0;
  EXPECT_EQ(nonzero, 5);
}

// What a reading has stored before the defaults, what outlives a reading, and some of what
// an earlier reading left that the defaults must clear.
void fill_like_an_earlier_reading() {
  kv::Set_Default_Values();  // the earlier reading's own defaults, before what it read
  runc().Pcr_Title = "My title";
  runc().Current_Global_Chi2 = 3.5f;
  kv::dims().npatt = 3;
  for (int32_t n = 1; n <= 3; ++n) {
    // Pattern 2 differs from its neighbours, so a default that wrote the same flag to every
    // pattern, be it 0 or 1, would show.
    pat(n).Pattern_Refine_Flag = n == 2 ? 0 : 1;
    pat(n).W_PAT = 0.5f * float(n);
    kv::front().File_Code(n) = "data" + std::to_string(n);
    kv::front().Data_File_Ext(n) = ".xy";
    kv::run().Irf_File_Name(n) = "inst.irf";
    pat(n).Laue_Sets = 2;
    pat(n).Lambda_min = 0.8f;
    // Unlike the other fields set in this loop, Thmin and Ls2 must not survive: 20 has to return
    // to 1.0 and 4 to 0.
    pat(n).Thmin = 20;
    pat(n).Ls2 = 4;
  }
  kv::front().File_Code(0) = "job";
  kv::codes().Aut = true;
  kv::codes().Maximum_Lcode = 42;
  kv::codes().Phase_Fixed(3) = true;
  // Refined_Count has to be cleared although Aut, Maximum_Lcode and Phase_Fixed beside it are
  // kept, so the code state cannot be reset as a whole.
  kv::codes().Refined_Count = 17;
  kv::program().Codes_Decoded = true;
  runc().Opt = true;
  runc().T_ini = 7;
  runc().Seed_Random.fill(13);
  runc().itypd = 2;
  runc().UB_mat(1, 2) = 0.25f;
  // From here to the end of the function the values are leftovers that the defaults must replace.
  runc().Nre = 4;
  runc().N_Linear_Restraints = 2;
  runc().Nph = 2;
  ph(2).Nat = 5;
  ph(2).Ang = 3;
  ph(2).Commands_Text(1) = "VARY xyz";
  kv::atom(4).Atom_Label = "O1";
  kv::atom(4).Atom_Info = "comment";
  php(2, 3).Irf = 4;
  kv::params().Phase_Values(2, 1, 3) = 9;
  kv::params().Global_Codes(1, 2) = 11;
  kv::params().Atom_Numbers(4, 1) = 3;
  kv::model().FF_Object_Count = 3;
  kv::model().Harm_Sets[1].Kind = "ylmp";
  kv::model().Mode_Vectors.resize(4);
  // A recorded run error must not outlive the defaults; the test expects Run_Failed() to be false
  // and the message empty afterwards.
  kv::run().Run_Error.set(" => Error opening file: x Unit: 1");
}

TEST_F(Defaults, AloneTheyKeepWhatWasReadAndClearTheRest) {
  fill_like_an_earlier_reading();
  kv::Set_Default_Values();
  EXPECT_EQ(runc().Pcr_Title, "My title");
  EXPECT_EQ(runc().Current_Global_Chi2, 3.5f);
  EXPECT_EQ(kv::dims().npatt, 3);
  for (int32_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(pat(n).Pattern_Refine_Flag, n == 2 ? 0 : 1);
    EXPECT_EQ(pat(n).W_PAT, 0.5f * float(n));
    EXPECT_EQ(kv::front().File_Code(n), "data" + std::to_string(n));
    EXPECT_EQ(kv::front().Data_File_Ext(n), ".xy");
    EXPECT_EQ(kv::run().Irf_File_Name(n), "inst.irf");
    EXPECT_EQ(pat(n).Laue_Sets, 2);
    EXPECT_EQ(pat(n).Lambda_min, 0.8f);
    // Kept and reset fields share one pattern record: W_PAT stays 0.5, 1.0 and 1.5 while Thmin
    // falls back to its non-zero default. Overwriting the whole record would lose the former.
    EXPECT_EQ(pat(n).Thmin, 1.0f);
    EXPECT_EQ(pat(n).Ls2, 0);
  }
  EXPECT_EQ(kv::front().File_Code(0), "job");
  EXPECT_TRUE(kv::codes().Aut);
  EXPECT_EQ(kv::codes().Maximum_Lcode, 42);
  EXPECT_TRUE(kv::codes().Phase_Fixed(3));
  EXPECT_TRUE(kv::program().Codes_Decoded);
  EXPECT_TRUE(runc().Opt);
  EXPECT_EQ(runc().T_ini, 7);
  EXPECT_EQ(runc().Seed_Random(8), 13);
  EXPECT_EQ(runc().itypd, 2);
  EXPECT_EQ(runc().UB_mat(1, 2), 0.25f);

  EXPECT_EQ(kv::codes().Refined_Count, 0);
  EXPECT_EQ(runc().Nre, 0);
  EXPECT_EQ(runc().N_Linear_Restraints, 0);
  EXPECT_EQ(ph(2).Nat, 0);
  EXPECT_EQ(ph(2).Ang, 0);
  EXPECT_EQ(ph(2).Commands_Text(1), "");
  EXPECT_EQ(kv::atom(4).Atom_Label, "");
  EXPECT_EQ(kv::atom(4).Atom_Info, "");
  EXPECT_EQ(php(2, 3).Irf, 0);
  EXPECT_EQ(kv::params().Phase_Values(2, 1, 3), 0);
  EXPECT_EQ(kv::params().Global_Codes(1, 2), 0);
  EXPECT_EQ(kv::params().Atom_Numbers(4, 1), 0);
  EXPECT_EQ(kv::model().FF_Object_Count, 0);
  EXPECT_EQ(kv::model().Harm_Sets[1].Kind, "");
  EXPECT_TRUE(kv::model().Mode_Vectors.empty());
  EXPECT_FALSE(kv::Run_Failed());
  EXPECT_EQ(kv::Run_Message(), "");
}

// Compares raw memory, so a new field in a record is covered without a change here. This is
// stricter than ==, since 0.0 and -0.0 differ. The sizes are compared first, which keeps memcmp
// within both vectors.
template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  // A record holding a string or vector would be compared by its pointers rather than its
  // contents, so such a type is refused at compile time.
  static_assert(std::is_trivially_copyable_v<T>);
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST_F(Defaults, TwiceEqualsOnce) {
  fill_like_an_earlier_reading();
  kv::Set_Default_Values();
  // These must be copies, because the second call writes to the live state; a reference would
  // compare that state with itself.
  const kv::Model once = kv::model();
  const kv::Param_State once_params = kv::params();
  const kv::Code_State once_codes = kv::codes();
  kv::Set_Default_Values();
  const kv::Model& twice = kv::model();
  EXPECT_TRUE(same_bytes(once.Patterns, twice.Patterns));
  EXPECT_TRUE(same_bytes(once.Phases, twice.Phases));
  EXPECT_TRUE(same_bytes(once.Phase_Patterns, twice.Phase_Patterns));
  EXPECT_TRUE(same_bytes(once.Atoms, twice.Atoms));
  EXPECT_EQ(std::memcmp(&once.Run, &twice.Run, sizeof once.Run), 0);
  EXPECT_EQ(std::memcmp(&once_codes, &kv::codes(), sizeof once_codes), 0);
  // The length comes from the saved copy, so the live array must have at least as many elements.
  EXPECT_TRUE(std::equal(once_params.Phase_Values.flat().begin(), once_params.Phase_Values.flat().end(),
                         kv::params().Phase_Values.flat().begin()));
  EXPECT_EQ(once_params.Last_Slot, kv::params().Last_Slot);
}

TEST_F(Defaults, AllocatedArraysClearedOthersSkipped) {
  kv::Dimensions& d = kv::dims();
  // The sizes have to be set before the allocation. Several writes below land on the upper limits,
  // for example REFS(10, 6, 2) with 10 reflections, 6 parameters and 2 patterns, so clearing that
  // stops one short is caught.
  d.MaxPOINT = 40, d.MaxREFLX = 10, d.MaxPARAM = 6, d.MaxOVERL = 5, d.npatt = 2;
  kv::Allocate_Refinement_Arrays();
  kv::Refinement_Arrays& a = kv::arrays();
  a.VALX(0) = 5;
  a.VALX(6) = 5;
  a.NAMPAR(6) = "Scale_ph1";
  a.extraSXinfo(3, 2) = "x";
  // Code_ph defaults to 1, so 0 is the value that shows whether it was refilled.
  a.Code_ph(10, 50) = 0;
  a.SPEC_REF(1, 1) = 1;
  a.VL_Ch(2) = 1;
  a.Mhv(3, 10) = {1, 2};
  a.IWW(40, 2) = 7;
  a.REFS(10, 6, 2) = 3;
  a.WGHT(2).Refine = true;
  a.WGHT(2).c = 0.5f;
  // Leaves one array unallocated among allocated ones: the defaults must pass over it and must not
  // allocate it.
  a.RJAC.deallocate();
  kv::Set_Default_Values();
  for (float v : a.VALX.flat()) EXPECT_EQ(v, 0);
  EXPECT_EQ(a.NAMPAR(6), "");
  EXPECT_EQ(a.extraSXinfo(3, 2), "");
  for (int8_t v : a.Code_ph.flat()) EXPECT_EQ(v, 1);
  EXPECT_EQ(a.SPEC_REF(1, 1), 0);
  EXPECT_EQ(a.VL_Ch(2), 0);
  EXPECT_EQ(a.Mhv(3, 10), std::complex<float>());
  EXPECT_EQ(a.IWW(40, 2), 0);
  EXPECT_EQ(a.REFS(10, 6, 2), 0);
  EXPECT_TRUE(a.WGHT(2).Refine);  // the weighting records are the reader's
  EXPECT_EQ(a.WGHT(2).c, 0.5f);
  EXPECT_FALSE(a.RJAC.allocated());
  // The extent still equals MaxPARAM, so the names were cleared without resizing the array.
  EXPECT_EQ(a.NAMPAR.extent(1), 6);
}

}  // namespace
