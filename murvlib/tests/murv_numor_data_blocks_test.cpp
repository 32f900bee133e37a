// Letter blocks of numor files: census, block positions, the block readers' fixed fields
// (F fields with eight implied decimals against gfortran), short and missing lines, and the
// frame layout of a multi-frame file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

std::vector<Numor_Line> lines_of(std::initializer_list<std::string_view> ls) {
  std::vector<Numor_Line> v;
  for (auto l : ls) v.emplace_back(l);
  return v;
}

// Builds a control line of right-aligned 8-column fields: ctrl({12, 1}) gives 12 ending in column
// 8 and 1 ending in column 16. The readers cut by column, so the width matters.
std::string ctrl(std::initializer_list<int> vals) {
  std::string s;
  char b[16];
  for (int v : vals) {
    std::snprintf(b, sizeof b, "%8d", v);
    s += b;
  }
  return s;
}

// k is the block kind, j which block of that kind, e its end: 1 for the letter line, 2 for the
// last line, both counted from 1.
int32_t pos(int k, int j, int e) { return numor_data_state.block_pos(k, j, e); }

TEST(NumorBlocks, CensusAndPositions) {
  // text before the first letter line, two letter lines in a row, the last block to the end
  const auto ls = lines_of({"free text", "RRRRRRRRRR", "AAAAAAAAAA", ctrl({5, 0}), "hello", "FFFFFFFFFF trailing",
                            ctrl({0, 0}), "AAAAAAAAAA", ctrl({0, 0}), "x"});
  Count_Block_Types(ls, int32_t(ls.size()));
  // One R, two A and one F land in the first, second and fourth slots. "FFFFFFFFFF trailing" still
  // counts as a letter line.
  EXPECT_EQ(numor_data_state.block_counts, (std::array<int32_t, 7>{1, 2, 0, 1, 0, 0, 0}));
  Locate_Numor_Blocks(ls, int32_t(ls.size()));
  EXPECT_EQ(pos(Block_R, 1, 1), 2);
  EXPECT_EQ(pos(Block_R, 1, 2), 2);  // letter line alone
  EXPECT_EQ(pos(Block_A, 1, 1), 3);
  EXPECT_EQ(pos(Block_A, 1, 2), 5);
  EXPECT_EQ(pos(Block_F, 1, 1), 6);
  EXPECT_EQ(pos(Block_F, 1, 2), 7);
  EXPECT_EQ(pos(Block_A, 2, 1), 8);
  EXPECT_EQ(pos(Block_A, 2, 2), 10);
  // A kind absent from the file reads as position 0, which no real line has.
  EXPECT_EQ(pos(Block_S, 1, 1), 0);

  const auto none = lines_of({"no", "letters"});
  Count_Block_Types(none, 2);
  EXPECT_EQ(numor_data_state.block_counts, (std::array<int32_t, 7>{}));
  Locate_Numor_Blocks(none, 2);
  // With no block at all the table is released, so the positions found above must not survive.
  EXPECT_FALSE(numor_data_state.block_pos.allocated());
}

