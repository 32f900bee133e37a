// The Superflip and EDMA keyword files: the whole Superflip file of a P 21/c phase, the
// composition text, the reflection-file name of a several-pattern run and the EDMA file name.
#include <gtest/gtest.h>

#include <sstream>

#include "refinement/exports/kv_structure_inputs.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;

// Prepares two patterns with the same species table, 1 for FE and 2 for O, so the same phase can
// be exported for either pattern.
class ChargeFlippingTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    kv::runc().Pcr_Title = "Iron oxide  ";
    for (int32_t p = 1; p <= 2; ++p) {
      kv::model().Species.Sp_Name(1, p) = "FE";
      kv::model().Species.Sp_Name(2, p) = "O";
    }
  }
  // P 21/c (4 operators) with Fe at 3.97 per cell and two O sites of 4 each.
  void p21c() {
    set_phase(1, {"n", "P 21/c", {5, 6, 7, 90, 100, 90}, ""});
    // The iron atom has a negative species number and is still expected as Fe in the composition,
    // so the sign must not affect the lookup of the name.
    int32_t species[] = {-1, 2, 2};
    // With four operators, 4 x 0.9925 = 3.97 for the iron, and the two full oxygen sites add up to
    // 8.
    float occ[] = {0.9925f, 1.0f, 1.0f};
    for (int32_t j = 0; j < 3; ++j) {
      const int32_t a = add_atom(1, {"A" + std::to_string(j), "X", {0.1f * float(j), 0.2f, 0.3f}});
      kv::params().Atom_Values(a, kv::AS_Occ) = occ[j];
      for (int32_t p = 1; p <= 2; ++p) kv::Atom_Species(a, p) = species[j];
    }
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(ChargeFlippingTest, Superflip_File_Of_A_Second_Pattern) {
  p21c();
  // More than one pattern puts the pattern number into the reflection file name: abc_2.fou,
  // against abc.fou in the test below.
  kv::dims().npatt = 2;
  std::ostringstream out;
  kv::Write_Superflip_Input(out, 2);
  // Pads an operator with blanks to 48 columns. The text must not be longer than that, because the
  // unsigned difference would wrap round to a huge count.
  const auto op = [](const char* t) { return std::string(t) + std::string(48 - std::string(t).size(), ' '); };
  const std::vector<std::string> expected = {
      "# Superflip input file from Korvalin",
      "",
      "title Iron oxide",
      "perform CF",
      "terminal yes",
      "# keywords describing the file output",
      "",
      "outputfile superflip.xplor",
      "outputformat xplor",
      "",
      "# keywords describing crystallographic data",
      "",
      "dimension 3",
      "realdimension 3",
      "voxel  AUTO",
      "cell     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000",
      "",
      "# Space group  P 21/c",
      "",
      "symmetry",
      op("x  y  z"),
      op("-x  y+1/2  -z+1/2"),
      op("-x  -y  -z"),
      op("x  -y+1/2  z+1/2"),
      "endsymmetry",
      "",
      "# keywords influencing the algorithm",
      "",
      "derivesymmetry yes",
      "searchsymmetry average",
      "delta AUTO",
      "weakratio   0.00",
      "biso        2.500",
      "randomseed  AUTO",
      "maxcycles 10000",
      "normalize no",
      "composition   Fe3  O8",  // 4 x 0.9925 cut towards zero
      "polish yes",
      "coverage yes",
      "convergencemode normal       0.80",
      "expandedlog no",
      "bestdensities 1",
      "repeatmode  1",
      "",
      "# Reflection list, as intensities (F**2)",
      "",
      "dataformat shelx",
      "fbegin  abc_2.fou",
      "endf",
  };
  const std::vector<std::string> got = split_lines(out.str());
  // Stops on a different number of lines, so the loop can index both lists safely; it then reports
  // each differing line by its number.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

TEST_F(ChargeFlippingTest, Edma_File_Name_And_Empty_Composition) {
  // No atoms are added, so there is no content to count, and both files carry a fixed composition
  // line that is commented out.
  set_phase(1, {"n", "P 21/c", {5, 6, 7, 90, 100, 90}, ""});
  kv::pat(1).Fou = 7;
  kv::Write_Edma_Input(1);
  // Without a stream argument the output goes to a file named after the file code, abc.spf, while
  // the EDMA file has the fixed name edma.input.
  kv::Write_Superflip_Input(1);
  const std::vector<std::string> v = split_lines(kv_test::read_text("edma.input"));
  ASSERT_EQ(v.size(), 24u);
  EXPECT_EQ(v[0], "# EDMA input file from Korvalin");
  EXPECT_EQ(v[9], "#composition C62 H46 N14 (cell content !)");
  EXPECT_EQ(v[14], "cell     5.0000    6.0000    7.0000   90.0000  100.0000   90.0000");
  EXPECT_EQ(v[18], "symmetry");
  EXPECT_EQ(v[23], "endsymmetry");
  const std::vector<std::string> s = split_lines(kv_test::read_text("abc.spf"));
  EXPECT_EQ(s[36], "#composition C62 H46 N14 (cell content !)");
  EXPECT_EQ(s[47], "fbegin  abc.fou");

}

TEST_F(ChargeFlippingTest, Composition_Names_And_Contents) {
  p21c();
  // The letters of the name change to Mn and the charge stays, so "Mn3+3" reads as Mn3+ with a
  // count of 3.
  kv::model().Species.Sp_Name(1, 1) = "MN3+";
  EXPECT_EQ(kv::composition_text(1), "  Mn3+3  O8");
  // The sum is 3.97 + 4 + 4 = 11.97, which is cut to 11 and not rounded to 12.
  kv::Atom_Species(1, 1) = 2;  // every atom the same species: one entry with the sum
  EXPECT_EQ(kv::composition_text(1), "  O11");
}

}  // namespace
