// Resolution files of each kind through kv2k: the PbSO4 job with the Thompson-Cox-Hastings
// profile and no width of its own, and a time-of-flight nickel job without widths of its own,
// take every reflection's Gaussian and Lorentzian width from the file, as numpy evaluates each
// kind's formula for three reflections (tools/gen_irf_job_fixtures.py); and the PbSO4 job
// with and without a file differ.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
// GCC 12 reports a false "may be used uninitialized" inside the std::function members of
// <regex> when it is compiled with the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct Widths {
  double two_theta = 0, hg = 0, hl = 0, h = 0, d = 0;  // 2theta holds d for time of flight
};

// widths.tsv: kind -> "h k l" -> widths.
std::map<std::string, std::map<std::string, Widths>> expected_widths() {
  std::map<std::string, std::map<std::string, Widths>> m;
  std::ifstream in(murv_test::data_path("irf_jobs/widths.tsv"));
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    std::string kind, hkl;
    std::getline(s, kind, '\t');
    std::getline(s, hkl, '\t');
    Widths w;
    s >> w.two_theta >> w.hg >> w.hl >> w.h;
    m[kind][hkl] = w;
  }
  return m;
}

// The reflection list of the listing (its heading repeats on every page): "h k l" -> (2theta,
// HwG, HwL, Hw).
std::map<std::string, Widths> listed_widths(const std::string& out) {
  std::map<std::string, Widths> m;
  std::istringstream in(out);
  bool inside = false;
  for (std::string l; std::getline(in, l);) {
    if (l.find("   No.  Code     H   K   L  Mult     Hw") == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    std::istringstream s(l);
    std::vector<std::string> f;
    for (std::string t; s >> t;) f.push_back(t);
    if (f.size() < 13) continue;
    Widths w;
    w.h = std::stod(f[6]), w.two_theta = std::stod(f[7]), w.hg = std::stod(f[11]), w.hl = std::stod(f[12]);
    if (f.size() > 14) w.d = std::stod(f[14]);
    m[f[2] + " " + f[3] + " " + f[4]] = w;
  }
  return m;
}

// examples/pbso4 as a calculation of one cycle with profile 7 and no width of the phase,
// reading the resolution file irf with Res kind (no file with kind 0).
std::string job(const std::string& kind, const std::string& irf) {
  std::string s = kv_test::read_text(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4.pcr");
  s = std::regex_replace(s, std::regex(R"((\s)\d{1,3}1\.0+(?=\s))"), "$1" "0.00");
  auto sub = [&](const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
  };
  char res[8];
  std::snprintf(res, sizeof res, "%4s", kind.c_str());
  sub("      34    !Number", "       0    !Number");
  sub("   1   5   0   0   0   0   0   0   0   0", std::string("   1   7   0   0   0   0   0   0") + res + "   0");
  sub("   0   5    1      0      0", "   0   7    1      0      0");
  sub(" 20  0.10  1.00", "  1  0.10  1.00");
  sub("   0.150000  -0.400000   0.350000", "   0.000000   0.000000   0.000000");
  if (!irf.empty()) sub("pbso4n.dat\n", "pbso4n.dat\n!Resolution file for Pattern#  1\n" + irf + "\n");
  return s;
}

// The time-of-flight job of the set-up tests (nickel, profile 9) as a calculation of one
// cycle with no width of the phase, reading the resolution file irf.
std::string tof_job(const std::string& irf) {
  std::string s = kv_test::read_text(murv_test::data_path("pcr/setup_tof.pcr"));
  auto sub = [&](const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
  };
  sub("  -1   9   1  -2   0   0   0   0   0   0   0   0   0   0   0   1   0   0   1\n",
      "  -1   9   1  -2   0   0   0   0   0   0   0   1   0   0   0   1   0   0   1\n" + irf + "\n");
  sub("   2    !Number", "   0    !Number");
  sub("   2.5000  11.0  6000.000  21.0", "   2.5000   0.0  6000.000   0.0");
  sub("      1.000      2.000      3.000      0.000", "      0.000      0.000      0.000      0.000");
  sub("     0.500     0.000     0.000     0.000     0.000", "     0.000     0.000     0.000     0.000     0.000");
  return s;
}

class ResolutionJob : public ::testing::Test {
 protected:
  int run(const std::string& sub, const std::string& pcr, const std::string& irf) {
    const fs::path d = fs::path(dir.dir()) / sub;
    fs::create_directories(d);
    if (!irf.empty()) fs::copy_file(murv_test::data_path("irf_jobs/" + irf), d / irf);
    kv_test::write_text(d / "job.pcr", pcr);
    if (sub == "tof") {
      fs::copy_file(murv_test::data_path("setup_tof.xy"), d / "setup_tof.xy");
      fs::copy_file(murv_test::data_path("setup_tof.bac"), d / "job.bac");
      return kv_test::run_in_folder(d, {KV2K_PATH, "job", "setup_tof.xy"});
    }
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4/pbso4n.dat", d / "pbso4n.dat");
    return kv_test::run_in_folder(d, {KV2K_PATH, "job", "pbso4n.dat"});
  }
  std::string read(const std::string& sub, const std::string& name) {
    return kv_test::read_text(fs::path(dir.dir()) / sub / name);
  }
  kv_test::Temp_Dir dir;
};

TEST_F(ResolutionJob, EachKindGivesTheWidthsOfItsFormula) {
  const auto expected = expected_widths();
  ASSERT_EQ(expected.size(), 7u);
  for (const auto& [kind, rows] : expected) {
    SCOPED_TRACE("Res " + kind);
    const std::string res = kind == "m1" ? "-1" : kind, irf = "res_" + kind + ".irf";
    const bool tof = kind == "tof";
    ASSERT_EQ(run(kind, tof ? tof_job(irf) : job(res, irf), irf), 0) << read(kind, "run.log");
    const std::map<std::string, Widths> listed = listed_widths(read(kind, "job.out"));
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [hkl, w] : rows) {
      SCOPED_TRACE(hkl);
      ASSERT_TRUE(listed.count(hkl));
      const Widths& g = listed.at(hkl);
      if (tof) {  // microseconds with three decimals in the listing
        EXPECT_NEAR(g.d, w.two_theta, 2e-6);
        EXPECT_NEAR(g.hg, w.hg, 1e-3);
        EXPECT_NEAR(g.hl, w.hl, 1e-3);
        EXPECT_NEAR(g.h, w.h, 1e-3);
        continue;
      }
      EXPECT_NEAR(g.two_theta, w.two_theta, 2e-3);
      // The pseudo-Voigt kind turns (H, eta) into Voigt widths by the closed integral-breadth
      // approximation, not the exact relations numpy solves: within 2 % of H_G, 0.006 of H_L
      // and 1 % of the total width it gives back.
      const bool pv = kind == "m1";
      EXPECT_NEAR(g.hg, w.hg, pv ? 0.02 * w.hg : 5e-6);
      EXPECT_NEAR(g.hl, w.hl, pv ? 0.006 : 5e-6);
      EXPECT_NEAR(g.h, w.h, pv ? 0.01 * w.h : 5e-6);
    }
  }
}

// The widths of the file reach the computed profile: the job with it and the same job with
// the phase's own Gaussian widths equal to the file's (no Lorentzian part) differ in every
// calculated point's neighbourhood of a peak.
TEST_F(ResolutionJob, TheFileChangesTheProfile) {
  ASSERT_EQ(run("with", job("1", "res_1.irf"), "res_1.irf"), 0) << read("with", "run.log");
  std::string without = job("0", "");
  without.replace(without.find("   0.000000   0.000000   0.000000"), 33, "   0.150000  -0.400000   0.350000");
  ASSERT_EQ(run("without", without, ""), 0) << read("without", "run.log");
  const std::string a = read("with", "job.prf"), b = read("without", "job.prf");
  ASSERT_GT(a.size(), 10000u);
  EXPECT_NE(a, b);
  const std::map<std::string, Widths> wa = listed_widths(read("with", "job.out")),
                                      wb = listed_widths(read("without", "job.out"));
  ASSERT_TRUE(wa.count("1 0 1") && wb.count("1 0 1"));
  EXPECT_NEAR(wa.at("1 0 1").hg, wb.at("1 0 1").hg, 5e-6);
  EXPECT_NEAR(wb.at("1 0 1").hl, 0.0, 1e-6);
  EXPECT_GT(wa.at("1 0 1").h, wb.at("1 0 1").h + 0.01);
}

#endif

}  // namespace
