// kv2k runs the PbSO4 neutron job to its end: the listing blocks of the end of the run, the
// updated control file and the result files, checked against one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/format.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

// The example's control file with its output line replaced.
std::string control_file(const std::string& output_values) {
  std::string t = murv_test::slurp(murv_test::data_path("pcr/setup_pbso4.pcr"));
  const std::string head = "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  const std::size_t at = t.find(head) + head.size();
  const std::size_t end = t.find('\n', at);
  return t.substr(0, at) + output_values + t.substr(end);
}

int run_job(kv_test::Temp_Dir& dir, const std::string& output_values) {
  dir.file("pbso4.pcr", control_file(output_values));
  dir.file("pbso4n.dat", murv_test::slurp(murv_test::data_path("real_patterns/pbso4_neutron.dat")));
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4", "pbso4n"}, o);
  EXPECT_TRUE(r.status.ok());
  return r.finished ? r.exit_code : -1;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

//   Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
TEST(End_Of_Run_Job, PbSO4RunsToItsEndWithEveryFile) {
  kv_test::Temp_Dir dir;
  ASSERT_EQ(run_job(dir, "   0   2   1   1   1   0   0   0   0   3   0   1   1   1   2   0   0"), 0) <<
      dir.read("run.log");
  const std::string out = dir.read("pbso4.out"), sum = dir.read("pbso4.sum");
  for (const char* t : {" => Parameters with Correlation greater that 50% ==>",
                        "     BRAGG R-Factors and weight fractions for Pattern #  1",
                        " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:",
                        "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern",
                        " Pattern#  1 Phase No:   1 Phase name: PbSO4 anglesite", " => Run finished at: "})
    EXPECT_TRUE(has(out, t)) << t;
  EXPECT_TRUE(has(sum, "     BRAGG R-Factors and weight fractions for Pattern #  1"));
  // The control file records this run's Chi2 for the next one.
  EXPECT_TRUE(has(dir.read("pbso4.pcr"), "! Current global Chi2 (Bragg contrib.) = "));
  // .rpa: the BRAG record, then the closing line.
  const std::vector<std::string> rpa = kv_test::split_lines(dir.read("pbso4.rpa"));
  ASSERT_GE(rpa.size(), 2u);
  EXPECT_EQ(rpa.back(), std::string(80, '-'));
  EXPECT_EQ(rpa[rpa.size() - 2].substr(0, 5), "BRAG1");
  // The background file: the header and 2920 rounded values ten to a record.
  const std::vector<std::string> bac = kv_test::split_lines(dir.read("pbso4.bac"));
  ASSERT_EQ(bac.size(), 1u + 292u);
  EXPECT_TRUE(has(bac[0], "  Background of: pbso4n"));
  EXPECT_TRUE(dir.has("pbso4.prf"));

  // The .hkl list (Hkl 1) against the listing: its Iobs and Icalc give the Bragg R printed.
  const std::vector<std::string> hkl = kv_test::split_lines(dir.read("pbso4.hkl"));
  ASSERT_GT(hkl.size(), 100u);
  EXPECT_EQ(hkl[0].substr(0, 31), ">Phase no.:   1 PbSO4 anglesite");
  EXPECT_EQ(hkl[1].substr(0, 24), "!  SPGR: P n m a;  CELL:");
  double so = 0, sd = 0;
  int32_t n_hkl = 0;
  for (std::size_t i = 3; i < hkl.size(); ++i) {
    if (hkl[i].size() < 78) continue;
    int32_t code = 0, h = 0, k = 0, l = 0, m = 0;
    float d = 0, tt = 0, hw = 0, io = 0, ic = 0, di = 0;
    ASSERT_TRUE(fio::read(hkl[i], "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)", code, h, k, l, m, d, tt, hw, io, ic, di).ok());
    so += double(io);
    sd += double(std::fabs(io - ic));
    ++n_hkl;
  }
  const std::size_t at = out.find(" => Bragg R-factor: ");
  ASSERT_NE(at, std::string::npos);
  float rb = 0;
  ASSERT_TRUE(fio::read(out.substr(at + 20, 10), "(g10.3)", rb).ok());
  EXPECT_NEAR(100.0 * sd / so, double(rb), 0.06);
  // The .fou file (Fou 2, the single-crystal layout h k l F sigma): one record per listed
  // reflection, every F and sigma non-negative.
  const std::vector<std::string> fou = kv_test::split_lines(dir.read("pbso4.fou"));
  ASSERT_EQ(fou[0], " Phase no.:   1 PbSO4 anglesite               ");
  EXPECT_EQ(int32_t(fou.size()) - 1, n_hkl);
  for (std::size_t i = 1; i < fou.size(); ++i) {
    int32_t h = 0, k = 0, l = 0;
    float f = -1, s = -1;
    ASSERT_TRUE(fio::read(fou[i], "(3i4,2f8.2)", h, k, l, f, s).ok()) << fou[i];
    EXPECT_GE(f, 0.0f);
    EXPECT_GE(s, 0.0f);
  }
}

TEST(End_Of_Run_Job, CifFilesOfOnePattern) {
  kv_test::Temp_Dir dir;
  ASSERT_EQ(run_job(dir, "   0   0   0   0   1   0   0   0   0   0   0  -1   0   0   0   0   0"), 0) <<
      dir.read("run.log");
  EXPECT_TRUE(has(dir.read("pbso4.cif"), "data_"));
  EXPECT_TRUE(has(dir.read("pbso4n_prof.cif"), "_pd_proc_number_of_points"));
}

// Each profile output of the plot programs is written by the job itself, with no message of a
// missing writer: the Grace project, the IGOR text in the .prf and the three .pl1/.pl2 variants.
TEST(End_Of_Run_Job, PlotProgramFilesOfEachPrf) {
  for (const char* prf : {"7", "2", "4", "5", "6"}) {
    SCOPED_TRACE(prf);
    kv_test::Temp_Dir dir;
    const std::string line = std::string("   0   0   0   0   1   0   0   0   0   ") + prf +
        "   0   0   0   0   0   0   0";
    ASSERT_EQ(run_job(dir, line), 0) << dir.read("run.log");
    EXPECT_FALSE(has(dir.read("run.log"), "has no writer")) << dir.read("run.log");
    if (prf[0] == '7') {
      const std::vector<std::string> agr = kv_test::split_lines(dir.read("pbso4.agr"));
      ASSERT_GT(agr.size(), 448u + 3u * 2000u);
      EXPECT_EQ(agr[448], "@target G0.S0");
      EXPECT_NE(std::find(agr.begin(), agr.end(), "@target G0.S3"), agr.end());
    } else if (prf[0] == '2') {
      EXPECT_EQ(dir.read("pbso4.prf").substr(0, 5), "IGOR\n");
    } else {
      EXPECT_GT(kv_test::split_lines(dir.read("pbso4.pl1")).size(), 2000u);
      EXPECT_FALSE(dir.read("pbso4.pl2").empty());
    }
  }
}

#if defined(ORVAST_PATH)
// The Fourier template of the job (Fou 3) is an input the console Fourier program runs to its
// end against the job's reflection file, and the highest peaks of the map sit on the atoms of
// the phase (Pnma positions of PbSO4; the strongest nuclei Pb and O for neutrons).
TEST(End_Of_Run_Job, FourierTemplateRunsInTheFourierProgram) {
  kv_test::Temp_Dir dir;
  ASSERT_EQ(run_job(dir, "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   3   0   0"), 0) <<
      dir.read("run.log");
  ASSERT_TRUE(has(dir.read("pbso4.inp"), "pbso4.fou"));
  fio::ProcessOptions o;
  o.stdout_path = "orvast.log";
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({ORVAST_PATH, "pbso4"}, o);
  ASSERT_TRUE(r.finished && r.exit_code == 0) << dir.read("orvast.log");
  EXPECT_TRUE(has(dir.read("pbso4.fout"), "Orvast Program finished OK"));

  murv::Space_Group g;
  murv::Set_SpaceGroup("P n m a", g);
  std::vector<murv::Vec3f> sites;
  for (const murv::Vec3f& x : {murv::Vec3f{0.1875f, 0.25f, 0.1669f}, {0.0655f, 0.25f, 0.6841f},
                               {0.9078f, 0.25f, 0.5956f},
                               {0.1938f, 0.25f, 0.5432f}, {0.0813f, 0.0274f, 0.8089f}})
    for (int32_t s = 0; s < g.multiplicity; ++s) sites.push_back(g.ops[std::size_t(s)].apply(x));
  // Distance in the cell (fractions, each coordinate taken modulo 1).
  auto near_site = [&](float x, float y, float z) {
    for (const murv::Vec3f& s : sites) {
      float d = 0;
      for (auto [a, b] : {std::pair{x, s[0]}, {y, s[1]}, {z, s[2]}}) {
        const float t = std::abs(a - b - std::round(a - b));
        d = std::max(d, t);
      }
      if (d < 0.03f) return true;
    }
    return false;
  };
  int32_t peaks = 0;
  for (const std::string& line : kv_test::split_lines(dir.read("pbso4.pks"))) {
    std::istringstream in(line);
    std::string name;
    float x = 0, y = 0, z = 0;
    if (!(in >> name >> x >> y >> z) || name.rfind("Pk_", 0) != 0) continue;
    if (++peaks > 8) break;
    EXPECT_TRUE(near_site(x, y, z)) << line;
  }
  EXPECT_GT(peaks, 4);
}
#endif

// Two patterns of one job asking for the charge-flipping inputs (Fou 7 on both): the
// Superflip file and the EDMA file "edma.input" keep their names, and the second pattern's
// files replace the first's.
TEST(End_Of_Run_Job, ChargeFlippingFilesOfTheLastPatternRemain) {
  kv_test::Temp_Dir dir;
  const std::string data = murv_test::slurp(murv_test::data_path("real_patterns/pbso4_neutron.dat"));
  dir.file("pbso4.pcr", murv_test::slurp(murv_test::data_path("pcr/pbso4_two_patterns_fou7.pcr")));
  dir.file("pbso4n.dat", data);
  dir.file("pbso4m.dat", data);
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "pbso4"}, o);
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.exit_code, 0) << dir.read("run.log");
  EXPECT_TRUE(has(dir.read("pbso4.spf"), "\nfbegin  pbso4_2.fou\n"));
  ASSERT_TRUE(dir.has("edma.input"));
  EXPECT_TRUE(has(dir.read("edma.input"), "\ninputfile superflip.xplor\n"));
  EXPECT_FALSE(dir.has("pbso4_edma.input"));
}

