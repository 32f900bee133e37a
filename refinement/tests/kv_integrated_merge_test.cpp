// The reduction of equivalent reflections: averages and R-internal of the Fourier-file merge
// against cctbx merge_equivalents (tools/gen_merge_fixture.py), the grouping rules as one table
// (interleaved groups, one-member groups, the window edge, Friedel pairs by Job, zero sigma, an
// empty file), the report's layout, an unreadable line, and the merge of integrated reflections
// by equal calculated intensity with its scale slots, RF and the _merged.int file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/tests/kv_integrated_support.h"
#include "runtime/format.h"

namespace {

using kv_test::IntegratedTest;
using kv_test::read_text;
using kv_test::split_lines;

// Runs two merge routines on files in the test directory and checks their results as text read
// back from disk. MergeTest::merge writes the input to the Fourier unit, runs the merge and
// returns the rewritten file; final_list and summary_value then take numbers out of the report.
// MergeIntTest fills the reflection arrays directly instead and sends its merged file round
// through the integrated-intensity reader. Settings pass through the global kv accessors, so a
// phase has to be set before its merge and the report read after it. A table-driven test at the
// end compares formatted lines with stored ones.
const murv::Vec3f cube_len{5.0f, 5.0f, 5.0f}, right_ang{90.0f, 90.0f, 90.0f};

// Adds no data of its own: units, phases and messages are reached through the globals and the base
// class, and the static helpers work on report text alone. Their prefixes and formats must follow
// the layout that ReportLayout pins.
class MergeTest : public IntegratedTest {
 protected:
  // Writes the lines to unit 9 (job.fou), merges them with phase 1's group and returns the
  // rewritten file; the report is in job.mrg.
  std::string merge(const std::string& text) {
    fio::UnitTable& u = kv::front().Units;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(u.open(kv::Unit_Fourier, "job.fou", fio::OpenMode::Replace).ok());
    u.find(kv::Unit_Fourier)->out() << text;
    kv::Merge_Equivalents(kv::Unit_Fourier, 1);
    // Closed before the file is read by name, as text still buffered in the unit could be missing
    // from what read_text sees.
    u.close(kv::Unit_Fourier);
    return read_text("job.fou");
  }
  // Builds an input record of 12 + 5 x 14 = 82 columns. Fc and phase stand ahead of F and sigma
  // here, while the rewritten file puts the averaged F first.
  static std::string L(int32_t h, int32_t k, int32_t l, float Fc, float phase, float F, float sig, float s) {
    return fio::line("(3i4,5f14.6)", h, k, l, Fc, phase, F, sig, s) + "\n";
  }
  // The final list of the report: h k l, AVG, SIG, Fc, second value, s per group.
  struct Unique {
    int32_t h, k, l;
    float avg, sig, Fc, second, s;
  };
  // (the integrated form: h k l, AVG, SIG, code, Fc, s)
  static std::vector<Unique> final_list(const std::string& report, bool integrated = false) {
    std::vector<Unique> v;
    bool in = false;
    for (const std::string& line : split_lines(report)) {
      // The prefix picks out the header of the final list; the detailed table higher up has a
      // header that begins with No and does not match. If no header is found, the result is an
      // empty list.
      if (line.rfind("   h   k   l", 0) == 0) {
        in = true;
        continue;
      }
      if (!in) continue;
      // A blank line closes the list, so the summary below it is not parsed as reflections. A list
      // without groups ends here at once.
      if (line.empty()) break;
      Unique u{};
      int32_t code = 0;
      // The integrated form has an integer code between SIG and Fc, so it needs its own format;
      // its callers find the code in second.
      const bool ok = integrated
                          ? fio::read(line, "(3i4,2f13.4,i3,2f8.4)", u.h, u.k, u.l, u.avg, u.sig, code, u.Fc, u.s).ok()
                          : fio::read(line, "(3i4,5f14.8)", u.h, u.k, u.l, u.avg, u.sig, u.Fc, u.second, u.s).ok();
      EXPECT_TRUE(ok) << line;
      u.second = float(code);
      v.push_back(u);
    }
    return v;
  }
  // Takes the first line that begins with the label and converts the rest, stof skipping the
  // padding blanks. The label needs the report's exact spacing up to the colon. A missing line
  // records a failure and returns -1, since a fatal assertion cannot be used in a function with a
  // result.
  static float summary_value(const std::string& report, const std::string& label) {
    for (const std::string& line : split_lines(report))
      if (line.rfind(label, 0) == 0) return std::stof(line.substr(label.size()));
    ADD_FAILURE() << "no line " << label;
    return -1.0f;
  }
};

// The Fc column of the fixture's records carries the number of the cctbx group. The merge passes
// Fc through to its output, so that number tells which group an averaged line stands for,
// whichever member's indices the line shows.
TEST_F(MergeTest, AveragesAndRInternalAgreeWithCctbx) {
  set_phase(1, "P 4", {5.31f, 5.31f, 9.87f}, right_ang);
  kv::pat(1).Job = 1;  // neutrons: Friedel pairs merge
  std::ifstream in(murv_test::data_path("merge_cctbx_fixture.txt"));
  std::string text, line;
  std::map<int32_t, double> mean;
  int32_t groups = 0;
  double r_int = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    // substr(5) drops the tag and one blank but keeps the record's own leading blanks, which the
    // fixed-column read depends on; extraction from the stream would lose them.
    if (key == "line") text += line.substr(5) + "\n";
    if (key == "mean") {
      int32_t g = 0;
      double m = 0;
      w >> g >> m;
      mean[g] = m;
    }
    if (key == "groups") w >> groups;
    if (key == "r_int") w >> r_int;
  }
  // Stops here if the fixture is missing or cut short, as there would be too few groups to
  // compare.
  ASSERT_EQ(mean.size(), 60u);
  const std::vector<std::string> out = split_lines(merge(text));
  ASSERT_EQ(int32_t(out.size()), groups);
  std::map<int32_t, int32_t> seen;
  for (const std::string& l : out) {
    int32_t h = 0, k = 0, m = 0;
    float avg = 0, g = 0, second = 0;
    ASSERT_TRUE(fio::read(l, "(3i4,2f14.8,f12.4)", h, k, m, avg, g, second).ok()) << l;
    const int32_t id = int32_t(std::lround(g));
    ++seen[id];
    // Tested before the lookup below, because operator[] would insert an unknown id with the mean
    // 0.
    ASSERT_TRUE(mean.count(id)) << l;
    EXPECT_NEAR(avg, mean[id], 2e-6 * mean[id] + 1e-5) << l;
  }
  EXPECT_EQ(seen.size(), 60u);  // each cctbx group exactly once
  const std::string report = read_text("job.mrg");
  // The report prints the percentage with two decimals, so rounding alone can move it by 0.005.
  EXPECT_NEAR(summary_value(report, " => R-internal for equivalent reflections (%): "), r_int, 0.0051);
  EXPECT_EQ(summary_value(report, " => Number of valid independent   reflections: "), 60.0f);
  EXPECT_EQ(summary_value(report, " => Number of reflections read               : "),
            float(std::count(text.begin(), text.end(), '\n')));
}

