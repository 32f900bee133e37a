// The end of the run set-up: the global-search counts, the limits, search settings and names
// listing (golden blocks written by gfortran, tools/gen_setup_final_fixtures.py), the final
// checks (normal-matrix holes, zero counts, point budget, flipping-ratio pre-scaling) and the
// calculation modes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <filesystem>
#include <functional>
#include <set>

#include "kv_setup_phase_support.h"
#include "murvlib/murv_scattering_tables.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_state.h"

namespace kv_test {
namespace {

using kv::ph;
using kv::php;

kv::Param_State& ps() { return kv::params(); }

// Base fixture of the suite: a one-pattern run with the code numbers taken as decoded, plus
// helpers that fill in a named model, annealing controls and golden blocks. The tests set global
// program state directly, call one stage and read back the listing, the summary, the shown
// messages or the stop text.
class FinalSetupTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The services are a global object, so they are emptied here as well as in TearDown; a
    // function left by another test would otherwise be called from this one.
    kv::final_setup_services() = kv::FinalSetupServices{};
    start(1);
    kv::program().Codes_Decoded = true;  // the second decoding has run: numbers in the number arrays
  }
  void TearDown() override {
    // Tests install lambdas that hold references to their locals or to the fixture. Dropping them
    // before the fixture goes away keeps a later call from reaching dead objects.
    kv::final_setup_services() = kv::FinalSetupServices{};
    SetupTest::TearDown();
  }
  // Phase 1 with the atoms O1 and Cu12, parameters Scale (1), X of O1 (2), a (3), B of Cu12 (4).
  void named_model() {
    ph(1).Nat = 2;
    kv::atom(1).Atom_Label = "O1";
    kv::atom(2).Atom_Label = "Cu12";
    kv::php(1, 1).Contrib = 1;
    ps().Phase_Numbers(1, kv::PS_Scale, 1) = 1;
    ps().Atom_Numbers(1, kv::AS_X) = 2;
    ps().Phase_Numbers(1, kv::PS_Cell_A, 1) = 3;
    ps().Atom_Numbers(2, kv::AS_Biso) = 4;
    php(1, 1).Cell_Patt(1) = 5.4321f;
    kv::codes().Laue(1) = 1;
    kv::codes().Refined_Count = 4;
    kv::Refinement_Arrays& a = kv::arrays();
    // Parameter 3 is the cell length a and starts at 0 although Cell_Patt(1) is 5.4321. The
    // difference is deliberate: the names listing must first refresh the cell value, and a listed
    // 0 would show that it did not.
    a.VALX(1) = 1.234e-3f, a.VALX(2) = 0.125f, a.VALX(3) = 0.0f, a.VALX(4) = -0.75f;
  }
  // Puts the run in Cry 3 with fixed temperatures and counts; the five arguments are what the
  // golden blocks vary. Three switch positions (5, 12, 40) are filled in whatever `switches` says,
  // so a case with 0 or -2 also shows how the listing treats positions that are present but not
  // counted.
  void annealing(int32_t initconf, int32_t iswap, int32_t switches, int32_t nscalef, int32_t nalgor) {
    kv::Run_Controls& r = kv::runc();
    r.Cry = 3, r.T_ini = 7.5f, r.Anneal = 0.9f, r.Accept = 0.5f, r.NumTemps = 90, r.Nconfg = 20;
    r.Num_Ref = 123, r.NumThCyc = 15, r.Nsolu = 1;
    r.InitConf = initconf, r.ISwap = iswap, r.Var_Real_Imag = switches, r.Nscalef = nscalef, r.NAlgor = nalgor;
    r.Real_Imag_Switch(1) = 5, r.Real_Imag_Switch(2) = 12, r.Real_Imag_Switch(3) = 40;
  }
  // Uses at(), so a misspelt block name throws and fails the test instead of comparing with an
  // empty block.
  std::vector<std::string> golden(const std::string& name) { return blocks_.at(name); }
  std::map<std::string, std::vector<std::string>> blocks_ = fixture_blocks("setup_final_blocks.txt");
};

// Lines of l from the first equal to `from`, n of them (empty when not there).
std::vector<std::string> lines_from(const std::vector<std::string>& l, const std::string& from, std::size_t n) {
  // Matches a whole line, first occurrence only. With 10 lines, a match at index 8 and n = 3, two
  // lines remain and the result is empty, so the comparison with a non-empty golden block fails
  // rather than reading past the end.
  auto at = std::find(l.begin(), l.end(), from);
  if (at == l.end() || std::size_t(l.end() - at) < n) return {};
  return {at, at + std::ptrdiff_t(n)};
}
// The golden block without its leading empty line (the listing's previous line is not ours).
std::vector<std::string> tail(std::vector<std::string> v) {
  // Removes one leading empty line at most. The callers then take front() of the result, so a
  // golden block must hold at least one more line.
  if (!v.empty() && v.front().empty()) v.erase(v.begin());
  return v;
}

// ---- listing blocks ---------------------------------------------------------------------------

