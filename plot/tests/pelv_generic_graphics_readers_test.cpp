// The readers of the generic graphics mode: generic data files (every error from one small
// table, the block and keyword rules) and sequential-results files read from the refinement
// program's own output, with the curve choice of dialog 175 played by scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/tests/pelv_window_test_support.h"
#include "runtime/errors.h"

namespace {

namespace res = kit::res;
using pelv::generic_graphics;

// One curve of two points, as every error case below spoils it.
const std::string Minimal =
    "TITLE Test plot\nN_PLOTS 1\nLEGEND_X Two theta\nLEGEND_Y Counts\n"
    "{/ first curve\nN_POINTS 2\n1 2 3\n4 5\n/}\n";

class Generic_Readers : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_generic");
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    scratch_.reset();
  }
  std::string file(const std::string& name, const std::string& text) { return scratch_->file(name, text); }
  // Reads a generic data file; the error box, when one is expected, is closed.
  bool gdf(const std::string& text, bool expect_box = false) {
    play(expect_box ? "answer 1\n" : "");
    const bool failed = pelv::Read_GDF_File(file("plot.gdf", text));
    EXPECT_TRUE(res::script_finished());
    return failed;
  }
  static float x(int i, int k) { return generic_graphics.x_values(i, k); }
  static float y(int i, int k) { return generic_graphics.y_values(i, k); }
  static float e(int i, int k) { return generic_graphics.e_values(i, k); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST_F(Generic_Readers, GdfErrorsOfTheMinimalFile) {
  std::string many;
  for (int i = 0; i < 41; ++i) many += "{/\nN_POINTS 1\n1 1\n/}\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "No lines could be read"},
      {replaced(Minimal, "N_PLOTS 1\n", ""), "Error reading the number of Plots!"},
      // The keyword's whole word is cut off: "=1" leaves no number.
      {replaced(Minimal, "N_PLOTS 1", "N_PLOTS=1"), "Error reading the number of Plots!"},
      {replaced(Minimal, "N_PLOTS 1", "N_PLOTS 1 2"), "Error reading the number of Plots!"},
      {replaced(Minimal, "N_PLOTS 1", "N_PLOTS 0"), "Number of plots to draw was zero!"},
      {replaced(Minimal, "N_PLOTS 1", "N_PLOTS 2"), "Plot information incompatible with of the number of curves!"},
      {replaced(Minimal, "/}\n", ""), "Plot information incompatible with of the number of curves!"},
      // More openings than the 40 curves the table holds are refused.
      {"N_PLOTS 41\n" + many, "Plot information incompatible with of the number of curves!"},
      {replaced(Minimal, "N_POINTS 2\n", ""), "Error reading the maximum points for curves!"},
      // N_POINTS on the opening line counts for the size but not for the block itself.
      {replaced(replaced(Minimal, "N_POINTS 2\n", ""), "{/ first curve", "{/ N_POINTS 2"),
       "Error in the number of points for this data set"},
      {replaced(Minimal, "1 2 3", "one two"), "Error reading data!"},
      // Fewer data lines than announced: the closing line is read as data.
      {replaced(Minimal, "N_POINTS 2", "N_POINTS 3"), "Error reading data!"},
      // Points beyond the end of the file.
      {replaced(Minimal, "N_POINTS 2", "N_POINTS 400"), "Error reading data!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + " from:\n" + c.text);
    EXPECT_TRUE(gdf(c.text, true));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.message});
  }
  play("answer 1\n");
  EXPECT_TRUE(pelv::Read_GDF_File(scratch_->path("missing.gdf")));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | No lines could be read"});
}