TEST(NumorBlocks, ValueBlocksFillByFieldsAndShortLastLine) {
  // N = 12 in 5F16.8: the last line gives values 11 and 12 only, even when it holds more
  const auto f = lines_of({"FFFFFFFFFF", ctrl({12, 1}), "names", "1.0             2.0             3.0             4.0             5.0",
                           "6.0             7.0             8.0             9.0             10.0",
                           "11.0            12.0            13.0            14.0            15.0"});
  Read_Block_F(f, 1, 6);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  ASSERT_EQ(numor_data_state.n_block_reals, 12);
  EXPECT_EQ(numor_data_state.block_reals[10], 11.0f);
  EXPECT_EQ(numor_data_state.block_reals[11], 12.0f);
  ASSERT_EQ(numor_data_state.n_text_lines, 1);
  EXPECT_EQ(numor_data_state.block_text[0], "names");

  // I block with fewer data lines than announced keeps zeros; blank fields read 0
  const auto i = lines_of({"IIIIIIIIII", ctrl({15, 0}), "       1               3"});
  Read_Block_I(i, 1, 3);
  // The count stays at the announced 15 although the single data line fills only three fields.
  ASSERT_EQ(numor_data_state.n_block_ints, 15);
  EXPECT_EQ(numor_data_state.block_ints[0], 1);
  EXPECT_EQ(numor_data_state.block_ints[1], 0);
  EXPECT_EQ(numor_data_state.block_ints[2], 3);
  EXPECT_EQ(numor_data_state.block_ints[14], 0);

  // J: eight 10-column fields; N = 0 leaves nothing
  const auto j = lines_of({"JJJJJJJJJJ", ctrl({9, 0}), "         1         2         3         4         5         6         7         8",
                           "         9"});
  Read_Block_J(j, 1, 4);
  ASSERT_EQ(numor_data_state.n_block_ints, 9);
  EXPECT_EQ(numor_data_state.block_ints[8], 9);
  const auto j0 = lines_of({"JJJJJJJJJJ", ctrl({0, 0})});
  Read_Block_J(j0, 1, 2);
  // The readers share one state: the nine integers of the previous J block must be gone after a
  // block announcing none.
  EXPECT_EQ(numor_data_state.n_block_ints, 0);
  EXPECT_TRUE(numor_data_state.block_ints.empty());
  EXPECT_EQ(numor_data_state.n_text_lines, 0);
}

TEST(NumorBlocks, ImpliedDecimalsMatchGfortran) {
  std::ifstream in(murv_test::data_path("numor_data/implied_decimals.txt"));
  std::ifstream gold(murv_test::data_path("numor_data/implied_decimals.golden"));
  // The letter and control lines are made here, with 10 values and no text lines, so the input
  // file supplies data lines only.
  std::vector<Numor_Line> ls{Numor_Line("FFFFFFFFFF"), Numor_Line(ctrl({10, 0}))};
  std::string s;
  while (std::getline(in, s)) ls.emplace_back(s);
  Read_Block_F(ls, 1, int32_t(ls.size()));
  ASSERT_EQ(numor_data_state.n_block_reals, 10);
  for (int k = 0; k < 10; ++k) {
    double g = 0;
    gold >> g;
    EXPECT_FLOAT_EQ(numor_data_state.block_reals[std::size_t(k)], float(g)) << "value " << k + 1;
  }
  // Checked without the golden file: in F16.8 a field without a decimal point is scaled by 10^-8,
  // so the digits 123 mean 1.23e-6.
  EXPECT_FLOAT_EQ(numor_data_state.block_reals[0], 1.23e-6f);
}

TEST(NumorBlocks, TextAndCharacterBlocks) {
  const std::string l1(80, 'a'), l2 = "second line";
  const auto a = lines_of({"AAAAAAAAAA", ctrl({100, 1}), "note", l1, l2});
  int32_t n = 0;
  fio::FStr<80> short_text;
  Read_Block_A(a, 1, 5, n, short_text);
  // The count is the announced 100, even though the 80-character target can hold only the first
  // line.
  EXPECT_EQ(n, 100);
  EXPECT_EQ(short_text.view(), l1);
  std::string long_text(300, ' ');
  Read_Block_A(a, 1, 5, n, long_text);
  // Lines are joined whole, each padded to 80 and closed by a newline. "second line" has 11
  // characters, hence 69 blanks, and the padding goes past the announced 100 characters.
  EXPECT_EQ(fio::trim(long_text), l1 + "\n" + l2 + std::string(69, ' ') + "\n");

  int32_t numor = 0, v3 = 0;
  const auto r = lines_of({"RRRRRRRRRR", ctrl({4321, 0, 7})});
  Read_Block_R(r, 1, 2, numor, v3);
  EXPECT_EQ(numor, 4321);
  EXPECT_EQ(v3, 7);
  std::array<int32_t, 5> sv{};
  const auto s = lines_of({"SSSSSSSSSS", ctrl({1, 2, 3, 4, 1, 6}), "one text"});
  Read_Block_S(s, 1, 3, sv);
  // The fifth control number, 1, is the count of text lines and is left out of the result, so the
  // sixth moves into the fifth place.
  EXPECT_EQ(sv, (std::array<int32_t, 5>{1, 2, 3, 4, 6}));
  EXPECT_EQ(numor_data_state.block_text[0], "one text");
  const auto v = lines_of({"VVVVVVVVVV", "v1", "v2"});
  // A V block has no control line: everything after the letter line up to the last line is text.
  Read_Block_V(v, 1, 3);
  EXPECT_EQ(numor_data_state.n_text_lines, 2);
}

