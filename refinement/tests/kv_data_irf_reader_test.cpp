// The resolution-file reader: the table kinds, the keyword block of angle and energy patterns
// with its words, the time-of-flight block with its lists and their debug echo, two patterns
// reading one file, and every message of a file it cannot use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/state/kv_params.h"

namespace {

using kv_test::write_text;

// These tests write a small resolution file, point a pattern at it with a kind and a unit, run
// Read_Pattern_Irf and compare the global state it filled. The results lie in kv::data(),
// kv::pat(p) and kv::params(), which outlive one read, so a test that reads several files calls
// restart() before it sets up the next. The pattern count, the file and the pattern's entries must
// be in place before the read. A damaged file shows up either as a run error with a message or,
// for some lookup tables, as a fio::ProgramStop, and the tests keep the two apart. IrfTofLists
// adds a bound debug listing for the tables that are echoed.
class IrfFileReader : public kv_test::DataTest {
 protected:
  // Pattern p of npatt reads the file of the given text with kind res and unit uni.
  void irf(int32_t p, const std::string& name, int32_t res, int32_t uni = 0) {
    kv::run().Irf_File_Name(p) = name;
    kv::pat(p).Res = res;
    kv::pat(p).Uni = uni;
  }
  // Reads pattern p's block; true without a run error.
  bool read_irf(int32_t p) {
    // The reader hands its failure over in the run error, not in a return value. A stop leaves by
    // exception and does not reach the next line, so tests of stops call Read_Pattern_Irf
    // directly.
    kv::Read_Pattern_Irf(p);
    return !kv::Run_Failed();
  }
  // One pattern reading a file of this text.
  bool read_one(const std::string& text, int32_t res, int32_t uni = 0) {
    // With one pattern there is no following pattern that could name the same file, so the tests
    // can expect the unit closed after the read.
    kv::dims().npatt = 1;
    // The name a.irf also stands in the expected messages of Messages and of the lookup-table
    // stops; a change here must be made there too.
    write_text("a.irf", text);
    irf(1, "a.irf", res, uni);
    return read_irf(1);
  }
  kv::Data_State& d() { return kv::data(); }
  kv::Pattern_Controls& c(int32_t p = 1) { return kv::pat(p); }
};

// ---- table kinds ----

TEST_F(IrfFileReader, TableKindsReadTheirRowsAsOneList) {
  // The count 3 asks for nine values, which may break across lines anywhere: the rows become (20,
  // 0.1, 0.05), (30, 0.15, 0.06) and (40, 0.2, 0.07), in the order position, sigma, gamma.
  // Comments, WAVE and S2ENRG may stand before the count.
  ASSERT_TRUE(read_one("title\n! comment\n# comment\nWAVE 1.5406 1.5444 0.5\nS2ENRG 1.0 2.0 3.0\n 3\n"
                       "20 0.1 0.05 30 0.15\n 0.06 40\n0.2 0.07\nnext block\n",
                       4));
  EXPECT_EQ(d().Irf_Npts(1), 3);
  EXPECT_EQ(d().Irf_Pos(2, 1), 30.0f);
  EXPECT_EQ(d().Irf_Gam(2, 1), 0.06f);
  EXPECT_EQ(d().Irf_Sig(3, 1), 0.2f);
  EXPECT_TRUE(d().Irf_Wave(1));
  EXPECT_EQ(c().Lambda_Pair(1), 1.5406f);
  EXPECT_EQ(c().Lambda_Pair(2), 1.5444f);
  // WAVE carries two wavelengths and the weight of the second; the first one's weight is not in
  // the file and is expected to be 1.
  EXPECT_EQ(c().Lambda_Weight(1), 1.0f);
  EXPECT_EQ(c().Lambda_Weight(2), 0.5f);
  // S2ENRG gives its first value to Dtt1_i and its third to Zero_i.
  EXPECT_EQ(d().Dtt1_i(1), 1.0f);
  EXPECT_EQ(d().Zero_i(1), 3.0f);
  EXPECT_EQ(d().Irf_Title(1).trimmed(), "title");
  EXPECT_EQ(kv::front().Units.find(13), nullptr);
  EXPECT_FALSE(d().Irf_Keep_Open);

  restart();
  // Res 8 has five values to a row, so the second row 20 5 6 7 8 puts 7 in Irf_SL and 8 in Irf_DL.
  // WAVE is still accepted before the count here, while S2ENRG is not, as the table in Messages
  // shows.
  ASSERT_TRUE(read_one("t\nWAVE 1.0 2.0 0.3\n2\n10 1 2 3 4\n20 5 6 7 8\n", 8));
  EXPECT_EQ(d().Irf_Npts(1), 2);
  EXPECT_EQ(d().Irf_SL(2, 1), 7.0f);
  EXPECT_EQ(d().Irf_DL(2, 1), 8.0f);
  EXPECT_EQ(c().Lambda_Weight(2), 0.3f);
}

// Two patterns on one file: the first's table of no rows consumes the line after its count;
// the second continues there, with no title of its own to read, and keeps the file's title.
TEST_F(IrfFileReader, TwoPatternsReadOneFile) {
  kv::dims().npatt = 3;
  write_text("a.irf", "shared title\n0\nconsumed line\nJOBT neut\n1 2 3 4 5 6\n7 8 9 10 11 12\nleft over\n");
  write_text("b.irf", "second title\n0.1 0.2 0.3 0.4 0.5 0.6\n");
  // All three names are set before the first read, because the reader looks at the next pattern's
  // file to decide whether to keep this one open: 1 and 2 share a file, 3 does not.
  irf(1, "a.irf", 4);
  irf(2, "a.irf", 1);
  irf(3, "b.irf", 1);
  ASSERT_TRUE(read_irf(1));
  EXPECT_TRUE(d().Irf_Keep_Open);
  EXPECT_EQ(d().Irf_Npts(1), 0);
  ASSERT_TRUE(read_irf(2));
  // The line "left over" is still unread, yet the file is let go because pattern 3 names another
  // one.
  EXPECT_FALSE(d().Irf_Keep_Open);
  EXPECT_EQ(c(2).Job, 1);
  EXPECT_EQ(d().U_inst(1, 2), 1.0f);
  EXPECT_EQ(d().Z_inst(2, 2), 12.0f);
  ASSERT_TRUE(read_irf(3));
  EXPECT_EQ(d().U_inst(2, 3), 0.1f) << "one parameter line: wavelength 2 takes wavelength 1's values";
  EXPECT_EQ(d().Z_inst(2, 3), 0.6f);
  EXPECT_EQ(d().Irf_Title(1).trimmed(), "shared title");
  EXPECT_EQ(d().Irf_Title(2).trimmed(), "shared title");
  EXPECT_EQ(d().Irf_Title(3).trimmed(), "second title") << "each pattern keeps its own file's title";
  EXPECT_EQ(kv::front().Units.find(13), nullptr);
}

// ---- angle and energy block ----

TEST_F(IrfFileReader, AngleBlockKeywords) {
  // PROF copies its shape values to the phases 1 to Nph, so with two phases the third must stay at
  // 0.
  kv::runc().Nph = 2;
  c().Job = 2;
  // Both parameter lines follow the keywords, one for each wavelength, so W_inst(2, 1) is the
  // third value of the second line, 0.3.
  ASSERT_TRUE(read_one("title\n  ! comment\nWAVE 1.5406 1.5444 0.5\nTHRG 5.0 0.02 120.0\nTWOTH 90.0\nCTHM 0.8\n"
                       "RKK 0.5\nGEOM trmf 12.0\nPROF 5 0.3 0.01 0.02\nASYM 0.03 0.04\nJOBT XRAY\n"
                       "0.01 -0.02 0.03 0.05 0.02 0.0\n0.1 -0.2 0.3 0.5 0.2 0.0\n",
                       1));
  EXPECT_TRUE(d().Irf_Wave(1) && d().Irf_Range(1) && d().Irf_Cthm(1) && d().Irf_Rpolarz(1) && d().Irf_Geom(1) &&
              d().Irf_Asym(1));
  EXPECT_EQ(c().Thmin, 5.0f);
  EXPECT_EQ(c().Step, 0.02f);
  EXPECT_EQ(c().Thmax, 120.0f);
  EXPECT_EQ(d().Irf_Two_Theta(1), 90.0f);
  EXPECT_EQ(c().Cthm, 0.8f) << "X-rays keep Cthm";
  EXPECT_EQ(c().Rpolarz, 0.5f);
  // The word trmf selects Ilo 4, and the number after it goes to PSD.
  EXPECT_EQ(c().Ilo, 4);
  EXPECT_EQ(c().PSD, 12.0f);
  EXPECT_EQ(c().Npr, 5);
  for (int32_t k : {1, 2}) {
    EXPECT_EQ(kv::params().Phase_Values(k, kv::PS_Shape1, 1), 0.3f);
    EXPECT_EQ(kv::params().Phase_Values(k, kv::PS_X, 1), 0.01f);
    EXPECT_EQ(kv::params().Phase_Values(k, kv::PS_Y, 1), 0.02f);
  }
  EXPECT_EQ(kv::params().Phase_Values(3, kv::PS_Shape1, 1), 0.0f);
  // ASYM is stored as a table of one row, which is why Irf_Npts becomes 1 without any row count in
  // the file.
  EXPECT_EQ(d().Irf_SL(1, 1), 0.03f);
  EXPECT_EQ(d().Irf_DL(1, 1), 0.04f);
  EXPECT_EQ(d().Irf_Npts(1), 1);
  EXPECT_EQ(c().Job, 2) << "XRAY keeps Job 2";
  EXPECT_EQ(d().U_inst(1, 1), 0.01f);
  EXPECT_EQ(d().W_inst(2, 1), 0.3f);
}

// A keyword with too few values or with a word in place of a number changes nothing and raises no
// error. PROF 7 0.3 is dropped as a whole: even its readable 7 does not reach Npr. A value that
// reads but is not finite is different and ends the reading, as Messages shows.
TEST_F(IrfFileReader, KeywordLinesThatDoNotReadAreIgnored) {
  c().Npr = 3;
  ASSERT_TRUE(read_one("t\nWAVE 1.5406\nTHRG 5 x 7\nCTHM\nRKK abc\nPROF 7 0.3\nASYM 1\n1 2 3 4 5 6\n", 1));
  EXPECT_FALSE(d().Irf_Wave(1) || d().Irf_Range(1) || d().Irf_Cthm(1) || d().Irf_Rpolarz(1) || d().Irf_Asym(1));
  EXPECT_EQ(c().Npr, 3);
  EXPECT_EQ(d().Irf_Npts(1), 0);
}

// Profile 7 is taken into Npr, but its three shape values are not copied to the phases. One phase
// with a shape of 0.7 is set up first so that an overwrite by 0.3 would be seen.
TEST_F(IrfFileReader, ProfileSevenLeavesThePhaseShapes) {
  kv::runc().Nph = 1;
  kv::params().Phase_Values(1, kv::PS_Shape1, 1) = 0.7f;
  ASSERT_TRUE(read_one("t\nPROF 7 0.3 0.01 0.02\n1 2 3 4 5 6\n", 1));
  EXPECT_EQ(c().Npr, 7);
  EXPECT_EQ(kv::params().Phase_Values(1, kv::PS_Shape1, 1), 0.7f);
}

// Case matters: lower-case neut and xray set Job to 1 and 0, whereas NEUT leaves a 3 and XRAY
// leaves a 2 as it was. Letters after the known word do no harm, so NEUCX acts as NEUC. An unknown
// word leaves Job alone.
TEST_F(IrfFileReader, JobtWords) {
  struct Case {
    int32_t job_before;
    const char* word;
    int32_t job;
  };
  const Case cases[] = {{0, "neut", 1}, {3, "neut", 1}, {3, "NEUT", 3}, {0, "NEUT", 1}, {0, "neuc", 3},
                        {0, "NEUCX", 3}, {2, "XRAY", 2}, {2, "xray", 0}, {1, "XR", 0}, {0, "crx", 2},
                        {0, "CRXD", 2}, {1, "Neut", 1}, {1, "electron", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    restart();
    c().Job = k.job_before;
    ASSERT_TRUE(read_one(std::string("t\nJOBT ") + k.word + "\n1 2 3 4 5 6\n", 1));
    EXPECT_EQ(c().Job, k.job);
  }
}

// Neutrons force Cthm to 0 whatever the file gave.
TEST_F(IrfFileReader, NeutronsHaveNoMonochromatorAngle) {
  // CTHM comes after JOBT here, so the angle cannot be cleared just when the JOBT line is read.
  // The flag still tells that the file gave a value.
  ASSERT_TRUE(read_one("t\nJOBT neut\nCTHM 0.8\n1 2 3 4 5 6\n", 1));
  EXPECT_EQ(c().Job, 1);
  EXPECT_EQ(c().Cthm, 0.0f);
  EXPECT_TRUE(d().Irf_Cthm(1));
}

// SYNC takes its number into Rpolarz, and PSD and TRMF take theirs into PSD. A missing or
// unreadable number still lets the word set Ilo, as in "GEOM sync x", which gives 3 but leaves the
// polarization flag false.
TEST_F(IrfFileReader, GeomWords) {
  struct Case {
    const char* line;
    int32_t ilo;
    float rpolarz, psd;
    bool rpolarz_set;
  };
  const Case cases[] = {
      {"GEOM brag", 0, -1, -1, false},       {"GEOM BRAGG", 0, -1, -1, false},    {"GEOM deby", -2, -1, -1, false},
      {"GEOM SYNC 0.95", 3, 0.95f, -1, true}, {"GEOM sync x", 3, -1, -1, false},  {"GEOM psd 12.5", 1, -1, 12.5f, false},
      {"GEOM PSD", 1, -1, -1, false},         {"GEOM trmb", 2, -1, -1, false},     {"GEOM TRMF 11", 4, -1, 11.0f, false},
      {"GEOM Brag", 9, -1, -1, false},        {"GEOM flat", 9, -1, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    restart();
    // None of the known words yields 9 or -1, so a field that still holds its start value was not
    // touched.
    c().Ilo = 9;
    c().Rpolarz = -1;
    c().PSD = -1;
    ASSERT_TRUE(read_one(std::string("t\n") + k.line + "\n1 2 3 4 5 6\n", 1));
    EXPECT_EQ(c().Ilo, k.ilo);
    EXPECT_EQ(c().Rpolarz, k.rpolarz);
    EXPECT_EQ(c().PSD, k.psd);
    EXPECT_EQ(d().Irf_Rpolarz(1), k.rpolarz_set);
    // The flag marks that a GEOM line was there, not that its word was known: it is true for "GEOM
    // flat" too.
    EXPECT_TRUE(d().Irf_Geom(1));
  }
}

// The flags start false for every pattern; a block with no parameter line keeps the values.
TEST_F(IrfFileReader, FlagsStartFalseAndParametersKeepTheirValues) {
  d().Irf_Wave(1) = d().Irf_List_Shift(1) = true;
  d().U_inst(1, 1) = 5;
  // The file ending right after a keyword is accepted without parameters, so the 5 set above
  // survives. A line that is neither a keyword nor six numbers is an error instead.
  ASSERT_TRUE(read_one("t\nRKK 0.5\n", 2));
  EXPECT_FALSE(d().Irf_Wave(1));
  EXPECT_FALSE(d().Irf_List_Shift(1));
  EXPECT_TRUE(d().Irf_Rpolarz(1));
  EXPECT_EQ(d().U_inst(1, 1), 5.0f);
}

// ---- messages ----

TEST_F(IrfFileReader, Messages) {
  struct Case {
    const char* name;
    std::string text;
    int32_t res, uni;
    std::string message;
  };
  const std::string pre = "Error reading Instrumental Resolution File: a.irf (pattern  1)";
  const auto at = [&](int line) { return pre + ", line " + std::to_string(line) + ": "; };
  const std::string not_finite = "a value that is not a finite number";
  // A blank line in the angle block counts as a failed parameter line. 1e40 reads as a number but
  // exceeds the single-precision maximum of about 3.4e38, so it is refused like NaN. The rows of a
  // table are read as one list, so a bad value in row 2 is reported by its row number together
  // with the line where the rows begin.
  const Case cases[] = {
      {"empty file", "", 1, 0, pre + ": empty file, no title line"},
      {"no six-number line", "t\n1 2 3\n", 1, 0, at(2) + "no line of six parameters U, V, W, X, Y, Z"},
      {"blank line for parameters", "t\n\n1 2 3 4 5 6\n", 1, 0, at(2) + "no line of six parameters U, V, W, X, Y, Z"},
      {"no row count", "t\n! c\n", 4, 0, at(2) + "no row count of the table"},
      {"unreadable row count", "t\nthree\n", 4, 0, at(2) + "unreadable row count of the table"},
      {"S2ENRG is the count line of Res 8", "t\nS2ENRG 1 2 3\n", 8, 0, at(2) + "unreadable row count of the table"},
      {"row count above 400", "t\n401\n", 8, 0, at(2) + "row count 401 above 400"},
      {"row count below 0", "t\n-1\n", 4, 0, at(2) + "row count -1 below 0"},
      {"rows cut short", "t\n2\n1 2 3\n4 5\n", 4, 0, at(4) + "2 rows of 3 values not readable"},
      {"a row value not a number", "t\n1\n1 x 3 4 5\n", 8, 0, at(3) + "1 rows of 5 values not readable"},
      {"time-of-flight list above 400", "t\nLISTSIGGAM 500\n", 5, 1, at(2) + "row count 500 above 400"},
      // Values that are not finite numbers, refused at their line.
      {"NaN among U ... Z", "t\nCTHM 0.8\n1 NaN 3 4 5 6\n", 1, 0, at(3) + not_finite},
      {"infinite second wavelength", "t\nWAVE 1.5 Infinity 0.5\n1 2 3 4 5 6\n", 1, 0, at(2) + not_finite},
      {"1e40 in a range", "t\nTHRG 10 1e40 100\n1 2 3 4 5 6\n", 1, 0, at(2) + not_finite},
      {"NaN in a table row", "t\n2\n1 2 3\n4 NaN 6\n", 4, 0,
       at(3) + "row 2 of the table (rows from this line on) holds a value that is not a finite number"},
      {"NaN in a time-of-flight term", "t\nD2TOF 7000 1\nSIGMA 1 NaN 3\nEND\n", 5, 1, at(3) + not_finite},
      {"NaN in a time-of-flight list", "t\nLISTSIGGAM 2\n1 2 3\n4 NaN 6\nEND\n", 5, 1, at(3) + not_finite},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    restart();
    EXPECT_FALSE(read_one(k.text, k.res, k.uni));
    EXPECT_EQ(kv::Run_Message(), k.message);
    EXPECT_EQ(kv::front().Units.find(13), nullptr) << "closed after an error";
    EXPECT_FALSE(d().Irf_Keep_Open);
  }
  restart();
  kv::run().Irf_File_Name(1) = "missing.irf";
  kv::pat(1).Res = 1;
  EXPECT_FALSE(read_irf(1));
  EXPECT_EQ(kv::Run_Message(),
            "Error opening Instrumental Resolution File: missing.irf (No such file or directory)");
  restart();
  // Pattern 51 is over the limit of 50 and gets the limit's own message, though no file name was
  // set for it.
  EXPECT_FALSE(read_irf(51));
  EXPECT_EQ(kv::Run_Message(), "The external instrumental function can be given only for  50 patterns!");
}

// ---- time-of-flight block ----

TEST_F(IrfFileReader, TofKeywords) {
  c().Job = -3;
  c().Npr = 9;
  // Blank lines are skipped in this block, unlike in the angle block, and so are comments and
  // unknown lines. The SIGMA line after END holds 9s so that reading past the end would show in
  // Sig0_i.
  ASSERT_TRUE(read_one("title\n! c\n\nJOBT TOF\nNPROF 13\nZD2TOF 1.5 7000.0 -2.0\nTOFRG 1000.0 5.0 20000.0\n"
                       "D2TOT 1 2 3 4\nZD2TOT 5 6 7 8 9\nTWOTH 145.0\nSIGMA 1 2 3\nGAMMA 4 5 6\nALFBE 0.1 0.2 0.3 0.4\n"
                       "ALFBT 0.5 0.6 0.7 0.8\nunknown line\nEND\nSIGMA 9 9 9\n",
                       5, 1));
  EXPECT_EQ(c().Job, -3) << "TOF with Job -3 keeps -3";
  EXPECT_EQ(c().Npr, 13);
  EXPECT_EQ(d().Zero_i(1), 1.5f);
  EXPECT_EQ(d().Dtt1_i(1), 7000.0f);
  EXPECT_EQ(d().Dtt2_i(1), -2.0f);
  EXPECT_EQ(c().Thmin, 1000.0f);
  EXPECT_EQ(c().Thmax, 20000.0f);
  // TOFRG fills both the pattern's own limits and Tof_Min and Tof_Max.
  EXPECT_EQ(d().Tof_Min(1), 1000.0f);
  EXPECT_EQ(d().Tof_Max(1), 20000.0f);
  EXPECT_TRUE(d().Irf_Range(1));
  EXPECT_EQ(d().Zerot_i(1), 5.0f);
  EXPECT_EQ(d().Dtt1t_i(1), 6.0f) << "ZD2TOT after D2TOT";
  EXPECT_EQ(d().wcross_i(1), 9.0f);
  EXPECT_EQ(d().Irf_Two_Theta(1), 145.0f);
  // SIGMA and GAMMA list the highest term first: 1 2 3 puts 3 in Sig0_i, and 4 5 6 puts 4 in
  // Gamma2_i.
  EXPECT_EQ(d().Sig0_i(1), 3.0f) << "the block ends at END";
  EXPECT_EQ(d().Gamma2_i(1), 4.0f);
  EXPECT_EQ(d().Beta1_i(1), 0.4f);
  EXPECT_EQ(d().Alpha1t_i(1), 0.7f);
}

// The form of D2TOF is chosen by its blank-separated words: "7000 -2 1.5" also sets the zero,
// while "7000,-2,1.5" is one word and gives only two values. Res 6 takes the D2TOF conversion and
// turns Npr to 10; Res 1 and 2 ignore both conversion lines.
TEST_F(IrfFileReader, TofJobAndConversionCases) {
  struct Case {
    const char* name;
    int32_t res, job_before;
    std::string lines;
    int32_t job, npr;
    float zero, dtt1, dtt2;
  };
  const Case cases[] = {
      {"tofc", 5, 0, "JOBT tofc\n", -3, 9, 0, 0, 0},
      {"tof", 5, -3, "JOBT tof\n", -1, 9, 0, 0, 0},
      {"TOF", 5, 0, "JOBT TOF\n", -1, 9, 0, 0, 0},
      {"PROF", 5, 0, "PROF 9\n", 0, 9, 0, 0, 0},
      {"D2TOF three words", 5, 0, "D2TOF 7000 -2 1.5\n", 0, 9, 1.5f, 7000, -2},
      {"D2TOF two words", 5, 0, "D2TOF 7000 -2\n", 0, 9, 0, 7000, -2},
      {"D2TOF commas: one word, two values", 5, 0, "D2TOF 7000,-2,1.5\n", 0, 9, 0, 7000, -2},
      {"D2TOF for Res 6", 6, 0, "D2TOF 7100 -2\n", 0, 10, 0, 7100, 0},
      {"ZD2TOF for Res 6", 6, 0, "ZD2TOF 1.5 7000\n", 0, 9, 1.5f, 7000, 0},
      {"ZD2TOF for Res 1", 1, 0, "ZD2TOF 1.5 7000 3\n", 0, 9, 0, 0, 0},
      {"D2TOF for Res 2", 2, 0, "D2TOF 7000 -2\n", 0, 9, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    restart();
    c().Job = k.job_before;
    c().Npr = 9;
    // Under Res 6 the second coefficient starts at 5, so that ZD2TOF with only two values can be
    // seen to set it to 0.
    d().Dtt2_i(1) = k.res == 6 ? 5.0f : 0.0f;
    ASSERT_TRUE(read_one("t\n" + k.lines, k.res, 1));
    EXPECT_EQ(c().Job, k.job);
    EXPECT_EQ(c().Npr, k.npr);
    EXPECT_EQ(d().Zero_i(1), k.zero);
    EXPECT_EQ(d().Dtt1_i(1), k.dtt1);
    if (k.res != 6 || std::string(k.name).starts_with("ZD2TOF")) {
      EXPECT_EQ(d().Dtt2_i(1), k.dtt2);
    }
  }
}

class IrfTofLists : public IrfFileReader {
 protected:
  void SetUp() override {
    IrfFileReader::SetUp();
    bind_debug();
  }
  void TearDown() override {
    // The binding points to the debug unit, so it must go before the base class clears the units;
    // restart() keeps the same order.
    binding_.reset();
    IrfFileReader::TearDown();
  }
  // A clean state with the debug listing open and bound (the units go with the reset).
  void restart() {
    binding_.reset();
    IrfFileReader::restart();
    bind_debug();
  }
  void bind_debug() {
    // Opening with Replace empties the listing, so each case sees its own echo alone.
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Pcr_Debug, "debug_PCR.lst", fio::OpenMode::Replace).ok());
    binding_ = std::make_unique<kv::PcrBinding>(nullptr, kv::front().Units.find(kv::Unit_Pcr_Debug));
  }
  std::string debug_text() { return closed_unit_text(kv::Unit_Pcr_Debug, "debug_PCR.lst"); }
  std::unique_ptr<kv::PcrBinding> binding_;
};

TEST_F(IrfTofLists, LineTablesWithTheirDebugEcho) {
  // The echo numbers each row in eight columns and strips the blanks around the file's text: the
  // indented header and the trailing blanks of row 2 are gone from the listing.
  ASSERT_TRUE(read_one("t\n  LIST_SIG_GAM_ALF_BET_SHIFT 2\n 0.5 1 2 3 4 5\n1.0 6 7 8 9 10   \nEND\n", 5, 1));
  EXPECT_TRUE(d().Irf_List_SigGam(1) && d().Irf_List_AlfBet(1) && d().Irf_List_Shift(1));
  EXPECT_EQ(d().Irf_Npts(1), 2);
  EXPECT_EQ(d().Irf_Pos(2, 1), 1.0f);
  EXPECT_EQ(d().Irf_Sig(2, 1), 6.0f);
  EXPECT_EQ(d().Irf_Bet(1, 1), 4.0f);
  EXPECT_EQ(d().Irf_Shift(2, 1), 10.0f);
  EXPECT_EQ(debug_text(), "LIST_SIG_GAM_ALF_BET_SHIFT 2\n       1  0.5 1 2 3 4 5\n       2  1.0 6 7 8 9 10\n");

  restart();
  d().Irf_Shift(1, 1) = 9;
  ASSERT_TRUE(read_one("t\nLIST_SIG_GAM_ALF_BET 1\n0.5 1 2 3 4\n", 5, 1));
  EXPECT_TRUE(d().Irf_List_SigGam(1) && d().Irf_List_AlfBet(1));
  EXPECT_FALSE(d().Irf_List_Shift(1));
  EXPECT_EQ(d().Irf_Shift(1, 1), 0.0f) << "the shorter table sets the shift to 0";
  EXPECT_EQ(debug_text(), "LIST_SIG_GAM_ALF_BET 1\n       1  0.5 1 2 3 4\n");
}

TEST_F(IrfTofLists, LineTableOfNoRowsSetsTheFlags) {
  // A line table of no rows leaves the next line alone, so SIGMA is still read. A free list of no
  // rows consumes it, as FreeListsThatDoNotRead shows.
  ASSERT_TRUE(read_one("t\nLIST_SIG_GAM_ALF_BET_SHIFT 0\nSIGMA 1 2 3\n", 5, 1));
  EXPECT_TRUE(d().Irf_List_SigGam(1) && d().Irf_List_AlfBet(1) && d().Irf_List_Shift(1));
  EXPECT_EQ(d().Irf_Npts(1), 0);
  EXPECT_EQ(d().Sig0_i(1), 3.0f);
}

TEST_F(IrfTofLists, DamagedLineTablesStop) {
  struct Case {
    std::string text;
    std::string box;
  };
  const std::string shorter = " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
  const std::string longer =
      " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift";
  const Case cases[] = {
      // The stop names the file and the row at fault (the missing one when the file ends).
      {"t\nLIST_SIG_GAM_ALF_BET 3\n0.5 1 2 3 4\n1.0 1 2 3 4\n", shorter + " (a.irf, line 5)"},
      {"t\nLIST_SIG_GAM_ALF_BET_SHIFT 2\n0.5 1 2 3 4 5\n1.0 1 2 x 4 5\n", longer + " (a.irf, line 4)"},
      {"t\nLIST_SIG_GAM_ALF_BET_SHIFT 2\n0.5 1 2 3 4 5\nEND\n", longer + " (a.irf, line 4)"},
  };
  for (const Case& k : cases) {
    restart();
    start_run(1);
    kv::dims().npatt = 1;
    write_text("a.irf", k.text);
    irf(1, "a.irf", 5, 1);
    // A damaged line table stops the program by exception, whereas a row count above the limit is
    // only a run error.
    EXPECT_THROW(kv::Read_Pattern_Irf(1), fio::ProgramStop);
    EXPECT_EQ(boxes(), std::vector<std::string>{k.box});
    EXPECT_EQ(listing().back(), k.box);
    EXPECT_EQ(kv::front().Units.find(13), nullptr) << "closed after the stop";
  }
}

TEST_F(IrfTofLists, FreeLists) {
  // Rows of free lists may run over lines or share one: "1.0" and "3 4" make the second row, and
  // both LISTALFBET rows stand on one line. All three lists repeat the d-spacings 0.5 and 1.0, as
  // they must.
  ASSERT_TRUE(read_one("t\nLISTSIGGAM 2\n0.5 1 2\n1.0\n3 4\nLISTALFBET 2\n0.5 5 6 1.0 7 8\nLIST_SHIFT 2\n0.5 9\n1.0 10\n", 5,
                       1));
  EXPECT_TRUE(d().Irf_List_SigGam(1) && d().Irf_List_AlfBet(1) && d().Irf_List_Shift(1));
  EXPECT_EQ(d().Irf_Npts(1), 2);
  EXPECT_EQ(d().Irf_Gam(2, 1), 4.0f);
  EXPECT_EQ(d().Irf_Alf(2, 1), 7.0f);
  EXPECT_EQ(d().Irf_Shift(2, 1), 10.0f);
  EXPECT_EQ(debug_text(), "") << "free lists are not echoed";
}

// A free list that does not read is not in force and its lines stay consumed; a count that
// does not read leaves the line ignored; a list of no rows consumes one line.
TEST_F(IrfTofLists, FreeListsThatDoNotRead) {
  ASSERT_TRUE(read_one("t\nLISTALFBET 2\n0.5 1 2\n1.0 x 4\nSIGMA 1 2 3\nLISTSIGGAM many\nGAMMA 4 5 6\n", 5, 1));
  EXPECT_FALSE(d().Irf_List_AlfBet(1));
  EXPECT_EQ(d().Irf_Npts(1), 0);
  EXPECT_EQ(d().Sig0_i(1), 3.0f);
  EXPECT_EQ(d().Gamma0_i(1), 6.0f);
  EXPECT_FALSE(d().Irf_List_SigGam(1));

  restart();
  ASSERT_TRUE(read_one("t\nLIST_SHIFT 0\nSIGMA 1 2 3\nGAMMA 4 5 6\n", 5, 1));
  EXPECT_TRUE(d().Irf_List_Shift(1));
  EXPECT_EQ(d().Sig0_i(1), 0.0f) << "the line after the count is consumed";
  EXPECT_EQ(d().Gamma0_i(1), 6.0f);
}

// All lists of a block share one d-spacing column: a list whose d-spacings differ from one
// read before would have the earlier columns read against the new d, and stops.
TEST_F(IrfTofLists, ListsWithDifferentDSpacingsStop) {
  start_run(1);
  kv::dims().npatt = 1;
  write_text("a.irf", "t\nLISTSIGGAM 2\n0.5 1 2 1.0 3 4\nLISTALFBET 3\n0.5 5 6 1.0 7 8 1.5 9 9\n");
  irf(1, "a.irf", 5, 1);
  EXPECT_THROW(kv::Read_Pattern_Irf(1), fio::ProgramStop);
  const std::string box = " => LOOKUP tables with different d-spacings in the resolution file (a.irf, line 5)";
  EXPECT_EQ(boxes(), std::vector<std::string>{box});
  EXPECT_EQ(listing().back(), box);

  restart();
  ASSERT_TRUE(read_one("t\nLISTSIGGAM 2\n0.5 1 2 1.0 3 4\nLISTALFBET 2\n0.5 5 6 1.0 7 8\n", 5, 1));
  EXPECT_TRUE(d().Irf_List_SigGam(1) && d().Irf_List_AlfBet(1));
}

}  // namespace
