// The classic plot program's hard copies: the PostScript page (geometry, header, prologue,
// fonts, escapes, frame, legends, labels; the curves' rules), the HP-GL file and the BMP
// bitmap, from small fixture plots. Whole files are compared with committed ones
// (KV_UPDATE_GOLDEN=1 rewrites them), their coordinates with the float32 transcription of
// tools/gen_tavimore_hard_copies.py, and every file is given to its outside reader:
// Ghostscript for PostScript, hp2xx for HP-GL, and the bitmap is compared with
// Ghostscript's picture of the page.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/shell/command_line.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "kit/front_items/drawing.h"
#include "kit/tests/golden.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::lines_of;
namespace it = kit::items;
using Lines = std::vector<std::string>;

// Colours are held with red in the low byte and blue in the high one, so 0x0000FF is red and
// 0xFF0000 is blue, the reverse of the usual RRGGBB reading. A value written the other way round
// would swap red and blue in every expected setrgbcolor line.
constexpr int32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;

// Only /usr/bin is looked at, not the PATH: a program installed elsewhere counts as missing, and
// the checks that need it are skipped instead of failing.
bool installed(const std::string& program) {
  struct stat st {};
  return stat(("/usr/bin/" + program).c_str(), &st) == 0;
}

// Runs a program; its exit code and what it printed.
std::pair<int32_t, std::string> run(const std::vector<std::string>& argv, const std::string& out,
                                    const std::string& folder = "") {
  // Both output streams go into the one file out, so a reader's complaints and its normal report
  // can be searched as a single text. Standard input is empty, so a program that asks a question
  // meets the end of its input and does not wait on the test run.
  fio::ProcessOptions opt;
  opt.working_directory = folder;
  opt.stdout_path = out;
  opt.stderr_to_stdout = true;
  opt.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process(argv, opt);
  // A program that did not start or did not finish yields -1, which no caller mistakes for success
  // since they all expect 0. Whatever was printed is returned all the same, for the failure
  // message.
  return {r.status.ok() && r.finished ? r.exit_code : -1, kit::test::read_file(out)};
}

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Lines are compared whole, with their padding blanks: a number written in other columns is a
// different line here.
bool has_line(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
int32_t count_of(const Lines& lines, const std::string& l) {
  return static_cast<int32_t>(std::count(lines.begin(), lines.end(), l));
}

// The file against its committed copy, the first differing line shown.
void expect_file(const std::string& name, const std::string& got) {
  const std::string path = std::string(KV_TEST_DATA) + "/hard_copies/" + name;
  // The mere presence of the variable counts, even with an empty value. In this mode the file is
  // written and nothing is compared, so such a run proves nothing about the golden files; the new
  // copies have to be read before they are kept.
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  // The ASSERT checks below return from this helper only. After a mismatch the calling test still
  // goes on to hand the file to its outside reader, so both results are seen.
  const Lines want = lines_of(kit::test::read_file(path)), have = lines_of(got);
  ASSERT_FALSE(want.empty()) << "missing " << path;
  // The common part is compared first, so a changed line is named by its number. The sizes come
  // last and catch a file that is a correct beginning of the other, or one with lines added at its
  // end.
  for (std::size_t i = 0; i < std::min(want.size(), have.size()); ++i)
    ASSERT_EQ(have[i], want[i]) << name << ", line " << i + 1;
  EXPECT_EQ(have.size(), want.size()) << name;
}

// Common ground of the hard copy tests. A test loads patterns, calls redraw so that the scales are
// those of the screen, and then exports; the files land in the scratch folder. All of this goes
// through the program's one parameter object, so a value set by a test stays in force for the
// later exports of that test.
class HardCopies : public tvm_test::Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    ::setenv("TAVIMORE", dir.dir().c_str(), 1);
    tvm::read_dimensions();
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    tvm::read_tavimore_set(0);
    tvm::definition_couleurs();
    p.Lecture_ok = true;
    // Both backgrounds are set to white because the expected pages depend on them: the line after
    // the prologue paints with 1.00 1.00 1.00, and the hidden part under a curve is covered in the
    // plot background.
    p.back_plot_color = white;
    p.back_screen_color = white;
    // No such data file is written. The name matters because the command file's exports derive
    // theirs from it, giving x.EPS and x.BMP in the scratch folder, which is where postscript and
    // the bitmap tests read them back.
    p.current_file_name = dir.path("x.dat");
    // The patterns keep the styles the tests give them, not the settings file's.
    p.modif_pattern_marker = p.modif_pattern_color = p.modif_pattern_style = p.modif_pattern_pen_width = true;
  }
  void open_window() {
    p.run_Tavimore_by_command_line = true;
    tvm::rw_main();
    it::set_drawing_size(p.fenetre_principale, 1000, 700);
  }
  // Fills pattern k as if a file had been read. Points and patterns count from 1, hence the i + 1.
  // The list ys must be at least as long as xs, since xs alone sets the count. Loading k again
  // with fewer points lowers the count and leaves the older values beyond it.
  void load(int32_t k, const std::vector<float>& xs, const std::vector<float>& ys, tvm::Pattern_features style) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      p.X(int32_t(i) + 1, k) = xs[i];
      p.Y(int32_t(i) + 1, k) = ys[i];
    }
    p.nombre_de_points(k) = int32_t(xs.size());
    p.trace_pattern(k) = true;
    // The current style and the set one are given together; tests that change a style later also
    // assign both, so that neither keeps an older value.
    p.pattern(k) = p.set_pattern(k) = style;
    p.data_file(k).title = "pattern_" + std::to_string(k);
    // Npat only grows. Loading pattern 4 after 1 and 2 gives Npat = 4 with pattern 3 left
    // unfilled, so the number of patterns to plot is then 4 as well.
    p.Npat = std::max(p.Npat, k);
    p.nb_pattern_to_plot = p.Npat;
    p.num_file_on_screen = 1;
  }
  // A powder pattern of 21 points, 10 to 30 degrees, with circles joined by a line.
  void powder() {
    // A Gaussian on a background of 100 with its top at i = 8, which is x = 18 and y = 1000. The
    // point before it, x = 17, has y = 100 + 900 * exp(-0.5) = 645.9. The page and bitmap tests
    // take their expected positions from these two points.
    std::vector<float> xs, ys;
    for (int32_t i = 0; i <= 20; ++i) {
      xs.push_back(10.0f + float(i));
      ys.push_back(100.0f + 900.0f * std::exp(-0.5f * (float(i) - 8.0f) * (float(i) - 8.0f)));
    }
    // The style's fields are colour, marker kind, marker size, line style and pen width. Here that
    // is a red circle (kind 4) of size 2, a plain line (style 1) and pen 2, which PostScript
    // writes as a line width of 1.0, half the pen.
    load(1, xs, ys, {red, 4, 2.0f, 1, 2});
    p.legend_X.text = p.legend_2theta;
    p.legend_Y.text = "Intensity (arb. units)";
    // The text holds single Latin-1 bytes, which the writers must turn into escapes. The literal
    // is split after \xB0 because a hexadecimal escape takes every hex digit that follows: joined
    // to the C it would be read as one number.
    p.legend_main.text = "Quartz (\xE9t\xE9 2007) at 25\xB0" "C";
  }
  // A refinement profile: observed, calculated, difference and one phase's tics.
  void profile() {
    // The profile has 31 points from 20 to 35 in steps of 0.5, with peaks at 27 and 31. The
    // observed curve lies 8 above the calculated one at every third point and 5 below it at the
    // others, so the difference curve is never flat.
    std::vector<float> xs, obs, calc, diff;
    for (int32_t i = 0; i <= 30; ++i) {
      const float x = 20.0f + 0.5f * float(i);
      xs.push_back(x);
      const float peak = 500.0f * std::exp(-2.0f * (x - 27.0f) * (x - 27.0f)) + 300.0f * std::exp(-2.0f * (x - 31.0f) * (x - 31.0f));
      obs.push_back(50.0f + peak + (i % 3 == 0 ? 8.0f : -5.0f));
      calc.push_back(50.0f + peak);
    }
    p.prof_fit_type.Korvalin = true;
    p.file_type.RIETVELD = true;
    p.PRF_reduit = "pbso4.prf";
    load(1, xs, obs, {red, 4, 1.5f, 0, 1});
    load(2, xs, calc, {0, 0, 0, 1, 2});
    // The profile's own styles repeat those given to load. Profile curves are drawn with
    // PRF_pattern, so leaving these out would make the page depend on whatever styles the
    // parameters held before.
    p.PRF_pattern(1) = {red, 4, 1.5f, 0, 1};
    p.PRF_pattern(2) = {0, 0, 0, 1, 2};
    p.PRF_pattern(3) = {blue, 0, 0, 1, 1};
    p.PRF_pattern(4) = {green, 8, 2.0f, 0, 1};
    p.NPHASE = 1;
    // The difference is shifted down by 50, the same amount as decalage_difference below, so its
    // zero line runs where observed and calculated agree. At x = 27 the values are 545 and 550,
    // which gives 545 - 550 - 50 = -55, five below that line.
    for (std::size_t i = 0; i < xs.size(); ++i) diff.push_back(obs[i] - calc[i] - 50.0f);
    load(3, xs, diff, {blue, 0, 0, 1, 1});
    p.decalage_difference = -50.0f;
    // Three reflections share the position 27 on purpose: coincident reflections get one label
    // between them, a case the labels' writer must handle. The tics lie at -60, under the
    // difference curve.
    const std::vector<float> tics = {24.0f, 27.0f, 27.0f, 27.0f, 31.0f};
    load(4, tics, std::vector<float>(tics.size(), -60.0f), {green, 8, 2.0f, 0, 1});
    const char* hkl[] = {"1 0 0", "1 0 1", "0 1 1", "1 1 0", "1 1 1"};
    for (int32_t j = 1; j <= 5; ++j) {
      p.H_ref(j).hkl = hkl[j - 1];
      p.H_ref(j).i_phase = 1;
      p.H_ref(j).i_wave = 1;
    }
    // A reflection with i_vk above 1 has the number added to its label, here +k2.
    p.H_ref(5).i_vk = 2;
    p.write_indices_reflexion(1) = true;
    p.indices_hkl.write = true;
    p.plot_zero_difference = true;
    p.nb_pattern_to_plot = 4;
    p.longueur_d_onde(1) = 1.5406f;
    p.legend_X.text = p.legend_2theta;
    p.legend_Y.text = "Intensity";
    p.legend_main.text = "PbSO4 at 300 K";
    p.legend_filename.write = p.legend_PRF_filename.write = true;
  }
  // The redraw of the screen that every hard copy follows.
  void redraw() {
    // The window is opened on the first call only; later calls draw again in the same one. The
    // exports use what the redraw leaves behind, such as the axis limits, so a change of data
    // needs another redraw before the next export.
    if (p.fenetre_principale == 0) open_window();
    tvm::dessin();
  }
  // The command file's PostScript export of the loaded data file, as text.
  std::string postscript(bool landscape) {
    // Each call writes the same x.EPS, replacing the last page, and recomputes the page frame in
    // the parameters. A test comparing two orientations must therefore keep the returned text and
    // check X1PS and its companions before the next call.
    p.orientation_paysage = landscape;
    tvm::create_postscript_file("CMD");
    return kit::test::read_file(dir.path("x.EPS"));
  }
  // The viewer questions asked after the exports so far (the "Tavimore" dialog).
  static std::ptrdiff_t viewer_questions() {
    // The count covers the whole log so far, so callers take it before an export and expect one
    // more afterwards.
    const Lines d = it::log().of("dialog");
    return std::count(d.begin(), d.end(), "open Tavimore");
  }
  // The menu's HP-GL export into name; the viewer question answered NO.
  std::string hpgl(const std::string& name) {
    // The script answers in the order the export asks: the file dialog with the name, then the
    // message box, then the viewer question. An export that fails to write asks no viewer
    // question, so its script has no click.
    it::play_script("answer 1 \"" + dir.path(name) + "\"\nanswer 1\nclick 4\n");
    tvm::create_hpgl_file();
    return kit::test::read_file(dir.path(name));
  }
  // A skip inside this helper leaves only the helper. The test continues with its other
  // comparisons and, if none fails, is reported as skipped, not as passed.
  void expect_ghostscript_reads(const std::string& path) {
    if (!installed("gs")) GTEST_SKIP() << "gs is not installed (scripts/install-deps installs it)";
    // The nullpage device makes Ghostscript interpret the whole page without producing a picture,
    // which is enough to find a syntax or operator error. The exit code and the word Error in the
    // output are both checked.
    const auto [code, out] = run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", path}, dir.path("gs.txt"));
    EXPECT_EQ(code, 0) << path << "\n" << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << path << "\n" << out;
  }

  // hp2xx reads the file without ignoring a command, over a range holding the frame. It is
  // given the file's name in its folder: hp2xx itself overflows a buffer on a long path.
  void expect_hp2xx_reads(const std::string& path) {
    if (!installed("hp2xx")) GTEST_SKIP() << "hp2xx is not installed (scripts/install-deps installs it)";
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    const auto [code, out] =
        run({"hp2xx", "-m", "pbm", "-f", name + ".pbm", name}, dir.path("hp2xx.txt"), file.parent_path().string());
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("HPGL command(s) ignored: 0"), std::string::npos) << out;
    // The four corners are read out of hp2xx's own report, and all four must be found, so that a
    // changed wording fails here instead of leaving zeros to be compared.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const std::size_t at = out.find("Coordinate range:");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "Coordinate range: (%d, %d) ... (%d, %d)", &x0, &y0, &x1, &y1), 4) << out;
    // The drawing must reach at least as far as the frame on all four sides; texts and tics may go
    // beyond it. The right edge is given one unit of slack because hp2xx reports whole units while
    // X2HP is a float that is only close to 10500.
    EXPECT_TRUE(x0 <= p.X1HP && y0 <= 1200 && x1 >= p.X2HP - 1 && y1 >= 6500) << out;
  }

  murv_test::ScratchDir dir{"tvm_hard_copies"};
  // A reference to the program's single parameter object, not a copy: what a test sets here is
  // what the drawing and export routines read.
  tvm::Tavimore_params& p = tvm::tavimore_params();
};

