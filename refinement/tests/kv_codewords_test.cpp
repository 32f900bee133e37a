// Refinement codewords and their automatic numbering: the decoding table, the code error and
// where decoding stops, excluded patterns and the keep rule, skipped atom lists, the domain
// rules, the helix rule, encoding back, the numbering (free numbers, order, compaction, the
// limit of MaxPARAM) and the unrefined-atom flags.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::ph;
using kv::php;

// Drives Set_Codewords, Encode_Codewords and their helpers over small hand-built runs in the
// global engine state. A codeword packs a parameter number and a multiplier as sign * (10 * number
// + multiplier), so -51.50 is number 5 with multiplier -1.50. A magnitude below 10 has no number
// and is called bare. A test sets up a run, writes codes and values into the shared arrays,
// decodes, checks numbers, multipliers and starting values, and often encodes back. As the arrays
// are shared, a test that decodes again must first encode or refill the codes.
class Codewords : public kv_test::EngineTextTest {
 protected:
  // Also called by hand after kv::reset_run_state() in tests that start afresh midway, so it has
  // to rebuild the limit, the VALX array and the one-phase run by itself.
  void SetUp() override {
    EngineTextTest::SetUp();
    kv::dims().MaxPARAM = 500;
    // Element 0 is allocated besides 1 to 500 because decoding uses it as scratch for bare codes.
    kv::arrays().VALX.allocate({fio::Bounds{0, 500}});
    set_run(1, 1);
  }
  // nph phases of one atom each over npatt refined patterns, every phase in every pattern.
  void set_run(int32_t nph, int32_t npatt) {
    kv::dims().npatt = npatt;
    kv::runc().Nph = nph;
    for (int32_t k = 1; k <= nph; ++k) {
      // Atoms are counted through the phases in turn. With one atom each, atom k belongs to phase
      // k; a test that raises Nat shifts the atoms of the later phases.
      ph(k).Nat = 1;
      for (int32_t n = 1; n <= npatt; ++n) php(k, n).Contrib = 1;
    }
    for (int32_t n = 1; n <= npatt; ++n) kv::pat(n).Pattern_Refine_Flag = 1;
  }
  // The slot changes meaning: it holds the full codeword before Set_Codewords and after
  // Encode_Codewords, but only the multiplier in between.
  static float& acode(int32_t a, int32_t s) { return kv::params().Atom_Codes(a, s); }
  static float& aval(int32_t a, int32_t s) { return kv::params().Atom_Values(a, s); }
  // Returned by value, since the numbers are results of decoding that the tests only read.
  static int32_t anum(int32_t a, int32_t s) { return kv::params().Atom_Numbers(a, s); }
  static float& valx(int32_t n) { return kv::arrays().VALX(n); }
  // Every number in use among the decoded slots.
  static std::set<int32_t> numbers_in_use() {
    // Zero marks a slot without a number and is skipped. Domain numbers live in the domain sets,
    // not in these arrays, so a test that uses them has to count them separately.
    std::set<int32_t> s;
    const auto& p = kv::params();
    for (int32_t n : p.Atom_Numbers.flat()) if (n) s.insert(n);
    for (int32_t n : p.Phase_Numbers.flat()) if (n) s.insert(n);
    for (int32_t n : p.Global_Numbers.flat()) if (n) s.insert(n);
    for (int32_t n : p.Kvec_Numbers.flat()) if (n) s.insert(n);
    return s;
  }
};

