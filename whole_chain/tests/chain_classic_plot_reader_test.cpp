// The profile files kv2k writes for each job kind, read by the classic tavimore through a
// command file (the file under format 101, its XY export, its PostScript picture and its
// bitmap) in a headless run of the executable: the export holds the observed profile, not the
// reflections, every point at the x the program shows, under the x legend of the job's x
// space (integrated intensities: the calculated against the observed values); the picture
// draws the calculated profile of the file through every point; and the run ends by itself.
// The powder CIF of a pattern shows the same points on the same scale (time of flight as
// measured, turned to the file's d-spacings and back from the window). The results file of the sequential run is opened
// from the window and saved as a plot file that holds every refined value of every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The PostScript picture's point markers ("x y r 0 360 arc stroke") and lines (a moveto and
// its linetos), each with the colour set before it.
struct Picture {
  std::vector<std::pair<float, float>> markers;  // of the first colour that draws them
  std::map<std::string, std::vector<std::vector<std::pair<float, float>>>> lines;
};

Picture read_postscript(const std::string& text) {
  Picture pic;
  std::string colour, marker_colour;
  std::vector<std::pair<float, float>>* line = nullptr;
  for (const std::string& l : chain::lines_of(text)) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.size() == 4 && w[3] == "setrgbcolor") colour = w[0] + " " + w[1] + " " + w[2];
    if (w.size() == 7 && w[5] == "arc" && w[6] == "stroke") {
      if (marker_colour.empty()) marker_colour = colour;
      if (colour == marker_colour) pic.markers.emplace_back(std::stof(w[0]), std::stof(w[1]));
    }
    if (w.size() == 3 && w[2] == "moveto") line = &pic.lines[colour].emplace_back();
    if (line && w.size() >= 3 && (w[2] == "moveto" || w[2] == "lineto"))
      line->emplace_back(std::stof(w[0]), std::stof(w[1]));
    if (w.size() != 3) line = nullptr;
  }
  return pic;
}

// The calculated profile of the picture against the file's, read through the maps from page
// to data that the observed markers give (one marker a point).
void expect_calculated_profile(const Picture& pic, const chain::Profile& p) {
  const std::size_t n = p.x.size();
  ASSERT_EQ(pic.markers.size(), n) << "a marker for every observed point";
  std::vector<std::pair<double, double>> xs, ys;
  for (std::size_t i = 0; i < n; ++i) {
    xs.emplace_back(pic.markers[i].first, p.shown(p.x[i]));
    ys.emplace_back(pic.markers[i].second, p.yobs[i]);
  }
  const auto [ax, bx] = chain::fit(xs);
  const auto [ay, by] = chain::fit(ys);
  const std::vector<std::pair<float, float>>* calc = nullptr;
  for (const auto& [colour, lines] : pic.lines)
    for (const auto& l : lines)
      if (l.size() == n && (!calc || colour == "0.00 0.00 0.00")) calc = &l;
  ASSERT_TRUE(calc) << "no line through every point";
  // Page coordinates have two decimals: a tenth of a point in data units is the tolerance.
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(ax + bx * double((*calc)[i].first), double(p.shown(p.x[i])), 0.1 * std::fabs(bx)) << i;
    EXPECT_NEAR(ay + by * double((*calc)[i].second), double(p.ycalc[i]), 0.1 * std::fabs(by)) << i;
  }
}

// The curves of a .pgf file: per title, its points (x, y, sigma).
std::map<std::string, std::vector<std::array<float, 3>>> read_pgf(const std::string& text) {
  std::map<std::string, std::vector<std::array<float, 3>>> curves;
  std::vector<std::array<float, 3>>* curve = nullptr;
  for (const std::string& l : chain::lines_of(text)) {
    const std::string title = "#            TITLE  : ";
    if (l.rfind(title, 0) == 0) curve = &curves[fio::trim(l.substr(title.size()))];
    if (l.empty() || l[0] == '#' || !curve) continue;
    std::istringstream in(l);
    std::array<float, 3> point{};
    if (in >> point[0] >> point[1]) {
      in >> point[2];
      curve->push_back(point);
    }
  }
  return curves;
}