// An output of the end of the run that the check before the set-up does not foresee (the scene
// file of a magnetic phase, which may be written into another phase's file) and that is one of
// the run's inputs is refused when the run comes to it: its writer only tells of it and goes
// on, yet the run ends with status 1 and the data file is left byte for byte.
TEST(End_Of_Run_Job, AnOutputOverTheDataFileAfterTheCyclesFailsTheRun) {
  kv_test::Temp_Dir dir;
  const std::string data = murv_test::slurp(murv_test::data_path("whole_jobs/magnetic/mag.dat"));
  // The control file names the data file mag2.kvs, the scene file of the second phase.
  std::string pcr = murv_test::slurp(murv_test::data_path("whole_jobs/magnetic/mag.pcr"));
  pcr.replace(pcr.find("\nmag.dat\n"), 9, "\nmag2.kvs\n");
  dir.file("mag.pcr", pcr);
  dir.file("mag2.kvs", data);
  fio::ProcessOptions o;
  o.stdout_path = "run.log";
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({KV2K_PATH, "mag", "mag2.kvs"}, o);
  ASSERT_TRUE(r.finished);
  const std::string log = dir.read("run.log");
  EXPECT_EQ(r.exit_code, 1) << log;
  EXPECT_TRUE(has(log, "CYCLE:")) << log;
  EXPECT_TRUE(has(log, " => ERROR: Cannot open file 'mag2.kvs': it would replace the input file 'mag2.kvs' of this "
                       "run, which is left as it was"))
      << log;
  EXPECT_EQ(dir.read("mag2.kvs"), data);
}

#endif

}  // namespace
