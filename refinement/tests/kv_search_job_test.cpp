// The global searches as whole jobs of kv2k, each from random positions on intensities that
// cctbx computed for a known structure (tools/gen_search_job_fixtures.py): simulated annealing
// finds PbSO4 (P n m a, 11 free coordinates) and a Monte Carlo search corundum (R -3 c, two),
// every atom within 0.02 of the generating structure in one of the settings that give the
// same intensities (an origin shift of the group's normalizer, each atom anywhere in its
// orbit). The annealing's fixed seed repeats a search exactly.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/tests/kv_test_support.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;
using Xyz = std::array<double, 3>;

struct Op {
  std::array<double, 9> r{};
  Xyz t{};
  Xyz apply(const Xyz& x) const {
    Xyz y{};
    for (int i = 0; i < 3; ++i) y[i] = r[3 * i] * x[0] + r[3 * i + 1] * x[1] + r[3 * i + 2] * x[2] + t[i];
    return y;
  }
};

// The generating structure of truth.tsv: atoms by label, the group's operators, the shifts.
struct Truth {
  std::map<std::string, Xyz> atoms;
  std::vector<Op> ops;
  std::vector<Xyz> shifts;
};

Truth truth_of(const std::string& name) {
  Truth t;
  std::ifstream in(murv_test::data_path("search_jobs/truth.tsv"));
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string structure, kind;
    s >> structure >> kind;
    if (structure != name) continue;
    if (kind == "atom") {
      std::string label;
      Xyz x{};
      s >> label >> x[0] >> x[1] >> x[2];
      t.atoms[label] = x;
    } else if (kind == "op") {
      Op op;
      for (double& v : op.r) s >> v;
      for (double& v : op.t) s >> v;
      t.ops.push_back(op);
    } else if (kind == "shift") {
      Xyz x{};
      s >> x[0] >> x[1] >> x[2];
      t.shifts.push_back(x);
    }
  }
  return t;
}

// The atoms of a control file: "Pb     PB      0.18973  0.25000  0.32734 ..." by label.
std::map<std::string, Xyz> atoms_of(const std::string& pcr, const Truth& t) {
  std::map<std::string, Xyz> m;
  std::istringstream in(pcr);
  for (std::string l; std::getline(in, l);) {
    std::istringstream s(l);
    std::string label, type;
    Xyz x{};
    if (s >> label >> type >> x[0] >> x[1] >> x[2] && t.atoms.count(label)) m[label] = x;
  }
  return m;
}

// The largest distance (fractional, nearest lattice image) of a found atom from its true
// position under the best origin shift, each atom taken anywhere in its orbit.
double worst_offset(const std::map<std::string, Xyz>& found, const Truth& t) {
  double best = 1e9;
  for (const Xyz& shift : t.shifts) {
    double worst = 0;
    for (const auto& [label, x0] : t.atoms) {
      if (!found.count(label)) return 1e9;
      const Xyz target{x0[0] + shift[0], x0[1] + shift[1], x0[2] + shift[2]};
      double nearest = 1e9;
      for (const Op& op : t.ops) {
        const Xyz y = op.apply(found.at(label));
        double d = 0;
        for (int i = 0; i < 3; ++i) {
          const double e = y[i] - target[i];
          d = std::max(d, std::fabs(e - std::round(e)));
        }
        nearest = std::min(nearest, d);
      }
      worst = std::max(worst, nearest);
    }
    best = std::min(best, worst);
  }
  return best;
}

class SearchJob : public ::testing::Test {
 protected:
  // The job's control file and intensity file in a folder of their own, kv2k run there; the
  // exit status.
  int run(const std::string& sub, const std::string& code, const std::string& pcr, const std::string& data) {
    const fs::path d = fs::path(dir.dir()) / sub;
    fs::create_directories(d);
    kv_test::write_text(d / (code + ".pcr"), pcr);
    fs::copy_file(murv_test::data_path("search_jobs/" + data), d / data);
    return kv_test::run_in_folder(d, {KV2K_PATH, code});
  }
  std::string read(const std::string& sub, const std::string& name) {
    return kv_test::read_text(fs::path(dir.dir()) / sub / name);
  }
  static std::string fixture(const std::string& name) {
    return kv_test::read_text(murv_test::data_path("search_jobs/" + name));
  }
  kv_test::Temp_Dir dir;
};

TEST_F(SearchJob, AnnealingFindsPbso4FromRandomPositions) {
  const Truth t = truth_of("pbso4");
  ASSERT_EQ(t.atoms.size(), 5u);
  ASSERT_EQ(t.ops.size(), 8u);
  const std::string pcr = fixture("pbso4_anneal.pcr");
  ASSERT_EQ(run("sa", "pbso4_anneal", pcr, "pbso4_sx.int"), 0) << read("sa", "run.log");
  const std::map<std::string, Xyz> start = atoms_of(pcr, t), found = atoms_of(read("sa", "pbso4_anneal.pcr"), t);
  EXPECT_GT(worst_offset(start, t), 0.1);  // the file's own positions are far from the structure
  EXPECT_LE(worst_offset(found, t), 0.02) << read("sa", "pbso4_anneal.pcr");
}

// Two short searches with the file's seed walk the same configurations; another seed does not.
TEST_F(SearchJob, TheSeedOfTheFileRepeatsAnAnnealing) {
  std::string pcr = fixture("pbso4_anneal.pcr");
  const std::string line = "  20.000   0.920   0.005      150        2        0         1234";
  ASSERT_NE(pcr.find(line), std::string::npos);
  pcr.replace(pcr.find(line), line.size(), "  20.000   0.920   0.005        3        2        0         1234");
  ASSERT_EQ(run("one", "job", pcr, "pbso4_sx.int"), 0) << read("one", "run.log");
  ASSERT_EQ(run("two", "job", pcr, "pbso4_sx.int"), 0) << read("two", "run.log");
  const std::string cfg = read("one", "job.cfg");
  EXPECT_GT(cfg.size(), 1000u);
  EXPECT_EQ(cfg, read("two", "job.cfg"));
  EXPECT_EQ(read("one", "job.pcr"), read("two", "job.pcr"));
  pcr.replace(pcr.find("      1234\n"), 10, "      4321\n");
  ASSERT_EQ(run("three", "job", pcr, "pbso4_sx.int"), 0) << read("three", "run.log");
  EXPECT_NE(read("three", "job.cfg"), cfg);
}

TEST_F(SearchJob, MonteCarloFindsCorundum) {
  const Truth t = truth_of("corundum");
  ASSERT_EQ(t.atoms.size(), 2u);
  const std::string pcr = fixture("corundum_mc.pcr");
  ASSERT_EQ(run("mc", "corundum_mc", pcr, "corundum_sx.int"), 0) << read("mc", "run.log");
  const std::map<std::string, Xyz> start = atoms_of(pcr, t), found = atoms_of(read("mc", "corundum_mc.pcr"), t);
  EXPECT_GT(worst_offset(start, t), 0.05);
  EXPECT_LE(worst_offset(found, t), 0.02) << read("mc", "corundum_mc.pcr");
  EXPECT_NE(read("mc", "run.log").find("MONTECARLO SEARCH"), std::string::npos);
}

#endif

}  // namespace
