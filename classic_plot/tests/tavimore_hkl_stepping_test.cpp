// Stepping from reflection to reflection on a refinement profile, and the scan-by-scan plots
// of 6T2 data: numbered files and multi-scan files, the list choice, the animation with its
// modeless stop button, and the pseudo-3-D stagger.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

namespace it = kit::items;
using Lines = std::vector<std::string>;

class Stepping : public tvm_test::Tavimore {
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
    p.Lecture_ok = p.sup_file = true;
    tvm::set_redraw_hook([this] { ++redraws; });
  }
  void load(int32_t k, const std::vector<float>& xs) {
    for (std::size_t i = 0; i < xs.size(); ++i) p.X(int32_t(i) + 1, k) = xs[i], p.Y(int32_t(i) + 1, k) = -1.0f;
    p.nombre_de_points(k) = int32_t(xs.size());
    p.trace_pattern(k) = true;
    p.Npat = std::max(p.Npat, k);
  }
  // A refinement profile whose reflections lie at xs, seen over 10..40.
  void profile(const std::vector<float>& xs) {
    load(1, {10, 40});
    load(4, xs);
    p.prof_fit_type.Korvalin = true;
    for (int32_t j = 1; j <= int32_t(xs.size()); ++j) {
      p.H_ref(j).hkl = "  " + std::to_string(j) + "  0  0";
      p.H_ref(j).i_phase = 1;
    }
    p.first_X = 10, p.last_X = 40;
  }
  // The lines of the reflection information window since the last forget.
  Lines lines() const {
    Lines all;
    if (p.hkl_info_window != 0 && it::window_exists(p.hkl_info_window))
      all = tvm_test::lines_of(it::text_window_contents(p.hkl_info_window));
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten, all.size())), all.end());
  }
  void forget_lines() { forgotten += lines().size(); }
  // The reflection numbers of the lines written since the last call.
  std::vector<int32_t> listed() {
    std::vector<int32_t> out;
    for (const std::string& l : lines()) out.push_back(std::stoi(l.substr(0, 7)));
    forget_lines();
    return out;
  }
  float selected() const { return p.X(1, p.Npat + 1); }

  murv_test::ScratchDir dir{"tvm_hkl_stepping", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::size_t forgotten = 0;
  int32_t redraws = 0;
};

TEST_F(Stepping, NextStepsPassCoincidentReflectionsAndSkipExcludedOnes) {
  profile({12, 20, 20, 25, 30, 45});
  p.nombre_de_regions_exclues = 1, p.ALOW(1) = 24, p.AHIGH(1) = 26;
  tvm::affichage_reflexion_suivante();  // nothing selected yet: the first reflection
  EXPECT_EQ(listed(), std::vector<int32_t>{1});
  EXPECT_FLOAT_EQ(selected(), 12);
  EXPECT_TRUE(p.sup && p.click_on_tic);
  EXPECT_EQ(p.data_file(p.Npat + 1).title.view().substr(0, 15), "selected_(hkl) ");
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(listed(), (std::vector<int32_t>{2, 3}));
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(listed(), std::vector<int32_t>{5});
  // Past the last visible reflection: the last of the list, and no line.
  tvm::affichage_reflexion_suivante();
  EXPECT_TRUE(listed().empty());
  EXPECT_FLOAT_EQ(selected(), 45);
  EXPECT_EQ(lines().size(), 0u);
  // With the excluded regions drawn their reflections are taken.
  p.plot_in_excluded_regions = true;
  p.X(1, p.Npat + 1) = 20;
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(listed(), std::vector<int32_t>{4});
}

TEST_F(Stepping, PreviousStepsMirrorAndDSpaceReverses) {
  profile({12, 20, 20, 30, 45});
  tvm::affichage_reflexion_precedente();  // nothing selected yet: the last visible one
  EXPECT_EQ(listed(), std::vector<int32_t>{4});
  tvm::affichage_reflexion_precedente();
  EXPECT_EQ(listed(), (std::vector<int32_t>{3, 2}));
  tvm::affichage_reflexion_precedente();
  EXPECT_EQ(listed(), std::vector<int32_t>{1});
  tvm::affichage_reflexion_precedente();
  EXPECT_FLOAT_EQ(selected(), 12);  // the first of the list
  EXPECT_TRUE(listed().empty());

  // In d space the reflections come in decreasing d: next goes to smaller d.
  forget_lines();
  profile({30, 25, 25, 15});
  p.X_space = 3;
  p.X(1, p.Npat + 1) = 30, p.nombre_de_points(p.Npat + 1) = 1, p.sup = true;
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(listed(), (std::vector<int32_t>{2, 3}));
  tvm::affichage_reflexion_precedente();
  EXPECT_EQ(listed(), std::vector<int32_t>{1});
}

