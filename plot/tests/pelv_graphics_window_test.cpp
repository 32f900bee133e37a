// The window bitmap and what is drawn over it: the overlays of the calculation sub-modes, the
// repaint that puts the bitmap back and removes the highlights, the cursor label; then the
// print-out and the graphic files of dialog 122, each read back by an outside program.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "kit/front_res/front_windows.h"
#include "kit/tests/stand_in_spooler.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_prf_reader.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

using namespace pelv;
namespace fs = std::filesystem;
namespace gfx = kit::gfx;
namespace res = kit::res;

// Mark_Blue is a shade apart from Blue, so a search of the pixels for the inner marks does not
// also find blue lines.
constexpr int32_t Black = 0, Blue = rgb(0, 0, 255), Olive = rgb(128, 128, 0), Mark_Blue = rgb(0, 0, 200);
constexpr int32_t Green = rgb(0, 128, 0);

// One .prf profile of 11 points, x 10..20, y 10..110, one phase, reflections at 12 and 15.
void load_prf() {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  murv::Allocate_Diffraction_Pattern(p, 11);
  p.scattering_variable = "2theta";
  // Gives x = 10, y = 10 at i = 1 and x = 20, y = 110 at i = 11. The calculated curve equals the
  // observed one, so their difference is zero everywhere.
  for (int32_t i = 1; i <= 11; ++i) {
    p.x(i) = 9.0f + float(i);
    p.y(i) = 10.0f * float(i);
    p.ycalc(i) = p.y(i);
  }
  // These limits are set by hand and must agree with the loop above; change the two together.
  p.npts = 11, p.xmin = 10, p.xmax = 20, p.ymin = 10, p.ymax = 110;
  Profile_Info& info = profile_slots.Profiles_Info(1);
  info.kind = "PRF";
  info.file_name = "profile1.dat";
  info.nphases = 1;
  info.nrefl = 2;
  // Both arrays are indexed from 1 and need their bounds before the first assignment below. Their
  // length has to match nrefl.
  info.ref_pos.allocate({fio::Bounds{1, 2}});
  info.ref_phase.allocate({fio::Bounds{1, 2}});
  info.ref_pos(1) = 12, info.ref_pos(2) = 15;
  info.ref_phase(1) = info.ref_phase(2) = 1;
  profile_slots.nperfiles = 1;
}

// The overlay of the present sub-mode drawn into a target of its own.
gfx::DrawList overlay() {
  gfx::Graphics& g = res::graphics();
  // Drawing into a separate target leaves the window alone, and the cleared list makes sure that
  // only commands of the overlay are counted.
  g.push(gfx::TargetKind::HardCopy, 78, 1200, 800);
  g.current().list.clear();
  Draw_Calculation_Overlay();
  // The list is copied before pop(), because afterwards current() is another target and this one
  // is dropped.
  gfx::DrawList l = g.current().list;
  g.pop();
  g.drop_target(gfx::TargetKind::HardCopy, 78);
  return l;
}

// Commands of a kind and colour: their count.
std::size_t count(const gfx::DrawList& l, gfx::CmdKind kind, int32_t colour) {
  // Both the kind and the exact colour must match, so a blue outline and a blue filled mark are
  // never counted together.
  return std::size_t(std::count_if(l.commands.begin(), l.commands.end(), [&](const gfx::Command& c) {
    return c.kind == kind && c.style.colour == colour;
  }));
}

// Pixels of a colour in a picture, and the columns and rows they span.
struct Spread {
  // The start values lie outside any picture, so the first pixel found sets all four limits
  // without a special case. With no match, pixels stays 0 and x2 is below x1. Both ends are
  // inclusive: a single pixel at column 5 gives x1 = x2 = 5, a width of x2 - x1 + 1 = 1.
  std::size_t pixels = 0;
  int32_t x1 = 1 << 30, x2 = -1, y1 = 1 << 30, y2 = -1;
};
Spread spread(const gfx::Rgba& pic, int32_t colour) {
  Spread s;
  for (int32_t y = 0; y < pic.height; ++y)
    for (int32_t x = 0; x < pic.width; ++x) {
      // Four bytes per pixel, row after row: in a picture 100 wide, column 3 of row 2 starts at
      // byte (200 + 3) * 4 = 812.
      const std::size_t at = (std::size_t(y) * std::size_t(pic.width) + std::size_t(x)) * 4;
      // Red goes into the low byte to give the same number as rgb(): rgb(0, 0, 200) is 200 << 16 =
      // 13107200. The fourth byte is ignored.
      const int32_t c = pic.pixels[at] | pic.pixels[at + 1] << 8 | pic.pixels[at + 2] << 16;
      // Only an exact match counts; a pixel blended from two colours is left out.
      if (c != colour) continue;
      ++s.pixels;
      s.x1 = std::min(s.x1, x), s.x2 = std::max(s.x2, x), s.y1 = std::min(s.y1, y), s.y2 = std::max(s.y2, y);
    }
  return s;
}

