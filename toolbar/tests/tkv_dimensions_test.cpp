// korvalin.dim as the toolbar edits it: the values read by line order, the slices written
// column-exact (gfortran goldens of I7 and F6.3), the refusals that leave the file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "murvlib/tests/scratch_support.h"
#include "toolbar/tkv.h"

namespace fs = std::filesystem;

namespace {

// Drives the dimension dialog on a scratch korvalin.dim and checks the bytes left on disk. The
// hook in ui() copies the values it is shown into shown_, then either puts answer_ in their place
// or cancels, so one edit tests both reading and writing. The usual order is put() for the file's
// text, answer_ for the reply, Edit_Dimensions_File(), then file() and errors_. A refused or
// cancelled edit must leave the file byte for byte as it was.
class Dimensions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tkv_dim_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tkv::environment().dim_file = (dir_ / "korvalin.dim").string();
    tkv::ui() = {};
    tkv::ui().error_box = [this](const std::string&, const std::string& t) { errors_.push_back(t); };
    tkv::ui().dimensions_dialog = [this](tkv::Dimension_Values& v) {
      // Copied before the reply overwrites v; otherwise the values read from the file could not be
      // checked.
      shown_ = v;
      if (!answer_) return false;
      v = *answer_;
      return true;
    };
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& text) { std::ofstream(dir_ / "korvalin.dim") << text; }
  std::string file() { return murv_test::slurp(dir_ / "korvalin.dim"); }

  fs::path dir_;
  std::vector<std::string> errors_;
  tkv::Dimension_Values shown_;
  // Empty means the user cancels the dialog.
  std::optional<tkv::Dimension_Values> answer_;
};

TEST_F(Dimensions, MissingFileGivesTheDefaultLinesAsGfortranWritesThem) {
  answer_ = tkv::Dimension_Values{};
  tkv::Edit_Dimensions_File();
  EXPECT_EQ(shown_.max_point, 50000);
  EXPECT_EQ(shown_.shorten, 0.7);
  EXPECT_EQ(file(), murv_test::slurp(fs::path(KV_TEST_DATA) / "dim_default_gfortran.dim"));
  const std::string first = file().substr(0, file().find('\n'));
  // Index 13 is column 14. The seven-character number ends in column 18, so the five digits of
  // 50000 have two blanks before them.
  EXPECT_EQ(first.substr(13, 5), "50000");  // columns 14-18
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Dimensions, AFileThatCannotBeWrittenSaysWhy) {
  // The folder "none" does not exist, so opening the file for writing fails and the system's
  // reason ends up in the message.
  tkv::environment().dim_file = (dir_ / "none" / "korvalin.dim").string();
  answer_ = tkv::Dimension_Values{};
  tkv::Edit_Dimensions_File();
  EXPECT_EQ(errors_, std::vector<std::string>{"The dimension file " + tkv::environment().dim_file +
                                              " could not be written: No such file or directory"});
}

TEST_F(Dimensions, LineOrderDecidesAndEveryOtherCharacterStays) {
  put(murv_test::slurp(fs::path(KV_TEST_DATA) / "dim_in.dim"));
  // 1234567 has seven digits and so fills the whole width of an integer field.
  answer_ = tkv::Dimension_Values{1234567, 7, 300, 2000, 1.25};
  tkv::Edit_Dimensions_File();
  EXPECT_EQ(shown_.max_point, 30000);  // the MaxREFLX line stands first
  EXPECT_EQ(shown_.max_reflx, 12);
  EXPECT_EQ(shown_.max_param, 8);
  EXPECT_EQ(shown_.max_overl, 2000);
  EXPECT_EQ(file(), murv_test::slurp(fs::path(KV_TEST_DATA) / "dim_edited_gfortran.dim"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Dimensions, ShortFilesAndUnreadableValues) {
  // Four lines: the fraction stays 0.7 and is written nowhere, the file keeps four lines.
  put("A = 1      ! a\nB = 2      ! b\nC = x      ! unreadable\nD = 80000    no bang\n");
  answer_ = tkv::Dimension_Values{1, 2, 3, 4, 0.5};
  // Read directly, without the dialog, to see which values survive: the unreadable third line
  // gives the default 300, and the fourth, which has no "!", gives 2000 and not 80000.
  tkv::Dimension_File f = tkv::read_dimension_file(tkv::environment().dim_file);
  EXPECT_EQ(f.values.max_param, 300);
  EXPECT_EQ(f.values.max_overl, 2000);
  EXPECT_EQ(f.values.shorten, 0.7);
  // A line without "!" cannot be written back: refused, the file unchanged.
  const std::string before = file();
  tkv::Edit_Dimensions_File();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Line 4"), std::string::npos);
  // The first three lines could have been written, but one bad line refuses the whole edit.
  EXPECT_EQ(file(), before);

  put("A = 1      ! a\nB = 2      ! b\nC = x      ! c\nD = 8      ! d\n");
  tkv::Edit_Dimensions_File();
  // Between "=" and "!" the first line has eight characters. The value takes seven, right-aligned,
  // and the eighth stays blank, so "!" keeps its column. The 0.5 of the reply has no line to go
  // to.
  EXPECT_EQ(file(), "A =      1 ! a\nB =      2 ! b\nC =      3 ! c\nD =      4 ! d\n");

  // Three lines count as no file: the five default lines.
  put("A = 1 ! a\nB = 2 ! b\n");
  // The file's own two lines are dropped, and five default lines come back.
  EXPECT_EQ(tkv::read_dimension_file(tkv::environment().dim_file).lines.size(), 5u);
}

TEST_F(Dimensions, ValuesThatDoNotFitAndCancelWriteNothing) {
  const std::string text = murv_test::slurp(fs::path(KV_TEST_DATA) / "dim_default_gfortran.dim");
  // Each case has one value too wide for its field. 12345678 has eight digits for seven places,
  // -1000000 needs eight with its sign, and 100.0 with three decimals is 100.000, seven characters
  // for six.
  struct Case {
    tkv::Dimension_Values v;
    const char* line;
  } cases[] = {{{12345678, 20000, 300, 2000, 0.7}, "Line 1"},
               {{50000, 20000, 300, 2000, 100.0}, "Line 5"},
               {{50000, 20000, 300, -1000000, 0.7}, "Line 4"}};
  for (const Case& c : cases) {
    put(text);
    errors_.clear();
    answer_ = c.v;
    tkv::Edit_Dimensions_File();
    ASSERT_EQ(errors_.size(), 1u) << c.line;
    EXPECT_NE(errors_[0].find(c.line), std::string::npos) << errors_[0];
    // In the later cases the lines before the bad one do fit, and still none of them may reach the
    // disk.
    EXPECT_EQ(file(), text);
  }
  // A gap too narrow for seven characters.
  put("A = 1 ! a\nB = 2      ! b\nC = 3      ! c\nD = 4      ! d\n");
  errors_.clear();
  // The default values would fit a normal line; here "A = 1 ! a" leaves three characters between
  // "=" and "!".
  answer_ = tkv::Dimension_Values{};
  tkv::Edit_Dimensions_File();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("Line 1"), std::string::npos);

  put(text);
  // From here on the dialog is cancelled.
  answer_.reset();
  errors_.clear();
  tkv::Edit_Dimensions_File();
  EXPECT_EQ(file(), text);
  EXPECT_TRUE(errors_.empty());
  // Without a file, Cancel creates none.
  fs::remove(dir_ / "korvalin.dim");
  tkv::Edit_Dimensions_File();
  EXPECT_FALSE(fs::exists(dir_ / "korvalin.dim"));
}

}  // namespace
