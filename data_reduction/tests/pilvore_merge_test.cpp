// Averaging of equivalents: data sets with random equivalents, Friedel mates and absences
// merged as cctbx merges them (tools/gen_pilvore_fixtures.py), in the layouts of kinds 0 and 1
// and once with the Friedel law off in an acentric group; the written intensity file read back
// as kind 3 gives the same set; the averaging examples (weights, sigmas, key and wavelength
// windows) and the plain intensity file byte for byte.
#include "data_reduction/tests/pilvore_test_support.h"

namespace {

using namespace pilvore_test;

struct Merged {
  std::map<std::string, double> counts;  // n_read, n_indep, n_obs, absences, r_int
  std::map<std::array<int, 3>, std::pair<double, int>> hkl;  // mean, redundancy
  std::multiset<std::array<int, 3>> absent;
};

Merged read_merged(const std::string& name) {
  Merged m;
  for (const std::string& l : lines_of(slurp(data_path(name)))) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string tag;
    s >> tag;
    if (tag == "hkl") {
      std::array<int, 3> h{};
      double mean = 0;
      int red = 0;
      s >> h[0] >> h[1] >> h[2] >> mean >> red;
      m.hkl[h] = {mean, red};
    } else if (tag == "absent") {
      std::array<int, 3> h{};
      s >> h[0] >> h[1] >> h[2];
      m.absent.insert(h);
    } else {
      s >> m.counts[tag];
    }
  }
  return m;
}

// The reflection lines of an intensity file (after its three header lines).
std::vector<IntLine> int_lines(const std::string& text) {
  std::vector<IntLine> out;
  const std::vector<std::string> ls = lines_of(text);
  for (std::size_t i = 3; i < ls.size(); ++i) out.push_back(int_line(ls[i]));
  return out;
}

// NEqv of the group lines of the listing, in order.
std::vector<int> group_sizes(const std::string& listing) {
  std::vector<int> out;
  for (const std::string& l : lines_of(listing))
    if (l.rfind("   =>   ", 0) == 0 && l.size() > 24) out.push_back(std::stoi(l.substr(20, 4)));
  return out;
}

struct CctbxCase {
  const char* name;
  const char* reflections;
  const char* merged;
  const char* keywords;
};

class MergeAgainstCctbx : public ::testing::TestWithParam<CctbxCase> {};

TEST_P(MergeAgainstCctbx, CountsMeansAbsencesAndIndices) {
  const CctbxCase& c = GetParam();
  const Merged ref = read_merged(c.merged);
  Scratch dir;
  // The reflections beside the job, as a user keeps them: the job names them by a path of at
  // most the width of a typed file name, which the checkout's own path may pass.
  const std::string job = write_job(dir, dir.file(c.reflections, slurp(data_path(c.reflections))),
                                    "CELL 7.3 9.1 10.4 90 104.5 90\nWAVE 0.71\n" + std::string(c.keywords));
  const Outcome o = run_program({job});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(summary_value(o.console, " => Number of reflections read   "), ref.counts.at("n_read"));
  EXPECT_EQ(summary_value(o.console, " => Number of valid independent"), ref.counts.at("n_indep"));
  EXPECT_EQ(summary_value(o.console, " => Number of obs. with equival."), ref.counts.at("n_obs"));
  EXPECT_EQ(summary_value(o.console, " => Number of rejected (absences)"), ref.counts.at("absences"));
  EXPECT_NEAR(summary_value(o.console, " => R-internal"), ref.counts.at("r_int"), 0.0051);

  const std::vector<IntLine> written = int_lines(dir.read("out.int"));
  const std::vector<int> sizes = group_sizes(dir.read("out.out"));
  ASSERT_EQ(written.size(), ref.hkl.size());
  ASSERT_EQ(sizes.size(), written.size());
  std::set<std::array<int, 3>> seen;
  for (std::size_t j = 0; j < written.size(); ++j) {
    const IntLine& w = written[j];
    EXPECT_TRUE(seen.insert(w.h).second) << "written twice: " << w.h[0] << " " << w.h[1] << " " << w.h[2];
    const auto it = ref.hkl.find(w.h);
    ASSERT_NE(it, ref.hkl.end()) << "not in cctbx's asymmetric unit: " << w.h[0] << " " << w.h[1] << " " << w.h[2];
    EXPECT_NEAR(w.mean, it->second.first, 1e-4 + 2e-6 * it->second.first) << w.h[0] << " " << w.h[1] << " " << w.h[2];
    EXPECT_EQ(sizes[j], it->second.second) << w.h[0] << " " << w.h[1] << " " << w.h[2];
  }
  std::multiset<std::array<int, 3>> rejected;
  for (const std::string& l : lines_of(dir.read("out.rej")))
    rejected.insert({std::stoi(l.substr(0, 4)), std::stoi(l.substr(4, 4)), std::stoi(l.substr(8, 4))});
  EXPECT_EQ(rejected, ref.absent);
}