// --- PostScript: the page ---------------------------------------------------------------

TEST_F(HardCopies, PagesAndPlotterFilesMatchTheirCopiesAndTheirReaders) {
  struct Case {
    const char* golden;
    std::function<void()> setup;
  };
  const std::vector<Case> cases = {
      {"powder", [&] { powder(); }},
      {"profile", [&] { profile(); }},
      {"error_bars_filled",
       [&] {
         // Starts from the powder pattern and replaces its style: filled squares (kind 7) over a
         // filled curve (style 5). The errors are the square roots of the intensities, 10 on the
         // background and 31.6 at the peak, so the bars differ in length along the curve.
         powder();
         p.pattern(1) = p.set_pattern(1) = {blue, 7, 1.5f, 5, 1};
         p.sigma(1) = true;
         p.trace_sigma = true;
         for (int32_t i = 1; i <= 21; ++i) p.sigY(i, 1) = std::sqrt(p.Y(i, 1));
         // The flag reads backwards: false is the value that makes the writers paint the area
         // under the curve, and true leaves it out.
         p.hidden_part = false;
         p.nombre_de_regions_exclues = 1;
         // The excluded region 13.5 to 15.5 takes out exactly the points at 14 and 15, as the
         // points lie on whole degrees; its ends fall on no point, so it does not matter whether
         // the limits belong to the region.
         p.ALOW(1) = 13.5f;
         p.AHIGH(1) = 15.5f;
         p.draw_horiz_line = p.draw_vert_line = true;
         p.Y_line_value = 500;
         p.X_line_value = 25;
       }},
      {"user_fonts",
       [&] {
         powder();
         p.legend_X.text = "Two theta (degrees)";
         // One face for each way of naming a font: My Face is unknown to the writer and passes
         // under its own name without the blank, Calibri and Arial become Helvetica, and Courier
         // New becomes Courier.
         p.legend_X.font = it::make_font("My Face", 14, it::font_style::bold | it::font_style::underline);
         p.legend_main.font = it::make_font("Calibri", 16, it::font_style::italic);
         p.grad_X.font = it::make_font("Arial", 12, it::font_style::bold | it::font_style::italic);
         p.grad_Y.font = it::make_font("Courier New", 160, 0);  // a size wider than its columns
       }},
  };
  for (const Case& c : cases) {
    for (bool landscape : {false, true}) {
      SCOPED_TRACE(std::string(c.golden) + (landscape ? " landscape" : " portrait"));
      // All cases run inside one test, so the parameters are torn down and built again for each;
      // otherwise the fonts, excluded region or error bars of one case would show up in the next
      // one's file. The calls stay paired with the framework's own SetUp before the test and
      // TearDown after it.
      TearDown();
      SetUp();
      c.setup();
      redraw();
      const std::string ps = postscript(landscape);
      expect_file(std::string(c.golden) + (landscape ? "_landscape" : "_portrait") + ".eps", ps);
      expect_ghostscript_reads(dir.path("x.EPS"));
      // One plotter file per case is enough, since the HP-GL export does not depend on the page
      // orientation.
      if (!landscape) {
        expect_file(std::string(c.golden) + ".hgl", hpgl("x.hgl"));
        expect_hp2xx_reads(dir.path("x.hgl"));
      }
    }
  }
}

