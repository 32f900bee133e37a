// The drawing half of the item-style facade: surfaces that record the kit's drawing list
// (portions with y down here, the list's unit square with y up: converted once, in `at`),
// pens, brushes and fonts, mouse procedures with their drags, bitmaps, the printed page, the
// clipboard and files.
#include "kit/front_items/drawing.h"

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>

#include "kit/core/dialog_model.h"
#include "kit/core/os.h"
#include "kit/core/text_out.h"
#include "kit/front_items/loop_hooks.h"
#include "kit/qt/backend.h"
#include "kit/qt/item_windows.h"
#include "kit/qt/painter.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace kit::items {

namespace {

namespace qi = kit::qt::items;
qt::Backend& be() { return qt::Backend::instance(); }

constexpr double pi = 3.14159265358979323846;
constexpr double screen_dpi = 96;
// A printed page: A4 landscape at the screen's resolution.
constexpr int32_t page_width = 1123, page_height = 794;

struct Pen {
  int32_t colour = 0;
  int32_t style = pen_style::solid;
  double width = 1;
  bool pixels = true;
};

// What a window or bitmap draws with: it stays from one surface to the next (programs set
// their brush back themselves; the kit never does).
struct Tools {
  Pen pen;
  int32_t brush = 0xFFFFFF;
  int32_t font = 0;
};

struct Picture {
  gfx::DrawList list;
  Tools tools;
};

struct Bitmap {
  int32_t width = 0, height = 0;
  Picture picture;
  gfx::Rgba pixels;
};

enum class SurfaceKind { Retained, Direct, Bitmap, Print };

struct SurfaceState {
  SurfaceKind kind = SurfaceKind::Retained;
  Window window = 0;
  int32_t bitmap = 0;
  int32_t width = 0, height = 0;
  gfx::DrawList own;     // direct drawing and the printed page
  gfx::DrawList* list = nullptr;
  Tools* tools = nullptr;
  Tools own_tools;
  std::string path;      // the printed page's file
};

struct Capture {
  MouseProc proc;
  int32_t mask = 0;
};

// A press being followed: where it began, with which keys, and whether it became a drag.
struct Press {
  int32_t button = 0;  // kit's button code, 0 none
  int32_t x = 0, y = 0;
  int32_t keys = 0;
  bool dragging = false;
  bool cancelled = false;
  bool band = false;   // a rubber band is drawn
  int32_t band_x = 0, band_y = 0;
};

struct DrawState {
  std::map<Window, Picture> windows;
  std::map<int32_t, Bitmap> bitmaps;
  int32_t next_bitmap = 1;
  std::map<Surface, SurfaceState> surfaces;
  Surface next_surface = 1;
  std::map<Window, Capture> captures;
  Press press;
  std::string save_problem;  // why the last bitmap could not be written
};

DrawState D;

Picture& window_picture(Window w) {
  if (w != detail::main_handle() || !window_exists(w))
    usage_error("window " + std::to_string(w) + " has no drawing area (only the main window draws)");
  return D.windows[w];
}

SurfaceState& surface(Surface s) {
  auto it = D.surfaces.find(s);
  if (it == D.surfaces.end()) usage_error("surface " + std::to_string(s) + " is not open");
  return it->second;
}

// A surface draws into its window's or bitmap's list, or into a list of its own (direct
// drawing, the printed page).
Surface open_surface(SurfaceState st) {
  const Surface s = D.next_surface++;
  SurfaceState& made = D.surfaces[s] = std::move(st);
  if (!made.list) made.list = &made.own;
  if (!made.tools) made.tools = &made.own_tools;
  made.list->aspect = static_cast<double>(made.width) / std::max(1, made.height);
  return s;
}

// Portions (y down) to the list's units (y up).
gfx::Pt at(double x, double y) { return {x, 1 - y}; }

gfx::Style pen_style_of(const Pen& p) {
  gfx::Style s;
  s.colour = p.colour & 0xFFFFFF;
  s.line_type = p.style == pen_style::dashed ? gfx::LineType::Dashed
                : p.style == pen_style::dotted ? gfx::LineType::Dotted
                                               : gfx::LineType::Solid;
  s.line_width = p.width;
  s.pixel_width = p.pixels;
  return s;
}

void add_fill(SurfaceState& st, std::vector<gfx::Pt> pts) {
  if (st.tools->brush < 0) return;
  gfx::Command c;
  c.kind = gfx::CmdKind::Polygon;
  c.style.colour = st.tools->brush & 0xFFFFFF;
  c.fill = gfx::FillKind::Solid;
  c.pts = std::move(pts);
  st.list->commands.push_back(std::move(c));
}

void add_stroke(SurfaceState& st, std::vector<gfx::Pt> pts) {
  gfx::Command c;
  c.kind = gfx::CmdKind::Polyline;
  c.style = pen_style_of(st.tools->pen);
  c.pts = std::move(pts);
  st.list->commands.push_back(std::move(c));
}

// A filled and outlined shape: the brush in force fills it, the pen draws its edge.
void add_shape(SurfaceState& st, std::vector<gfx::Pt> pts) {
  add_fill(st, pts);
  pts.push_back(pts.front());
  add_stroke(st, std::move(pts));
}

// The font of a surface as the list draws it: family code, style bits, size in pixels.
struct ListFont {
  int32_t family = 1;
  int32_t style = 0;
  double pixels = 12;
  double angle = 0;
  bool symbol = false;
};

ListFont list_font(const SurfaceState& st) {
  ListFont f;
  if (st.tools->font == 0) return f;
  const FontData d = font_data(st.tools->font);
  std::string face = d.face;
  lower_case(face);
  f.symbol = face == "symbol";
  // Only DejaVu is pinned here: fixed-pitch and serif faces get their DejaVu member.
  if (face.find("courier") != std::string::npos || face.find("mono") != std::string::npos ||
      face.find("fixed") != std::string::npos || face.find("consol") != std::string::npos)
    f.family = 3;
  else if (face.find("times") != std::string::npos || face.find("serif") != std::string::npos ||
           face.find("roman") != std::string::npos || face.find("georgia") != std::string::npos)
    f.family = 2;
  f.style = d.style;
  if (d.points > 0) f.pixels = d.points * screen_dpi / 72.0;
  f.angle = d.angle;
  return f;
}

// The Symbol face's letters are Greek: q is theta, m mu, l lambda.
std::string symbol_text(const std::string& cp1252) {
  static const char32_t lower_greek[26] = {U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι', U'ϕ', U'κ', U'λ', U'μ',
                                           U'ν', U'ο', U'π', U'θ', U'ρ', U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ'};
  static const char32_t upper_greek[26] = {U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι', U'ϑ', U'Κ', U'Λ', U'Μ',
                                           U'Ν', U'Ο', U'Π', U'Θ', U'Ρ', U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ'};
  std::string out;
  for (char ch : cp1252) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 'a' && b <= 'z') out += gfx::utf8_encode(std::u32string(1, lower_greek[b - 'a']));
    else if (b >= 'A' && b <= 'Z') out += gfx::utf8_encode(std::u32string(1, upper_greek[b - 'A']));
    else out += to_utf8(std::string(1, ch));
  }
  return out;
}

// A label may name a file in the system's bytes.
std::string shown_text(const ListFont& f, const std::string& text) {
  return f.symbol ? symbol_text(text) : mixed_to_utf8(text);
}

void show(Window w) { be().show_picture(window_picture(w).list); }

// --- mouse --------------------------------------------------------------------------------

int32_t keys_of(int32_t buttons) {
  int32_t k = 0;
  if (buttons & mouse::left) k |= mouse_keys::left;
  if (buttons & mouse::right) k |= mouse_keys::right;
  if (buttons & mouse::middle) k |= mouse_keys::middle;
  if (buttons & mouse::shift) k |= mouse_keys::shift;
  if (buttons & mouse::control) k |= mouse_keys::control;
  return k;
}

constexpr int32_t key_bits = mouse_keys::shift | mouse_keys::control;

// The rubber band: a rectangle drawn with an inverting pen, so drawing it again removes it.
void draw_band(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const auto [w, h] = be().drawing_area_size();
  if (w <= 0 || h <= 0) return;
  gfx::DrawList band;
  band.aspect = static_cast<double>(w) / h;
  gfx::Command c;
  c.kind = gfx::CmdKind::Polyline;
  c.style.colour = 0xFFFFFF;
  c.style.mode = gfx::DrawMode::Xor;
  c.style.pixel_width = true;
  const double ax = (x1 + 0.5) / w, bx = (x2 + 0.5) / w, ay = (y1 + 0.5) / h, by = (y2 + 0.5) / h;
  c.pts = {at(ax, ay), at(bx, ay), at(bx, by), at(ax, by), at(ax, ay)};
  band.commands.push_back(c);
  be().show_picture(band);
}

void erase_band() {
  if (!D.press.band) return;
  draw_band(D.press.x, D.press.y, D.press.band_x, D.press.band_y);
  D.press.band = false;
}

void deliver(Window w, int32_t code, int32_t x, int32_t y, int32_t ex, int32_t ey, int32_t keys) {
  auto it = D.captures.find(w);
  if (it == D.captures.end() || !(it->second.mask & code)) return;
  MouseEvent e;
  e.code = code;
  e.x = x, e.y = y, e.end_x = ex, e.end_y = ey;
  e.window = w;
  e.left = std::min(x, ex), e.right = std::max(x, ex), e.top = std::min(y, ey), e.bottom = std::max(y, ey);
  e.keys = keys;
  // A copy: the procedure may capture again or release its window.
  MouseProc proc = it->second.proc;
  proc(e);
}

void mouse_message(const Message& m) {
  // Marks made in text windows.
  if (m.win != 0) {
    if (m.kind == MsgKind::MouseButUp && window_exists(m.win)) deliver(m.win, mouse_code::mark_drag, 0, 0, 0, 0, 0);
    return;
  }
  const Window w = detail::main_handle();
  Press& p = D.press;
  const int32_t keys = keys_of(m.buttons);
  switch (m.kind) {
    case MsgKind::MouseButDown:
      if (m.value1 != mouse::button_left && m.value1 != mouse::button_middle && m.value1 != mouse::button_right)
        return;  // wheel turns
      if (p.button != 0) {
        // Another button during a press: the press ends without an event.
        erase_band();
        p.cancelled = true;
        return;
      }
      p = Press{};
      p.button = m.value1;
      p.x = m.x, p.y = m.y;
      p.keys = keys & key_bits;
      return;
    case MsgKind::MouseMove:
      deliver(w, mouse_code::move, m.x, m.y, m.x, m.y, keys);
      if (p.button != mouse::button_left || p.cancelled) return;
      if ((keys & key_bits) != p.keys) {
        erase_band();
        p.cancelled = true;
        return;
      }
      if (!p.dragging && std::max(std::abs(m.x - p.x), std::abs(m.y - p.y)) > qi::drag_distance()) p.dragging = true;
      if (p.dragging && D.captures.count(w) && (D.captures[w].mask & mouse_code::left_drag)) {
        erase_band();
        draw_band(p.x, p.y, m.x, m.y);
        p.band = true;
        p.band_x = m.x, p.band_y = m.y;
      }
      return;
    case MsgKind::MouseButUp: {
      if (p.button == 0) return;
      const Press done = p;
      if (m.value1 != done.button) {
        erase_band();
        p.cancelled = true;
        if (!(m.buttons & (mouse::left | mouse::middle | mouse::right))) p = Press{};
        return;
      }
      erase_band();
      p = Press{};
      if (done.cancelled || (keys & key_bits) != done.keys) return;
      const int32_t held = done.keys | (done.button == mouse::button_left ? mouse_keys::left
                                        : done.button == mouse::button_right ? mouse_keys::right
                                                                             : mouse_keys::middle);
      const bool far = std::max(std::abs(m.x - done.x), std::abs(m.y - done.y)) > qi::drag_distance();
      if (done.button == mouse::button_left)
        deliver(w, far ? mouse_code::left_drag : mouse_code::left_click, done.x, done.y, m.x, m.y, held);
      else if (done.button == mouse::button_right)
        deliver(w, mouse_code::right_click, done.x, done.y, m.x, m.y, held);
      else
        deliver(w, mouse_code::middle_click, done.x, done.y, m.x, m.y, held);
      return;
    }
    default: return;
  }
}

void reset_drawing() { D = DrawState{}; }

struct Installer {
  Installer() {
    detail::hooks().mouse = mouse_message;
    detail::hooks().replay = [](Window w) {
      if (D.windows.count(w)) show(w);
    };
    detail::hooks().reset = reset_drawing;
  }
};
const Installer installer;

// A time as year, month, weekday, day, hour, minute, second, millisecond (local time).
FileTime file_time(const struct timespec& t) {
  std::tm tm{};
  const std::time_t s = t.tv_sec;
  localtime_r(&s, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_wday, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int32_t>(t.tv_nsec / 1000000)};
}

}  // namespace

