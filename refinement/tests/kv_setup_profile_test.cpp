// The profile-parameter block of a phase in a pattern: every variant block against gfortran's
// layout of the same statements (tools/gen_setup_profile_fixtures.py), the harmonic and S_HKL
// tables, the size, strain and shift descriptions, the values the block corrects (preferred
// orientation start, negative X/Y, fixed scale, mode amplitudes), the refusal of slots with
// two meanings, the cylinder-absorption call and the cell volume against cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "kv_setup_phase_support.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv_test {
namespace {

using kv::ph;
using kv::php;

// The slot values and codewords the fixture generator states (binary fractions).
float slot_value(int32_t s) { return s == 1 ? 3.0f / 256.0f : float((s * 13) % 37 - 18) / 8.0f; }
// Gives the refined slots codewords of their own, so that a wrong slot shows in the text:
// multiples of 3 get 0 and stand for fixed parameters, the others 10 * (s + 2) plus 0.5 for odd s
// or minus 0.5 for even s. Slot 1 gives 30.5, slot 38 gives 399.5 and slot 39 gives 0.
float slot_code(int32_t s) { return s % 3 == 0 ? 0.0f : 10.0f * float(s + 2) + (s % 2 ? 0.5f : -0.5f); }

std::map<std::string, std::vector<std::string>> golden_blocks() { return fixture_blocks("setup_profile_blocks.txt"); }

// The lines from `back` lines before the first that begins with `from` to the end, or to the
// first later one that begins with `to` (included).
std::vector<std::string> cut(const std::vector<std::string>& l, const std::string& from, std::size_t back = 0,
                             const std::string& to = "") {
  std::size_t i = 0;
  while (i < l.size() && l[i].rfind(from, 0) != 0) ++i;
  if (i == l.size()) return {};
  i = i >= back ? i - back : 0;
  std::vector<std::string> out;
  for (; i < l.size(); ++i) {
    out.push_back(l[i]);
    if (!to.empty() && l[i].rfind(to, 0) == 0) break;
  }
  return out;
}

// Fixture for the profile block: prepare() fills phase 1 with the state the reference texts belong
// to, and fresh() repeats the set-up inside a test, so that one loop can try many variants without
// the flags of one reaching the next.
class ProfileBlockTest : public PhaseSetupTest {
 protected:
  void SetUp() override {
    PhaseSetupTest::SetUp();
    // The services are callbacks that outlive a test. They are cleared before and after each one,
    // because a test may bind a lambda that holds references to its own local variables.
    kv::reset_profile_setup_services();
    prepare();
  }
  void TearDown() override {
    kv::reset_profile_setup_services();
    PhaseSetupTest::TearDown();
  }
  // Phase 1 in P 2/m, the fixture's cell and slots, Npr 5, a constant-wavelength pattern.
  void prepare() {
    group_phase(1, "P 1 2/m 1");
    cell(1, 5.125f, 6.25f, 7.5f, 90.0f, 97.5f, 90.0f);
    for (int32_t s = 1; s <= 119; ++s) {
      kv::params().Phase_Values(1, s, 1) = slot_value(s);
      kv::params().Phase_Codes(1, s, 1) = slot_code(s);
    }
    php(1, 1).Npr = 5;
  }
  void fresh() {
    restart();
    start(1);
    // SetUp does not run again within a test, so the contribution is set here once more; without
    // it the block writes nothing. The call stands before prepare() because it copies Npr from the
    // pattern, which prepare() then replaces by 5.
    contributes(1, 1);
    prepare();
  }
};

TEST_F(ProfileBlockTest, VariantBlocksHaveTheLayoutOfTheReference) {
  const auto golden = golden_blocks();
  ASSERT_FALSE(golden.empty());
  using Setup = std::function<void()>;
  // Furth_Name counts from one, hence the increment before use. The tls case captures this lambda
  // by reference, so it has to live as long as the list of cases.
  const auto names = [](std::initializer_list<const char*> n) {
    int32_t i = 0;
    for (const char* s : n) ph(1).Furth_Name(++i) = s;
  };
  struct Case {
    std::string name;
    Setup setup;
  };
  // The set-up functions run after fresh(), so they state only what differs from prepare(). Each
  // name is also the key of a reference block.
  const std::vector<Case> cases = {
      {"cw", [] { kv::pat(1).Ratio_Negative_Flag = 1; }},
      {"cw_str1", [] { ph(1).Str = 1; }},
      {"tof9", [] { kv::pat(1).Uni = 1, php(1, 1).Npr = 9; }},
      {"tof10", [] { kv::pat(1).Uni = 1, php(1, 1).Npr = 10; }},
      {"tof13", [] { kv::pat(1).Uni = 1, php(1, 1).Npr = 13; }},
      {"npr4", [] { php(1, 1).Npr = 4; }},
      {"npr7", [] { php(1, 1).Npr = 7; }},
      {"npr11", [] { php(1, 1).Npr = 11; }},
      {"npr12", [] { php(1, 1).Npr = 12; }},
      {"nor2",
       [] {
         kv::pat(1).Nor = 2;
         php(1, 1).naxes = 2;
         const float axes[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f}};
         for (int32_t f = 1; f <= 2; ++f)
           for (int32_t i = 1; i <= 3; ++i) php(1, 1).PO_Axes(i, f) = axes[f - 1][i - 1];
       }},
      {"nor3_none", [] { kv::pat(1).Nor = 3, php(1, 1).naxes = 0, php(1, 1).N_Int_steps = 20; }},
      {"tls", [&] { ph(1).Jbt = 4, ph(1).Furth = 3, names({"T11", "T22", "L33"}); }},
      {"modes_free", [] { ph(1).Jbt = 6, ph(1).Furth = 2; }},
      {"modes_limited", [] { ph(1).Jbt = 6, ph(1).Furth = 2, ph(1).Max_Amplitude = 0.5f,
                            ph(1).Max_Amplitude_Set = true; }},
      {"scales6", [] { php(1, 1).Irf = 4, php(1, 1).Num_ScaleFact = 6; }},
      {"scales20", [] { php(1, 1).Irf = 4, php(1, 1).Num_ScaleFact = 20; }},
      {"domains1", [] { php(1, 1).Irf = 4, ph(1).N_Domains = 1; }},
      {"domains7", [] { php(1, 1).Irf = 4, ph(1).N_Domains = 7; }},
      {"domains13", [] { php(1, 1).Irf = 4, ph(1).N_Domains = 13; }},
      {"domains24", [] { kv::runc().Cry = 4, ph(1).N_Domains = 24; }},
      {"domains25", [] { kv::runc().Cry = 4, ph(1).N_Domains = 25; }},
      {"domains9_irfm4", [] { php(1, 1).Irf = -4, ph(1).N_Domains = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.setup();
    ASSERT_FALSE(stop_text([] { kv::write_profile_block(1, 1); }).has_value());
    ASSERT_TRUE(golden.count(c.name));
    // The empty start prefix takes the listing from its first line up to and including the heading
    // of the cell constraints; what follows that heading is not compared.
    EXPECT_EQ(cut(listing(), "", 0, " => Cell constraints according to Laue symmetry:"), golden.at(c.name));
  }
}

TEST_F(ProfileBlockTest, HarmonicAndStrainTablesHaveTheLayoutOfTheReference) {
  const auto golden = golden_blocks();
  for (const int32_t m : {15, 16, 17, 18, 19, 20, 21, 22}) {
    SCOPED_TRACE(m);
    fresh();
    ph(1).Size_Model = m;
    kv::write_size_strain_models(1, 1);
    EXPECT_EQ(cut(listing(), " => Coefficients of"), golden.at("harmonics" + std::to_string(m)));
  }
  // Negative harmonic models list the coefficients of their magnitude.
  fresh();
  ph(1).Size_Model = -22;
  kv::write_size_strain_models(1, 1);
  EXPECT_EQ(cut(listing(), " => Coefficients of"), golden.at("harmonics22"));
  // Here the sign selects a text of its own: -2 and -5 have the references shkl-2 and shkl-5,
  // unlike the harmonic models, where -22 gives the table of 22.
  for (const int32_t m : {14, 13, 10, 7, 5, 3, 2, -2, 1, -5}) {
    SCOPED_TRACE(m);
    fresh();
    ph(1).Str = 1, ph(1).Strain_Model = m;
    kv::Write_Profile_Codewords(1, 1);
    EXPECT_EQ(cut(listing(), " => Generalized S_HKL", 2), golden.at("shkl" + std::to_string(m)));
  }
  fresh();
  ph(1).Str = 3;
  kv::Write_Profile_Codewords(1, 1);
  // Str 3 writes both generalized blocks. The cut has no end prefix, so the size part after the
  // strain part is compared as well.
  EXPECT_EQ(cut(listing(), " => Generalized Strain", 2), golden.at("general_strain_size"));
  fresh();
  ph(1).Strain_Model = 9, php(1, 1).Npr = 7;
  kv::Write_Profile_Codewords(1, 1);
  EXPECT_EQ(cut(listing(), " => Additional strain"), golden.at("additional_strain"));
}

TEST_F(ProfileBlockTest, CodewordsAndSizeBlocksByStr) {
  // Str 2 gives the size block only; the Lorentzian line needs a strain model.
  ph(1).Str = 2;
  kv::Write_Profile_Codewords(1, 1);
  std::vector<std::string> l = listing();
  EXPECT_TRUE(contains(l, " => Generalized Size parameters and codes"));
  EXPECT_FALSE(contains(l, " => Generalized Strain parameters and codes"));
  EXPECT_FALSE(contains(l, " =>  Lorentzian strain coeff.+ code "));
  // A phase that does not contribute writes nothing, not even the header.
  fresh();
  // Both writers look at Contrib themselves, so calling either of them directly for such a phase
  // leaves the listing empty.
  php(1, 1).Contrib = 0;
  kv::Write_Profile_Codewords(1, 1);
  kv::write_profile_block(1, 1);
  EXPECT_TRUE(listing().empty());
  // A strain model outside the table keeps a blank Laue label and lists no block.
  fresh();
  ph(1).Str = 1, ph(1).Strain_Model = 20;
  kv::Write_Profile_Codewords(1, 1);
  l = listing();
  EXPECT_EQ(l.back(), std::string(" => Generalized S_HKL Strain parameters and codes for Laue Class ") + "     ");
}

TEST_F(ProfileBlockTest, ValuesTheBlockCorrects) {
  // A refined first orientation parameter at 1 starts at 0.999; an unrefined one stays.
  struct Po {
    float value, code, want;
  };
  // The codeword decides: 21.0 counts as refined, 0.1 does not although it is not zero. The value
  // 1.000004 shows that the neighbourhood of 1 is caught too, while 1.2 is left alone.
  // EXPECT_FLOAT_EQ allows about 5e-7 here, so an unrefined 1.000004 rounded to 1 would fail.
  for (const Po& c : {Po{1.000004f, 21.0f, 0.999f}, Po{1.000004f, 0.1f, 1.000004f}, Po{1.2f, 21.0f, 1.2f}}) {
    fresh();
    kv::pat(1).Nor = 1;
    kv::params().Phase_Values(1, 12, 1) = c.value;
    kv::params().Phase_Codes(1, 12, 1) = c.code;
    kv::write_profile_block(1, 1);
    EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 12, 1), c.want);
  }
  // Npr 7: a negative X or Y is fixed at 0.001 with the two message lines; Npr 12 checks none.
  fresh();
  php(1, 1).Npr = 7;
  // One good and one bad value show that the correction touches the negative slot alone: slot 15
  // keeps 0.05 and slot 16 goes from -0.2 to 0.001.
  kv::params().Phase_Values(1, 15, 1) = 0.05f, kv::params().Phase_Values(1, 16, 1) = -0.2f;
  kv::write_profile_block(1, 1);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 15, 1), 0.05f);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 16, 1), 0.001f);
  const std::vector<std::string> s = shown();
  EXPECT_NE(std::find(s.begin(), s.end(), kv::message_line_text(" Input X and/or Y parameters negative!",
                                                                kv::MessageForm::Window_Area)),
            s.end());
  fresh();
  php(1, 1).Npr = 12;
  kv::params().Phase_Values(1, 15, 1) = -0.3f;
  kv::write_profile_block(1, 1);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 15, 1), -0.3f);
  // Profile matching fixes a refined scale factor.
  fresh();
  // prepare() gave the scale factor in slot 1 the codeword 30.5, so the 0 checked below is the
  // work of the block.
  ph(1).Jbt = 2;
  kv::write_profile_block(1, 1);
  EXPECT_EQ(kv::params().Phase_Codes(1, 1, 1), 0.0f);
  // The mode amplitudes are clamped into the limit.
  fresh();
  ph(1).Jbt = 6, ph(1).Furth = 2, ph(1).Max_Amplitude = 0.5f, ph(1).Max_Amplitude_Set = true;
  // The limit holds for both signs, so -0.8 is cut to -0.5 and 0.3 stays. Write_Profile_Codewords
  // stores the clamped value back into the parameters, it does not merely print it.
  kv::params().Phase_Values(1, 98, 1) = -0.8f, kv::params().Phase_Values(1, 99, 1) = 0.3f;
  kv::Write_Profile_Codewords(1, 1);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 98, 1), -0.5f);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 99, 1), 0.3f);
}

