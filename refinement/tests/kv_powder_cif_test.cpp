// The powder-profile block: excluded points keep their numbers, the reflection range starts
// at Thmin - Zero, extraction phases write "?" where their lists hold no value of the row,
// satellites get real indices, and a second pattern with the same data file appends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "murvlib/tests/test_support.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/tests/kv_scene_support.h"
#include "runtime/units.h"

namespace {

using kv_test::split_lines;

// Builds one small pattern in the global program state, has Write_Powder_Cif turn it into text and
// compares that text with a reference file and with lines worked out by hand. SetUp fills points,
// phases and reflections before a test body runs, and a test may then alter pattern 2 before a
// second call. The writer leaves Cif_Unit connected, so the tests that read the result go through
// written(), which closes the unit first. The failure test instead looks at the thrown stop and
// the message lines.
class PowderCifTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Has to come before the writes to TXV, REFS and the other arrays further down, which need
    // their storage.
    kv::Allocate_Refinement_Arrays();
    kv::front().File_Code(1) = "hem_d1b";
    kv::Pattern_Controls& q = kv::pat(1);
    q.Job = 1;
    q.Lambda_Pair(1) = 1.594f;
    // These limits give (14 - 10) / 0.5 + 1 = 9 points, which NPTS and the loop bound below must
    // match.
    q.Thmin = 10.0f, q.Step = 0.5f, q.Thmax = 14.0f;
    q.Nex = 1, q.Excl_Low(1) = 11.0f, q.Excl_High(1) = 12.0f;
    kv::params().Global_Values(kv::GS_Zero, 1) = 0.05f;
    kv::data().NPTS(1) = 9;
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t i = 1; i <= 9; ++i) {
      a.TXV(i, 1) = 10.0f + 0.5f * float(i - 1);
      a.Y(i, 1) = 100.0f + 10.0f * float(i);
      // With the variance equal to the counts, the printed deviation is the square root: 110 gives
      // 110(10) and 160 gives 160(13).
      a.VAR(i, 1) = a.Y(i, 1);
      a.YC(i, 1) = a.Y(i, 1) - 3.0f;
      a.BK(i, 1) = 50.0f;
    }
    // The three Jbt values exercise different reflection columns: 0 prints observed, calculated
    // and phase angle, 2 puts "?" for observed and angle, -3 for the angle alone.
    kv::ph(1).Jbt = 0;
    kv::ph(2).Jbt = 2;
    kv::ph(2).Nvk = 1;
    // Third component of vector 1 of phase 2; the reflection 2 2 0 that refers to it is therefore
    // printed as 2.00 2.00 0.50.
    kv::params().Kvec_Values(2, 1, 3) = 0.5f;
    kv::ph(9).Jbt = -3;
    // The counts add up to the five reflection rows filled below, so a new row needs its phase's
    // count raised too.
    kv::NREF(1, 1) = 3, kv::NREF(2, 1) = 1, kv::NREF(9, 1) = 1;
    // The lower limit is 10.0 - 0.05 = 9.95, so this row sits exactly on it and the next, at 9.94,
    // falls below. The angle is stored in radians: 1.5707963 is printed as 90.00.
    reflection(1, 1, {1, 0, 4}, 9.95f, 6, 123.4f, 120.0f, 1.5707963f, 2.7f);
    reflection(2, 1, {1, 1, 0}, 9.94f, 6, 1, 1, 0, 2.6f);
    reflection(3, 1, {1, 1, 3}, 11.5f, 12, 1, 1, 0, 2.5f);
    reflection(4, 2, {2, 2, 0}, 13.0f, 192, 5.0f, 4.0f, 1.0f, 1.4f, 1);
    reflection(5, 9, {1, 1, 1}, 13.5f, 8, 77.0f, 70.0f, 3.0f, 1.3f);
    kv::ReliabilitySet& all = kv::cycle().Reliability(1).All;
    all.Rp = 5.12f, all.Rwp = 6.83f, all.Rexp = 3.1f, all.Chi2 = 4.85f;
  }
  // Fills row r (from 1) of pattern 1 in the parallel reflection arrays; phase and indices are
  // packed together into IREFS. A nonzero vector is the number of the propagation vector added to
  // hkl, and 0 marks a reflection without one.
  void reflection(int32_t r, int32_t phase, std::array<int32_t, 3> hkl, float pos, int32_t mult, float fobs, float ff,
                  float phi, float d, int32_t vector = 0) {
    kv::Refinement_Arrays& a = kv::arrays();
    a.IREFS(r, 1) = kv::irefs_code(phase, 1, hkl[0], hkl[1], hkl[2]);
    a.REFS(r, 2, 1) = pos;
    a.REFS(r, 4, 1) = d;
    a.MLT(r, 1) = mult;
    a.FOBS(r, 1) = fobs;
    a.FF(r, 1) = ff;
    a.FHASEN(r, 1) = phi;
    a.IHKL(r, 1) = vector;
  }
  std::vector<std::string> written(const std::string& name) {
    // Closing comes before reading, so that buffered output has reached the file.
    kv::front().Units.close(kv::Cif_Unit);
    return split_lines(kv_test::read_text(name));
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(PowderCifTest, Block_Points_And_Reflections) {
  kv::Write_Powder_Cif("hem_d1b_prof.cif", 1);
  // The unit stays connected after the call.
  ASSERT_NE(kv::front().Units.find(kv::Cif_Unit), nullptr);
  // Must follow the check above, because written() disconnects the unit.
  const std::vector<std::string> v = written("hem_d1b_prof.cif");
  // Setting KV_POWDER_CIF_OUT to a file name keeps a copy of the output, for instance to inspect a
  // mismatch with the reference.
  if (const char* keep = std::getenv("KV_POWDER_CIF_OUT")) std::ofstream(keep) << kv_test::read_text("hem_d1b_prof.cif");
  EXPECT_EQ(kv_test::read_text("hem_d1b_prof.cif"), kv_test::read_text(murv_test::data_path("powder_profile.cif")));
  EXPECT_EQ(v[2], "# Powder diffraction pattern number   1");
  EXPECT_EQ(v[5], "data_hem_d1b");
  EXPECT_EQ(v[7], "_pd_block_id    hem_d1b");
  EXPECT_EQ(v[8].size(), 100u);
  // Compares entire lines, so trailing blanks in the expected text count.
  auto at = [&](std::string_view l) { return std::find(v.begin(), v.end(), l); };
  EXPECT_NE(at("_diffrn_radiation_probe                neutrons "), v.end());
  EXPECT_NE(at("_diffrn_radiation_wavelength            1.5940"), v.end());
  EXPECT_NE(at("_pd_proc_2theta_range_min       9.950000"), v.end());
  EXPECT_NE(at("_pd_proc_ls_prof_R_factor                5.1200"), v.end());
  // Points 3-5 lie on or inside the excluded region and are left out; the others keep their numbers.
  std::vector<std::string> points;
  // A point line is 132 characters long with the last digit of its number in the sixth column;
  // testing the length first keeps l[5] within the line.
  for (const std::string& l : v)
    if (l.size() == 132 && l[5] != ' ') points.push_back(fio::trim(l));
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0], "     1     9.9500   110(10)           107.0000           50.0000");
  EXPECT_EQ(points[2], "     6    12.4500   160(13)           157.0000           50.0000");
  EXPECT_NE(at("_pd_proc_number_of_points      6"), v.end());
  // Thmin - Zero itself is kept, the reflection just below it and the excluded one are not.
  const std::vector<std::string> rows = {
      "   1   0   4   6   1  o      123.4000      120.0000   90.00   2.70000",
      "   2.00   2.00   0.50 192   2  o             ?        4.0000       ?   1.40000",
      "   1   1   1   8   9  o       77.0000       70.0000       ?   1.30000",
  };
  auto loop = at("      _refln_d_spacing         ");
  ASSERT_NE(loop, v.end());
  EXPECT_EQ(std::vector<std::string>(loop + 1, loop + 4), rows);
  // The blank line directly after the third row shows that the other two reflections produced no
  // row.
  EXPECT_EQ(*(loop + 4), " ");
}

