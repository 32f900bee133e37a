// The program's own plot files: the plot graph file (.pgf) writer against golden files that
// gfortran writes from the file's line table (tools/gen_tavimore_plot_files.py), its save
// modes and names, its reader (round trip, template, edge cases, the refinement program's
// files), and the plot file (.tvm) writer and reader with the reload through the shell.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "classic_plot/pattern_io/pgf_state.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "kit/core/os.h"

namespace {

namespace it = kit::items;
namespace fs = it::font_style;
using Lines = std::vector<std::string>;
using tvm_test::lines_of;
using tvm_test::slurp;

// Fixture for the plot file tests. The plot builders fill the store by hand, without loading a
// data file, so a writer's text depends on known values alone. The store is shared and global: a
// builder or a reader changes it for what follows, which is why a test calls start_store between
// writing a text and reading it back.
class PlotFiles : public tvm_test::PatternLoading {
 protected:
  // The base set-up leaves a store of 15 patterns and 15000 points; this replaces it with 6
  // patterns of 100 points, with sigY sized to match. The small limits let the reader cases
  // overflow the store with short texts: seven blocks, or 120 point lines. pgf_state is reset
  // apart from the store because the kind code and scale word in it last from one save to the
  // next.
  void SetUp() override {
    PatternLoading::SetUp();
    start_store(6, 100, true);
    tvm::pgf_state().reset();
  }
  // Static, so that the static builders and the case lambdas reach the same store the tests see
  // through their own references.
  static tvm::Tavimore_params& P() { return tvm::tavimore_params(); }

  // What every fixture plot shares: the settings of the header lines and the fonts.
  static void common_plot() {
    // Starting the store afresh lets a test call one builder after another without leftovers, for
    // example labels and excluded regions from profile_plot. It also means that a setting made
    // before a builder is lost: variants call the builder first and then change what differs.
    start_store(6, 100, true);
    tvm::Tavimore_params& p = P();
    // The scale is a set of separate flags, not one value, so it is cleared before a flag is set.
    // Without the clearing two flags could be on together, as the reader case with LOG in a linear
    // plot shows.
    p.X_space = 1, p.data_2theta = true, p.scale_Y = {}, p.scale_Y.linear = true;
    p.legend_main.text = "Fixture plot", p.legend_X.text = "2 Theta (deg.)";
    p.legend_Y.text = "Intensity (arb. units)", p.legend_2theta = "2 Theta (deg.)";
    place(p.legend_X, 0.6f, 0.92f, 0), place(p.legend_Y, 0.05f, 0.5f, 90);
    // The main legend's X of -1 is the value a centred title has: the .tvm reader turns a title at
    // X -0.5 into X -1, Y 0.05, rotation 0.
    place(p.legend_main, -1, 0.05f, 0), place(p.legend_filename, 0.7f, 0.25f, 0);
    // The zoom limits differ from the bounds in all four values (10 and 10.5, 20 and 19.5, -5 and
    // 0, 125.25 and 120). The round trip expects 10, 20, -5 and 125.25 back in the zoom fields, so
    // taking a bound for a zoom limit would show.
    p.zoom_Xmin = 10, p.zoom_Xmax = 20, p.borne_inf_x = 10.5f, p.borne_sup_x = 19.5f;
    p.auto_first_grad_X = true, p.auto_last_grad_X = false;
    p.zoom_Ymin = -5, p.zoom_Ymax = 125.25f, p.borne_inf_y = 0, p.borne_sup_y = 120;
    p.auto_first_grad_Y = false, p.auto_last_grad_Y = true;
    p.nombre_de_regions_exclues = 0;
    // X and Y get opposite settings where they are flags (automatic graduations, grid), so an
    // exchange of the two axes does not pass unnoticed in the round trip.
    p.grad_X.nb = 5, p.grad_auto_X = false, p.grad_Y.nb = 7, p.grad_auto_Y = true;
    p.X_tics_number = 4, p.Y_tics_number = 2;
    p.grad_X.write = p.grad_Y.write = true, p.write_neg_grad = false, p.legend_filename.write = true;
    p.grille_X = false, p.grille_Y = true;
    p.cadre.largeur = 0.7f, p.frame_line_thickness = 3;
    // Thickness comes first and length second: major_Y_tics {2, 5} is read back as thickness 2 and
    // length 5.
    p.major_X_tics = {3, 4}, p.major_Y_tics = {2, 5}, p.minor_X_tics = {1, 3}, p.minor_Y_tics = {1, 2};
    p.trace_sigma = false;
    // Colours are red + 256 x green + 65536 x blue. So 255 is pure red, 65280 = 256 x 255 pure
    // green and 16711680 = 65536 x 255 pure blue. 1193046 is red 86, green 52, blue 18: three
    // different parts, which tell a wrong byte order at once.
    p.legend_main.color = 255, p.legend_X.color = 0, p.legend_Y.color = 65280, p.grad_X.color = 16711680;
    p.grad_Y.color = 1193046, p.back_screen_color = 16777215, p.back_text_color = 255;
    p.back_plot_color = 15132390, p.frame_color = 0;
    p.legend_main.font = it::make_font("Times New Roman", 16, fs::bold);
    p.legend_X.font = it::make_font("Arial", 14, fs::italic | fs::bold);
    p.legend_Y.font = it::make_font("Arial", 14, fs::italic);
    p.grad_X.font = it::make_font("Courier New", 12);
    p.grad_Y.font = it::make_font("Courier New", 12, fs::underline);
    p.legend_filename.font = it::make_font("Courier", 10, fs::strike_out);
    p.indices_hkl.font = it::make_font("Times New Roman", 10);
    p.dialog_box_font = it::make_font("Times New Roman", 12);
    p.indices_hkl.write = p.write_position = false;
    p.plot_in_positive_order = true;
    // The d values of the reflection labels follow from this wavelength by Bragg's law: at 2theta
    // 20.05, d = 1.5406 / (2 sin 10.025) = 4.4250, and at 20.15 it is 4.4033. Changing it changes
    // the labels in the profile goldens and in the round trip.
    p.longueur_d_onde(1) = 1.5406f;
  }
  static void place(tvm::Legend_item& l, float x, float y, float rotation) {
    l.position_X = x, l.position_Y = y, l.rotation = rotation;
  }
  // Replaces the point count and the leading points of pattern k. The list counts from 0 and the
  // store from 1, hence j + 1. The list must fit the store's 100 points, as nothing here checks
  // it.
  static void points(int32_t k, std::vector<std::array<float, 2>> xy) {
    tvm::Tavimore_params& p = P();
    p.nombre_de_points(k) = static_cast<int32_t>(xy.size());
    for (std::size_t j = 0; j < xy.size(); ++j) p.X(j + 1, k) = xy[j][0], p.Y(j + 1, k) = xy[j][1];
  }
  // Turns the first n patterns on and leaves the others as they were; it sets neither Npat nor the
  // number to plot, which the builders give separately.
  static void draw(int32_t n) {
    for (int32_t k = 1; k <= n; ++k) P().trace_pattern(k) = true;
  }