TEST_F(ProfileBlockTest, SlotsWithTwoMeaningsAreRefused) {
  struct Case {
    std::string name;
    std::function<void()> setup;
    int32_t slot;  // 0: accepted
  };
  // The cases sit on both sides of a clash. 22 scale factors are refused for slot 36 and 21 are
  // accepted; 22 domains clash with Irf -4 but not with profile data. The shift parameters are
  // listed from slots 38 to 40, so chirality meets them in slot 39 when Sol is set. Size model 30
  // is refused for slot 51 with Str -1 and 3, the settings with generalized size parameters, and
  // accepted with Str 1.
  const std::vector<Case> cases = {
      {"22 scale factors", [] { php(1, 1).Irf = 4, php(1, 1).Num_ScaleFact = 22; }, 36},
      {"21 scale factors", [] { php(1, 1).Irf = 4, php(1, 1).Num_ScaleFact = 21; }, 0},
      {"22 domains", [] { php(1, 1).Irf = -4, ph(1).N_Domains = 22; }, 36},
      {"22 domains, profile data", [] { ph(1).N_Domains = 22; }, 0},
      {"shift and chirality", [] { ph(1).Sol = 1, ph(1).CHIRAL_FLAG = true; }, 39},
      {"chirality alone", [] { ph(1).CHIRAL_FLAG = true; }, 0},
      {"Str -1, size 30", [] { ph(1).Str = -1, ph(1).Size_Model = 30; }, 51},
      {"Str 3, size 30", [] { ph(1).Str = 3, ph(1).Size_Model = 30; }, 51},
      {"Str 1, size 30", [] { ph(1).Str = 1, ph(1).Size_Model = 30; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.setup();
    const std::optional<std::string> box = stop_text([] { kv::write_profile_block(1, 1); });
    if (c.slot == 0) {
      EXPECT_FALSE(box.has_value());
    } else {
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(*box, fio::line("(a,i3,a,i4,a)", " => Phase", 1, ": parameter slot", c.slot,
                                " holds two different parameters"));
      // Nothing of the block is written before the refusal.
      EXPECT_TRUE(listing().empty());
    }
  }
}

TEST_F(ProfileBlockTest, CylinderAbsorptionAtTheSineOfTheBank) {
  std::vector<float> calls;
  const auto bind = [&] {
    kv::profile_setup_services().Cyl_Absorption_Coeffs = [&](float x) { calls.push_back(x); };
  };
  struct Case {
    int32_t npr, uni, iabscor;
    bool called;
  };
  // Three settings together decide: with Uni 1, Npr 9 and Iabscor 2 lead to a call, and so do Npr
  // 4 or 13 with Iabscor 4. Starting from the first case, Npr 7, Uni 0 or Iabscor 1 is enough to
  // suppress it.
  for (const Case& c : {Case{9, 1, 2, true}, Case{4, 1, 4, true}, Case{13, 1, 4, true}, Case{7, 1, 2, false},
                        Case{9, 0, 2, false}, Case{9, 1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.npr) + " " + std::to_string(c.uni) + " " + std::to_string(c.iabscor));
    fresh();
    // Bound after fresh() and before the block is written; the callback records its argument, so
    // both the number of calls and the value passed can be checked.
    bind();
    calls.clear();
    php(1, 1).Npr = c.npr, kv::pat(1).Uni = c.uni, kv::pat(1).Iabscor = c.iabscor;
    // Slot 9 of a time-of-flight pattern holds 2 sin(theta) of its bank (150 degrees here).
    kv::params().Global_Values(kv::GS_Lambda, 1) = 2.0f * std::sin(75.0f * 3.14159265f / 180.0f);
    kv::write_profile_block(1, 1);
    ASSERT_EQ(calls.size(), c.called ? 1u : 0u);
    if (c.called) {
      // The sine of 75 degrees, half of the 1.9318517 stored in the slot: the callback receives
      // the sine itself, not the stored number.
      EXPECT_NEAR(calls[0], 0.9659258f, 1e-6f);
    }
  }
}

TEST_F(ProfileBlockTest, CellVolumeAgreesWithCctbx) {
  // a b c alpha beta gamma and cctbx's unit_cell.volume() (tools/gen_setup_profile_volumes.py).
  std::ifstream in(murv_test::data_path("setup_cell_volumes.txt"));
  std::string line;
  int32_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::array<float, 6> c{};
    double want = 0;
    for (float& x : c) s >> x;
    s >> want;
    const float got = kv::cell_volume_of(c);
    // The tolerance is relative because the volumes differ in size: for a volume of 1000 it allows
    // 0.01, which suits a result held in single precision.
    EXPECT_NEAR(got, want, 1e-5 * want) << line;
    ++n;
  }
  // A file that cannot be opened gives n = 0, and without this floor the loop would pass without
  // checking anything.
  EXPECT_GE(n, 7);
  // The block stores the volume of the phase's cell in the pattern.
  kv::write_profile_block(1, 1);
  // In a monoclinic cell the volume is a b c sin(beta): 5.125 * 6.25 * 7.5 = 240.234, times
  // sin(97.5 degrees) = 0.99144, gives 238.18.
  EXPECT_NEAR(php(1, 1).Cell_Volume(1), 5.125 * 6.25 * 7.5 * std::sin(97.5 * 3.14159265358979 / 180.0), 1e-3);
}

// ---- the descriptions -------------------------------------------------------------------

struct TextCase {
  // One model number with the first and last line of its description and the exact number of
  // lines; the lines between them are not compared by the shared loop.
  int32_t m;
  std::string first, last;
  std::size_t lines;  // 0: nothing written
};

// Shared loop of the two description tests. listing and fresh come in as functions because the
// fixture's fresh() is protected and out of reach of a free function; the test bodies wrap both in
// lambdas. Each case starts on a fresh run, so the line count is exact.
void check_texts(const std::vector<TextCase>& cases, void (*write)(int32_t), ProfileBlockTest& t,
                 const std::function<std::vector<std::string>()>& listing, const std::function<void()>& fresh) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.m);
    fresh();
    write(c.m);
    const std::vector<std::string> l = listing();
    ASSERT_EQ(l.size(), c.lines);
    // Models without a description end here, since front() and back() need at least one line.
    if (c.lines == 0) continue;
    EXPECT_EQ(l.front(), c.first);
    EXPECT_EQ(l.back(), c.last);
  }
  (void)t;
}

