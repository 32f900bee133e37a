// The live pattern plot of the windowed build: the limits from the pattern shown, the frame
// of the plot pane, and the picture (observed points, calculated curve, difference, reflection
// marks, excluded regions, axes and the status line) drawn off-screen and put into the pane in
// one piece.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_math_general.h"  // locate_r
#include "refinement/cycle/kv_cycles.h"  // Background_At_Point
#include "refinement/listings/kv_end_of_run.h"  // Background_In_YC
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace wkv2k {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;

namespace {

constexpr int32_t Red = 255, Black = 0, Blue = 16711680, Green = 32768, White = 16777215;
constexpr float Big = 1e10f;
constexpr double Plot_Lo = 0.15, Plot_Hi = 0.85;

// The pattern shown: "Pattern #" of the range line, 0 meaning 1.
int32_t plot_pattern() {
  const int32_t w = kv::runc().Range_Pattern;
  return w >= 1 && w <= kv::NPATT ? w : 1;
}

// The points of pattern w that the arrays hold.
int32_t point_count(int32_t w) {
  const kv::Refinement_Arrays& a = kv::arrays();
  int32_t n = kv::data().NPTS(w);
  for (const auto* arr : {&a.TXV, &a.Y, &a.YC}) {
    if (!arr->allocated() || arr->extent(2) < w) return 0;
    n = std::min(n, arr->extent(1));
  }
  return std::max(n, 0);
}

std::span<const float> column(const fio::Array<float, 2>& a, int32_t w, int32_t n) {
  return {&a(1, w), static_cast<std::size_t>(n)};
}

bool integrated_limits(int32_t w) { return kv::runc().Cry > 0 || kv::pat(w).Integrated_Flag; }

struct Limits {
  float xmin, xmax, ymin, ymax, margin;
};

bool usable(const Limits& l) {
  return std::isfinite(l.xmin) && std::isfinite(l.xmax) && std::isfinite(l.ymin) && std::isfinite(l.ymax) &&
         l.xmin < l.xmax && l.ymin < l.ymax;
}

Limits compute_limits(int32_t w) {
  const int32_t n = point_count(w);
  const kv::Refinement_Arrays& a = kv::arrays();
  const kv::Pattern_Controls& p = kv::pat(w);
  Limits l{};
  // Minimum and maximum over nothing: the largest real and its negative.
  constexpr float none = 3.4e38f;
  if (integrated_limits(w)) {
    float lo = none, hi = -none, ymax = -none;
    for (int32_t i = 1; i <= n; ++i) {
      lo = std::min(lo, a.TXV(i, w));
      hi = std::max(hi, a.TXV(i, w));
      ymax = std::max(ymax, a.Y(i, w));
    }
    l.xmin = lo - 0.02f;
    l.xmax = hi + 0.02f;
    l.ymin = 0;
    l.ymax = std::max(-Big, ymax);
  } else {
    l.ymax = -Big, l.xmax = -Big, l.ymin = Big, l.xmin = Big;
    const int32_t i1 = n > 0 ? murv::locate_r(column(a.TXV, w, n), n, p.Range_Low) : 1;
    const int32_t i2 = n > 0 ? murv::locate_r(column(a.TXV, w, n), n, p.Range_High) : 0;
    float xlo = none, xhi = -none, ylo = none;
    for (int32_t i = i1; i <= i2; ++i) {
      xlo = std::min(xlo, a.TXV(i, w));
      xhi = std::max(xhi, a.TXV(i, w));
      ylo = std::min(ylo, a.Y(i, w));
    }
    l.xmin = std::min(Big, xlo);
    l.ymin = std::max(0.0f, std::min(Big, ylo));
    l.xmax = std::max(-Big, xhi);
    const int32_t nex = std::clamp(p.Nex, 0, kv::IEXCL);
    for (int32_t k = 1; k <= nex; ++k) {
      if (l.xmin >= p.Excl_Low(k)) l.xmin = std::max(l.xmin, p.Excl_High(k));
      if (p.Excl_Low(k) <= l.xmax && l.xmax <= p.Excl_High(k)) l.xmax = p.Excl_Low(k);
    }
    l.xmin = std::max(l.xmin, p.Range_Low);
    l.xmax = std::min(l.xmax, p.Range_High);
    for (int32_t i = i1; i <= i2; ++i) {
      const float x = a.TXV(i, w);
      bool excluded = false;
      for (int32_t k = 1; k <= nex && !excluded; ++k) excluded = p.Excl_Low(k) <= x && x <= p.Excl_High(k);
      if (!excluded) l.ymax = std::max(l.ymax, a.Y(i, w));
    }
  }
  l.margin = 0.08f * (l.ymax - l.ymin);
  return l;
}

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// "Cycle:" and the rest of the status line, composed in 120 characters.
std::string status_line(int32_t w) {
  const int32_t reached = gui().Cycle_Reached;
  const int32_t cycle = kv::runc().Cry != 3 && reached > 0 ? reached : kv::cycle().Icyc;
  const kv::Front_State& f = kv::front();
  const std::string name = f.File_Code(w).trim() + f.Data_File_Ext(w).trim();
  const float temperature = kv::data().Tsample(w);
  const float chi2 = kv::cycle().Chi2_Pattern(w);
  fio::FStr<120> line;
  // Three columns for the cycle, more when a search runs past cycle 999.
  const std::string cycles = fio::edit_i(cycle, std::max<int32_t>(3, int32_t(std::to_string(cycle).size())));
  if (kv::runc().Cry == 3) line = fio::line("(a,i10,a,a)", "Function evaluations: ", cycle, "           ", name);
  else if (temperature > 1e-6f)
    line = fio::line("(a,f8.2,2a,a,g10.3,a)", "Temperature: ", temperature, "    Cycle:", cycles, "     Chi2:", chi2, name);
  else line = fio::line("(2a,a,g10.3,a)", "Cycle:", cycles, "     Chi2:", chi2, name);
  return line.trim();
}

// The axis texts: x and y, blank for none.
std::pair<std::string, std::string> axis_texts(int32_t w) {
  const kv::Pattern_Controls& p = kv::pat(w);
  const std::string intensity = "Intensity (arb. units)";
  if (integrated_limits(w) && p.Ipr >= 0) return {"sin(Theta)/Lambda", intensity};
  switch (p.Uni) {
    case 0: return {"2Theta", intensity};
    case 1: return {"TOF (usec)", intensity};
    // Energy-dispersive patterns name their intensities as the others do.
    case 2: return {"Energy (KeV)", intensity};
    default: return {"", ""};
  }
}

void draw_picture(gfx::Graphics& g, bool redraw) {
  GuiState& s = gui();
  const int32_t w = plot_pattern();
  const int32_t n = point_count(w);
  const kv::Refinement_Arrays& a = kv::arrays();
  const kv::Pattern_Controls& p = kv::pat(w);
  const kv::Run_Controls& rc = kv::runc();

  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.mode(gfx::DrawMode::Normal);
  g.fill(gfx::FillKind::Outline);
  g.clear(White);
  g.char_size(0.004, 0.005);

  pg::Plot plot(g);
  plot.area(Plot_Lo, Plot_Lo, Plot_Hi, Plot_Hi);
  plot.units(s.Frame_X1, s.Frame_Y1, s.Frame_X2, s.Frame_Y2);
  plot.clip(true);

  std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), c(x.size()), d(x.size());
  for (int32_t i = 1; i <= n; ++i) {
    x[std::size_t(i - 1)] = a.TXV(i, w);
    y[std::size_t(i - 1)] = a.Y(i, w);
  }
  g.font(101);
  plot.data_set(pg::PlotStyle::Markers, x, y, Red, pg::marker_plus, 0.01);

  const bool integrated = integrated_limits(w) && p.Ipr >= 0;
  const double ymin = s.Plot_Ymin, ymax = s.Plot_Ymax, margin = s.Plot_Ymargin;
  const double base = ymin - 2 * margin;
  if (integrated) {
    for (int32_t i = 1; i <= n; ++i) {
      c[std::size_t(i - 1)] = a.YC(i, w);
      d[std::size_t(i - 1)] = double(a.Y(i, w)) + base - double(a.YC(i, w));
    }
    plot.data_set(pg::PlotStyle::Markers, x, c, Black, pg::marker_plus, 0.01);
    plot.data_set(pg::PlotStyle::Markers, x, d, Blue, pg::marker_plus, 0.01);
    plot.select(true);
    g.colour_rgb(Blue);
    g.line(s.Plot_Xmin, base, s.Plot_Xmax, base);
  } else {
    // The run's updates add the background to YC; the end-of-run output adds it to YC itself,
    // and the last frame of a run is drawn after that, so it must not add it a second time.
    const bool background = (rc.Cry == 0 || (rc.Cry < 0 && !p.Integrated_Flag && p.Ipr >= 0)) &&
                            a.BK.allocated() && a.BK.extent(1) >= n && a.BK.extent(2) >= w &&
                            !kv::end_of_run().Background_In_YC(w);
    for (int32_t i = 1; i <= n; ++i) {
      double calc = a.YC(i, w);
      if (!redraw && background) calc += double(kv::Background_At_Point(i, w));
      c[std::size_t(i - 1)] = calc;
      d[std::size_t(i - 1)] = double(a.Y(i, w)) + base - calc;
    }
    plot.data_set(pg::PlotStyle::Lines, x, c, Black);
    plot.data_set(pg::PlotStyle::Lines, x, d, Blue);
    if (p.Ipr >= 0 || rc.Cry == 0) {
      plot.select(true);
      const double step = margin / std::max(4, rc.Nph + 1);
      int32_t count = 0;
      for (int32_t ph = 1; ph <= kv::NPHT; ++ph) count += std::max(0, kv::NREF(ph, w));
      const bool lists = a.REFS.allocated() && a.IREFS.allocated() && a.REFS.extent(3) >= w && a.IREFS.extent(2) >= w;
      if (lists) count = std::min({count, a.REFS.extent(1), a.IREFS.extent(1)});
      else count = 0;
      g.colour_rgb(Green);
      for (int32_t r = 1; r <= count; ++r) {
        const double pos = a.REFS(r, 2, w);
        if (!(pos > double(s.Plot_Xmin) && pos < double(s.Plot_Xmax))) continue;
        const int32_t ph = kv::irefs_phase(a.IREFS(r, w));
        const double top = ymin - ph * step;
        g.line(pos, top, pos, top - 2 * step);
      }
      g.colour_rgb(White);
      g.fill(gfx::FillKind::Solid);
      const int32_t nex = std::clamp(p.Nex, 0, kv::IEXCL);
      for (int32_t k = 1; k <= nex; ++k) {
        const double x1 = std::max<double>(s.Plot_Xmin, p.Excl_Low(k));
        const double x2 = std::min<double>(s.Plot_Xmax, p.Excl_High(k));
        if (double(s.Plot_Xmin) < x2 && x1 < double(s.Plot_Xmax)) g.rectangle(x1, ymin - 3 * margin, x2, ymax + margin);
      }
      g.fill(gfx::FillKind::Outline);
    }
  }

  plot.char_size(0.013333, 0.04);
  plot.border(Black);
  plot.x_axis(s.Frame_Y1, "TN", Black);
  plot.y_axis(s.Frame_X1, "TN", Black);
  const auto [xt, yt] = axis_texts(w);
  if (!xt.empty()) plot.x_title(xt, "R", Black);
  if (!yt.empty()) plot.y_title(yt, "9", Black);

  // The status line along the upper edge of the plot, at its right end.
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.colour_rgb(Black);
  g.char_size(0.013333, 0.04);
  g.justify(gfx::Justify::Right);
  g.text(Plot_Hi, Plot_Hi + 0.01, status_line(w));
  g.justify(gfx::Justify::Left);
}

}  // namespace