TEST_F(PowderCifTest, Second_Pattern_Of_The_Same_File_Appends) {
  kv::Write_Powder_Cif("hem_d1b_prof.cif", 1);
  kv::front().File_Code(2) = "hem_d1b";
  // Copies the controls of pattern 1, so that the change of Uni on the next line is what separates
  // the two blocks' range and wavelength entries.
  kv::pat(2) = kv::pat(1);
  kv::pat(2).Uni = 1;
  kv::Write_Powder_Cif("hem_d1b_prof.cif", 2);
  const std::vector<std::string> v = written("hem_d1b_prof.cif");
  // Finding the first block's name once shows that the second call neither replaced that block nor
  // reused its name.
  EXPECT_EQ(std::count(v.begin(), v.end(), "data_hem_d1b"), 1);
  EXPECT_EQ(std::count(v.begin(), v.end(), "data_hem_d1b_2"), 1);
  // Time of flight: no 2theta range values and no wavelength.
  EXPECT_EQ(std::count(v.begin(), v.end(), "_pd_proc_2theta_range_min ?"), 1);
  EXPECT_EQ(std::count(v.begin(), v.end(), "_diffrn_radiation_wavelength            1.5940"), 1);
}

TEST_F(PowderCifTest, Unwritable_File_Stops_With_Its_Name) {
  EXPECT_THROW(kv::Write_Powder_Cif("no_such_dir/x_prof.cif", 1), fio::ProgramStop);
  // Read after the throw, so the message must have been issued before the stop left the writer.
  const auto l = lines();
  EXPECT_NE(std::find(l.begin(), l.end(), " => Error opening file: no_such_dir/x_prof.cif"), l.end());
}

}  // namespace