TEST_F(ProfileBlockTest, SizeModelDescriptions) {
  const std::string ref = "    Ref.: harmonic broadening, J.Appl.Cryst.1993,527";
  ASSERT_EQ(ref.size(), 52u);
  // The sign belongs to the model number: 10, 13 and 15 have a text while -10, -13 and -15 write
  // nothing, and 14 and -14 have different texts. Models -2 and -9 open with the same heading and
  // take eight lines. The harmonic models 15 to 22 close with the literature line and take 4 or 6
  // lines.
  const std::vector<TextCase> cases = {
      {1, " => Platelet-like size effect: Lorentzian FWHM", "    e is the anisotropic component and Phi=[hkl]^[uvw]",
       3},
      {-1, " => Needle-like size effect: Lorentzian FWHM", "    e is the anisotropic component AND phi=[hkl]^[uvw]", 3},
      {2, " => Only 00L reflections are broadened by size", " => Only 00L reflections are broadened by size", 1},
      {7, " => Only 0KL reflections are broadened by size", " => Only 0KL reflections are broadened by size", 1},
      {10, " => Only (H0L) wiht H+L=2n are broadened by size effects",
       " => Only (H0L) wiht H+L=2n are broadened by size effects", 1},
      {13, " => Only (HKL) with h=2n, k=2n+1 are broadened by size effects",
       " => Only (HKL) with h=2n, k=2n+1 are broadened by size effects", 1},
      {14, " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects",
       " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects", 1},
      {-14, " => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) ",
       " => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase Domains) ", 1},
      {-2, " =>  Broadening of Bragg reflections according to the expressions: ", "", 8},
      {-9, " =>  Broadening of Bragg reflections according to the expressions: ", "", 8},
      {15, " => Lorentzian broadening for Monoclinic with b-axis up to", ref, 4},
      {16, " => Trigonal Anisotropic Broadening using Spherical Harmonics up", ref, 4},
      {17, " => Cubic Anisotropic Broadening using Cubic Harmonics up", ref, 6},
      {18, " => Orthorhombic Anisotropic Broadening using Spherical Harmonics up", ref, 4},
      {19, " => Hexagonal Anisotropic Broadening using Spherical Harmonics up", ref, 6},
      {20, " => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order", ref, 4},
      {21, " => Tetragonal Anisotropic Broadening using Spherical Harmonics up", ref, 6},
      {22, " => Triclinic Anisotropic Broadening using Spherical Harmonics up", ref, 4},
      {0, "", "", 0}, {-10, "", "", 0}, {-13, "", "", 0}, {-15, "", "", 0}, {23, "", "", 0}, {30, "", "", 0},
  };
  check_texts(cases, kv::Write_Aniso_Size_Model, *this, [this] { return listing(); }, [this] { fresh(); });
}