TEST_F(Codewords, DecodingTableAndEncodingBack) {
  const struct {
    float code;
    int32_t number;
    float mult, back;  // back: the codeword after encoding without Aut
  } table[] = {
      {31.00f, 3, 1.00f, 31.00f}, {-51.50f, 5, -1.50f, -51.50f}, {0.50f, 0, 0.50f, 0.0f},
      {10.00f, 1, 0.00f, 10.00f}, {-0.5f, 0, -0.5f, 0.0f},       {41.00f, 4, 1.00f, 41.00f},
      {-41.00f, 4, -1.00f, -41.00f},
  };
  // With Aut off, this count makes the bare codes drop out on encoding, as the zeros in the back
  // column show, rather than be given numbers.
  kv::codes().Refined_Count = 5;
  int32_t s = 1;
  // Slot s gets the value s, so a starting value found in VALX tells which slot it came from.
  for (const auto& row : table) acode(1, s) = row.code, aval(1, s) = float(s), ++s;
  kv::Set_Codewords();
  EXPECT_TRUE(kv::program().Codes_Decoded);
  s = 1;
  for (const auto& row : table) {
    EXPECT_EQ(anum(1, s), row.number) << row.code;
    EXPECT_FLOAT_EQ(acode(1, s), row.mult) << row.code;
    ++s;
  }
  // Slots 6 and 7 both carry number 4, with values 6 and 7. Slot 7 has multiplier -1, so its value
  // must not replace the 6.
  EXPECT_EQ(valx(4), 6.0f);  // the first slot of number 4 in decoding order
  EXPECT_EQ(valx(5), 0.0f);  // a negative multiplier gives no starting value
  // Slot 3 (code 0.50) supplies the 3; slot 5 is bare too, but its code is negative.
  EXPECT_EQ(valx(0), 3.0f);  // the scratch element takes the first positive bare code
  EXPECT_EQ(kv::codes().Maximum_Lcode, 5);
  kv::Encode_Codewords();
  EXPECT_FALSE(kv::program().Codes_Decoded);
  s = 1;
  for (const auto& row : table) EXPECT_FLOAT_EQ(acode(1, s++), row.back) << row.code;
}

TEST_F(Codewords, CodeBeyondMaxParamIsAnErrorAndStopsThePhaseAtoms) {
  set_run(1, 1);
  ph(1).Nat = 2;
  ph(1).Nvk = 1;
  acode(1, 1) = 21.0f;
  // 5011 is 10 * 501 + 1, one number above the MaxPARAM of 500. It stands in the middle of the
  // list, so there are codes on both sides of the stopping point.
  acode(1, 2) = 5011.0f;  // number 501
  acode(1, 3) = 31.0f;
  acode(2, 1) = 41.0f;
  kv::params().Kvec_Codes(1, 1, 1) = 61.0f;
  kv::Set_Codewords();
  EXPECT_EQ(murv::findfmt_error_code, 100);
  ASSERT_EQ(murv::findfmt_messages.nlines, 2);
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), "                        Error in a code:      5011.00");
  EXPECT_EQ(murv::findfmt_messages.txt[1].trimmed(), "    The maximum number of parameters is:  500");
  EXPECT_EQ(anum(1, 1), 2);
  EXPECT_FLOAT_EQ(acode(1, 3), 31.0f);  // left undecoded
  EXPECT_FLOAT_EQ(acode(2, 1), 41.0f);
  EXPECT_EQ(kv::params().Kvec_Numbers(1, 1, 1), 6);  // the vectors are still decoded
  EXPECT_TRUE(kv::program().Codes_Decoded);
  EXPECT_EQ(kv::codes().Maximum_Lcode, 0);  // not set after an error
}

TEST_F(Codewords, CodeTooLargeForAnIntegerAndErrorOutsideAtomsStopAtOnce) {
  // A tenth of this is 3.0e9, above the int32_t limit of 2147483647, so the number cannot be held
  // as an integer. Written with two decimals it also overflows the message's field, hence the
  // asterisks expected below.
  kv::params().Global_Codes(1, 1) = 3.0e10f;
  kv::params().Global_Codes(2, 1) = 11.0f;
  kv::Set_Codewords();
  EXPECT_EQ(murv::findfmt_error_code, 100);
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), "                        Error in a code: ************");
  EXPECT_EQ(kv::params().Global_Numbers(2, 1), 0);
  EXPECT_FLOAT_EQ(kv::params().Global_Codes(2, 1), 11.0f);
  int32_t max = -1;
  // Written again so that the scan surely meets the huge code, whatever decoding left in the slot.
  // The 71 then gives the expected maximum of 7.
  kv::params().Global_Codes(1, 1) = 3.0e10f;
  kv::params().Global_Codes(3, 1) = 71.0f;
  kv::Get_Maximum_Lcode(max);  // the huge quotient does not count
  EXPECT_EQ(max, 7);
}

