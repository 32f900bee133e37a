/*
 * Keeps deferred drawing for windows, off-screen bitmaps and picture fields, and passes toolbar,
 * command, cursor and status calls on to the Qt layer. A select call makes something the graphics
 * target, commands gather in that target's list, and a later call replays the list onto a retained
 * picture and clears it. Bitmap pictures, field pictures and unit maps live in one shared state
 * object, which finish_windows resets. update_window also records the units that window_to_units
 * later applies to mouse positions. The file, colour, hard-copy and viewer dialogs log their
 * request first, then take the answer from a running script or else from a real dialog.
 */
#include "kit/front_res/front_windows.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "kit/core/dialog_model.h"
#include "kit/core/os.h"
#include "kit/qt/backend.h"
#include "kit/qt/item_windows.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/windows.h"
#include "runtime/input_file.h"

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
  // Counts up from 1 and is not wound back when a bitmap is destroyed, so a stale handle is
  // reported as unknown instead of reaching a newer bitmap. Only finish_windows restarts it.
  int32_t next_bitmap = 1;
  // Keyed by window number; written by update_window, erased by close_drawing_window.
  std::map<int32_t, UnitMap> units;
  // Keyed by field_target's combined number, not by the bare field number.
  std::map<int32_t, gfx::Rgba> fields;  // pictures of picture fields drawn into
};

WindowsState& ws() {
  static WindowsState s;
  return s;
}

// The reference stays good while other bitmaps come and go, because map nodes do not move; it ends
// with destroy_bitmap or finish_windows.
Bitmap& bitmap_of(int32_t handle) {
  auto it = ws().bitmaps.find(handle);
  if (it == ws().bitmaps.end()) usage_error("no bitmap " + std::to_string(handle));
  return it->second;
}

// What was drawn into the bitmap's target since, drawn onto its picture.
void flush_bitmap(int32_t handle) {
  // Looked up before the target test, so an unknown handle is an error even when nothing was ever
  // drawn.
  Bitmap& b = bitmap_of(handle);
  // A bitmap that was never selected has no target, and its stored picture is already up to date.
  if (!graphics().has_target(gfx::TargetKind::Bitmap, handle)) return;
  graphics().push(gfx::TargetKind::Bitmap, handle);  // the current target stays
  gfx::Target& t = graphics().current();
  if (!t.list.commands.empty()) draw_onto(t.list, b.picture);
  // Without the clear, the next flush would replay the same commands a second time.
  t.list.clear();
  graphics().pop();
}

}  // namespace

void put_toolbar(int32_t window, int32_t position, int32_t toolbar) { qt::win::put_toolbar(window, position, toolbar); }
int32_t toolbar_at(int32_t window, int32_t position) { return qt::win::toolbar_at(window, position); }
std::string toolbar_contents(int32_t window, int32_t position) { return qt::win::toolbar_contents(window, position); }

void command_enable(int32_t window, int32_t command, bool on) { qt::win::command_enable(window, command, on); }
bool command_is_enabled(int32_t window, int32_t command) { return qt::win::command_is_enabled(window, command); }
void command_check(int32_t window, int32_t command, bool on) { qt::win::command_check(window, command, on); }
bool command_is_checked(int32_t window, int32_t command) { return qt::win::command_is_checked(window, command); }

void set_cursor(int32_t window, CursorShape shape) {
  // The number passes through unchanged, so CursorShape and qt::win::Cursor must keep the same
  // values for the same shapes; cursor_shape relies on this in the other direction.
  qt::win::set_cursor(window, static_cast<qt::win::Cursor>(static_cast<int32_t>(shape)));
}
CursorShape cursor_shape(int32_t window) {
  return static_cast<CursorShape>(static_cast<int32_t>(qt::win::cursor_shape(window)));
}

// Copies the description member by member, so a member added to ChildWindow has no effect until it
// is copied here too.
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
  c.gl = spec.gl;
  return qt::win::open_drawing_window(c);
}