TEST_F(ProfileBlockTest, StrainModelDescriptions) {
  // The two formula lines are checked on their own after the loop, because the loop sees only the
  // first and last line, and the last one is empty in these descriptions.
  const std::string p = "P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  const std::string fw = " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  // Every block ends with an empty line.
  const std::vector<TextCase> cases = {
      {1, " => Orth. strain in a tetragonal lattice ", "", 4},
      {2, " => Strain along a-axis ", "", 4},
      {3, " => Strain along [110] in a monoclinic P112/m lattice ", "", 4},
      {4, " => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "", 6},
      {5, " => Strain along a and/or b in an orthorrombic lattice ", "", 6},
      {6, " => Strain along a, b and c in an orthorrombic lattice ", "", 7},
      {7, " => Uniaxial strain along a direction [S1,S2,S3] ", "", 5},
      {8, " => Strain adapted for hexagonal lattices   ", "", 7},
      {9, " => Strain adapted for compounds LaNi5-like. Formula by:  ", "", 8},
      {10, " => Strain adapted for Orthogonal lattices   ", "", 10},
      {11, " => Strain in Monoclinic lattices (001-> 2-fold axis)", "", 11},
      {0, "", "", 0}, {-1, "", "", 0}, {-7, "", "", 0}, {12, "", "", 0},
  };
  check_texts(cases, kv::Write_Strain_Model, *this, [this] { return listing(); }, [this] { fresh(); });
  fresh();
  kv::Write_Strain_Model(9);
  const std::vector<std::string> l = listing();
  EXPECT_EQ(l[1].size(), 58u);
  EXPECT_EQ(l[1].substr(0, 4), "    ");
  fresh();
  kv::Write_Strain_Model(11);
  EXPECT_EQ(listing()[9], fw);
  fresh();
  kv::Write_Strain_Model(2);
  EXPECT_EQ(listing()[2], "         " + p);
}

TEST_F(ProfileBlockTest, SizeAndStrainModelsOfThePhase) {
  // Str 1: the size model and its axis; the strain model is not described.
  ph(1).Str = 1, ph(1).Size_Model = -1, ph(1).Strain_Model = 7;
  ph(1).Size_Axis(1) = 0.0f, ph(1).Size_Axis(2) = 0.0f, ph(1).Size_Axis(3) = 1.0f;
  kv::write_size_strain_models(1, 1);
  std::vector<std::string> l = listing();
  EXPECT_EQ(l.front(), " => The -1th model for size is used");
  EXPECT_EQ(l[l.size() - 2], " => Platelet(1) or Needle(-1) axis:   0.0000  0.0000  1.0000");
  EXPECT_FALSE(contains(l, " => The  7th model for strain is used"));
  // Str 0: the strain model with the microstrain axis; selective size conditions.
  fresh();
  ph(1).Size_Model = -2, ph(1).Strain_Model = 7;
  ph(1).Strain_Axis(1) = 1.0f;
  const int32_t cond[2][5] = {{1, 0, 0, 2, 1}, {0, 0, 0, 1, 0}};
  for (int32_t r = 1; r <= 2; ++r) {
    // The five numbers of a condition read as n1 H + n2 K + n3 L = n4 n +/- n5, and Cond_Par holds
    // the three additional ones; r * k gives 1 2 3 and 2 4 6, so the rows can be told apart.
    for (int32_t k = 1; k <= 5; ++k) ph(1).Size_Cond(k, r) = cond[r - 1][k - 1];
    for (int32_t k = 1; k <= 3; ++k) ph(1).Cond_Par(k, r) = r * k;
  }
  kv::write_size_strain_models(1, 1);
  l = listing();
  const std::vector<std::string> conditions = {
      " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ",
      "     1H +   0K +   0L =   2n +/-   1 ;    Size-param:     2.00000  Code:      0.000  Additional condition:  1  "
      "2  3",
      "     0H +   0K +   0L =   1n +/-   0 ;    Size-param:    -1.00000  Code:    539.500  Additional condition:  2  "
      "4  6"};
  // The size parameters of the two conditions come from slots 51 and 52: (51 * 13 % 37 - 18) / 8 =
  // 2 with codeword 0, then -1 with codeword 10 * 54 - 0.5 = 539.5.
  EXPECT_EQ(cut(l, " => Size-Broadening", 0, "     0H"), conditions);
  EXPECT_TRUE(contains(l, " => The  7th model for strain is used"));
  EXPECT_TRUE(contains(l, " => Microstrain axis:   1.0000  0.0000  0.0000"));
  // Size model 30 and -12: the model line alone.
  for (const int32_t m : {30, -12}) {
    fresh();
    ph(1).Size_Model = m;
    kv::write_size_strain_models(1, 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{fio::line("(a,i2,a)", " => The ", m, "th model for size is used"),
                                                   ""}));
  }
}