TEST_F(FinalSetupTest, LimitsByParameterNumberWithStepAndFlagByRow) {
  kv::Refinement_Arrays& a = kv::arrays();
  kv::runc().Nre = 3;
  // Row i of the limits table names a parameter through ILI, and the two kinds of array are
  // indexed differently: DVX and JPOUT by row, VLIM1 and VLIM2 by parameter number. Row 1 is
  // therefore parameter 4, with step 0.05 from DVX(1) and limits -1.5 to 2.25 from VLIM1(4) and
  // VLIM2(4). The numbers are out of order so that mixing up the two indices changes the listing.
  const int32_t rows[3] = {4, 2, 7};
  const float step[3] = {0.05f, 0.2f, 1.5f};
  for (int32_t i = 1; i <= 3; ++i) a.ILI(i) = rows[i - 1], a.DVX(i) = step[i - 1], a.JPOUT(i) = i == 2 ? 1 : 0;
  a.VLIM1(2) = 0.1f, a.VLIM2(2) = 0.9f, a.VLIM1(4) = -1.5f, a.VLIM2(4) = 2.25f, a.VLIM1(7) = 10.0f,
  a.VLIM2(7) = 123.4567f;
  kv::write_limits_and_names();
  const std::vector<std::string> l = listing();
  const std::vector<std::string> g = tail(golden("limits3"));
  EXPECT_EQ(lines_from(l, g.front(), g.size()), g);
  EXPECT_EQ(l.back(), "  ");
  EXPECT_EQ(shown().back(), " => End of preliminary calculations !");
}

TEST_F(FinalSetupTest, NoLimitsNoNamesStillEndsThePreliminaryCalculations) {
  kv::write_limits_and_names();  // Nre 0, Cry 0, no refined parameter
  EXPECT_EQ(listing(), std::vector<std::string>{"  "});
  EXPECT_EQ(shown().back(), " => End of preliminary calculations !");
}

TEST_F(FinalSetupTest, MontecarloBlockWithAndWithoutScaleLine) {
  for (int32_t nscalef : {0, 1}) {
    // The whole listing is compared with the golden block below, so both values of nscalef need a
    // run that starts with an empty listing.
    restart();
    start(1);
    kv::Run_Controls& r = kv::runc();
    r.Cry = 2, r.Nconfg = 5000, r.Num_Ref = 123, r.Nsolu = 3, r.Nscalef = nscalef;
    kv::write_limits_and_names();
    std::vector<std::string> l = listing();
    l.pop_back();  // the closing "  "
    EXPECT_EQ(l, golden("montecarlo" + std::to_string(nscalef))) << nscalef;
  }
}

TEST_F(FinalSetupTest, AnnealingBlockOverItsSwitches) {
  struct Case {
    const char* golden;
    int32_t initconf, iswap, switches, nscalef, nalgor;
  };
  // The numbers after the block name are initconf, iswap, switches, nscalef and nalgor, in the
  // order annealing() takes them.
  for (const Case& c : {Case{"anneal_random", 0, 1, 3, 1, 0}, Case{"anneal_read", 1, 0, 0, 0, 1},
                        Case{"anneal_negative", 0, 0, -2, 0, 0}}) {
    restart();
    start(1);
    annealing(c.initconf, c.iswap, c.switches, c.nscalef, c.nalgor);
    kv::write_limits_and_names();
    std::vector<std::string> l = listing();
    l.pop_back();
    EXPECT_EQ(l, golden(c.golden)) << c.golden;
  }
}

TEST_F(FinalSetupTest, NamesAndInitialValuesWithTheCellRefreshed) {
  for (int32_t cry : {0, 3}) {
    restart();
    start(1);
    // Set once more because the run has been started over since SetUp; named_model() stores
    // parameter numbers, not undecoded codes.
    kv::program().Codes_Decoded = true;
    named_model();
    // This call is also what sets Cry to 3; without it the run stays at Cry 0 and is compared with
    // the other block.
    if (cry == 3) annealing(0, 0, 0, 0, 0);
    kv::write_limits_and_names();
    const std::vector<std::string> l = listing();
    const std::vector<std::string> g = tail(golden(cry == 0 ? "names_cry0" : "names_cry3"));
    EXPECT_EQ(lines_from(l, g.front(), g.size()), g) << cry;
    // The refreshed value must be stored in VALX, not just printed: named_model() left 0 there.
    EXPECT_FLOAT_EQ(kv::arrays().VALX(3), 5.4321f);
  }
}

TEST_F(FinalSetupTest, UnrefinedAtomFlagsAreSetBeforeTheListing) {
  kv::runc().Nph = 2;
  ph(1).Nat = 1, ph(2).Nat = 1;
  // Atoms are numbered through the phases. Phase 1 has one atom, so atom 2 is the first atom of
  // phase 2.
  ps().Atom_Numbers(2, kv::AS_X) = 1;  // phase 2 refines an atom, phase 1 none
  kv::codes().Refined_Count = 1;
  kv::write_limits_and_names();
  EXPECT_TRUE(kv::codes().No_Atom_Refinement(1));
  EXPECT_FALSE(kv::codes().No_Atom_Refinement(2));
}

TEST_F(FinalSetupTest, PhaseOneCutKeepsPhasesTenToSixteen) {
  // A "_ph1" suffix is cut, together with a pattern suffix behind it, but "_ph10" and "_ph16"
  // begin with the same characters and must survive whole. A name with a pattern and no phase is
  // kept too. The two short results are expected right-aligned to eight characters: three blanks
  // before Scale, four before X_O1.
  const std::pair<const char*, const char*> cases[] = {
      {"Scale_ph1_pat1", "   Scale"},  {"X_O1_ph1", "    X_O1"},       {"X_O1_ph10", "X_O1_ph10"},
      {"Y_O1_ph16", "Y_O1_ph16"},      {"Biso_Cu12_ph1", "Biso_Cu12"}, {"Occ_Oxygen1_ph1_pat1", "Occ_Oxygen1"},
      {"Zero_pat1", "Zero_pat1"},      {"Scale_ph12_pat1", "Scale_ph12_pat1"}};
  for (const auto& [name, cut] : cases) {
    const std::string got = kv::cut_phase_one_suffix(name);
    // The result is padded to 20 characters whatever was cut, so the comparison below trims it
    // first; the leading blanks of the expected names still count.
    EXPECT_EQ(got.size(), 20u);
    EXPECT_EQ(fio::trim_view(got), std::string(cut)) << name;
  }
}

