// The generic graphics mode as a user meets it: the window and its first picture, the menu
// and toolbar commands (open, reload, close, print, export, preferences, exit), the loop's
// choice of messages; and the four charts as drawing lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/tests/stand_in_spooler.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/tests/pelv_window_test_support.h"

namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;
using pelv::generic_graphics;

const std::string Two_Curves =
    "TITLE Two curves\nN_PLOTS 2\n{/ a\nN_POINTS 2\n1 1\n2 4\nlegend\n/}\n{/ b\nN_POINTS 2\n1 2\n2 3\n/}\n";
const std::string Pie = "N_PLOTS 1\nPLOT_TYPE piechart\n{/\nN_POINTS 2\n0 1 left\n0 3 right\nlegend\n/}\n";

std::string replaced_title(std::string text) {
  text.replace(text.find("Two curves"), 10, "Read again");
  return text;
}

// Pixels of a picture in pure blue: the title screen's texts.
int32_t blue_pixels(const gfx::Rgba& p) {
  int32_t n = 0;
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    if (p.pixels[i] == 0 && p.pixels[i + 1] == 0 && p.pixels[i + 2] == 255) ++n;
  return n;
}

int32_t non_white_pixels(const gfx::Rgba& p) {
  int32_t n = 0;
  for (std::size_t i = 0; i + 3 < p.pixels.size(); i += 4)
    if (p.pixels[i] != 255 || p.pixels[i + 1] != 255 || p.pixels[i + 2] != 255) ++n;
  return n;
}

class Generic_Mode : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_generic_mode");
    pelv::startup.Path_Sep = "/";
    pelv::startup.Program_Name = "Tavimore-2006";
    pelv::Default_Graph_Preferences();
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    scratch_.reset();
  }
  std::string file(const std::string& name, const std::string& text) { return scratch_->file(name, text); }
  static int32_t win() { return generic_graphics.window_handle; }
  static kit::Message message(kit::MsgKind kind, int32_t value = 0, int32_t window = -2) {
    kit::Message m;
    m.kind = kind;
    m.value1 = value;
    m.win = window == -2 ? win() : window;
    return m;
  }
  // A command of the window with the steps it meets; what the command returned.
  static int32_t command(int32_t number, const std::string& script = "") {
    play(script);
    const int32_t r = pelv::Generic_Graphics_Menu(number);
    EXPECT_TRUE(res::script_finished()) << number;
    return r;
  }
  static gfx::Rgba picture() { return res::window_picture(win()); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Generic_Mode, WindowAndFirstPictures) {
  // From the toolbar: the file asked at once; cancelled, the window stays blank until its
  // first expose shows the title screen.
  play("answer 0\n");
  pelv::Start_Generic_Graphics(true);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(res::log().of("file"),
            std::vector<std::string>{"Generic Data Files | Generic Data Files|*.gdf;*.seq| | 4 | " +
                                     kit::os::current_directory() + "/.gdf"});
  EXPECT_EQ(res::window_title(win()), "Generic Graphics on Tavimore");
  EXPECT_EQ(res::window_drawing_size(win()).first > 0, true);
  EXPECT_EQ(res::toolbar_at(win(), 1), pelv::Generic_Toolbar);
  EXPECT_EQ(res::toolbar_contents(win(), 1),
            "#40200 Open a generic graphics file\n#40203 Close a generic graphics file\n"
            "#40198 Reload Information for plots\n-\n#40201 Print the plot\n-\n"
            "#40205 Exit from generic graphics mode\n");
  // The enhanced metafile is offered on every system.
  EXPECT_TRUE(res::command_is_enabled(win(), pelv::Generic_Export_EMF));
  EXPECT_EQ(blue_pixels(picture()), 0);
  EXPECT_TRUE(pelv::Generic_Graphics_Message(message(kit::MsgKind::Expose)));
  EXPECT_GT(blue_pixels(picture()), 100);
  // A message of another window is dropped: the root window's Exit does not end the mode.
  EXPECT_TRUE(pelv::Generic_Graphics_Message(message(kit::MsgKind::MenuSelect, pelv::Generic_Exit, 0)));
  EXPECT_TRUE(res::drawing_window_open(win()));
  // The close request ends the mode; the curves are kept.
  generic_graphics.nplots = 3;
  EXPECT_FALSE(pelv::Generic_Graphics_Message(message(kit::MsgKind::CloseRequest)));
  EXPECT_EQ(win(), -1);
  EXPECT_EQ(generic_graphics.nplots, 3);

  // From the menu: the title screen at once.
  pelv::startup.OS_Word = "WIND";
  pelv::Start_Generic_Graphics(std::nullopt);
  EXPECT_GT(blue_pixels(picture()), 100);
  EXPECT_TRUE(res::command_is_enabled(win(), pelv::Generic_Export_EMF));
  EXPECT_EQ(generic_graphics.nplots, 0);  // the start resets the state
}