// --- surfaces ----------------------------------------------------------------------------

namespace {
// A surface on the window's retained picture, at the drawing area's size now.
Surface picture_surface(Window window, Picture& pic) {
  const auto [w, h] = be().drawing_area_size();
  SurfaceState st;
  st.kind = SurfaceKind::Retained;
  st.window = window;
  st.width = w, st.height = h;
  st.list = &pic.list;
  st.tools = &pic.tools;
  return open_surface(std::move(st));
}
}  // namespace

Surface begin_picture(Window window) {
  Picture& pic = window_picture(window);
  pic.list.commands.clear();
  gfx::Command clear;
  clear.kind = gfx::CmdKind::Clear;
  clear.style.colour = detail::main_background();
  pic.list.commands.push_back(clear);
  return picture_surface(window, pic);
}

Surface add_to_picture(Window window) {
  Picture& pic = window_picture(window);
  if (pic.list.commands.empty()) return begin_picture(window);
  return picture_surface(window, pic);
}

void end_picture(Surface s) {
  SurfaceState& st = surface(s);
  if (st.kind != SurfaceKind::Retained) usage_error("surface " + std::to_string(s) + " is not a window's picture");
  const Window w = st.window;
  D.surfaces.erase(s);
  if (window_exists(w)) show(w);
}