TEST_F(HardCopies, PageGeometryHeaderAndPrologue) {
  powder();
  redraw();
  const Lines portrait = lines_of(postscript(false));
  // The geometry is read back straight after the portrait export, before the landscape one below
  // overwrites the same fields.
  EXPECT_EQ(p.Hauteur_cadre_ps, 277.0f);
  EXPECT_EQ(p.Y1PS, 456.0f);
  EXPECT_EQ(p.Y2PS, 732.0f);
  EXPECT_EQ(p.X1PS, 130.0f);
  EXPECT_EQ(p.X2PS, 557.0f);
  // The frame is drawn 276 points high; the peak, above the 277 of the scale, on its top.
  const Lines frame = {"   130.00   456.00 moveto", "   130.00   732.00 lineto", "   557.00   732.00 lineto",
                       "   557.00   456.00 lineto", "   130.00   456.00 lineto", "closepath"};
  EXPECT_NE(std::search(portrait.begin(), portrait.end(), frame.begin(), frame.end()), portrait.end());
  // The peak at x = 18 on an axis from 10 to 30 falls at 130 + 427 * 8 / 20 = 300.80.
  EXPECT_TRUE(has_line(portrait, "   300.80   732.00 lineto"));
  // The box ends in 18 blanks, which belong to the line and count in the comparison. The landscape
  // page has the same box, because only its contents are turned, not the sheet.
  const std::string box = "%%BoundingBox: 0  0  612  792" + std::string(18, ' ');
  // The lines up to index 51 are read by position below, so a page that came out too short stops
  // the test here instead of being read past its end.
  ASSERT_GE(portrait.size(), 52u);
  EXPECT_EQ(portrait[2], "%%CreationDate: 05-03-2026  at 09:04:07");
  EXPECT_EQ(portrait[5], box);
  EXPECT_EQ(portrait[9], "%%portrait orientation");
  // The prologue: 41 lines from the dictionary to the last re-encoded font.
  EXPECT_EQ(portrait[10], " /reencsmalldict 12 dict def");
  // The last entries of the re-encoded font: these octal codes are the ones the string writer uses
  // for accented letters, for instance 302 for the e with an acute accent. Changing a code on one
  // side only would print the wrong letter.
  EXPECT_EQ(Lines(portrait.begin() + 38, portrait.begin() + 44),
            (Lines{"  8#301 /Aring", "  8#302 /eacute", "  8#303 /egrave", "  8#304 /agrave", " ] def",
                   " /Times-Roman /Times-Roman-Symbol symbolvec"}));
  EXPECT_EQ(portrait[50], "  ReEncodeSmall");
  EXPECT_EQ(portrait[51], " 1.00 1.00 1.00  setrgbcolor");
  EXPECT_EQ(portrait.back(), "%%EOF");

  const Lines landscape = lines_of(postscript(true));
  EXPECT_EQ(landscape[5], box);
  // After the quarter turn a move by the sheet's width of 612 brings the plot back onto the paper:
  // a point (x, y) lands at (612 - y, x). The frame's corners (157, 92) and (710, 520) thus come
  // to (520, 157) and (92, 710), inside the 612 by 792 box.
  EXPECT_EQ(Lines(landscape.begin() + 9, landscape.begin() + 12),
            (Lines{"%%landscape orientation", "90 rotate", "0.00 -612.00 translate"}));
  EXPECT_EQ(p.X1PS, 157.0f);
  EXPECT_EQ(p.X2PS, 710.0f);
  EXPECT_EQ(p.Y1PS, 92.0f);
  EXPECT_EQ(p.Y2PS, 520.0f);
  EXPECT_EQ(p.Hauteur_cadre_ps, 428.0f);
  // Without Y labels the frame keeps no room for them.
  p.grad_Y.write = false;
  // Called for the geometry alone; the text is not needed. The frame moves 25 points to the left
  // and keeps its width of 427.
  postscript(false);
  EXPECT_EQ(p.X1PS, 105.0f);
  EXPECT_EQ(p.X2PS, 532.0f);
}

TEST_F(HardCopies, OutputNamesOfTheMenuAndTheCommandFile) {
  powder();
  redraw();
  const std::string dotted = dir.path("run.1/");
  ::mkdir(dotted.c_str(), 0755);
  struct Case {
    // The name given in the dialog and the name of the file that must exist afterwards: .EPS is
    // added only when the chosen file name has no extension of its own.
    std::string chosen, written;
  };
  for (const Case& c : std::vector<Case>{{dir.path("plot"), dir.path("plot.EPS")},
                                         {dir.path("plot.ps"), dir.path("plot.ps")},
                                         // a "." of the folder is no extension of the file
                                         {dotted + "plot", dotted + "plot.EPS"},
                                         {dotted + "plot.ps", dotted + "plot.ps"}}) {
    SCOPED_TRACE(c.chosen);
    const std::ptrdiff_t asked = viewer_questions();
    it::play_script("answer 1 \"" + c.chosen + "\"\nanswer 1\nclick 4\n");
    tvm::create_postscript_file("");
    // A finished script shows that the export asked for every planted answer, the viewer question
    // included.
    EXPECT_TRUE(it::script_finished());
    EXPECT_TRUE(exists(c.written));
    // Two names are kept apart: the current file becomes the one really written, with the added
    // extension, while the remembered dialog choice stays as it was typed.
    EXPECT_EQ(p.current_file_name.trim(), c.written);
    EXPECT_EQ(p.scroll_name.ps.trim(), c.chosen);
    EXPECT_EQ(p.scroll_name.selected.trim(), c.chosen);
    EXPECT_EQ(p.data_directory.trim(), c.written.substr(0, c.written.rfind('/') + 1));
    const std::string bare = c.written.substr(c.written.rfind('/') + 1);
    EXPECT_EQ(boxes().back(), "Tavimore message: | PostScript " + bare + " file has been created | style 0");
    EXPECT_EQ(viewer_questions(), asked + 1);
  }
  // Cancelled: nothing written, nothing changed.
  p.current_file_name = dir.path("x.dat");
  it::play_script("answer 0\n");
  tvm::create_postscript_file("");
  EXPECT_EQ(p.current_file_name.trim(), dir.path("x.dat"));

  // Command files: beside the data file, no dialog and no message.
  struct Command {
    std::string data, eps, bmp;
  };
  // The export takes the data file's folder in each case. A name with an extension has it
  // replaced, and a name without one gives the fixed tavimore_eps or tavimore_bmp; the dot in the
  // folder run.1 must not be taken for an extension.
  for (const Command& c : std::vector<Command>{{dir.path("x.dat"), dir.path("x.EPS"), dir.path("x.BMP")},
                                               {dir.path("noext"), dir.path("tavimore_eps.EPS"), dir.path("tavimore_bmp.BMP")},
                                               {dotted + "y", dotted + "tavimore_eps.EPS", dotted + "tavimore_bmp.BMP"}}) {
    SCOPED_TRACE(c.data);
    // Unlike the menu's export, the command file's leaves the current file name as it was.
    // Otherwise a second export of the same job would take its name from the first one's output
    // instead of the data file.
    p.current_file_name = c.data;
    const std::size_t shown = boxes().size();
    it::play_script("");
    tvm::create_postscript_file("CMD");
    tvm::create_bmp_file("CMD");
    EXPECT_TRUE(exists(c.eps));
    EXPECT_TRUE(exists(c.bmp));
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_EQ(p.current_file_name.trim(), c.data);
  }
}

TEST_F(HardCopies, SavingIntoAMissingFolderWritesNothing) {
  powder();
  redraw();
  const std::string missing = dir.path("no_such_folder/plot.eps");
  it::play_script("answer 1 \"" + missing + "\"\nanswer 1\n");
  tvm::create_postscript_file("");
  // The menu's message names the bare file, while the command file's message below gives the whole
  // path. In both, the system's reason follows, so a user can tell a missing folder from other
  // failures.
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Error opening the plot.eps file !\rThe file plot.eps could not be saved: No such file or directory | style 0");
  EXPECT_FALSE(exists(missing));
  EXPECT_EQ(viewer_questions(), 0) << "no viewer offered";
  p.current_file_name = dir.path("no_such_folder/x.dat");
  it::play_script("answer 1\nanswer 1\n");
  tvm::create_bmp_file("CMD");
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Error opening the " + dir.path("no_such_folder/x.BMP") + " file !\rThe file " +
                                dir.path("no_such_folder/x.BMP") + " could not be saved: No such file or directory | style 0");
  it::play_script("answer 1 \"" + dir.path("no_such_folder/plot.hgl") + "\"\nanswer 1\n");
  tvm::create_hpgl_file();
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Error opening the plot.hgl file !\rThe file plot.hgl could not be saved: No such file or directory | style 0");
  // A long name: the success message is whole.
  const std::string name = std::string(70, 'n') + ".eps";
  it::play_script("answer 1 \"" + dir.path(name) + "\"\nanswer 1\nclick 4\n");
  tvm::create_postscript_file("");
  EXPECT_EQ(boxes().back(), "Tavimore message: | PostScript " + name + " file has been created | style 0");
}

// --- PostScript: the writers ---------------------------------------------------------------

