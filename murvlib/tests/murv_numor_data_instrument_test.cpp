// Instrument definition: the default diffractometers, the UB matrix with its setting matrix,
// the instrument file read keyword by keyword with its error endings, the writer's two forms
// and the in-place update of WAVE and UBMAT.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
namespace fs = std::filesystem;

namespace {

class Instrument : public ::testing::Test {
 protected:
  // The current instrument, wavelength and orientation are global, so each test starts from a
  // reset state.
  void SetUp() override { numor_data_state.reset(); }
};

fio::Mat3f rows(std::array<std::array<float, 3>, 3> r) { return fio::Mat3f::from_rows(r); }

std::string data(const std::string& name) {
  return murv_test::data_path("numor_data/instrument/") + name;
}
using murv_test::slurp;

// A scratch file of the test's own, in a folder of its own removed with it (its backup too).
class Scratch {
 public:
  explicit Scratch(const std::string& name) : path_(dir_.path(name)) {}
  // Returns the path so that a call can stand directly as the argument of a reader. Binary mode
  // keeps "\r\n" and "\n" as given, and each call replaces the former content.
  const std::string& write(const std::string& text) const {
    std::ofstream(path_, std::ios::binary) << text;
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  // Must be declared before path_: members are built in the order of declaration, and path_ is
  // computed from dir_.
  murv_test::ScratchDir dir_{"l10n"};
  std::string path_;
};

// Matrices of the numpy reference: name, then three rows.
std::map<std::string, fio::Mat3d> reference_matrices(const std::string& path) {
  std::map<std::string, fio::Mat3d> m;
  std::ifstream in(path);
  std::string name;
  // Each pass reads a name and nine numbers row by row; m[name] makes the matrix on first use, and
  // the loop ends when no further name can be read.
  while (in >> name)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) in >> m[name](i, j);
  return m;
}

TEST_F(Instrument, DefaultFourCircleAndLaue) {
  Set_Default_Instrument();
  // A reference and not a copy, so the checks further down see what the later
  // Set_Default_Instrument calls change.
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

  // Even false counts as given, so these limits replace 0.7 and 5.5, while the limits passed
  // without a flag above had no effect.
  Set_Default_Instrument(false, std::array<float, 2>{1.5f, 3.0f});  // presence selects Laue
  EXPECT_FLOAT_EQ(c.Wave_Min, 1.5f);
  EXPECT_FLOAT_EQ(c.Wave_Max, 3.0f);
}

TEST_F(Instrument, AlphasAccessorsNameTheirIndexOrder) {
  Instrument_Def d;
  d.allocate_alphas(3, 2, 0.0f);  // 3 horizontal, 2 vertical
  // Both accessors reach one storage with one-based indices: what is written as horizontal 3,
  // vertical 1 is read back by alpha_vh(1, 3).
  d.alpha_hv(3, 1) = 7.0f;
  // With 3 horizontal pixels a row, vertical 2 and horizontal 1 lie at (2 - 1) * 3 + (1 - 1) = 3,
  // the zero-based index of the last check.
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
  // A copy is needed here, because a reference would follow Current_Orient and the comparison
  // after the refused call would compare it with itself.
  const Orientation_Def before = Current_Orient;
  Set_UB_Matrix(1.5f, rows({{{0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0009f}}}));  // det 9e-6
  EXPECT_TRUE(numor_error.failed);
  EXPECT_EQ(numor_error.text(), "Singular UB or Setting Matrix");
  EXPECT_FLOAT_EQ(Current_Orient.wave, before.wave);
  EXPECT_EQ(Current_Orient.ub, before.ub);
  // The two determinants enclose the limit: 0.1 * 0.1 * 0.0009 = 9e-6 is refused and 0.1 * 0.1 *
  // 0.0011 = 1.1e-5 passes. The accepted call also clears the failed flag left by the first.
  Set_UB_Matrix(1.5f, rows({{{0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0011f}}}));  // det 1.1e-5
  EXPECT_FALSE(numor_error.failed);
  EXPECT_FLOAT_EQ(Current_Wave, 1.5f);
}

}  // namespace