Surface begin_direct(Window window) {
  Picture& pic = window_picture(window);
  const auto [w, h] = be().drawing_area_size();
  SurfaceState st;
  st.kind = SurfaceKind::Direct;
  st.window = window;
  st.width = w, st.height = h;
  st.tools = &pic.tools;
  return open_surface(std::move(st));
}

void end_direct(Surface s) {
  SurfaceState& st = surface(s);
  if (st.kind != SurfaceKind::Direct) usage_error("surface " + std::to_string(s) + " is not direct drawing");
  // Drawn over the shown picture only: the retained picture does not keep it.
  if (window_exists(st.window)) be().show_picture(st.own);
  D.surfaces.erase(s);
}

const gfx::DrawList& window_list(Window window) { return window_picture(window).list; }

gfx::Rgba window_pixels(Window window) {
  window_picture(window);
  return be().window_picture();
}

void set_drawing_size(Window window, int32_t width, int32_t height) {
  window_picture(window);
  qi::set_drawing_area(width, height);
}

std::pair<int32_t, int32_t> drawing_size(Window window) {
  window_picture(window);
  return be().drawing_area_size();
}

// --- tools --------------------------------------------------------------------------------

void set_pen(Surface s, int32_t colour, int32_t style, double width_portions, int32_t width_pixels) {
  Pen& p = surface(s).tools->pen;
  p.colour = colour;
  p.style = style;
  if (width_portions > 0) {
    p.width = width_portions * 1000;  // the list's widths are pixels of a 1000-pixel-high surface
    p.pixels = false;
  } else {
    p.width = width_pixels > 0 ? width_pixels : 1;
    p.pixels = true;
  }
}