  // Two data files: plain points, and points with standard deviations; the marker colour
  // follows the settings (not changed by the user).
  static void plain_plot() {
    tvm::Tavimore_params& p = P();
    // Must come before the settings below, since it resets the whole store.
    common_plot();
    p.Npat = p.nb_pattern_to_plot = 2, p.num_file_on_screen = 1;
    draw(2);
    p.data_file(1).name = "/data/run/a1.dat", p.data_file(1).title = "first";
    p.data_file(2).name = "/data/run/b2.xy", p.data_file(2).title = "second pattern";
    // The values are colour, marker type and size first, and pen width last. The colours here (255
    // and 65280) differ from those of set_pattern below on purpose of the check: with
    // modif_pattern_color off, pattern 1 comes back from the file with 16711680, not 255.
    p.pattern(1) = {255, 4, 1.5f, 1, 2}, p.pattern(2) = {65280, 2, 2.25f, 0, 1};
    p.set_pattern(1).color = 16711680, p.set_pattern(2).color = 0;
    p.modif_pattern_marker = p.modif_pattern_style = p.modif_pattern_pen_width = true, p.modif_pattern_color = false;
    points(1, {{10.0f, 1.5f}, {10.25f, 12.125f}, {10.5f, -3.0625f}});
    points(2, {{11.0f, 100.0f}, {11.5f, 50.5f}});
    p.sigma(1) = false, p.sigma(2) = true;
    // The deviations are the square roots of the intensities above: 10 for 100 and 7.1063352 for
    // 50.5. Pattern 1 has its sigma flag off, so one file holds both kinds of point section.
    p.sigY(1, 2) = 10.0f, p.sigY(2, 2) = 7.1063352f;
  }
  // A refinement profile with two excluded regions, reflections of two phases (one with a
  // propagation vector) and their labels: indices with position and d, or d only.
  static void profile_plot() {
    tvm::Tavimore_params& p = P();
    common_plot();
    p.prof_fit_type.Korvalin = true, p.file_type.RIETVELD = true;
    p.Npat = p.nb_pattern_to_plot = 4;
    // One more than Npat: pattern 5 carries the reflection labels, and the file read back has five
    // patterns.
    draw(5);
    // The curves get titles but no names of their own; the name written for them is the folder and
    // this file name, read back as "/data/prf/pbso4.prf".
    p.PRF_reduit = "pbso4.prf", p.data_directory = "/data/prf/";
    p.PRF_pattern(1) = {255, 1, 1.0f, 0, 1}, p.PRF_pattern(2) = {0, 0, 0.0f, 1, 2};
    p.PRF_pattern(3) = {16711680, 0, 0.0f, 1, 1}, p.PRF_pattern(4) = {65280, 5, 3.0f, 0, 1};
    // The settings' styles, which the curves take when plotted in decreasing order.
    for (int32_t k = 1; k <= 5; ++k) p.set_pattern(k) = {40 * k, 6, 2.0f, 0, 1};
    // With the four flags off the curves do not take the user's pattern settings, so the plotting
    // order decides between PRF_pattern and set_pattern. The two differ in type, size and colour,
    // which separates the positive golden from the negative one.
    p.modif_pattern_marker = p.modif_pattern_color = p.modif_pattern_style = p.modif_pattern_pen_width = false;
    const char* titles[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    for (int32_t k = 1; k <= 4; ++k) p.data_file(k).title = titles[k - 1];
    points(1, {{20.0f, 105.5f}, {20.1f, 230.25f}, {20.2f, 98.0f}});
    points(2, {{20.0f, 100.0f}, {20.1f, 228.0f}, {20.2f, 99.5f}});
    points(3, {{20.0f, -14.5f}, {20.1f, -17.75f}, {20.2f, -21.5f}});
    // These are the reflection marks. Their X values, 20.05 and 20.15, are also the positions from
    // which the labels' d values come.
    points(4, {{20.05f, -30.0f}, {20.15f, -40.0f}});
    // The heights of the two labels, in the fifth pattern; the second one, 245.5, is checked after
    // the round trip.
    p.Y(1, 5) = 240.0f, p.Y(2, 5) = 245.5f;
    // The two reflections cover the two label forms. The first, phase 1 without a vector, gives "(
    // 1 0 0)  1", its position 20.0500 and its d. The second, phase 2 with vector 1, takes
    // "(0.5,0,0)" from vecteur_k(2, 1) and shows d but no position, following the flags of its
    // phase below.
    p.H_ref(1).hkl = "( 1 0 0)", p.H_ref(1).i_phase = 1, p.H_ref(1).i_vk = 0;
    p.H_ref(2).hkl = "( 1 1 1)", p.H_ref(2).i_phase = 2, p.H_ref(2).i_vk = 1;
    p.vecteur_k(2, 1) = "(0.5,0,0)";
    p.indices_hkl.write = p.write_position = true;
    p.write_position_reflexion(1) = true, p.write_d_reflexion(1) = true;
    p.write_position_reflexion(2) = false, p.write_d_reflexion(2) = true;
    p.nombre_de_regions_exclues = 2;
    p.ALOW(1) = 5.0f, p.AHIGH(1) = 10.0f, p.ALOW(2) = 150.5f, p.AHIGH(2) = 160.0f;
  }
  static void microstructure_plot() {
    tvm::Tavimore_params& p = P();
    common_plot();
    // X_space 2 here is the input of the write and does not survive it: writing the text leaves
    // the store in X space 0. A test that needs the space again has to call the builder again.
    p.file_type.MIC = true, p.WHP_plot = true, p.X_space = 2, p.data_2theta = false;
    p.scale_Y = {}, p.scale_Y.LOG = true;
    p.Npat = p.nb_pattern_to_plot = 1;
    draw(1);
    p.data_file(1).name = "/mic/fe.whp", p.data_file(1).title = "WHP";
    p.MIC_pattern(1) = {255, 3, 1.5f, 0, 1};
    points(1, {{0.1f, 0.002f}, {0.2f, 0.0035f}});
  }

  std::string write_file(const std::string& name, const std::string& text) { return dir.file(name, text); }
  // Reads the plot graph file text with the reader; the result is Lecture_ok.
  bool read_pgf(const std::string& text, int boxes = 0, const std::string& kind = "PGF") {
    // The kind decides where the reader finds its path: scroll_name.TPL for a template,
    // current_file_name for a plot file. The store is not reset here, so a caller that wants to
    // see the file's values alone calls start_store first.
    const std::string path = write_file(kind == "TPL" ? "read.TPL" : "read.pgf", text);
    (kind == "TPL" ? P().scroll_name.TPL : P().current_file_name) = path;
    // One answer per expected box. If the reader shows fewer, answers are left over and the check
    // after the load fails.
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer 1\n";
    it::play_script(script);
    tvm::lecture_fichier_pgf(kind);
    EXPECT_TRUE(it::script_finished()) << "fewer boxes than expected";
    return P().Lecture_ok;
  }
};

// Each NUMBER OF POINTS equals the point lines (lines without "#") that follow it.
testing::AssertionResult counts_match_points(const std::string& text) {
  // Checks the writer against itself, apart from the goldens: a count that disagrees with its
  // section would make the reader stop too early or take a header line for a point.
  const Lines l = lines_of(text);
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (l[i].rfind("#  NUMBER OF POINTS : ", 0) != 0) continue;
    // The label searched for above is 22 characters long, so the number starts at index 22; stoi
    // skips the blanks that pad it.
    const int32_t announced = std::stoi(l[i].substr(22));
    std::size_t j = i + 1;
    while (j < l.size() && l[j][0] == '#' && l[j].rfind("#   DATA:", 0) != 0) ++j;
    int32_t found = 0;
    // The first step passes the DATA line itself. The count then ends at a blank line, at the next
    // line starting with "#" or at the end of the text; with no DATA line before the end it stays
    // 0.
    for (++j; j < l.size() && !l[j].empty() && l[j][0] != '#'; ++j) ++found;
    if (found != announced)
      return testing::AssertionFailure() << "line " << i + 1 << " announces " << announced << ", " << found << " follow";
  }
  return testing::AssertionSuccess();
}

// Each case builds its plot, writes it as text without a file or a dialog, and compares it with
// its golden. The cases differ by what is changed after the builder: the plotting order, a curve
// turned off, or no curve drawn.
TEST_F(PlotFiles, GoldenFilesMatchTheFortranLayouts) {
  struct Case {
    const char* golden;
    std::function<void()> plot;
    bool template_mode;
  };
  const Case cases[] = {
      {"plain.pgf", plain_plot, false},
      {"profile_positive.pgf", profile_plot, false},
      {"profile_negative.pgf", [] { profile_plot(), P().plot_in_positive_order = false; }, false},
      {"microstructure.pgf", microstructure_plot, false},
      {"profile.tpl", [] { profile_plot(), P().trace_pattern(2) = false; }, true},
      {"empty.pgf", [] { plain_plot(), P().trace_pattern(1) = P().trace_pattern(2) = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // Without this a case could repeat the kind code or the scale word of the one before it, and
    // its result would depend on the order of the table.
    tvm::pgf_state().reset();
    c.plot();
    const std::string text = tvm::pgf_text(c.template_mode);
    const std::string golden = slurp(KV_TEST_DATA + "/plot_files/" + c.golden);
    ASSERT_FALSE(golden.empty());
    // The comparison by lines points to the line that differs; the one of the whole text also
    // covers the line ends and the end of the file.
    EXPECT_EQ(lines_of(text), lines_of(golden));
    EXPECT_EQ(text, golden);
    EXPECT_TRUE(counts_match_points(text));
  }
  // The degree legend as its Windows-1252 bytes, with the Symbol typeface.
  plain_plot();
  // The store holds "2 Theta (deg.)" in Arial, but the file gets "2q" with a degree sign in the
  // Symbol typeface, where q is drawn as theta. The degree sign is the single byte B0, not the two
  // bytes of UTF-8. plain_plot has no excluded region, so that word must not occur.
  const std::string plain = tvm::pgf_text(false);
  EXPECT_NE(plain.find(std::string("# X LEGEND TEXT   : ") + "\x32\x71\x20\x28\xB0\x29" + "\n"), std::string::npos);
  EXPECT_NE(plain.find("#      X LEGEND:  Symbol "), std::string::npos);
  EXPECT_EQ(plain.find("EXCLUDED"), std::string::npos);
  // A microstructure plot is left in X space 0; the writer leaves the range it wrote.
  microstructure_plot();
  (void)tvm::pgf_text(false);
  // Writing the text is not a pure read of the store: the X space set by the builder, 2, has been
  // changed.
  EXPECT_EQ(P().X_space, 0);
  profile_plot();
  P().plot_in_positive_order = false;
  (void)tvm::pgf_text(false);
  // In decreasing order the range runs from 5 down to 1, so the label pattern, one beyond Npat, is
  // part of it and comes first.
  EXPECT_EQ((std::array{P().first_file, P().last_file, P().step_file}), (std::array{5, 1, -1}));
}

// Follows what pgf_state keeps between two writes, so the order of the steps matters: a write that
// sets the code and word, one with nothing to set them, then one after the reset.
TEST_F(PlotFiles, KindCodeAndScaleWordRepeatTheLastSaveUntilReset) {
  tvm::Tavimore_params& p = P();
  plain_plot();
  // Each call writes the whole text again, and so counts as a save for the remembered values; it
  // returns the X SPACE and Y SCALE lines.
  const auto header = [] {
    const Lines l = lines_of(tvm::pgf_text(false));
    return l[3] + "|" + l[4];
  };
  p.data_2theta = false, p.data_tof = true, p.scale_Y = {}, p.scale_Y.SQRT = true;
  EXPECT_EQ(header(), "# X SPACE:           1  1|# Y SCALE:         SQRT");
  // No kind of data and no scale is marked now. The second write therefore still gives 1 and SQRT;
  // after the reset the same store gives 0 and an empty word.
  p.data_tof = false, p.scale_Y = {};
  EXPECT_EQ(header(), "# X SPACE:           1  1|# Y SCALE:         SQRT");
  tvm::pgf_state().reset();
  EXPECT_EQ(header(), "# X SPACE:           1  0|# Y SCALE:         ");
}

TEST_F(PlotFiles, SaveModesChooseTheNameAndReport) {
  tvm::Tavimore_params& p = P();
  const std::string sep(1, kit::os::separator());
  // One folder has a dot in its name and the chosen file name has none: the extension must be
  // judged from the name alone, or "data.new/plot" would be written without .PGF.
  std::filesystem::create_directories(dir.path("data.new"));
  std::filesystem::create_directories(dir.path("plain"));
  struct Case {
    const char* mode;
    std::string chosen, written, box;
  };
  const Case cases[] = {
      {"save", dir.path("plain") + sep + "plot", dir.path("plain") + sep + "plot.PGF", "plot.PGF file has been created"},
      {"save", dir.path("data.new") + sep + "plot", dir.path("data.new") + sep + "plot.PGF",
       "plot.PGF file has been created"},
      {"PRF_template", dir.path("plain") + sep + "look", dir.path("plain") + sep + "look.TPL",
       "look.TPL file has been created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    plain_plot();
    p.fichier_pgf = true;  // the patterns' own folders are then left alone
    const std::size_t shown = boxes().size();
    // The first answer goes to the file dialog, with the path in quotes, the second to the box
    // that reports the file. The chosen name has no extension; the mode adds .PGF or .TPL.
    it::play_script("answer 1 \"" + c.chosen + "\"\nanswer 1\n");
    tvm::save_as_pgf(c.mode);
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(p.current_file_name.trim(), c.written);
    EXPECT_EQ(p.data_directory.trim(), std::filesystem::path(c.written).parent_path().string() + sep);
    ASSERT_TRUE(std::filesystem::exists(c.written));
    EXPECT_EQ(lines_of(slurp(c.written))[0], std::string(c.mode) == "save"
                                                  ? "# .PGF (Tavimore Graphics file) created by Tavimore:"
                                                  : "# PRF template file created by Tavimore:");
    // Exactly one more box than before, so a second message would fail here even though the last
    // one has the right text.
    ASSERT_EQ(boxes().size(), shown + 1);
    EXPECT_NE(boxes().back().find(c.box), std::string::npos) << boxes().back();
  }
  // The patterns' own folders are written into the file, but the data folder stays the one
  // the plot was saved in.
  plain_plot();
  p.fichier_pgf = false;
  it::play_script("answer 1 \"" + dir.path("plain") + sep + "again\"\nanswer 1\n");
  tvm::save_as_pgf("save");
  EXPECT_NE(slurp(dir.path("plain") + sep + "again.PGF").find("FILE NAME  : /data/run/b2.xy"), std::string::npos);
  EXPECT_EQ(p.data_directory.trim(), dir.path("plain") + sep);
  // Cancel writes nothing and shows nothing.
  const std::size_t shown = boxes().size();
  // A marker value: the cancelled save and the "last" save must both leave the current name alone,
  // while a normal save replaces it by the path written.
  p.current_file_name = "kept";
  it::play_script("answer 0\n");
  tvm::save_as_pgf("save");
  EXPECT_EQ(p.current_file_name.trim(), "kept");
  // "last": beside the program, no dialog and no message; nowhere without that folder.
  p.tavimore_path_name = dir.path("");
  // The empty script has no answer to give, so this save must get by without a dialog. It writes
  // last.pgf into tavimore_path_name; with that name empty, the next call must also show nothing.
  it::play_script("");
  tvm::save_as_pgf("last");
  EXPECT_TRUE(std::filesystem::exists(dir.path("") + sep + "last.pgf"));
  EXPECT_EQ(p.current_file_name.trim(), "kept");
  p.tavimore_path_name = "";
  tvm::save_as_pgf("last");
  EXPECT_EQ(boxes().size(), shown);
  // A file that cannot be written is reported.
  it::play_script("answer 1 \"" + dir.path("no_such_folder") + sep + "x.pgf\"\nanswer 1\n");
  tvm::save_as_pgf("save");
  // Still counted from before the cancelled save, so this also confirms that neither that one nor
  // the two "last" saves showed a box.
  ASSERT_EQ(boxes().size(), shown + 1);
  EXPECT_NE(boxes().back().find("! Problem !"), std::string::npos);
}

// Both texts are written before anything is read, and the store is started afresh before each
// read. What the checks find then comes from the file or from the start values, not from the
// builder.
TEST_F(PlotFiles, SavedPlotReadsBackAsItWas) {
  tvm::Tavimore_params& p = P();
  profile_plot();
  p.scale_Y = {}, p.scale_Y.SQRT = true;
  const std::string profile = tvm::pgf_text(false);
  plain_plot();
  // Neither scale is the linear one of common_plot, so a reader that ignored the Y SCALE line
  // would be noticed.
  p.scale_Y = {}, p.scale_Y.LOG = true;
  const std::string plain = tvm::pgf_text(false);

  start_store(6, 100, true);
  ASSERT_TRUE(read_pgf(plain));
  EXPECT_EQ(p.Npat, 2);
  EXPECT_EQ(p.nb_pattern_to_plot, 2);
  EXPECT_EQ(p.legend_main.text.trim(), "Fixture plot");
  // The legend comes back as it was written, in Symbol, and not as the "2 Theta (deg.)" the plot
  // had in the store.
  EXPECT_EQ(p.legend_X.text.trim(), "2q (\xB0)");
  EXPECT_EQ(p.legend_Y.text.trim(), "Intensity (arb. units)");
  EXPECT_EQ(it::font_data(p.legend_X.font).face, "Symbol");
  EXPECT_EQ(it::font_data(p.legend_main.font).face, "Times New Roman");
  EXPECT_EQ(it::font_data(p.legend_main.font).style, fs::bold);
  EXPECT_EQ(it::font_data(p.grad_Y.font).style, fs::underline);
  EXPECT_EQ(it::font_data(p.legend_filename.font).points, 10);
  EXPECT_TRUE(p.scale_Y.LOG);
  EXPECT_EQ((std::array{p.legend_main.color, p.legend_Y.color, p.grad_Y.color, p.back_plot_color}),
            (std::array{255, 65280, 1193046, 15132390}));
  EXPECT_FLOAT_EQ(p.legend_Y.rotation, 90.0f);
  EXPECT_FLOAT_EQ(p.legend_main.position_X, -1.0f);
  EXPECT_FLOAT_EQ(p.cadre.largeur, 0.7f);
  EXPECT_EQ((std::array{p.major_Y_tics.thickness, p.major_Y_tics.length, p.minor_Y_tics.length}), (std::array{2, 5, 2}));
  EXPECT_TRUE(p.zoom);
  EXPECT_FALSE(p.focus);
  EXPECT_EQ((std::array{p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax}), (std::array{10.0f, 20.0f, -5.0f, 125.25f}));
  EXPECT_TRUE(p.grad_auto_Y);
  EXPECT_FALSE(p.grad_auto_X);
  EXPECT_TRUE(p.grille_Y);
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(p.Y(3, 1), -3.0625f);
  EXPECT_TRUE(p.sigma(2));
  EXPECT_FLOAT_EQ(p.sigY(2, 2), 7.1063352f);
  EXPECT_EQ(p.data_file(1).title.trim(), "first");
  EXPECT_EQ(p.data_file(2).title.trim(), "second");  // a title reads back as its first word
  // The settings' colour, not the 255 of the pattern itself: with modif_pattern_color off the
  // writer took it from set_pattern.
  EXPECT_EQ(p.pattern(1).color, 16711680);
  EXPECT_FLOAT_EQ(p.pattern(2).size, 2.2f);  // F6.1 rounds 2.25 to even
  EXPECT_TRUE(p.modif_pattern_color);

  start_store(6, 100, true);
  ASSERT_TRUE(read_pgf(profile));
  // Four curves and the labels, which the file holds as a fifth pattern with a text after each
  // point.
  EXPECT_EQ(p.Npat, 5);
  EXPECT_TRUE(p.scale_Y.SQRT);
  EXPECT_EQ(p.nombre_de_regions_exclues, 2);
  EXPECT_FLOAT_EQ(p.AHIGH(2), 160.0f);
  // The label texts, in the last pattern with texts read.
  EXPECT_EQ(p.special_pat, 5);
  EXPECT_TRUE(p.fichier_pgf_comm);
  EXPECT_TRUE(p.indices_hkl.write);
  // A label is read as one finished text into hkl, with phase, position, vector and d no longer
  // separate. The first shows 20.0500, the X of its mark, and d = 4.4250; the second has its
  // vector but no position, since phase 2 had that turned off.
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "( 1 0 0)  1       20.0500 [d = 4.4250 A]");
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "( 1 1 1)  2    (0.5,0,0)   [d = 4.4033 A]");
  EXPECT_FLOAT_EQ(p.Y(2, 5), 245.5f);
  // A name with its folder reads back whole.
  EXPECT_EQ(p.data_file(4).name.trim(), "/data/prf/pbso4.prf");
  EXPECT_EQ(p.data_file(4).title.trim(), "Bragg_position");
}

// A template carries the look of a profile to other data, so its styles must arrive in
// PRF_pattern, where later profiles take them, and pattern must keep its own.
TEST_F(PlotFiles, TemplateGivesTheProfileCurvesTheirStyles) {
  tvm::Tavimore_params& p = P();
  profile_plot();
  const std::string tpl = tvm::pgf_text(true);
  start_store(6, 100, true);
  // Taken after the reset and before the read, as the reference for a pattern colour the template
  // must not touch.
  const tvm::Pattern_features before = p.pattern(1);
  ASSERT_TRUE(read_pgf(tpl, 0, "TPL"));
  EXPECT_EQ(p.Npat, 5);
  EXPECT_EQ(p.PRF_pattern(4).type, 5);
  EXPECT_FLOAT_EQ(p.PRF_pattern(4).size, 3.0f);
  EXPECT_EQ(p.PRF_pattern(3).color, 16711680);
  EXPECT_EQ(p.PRF_pattern(2).pen_width, 2);
  EXPECT_EQ(p.pattern(1).color, before.color);
  // The file name is expected on for the profile legend and off for the plain one, although
  // profile_plot had the plain flag on when the template was written.
  EXPECT_TRUE(p.legend_PRF_filename.write);
  EXPECT_FALSE(p.legend_filename.write);
}

// A small plot graph file: header lines, then the given pattern blocks.
std::string pgf(const std::string& body, const std::string& header = "") {
  // The closing line is required: the reader refuses a file without it. Extra header lines go
  // after the ranges and before the first pattern block, so a case can override or add a setting
  // for the whole plot.
  return "# .PGF (Tavimore Graphics file) created by Tavimore:\n# X SPACE:           1  0\n"
         "# XMIN XMAX:           10.0 20.0\n# YMIN YMAX:           0.0 100.0\n" +
         header + body + "# END OF FILE\n";
}
// The number 7 is more than the store's 6 patterns, yet the block is accepted as pattern 1, since
// blocks are counted, not numbered. The last point line is nine characters long with its line end;
// the truncated case cuts just that many and leaves one point of the two announced.
const std::string one_block =
    "# >>>>>>>> PATTERN #:      7\n#  NUMBER OF POINTS :          2\n#   DATA: X Y \n 1.0 2.0\n 3.0 4.0\n";

// Point lines "j j" for j = 1..n.
std::string many_points(int32_t n) {
  // X and Y both equal the line's number, so a value tells which line it came from: after the cut
  // to 100 points, Y(100, 1) must be 100.
  std::string t;
  for (int32_t j = 1; j <= n; ++j) t += " " + std::to_string(j) + ".0 " + std::to_string(j) + ".0\n";
  return t;
}

// Each case gives a text, the expected Lecture_ok, the number of boxes and the checks to run after
// the load. A refusal can come without a box, as for an unreadable colour, and a box can come with
// a successful load, as when points are cut.
TEST_F(PlotFiles, ReaderEdgeCases) {
  tvm::Tavimore_params& p = P();
  const std::string long_title(150, 'w');
  // 342 characters in all, well beyond the 132 to which other lines are read, and with a blank in
  // the file name.
  const std::string deep_name = "/" + std::string(330, 'd') + "/run 12.dat";
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int boxes;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a PATTERN line starts the next pattern whatever its number", pgf(one_block + one_block), true, 0,
       [&] {
         // Both blocks carry the same number; they still become patterns 1 and 2.
         EXPECT_EQ(p.Npat, 2);
         EXPECT_FLOAT_EQ(p.Y(2, 2), 4.0f);
       }},
      {"the file-name font line and a block's FILE NAME",
       pgf("# >>>>>>>> PATTERN #: 1\n#        FILE NAME  :  run 12.dat\n#  NUMBER OF POINTS : 1\n#   DATA: X Y\n5 6\n",
           "#     FILE NAME:  Arial                     11          F          F          F          T\n"),
       true, 0,
       [&] {
         // The four flags after the size are italic, underline, strikeout and bold, so F F F T is
         // bold. The name in the block has no folder: it gets the data folder and ends at its
         // first blank, hence "/data/run".
         EXPECT_EQ(it::font_data(p.legend_filename.font).face, "Arial");
         EXPECT_EQ(it::font_data(p.legend_filename.font).style, fs::bold);
         EXPECT_EQ(p.data_file(1).name.trim(), "/data/run");
       }},
      // The writer's own line: the folder and the name, blanks and all.
      {"a FILE NAME with its folder",
       pgf("# >>>>>>>> PATTERN #: 1\n#        FILE NAME  : /home/me/run 12.dat\n#  NUMBER OF POINTS : 1\n#   DATA: X Y\n5 6\n"),
       true, 0,
       [&] {
         EXPECT_EQ(p.data_file(1).name.trim(), "/home/me/run 12.dat");
         EXPECT_EQ(p.current_file.trim(), "run 12.dat");
       }},
      {"a FILE NAME longer than a line's 132 characters is read whole",
       pgf("# >>>>>>>> PATTERN #: 1\n#        FILE NAME  : " + deep_name + "\n#  NUMBER OF POINTS : 1\n#   DATA: X Y\n5 6\n"),
       true, 0, [&] { EXPECT_EQ(p.data_file(1).name.trim(), deep_name); }},
      {"a line is read to its 132nd character", pgf(one_block, "# MAIN LEGEND TEXT: " + long_title + "\n"), true, 0,
       [&] { EXPECT_EQ(p.legend_main.text.trim(), std::string(132 - 20, 'w')); }},
      {"six frame values: the Y tics take the X values; width and length outside their range",
       pgf(one_block, "# FRAME FEATURES:   0.9  2  4  1  12  2\n"), true, 0,
       [&] {
         // The width 0.9 is kept in largeur_tmp, but 0.7 is used, which leaves a margin of (1 -
         // 0.7) / 2 = 0.15 on the left. Then come frame thickness 2, major and minor thickness 4
         // and 1, and the lengths 12 and 2: 12 is out of range and becomes 4. Y takes the same
         // values as X.
         EXPECT_FLOAT_EQ(p.cadre.largeur, 0.7f);
         EXPECT_FLOAT_EQ(p.cadre.largeur_tmp, 0.9f);
         EXPECT_FLOAT_EQ(p.cadre.gauche, 0.15f);
         EXPECT_EQ((std::array{p.frame_line_thickness, p.major_Y_tics.thickness, p.minor_Y_tics.thickness,
                               p.major_X_tics.length, p.major_Y_tics.length, p.minor_Y_tics.length}),
                   (std::array{2, 4, 1, 4, 4, 2}));
       }},
      {"LOG read into a linear plot leaves both", pgf(one_block, "# Y SCALE:         LOG\n"), true, 0,
       [&] { EXPECT_TRUE(p.scale_Y.linear && p.scale_Y.LOG); }},
      {"XMIN above XMAX: the X range from the points, zoom and focus kept",
       "# X SPACE: 1 0\n# XMIN XMAX:  30.0 20.0\n# YMIN YMAX:  0.0 9.0\n" + one_block + "# END OF FILE\n", true, 0,
       [&] {
         // The block's points have X 1 and 3, and these become the limits instead of 30 and 20.
         EXPECT_EQ((std::array{p.zoom_Xmin, p.zoom_Xmax, p.user_zoom_xmin}), (std::array{1.0f, 3.0f, 1.0f}));
         EXPECT_TRUE(p.focus);
         EXPECT_FALSE(p.zoom);
       }},
      {"texts: DATA: X Y TEXT sets the labels on",
       pgf("# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 2\n#   DATA: X Y TEXT\n 1.0  2.0     ( 1 0 0)  1\n"
           "   3.0 4.0   label two\n"),
       true, 0,
       [&] {
         EXPECT_TRUE(p.indices_hkl.write);
         EXPECT_EQ(p.H_ref(1).hkl.trim(), "( 1 0 0)  1");
         EXPECT_EQ(p.H_ref(2).hkl.trim(), "label two");
         EXPECT_FLOAT_EQ(p.X(2, 1), 3.0f);
         EXPECT_EQ(p.special_pat, 1);
       }},
      {"texts: DATA: X Y COMMENT sets the labels off",
       pgf("# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 1\n#   DATA: X Y COMMENT\n 1.0  2.0     ( 1 0 0)  1\n"),
       true, 0, [&] { EXPECT_FALSE(p.indices_hkl.write); }},
      {"no END OF FILE line", "# X SPACE: 1 0\n" + one_block, false, 0, [&] { EXPECT_EQ(p.Npat, 0); }},
      {"a file ending inside a point section", "# X SPACE: 1 0\n" + one_block.substr(0, one_block.size() - 9), false,
       0, [] {}},
      {"a per-pattern line before any PATTERN line", pgf("#  NUMBER OF POINTS : 2\n"), false, 1,
       [&] { EXPECT_NE(boxes().back().find("PATTERN NUMBER NOT DEFINED !"), std::string::npos); }},
      {"a DATA line without a point count", pgf("# >>>>>>>> PATTERN #: 1\n#   DATA: X Y\n"), false, 1,
       [&] { EXPECT_NE(boxes().back().find("NUMBER OF POINTS NOT DEFINED !"), std::string::npos); }},
      {"more patterns announced than the store holds", pgf(one_block, "# NUMBER OF PATTERNS: 7\n"), false, 1,
       [&] { EXPECT_NE(boxes().back().find("Increase Max_Patterns in"), std::string::npos) << boxes().back(); }},
      {"more PATTERN blocks than the store holds", pgf(one_block + one_block + one_block + one_block + one_block +
                                                       one_block + one_block),
       false, 1,
       [&] {
         EXPECT_NE(boxes().back().find("Increase Max_Patterns in"), std::string::npos);
         EXPECT_EQ(p.Npat, 0);
       }},
      {"more than 100 excluded regions", pgf(one_block, "# NUMBER OF EXCLUDED REGIONS: 101\n"), false, 1,
       [&] { EXPECT_EQ(p.nombre_de_regions_exclues, 0); }},
      {"more points than the store holds: the count is cut, the rest skipped",
       pgf("# >>>>>>>> PATTERN #: 1\n#  NUMBER OF POINTS : 120\n#   DATA: X Y\n" + many_points(120)), true, 1,
       [&] {
         // The count is cut to the store's 100 but the box names the 120 of the file. The other 20
         // lines are skipped, so the closing line is still found and the load succeeds.
         EXPECT_EQ(p.nombre_de_points(1), 100);
         EXPECT_FLOAT_EQ(p.Y(100, 1), 100.0f);
         EXPECT_NE(boxes().back().find("NPTS = 120"), std::string::npos) << boxes().back();
       }},
      {"an unreadable colour", pgf(one_block, "# PLOT FRAME COLOR       :  RGB(  0,  x,  0)\n"), false, 0, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(6, 100, true);
    P().data_directory = "/data/";
    // Set against what a normal read leaves (zoom on, focus off), so that the case with XMIN above
    // XMAX can tell that the reader changed neither.
    P().zoom = false, P().focus = true;
    EXPECT_EQ(read_pgf(c.text, c.boxes), c.ok);
    c.check();
  }
}

// These files come from another writer, so they test the reader on a layout that the round trip
// cannot. Their curves have 501 and 401 points, which is why the store is started with 1000 points
// instead of 100.
TEST_F(PlotFiles, ReadsTheRefinementProgramsPlotFiles) {
  tvm::Tavimore_params& p = P();
  start_store(6, 1000, true);
  p.current_file_name = murv_test::fixture_in(dir, KV_SOURCE_DIR + "/refinement/tests/data/anomalous_sintl_12.pgf");
  tvm::lecture_fichier_pgf("PGF");
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.Npat, 3);
  EXPECT_EQ(p.nombre_de_points(1), 501);
  EXPECT_FLOAT_EQ(p.X(1, 1), 0.225324f);
  EXPECT_FLOAT_EQ(p.Y(1, 1), -0.014884f);
  EXPECT_EQ(p.legend_X.text.trim(), "SinTheta/Lambda (1/Angtr.)");
  EXPECT_EQ(p.data_file(1).title.trim(), "Delta{Yobs(res)-Yobs(nres)}");
  EXPECT_EQ((std::array{p.major_Y_tics.length, p.minor_Y_tics.length}), (std::array{4, 3}));
  EXPECT_EQ(p.back_screen_color, 240 + 256 * 202 + 65536 * 166);
  EXPECT_TRUE(p.zoom);

