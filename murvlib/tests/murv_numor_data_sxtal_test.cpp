// Single-crystal numors: the D9, D10 and D16 readers (header table, frames, point-detector
// refusal, q-scan marking, the D16 count rule), the D19 reader (frame selections, the frame
// index kept between calls, marker lines), the dispatcher's rules and the frame image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
namespace fs = std::filesystem;

namespace {

std::string data(const std::string& name) { return murv_test::data_path("numor_data/") + name; }

class Sxtal : public ::testing::Test {
 protected:
  void SetUp() override { numor_data_state.reset(); }
};

// Header value k of the fixtures' F block 1 is k / 4.
float f1(int k) { return 0.25f * float(k); }

TEST_F(Sxtal, D9HeaderAndFrames) {
  SXTAL_Numor n;
  Read_SXTAL_Numor(data("300001"), " d9", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.numor, 300001);
  EXPECT_EQ(n.instrument, "D9");
  EXPECT_EQ(n.header, "user01       27-Dec-26 10:11:12");
  EXPECT_EQ(n.title, "Ylid at 20 K");
  EXPECT_EQ(n.scan_type, "omega");
  EXPECT_EQ(n.principal_angle, 3);
  EXPECT_EQ(n.n_angles, 1);
  EXPECT_EQ(n.n_frames, 3);
  EXPECT_EQ(n.angle_calc_type, 1);
  EXPECT_EQ(n.n_pixels, 6);
  EXPECT_EQ(n.descriptors, (std::array<int32_t, 11>{11, 12, 13, 14, 15, 16, 17, 0, 0, 0, 0}));
  EXPECT_EQ(n.hkl_min, (std::array<float, 3>{f1(1), f1(2), f1(3)}));
  EXPECT_EQ(n.angles, (std::array<float, 5>{f1(4), f1(5), f1(6), f1(7), f1(8)}));
  EXPECT_FLOAT_EQ(n.ub(1, 1), f1(9));
  EXPECT_FLOAT_EQ(n.ub(1, 3), f1(11));
  EXPECT_FLOAT_EQ(n.ub(3, 2), f1(16));
  EXPECT_FLOAT_EQ(n.wavelength, f1(18));
  EXPECT_EQ(n.hkl_max, (std::array<float, 3>{f1(22), f1(23), f1(24)}));
  EXPECT_EQ(n.hkl_step, (std::array<float, 3>{f1(25), f1(26), f1(27)}));
  EXPECT_FLOAT_EQ(n.real_value_30, f1(30));
  EXPECT_EQ(n.scan, (std::array<float, 3>{f1(36), f1(37), f1(38)}));
  EXPECT_FLOAT_EQ(n.preset, f1(39));
  EXPECT_FLOAT_EQ(n.coupling_factor, f1(43));
  EXPECT_EQ(n.conditions, (std::array<float, 5>{f1(46), f1(47), f1(48), f1(49), f1(50)}));
  // Frames: time and angles scaled by 0.001, monitor and counts as read; frame 2 has an
  // empty F block and keeps a zero column, its counts read all the same.
  ASSERT_EQ(n.frame_values.extent(1), 4);
  ASSERT_EQ(n.frame_values.extent(2), 3);
  EXPECT_FLOAT_EQ(n.frame_values(1, 3), 3.0f);
  EXPECT_FLOAT_EQ(n.frame_values(2, 3), 5003.0f);
  EXPECT_FLOAT_EQ(n.frame_values(3, 3), 603.0f);
  EXPECT_FLOAT_EQ(n.frame_values(4, 3), 11.5f);
  EXPECT_FLOAT_EQ(n.frame_values(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(n.counts(1, 2), 201.0f);
  EXPECT_FLOAT_EQ(n.counts(6, 3), 306.0f);

  Read_SXTAL_Numor(data("300001"), "D9", n, true);
  EXPECT_FALSE(numor_error.failed);
  EXPECT_EQ(n.n_frames, 3);
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_FALSE(numor_data_state.header_only);
}

TEST_F(Sxtal, D10QScanMarkingAndPointDetector) {
  SXTAL_Numor n;
  Read_SXTAL_Numor(data("300002"), "D10", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.scan_type, "q-scan");  // seven frame values, though A block 2 says omega
  ASSERT_EQ(n.frame_values.extent(1), 7);
  EXPECT_FLOAT_EQ(n.frame_values(7, 2), 11.03f);
  EXPECT_FLOAT_EQ(n.counts(4, 2), 204.0f);

  Read_Numor_D10(data("300003"), n);
  EXPECT_EQ(numor_error.text(), "This numor was made using Point detector in the D10 Instrument");
  EXPECT_EQ(n.numor, 300003);
  EXPECT_EQ(n.title, "Point detector");
  EXPECT_EQ(n.n_frames, 0);  // no I- or F-block field is set
  EXPECT_FALSE(n.counts.allocated());
}

TEST_F(Sxtal, D16CountRule) {
  SXTAL_Numor n;
  Read_SXTAL_Numor(data("300004"), "D16", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.scan_type, "phi");
  EXPECT_FLOAT_EQ(n.frame_values(4, 2), 11.0f);

  Read_Numor_D16(data("300005"), n);  // frame 2 has no value
  EXPECT_EQ(
      numor_error.text(), "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:300005");
  EXPECT_FLOAT_EQ(n.frame_values(1, 1), 1.0f);  // earlier frames filled
  EXPECT_FLOAT_EQ(n.frame_values(1, 2), 0.0f);

  Read_Numor_D16(data("300006"), n);
  EXPECT_EQ(numor_error.text(), "Problem reading Counts in the Frame: 1");
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), 601.0f);
}

TEST_F(Sxtal, DispatcherAndFileErrors) {
  SXTAL_Numor n;
  n.numor = 7;
  Read_SXTAL_Numor("", "D9", n);
  EXPECT_FALSE(numor_error.failed);
  Read_SXTAL_Numor(data("300001"), "  ", n);
  EXPECT_FALSE(numor_error.failed);
  EXPECT_EQ(n.numor, 7);
  Read_SXTAL_Numor(data("300001"), "D9new", n);
  EXPECT_EQ(numor_error.text(), " Not Implemented for the SXTAL Instrument name: D9new");
  Read_SXTAL_Numor(data("x.Z/300001"), "xx", n);
  EXPECT_EQ(numor_error.text(), " Numor file is compressed. Please uncompress the numor before to use this routine");
  EXPECT_EQ(n.numor, 7);
  Read_SXTAL_Numor("no_such", "D10", n);  // a short name: the message is cut at 150 characters
  EXPECT_EQ(numor_error.text(), " Problems trying to read the Numor for D10 Instrument in file no_such");
  Read_SXTAL_Numor(data("300001"), "D16", n);
  EXPECT_EQ(numor_error.text(), "This numor does not correspond with D16 Format");
  // A missing frame block is an error naming it, and no frame array is sized past the file.
  const murv_test::ScratchDir scratch("l10n");
  const std::string cut = scratch.path("300001_cut");
  {
    std::ifstream in(data("300001"));
    std::ofstream out(cut);
    std::string line;
    for (int i = 0; i < 45 && std::getline(in, line); ++i) out << line << '\n';
  }
  Read_Numor_D9(cut, n);
  EXPECT_TRUE(numor_error.failed);
  EXPECT_NE(numor_error.text().find("Block F4 is missing"), std::string::npos) << numor_error.text();
}

std::vector<float> column_counts(const SXTAL_Numor& n, int j) {
  std::vector<float> v;
  for (int p = 1; p <= n.counts.extent(1); ++p) v.push_back(n.counts(p, j));
  return v;
}

TEST_F(Sxtal, D19FrameSelections) {
  SXTAL_Numor n;
  const std::vector<int32_t> sel{5, 2, 5};
  Read_SXTAL_Numor(data("300010"), "D19", n, std::nullopt, sel);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.scan_type, "");  // a blank scan type stays blank
  EXPECT_EQ(n.n_header_lines, 28);
  EXPECT_EQ(n.n_frame_lines, 9);
  EXPECT_EQ(n.file_name, data("300010"));
  ASSERT_EQ(n.counts.extent(2), 3);
  EXPECT_EQ(std::vector<int32_t>(n.selected_frames.flat().begin(), n.selected_frames.flat().end()), sel);
  EXPECT_FLOAT_EQ(n.counts(1, 1), 501.0f);
  EXPECT_FLOAT_EQ(n.counts(6, 2), 206.0f);
  EXPECT_EQ(column_counts(n, 3), column_counts(n, 1));
  EXPECT_FLOAT_EQ(n.frame_values(4, 2), 11.0f);