void set_brush(Surface s, int32_t colour) { surface(s).tools->brush = colour; }

void set_font(Surface s, int32_t font) {
  if (font != 0) font_data(font);  // a programming error when unknown
  surface(s).tools->font = font;
}

// --- primitives --------------------------------------------------------------------------

// Lines of one pen drawn one after the other (a curve drawn segment by segment, the arms of
// its markers) are one command of several polylines: two points a line, not a command.
void line(Surface s, double x1, double y1, std::optional<double> x2, std::optional<double> y2) {
  SurfaceState& st = surface(s);
  const gfx::Style style = pen_style_of(st.tools->pen);
  std::vector<gfx::Command>& cs = st.list->commands;
  gfx::Command* run = cs.empty() ? nullptr : &cs.back();
  if (run && (run->kind != gfx::CmdKind::Polyline || !(run->style == style) ||
              (run->ends.empty() && run->pts.size() != 2)))
    run = nullptr;
  if (!run) return add_stroke(st, {at(x1, y1), at(x2.value_or(x1), y2.value_or(y1))});
  if (run->ends.empty()) run->ends.push_back(run->pts.size());
  run->pts.push_back(at(x1, y1));
  run->pts.push_back(at(x2.value_or(x1), y2.value_or(y1)));
  run->ends.push_back(run->pts.size());
}

