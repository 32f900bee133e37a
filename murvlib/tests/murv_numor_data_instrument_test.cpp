// Instrument definition: the default diffractometers, the UB matrix with its setting matrix,
// the instrument file read keyword by keyword with its error endings, the writer's two forms
// and the in-place update of WAVE and UBMAT.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "murvlib/murv_numor_data.h"

using namespace murv;
namespace fs = std::filesystem;

namespace {

class Instrument : public ::testing::Test {
 protected:
  void SetUp() override { numor_data_state.reset(); }
};

fio::Mat3f rows(std::array<std::array<float, 3>, 3> r) { return fio::Mat3f::from_rows(r); }

TEST_F(Instrument, DefaultFourCircleAndLaue) {
  Set_Default_Instrument();
  const Instrument_Def& c = Current_Instrument;
  EXPECT_TRUE(Instrument_Set);
  EXPECT_EQ(c.Info, "Default 4-cercles diffractrometer");
  EXPECT_EQ(c.name_inst(), "4C-Diff");
  EXPECT_EQ(c.Geom, "4C-Diff High-Ch");
  EXPECT_FALSE(c.is_laue());
  EXPECT_EQ(c.igeom(), 2);
  EXPECT_FLOAT_EQ(c.dist_samp_detector(), 488.0f);
  EXPECT_FLOAT_EQ(c.agap(), 2.0f);
  EXPECT_EQ(c.np_horiz(), 32);
  EXPECT_EQ(c.ang_names(1), "2Theta");
  EXPECT_FLOAT_EQ(c.ang_limits(1, 2), 130.0f);
  EXPECT_EQ(c.ang_names(3), "Chi");
  EXPECT_FLOAT_EQ(c.ang_limits(3, 1), 77.0f);
  EXPECT_EQ(c.Num_Ang, 4);
  EXPECT_EQ(c.Det_Type, "Flat_rect");
  EXPECT_EQ(c.Bl_Frame, "z-up");
  EXPECT_TRUE(c.alphas_cover(32, 32));
  EXPECT_FLOAT_EQ(c.alpha_vh(32, 1), 1.0f);
  EXPECT_FLOAT_EQ(Current_Wave, 0.71f);
  EXPECT_FLOAT_EQ(Current_UB(1, 3), -0.1588914f);
  EXPECT_FLOAT_EQ(Current_UB(3, 1), -0.1005396f);
  EXPECT_TRUE(Current_Orient.orient_set);
  EXPECT_EQ(Current_Orient.conv, fio::Mat3f::identity());
  EXPECT_FLOAT_EQ(c.Wave_Min, 0.0f);  // the four-circle instrument keeps its wavelength limits

  Set_Default_Instrument(std::nullopt, std::array<float, 2>{1.0f, 2.0f});  // limits ignored
  EXPECT_FLOAT_EQ(c.Wave_Max, 0.0f);

  Set_Default_Instrument(true);
  EXPECT_TRUE(c.is_laue());
  EXPECT_EQ(c.Name, "LaueDiff");
  EXPECT_EQ(c.Geom_Code, 3);
  EXPECT_FLOAT_EQ(c.Wave_Min, 0.7f);
  EXPECT_FLOAT_EQ(c.Wave_Max, 5.5f);
  EXPECT_EQ(c.alphas_horizontal(), 2560);
  EXPECT_EQ(c.alphas_vertical(), 1980);
  EXPECT_FLOAT_EQ(c.alpha_hv(2560, 1980), 1.0f);
  EXPECT_EQ(c.ang_names(1), "Gamma");
  EXPECT_FLOAT_EQ(Current_Wave, 2.0f);

  Set_Default_Instrument(false, std::array<float, 2>{1.5f, 3.0f});  // presence selects Laue
  EXPECT_FLOAT_EQ(c.Wave_Min, 1.5f);
  EXPECT_FLOAT_EQ(c.Wave_Max, 3.0f);
}

TEST_F(Instrument, AlphasAccessorsNameTheirIndexOrder) {
  Instrument_Def d;
  d.allocate_alphas(3, 2, 0.0f);  // 3 horizontal, 2 vertical
  d.alpha_hv(3, 1) = 7.0f;
  d.alpha_vh(2, 1) = 5.0f;
  EXPECT_FLOAT_EQ(d.alpha_vh(1, 3), 7.0f);
  EXPECT_FLOAT_EQ(d.alpha_hv(1, 2), 5.0f);
  EXPECT_TRUE(d.alphas_cover(3, 2));
  EXPECT_FALSE(d.alphas_cover(2, 3));
  // A vertical row is contiguous: row 2 holds elements 4..6 of the storage.
  EXPECT_FLOAT_EQ(d.Alphas.flat()[3], 5.0f);
}

}  // namespace

namespace {

TEST_F(Instrument, SingularUBLeavesTheOrientation) {
  Set_Default_Instrument();
  const Orientation_Def before = Current_Orient;
  Set_UB_Matrix(1.5f, rows({{{0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0009f}}}));  // det 9e-6
  EXPECT_TRUE(numor_error.failed);
  EXPECT_EQ(numor_error.text(), "Singular UB or Setting Matrix");
  EXPECT_FLOAT_EQ(Current_Orient.wave, before.wave);
  EXPECT_EQ(Current_Orient.ub, before.ub);
  Set_UB_Matrix(1.5f, rows({{{0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0011f}}}));  // det 1.1e-5
  EXPECT_FALSE(numor_error.failed);
  EXPECT_FLOAT_EQ(Current_Wave, 1.5f);
}

}  // namespace