TEST_F(Codewords, ExcludedPatternTurnsNumberingOnAndClearsItsCodes) {
  set_run(2, 2);
  // Excluding pattern 2 drops its global code 21 and phase code 31. Phase 2 has no refined pattern
  // left, so its atom code 61 and vector code 71 go as well.
  kv::pat(2).Pattern_Refine_Flag = 0;
  php(2, 1).Contrib = 0;  // phase 2 contributes only to the excluded pattern
  ph(2).Nvk = 1;
  ph(2).Mag_Dom_Set = 1;
  auto& d = kv::model().Domain_Sets(1);
  d.Num_Dom = 2;
  d.Dom_Code(1, 1) = 81.0f;
  // A nonzero count in the input lets the excluded pattern switch Aut on. The 9 is then replaced
  // by the count really left: global 1, atom 5 and domain 8 become three consecutive numbers.
  kv::codes().Refined_Count = 9;
  auto& p = kv::params();
  p.Global_Codes(1, 1) = 11.0f;
  p.Global_Codes(1, 2) = 21.0f;
  p.Phase_Codes(1, 1, 2) = 31.0f;
  acode(1, 1) = 51.0f;
  acode(2, 1) = 61.0f;
  p.Kvec_Codes(2, 1, 1) = 71.0f;
  kv::Set_Codewords();
  EXPECT_TRUE(kv::codes().Aut);
  EXPECT_TRUE(kv::codes().Phase_Fixed(2));
  EXPECT_FALSE(kv::codes().Phase_Fixed(1));
  EXPECT_EQ(p.Global_Numbers(1, 2), 0);
  EXPECT_EQ(p.Phase_Numbers(1, 1, 2), 0);
  EXPECT_EQ(anum(2, 1), 0);
  EXPECT_EQ(p.Kvec_Numbers(2, 1, 1), 0);
  // Two numbers come from the global and atom slots; the third is the domain's, which
  // numbers_in_use does not see.
  EXPECT_EQ(numbers_in_use().size() + (d.Dom_Par(1, 1) ? 1u : 0u), 3u);
  EXPECT_NE(d.Dom_Par(1, 1), 0);  // domain codes are kept for a fixed phase
  EXPECT_EQ(kv::codes().Refined_Count, 3);
  // The maximum refers to the numbers as given, here 8 from code 81, not to those after closing
  // up.
  EXPECT_EQ(kv::codes().Maximum_Lcode, 8);

  // The keep rule: no Aut and no refined count in the file leave both as they were.
  kv::reset_run_state();
  SetUp();
  set_run(1, 2);
  kv::pat(2).Pattern_Refine_Flag = 0;
  acode(1, 1) = 51.0f;
  kv::Set_Codewords();
  EXPECT_FALSE(kv::codes().Aut);
  EXPECT_EQ(kv::codes().Refined_Count, 0);
  EXPECT_EQ(anum(1, 1), 1);  // renumbered all the same
}

TEST_F(Codewords, AtomListsOfJobs2And3AreLeftUndecoded) {
  // A skipped atom keeps its whole codeword, 21 rather than multiplier 1 with number 2, while the
  // propagation vector of the same phase is decoded to 3.
  for (int32_t jbt : {2, -3}) {
    SCOPED_TRACE(jbt);
    set_run(1, 1);
    ph(1).Jbt = jbt;
    ph(1).Nvk = 1;
    acode(1, 1) = 21.0f;
    kv::params().Kvec_Codes(1, 1, 2) = 31.0f;
    kv::Set_Codewords();
    EXPECT_FLOAT_EQ(acode(1, 1), 21.0f);
    EXPECT_EQ(anum(1, 1), 0);
    EXPECT_EQ(kv::params().Kvec_Numbers(1, 1, 2), 3);
    kv::Encode_Codewords();
    kv::params().Kvec_Codes(1, 1, 2) = 31.0f;
  }
}

