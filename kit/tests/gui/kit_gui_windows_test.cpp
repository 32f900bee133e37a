// Toolbars at their positions, command states shared by menu entries and toolbar buttons,
// cursor shapes, drawing child windows with a dialog pane, off-screen bitmaps and mouse
// positions in user units, driven headless by scripts (and again under Xvfb with xcb).
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "runtime/errors.h"

const kit::ResourceSet& kit_gui_windows_test_resources();

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::MsgKind;

class KitWindows : public ::testing::Test {
 protected:
  void SetUp() override { res::start(kit_gui_windows_test_resources()); }
  void TearDown() override { res::finish(); }
};

// The script's fault when the program next waits.
std::string script_fault(const std::string& script) {
  res::play_script(script);
  try {
    for (int i = 0; i < 50; ++i) res::wait_message();
  } catch (const fio::ProgramStop& e) {
    return e.what();
  }
  return "no fault";
}

// The next message that is not a resize or an expose.
kit::Message next_input() {
  while (true) {
    kit::Message m = res::wait_message();
    if (m.kind != MsgKind::Resize && m.kind != MsgKind::Expose) return m;
  }
}

uint32_t pixel(const kit::gfx::Rgba& p, int32_t x, int32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4;
  return static_cast<uint32_t>(p.pixels[i]) | static_cast<uint32_t>(p.pixels[i + 1]) << 8 |
         static_cast<uint32_t>(p.pixels[i + 2]) << 16;
}

// The plot program's mode changes: toolbars swapped at position 1, the view toolbar at 4,
// every change logged in order; tips from the string table (the button's own without one).
TEST_F(KitWindows, ToolbarSwapsAndPositionsInTheLogsOrder) {
  res::open_main_window("Plot", 30001, 800, 600);
  res::put_toolbar(0, 1, 30101);
  res::put_toolbar(0, 1, 30102);
  res::put_toolbar(0, 4, 30104);
  res::put_toolbar(0, 1, 30103);
  res::put_toolbar(0, 4, 0);
  EXPECT_EQ(res::log().of("toolbar"),
            (std::vector<std::string>{"0 1 30101", "0 1 30102", "0 4 30104", "0 1 30103", "0 4 0"}));
  EXPECT_EQ(res::toolbar_at(0, 1), 30103);
  EXPECT_EQ(res::toolbar_at(0, 4), 0);
  res::put_toolbar(0, 1, 30102);
  res::put_toolbar(0, 4, 30104);
  EXPECT_EQ(res::toolbar_contents(0, 1),
            "#40002 Open a file\n-\n#40105 Shift all profiles graphically\n#40113 End shifting\n");
  EXPECT_EQ(res::toolbar_contents(0, 4), "#40106 Zoom out\n#40109 Own tip\n");
  EXPECT_THROW(res::put_toolbar(0, 5, 30101), fio::ProgramStop);
  EXPECT_THROW(res::put_toolbar(0, 1, 30999), fio::ProgramStop);
}

// One call greys a command's menu entry and its toolbar button; a script cannot press a
// greyed or a hidden button, and a pressed one is a menu message with the command.
TEST_F(KitWindows, ButtonsShareTheirCommandsState) {
  res::open_main_window("Plot", 30001, 800, 600);
  res::put_toolbar(0, 1, 30101);
  res::menu_enable(40014, false);
  EXPECT_FALSE(res::command_is_enabled(0, 40014));
  EXPECT_EQ(res::toolbar_contents(0, 1), "#40002 Open a file\n#40014 Print the plot greyed\n");
  EXPECT_EQ(script_fault("toolbar 40002\ntoolbar 40014\n"), "script line 2: toolbar button 40014 is greyed");
  res::command_enable(0, 40014, true);
  EXPECT_TRUE(res::menu_is_enabled(40014));
  res::play_script("toolbar 40014\n");
  kit::Message m = next_input();
  EXPECT_EQ(m.kind, MsgKind::MenuSelect);
  EXPECT_EQ(m.value1, 40014);
  EXPECT_EQ(m.win, 0);
  // 40105 is not on toolbar 30101: not shown is not pressable.
  EXPECT_EQ(script_fault("toolbar 40105\n"), "script line 1: toolbar button 40105 is not shown");
  // The pair 40105/40113: check marks and greying through one call reach both.
  res::put_toolbar(0, 1, 30102);
  res::command_enable(0, 40113, false);
  res::command_check(0, 40105, true);
  EXPECT_TRUE(res::menu_is_checked(40105));
  EXPECT_EQ(res::toolbar_contents(0, 1),
            "#40002 Open a file\n-\n#40105 Shift all profiles graphically [x]\n#40113 End shifting greyed\n");
  // A toolbar-only command (40106 has no menu entry) is greyed by the same call.
  res::put_toolbar(0, 4, 30104);
  res::command_enable(0, 40106, false);
  EXPECT_EQ(script_fault("toolbar 40106\n"), "script line 1: toolbar button 40106 is greyed");
  res::play_script("toolbar 40109\n");
  EXPECT_EQ(next_input().value1, 40109);
}