// What is kept under the window's number goes first, the window itself last. Drawing not yet
// replayed by update_window is dropped with the target, and a GL selection pointing at this window
// falls back to 0.
void close_drawing_window(int32_t window) {
  if (graphics().has_target(gfx::TargetKind::Window, window)) graphics().drop_target(gfx::TargetKind::Window, window);
  ws().units.erase(window);
  if (selected_gl_window() == window) select_gl_window(0);
  qt::win::close_drawing_window(window);
}

bool drawing_window_open(int32_t window) { return qt::win::drawing_window_open(window); }
void put_window_title(int32_t window, const std::string& title) { qt::win::put_window_title(window, title); }
std::string window_title(int32_t window) { return qt::win::window_title(window); }
std::pair<int32_t, int32_t> window_position(int32_t window) { return qt::win::window_position(window); }
void window_status_parts(int32_t window, const std::vector<int32_t>& widths) { qt::win::window_status_parts(window, widths); }
void window_status_text(int32_t window, int32_t part, const std::string& text) {
  qt::win::window_status_text(window, part, text);
}
std::string window_status_contents(int32_t window, int32_t part) { return qt::win::window_status_contents(window, part); }

void select_window(int32_t window) {
  // A drawing area can measure 0 pixels; the minimum of 1 keeps the aspect division below defined.
  // An 800 x 400 area gives aspect 2, an empty one 1.
  auto [w, h] = qt::win::window_drawing_size(window);
  gfx::TargetRef t = graphics().select(gfx::TargetKind::Window, window, std::max(1, w), std::max(1, h));
  t->width = std::max(1, w);  // follows the window's size
  t->height = std::max(1, h);
  t->list.aspect = static_cast<double>(t->width) / t->height;
}

void update_window(int32_t window) {
  gfx::Graphics& g = graphics();
  // Stored before the target test, so a window that was never selected still gets a unit map. The
  // units are those in force at the call, read before the push changes the current target.
  ws().units[window] = UnitMap{g.to_user({0, 0}), g.to_user({1, 1})};
  if (!g.has_target(gfx::TargetKind::Window, window)) return;
  g.push(gfx::TargetKind::Window, window);  // the current target stays
  gfx::Target& t = g.current();
  if (!t.list.commands.empty()) qt::win::draw_on_window(window, t.list);
  t.list.clear();
  g.pop();
}

void draw_on_window(int32_t window, const gfx::DrawList& list) { qt::win::draw_on_window(window, list); }
gfx::Rgba window_picture(int32_t window) { return qt::win::window_picture(window); }
std::pair<int32_t, int32_t> window_drawing_size(int32_t window) { return qt::win::window_drawing_size(window); }

// Turns pixels into fractions of the drawing area, then interpolates between the stored corners.
// Pixel y runs down and user y runs up, hence the 1 minus. In a 400 x 300 window with corners (0,
// 0) and (10, 20), pixel (100, 75) gives fractions 0.25 and 0.75, so the result is (2.5, 15).
// Positions outside the area extrapolate.
gfx::Pt window_to_units(int32_t window, int32_t x, int32_t y) {
  auto [w, h] = qt::win::window_drawing_size(window);
  const double fx = static_cast<double>(x) / std::max(1, w);
  const double fy = 1.0 - static_cast<double>(y) / std::max(1, h);
  auto it = ws().units.find(window);
  // A window not updated yet has no entry; the default map then returns plain fractions from 0 to
  // 1.
  const UnitMap m = it == ws().units.end() ? UnitMap{} : it->second;
  return {m.origin.x + fx * (m.far.x - m.origin.x), m.origin.y + fy * (m.far.y - m.origin.y)};
}