// A sequential run's results opened as a user opens them (the toolbar button, the file, the
// background kept and every curve ticked), saved as a .pgf file: each refined value of each
// block with its deviation, and the chi-square of each block.
void expect_sequential_results(const chain::Run& run, const std::string& code) {
  const chain::Seq_Results seq = chain::read_seq(run.read(code + ".seq"));
  const int32_t curves = 1 + 4 * seq.nphase + seq.numpar;  // chi2, four a phase, the parameters
  std::string script = "toolbar 919\nanswer 1 \"" + run.path(code + ".seq") + "\"\nclick 3\n";
  for (int32_t k = 1; k <= curves; ++k) script += "check " + std::to_string(k) + " 1\n";
  script += "click " + std::to_string(curves + 5) + "\nmenu 126\nanswer 1 \"" + run.path("seq.pgf") +
            "\"\nanswer 1\nmenu 16385\nanswer 6\n";
  ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_PATH}, script, "classic.log"), 0) << run.read("classic.log");
  const auto shown = read_pgf(run.read("seq.pgf"));
  ASSERT_EQ(int32_t(seq.values.size()), 1 + seq.numpar);
  for (const auto& [name, blocks] : seq.values) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shown.count(name));
    const auto& points = shown.at(name);
    ASSERT_EQ(points.size(), blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      EXPECT_NEAR(points[b][1], blocks[b].first, std::max(1e-7f, 1e-6f * std::fabs(blocks[b].first))) << b;
      if (name != "GLOBAL_CHI_2") {
        EXPECT_NEAR(points[b][2], blocks[b].second, std::max(1e-7f, 1e-6f * blocks[b].second)) << b;
      }
    }
  }
}

// The d-spacings and the reflection count of a time-of-flight powder CIF, as kv2k writes its
// loops: the profile rows after "_pd_meas_time_of_flight" (d the second field), the
// reflection rows after "_refln_d_spacing".
struct Cif_D {
  std::vector<float> d;
  std::size_t reflections = 0;
};
Cif_D read_cif_d(const std::string& text) {
  Cif_D c;
  int32_t loop = 0;  // 1 the profile rows, 2 the reflection rows
  for (const std::string& l : chain::lines_of(text)) {
    const std::string t = fio::trim(fio::adjustl(l));
    if (t == "_pd_meas_time_of_flight") loop = 1;
    else if (t == "_refln_d_spacing") loop = 2;
    else if (t.empty() || t[0] == '_' || t[0] == '#') {
      if (loop != 0 && !t.empty()) loop = 0;
    } else if (loop == 1) {
      std::istringstream in(t);
      float id = 0, d = 0;
      if (in >> id >> d) c.d.push_back(d);
    } else if (loop == 2) {
      ++c.reflections;
    }
  }
  return c;
}

// A time-of-flight CIF in the window, turned to d and back through the X space menu, each time
// saved as a plot graph file: in d the points stand at the file's d-spacings with a tic for
// every reflection; back in time of flight at the measured times, without tics.
void expect_cif_d_space(const chain::Run& run, const std::string& cif, const chain::Profile& p) {
  const Cif_D file = read_cif_d(run.read(cif));
  ASSERT_EQ(file.d.size(), p.x.size());
  ASSERT_GT(file.reflections, 0u);
  const std::string script = "menu 504\nmenu 126\nanswer 1 \"" + run.path("d.pgf") +
      "\"\nanswer 1\nmenu 502\nmenu 126\n" +
                             "answer 1 \"" + run.path("tof.pgf") + "\"\nanswer 1\nmenu 16385\nanswer 6\n";
  ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_PATH, cif}, script, "classic_d.log"), 0) << run.read("classic_d.log");
  const auto in_d = read_pgf(run.read("d.pgf")), in_tof = read_pgf(run.read("tof.pgf"));
  ASSERT_TRUE(in_d.count("Yobs") && in_tof.count("Yobs"));
  ASSERT_EQ(in_d.at("Yobs").size(), file.d.size());
  ASSERT_EQ(in_tof.at("Yobs").size(), p.x.size());
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    EXPECT_NEAR(in_d.at("Yobs")[i][0], file.d[i], 1e-4f) << i;
    EXPECT_NEAR(in_tof.at("Yobs")[i][0], p.x[i], 2e-3f * std::max(1.0f, p.x[i] / 1000.0f)) << i;
  }
  ASSERT_TRUE(in_d.count("Bragg_position"));
  EXPECT_EQ(in_d.at("Bragg_position").size(), file.reflections);
  EXPECT_FALSE(in_tof.count("Bragg_position"));
}