TEST_F(HardCopies, ColoursStringsAndFonts) {
  struct Colour {
    int32_t value;
    std::string field;
  };
  // Only the low 24 bits make the colour: 16777216 + 255 has a bit above them and is still pure
  // red. In 16711680 + 128 the low byte 128 gives red 128 / 255 = 0.50, and the high one gives
  // full blue.
  for (const Colour& c : std::vector<Colour>{{255, " 1.00 0.00 0.00 "},
                                             {16777216 + 255, " 1.00 0.00 0.00 "},
                                             {65280, " 0.00 1.00 0.00 "},
                                             {16711680 + 128, " 0.50 0.00 1.00 "},
                                             {16777215, " 1.00 1.00 1.00 "},
                                             {0, " 0.00 0.00 0.00 "}})
    EXPECT_EQ(tvm::conversion_tvmcouleur_pscouleur(c.value), c.field) << c.value;

  // The writers take no stream argument. Building the Hard_copy_output sends what they write to os
  // for as long as the object lives, so it must stand before the call even though its name is not
  // used again.
  auto written = [](const std::function<void()>& f) {
    std::ostringstream os;
    tvm::Hard_copy_output out(os);
    f();
    return lines_of(os.str());
  };
  struct Shown {
    std::string text, line;
  };
  // Blanks and parentheses become octal escapes, since a bare parenthesis would count towards the
  // end of a PostScript string. Trailing blanks are dropped, an octal code already typed by the
  // user is kept, and a lone backslash at the end is doubled so that it does not swallow the
  // closing parenthesis.
  for (const Shown& c : std::vector<Shown>{{"a (b)", "( a\\040\\050b\\051)  show"},
                                           {"\xE9t\xE9  ", "( \\302t\\302)  show"},
                                           {"25\xB0" "C \xC5 \xE8 \xE0", "( 25\\353C\\040\\301\\040\\303\\040\\304)  show"},
                                           {"\\353 own code", "( \\353\\040own\\040code)  show"},
                                           {"ends in \\", "( ends\\040in\\040\\\\)  show"},
                                           {"", "( )  show"}})
    EXPECT_EQ(written([&] { tvm::ecrire_ps(c.text, ""); }), Lines{c.line}) << c.text;
  // Centring is left to the page, which knows the font's widths: the string's width is measured,
  // halved and negated, and the pen moves back by that much before showing it. A text 30 points
  // wide starts 15 points to the left.
  EXPECT_EQ(written([] { tvm::ecrire_ps("Title", "center"); }),
            (Lines{"( Title)  ", "dup stringwidth pop", "2 div", "0 exch sub", "0 rmoveto", "show"}));

  namespace fs = it::font_style;
  struct Font {
    std::string face;
    int32_t points, style;
    std::string line;
  };
  // The size written is three quarters of the font's points: 12 gives 9.00 and 14 gives 10.50.
  // Known families are mapped to a PostScript face with its own style names. An unknown face keeps
  // its name, and its suffixes come in the fixed order Italic, Bold, Underline whatever the order
  // of the flags.
  for (const Font& c : std::vector<Font>{
           {"Times New Roman", 12, 0, "/Times-Roman findfont  9.00 scalefont setfont"},
           {"Times New Roman", 16, fs::bold, "/Times-Bold findfont 12.00 scalefont setfont"},
           {"Times New Roman", 14, fs::bold | fs::italic, "/Times-BoldItalic findfont 10.50 scalefont setfont"},
           {"Arial", 10, fs::italic, "/Helvetica-Oblique findfont  7.50 scalefont setfont"},
           {"Calibri Light", 10, fs::bold, "/Helvetica-Bold findfont  7.50 scalefont setfont"},
           {"Courier New", 10, 0, "/Courier findfont  7.50 scalefont setfont"},
           {"My Face", 20, fs::italic | fs::bold | fs::underline, "/MyFace-Italic-Bold-Underline findfont 15.00 scalefont setfont"},
           // too wide for its columns: written in the columns it needs
           {"Symbol", 200, 0, "/Symbol findfont 150.00 scalefont setfont"}}) {
    const int32_t font = it::make_font(c.face, c.points, c.style);
    EXPECT_EQ(written([&] { tvm::user_font_ps(font); }), Lines{c.line}) << c.face;
  }
  // Here the size is the plain product 10 * 1.25 = 12.50; the three quarters of the user fonts do
  // not apply.
  EXPECT_EQ(written([] { tvm::def_font_ps("Times-Roman-Symbol", 10, 1.25f); }),
            Lines{"/Times-Roman-Symbol findfont 12.50 scalefont setfont"});

  // Parentheses without a partner are changed into braces, so the string's own pair stays
  // balanced. With two opening and one closing, the second opening one changes; in the next text
  // the two closing ones left over after the first pair do.
  std::string t = "((a)";
  tvm::verif_texte_ps(t);
  EXPECT_EQ(t, "({a)");
  t = "(a)) b)";
  tvm::verif_texte_ps(t);
  EXPECT_EQ(t, "(a)} b}");
}

// --- PostScript: the curves ---------------------------------------------------------------

class PostscriptCurves : public HardCopies {
 protected:
  // A page frame 100..500 by 100..400 points over the data 0..40 by 100..400.
  void SetUp() override {
    HardCopies::SetUp();
    p.X1PS = 100, p.X2PS = 500, p.Y1PS = 100, p.Y2PS = 400;
    // With these scales a point lands at (100 + 10 * x, 100 + (y - 100)), so x = 20 and y = 150
    // give (300, 150). Expected coordinates in the tests of this class can be worked out by hand
    // from this.
    p.first_X = 0, p.first_y = 100, p.coef_gr_X_PS = 10, p.coef_gr_Y_PS = 1;
    // The error array is replaced by one with a column for each possible pattern, so that the
    // tests can give two patterns different errors.
    if (p.sigY.allocated()) p.sigY.deallocate();
    p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
    p.first_file = 1, p.step_file = 1;
    p.hidden_part = true;
  }
  Lines written(const std::function<void()>& f) {
    // The last pattern is taken at the time of the call, because the loads that raise Npat come
    // after SetUp. The first pattern and the step stay as the test set them.
    p.last_file = p.Npat;
    std::ostringstream os;
    tvm::Hard_copy_output out(os);
    f();
    return lines_of(os.str());
  }
  Lines curves() {
    p.last_file = p.Npat;
    std::ostringstream os;
    tvm::Hard_copy_output out(os);
    tvm::plot_ps();
    return lines_of(os.str());
  }
};

TEST_F(PostscriptCurves, LinesMarkersAndClipping) {
  // x = -5 lies left of the frame, y = 450 above it.
  load(1, {-5, 10, 20, 30}, {150, 100, 450, 200}, {red, 0, 0, 1, 3});
  // The point at x = -5 is dropped and the path begins with the next one, at (200, 100). The point
  // at y = 450 is kept but pulled down to the frame's top at 400, so the curve still shows that it
  // leaves the frame there. Pen 3 gives the width 1.5.
  EXPECT_EQ(curves(), (Lines{" 1.5 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "   200.00   100.00 moveto",
                             "   300.00   400.00 lineto", "   400.00   200.00 lineto", "stroke"}));
  // Markers: one path, a stroke after each square and a move back for a line style.
  p.pattern(1) = p.set_pattern(1) = {red, 6, 2, 1, 2};
  load(1, {10}, {100}, p.pattern(1));
  // The square of size 2 starts 2 points left of and below (200, 100), with sides of 4. Its stroke
  // ends the current path, so the pen has to be put back on the point before a line could go on
  // from there.
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "newpath", "   198.00    98.00 moveto",
                             "     0.00     4.00 rlineto", "     4.00     0.00 rlineto", "     0.00    -4.00 rlineto",
                             "    -4.00     0.00 rlineto", "stroke", "   200.00   100.00 moveto", "stroke", "stroke",
                             "   200.00   100.00 moveto", "stroke"}));
  // Bars down to the frame, and the markers of every kind.
  struct Kind {
    int32_t kind;
    Lines marker;
  };
  for (const Kind& c : std::vector<Kind>{
           {1, {"   198.00   100.00 moveto", "   202.00   100.00 lineto", "stroke", "   200.00    98.00 moveto", "   200.00   102.00 lineto", "stroke"}},
           {2, {"   198.00    98.00 moveto", "   202.00   102.00 lineto", "stroke", "   198.00   102.00 moveto", "   202.00    98.00 lineto", "stroke"}},
           {4, {"   200.00   100.00     2.00 0.00 360.00  arc stroke"}},
           {5, {"   200.00   100.00     2.00 0.00 360.00  arc fill"}},
           // the filled square ends its path with the fill: no stroke of its own
           {7, {"   198.00    98.00 moveto", "     0.00     4.00 rlineto", "     4.00     0.00 rlineto", "     0.00    -4.00 rlineto", "    -4.00     0.00 rlineto fill"}},
           {8, {"   200.00    96.00 moveto", "   200.00   104.00 lineto", "stroke"}},
           {9, {}}}) {
    // Line style 4 draws a bar from the point down to the frame's bottom. The one point lies on
    // that bottom, so the bar goes from (200, 100) to (200, 100) and each marker can be compared
    // without other lines in between.
    p.pattern(1) = p.set_pattern(1) = {0, c.kind, 2, 4, 2};
    Lines want = {" 1.0 setlinewidth", " 0.00 0.00 0.00  setrgbcolor", "newpath"};
    want.insert(want.end(), c.marker.begin(), c.marker.end());
    want.insert(want.end(), {"stroke", "   200.00   100.00 moveto", "   200.00   100.00 lineto", "stroke"});
    EXPECT_EQ(curves(), want) << "kind " << c.kind;
  }
  // Dashed and dotted lines are markers only on paper.
  p.pattern(1) = p.set_pattern(1) = {0, 0, 0, 2, 2};
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 0.00 0.00 0.00  setrgbcolor"}));
}