gfx::Pt window_to_plot(int32_t window, int32_t x, int32_t y, const pg::Plot& plot) {
  auto [w, h] = qt::win::window_drawing_size(window);
  const gfx::Box box = plot.plot_box();  // fractions of the window
  // Position within the plot box: 0 at its first edge, 1 at its second, beyond that range outside
  // the box. A box without extent yields 0, the axis start, instead of dividing by zero.
  auto along = [](double f, double b1, double b2) { return b2 != b1 ? (f - b1) / (b2 - b1) : 0; };
  const double px = along(static_cast<double>(x) / std::max(1, w), box.x1, box.x2);
  const double py = along(1.0 - static_cast<double>(y) / std::max(1, h), box.y1, box.y2);
  // A logarithmic axis interpolates the exponents: halfway between 1 and 1000 is 10 to the 1.5,
  // about 31.6, where a linear axis gives 500.5. With a limit at or below zero there is no
  // logarithm, so the linear formula applies.
  auto value = [](double p, double lo, double hi, bool log) {
    if (log && lo > 0 && hi > 0) return std::pow(10.0, std::log10(lo) + p * (std::log10(hi) - std::log10(lo)));
    return lo + p * (hi - lo);
  };
  return {value(px, plot.units_x1(), plot.units_x2(), plot.log_x()),
          value(py, plot.units_y1(), plot.units_y2(), plot.log_y())};
}

int32_t create_bitmap(int32_t width, int32_t height) {
  // Refusing empty sizes here is what lets select_bitmap divide by the height without a test.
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
  // Pending drawing must reach the picture first, or the window would show the bitmap as it was at
  // the previous flush.
  flush_bitmap(bitmap);
  qt::win::put_picture(window, bitmap_of(bitmap).picture, x, y);
}

void destroy_bitmap(int32_t bitmap) {
  // Called only for its check: destroying an unknown or already destroyed handle is a usage error.
  bitmap_of(bitmap);
  if (graphics().has_target(gfx::TargetKind::Bitmap, bitmap)) graphics().drop_target(gfx::TargetKind::Bitmap, bitmap);
  ws().bitmaps.erase(bitmap);
}

bool bitmap_exists(int32_t bitmap) { return ws().bitmaps.count(bitmap) != 0; }

gfx::Rgba bitmap_picture(int32_t bitmap) {
  flush_bitmap(bitmap);
  return bitmap_of(bitmap).picture;
}

namespace {

qt::Backend& be() { return qt::Backend::instance(); }

[[noreturn]] void answer_fault(const ScriptStep& st, const std::string& what) {
  usage_error("script line " + std::to_string(st.line) + ": " + what);
}

// The order must match HardCopyDriver, since an index here is cast straight to the enum and back:
// "svg" is index 3, as is HardCopyDriver::Svg. paper_words is tied to Paper in the same way.
const char* const driver_words[] = {"printer", "postscript", "eps", "svg", "hpgl", "dxf", "cgm",
                                    "bmp",     "pcx",        "png", "pdf", "wmf",  "emf"};
constexpr int32_t driver_count = int32_t(std::size(driver_words));
const char* const paper_words[] = {"a4", "letter", "a3"};

// A script's word for one of `words`: its index.
int32_t word_index(const ScriptStep& st, std::size_t arg, const char* const* words, int32_t count,
                   const std::string& what) {
  const std::string w = st.text_arg(arg);
  for (int32_t i = 0; i < count; ++i)
    if (w == words[i]) return i;
  answer_fault(st, "'" + w + "' is no " + what);
}

// Full paths split into their one directory and the names.
FileSelection split_selection(const std::vector<std::string>& paths, const ScriptStep* st) {
  FileSelection out;
  out.chosen = !paths.empty();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::filesystem::path p(paths[i]);
    const std::string dir = p.parent_path().string();
    if (i == 0) out.directory = dir;
    else if (dir != out.directory) {
      const std::string what = "the selection spans two directories: " + out.directory + " and " + dir;
      if (st) answer_fault(*st, what);
      usage_error(what);
    }
    out.names.push_back(p.filename().string());
  }
  return out;
}

}  // namespace