INSTANTIATE_TEST_SUITE_P(
    DataSets, MergeAgainstCctbx,
    ::testing::Values(CctbxCase{"P21c_kind0", "pilvore_p21c_k0.hkl", "pilvore_p21c_merged.tsv",
                                "SPGR P 21/c\nHKL_T 0\n"},
                      CctbxCase{"P21c_kind1", "pilvore_p21c_k1.hkl", "pilvore_p21c_merged.tsv",
                                "SPGR P 21/c\nHKL_T 1\n"},
                      CctbxCase{"P21_nfrdl", "pilvore_p21_k1.hkl", "pilvore_p21_merged.tsv",
                                "SPGR P 21\nHKL_T 1\nNFRDL\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The intensity file read back as data kind 3 gives the same reflections and averages.
TEST(IntensityFile, ReadBackAsKind3GivesTheSameSet) {
  Scratch dir;
  write_job(dir, dir.file("p21c.hkl", slurp(data_path("pilvore_p21c_k1.hkl"))),
            "CELL 7.3 9.1 10.4 90 104.5 90\nWAVE 0.71\nSPGR P 21/c\n");
  ASSERT_EQ(run_program({dir.path("job")}).status, 0);
  const std::string first = dir.read("out.int");
  Scratch again;
  write_job(again, dir.path("out.int"), "CELL 7.3 9.1 10.4 90 104.5 90\nSPGR P 21/c\nHKL_T 3\n");
  const Outcome o = run_program({again.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  std::map<std::array<int, 3>, std::pair<double, double>> a, b;
  for (const IntLine& l : int_lines(first)) a[l.h] = {l.mean, l.sigma};
  for (const IntLine& l : int_lines(again.read("out.int"))) b[l.h] = {l.mean, l.sigma};
  EXPECT_EQ(a, b);
  EXPECT_EQ(summary_value(o.console, " => Number of obs. with equival."), 0);
  // The wavelength of the file's third line heads the new file.
  EXPECT_EQ(lines_of(again.read("out.int"))[2], "  0.71000   0   0");
}

// ---- averaging examples --------------------------------------------------------------------

// A kind-4 record (i6,3i4,2f10.2,4f8.2): numor, h k l, I, sigma, two-theta and three angles.
std::string kind4(int numor, int h, int k, int l, double i, double s, double tth) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, h, k, l, i, s, tth, 1.0,
                2.0, 3.0);
  return buf;
}

struct AverageCase {
  const char* name;
  std::string records;
  std::string keywords;
  std::vector<std::string> int_lines;  // the reflection lines of the intensity file
};

class Averaging : public ::testing::TestWithParam<AverageCase> {};

TEST_P(Averaging, IntensityLines) {
  const AverageCase& c = GetParam();
  Scratch dir;
  const std::string refl = dir.file("r.col", c.records);
  write_job(dir, refl, "SPGR P -1\nHKL_T 4\n" + c.keywords);
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::vector<std::string> ls = lines_of(dir.read("out.int"));
  EXPECT_EQ(std::vector<std::string>(ls.begin() + 3, ls.end()), c.int_lines) << dir.read("out.out");
}

const std::string far = kind4(9, 3, 0, 0, 50, 5, 40.0);
INSTANTIATE_TEST_SUITE_P(
    Examples, Averaging,
    ::testing::Values(
        // 100 and 200 with sigmas 10: <I> 150, dubious, sigma max(50, 10) = 50.
        AverageCase{"WeightedMeanAndSpread",
                    kind4(1, 1, 1, 1, 100, 10, 20.0) + kind4(2, -1, -1, -1, 200, 10, 20.0) + far,
                    "",
                    {"   1   1   1      150.0000       50.0000    1   20.00    1.00    2.00    3.00 <- Dubious "
                     "reflection",
                     "   3   0   0       50.0000        5.0000    1   40.00    1.00    2.00    "
                     "3.00                      "}},
        // With STATISTICS the sigma is sqrt(10^2 + 10^2) / 2.
        AverageCase{"PropagatedSigma",
                    kind4(1, 1, 1, 1, 100, 10, 20.0) + kind4(2, -1, -1, -1, 200, 10, 20.0) + far,
                    "STATISTICS\n",
                    {"   1   1   1      150.0000        7.0711    1   20.00    1.00    2.00    3.00 <- Dubious "
                     "reflection",
                     "   3   0   0       50.0000        5.0000    1   40.00    1.00    2.00    "
                     "3.00                      "}},
        // Weights 1/sigma^2: 100 (sigma 5) and 130 (sigma 10) give 106; within 25%, not dubious.
        AverageCase{"UnequalWeights",
                    kind4(1, 1, 1, 1, 100, 5, 20.0) + kind4(2, -1, -1, -1, 130, 10, 20.0) + far,
                    "",
                    {"   1   1   1      106.0000       12.0000    1   20.00    1.00    2.00    "
                     "3.00                      ",
                     "   3   0   0       50.0000        5.0000    1   40.00    1.00    2.00    "
                     "3.00                      "}},
        // Keys 0.25 degrees apart: two groups of one, the second written at its own key.
        AverageCase{"KeysBeyondTheWindow",
                    kind4(1, 1, 1, 1, 100, 10, 20.0) + kind4(2, -1, -1, -1, 200, 10, 20.25) + far,
                    "",
                    {"   1   1   1      100.0000       10.0000    1   20.00    1.00    2.00    "
                     "3.00                      ",
                     "   1   1   1      200.0000       10.0000    1   20.25    1.00    2.00    "
                     "3.00                      ",
                     "   3   0   0       50.0000        5.0000    1   40.00    1.00    2.00    "
                     "3.00                      "}},
        // A scale factor of 2 doubles intensities and sigmas before merging.
        AverageCase{"ScaleFactor",
                    kind4(1, 1, 1, 1, 100, 10, 20.0) + kind4(2, 2, 0, 0, 200, 10, 30.0) + far,
                    "SCALE 2\n",
                    {"   1   1   1      200.0000       20.0000    1   20.00    1.00    2.00    "
                     "3.00                      ",
                     "   2   0   0      400.0000       20.0000    1   30.00    1.00    2.00    "
                     "3.00                      ",
                     "   3   0   0      100.0000       10.0000    1   40.00    1.00    2.00    "
                     "3.00                      "}}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole plain intensity file, byte for byte: title at its 132 columns, the record format,
// the wavelength line, the lines in the order of the groups.
TEST(IntensityFile, PlainFormByteForByte) {
  Scratch dir;
  const std::string refl = dir.file("r.col", kind4(1, 1, 1, 0, 100, 10, 20.0) + kind4(2, 1, -1, 0, 110, 10, 20.0) +
                                                 kind4(3, 2, 0, 0, 40, 4, 25.0) + kind4(0, 0, 0, 0, 0, 0, 0));
  write_job(dir, refl, "SPGR P m m m\nHKL_T 4\nWAVE 1.5\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string title = "TITLE test job" + std::string(132 - 14, ' ');
  EXPECT_EQ(dir.read("out.int"),
            title + "\n"
                    "(3i4,2F14.4,i5,4f8.2)\n"
                    "  1.50000   0   0\n"
                    "   1   1   0      105.0000       10.0000    1   20.00    1.00    2.00    "
                    "3.00                      \n"
                    "   2   0   0       40.0000        4.0000    1   25.00    1.00    2.00    "
                    "3.00                      \n");
}

}  // namespace