TEST_F(Stepping, StepsBelowEpsNeverHappenAndTheMarkerFollowsTheTicColour) {
  profile({12.0f, 12.0000005f, 14.0f});
  p.eps = 1e-6f;
  p.X(1, p.Npat + 1) = 12.0f, p.nombre_de_points(p.Npat + 1) = 1, p.sup = true;
  p.pattern(p.Npat + 1).color = 12345;
  p.PRF_pattern(4).color = 255;  // red tics: the marker keeps its colour
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(listed(), std::vector<int32_t>{3});
  EXPECT_EQ(p.pattern(p.Npat + 1).color, 12345);
  p.PRF_pattern(4).color = 65280;
  tvm::affichage_reflexion_precedente();
  EXPECT_EQ(listed(), std::vector<int32_t>{2});  // 12 lies below it: not coincident
  EXPECT_EQ(p.pattern(p.Npat + 1).color, 255);
  // A line of a profile: number, position, indices, phase.
  tvm::affichage_reflexion_suivante();
  EXPECT_EQ(lines().at(0), "      3      14.0000     3  0  0  1");
}

class SixT2 : public Stepping {
 protected:
  void SetUp() override {
    Stepping::SetUp();
    p.file_type.D6t2 = true;
  }
  // n scans in one file, titled "#k (...)".
  void scans(int32_t n) {
    p.file_type.multi_scans = true;
    for (int32_t k = 1; k <= n; ++k) {
      load(k, {float(k), float(k) + 1, float(k) + 2});
      p.data_file(k).title = "#" + std::to_string(k) + " (   1   0   " + std::to_string(k) + ")";
      p.data_file(k).comment = "FILE:#" + std::to_string(k);
    }
    p.num_file_on_screen = 1;
  }
  // A 6T2 file of one two-point 2theta scan whose FILE line names `name`.
  static std::string six_t2_scan(const std::string& name) {
    return "FILE " + name + "\nnothing\n2\nnothing\nTYPE OF SCAN: 1\nx\nx\n0 0 0 0 1 0 0\n2550 0 0 0 100\n2560 0 0 0 101\n";
  }
};

TEST_F(SixT2, NumberedFilesStepWithThreeDigitsAndStopAtTheEnds) {
  dir.file("v1.5/", "");
  for (const char* f : {"name.009", "name.010", "name.099", "name.100", "name.001", "v1.5/scan.011", "v1.5/scan.012"})
    dir.file(f, six_t2_scan(f));
  struct Case {
    std::string from;
    int32_t step;
    std::string asked;  // "" when nothing is read
    bool end;
  } cases[] = {
      {"name.009", 1, "name.010", false},
      {"name.099", 1, "name.100", false},
      {"name.001", -1, "", true},
      {"name.100", 1, "", true},
      {"v1.5/scan.011", 1, "v1.5/scan.012", false},  // a dot in the folder's name
      {"v1.5/scan", 1, "", false},                   // no scan number: nothing changes
      {"name.dat", 1, "", false},
  };
  for (const Case& c : cases) {
    p.Npat = 3;
    const std::string from = dir.path(c.from);
    p.current_file_name = from;
    bool end = false;
    tvm::plot_another_hkl(c.step, end);
    EXPECT_EQ(end, c.end) << c.from;
    if (c.asked.empty()) {
      EXPECT_EQ(p.current_file_name.trim(), from);
      EXPECT_EQ(p.Npat, 3);
    } else {
      // The next file read in place of the plot: its one scan.
      EXPECT_EQ(p.current_file_name.trim(), dir.path(c.asked));
      EXPECT_EQ(p.Num_file_format, 57);
      EXPECT_TRUE(p.Lecture_ok) << c.from;
      EXPECT_EQ(p.Npat, 1);
      EXPECT_EQ(p.data_file(1).comment.trim(), "FILE " + c.asked);
      EXPECT_FLOAT_EQ(p.X(2, 1), 25.6f);
    }
  }
}