TEST(NumorBlocks, BrokenBlocksSetTheirMessages) {
  struct Case {
    const char* what;
    std::vector<Numor_Line> lines;
    char kind;
    int32_t last;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"wrong letter", lines_of({"AAAAAAAAAA", ctrl({1, 0})}), 'F', 2, " A bad Block Type has been found"},
      {"R text past last", lines_of({"RRRRRRRRRR", ctrl({1, 2}), "t1", "FFFFFFFFFF"}), 'R', 3,
       "  Impossible to read a line for this block!"},
      {"A characters past last", lines_of({"AAAAAAAAAA", ctrl({160, 0}), "only one"}), 'A', 3,
       " Impossible to read a line for this block!"},
      {"F text past last", lines_of({"FFFFFFFFFF", ctrl({1, 3}), "t"}), 'F', 3,
       " Impossible to read a line for this block!"},
      {"no control line", lines_of({"IIIIIIIIII"}), 'I', 1, " Impossible to read a line for this block!"},
      {"not a number", lines_of({"IIIIIIIIII", ctrl({2, 0}), "     abc       1"}), 'I', 3,
       " A field of this block does not hold a number"},
      {"huge count", lines_of({"JJJJJJJJJJ", ctrl({99999999, 0}), "         1"}), 'J', 3,
       " This block announces more values than its file holds"},
  };
  for (const Case& c : cases) {
    int32_t n = 0, v3 = 0;
    std::string text(80, ' ');
    switch (c.kind) {
      case 'R': Read_Block_R(c.lines, 1, c.last, n, v3); break;
      case 'A': Read_Block_A(c.lines, 1, c.last, n, text); break;
      case 'F': Read_Block_F(c.lines, 1, c.last); break;
      case 'I': Read_Block_I(c.lines, 1, c.last); break;
      default: Read_Block_J(c.lines, 1, c.last); break;
    }
    EXPECT_TRUE(numor_error.failed) << c.what;
    // Only the beginning is compared, so a message may carry more text after the expected part.
    EXPECT_EQ(numor_error.message.view().substr(0, std::string_view(c.message).size()), c.message) << c.what;
    // A failed read must leave no values behind, neither reals nor integers.
    EXPECT_EQ(numor_data_state.n_block_reals + numor_data_state.n_block_ints, 0) << c.what;
  }
}

TEST(NumorBlocks, FrameLayoutOfAMultiFrameFile) {
  const auto dir = murv_test::scratch_path("numor_frame_layout");
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good").string(), none = (dir / "noframe").string();
  {
    // The inner scope closes the stream, so the file is fully written before the layout is read.
    std::ofstream o(good);
    for (int i = 0; i < 30; ++i) o << "header " << i << "\n";
    o << "SSSSSSSSSS\n";
    for (int i = 0; i < 12; ++i) o << "frame line\n";
    o << "SSSSSSSSSS\nmore\n";
    std::ofstream(none) << "h\nSSSSSSSSSS\n";
  }
  int32_t h = 0, f = 0;
  Get_Numor_Frame_Layout(good, h, f);
  // Run after the broken-block test in the same process, this also shows that the call clears an
  // error left by an earlier one.
  EXPECT_FALSE(numor_error.failed);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(f, 13);
  Get_Numor_Frame_Layout(none, h, f);
  // A single S line is not enough: without a second one no frame length can be measured.
  EXPECT_EQ(numor_error.text(), murv_test::module_message(" " + none + " has no frame."));
  Get_Numor_Frame_Layout((dir / "missing").string(), h, f);
  EXPECT_EQ(numor_error.text(), murv_test::module_message(" The file " + (dir / "missing").string() + " does not exist."));
  std::filesystem::remove_all(dir);
}

}  // namespace