TEST_F(FinalSetupTest, CellValuesRefreshedByLaueClass) {
  kv::Refinement_Arrays& a = kv::arrays();
  // The classes sit on both sides of the hexagonal range 8 to 12, so a bound that is off by one at
  // either end shows up.
  for (int32_t laue : {1, 7, 8, 12, 13, 14}) {
    // The value -1 marks a parameter that was not refreshed; the cell values, 10 to 60, cannot be
    // mistaken for it.
    for (int32_t i = 0; i <= 10; ++i) a.VALX(i) = -1.0f;
    kv::codes().Laue(1) = laue;
    for (int32_t i = 1; i <= 6; ++i) {
      ps().Phase_Numbers(1, kv::PS_Cell_A + i - 1, 1) = i;
      php(1, 1).Cell_Patt(i) = 10.0f * float(i);
    }
    kv::refresh_cell_values();
    // For the hexagonal classes just a and c are taken. With Laue 8 the six values end as 10, -1,
    // 30, -1, -1, -1; with Laue 7 they end as 10, 20, 30, 40, 50, 60.
    const bool hex = laue >= 8 && laue <= 12;
    for (int32_t i = 1; i <= 6; ++i) {
      const bool taken = !hex || i == 1 || i == 3;
      EXPECT_FLOAT_EQ(a.VALX(i), taken ? 10.0f * float(i) : -1.0f) << "Laue " << laue << " parameter " << i;
    }
  }
}

TEST_F(FinalSetupTest, CellValuesOfEveryPhaseAndPattern) {
  restart();
  start(2);
  kv::runc().Nph = 2;
  // The Laue class belongs to the phase and the cell to the phase and pattern. Phase 1 is
  // hexagonal and phase 2 is not, so slot b is refreshed for phase 2 (parameter 5 becomes 7.5) and
  // left alone for phase 1, where parameter 7 keeps 2.0 although the cell holds 3.0.
  kv::codes().Laue(1) = 9, kv::codes().Laue(2) = 3;
  ps().Phase_Numbers(2, kv::PS_Cell_B, 2) = 5;
  ps().Phase_Numbers(1, kv::PS_Cell_C, 2) = 6;
  ps().Phase_Numbers(1, kv::PS_Cell_B, 1) = 7;  // hexagonal: b is not refreshed
  php(2, 2).Cell_Patt(2) = 7.5f, php(1, 2).Cell_Patt(3) = 12.25f, php(1, 1).Cell_Patt(2) = 3.0f;
  kv::arrays().VALX(7) = 2.0f;
  kv::refresh_cell_values();
  EXPECT_FLOAT_EQ(kv::arrays().VALX(5), 7.5f);
  EXPECT_FLOAT_EQ(kv::arrays().VALX(6), 12.25f);
  EXPECT_FLOAT_EQ(kv::arrays().VALX(7), 2.0f);
}

TEST_F(FinalSetupTest, SearchCountsOnBothFilesAndTheirStops) {
  kv::runc().Nre = 3;
  kv::write_annealing_count();
  kv::write_montecarlo_count();
  const std::vector<std::string> want = {" => Simulated Annealing for a number of   3 parameters",
                                         " => Montecarlo search for a number of   3 parameters"};
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(summary(), want);
  // After the restart Nre is back at 0, and a search over no parameters has to stop the run
  // instead of writing a count.
  restart();
  start(1);
  EXPECT_EQ(stop_text(kv::write_annealing_count), "Simulated Annealing for 0 parameters???");
  EXPECT_EQ(stop_text(kv::write_montecarlo_count), "Montecarlo search for 0 parameters???");
}


// ---- calculation modes ------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  int32_t npatt;
  // Runs after the loop has set Opt to true and Nph to 1, so a case can override either of them.
  std::function<void()> model;
  std::vector<int32_t> patt;  // Cal_Mode_Patt of the patterns
  int32_t phase1;             // Cal_Mode_Phase(1) afterwards
};

// Phase j contributing to pattern p with its profile function and radiation.
void in_pattern(int32_t j, int32_t p, int32_t npr, int32_t jtyp) {
  php(j, p).Contrib = 1, php(j, p).Npr = npr, php(j, p).Jtyp = jtyp;
}

