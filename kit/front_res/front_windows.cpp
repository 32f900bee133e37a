#include "kit/front_res/front_windows.h"

#include <map>

#include "kit/core/dialog_model.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/windows.h"

namespace kit::res {

namespace {

struct Bitmap {
  gfx::Rgba picture;
};

// The affine map from target fractions to user units when a window was last updated.
struct UnitMap {
  gfx::Pt origin{0, 0}, far{1, 1};  // user units at fractions (0, 0) and (1, 1)
};

struct WindowsState {
  std::map<int32_t, Bitmap> bitmaps;
  int32_t next_bitmap = 1;
  std::map<int32_t, UnitMap> units;
};

WindowsState& ws() {
  static WindowsState s;
  return s;
}

Bitmap& bitmap_of(int32_t handle) {
  auto it = ws().bitmaps.find(handle);
  if (it == ws().bitmaps.end()) usage_error("no bitmap " + std::to_string(handle));
  return it->second;
}

// What was drawn into the bitmap's target since, drawn onto its picture.
void flush_bitmap(int32_t handle) {
  Bitmap& b = bitmap_of(handle);
  if (!graphics().has_target(gfx::TargetKind::Bitmap, handle)) return;
  graphics().push(gfx::TargetKind::Bitmap, handle);  // the current target stays
  gfx::Target& t = graphics().current();
  if (!t.list.commands.empty()) draw_onto(t.list, b.picture);
  t.list.clear();
  graphics().pop();
}

}  // namespace

void put_toolbar(int32_t window, int32_t position, int32_t toolbar) { qt::win::show_toolbar(window, position, toolbar); }
int32_t toolbar_at(int32_t window, int32_t position) { return qt::win::toolbar_at(window, position); }
std::string toolbar_contents(int32_t window, int32_t position) { return qt::win::toolbar_dump(window, position); }

void command_enable(int32_t window, int32_t command, bool on) { qt::win::command_enable(window, command, on); }
bool command_is_enabled(int32_t window, int32_t command) { return qt::win::command_enabled(window, command); }
void command_check(int32_t window, int32_t command, bool on) { qt::win::command_check(window, command, on); }
bool command_is_checked(int32_t window, int32_t command) { return qt::win::command_checked(window, command); }

void set_cursor(int32_t window, CursorShape shape) {
  qt::win::set_cursor(window, static_cast<qt::win::Cursor>(static_cast<int32_t>(shape)));
}
CursorShape cursor_shape(int32_t window) {
  return static_cast<CursorShape>(static_cast<int32_t>(qt::win::cursor(window)));
}

int32_t open_drawing_window(const ChildWindow& spec) {
  qt::win::ChildSpec c;
  c.title = spec.title;
  c.x = spec.x;
  c.y = spec.y;
  c.width = spec.width;
  c.height = spec.height;
  c.menu = spec.menu;
  c.status = spec.status_parts;
  c.pane_dialog = spec.pane_dialog;
  c.pane_width = spec.pane_width;
  return qt::win::open_window(c);
}

void close_drawing_window(int32_t window) {
  if (graphics().has_target(gfx::TargetKind::Window, window)) graphics().drop_target(gfx::TargetKind::Window, window);
  ws().units.erase(window);
  qt::win::close_window(window);
}

bool drawing_window_open(int32_t window) { return qt::win::window_open(window); }
void put_window_title(int32_t window, const std::string& title) { qt::win::set_title(window, title); }
std::string window_title(int32_t window) { return qt::win::title(window); }
std::pair<int32_t, int32_t> window_position(int32_t window) { return qt::win::position(window); }
void window_status_parts(int32_t window, const std::vector<int32_t>& widths) { qt::win::status_parts(window, widths); }
void window_status_text(int32_t window, int32_t part, const std::string& text) {
  qt::win::status_text(window, part, text);
}
std::string window_status_contents(int32_t window, int32_t part) { return qt::win::status_text(window, part); }

void select_window(int32_t window) {
  auto [w, h] = qt::win::drawing_size(window);
  gfx::TargetRef t = graphics().select(gfx::TargetKind::Window, window, std::max(1, w), std::max(1, h));
  t->width = std::max(1, w);  // follows the window's size
  t->height = std::max(1, h);
  t->list.aspect = static_cast<double>(t->width) / t->height;
}

void update_window(int32_t window) {
  gfx::Graphics& g = graphics();
  ws().units[window] = UnitMap{g.to_user({0, 0}), g.to_user({1, 1})};
  if (!g.has_target(gfx::TargetKind::Window, window)) return;
  g.push(gfx::TargetKind::Window, window);  // the current target stays
  gfx::Target& t = g.current();
  if (!t.list.commands.empty()) qt::win::draw(window, t.list);
  t.list.clear();
  g.pop();
}

void draw_on_window(int32_t window, const gfx::DrawList& list) { qt::win::draw(window, list); }
gfx::Rgba window_picture(int32_t window) { return qt::win::picture(window); }
std::pair<int32_t, int32_t> window_drawing_size(int32_t window) { return qt::win::drawing_size(window); }

gfx::Pt window_to_units(int32_t window, int32_t x, int32_t y) {
  auto [w, h] = qt::win::drawing_size(window);
  const double fx = static_cast<double>(x) / std::max(1, w);
  const double fy = 1.0 - static_cast<double>(y) / std::max(1, h);
  auto it = ws().units.find(window);
  const UnitMap m = it == ws().units.end() ? UnitMap{} : it->second;
  return {m.origin.x + fx * (m.far.x - m.origin.x), m.origin.y + fy * (m.far.y - m.origin.y)};
}

int32_t create_bitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    usage_error("a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  const int32_t handle = ws().next_bitmap++;
  Bitmap& b = ws().bitmaps[handle];
  b.picture = render_picture(gfx::DrawList{}, width, height);
  return handle;
}

void select_bitmap(int32_t bitmap) {
  Bitmap& b = bitmap_of(bitmap);
  gfx::TargetRef t = graphics().select(gfx::TargetKind::Bitmap, bitmap, b.picture.width, b.picture.height);
  t->list.aspect = static_cast<double>(b.picture.width) / b.picture.height;
}

void put_bitmap(int32_t bitmap, int32_t window, int32_t x, int32_t y) {
  flush_bitmap(bitmap);
  qt::win::put_picture(window, bitmap_of(bitmap).picture, x, y);
}

void destroy_bitmap(int32_t bitmap) {
  bitmap_of(bitmap);
  if (graphics().has_target(gfx::TargetKind::Bitmap, bitmap)) graphics().drop_target(gfx::TargetKind::Bitmap, bitmap);
  ws().bitmaps.erase(bitmap);
}

bool bitmap_exists(int32_t bitmap) { return ws().bitmaps.count(bitmap) != 0; }

gfx::Rgba bitmap_picture(int32_t bitmap) {
  flush_bitmap(bitmap);
  return bitmap_of(bitmap).picture;
}

void finish_windows() { ws() = WindowsState{}; }

}  // namespace kit::res