// Starts each test with the profile loaded and the fitting sub-mode on; a test that needs another
// view changes the mode itself.
class Window_Test : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    // The slot is filled before Plot_ReMake, so that the plot is made from this profile.
    load_prf();
    Plot_ReMake();
    Set_Mode_Calculation(1);
  }
};

// Fills the lists, sets the sub-mode number directly and counts what the overlay draws, by kind
// and colour, without looking at pixels.
TEST_F(Window_Test, OverlayOfEachCalculationSubMode) {
  struct Case {
    const char* name;
    int32_t mode;
    std::function<void()> lists;
    // The last two counts are equal in each row, since a mark is an olive polygon with a blue one
    // drawn in it.
    std::size_t black_lines, blue_lines, green_lines, olive_marks, inner_marks;
  };
  Fit_Peak peak;
  peak.picked = true, peak.pos = 15, peak.inten = 80, peak.width_known = true, peak.shape1 = 14.5f, peak.shape2 = 40;
  // A background line needs two points, so one point draws nothing at all, not even its mark. In
  // fitting, the left end shows its mark alone, while a peak adds nothing until the right end is
  // known: the marks then go from 1 to 5.
  const Case cases[] = {
      {"no tool", 0, [] { calc_lists.bkg_points = {{12, 20}, {18, 30}}; }, 0, 0, 0, 0, 0},
      {"one background point", 3, [] { calc_lists.bkg_points = {{12, 20}}; }, 0, 0, 0, 0, 0},
      {"two background points", 3, [] { calc_lists.bkg_points = {{12, 20}, {18, 30}}; }, 0, 1, 0, 2, 2},
      {"fitting: only the left end", 1, [] { fit_state.bck_line(1) = {11, 15, true}; }, 0, 0, 0, 1, 1},
      {"fitting: both ends and a peak", 1,
       [&] {
         fit_state.bck_line(1) = {11, 15, true};
         fit_state.bck_line(2) = {19, 25, true};
         fit_state.fit_peaks(1) = peak;
       },
       1, 2, 0, 5, 5},
      {"fitting: a peak without the right end", 1,
       [&] {
         fit_state.bck_line(1) = {11, 15, true};
         fit_state.fit_peaks(1) = peak;
       },
       0, 0, 0, 1, 1},
      {"peaks", 2, [] { calc_lists.sel_peaks = {{12, 50, 0}, {16, 60, 0}}; }, 2, 0, 0, 0, 0},
      {"generated reflections", 4, [] { calc_lists.hklgen = {{13, 70}}; }, 0, 0, 1, 0, 0},
      {"any other number acts as 4", 9, [] { calc_lists.hklgen = {{13, 70}}; }, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both states are emptied for each row. Otherwise the right end set by the row with both ends
    // would still be there in the row that tests a peak without it.
    calc_lists.reset();
    fit_state.reset();
    c.lists();
    graphics_state.CalcMode = c.mode;
    const gfx::DrawList l = overlay();
    EXPECT_EQ(count(l, gfx::CmdKind::Polyline, Black), c.black_lines);
    EXPECT_EQ(count(l, gfx::CmdKind::Polyline, Blue), c.blue_lines);
    EXPECT_EQ(count(l, gfx::CmdKind::Polyline, Green), c.green_lines);
    EXPECT_EQ(count(l, gfx::CmdKind::Polygon, Olive), c.olive_marks);
    EXPECT_EQ(count(l, gfx::CmdKind::Polygon, Mark_Blue), c.inner_marks);
    for (const gfx::Command& cmd : l.commands)
      if (cmd.kind == gfx::CmdKind::Polyline && (c.mode == 2 || c.mode == 3)) {
        // In sub-modes 2 and 3 every line must be 2 wide; the rows of the other sub-modes are not
        // held to this.
        EXPECT_EQ(cmd.style.line_width, 2);
      }
  }
}

TEST_F(Window_Test, RepaintPutsTheBitmapBackWithTheOverlayAndWithoutTheHighlights) {
  const int32_t red = rgb(255, 0, 0);
  // The profile is drawn in grey, so that red pixels can come from the highlights alone; the check
  // for 0 red pixels after the refresh confirms it.
  plot_preferences.profile_styles(1).line_colour = plot_preferences.profile_styles(1).marker_colour = rgb(90, 90, 90);
  Set_Mode_Single();
  Refresh_Graph();
  EXPECT_EQ(spread(res::window_picture(0), red).pixels, 0u);
  // Highlights both reflections of the profile, those at 12 and 15.
  Highlight_PRF_Refl(2, {1, 2});
  const Spread ticks = spread(res::window_picture(0), red);
  EXPECT_GT(ticks.pixels, 10u);
  Draw_Cursor_Label(12, 60, 1, 12, {"(1 1 0)"});
  const std::size_t label = spread(res::window_picture(0), rgb(220, 220, 220)).pixels;
  Repaint_Window();
  EXPECT_EQ(spread(res::window_picture(0), red).pixels, 0u);
  // Some of this grey may belong to the graph itself, so a tenth is tolerated. The integer
  // division also makes the check fail if the label had drawn fewer than 10 pixels, as the limit
  // is then 0.
  EXPECT_LT(spread(res::window_picture(0), rgb(220, 220, 220)).pixels, label / 10);

  // In "calculation" the repaint draws the background points again over the bitmap.
  Set_Mode_Calculation(3);
  // The points are set after the mode change and no Refresh_Graph follows, so the marks found
  // below come from the repaint.
  calc_lists.bkg_points = {{12, 20}, {18, 30}};
  Repaint_Window();
  EXPECT_GT(spread(res::window_picture(0), Mark_Blue).pixels, 0u);
  // The overlay goes to the window only. Were it drawn into the bitmap, a later repaint could no
  // longer remove it.
  EXPECT_EQ(spread(res::bitmap_picture(graphics_state.WinBitmap), Mark_Blue).pixels, 0u);
  // A contour view only copies its bitmap.
  Set_Mode_Graph2DContour();
  // The background points are still in their list here, so the missing marks show that this view
  // skips the overlay.
  Repaint_Window();
  EXPECT_EQ(spread(res::window_picture(0), Mark_Blue).pixels, 0u);
}

TEST_F(Window_Test, CursorLabelOfThreeLinesThirtyWideIs180By60Units) {
  Set_Mode_Single();
  Refresh_Graph();
  // For this label, 180 / 30 gives 6 units per character of width and 60 / 3 gives 20 units per
  // line.
  Draw_Cursor_Label(11, 30, 3, 30, {"first", "second", "third"});
  const gfx::Rgba pic = res::window_picture(0);
  const Spread box = spread(pic, rgb(220, 220, 220));
  // The grey inside the black and white edges: 180 x 60 units less a pixel each side.
  const double px = pic.width / 1200.0, py = pic.height / 800.0;
  EXPECT_NEAR(box.x2 - box.x1 + 1, 180 * px, 3);
  EXPECT_NEAR(box.y2 - box.y1 + 1, 60 * py, 3);
  Draw_Cursor_Label(11, 30, 0, 30, {});  // no line: nothing
  // An unchanged count also shows that the empty call leaves the earlier label in place.
  EXPECT_EQ(spread(res::window_picture(0), rgb(220, 220, 220)).pixels, box.pixels);
}

// ---- Print-outs and graphic files ---------------------------------------------------------

// Runs a program with its arguments (no argument holds a single quote).
int run(const std::vector<std::string>& args) {
  std::string line;
  // The quotes carry spaces, double quotes and line breaks through the shell unchanged, which the
  // Python script passed further down needs.
  for (const std::string& a : args) line += "'" + a + "' ";
  const int rc = std::system((line + ">/dev/null 2>&1").c_str());
  // A program ended by a signal gives -1, which no exit code can equal. One that the shell cannot
  // find gives 127.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
// "command" is built into the shell, hence the sh -c. The name is put in unquoted and must be a
// plain word.
bool on_path(const char* program) { return run({"sh", "-c", std::string("command -v ") + program}) == 0; }

// Works in the "single" view as on Linux, with a scratch directory for the files; tests for other
// systems overwrite OS_Word.
class Hard_Copy_Test : public Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    Set_Mode_Single();
    startup.OS_Word = "LINU";
    // Name and version are joined by a space in the banner that the SVG check looks for.
    startup.Program_Name = "Tavimore-2006";
    startup.Program_Version = "Version: 0.50";
  }
  murv_test::ScratchDir dir_{"pelv_hard_copy"};
};