TEST_F(MergeTest, GroupingRules) {
  struct Row {
    int32_t h, k, l;
    float F, sig, s;
  };
  struct Expect {
    int32_t h, k, l;
    float avg, sig;
  };
  struct Case {
    const char* name;
    const char* hall;
    int32_t job;
    std::vector<Row> rows;
    std::vector<Expect> groups;
    float r_int;
  };
  // R-internal is 100 x sum |F - mean| / sum F. The spread case gives 100 x (10 + 10) / 80 = 25
  // and the merged Friedel pair 100 x (5 + 5) / 30 = 33.3. With a zero sigma the average is 10, so
  // the deviations are 0 and 20 over a sum of 40, which gives 50, and the group's sigma is the
  // mean of 0 and 1.
  const std::vector<Case> cases = {
      // 0 1 0 lies between the two members of 1 0 0's group; its sigma does not enter theirs.
      {"interleaved", "P 1", 1, {{1, 0, 0, 100, 1, 0.1f}, {0, 1, 0, 50, 10, 0.1f}, {-1, 0, 0, 100, 1, 0.1f}},
       {{1, 0, 0, 100, 1}, {0, 1, 0, 50, 10}}, 0.0f},
      {"one member", "P 1", 1, {{1, 2, 3, 77.5f, 3.25f, 0.2f}}, {{1, 2, 3, 77.5f, 3.25f}}, 0.0f},
      // Two equal members of sigma 2: their mean sigma, 2.
      {"adjacent pair", "P 1", 1, {{1, 1, 0, 40, 2, 0.2f}, {-1, -1, 0, 40, 2, 0.2f}}, {{1, 1, 0, 40, 2}}, 0.0f},
      // The spread exceeds the mean sigma: sqrt(D) = 10 with weights 1/2 each.
      {"spread", "P 1", 1, {{1, 1, 0, 30, 1, 0.2f}, {-1, -1, 0, 50, 1, 0.2f}}, {{1, 1, 0, 40, 10}}, 25.0f},
      // 1e-5 from the leader is inside the window, 1.1e-5 is not (the third leads its own group).
      {"window edge", "P 1", 1,
       {{1, 0, 0, 10, 1, 0.3f}, {-1, 0, 0, 10, 1, 0.30001f}, {1, 0, 0, 20, 1, 0.300011f}},
       {{1, 0, 0, 10, 1}, {1, 0, 0, 20, 1}}, 0.0f},
      {"Friedel apart for X-rays", "P 1", 0, {{1, 2, 3, 10, 1, 0.2f}, {-1, -2, -3, 20, 1, 0.2f}},
       {{1, 2, 3, 10, 1}, {-1, -2, -3, 20, 1}}, 0.0f},
      {"Friedel merged for neutrons", "P 1", 1, {{1, 2, 3, 10, 1, 0.2f}, {-1, -2, -3, 20, 1, 0.2f}},
       {{1, 2, 3, 15, 5}}, 100.0f * 10.0f / 30.0f},
      {"centric group maps the pair", "-P 1", 0, {{1, 2, 3, 10, 1, 0.2f}, {-1, -2, -3, 20, 1, 0.2f}},
       {{1, 2, 3, 15, 5}}, 100.0f * 10.0f / 30.0f},
      // A zero sigma takes the weight of 1e-8: the average is that member's value.
      {"zero sigma", "P 1", 1, {{1, 1, 1, 10, 0, 0.2f}, {-1, -1, -1, 30, 1, 0.2f}}, {{1, 1, 1, 10, 0.5f}}, 50.0f},
      {"empty", "P 1", 1, {}, {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_phase(1, c.hall, cube_len, right_ang);
    kv::pat(1).Job = c.job;
    std::string text;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const Row& r = c.rows[i];
      // The position i + 1 goes into Fc as a mark that can be followed into the report and the
      // rewritten file; the phase stays 0.
      text += L(r.h, r.k, r.l, float(i + 1), 0.0f, r.F, r.sig, r.s);
    }
    const std::vector<std::string> out = split_lines(merge(text));
    const std::string report = read_text("job.mrg");
    const std::vector<Unique> u = final_list(report);
    ASSERT_EQ(u.size(), c.groups.size());
    ASSERT_EQ(out.size(), c.groups.size());
    for (std::size_t g = 0; g < u.size(); ++g) {
      const Expect& e = c.groups[g];
      EXPECT_EQ(u[g].h, e.h);
      EXPECT_EQ(u[g].k, e.k);
      EXPECT_EQ(u[g].l, e.l);
      EXPECT_NEAR(u[g].avg, e.avg, 1e-4f);
      EXPECT_NEAR(u[g].sig, e.sig, 1e-4f);
      // A zero sigma in the input must not come out as an infinite or undefined sigma of the
      // group.
      EXPECT_TRUE(std::isfinite(u[g].sig));
      // Ties the two outputs together: the record is built from the report's average and Fc, so
      // the rewritten file must agree with it to the last digit. Sigma and s are not carried over.
      EXPECT_EQ(out[g], fio::line("(3i4,2f14.8,f12.4)", e.h, e.k, e.l, u[g].avg, u[g].Fc, 0.0f));
    }
    EXPECT_NEAR(summary_value(report, " => R-internal for equivalent reflections (%): "), c.r_int, 0.006f);
    EXPECT_EQ(summary_value(report, " => Number of reflections read               : "), float(c.rows.size()));
    // With no groups there is nothing to divide by, and the average has to print as 0, not as NaN.
    if (c.rows.empty()) {
      EXPECT_EQ(summary_value(report, " => Average sigfob  equivalent reflections   : "), 0.0f);
    }
  }
}

// Uses interleaved input. Ini 1 and Fin 3 are the first and last positions of the group, although
// position 2 belongs to another. The average sigma is taken over groups, (1 + 10) / 2 = 5.50; over
// the three records it would be 4.
TEST_F(MergeTest, ReportLayout) {
  set_phase(1, "P 1", cube_len, right_ang);
  kv::pat(1).Job = 1;
  merge(L(1, 0, 0, 5.5f, 12.5f, 100, 1, 0.1f) + L(0, 1, 0, 2, 0, 50, 10, 0.1f) +
        L(-1, 0, 0, 5.5f, 12.5f, 100, 1, 0.1f));
  const std::string report = read_text("job.mrg");
  ASSERT_EQ(report.rfind(" DATA REDUCTION FILE \n\n", 0), 0u);
  EXPECT_NE(report.find("Information on Space Group"), std::string::npos);
  // The exact comparison starts after the space-group section. If the heading were missing, find
  // would return npos and substr would throw, which fails the test.
  const std::string tail = report.substr(report.find("\n    DETAILED TREATMENT"));
  EXPECT_EQ(tail,
            "\n    DETAILED TREATMENT OF REFLECTIONS\n"
            "    =================================\n"
            "\n"
            "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n"
            "    1   1   0   0                       100.000       1.000                0.1000\n"
            "    3  -1   0   0                       100.000       1.000                0.1000\n"
            "   =>   1   0   0     2     1     3     100.000       1.000\n"
            "\n"
            "    2   0   1   0                        50.000      10.000                0.1000\n"
            "   =>   0   1   0     1     2     2      50.000      10.000\n"
            "\n"
            "\n"
            "  FINAL LIST OF UNIQUE REFLECTIONS\n"
            "  ================================\n"
            "\n"
            "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda\n"
            "   1   0   0  100.00000000    1.00000000    5.50000000   12.50000000    0.10000000\n"
            "   0   1   0   50.00000000   10.00000000    2.00000000    0.00000000    0.10000000\n"
            "\n"
            " => Number of reflections read               :      3\n"
            " => Number of valid independent   reflections:      2\n"
            " => Number of equivalent          reflections:      2\n"
            " => R-internal for equivalent reflections (%):   0.00\n"
            " => R-weighted for equivalent reflections (%):   0.00\n"
            " => Average sigfob  equivalent reflections   :   5.50\n");
  EXPECT_EQ(read_text("job.fou"),
            "   1   0   0  100.00000000    5.50000000     12.5000\n"
            "   0   1   0   50.00000000    2.00000000      0.0000\n");
}

TEST_F(MergeTest, UnreadableLineLeavesTheFile) {
  set_phase(1, "P 1", cube_len, right_ang);
  const std::string text = L(1, 0, 0, 1, 0, 10, 1, 0.1f) + "   1   0   0  garbage\n";
  // The first record is good and the second is not, so equality with the input shows that one bad
  // line holds back the whole rewrite.
  EXPECT_EQ(merge(text), text);
  EXPECT_TRUE(has_message(" => Equivalent reflections not merged: unreadable line 2 of job.fou"));
}

// ---- integrated reflections ----

class MergeIntTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    set_phase(1, "-P 2ybc", {5.4f, 6.1f, 7.3f}, {90.0f, 103.5f, 90.0f});
    kv::php(1, 1).Irf = 4;
    kv::php(1, 1).Lambda = 0.8405f;
    kv::ph(1).Jbt = 1;
    kv::runc().Pcr_Title = "Merged magnetic intensities";
    // The formula gives each slot a different scale, so a code sent to the wrong slot changes Fc
    // and shows in the results.
    for (int32_t slot : {1, 2, 3, 4, 5, 12, 20}) pv(1, slot) = 0.5f + 0.25f * float(slot);
  }
  struct R {
    int32_t h, k, l, code;
    float F, sig, FF, corr, s;
  };
  // Lays the list out as the reader does: the first reflection in the top row, later ones below
  // it, and the count in NREF_Int. Propagation-vector numbers are not written, so a test that
  // needs one sets IHKL after this call.
  void rows(const std::vector<R>& v) {
    kv::NREF_Int(1, 1) = int32_t(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      const int32_t r = top() - int32_t(i);
      A().IREFS(r, 1) = kv::irefs_code(1, 1, v[i].h, v[i].k, v[i].l);
      A().ICOD(r, 1) = v[i].code;
      A().FOBS(r, 1) = v[i].F;
      A().SIGM(r, 1) = v[i].sig;
      A().FF(r, 1) = v[i].FF;
      A().CORR(r, 1) = v[i].corr;
      A().REFS(r, 4, 1) = v[i].s;
    }
  }
};

