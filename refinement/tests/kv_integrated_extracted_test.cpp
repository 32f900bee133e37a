// The extracted intensities of a profile fit: the grouping of three reflections at 20.00,
// 20.05 and 25.00 degrees (FWHM 0.1) for Jvi 11, 12 and -12, the sigma rule, the headers of
// neutron, X-ray and time-of-flight patterns, the backward writer of time-of-flight patterns,
// the listing lines, the .cdr template, and the _cltr.int file read back through the
// integrated-intensity reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/tests/kv_integrated_support.h"
#include "runtime/format.h"

namespace {

using kv_test::read_text;
using kv_test::split_lines;

class ExtractedTest : public kv_test::IntegratedTest {
 protected:
  void SetUp() override {
    IntegratedTest::SetUp();
    set_phase(1, "P 1", {10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f});
    kv::ph(1).Phase_Name = "Extracted phase";
    kv::php(1, 1).Jtyp = 1;
    kv::pat(1).MuR_Pair(1) = 0.3f;
    kv::runc().Pcr_Title = "Extraction test";
    // Rows 11, 12, 13 (and 14 for the sigma rule) in positions 1..n.
    const int32_t hkl[4][3] = {{1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    const float tth[4] = {20.00f, 20.05f, 25.00f, 40.0f};
    for (int32_t k = 1; k <= 4; ++k) {
      const int32_t r = 10 + k;
      A().IREFS(r, 1) = kv::irefs_code(1, 1, hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2]);
      A().MLT(r, 1) = 4;
      A().REFS(r, 1, 1) = 0.1f;
      A().REFS(r, 2, 1) = tth[k - 1];
      A().REFS(r, 4, 1) = 0.01f * float(k);
      A().ASFA(r, 1) = float(k);
      A().BSFA(r, 1) = -float(k);
    }
  }
  // Positions 1..n: the rows and the extracted values 100, 50, 80 (sigmas 3, 4, 5), then 0, 0.
  static void positions(int32_t n) {
    const float F[4] = {100.0f, 50.0f, 80.0f, 0.0f}, S[4] = {3.0f, 4.0f, 5.0f, 0.0f};
    for (int32_t k = 1; k <= n; ++k) {
      A().FHASEN(k, 1) = float(10 + k);
      A().FOBS(k, 1) = F[k - 1];
      A().SIGM(k, 1) = S[k - 1];
    }
  }
  static std::string L(std::string_view fmt, auto... a) { return fio::line(fmt, a...) + "\n"; }
  static std::string head(const std::string& obs) {
    return "! Phase No:   1 Extracted phase                 Overlapped reflections re-grouped " + obs +
           std::string(40 - obs.size(), ' ') + "\n(3i4,2f16.5,i4,3f14.4)                  \n";
  }
};

TEST_F(ExtractedTest, ObservationsGroupedForJvi11AndReadBack) {
  kv::ph(1).Jvi = 11;
  positions(4);
  kv::Write_Extracted_Intensities(4, 1, 1);
  const char* const f = "(3i4,2f16.5,i4,3f14.4)";
  EXPECT_EQ(read_text("job1_cltr.int"),
            head(" -> Obs = j LP F^2") + "  1.54060   0   2    0.3000\n" +
                L(f, 1, 1, 0, -1.0f, 3.0f, 1, 1.0f, -1.0f, 20.0f) +
                    L(f, 2, 0, 0, 150.0f, 5.0f, 1, 2.0f, -2.0f, 20.05f) +
                L(f, 2, 1, 0, 80.0f, 5.0f, 1, 3.0f, -3.0f, 25.0f) + L(f, 3, 0, 0, 0.0f, 1.0f, 1, 4.0f, -4.0f, 40.0f));
  EXPECT_EQ(A().SIGM(4, 1), 1.0f);  // the sigma rule changes the working value too
  EXPECT_NE(listing().find("\n ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:\n\n"
                           "   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00\n"
                           "   b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci  ci =  0.20\n\n"),
            std::string::npos);

  // Back through the reader (as phase 1's file, Irf -4 returning the structure-factor parts).
  const std::string text = read_text("job1_cltr.int");
  kv::integrated().reset();
  kv::php(1, 1).Irf = -4;
  kv::php(1, 1).Rmub = 0.0f;
  write_int(1, text);
  kv::Read_Integrated_Intensities(1, 1);
  ASSERT_EQ(kv::NREF_Int(1, 1), 4);
  const float F[4] = {-1.0f, 150.0f, 80.0f, 0.0f}, S[4] = {3.0f, 5.0f, 5.0f, 1.0f};
  for (int32_t k = 1; k <= 4; ++k) {
    const int32_t r = top() - (k - 1);
    EXPECT_EQ(A().IREFS(r, 1) % (1 << 24), A().IREFS(10 + k, 1) % (1 << 24)) << k;
    EXPECT_NEAR(A().FOBS(r, 1), F[k - 1], 1e-5f) << k;
    EXPECT_NEAR(A().SIGM(r, 1), S[k - 1], 1e-5f) << k;
    EXPECT_EQ(A().ICOD(r, 1), 1) << k;
    EXPECT_EQ(A().ASFA(r, 1), float(k));
  }
}

TEST_F(ExtractedTest, HeadersByJviAndPattern) {
  struct Case {
    const char* name;
    int32_t jvi, jtyp;
    std::string lines;  // after the two first lines
  };
  kv::pat(1).Cthm = 0.8f;
  kv::pat(1).Rpolarz = 0.5f;
  kv::pat(1).Two_Theta_Bank = 90.0f;
  const std::vector<Case> cases = {
      {"neutrons", 11, 1, "  1.54060   0   2    0.3000\n"},
      {"X-rays carry muR on their line", 11, 0, "  1.54060   0   2    0.3000\n    0.8000    0.5000    0.3000\n"},
      {"moduli: iPow 1, no X-ray line", -11, 0, "  1.54060   0   1    0.3000\n"},
      {"time of flight: sin theta of the bank", 11, -1, "  0.70711   0  -2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::ph(1).Jvi = c.jvi;
    kv::php(1, 1).Jtyp = c.jtyp;
    positions(1);
    kv::Write_Extracted_Intensities(1, 1, 1);
    const std::vector<std::string> got = split_lines(read_text("job1_cltr.int"));
    const std::vector<std::string> want = split_lines(c.lines);
    ASSERT_EQ(got.size(), 2 + want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[2 + i], want[i]);
  }
}

TEST_F(ExtractedTest, PowFilesCarryEveryReflection) {
  positions(3);
  kv::ph(1).Jvi = 12;
  kv::Write_Extracted_Intensities(3, 1, 1);
  const char* const f12 = "(3i4,f16.4,2i3,i5,f12.3,f11.5)";
  // After the spreading both members of the first group carry 150, NG 2 and group number 1.
  EXPECT_EQ(read_text("job.pow"), L(f12, 1, 1, 0, 150.0f, 4, 2, 1, 20.0f, 0.01f) +
                                      L(f12, 2, 0, 0, 150.0f, 4, 2, 1, 20.05f, 0.02f) +
                                      L(f12, 2, 1, 0, 80.0f, 4, 1, 2, 25.0f, 0.03f));
  positions(3);
  kv::ph(1).Jvi = -12;
  kv::Write_Extracted_Intensities(3, 1, 1);
  const char* const f13 = "(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)";
  // The mark 1 on the first reflection of each group.
  EXPECT_EQ(read_text("job.pow"), L(f13, 1, 1, 0, 150.0f, 4, 2, 1, 20.0f, 0.01f, 0.1f) +
                                      L(f13, 2, 0, 0, 150.0f, 4, 2, 0, 20.05f, 0.02f, 0.1f) +
                                      L(f13, 2, 1, 0, 80.0f, 4, 1, 1, 25.0f, 0.03f, 0.1f));
  const std::vector<std::string> cdr = split_lines(read_text("job.cdr"));
  ASSERT_GE(cdr.size(), 10u);
  EXPECT_EQ(cdr[0], " Template of CDR-file generated by Korvalin: Extraction test");
  EXPECT_EQ(cdr[1], "CELL ");
  EXPECT_EQ(cdr[3], "LATTICE");
  EXPECT_EQ(cdr[4], " 1");
  EXPECT_EQ(cdr[5], "SYMMETRY");
  EXPECT_EQ(cdr[6], "X,Y,Z" + std::string(35, ' '));
  EXPECT_EQ(cdr[7], "CONTENT");
  EXPECT_EQ(cdr[8], "  7   22     <--- Put here the correct numbers");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");
}

TEST_F(ExtractedTest, GroupingConditions) {
  // cw 0.5 and FWHMs adding to 0.2: 0.08 apart fails condition a (0.08 >= 0.05), and condition
  // b groups only when the second value is below 0.2 times the running sum.
  kv::php(1, 1).Rmub = 0.5f;
  kv::ph(1).Jvi = 11;
  A().REFS(12, 2, 1) = 20.08f;
  const std::pair<float, float> cases[] = {{19.0f, -1.0f}, {21.0f, 100.0f}};  // second value, first written
  for (const auto& [second, first] : cases) {
    positions(3);
    A().FOBS(2, 1) = second;
    kv::Write_Extracted_Intensities(3, 1, 1);
    const std::vector<std::string> lines = split_lines(read_text("job1_cltr.int"));
    float F = 0;
    ASSERT_TRUE(fio::read(lines[3], "(12x,f16.5)", F).ok());
    EXPECT_EQ(F, first) << second;
  }
  EXPECT_NE(listing().find("cw =  0.50"), std::string::npos);
}

TEST_F(ExtractedTest, TimeOfFlightBackwardWriterKeepsTheFirstGroup) {
  kv::pat(1).Uni = 1;
  kv::ph(1).Jvi = 11;
  kv::php(1, 1).Jtyp = -1;
  kv::pat(1).Two_Theta_Bank = 90.0f;
  positions(3);
  kv::Write_Extracted_Intensities(3, 1, 1);
  const char* const f = "(3i4,2f16.5,i4,3f14.4)";
  const std::vector<std::string> lines = split_lines(read_text("job1_cltr.int"));
  ASSERT_EQ(lines.size(), 6u);
  // Backwards, each group's members before the reflection that carries its sum.
  EXPECT_EQ(lines[3], fio::line(f, 2, 1, 0, 80.0f, 5.0f, 1, 3.0f, -3.0f, 25.0f));
  EXPECT_EQ(lines[4], fio::line(f, 1, 1, 0, -1.0f, 3.0f, 1, 1.0f, -1.0f, 20.0f));
  EXPECT_EQ(lines[5], fio::line(f, 2, 0, 0, 150.0f, 5.0f, 1, 2.0f, -2.0f, 20.05f));
}

}  // namespace

namespace {

TEST_F(ExtractedTest, ListNamingNoRowWritesNothing) {
  kv::ph(1).Jvi = 11;
  positions(3);
  A().FHASEN(2, 1) = 0.0f;
  kv::Write_Extracted_Intensities(3, 1, 1);
  EXPECT_FALSE(std::filesystem::exists("job1_cltr.int"));
  bool said = false;
  for (const std::string& l : lines())
    if (l.find("Extracted intensities not written: no reflection row at list position") != std::string::npos &&
        l.find_last_not_of(' ') == l.rfind('2'))
      said = true;
  EXPECT_TRUE(said);
}

}  // namespace
