// The quick-view window: choosing a directory and reading its .prf files once, leafing through
// the readable ones, the rubber-band zoom, the hand-over of the file shown to the main window,
// and the drawing of the file (observed, calculated and difference curves, reflection ticks,
// excluded regions) into the window's own bitmap.
#include "plot/quick_view/pelv_win_qvprf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/pg.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/io/pelv_prf_reader.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;
namespace box = kit::qt::box;

constexpr int32_t Black = 0, Yellow = rgb(255, 255, 0), Blue = rgb(0, 0, 255), Tick_Green = rgb(0, 128, 0);
constexpr int32_t QV_Marker_Code = 221;
// A zoom narrower than this (data units of x) draws the last view again.
constexpr float Min_Zoom_Width = 0.02f;

// The one accessor for the quick-view state shared by the whole program. Dispatch_Message compares
// QV_Window in the same object with the message's window.
QuickView_State& qv() { return quickview; }

std::string separator() { return std::string(startup.Path_Sep.view()); }

// The preferences dialog redraws the quick view with new colours whether it is open or not.
bool window_open() { return qv().QV_Window > 0 && res::drawing_window_open(qv().QV_Window); }

// Acts on commands of the quick-view window; the main window's menu item is switched separately in
// close_window, through window 0.
void enable(int32_t command, bool on) { res::command_enable(qv().QV_Window, command, on); }

// A new bitmap of the window's present size, selected as the drawing target.
void new_bitmap() {
  // The old bitmap goes first, so redrawing does not pile bitmaps up. QV_Bitmap 0 stands for no
  // bitmap. A window shrunk to nothing still gets a bitmap of 1 x 1.
  QuickView_State& q = qv();
  if (q.QV_Bitmap != 0 && res::bitmap_exists(q.QV_Bitmap)) res::destroy_bitmap(q.QV_Bitmap);
  const auto [w, h] = res::window_drawing_size(q.QV_Window);
  q.QV_Bitmap = res::create_bitmap(std::max(1, w), std::max(1, h));
  res::select_bitmap(q.QV_Bitmap);
}

// Copies the finished picture without drawing it again, which is all an Expose message needs. The
// window stays selected afterwards, so later graphics calls no longer go to the bitmap.
void put_bitmap() {
  const QuickView_State& q = qv();
  res::select_window(q.QV_Window);
  if (q.QV_Bitmap != 0 && res::bitmap_exists(q.QV_Bitmap)) res::put_bitmap(q.QV_Bitmap, q.QV_Window, 0, 0);
}

// ---- Positions ---------------------------------------------------------------------------

struct Data_Point {
  float x = 0, y = 0;
};

// A cursor position (window pixels, y down) in the data units of the last drawing.
Data_Point to_data(int32_t px, int32_t py) {
  const QuickView_State& q = qv();
  const Graphics_State& s = graphics_state;
  const auto [w, h] = res::window_drawing_size(q.QV_Window);
  // Both fractions count from the bottom left, so y is turned round here. In a window 300 pixels
  // high, py = 75 gives fy = 1 - 0.25 = 0.75.
  const double fx = double(px) / std::max(1, w), fy = 1.0 - double(py) / std::max(1, h);
  // The position within the frame: with FrameLeft 0.1 and FrameRight 0.9, fx = 0.3 gives ux =
  // 0.25, a quarter of the way from d[0] to d[1]. Nothing is clamped, so a cursor outside the
  // frame yields values outside the drawn range; show_cursor_values relies on that to blank its
  // text.
  const double ux = (fx - double(s.FrameLeft)) / double(s.FrameRight - s.FrameLeft);
  const double uy = (fy - double(s.FrameBottom)) / double(s.FrameTop - s.FrameBottom);
  const auto& d = q.QV_Drawn;
  return {float(double(d[0]) + ux * double(d[1] - d[0])), float(double(d[2]) + uy * double(d[3] - d[2]))};
}

