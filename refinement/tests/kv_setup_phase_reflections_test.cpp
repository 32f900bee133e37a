// The preparation of a phase in each pattern: the working half widths, X, Y and cell; the
// reflection source chosen by Cry and Irf; the usable range; the radiation index of integrated
// data; the scattering tables and the initial form factors of multipolar atoms; the reflection
// listing (header every 60 rows of the pattern) and the multiplicity weighting; the binding of
// the stages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kv_setup_phase_support.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv_test {
namespace {

using kv::pat;
using kv::ph;
using kv::php;

// Fixture for the tests that drive kv::prepare_phase_pattern and its helpers. The model, arrays
// and service table are global, so a test sets them, runs the preparation and reads the results
// back from `calls`, the listing, the shown messages or the state itself. SetUp installs the
// recorders after the base set-up.
class PhaseReflectionsTest : public PhaseSetupTest {
 protected:
  void SetUp() override {
    PhaseSetupTest::SetUp();
    bind_recorders();
  }
  // The recorders capture this fixture's `this`, so the service table goes back to its defaults
  // before the fixture is gone; otherwise the global table would keep callbacks into a destroyed
  // object.
  void TearDown() override {
    kv::reset_profile_setup_services();
    PhaseSetupTest::TearDown();
  }
  // Restarts the state within one test, with phase 1 contributing to each of the `npatt` patterns.
  // Binding the recorders again also empties `calls`, so a case sees only its own calls. `rows` is
  // not cleared: a count set earlier in the test stays until it is overwritten.
  void fresh(int32_t npatt = 1) {
    restart();
    start(npatt);
    for (int32_t p = 1; p <= npatt; ++p) contributes(1, p);
    bind_recorders();
  }
  // Every routine of the other modules recorded; the generator makes `rows` reflections.
  void bind_recorders() {
    kv::reset_profile_setup_services();
    calls.clear();
    kv::ProfileSetupServices& s = kv::profile_setup_services();
    // Makes a recorder for services taking (pattern, m, phase). The name is captured by value
    // because the returned callback outlives this function. Arguments are written in the order
    // received, so "generate(1,50,1)" is pattern 1, m = 50, phase 1; fill takes the phase first.
    const auto rec3 = [this](std::string n) {
      return [this, n](int32_t p, int32_t m, int32_t k) {
        calls.push_back(n + "(" + std::to_string(p) + "," + std::to_string(m) + "," + std::to_string(k) + ")");
        fill(k, p);
      };
    };
    s.Generate_Reflections = rec3("generate");
    s.Read_Reflection_File = rec3("read_file");
    // The argument order differs here: m, phase, matrix, pattern. The matrix pointer is only
    // tested for null, which is enough to tell whether the phase's own matrix was passed. No
    // reflections are filled in.
    s.Generate_Reflections_Int = [this](int32_t m, int32_t k, const float* ub, int32_t p) {
      calls.push_back("generate_int(" + std::to_string(m) + "," + std::to_string(k) + "," + (ub ? "ub" : "none") +
                      "," + std::to_string(p) + ")");
    };
    s.Read_Integrated_Intensities = [this](int32_t p, int32_t k) {
      calls.push_back("integrated(" + std::to_string(p) + "," + std::to_string(k) + ")");
    };
    s.Read_Laue_Intensities = [this](int32_t p, int32_t k) {
      calls.push_back("laue(" + std::to_string(p) + "," + std::to_string(k) + ")");
    };
    s.Write_Scattering_Tables = [this](int32_t p, int32_t k, int32_t nat, int32_t nsc, int32_t r, int32_t jtyp) {
      calls.push_back("tables(" + std::to_string(p) + "," + std::to_string(k) + "," + std::to_string(nat) + "," +
                      std::to_string(nsc) + "," + std::to_string(r) + "," + std::to_string(jtyp) + ")");
    };
    s.Expsum_Form_Factor = [](int32_t, int32_t, int32_t, float s2) { return std::array<float, 2>{s2, 0.0f}; };
    s.Multipole_Terms_Entry = [](int32_t, int32_t, float s2, float c) { return std::array<float,
                                                                       2>{2.0f * s2 * c, 0.0f}; };
  }
  // The stand-in generator's reflections of phase k in pattern p: rows[k] of them, after the
  // earlier phases' rows, with h = row number, multiplicity 1 + row mod 12 and an L-factor of
  // 0.5 + row.
  void fill(int32_t k, int32_t p) {
    // `rows` is indexed by phase number from 1. An entry left at zero skips the loop and sets NREF
    // to 0.
    const int32_t n = rows[std::size_t(k)];
    // Phases share one run of rows per pattern, so they must be prepared in order: after 40 rows
    // of phase 1, phase 2 fills rows 41 to 70.
    const int32_t first = kv::rows_before_phase(k, p);
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t r = first + j;
      // Row 41 gets code 1 + 41 mod 2 = 2 and indices 41, -6, 3. The first index wraps at 100, so
      // it equals the row number only up to 99.
      a.IREFS(r, p) = kv::irefs_code(k, 1 + r % 2, r % 100, -(r % 7), 3);
      a.MLT(r, p) = 1 + r % 12;
      a.IHKL(r, p) = r % 3;
      for (int32_t c = 1; c <= 6; ++c) a.REFS(r, c, p) = float(c) + 0.25f * float(r);
      // Replaces the value the loop has just put in column 3, so it must follow the loop. Row 1
      // then holds 1.25, 2.25, 1.5, 4.25, 5.25, 6.25; such quarters are exact in a float and print
      // without rounding noise.
      a.REFS(r, 3, p) = 0.5f + float(r);
      a.HALFL(r, p) = 0.125f, a.HALFG(r, p) = 0.25f, a.GAM(r, p) = 0.5f;
    }
    kv::NREF(k, p) = n;
  }
  std::vector<std::string> calls;
  // Reflections to make for each phase; entry 0 is unused.
  std::array<int32_t, 17> rows{};
};

