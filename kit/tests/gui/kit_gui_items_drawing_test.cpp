// The drawing half of the item-style facade: drawing lists of a test painter against
// goldens, retained and direct pictures, mouse procedures driven by scripts, bitmaps, the
// printed page, the clipboard and files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>  // getpid: a folder of this run's own

#include "kit/core/os.h"
#include "kit/core/writers.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "kit/qt/item_windows.h"
#include "kit/qt/painter.h"
#include "kit/tests/golden.h"
#include "runtime/errors.h"
#include "runtime/loaded_files.h"
#include "runtime/process.h"

namespace {

namespace it = kit::items;
namespace fs = std::filesystem;

// Each test runs between its own start() and finish(), so no window, font or surface handle may be
// kept from one test to the next. A test that finishes the facade midway has to start it again
// before it draws more.
class KitItemsDrawing : public ::testing::Test {
 protected:
  void SetUp() override { it::start(); }
  void TearDown() override { it::finish(); }
  // The size is set after opening because the tests reckon in exact pixels of the drawing area,
  // for example 0.25 of 400 being pixel 100.
  static it::Window open_window(int32_t width = 800, int32_t height = 600) {
    it::MainWindowSpec spec;
    spec.title = "Drawing";
    const it::Window w = it::open_main_window(spec);
    it::set_drawing_size(w, width, height);
    return w;
  }
  // A window of 400 x 300 showing a rectangle filled with `fill`.
  static it::Window window_with_rectangle(int32_t fill, double from, double to) {
    const it::Window w = open_window(400, 300);
    const it::Surface s = it::begin_picture(w);
    // Colours hold red in the lowest byte: 0x0000FF comes out as the pixel 255,0,0, which the red
    // checks of the retained-picture test rely on.
    it::set_brush(s, fill);
    it::rectangle(s, from, from, to, to);
    it::end_picture(s);
    return w;
  }
};

// The test painter: every kind of primitive the plot program draws.
void painter(it::Surface s) {
  it::set_pen(s, 0x000000);
  it::line(s, 0.1, 0.1, 0.9, 0.2);
  it::line(s, 0.2, 0.3, std::nullopt, 0.5);   // vertical: x2 is x1
  it::line(s, 0.3, 0.3, 0.6, std::nullopt);   // horizontal: y2 is y1
  // The fifth argument is a width as a portion of the surface, which the dump shows in
  // thousandths, so 0.005 becomes w=5.0000. The dotted pen below gives 0 there and 3 pixels in the
  // argument after it, dumped as w=3.0000px.
  it::set_pen(s, 0x0000FF, it::pen_style::dashed, 0.005);
  it::line(s, 0.1, 0.6, 0.9, 0.6);
  it::set_pen(s, 0xFF0000, it::pen_style::dotted, 0, 3);
  it::line(s, 0.1, 0.65, 0.9, 0.65);
  it::set_pen(s, 0x00FF00);
  // With no x2 the width follows from the height in pixels. On 800 x 600 the height 0.1 is 60
  // pixels, and 60 / 800 puts the right edge at 0.05 + 0.075 = 0.125.
  it::rectangle(s, 0.05, 0.7, std::nullopt, 0.8);  // a square on the device
  it::set_brush(s, 0x00FFFF);
  it::polygon(s, {0.5, 0.6, 0.55}, {0.7, 0.7, 0.8});
  it::circle(s, 0.8, 0.8, 0.05);
  // A brush of -1 turns filling off, so the rectangle that follows adds an outline only.
  it::set_brush(s, -1);
  it::rectangle(s, 0.6, 0.85, 0.7, 0.95);
  it::polyline(s, {0.1, 0.2, 0.3}, {0.9, 0.95, 0.9});
  it::set_font(s, it::make_font("Calibri", 10));
  it::text(s, "top left", 0.05, 0.02, 0x000000);
  it::text(s, "opaque", 0.3, 0.02, 0x0000FF, 0xFFFFFF);
  it::set_font(s, it::make_font("courier new", 12, it::font_style::bold, 90));
  it::text(s, "turned", 0.95, 0.5, 0x000000);
  it::set_font(s, it::make_font("Symbol", 12));
  // In the Symbol face the letter q stands for theta and the byte B0 for the degree sign, which is
  // why the dump holds "2θ (°)" and not the bytes given here.
  it::text(s, "2q (\xB0)", 0.4, 0.4, 0x000000);
}

TEST_F(KitItemsDrawing, ThePaintersListMatchesItsGolden) {
  const it::Window w = open_window();
  const it::Surface s = it::begin_picture(w);
  painter(s);
  it::end_picture(s);
  // The list is held by reference, so it is read while the window is still open.
  const kit::gfx::DrawList& list = it::window_list(w);
  kit::test::expect_golden("items_painter.dump", list.dump());
  // The Symbol face draws Greek letters; faces that are not installed keep their names.
  EXPECT_NE(list.dump().find("\"2θ (°)\""), std::string::npos);
  EXPECT_EQ(it::font_data(it::make_font("Calibri", 10)).face, "Calibri");
  // The painter draws four texts, in the order Calibri, Calibri, Courier New, Symbol. The Symbol
  // text is expected in family 1 because its letters have already been turned into Greek ones.
  std::vector<int32_t> families;
  for (const auto& c : list.commands)
    if (c.kind == kit::gfx::CmdKind::Text) families.push_back(c.font_family);
  EXPECT_EQ(families, (std::vector<int32_t>{1, 1, 3, 1}));  // DejaVu Sans, and Sans Mono for courier
  // Widths in portions scale with the surface, widths in pixels do not.
  EXPECT_NE(list.dump().find("lt=2 w=5.0000 "), std::string::npos);
  EXPECT_NE(list.dump().find("lt=1 w=3.0000px "), std::string::npos);
}

// A curve's markers and segments stay a few commands however many points it has: a run of
// circles of one size, brush and pen is one command of their centres, a run of lines of one
// pen one command of several polylines. The picture, its dump and its files are those of a
// command a circle's fill, a command its outline and a command a line, as they once were.
TEST_F(KitItemsDrawing, RunsOfCirclesAndLinesAreOneCommandDrawnAsMany) {
  constexpr int32_t width = 400, height = 300;
  const it::Window w = open_window(width, height);
  const it::Surface s = it::begin_picture(w);
  using K = kit::gfx::CmdKind;
  kit::gfx::DrawList separate;  // the same picture, a command a fill, an outline or a line
  // begin_picture has already put the clearing of the background into the window's list. Copying
  // that command lets both lists start alike, so later differences can come only from the circles
  // and lines.
  separate.commands.push_back(it::window_list(w).commands.at(0));
  auto add = [&](K kind, int32_t colour, std::vector<kit::gfx::Pt> pts) {
    kit::gfx::Command c;
    c.kind = kind;
    c.style.colour = colour;
    c.style.pixel_width = kind == K::Polyline;  // a pen of one pixel
    c.pts = std::move(pts);
    separate.commands.push_back(std::move(c));
  };
  // Draws one circle through the facade and adds by hand the commands it must equal. The outline
  // colour is fixed at 0x0000FF, so this helper may be called only while that pen is in force.
  auto circle = [&](double x, double y, double r, int32_t brush) {
    it::circle(s, x, y, r);
    std::vector<kit::gfx::Pt> pts;
    for (int i = 0; i < 72; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / 72;
      // The x radius is scaled by height / width to keep the circle round in pixels: r = 0.03
      // gives 0.0225 * 400 = 9 across and 0.03 * 300 = 9 down. The y is turned over because the
      // facade counts down from the top and the list counts up.
      pts.push_back({x + r * height / width * std::cos(a), 1 - (y - r * std::sin(a))});
    }
    // The fill goes in before the outline, as the other way round the polygon would cover the
    // inner half of the line.
    if (brush >= 0) add(K::Polygon, brush, pts);
    // A polygon closes itself but a polyline does not, so the first point is repeated to draw the
    // last of the 72 sides.
    pts.push_back(pts.front());
    add(K::Polyline, 0x0000FF, std::move(pts));
  };
  auto line = [&](double x1, double y1, double x2, double y2, int32_t pen) {
    it::line(s, x1, y1, x2, y2);
    add(K::Polyline, pen, {{x1, 1 - y1}, {x2, 1 - y2}});
  };
  it::set_pen(s, 0x0000FF);
  it::set_brush(s, 0xFFFFFF);
  // Centres are 8 pixels apart across and the radius is 9, so neighbours of similar height
  // overlap. A run drawn as all fills and then all outlines would show lines that the next white
  // disc should hide, and the pixel comparison would fail.
  for (int i = 0; i < 40; ++i) circle(0.1 + 0.02 * i, 0.5 + 0.1 * std::sin(i), 0.03, 0xFFFFFF);  // overlapping
  it::set_brush(s, -1);
  circle(0.5, 0.2, 0.05, -1);  // another brush: a run of its own
  for (int i = 0; i < 40; ++i) line(0.1 + 0.02 * i, 0.8, 0.12 + 0.02 * i, 0.85 + 0.05 * std::cos(i), 0x0000FF);
  // A new pen colour ends the run of lines, so the single green line must land in a Polyline
  // command of its own.
  it::set_pen(s, 0x00FF00);
  line(0.1, 0.9, 0.9, 0.9, 0x00FF00);
  it::end_picture(s);
  const kit::gfx::DrawList& list = it::window_list(w);
  // The list built by hand has no aspect of its own, so it takes the window's before the dumps,
  // pixels and files are compared.
  separate.aspect = list.aspect;
  std::vector<K> kinds;
  for (const auto& c : list.commands) kinds.push_back(c.kind);
  // The 83 calls shrink to five commands: the clearing, 40 filled discs, one unfilled disc, 40
  // lines and the green line.
  EXPECT_EQ(kinds, (std::vector<K>{K::Clear, K::Discs, K::Discs, K::Polyline, K::Polyline}));
  EXPECT_EQ(list.commands[1].pts.size(), 40u);
  // A run of lines keeps one entry in ends for each of its polylines, which is what separates the
  // 40 lines within the shared points.
  EXPECT_EQ(list.commands[3].ends.size(), 40u);

  EXPECT_EQ(list.dump(), separate.dump());
  kit::gfx::Rgba runs, one_by_one;
  kit::qt::replay(list, runs, width, height);
  kit::qt::replay(separate, one_by_one, width, height);
  EXPECT_EQ(runs.pixels, one_by_one.pixels);
  EXPECT_EQ(kit::gfx::write_svg(list, width, height), kit::gfx::write_svg(separate, width, height));
  EXPECT_EQ(kit::gfx::write_postscript(list, false), kit::gfx::write_postscript(separate, false));
  EXPECT_EQ(kit::gfx::write_emf(list, width, height), kit::gfx::write_emf(separate, width, height));
}

TEST_F(KitItemsDrawing, ASquareIsSquareInPixelsOnEveryShape) {
  // One wide and one tall surface are tried, since a mix-up of width and height would not show on
  // a single shape. The expected side is 0.3 of the height: 180 pixels at 800 x 600 and 240 at 600
  // x 800.
  for (auto [width, height] : {std::pair{800, 600}, std::pair{600, 800}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const it::Window w = open_window(width, height);
    ASSERT_EQ(it::drawing_size(w), std::make_pair(width, height));
    const it::Surface s = it::begin_picture(w);
    it::set_brush(s, -1);
    it::rectangle(s, 0.1, 0.2, std::nullopt, 0.5);
    it::end_picture(s);
    const auto& pts = it::window_list(w).commands.back().pts;  // the outline
    // The list's y grows upwards, so the lower corner is taken from the upper one to get a
    // positive height.
    const double across = (pts[1].x - pts[0].x) * width, down = (pts[1].y - pts[2].y) * height;
    EXPECT_NEAR(across, 0.3 * height, 1e-9);
    EXPECT_NEAR(down, 0.3 * height, 1e-9);
    // A restart gives the second shape a fresh facade. The window, the surface and pts belong to
    // the round that ends here and are not used after it.
    it::finish();
    it::start();
  }
}

TEST_F(KitItemsDrawing, RetainedPicturesSurviveRepaintsAndDirectDrawingDoesNot) {
  const it::Window w = window_with_rectangle(0x0000FF, 0.1, 0.4);
  it::Surface s = 0;
  const kit::gfx::Rgba first = it::window_pixels(w);
  kit::qt::items::expose_drawing_area();
  EXPECT_EQ(it::window_pixels(w).pixels, first.pixels);

  s = it::begin_direct(w);
  // Style 0 and width 0 leave the last argument, 5 pixels, to set the thickness, so the line is
  // wide enough to change the pixels whatever the window's size.
  it::set_pen(s, 0xFF0000, 0, 0, 5);
  it::line(s, 0, 0.9, 1, 0.9);
  it::end_direct(s);
  EXPECT_NE(it::window_pixels(w).pixels, first.pixels);
  // A repaint replays the kept list only. The direct line was never put in it, so the pixels must
  // return to those of the first picture.
  it::repaint_window(w);
  EXPECT_EQ(it::window_pixels(w).pixels, first.pixels);

  // Adding to the picture keeps what was drawn; the brush stays in force.
  const std::size_t kept = it::window_list(w).commands.size();
  s = it::add_to_picture(w);
  it::polygon(s, {0.6, 0.9, 0.75}, {0.6, 0.6, 0.9});
  it::end_picture(s);
  const auto& list = it::window_list(w).commands;
  // The polygon adds two commands, its fill and then its outline. The fill still has the red brush
  // set when the window was first drawn, although this is a new surface.
  ASSERT_EQ(list.size(), kept + 2);
  EXPECT_EQ(list[kept].kind, kit::gfx::CmdKind::Polygon);
  EXPECT_EQ(list[kept].style.colour, 0x0000FF);
  const kit::gfx::Rgba both = it::window_pixels(w);
  // Pixels are four bytes each, red first, with rows counted from the top, so the offset is (y *
  // width + x) * 4.
  auto red_at = [&](const kit::gfx::Rgba& p, int x, int y) {
    const uint8_t* px = &p.pixels[static_cast<std::size_t>((y * p.width + x) * 4)];
    return px[0] == 255 && px[1] == 0 && px[2] == 0;
  };
  // Pixel 100,75 is 0.25,0.25 of 400 x 300, inside the first rectangle. Pixel 300,220 is
  // 0.75,0.73, inside the added triangle.
  EXPECT_TRUE(red_at(both, 100, 75));
  EXPECT_TRUE(red_at(both, 300, 220));
}

// Turns each event into one line: code, start, end, the ordered box in brackets, then the keys.
// The procedure holds a pointer to this object, so the object must outlive the capture.
struct Recorded {
  std::vector<std::string> events;
  it::MouseProc proc() {
    return [this](const it::MouseEvent& e) {
      events.push_back(std::to_string(e.code) + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " " +
                       std::to_string(e.end_x) + "," + std::to_string(e.end_y) + " [" + std::to_string(e.left) + "," +
                       std::to_string(e.top) + "," + std::to_string(e.right) + "," + std::to_string(e.bottom) + "] " +
                       std::to_string(e.keys));
      return 0;
    };
  }
};

TEST_F(KitItemsDrawing, MouseProceduresGetClicksDragsAndOnlyTheMaskedMoves) {
  const it::Window w = window_with_rectangle(0x808080, 0.2, 0.8);
  const kit::gfx::Rgba before = it::window_pixels(w);
  Recorded r;
  std::vector<bool> band_shown;
  // The window's pixels are compared with the earlier ones inside the call, which shows that no
  // drag band is left on screen by the time the procedure runs.
  it::capture_mouse(w, [&](const it::MouseEvent& e) {
    band_shown.push_back(it::window_pixels(w).pixels != before.pixels);
    return r.proc()(e);
  }, it::mouse_code::left_click | it::mouse_code::left_drag | it::mouse_code::right_click);
  it::play_script(
      "press 1 \"100,100\"\nrelease 1 \"101,101\"\n"
      "press 1 \"300,200\" shift\nmove \"250,150\" left shift\nmove \"120,60\" left shift\n"
      "release 1 \"120,60\" shift\n"
      "press 3 \"50,50\"\nrelease 3 \"50,50\"\n"
      // the button changes mid-drag: nothing
      "press 1 \"10,10\"\nmove \"200,200\" left\npress 3 \"200,200\" left\nrelease 3 \"200,200\" left\n"
      "release 1 \"200,200\"\n"
      "close 0\n");
  it::run_loop();
  // A one-pixel shake still counts as a click. The drag runs from 300,200 back to 120,60, and
  // while start and end keep that direction the box is sorted to [120,60,300,200]. The moves of
  // the drag give no lines because the mask leaves them out.
  EXPECT_EQ(r.events, (std::vector<std::string>{"512 100,100 101,101 [100,100,101,101] 1",
                                               "32768 300,200 120,60 [120,60,300,200] 5",
                                               "2048 50,50 50,50 [50,50,50,50] 2"}));
  EXPECT_EQ(band_shown, (std::vector<bool>{false, false, false}));
}

TEST_F(KitItemsDrawing, MovesArriveWhenMaskedAndTheBandIsGoneAfterTheDrag) {
  const it::Window w = window_with_rectangle(0xFFFFFF, 0.2, 0.8);
  const kit::gfx::Rgba before = it::window_pixels(w);
  std::vector<std::string> seen;
  it::capture_mouse(w, [&](const it::MouseEvent& e) {
    const bool changed = it::window_pixels(w).pixels != before.pixels;
    seen.push_back(std::to_string(e.code) + (changed ? " band" : ""));
    return 0;
  }, it::mouse_code::move | it::mouse_code::left_drag);
  // Two moves and a release give three events. The first move reports no band yet, the second
  // does, and the release reports the whole drag once.
  it::play_script("press 1 \"50,50\"\nmove \"60,70\" left\nmove \"200,150\" left\nrelease 1 \"200,150\"\nclose 0\n");
  it::run_loop();
  // The band shows from the move past the drag distance on, and is gone when the drag arrives.
  EXPECT_EQ(seen, (std::vector<std::string>{"4096", "4096 band", "32768"}));
}

TEST_F(KitItemsDrawing, AProcedureOpensAModalDialogAndArmsAnother) {
  const it::Window w = open_window(400, 300);
  std::vector<std::string> calls;
  it::DialogItems items{it::text_field("Value:", ""), it::item(it::item_kind::ok, "")};
  it::MouseProc second = [&](const it::MouseEvent& e) {
    calls.push_back("second " + std::to_string(e.x));
    return 0;
  };
  it::capture_mouse(w, [&](const it::MouseEvent&) {
    calls.push_back("first");
    // The dialog runs its own loop inside the mouse procedure and takes the next script steps. The
    // text is read when the last + runs, after dialog_box has returned, so it is the typed 2.5 and
    // not the empty start value.
    calls.push_back("dialog " + std::to_string(it::dialog_box(items, "Enter a value")) + " " + items[0].text);
    // Arming the second procedure replaces the one now running, so it is the last thing done
    // before the return.
    it::capture_mouse(w, second, it::mouse_code::left_click);
    return 0;
  }, it::mouse_code::left_click);
  it::play_script("press 1 \"10,10\"\nrelease 1 \"10,10\"\ntype 1 \"2.5\"\nclick 2\n"
                  "press 1 \"30,10\"\nrelease 1 \"30,10\"\nclose 0\n");
  it::run_loop();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "dialog 1 2.5", "second 30"}));
  it::play_script("");
}