TEST_F(PostscriptCurves, HiddenPartsFilledCurvesAndErrorBars) {
  load(1, {10, 20}, {100, 200}, {blue, 0, 0, 5, 2});
  p.hidden_part = false;
  // The outline follows the curve from (200, 100) to (300, 200), goes to the frame's lower right
  // and lower left corners, and returns to its start, where it is filled.
  const Lines outline = {" 0.00 0.00 1.00  setrgbcolor", "   200.00   100.00 moveto", "   300.00   200.00 lineto",
                         "   500.00   100.00 lineto", "   100.00   100.00 lineto", "   200.00   100.00 lineto fill", "stroke"};
  Lines want = outline;
  want.insert(want.end(), {" 1.0 setlinewidth", " 0.00 0.00 1.00  setrgbcolor"});
  want.insert(want.end(), outline.begin(), outline.end());
  EXPECT_EQ(curves(), want) << "style 5: the outline twice, in the pattern's colour";
  p.pattern(1) = p.set_pattern(1) = {blue, 0, 0, 1, 2};
  const Lines hiding = curves();
  EXPECT_EQ(hiding.front(), " 1.00 1.00 1.00  setrgbcolor") << "style 1: once, in the plot background";
  // One stroke closes the covering outline and the other the curve itself; a third would mean that
  // the area had been painted twice, as for style 5.
  EXPECT_EQ(count_of(hiding, "stroke"), 2);
  p.hidden_part = true;
  EXPECT_EQ(curves().front(), " 1.0 setlinewidth");
  // An outline with no point inside the frame writes nothing, not even its colour.
  load(1, {-10, -20}, {100, 200}, {blue, 0, 0, 5, 2});
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 0.00 0.00 1.00  setrgbcolor"}));

  // Error bars: every pattern's in the pen of the last curve drawn, on the page's scale.
  p.trace_sigma = p.sigma_arrays = true;
  load(1, {10}, {100}, {red, 0, 0, 0, 2});
  load(2, {20}, {200}, {blue, 0, 0, 0, 6});
  p.sigma(1) = p.sigma(2) = true;
  p.sigY(1, 1) = 10;
  p.sigY(1, 2) = 20;
  // The screen's scale is made absurdly small on purpose: a writer using it instead of the page's
  // scale would draw bars of almost no height. With the page's scale the errors 10 and 20 give
  // bars from 90 to 110 and from 180 to 220, with caps reaching 2 points to each side.
  p.coef_gr_Y = 0.001f;
  const Lines bars = curves();
  const Lines tail = {" 3.0 setlinewidth", "   200.00    90.00 moveto", "   200.00   110.00 lineto", "   198.00   110.00 moveto",
                      "   202.00   110.00 lineto", "   198.00    90.00 moveto", "   202.00    90.00 lineto",
                      " 3.0 setlinewidth", "   300.00   180.00 moveto", "   300.00   220.00 lineto", "   298.00   220.00 moveto",
                      "   302.00   220.00 lineto", "   298.00   180.00 moveto", "   302.00   180.00 lineto", "stroke"};
  ASSERT_GE(bars.size(), tail.size());
  EXPECT_EQ(Lines(bars.end() - long(tail.size()), bars.end()), tail);
  // Without a column per pattern, only the last pattern's bars, from the first column.
  p.sigma_arrays = false;
  // The 5 goes into pattern 1's column, yet the bar expected is that of pattern 2, at x = 300: it
  // now runs from 200 - 5 = 195 to 205, not over the 20 stored in its own column.
  p.sigY(1, 1) = 5;
  const Lines one = curves();
  EXPECT_EQ(Lines(one.end() - 3, one.end()), (Lines{"   298.00   195.00 moveto", "   302.00   195.00 lineto", "stroke"}));
}

TEST_F(PostscriptCurves, ExcludedRegionsAndJanaGaps) {
  load(1, {10, 20, 30}, {100, 150, 200}, {red, 0, 0, 1, 2});
  p.nombre_de_regions_exclues = 1;
  // Only the point at 20 lies inside the region. Its neighbours are then joined by one straight
  // line; the curve is not broken there.
  p.ALOW(1) = 15, p.AHIGH(1) = 25;
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "   200.00   100.00 moveto",
                             "   400.00   200.00 lineto", "stroke"}));
  // An undefined intensity is left out like an excluded point (Ghostscript cannot read NaN).
  p.nombre_de_regions_exclues = 0;
  p.Y(2, 1) = std::nanf("");
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "   200.00   100.00 moveto",
                             "   400.00   200.00 lineto", "stroke"}));
  // A Jana profile's points where both curves are empty are its gaps.
  p.nombre_de_regions_exclues = 0;
  p.prof_fit_type.JANA2000_2006 = true;
  p.PRF_pattern(1) = {red, 0, 0, 1, 2};
  // This also replaces the NaN set above. Pattern 2 has not been loaded, but its value at the same
  // point is part of the test for a gap, so both cells are set to zero.
  p.Y(2, 1) = 0;
  p.Y(2, 2) = 0;
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "   200.00   100.00 moveto",
                             "   400.00   200.00 lineto", "stroke"}));
  // Drawn in decreasing order, the profile's curve keeps the profile's style.
  p.pattern(1) = p.set_pattern(1) = {blue, 0, 0, 1, 2};
  p.first_file = 1, p.step_file = -1;
  EXPECT_EQ(curves(), (Lines{" 1.0 setlinewidth", " 1.00 0.00 0.00  setrgbcolor", "   200.00   100.00 moveto",
                             "   400.00   200.00 lineto", "stroke"}));
}

// --- PostScript: the texts ----------------------------------------------------------------

