// The pattern store against the control-file reader: deleting a pattern of a two-pattern file
// gives the model that reading the one-pattern file of the other gives, and a copied pattern,
// once counted, equals its source; the weights are renormalised over the counted patterns as the
// reader normalises them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/kv_arrays.h"
#include "refinement/kv_store.h"

namespace {

// The lines of one constant-wavelength pattern, by the block that carries them.
struct Pattern_Text {
  std::string weight, job, file, output, wavelength, range, excluded, instrument, phase;
};

const Pattern_Text First{
    "1.000",
    "   0   7   0   0   0   0   0   0   0   0   0   0   0   0",
    "one.dat",
    "   0   0   0   0   4   0   1   0   0   0   0",
    " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000   60.00    0.0000  0.0000\nVARY zero",
    "    10.0000   0.050000   120.0000   0.000   0.000",
    "",
    "  0.01000    0.0  0.02000     0.0  0.03000     0.0 1.540560    0.00   0\n"
    "     100.000       1.000       2.000       3.000       4.000       5.000\n"
    "        0.00       21.00        0.00        0.00        0.00        0.00",
    "   2.000   41.00  0.01  -0.02  0.03  0.1",
};
const Pattern_Text Second{
    "3.000",
    "   1   5   0   1   0   0   0   0   0   0   0   0   2   0",
    "two.dat",
    "   0   0   0   0   4   0   1  10   0   0   0",
    " 1.910000 0.000000  0.00000   30.000  6.0000  0.0000  0.2500   50.00    0.0000  0.0000\nFIX zero",
    "     5.0000   0.100000   150.0000   0.000   0.000",
    "       0.00       5.00",
    " -0.05000   11.0  0.00000     0.0  0.00000     0.0 1.910000    0.00   0\n"
    "     200.000       7.000       8.000       9.000      10.000      11.000\n"
    "        0.00        0.00       31.00        0.00        0.00        0.00",
    "   5.000    0.00  0.04  -0.05  0.06  0.2",
};

// A multi-pattern control file of the given patterns and one phase without atoms.
std::string control_file(const std::vector<Pattern_Text>& p) {
  std::string s = "Store test\nNPATT " + std::to_string(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) s += " 1";
  s += "\nW_PAT";
  for (const Pattern_Text& x : p) s += " " + x.weight;
  s += "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  s += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (const Pattern_Text& x : p) s += x.job + "\n";
  s += "!File names\n";
  for (const Pattern_Text& x : p) s += x.file + "\n";
  s += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (const Pattern_Text& x : p) s += x.output + "\n";
  for (const Pattern_Text& x : p) s += "! Lambda1 Lambda2 Ratio\n" + x.wavelength + "\n";
  s += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  5  0.10  1.00  1.00  1.00  1.00\n";
  for (const Pattern_Text& x : p) s += "! Thmin Step Thmax\n" + x.range + "\n";
  for (const Pattern_Text& x : p)
    if (!x.excluded.empty()) s += "! Excluded regions\n" + x.excluded + "\n";
  s += "      4    !Number of refined parameters\n";
  for (const Pattern_Text& x : p) s += "!  Zero\n" + x.instrument + "\n";
  s += "Phase one\n   0   3   0   0\n";
  for (const Pattern_Text& x : p) s += x.phase + "\n";
  for (std::size_t i = 0; i < p.size(); ++i) s += "     15.000     100.000       0\n";
  return s;
}

// What one pattern of the model holds, as the store moves it.
struct Pattern_Model {
  kv::Pattern_Controls controls;
  kv::Phase_Pattern_Controls phase;
  std::vector<float> global_values, global_codes, phase_values, phase_codes;
  std::string file, ext, irf;
};

Pattern_Model pattern_model(int32_t p) {
  Pattern_Model m;
  m.controls = kv::pat(p);
  m.phase = kv::php(1, p);
  for (int32_t s = 1; s <= kv::NGL; ++s) {
    m.global_values.push_back(kv::params().Global_Values(s, p));
    m.global_codes.push_back(kv::params().Global_Codes(s, p));
  }
  for (int32_t s = 1; s <= kv::MPAR; ++s) {
    m.phase_values.push_back(kv::params().Phase_Values(1, s, p));
    m.phase_codes.push_back(kv::params().Phase_Codes(1, s, p));
  }
  m.file = kv::front().File_Code(p).trim(), m.ext = kv::front().Data_File_Ext(p).trim();
  m.irf = kv::run().Irf_File_Name(p).trim();
  return m;
}

void expect_same(const Pattern_Model& a, const Pattern_Model& b) {
  EXPECT_TRUE(a.controls == b.controls);
  EXPECT_EQ(a.phase.Contrib, b.phase.Contrib);
  EXPECT_EQ(a.phase.Irf, b.phase.Irf);
  EXPECT_EQ(a.global_values, b.global_values);
  EXPECT_EQ(a.global_codes, b.global_codes);
  EXPECT_EQ(a.phase_values, b.phase_values);
  EXPECT_EQ(a.phase_codes, b.phase_codes);
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.ext, b.ext);
  EXPECT_EQ(a.irf, b.irf);
}