TEST_F(Codewords, LastDomainPopulationRule) {
  ph(1).Mag_Dom_Set = 2;
  auto& d = kv::model().Domain_Sets(2);
  for (bool chiral : {false, true}) {
    SCOPED_TRACE(chiral);
    d.Num_Dom = 3;
    d.Chiral_Dom = chiral;
    // Row 1 gets 11, 21, 31 and row 2 gets 51, 61, 71. The last population in use gets no number:
    // without chirality that is (1,3), and row 2 is cleared whole; with chirality row 1 stays and
    // only (2,3) is cleared. The codes are refilled on each pass because decoding clears some of
    // them.
    for (int32_t k = 1; k <= 3; ++k) d.Dom_Code(1, k) = float(10 * k + 1), d.Dom_Code(2, k) = float(10 * k + 41);
    kv::Set_Codewords();
    EXPECT_EQ(d.Dom_Par(1, 1), 1);
    EXPECT_EQ(d.Dom_Par(1, 2), 2);
    EXPECT_EQ(d.Dom_Par(1, 3), chiral ? 3 : 0);
    EXPECT_EQ(d.Dom_Par(2, 1), chiral ? 5 : 0);
    EXPECT_EQ(d.Dom_Par(2, 2), chiral ? 6 : 0);
    EXPECT_EQ(d.Dom_Par(2, 3), 0);
    EXPECT_FLOAT_EQ(d.Dom_Code(2, 3), 0.0f);
    kv::Encode_Codewords();
  }
}

TEST_F(Codewords, HelixRuleMakesTheTwoPartsPerpendicular) {
  ph(1).Hel = 1;
  ph(1).Jbt = 1;
  auto& cell = php(1, 1).Cell_Patt;
  cell(4) = 80.0f, cell(5) = 95.0f, cell(6) = 110.0f;
  const float r[3] = {1.0f, 2.0f, 3.0f}, im[2] = {0.5f, -0.7f};
  for (int32_t j = 0; j < 3; ++j) aval(1, 6 + j) = r[j];
  // Slots 6 to 8 hold the real part and 9 to 11 the imaginary part. The 9 is a deliberately wrong
  // start: the rule has to replace the last component by about 0.459, which makes the product with
  // the real part vanish in this cell.
  aval(1, 9) = im[0], aval(1, 10) = im[1], aval(1, 11) = 9.0f;
  acode(1, 8) = 11.0f, acode(1, 11) = 21.0f;
  kv::Set_Codewords();
  const double ca = std::cos(80 * M_PI / 180), cb = std::cos(95 * M_PI / 180), cg = std::cos(110 * M_PI / 180);
  // Metric of unit vectors along the cell axes. The angles are oblique, so a plain dot product
  // that ignores the cell would not pass the check.
  const double m[3][3] = {{1, cg, cb}, {cg, 1, ca}, {cb, ca, 1}};
  const double i[3] = {double(im[0]), double(im[1]), double(aval(1, 11))};
  double rmi = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) rmi += double(r[a]) * m[a][b] * i[b];
  EXPECT_NEAR(rmi, 0.0, 1e-5);
  // The component now follows from the other five, so its code 21 must be removed or it would be
  // refined as well.
  EXPECT_EQ(anum(1, 11), 0);
  EXPECT_FLOAT_EQ(acode(1, 11), 0.0f);
  kv::Encode_Codewords();

  // A zero denominator leaves value and code as they are, with a message.
  aval(1, 6) = aval(1, 7) = aval(1, 8) = 0.0f;
  aval(1, 11) = 9.0f;
  acode(1, 11) = 21.0f;
  kv::atom(1).Atom_Label = "Fe1";
  kv::Set_Codewords();
  EXPECT_EQ(aval(1, 11), 9.0f);
  EXPECT_EQ(anum(1, 11), 2);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), " => Helix constraint not applied for phase  1, atom Fe1: zero denominator");
}