// The rubber band in exclusive-or yellow on the window: drawing it again erases it.
void draw_band() {
  const QuickView_State& q = qv();
  res::select_window(q.QV_Window);
  gfx::Graphics& g = res::graphics();
  const auto [w, h] = res::window_drawing_size(q.QV_Window);
  g.area(0, 0, 1, 1);
  // One unit is one pixel with y growing downwards, so the mouse positions kept in Band_X0 to
  // Band_Y1 can be used unchanged.
  g.units(0, double(h), double(w), 0);
  g.clip_off();
  g.mode(gfx::DrawMode::Xor);
  g.colour_rgb(Yellow);
  g.line_width(1);
  g.fill(gfx::FillKind::Outline);
  g.rectangle(q.Band_X0, q.Band_Y0, q.Band_X1, q.Band_Y1);
  // Without the return to normal mode, whatever is drawn next would be combined with the pixels
  // already there.
  g.mode(gfx::DrawMode::Normal);
  res::update_window(q.QV_Window);
}

void draw_view(const std::array<float, 4>& v) { Draw_QuickView(v[0], v[1], v[2], v[3]); }

// ---- Files -------------------------------------------------------------------------------

std::string file_path(int32_t i) { return qv().QV_Dir.trim() + separator() + qv().QV_Files(i).trim(); }

// Shows entry i of QV_Files, counted from 1, and resets the zoom. QV_Index is left alone: the
// callers set it before they come here.
void show_file(int32_t i) {
  QuickView_State& q = qv();
  // Every listed file was read once when the directory was chosen: errors are not shown again.
  PrfRead read = Read_PRF_File(file_path(i));
  q.QV_Pattern = std::move(read.profile.pattern);
  q.QV_Info = std::move(read.profile.info);
  res::window_status_text(q.QV_Window, 1, q.QV_Info.file_dir.trim() + separator() + q.QV_Info.file_name.trim());
  res::window_status_text(q.QV_Window, 2, QuickView_Position_Text(i, q.QV_Count));
  const murv::Diffraction_Pattern& p = q.QV_Pattern;
  // The y range reaches a fifth of the data's height below ymin to make room for the difference
  // curve, which Draw_QuickView centres 0.14 of that height below ymin. With ymin 0 and ymax 1000
  // the view starts at -200 and the difference curve lies around -140. QV_Full is also what a
  // right click returns to.
  q.QV_Full = {p.xmin, p.xmax, p.ymin - 0.2f * (p.ymax - p.ymin), p.ymax};
  q.QV_View = q.QV_Full;
  draw_view(q.QV_View);
}

// Reads each name once: the readable ones become QV_Files, the others QV_Bad_List.
void scan_names(const std::vector<std::string>& names) {
  // The caller must have set QV_Count to 0, emptied QV_Bad_List and cut the names to QV_Max_Files,
  // because this routine appends to the first two and fills QV_Names without a check of its own.
  QuickView_State& q = qv();
  const int32_t n = int32_t(names.size());
  for (int32_t i = 1; i <= n; ++i) q.QV_Names(i) = names[std::size_t(i - 1)];
  res::load_dialog(QV_Progress_Dialog);
  res::put_range(QV_Progress_Bar, 1, std::max(1, n));
  res::show_dialog(res::Show::Modeless);
  std::string bad(q.QV_Bad_List.trimmed());
  for (int32_t i = 1; i <= n; ++i) {
    res::select_dialog(QV_Progress_Dialog);
    res::put_value(QV_Progress_Bar, i);
    // The loop runs inside one message handler, so the main loop handles no messages until it
    // ends; the repaint here lets the progress show meanwhile.
    res::repaint_windows();
    PrfRead read = Read_PRF_File(q.QV_Dir.trim() + separator() + q.QV_Names(i).trim());
    // The pattern and info are overwritten for every name, readable or not. After the scan they
    // belong to the last file read, which is why show_file reads the chosen file again.
    q.QV_Pattern = std::move(read.profile.pattern);
    q.QV_Info = std::move(read.profile.info);
    if (read.error) {
      bad += "\r" + q.QV_Names(i).trim();
    } else {
      ++q.QV_Count;
      q.QV_Files(q.QV_Count) = q.QV_Names(i);
    }
  }
  q.QV_Bad_List = bad;
  res::select_dialog(QV_Progress_Dialog);
  res::unload_dialog();
  // Selects the quick-view window again and puts its picture back once the progress dialog has
  // gone.
  put_bitmap();
}