TEST_F(SixT2, MultiScanFilesClampAndTheListChoiceShowsItsScan) {
  scans(10);
  bool end = false;
  tvm::plot_another_hkl(-1, end);
  EXPECT_EQ(p.num_file_on_screen, 1);
  p.num_file_on_screen = 10;
  tvm::plot_another_hkl(1, end);
  EXPECT_EQ(p.num_file_on_screen, 10);
  EXPECT_FALSE(end);
  EXPECT_TRUE(p.trace_pattern(10));
  EXPECT_FALSE(p.trace_pattern(9));
  EXPECT_EQ(p.pattern(10).color, 255);
  EXPECT_EQ(p.legend_main.text.trim(), "FILE:#10");
  EXPECT_FLOAT_EQ(p.THmin, 10);
  EXPECT_FLOAT_EQ(p.step, 1);
  EXPECT_EQ(p.tmp_npts, 3);
  it::play_script("select 1 7\nclick 2\n");
  tvm::select_hkl_reflexion();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.num_file_on_screen, 7);
  EXPECT_EQ(p.nb_pattern_to_plot, 1);
  // Cancel, or an entry without a number, shows nothing new.
  it::play_script("select 1 3\nclick 3\n");
  tvm::select_hkl_reflexion();
  p.data_file(2).title = "scan two";
  it::play_script("select 1 2\nclick 2\n");
  tvm::select_hkl_reflexion();
  EXPECT_EQ(p.num_file_on_screen, 7);
  EXPECT_FALSE(p.click_on_ok);
}

TEST_F(SixT2, HklramaStepsUntilTheModelessStopButton) {
  scans(5);
  // Each second of pause is a hundred slices of message handling; the button is pressed
  // during the second pause.
  std::string script;
  for (int32_t i = 0; i < 150; ++i) script += "wait\n";
  it::play_script(script + "click 1\n");
  tvm::hklrama("forward");
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(p.stop_HKLrama);
  EXPECT_EQ(p.num_file_on_screen, 3);
  EXPECT_FALSE(it::window_exists(p.stop_box));
  EXPECT_EQ(p.stop_box, 0);
  const Lines dialogs = it::log().of("dialog");
  ASSERT_FALSE(dialogs.empty());
  EXPECT_NE(dialogs.front().find("| modeless"), std::string::npos);
  // "stop" runs nothing.
  tvm::hklrama("stop");
  EXPECT_EQ(p.num_file_on_screen, 3);
  EXPECT_FALSE(p.stop_HKLrama);
}

TEST_F(SixT2, PseudoThreeDStaggersAndKeepsATypedShift) {
  load(1, {1, 2}), load(2, {1, 2});
  p.X_range = 100, p.Y_range = 50;
  tvm::plot_3d_options("+");
  tvm::plot_3d_options("+");
  EXPECT_FLOAT_EQ(p.total_shift_x, 2.0f);
  EXPECT_FLOAT_EQ(p.total_shift_y, 2.0f);
  EXPECT_TRUE(p.hidden_part);
  EXPECT_FALSE(p.legend_filename.write);
  EXPECT_EQ(p.pattern(2).color, 255);
  EXPECT_EQ(p.pattern(2).pen_width, 2);
  p.shift_X_input = true, p.shift_x = 3.0f;
  tvm::plot_3d_options("-");
  EXPECT_FALSE(p.hidden_part);
  // The second curve, equal to the first at the start, moved by 1 + 1 + 3 in X (the typed
  // shift) and 1 + 1 - 1 in Y; the first stays.
  EXPECT_FLOAT_EQ(p.X(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(p.X(1, 2), p.X(1, 1) + 5.0f);
  EXPECT_FLOAT_EQ(p.X(2, 2), p.X(2, 1) + 5.0f);
  EXPECT_FLOAT_EQ(p.Y(1, 2), p.Y(1, 1) + 1.0f);
}

}  // namespace