TEST_F(Codewords, SphericalHelixRule) {
  ph(1).Hel = 1;
  ph(1).Jbt = -1;
  // Perpendicular parts need cos(phi_I - phi_R) = -cot(thR) * cot(thI). For 60 and 100 this is
  // about 0.10 and has a solution. For 20 and 150 it is about 4.8, so thI becomes 20 + 90 = 110
  // and phi_I takes phi_R. For 20 and 10 it is about -15.6, and the 77 and its code stay. A
  // phi_expected of -1 means that orthogonality is checked instead.
  const struct {
    float phr, thr, thi, phi_expected, thi_expected;
    bool applied;
  } table[] = {
      {30, 60, 100, -1, 100, true},  // phi_I from the arccosine (checked by orthogonality)
      {30, 20, 150, 30, 110, true},  // |thR - thI| > 90
      {30, 20, 10, 77, 10, false},   // arccosine argument below -1
  };
  for (const auto& row : table) {
    aval(1, 7) = row.phr, aval(1, 8) = row.thr, aval(1, 10) = 77.0f, aval(1, 11) = row.thi;
    acode(1, 7) = 11.0f, acode(1, 10) = 21.0f;
    kv::Set_Codewords();
    EXPECT_FLOAT_EQ(aval(1, 11), row.thi_expected);
    if (row.phi_expected >= 0) EXPECT_FLOAT_EQ(aval(1, 10), row.phi_expected);
    else {
      const double d = M_PI / 180, tr = double(row.thr) * d, ti = double(row.thi) * d,
                   dp = double(aval(1, 10) - row.phr) * d;
      EXPECT_NEAR(std::sin(tr) * std::sin(ti) * std::cos(dp) + std::cos(tr) * std::cos(ti), 0.0, 1e-5);
    }
    EXPECT_EQ(anum(1, 10), row.applied ? 0 : 2);
    kv::Encode_Codewords();
  }
}