TEST_F(FinalSetupTest, CalculationModesByPhaseAndPattern) {
  // The pattern mode is 0 for a few ordinary phases and 10 where the contributing phases have Npr
  // 7; a pattern without a contributing phase gets 10 as well. With sixteen phases of one mode
  // that mode is added: neutrons give 0 + 1 = 1, X-rays with Npr 7 give 10 + 5 = 15. The last
  // column is the mode of phase 1 after the last pattern has been handled.
  const ModeCase cases[] = {
      {"no optimisation", 2, [] { kv::runc().Opt = false, in_pattern(1, 1, 5, 1), in_pattern(1, 2, 5, 1); }, {0, 0}, 0},
      {"neutron phase, Npr 5", 1, [] { in_pattern(1, 1, 5, 1); }, {0}, 1},
      {"Npr 7 everywhere", 1, [] { in_pattern(1, 1, 7, 1); }, {10}, 1},
      {"no phase contributes", 1, [] {}, {10}, 0},
      {"magnetic phase", 1, [] { kv::ph(1).Jbt = 1, in_pattern(1, 1, 5, 0); }, {0}, 2},
      {"Jtyp -1, Jbt 0", 1, [] { in_pattern(1, 1, 5, -1); }, {0}, 0},
      {"Jtyp -1, Jbt 4", 1, [] { kv::ph(1).Jbt = 4, in_pattern(1, 1, 5, -1); }, {0}, 4},
      {"Jbt 4, X-rays", 1, [] { kv::ph(1).Jbt = 4, in_pattern(1, 1, 5, 2); }, {0}, 7},
      {"X-rays with a strain model", 1, [] { kv::ph(1).Strain_Model = 2, in_pattern(1, 1, 12, 0); }, {0}, 6},
      {"Npr 7 with Uni 1", 1, [] { kv::pat(1).Uni = 1, in_pattern(1, 1, 7, 1); }, {10}, 3},
      {"16 neutron phases", 1,
       [] {
         kv::runc().Nph = 16;
         for (int32_t j = 1; j <= 16; ++j) in_pattern(j, 1, 5, 1);
       },
       {1}, 1},
      {"16 X-ray phases, Npr 7", 1,
       [] {
         kv::runc().Nph = 16;
         for (int32_t j = 1; j <= 16; ++j) in_pattern(j, 1, 7, 0);
       },
       {15}, 5},
      {"second pattern sees stale slots", 3,
       [] {
         kv::runc().Nph = 16;
         for (int32_t j = 1; j <= 16; ++j) in_pattern(j, 1, 5, 1);
         // Cal_Mode_Phase has one slot per phase and none per pattern, so phases that do not
         // contribute to pattern 2 still show what pattern 1 left. The sixteen slots agree and the
         // pattern gets mode 1. In pattern 3 slot 1 turns to 5, the slots differ, and the pattern
         // mode falls back to 0.
         in_pattern(1, 2, 5, 1);  // the fifteen others keep pattern 1's mode 1
         in_pattern(1, 3, 5, 0);  // now slot 1 holds 5 beside fifteen 1s
       },
       {1, 1, 0}, 5},
  };
  for (const ModeCase& c : cases) {
    restart();
    start(c.npatt);
    kv::runc().Opt = true;
    kv::runc().Nph = 1;
    c.model();
    // Filling the array up to NPATT lets the check of slot npatt + 1 prove that unused patterns
    // are reset too. That check needs NPATT to be at least 4, as one case has three patterns.
    for (int32_t p = 1; p <= kv::NPATT; ++p) kv::setup().Cal_Mode_Patt(p) = 99;  // cleared first
    kv::Write_Calc_Mode();
    for (int32_t p = 1; p <= c.npatt; ++p) EXPECT_EQ(kv::setup().Cal_Mode_Patt(p), c.patt[std::size_t(p - 1)]) <<
        c.name << " pattern " << p;
    EXPECT_EQ(kv::setup().Cal_Mode_Patt(c.npatt + 1), 0) << c.name;
    EXPECT_EQ(kv::setup().Cal_Mode_Phase(1), c.phase1) << c.name;
  }
}

TEST_F(FinalSetupTest, CalculationModeListing) {
  kv::runc().Opt = true;
  in_pattern(1, 1, 5, 1);
  kv::runc().Nph = 16;
  for (int32_t j = 1; j <= 16; ++j) in_pattern(j, 1, 5, 1);
  kv::Write_Calc_Mode();
  EXPECT_EQ(listing(), (std::vector<std::string>{" ", " => Optimizations for routine tasks applied:",
                                                 " => Calculation mode for patter#:   1  CM_NEUTRONS_N  ", " "}));
  restart();
  start(2);
  kv::Write_Calc_Mode();  // Opt false
  EXPECT_EQ(listing(), (std::vector<std::string>{" ", " => No optimization for routine tasks"}));
  // The names of the modes, 15 characters each; an unknown mode lists blanks.
  for (const auto& [m, name] : {std::pair{0, "CM_GENERAL     "}, {5, "CM_XRAYS       "}, {9, "CM_GENERAL     "},
                                {11, "PV_NEUTRONS_N  "}, {18, "PV_PROFILEMATCH"}, {19, "               "}})
    EXPECT_EQ(kv::calc_mode_name(m), name) << m;
}

// ---- final checks ----------------------------------------------------------------------------