TEST(WholeChain, ClassicPlotProgramExportsEveryProfileOfACommandFile) {
  // The x legend of each x space.
  const std::map<std::string, std::string> legends = {
      {"2theta", "2 Theta (deg.)"}, {"TOF", "t.o.f. (microsec.)"}, {"Energy", "Energy (Kev)"}, {"mono", "F2obs"}};
  for (const chain::Job& job : chain::jobs()) {
    const bool sequential = job.args.front() == "seq";  // kv2k's sequential mode
    if (job.prf == 0 && !sequential) continue;
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    if (sequential) {
      expect_sequential_results(run, job.code);
      continue;
    }
    const std::string code = job.code, prf = code + ".prf";
    // The points the program shows: a profile's (x less its shifts, Yobs), or the reflections
    // of integrated intensities (Gobs, Gcalc: the plot of the calculated against the observed
    // values, the one a command file gets).
    const bool integrated = std::string(job.x_kind) == "mono";
    const chain::Shown_Points shown =
        chain::shown_points(run.read(prf), integrated, [](const chain::Integrated& r, auto& x, auto& y) {
          x = r.gobs, y = r.gcalc;
        });
    const chain::Profile& p = shown.profile;
    const std::vector<float>&x = shown.x, &y = shown.y;
    ASSERT_FALSE(x.empty());
    run.file("job.cmd", "FILE \"" + prf + "\",101\nSAVE_AS_XY\nEPS\nBITMAP\n");
    ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_PATH, "job.cmd"}, "", "classic.log"), 0) << run.read("classic.log");
    const Xy xy = read_xy(run.read(code + "_prf.XY"));
    EXPECT_EQ(xy.legend, legends.at(job.x_kind));
    ASSERT_EQ(xy.x.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(xy.x[i], x[i], 2e-3f * std::max(1.0f, std::fabs(x[i]) / 1000.0f)) << i;
      EXPECT_NEAR(xy.y[i], y[i], 0.5f + 1e-6f * std::fabs(y[i])) << i;  // whole counts
    }
    if (!integrated) expect_calculated_profile(read_postscript(run.read(code + ".EPS")), p);
    EXPECT_EQ(run.read(code + ".BMP").substr(0, 2), "BM");
    // The powder CIF of the pattern (format 105), where the reader knows its x: the same
    // points on the scale of the profile file, time of flight as measured.
    const std::string x_kind = job.x_kind;
    if (!job.cif || (x_kind != "2theta" && x_kind != "TOF" && x_kind != "Energy")) continue;
    const std::string data = job.args[1].substr(0, job.args[1].rfind('.')), cif = data + "_prof.cif";
    SCOPED_TRACE(cif);
    ASSERT_TRUE(run.has(cif));
    run.file("cif.cmd", "FILE \"" + cif + "\",105\nSAVE_AS_XY\n");
    ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_PATH, "cif.cmd"}, "", "classic_cif.log"), 0)
        << run.read("classic_cif.log");
    const Xy from_cif = read_xy(run.read(data + "_prof_cif.XY"));
    EXPECT_EQ(from_cif.legend, legends.at(job.x_kind));
    ASSERT_EQ(from_cif.x.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      const float want = x_kind == "TOF" ? p.x[i] : x[i];
      EXPECT_NEAR(from_cif.x[i], want, 2e-3f * std::max(1.0f, std::fabs(want) / 1000.0f)) << i;
      EXPECT_NEAR(from_cif.y[i], y[i], 0.5f + 1e-6f * std::fabs(y[i])) << i;
    }
    if (x_kind == "TOF") expect_cif_d_space(run, cif, p);
  }
}

}  // namespace