void choose_directory() {
  QuickView_State& q = qv();
  std::string dir(q.QV_Dir.trimmed());
  // Cancelling leaves the directory, the list and the picture as they were; from the next line on
  // the previous list is given up.
  if (!res::select_directory("Select Directory to Search", dir, false)) return;
  q.QV_Dir = dir;
  q.QV_Count = 0;
  q.QV_Bad_List = "";
  std::vector<std::string> names = kit::os::list_files(q.QV_Dir.trim(), "*.prf");
  if (names.empty()) {
    murv::Show_Error_Box("No PRF file in the selected directory ");
    return;
  }
  // Names beyond QV_Max_Files are dropped without a message, which keeps the scan within its
  // arrays.
  if (names.size() > std::size_t(QV_Max_Files)) names.resize(std::size_t(QV_Max_Files));
  scan_names(names);
  // Unreadable files are reported even when others could be read; the readable ones are still
  // shown afterwards.
  if (!q.QV_Bad_List.blank())
    res::message_box(box::ok_only, box::icon_exclamation, 1, "Unkown format files:\r" + q.QV_Bad_List.trim(),
                     "Attention");
  if (q.QV_Count == 0) {
    enable(QV_Previous, false);
    enable(QV_Next, false);
    murv::Show_Error_Box("No valid PRF file in the selected directory");
    return;
  }
  q.QV_Index = 1;
  enable(QV_Previous, false);
  enable(QV_Next, q.QV_Count > 1);
  enable(QV_To_Main, true);
  show_file(1);
  res::enable_messages(kit::MsgKind::MouseMove, true);
  res::enable_messages(kit::MsgKind::MouseButDown, true);
  // Button releases are not reported until a left press in the chart turns them on, and
  // left_released turns them off again.
  res::enable_messages(kit::MsgKind::MouseButUp, false);
}

void leaf(int32_t step) {
  QuickView_State& q = qv();
  // Stops at both ends: with 5 files, a step of +1 from 5 stays at 5. The inner max keeps the
  // upper limit from falling below 1, which std::clamp does not allow.
  q.QV_Index = std::clamp(q.QV_Index + step, 1, std::max(1, q.QV_Count));
  enable(QV_Previous, q.QV_Index > 1);
  enable(QV_Next, q.QV_Index < q.QV_Count);
  show_file(q.QV_Index);
}

// ---- Hand-over -----------------------------------------------------------------------------

bool yes_no(const std::string& text, const std::string& title) {
  return res::message_box(box::yes_no, box::icon_question, 2, text, title) == box::answer_yes;
}