TEST_F(FinalSetupTest, EveryParameterFoundInTheSearchOrder) {
  kv::runc().Nph = 2;
  ph(1).Nat = 2, ph(2).Nat = 1;
  ph(2).Mag_Dom_Set = 1;
  kv::model().Domain_Sets(1).Num_Dom = 2;
  // The last place the search can look in this model: second code of the second domain. A loop
  // that ended one domain or one code early would report number 5 as a hole.
  kv::model().Domain_Sets(1).Dom_Par(2, 2) = 5;  // held only by a domain code
  ps().Global_Numbers(kv::GS_Zero, 1) = 1;
  ps().Phase_Numbers(2, kv::PS_Scale, 1) = 2;
  ps().Atom_Numbers(1, kv::AS_X) = 2;  // also a phase slot: found there first
  ps().Atom_Numbers(2, kv::AS_Occ) = 3;
  ps().Atom_Numbers(3, kv::AS_Biso) = 4;
  ps().Atom_Numbers(3, kv::AS_Y) = 4;  // counted once
  ph(1).Nvk = 1;
  ps().Kvec_Numbers(1, 1, 3) = 3;  // already an atom's
  kv::codes().Refined_Count = 5;
  EXPECT_EQ(kv::find_normal_matrix_holes(), 0);
  // Counts the parameters first found in an atom of the phase. Phase 1 has numbers 2 and 3 on its
  // atoms, but 2 is met earlier as the scale of phase 2, so 3 alone counts. Number 4 stands in two
  // slots of atom 3 and counts once for phase 2.
  EXPECT_EQ(kv::setup().Refined_Atom_Count(1), 1);
  EXPECT_EQ(kv::setup().Refined_Atom_Count(2), 1);
  // This count ignores the search order: number 2 counts for phase 1 through its atom and for
  // phase 2 through its scale. Number 1, the zero shift, belongs to the pattern and counts for
  // neither.
  kv::count_phase_parameters();
  EXPECT_EQ(kv::setup().NPAR_PHASE(1), 2);  // 2 and 3
  EXPECT_EQ(kv::setup().NPAR_PHASE(2), 3);  // 2, 4 and 5
  EXPECT_EQ(stop_text(kv::final_checks), std::nullopt);
}

TEST_F(FinalSetupTest, MissingParameterStopsWithBothLines) {
  ps().Global_Numbers(kv::GS_Zero, 1) = 1;
  ps().Global_Numbers(kv::GS_Zero, 1) = 1;
  ps().Phase_Numbers(1, kv::PS_Scale, 1) = 3;
  // Numbers 1 and 3 are in use and 4 are claimed, so 2 and 4 are the holes. Both are listed before
  // the run stops, which is why the listing is compared after the stop.
  kv::codes().Refined_Count = 4;
  EXPECT_EQ(stop_text(kv::final_checks), " Hole(s) in the Normal Matrix");
  const std::vector<std::string> l = listing();
  EXPECT_EQ(l, (std::vector<std::string>{" => Hole in the matrix!, element   2in the Normal matrix is missing",
                                         " => Hole in the matrix!, element   4in the Normal matrix is missing"}));
  int32_t messages = 0;
  int32_t named = 0;
  for (const std::string& m : shown()) {
    messages += m.find("Hole in the matrix!, missing element:") != std::string::npos;
    named += m.find("refines these numbers: the codes must number the 4 refined parameters from 1 without a gap") !=
             std::string::npos;
  }
  EXPECT_EQ(messages, 2);
  // The message about each hole is shown twice here, while the explanation of the numbering comes
  // once for the whole set.
  EXPECT_EQ(named, 1);
}

TEST_F(FinalSetupTest, HolesSearchedOnlyBelowCryTwo) {
  kv::codes().Refined_Count = 1;  // parameter 1 is nowhere
  // The sign of Cry does not matter: -2 skips the search like 2, and -1 stops like 1. The hole
  // stays in place through both loops, so Cry alone decides the outcome.
  for (int32_t cry : {2, 3, 4, -2}) {
    kv::runc().Cry = cry;
    EXPECT_EQ(stop_text(kv::final_checks), std::nullopt) << cry;
  }
  for (int32_t cry : {0, 1, -1}) {
    kv::runc().Cry = cry;
    EXPECT_EQ(stop_text(kv::final_checks), " Hole(s) in the Normal Matrix") << cry;
  }
}