// The result contains NULs, so take its length from size(); read as a C string it stops after the
// directory. Without names it is the directory and one NUL.
std::string FileSelection::joined() const {
  std::string out = directory;
  out.push_back('\0');
  for (const std::string& n : names) {
    out += n;
    out.push_back('\0');
  }
  return out;
}

FileSelection select_files(const std::string& filter, const std::string& title, const std::string& start_dir) {
  be().log().add("files", title + " | " + filter);
  if (be().scripted()) {
    const ScriptStep& st = be().take_answer("the file dialog \"" + title + "\"");
    // Any first argument other than 1 counts as cancelled and returns an empty selection.
    if (st.int_arg(0) != 1) return {};
    if (!st.has(1)) answer_fault(st, "a chosen selection names at least one file");
    std::vector<std::string> paths(st.args.begin() + 1, st.args.end());
    return split_selection(paths, &st);
  }
  return split_selection(qt::win::choose_open_files(title, filter, start_dir), nullptr);
}

bool choose_colour(int32_t& colour, const std::string& title) {
  be().log().add("colour", title);
  // Stays negative when nothing is chosen; zero cannot mark that, because 0 is black, a valid
  // choice. `colour` is written only after a confirmed choice.
  int32_t got = -1;
  if (be().scripted()) {
    const ScriptStep& st = be().take_answer("the colour chooser \"" + title + "\"");
    if (st.int_arg(0) == 1) {
      got = st.int_arg(1);
      if (got < 0 || got > 0xFFFFFF) answer_fault(st, "colour " + st.args[1] + " is not 0 to 16777215");
    }
  } else {
    got = qt::items::choose_colour(title, colour);
  }
  if (got < 0) return false;
  colour = got;
  return true;
}

bool select_directory(const std::string& title, std::string& directory, bool change_current) {
  // The chooser works on a copy, so cancelling leaves the caller's directory as it was.
  std::string name = directory;
  if (!be().select_file(qt::file_flags::directory, "", title, name)) return false;
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(name, ec);
  // Normalising can leave a trailing slash: "/data/run/../out/" becomes "/data/out/", and the next
  // line trims it to "/data/out". The size test keeps the root "/" whole. If no absolute path can
  // be formed, the name is used as given.
  directory = ec ? name : abs.lexically_normal().string();
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (change_current) os::change_directory(directory);
  return true;
}

// Indexes the table without a range test, so the value must be one of the enumerators; paper_word
// has the same precondition.
const char* driver_word(HardCopyDriver d) { return driver_words[static_cast<int32_t>(d)]; }
const char* paper_word(Paper p) { return paper_words[static_cast<int32_t>(p)]; }

bool hard_copy_options(HardCopyOptions& o, const std::string& title) {
  be().log().add("hardcopy", title + " | " + driver_word(o.driver) + " | " + o.file + " | " + paper_word(o.paper) +
                                 " | " + (o.landscape ? "landscape" : "portrait"));
  if (be().scripted()) {
    const ScriptStep& st = be().take_answer("the hard-copy options \"" + title + "\"");
    if (st.int_arg(0) != 1) return false;
    // Filled completely before it is assigned to `o`, so an answer with a bad word does not leave
    // the caller's options half changed.
    HardCopyOptions got;
    got.driver = static_cast<HardCopyDriver>(word_index(st, 1, driver_words, driver_count, "hard-copy driver"));
    got.file = st.text_arg(2);
    got.paper = static_cast<Paper>(word_index(st, 3, paper_words, 3, "paper"));
    const std::string turn = st.text_arg(4);
    if (turn != "portrait" && turn != "landscape") answer_fault(st, "'" + turn + "' is no orientation");
    got.landscape = turn == "landscape";
    o = got;
    return true;
  }
  qt::win::HardCopyChoice c;
  c.driver = static_cast<int32_t>(o.driver);
  c.file = o.file;
  c.paper = static_cast<int32_t>(o.paper);
  c.landscape = o.landscape;
  std::vector<std::string> drivers(std::begin(driver_words), std::end(driver_words));
  std::vector<std::string> papers(std::begin(paper_words), std::end(paper_words));
  if (!qt::win::hard_copy_dialog(title, drivers, papers, c)) return false;
  o.driver = static_cast<HardCopyDriver>(c.driver);
  o.file = c.file;
  o.paper = static_cast<Paper>(c.paper);
  o.landscape = c.landscape;
  return true;
}