TEST_F(KitWindows, CursorShapesPerWindow) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Quick View PRF Window";
  const int32_t w = res::open_drawing_window(spec);
  res::set_cursor(0, res::CursorShape::FourWay);
  res::set_cursor(w, res::CursorShape::Busy);
  res::set_cursor(0, res::CursorShape::Arrow);
  EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Arrow);
  EXPECT_EQ(res::cursor_shape(w), res::CursorShape::Busy);
  EXPECT_EQ(res::log().of("cursor"), (std::vector<std::string>{"0 2", std::to_string(w) + " 3", "0 0"}));
}

// Two child windows, one split with dialog 165 beside its picture: mouse, expose, resize,
// close, menu and toolbar messages carry the window's number, the pane's field changes the
// dialog's; status bars and toolbars belong to each window.
TEST_F(KitWindows, ChildWindowsCarryTheirNumbers) {
  res::open_main_window("Plot", 30001, 400, 300);
  res::ChildWindow a;
  a.title = "Generic Graphics on Tavimore";
  a.width = 500;
  a.height = 300;
  a.menu = 30004;
  a.status_parts = {5000, 5000};
  const int32_t wa = res::open_drawing_window(a);
  res::ChildWindow b;
  b.title = "Fourier";
  b.width = 1000;
  b.height = 650;
  b.pane_dialog = 165;
  const int32_t wb = res::open_drawing_window(b);
  EXPECT_NE(wa, wb);
  EXPECT_TRUE(res::dialog_loaded(165));
  auto [pw, ph] = res::window_drawing_size(wb);
  EXPECT_GT(pw, 500);
  EXPECT_LT(pw, 1000);  // the pane takes its part of the width
  EXPECT_GT(ph, 500);

  std::vector<kit::Message> seen;
  res::enable_messages(MsgKind::MouseButUp, true);
  res::enable_messages(MsgKind::MouseMove, true);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::put_toolbar(wa, 1, 30108);
  res::window_status_text(wa, 2, "4 curves");
  EXPECT_EQ(res::window_status_contents(wa, 2), "4 curves");
  EXPECT_THROW(res::window_status_text(wb, 1, "none"), fio::ProgramStop);  // b has no status bar
  res::play_script("press 1 \"10,20\" window " + std::to_string(wa) + "\nmove \"30,40\" window " + std::to_string(wb) +
                   "\nrelease 3 \"50,60\" window " + std::to_string(wb) + "\nmenu 40002\ntoolbar 40198 window " +
                   std::to_string(wa) + "\ntype 1650 \"2.5\"\nclick 1\nclose " + std::to_string(wa) + "\n");
  while (!res::script_finished() || seen.empty() || seen.back().kind != MsgKind::CloseRequest) {
    kit::Message m = res::wait_message();
    seen.push_back(m);
  }
  auto find = [&](MsgKind kind) {
    auto it = std::find_if(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == kind; });
    EXPECT_NE(it, seen.end());
    return it == seen.end() ? kit::Message{} : *it;
  };
  EXPECT_EQ(find(MsgKind::MouseButDown).win, wa);
  EXPECT_EQ(find(MsgKind::MouseMove).win, wb);
  EXPECT_EQ(find(MsgKind::MouseButUp).win, wb);
  EXPECT_EQ(find(MsgKind::MouseButUp).value1, 3);
  EXPECT_EQ(find(MsgKind::CloseRequest).win, wa);
  for (const kit::Message& m : seen) {
    if (m.kind == MsgKind::MenuSelect) {
      EXPECT_EQ(m.win, m.value1 == 40198 ? wa : 0) << m.describe();
    }
    if (m.kind == MsgKind::FieldChanged || m.kind == MsgKind::PushButton) {
      EXPECT_EQ(m.win, 165) << m.describe();
    }
  }
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const kit::Message& m) { return m.kind == MsgKind::MenuSelect; }), 2);
  EXPECT_EQ(find(MsgKind::PushButton).value1, 1);
  res::select_dialog(165);
  EXPECT_DOUBLE_EQ(res::get_real(1650), 2.5);
  // Exposes and resizes of both windows arrived with their numbers (showing them laid them out).
  for (int32_t w : {wa, wb}) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == MsgKind::Expose && m.win == w; }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const kit::Message& m) { return m.kind == MsgKind::Resize && m.win == w; }));
  }
  // The close request closed nothing: the program does.
  EXPECT_TRUE(res::drawing_window_open(wa));
  EXPECT_EQ(res::toolbar_at(0, 1), 0);  // toolbars belong to their window
  res::close_drawing_window(wb);
  EXPECT_FALSE(res::dialog_loaded(165));
  EXPECT_FALSE(res::drawing_window_open(wb));
}

