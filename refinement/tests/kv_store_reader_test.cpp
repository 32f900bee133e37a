// The pattern store against the control-file reader: deleting a pattern of a two-pattern file
// gives the model that reading the one-pattern file of the other gives, and a copied pattern,
// once counted, equals its source; the weights are renormalised over the counted patterns as the
// reader normalises them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/store/kv_store.h"

namespace {

// The lines of one constant-wavelength pattern, by the block that carries them.
struct PatternText {
  std::string weight, job, file, output, wavelength, range, excluded, instrument, phase;
};

const PatternText First{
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
const PatternText Second{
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
std::string control_file(const std::vector<PatternText>& p) {
  std::string s = "Store test\nNPATT " + std::to_string(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) s += " 1";
  s += "\nW_PAT";
  for (const PatternText& x : p) s += " " + x.weight;
  s += "\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  s += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
  for (const PatternText& x : p) s += x.job + "\n";
  s += "!File names\n";
  for (const PatternText& x : p) s += x.file + "\n";
  s += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n";
  for (const PatternText& x : p) s += x.output + "\n";
  for (const PatternText& x : p) s += "! Lambda1 Lambda2 Ratio\n" + x.wavelength + "\n";
  s += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  5  0.10  1.00  1.00  1.00  1.00\n";
  for (const PatternText& x : p) s += "! Thmin Step Thmax\n" + x.range + "\n";
  for (const PatternText& x : p)
    if (!x.excluded.empty()) s += "! Excluded regions\n" + x.excluded + "\n";
  s += "      4    !Number of refined parameters\n";
  for (const PatternText& x : p) s += "!  Zero\n" + x.instrument + "\n";
  s += "Phase one\n   0   3   0   0\n";
  for (const PatternText& x : p) s += x.phase + "\n";
  for (std::size_t i = 0; i < p.size(); ++i) s += "     15.000     100.000       0\n";
  return s;
}

using kv_test::WholeModel;

class StoreReader : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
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
  WholeModel read_one(const PatternText& p) {
    EXPECT_TRUE(read(control_file({p}))) << testing::PrintToString(kv_test::error_lines());
    return WholeModel::take();
  }
};

TEST_F(StoreReader, DeletingAPatternGivesTheOtherPatternsFile) {
  for (int32_t deleted : {1, 2}) {
    SCOPED_TRACE("delete pattern " + std::to_string(deleted));
    const WholeModel expected = read_one(deleted == 1 ? Second : First);
    EXPECT_EQ(expected.patterns[0].Anm, deleted == 1 ? 2 : 0);  // the files differ where it matters
    EXPECT_EQ(expected.params.Phase_Values(1, kv::PS_Scale, 1), deleted == 1 ? 5.0f : 2.0f);
    ASSERT_TRUE(read(control_file({First, Second}))) << testing::PrintToString(kv_test::error_lines());
    ASSERT_TRUE(kv::Delete_Pattern(deleted));
    kv::dims().npatt = 1;
    kv_test::renormalise_weights();
    // The stand-in phase reader sets no Jtyp: the default's 2 of phase 1 in pattern 1, which a
    // real reading replaces by the pattern's Job, is not the store's to keep.
    WholeModel model = WholeModel::take();
    model.phase_patterns[0][0].Jtyp = expected.phase_patterns[0][0].Jtyp;
    kv_test::expect_same_whole_model(model, expected);
  }
}

TEST_F(StoreReader, ACopiedPatternOnceCountedEqualsItsSource) {
  ASSERT_TRUE(read(control_file({First, Second}))) << testing::PrintToString(kv_test::error_lines());
  const WholeModel source = WholeModel::take();
  ASSERT_TRUE(kv::Copy_Pattern(2));
  kv::dims().npatt = 3;
  kv_test::expect_same_pattern_of(WholeModel::take(), 3, 2);
  EXPECT_EQ(kv::pat(2).W_PAT, source.patterns[1].W_PAT);
  kv_test::renormalise_weights();
  EXPECT_FLOAT_EQ(kv::pat(1).W_PAT + kv::pat(2).W_PAT + kv::pat(3).W_PAT, 1.0f);
  EXPECT_EQ(kv::pat(3).W_PAT, kv::pat(2).W_PAT);
}

}  // namespace
