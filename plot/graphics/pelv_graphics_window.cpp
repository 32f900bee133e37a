// The main window's bitmap and what is drawn over it: the repaint from the bitmap, the
// picture of the empty program, the overlays of the calculation sub-modes, the highlighted
// reflections, the label beside the cursor and the program banner. Marks drawn on the window
// are never stored in the bitmap, so the next repaint removes them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

constexpr int32_t Black = 0, White = rgb(255, 255, 255), Blue = rgb(0, 0, 255), Red = rgb(255, 0, 0);
constexpr int32_t Olive = rgb(128, 128, 0), Mark_Blue = rgb(0, 0, 200), Green = rgb(0, 128, 0);
constexpr int32_t Magenta = rgb(255, 0, 255), Label_Grey = rgb(220, 220, 220);
// Applied to sizes on the target, so marks keep their shape whatever the data units are.
constexpr double Ellipse_Ratio = 0.75;

// Puts back whole-window units without clipping. The drawing routines call it after frame_units,
// whose clip would otherwise cut off whatever is drawn next.
void whole_window(gfx::Graphics& g) {
  g.area(0, 0, 1, 1);
  g.units(0, 0, graphics_state.WinUnitsX, graphics_state.WinUnitsY);
  g.clip_off();
}

// The plot frame as drawing area with data units, clipped to it.
void frame_units(gfx::Graphics& g, float xmin, float xmax, float ymin, float ymax) {
  const Graphics_State& s = graphics_state;
  g.area(s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop);
  g.units(xmin, ymin, xmax, ymax);
  g.clip_to({s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop});
}

// A filled ellipse of half-width r (x units) whose height is `Ellipse_Ratio` of its width
// on the target.
void filled_ellipse(gfx::Graphics& g, double x, double y, double r, int32_t colour) {
  // The outline is computed in target coordinates and each corner converted back, because the
  // polygon is given in user units. Only the x radius comes from r; the height follows from it, so
  // a steep y scale cannot stretch the mark.
  const gfx::Pt c = g.to_target(x, y);
  const double rx = std::abs(g.to_target(x + r, y).x - c.x);
  const double ry = Ellipse_Ratio * rx * g.current().list.aspect;
  std::vector<double> xs, ys;
  constexpr int steps = 32;
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / steps;
    const gfx::Pt u = g.to_user({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    xs.push_back(u.x);
    ys.push_back(u.y);
  }
  g.colour_rgb(colour);
  g.fill(gfx::FillKind::Solid);
  g.polygon(xs, ys);
  // Outline filling is put back here, so callers need not restore it, but the colour stays
  // changed.
  g.fill(gfx::FillKind::Outline);
}

// An olive ellipse of 1.2 r with a dark blue one of r inside.
void double_mark(gfx::Graphics& g, double x, double y, double r) {
  // The larger ellipse goes first; the smaller one then leaves a ring of it visible.
  filled_ellipse(g, x, y, 1.2 * r, Olive);
  filled_ellipse(g, x, y, r, Mark_Blue);
}

// Each entry of list holds the x position first and the upper end of its line second.
void vertical_lines(gfx::Graphics& g, double bottom, const auto& list, int32_t colour, double width) {
  g.colour_rgb(colour);
  g.line_width(width);
  for (const auto& e : list) g.line(e[0], bottom, e[0], e[1]);
  g.line_width(1);
}

void draw_background_points(gfx::Graphics& g) {
  const Graphics_State& s = graphics_state;
  const auto& pts = calc_lists.bkg_points;
  // A single point makes no line, and it gets no mark either.
  if (pts.size() < 2) return;
  g.line_width(2);
  g.colour_rgb(Blue);
  std::vector<double> xs, ys;
  for (const auto& p : pts) xs.push_back(p[0]), ys.push_back(p[1]);
  g.polyline(xs, ys);
  // The mark radius is 0.5 % of the visible x range, so marks keep their size on screen when
  // zooming: a range of 10 to 110 gives 0.5. The points are joined in stored order, with the marks
  // drawn over the line.
  const double r = 0.005 * double(s.PlotXmax - s.PlotXmin);
  for (const auto& p : pts) double_mark(g, p[0], p[1], r);
  g.line_width(1);
}

// The window selected for marks drawn on it directly, and afterwards shown.
struct On_Window {
  // Declare it after the early returns and before the first drawing call: the window is updated
  // when the scope ends, after all marks are drawn.
  On_Window() { res::select_window(0); }
  ~On_Window() { res::update_window(0); }
};

}  // namespace