  start_store(6, 1000, true);
  p.current_file_name = murv_test::fixture_in(dir, KV_SOURCE_DIR + "/refinement/tests/data/anomalous_sim_12.pgf");
  tvm::lecture_fichier_pgf("PGF");
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nombre_de_points(1), 401);
  EXPECT_FLOAT_EQ(p.X(2, 1), 20.049999f);
  EXPECT_EQ(p.legend_main.text.trim(), "Anomalous dispersion patterns for : Fe3O4 at the iron edge");
}

// --- the plot file (.tvm) -----------------------------------------------------------------

TEST_F(PlotFiles, TvmGoldenMatchesTheFortranLayout) {
  tvm::Tavimore_params& p = P();
  plain_plot();
  p.data_file(1).format = 1, p.data_file(2).format = 16;
  // The range of patterns to list is set by hand, as no plot has been drawn that would give it.
  p.first_file = 1, p.last_file = 2, p.step_file = 1;
  p.total_shift_x = 0.5f, p.total_shift_y = -2.25f, p.total_offset_x = 0, p.total_offset_y = 10;
  p.hidden_part = false, p.lines3D_step = 3;
  p.data_directory = "/data/plots/";
  const std::string golden = slurp(KV_TEST_DATA + "/plot_files/plain.tvm");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(tvm::tvm_text(), golden);
  // The list lines changed the folder to the patterns' own.
  EXPECT_EQ(p.data_directory.trim(), "/data/run/");
}