void view_text(const std::string& title, const std::string& text) {
  be().log().add("viewer", title);
  if (be().scripted()) {
    be().take_step("close", "the viewer \"" + title + "\"");
    return;
  }
  qt::win::view_text(title, text);
}

bool view_text_file(const std::string& path, const std::string& title) {
  // Binary mode hands the bytes to the viewer without line-end translation.
  fio::InputFile in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  view_text(title, text.str());
  return true;
}

namespace {
// Dialog number 0 means none is selected; that, or a number without a dialog, is a usage error.
Field& selected_field(int32_t field) {
  const int32_t id = selected_dialog();
  DialogState* d = id == 0 ? nullptr : be().dialog(id);
  if (!d) usage_error("no dialog is selected");
  return d->field(field);
}
// Does not test for a missing dialog, so call it only after selected_field has succeeded, as both
// callers do.
void touch(int32_t field) { be().dialog(selected_dialog())->touched(field); }
// Picture-field targets are numbered by dialog and field together.
int32_t field_target(int32_t field) { return selected_dialog() * 10000 + field; }
}  // namespace

void put_column_hidden(int32_t field, int32_t col, bool hidden) {
  Field& f = selected_field(field);
  f.column(col);  // must exist
  auto& cols = f.hidden_columns;
  // Removing the column first keeps it listed at most once, however often it is hidden, and is the
  // whole work when it is being shown.
  cols.erase(std::remove(cols.begin(), cols.end(), col), cols.end());
  if (hidden) cols.push_back(col);
  touch(field);
}

void put_cell_hidden(int32_t field, int32_t col, int32_t row, bool hidden) {
  selected_field(field).cell(col, row).hidden = hidden;
  touch(field);
}

void select_picture_field(int32_t field, int32_t width, int32_t height) {
  if (selected_field(field).kind != ControlKind::Picture)
    usage_error("field " + std::to_string(field) + " is not a picture field");
  if (width <= 0 || height <= 0)
    usage_error("a picture field of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  auto& pic = ws().fields[field_target(field)];
  // Selecting again at the same size keeps what was drawn earlier; a new size starts over with a
  // blank picture.
  if (pic.width != width || pic.height != height) pic = render_picture(gfx::DrawList{}, width, height);
  gfx::TargetRef t = graphics().select(gfx::TargetKind::PictureField, field_target(field), width, height);
  t->list.aspect = static_cast<double>(width) / height;
}

void update_picture_field(int32_t field) {
  auto it = ws().fields.find(field_target(field));
  if (it == ws().fields.end()) usage_error("picture field " + std::to_string(field) + " was not selected for drawing");
  gfx::Graphics& g = graphics();
  g.push(gfx::TargetKind::PictureField, field_target(field));
  gfx::Target& t = g.current();
  if (!t.list.commands.empty()) draw_onto(t.list, it->second);
  t.list.clear();
  g.pop();
  // Shown even when no commands were pending, so the field also gets a picture that
  // select_picture_field has just blanked.
  qt::win::show_field_picture(selected_dialog(), field, it->second);
}

gfx::Rgba picture_field_picture(int32_t field) { return qt::win::field_picture(selected_dialog(), field); }

// Bitmap numbering restarts at 1, so handles kept from before must not be used afterwards.
void finish_windows() { ws() = WindowsState{}; }

}  // namespace kit::res