// Replaces the window's bitmap by one of the present window size and selects it, so that the
// drawing that follows goes there. The old bitmap is destroyed first, and a size of zero is raised
// to 1.
void New_Window_Bitmap() {
  Graphics_State& s = graphics_state;
  // During a hard copy the picture is drawn by the same routines, and selecting a bitmap here
  // would turn the drawing away from the hard-copy target.
  if (s.HardCopyActive) return;
  if (s.WinBitmap != 0 && res::bitmap_exists(s.WinBitmap)) res::destroy_bitmap(s.WinBitmap);
  const auto [w, h] = res::window_drawing_size(0);
  s.WinBitmap = res::create_bitmap(std::max(1, w), std::max(1, h));
  res::select_bitmap(s.WinBitmap);
}

// Copies the stored picture to the window and leaves the window selected, so later drawing goes on
// top of it. Without a bitmap the window is still selected; during a hard copy nothing happens.
void Put_Window_Bitmap() {
  const Graphics_State& s = graphics_state;
  if (s.HardCopyActive) return;
  res::select_window(0);
  if (s.WinBitmap != 0 && res::bitmap_exists(s.WinBitmap)) res::put_bitmap(s.WinBitmap, 0, 0, 0);
}

// Restores the quick view, when shown, whatever the mode, then the main picture. In calculation
// mode the overlay has to be drawn again, since its marks are not part of the bitmap.
void Repaint_Window() {
  const QuickView_State& q = quickview;
  if (q.QuickViewShown && q.QV_Bitmap != 0 && res::bitmap_exists(q.QV_Bitmap))
    res::put_bitmap(q.QV_Bitmap, q.QV_Window, 0, 0);
  const std::string mode = Graphic_Mode();
  const bool view = mode == "none" || mode == "single" || mode == "multi" || mode == "graph2dcontour" ||
                    mode == "graph3d" || mode == "graph3dsurf";
  if (!view && mode != "calculation") return;
  Put_Window_Bitmap();
  if (mode != "calculation") return;
  On_Window on;
  Draw_Calculation_Overlay();
}