// A bitmap drawn off-screen and put at (0, 0) shows in the window's picture; an
// exclusive-or rubber band drawn twice gives the picture back pixel for pixel.
TEST_F(KitWindows, BitmapsAndExclusiveOrBands) {
  res::open_main_window("Plot", 0, 400, 300);
  res::ChildWindow spec;
  spec.title = "Bitmaps";
  spec.width = 320;
  spec.height = 240;
  const int32_t w = res::open_drawing_window(spec);
  kit::gfx::Graphics& g = res::graphics();
  const int32_t bm = res::create_bitmap(60, 40);
  res::select_bitmap(bm);
  g.units(0, 0, 1, 1);
  g.colour_rgb(0x0000FF);
  g.fill(kit::gfx::FillKind::Solid);
  g.rectangle(0, 0, 1, 1);
  const kit::gfx::Rgba bp = res::bitmap_picture(bm);
  EXPECT_EQ(bp.width, 60);
  EXPECT_EQ(pixel(bp, 30, 20), 0x0000FFu);
  res::put_bitmap(bm, w, 0, 0);
  kit::gfx::Rgba shown = res::window_picture(w);
  EXPECT_EQ(pixel(shown, 5, 5), 0x0000FFu);
  EXPECT_EQ(pixel(shown, 59, 39), 0x0000FFu);
  EXPECT_EQ(pixel(shown, 61, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel(shown, 5, 41), 0xFFFFFFu);
  res::destroy_bitmap(bm);
  EXPECT_FALSE(res::bitmap_exists(bm));
  EXPECT_THROW(res::select_bitmap(bm), fio::ProgramStop);

  // Something under the band, then the band twice.
  res::select_window(w);
  g.units(0, 0, 1200, 800);
  g.colour_rgb(0x00FF00);
  g.line(0, 0, 1200, 800);
  res::update_window(w);
  const kit::gfx::Rgba before = res::window_picture(w);
  g.mode(kit::gfx::DrawMode::Xor);
  g.fill(kit::gfx::FillKind::Outline);
  g.colour_rgb(0xFF0000);
  g.rectangle(100, 100, 700, 500);
  res::update_window(w);
  EXPECT_NE(res::window_picture(w).pixels, before.pixels);
  g.rectangle(100, 100, 700, 500);
  res::update_window(w);
  EXPECT_EQ(res::window_picture(w).pixels, before.pixels);
  g.mode(kit::gfx::DrawMode::Normal);

  // The mouse in the units of the last update: 1200 x 800 over the drawing area.
  auto [dw, dh] = res::window_drawing_size(w);
  const kit::gfx::Pt mid = res::window_to_units(w, dw / 2, dh / 2);
  EXPECT_NEAR(mid.x, 600, 1200.0 / dw);
  EXPECT_NEAR(mid.y, 400, 800.0 / dh);
  const kit::gfx::Pt top_left = res::window_to_units(w, 0, 0);
  EXPECT_NEAR(top_left.x, 0, 1e-9);
  EXPECT_NEAR(top_left.y, 800, 1e-9);
}

}  // namespace