TEST_F(Generic_Mode, OpenReloadAndClose) {
  pelv::Start_Generic_Graphics(false);
  const std::string curves = file("two.gdf", Two_Curves);
  // Reload with no file is Open.
  EXPECT_EQ(command(pelv::Generic_Reload, "answer 1 \"" + curves + "\"\n"), 0);
  EXPECT_EQ(res::log().of("file").size(), 1u);
  EXPECT_EQ(generic_graphics.nplots, 2);
  EXPECT_GT(non_white_pixels(picture()), 1000);
  // Reload reads the .gdf file again.
  file("two.gdf", replaced_title(Two_Curves));
  EXPECT_EQ(command(pelv::Generic_Reload), 0);
  EXPECT_EQ(generic_graphics.title, "Read again");
  // An unknown extension is refused and kept, so that Reload refuses it again.
  const std::string text = file("notes.txt", Two_Curves);
  EXPECT_EQ(command(pelv::Generic_Open, "answer 1 \"" + text + "\"\nanswer 1\n"), 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Incompatible format for Graphics representation!"});
  EXPECT_EQ(generic_graphics.file_name, text);
  EXPECT_EQ(command(pelv::Generic_Reload, "answer 1\n"), 1);
  EXPECT_EQ(boxes().size(), 1u);
  // A cancelled Open changes nothing.
  EXPECT_EQ(command(pelv::Generic_Open, "answer 0\n"), 1);
  EXPECT_EQ(generic_graphics.file_name, text);
  // Close: the title screen, the polyline type, and a Reload asks for a file.
  generic_graphics.plot_type = "histo";
  EXPECT_EQ(command(pelv::Generic_Close), 0);
  EXPECT_EQ(generic_graphics.plot_type, "polyl");
  EXPECT_EQ(generic_graphics.nplots, 0);
  EXPECT_TRUE(generic_graphics.text_lines.empty());
  EXPECT_GT(blue_pixels(picture()), 100);
  EXPECT_EQ(command(pelv::Generic_Reload, "answer 0\n"), 1);
  EXPECT_EQ(res::log().of("file").size(), 1u);
}

TEST_F(Generic_Mode, ReloadOfSequentialResultsReopensTheChoice) {
  pelv::Start_Generic_Graphics(false);
  const std::string series = std::string(KV_TEST_DATA) + "/generic/pbso4_series.seq";
  EXPECT_EQ(command(pelv::Generic_Open, "answer 1 \"" + series + "\"\nclick 1634 1,2\nclick 1\n"), 0);
  EXPECT_EQ(generic_graphics.nplots, 1);
  EXPECT_GT(non_white_pixels(picture()), 1000);
  // The last ticks come back: OK alone gives the same curve, Cancel draws nothing.
  EXPECT_EQ(command(pelv::Generic_Reload, "click 1634 1,8\nclick 1\n"), 0);
  EXPECT_EQ(generic_graphics.nplots, 2);
  EXPECT_EQ(generic_graphics.curve_legend(2), "X_Pb_ph1");
  EXPECT_EQ(command(pelv::Generic_Reload, "click 2\n"), 1);
}

TEST_F(Generic_Mode, ExportPrintAndPreferences) {
  pelv::Start_Generic_Graphics(false);
  // Nothing loaded: nothing is asked or written.
  EXPECT_EQ(command(pelv::Generic_Export_PS), 0);
  EXPECT_EQ(command(pelv::Generic_Print), 0);
  EXPECT_TRUE(res::log().of("file").empty());
  play("answer 1 \"" + file("pie.gdf", Pie) + "\"\n");
  ASSERT_EQ(pelv::Open_Generic_File(), 0);
  const struct {
    std::string chosen, written;
  } names[] = {
      {"chart", "chart.ps"},            // no dot: ".ps" appended
      {"chart.emf", "chart.ps"},        // the kind wins over the chosen ending
      {"v1.2/chart", "v1.2/chart.ps"},  // a dot of a folder is no extension
  };
  scratch_->file("v1.2/", "");
  for (const auto& n : names) {
    SCOPED_TRACE(n.chosen);
    const std::string chosen = scratch_->path(n.chosen);
    EXPECT_EQ(command(pelv::Generic_Export_PS, "answer 1 \"" + chosen + "\"\n"), 0);
    EXPECT_EQ(scratch_->read(n.written).substr(0, 4), "%!PS");
  }
  EXPECT_EQ(res::log().of("file").back(),
            "Export Graphics Files | Graphic Plot File|*.ps; *.emf| | 1");
  EXPECT_EQ(pelv::Generic_Export_Name("pie", "emf"), "pie.emf");
  // The enhanced metafile: its header record (type 1) with the " EMF" signature at byte 40.
  EXPECT_EQ(command(pelv::Generic_Export_EMF, "answer 1 \"" + scratch_->path("chart.ps") + "\"\n"), 0);
  const std::string emf = scratch_->read("chart.emf");
  ASSERT_GT(emf.size(), 44u);
  EXPECT_EQ(emf.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_EQ(pelv::Generic_Export_Name("pie.x.ps", "emf"), "pie.x.emf");
  // A cancelled export writes nothing.
  EXPECT_EQ(command(pelv::Generic_Export_PS, "answer 0\n"), 0);

  // Print: the hard-copy options for the printer, then the page goes to the spooler; a file
  // driver chosen there writes the file instead.
  {
    kit_test::StandInSpooler spooler(scratch_->path("lp"), kit_test::StandInSpooler::Kind::Lp);
    EXPECT_EQ(command(pelv::Generic_Print, "answer 1 printer \"\" a4 landscape\n"), 0);
    EXPECT_EQ(res::log().of("hardcopy").back(), "Hard copy options | printer |  | a4 | landscape");
    const auto jobs = spooler.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(kit_test::ghostscript_reads(jobs[0]));
  }
  {
    kit_test::StandInSpooler none(scratch_->path("none"), kit_test::StandInSpooler::Kind::None);
    EXPECT_EQ(command(pelv::Generic_Print, "answer 1 printer \"\" a4 landscape\nanswer 1\n"), 0);
    EXPECT_EQ(res::log().of("box").back(), "Error Message | Nothing can be printed: no print spooler is installed "
                                           "(looked for the commands lp and lpr on the PATH)");
  }
  const std::string printed = scratch_->path("printed.ps");
  EXPECT_EQ(command(pelv::Generic_Print, "answer 1 postscript \"" + printed + "\" a4 landscape\n"), 0);
  EXPECT_EQ(scratch_->read("printed.ps").substr(0, 4), "%!PS");
  EXPECT_EQ(command(pelv::Generic_Print, "answer 0\n"), 0);

  // Preferences over the window: the generic window is the drawing target afterwards.
  EXPECT_EQ(command(pelv::Generic_Preferences, "click 2\n"), 0);
  EXPECT_FALSE(res::dialog_loaded(115));
  EXPECT_EQ(res::graphics().current().kind, gfx::TargetKind::Window);
  EXPECT_EQ(res::graphics().current().id, win());
}

TEST_F(Generic_Mode, ExitReturnsToTheRootWindow) {
  // The whole mode through its loop: opened from the menu, a file, Exit.
  const std::string curves = file("two.gdf", Two_Curves);
  play("menu 40200 window 1\nanswer 1 \"" + curves + "\"\nmenu 40205 window 1\n");
  pelv::Generic_Graphics_Main();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(win(), -1);
  EXPECT_FALSE(res::drawing_window_open(1));
  EXPECT_EQ(generic_graphics.nplots, 2);
  EXPECT_TRUE(generic_graphics.text_lines.empty());  // Exit releases the lists
  EXPECT_EQ(res::graphics().current().kind, gfx::TargetKind::Window);
  EXPECT_EQ(res::graphics().current().id, 0);
}

// ---- The charts ------------------------------------------------------------------------------

class Generic_Charts : public Generic_Mode {
 protected:
  // Curves c = 1..n of `points` points each: x = i, y = c + i / 10, e = 4 at the last point.
  static void curves(int32_t n, int32_t points) {
    auto& s = generic_graphics;
    s.nplots = n;
    for (auto* a : {&s.x_values, &s.y_values, &s.e_values}) {
      a->allocate_extents({points, n});
      a->fill(0.0f);
    }
    for (int32_t c = 1; c <= n; ++c) {
      s.npoints(c) = points;
      for (int32_t i = 1; i <= points; ++i) {
        s.x_values(i, c) = float(i);
        s.y_values(i, c) = float(c) + 0.1f * float(i);
      }
      s.e_values(points, c) = c == 1 ? -4.0f : 1.0f;
    }
  }
  // The chart drawn into a target of the window's size: its drawing list.
  static gfx::DrawList drawn(void (*chart)()) {
    gfx::Graphics& g = res::graphics();
    g.push(gfx::TargetKind::HardCopy, 77, 1000, 600);
    g.current().list.clear();
    chart();
    gfx::DrawList list = g.current().list;
    g.pop();
    g.drop_target(gfx::TargetKind::HardCopy, 77);
    return list;
  }
  static int32_t count(const gfx::DrawList& l, gfx::CmdKind kind, int32_t colour) {
    return int32_t(std::count_if(l.commands.begin(), l.commands.end(), [&](const gfx::Command& c) {
      return c.kind == kind && c.style.colour == colour;
    }));
  }
};

TEST_F(Generic_Charts, DataRanges) {
  auto& s = generic_graphics;
  curves(2, 3);
  using R = std::array<float, 4>;
  EXPECT_EQ(pelv::Generic_Data_Range("polyl"), (R{1, 3, 1.1f, 2.3f}));
  // Error bars shown by any curve widen y by the largest absolute error at both ends.
  s.show_errbar(2) = -1;
  EXPECT_EQ(pelv::Generic_Data_Range("polyl"), (R{1, 3, 1.1f - 4, 2.3f + 4}));
  EXPECT_EQ(pelv::Generic_Data_Range("histo"), (R{1, 3, 0, 2.3f}));  // from 0 up
  // Curves of 10 and 25 points: the short one's zero rows bring 0 into the x range.
  curves(2, 25);
  s.npoints(1) = 10;
  for (int32_t i = 11; i <= 25; ++i) s.x_values(i, 1) = s.y_values(i, 1) = 0;
  EXPECT_EQ(pelv::Generic_Data_Range("polyl")[0], 0.0f);
  // A pie takes the values of curve 1 only.
  EXPECT_EQ(pelv::Generic_Data_Range("piech"), (R{0, 0, 0, 2.0f}));
}

TEST_F(Generic_Charts, StylesCycleAfterTwelve) {
  auto& pr = pelv::plot_preferences;
  for (int32_t k = 1; k <= 12; ++k) {
    pr.profile_styles(k).line_colour = pelv::rgb(10 * k, 7, 0);
    pr.profile_styles(k).line_style = 0;
  }
  curves(13, 4);
  const gfx::DrawList l = drawn(pelv::Plot_Generic_Polyline);
  EXPECT_EQ(count(l, gfx::CmdKind::Polyline, pelv::rgb(10, 7, 0)), 2);  // curves 1 and 13
  EXPECT_EQ(count(l, gfx::CmdKind::Polyline, pelv::rgb(20, 7, 0)), 1);
  EXPECT_EQ(count(l, gfx::CmdKind::Marker, pelv::rgb(10, 7, 0)), 0);
  // Markers and error bars where the curve asks for them; the legend box of one entry a curve.
  generic_graphics.show_marker(13) = -1;
  generic_graphics.show_errbar(2) = -1;
  generic_graphics.show_legend(5) = -1;
  const gfx::DrawList m = drawn(pelv::Plot_Generic_Polyline);
  EXPECT_EQ(count(m, gfx::CmdKind::Marker, pr.profile_styles(1).marker_colour), 4);
  // Curve 2: its line, a bar and two caps at each point, its legend sample.
  EXPECT_EQ(count(m, gfx::CmdKind::Polyline, pelv::rgb(20, 7, 0)), 1 + 3 * 4 + 1);
  EXPECT_EQ(count(m, gfx::CmdKind::Polyline, pelv::rgb(10, 7, 0)), 2 + 2);
  // The error is the bar's full length: 1 of the y range -2.9..17.4 across the frame's 0.7.
  const auto bar = std::find_if(m.commands.begin(), m.commands.end(), [](const gfx::Command& c) {
    return c.style.colour == pelv::rgb(20, 7, 0) && c.pts.size() == 2 && c.pts[0].x == c.pts[1].x &&
           c.pts[1].y - c.pts[0].y > 0.01;
  });
  ASSERT_NE(bar, m.commands.end());
  EXPECT_NEAR(bar->pts[1].y - bar->pts[0].y, 0.7 / 20.3, 1e-4);
}

TEST_F(Generic_Charts, HistogramPolarAndPie) {
  auto& pr = pelv::plot_preferences;
  pr.profile_styles(1).line_colour = pelv::rgb(200, 0, 0);
  pr.profile_styles(2).line_colour = pelv::rgb(0, 200, 0);
  curves(2, 3);
  // The bars stand on the frame's bottom: the histogram's axis starts at 0.
  const gfx::DrawList h = drawn(pelv::Plot_Generic_Histogram);
  int32_t bars = 0;
  for (const gfx::Command& c : h.commands)
    if (c.kind == gfx::CmdKind::Polygon && c.fill == gfx::FillKind::Solid && c.style.colour == pelv::rgb(200, 0, 0)) {
      ++bars;
      const double bottom = std::min_element(c.pts.begin(), c.pts.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
      EXPECT_NEAR(bottom, pelv::graphics_state.FrameBottom, 1e-6);
    }
  EXPECT_EQ(bars, 3);
  const gfx::DrawList p = drawn(pelv::Plot_Generic_Polar);
  EXPECT_EQ(count(p, gfx::CmdKind::Marker, pr.profile_styles(1).marker_colour), 3);
  // The pie: curve 1's slices in slot 1's colour; x and every other curve are ignored.
  const gfx::DrawList pie = drawn(pelv::Plot_Generic_Pie);
  EXPECT_EQ(count(pie, gfx::CmdKind::Polygon, pelv::rgb(200, 0, 0)), 3);
  generic_graphics.x_values(2, 1) = 50;
  generic_graphics.y_values(2, 2) = 50;
  EXPECT_EQ(drawn(pelv::Plot_Generic_Pie).dump(), pie.dump());
}

}  // namespace