  // A second call on the same file keeps the header the record holds.
  n.title = "kept";
  const std::vector<int32_t> twice{3, 3};
  Read_Numor_D19(data("300010"), n, twice);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.title, "kept");
  ASSERT_EQ(n.counts.extent(2), 2);
  EXPECT_FLOAT_EQ(n.counts(1, 1), 301.0f);
  EXPECT_FLOAT_EQ(n.counts(1, 2), 301.0f);

  const std::vector<int32_t> some{0, 3, 99};
  Read_Numor_D19(data("300010"), n, some);
  ASSERT_EQ(n.counts.extent(2), 1);
  EXPECT_FLOAT_EQ(n.counts(2, 1), 302.0f);

  const std::vector<int32_t> none{0, 99};
  Read_Numor_D19(data("300010"), n, none);
  EXPECT_EQ(numor_error.text(), " Invalid frames selection.");
  EXPECT_FALSE(n.selected_frames.allocated());
  EXPECT_EQ(n.title, "kept");

  Read_Numor_D19(data("300010"), n);  // all frames
  ASSERT_FALSE(numor_error.failed);
  EXPECT_EQ(n.counts.extent(2), 5);
  EXPECT_FLOAT_EQ(n.counts(3, 4), 403.0f);
}

TEST_F(Sxtal, D19LayoutHeaderOnlyAndMarkers) {
  SXTAL_Numor n;
  Read_SXTAL_Numor(data("300010"), "D19", n, true);
  ASSERT_FALSE(numor_error.failed);
  EXPECT_EQ(n.n_frames, 5);
  EXPECT_FALSE(n.counts.allocated());

  // Frame 3 of the uneven file is not where the first block's length puts it. The file is read
  // from a copy in the working folder, by a short name: the message names it and is cut at 150
  // characters.
  fs::copy_file(data("300011"), "300011", fs::copy_options::overwrite_existing);
  const std::vector<int32_t> first_two{1, 2};
  Read_Numor_D19("300011", n, first_two);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.title, "D19 uneven");  // another file: the header is read again
  const std::vector<int32_t> third{3};
  Read_Numor_D19("300011", n, third);
  EXPECT_EQ(numor_error.text(), " Frame 3 of the numor file 300011 does not start with its marker line");

  // A changed file is indexed and its header read again.
  const murv_test::ScratchDir scratch("l10n");
  const std::string copy = scratch.path("300010");
  fs::copy_file(data("300010"), copy, fs::copy_options::overwrite_existing);
  Read_Numor_D19(copy, n);
  ASSERT_FALSE(numor_error.failed);
  n.title = "stale";
  std::ofstream(copy, std::ios::app) << "trailing line\n";
  Read_Numor_D19(copy, n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.title, "D19 frames");

  std::ofstream(copy) << "SSSSSSSSSS\n1\n";
  SXTAL_Numor m;
  Read_Numor_D19(copy, m);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(" " + copy + " has no header."));
  EXPECT_EQ(m.file_name, "");
  std::ofstream(copy) << "header\nonly\n";
  Read_Numor_D19(copy, m);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(" " + copy + " has no frame."));
  std::ofstream(copy) << "RRRRRRRRRR\nSSSSSSSSSS\n1\n";
  Read_Numor_D19(copy, m);
  EXPECT_TRUE(numor_error.failed);
  EXPECT_EQ(m.file_name, "");  // recorded only after a successful header
  fs::remove(copy);
  Read_Numor_D19(copy, m);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(" The file " + copy + " does not exist."));
}

