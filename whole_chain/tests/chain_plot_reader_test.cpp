// The profile files kv2k writes for each job kind, opened in tavimore-2006 as a user opens
// them (the file on the command line), exported as an XY file and pictured, in a scripted
// headless run of the executable: the export holds every point of the file at the x the
// program shows (less the zero, and for 2theta the shifts of the refinement), in the x space of
// the job, with the observed intensities of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/fstr.h"
#include "chain_support.h"

namespace {

struct Xys {
  std::string variable;
  std::vector<float> x, y;
};

// "! Scattering variable: TOF", then "x y" lines after the six header lines.
Xys read_xys(const std::string& text) {
  Xys r;
  const std::vector<std::string> l = chain::lines_of(text);
  for (std::size_t i = 0; i < l.size(); ++i) {
    const std::string mark = "! Scattering variable: ";
    if (l[i].rfind(mark, 0) == 0) r.variable = l[i].substr(mark.size());
    if (i < 6) continue;
    std::istringstream s(l[i]);
    float x = 0, y = 0;
    if (s >> x >> y) {
      r.x.push_back(x);
      r.y.push_back(y);
    }
  }
  return r;
}

TEST(WholeChain, PlotProgramShowsEveryProfileInItsXSpace) {
  for (const chain::Job& job : chain::jobs()) {
    if (job.prf == 0) continue;
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    const std::string prf = std::string(job.code) + ".prf";
    ASSERT_TRUE(run.has(prf));
    const chain::Profile p = chain::read_profile(run.read(prf));
    ASSERT_FALSE(p.x.empty());
    // A first start: the box that no preferences file was found; then the export, the picture
    // and Exit.
    const std::string script = "answer 1\nmenu 40209\nanswer 1 \"" + run.path("export.xys") +
                               "\"\nshot picture\nmenu 40005\nanswer 1\n";
    const int32_t status = chain::run_scripted(run, {TAVIMORE_2006_PATH, prf}, script, "plot.log");
    ASSERT_EQ(status, 0) << run.read("plot.log");
    const Xys xy = read_xys(run.read("export.xys"));
    EXPECT_EQ(xy.variable, job.x_kind);
    ASSERT_EQ(xy.x.size(), p.x.size());
    for (std::size_t i = 0; i < p.x.size(); ++i) {
      EXPECT_NEAR(xy.x[i], p.shown(p.x[i]), 2e-3f * std::max(1.0f, std::fabs(p.x[i]) / 1000.0f)) << i;
      EXPECT_NEAR(xy.y[i], p.yobs[i], 1e-3f * std::max(1.0f, std::fabs(p.yobs[i]))) << i;
    }
    const auto [w, h] = chain::png_size(run.read("picture.png"));
    EXPECT_GT(w, 100u);
    EXPECT_GT(h, 100u);
  }
}

}  // namespace