TEST_F(PostscriptCurves, AxisLegendsAndTitle) {
  // The text writer works from the frame's width and height, which here must agree with the
  // corners from SetUp: 500 - 100 and 400 - 100.
  p.Largeur_cadre_ps = 400, p.Hauteur_cadre_ps = 300;
  p.legend_filename.write = false;
  // The standard legend is set in pieces because the Greek letter comes from the Symbol font,
  // where q is theta, and the degree sign from the re-encoded Times font, where it has code 353.
  const Lines two_theta = {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( 2)  show",
                           "/Symbol findfont 15.00 scalefont setfont", "( q)  show",
                           "/Times-Roman-Symbol findfont 15.00 scalefont setfont", "( \\040\\050\\353\\051)  show"};
  struct Case {
    std::string legend;
    Lines pieces;
  };
  // An empty legend, or one that is only the beginning of the standard text, is set as the full
  // two theta legend. The other built-in legends have pieces of their own, and any other text is
  // written whole in the legend's font.
  for (const Case& c : std::vector<Case>{
           {"", two_theta},
           {"2 Thet", two_theta},  // the start of the standard legend
           {p.legend_2theta.trim(), two_theta},
           {p.legend_tof.trim(),
            {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( t.o.f.\\040\\50)  show",
             "/Symbol findfont 15.00 scalefont setfont", "( m)  show",
             "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( sec.\\51)  show"}},
           {p.legend_stl.trim(),
            {"/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( sin)  show",
             "/Symbol findfont 15.00 scalefont setfont", "( q)  show",
             "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( \\040/)  show",
             "/Symbol findfont 15.00 scalefont setfont", "( l)  show",
             "/Times-Roman-Symbol-BoldItalic findfont 15.00 scalefont setfont", "( \\040\\050\\301-1\\051)  show"}},
           {"Q (1/A)", {"/Times-BoldItalic findfont 10.50 scalefont setfont", "( Q\\040\\0501/A\\051)  show"}}}) {
    SCOPED_TRACE(c.legend);
    p.legend_X.text = c.legend;
    p.legend_Y.text = "Counts";
    p.legend_main.text = "Title";
    const Lines got = written(tvm::ecrire_texte_ps);
    // The X legend starts at the middle of the frame, 100 + 400 / 2 = 300. The title's height of
    // 422.50 is the frame's top plus 0.075 of its height, 400 + 22.5, the same fraction that the
    // HP-GL title uses.
    Lines want = {" 0.00 0.00 0.00  setrgbcolor", "   300.00    50.00 moveto"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    // The Y legend runs upwards beside the X labels; the title is centred above the frame.
    want.insert(want.end(), {" 0.00 0.00 0.00  setrgbcolor", "/Times-BoldItalic findfont 10.50 scalefont setfont",
                             "    25.00   340.00 moveto", "90 rotate", "( Counts)  show", "-90 rotate",
                             " 0.00 0.00 0.00  setrgbcolor", "/Times-Bold findfont 12.00 scalefont setfont",
                             "   300.00   422.50 moveto", "( Title)  ", "dup stringwidth pop", "2 div", "0 exch sub",
                             "0 rmoveto", "show"});
    EXPECT_EQ(got, want);
  }
}

TEST_F(PostscriptCurves, FileNamesAndReflectionLabels) {
  p.Largeur_cadre_ps = 400, p.Hauteur_cadre_ps = 300;
  p.prof_fit_type.Korvalin = p.file_type.RIETVELD = true;
  p.PRF_reduit = "run.prf";
  load(1, {10, 20, 30}, {150, 300, 200}, {red, 0, 0, 1, 1});
  load(2, {10, 20, 30}, {140, 320, 190}, {red, 0, 0, 1, 1});
  p.PRF_pattern(1).color = red;
  // Pattern 2 was loaded in red and gets blue only here, so the blue of its file name in the
  // expected lines shows that the names take the profile's colours.
  p.PRF_pattern(2).color = blue;
  load(4, {15, 25, 25, 25, 28, 35}, std::vector<float>(6, 120), {green, 8, 1, 0, 1});
  const char* hkl[] = {"1 0 0", "1 1 0", "0 1 1", "1 0 1", "2 0 0", "2 1 0"};
  for (int32_t j = 1; j <= 6; ++j) p.H_ref(j).hkl = hkl[j - 1], p.H_ref(j).i_phase = 1;
  p.H_ref(5).i_vk = 3;
  p.write_indices_reflexion(1) = true;
  // This must follow the load, which switches the pattern on. With the tics hidden their labels
  // are still written.
  p.trace_pattern(4) = false;
  p.indices_hkl.write = true;
  p.legend_filename.write = true;
  p.legend_X.text = "x";
  p.legend_Y.text = "y";
  const Lines got = written(tvm::ecrire_texte_ps);
  const Lines names = {"/Courier findfont  7.50 scalefont setfont", " 0.00 0.00 0.00  setrgbcolor",
                       "   390.00   375.00 moveto", "( run.prf:)  show", " 1.00 0.00 0.00  setrgbcolor",
                       "   400.00   360.00 moveto", "( pattern_1)  show", " 0.00 0.00 1.00  setrgbcolor",
                       "   400.00   350.00 moveto", "( pattern_2)  show"};
  EXPECT_NE(std::search(got.begin(), got.end(), names.begin(), names.end()), got.end());
  // Labels above the highest neighbouring point; coincident reflections share one label
  // naming the first and the last; the one past the last point uses the points that exist.
  const Lines labels = {" 0.00 0.00 0.00  setrgbcolor", "/Times-Roman findfont  7.50 scalefont setfont",
                        "   250.00   320.00 moveto", "90 rotate", "( 1\\0400\\0400)  show", "-90 rotate",
                        "   350.00   300.00 moveto", "90 rotate", "( 1\\0401\\0400\\0401\\0400\\0401)  show", "-90 rotate",
                        "   380.00   300.00 moveto", "90 rotate", "( 2\\0400\\0400\\040+k3)  show", "-90 rotate",
                        "   450.00   300.00 moveto", "90 rotate", "( 2\\0401\\0400)  show", "-90 rotate"};
  ASSERT_GE(got.size(), labels.size());
  EXPECT_EQ(Lines(got.end() - long(labels.size()), got.end()), labels);

  // Positions only, in 12 columns with their leading blanks; a phase asking for neither
  // position nor d-spacing gets an empty string.
  p.indices_hkl.write = false;
  // The position is padded to 12 columns, so 15.0000 comes after five blanks. The spacing follows
  // from Bragg's law with the wavelength given here: 1.5406 / (2 * sin(7.5 degrees)) = 5.9015.
  p.write_position = true;
  p.legend_filename.write = false;
  p.nb_pattern_to_plot = 1;
  p.longueur_d_onde(1) = 1.5406f;
  p.X_space = 1;
  p.write_position_reflexion(1) = true;
  p.write_d_reflexion(1) = true;
  Lines with_d = written(tvm::ecrire_texte_ps);
  EXPECT_TRUE(has_line(with_d, "( \\040\\040\\040\\040\\04015.0000\\040[d\\040=\\0405.9015\\040A])  show"));
  p.write_position_reflexion(1) = false;
  p.write_d_reflexion(1) = false;
  // Six reflections give four strings, because the three at 25 share one label.
  EXPECT_EQ(count_of(written(tvm::ecrire_texte_ps), "( )  show"), 4);
}

TEST_F(PostscriptCurves, ZeroUserAndDiagonalLines) {
  p.Largeur_cadre_ps = 400, p.Hauteur_cadre_ps = 300;
  load(3, {5, 10, 20, 35}, {0, 0, 0, 0}, {blue, 0, 0, 1, 1});
  p.PRF_pattern(3).color = blue;
  // Only the points 2 to 3 count, at x = 10 and 20, so the line runs from 200 to 300 and not over
  // the outer points at 5 and 35. Its height comes from decalage_difference, not from the
  // pattern's zeros.
  p.premier_point = 2, p.dernier_point = 3;
  p.decalage_difference = 150;
  EXPECT_EQ(written(tvm::trace_zero_difference_ps),
            (Lines{" 0.00 0.00 1.00  setrgbcolor", "1 setlinewidth", "   200.00   150.00 moveto", "   300.00   150.00 lineto", "stroke"}));
  p.premier_point = 0;  // no difference curve drawn in the last redraw
  EXPECT_TRUE(written(tvm::trace_zero_difference_ps).empty());
  // The horizontal line spans the frame at 100 + (250 - 100) = 250. The vertical one stands at 100
  // + 10 * 12 = 220 and runs from the frame's bottom to its top.
  p.last_X = 40, p.last_y = 400, p.Y_line_value = 250, p.X_line_value = 12;
  EXPECT_EQ(written(tvm::trace_ligne_horizontale_ps),
            (Lines{" 0.00 0.00 0.00  setrgbcolor", "1 setlinewidth", "   100.00   250.00 moveto", "   500.00   250.00 lineto", "stroke"}));
  EXPECT_EQ(written(tvm::trace_ligne_verticale_ps),
            (Lines{" 0.00 0.00 0.00  setrgbcolor", "1 setlinewidth", "   220.00   100.00 moveto", "   220.00   400.00 lineto", "stroke"}));
}

// --- HP-GL ----------------------------------------------------------------------------------

TEST_F(HardCopies, HpglFrameTextsAndMarkers) {
  powder();
  p.legend_main.text = std::string(60, 'T');
  p.pattern(1) = p.set_pattern(1) = {red, 4, 2.0f, 5, 2};  // a filled curve: markers only
  redraw();
  p.orientation_paysage = true;
  // The same plot is exported under both orientations and the two files must be equal: the
  // plotter's sheet has one layout only.
  const std::string landscape = hpgl("land.hgl");
  p.orientation_paysage = false;
  const Lines file = lines_of(hpgl("plot.hgl"));
  EXPECT_EQ(landscape, kit::test::read_file(dir.path("plot.hgl")));
  EXPECT_NEAR(p.X1HP, 1500.0f, 0.01f);
  EXPECT_NEAR(p.X2HP, 10500.0f, 0.01f);
  // After the plotter's set-up the pen goes up to the lower left corner and then down around the
  // frame, back to its start. DI sets the direction of the texts and SI the size of their
  // characters.
  EXPECT_EQ(Lines(file.begin(), file.begin() + 8),
            (Lines{" IN; PS4;SP1;RO 0;", " PU 1500., 1200.", " PD 1500., 6500.", " PD10500., 6500.", " PD10500., 1200.",
                   " PD 1500., 1200.", " DI1.0000, 0.0000; ", " SI 0.285, 0.375"}));
  EXPECT_EQ(boxes().back(), "Tavimore message: | HPGL plot.hgl file has been created | style 0");
  EXPECT_EQ(it::log().of("dialog").back(), "close Tavimore | " + std::to_string(it::item_kind::no));  // the viewer question
  // A marker of size 2 is a circle of 40 units; the curve itself draws no line.
  EXPECT_EQ(count_of(file, " CI  40.00;"), 21);
  // The character with code 3 ends an HP-GL label; without it the plotter would go on lettering
  // the commands that follow.
  const auto title = std::find(file.begin(), file.end(), " LB " + std::string(48, 'T') + "\x03;");
  ASSERT_NE(title, file.end()) << "the title cut to 48 characters";
  EXPECT_EQ(*(title - 1), " PU 3000., 6898.");  // 6000 - 125 * 48 / 2, 6500 + 0.075 * 5300
  // Each line that begins with a pen-down move is counted. The frame has 4, and each axis has 11
  // major and 40 minor tics, drawn on two opposite sides: 4 + 22 + 80 + 22 + 80 = 208. A line
  // drawn for the curve would raise the count.
  int32_t pen_down = 0;
  for (const std::string& l : file) pen_down += l.rfind(" PD", 0) == 0;
  EXPECT_EQ(pen_down, 4 + 2 * 11 + 2 * 40 + 2 * 11 + 2 * 40);  // frame, major and minor tics only

  expect_hp2xx_reads(dir.path("plot.hgl"));
}

TEST_F(HardCopies, HpglWritersRoundToWholeUnits) {
  auto written = [](const std::function<void()>& f) {
    std::ostringstream os;
    tvm::Hard_copy_output out(os);
    f();
    return lines_of(os.str());
  };
  EXPECT_EQ(written([] {
              tvm::positionnement_hp(1200.0f, -643.4f);
              tvm::ligne_hp(1199.6f, 123456.0f);  // too wide: in the columns it needs
              tvm::ecrire_hp("  left adjusted  ");
            }),
            (Lines{" PU 1200., -643.", " PD 1200.,123456.", " LB left adjusted\x03;"}));
  tvm::Tavimore_params& q = tvm::tavimore_params();
  // The markers are drawn around this plotter position, which the symbol writer reads from the
  // parameters and does not take as an argument.
  q.pixel_X = 1000, q.pixel_Y = 2000;
  struct Marker {
    int32_t kind, style;
    Lines lines;
  };
  // One unit of marker size is 20 plotter units, so size 2 reaches 40 to each side and the square
  // starts at (960, 1960). The tic of kind 8 is twice as tall. After the filled square a line
  // style moves the pen back to the centre, as it would otherwise go on from the corner; a circle
  // needs no such move, since CI leaves the pen at its centre.
  for (const Marker& c : std::vector<Marker>{
           {4, 1, {" PU 1000., 2000.", " CI  40.00;"}},
           {5, 0, {" PU 1000., 2000.", " WG  40.00, 0, 360; "}},
           {6, 0, {" PU  960., 1960.", " ER 80.00, 80.00"}},
           {7, 1, {" PU  960., 1960.", " RR 80.00, 80.00", " PU 1000., 2000."}},
           {8, 0, {" PU 1000., 1920.", " PD 1000., 2080."}},
           {3, 0, {" PU  960., 2000.", " PD 1040., 2000.", " PU 1000., 1960.", " PD 1000., 2040.", " PU  960., 1960.",
                   " PD 1040., 2040.", " PU  960., 2040.", " PD 1040., 1960."}}})
    EXPECT_EQ(written([&] { tvm::trace_symbole_hp(c.kind, 2.0f, c.style); }), c.lines) << "kind " << c.kind;
  // Too large for six columns: 30 * 20 * 2 = 1200.00.
  EXPECT_EQ(written([] { tvm::trace_symbole_hp(6, 30.0f, 0); }), (Lines{" PU  400., 1400.", " ER1200.00,1200.00"}));
}

// --- BMP ------------------------------------------------------------------------------------

// The size of a BMP file from its header (0 x 0 when it is not one).
std::pair<int32_t, int32_t> bmp_size(const std::string& bytes) {
  // 54 bytes are the BMP file header of 14 and the information header of 40; a shorter text cannot
  // hold the size fields read below.
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return {0, 0};
  auto word = [&](std::size_t at) {
    uint32_t v = 0;
    // The field is stored low byte first, so it is put together from its last byte down: 00 04 00
    // 00 gives 1024. Each byte is made unsigned before it is joined, since a negative char would
    // spread its sign over the higher bits.
    for (int32_t b = 3; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(bytes[at + std::size_t(b)]);
    return static_cast<int32_t>(v);
  };
  // Width and height are at bytes 18 and 22. The format allows a negative height, which marks the
  // order of the rows, so only its amount is returned.
  return {word(18), std::abs(word(22))};
}

TEST_F(HardCopies, BitmapSizeFollowsTheScreenFrame) {
  powder();
  redraw();
  struct Case {
    float largeur, hauteur;
    int32_t width;
  };
  // The height is always 768 and the width follows the frame's proportions, 1024 * largeur /
  // hauteur cut to whole pixels: 0.7 over 0.6 gives 1194.67 and so 1194, and 0.5 over 0.7 gives
  // 731. The page orientation plays no part.
  for (const Case& c : std::vector<Case>{{0.7f, 0.6f, 1194}, {0.7f, 0.7f, 1024}, {0.5f, 0.7f, 731}}) {
    p.cadre.largeur = c.largeur, p.cadre.hauteur = c.hauteur;
    for (bool landscape : {false, true}) {
      p.orientation_paysage = landscape;
      const std::size_t shown = boxes().size();
      tvm::create_bmp_file("CMD");
      const std::string bytes = kit::test::read_file(dir.path("x.BMP"));
      EXPECT_EQ(bmp_size(bytes), std::make_pair(c.width, 768)) << c.largeur << " x " << c.hauteur;
      EXPECT_EQ(boxes().size(), shown) << "no message in command mode";
    }
  }
  // The menu's export: the dialog, the message and the viewer offer.
  const std::ptrdiff_t asked = viewer_questions();
  it::play_script("answer 1 \"" + dir.path("plot") + "\"\nanswer 1\nclick 4\n");
  tvm::create_bmp_file("");
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(bmp_size(kit::test::read_file(dir.path("plot.BMP"))).second, 768);
  EXPECT_EQ(p.scroll_name.bmp.trim(), dir.path("plot"));
  EXPECT_EQ(boxes().back(), "Tavimore message:  | Bitmap plot.BMP file has been created | style 0");
  EXPECT_EQ(viewer_questions(), asked + 1);
}

// A picture as rows of RGB bytes, top row first.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Three bytes per pixel, row after row. Nothing is checked here, so callers must keep x and y
  // inside the picture.
  const uint8_t* at(int32_t x, int32_t y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
  // The limits leave room for the softened edges of lines. Pure red is not dark, as its first byte
  // is far above 90, so the curve is never taken for a part of the frame.
  bool dark(int32_t x, int32_t y) const {
    const uint8_t* c = at(x, y);
    return c[0] < 90 && c[1] < 90 && c[2] < 90;
  }
  bool red(int32_t x, int32_t y) const {
    const uint8_t* c = at(x, y);
    return c[0] > 150 && c[1] < 110 && c[2] < 110;
  }
};

// A 24-bit BMP, bottom row first, rows padded to four bytes.
Picture read_bmp(const std::string& bytes) {
  Picture pic;
  const auto [w, h] = bmp_size(bytes);
  // An unreadable file gives an empty picture, which the test notices by its width. Byte 28 holds
  // the bits per pixel, and other depths would need a colour table.
  if (w <= 0 || h <= 0 || static_cast<uint8_t>(bytes[28]) != 24) return pic;
  const std::size_t offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  // Rows are filled up to a multiple of four bytes: a width of 5 has 15 bytes of pixels and takes
  // 16. For 1024 the 3072 bytes need no filling.
  const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
  // The length is checked before the loops, which index the bytes directly.
  if (bytes.size() < offset + stride * std::size_t(h)) return pic;
  pic.width = w, pic.height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Row y from the top is row h - 1 - y in the file. The bytes come as blue, green, red and
      // are turned round, so that both readers give pictures of the same layout.
      const char* bgr = &bytes[offset + stride * std::size_t(h - 1 - y) + std::size_t(x) * 3];
      pic.rgb.insert(pic.rgb.end(), {uint8_t(bgr[2]), uint8_t(bgr[1]), uint8_t(bgr[0])});
    }
  return pic;
}

// A binary PPM (P6) from Ghostscript.
Picture read_ppm(const std::string& bytes) {
  Picture pic;
  std::istringstream in(bytes);
  // The header's fields, with "#" comment lines between them skipped.
  auto field = [&in] {
    std::string word;
    while (in >> word && word[0] == '#') std::getline(in, word);
    return word;
  };
  const std::string magic = field();
  pic.width = std::atoi(field().c_str());
  pic.height = std::atoi(field().c_str());
  const int32_t maxval = std::atoi(field().c_str());
  // Exactly one blank separates the header from the pixels. A formatted read here would skip
  // further bytes that happen to look like blanks and shift the whole picture.
  in.get();
  if (magic != "P6" || maxval != 255) return {};
  pic.rgb.resize(std::size_t(pic.width) * std::size_t(pic.height) * 3);
  in.read(reinterpret_cast<char*>(pic.rgb.data()), std::streamsize(pic.rgb.size()));
  return pic;
}

// The frame: the outermost rows and columns crossed by the longest dark runs.
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Finds the plot's frame without knowing where it should be: no text or tic is as long as the
// frame's sides, so the rows and columns with the longest unbroken dark runs are its lines.
Box frame_of(const Picture& pic) {
  auto longest = [&](bool rows, int32_t i) {
    int32_t best = 0, run = 0;
    for (int32_t j = 0; j < (rows ? pic.width : pic.height); ++j) {
      // Any pixel that is not dark starts the run again, so a row through many letters scores only
      // its longest single stroke.
      run = (rows ? pic.dark(j, i) : pic.dark(i, j)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  };
  auto edges = [&](bool rows, int32_t& first, int32_t& last) {
    const int32_t n = rows ? pic.height : pic.width;
    std::vector<int32_t> runs;
    for (int32_t i = 0; i < n; ++i) runs.push_back(longest(rows, i));
    // Lines with at least nine tenths of the longest run count as sides, which allows for small
    // breaks: with a longest run of 800 pixels, 720 are enough. The picture must not be empty,
    // which the test makes sure of by checking the widths first.
    const int32_t top = *std::max_element(runs.begin(), runs.end());
    first = n, last = -1;
    for (int32_t i = 0; i < n; ++i)
      if (runs[std::size_t(i)] >= top * 9 / 10) first = std::min(first, i), last = std::max(last, i);
  };
  Box b;
  edges(true, b.top, b.bottom);
  edges(false, b.left, b.right);
  return b;
}

TEST_F(HardCopies, BitmapAndPageShowTheSamePlot) {
  if (!installed("gs")) GTEST_SKIP() << "gs is not installed (scripts/install-deps installs it)";
  powder();
  redraw();
  tvm::create_bmp_file("CMD");
  postscript(false);
  // At 144 dots per inch a letter page 612 points wide becomes 612 * 144 / 72 = 1224 pixels, the
  // width asserted below.
  const auto [code, out] = run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-sPAPERSIZE=letter", "-r144",
                                "-sOutputFile=" + dir.path("x.ppm"), dir.path("x.EPS")},
                               dir.path("gs.txt"));
  ASSERT_EQ(code, 0) << out;
  const Picture bmp = read_bmp(kit::test::read_file(dir.path("x.BMP")));
  const Picture page = read_ppm(kit::test::read_file(dir.path("x.ppm")));
  ASSERT_EQ(bmp.width, 1024);
  ASSERT_EQ(page.width, 1224);
  // Where the frame, a major tic, the curve's peak and one of its sides lie, as fractions
  // of the frame.
  struct Places {
    // The two pictures differ in size, so places are compared as fractions of each one's own
    // frame. The starting value -1 is far outside the tolerances, so a feature that was not found
    // fails its comparison.
    Box frame;
    double peak_x = -1, peak_y = -1, side_y = -1;
    bool tic = false;
  };
  auto places = [](const Picture& pic) {
    Places r;
    r.frame = frame_of(pic);
    const Box& f = r.frame;
    const double w = f.right - f.left, h = f.bottom - f.top;
    // The rows are searched from the top, and the first red pixel is taken as the peak; the outer
    // loop ends as soon as one is found. The fractions of the height therefore grow downwards.
    for (int32_t y = f.top; y <= f.bottom && r.peak_x < 0; ++y)
      for (int32_t x = f.left; x <= f.right; ++x)
        if (pic.red(x, y)) {
          r.peak_x = (x - f.left) / w, r.peak_y = (y - f.top) / h;
          break;
        }
    // The point at 17 degrees: the middle of the red pixels of its column.
    const int32_t x17 = f.left + int32_t(std::lround(0.35 * w));
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = f.top; y <= f.bottom; ++y)
      if (pic.red(x17, y)) sum += y, ++n;
    if (n > 0) r.side_y = (sum / n - f.top) / h;
    const int32_t x20 = f.left + int32_t(std::lround(0.5 * w));  // the graduation 20
    // The search begins 3 pixels above the frame's bottom line, which would itself count as dark,
    // and goes up about 2 percent of the height. Two columns on each side allow for rounding of
    // the tic's place.
    for (int32_t y = f.bottom - 3; y > f.bottom - int32_t(0.02 * h) - 3; --y)
      for (int32_t dx = -2; dx <= 2; ++dx) r.tic = r.tic || pic.dark(x20 + dx, y);
    return r;
  };
  const Places a = places(bmp), b = places(page);
  for (const Places* q : {&a, &b}) {
    SCOPED_TRACE(q == &a ? "bitmap" : "page");
    EXPECT_GT(q->frame.right - q->frame.left, 300);
    EXPECT_GT(q->frame.bottom - q->frame.top, 200);
    EXPECT_TRUE(q->tic);
  }
  EXPECT_NEAR(a.peak_x, 0.4, 0.02);
  EXPECT_NEAR(b.peak_x, a.peak_x, 0.02);
  EXPECT_NEAR(b.peak_y, a.peak_y, 0.02);
  // Measured from the top on an axis from 100 to 1000, the height 645.9 at 17 degrees lies at
  // (1000 - 645.9) / 900 = 0.39. The bitmap is checked against this number and the page against
  // the bitmap.
  EXPECT_NEAR(a.side_y, (1000.0 - 100.0 - 900.0 * std::exp(-0.5)) / 900.0, 0.02);
  EXPECT_NEAR(b.side_y, a.side_y, 0.02);
}