void Set_Plot_Limits() {
  GuiState& s = gui();
  const Limits l = compute_limits(plot_pattern());
  if (usable(l)) {
    s.Plot_Xmin = l.xmin, s.Plot_Xmax = l.xmax, s.Plot_Ymin = l.ymin, s.Plot_Ymax = l.ymax, s.Plot_Ymargin = l.margin;
    s.Plot_Limits_Valid = true;
  } else if (!s.Plot_Limits_Valid) {
    // Nothing to show yet: an empty frame over the unit square.
    s.Plot_Xmin = 0, s.Plot_Xmax = 1, s.Plot_Ymin = 0, s.Plot_Ymax = 1, s.Plot_Ymargin = 0;
  }
  // Limits without a range keep the previous ones.
}

void clear_plot_pane() {
  gfx::DrawList cleared;
  gfx::Command clear;
  clear.kind = gfx::CmdKind::Clear;
  clear.style.colour = White;
  cleared.commands.push_back(clear);
  gui().Window_List = cleared;
  if (kit::qt::Backend::instance().main_window_open()) res::draw_on_window(cleared);
}

void Set_Plot_Frame() {
  GuiState& s = gui();
  clear_plot_pane();
  const double y1 = double(s.Plot_Ymin) - 3.0 * double(s.Plot_Ymargin);
  const double y2 = double(s.Plot_Ymax) + double(s.Plot_Ymargin);
  if (std::isfinite(y1) && std::isfinite(y2) && y1 < y2 && s.Plot_Xmin < s.Plot_Xmax) {
    s.Frame_X1 = s.Plot_Xmin, s.Frame_X2 = s.Plot_Xmax, s.Frame_Y1 = y1, s.Frame_Y2 = y2;
  } else if (!s.Plot_Ready) {
    s.Frame_X1 = 0, s.Frame_X2 = 1, s.Frame_Y1 = 0, s.Frame_Y2 = 1;
  }
}