TEST_F(Codewords, NumberingWorkedExampleAndEncodingBack) {
  kv::codes().Aut = true;
  ph(1).Nat = 2;
  // Numbers 1, 2, 5 and 10 are taken, so the two bare codes of atom 2 fill the gaps 3 and 4. That
  // leaves 1 to 5 and 10, and closing up moves 10 to 6 in both slots that share it.
  acode(1, 1) = 11.0f, acode(1, 2) = 21.0f, acode(1, 3) = 51.0f, acode(1, 4) = -101.5f;
  acode(2, 1) = 1.0f, acode(2, 2) = -2.5f;
  acode(2, 5) = 101.0f;  // shares number 10
  aval(1, 4) = 4.0f, aval(2, 5) = 7.0f, aval(2, 1) = 3.0f, aval(2, 2) = 5.0f;
  kv::Set_Codewords();
  EXPECT_EQ(anum(2, 1), 3);
  EXPECT_EQ(anum(2, 2), 4);
  // A bare magnitude of 2.5 asks for a new number with multiplier 1.5; the sign is kept.
  EXPECT_FLOAT_EQ(acode(2, 2), -1.5f);
  EXPECT_EQ(anum(1, 4), 6);
  EXPECT_EQ(anum(2, 5), 6);
  EXPECT_EQ(valx(6), 7.0f);  // the last slot with a positive multiplier wins
  EXPECT_EQ(valx(3), 3.0f);
  EXPECT_EQ(valx(4), 5.0f);  // whatever the sign
  EXPECT_EQ(kv::codes().Refined_Count, 6);
  EXPECT_EQ(kv::codes().Maximum_Lcode, 10);
  EXPECT_EQ(numbers_in_use(), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
  kv::Encode_Codewords();
  EXPECT_FLOAT_EQ(acode(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(acode(1, 3), 51.0f);
  // Encoding uses the new number: -(10 * 6 + 1.5).
  EXPECT_FLOAT_EQ(acode(1, 4), -61.5f);
  EXPECT_FLOAT_EQ(acode(2, 1), 31.0f);
  EXPECT_FLOAT_EQ(acode(2, 2), -41.5f);
  // A second decoding finds no bare codes and no gaps.
  kv::Set_Codewords();
  EXPECT_EQ(numbers_in_use(), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Codewords, NumberingOrderAndBareMultipliers) {
  kv::codes().Aut = true;
  ph(1).Nvk = 1;
  auto& p = kv::params();
  // Decoding meets the atoms first; numbering takes globals, phase slots, vectors, atoms.
  const struct {
    float* code;
    float given, mult;
    int32_t number;
  } table[] = {
      {&acode(1, 1), 1.00f, 1.00f, 4},           {&acode(1, 2), 2.00f, 1.00f, 5},
      {&p.Kvec_Codes(1, 1, 1), 1.50f, 0.50f, 3}, {&p.Phase_Codes(1, 2, 1), -2.50f, -1.50f, 2},
      {&p.Global_Codes(5, 1), 0.40f, 0.40f, 1},  {&acode(1, 3), 0.001f, 0.001f, 0},
      {&acode(1, 4), 1.001f, 1.001f, 6},         {&acode(1, 5), 1.002f, 0.002f, 7},
  };
  for (const auto& row : table) *row.code = row.given;
  kv::Set_Codewords();
  int32_t i = 0;
  for (const auto& row : table) {
    SCOPED_TRACE(i++);
    EXPECT_NEAR(*row.code, row.mult, 1e-6f);
  }
  EXPECT_EQ(anum(1, 1), 4);
  EXPECT_EQ(anum(1, 2), 5);
  EXPECT_EQ(p.Kvec_Numbers(1, 1, 1), 3);
  EXPECT_EQ(p.Phase_Numbers(1, 2, 1), 2);
  EXPECT_EQ(p.Global_Numbers(5, 1), 1);
  EXPECT_EQ(anum(1, 3), 0);
  EXPECT_EQ(anum(1, 4), 6);
  EXPECT_EQ(anum(1, 5), 7);
  EXPECT_EQ(kv::codes().Refined_Count, 7);
  // No code here reaches 10, so no number was given and the maximum stays 0 although seven
  // parameters are refined.
  EXPECT_EQ(kv::codes().Maximum_Lcode, 0);
}

TEST_F(Codewords, NumberingGapsAndClosingUp) {
  const struct {
    float codes[3];
    int32_t numbers[3], refined;
  } table[] = {
      {{11.0f, 31.0f, 1.0f}, {1, 3, 2}, 3},
      {{11.0f, 51.0f, 0.0f}, {1, 2, 0}, 2},
      {{1.0f, 1.0f, 1.0f}, {1, 2, 3}, 3},
  };
  for (const auto& row : table) {
    kv::reset_run_state();
    SetUp();
    kv::codes().Aut = true;
    for (int32_t s = 0; s < 3; ++s) acode(1, s + 1) = row.codes[s];
    kv::Set_Codewords();
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(anum(1, s + 1), row.numbers[s]) << row.codes[0] << " " << s;
    EXPECT_EQ(kv::codes().Refined_Count, row.refined);
  }
}

// Random codes over every family: after numbering the numbers in use are exactly
// 1 .. Refined_Count, slots that shared a number still share one (and only they), and encoding
// then decoding again changes nothing.
TEST_F(Codewords, NumberingClosesUpAndKeepsSharing) {
  set_run(2, 2);
  ph(1).Nat = 3, ph(2).Nat = 2;
  ph(1).Nvk = 2;
  kv::codes().Aut = true;
  auto& p = kv::params();
  std::vector<float*> slots;
  for (int32_t a = 1; a <= 5; ++a)
    for (int32_t s = 1; s <= 8; ++s) slots.push_back(&acode(a, s));
  for (int32_t n = 1; n <= 2; ++n)
    for (int32_t s = 1; s <= 6; ++s) slots.push_back(&p.Phase_Codes(2, s, n)), slots.push_back(&p.Global_Codes(s, n));
  for (int32_t v = 1; v <= 2; ++v) slots.push_back(&p.Kvec_Codes(1, v, 2));
  uint32_t seed = 99;
  // A fixed seed makes the codes repeat from run to run. The shift takes the upper bits, as the
  // low bits of such a generator have short periods.
  auto next = [&seed](uint32_t m) { return ((seed = seed * 1103515245u + 12345u) >> 16) % m; };
  std::vector<int32_t> given;
  for (float* c : slots) {
    const uint32_t r = next(1000u) % 10u;
    // Three draws in ten give no number: a zero, a bare 1.5 or a bare -1. The others are written
    // as -(10 * n + 1), such as -71 for number 7.
    const int32_t n = r < 3 ? 0 : int32_t(1 + next(1000u) % 40u);  // numbers up to 40, many gaps
    const float m = r == 0 ? 0.0f : r == 1 ? 1.5f : -1.0f;
    *c = n == 0 ? m : (m < 0 ? -(10.0f * float(n) + 1.0f) : 10.0f * float(n) + std::fabs(m));
    given.push_back(n);
  }
  kv::Set_Codewords();
  const int32_t refined = kv::codes().Refined_Count;
  std::set<int32_t> want;
  for (int32_t n = 1; n <= refined; ++n) want.insert(n);
  EXPECT_EQ(numbers_in_use(), want);
  kv::Encode_Codewords();
  std::vector<int32_t> after;
  for (float* c : slots) after.push_back(kv::split_code(*c).number);
  for (std::size_t i = 0; i < slots.size(); ++i)
    for (std::size_t j = 0; j < slots.size(); ++j)
      if (given[i] != 0 && given[j] != 0) {
        // Compared in both directions, so two numbers merged into one fail just as a shared number
        // split in two does. Slots given without a number are left out, having no partner.
        EXPECT_EQ(given[i] == given[j], after[i] == after[j]) << i << " " << j;
      }
  // Copied by value, because slots only points into the arrays that the next decoding overwrites.
  const std::vector<float> encoded = [&] {
    std::vector<float> v;
    for (float* c : slots) v.push_back(*c);
    return v;
  }();
  kv::Set_Codewords();
  kv::Encode_Codewords();
  for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_FLOAT_EQ(*slots[i], encoded[i]) << i;
}

TEST_F(Codewords, NumberingBeyondMaxParamIsTheCodeError) {
  kv::dims().MaxPARAM = 3;
  kv::codes().Aut = true;
  // Numbers 1 and 3 are taken and the bare 1.0 could have 2, but the 0.5 would need a fourth. The
  // error names that code, and the bare 1.0 goes without its number too.
  acode(1, 1) = 11.0f, acode(1, 2) = 31.0f, acode(1, 3) = 1.0f, acode(1, 4) = 0.5f;
  kv::Set_Codewords();
  EXPECT_EQ(murv::findfmt_error_code, 100);
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), "                        Error in a code:         0.50");
  EXPECT_EQ(murv::findfmt_messages.txt[1].trimmed(), "    The maximum number of parameters is:    3");
  EXPECT_EQ(anum(1, 4), 0);  // nothing numbered
  EXPECT_EQ(anum(1, 3), 0);
}

TEST_F(Codewords, UnrefinedAtomFlags) {
  set_run(3, 1);
  // Phase 1 has a refined atom code, yet its flag, set beforehand, must survive. Phase 2 has no
  // atom code but one on a further parameter, which is enough to keep its flag false. Phase 3 has
  // no code and is flagged.
  acode(1, 2) = 11.0f;
  ph(2).Jbt = 4;
  ph(2).Furth = 2;
  kv::params().Phase_Codes(2, kv::PS_Further + 2, 1) = 21.0f;
  kv::codes().No_Atom_Refinement(1) = true;  // never set back to false
  kv::Set_Codewords();
  kv::Flag_Unrefined_Atoms();
  EXPECT_TRUE(kv::codes().No_Atom_Refinement(1));
  EXPECT_FALSE(kv::codes().No_Atom_Refinement(2));
  EXPECT_TRUE(kv::codes().No_Atom_Refinement(3));
  EXPECT_EQ(kv::codes().Aniso_Class(2), 1);
}

}  // namespace