// The weights of the counted patterns normalised again, as the reader leaves them.
void renormalise_weights() {
  float s = 0;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) s += kv::pat(p).W_PAT;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) kv::pat(p).W_PAT /= s;
}

class Store_Reader : public kv_test::Pcr_Test {
 protected:
  void SetUp() override {
    Pcr_Test::SetUp();
    make_files({"one.dat", "two.dat"});
    // The phase's lines of every pattern: scale and code, U, V, W and X.
    kv::pcr_phase_readers().Read_Phase_Lines = [](int32_t k) {
      kv::Param_State& m = kv::params();
      for (int32_t p = 1; p <= kv::dims().npatt; ++p)
        if (!kv::pcr_typed_line("ffffff", m.Phase_Values(k, kv::PS_Scale, p), m.Phase_Codes(k, kv::PS_Scale, p),
                                m.Phase_Values(k, kv::PS_U, p), m.Phase_Values(k, kv::PS_V, p),
                                m.Phase_Values(k, kv::PS_W, p), m.Phase_Values(k, kv::PS_X, p)))
          return;
    };
  }
  Pattern_Model read_one(const Pattern_Text& p) {
    EXPECT_TRUE(read(control_file({p}))) << testing::PrintToString(kv_test::error_lines());
    return pattern_model(1);
  }
};

TEST_F(Store_Reader, DeletingAPatternGivesTheOtherPatternsFile) {
  for (int32_t deleted : {1, 2}) {
    SCOPED_TRACE("delete pattern " + std::to_string(deleted));
    const Pattern_Model expected = read_one(deleted == 1 ? Second : First);
    EXPECT_EQ(expected.controls.Anm, deleted == 1 ? 2 : 0);  // the files differ where it matters
    EXPECT_EQ(expected.phase_values[0], deleted == 1 ? 5.0f : 2.0f);
    ASSERT_TRUE(read(control_file({First, Second}))) << testing::PrintToString(kv_test::error_lines());
    ASSERT_TRUE(kv::Delete_Pattern(deleted));
    kv::dims().npatt = 1;
    renormalise_weights();
    expect_same(pattern_model(1), expected);
  }
}

TEST_F(Store_Reader, ACopiedPatternOnceCountedEqualsItsSource) {
  ASSERT_TRUE(read(control_file({First, Second}))) << testing::PrintToString(kv_test::error_lines());
  const Pattern_Model source = pattern_model(2);
  ASSERT_TRUE(kv::Copy_Pattern(2));
  kv::dims().npatt = 3;
  expect_same(pattern_model(3), source);
  EXPECT_EQ(pattern_model(2).controls.W_PAT, source.controls.W_PAT);
  renormalise_weights();
  EXPECT_FLOAT_EQ(kv::pat(1).W_PAT + kv::pat(2).W_PAT + kv::pat(3).W_PAT, 1.0f);
  EXPECT_EQ(kv::pat(3).W_PAT, kv::pat(2).W_PAT);
}

}  // namespace