TEST_F(MergeIntTest, EqualCalculatedIntensitiesMergeAndTheFileReadsBack) {
  // Slot scales: code 1 -> slot 1 (0.75), 6 -> slot 12 (3.5), 7 -> slot 20 (5.5).
  rows({{1, 0, 0, 1, 10.0f, 1.0f, 8.0f, 1.0f, 0.1f},   // Fc 6
        {0, 1, 0, 1, 14.0f, 1.0f, 8.0f, 1.0f, 0.1f},   // Fc 6: merged although not equivalent
        {0, 0, 1, 1, 9.0f, 1.0f, 8.0001f, 1.0f, 0.1f},  // Fc 6.000075: within 1e-4, merged
        {1, 1, 0, 6, 7.0f, 0.5f, 2.0f, 1.0f, 0.2f},    // Fc 7
        {1, 1, 1, 7, 11.0f, 0.5f, 2.0f, 1.0f, 0.2f},   // Fc 11: apart
        {2, 0, 0, 1, 0.2f, 0.1f, 0.01f, 1.0f, 0.3f}}); // Fc 0.0075: reported, not written
  float rf = -1.0f;
  kv::Merge_Equivalents_Int(1, 1, rf);
  const std::string report = read_text("job_1_1.mrg");
  const std::vector<Unique> u = final_list(report, true);
  // Six reflections make four groups: three share Fc 6 and, having equal sigmas, average to (10 +
  // 14 + 9) / 3 = 11, while the other three stand alone.
  ASSERT_EQ(u.size(), 4u);
  EXPECT_EQ(u[1].second, 6.0f);
  EXPECT_NEAR(u[0].avg, 11.0f, 1e-4f);
  EXPECT_EQ(u[1].Fc, 7.0f);
  EXPECT_EQ(u[2].Fc, 11.0f);
  // RF over all groups, the one not written included.
  const float expected_rf = 100.0f * (5.0f + 0.0f + 0.0f + 0.1925f) / (11.0f + 7.0f + 11.0f + 0.2f);
  // The averages differ from Fc by 11 - 6 = 5, 0, 0 and 0.2 - 0.0075 = 0.1925, and they add up to
  // 29.2, so RF is about 17.78 per cent.
  EXPECT_NEAR(rf, expected_rf, 1e-3f);
  EXPECT_NEAR(summary_value(report, " => RF-factor (obs-calc) after averaging     : "), expected_rf, 0.006f);

  const std::string merged = read_text("job_1_1_merged.int");
  // Four header lines and three reflections. The report lists four groups, but the reader below
  // has to find 3 rows.
  EXPECT_EQ(split_lines(merged).size(), 4u + 3u);
  // Read back through the integrated-intensity reader.
  kv::integrated().reset();
  write_int(1, merged);
  kv::php(1, 1).Rmub = 0.0f;
  kv::Read_Integrated_Intensities(1, 1);
  ASSERT_EQ(kv::NREF_Int(1, 1), 3);
  const int32_t h[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}};
  const int32_t code[3] = {1, 6, 7};
  const float F[3] = {u[0].avg, 7.0f, 11.0f};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t r = top() - i;
    EXPECT_EQ(kv::irefs_hkl(A().IREFS(r, 1)), (std::array<int32_t, 3>{h[i][0], h[i][1], h[i][2]}));
    EXPECT_EQ(A().ICOD(r, 1), code[i]);
    EXPECT_NEAR(A().FOBS(r, 1), F[i], 1e-4f);
    EXPECT_NEAR(A().SIGM(r, 1), u[std::size_t(i)].sig, 1e-4f);
  }
}

