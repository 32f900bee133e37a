// A magnetic phase read from a control file by the reader and written as a scene file: the
// moment, position and vector slots the writer takes are the ones the reader fills.
#include <gtest/gtest.h>

#include <sstream>

#include "kv_pcr_test_support.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

class SceneReadBack : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv_test::write_text("cw.dat", "");  // the data file the control file names
    kv::front().File_Code(1) = "";
  }
};

TEST_F(SceneReadBack, Moments_From_The_Reader) {
  ASSERT_TRUE(read(kv_test::fixture("hand_phases_magnetic.pcr"))) << testing::PrintToString(kv_test::error_lines());
  std::ostringstream out;
  kv::Write_Studio_File(1, 0, out, kv::Scene_Magnetic);
  const std::string s = out.str();
  const auto cell = kv_test::scene_records(s, "CELL");
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0].numbers, (std::vector<float>{5, 6, 7, 90, 100, 90}));
  const auto k = kv_test::scene_records(s, "K");
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].numbers, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  const auto m = kv_test::scene_records(s, "MATOM");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].label, "Mn1");
  EXPECT_EQ(m[0].numbers, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  const auto skp = kv_test::scene_records(s, "SKP");
  ASSERT_EQ(skp.size(), 2u);
  // Vector 0 counts as 1; set 1; Rx Ry Rz, Ix Iy Iz and MagPh of the atom lines.
  EXPECT_EQ(skp[0].numbers, (std::vector<float>{1, 1, 1.5f, -2.0f, 3.0f, 0.5f, 0.0f, -0.5f, 0.25f}));
  EXPECT_EQ(skp[1].numbers[0], 1);
  EXPECT_EQ(std::vector<float>(skp[1].numbers.begin() + 2, skp[1].numbers.begin() + 5),
            (std::vector<float>{4.0f, 90.0f, 45.0f}));
}

}  // namespace
