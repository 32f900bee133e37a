// The profile files kv2k writes for each job kind, opened in tavimore-2006 as a user opens
// them (the file on the command line), exported as an XY file, saved as an SVG picture and
// pictured, in a scripted headless run of the executable: the export holds every point of the
// file at the x the program shows (less the zero, and for 2theta the shifts of the
// refinement), in the x space of the job, with the observed intensities of the file; the
// picture shows the x legend of that space, the calculated profile of the file and a tick at
// each reflection of each phase, one row a phase. Integrated intensities are shown and
// exported against sin(theta)/lambda. A sequential run's results are charted by the generic
// graphics, run by run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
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

// What the SVG picture draws: its texts (anchor, position, content) and its polylines by colour.
struct Svg {
  struct Text {
    float x = 0, y = 0;
    bool rotated = false;
    std::string anchor, content;
  };
  std::vector<Text> texts;
  std::map<std::string, std::vector<std::vector<std::pair<float, float>>>> lines;

  // The x legend: the lowest text that is centred, upright and no number.
  std::string x_legend() const {
    const Text* best = nullptr;
    for (const Text& t : texts) {
      if (t.rotated || t.anchor != "middle" || t.content.find_first_not_of("0123456789.-+E ") == std::string::npos)
        continue;
      if (!best || t.y > best->y) best = &t;
    }
    return best ? best->content : "";
  }
};

// The value of attribute `name` in the element text `e`, "" when it has none.
std::string attribute(const std::string& e, const std::string& name) {
  const std::size_t at = e.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size() + 3;
  return e.substr(from, e.find('"', from) - from);
}

Svg read_svg(const std::string& text) {
  Svg svg;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    const std::string e = text.substr(at, end - at);
    if (e.rfind("<text ", 0) == 0) {
      Svg::Text t;
      std::istringstream place(attribute(e, "transform").substr(std::string("translate(").size()));
      place >> t.x >> t.y;
      t.rotated = attribute(e, "transform").find("rotate") != std::string::npos;
      t.anchor = attribute(e, "text-anchor");
      t.content = text.substr(end + 1, text.find('<', end) - end - 1);
      svg.texts.push_back(t);
    } else if (e.rfind("<polyline ", 0) == 0) {
      std::vector<std::pair<float, float>> points;
      std::istringstream in(attribute(e, "points"));
      float x = 0, y = 0;
      char comma = 0;
      while (in >> x >> comma >> y) points.emplace_back(x, y);
      svg.lines[attribute(e, "stroke")].push_back(points);
    }
  }
  return svg;
}

// A straight-line fit value = a + b pixel, and its largest residual.
struct Map {
  double a = 0, b = 0, worst = 0;
  double operator()(double pixel) const { return a + b * pixel; }
};
Map fit(const std::vector<std::pair<double, double>>& pixel_value) {
  double n = double(pixel_value.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : pixel_value) sx += x, sy += y, sxx += x * x, sxy += x * y;
  Map m;
  m.b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  m.a = (sy - m.b * sx) / n;
  for (const auto& [x, y] : pixel_value) m.worst = std::max(m.worst, std::fabs(m(x) - y));
  return m;
}

// The x legend of each x space, the observed profile's markers (squares), the calculated
// profile's line and the reflection ticks, as the program draws them by default.
const std::map<std::string, std::string> X_Legends = {{"2theta", "2theta (deg)"},
                                                       {"TOF", "TOF (\xC2\xB5sec)"},
                                                       {"Energy", "Energy"},
                                                       {"mono", "sin(theta)/lambda"}};
const char* const Observed_Colour = "#FF0000";
const char* const Calculated_Colour = "#000000";
const char* const Tick_Colour = "#008000";