TEST_F(MergeIntTest, PropagationVectorsAndOrientationMatrix) {
  kv::ph(1).Nvk = 1;
  kv::params().Kvec_Values(1, 1, 1) = 0.5f;
  kv::php(1, 1).UB_Given = true;
  for (int32_t i = 1; i <= 3; ++i) kv::php(1, 1).UB_Matrix(i, i) = 0.1f * float(i);
  rows({{1, 0, 0, 1, 10.0f, 1.0f, 8.0f, 1.0f, 0.1f}, {0, 1, 0, 1, 14.0f, 1.0f, 8.0f, 1.0f, 0.2f}});
  // Makes the second reflection the satellite 0 1 0 + (0.5, 0, 0), hence 0.5 and 1 in the last two
  // columns of its line. Both reflections have Fc 6 but differ in vector number and s, and they
  // stay apart.
  A().IHKL(top() - 1, 1) = 1;
  float rf = 0;
  kv::Merge_Equivalents_Int(1, 1, rf);
  const std::vector<std::string> lines = split_lines(read_text("job_1_1_merged.int"));
  // Four header lines as before, three matrix rows, the vector count, one vector line and two
  // reflections.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], "(4i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(lines[3], "  0.8405       0       0   0.00000   0.00000    1");
  EXPECT_EQ(lines[4], "   0.1000   0.0000   0.0000");
  EXPECT_EQ(lines[7], "    1");
  EXPECT_EQ(lines[8], "    1   0.50000   0.00000   0.00000");
  // Fc, s, h1, h2 in the declared four reals.
  EXPECT_EQ(lines[9], "   1   0   0   0      10.0000       1.0000  1  6.0000  0.1000  1.0000  0.0000");
  EXPECT_EQ(lines[10], "   0   1   0   1      14.0000       1.0000  1  6.0000  0.2000  0.5000  1.0000");
  EXPECT_NE(read_text("job_1_1.mrg").find("  No    h   k   l  ivk NEqv"), std::string::npos);
}

}  // namespace