void rectangle(Surface s, double x1, double y1, std::optional<double> x2, double y2) {
  SurfaceState& st = surface(s);
  // Without its second x: as wide in pixels as it is high.
  const double xb = x2 ? *x2 : x1 + std::abs(y2 - y1) * st.height / std::max(1, st.width);
  add_shape(st, {at(x1, y1), at(xb, y1), at(xb, y2), at(x1, y2)});
}

// A circle is a disc of the list: a run of circles of one size, brush and pen (a curve's
// markers) is one command that keeps their centres, not their outlines.
void circle(Surface s, double x, double y, double radius) {
  SurfaceState& st = surface(s);
  const double ry = radius, rx = radius * st.height / std::max(1, st.width);
  const int32_t fill = st.tools->brush < 0 ? -1 : st.tools->brush & 0xFFFFFF;
  const gfx::Style edge = pen_style_of(st.tools->pen);
  std::vector<gfx::Command>& cs = st.list->commands;
  if (cs.empty() || cs.back().kind != gfx::CmdKind::Discs || cs.back().radius_x != rx || cs.back().radius_y != ry ||
      cs.back().fill_colour != fill || !(cs.back().style == edge)) {
    gfx::Command c;
    c.kind = gfx::CmdKind::Discs;
    c.style = edge;
    c.radius_x = rx;
    c.radius_y = ry;
    c.fill_colour = fill;
    cs.push_back(std::move(c));
  }
  cs.back().pts.push_back({x, y});  // y down: the outline's points are those it always was
}

namespace {
std::vector<gfx::Pt> points(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (xs.size() != ys.size()) usage_error("a polygon needs as many y as x (" + std::to_string(xs.size()) + " x, " +
                                          std::to_string(ys.size()) + " y)");
  std::vector<gfx::Pt> pts;
  pts.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) pts.push_back(at(xs[i], ys[i]));
  return pts;
}
}  // namespace

void polygon(Surface s, const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<gfx::Pt> pts = points(xs, ys);
  if (pts.size() >= 2) add_shape(surface(s), std::move(pts));
}

void polyline(Surface s, const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<gfx::Pt> pts = points(xs, ys);
  if (pts.size() >= 2) add_stroke(surface(s), std::move(pts));
}