TEST_F(Hard_Copy_Test, EachFormatOfDialog122WritesAFileItsReaderAccepts) {
  struct Case {
    int32_t radio;
    const char* offered;  // the driver the hard-copy options propose
    const char* name;
  };
  const Case cases[] = {{1020, "postscript", "plot.ps"}, {1021, "svg", "plot.svg"}, {1022, "png", "plot.png"},
                        {1023, "dxf", "plot.dxf"},       {1024, "cgm", "plot.cgm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.path(c.name);
    // The whole script is queued before the command runs, as the dialogs take their input from it:
    // choose the format, press OK, then answer the hard-copy options with driver, file, paper and
    // orientation.
    play("check " + std::to_string(c.radio) + "\nclick 1\nanswer 1 " + c.offered + " \"" + path +
         "\" a4 landscape\n");
    Save_Graphic_File();
    EXPECT_TRUE(res::script_finished());
    // The log holds what the options dialog proposed, so it shows the name "filename" and not the
    // path answered.
    EXPECT_EQ(res::log().of("hardcopy"),
              std::vector<std::string>{std::string("Hard copy options | ") + c.offered +
                                       " | filename | a4 | landscape"});
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    // Stops here if the file is missing, because file_size throws on a path that does not exist.
    ASSERT_TRUE(fs::exists(path));
    EXPECT_GT(fs::file_size(path), 200u);
  }
  const std::string svg = murv_test::slurp(dir_.path("plot.svg"));
  EXPECT_NE(svg.find("Tavimore-2006 Version: 0.50"), std::string::npos);  // the banner
  // The PNG signature starts with a byte that is not a letter, so the comparison begins at the
  // second one.
  EXPECT_EQ(murv_test::slurp(dir_.path("plot.png")).substr(1, 3), "PNG");
  EXPECT_EQ(murv_test::slurp(dir_.path("plot.ps")).substr(0, 4), "%!PS");

  // The checks above need no outside program and have already run, so a skip loses only the
  // readers.
  if (!on_path("gs") || !on_path("rsvg-convert")) GTEST_SKIP() << "ghostscript or rsvg-convert is not installed";
  EXPECT_EQ(run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r30",
                 "-sOutputFile=" + dir_.path("ps.png"), dir_.path("plot.ps")}),
            0);
  EXPECT_GT(fs::file_size(dir_.path("ps.png")), 1000u);
  EXPECT_EQ(run({"rsvg-convert", dir_.path("plot.svg"), "-o", dir_.path("svg.png")}), 0);
  // Exit code 77 means that ezdxf cannot be imported, which is a skip and not a failure. A file
  // that it cannot read, one with 20 entities or fewer, or one without the profile's name as a
  // text gives 1.
  const int dxf = run({"/usr/bin/python3", "-c",
                       "import sys\ntry:\n import ezdxf\nexcept ImportError:\n sys.exit(77)\n"
                       "d = ezdxf.readfile(sys.argv[1])\n"
                       "t = [e.dxf.text for e in d.modelspace() if e.dxftype() == \"TEXT\"]\n"
                       "sys.exit(0 if len(d.modelspace()) > 20 and \"profile1.dat\" in t else 1)",
                       dir_.path("plot.dxf")});
  if (dxf == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
  EXPECT_EQ(dxf, 0);
}