TEST_F(Generic_Readers, GdfHeaderBlocksAndPoints) {
  ASSERT_FALSE(gdf(Minimal));
  const auto& s = generic_graphics;
  EXPECT_EQ(s.title, "Test plot");
  EXPECT_EQ(s.legend_x, "Two theta");
  EXPECT_EQ(s.legend_y, "Counts");
  EXPECT_EQ(s.plot_type, "polyl");  // no PLOT_TYPE: the type stays
  EXPECT_EQ(s.nplots, 1);
  EXPECT_EQ(s.npoints(1), 2);
  EXPECT_EQ(s.curve_legend(1), "first curve");
  // Missing numbers of a data line stay 0.
  EXPECT_EQ((std::vector<float>{x(1, 1), y(1, 1), e(1, 1), x(2, 1), y(2, 1), e(2, 1)}),
            (std::vector<float>{1, 2, 3, 4, 5, 0}));

  // Two blocks of 10 and 25 points: 25 rows, zeros below the short curve; the flags of the
  // lines inside a block; the legend right after "{/" loses its first word.
  std::string two = "N_PLOTS 2\nPLOT_TYPE HISTOGRAM\n{/First curve\nmarker\n N_POINTS 10\n";
  for (int i = 1; i <= 10; ++i) two += std::to_string(i) + " " + std::to_string(10 * i) + "\n";
  two += "  ERRBAR\n/}\n{/ second\nN_POINTS 25\n";
  for (int i = 1; i <= 25; ++i) two += std::to_string(i) + " 1\n";
  two += "Legend\n/}\n";
  ASSERT_FALSE(gdf(two));
  EXPECT_EQ(s.plot_type, "histo");
  EXPECT_EQ(s.x_values.extent(1), 25);
  EXPECT_EQ(s.x_values.extent(2), 2);
  EXPECT_EQ(y(10, 1), 100.0f);
  EXPECT_EQ(x(11, 1), 0.0f);
  EXPECT_EQ(y(25, 1), 0.0f);
  EXPECT_EQ(x(25, 2), 25.0f);
  EXPECT_EQ(s.curve_legend(1), "curve");
  EXPECT_EQ(s.curve_legend(2), "second");
  EXPECT_EQ((std::vector<int>{s.show_marker(1), s.show_errbar(1), s.show_legend(1)}), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ((std::vector<int>{s.show_marker(2), s.show_errbar(2), s.show_legend(2)}), (std::vector<int>{0, 0, -1}));
  // A new reading sets flags but never clears them.
  ASSERT_FALSE(gdf(Minimal));
  EXPECT_EQ(s.show_marker(1), -1);
  EXPECT_EQ(s.plot_type, "histo");
}

TEST_F(Generic_Readers, GdfBlockAndKeywordRules) {
  const auto& s = generic_graphics;
  // Several closings: the last before the next opening ends the block; a closing before the
  // first opening is ignored; three complete blocks for N_PLOTS 3.
  ASSERT_FALSE(gdf("/}\nN_PLOTS 3\n{/ a\nN_POINTS 1\n1 1\n/}\n2 2\n/}\n{/ b\nN_POINTS 1\n3 3\n/}\n"
                   "{/ c\nN_POINTS 1\n4 4\n/}\n"));
  EXPECT_EQ(s.nplots, 3);
  EXPECT_EQ(s.curve_legend(2), "b");
  // A keyword inside a longer word is found first; a comment holding N_PLOTS is skipped; a
  // block indented with a tab is no block.
  ASSERT_FALSE(gdf("! N_PLOTS 5\nSUBTITLES from the word\nTITLE the real one\nN_PLOTS 1\n"
                   "{/ one\nN_POINTS 1\n1 1\n/}\n\t{/ tab\n\tN_POINTS 1\n2 2\n\t/}\n"));
  EXPECT_EQ(s.title, "from the word");
  EXPECT_EQ(s.nplots, 1);
}

TEST_F(Generic_Readers, GdfPieLabelsOfTwoBlocks) {
  const auto& s = generic_graphics;
  ASSERT_FALSE(gdf("N_PLOTS 2\nPLOT_TYPE piechart\n{/ first\nN_POINTS 3\n0 10 iron\n0 20 copper\n0 30\n/}\n"
                   "{/ second\nN_POINTS 2\n5 1 zinc\n6 2 tin\n/}\n"));
  EXPECT_EQ(s.plot_type, "piech");
  // The slice labels of block 2 replace those of block 1 where both have points.
  EXPECT_EQ(s.curve_legend(1), "zinc");
  EXPECT_EQ(s.curve_legend(2), "tin");
  EXPECT_EQ(s.curve_legend(3), "");  // a point without a label leaves its entry
  EXPECT_EQ(y(3, 1), 30.0f);
  EXPECT_EQ(x(1, 2), 5.0f);
  EXPECT_TRUE(gdf("N_PLOTS 1\nPLOT_TYPE piechart\n{/\nN_POINTS 1\n0 ten\n/}\n", true));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Error reading data!"});
}

// ---- Sequential results ----------------------------------------------------------------------

std::string series() { return std::string(KV_TEST_DATA) + "/generic/pbso4_series.seq"; }

// A file in the refinement program's layout: `blocks` runs of `phases` phases and `numpar`
// parameters, the temperature 10 b and the chi-square b of run b.
std::string series_text(int blocks, int phases, int numpar) {
  std::string t;
  for (int b = 1; b <= blocks; ++b) {
    t += "NEW_REFINEMENT       run" + std::to_string(b) + "\nNUMPAR " + std::to_string(numpar) +
         "\nN_PATT     1\nNPHASE " + std::to_string(phases) + "\nPARVAL     0     " + std::to_string(10 * b) +
         ".0000     1001\nGLOBAL_CHI_2       " + std::to_string(b) + ".5\n";
    for (int p = 1; p <= phases; ++p)
      t += "     " + std::to_string(p) + "         R_Bragg(%):  " + std::to_string(p) + ".1  0.1\n     " +
           std::to_string(p) + "   Unit_Cell_Volume:  300.0  0.2\n     " + std::to_string(p) +
           "    Weight_Fraction:  50.0  0.3\n";
    for (int k = 1; k <= numpar; ++k)
      t += (k < 10 ? "     " : "    ") + std::to_string(k) + "Par" + std::to_string(k) + "_ph1      " +
           std::to_string(b * k) + ".0   0.5\n";
  }
  return t;
}

class Sequential_Results : public Generic_Readers {
 protected:
  // Reads with the dialog's steps scripted; the result (true when failed).
  bool seq(const std::string& path, bool fresh, const std::string& script) {
    play(script);
    const bool failed = pelv::Read_Sequential_Results(path, fresh);
    EXPECT_TRUE(res::script_finished());
    EXPECT_FALSE(res::dialog_loaded(pelv::Seq_Dialog));
    return failed;
  }
  static std::vector<float> column(const fio::Array<float, 2>& a, int k) {
    std::vector<float> v;
    for (int i = 1; i <= a.extent(1); ++i) v.push_back(a(i, k));
    return v;
  }
};

TEST_F(Sequential_Results, RunsOfTheRefinementProgramAsCurves) {
  const auto& s = generic_graphics;
  // Chi-square with markers and a legend, X_Pb with error bars. The runs carry no temperature
  // (all 0), so the run counter is the X.
  ASSERT_FALSE(seq(series(), true, "click 1634 1,2\nclick 1634 4,2\nclick 1634 5,2\nclick 1634 1,8\n"
                                   "click 1634 3,8\nclick 1\n"));
  ASSERT_EQ(s.seq_var_names.size(), 27u);
  EXPECT_EQ(s.seq_var_names[26], "Run number");
  EXPECT_EQ(s.seq_x_choice[26], 1);
  EXPECT_EQ(s.seq_var_names[2], "R_Bragg(%)");
  EXPECT_EQ(s.seq_var_names[4], "Weight_Fraction");
  EXPECT_EQ(s.seq_var_names[5], "Zero_pat1");
  EXPECT_EQ(s.seq_var_names[25], "Cell_C_ph1_pat1");
  EXPECT_EQ(s.title, "seq1");
  EXPECT_EQ(s.plot_type, "polyl");
  EXPECT_EQ(s.nplots, 2);
  EXPECT_EQ(s.npoints(1), 3);
  EXPECT_EQ(s.npoints(40), 3);
  EXPECT_EQ(column(s.x_values, 2), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(column(s.y_values, 1), (std::vector<float>{0.996110f, 1.02607f, 1.02615f}));
  EXPECT_EQ(column(s.e_values, 1), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(column(s.y_values, 2), (std::vector<float>{0.18756294f, 0.18754113f, 0.18754244f}));
  EXPECT_EQ(column(s.e_values, 2), (std::vector<float>{0.93199327E-04f, 0.10146462E-03f, 0.10144508E-03f}));
  EXPECT_EQ(s.curve_legend(1), "Global Chi**2");
  EXPECT_EQ(s.curve_legend(2), "X_Pb_ph1");
  EXPECT_EQ((std::vector<int>{s.show_marker(1), s.show_legend(1), s.show_errbar(1)}), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ((std::vector<int>{s.show_marker(2), s.show_legend(2), s.show_errbar(2)}), (std::vector<int>{0, 0, -1}));
}

TEST_F(Sequential_Results, OneXVariableOrTheBlockNumbers) {
  const auto& s = generic_graphics;
  const std::string path = file("t.seq", series_text(3, 1, 2));
  // Temperature comes ticked; ticking chi-square unticks it.
  ASSERT_FALSE(seq(path, true, "click 1633 1,2\nclick 1634 1,6\nclick 1\n"));
  EXPECT_EQ(s.seq_x_choice, (std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(column(s.x_values, 1), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(column(s.y_values, 1), (std::vector<float>{1, 2, 3}));
  // Reopened on the kept lists: chi-square still ticked; a second click on it leaves no X,
  // and the X values are the block numbers.
  ASSERT_FALSE(seq(path, false, "click 1633 1,2\nclick 1\n"));
  EXPECT_EQ(column(s.x_values, 1), (std::vector<float>{1, 2, 3}));
  // Back to Temperature.
  ASSERT_FALSE(seq(path, false, "click 1633 1,1\nclick 1\n"));
  EXPECT_EQ(column(s.x_values, 1), (std::vector<float>{10, 20, 30}));
}

TEST_F(Sequential_Results, ReloadReopensTheChoiceWithoutReading) {
  const auto& s = generic_graphics;
  const std::string path = file("t.seq", series_text(3, 1, 2));
  ASSERT_FALSE(seq(path, true, "click 1634 1,7\nclick 1639\nclick 1\n"));
  EXPECT_EQ(s.plot_type, "histo");
  // The file changes on disk: a reload keeps the lines read before and the last ticks.
  file("t.seq", series_text(4, 1, 2));
  ASSERT_FALSE(seq(path, false, "click 1639\nclick 1\n"));
  EXPECT_EQ(s.nplots, 1);
  EXPECT_EQ(s.npoints(1), 3);
  EXPECT_EQ(column(s.y_values, 1), (std::vector<float>{2, 4, 6}));
  // While the type is not polyline the error and marker columns are hidden.
  play("click 1634 3,1\n");
  try {
    pelv::Read_Sequential_Results(path, false);
    FAIL() << "the E column should be hidden";
  } catch (const fio::ProgramStop& e) {
    EXPECT_EQ(std::string(e.what()), "script line 1: cell 3,1 of grid 1634 is hidden");
  }
  res::select_dialog(pelv::Seq_Dialog);
  res::unload_dialog();
  // PolyLine shows them again; Histogram hides them.
  ASSERT_FALSE(seq(path, false, "click 1639\nclick 1638\nclick 1634 3,7\nclick 1\n"));
  EXPECT_EQ(s.plot_type, "polyl");
  EXPECT_EQ(s.show_errbar(1), -1);
}

TEST_F(Sequential_Results, AtMostFortyCurves) {
  const auto& s = generic_graphics;
  std::string clicks;
  for (int r = 1; r <= 41; ++r) clicks += "click 1634 1," + std::to_string(r) + "\n";
  ASSERT_FALSE(seq(file("many.seq", series_text(2, 1, 40)), true,
                   clicks + "answer 1\nclick 1\n"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | Maximum number of curves attained!"});
  EXPECT_EQ(s.nplots, 40);
  EXPECT_EQ(s.seq_y_choice[40], 0);
  EXPECT_EQ(s.curve_legend(40), "Par35_ph1");
}

TEST_F(Sequential_Results, ErrorsCancelAndTitles) {
  auto& s = generic_graphics;
  const struct {
    std::string text, message;
  } errors[] = {
      {"", "No lines could be read"},
      {"NUMPAR 2\n", "No Sequential Blocks was found!"},
      // A tab before NEW_REFINEMENT: no block.
      {"\t" + series_text(1, 1, 1), "No Sequential Blocks was found!"},
      {replaced(series_text(1, 1, 1), "NUMPAR 1", "NUMPAR"), "Error reading the number of Parameters!"},
      {replaced(series_text(1, 1, 1), "N_PATT     1", "N_PATT 1 2"), "Error reading the number of Patterns!"},
      {replaced(series_text(1, 1, 1), "NPHASE 1", "NPHASE x"), "Error reading the number of Phases!"},
      {replaced(series_text(1, 1, 1), "R_Bragg(%):  1.1  0.1", "R_Bragg(%):  1.1  0.1  extra"),
       "Error reading the Phase Parameters!"},
      {replaced(series_text(1, 1, 1), "NUMPAR 1", "NUMPAR 3"), "Error reading the Plot Parameters!"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.message);
    EXPECT_TRUE(seq(file("bad.seq", c.text), true, "answer 1\n"));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.message});
  }
  // A reload after a reading that failed reads the file afresh.
  const std::string path = file("two.seq", series_text(2, 2, 2));
  s.title = "Kept title";
  s.nplots = 7;
  ASSERT_TRUE(seq(path, false, "click 1634 1,6\nclick 2\n"));  // Cancel changes nothing
  EXPECT_EQ(s.nplots, 7);
  // With two phases the parameters follow the six phase lines; only phase 1 is offered, and
  // the run counter comes last.
  ASSERT_EQ(s.seq_var_names.size(), 8u);
  EXPECT_EQ(s.seq_var_names[5], "Par1_ph1");
  // The tick given before Cancel stays in the lists; taken off, OK has no curve to draw.
  EXPECT_TRUE(seq(path, false, "click 1634 1,6\nclick 1\n"));
  EXPECT_EQ(s.nplots, 0);
  // The title set before is kept.
  ASSERT_FALSE(seq(path, false, "click 1634 1,7\nclick 1\n"));
  EXPECT_EQ(s.title, "Kept title");
  EXPECT_EQ(column(s.y_values, 1), (std::vector<float>{2, 4}));
}

}  // namespace