// Adds the shown profile to the main window or replaces the active PRF profile there. The space
// check comes before the overwrite question, so a profile that cannot be merged is refused without
// asking, and up to that point nothing in the slots has changed.
void hand_over() {
  QuickView_State& q = qv();
  Profile_Slots& s = profile_slots;
  const fio::FStr<20>& mode = graphics_state.GraphicMode;
  if (!(mode == "single" || mode == "multi" || mode == "none")) {
    res::message_box(box::ok_only, box::icon_exclamation, 1,
                     "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  res::select_window(0);
  // The check may convert the profile into the present space: the quick view keeps its own.
  murv::Diffraction_Pattern pattern;
  Profile_Info info;
  // Copies are needed because the final branch moves from them as well: the quick view must still
  // have its pattern for the next redraw or zoom.
  Copy_Profile(q.QV_Pattern, pattern);
  Copy_Profile_Info(q.QV_Info, info);
  int32_t status = 0;
  std::string message;
  Check_Xspace_Merge(pattern, info, status, message);
  if (status != 0) {
    murv::Show_Error_Box(fio::trim(message));
    return;
  }
  res::select_window(q.QV_Window);
  if (s.ProfilePRFloaded) {
    // A loaded flag without a slot number from 1 upwards is a broken state; stopping here avoids
    // writing to a slot that does not exist.
    if (s.ProfilePRFactive < 1) throw fio::ProgramStop("Fault /pelv_win_qvprf/ihand_winqvprf/20");
    if (!yes_no("The main window contain a PRF profile:\r\r" + s.Profiles_Info(s.ProfilePRFactive).file_name.trim() +
                    "\r\rDo you want overwrite this profile?",
                "Warning"))
      return;
    // Overwriting reuses the active slot, so this path needs no free one and works with a full
    // list too.
    Copy_Profile(pattern, s.Profiles(s.ProfilePRFactive));
    Copy_Profile_Info(info, s.Profiles_Info(s.ProfilePRFactive));
    Plot_ReMake();
    return;
  }
  // A full list takes no new slot.
  if (s.nperfiles >= Max_Profiles) {
    murv::Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  s.ProfilePRFloaded = true;
  // Plot_ReMake finds the active slot again; the loaded flag needs it meanwhile.
  s.ProfilePRFactive = store_profile(s, {std::move(pattern), std::move(info)});
  Plot_ReMake();
}

// Serves both the close command and the window's close request. The menu item is enabled again so
// that the window can be reopened, unless the main window has already gone.
void close_window() {
  QuickView_State& q = qv();
  res::select_window(0);
  if (root_window.window_open) res::command_enable(0, Quick_View_Item, true);
  if (q.QV_Bitmap != 0 && res::bitmap_exists(q.QV_Bitmap)) res::destroy_bitmap(q.QV_Bitmap);
  q.QV_Bitmap = 0;
  if (res::drawing_window_open(q.QV_Window)) res::close_drawing_window(q.QV_Window);
  // The value must not be 0, which is the main window's number: Dispatch_Message would then send
  // the main window's messages to the quick view as well. With -1, window_open also reports false
  // and later redraws return at once.
  q.QV_Window = -1;
  q.QuickViewShown = false;
  q.Rubber_Band = false;
}

// ---- Mouse ---------------------------------------------------------------------------------

void left_released(const kit::Message& m) {
  QuickView_State& q = qv();
  res::enable_messages(kit::MsgKind::MouseButUp, false);
  if (!q.Rubber_Band) return;
  // Erases the band at its old corners. This has to happen before the corners change, because
  // exclusive-or drawing removes a rectangle only at the very place where it was drawn.
  draw_band();
  q.Rubber_Band = false;
  q.Band_X1 = m.x, q.Band_Y1 = m.y;
  const Data_Point a = to_data(q.Band_X0, q.Band_Y0), b = to_data(q.Band_X1, q.Band_Y1);
  // Only the x width decides. A plain click gives width 0 and redraws the last picture, while a
  // band from 20.0 to 20.5 zooms, however flat it is.
  if (std::abs(a.x - b.x) > Min_Zoom_Width) {
    // Sorting the corners lets the user drag in any direction and still gives a view with rising x
    // and y.
    q.QV_View = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    draw_view(q.QV_View);
  } else {
    draw_view(q.QV_Drawn);
  }
}

// The cursor's data values in status-bar parts 3 and 4 of the main window (the quick view's
// own bar has two parts) while it is inside the chart; blank outside.
void show_cursor_values(int32_t px, int32_t py) {
  if (!root_window.window_open) return;
  const std::array<float, 4>& d = qv().QV_Drawn;
  const Data_Point p = to_data(px, py);
  // The smaller and larger limits are worked out here, so the test also holds for a range drawn in
  // reverse.
  const bool inside = p.x >= std::min(d[0], d[1]) && p.x <= std::max(d[0], d[1]) && p.y >= std::min(d[2], d[3]) &&
                      p.y <= std::max(d[2], d[3]);
  res::status_bar_text(3, inside ? "X= " + fio::line("(f12.4)", p.x) : " ");
  res::status_bar_text(4, inside ? "Y= " + fio::line("(f12.1)", p.y) : " ");
}

void mouse(const kit::Message& m) {
  QuickView_State& q = qv();
  if (q.QV_Count < 1) return;  // nothing shown: nothing to zoom
  if (m.kind == kit::MsgKind::MouseButDown && m.value1 == kit::mouse::button_left) {
    res::enable_messages(kit::MsgKind::MouseButUp, true);
    q.Rubber_Band = true;
    // Both corners start at the press, so the band has no size yet. It is drawn all the same,
    // because the first move begins by drawing it again to erase it.
    q.Band_X0 = q.Band_X1 = m.x;
    q.Band_Y0 = q.Band_Y1 = m.y;
    draw_band();
  } else if (m.kind == kit::MsgKind::MouseButDown && m.value1 == kit::mouse::button_right) {
    q.QV_View = q.QV_Full;
    draw_view(q.QV_View);
  } else if (m.kind == kit::MsgKind::MouseButUp && m.value1 == kit::mouse::button_left) {
    left_released(m);
  } else if (m.kind == kit::MsgKind::MouseMove) {
    show_cursor_values(m.x, m.y);
    if (!q.Rubber_Band) return;
    // Erase at the old corners, move the free corner, draw at the new ones: changing this order
    // would leave traces of old bands on the chart.
    draw_band();
    q.Band_X1 = m.x, q.Band_Y1 = m.y;
    draw_band();
  }
}

void command(int32_t number) {
  switch (number) {
    case QV_Select_Directory: choose_directory(); break;
    case QV_Previous: leaf(-1); break;
    case QV_Next: leaf(+1); break;
    case QV_To_Main: hand_over(); break;
    case QV_Close: close_window(); break;
    default: break;
  }
}

// ---- Drawing -------------------------------------------------------------------------------

struct Curve {
  std::vector<double> x, y;
};

// The number of points that can be read from both x and the given array: npts 500 with 480 values
// in the array gives 480. An unallocated array or a negative npts gives 0.
int32_t points_of(const murv::Diffraction_Pattern& p, const fio::Array<float, 1>& a) {
  if (!a.allocated() || !p.x.allocated()) return 0;
  return std::clamp(p.npts, 0, std::min(a.extent(1), p.x.extent(1)));
}

// Converts to double and from indices starting at 1 to vectors starting at 0. There is no range
// check, so n should come from points_of for the same array.
Curve curve(const murv::Diffraction_Pattern& p, const fio::Array<float, 1>& a, int32_t n) {
  Curve c;
  for (int32_t i = 1; i <= n; ++i) c.x.push_back(p.x(i)), c.y.push_back(a(i));
  return c;
}

// Styles 3 and 4 share one pattern, and a number outside 1 to 4 is drawn solid.
gfx::LineType line_type_of(int32_t style) {
  switch (style) {
    case 1: return gfx::LineType::Dotted;
    case 2: return gfx::LineType::Dashed;
    case 3:
    case 4: return gfx::LineType::DashDot;
    default: return gfx::LineType::Solid;
  }
}

// Draws observed, calculated and difference values in that order, later ones on top. A "MONO" file
// gets markers without connecting lines for all three. The observed points take the style of
// profile 1.
void draw_data(pg::Plot& plot, float z) {
  const murv::Diffraction_Pattern& p = qv().QV_Pattern;
  const Plot_Preferences& pr = plot_preferences;
  const Profile_Style& st = pr.profile_styles(1);
  const bool mono = qv().QV_Info.kind == "MONO";
  const gfx::Marker marker = pg::marker_of_code(QV_Marker_Code);
  const double size = Milli_To_Unit2(st.marker_size);
  const Curve obs = curve(p, p.y, points_of(p, p.y));
  plot.markers(obs.x, obs.y, st.marker_colour, marker, size);
  if (!mono) plot.lines(obs.x, obs.y, st.line_colour, line_type_of(st.line_style));
  const int32_t n = std::min(points_of(p, p.y), points_of(p, p.ycalc));
  // A file without calculated values ends here with its observed points drawn.
  if (n < 1) return;
  const Curve calc = curve(p, p.ycalc, n);
  if (mono) plot.markers(calc.x, calc.y, pr.ycalc_colour, marker, size);
  else plot.lines(calc.x, calc.y, pr.ycalc_colour, line_type_of(pr.ycalc_line_style));
  Curve dif = calc;
  // The difference is shifted so that perfect agreement lies at z: with z = -140, y = 250 and
  // ycalc = 240 the point is drawn at -130.
  for (int32_t i = 1; i <= n; ++i) dif.y[std::size_t(i - 1)] = double(z + p.y(i) - p.ycalc(i));
  if (mono) plot.markers(dif.x, dif.y, pr.ydif_colour, marker, size);
  else plot.lines(dif.x, dif.y, Blue);
}

// A green stroke per reflection inside the view, one row per phase below the difference line.
void draw_ticks(pg::Plot& plot, float z, float xmin, float xmax, float ylow) {
  const Profile_Info& info = qv().QV_Info;
  if (!info.ref_pos.allocated() || !info.ref_phase.allocated()) return;
  gfx::Graphics& g = plot.graphics();
  // The strokes below are given in data units, so the plot's own coordinates must be selected
  // before g is used directly.
  plot.select(true);
  g.colour_rgb(Tick_Green);
  g.line_width(1);
  // The shortest of the three lengths is used, so a count larger than the arrays cannot lead to a
  // read past their end.
  const int32_t n = std::min({info.nrefl, info.ref_pos.extent(1), info.ref_phase.extent(1)});
  for (int32_t k = 1; k <= n; ++k) {
    const float x = info.ref_pos(k);
    // Written as a negated test so that a position that is not a number is skipped too; positions
    // exactly on the edge are left out.
    if (!(xmin < x && x < xmax)) continue;
    // Each phase's row starts 0.1 of z after the one before and is 0.085 of z long, which leaves a
    // small gap. With z = -140, phase 1 runs from -42 to -53.9 and phase 2 from -56 to -67.9.
    const float level = 0.3f + 0.1f * float(info.ref_phase(k) - 1);
    const float top = level * z;
    float bottom = (level + 0.085f) * z;
    // A stroke that would start at or below the lower edge is dropped; one that merely crosses the
    // edge is cut off there by the next line.
    if (!(top > ylow)) continue;
    if (bottom <= ylow) bottom = ylow;
    g.line(x, top, x, bottom);
  }
}

void draw_excluded(pg::Plot& plot, float ylow, float yhigh) {
  const Profile_Info& info = qv().QV_Info;
  Plot_Preferences& pr = plot_preferences;
  if (!pr.quickview_show_excluded || info.nexcl < 1) return;
  // This writes to the shared preferences: the excluded colour is replaced by the foreground
  // colour on each drawing that gets this far.
  pr.quickview_excluded_colour = pr.quickview_foreground;
  gfx::Graphics& g = plot.graphics();
  plot.select(true);
  g.colour_rgb(pr.quickview_excluded_colour);
  g.fill(gfx::FillKind::Solid);
  // The regions are filled over the whole height of the view and cover curves and ticks already
  // drawn there. The count is held to Max_Excluded_Regions, whatever nexcl says.
  for (int32_t r = 1; r <= std::min(info.nexcl, Max_Excluded_Regions); ++r)
    g.rectangle(info.excl_min(r), ylow, info.excl_max(r), yhigh);
  // Restores outline filling, so that shapes drawn later through the same graphics object are not
  // filled.
  g.fill(gfx::FillKind::Outline);
}

void draw_titles(gfx::Graphics& g, pg::Plot& plot) {
  const Plot_Preferences& pr = plot_preferences;
  const Graphics_State& s = graphics_state;
  // The comparison is exact, including case. For any other variable both texts stay empty and the
  // axes are drawn without titles.
  const std::string var(qv().QV_Pattern.scattering_variable.trimmed());
  std::string xt, yt;
  if (var == "2theta") xt = "2Theta", yt = "Intensity (arb. units)";
  else if (var == "TOF") xt = "TOF (usec)", yt = "Intensity (arb. units)";
  else if (var == "mono") xt = "Intensity (arb. units)", yt = "Fcalc. - Fobs.";
  const Text_Style& scale = pr.scale_x_text;
  plot.char_size(Milli_To_Unit(scale.size), Milli_To_Unit2(scale.size));
  // The font number is held to 1 to 4, giving 101 to 104, so an odd value in the preferences still
  // selects one of these four.
  g.font(100 + std::clamp(scale.font, 1, 4));
  plot.x_axis(plot.units_y1(), "TN", pr.label_x_text.colour);
  plot.y_axis(plot.units_x1(), "TN", pr.label_x_text.colour);
  if (!xt.empty()) plot.x_title(xt, "R", pr.label_x_text.colour);
  if (!yt.empty()) plot.y_title(yt, "9", pr.label_x_text.colour);
  const Text_Style& t = pr.title_text;
  // Leaves the data units: the title stands above the frame and is placed by fractions of the
  // window.
  detail::whole_window(g);
  g.font(100 + std::clamp(t.font, 1, 4));
  g.colour_rgb(t.colour);
  // The profile's title as the main window shows it, without the cell. The window is a third
  // of the main one across: the title at 60 % of the main title's size, smaller still when it
  // is too long for the window, so that both its ends stay on it.
  const std::string title = detail::title_without_cell(qv().QV_Pattern.title.trimmed());
  const double size = 0.6 * detail::fitting_scale(title.size(), 0.6 * double(Milli_To_Unit(t.size)), detail::title_room(3));
  g.char_size(size * double(Milli_To_Unit(t.size)), size * double(Milli_To_Unit2(t.size)));
  g.justify(gfx::Justify::Centre);
  // Centred over the frame, not the window: with FrameLeft 0.1 and FrameRight 0.94 the middle is
  // at 0.52 of the width. The text sits 0.3 of the unreduced title height above the frame.
  g.text(0.5 * double(s.FrameLeft + s.FrameRight) * double(s.WinUnitsX),
         (double(s.FrameTop) + 0.3 * double(Milli_To_Unit2(t.size))) * double(s.WinUnitsY), title);
  g.justify(gfx::Justify::Left);
}

}  // namespace

std::string QuickView_Position_Text(int32_t i, int32_t n) {
  auto i2 = [](int32_t v) {
    // Each number takes exactly two places, and one that does not fit becomes two asterisks: file
    // 7 of 120 reads "(  7 / ** )".
    if (v < -9 || v > 99) return std::string("**");
    std::string t = std::to_string(v);
    return std::string(2 - t.size(), ' ') + t;
  };
  return "( " + i2(i) + " / " + i2(n) + " )";
}

void Open_QuickView_Window() {
  QuickView_State& q = qv();
  res::ChildWindow spec;
  spec.title = "Quick View PRF Window";
  spec.width = QV_Width;
  spec.height = QV_Height;
  // The parts add up to 10000, the full width. The first holds the path of the file shown, the
  // second its position in the list.
  spec.status_parts = {6500, 3500};
  // The window number must be stored before the calls below, since enabling commands and drawing
  // both look it up in the state.
  q.QV_Window = res::open_drawing_window(spec);
  res::put_toolbar(q.QV_Window, 1, QuickView_Toolbar);
  for (int32_t c : {QV_Previous, QV_Next, QV_To_Main}) enable(c, false);
  Draw_QuickView_Empty();
}

void Draw_QuickView_Empty() {
  if (!window_open()) return;
  new_bitmap();
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  // Positions and character sizes are fractions of the window here, so the message grows and
  // shrinks with it.
  g.units(0, 0, 1, 1);
  g.clip_off();
  g.rotation(0);
  g.clear(plot_preferences.quickview_background);
  g.colour_rgb(Black);
  g.font(101);
  g.char_size(0.02, 0.05);
  g.justify(gfx::Justify::Centre);
  g.text(0.5, 0.5, "Select the directory to view");
  g.justify(gfx::Justify::Left);
  put_bitmap();
}

void Draw_QuickView(float xmin, float xmax, float ylow, float yhigh) {
  QuickView_State& q = qv();
  const Graphics_State& s = graphics_state;
  const Plot_Preferences& pr = plot_preferences;
  if (!window_open()) return;
  res::enable_messages(kit::MsgKind::MouseMove, true);
  // Remembered for to_data, which turns cursor positions into data values, and for left_released,
  // which draws the same range again after a band that was too narrow.
  q.QV_Drawn = {xmin, xmax, ylow, yhigh};
  // From here until put_bitmap the drawing goes to the bitmap, so the window receives the finished
  // picture in one step.
  new_bitmap();
  const murv::Diffraction_Pattern& p = q.QV_Pattern;
  const float z = p.ymin - 0.14f * (p.ymax - p.ymin);
  // A range of no width cannot be scaled.
  if (!(xmax > xmin || xmax < xmin)) xmax = xmin + 1;
  if (!(yhigh > ylow || yhigh < ylow)) yhigh = ylow + 1;
  gfx::Graphics& g = res::graphics();
  detail::whole_window(g);
  g.rotation(0);
  g.line_width(1);
  detail::paint_window_and_frame(g, pr.quickview_background, pr.quickview_foreground);
  pg::Plot plot(g);
  plot.area(s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop);
  plot.units(xmin, ylow, xmax, yhigh);
  // Keeps curves that leave the zoomed range from running over the axis labels and the title.
  plot.clip(true);
  draw_data(plot, z);
  draw_ticks(plot, z, xmin, xmax, ylow);
  draw_excluded(plot, ylow, yhigh);
  plot.select(false);
  draw_titles(g, plot);
  // The border comes after the data and the excluded regions, so that neither covers it.
  plot.border(Black);
  put_bitmap();
}

void ihand_winqvprf() {
  QuickView_State& q = qv();
  const kit::Message& m = main_loop.msg_record;
  switch (m.kind) {
    case kit::MsgKind::MenuSelect: command(m.value1); break;
    case kit::MsgKind::CloseRequest:
      // The mouse messages are turned off only in mode "none"; in any other mode their present
      // settings are kept.
      if (graphics_state.GraphicMode == "none")
        for (kit::MsgKind k : {kit::MsgKind::MouseMove, kit::MsgKind::MouseButDown, kit::MsgKind::MouseButUp})
          res::enable_messages(k, false);
      close_window();
      break;
    case kit::MsgKind::MouseButDown:
    case kit::MsgKind::MouseButUp:
    case kit::MsgKind::MouseMove: mouse(m); break;
    case kit::MsgKind::Expose: put_bitmap(); break;
    case kit::MsgKind::Resize:
      // The bitmap has the size of the window, so a new size calls for a full redraw. QV_View
      // keeps the current zoom through it.
      if (q.QV_Count > 0) draw_view(q.QV_View);
      else Draw_QuickView_Empty();
      break;
    default: break;
  }
}

}  // namespace pelv