TEST_F(Hard_Copy_Test, PrintWritesPostScriptOnLinuxAndRefusesBlankNames) {
  profile_slots.Profiles_Info(1).file_name = "profile1.dat";
  const std::string path = dir_.path("print.ps");
  play("answer 1 postscript \"" + path + "\" a4 portrait\n");
  Print_Graph();
  // The proposal is logged, not the answer: it says landscape although the script chooses
  // portrait.
  EXPECT_EQ(res::log().of("hardcopy"),
            std::vector<std::string>{"Hard copy options | postscript | filename.ps | a4 | landscape"});
  EXPECT_EQ(murv_test::slurp(path).substr(0, 4), "%!PS");
  EXPECT_TRUE(kit_test::ghostscript_reads(path));

  struct Case {
    const char* os;
    std::function<void()> command;
    const char* script;
    std::vector<std::string> boxes;
  };
  // The last "answer 1" of a refused row closes the error box. An unknown system is refused before
  // the options appear, so its script has no answer for them. The last two rows cancel, one in the
  // format dialog and one in the options, and show no box.
  const Case cases[] = {
      {"LINU", Print_Graph, "answer 1 postscript \" \" a4 landscape\nanswer 1\n",
       {"Error Message | Incorrect Filename: no file name was given"}},
      {"MACO", Save_Graphic_File, "click 1\nanswer 1 postscript \"\" a4 landscape\nanswer 1\n",
       {"Error Message | Incorrect Filename: no file name was given"}},
      {"UNKN", Print_Graph, "answer 1\n", {"Error Message | Error detecting the Operating System"}},
      {"LINU", Save_Graphic_File, "click 2\n", {}},
      {"LINU", Print_Graph, "answer 0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " " + c.script);
    startup.OS_Word = c.os;
    play(c.script);
    c.command();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), c.boxes);
  }
  // Only print.ps from the first part may be there: neither a refusal nor a cancellation leaves a
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.dir()), fs::directory_iterator{}), 1);
}