// The 2 x 3 example: pixels 1..6 of one frame.
SXTAL_Numor six_pixel_numor() {
  SXTAL_Numor n;
  Init_SXTAL_Numor(n, 1, 6, 1);
  for (int p = 1; p <= 6; ++p) n.counts(p, 1) = float(p);
  return n;
}

std::vector<float> image_rows(const fio::Array<float, 2>& im) {
  std::vector<float> v;
  for (int y = 1; y <= im.extent(2); ++y)
    for (int x = 1; x <= im.extent(1); ++x) v.push_back(im(x, y));
  return v;
}

TEST_F(Sxtal, FrameImageOrientations) {
  Current_Instrument.Horiz_Pixels = 2;
  Current_Instrument.Vert_Pixels = 3;
  const SXTAL_Numor n = six_pixel_numor();
  fio::Array<float, 2> im;
  im.allocate_extents({2, 3});
  struct Case {
    int32_t orientation;
    std::vector<float> rows;  // image(1, y), image(2, y) for y = 1, 2, 3
  };
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6}},
      {2, {1, 2, 3, 4, 5, 6}},
      {3, {4, 1, 5, 2, 6, 3}},
      {4, {6, 5, 4, 3, 2, 1}},
  };
  for (const Case& k : cases) {
    im.fill(-1.0f);
    EXPECT_EQ(Get_Frame_Image(1, k.orientation, n, im), Frame_Image_Ok);
    EXPECT_EQ(image_rows(im), k.rows) << k.orientation;
  }
  // Orientation 5 leaves the image; the efficiencies still apply.
  Current_Instrument.allocate_alphas(2, 3, 2.0f);
  Current_Instrument.alpha_hv(2, 3) = 0.5f;
  im.fill(1.0f);
  EXPECT_EQ(Get_Frame_Image(1, 5, n, im, true), Frame_Image_Ok);
  EXPECT_EQ(image_rows(im), (std::vector<float>{2, 2, 2, 2, 2, 0.5f}));
  EXPECT_EQ(Get_Frame_Image(1, 1, n, im, false), Frame_Image_Ok);
  EXPECT_EQ(image_rows(im), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Sxtal, FrameImageRefusalsTouchNothing) {
  Current_Instrument.Horiz_Pixels = 2;
  Current_Instrument.Vert_Pixels = 3;
  const SXTAL_Numor n = six_pixel_numor();
  fio::Array<float, 2> im, small;
  im.allocate_extents({2, 3});
  im.fill(-1.0f);
  small.allocate_extents({2, 2});
  EXPECT_EQ(Get_Frame_Image(2, 1, n, im), Frame_Image_No_Frame);
  EXPECT_EQ(Get_Frame_Image(0, 1, n, im), Frame_Image_No_Frame);
  EXPECT_EQ(Get_Frame_Image(1, 1, n, small), Frame_Image_Too_Small);
  Current_Instrument.allocate_alphas(2, 2, 1.0f);
  EXPECT_EQ(Get_Frame_Image(1, 1, n, im, true), Frame_Image_No_Efficiency);
  EXPECT_EQ(image_rows(im), std::vector<float>(6, -1.0f));
  Current_Instrument.Vert_Pixels = 4;  // more pixels than the frame holds
  fio::Array<float, 2> big;
  big.allocate_extents({2, 4});
  EXPECT_EQ(Get_Frame_Image(1, 1, n, big), Frame_Image_No_Frame);
}

}  // namespace