TEST_F(PhaseReflectionsTest, SourceOfTheReflectionsByIrf) {
  struct Case {
    int32_t irf, refined, uni;
    std::string call;  // empty: nothing called
    std::string message;
  };
  const std::string gen = " => Generating reflections for pattern: ", rd = " => Reading reflections for pattern: ";
  // Irf 0 and -1 generate, 1, ±2 and ±3 read a file, and both steps are skipped when the pattern's
  // refine flag is 0. Irf ±4 reads its data even with the flag at 0, as the -4 row shows; Uni 10
  // turns that into the Laue reader.
  const std::vector<Case> cases = {
      {0, 1, 0, "generate(1,50,1)", gen},   {-1, 1, 0, "generate(1,50,1)", gen}, {0, 0, 0, "", ""},
      {1, 1, 0, "read_file(1,50,1)", rd},   {2, 1, 0, "read_file(1,50,1)", rd},  {-2, 1, 0, "read_file(1,50,1)", rd},
      {3, 1, 0, "read_file(1,50,1)", rd},   {-3, 1, 0, "read_file(1,50,1)", rd}, {3, 0, 0, "", ""},
      {4, 1, 0, "integrated(1,1)", ""},     {-4, 0, 0, "integrated(1,1)", ""},   {4, 1, 10, "laue(1,1)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.irf) + " " + std::to_string(c.refined) + " " + std::to_string(c.uni));
    fresh();
    php(1, 1).Irf = c.irf, pat(1).Pattern_Refine_Flag = c.refined, pat(1).Uni = c.uni;
    kv::prepare_phase_pattern(1, 1);
    // The whole call list is compared, so order counts and an extra call fails. The tables call
    // comes last in each case, even where no reflection source is called.
    std::vector<std::string> want;
    if (!c.call.empty()) want.push_back(c.call);
    // Integrated X-ray data without a wavelength take the last column.
    want.push_back(std::abs(c.irf) == 4 ? "tables(1,1,0,0,5,0)" : "tables(1,1,0,0,0,0)");
    EXPECT_EQ(calls, want);
    const std::vector<std::string> s = shown();
    if (c.message.empty())
      EXPECT_TRUE(s.empty());
    else
      EXPECT_EQ(s, (std::vector<std::string>{kv::message_value_text(
          c.message, 1, 0.0f, 1, kv::MessageForm::Window_Area)}));
  }
  // Any other Irf stops the run.
  for (const int32_t irf : {5, -5, 7}) {
    // A new start for each value, since the previous one stopped the run part way.
    fresh();
    php(1, 1).Irf = irf;
    EXPECT_EQ(stop_text([] { kv::prepare_phase_pattern(1, 1); }), std::optional<std::string>(" Illegal IRF value"));
  }
  // Single-crystal runs generate the integrated reflections whatever the Irf, with the phase's
  // orientation matrix when its file gave one.
  fresh();
  kv::runc().Cry = 4;
  // Irf 7 stopped the run just above; here it must not, which shows that Cry is examined before
  // Irf.
  php(1, 1).Irf = 7;
  kv::prepare_phase_pattern(1, 1);
  EXPECT_EQ(calls.front(), "generate_int(50,1,none,1)");
  fresh();
  kv::runc().Cry = 4;
  php(1, 1).UB_Given = true;
  kv::prepare_phase_pattern(1, 1);
  EXPECT_EQ(calls.front(), "generate_int(50,1,ub,1)");
  // A phase that does not contribute is not prepared.
  fresh();
  php(1, 1).Contrib = 0;
  kv::prepare_phase_pattern(1, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PhaseReflectionsTest, WorkingValuesOfThePattern) {
  fresh();
  php(1, 1).Npr = 5;
  auto& v = kv::params().Phase_Values;
  // Each parameter holds its own slot number, so an expected value names the slot it came from: U,
  // V and W are 3, 4 and 5.
  for (int32_t s = 1; s <= 60; ++s) v(1, s, 1) = float(s);
  for (int32_t i = 1; i <= 6; ++i) php(1, 1).Cell_Patt(i) = 10.0f * float(i);
  kv::prepare_phase_pattern(1, 1);
  const kv::ReflectionState& r = kv::reflections();
  // With the ratio flag not set to 1, lambda 2 takes the same three widths as lambda 1.
  EXPECT_EQ((std::array<float, 6>{r.Cag_U(1, 1), r.Cag_V(1, 1), r.Cag_W(1, 1), r.Cag_U(2, 1), r.Cag_V(2, 1),
                                  r.Cag_W(2, 1)}),
            (std::array<float, 6>{3, 4, 5, 3, 4, 5}));
  EXPECT_EQ(r.Cag_X(1), 0.0f);  // not profile 7
  // The cell lengths go on the diagonal. Each angle goes to the pair of axes it lies between: the
  // fourth value, 40, to (2,3), the fifth to (1,3) and the sixth to (1,2).
  EXPECT_EQ((std::array<float, 6>{r.Cell_Input(1, 1), r.Cell_Input(2, 2), r.Cell_Input(3, 3), r.Cell_Input(2, 3),
                                  r.Cell_Input(1, 3), r.Cell_Input(1, 2)}),
            (std::array<float, 6>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(r.Cell_Input(3, 2), 0.0f);  // upper triangle only
  // Own U, V, W for lambda 2; two profile-7 phases leave the later phase's X and Y.
  fresh();
  kv::runc().Nph = 2;
  contributes(2, 1);
  pat(1).Ratio_Negative_Flag = 1;
  for (int32_t k = 1; k <= 2; ++k) {
    php(k, 1).Npr = 7;
    // Values now encode phase and slot as 100 k + s: 243 is slot 43 of phase 2, and 215 is slot
    // 15. `v` and `r` were bound before the restart, so this relies on the restart resetting that
    // storage in place.
    for (int32_t s = 1; s <= 60; ++s) v(k, s, 1) = float(100 * k + s);
  }
  kv::prepare_phase_pattern(1, 1);
  // Cag_X and Cag_Y hold one value per pattern, so the second call overwrites what phase 1 stored;
  // swapping the calls would give 115 and 116.
  kv::prepare_phase_pattern(2, 1);
  EXPECT_EQ(r.Cag_U(2, 1), 243.0f);
  EXPECT_EQ(r.Cag_W(2, 1), 245.0f);
  EXPECT_EQ(r.Cag_X(1), 215.0f);
  EXPECT_EQ(r.Cag_Y(1), 216.0f);
}

TEST_F(PhaseReflectionsTest, UsableRangeOfThePattern) {
  struct Case {
    std::string name;
    float thmin, thmax;
    std::vector<std::pair<float, float>> excluded;
    float th1, th2, want1, want2;
  };
  // In the first case the region 0 to 12 covers Thmin = 5, so the low end moves to 12, while the
  // inner region 50 to 52 changes nothing. A requested range of 0 to 0 yields the full data range,
  // cut by the end regions. A width of 0.5 is reset and a width of 2 is kept; the limit between
  // them is not pinned here.
  const std::vector<Case> cases = {
      {"first region covers Thmin", 5, 120, {{0, 12}, {50, 52}}, 0, 100, 12, 100},
      {"region starting at Thmin", 5, 120, {{5, 12}}, 0, 0, 12, 120},
      {"region ending at Thmin", 5, 120, {{0, 5}}, 0, 0, 5, 120},
      {"last region covers Thmax", 5, 120, {{110, 130}}, 20, 125, 20, 110},
      {"last region ending at Thmax", 5, 120, {{110, 120}}, 0, 0, 5, 110},
      {"last region starting at Thmax", 5, 120, {{120, 130}}, 0, 0, 5, 120},
      {"narrow sub-range reset", 5, 120, {}, 20, 20.5f, 5, 120},
      {"sub-range kept", 5, 120, {}, 20, 22, 20, 22},
      {"sub-range below the data", 5, 120, {}, 2, 60, 5, 60},
      {"sub-range beyond the data", 5, 120, {}, 30, 150, 30, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::Pattern_Controls& q = pat(1);
    // The pattern is reused without a restart, so bounds from earlier cases remain in the table;
    // Nex is what limits the regions considered.
    q.Thmin = c.thmin, q.Thmax = c.thmax, q.Nex = int32_t(c.excluded.size());
    for (std::size_t i = 0; i < c.excluded.size(); ++i)
      q.Excl_Low(int32_t(i + 1)) = c.excluded[i].first, q.Excl_High(int32_t(i + 1)) = c.excluded[i].second;
    // Range_Low and Range_High are both request and result: the call overwrites them, so each case
    // must set them again.
    q.Range_Low = c.th1, q.Range_High = c.th2;
    kv::set_usable_range(1);
    EXPECT_FLOAT_EQ(q.Range_Low, c.want1);
    EXPECT_FLOAT_EQ(q.Range_High, c.want2);
  }
}

TEST_F(PhaseReflectionsTest, RadiationIndexAndScatteringTables) {
  struct Case {
    int32_t jtyp, irf;
    float lambda;
    int32_t pattern_index, want;
  };
  // With Irf ±4 and Jtyp 0, 2 or 4 the index follows the wavelength, rising as it shortens: 2.5
  // gives 1, 1.5406 gives 3, 0.5594 gives 5. The other rows take the pattern's own index, where 7
  // comes out as 5. Jtyp -1 gives 0 here.
  const std::vector<Case> cases = {
      {0, 4, 1.5406f, 0, 3}, {0, -4, 0.5594f, 0, 5}, {2, 4, 2.5f, 0, 1},   {4, 4, 0.71f, 0, 4},
      {1, 4, 1.5406f, 2, 2}, {0, 0, 1.5406f, 4, 4},  {0, 0, 1.0f, 7, 5},   {-1, 4, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.jtyp) + " " + std::to_string(c.irf) + " " + std::to_string(c.lambda));
    php(1, 1).Jtyp = c.jtyp, php(1, 1).Irf = c.irf, php(1, 1).Lambda = c.lambda;
    kv::setup().Anom_Col(1) = c.pattern_index;
    EXPECT_EQ(kv::phase_radiation_index(1, 1), c.want);
  }
  // The tables get |Nsc|, the index and |Jtyp|; none for Jbt 3 or profile matching without atoms.
  fresh();
  // Nsc -3 and Jtyp -1 reach the tables as 3 and 1, but the index is still chosen from the signed
  // Jtyp, hence the 0 in fifth place.
  pat(1).Nsc = -3, php(1, 1).Jtyp = -1, php(1, 1).Irf = 4, ph(1).Nat = 2;
  kv::prepare_phase_pattern(1, 1);
  EXPECT_EQ(calls.back(), "tables(1,1,2,3,0,1)");
  // Jbt 3 gets no tables even with two atoms, Jbt ±2 needs at least one atom, and Jbt 0 gets them
  // with none.
  for (const auto& [jbt, nat, listed] : std::vector<std::tuple<int32_t, int32_t, bool>>{
           {3, 2, false}, {-3, 0, false}, {2, 0, false}, {-2, 1, true}, {0, 0, true}}) {
    fresh();
    ph(1).Jbt = jbt, ph(1).Nat = nat;
    kv::prepare_phase_pattern(1, 1);
    // Calling back() on an empty vector is undefined, so emptiness is tested first; rfind from
    // position 0 is a prefix test.
    EXPECT_EQ(!calls.empty() && calls.back().rfind("tables", 0) == 0, listed) << jbt << " " << nat;
  }
}

TEST_F(PhaseReflectionsTest, InitialFormFactorsOfMultipolarAtoms) {
  ph(1).Nat = 3;
  atom(1, "Cu1", "MULT", 0, 0, 0);
  atom(2, "O1", "SPHE", 0, 0, 0);
  atom(3, "Ni1", "MPOL", 0, 0, 0);
  kv::prepare_phase_pattern(1, 1);
  const std::vector<std::string> l = listing();
  const std::vector<std::string> head = {
      "", " => Initial magnetic form-factor for atom: Cu1     MULT",
      "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ", ""};
  // Two listed atoms, each with 4 heading lines and 10 lines of values, make 28; the SPHE atom
  // adds nothing. This must be an ASSERT because the fixed indices below would otherwise run past
  // the end.
  ASSERT_GE(l.size(), 28u);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 4), head);
  // Ten lines of ten values: 2 s^2 for the multipolar terms, s^2 for the Gaussian sum.
  EXPECT_EQ(l[4], fio::line("(10f12.5)", 0.0002f, 0.0008f, 0.0018f, 0.0032f, 0.005f, 0.0072f, 0.0098f, 0.0128f,
                            0.0162f, 0.02f));
  // The last line starts at s = 0.91: 2 x 0.8281 = 1.6562. The MPOL atom ends on half these
  // values, so it went through the Gaussian sum.
  EXPECT_EQ(l[13], fio::line("(10f12.5)", 1.6562f, 1.6928f, 1.7298f, 1.7672f, 1.805f, 1.8432f, 1.8818f, 1.9208f,
                             1.9602f, 2.0f));
  EXPECT_EQ(l[15], " => Initial magnetic form-factor for atom: Ni1     MPOL");
  EXPECT_EQ(l.back(), fio::line("(10f12.5)", 0.8281f, 0.8464f, 0.8649f, 0.8836f, 0.9025f, 0.9216f, 0.9409f, 0.9604f,
                                0.9801f, 1.0f));
  EXPECT_EQ(l.size(), 28u);
}

TEST_F(PhaseReflectionsTest, ListingHeadersEverySixtyRowsOfThePattern) {
  fresh();
  kv::Deallocate_Refinement_Arrays();
  // The new limit takes effect only through the allocation that follows, so it is set between
  // freeing and allocating. The two phases need 70 rows together.
  kv::dims().MaxREFLX = 100;
  kv::Allocate_Refinement_Arrays();
  kv::runc().Nph = 2;
  contributes(2, 1);
  pat(1).Ls1 = 1;
  php(1, 1).Npr = 5, php(2, 1).Npr = 5;
  rows[1] = 40, rows[2] = 30;
  ASSERT_FALSE(stop_text([] { kv::prepare_phase_pattern(1, 1); }).has_value()) << shown().back();
  ASSERT_FALSE(stop_text([] { kv::prepare_phase_pattern(2, 1); }).has_value()) << shown().back();
  const std::vector<std::string> l = listing();
  const std::string head =
      "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta";
  // 70 rows plus two headers, each a heading and a blank line. Row j therefore sits at l[j + 1] up
  // to row 60, and at l[j + 3] after the second header.
  ASSERT_EQ(l.size(), 70u + 4u);
  EXPECT_EQ(l[0], head);
  EXPECT_EQ(l[1], "");
  // Row 41 (the first of phase 2) has no header; the next comes before row 61.
  EXPECT_EQ(l[42], fio::line("(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)", 41, 2, 41, -6, 3, 6, 11.25f, 12.25f, 41.5f, 14.25f,
                             15.25f, 16.25f));
  EXPECT_EQ(l[62], head);
  EXPECT_EQ(l[63], "");
  EXPECT_EQ(l[64].substr(0, 9), "   61   2");
  // After the listing the L-factor carries the multiplicity.
  const kv::Refinement_Arrays& a = kv::arrays();
  // The listing showed 41.5 for this row, so the weighting follows the printing. The
  // multiplicities are 1 + 41 mod 12 = 6, 1 + 12 mod 12 = 1 and 1 + 70 mod 12 = 11.
  EXPECT_FLOAT_EQ(a.REFS(41, 3, 1), 41.5f * 6.0f);
  EXPECT_FLOAT_EQ(a.REFS(12, 3, 1), 12.5f * 1.0f);
  EXPECT_FLOAT_EQ(a.REFS(70, 3, 1), 70.5f * 11.0f);
  // Without Ls1 nothing is listed, and the weighting still happens.
  fresh();
  rows[1] = 3;
  kv::prepare_phase_pattern(1, 1);
  EXPECT_TRUE(listing().empty());
  EXPECT_FLOAT_EQ(kv::arrays().REFS(2, 3, 1), 2.5f * 3.0f);
}

TEST_F(PhaseReflectionsTest, TheFourListingLayouts) {
  struct Case {
    int32_t npr, nvk;
    std::string head, line;
  };
  // Two choices give the four layouts: Npr 7 prints the three width columns instead of d-spacing
  // and the TOF pair, and a non-zero Nvk adds the IVK column. Row 1 has IVK 1 and multiplicity 2,
  // so exchanged columns would show. Headings are compared character for character.
  const std::vector<Case> cases = {
      {7, 1, "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA ",
       fio::line("(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)", 1, 2, 1, -1, 3, 1, 2, 1.25f, 2.25f, 1.5f, 0.125f, 0.25f,
                 0.5f)},
      {7, 0, "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ",
       fio::line("(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)", 1, 2, 1, -1, 3, 2, 1.25f, 2.25f, 1.5f, 0.125f, 0.25f, 0.5f)},
      {5, 2,
       "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      "
       "TOF_Beta",
       fio::line("(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)", 1, 2, 1, -1, 3, 1, 2, 1.25f, 2.25f, 1.5f, 4.25f, 5.25f, 6.25f)},
      {5, 0,
       "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta",
       fio::line("(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)", 1, 2, 1, -1, 3, 2, 1.25f, 2.25f, 1.5f, 4.25f, 5.25f, 6.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.npr) + " " + std::to_string(c.nvk));
    fresh();
    pat(1).Ls1 = 1;
    php(1, 1).Npr = c.npr;
    ph(1).Nvk = c.nvk;
    rows[1] = 1;
    kv::prepare_phase_pattern(1, 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{c.head, "", c.line}));
  }
}

TEST_F(PhaseReflectionsTest, StagesOfThePhaseLoopAreBound) {
  kv::bind_profile_setup_stages();
  kv::SetupStages& s = kv::setup_stages();
  EXPECT_TRUE(s.Phase_Profile_Block && s.Phase_Constraints && s.Phase_Reflections && s.Kernel_Choice);
  int32_t checked = 0;
  // The service is replaced after the stages were bound, yet the stage must reach the replacement:
  // it has to look the service up when it runs, not keep a copy from binding time.
  kv::profile_setup_services().check_kernel_choice = [&] { ++checked; };
  s.Kernel_Choice();
  EXPECT_EQ(checked, 1);
  // The built modules are bound by default, the form factors of multipolar atoms included.
  kv::reset_profile_setup_services();
  // The reset also drops the callback that refers to the local `checked`. The services are only
  // tested for being bound; none is called.
  const kv::ProfileSetupServices& d = kv::profile_setup_services();
  EXPECT_TRUE(d.Generate_Reflections && d.Read_Reflection_File && d.Generate_Reflections_Int &&
              d.Read_Integrated_Intensities && d.Read_Laue_Intensities && d.Write_Scattering_Tables &&
              d.check_kernel_choice && d.Cyl_Absorption_Coeffs);
  EXPECT_TRUE(d.Expsum_Form_Factor && d.Multipole_Terms_Entry);
}

}  // namespace
}  // namespace kv_test