void Update_Live_Plot(int32_t count) {
  GuiState& s = gui();
  if (!s.Plot_Ready) {
    Set_Plot_Limits();
    Set_Plot_Frame();
    s.Plot_Ready = true;
  } else if (s.Plot_Reset) {
    Set_Plot_Limits();
    Set_Plot_Frame();
    s.Plot_Reset = false;
  }
  if (count < 1) return;
  s.Cycle_Reached = kv::cycle().Icyc;
  // Drawing costs tens of milliseconds: a fast run draws a few times a second, not each cycle.
  const int64_t now = now_ms();
  if (s.Plot_Drawn_At_Ms >= 0 && now - s.Plot_Drawn_At_Ms < Plot_Interval_Ms) {
    s.Plot_Pending = true;
    return;
  }
  Draw_Live_Pattern();
  s.Plot_Pending = false;
  s.Plot_Drawn_At_Ms = now_ms();
}

void finish_live_plot() {
  GuiState& s = gui();
  // The run's last frame is drawn from its final arrays: the last update may have come
  // before the end of its cycle, or have been held back by the drawing interval.
  const bool drawn = s.Plot_Pending || s.Plot_Drawn_At_Ms >= 0;
  if (drawn && kit::qt::Backend::instance().main_window_open()) Draw_Live_Pattern();
  s.Plot_Pending = false;
  s.Plot_Drawn_At_Ms = -1;
}

void Draw_Live_Pattern(std::optional<int32_t> redraw) {
  GuiState& s = gui();
  gfx::Graphics& g = res::graphics();
  const auto [pw, ph] = res::window_drawing_size();
  if (s.Plot_Bitmap > 0) g.drop_target(gfx::TargetKind::Bitmap, Plot_Bitmap_Id);
  g.select(gfx::TargetKind::Bitmap, Plot_Bitmap_Id, std::max(pw, 1), std::max(ph, 1));
  s.Plot_Bitmap = Plot_Bitmap_Id;
  draw_picture(g, redraw.has_value());
  put_plot_bitmap();
}

const gfx::DrawList& plot_bitmap_list() {
  static const gfx::DrawList none;
  gfx::Graphics& g = res::graphics();
  if (gui().Plot_Bitmap == 0 || !g.has_target(gfx::TargetKind::Bitmap, Plot_Bitmap_Id)) return none;
  return g.select(gfx::TargetKind::Bitmap, Plot_Bitmap_Id)->list;
}

void put_plot_bitmap() {
  GuiState& s = gui();
  if (s.Plot_Bitmap == 0) return;
  s.Window_List = plot_bitmap_list();
  res::draw_on_window(s.Window_List);
}

}  // namespace wkv2k