// Whether want's lines appear in got in this order; the first one missing otherwise.
testing::AssertionResult holds_in_order(const Lines& got, const Lines& want) {
  // The position only moves forward and passes each line it has matched, so a line that stands
  // twice in the reference must be found twice. Further lines between the matches are allowed,
  // since the reference holds only a part of the file.
  std::size_t at = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    while (at < got.size() && got[at] != want[i]) ++at;
    if (at == got.size())
      return testing::AssertionFailure() << "line " << i + 1 << " of the reference, \"" << want[i] << "\", is missing";
    ++at;
  }
  return testing::AssertionSuccess();
}

TEST_F(HardCopies, CoordinatesMatchTheFloat32Transcription) {
  // The fixture of tools/gen_tavimore_hard_copies.py.
  std::vector<float> xs;
  for (int32_t i = 0; i <= 20; ++i) xs.push_back(10.0f + float(i));
  load(1, xs, {0, 10, 20, 50, 100, 200, 400, 700, 1000, 700, 400, 200, 100, 50, 20, 10, 0, 5, 15, 25, 35}, {red, 4, 2, 1, 2});
  redraw();
  // The reference coordinates hold for this axis and this number of graduations only. If the
  // automatic scale changed, these checks would fail first and tell a new scale from a wrong
  // conversion.
  ASSERT_EQ(p.first_y, 0.0f);
  ASSERT_EQ(p.last_y, 1000.0f);
  ASSERT_EQ(p.grad_X.nb, 10);
  ASSERT_EQ(p.grad_Y.nb, 10);
  std::map<std::string, Lines> reference;
  std::string section;
  for (const std::string& l : lines_of(kit::test::read_file(KV_TEST_DATA + "/hard_copies/reference_lines.txt"))) {
    // A line beginning with # and a blank opens a section, and the lines after it belong to that
    // section until the next one.
    if (l.rfind("# ", 0) == 0) section = l.substr(2);
    else reference[section].push_back(l);
  }
  // The count matters for the checks below: asking the map for a missing name would create an
  // empty section, and an empty reference matches any file.
  ASSERT_EQ(reference.size(), 3u);
  EXPECT_TRUE(holds_in_order(lines_of(postscript(false)), reference["portrait"]));
  EXPECT_TRUE(holds_in_order(lines_of(postscript(true)), reference["landscape"]));
  EXPECT_TRUE(holds_in_order(lines_of(hpgl("plot.hgl")), reference["hpgl"]));
}