TEST_F(FinalSetupTest, ZeroCountsRepairedForCryZeroProfilePatterns) {
  struct Case {
    int32_t cry;
    bool integrated;
    bool repaired;
  };
  // The repair needs both Cry 0 and a profile pattern; the second and third cases break one
  // condition each and expect the data untouched and the listing empty.
  for (const Case& c : {Case{0, false, true}, Case{0, true, false}, Case{1, false, false}}) {
    restart();
    start(1);
    kv::runc().Cry = c.cry;
    kv::pat(1).Integrated_Flag = c.integrated;
    kv::data().NPTS(1) = 3;
    kv::Refinement_Arrays& a = kv::arrays();
    const float v[3] = {1.0e-6f, 1.1e-6f, 0.0f};
    for (int32_t i = 1; i <= 3; ++i) a.TXV(i, 1) = 10.0f + float(i), a.Y(i, 1) = 0.0f, a.VAR(i, 1) = v[i - 1];
    // Gives point 3 an ordinary variance. Point 1 lies at the threshold of 1.0e-6 and point 2 just
    // above it, so point 1 is the one repaired, and it is listed at 10 + 1 = 11.0.
    a.VAR(3, 1) = 4.0f;
    EXPECT_EQ(stop_text(kv::final_checks), std::nullopt);
    EXPECT_FLOAT_EQ(a.VAR(1, 1), c.repaired ? 1.0e6f : 1.0e-6f);
    EXPECT_FLOAT_EQ(a.Y(1, 1), c.repaired ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(a.VAR(2, 1), 1.1e-6f);  // above the threshold: kept
    const std::vector<std::string> l = listing();
    if (c.repaired)
      EXPECT_EQ(l, std::vector<std::string>{" => Zero counts at step no.      1 at 2theta/TOF/E(KeV):        11.0000  "
                                            "Intensity fixed to 1.0 and variance to 1E6"});
    else
      EXPECT_TRUE(l.empty());
  }
}

TEST_F(FinalSetupTest, PointBudgetStopsAtEquality) {
  kv::NREF(1, 1) = 30;
  kv::integrated().NREF_PHASE(1, 1) = 20;
  // The points and both reflection counts share one budget of 8000. Here 7949 + 30 + 20 = 7999
  // passes; one more point makes 8000, and reaching the budget already stops the run.
  kv::data().NPTS(1) = 8000 - 50 - 1;
  EXPECT_EQ(stop_text(kv::final_checks), std::nullopt);
  kv::data().NPTS(1) = 8000 - 50;
  EXPECT_EQ(stop_text(kv::final_checks), " Too many reflections or too many points!");
}

TEST_F(FinalSetupTest, FixedScalePhasesUseProfileIntensities) {
  kv::runc().Nph = 2;
  ph(1).Jbt = -2, ph(2).Jbt = 2;
  php(1, 1).Irf = 4, php(2, 1).Irf = 0;
  int32_t calls = 0;
  // The counter is a local of this test and hides the fixture's own `calls`. The lambda holds a
  // reference to it, which TearDown drops with the services.
  kv::final_setup_services().Simulate_Flipping_Ratios = [&](int32_t, std::array<float, 16>&) { ++calls; };
  kv::final_checks();
  EXPECT_EQ(php(1, 1).Irf, 2);
  EXPECT_EQ(php(2, 1).Irf, 2);
  EXPECT_EQ(calls, 0);  // an |Jbt| 2 phase raises no flipping-ratio flag
}

// Replaces the flipping-ratio simulation by a function that returns ratio_ and counts its calls,
// so the scaling rules of final_checks() can be tested with chosen ratios.
class FlippingTest : public FinalSetupTest {
 protected:
  void SetUp() override {
    FinalSetupTest::SetUp();
    // Has to follow the base SetUp, which empties the services and starts the run; armed earlier,
    // the function would be wiped again.
    arm();
  }
  // A new run of npatt patterns whose phase 1 has flipping ratios in pattern 1.
  void again(int32_t npatt = 1) {
    // A new run needs the phase's Irf and the service set again. The members ratio_ and calls_
    // belong to the fixture and carry over, so calls_ adds up over the runs of one test.
    restart();
    start(npatt);
    kv::program().Codes_Decoded = true;
    arm();
  }
  void arm() {
    php(1, 1).Irf = 4;
    kv::final_setup_services().Simulate_Flipping_Ratios = [this](int32_t p, std::array<float, 16>& r) {
      ++calls_;
      EXPECT_EQ(p, 1);
      // ratio_ is read when the function is called, so a test may set it after arm(). Element 0 is
      // the ratio of phase 1 and ends up in Flip_Ratio(1).
      r[0] = ratio_;
    };
  }
  // The scale (refined, 2.0), slot 12 (refined, 0.5) and slot 2 (fixed, 3.0) of the phase.
  void refined_scale() {
    ps().Phase_Numbers(1, 1, 1) = 1, ps().Phase_Values(1, 1, 1) = 2.0f;
    ps().Phase_Numbers(1, 12, 1) = 2, ps().Phase_Values(1, 12, 1) = 0.5f;
    ps().Phase_Values(1, 2, 1) = 3.0f;
    // Gives number 3 a holder, so that 1 to 3 have no gap; otherwise final_checks() would stop at
    // the hole search before it came to the scaling.
    ps().Global_Numbers(1, 1) = 3;
    kv::codes().Refined_Count = 3;
  }
  // A magnetic atom with every moment component 4.0 and refined.
  void refined_moments(int32_t jbt, int32_t icod = 1) {
    ph(1).Jbt = jbt, ph(1).Nat = 1;
    kv::atom(1).N_t = icod;
    // Slots 6 to 11 get the numbers 1 to 6, again without a gap. The phase scale stays fixed,
    // which is what sends the scaling to the moments.
    for (int32_t s = 6; s <= 11; ++s) ps().Atom_Values(1, s) = 4.0f, ps().Atom_Numbers(1, s) = s - 5;
    kv::codes().Refined_Count = 6;
  }
  float ratio_ = 1.0f;
  int32_t calls_ = 0;
};

TEST_F(FlippingTest, ScaleSlotsScaledOnlyOutsideHalfToOneAndAHalf) {
  for (float r : {1.4f, 0.6f, 1.6f, 0.4f}) {
    again();
    refined_scale();
    ratio_ = r;
    kv::final_checks();
    // A ratio between 0.5 and 1.5 is close enough to leave the scales alone. With 1.6 the refined
    // slots go from 2.0 to 3.2 and from 0.5 to 0.8; with 1.4 they stay. The ratio itself is stored
    // in both cases.
    const bool scaled = r > 1.5f || r < 0.5f;
    EXPECT_FLOAT_EQ(ps().Phase_Values(1, 1, 1), scaled ? 2.0f * r : 2.0f) << r;
    EXPECT_FLOAT_EQ(ps().Phase_Values(1, 12, 1), scaled ? 0.5f * r : 0.5f) << r;
    EXPECT_FLOAT_EQ(ps().Phase_Values(1, 2, 1), 3.0f) << r;  // fixed: kept
    EXPECT_FLOAT_EQ(kv::setup().Flip_Ratio(1), r);
  }
}

TEST_F(FlippingTest, RatioOfZeroScalesNothingAndSaysSo) {
  refined_scale();
  // Zero lies outside the band, but multiplying by it would wipe out the scale, so it is reported
  // instead of applied.
  ratio_ = 0.0f;
  kv::final_checks();
  EXPECT_FLOAT_EQ(ps().Phase_Values(1, 1, 1), 2.0f);
  EXPECT_EQ(listing(), std::vector<std::string>{" => Flipping ratios of phase  1 not usable: no scaling"});
}

TEST_F(FlippingTest, MomentsScaledByTheRootWithoutARefinedScale) {
  struct Case {
    int32_t jbt, icod;
    std::vector<int32_t> scaled;  // moment slots multiplied
  };
  // The moments take the square root of the ratio: 2.25 gives 1.5, and 4.0 becomes 6.0. A positive
  // Jbt of 1 or 10 scales the six slots, its negative just slots 6 and 9. An atom with N_t 0 or a
  // phase with Jbt 0 keeps its values.
  const Case cases[] = {{1, 1, {6, 7, 8, 9, 10, 11}}, {10, 3, {6, 7, 8, 9, 10, 11}}, {-1, 1, {6, 9}},
                        {-10, 3, {6, 9}},               {1, 0, {}},                     {0, 1, {}}};
  for (const Case& c : cases) {
    again();
    refined_moments(c.jbt, c.icod);
    ratio_ = 2.25f;
    kv::final_checks();
    for (int32_t s = 6; s <= 11; ++s) {
      const bool want = std::find(c.scaled.begin(), c.scaled.end(), s) != c.scaled.end();
      EXPECT_FLOAT_EQ(ps().Atom_Values(1, s), want ? 6.0f : 4.0f) << "Jbt " << c.jbt << " slot " << s;
    }
  }
}

TEST_F(FlippingTest, MagneticScaledPhaseKeepsItsScale) {
  refined_scale();
  // The ratio of 2.0 is outside the band and the scale is refined, so Jbt -1 is the one thing that
  // keeps the scale at 2.0 instead of 4.0.
  ph(1).Jbt = -1;
  ratio_ = 2.0f;
  kv::final_checks();
  EXPECT_FLOAT_EQ(ps().Phase_Values(1, 1, 1), 2.0f);
}

TEST_F(FlippingTest, NoScalingWithDomainsSeveralPatternsLaueDataOrCryFour) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"domains", [] { kv::runc().Magnetic_Domains_Present = true; }},
      {"Laue", [] { kv::pat(1).Uni = 10; }},
      {"Cry 4", [] { kv::runc().Cry = 4; }},
  };
  for (const auto& [name, edit] : cases) {
    again();
    refined_scale();
    ratio_ = 3.0f;
    // Applied last, on a run that would otherwise be scaled by 3.0, so the edit alone explains why
    // the simulation is not called.
    edit();
    kv::final_checks();
    EXPECT_EQ(calls_, 0) << name;
    EXPECT_FLOAT_EQ(ps().Phase_Values(1, 1, 1), 2.0f) << name;
  }
  again(2);
  refined_scale();
  kv::final_checks();
  EXPECT_EQ(calls_, 0) << "two patterns";
}