void text(Surface s, const std::string& t, double x, double y, int32_t colour, int32_t background) {
  SurfaceState& st = surface(s);
  const ListFont f = list_font(st);
  const std::string shown = shown_text(f, t);
  const qi::TextBox box = qi::text_box(f.family, f.style, f.pixels, shown);
  const double w = std::max(1, st.width), h = std::max(1, st.height);
  // The top-left corner in pixels; the text's baseline lies its ascent below it, turned with it.
  const double a = f.angle * pi / 180;
  const double px = x * w, py = y * h;
  auto corner = [&](double along, double down) {
    return at((px + along * std::cos(a) + down * std::sin(a)) / w, (py - along * std::sin(a) + down * std::cos(a)) / h);
  };
  if (background >= 0) {
    gfx::Command c;
    c.kind = gfx::CmdKind::Polygon;
    c.style.colour = background & 0xFFFFFF;
    c.fill = gfx::FillKind::Solid;
    c.pts = {corner(0, 0), corner(box.width, 0), corner(box.width, box.height), corner(0, box.height)};
    st.list->commands.push_back(std::move(c));
  }
  gfx::Command c;
  c.kind = gfx::CmdKind::Text;
  c.style.colour = colour & 0xFFFFFF;
  c.pts = {corner(0, box.ascent)};
  c.size = f.pixels / h;
  c.text = shown;
  c.font_family = f.family;
  c.font_style = f.style;
  c.rotation = f.angle;
  st.list->commands.push_back(std::move(c));
}

std::pair<double, double> text_extent(Surface s, const std::string& t) {
  SurfaceState& st = surface(s);
  const ListFont f = list_font(st);
  const qi::TextBox box = qi::text_box(f.family, f.style, f.pixels, shown_text(f, t));
  return {box.width / std::max(1, st.width), box.height / std::max(1, st.height)};
}

// --- mouse ---------------------------------------------------------------------------------

void capture_mouse(Window window, MouseProc proc, int32_t mask) {
  if (!window_exists(window)) usage_error("window " + std::to_string(window) + " does not exist");
  D.captures[window] = Capture{std::move(proc), mask};
  be().queue().enable(MsgKind::MouseMove, true);
  be().queue().enable(MsgKind::MouseButUp, true);
}

void release_mouse(Window window) {
  D.captures.erase(window);
  if (window == detail::main_handle()) {
    erase_band();
    D.press = Press{};
  }
}

std::pair<double, double> to_portions(Window window, int32_t x, int32_t y) { return {x_to_portion(window, x), y_to_portion(window, y)}; }

double x_to_portion(Window window, int32_t x) {
  const auto [w, h] = drawing_size(window);
  return static_cast<double>(x) / std::max(1, w);
}

double y_to_portion(Window window, int32_t y) {
  const auto [w, h] = drawing_size(window);
  return static_cast<double>(y) / std::max(1, h);
}

std::string marked_lines(Window window) {
  if (!qi::text_window_open(window)) usage_error("window " + std::to_string(window) + " is not an open text window");
  return from_utf8(qi::text_window_marked(window));
}

void cancel_mark(Window window) {
  if (qi::text_window_open(window)) qi::text_window_unmark(window);
}

// --- bitmaps and the printer ----------------------------------------------------------------

int32_t make_bitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    usage_error("a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be made");
  const int32_t id = D.next_bitmap++;
  Bitmap& b = D.bitmaps[id];
  b.width = width, b.height = height;
  b.pixels = qt::rasterise(gfx::DrawList{}, width, height);
  return id;
}

namespace {
Bitmap& bitmap(int32_t id) {
  auto it = D.bitmaps.find(id);
  if (it == D.bitmaps.end()) usage_error("no bitmap " + std::to_string(id));
  return it->second;
}
}  // namespace

Surface begin_bitmap(int32_t id) {
  Bitmap& b = bitmap(id);
  b.picture.list.commands.clear();
  gfx::Command clear;
  clear.kind = gfx::CmdKind::Clear;
  clear.style.colour = 0xFFFFFF;
  b.picture.list.commands.push_back(clear);
  SurfaceState st;
  st.kind = SurfaceKind::Bitmap;
  st.bitmap = id;
  st.width = b.width, st.height = b.height;
  st.list = &b.picture.list;
  st.tools = &b.picture.tools;
  return open_surface(std::move(st));
}