// The picture against the file: the pixel-to-data maps come from the observed markers (the
// exported points), then the calculated line and the ticks are read through them.
void expect_picture(const Svg& svg, const chain::Profile& p) {
  for (const char* colour : {Observed_Colour, Calculated_Colour, Tick_Colour})
    ASSERT_TRUE(svg.lines.count(colour)) << "nothing drawn in " << colour;
  const std::size_t n = p.x.size();
  std::vector<std::pair<double, double>> xs, ys;
  const auto& markers = svg.lines.at(Observed_Colour);
  for (const auto& m : markers) {
    if (m.size() != 5 || xs.size() == n) continue;
    // The square's centre.
    const auto [left, right] = std::minmax({m[0].first, m[1].first, m[2].first, m[3].first});
    const auto [top, bottom] = std::minmax({m[0].second, m[1].second, m[2].second, m[3].second});
    xs.emplace_back((double(left) + double(right)) / 2, p.shown(p.x[xs.size()]));
    ys.emplace_back((double(top) + double(bottom)) / 2, p.yobs[ys.size()]);
  }
  ASSERT_EQ(xs.size(), n) << "a marker for every point";
  const Map to_x = fit(xs), to_y = fit(ys);
  const double px = std::fabs(to_x.b), py = std::fabs(to_y.b);  // one pixel in data units
  EXPECT_LT(to_x.worst, 0.05 * px);
  EXPECT_LT(to_y.worst, 0.05 * py);
  // The calculated profile: one line through every point.
  const std::vector<std::pair<float, float>>* line = nullptr;
  for (const auto& l : svg.lines.at(Calculated_Colour))
    if (!line || l.size() > line->size()) line = &l;
  ASSERT_TRUE(line && line->size() == n) << "the calculated profile drawn through every point";
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(to_x((*line)[i].first), p.shown(p.x[i]), 0.05 * px) << i;
    EXPECT_NEAR(to_y((*line)[i].second), p.ycalc[i], 0.05 * py) << i;
  }
  // The ticks: one row a phase, top to bottom, a tick at each reflection inside the pattern.
  std::map<float, std::vector<double>> rows;
  for (const auto& t : svg.lines.at(Tick_Colour))
    if (t.size() == 2 && t[0].first == t[1].first)
      rows[std::min(t[0].second, t[1].second)].push_back(to_x(t[0].first));
  const float low = p.shown(p.x.front()), high = p.shown(p.x.back());
  std::map<int32_t, std::vector<double>> want;
  for (const chain::Reflection& r : p.reflections) {
    const float at = p.shown(r.position);
    if (at >= low && at <= high) want[r.phase].push_back(at);
  }
  ASSERT_EQ(rows.size(), want.size()) << "one row of ticks a phase";
  int32_t phase = 0;
  for (auto& [top, ticks] : rows) {
    std::vector<double>& w = want[++phase];
    SCOPED_TRACE("phase " + std::to_string(phase));
    ASSERT_EQ(ticks.size(), w.size());
    std::sort(ticks.begin(), ticks.end());
    std::sort(w.begin(), w.end());
    for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(ticks[k], w[k], 0.05 * px) << k;
  }
}

// The generic graphics' PostScript chart: its axis labels (page position and value) and the
// line of its first curve (red).
struct Chart {
  std::vector<std::pair<double, double>> x_labels, y_labels;
  std::vector<std::pair<float, float>> curve;
};

Chart read_chart(const std::string& text) {
  Chart c;
  bool curve_next = false;
  std::vector<double> y_ticks;
  for (const std::string& l : chain::lines_of(text)) {
    std::istringstream in(l);
    std::string word;
    double x = 0, y = 0;
    if (l.rfind("gsave ", 0) == 0 && l.find(" translate 0.00 rotate") != std::string::npos) {
      in >> word >> x >> y;
      const std::size_t open = l.rfind('('), close = l.rfind(") show");
      const std::string label = l.substr(open + 1, close - open - 1);
      char* end = nullptr;
      const double v = std::strtod(label.c_str(), &end);
      if (label.empty() || *end != '\0') continue;
      if (l.find("2 div neg") != std::string::npos) c.x_labels.emplace_back(x, v);  // centred below the axis
      else c.y_labels.emplace_back(y, v);                                           // right-aligned beside it
    }
    if (l == "1.000 0.000 0.000 setrgbcolor") curve_next = true;
    if (l.rfind("newpath ", 0) != 0) continue;
    in >> word;
    std::vector<std::pair<float, float>> points;
    float px = 0, py = 0;
    while (in >> px >> py >> word) points.emplace_back(px, py);
    if (curve_next) c.curve = points;
    curve_next = false;
    // A long tick of the y axis: a label's value stands at its height (the label's own
    // position is its baseline).
    const float length = points.size() == 2 ? std::fabs(points[0].first - points[1].first) : 0.0f;
    if (points.size() == 2 && points[0].second == points[1].second && length > 4 && length < 10)
      y_ticks.push_back(points[0].second);
  }
  std::sort(y_ticks.begin(), y_ticks.end());
  std::sort(c.y_labels.begin(), c.y_labels.end());
  if (y_ticks.size() != c.y_labels.size()) c.y_labels.clear();
  for (std::size_t k = 0; k < c.y_labels.size(); ++k) c.y_labels[k].first = y_ticks[k];
  return c;
}

