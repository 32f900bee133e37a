// Powder numor readers: every instrument's fixture read back field by field (values from the
// fixture generator), the header-only reads, the dispatcher's rules on names, and the
// messages of minimal broken numors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
namespace fs = std::filesystem;

namespace {

// Reads numors through Read_Powder_Numor and checks the record and the error text that come back.
// Good fixtures are compared with a key and value file stored beside them, which expected loads
// and num converts. Broken numors are instead assembled as text from small block builders, written
// to a scratch folder and read from there. One record usually serves several reads in a row, so
// the checks also show that a reader clears what the previous read stored. The error state is
// shared by the calls and must be checked before the next one.
std::string data(const std::string& name) { return murv_test::data_path("numor_data/") + name; }

// The stream stops after the key, so the rest of the line begins with the separator, and substr(1)
// drops just that one character. Further blanks belong to the value. A key with nothing after it
// would make substr throw, so each line needs at least the separator.
std::map<std::string, std::string> expected(const std::string& numor) {
  std::map<std::string, std::string> m;
  std::ifstream in(data(numor + ".expected"));
  std::string k, rest;
  while (in >> k && std::getline(in, rest)) m[k] = rest.substr(1);
  return m;
}
// at throws on a missing key, so a misspelt key or an absent file fails the test instead of
// comparing with zero.
float num(const std::map<std::string, std::string>& m, const std::string& k) { return std::stof(m.at(k)); }

// The start value 0.0 makes the sum run in double. The expected total passes through float in num,
// so it must be a number that float holds exactly, such as a whole number up to 16777216.
double sum_counts(const Powder_Numor& n) {
  return std::accumulate(n.counts.flat().begin(), n.counts.flat().end(), 0.0);
}

TEST(NumorReaders, D20ReadsBackAndGenericForm) {
  Powder_Numor n;
  // A leading blank and lower case are accepted; the record still stores D20.
  Read_Powder_Numor(data("054321"), " d20", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  const auto e = expected("054321");
  EXPECT_EQ(n.numor, 54321);
  EXPECT_EQ(n.instrument, "D20");
  EXPECT_EQ(n.header, "user01       27-Dec-26 10:11:12");
  EXPECT_EQ(n.title, e.at("title"));
  EXPECT_EQ(n.scan_type, "2theta");
  EXPECT_FLOAT_EQ(n.wavelength, num(e, "wavelength"));
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FLOAT_EQ(n.counting_time, num(e, "time"));
  EXPECT_FLOAT_EQ(n.conditions[0], num(e, "tset"));
  EXPECT_FLOAT_EQ(n.conditions[1], num(e, "treg"));
  EXPECT_FLOAT_EQ(n.conditions[2], num(e, "tsample"));
  EXPECT_FLOAT_EQ(n.scan[0], num(e, "start"));
  EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
  EXPECT_EQ(n.counts.extent(1), 1600);
  EXPECT_DOUBLE_EQ(sum_counts(n), num(e, "sum_counts"));

  // The record still holds the 1600 counts of the full read, so this checks that a header-only
  // read releases them.
  Read_Powder_Numor(data("054321"), "D20", n, true);
  EXPECT_FALSE(numor_error.failed);
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FALSE(n.counts.allocated());
  // The header-only switch sits in module state and must be off again after the call, or it could
  // carry over into the next read.
  EXPECT_FALSE(numor_data_state.header_only);

  Generic_Numor g;
  Read_Generic_Numor_D20(data("054321"), g);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(g.numor, 54321);
  EXPECT_EQ(g.instr, "D20");
  EXPECT_EQ(g.groups[0].n, 4);
  EXPECT_EQ(g.groups[0].names[3], "Proposal Number");
  EXPECT_EQ(g.groups[6].n, 52);
  // Index 50 is value 51 of the block, the monitor. The d20_short_f5 case below shows the refusal
  // when the block ends before it.
  EXPECT_FLOAT_EQ(g.groups[6].reals[50], num(e, "monitor"));
  EXPECT_EQ(g.groups[8].n, 1600);
  // The 1600 counts share a single name instead of having one each.
  EXPECT_EQ(g.groups[8].names.size(), 1u);
  EXPECT_EQ(g.groups[8].names[0], " N. of Counts");
}

TEST(NumorReaders, D1AFramesMonitorMeanAndTimeSum) {
  Powder_Numor n;
  Read_Powder_Numor(data("001234"), "D1A", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  const auto e = expected("001234");
  EXPECT_EQ(n.title, e.at("title"));
  EXPECT_EQ(n.n_frames, 3);
  EXPECT_EQ(n.n_pixels, 25);
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FLOAT_EQ(n.counting_time, num(e, "time"));
  EXPECT_FLOAT_EQ(n.wavelength, num(e, "wavelength"));
  // Frame values are indexed by quantity, then frame, and counts by cell, then frame; row 3 is the
  // angle for D1A.
  EXPECT_FLOAT_EQ(n.frame_values(3, 2), num(e, "angle_f2"));
  EXPECT_FLOAT_EQ(n.counts(7, 3), num(e, "count_c7_f3"));
  EXPECT_FLOAT_EQ(n.conditions[4], 14.0f);
  Read_Powder_Numor(data("001234"), "D1A", n, true);
  EXPECT_FALSE(n.counts.allocated());
  EXPECT_FALSE(n.frame_values.allocated());
  // A header-only read still reports how many frames the file announces, although both arrays are
  // released.
  EXPECT_EQ(n.n_frames, 3);
}

TEST(NumorReaders, D1BBothLayoutsAndStepByNumor) {
  Powder_Numor n;
  Read_Powder_Numor(data("102577"), "D1B", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  auto e = expected("102577");
  EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
  EXPECT_EQ(n.n_pixels, 400);
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FLOAT_EQ(n.counting_time, num(e, "time"));
  EXPECT_FLOAT_EQ(n.scan[0], num(e, "start"));
  EXPECT_EQ(n.descriptors[0], 77);
  EXPECT_DOUBLE_EQ(sum_counts(n), num(e, "sum_counts"));
  EXPECT_FALSE(n.frame_values.allocated());
  // The step follows from the numor's number: 102576 gives 0.2, while 102577 above gives 0.1.
  Read_Powder_Numor(data("102576"), "D1B", n);
  EXPECT_FLOAT_EQ(n.scan[1], 0.2f);

  Read_Powder_Numor(data("102600"), "D1B", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  e = expected("102600");
  EXPECT_EQ(n.n_angles, 2);
  // The second layout fills the frame values, which the first one leaves unallocated.
  EXPECT_EQ(n.frame_values.extent(1), 6);
  EXPECT_FLOAT_EQ(n.counting_time, num(e, "time"));
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), num(e, "fv3"));
  EXPECT_FLOAT_EQ(n.frame_values(4, 1), num(e, "fv4"));
  EXPECT_FLOAT_EQ(n.frame_values(5, 1), num(e, "fv5"));
  EXPECT_EQ(n.descriptors[6], 7);
  EXPECT_DOUBLE_EQ(sum_counts(n), num(e, "sum_counts"));
  // Unlike D1A, a header-only read of this D1B layout keeps the frame values; the counts add up to
  // zero.
  Read_Powder_Numor(data("102600"), "D1B", n, true);
  EXPECT_FLOAT_EQ(n.frame_values(4, 1), num(e, "fv4"));
  EXPECT_DOUBLE_EQ(sum_counts(n), 0.0);
}

TEST(NumorReaders, D2BFramesAndD4Detectors) {
  Powder_Numor n;
  Read_Powder_Numor(data("200001"), "D2B", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  const auto e = expected("200001");
  EXPECT_EQ(n.n_frames, 3);
  EXPECT_FLOAT_EQ(n.monitor, num(e, "monitor"));
  EXPECT_FLOAT_EQ(n.counting_time, num(e, "time"));
  EXPECT_FLOAT_EQ(n.frame_values(4, 3), num(e, "angle_f3"));
  EXPECT_FLOAT_EQ(n.counts(10, 2), num(e, "count_c10_f2"));
  EXPECT_EQ(n.scan_type, "2theta");
  EXPECT_EQ(n.title, "Corundum");
  // A header-only read does not combine the three frames, so monitor and time differ from the full
  // read.
  Read_Powder_Numor(data("200001"), "D2B", n, true);
  EXPECT_FLOAT_EQ(n.monitor, 501.0f);  // the first frame's
  EXPECT_FLOAT_EQ(n.counting_time, 1.0f);

  Read_Powder_Numor(data("400001"), "D4", n);
  ASSERT_FALSE(numor_error.failed) << numor_error.text();
  EXPECT_EQ(n.instrument, "D4");
  EXPECT_EQ(n.title, " vitreous silica");
  EXPECT_EQ(n.scan_type, "2Theta");
  EXPECT_FLOAT_EQ(n.monitor, 1.0e6f);
  EXPECT_FLOAT_EQ(n.frame_values(1, 1), 30.0f);
  EXPECT_FLOAT_EQ(n.frame_values(3, 1), 10.0f);
  EXPECT_FLOAT_EQ(n.frame_values(12, 1), 138.0f);
  EXPECT_FLOAT_EQ(n.conditions[2], 2.5f);
  EXPECT_FLOAT_EQ(n.conditions[0], 3.5f);
  EXPECT_EQ(n.counts.extent(2), 9);
  // The fixture stores whole counts, so the generator's formula is rounded the same way: 100 + 10
  // + 5.91 + 0.5 = 116.41 gives 116.
  EXPECT_FLOAT_EQ(n.counts(1, 1), float(std::lround(100.0 + 10.0 + 20.0 * std::sin(0.3) + 0.5)));
  Read_Powder_Numor(data("400001"), "D4", n, true);
  // For D4 the count array exists even after a header-only read, filled with zeros, so allocated()
  // does not tell the two kinds of read apart.
  EXPECT_TRUE(n.counts.allocated());
  EXPECT_DOUBLE_EQ(sum_counts(n), 0.0);
}

TEST(NumorReaders, DispatcherNamesAndRefusals) {
  Powder_Numor n;
  // The whole name has to match; starting with a known instrument is not enough.
  Read_Powder_Numor(data("054321"), "D20X", n);
  EXPECT_EQ(numor_error.text(), " Not Implemented for the Powder Instrument name: D20X");
  Read_Powder_Numor(data("compressed/102577.Z"), "D1B", n);
  EXPECT_EQ(numor_error.text(), " Numor file is compressed. Please uncompress the numor before to use this routine");
  // An empty file name is not an error, and the message of the call before must be gone.
  Read_Powder_Numor("", "D1B", n);
  EXPECT_FALSE(numor_error.failed);
  const std::string missing = data("no_such_numor");
  Read_Powder_Numor(missing, "D4", n);
  // The message keeps its first 150 characters, however long the file's path.
  EXPECT_EQ(numor_error.text(), murv_test::module_message(
      " Problems trying to read the Numor for D4 Instrument in file " + missing));
  Read_Powder_Numor(data("054321"), "D1B", n);
  EXPECT_EQ(numor_error.text(), "This numor does not correspond with D1B Format");
  Read_Powder_Numor(data("102577"), "D1A", n);  // census matches, instrument does not
  EXPECT_EQ(numor_error.text(), "This numor does not correspond with D1A Format");
  // The numor is stored before the format is refused, so a failed read can leave part of the
  // record filled.
  EXPECT_EQ(n.numor, 102577);
  Read_Powder_Numor(data("102577"), "D2B", n);
  EXPECT_EQ(numor_error.text(), "This numor does not correspond to D2B Format");
  Read_Powder_Numor(data("102577"), "D4", n);
  EXPECT_EQ(numor_error.text(), "This numor does not correspond with D4 Format");
  Read_Powder_Numor(data("102577"), "D20", n);
  EXPECT_EQ(numor_error.text(), "This numor does not correspond with D20 Format");
}

// ---- broken numors ---------------------------------------------------------------------

std::string ctrl(std::initializer_list<int> vals) {
  // Control values stand right-justified in columns of 8; a longer number would push the following
  // ones out of place.
  std::string s;
  char b[16];
  for (int v : vals) {
    std::snprintf(b, sizeof b, "%8d", v);
    s += b;
  }
  return s;
}
// Writes per values to a line, each w wide. The test for the last value ends a partly filled line
// without adding a blank one after a full line: 57 values at 10 per line give five full lines and
// one of 7.
std::string ints(const std::vector<int>& v, int per, int w) {
  std::string s;
  char b[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(b, sizeof b, "%*d", w, v[i]);
    s += b;
    if ((i + 1) % std::size_t(per) == 0 || i + 1 == v.size()) s += "\n";
  }
  return s;
}
// The control line announces the number of values, which then follow five to a line in columns of
// 16.
std::string fblock(const std::vector<float>& v) {
  std::string s = "FFFFFFFFFF\n" + ctrl({int(v.size()), 0}) + "\n";
  char b[32];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(b, sizeof b, "%16.4f", double(v[i]));
    s += b;
    if ((i + 1) % 5 == 0 || i + 1 == v.size()) s += "\n";
  }
  return s;
}
std::string iblock(const std::vector<int>& v) { return "IIIIIIIIII\n" + ctrl({int(v.size()), 0}) + "\n" +
                                               ints(v, 10, 8); }
std::string ablock(const std::string& t) { return "AAAAAAAAAA\n" + ctrl({int(t.size()), 0}) + "\n" + t + "\n"; }
std::string rblock(int numor) { return "RRRRRRRRRR\n" + ctrl({numor, 0}) + "\n"; }

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// reader opens it. The full path is returned because some messages quote it.
std::string write_numor(const std::string& name, const std::string& content) {
  const auto dir = murv_test::scratch_path("numor_readers_test");
  fs::create_directories(dir);
  const std::string p = (dir / name).string();
  std::ofstream(p) << content;
  return p;
}

// Values 7 and 24 of the block announce the frames and the cells, so a test can promise sizes that
// the data block does not hold.
std::vector<int> d1a_i1(int frames, int cells) {
  std::vector<int> v(24, 0);
  v[4] = 1;
  v[6] = frames;
  v[23] = cells;
  return v;
}

// i1 announces the sizes and i2 carries the data; the two are passed separately so that they can
// disagree.
std::string d1a_numor(const std::vector<int>& i1, const std::vector<int>& i2) {
  return rblock(7) + ablock("D1A header") + ablock("t") + iblock(i1) + fblock(std::vector<float>(50, 1.0f)) +
         "SSSSSSSSSS\n" + ctrl({0}) + "\n" + iblock(i2);
}

TEST(NumorReaders, BrokenNumorMessages) {
  Powder_Numor n;
  struct Case {
    const char* name;
    const char* instrument;
    std::string content;
    std::string message;  // the file name follows where the text ends with "file "
  };
  // Two frames of 25 cells take 50 counts, and the 7 values left over cannot be shared evenly
  // between two frames.
  std::vector<int> d1a_57(57, 1);
  std::vector<int> d20_j(1599, 3);
  const std::string d4_head = rblock(9) + ablock("D4  h") + ablock("x") + fblock(std::vector<float>(40, 1.0f)) +
                              fblock({1, 2, 3});
  std::string d4_five = d4_head;
  // Each detector's cells hold its own number, and detector 5 is one cell short. The values show
  // later which detectors were stored.
  for (int d = 1; d <= 9; ++d) d4_five += iblock(std::vector<int>(d == 5 ? 63 : 64, d));
  // Four F blocks are already present, so the next one a case appends is F5.
  const std::string d20_head = rblock(5) + ablock("D20 x") + ablock("y") + fblock({1, 2, 3, 4}) + fblock({1}) +
                               fblock({1}) + fblock({1});
  const std::vector<Case> cases = {
      {"d1a_57", "D1A", d1a_numor(d1a_i1(2, 25), d1a_57), "Counts problems in Numor format for D1A Instrument"},
      {"d1a_huge", "D1A", d1a_numor(d1a_i1(2000000, 25), d1a_57),
       " The sizes announced by the numor file FILE do not agree with its data blocks"},
      {"d20_1599", "D20", d20_head + fblock(std::vector<float>(52, 2.0f)) + fblock({1, 2, 3, 4, 5}) +
                               "SSSSSSSSSS\n" + ctrl({0}) + "\nJJJJJJJJJJ\n" + ctrl({1599, 0}) + "\n" +
                               ints(d20_j, 8, 10),
       " Block J1 of the numor file FILE holds 1599 counts, a D20 numor has 1600"},
      {"d20_short_f5", "D20", d20_head + fblock({1, 2, 3}) + fblock({1, 2, 3, 4, 5}) + "SSSSSSSSSS\n" +
                                   ctrl({0}) + "\nJJJJJJJJJJ\n" + ctrl({0, 0}) + "\n",
       " Value 51 is missing in block F5 of the numor file FILE"},
      {"d4_det5", "D4", d4_five, "Problem reading Counts for Detector 5 for D4 Instrument"},
      {"d4_missing", "D4", d4_head + iblock(std::vector<int>(64, 1)), " Block I2 is missing in the numor file FILE"},
      {"d4_bad_middle", "D4", rblock(9) + ablock("D4  h") + ablock("x") + "FFFFFFFFFF\n" + ctrl({2, 0}) +
                                  "\n      nonsense\n" + fblock({1, 2, 3}),
       " A field of this block does not hold a number (block F1 of the numor file FILE)"},
      {"d2b_frame", "D2B", rblock(3) + ablock("D2B h") + ablock("x") + iblock([] {
                             // One frame of four cells is announced. Its F block has three values,
                             // while the angle of a good D2B frame sits in row 4.
                             std::vector<int> v(31, 0);
                             v[4] = 1;
                             v[6] = 1;
                             v[23] = 4;
                             return v;
                           }()) + fblock(std::vector<float>(50, 1.0f)) + fblock({1, 2, 3}) + iblock({1, 2, 3, 4}),
       "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 1 Numor:000003"},
      {"d1b_two_f_empty", "D1B", rblock(4567) + ablock("D1B h") + ablock("x") + iblock([] {
                                    // Two cells are announced and two counts are present, but the
                                    // second F block is empty, so time and monitor are missing.
                                    std::vector<int> v(31, 0);
                                    v[23] = 2;
                                    return v;
                                  }()) + fblock(std::vector<float>(50, 1.0f)) + "SSSSSSSSSS\n" + ctrl({0}) + "\n" +
                                  "FFFFFFFFFF\n" + ctrl({0, 0}) + "\n" + iblock({1, 2}),
       "Problem reading Time, Monitor, Counts, Angles parameters in Numor:004567"},
  };
  for (const Case& c : cases) {
    const std::string file = write_numor(c.name, c.content);
    Read_Powder_Numor(file, c.instrument, n);
    std::string want = c.message;
    // The path goes in before module_message is applied, because the module cuts the finished
    // message, path included.
    if (auto p = want.find("FILE"); p != std::string::npos) want.replace(p, 4, file);
    EXPECT_TRUE(numor_error.failed) << c.name;
    EXPECT_EQ(numor_error.text(), murv_test::module_message(want)) << c.name;
    if (std::string(c.name) == "d1a_57") {
      EXPECT_TRUE(n.counts.allocated());
      // The data were all ones, so a zero sum shows that the array was sized but nothing was
      // copied into it.
      EXPECT_DOUBLE_EQ(sum_counts(n), 0.0);
    }
    if (std::string(c.name) == "d1a_huge") {
      // The file promises 2000000 * 25 = 50 million counts. The refusal must come without
      // allocating them, and the array left by the case before must be gone.
      EXPECT_FALSE(n.counts.allocated());
    }
    if (std::string(c.name) == "d4_det5") {
      // Detectors read before the failure keep their counts; the short one stays at zero, with
      // none of its 63 values stored in the first cell.
      EXPECT_FLOAT_EQ(n.counts(1, 4), 4.0f);
      EXPECT_FLOAT_EQ(n.counts(1, 5), 0.0f);
    }
  }
  // The loop uses EXPECT checks alone, so the scratch folder is removed even when a case fails.
  fs::remove_all(murv_test::scratch_path("numor_readers_test"));
}

}  // namespace
