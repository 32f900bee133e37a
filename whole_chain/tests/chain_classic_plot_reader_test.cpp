// The profile files kv2k writes for each job kind, read by the classic tavimore through a
// command file (the file under format 101, its XY export and its bitmap) in a headless run of
// the executable: the export holds the observed profile, not the reflections, every point at
// the x the program shows, under the x legend of the job's x space, and the run ends by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "chain_support.h"
#include "runtime/fstr.h"

namespace {

struct Xy {
  std::string legend;
  std::vector<float> x, y;
};

// "! X_data : 2theta (deg)" in the header, then "x y" lines.
Xy read_xy(const std::string& text) {
  Xy r;
  for (const std::string& l : chain::lines_of(text)) {
    const std::string mark = "! X_data : ";
    if (l.rfind(mark, 0) == 0) r.legend = fio::trim(l.substr(mark.size()));
    if (l.empty() || l[0] == '!') continue;
    std::istringstream s(l);
    float x = 0, y = 0;
    if (s >> x >> y) {
      r.x.push_back(x);
      r.y.push_back(y);
    }
  }
  return r;
}

TEST(WholeChain, ClassicPlotProgramExportsEveryProfileOfACommandFile) {
  // The x legend of each x space.
  const std::map<std::string, std::string> legends = {
      {"2theta", "2 Theta (deg.)"}, {"TOF", "t.o.f. (microsec.)"}, {"Energy", "Energy (Kev)"}};
  for (const chain::Job& job : chain::jobs()) {
    if (job.prf == 0) continue;
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    const std::string code = job.code, prf = code + ".prf";
    const chain::Profile p = chain::read_profile(run.read(prf));
    ASSERT_FALSE(p.x.empty());
    run.file("job.cmd", "FILE \"" + prf + "\",101\nSAVE_AS_XY\nBITMAP\n");
    ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_PATH, "job.cmd"}, "", "classic.log"), 0) << run.read("classic.log");
    const Xy xy = read_xy(run.read(code + "_prf.XY"));
    EXPECT_EQ(xy.legend, legends.at(job.x_kind));
    ASSERT_EQ(xy.x.size(), p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) {
      EXPECT_NEAR(xy.x[i], p.shown(p.x[i]), 2e-3f * std::max(1.0f, std::fabs(p.x[i]) / 1000.0f)) << i;
      EXPECT_NEAR(xy.y[i], p.yobs[i], 0.5f + 1e-6f * std::fabs(p.yobs[i])) << i;  // whole counts
    }
    EXPECT_EQ(run.read(code + ".BMP").substr(0, 2), "BM");
  }
}

}  // namespace