// A sequential run's results in tavimore-2006's generic graphics, as a user opens them (the
// file, the first refined parameter as the one curve, the X it offers) and exported as a
// PostScript chart: the curve passes through the value of each run at the run's counter (the
// runs carry no temperature).
void expect_sequential_chart(const chain::Run& run, const std::string& code) {
  const chain::Seq_Results seq = chain::read_seq(run.read(code + ".seq"));
  ASSERT_FALSE(seq.names.empty());
  const auto& values = seq.values.at(seq.names.front());
  ASSERT_EQ(values.size(), seq.runs.size());
  // The first variables: temperature, chi-square, three a phase, then the parameters.
  const int32_t row = 2 + 3 * seq.nphase + 1;
  const std::string script = "answer 1\nmenu 40179\nmenu 40200 window 1\nanswer 1 \"" + run.path(code + ".seq") +
                             "\"\nclick 1634 1," + std::to_string(row) + "\nclick 1\nmenu 40195 window 1\nanswer 1 \"" +
                             run.path("chart.ps") + "\"\nmenu 40205 window 1\nmenu 40005\nanswer 1\n";
  ASSERT_EQ(chain::run_scripted(run, {TAVIMORE_2006_PATH}, script, "plot.log"), 0) << run.read("plot.log");
  const Chart c = read_chart(run.read("chart.ps"));
  ASSERT_GE(c.x_labels.size(), 2u);
  ASSERT_GE(c.y_labels.size(), 2u);
  ASSERT_EQ(c.curve.size(), values.size());
  const auto [ax, bx] = chain::fit(c.x_labels);
  const auto [ay, by] = chain::fit(c.y_labels);
  for (std::size_t b = 0; b < values.size(); ++b) {
    EXPECT_NEAR(ax + bx * double(c.curve[b].first), seq.runs[b], 0.5 * std::fabs(bx)) << b;
    EXPECT_NEAR(ay + by * double(c.curve[b].second), double(values[b].first), 0.5 * std::fabs(by)) << b;
  }
}

TEST(WholeChain, PlotProgramShowsEveryProfileInItsXSpace) {
  for (const chain::Job& job : chain::jobs()) {
    const bool sequential = job.args.front() == "seq";  // kv2k's sequential mode
    if (job.prf == 0 && !sequential) continue;
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    if (sequential) {
      expect_sequential_chart(run, job.code);
      continue;
    }
    const std::string prf = std::string(job.code) + ".prf";
    ASSERT_TRUE(run.has(prf));
    // The points the program shows: a profile's (x less its shifts, Yobs), or the reflections
    // of integrated intensities (sin(theta)/lambda, Gobs).
    const bool integrated = std::string(job.x_kind) == "mono";
    const chain::Shown_Points shown =
        chain::shown_points(run.read(prf), integrated, [](const chain::Integrated& r, auto& x, auto& y) {
          x = r.stl, y = r.gobs;
        });
    const chain::Profile& p = shown.profile;
    const std::vector<float>&x = shown.x, &y = shown.y;
    ASSERT_FALSE(x.empty());
    // A first start: the box that no preferences file was found; then the export, the picture
    // and Exit.
    const std::string script = "answer 1\nmenu 40209\nanswer 1 \"" + run.path("export.xys") +
                               "\"\nmenu 40044\ncheck 1021\nclick 1\nanswer 1 svg \"" + run.path("picture.svg") +
                               "\" a4 landscape\nshot picture\nmenu 40005\nanswer 1\n";
    const int32_t status = chain::run_scripted(run, {TAVIMORE_2006_PATH, prf}, script, "plot.log");
    ASSERT_EQ(status, 0) << run.read("plot.log");
    const Xys xy = read_xys(run.read("export.xys"));
    EXPECT_EQ(xy.variable, job.x_kind);
    ASSERT_EQ(xy.x.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(xy.x[i], x[i], 2e-3f * std::max(1.0f, std::fabs(x[i]) / 1000.0f)) << i;
      EXPECT_NEAR(xy.y[i], y[i], 1e-3f * std::max(1.0f, std::fabs(y[i]))) << i;
    }
    const Svg svg = read_svg(run.read("picture.svg"));
    EXPECT_EQ(svg.x_legend(), X_Legends.at(job.x_kind));
    if (!integrated) expect_picture(svg, p);
    const auto [w, h] = chain::png_size(run.read("picture.png"));
    EXPECT_GT(w, 100u);
    EXPECT_GT(h, 100u);
  }
}

}  // namespace