void end_bitmap(Surface s) {
  SurfaceState& st = surface(s);
  if (st.kind != SurfaceKind::Bitmap) usage_error("surface " + std::to_string(s) + " is not a bitmap's");
  Bitmap& b = bitmap(st.bitmap);
  qt::replay(b.picture.list, b.pixels, b.width, b.height);
  D.surfaces.erase(s);
}

const gfx::DrawList& bitmap_list(int32_t id) { return bitmap(id).picture.list; }
gfx::Rgba bitmap_picture(int32_t id) { return bitmap(id).pixels; }

bool save_bitmap(int32_t id, const std::string& path) {
  const Bitmap& b = bitmap(id);
  const fio::Status st = fio::write_file_atomic(path, gfx::write_bmp(b.pixels), true);
  D.save_problem = st.ok() ? std::string() : fio::failure_reason(st);
  be().log().add("bitmap", "save " + path + (st.ok() ? "" : " | failed"));
  return st.ok();
}

std::string save_problem() { return D.save_problem; }

Surface begin_print(const std::string& caption) {
  std::string path;
  be().log().add("print", "start " + mixed_to_utf8(caption));
  if (be().scripted()) {
    const ScriptStep& st = be().take_answer("the print dialog \"" + mixed_to_utf8(caption) + "\"");
    if (st.int_arg(0) == 0) return 0;
    path = st.text_arg(1);
  } else {
    path = qi::choose_file(true, to_utf8(caption), "", "PostScript|*.ps|", "print.ps", false);
    if (path.empty()) return 0;
  }
  // A page over a file the program has loaded is refused before anything is drawn.
  if (!fio::pass_write_gate(path).ok()) return 0;
  SurfaceState st;
  st.kind = SurfaceKind::Print;
  st.width = page_width, st.height = page_height;
  st.path = path;
  return open_surface(std::move(st));
}

fio::Status end_print(Surface s) {
  SurfaceState& st = surface(s);
  if (st.kind != SurfaceKind::Print) usage_error("surface " + std::to_string(s) + " is not a printed page");
  const fio::Status written = fio::write_file_atomic(st.path, gfx::write_postscript(st.own, false), true);
  be().log().add("print", "end " + st.path + (written.ok() ? "" : " | failed"));
  D.surfaces.erase(s);
  return written;
}

// --- clipboard and files ----------------------------------------------------------------------

void copy_to_clipboard(const std::string& text) {
  qi::set_clipboard(to_utf8(text));
  be().log().add("clipboard", std::to_string(text.size()) + " bytes");
}

std::string clipboard_text() { return from_utf8(qi::clipboard()); }

std::vector<std::string> list_directory(const std::string& pattern) {
  const auto [dir, name] = os::split_start_name(pattern);
  return os::list_files(dir.empty() ? "." : dir, name.empty() ? "*" : name);
}

bool file_times(const std::string& path, FileTime& created, FileTime& accessed, FileTime& written) {
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  auto ts = [](const struct statx_timestamp& t) {
    struct timespec s {};
    s.tv_sec = t.tv_sec;
    s.tv_nsec = t.tv_nsec;
    return s;
  };
  // Where the file system keeps no birth time, the last change of the file's status stands in.
  created = file_time(ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime));
  accessed = file_time(ts(sx.stx_atime));
  written = file_time(ts(sx.stx_mtime));
  return true;
}

bool copy_file(const std::string& from, const std::string& to) { return os::copy_file(from, to); }

int32_t delete_files(const std::string& pattern) {
  const auto [dir, name] = os::split_start_name(pattern);
  int32_t n = 0;
  for (const std::string& f : list_directory(pattern))
    if (os::delete_file(dir.empty() ? f : dir + "/" + f)) ++n;
  return n;
}

int32_t start_program(const std::string& line, bool wait) {
  os::CommandFlags flags;
  flags.wait = wait;
  be().log().add("command", line);
  return os::run_command(line, flags, nullptr, [] { be().pump(); });
}

}  // namespace kit::items