TEST_F(FinalSetupTest, CalculationJobEndsBeforeTheChecksAndKeepsTheTables) {
  for (int32_t job : {0, 2}) {
    restart();
    calls.clear();
    start(1);
    kv::pat(1).Job = job;
    kv::pat(1).Thmin = 10.0f, kv::pat(1).Step = 1.0f, kv::pat(1).Thmax = 20.0f;
    // Eleven points, from 10 to 20 in steps of 1, to agree with the limits set on the pattern
    // above.
    write_free_data("pat1.dat", 10.0f, 1.0f, 11);
    kv::front().Data_File_Ext(1) = ".dat";
    record_stages();
    kv::bind_final_setup_stages();
    // A marker: the final checks recount the phase's parameters and bring it to 0, so a 7 that
    // survives with Job 2 shows that the run ended before them.
    kv::setup().NPAR_PHASE(1) = 7;
    kv::Conditions_Of_Run();
    const std::vector<std::string> l = listing();
    EXPECT_EQ(contains(l, " => No optimization for routine tasks"), job == 0) << job;
    EXPECT_EQ(kv::setup().NPAR_PHASE(1), job == 0 ? 0 : 7) << job;
    EXPECT_EQ(murv::scattering_tables_state.Element_Table.allocated(), job != 0) << job;
  }
}

// ---- per-phase counts over the control files of the reader's tests --------------------------

class FixtureCountTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    kv::bind_resolution_reader();
  }
  // Reads a fixture control file, making the data, resolution and reflection files it names
  // (the reader only checks that they exist); false when the reader refused it.
  bool read_fixture(const std::string& name) {
    // A failed read names one missing file, which is created before the next attempt. Eight
    // attempts therefore cover a control file with up to seven missing files; after that it counts
    // as refused.
    for (int32_t attempt = 0; attempt < 8; ++attempt) {
      restart();
      kv::front().File_Code(0) = "job";
      write_text("job.pcr", read_text(murv_test::data_path("pcr/" + name)));
      if (!kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok()) return false;
      kv::Read_Pcr_File(std::nullopt);
      kv::front().Units.close(kv::Unit_Pcr);
      if (murv::findfmt_error_code == 0 && !kv::Run_Failed()) return true;
      std::string m(kv::Run_Message());
      for (const std::string& l : error_lines()) m += " " + l;
      std::string missing;
      for (const char* head : {"The data file: ", "The IRF file: ", "The LAUE reflection file: ",
                               "Error opening the file "}) {
        const std::size_t at = m.find(head);
        if (at == std::string::npos) continue;
        const std::size_t from = at + std::strlen(head);
        // The name runs from the end of the heading to the next blank. Without a blank, find gives
        // npos and substr takes the rest of the message. If several headings occur, the last one
        // in the list wins.
        missing = m.substr(from, m.find(' ', from) - from);
      }
      // No name in the message, or a file that is already there, means the refusal has another
      // cause that creating files cannot cure.
      if (missing.empty() || std::filesystem::exists(missing)) return false;
      write_text(missing, "\n");
    }
    return false;
  }
};

