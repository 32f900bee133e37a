// Line conventions of the control-file readers: typed lines past comments and blanks, text
// lines, the give-back with its counter and debug echo, the error record with the line number,
// and the keyword tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace {

using kv_test::read_text;

// The tests hand the readers a control file as a string through bind() and then look at three
// things: the values returned, the line counter murv::findfmt_line_number and the recorded error
// lines. One test sets reader_ and binding_ itself because it also needs a debug unit.
class PcrLines : public kv_test::EngineTest, public kv_test::BoundText {
 protected:
  // The binding goes first, so that it no longer exists when the base class takes the engine state
  // down.
  void TearDown() override {
    binding_.reset();
    EngineTest::TearDown();
  }
};

TEST_F(PcrLines, TypedLinesPassCommentsBlanksAndHashLinesAndZeroMissingItems) {
  bind("! comment\n\n# hash\n  3  2.5 abcd\n   7\n");
  int32_t i = -1, j = -1;
  float f = -1, g = -1;
  fio::FStr<4> w;
  ASSERT_TRUE(kv::pcr_typed_line("if4", i, f, w));
  EXPECT_EQ(i, 3);
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_EQ(w, "abcd");
  EXPECT_EQ(murv::findfmt_line_number, 4);
  EXPECT_EQ(fio::trim_view(kv::pcr_last_line()), "  3  2.5 abcd");
  ASSERT_TRUE(kv::pcr_typed_line("ifif", i, f, j, g));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(murv::findfmt_line_number, 5);
}

TEST_F(PcrLines, FailuresNameTheLineCountedFromTheTop) {
  struct Case {
    const char* text;
    const char* tmpl;
    int32_t code;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"!c\n\n 1 2.5\n", "ii", murv::findfmt_integer_found_real, " FindFMT: integer field found real !",
       " => Please check your input file at line:      3 !"},
      {"!c\n!d\n", "ii", murv::findfmt_end_of_file, " => Non FATAL End of file !,  logical unit:    1",
       " => Please check your input file at line:      3 !"},
      {" 99999999999\n", "i", 0, " => Error reading the items of the line:",
       " => Please check your input file at line:      1 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bind(c.text);
    int32_t a = 0, b = 0;
    EXPECT_FALSE(kv::pcr_typed_line(c.tmpl, a, b));
    // A code of 0 in the table means that no fixed code is expected, only one below
    // findfmt_read_failure_base.
    if (c.code != 0) EXPECT_EQ(murv::findfmt_error_code, c.code);
    else EXPECT_LT(murv::findfmt_error_code, murv::findfmt_read_failure_base);
    const auto m = kv_test::error_lines();
    // Only the first and last messages are compared, so others may stand between them; the size
    // check keeps front() and back() valid.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m.front(), c.first);
    EXPECT_EQ(m.back(), c.last);
  }
}

TEST_F(PcrLines, TextLinesKeepBlanksAndHashesAndSkipCommentsOnRequest) {
  bind("\n# name.dat\n   ! left\n  x.dat\n#h\nlast\n");
  fio::FStr<80> t;
  ASSERT_TRUE(kv::pcr_text_line(t));
  EXPECT_TRUE(t.blank());
  ASSERT_TRUE(kv::pcr_text_line(t, kv::PcrSkip::Bang, true));
  EXPECT_EQ(t.trimmed(), "# name.dat");
  ASSERT_TRUE(kv::pcr_text_line(t, kv::PcrSkip::Bang, true));
  EXPECT_EQ(t.trimmed(), "x.dat");
  EXPECT_EQ(murv::findfmt_line_number, 4);
  ASSERT_TRUE(kv::pcr_text_line(t, kv::PcrSkip::Bang_Hash));
  EXPECT_EQ(t.trimmed(), "last");
  EXPECT_FALSE(kv::pcr_text_line(t));
  EXPECT_TRUE(t.blank());
  EXPECT_EQ(murv::findfmt_line_number, 6);
}