TEST_F(HardCopies, BitmapSizesDialog) {
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  auto logged = [this] {
    // The log window may not exist yet, in which case there are no lines to read.
    return it::window_exists(p.log_file_window) ? lines_of(it::text_window_contents(p.log_file_window)) : Lines{};
  };
  int32_t w = 10, h = 20;
  // Items 2 and 4 are the width and height fields, 5 is the OK button and 6 the Cancel button. The
  // sizes are passed by reference and come back changed only after OK.
  it::play_script("type 2 \"1024\"\ntype 4 \"700\"\nclick 5\n");
  tvm::bitmap_sizes_dialog_box(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 700);
  EXPECT_TRUE(p.click_on_ok);
  Lines log = logged();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"     . Bitmap width = 1024.", "     . Bitmap height = 700."}));
  // Cancel: the sizes unchanged, logged all the same.
  it::play_script("click 6\n");
  tvm::bitmap_sizes_dialog_box(w, h);
  EXPECT_FALSE(p.click_on_ok);
  log = logged();
  EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"     . Bitmap width = 1024.", "     . Bitmap height = 700."}));
}

TEST_F(HardCopies, CommandFileWritesThePageAndTheBitmap) {
  std::ifstream in(KV_TEST_DATA + "/patterns/fmt1.xy", std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  // The data file's name holds a blank, so the job must quote it; the outputs keep the same name
  // with the blank in it.
  const std::string xy = dir.file("Run One.xy", data.str());
  dir.file("job.cmd", "FILE \"" + xy + "\" 1\nEPS\nBITMAP\n");
  p.run_Tavimore_by_command_line = p.run_tavimore_by_command_file = true;
  // Portrait is set beforehand, yet the page comes out in landscape: a command file's export does
  // not take over the orientation left in the parameters.
  p.orientation_paysage = false;
  it::play_script("");
  tvm::run_command_file(dir.path("job.cmd"));
  const Lines page = lines_of(kit::test::read_file(dir.path("Run One.EPS")));
  ASSERT_GT(page.size(), 52u);
  EXPECT_EQ(page[9], "%%landscape orientation");
  EXPECT_EQ(bmp_size(kit::test::read_file(dir.path("Run One.BMP"))).second, 768);
  EXPECT_TRUE(boxes().empty());
  expect_ghostscript_reads(dir.path("Run One.EPS"));
}

TEST_F(PostscriptCurves, HpglZeroUserLinesAndLogs) {
  p.X1HP = 1000, p.X2HP = 10000, p.Y1HP = 1200, p.Y2HP = 6500;
  // The plotter position is (1000 + 100 * x, 1200 + 10 * y). The zero line at 50 lies at 1700, the
  // user's line at Y = 100 at 2200, and the one at X = 12 also at 2200, this time across.
  p.first_X = 0, p.first_y = 0, p.coef_gr_X_HP = 100, p.coef_gr_Y_HP = 10;
  load(3, {5, 10, 20, 35}, {0, 0, 0, 0}, {blue, 0, 0, 1, 1});
  p.premier_point = 2, p.dernier_point = 3, p.decalage_difference = 50;
  p.last_X = 90, p.last_y = 530, p.Y_line_value = 100, p.X_line_value = 12;
  EXPECT_EQ(written(tvm::trace_zero_difference_hp), (Lines{" PU 2000., 1700.", " PD 3000., 1700."}));
  EXPECT_EQ(written(tvm::trace_ligne_horizontale_hp), (Lines{" PU 1000., 2200.", " PD10000., 2200."}));
  EXPECT_EQ(written(tvm::trace_ligne_verticale_hp), (Lines{" PU 2200., 1200.", " PD 2200., 6500."}));

  // The exports' log lines: the PostScript one after a blank line, the HP-GL one alone.
  p.log_file = true;
  p.log_file_name = dir.path("tavimore.log");
  p.cadre.largeur = p.cadre.hauteur = 0.7f;
  p.coef_gr_X = p.coef_gr_Y = 0.01f;
  // One script serves both exports, three answers each, so they must run in this order. If the
  // first one asked for more or fewer, the second would be given the wrong answers.
  it::play_script("answer 1 \"" + dir.path("a.eps") + "\"\nanswer 1\nclick 4\nanswer 1 \"" + dir.path("b.hgl") +
                  "\"\nanswer 1\nclick 4\n");
  tvm::create_postscript_file("");
  tvm::create_hpgl_file();
  Lines log = lines_of(it::text_window_contents(p.log_file_window));
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(Lines(log.end() - 3, log.end()),
            (Lines{" ", " > Save current plot as a PostScript file: a.eps", " > Save current plot as a HPGL file: b.hgl"}));
}

}  // namespace