// The refusal must come before the file dialog: the one answer is for the message box, and the log
// of file dialogs stays empty.
TEST_F(PlotFiles, TvmIsRefusedOutsideTheMeasuredSpace) {
  tvm::Tavimore_params& p = P();
  plain_plot();
  p.X_space = 3;
  it::play_script("answer 1\n");
  tvm::save_as_tvm();
  EXPECT_TRUE(it::script_finished());
  EXPECT_NE(boxes().back().find("Please plot in 2Theta/TOF/Energy space !"), std::string::npos);
  EXPECT_TRUE(it::log().of("file").empty());
}

// A plot file: its settings, the given list lines, then colours, fonts and positions.
std::string tvm_file(const std::string& list, const std::string& main_position = " main title:     -1.000  0.050   0.0",
                     bool closing = true) {
  // The settings stand in a fixed order before the first line of dashes, and the list follows its
  // heading line. Relative names in the list get the data directory "/d/" in front.
  std::string t =
      "[X_space]:   1  0\n[Main legend]: My plot\n[X legend]: 2 Theta\n[Y legend]: Counts\n"
      "[Xmin Xmax]:           10.0  20.0  10.0  20.0   1   0\n[Ymin Ymax]:           0.0  100.0\n"
      "[X_shift Y_shift]:     0.5  0.0\n[X_offset Y_offset]:   0.0  2.0\n[X and Y graduations]:   4  0\n"
      "[Write text](X grad., Y grad. , Yneg. grad. , file_name):   1  1  0  1\n[Grid (X and Y)]:  1  0\n"
      "[Frame features]:   0.60\n[Hidden part / 3Dlines step]:   1  0\n[Data directory]:     /d/\n" +
      std::string(128, '-') + "\n    File_name  format ...\n" + list;
  // Ends the file right after the list, without the closing dashes, colours, fonts and positions.
  if (!closing) return t;
  t += std::string(128, '-') + "\n[COLORS]:\n";
  // Eight colours are written as RGB(  0,128,  0), that is 128 x 256 = 32768, and the last, the
  // frame's, as the plain number 255. One file thus covers both notations.
  for (int i = 0; i < 9; ++i) t += "   colour                 :  " + std::string(i == 8 ? "255" : "RGB(  0,128,  0)") + "\n";
  t += "[TEXT FONTS]:    Typeface               point     italic  underline  strikeout       bold\n";
  for (int i = 0; i < 8; ++i) t += " item         :  Arial                     11          F          F          F          F\n";
  t += "[LEGENDS POSITIONS AND ROTATION]\n   X legend:      0.500  0.900   0.0\n   Y legend:      0.040  0.400  80.0\n" +
       main_position + "\nfiles names:      0.600  0.200   0.0\n";
  return t;
}