TEST_F(ProfileBlockTest, ShiftModels) {
  struct Case {
    int32_t m;
    std::string first;        // the line after the model line's empty line
    bool axis, conditions;
  };
  const std::string general = " =>  Shifts of Bragg reflections according to the expressions: ";
  const std::string none = " ==> Sorry, no shift model available! ";
  // 100 has no model although 101 and -102 have one. The general expressions appear for -5, 101
  // and -102, but among these the table of conditions belongs to -5 alone.
  const std::vector<Case> cases = {
      {1, " => Uniaxial shifts along a direction [S1,S2,S3] ", true, false},
      {-1, " => Uniaxial shifts along a direction [S1,S2,S3] ", true, false},
      {2, " =>  Shift of Bragg reflections of the form (Ishif= 2): ", false, false},
      {-5, general, false, true},
      {3, none + "  3", false, false},
      {-11, none + "-11", false, false},
      {101, general, false, false},
      {-102, general, false, false},
      {100, none + "100", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    fresh();
    ph(1).ModS = c.m;
    ph(1).Shift_Axis(3) = 1.0f;
    // Row 2 becomes 0 0 0 2 0 and the others 1 0 0 2 0. For model -5 the listing then ends with a
    // 1H row and N_Shift_Free becomes 1.
    for (int32_t r = 1; r <= 5; ++r) ph(1).Shift_Cond(1, r) = r == 2 ? 0 : 1, ph(1).Shift_Cond(4, r) = 2;
    // A marker value: models without conditions have to leave it at 7, and model -5 has to replace
    // it.
    ph(1).N_Shift_Free = 7;
    kv::write_shift_listing(1, 1);
    const std::vector<std::string> l = listing();
    ASSERT_GE(l.size(), 4u);
    // Three digits do not fit the i2 field, which is then filled with asterisks as in Fortran.
    EXPECT_EQ(l[1], c.m >= 100 ? " => The **th model for hkl-dependent Shift is used"
                               : fio::line("(a,i2,a)", " => The ", c.m, "th model for hkl-dependent Shift is used"));
    EXPECT_EQ(l[3], c.first);
    // These are slots 38 to 40: the values -5/8, 8/8 and -16/8, with codewords 399.5, 0 and 419.5.
    EXPECT_TRUE(contains(l, " => Shift parameters:   -0.62500   1.00000  -2.00000"));
    EXPECT_TRUE(contains(l, "              Codes :  399.50000   0.00000 419.50000"));
    // Compared with a flag, so the line has to be absent for the other models even though the axis
    // is set in every case.
    EXPECT_EQ(contains(l, " => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000"), c.axis);
    EXPECT_EQ(contains(l, " => Shift conditions and shift parameters"), c.conditions);
    if (c.conditions) {
      EXPECT_EQ(l.back(), "     1H +   0K +   0L =   2n +/-   0 ;    Shift-param:     1.87500  Code:    699.500");
      EXPECT_EQ(ph(1).N_Shift_Free, 1);  // the row 0 0 0 n4 n5
    } else {
      EXPECT_EQ(ph(1).N_Shift_Free, 7);
    }
  }
  fresh();
  ph(1).ModS = 0;
  kv::write_shift_listing(1, 1);
  EXPECT_TRUE(listing().empty());
}

}  // namespace
}  // namespace kv_test