// The parameter numbers 1 .. n of one phase's atoms, vectors and domains, and of its slots in
// every pattern, as sets.
struct PhaseSets {
  // Kept apart because Refined_Atom_Count concerns the atoms alone, while NPAR_PHASE counts the
  // union of both sets. A set drops numbers shared by several slots, which is the rule the
  // counting code must follow.
  std::set<int32_t> atoms, rest;
};

TEST_F(FixtureCountTest, PhaseCountsAgreeWithSetsOfNumbers) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(murv_test::data_path("pcr")))
    if (e.path().extension() == ".pcr") names.push_back(e.path().filename().string());
  // Directory order is unspecified, so sorting makes the files run in the same order everywhere.
  std::sort(names.begin(), names.end());
  int32_t checked = 0, with_atoms = 0;
  for (const std::string& name : names) {
    if (!read_fixture(name)) continue;
    kv::Set_Codewords();
    const int32_t n = kv::codes().Refined_Count, nph = kv::runc().Nph;
    auto in_range = [n](int32_t e) { return e >= 1 && e <= n; };
    // Numbers held by a global or phase slot in some pattern. The hole search finds these before
    // it reaches the atoms, so they must not be credited to an atom below.
    std::set<int32_t> pattern_numbers;
    for (int32_t p = 1; p <= kv::dims().npatt; ++p) {
      for (int32_t s = 1; s <= kv::NGL; ++s)
        if (in_range(ps().Global_Numbers(s, p))) pattern_numbers.insert(ps().Global_Numbers(s, p));
      for (int32_t k = 1; k <= nph; ++k)
        for (int32_t s = 1; s <= kv::MPAR; ++s)
          if (in_range(ps().Phase_Numbers(k, s, p))) pattern_numbers.insert(ps().Phase_Numbers(k, s, p));
    }
    std::vector<PhaseSets> sets(std::size_t(nph) + 1);
    // Runs on through the phases and is not reset per phase, matching the numbering of
    // Atom_Numbers.
    int32_t atom = 0;
    for (int32_t k = 1; k <= nph; ++k) {
      for (int32_t i = 1; i <= ph(k).Nat; ++i) {
        ++atom;
        for (int32_t s = 1; s <= kv::NAT_P; ++s)
          if (in_range(ps().Atom_Numbers(atom, s))) sets[std::size_t(k)].atoms.insert(ps().Atom_Numbers(atom, s));
      }
      for (int32_t v = 1; v <= ph(k).Nvk; ++v)
        for (int32_t c = 1; c <= 3; ++c)
          if (in_range(ps().Kvec_Numbers(k, v, c))) sets[std::size_t(k)].rest.insert(ps().Kvec_Numbers(k, v, c));
      if (ph(k).Mag_Dom_Set > 0) {
        const kv::Magnetic_Domain_Set& d = kv::model().Domain_Sets(ph(k).Mag_Dom_Set);
        for (int32_t j = 1; j <= d.Num_Dom; ++j)
          for (int32_t i = 1; i <= 2; ++i)
            if (in_range(d.Dom_Par(i, j))) sets[std::size_t(k)].rest.insert(d.Dom_Par(i, j));
      }
      for (int32_t p = 1; p <= kv::dims().npatt; ++p)
        for (int32_t s = 1; s <= kv::MPAR; ++s)
          if (in_range(ps().Phase_Numbers(k, s, p))) sets[std::size_t(k)].rest.insert(ps().Phase_Numbers(k, s, p));
    }
    kv::count_phase_parameters();
    kv::find_normal_matrix_holes();
    std::set<int32_t> earlier_atoms;
    for (int32_t k = 1; k <= nph; ++k) {
      const PhaseSets& f = sets[std::size_t(k)];
      std::set<int32_t> all = f.atoms;
      all.insert(f.rest.begin(), f.rest.end());
      EXPECT_EQ(kv::setup().NPAR_PHASE(k), int32_t(all.size())) << name << " phase " << k;
      int32_t first_here = 0;
      for (int32_t e : f.atoms)
        if (!pattern_numbers.count(e) && !earlier_atoms.count(e)) ++first_here;
      // Inserted after counting, or the phase would find its own numbers already taken. If the
      // atoms of phase 1 hold 4 and 5 and those of phase 2 hold 5 and 6, with none in a pattern
      // slot, the counts are 2 and 1.
      earlier_atoms.insert(f.atoms.begin(), f.atoms.end());
      EXPECT_EQ(kv::setup().Refined_Atom_Count(k), first_here) << name << " phase " << k;
      with_atoms += first_here > 0;
    }
    ++checked;
  }
  // Refused control files are skipped silently above, so this floor keeps the test from passing
  // when hardly a file could be read.
  EXPECT_GE(checked, 40);    // the control files of the reader's tests but those it refuses
  EXPECT_GE(with_atoms, 5);  // several refine atoms
}

}  // namespace
}  // namespace kv_test