TEST_F(PlotFiles, TvmReaderCases) {
  tvm::Tavimore_params& p = P();
  const std::string profile_list =
      "  pbso4.prf       101  RGB(255,  0,  0)       1        1.00          0          1        Yobs\n"
      "  pbso4.prf       101  RGB(  0,  0,  0)       0        0.00          1          2        Ycalc\n"
      "  pbso4.prf       101  RGB(  0,  0,255)       0        0.00          1          1        Ydiff\n"
      "  pbso4.prf       101  RGB(  0,255,  0)       5        3.00          0          1        Bragg\n";
  // Adds 20 characters at a time to the 7 of "run.dat" and stops at 307, the first length not
  // below 300.
  std::string deep_name = "run.dat";
  while (deep_name.size() < 300) deep_name = "a_folder_of_the_job/" + deep_name;
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int boxes;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a refinement profile", tvm_file(profile_list), true, 0,
       [&] {
         // The list's format 101 is what marks a refinement profile: the styles then go to
         // PRF_pattern, not set_pattern. The four curves share one file name but not one colour,
         // and common_color is 0.
         EXPECT_TRUE(p.file_type.RIETVELD);
         EXPECT_EQ(p.nb_pattern_to_plot, 4);
         EXPECT_EQ((std::array{p.PRF_pattern(1).color, p.PRF_pattern(2).pen_width, p.PRF_pattern(4).type}),
                   (std::array{255, 2, 5}));
         EXPECT_EQ(p.data_file(3).name.trim(), "/d/pbso4.prf");
         EXPECT_EQ(p.common_color, 0);
         EXPECT_EQ(p.legend_X.text.trim(), " 2 Theta");  // the blank after the colon kept
         EXPECT_FLOAT_EQ(p.cadre.largeur, 0.6f);
         EXPECT_FLOAT_EQ(p.total_offset_y, 2.0f);
         EXPECT_EQ(p.frame_color, 255);
         EXPECT_EQ(p.back_plot_color, 128 * 256);
         EXPECT_EQ(it::font_data(p.legend_filename.font).face, "Arial");
         EXPECT_FLOAT_EQ(p.legend_Y.rotation, 80.0f);
         EXPECT_FALSE(p.hidden_part);
         EXPECT_TRUE(p.zoom);
       }},
      {"colours written as numbers, all the same", tvm_file("  a.dat  1  65280  4  1.5  0  1  one\n  b.dat  1  65280  2  1.0  1  1\n"),
       true, 0,
       [&] {
         EXPECT_EQ(p.set_pattern(2).color, 65280);
         EXPECT_EQ(p.set_pattern(1).type, 4);
         // Both lines have 65280, so that is the common colour; with the mixed colours of the
         // profile above it is 0.
         EXPECT_EQ(p.common_color, 65280);
         EXPECT_EQ(p.data_file(1).title.trim(), "one");
         EXPECT_TRUE(p.data_file(2).title.blank());
       }},
      {"a centred title cannot be rotated",
       tvm_file("  a.dat  1  RGB(  0,  0,  0)  4  1.5  0  1  one\n", " main title:     -0.500  0.500  10.0"), true, 0,
       [&] {
         // A negative X means centred: the -0.5, 0.5 and 10 of the file are replaced together by
         // -1, 0.05 and 0. The X legend shows that the other positions are read as given.
         EXPECT_EQ((std::array{p.legend_main.position_X, p.legend_main.position_Y, p.legend_main.rotation}),
                   (std::array{-1.0f, 0.05f, 0.0f}));
         EXPECT_FLOAT_EQ(p.legend_X.position_X, 0.5f);
       }},
      {"a file ending inside the list", tvm_file("  a.dat  1  255  4  1.5  0  1  one\n  b.dat  2  0  4  1.5  0  1  two\n", "", false),
       true, 0,
       [&] {
         EXPECT_EQ(p.nb_pattern_to_plot, 2);
         EXPECT_EQ(p.data_file(2).format, 2);
         EXPECT_EQ(p.frame_color, 77);  // the colours as they were
       }},
      {"lines beyond the store are dropped, naming its limit",
       tvm_file(std::string("  a.dat  1  255  4  1.5  0  1  t\n") + "  a.dat  1  255  4  1.5  0  1  t\n" +
                "  a.dat  1  255  4  1.5  0  1  t\n" + "  a.dat  1  255  4  1.5  0  1  t\n" +
                "  a.dat  1  255  4  1.5  0  1  t\n" + "  a.dat  1  255  4  1.5  0  1  t\n" +
                "  z.dat  1  255  4  1.5  0  1  t\n"),
       true, 1,
       [&] {
         // Seven lines are listed and six kept; the load still succeeds, with one box.
         EXPECT_EQ(p.Npat, 6);
         EXPECT_NE(boxes().back().find("Increase Max_Patterns in"), std::string::npos);
       }},
      {"a listed name longer than 256 characters is read whole",
       tvm_file("  \"" + deep_name + "\"  1  255  4  1.5  0  1  deep\n"), true, 0,
       [&] {
         EXPECT_EQ(p.data_file(1).name.trim(), "/d/" + deep_name);
         EXPECT_EQ(p.data_file(1).title.trim(), "deep");
       }},
      {"a list line that does not read names its step", tvm_file("  a.dat  x\n"), false, 0,
       [&] { EXPECT_EQ(p.message_line.trim(), "\"File_name  format ...\""); }},
      {"an X space other than the measured one", "[X_space]:   3  0\n", false, 0,
       [&] { EXPECT_EQ(p.message_line.trim(), "line 1 (X_space:)"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_store(6, 100, true);
    // A marker no text here contains: it shows whether the reader reached the colours, which the
    // file ending in its list must not do.
    p.frame_color = 77;
    p.current_file_name = dir.file("read.tvm", c.text);
    std::string script;
    for (int i = 0; i < c.boxes; ++i) script += "answer 1\n";
    it::play_script(script);
    tvm::lecture_fichier_tvm();
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(p.Lecture_ok, c.ok);
    c.check();
  }
}

// Goes the whole way: load two files, save the list, start the store again and open the list by
// its menu command. The plot file holds names and settings but no points, so the data files must
// still be there when it is opened.
TEST_F(PlotFiles, SavedPlotFileReloadsEveryListedFile) {
  tvm::Tavimore_params& p = P();
  tvm::set_redraw_hook(tvm::dessin);
  // Two free-format data files with names that a free-format read would split: a repeat
  // count, and a long name holding blanks.
  const std::string a = dir.file("3*short.dat", "10.0 5.0\n10.5 7.0\n11.0 6.0\n");
  const std::string b = dir.file("a rather long data file name.dat", "10.0 1.0\n10.5 2.0\n11.0 3.0\n");
  for (const std::string& f : {a, b}) ASSERT_TRUE(load(f, 1));
  p.nb_pattern_to_plot = 2;
  p.trace_pattern(1) = p.trace_pattern(2) = true;
  p.first_file = 1, p.last_file = 2, p.step_file = 1;
  // Set as a total without moving the points in memory. After the reload the last point of pattern
  // 2, 3.0 in its file, must be 3 - 10 = -7; a total applied twice would give -17, and one ignored
  // 3.
  p.total_shift_y = -10.0f;  // a negative total is applied again too
  p.data_file(2).title = "long";
  const std::string saved = dir.path("saved.tvm");
  it::play_script("answer 1 \"" + saved + "\"\nanswer 1\n");
  tvm::save_as_tvm();
  ASSERT_TRUE(it::script_finished());
  const Lines l = lines_of(slurp(saved));
  ASSERT_GT(l.size(), 18u);
  EXPECT_EQ(l[13].size(), std::string("[Data directory]:                 ").size() + 256);  // the whole width
  // In quotes, "3*" is part of the name; without them a free-format read takes it as a repeat
  // count. The name and its quotes are filled up with blanks so that the columns line up.
  EXPECT_EQ(l[16].substr(0, 28), "  \"3*short.dat\"" + std::string(13, ' '));
  EXPECT_EQ(l[17].substr(0, 37), "  \"a rather long data file name.dat\" ");

  // Open it as the user does: the store is reset, the listed files are read again and the
  // totals of the shifts applied once more.
  start_store(6, 100, true);
  tvm::set_redraw_hook(tvm::dessin);
  // The store's restart is followed by the hook and the menus before the command is run, as in the
  // program's start. Command 111 then asks for the file once; a further box would find no answer
  // in the script.
  tvm::menu_definition();
  it::play_script("answer 1 \"" + saved + "\"\n");
  tvm::rw_control(111, 0, 0, 0);
  ASSERT_TRUE(it::script_finished());
  ASSERT_EQ(p.Npat, 2);
  EXPECT_EQ(p.data_file(1).name.trim(), a);
  EXPECT_EQ(p.data_file(2).name.trim(), b);
  EXPECT_EQ(p.nombre_de_points(2), 3);
  // Pattern 1 keeps the values of its file: the shift grows from one pattern to the next and is
  // zero for the first.
  EXPECT_FLOAT_EQ(p.Y(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 2), -7.0f);  // pattern 2 shifted by the total once
}

}  // namespace