namespace {

// The run-time formats of the end-of-run files of integrated data with edge values (overflow
// into asterisks, negative zeros, halfway roundings) against gfortran
// (tools/gen_integrated_output_lines.py).
TEST(Integrated_Output_Layouts, FieldsAsGfortranWritesThem) {
  std::ifstream in(murv_test::data_path("integrated_output_lines.tsv"));
  std::string line;
  int32_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream w(line);
    // Splitting at tabs keeps the blanks inside the expected line, which are part of the layout
    // under test.
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    ASSERT_EQ(f.size(), 4u) << line;
    std::istringstream values(f[2]);
    std::vector<fio::OutItem> items;
    // One letter per value: i stands for an integer, anything else for a single-precision real.
    // The conversion from text keeps the sign of a negative zero.
    for (char k : f[1]) {
      fio::OutItem it;
      std::string v;
      values >> v;
      if (k == 'i') {
        it.kind = fio::ItemKind::Int;
        it.i = std::stoi(v);
      } else {
        it.kind = fio::ItemKind::Real4;
        it.f = std::stof(v);
      }
      items.push_back(it);
    }
    EXPECT_EQ(fio::line_items(fio::format(f[0]), items), f[3]) << f[0] << " " << f[2];
    ++n;
  }
  // A lower bound on the cases, so that a missing or shortened table does not pass by comparing
  // nothing.
  EXPECT_GE(n, 25);
}

}  // namespace