TEST_F(Hard_Copy_Test, WindowsPrintsAndWritesMetafilesLinuxOffersNoMetafile) {
  play("check 1285\n");
  try {
    Save_Graphic_File();
    ADD_FAILURE() << "the metafile could be chosen";
  } catch (const fio::ProgramStop& e) {
    // The text is compared too, so that a stop for another reason does not pass as the disabled
    // field.
    EXPECT_NE(std::string(e.what()).find("field 1285 is disabled"), std::string::npos) << e.what();
  }
  // The exception leaves Save_Graphic_File halfway, with the dialog possibly still loaded. It is
  // removed before the command runs again; unload_dialog takes no number, so the dialog is
  // selected first.
  if (res::dialog_loaded(Graphic_Format_Dialog)) {
    res::select_dialog(Graphic_Format_Dialog);
    res::unload_dialog();
  }
  // On Windows the metafile is written by the kit's writer; libwmf's reader takes it.
  startup.OS_Word = "WIND";
  const std::string wmf = dir_.path("plot.wmf");
  play("check 1285\nclick 1\nanswer 1 wmf \"" + wmf + "\" a4 landscape\n");
  Save_Graphic_File();
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(res::log().of("hardcopy"), std::vector<std::string>{"Hard copy options | wmf | filename | a4 | landscape"});
  fio::ProcessOptions quiet;
  quiet.empty_stdin = true;
  EXPECT_TRUE(fio::start_process({"wmf2svg", "-o", dir_.path("plot.svg"), wmf}, quiet).ok());
  EXPECT_NE(dir_.read("plot.svg").find("<svg"), std::string::npos);
  // The printer path asks for no file name and sends the page to the spooler.
  {
    kit_test::StandInSpooler spooler(dir_.path("lp"), kit_test::StandInSpooler::Kind::Lp);
    // An empty name is accepted for the printer driver, whereas for postscript it brings up the
    // error box.
    play("answer 1 printer \"\" a4 landscape\n");
    Print_Graph();
    EXPECT_EQ(res::log().of("hardcopy"), std::vector<std::string>{"Hard copy options | printer |  | a4 | landscape"});
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    const auto jobs = spooler.jobs();
    // Must hold before jobs[0] is read.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(kit_test::ghostscript_reads(jobs[0]));
  }
  {
    kit_test::StandInSpooler none(dir_.path("none"), kit_test::StandInSpooler::Kind::None);
    // The second answer closes the error box.
    play("answer 1 printer \"\" a4 landscape\nanswer 1\n");
    Print_Graph();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Nothing can be printed: no print spooler is installed "
                                                "(looked for the commands lp and lpr on the PATH)"});
  }
  const std::string path = dir_.path("windows.svg");
  // On Windows, Print_Graph also takes a file driver from the options and writes to the path
  // given.
  play("answer 1 svg \"" + path + "\" a4 landscape\n");
  Print_Graph();
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(fs::exists(path));
}

// The picture of a .prf file of the refinement program, for people to look at
// (KIT_SHOT_DIR, else the working directory).
TEST_F(Hard_Copy_Test, PictureOfAPrfFixture) {
  PrfRead read = Read_PRF_File(std::string(KV_TEST_DATA) + "/prf/cw2_c.prf");
  // Stops before the moves below, so a failed read never replaces the profile.
  ASSERT_FALSE(read.error) << read.message;
  profile_slots.Profiles(1) = std::move(read.profile.pattern);
  profile_slots.Profiles_Info(1) = std::move(read.profile.info);
  // Needed after the slot has changed, or the plot would still be that of load_prf.
  Plot_ReMake();
  const char* dir = std::getenv("KIT_SHOT_DIR");
  // The path is outside the scratch directory, so the picture remains after the test.
  const std::string path = (fs::path(dir ? dir : ".") / "tavimore_prf_cw2_c.png").string();
  play("check 1022\nclick 1\nanswer 1 png \"" + path + "\" a4 landscape\n");
  Save_Graphic_File();
  EXPECT_TRUE(boxes().empty());
  EXPECT_GT(fs::file_size(path), 2000u);
}

}  // namespace