// Draws on the target selected at the time, so the caller selects the window first. It reads the
// lists and the plot limits without changing them.
void Draw_Calculation_Overlay() {
  const Graphics_State& s = graphics_state;
  gfx::Graphics& g = res::graphics();
  // The same rule as in Set_Mode_Calculation: a number outside 0 to 4 counts as 4. Sub-mode 0 has
  // no marks.
  const int32_t sub = s.CalcMode >= 0 && s.CalcMode <= 4 ? s.CalcMode : 4;
  frame_units(g, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
  g.fill(gfx::FillKind::Outline);
  switch (sub) {
    case 1: Draw_Point_Marks(s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax); break;
    case 2: vertical_lines(g, s.PlotYmin, calc_lists.sel_peaks, Black, 2); break;
    case 3: draw_background_points(g); break;
    case 4: vertical_lines(g, s.PlotYmin, calc_lists.hklgen, Green, 1); break;
    default: break;
  }
  whole_window(g);
}

// Draws the two ends of the background line, then the picked peaks with their heights and widths.
// It sets its own frame units from the limits passed in and ends with whole-window units.
void Draw_Point_Marks(float xmin, float xmax, float ymin, float ymax) {
  gfx::Graphics& g = res::graphics();
  frame_units(g, xmin, xmax, ymin, ymax);
  const double r = 0.003 * double(xmax - xmin);
  const Fit_Range_Point& left = fit_state.bck_line(1);
  const Fit_Range_Point& right = fit_state.bck_line(2);
  g.line_width(1);
  // The right end is drawn only once the left one is selected, and the peaks only when both are,
  // because their height lines end on the background line.
  if (left.selected) {
    double_mark(g, left.x, left.y, r);
    if (right.selected) {
      double_mark(g, right.x, right.y, r);
      g.colour_rgb(Black);
      g.line(left.x, left.y, right.x, right.y);
    }
  }
  if (left.selected && right.selected) {
    // Ends at the same x would divide by zero, so the line is then taken as level at the left
    // height.
    const double slope = right.x != left.x ? double(right.y - left.y) / double(right.x - left.x) : 0;
    const double intercept = double(left.y) - slope * double(left.x);
    // Peaks fill the list from the front, and the first one not picked ends the loop.
    for (int32_t i = 1; i <= Max_Fit_Peaks && fit_state.fit_peaks(i).picked; ++i) {
      const Fit_Peak& p = fit_state.fit_peaks(i);
      double_mark(g, p.pos, p.inten, r);
      g.colour_rgb(Blue);
      // The line runs from the peak down to the background below it. Ends at (10, 100) and (20,
      // 200) give slope 10 and intercept 0, so a peak at 15 is joined to height 150. The colour is
      // set again because double_mark changes it.
      g.line(p.pos, p.inten, p.pos, slope * double(p.pos) + intercept);
      if (p.width_known) {
        // Here shape1 and shape2 hold the x and y of the width mark. Its partner is the reflection
        // about the peak: a peak at 15 with a mark at 15.5 gets the other at 14.5.
        const double xw = p.shape1, yw = p.shape2, mirrored = 2.0 * double(p.pos) - xw;
        double_mark(g, xw, yw, r);
        double_mark(g, mirrored, yw, r);
        g.colour_rgb(Blue);
        g.line(xw, yw, mirrored, yw);
      }
    }
  }
  whole_window(g);
}

// Redraws the ticks of the listed reflections in red. The list holds reflection numbers counted
// from 1 in the active .prf profile; numbers out of range are skipped.
void Highlight_PRF_Refl(int32_t count, const std::vector<int32_t>& list) {
  const Profile_Slots& ps = profile_slots;
  if (count < 1 || !ps.ProfilePRFloaded) return;
  const Graphics_State& s = graphics_state;
  const Profile_Info& info = ps.Profiles_Info(ps.ProfilePRFactive);
  On_Window on;
  gfx::Graphics& g = res::graphics();
  frame_units(g, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
  g.colour_rgb(Red);
  g.line_width(3);
  // The count is held to the lengths of both arrays, so a reflection number that passes the test
  // below can index either one.
  const int32_t nrefl = info.ref_pos.allocated() && info.ref_phase.allocated()
                            ? std::min({info.nrefl, info.ref_pos.extent(1), info.ref_phase.extent(1)})
                            : 0;
  for (int32_t k = 0; k < std::min<int32_t>(count, int32_t(list.size())); ++k) {
    const int32_t r = list[std::size_t(k)];
    if (r < 1 || r > nrefl) continue;
    const int32_t p = info.ref_phase(r);
    // Tick rows are laid out for at most Max_Prf_Phases phases, so a higher phase has no row to
    // highlight.
    if (p < 1 || p > Max_Prf_Phases) continue;
    // Tick heights count from the difference zero. With DiffOffset at -140, a top of 90 and a
    // bottom of 55, the line runs from -50 to -85.
    g.line(info.ref_pos(r), s.DiffOffset + s.ReflTickTop(p), info.ref_pos(r), s.DiffOffset + s.ReflTickBottom(p));
  }
  whole_window(g);
  g.line_width(1);
}

// Like Highlight_PRF_Refl, but for the generated reflections: each line rises from the bottom of
// the plot to the height stored with the entry. The list numbers count from 1.
void Highlight_HKLGen_Refl(int32_t count, const std::vector<int32_t>& list) {
  if (count < 1) return;
  const Graphics_State& s = graphics_state;
  On_Window on;
  gfx::Graphics& g = res::graphics();
  frame_units(g, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
  g.colour_rgb(Magenta);
  g.line_width(3);
  const auto& gen = calc_lists.hklgen;
  for (int32_t k = 0; k < std::min<int32_t>(count, int32_t(list.size())); ++k) {
    const int32_t i = list[std::size_t(k)];
    if (i < 1 || i > int32_t(gen.size())) continue;
    g.line(gen[std::size_t(i - 1)][0], s.PlotYmin, gen[std::size_t(i - 1)][0], gen[std::size_t(i - 1)][1]);
  }
  whole_window(g);
  g.line_width(1);
}

void Draw_Cursor_Label(float x, float y, int32_t count, int32_t width, const std::vector<std::string>& lines) {
  if (count < 1) return;
  const Graphics_State& s = graphics_state;
  // A plot range of zero is replaced by 1 to keep the division defined.
  const float dx = s.PlotXmax != s.PlotXmin ? s.PlotXmax - s.PlotXmin : 1.0f;
  const float dy = s.PlotYmax != s.PlotYmin ? s.PlotYmax - s.PlotYmin : 1.0f;
  // The data point becomes a fraction of the frame, then of the window, then window units. It is
  // the lower left corner of the box, which takes 6 units per column and 20 per line: width 20 and
  // count 3 give 120 by 60.
  const double x0 = (s.FrameLeft + (x - s.PlotXmin) / dx * (s.FrameRight - s.FrameLeft)) * s.WinUnitsX;
  const double y0 = (s.FrameBottom + (y - s.PlotYmin) / dy * (s.FrameTop - s.FrameBottom)) * s.WinUnitsY;
  const double x1 = x0 + 6.0 * width, y1 = y0 + 20.0 * count;
  On_Window on;
  gfx::Graphics& g = res::graphics();
  whole_window(g);
  g.line_width(1);
  g.colour_rgb(Label_Grey);
  g.fill(gfx::FillKind::Solid);
  g.rectangle(x0, y0, x1, y1);
  g.fill(gfx::FillKind::Outline);
  g.colour_rgb(Black);
  // Black lower and right edges with white left and upper ones make the box look raised.
  g.line(x0, y0, x1, y0);
  g.line(x1, y0, x1, y1);
  g.colour_rgb(White);
  g.line(x0, y0, x0, y1);
  g.line(x0, y1, x1, y1);
  const double wx = s.WinUnitsX, wy = s.WinUnitsY;
  // The box becomes its own drawing area, one unit high per line, so text is placed by row number.
  g.area(x0 / wx, y0 / wy, x1 / wx, y1 / wy);
  g.units(0, 0, width, count);
  g.colour_rgb(Black);
  g.font(101);
  g.char_size(0.007, 0.015);
  g.justify(gfx::Justify::Left);
  // The baseline a third of a character under the middle of the line's row.
  const double drop = 0.36 * 0.015 * count / ((y1 - y0) / wy);
  // Rows count upward, so the first string stands in the lowest row. If count exceeds the number
  // of strings, the remaining rows stay empty.
  for (int32_t k = 1; k <= std::min<int32_t>(count, int32_t(lines.size())); ++k)
    g.text(0.5, k - 0.5 - drop, fio::trim(lines[std::size_t(k - 1)]));
  whole_window(g);
}

// Draws the start picture into a fresh bitmap and shows it. During a hard copy both bitmap steps
// do nothing, and the text goes to the current target.
void Draw_Empty_Screen() {
  const Startup_Configuration& c = startup;
  New_Window_Bitmap();
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.rotation(0);
  g.clear(c.Main_Back_Colour);
  g.colour_rgb(c.Main_Text_Colour);
  g.justify(gfx::Justify::Centre);
  g.font(101);
  auto line = [&](double y, const std::string& text, double w, double h, int32_t style) {
    g.char_size(w, h);
    g.text(0.5, y, text);
    // The style is set on the newest command in the list, so this must directly follow the text
    // call that adds it.
    g.current().list.commands.back().font_style = style;
  };
  line(0.6, std::string(c.Program_Name.trimmed()), 0.05, 0.07, 1);
  line(0.5, std::string(c.About_Text1.trimmed()), 0.02, 0.04, 3);
  line(0.45, std::string(c.About_Text2.trimmed()), 0.02, 0.04, 3);
  line(0.2, std::string(c.Program_Version.trimmed()) + "  " + std::string(c.Program_Date.trimmed()), 0.015, 0.03, 1);
  g.justify(gfx::Justify::Left);
  g.font(0);
  Put_Window_Bitmap();
}

// Writes name and version at the lower right of the current target. It sets up the full area
// itself, since the picture drawn before may have left other units or a clip, and it leaves the
// unit square in force.
void Draw_Program_Banner() {
  const Startup_Configuration& c = startup;
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.rotation(0);
  g.colour_rgb(Blue);
  g.justify(gfx::Justify::Right);
  g.font(101);
  g.char_size(0.006, 0.015);
  g.text(0.99, 0.02, std::string(c.Program_Name.trimmed()) + " " + std::string(c.Program_Version.trimmed()));
  g.justify(gfx::Justify::Left);
}

}  // namespace pelv