TEST_F(PcrLines, GiveBackRereadsTheLineAndTheDebugListingHoldsEachLineOnce) {
  kv_test::Temp_Dir dir;
  fio::UnitTable units;
  ASSERT_TRUE(units.open(kv::Unit_Pcr_Debug, kv::Pcr_Debug_File, fio::OpenMode::Replace).ok());
  reader_ = fio::LineReader::from_text("!c\n 5 6\nVARY zero\n  7\n");
  binding_ = std::make_unique<kv::PcrBinding>(&reader_, units.find(kv::Unit_Pcr_Debug));
  // The reader is bound by hand here, so the counter has to be started at 0 for the line numbers
  // below to hold.
  murv::init_findfmt(0);
  int32_t a = 0, b = 0;
  ASSERT_TRUE(kv::pcr_typed_line("ii", a, b));
  kv::PcrLine t;
  ASSERT_TRUE(kv::pcr_text_line(t, kv::PcrSkip::Bang));
  EXPECT_EQ(murv::findfmt_line_number, 3);
  kv::pcr_give_back();
  EXPECT_EQ(murv::findfmt_line_number, 2);
  kv::pcr_give_back();  // only the line last read can be given back
  EXPECT_EQ(murv::findfmt_line_number, 2);
  ASSERT_TRUE(kv::pcr_text_line(t));
  EXPECT_EQ(t.trimmed(), "VARY zero");
  ASSERT_TRUE(kv::pcr_typed_line("i", a));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(murv::findfmt_line_number, 4);
  binding_.reset();
  units.close(kv::Unit_Pcr_Debug);
  EXPECT_EQ(read_text(kv::Pcr_Debug_File), "!c\n 5 6\nVARY zero\n  7\n");
}

TEST_F(PcrLines, OwnErrorsEndWithTheLineTheyAreAbout) {
  bind("a\nb\n");
  kv::PcrLine t;
  kv::pcr_text_line(t);
  kv::pcr_text_line(t);
  kv::pcr_error({" The data file: x.dat does not exist! -> Pattern#  2"});
  EXPECT_EQ(murv::findfmt_error_code, 100);
  EXPECT_EQ(kv_test::error_lines(), (std::vector<std::string>{" The data file: x.dat does not exist! -> Pattern#  2",
                                                   " => Please check your input file at line:      2 !"}));
  EXPECT_FALSE(kv::pcr_text_line(t));
  kv::pcr_end_of_file("W_PAT line");
  EXPECT_EQ(kv_test::error_lines(), (std::vector<std::string>{" => Unexpected end of file: W_PAT line",
                                                   " => Please check your input file at line:      3 !"}));
  kv::pcr_limit_error("linear restraints", 30);
  EXPECT_EQ(kv_test::error_lines(), (std::vector<std::string>{" => Limit exceeded: linear restraints, maximum 30",
                                                   " => Please check your input file at line:      2 !"}));
}

// The text comes from the caller and not from the reader, so the counter stays at 1 through both
// the success and the failure, and the error names the line last read.
TEST_F(PcrLines, TypedTextIsCheckedWithoutCountingALine) {
  bind("x\n");
  kv::PcrLine t;
  kv::pcr_text_line(t);
  fio::FStr<2> sym;
  int32_t n = 0;
  fio::InTargets targets;
  targets << sym << n;
  ASSERT_TRUE(kv::pcr_typed_text("Fe 4", "2i", targets));
  EXPECT_EQ(sym, "Fe");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(murv::findfmt_line_number, 1);
  EXPECT_FALSE(kv::pcr_typed_text("Fe 4.5", "2i", targets));
  EXPECT_EQ(kv_test::error_lines().back(), " => Please check your input file at line:      1 !");
}

// The search for "dtt1" also succeeds on "dtt1t", so a caller that must tell the two apart needs a
// further test. For keyword_number blanks may stand between key and digits ("back_ 4" gives 4),
// but a letter or the end of the line there means not found.
TEST_F(PcrLines, KeywordsAreCaseSensitiveSubstringsWithTheirNumberRightAfter) {
  EXPECT_TRUE(kv::has_keyword("VARY dtt1t", "dtt1"));
  EXPECT_FALSE(kv::has_keyword("vary zero", "VARY"));
  struct Case {
    const char* line;
    const char* key;
    bool found;
    int32_t n;
  };
  const Case cases[] = {{"VARY back_12 zero", "back_", true, 12}, {"VARY flux_300", "flux_", true, 300},
                        {"VARY back_ 4", "back_", true, 4},       {"VARY back_x", "back_", false, -1},
                        {"VARY zero", "back_", false, -1},        {"VARY back_", "back_", false, -1}};
  for (const Case& c : cases) {
    // Set anew for each case, so that the -1 expected in the failing cases shows that the function
    // left n untouched.
    int32_t n = -1;
    EXPECT_EQ(kv::keyword_number(c.line, c.key, n), c.found) << c.line;
    EXPECT_EQ(n, c.n) << c.line;
  }
}

}  // namespace