TEST_F(KitItemsDrawing, ABitmapHoldsTheWindowsListAndSavesAsBmp) {
  const it::Window w = open_window(1194, 768);
  ASSERT_EQ(it::drawing_size(w), std::make_pair(1194, 768));
  it::Surface s = it::begin_picture(w);
  painter(s);
  it::end_picture(s);
  const int32_t b = it::make_bitmap(1194, 768);
  s = it::begin_bitmap(b);
  painter(s);
  it::end_bitmap(s);
  // The bitmap has the window's exact size, because squares, circles and widths depend on the
  // surface's shape. With equal sizes the two lists must agree in every command.
  EXPECT_EQ(it::bitmap_list(b).dump(), it::window_list(w).dump());
  EXPECT_EQ(it::bitmap_picture(b).pixels, it::window_pixels(w).pixels);
  const fs::path dir = fs::temp_directory_path() / ("kit_items_bitmap_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "plot.bmp").string();
  ASSERT_TRUE(it::save_bitmap(b, path));
  const std::string bytes = kit::test::read_file(path);
  // A BMP file starts with a 14-byte file header and a 40-byte info header, so anything of 54
  // bytes or less holds no pixels.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  int32_t bw = 0, bh = 0;
  // Width and height are 32-bit numbers at offsets 18 and 22. They are copied out, since the bytes
  // of a string need not be aligned for an int32_t.
  std::memcpy(&bw, bytes.data() + 18, 4);
  std::memcpy(&bh, bytes.data() + 22, 4);
  EXPECT_EQ(bw, 1194);
  // BMP allows a negative height for rows stored from the top down, so only its size is compared.
  EXPECT_EQ(std::abs(bh), 768);
  EXPECT_FALSE(it::save_bitmap(b, (dir / "missing" / "plot.bmp").string()));
  EXPECT_EQ(it::save_problem(), "No such file or directory");
  // A save that works must also clear the message left by the failed one.
  ASSERT_TRUE(it::save_bitmap(b, path));
  EXPECT_EQ(it::save_problem(), "");
  fs::remove_all(dir);
}

TEST_F(KitItemsDrawing, APrintedPageIsAPostScriptFileNamedByTheAnswer) {
  const fs::path dir = fs::temp_directory_path() / ("kit_items_print_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "page.ps").string();
  // The first answer accepts and names the file, the second cancels. A cancelled page gives
  // surface 0 and logs a start without an end.
  it::play_script("answer 1 \"" + path + "\"\nanswer 0\n");
  it::Surface s = it::begin_print("Print the plot");
  ASSERT_NE(s, 0);
  painter(s);
  EXPECT_TRUE(it::end_print(s).ok());
  EXPECT_EQ(kit::test::read_file(path).substr(0, 4), "%!PS");
  EXPECT_EQ(it::begin_print("Print the plot"), 0);
  EXPECT_EQ(it::log().of("print"),
            (std::vector<std::string>{"start Print the plot", "end " + path, "start Print the plot"}));
  // A page or a bitmap aimed at a file the program has loaded, or at a link to it, is refused
  // by the write gate (before the page is drawn), shown the program's way, and the file kept.
  const std::string loaded = (dir / "peaks.xy").string(), link = (dir / "link.ps").string();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the refusals are tried.
  std::ofstream(loaded) << "pattern\n";
  fs::create_symlink(loaded, link);
  std::vector<std::string> shown;
  // Both callbacks refer to locals of this test, so they are reset to nullptr before the test
  // ends.
  fio::loaded_files::set_refusal_shown([&](const fio::Status& st) { shown.push_back(st.message); });
  fio::loaded_files::set_source([&] { return std::vector<std::string>{loaded}; });
  std::vector<std::string> expected;
  for (const std::string& name : {loaded, link}) {
    it::play_script("answer 1 \"" + name + "\"\n");
    EXPECT_EQ(it::begin_print("Print the plot"), 0) << name;
    EXPECT_FALSE(it::save_bitmap(it::make_bitmap(8, 8), name)) << name;
    const std::string refusal = "Cannot open file '" + name + "': it would replace the input file '" + loaded +
                                "' of this run, which is left as it was";
    // Each name is refused twice, once for the page and once for the bitmap, and the message names
    // the link as it was given but the loaded file as the one in danger.
    expected.insert(expected.end(), {refusal, refusal});
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(kit::test::read_file(loaded), "pattern\n");
  EXPECT_TRUE(fs::is_symlink(link));
  fio::loaded_files::set_source(nullptr);
  fio::loaded_files::set_refusal_shown(nullptr);
  fs::remove_all(dir);
}

TEST_F(KitItemsDrawing, AMarkDragCopiesTheMarkedLinesToTheClipboard) {
  const it::Window t = it::open_text_window("Peaks", 0.7, 0, 0.3, 0.3);
  for (const char* l : {"line 1", "line 2 \xC5", "line 3", "line 4"}) it::append_line(t, l);
  it::capture_mouse(t, [&](const it::MouseEvent& e) {
    it::copy_to_clipboard(it::marked_lines(e.window));
    it::cancel_mark(e.window);
    return 0;
  }, it::mouse_code::mark_drag);
  it::play_script("mark 1 2,3\nclose 1\n");
  it::run_loop(t);
  EXPECT_EQ(it::clipboard_text(), "line 2 \xC5\nline 3\n");
}

TEST_F(KitItemsDrawing, FilesTimesListsAndProgramStarts) {
  const fs::path dir = fs::temp_directory_path() / ("kit_items_files_" + std::to_string(::getpid()));
  // Process numbers are used again in time, so a folder left by an earlier run is emptied first;
  // an old file would upset the listings and the count of deleted files.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* n : {"a.dat", "b.dat", "c.txt"}) std::ofstream(dir / n) << n;
  EXPECT_EQ(it::list_directory((dir / "*.dat").string()), (std::vector<std::string>{"a.dat", "b.dat"}));
  it::FileTime created{}, accessed{}, written{};
  // The value -7 cannot be part of a real time, so finding it again after the failed call shows
  // that the arrays were left alone.
  created.fill(-7);
  accessed.fill(-7);
  written.fill(-7);
  const it::FileTime untouched = created;
  EXPECT_FALSE(it::file_times((dir / "none.dat").string(), created, accessed, written));
  EXPECT_EQ(created, untouched);
  EXPECT_EQ(written, untouched);
  ASSERT_TRUE(it::file_times((dir / "a.dat").string(), created, accessed, written));
  const kit::os::FileInfo info = kit::os::file_info((dir / "a.dat").string());
  // Entry 2 is left out of the comparison: year and month are entries 0 and 1, and the day follows
  // at 3.
  EXPECT_EQ((std::vector<int32_t>{written[0], written[1], written[3], written[4], written[5], written[6]}),
            (std::vector<int32_t>{info.year, info.month, info.day, info.hour, info.minute, info.second}));
  EXPECT_GE(created[0], 2000);
  EXPECT_TRUE(it::copy_file((dir / "c.txt").string(), (dir / "d.dat").string()));
  // The copy named d.dat joins a.dat and b.dat, so the pattern removes three files and leaves
  // c.txt.
  EXPECT_EQ(it::delete_files((dir / "*.dat").string()), 3);
  EXPECT_EQ(it::list_directory((dir / "*").string()), (std::vector<std::string>{"c.txt"}));
  {
    fio::ProcessRecorder rec;
    EXPECT_EQ(it::start_program("zentova \"my job\" -x", true), 0);
    ASSERT_EQ(rec.calls().size(), 1u);
    // The quoted words stay one argument and lose their quotes.
    EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"zentova", "my job", "-x"}));
  }
  fs::remove_all(dir);
}

}  // namespace