namespace {

TEST_F(Instrument, SettingTimesUBAndItsInverseAgainstNumpy) {
  auto ref = reference_matrices(data("ub_setting.ref"));
  fio::Mat3f ub, s;
  // The double matrices are narrowed element by element through their flat storage, which relies
  // on Mat3d and Mat3f keeping their elements in the same order.
  for (int k = 0; k < 9; ++k) {
    ub.a[std::size_t(k)] = float(ref["ub"].a[std::size_t(k)]);
    s.a[std::size_t(k)] = float(ref["setting"].a[std::size_t(k)]);
  }
  Set_UB_Matrix(0.84f, ub, &s);
  ASSERT_FALSE(numor_error.failed);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(Current_UB(i, j), ref["product"](i, j), 1e-7) << i << j;
      // The tolerance grows with the size of the element, as the rounding error of float does; the
      // added 1e-6 covers elements near zero, where a relative tolerance alone would allow next to
      // nothing.
      EXPECT_NEAR(Current_UB_Inv(i, j), ref["inverse"](i, j), 2e-6 * std::fabs(ref["inverse"](i, j)) + 1e-6);
    }
  EXPECT_EQ(Current_Orient.conv, s);
  EXPECT_FLOAT_EQ(Current_Wave, 0.84f);
}

TEST_F(Instrument, FileWithEveryKeyword) {
  Read_Current_Instrm(data("full.ins"));
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  const Instrument_Def& c = Current_Instrument;
  EXPECT_TRUE(Instrument_Set);
  EXPECT_EQ(c.Info, "Test four-circle with a flat detector");
  EXPECT_EQ(c.Name, "D19");  // lower-case keyword
  EXPECT_EQ(c.Geom_Code, 2);
  EXPECT_EQ(c.Geom, "4C-Diff High-Ch");  // the text keeps 15 characters after its code
  EXPECT_EQ(c.Bl_Frame, "z-up");
  EXPECT_EQ(c.Dist_Units, "mm");
  EXPECT_EQ(c.Angl_Units, "deg");
  EXPECT_EQ(c.Det_Type, "Flat_rect ipsd 3");
  EXPECT_EQ(c.Ipsd, 3);
  EXPECT_FLOAT_EQ(c.Dist_Det, 488.5f);  // "DIST_DET:" later is not a keyword
  EXPECT_FLOAT_EQ(c.Wave_Min, 1.0f);
  EXPECT_FLOAT_EQ(c.Wave_Max, 2.0f);
  EXPECT_FLOAT_EQ(c.Horiz_Size, 64.0f);
  EXPECT_FLOAT_EQ(c.Vert_Size, 48.0f);
  EXPECT_EQ(c.Horiz_Pixels, 4);
  EXPECT_EQ(c.Vert_Pixels, 3);
  EXPECT_FLOAT_EQ(c.Anode_Gap, 2.5f);
  EXPECT_FLOAT_EQ(c.Cathode_Gap, 1.5f);
  EXPECT_EQ(c.E1, (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(c.E2, (std::array<float, 3>{-1, 0, 0}));
  EXPECT_EQ(c.E3, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(c.Num_Ang, 2);
  // The square brackets count from zero and the parentheses from one: Ang_Names[1] and
  // Ang_Limits(2, 1) both belong to the second motor.
  EXPECT_EQ(c.Ang_Names[1], "Chi axis");
  EXPECT_FLOAT_EQ(c.Ang_Limits(2, 1), -10.0f);
  EXPECT_FLOAT_EQ(c.Ang_Limits(2, 2), 200.0f);
  EXPECT_FLOAT_EQ(c.Ang_Offsets[0], 0.5f);
  EXPECT_EQ(c.Num_Disp, 1);
  EXPECT_EQ(c.Disp_Names[0], "X-trans");
  EXPECT_FLOAT_EQ(c.Disp_Limits(1, 1), -5.0f);
  EXPECT_FLOAT_EQ(c.Disp_Offsets[0], 0.1f);
  EXPECT_EQ(c.Det_Offsets, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  // Line r of DET_ALPHAS is vertical pixel r.
  EXPECT_EQ(c.alphas_horizontal(), 4);
  EXPECT_EQ(c.alphas_vertical(), 3);
  EXPECT_FLOAT_EQ(c.alpha_vh(2, 4), 2.3f);
  EXPECT_FLOAT_EQ(c.alpha_hv(1, 3), 3.0f);
  // The UB matrix, its second row over two lines, premultiplied by the setting matrix and
  // handed on with the WAVE value (not the middle of WAVE_LIMITS, not the "WAVE:" line).
  EXPECT_FLOAT_EQ(Current_Wave, 1.6f);
  // These are elements of the product, not of the file's matrix. E1 = (0, 1, 0) and E2 = (-1, 0,
  // 0) stand as columns of the setting matrix, so row 1 of Current_UB is minus the second UB row,
  // and row 2 is the first UB row.
  EXPECT_FLOAT_EQ(Current_UB(1, 1), -0.0671905f);
  EXPECT_FLOAT_EQ(Current_UB(1, 3), 0.0460609f);
  EXPECT_FLOAT_EQ(Current_UB(2, 2), 0.0045075f);
  EXPECT_FLOAT_EQ(Current_UB(3, 3), 0.0607861f);
  EXPECT_EQ(Current_Orient.conv, c.setting());
}

TEST_F(Instrument, CommentsOnlyResetsAndDefaultsTheEfficiencies) {
  Set_Default_Instrument();
  // Offsets other than zero are put in first, or the check that reading clears them would pass
  // without any clearing.
  Current_Instrument.Det_Offsets = {1, 2, 3};
  Scratch f("comments.ins");
  // The colon makes "WAVE_LIMITS:" an unknown word, so 3 and 4 are not taken and both limits end
  // at 0.5.
  Read_Current_Instrm(f.write("! nothing\n\n# here\nWAVE_LIMITS: 3 4\n"));
  ASSERT_FALSE(numor_error.failed);
  const Instrument_Def& c = Current_Instrument;
  EXPECT_TRUE(Instrument_Set);
  EXPECT_EQ(c.Det_Offsets, (std::array<float, 3>{}));
  EXPECT_FLOAT_EQ(c.Wave_Min, 0.5f);
  EXPECT_FLOAT_EQ(c.Wave_Max, 0.5f);
  EXPECT_FLOAT_EQ(c.Ang_Limits(1, 2), 0.0f);
  EXPECT_EQ(c.Name, "4C-Diff");  // fields the file does not give keep their values
  // The pixel counts of the default instrument survive the read, so the efficiencies are filled
  // with 1.0 for 32 by 32 pixels.
  EXPECT_EQ(c.alphas_horizontal(), 32);
  EXPECT_FLOAT_EQ(c.alpha_hv(32, 32), 1.0f);
  // DET_ALPHAS before any DIM_XY reads 32 rows of 32.
  std::string rows = "DET_ALPHAS\n";
  // Row r holds the number r throughout, so an exchange of the two indices would show: vertical
  // 32, horizontal 1 must give 32, and vertical 1, horizontal 32 must give 1.
  for (int r = 1; r <= 32; ++r) {
    for (int x = 1; x <= 32; ++x) rows += " " + std::to_string(r);
    rows += "\n";
  }
  Read_Current_Instrm(f.write(rows));
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_FLOAT_EQ(c.alpha_vh(32, 1), 32.0f);
  EXPECT_FLOAT_EQ(c.alpha_vh(1, 32), 1.0f);
}

TEST_F(Instrument, EveryErrorEndingFromAMinimalFile) {
  // text is the whole content of the file; ending is what follows the file's path in the message.
  struct Case {
    const char* text;
    const char* ending;
  };
  // Several cases sit just past a limit: a name of 13 characters where 12 are allowed, 16 angular
  // motors where 15 are, 11 displacement motors where 10 are. The pixel counts 0 and 5000 are
  // readable numbers that are refused for their range.
  const Case cases[] = {
      {"DIST_DET abc\n", ", reading the distance sample-detector"},
      {"NAME A_NAME_OF_13C\n", ", reading the name of the instrument (more than 12 characters)"},
      {"WAVE x\n", ", reading the wavelength"},
      {"WAVE_LIMITS 1.0\n", ", reading the wavelength limits"},
      {"DIM_XY 1 2 3\n", ", reading the dimensions of the detector"},
      {"DIM_XY 1 2 0 5\n", ", reading the dimensions of the detector"},
      {"DIM_XY 1 2 5000 5\n", ", reading the dimensions of the detector"},
      {"GAPS_DET 1\n", ", reading the gaps between anodes and between cathodes"},
      {"WAVE 1\nUBMAT\n1 0 0\n0 1 0\n", ", reading the UB-matrix"},
      {"SETTING 1 0 0 0 1 0 0 0\n", ", reading the setting vectors"},
      {"ANG_LIMITS\n", ", Number of angular motors missing!"},
      {"NUM_ANG 0\nANG_LIMITS\n", ", Number of angular motors missing!"},
      {"NUM_ANG 1\nANG_LIMITS\nomega x 2 3\n", ", reading the angular limits"},
      {"DISP_LIMITS\n", ", Number of displacement motors missing!"},
      {"NUM_DISP 1\nDISP_LIMITS\n", ", reading the displacement limits"},
      {"DET_OFF 1 2\n", ", reading the detector offsets"},
      {"DIM_XY 1 1 2 2\nDET_ALPHAS\n1 1\n1 x\n", ", reading the efficiency of 2D-detector"},
      {"DET_TYPE flat ipsd x\n", ", reading the type of detector (ipsd)"},
      {"NUM_ANG 16\n", ", Number of angular motors above 15!"},
      {"NUM_DISP 11\n", ", Number of displacement motors above 10!"},
      {"UBMAT\n1 0 0\n0 1 0\n0 0 1\n", ", reading the wavelength"},  // no wavelength at all
  };
  Scratch f("bad.ins");
  for (const Case& k : cases) {
    // Each pass starts with an instrument that is set, so the false Instrument_Set below is the
    // work of the failed read.
    Set_Default_Instrument();
    const Orientation_Def before = Current_Orient;
    Read_Current_Instrm(f.write(k.text));
    EXPECT_TRUE(numor_error.failed) << k.text;
    EXPECT_EQ(numor_error.text(), murv_test::module_message("Error in file: " + f.path() + k.ending)) << k.text;
    EXPECT_FALSE(Instrument_Set) << k.text;
    EXPECT_EQ(Current_Orient.ub, before.ub) << k.text;
  }
  Set_Default_Instrument();
  // A file that cannot be opened is told apart from one that cannot be parsed: the instrument
  // stays set and keeps its values.
  Read_Current_Instrm("no_such_file.ins");
  EXPECT_EQ(numor_error.text(), "Error opening the file: no_such_file.ins (No such file or directory)");
  EXPECT_TRUE(Instrument_Set);  // nothing changed
  EXPECT_EQ(Current_Instrument.Name, "4C-Diff");
}

TEST_F(Instrument, QuietCasesOfTheReader) {
  Scratch f("quiet.ins");
  // A negative motor count makes ANG_LIMITS a no-op; its lines are then keyword lines.
  Read_Current_Instrm(f.write("NUM_ANG -1\nANG_LIMITS\nNAME after\nNUM_DISP zz\nGEOM Laue-like\n"));
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(Current_Instrument.Name, "after");
  EXPECT_EQ(Current_Instrument.Num_Ang, -1);
  EXPECT_EQ(Current_Instrument.Geom, "Laue-like");  // no code: the whole value is the text
  EXPECT_FALSE(Current_Instrument.Alphas.allocated());  // a Laue geometry gets no default efficiencies
  // WAVE_LIMITS without WAVE hands on the middle of the limits.
  Read_Current_Instrm(f.write("GEOM 2 four\nWAVE_LIMITS 1.0 2.0\nUBMAT\n1 0 0\n0 1 0\n0 0 1\nDET_TYPE flat\n"));
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_FLOAT_EQ(Current_Wave, 1.5f);
  EXPECT_EQ(Current_Instrument.Ipsd, 2);
  // A singular UB reads the whole file and fails in Set_UB_Matrix; the instrument is not set.
  Read_Current_Instrm(f.write("WAVE 1\nUBMAT\n1 0 0\n0 0 0\n0 0 1\nNAME last\n"));
  EXPECT_EQ(numor_error.text(), "Singular UB or Setting Matrix");
  EXPECT_EQ(Current_Instrument.Name, "last");
  EXPECT_FALSE(Instrument_Set);
}

TEST_F(Instrument, WriterGoldensOfTheDefaultInstruments) {
  for (bool laue : {false, true}) {
    numor_data_state.reset();
    if (laue)
      Set_Default_Instrument(true);
    else
      Set_Default_Instrument();
    const std::string stem = laue ? "default_laue" : "default_4c";
    std::ostringstream file, listing;
    Write_Current_Instrm(file, false);  // presence alone selects the file form
    Write_Current_Instrm(listing);
    // The comparison is of whole texts, so any change of a blank or a digit in either form of the
    // writer needs new reference files.
    EXPECT_EQ(file.str(), slurp(data(stem + ".file"))) << stem;
    EXPECT_EQ(listing.str(), slurp(data(stem + ".listing"))) << stem;
  }
}

// Every field the file carries, compared after a write and a read back.
void expect_same_instrument(const Instrument_Def& a, const Instrument_Def& b, bool laue) {
  EXPECT_EQ(a.Info, b.Info);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Geom, b.Geom);
  EXPECT_EQ(a.Geom_Code, b.Geom_Code);
  EXPECT_EQ(a.Bl_Frame, b.Bl_Frame);
  EXPECT_EQ(a.Dist_Units, b.Dist_Units);
  EXPECT_EQ(a.Angl_Units, b.Angl_Units);
  // Det_Type is not compared here, because it comes back with its kind appended; the caller checks
  // the text it turns into.
  EXPECT_EQ(a.Ipsd, b.Ipsd);
  EXPECT_FLOAT_EQ(a.Dist_Det, b.Dist_Det);
  EXPECT_FLOAT_EQ(a.Horiz_Size, b.Horiz_Size);
  EXPECT_FLOAT_EQ(a.Vert_Size, b.Vert_Size);
  EXPECT_FLOAT_EQ(a.Anode_Gap, b.Anode_Gap);
  EXPECT_FLOAT_EQ(a.Cathode_Gap, b.Cathode_Gap);
  EXPECT_EQ(a.Horiz_Pixels, b.Horiz_Pixels);
  EXPECT_EQ(a.Vert_Pixels, b.Vert_Pixels);
  EXPECT_EQ(a.setting(), b.setting());
  // Both counts are compared before the loops, which run to the counts of a alone.
  EXPECT_EQ(a.Num_Ang, b.Num_Ang);
  EXPECT_EQ(a.Num_Disp, b.Num_Disp);
  for (int j = 1; j <= a.Num_Ang; ++j) {
    EXPECT_EQ(a.ang_names(j), b.ang_names(j));
    EXPECT_FLOAT_EQ(a.ang_limits(j, 1), b.ang_limits(j, 1));
    EXPECT_FLOAT_EQ(a.ang_limits(j, 2), b.ang_limits(j, 2));
    EXPECT_FLOAT_EQ(a.ang_offsets(j), b.ang_offsets(j));
  }
  for (int j = 1; j <= a.Num_Disp; ++j) {
    EXPECT_EQ(a.disp_names(j), b.disp_names(j));
    EXPECT_FLOAT_EQ(a.disp_limits(j, 2), b.disp_limits(j, 2));
    EXPECT_FLOAT_EQ(a.disp_offsets(j), b.disp_offsets(j));
  }
  EXPECT_EQ(a.Det_Offsets, b.Det_Offsets);
  if (laue) {
    EXPECT_FLOAT_EQ(a.Wave_Min, b.Wave_Min);
    EXPECT_FLOAT_EQ(a.Wave_Max, b.Wave_Max);
  }
}

TEST_F(Instrument, WrittenFileReadsBackWithTheDocumentedOmissions) {
  // Omissions of the file form: a Laue geometry writes no UBMAT and no DET_ALPHAS; a
  // detector above 512 pixels a side writes no DET_ALPHAS; a non-Laue geometry's
  // wavelength limits read back as its WAVE value; the detector type reads back with its
  // " ipsd " word and kind appended.
  Scratch f("round.ins");
  struct Case {
    bool laue;
    int32_t pixels;
  };
  // 513 is the first width above the 512 that still get a DET_ALPHAS block. The 2560 of the Laue
  // case is not applied, since that instrument keeps its default detector.
  for (const Case k : {Case{false, 32}, Case{false, 513}, Case{true, 2560}}) {
    numor_data_state.reset();
    // The four-circle cases need an absent value: passing false would select the Laue instrument.
    Set_Default_Instrument(k.laue ? std::optional<bool>(true) : std::nullopt);
    Instrument_Def& c = Current_Instrument;
    c.Num_Disp = 2;
    c.Disp_Names[0] = "Tx";
    c.Disp_Names[1] = "Ty";
    c.Disp_Limits(1, 2) = 4.25f;
    c.Disp_Offsets[1] = -0.125f;
    c.Det_Offsets = {0.5f, -1.25f, 2.0f};
    c.Ang_Offsets[2] = 0.0625f;
    if (!k.laue) {
      c.Horiz_Pixels = k.pixels;
      c.allocate_alphas(k.pixels, c.Vert_Pixels, 1.0f);
      // The pattern makes exchanged indices visible: vertical 3, horizontal 5 gives 116 % 100 / 64
      // = 0.25, but vertical 5, horizontal 3 gives 188 % 100 / 64 = 1.375.
      for (int v = 1; v <= c.Vert_Pixels; ++v)
        for (int h = 1; h <= k.pixels; ++h) c.alpha_vh(v, h) = float((v * 37 + h) % 100) / 64.0f;
    }
    // Both copies must be taken before the reset below, as c and Current_Orient refer to the live
    // state.
    const Instrument_Def before = c;
    const Orientation_Def orient = Current_Orient;
    std::ostringstream out;
    Write_Current_Instrm(out, true);
    // Reading keeps the fields a file does not mention, so without this reset an omitted field
    // would seem to have made the round trip.
    numor_data_state.reset();
    Read_Current_Instrm(f.write(out.str()));
    ASSERT_FALSE(numor_error.failed) << numor_error.text();
    expect_same_instrument(before, c, k.laue);
    EXPECT_EQ(c.Det_Type, "Flat_rect ipsd   2");
    // With neither UBMAT nor DET_ALPHAS in a Laue file, the orientation stays unset after the
    // reset and no efficiencies exist, so the checks below do not apply.
    if (k.laue) {
      EXPECT_FALSE(Current_Orient.orient_set);
      EXPECT_FALSE(c.Alphas.allocated());
      continue;
    }
    EXPECT_FLOAT_EQ(c.Wave_Min, orient.wave);
    // The tolerance is half a unit of the seventh decimal.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Current_UB(i, j), orient.ub(i, j), 5e-8);
    ASSERT_TRUE(c.alphas_cover(k.pixels, c.Vert_Pixels));
    const bool written = k.pixels <= 512;
    // For 513 pixels the reader finds no efficiencies in the file and fills in 1.0, whatever the
    // pattern held before writing.
    EXPECT_FLOAT_EQ(c.alpha_vh(3, 5), written ? before.alpha_vh(3, 5) : 1.0f);
    EXPECT_FLOAT_EQ(c.alpha_vh(32, k.pixels), written ? before.alpha_vh(32, k.pixels) : 1.0f);
    // A second write of what was read is the same file.
    std::ostringstream again;
    // This also shows that a Det_Type which already ends in its "ipsd" word does not get a second
    // one.
    Write_Current_Instrm(again, true);
    EXPECT_EQ(again.str(), out.str());
  }
}

TEST_F(Instrument, UpdateRewritesWaveAndUBAfterABackup) {
  Scratch f("update.ins");
  // The text mixes both kinds of line end, lower-case keywords, text after the value and a line of
  // more than 200 characters, all of which the update has to cope with.
  const std::string original =
      "! a comment line kept as it is   \r\n"
      "  wave 1.2 ! trailing text goes\r\n"
      "NAME D9\n"
      "ubmat\n"
      "1 0 0\n"
      "0 1 0\n"
      "0 0 1\n"
      "INFO " + std::string(200, 'x') + "\n"
      "SETTING 0 1 0  -1 0 0  0 0 1\n";
  const fio::Mat3f ub = rows({{{-0.0989455f, 0.0045075f, -0.1588914f},
                               {0.0671905f, -0.1487497f, -0.0460609f},
                               {-0.1005396f, -0.0642365f, 0.0607861f}}});
  // The reset in SetUp leaves no instrument set, so the update refuses before it touches the file
  // just written.
  Update_Current_Instrm(f.write(original), ub, 0.8f);
  EXPECT_EQ(numor_error.text(), " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
  EXPECT_EQ(slurp(f.path()), original);

  // This read supplies what the update needs: an instrument that is set, and the setting matrix to
  // apply to the new UB.
  Read_Current_Instrm(f.path());
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  Update_Current_Instrm(f.path(), ub, 0.8f);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(slurp(f.path() + ".bak"), original);
  // The WAVE line keeps its indent, its lower case and its "\r\n", but loses the text after the
  // value. The wavelength takes 11 columns with 5 decimals, each UB element 12 columns with 7.
  const std::string updated =
      "! a comment line kept as it is   \r\n"
      "  wave    0.80000\r\n"
      "NAME D9\n"
      "ubmat\n"
      "  -0.0989455   0.0045075  -0.1588914\n"
      "   0.0671905  -0.1487497  -0.0460609\n"
      "  -0.1005396  -0.0642365   0.0607861\n"
      "INFO " + std::string(200, 'x') + "\n"
      "SETTING 0 1 0  -1 0 0  0 0 1\n";
  EXPECT_EQ(slurp(f.path()), updated);
  EXPECT_FLOAT_EQ(Current_Wave, 0.8f);
  // The setting vectors are columns, so the first row of the product is minus the second row of
  // ub, and 0.0671905 becomes -0.0671905. The file itself holds ub without the setting matrix.
  EXPECT_FLOAT_EQ(Current_UB(1, 1), -0.0671905f);  // the setting matrix applied
}

TEST_F(Instrument, UpdateChecksBeforeRewritingAnything) {
  // An instrument has to be set, or the update would stop at that check and not get as far as the
  // file's content.
  Set_Default_Instrument();
  Scratch f("update_bad.ins");
  const fio::Mat3f unit = fio::Mat3f::identity();
  struct Case {
    std::string text;
    std::string ending;
  };
  const Case cases[] = {
      {"NAME x\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n", " => no WAVE line found!"},
      {"WAVE 1\nNAME x\n", " => no UBMAT line found!"},
      {"WAVE 1\nUBMAT\n1 0 0\n0 1 0\n", " => fewer than three lines after UBMAT!"},
  };
  for (const Case& k : cases) {
    Update_Current_Instrm(f.write(k.text), unit, 1.0f);
    EXPECT_EQ(numor_error.text(), murv_test::module_message("Error updating the file: " + f.path() + k.ending));
    EXPECT_EQ(slurp(f.path()), k.text);
    // With no backup present either, the refusal is known to come before the first write of any
    // kind.
    EXPECT_FALSE(fs::exists(f.path() + ".bak"));
  }
  const std::string good = "WAVE 1\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n";
  // The middle row of zeros gives a determinant of 0. The file is well formed, so this shows that
  // the matrix too is checked before the rewriting.
  Update_Current_Instrm(f.write(good), rows({{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}), 1.0f);
  EXPECT_EQ(numor_error.text(), "Singular UB or Setting Matrix");
  EXPECT_EQ(slurp(f.path()), good);
  // An empty file does open, yet it is reported with the text of an opening error and its own
  // ending.
  Update_Current_Instrm(f.write(""), unit, 1.0f);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(
      "Error opening the file: " + f.path() + " => ZERO lines found!"));
  Update_Current_Instrm("no_such_file.ins", unit, 1.0f);
  EXPECT_EQ(numor_error.text(), "Error opening the file: no_such_file.ins (No such file or directory)");
}

}  // namespace
