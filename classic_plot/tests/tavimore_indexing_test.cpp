// The input builders of the indexing programs and of the supercell finder: each file from
// the automatic peak list, the mouse picks and the calculated-curve slot, compared byte for
// byte with the goldens gfortran writes from the same records (tools/
// gen_tavimore_indexing_goldens.py, tests/data/indexing/); the dialogs' reads, defaults and
// refusals; the offers to edit and run, which start the programs with the written file.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/lomerine_module.h"
#include "classic_plot/launch/tvm_cell.h"
#include "classic_plot/launch/tvm_dv06.h"
#include "classic_plot/launch/tvm_ito.h"
#include "classic_plot/launch/tvm_mcmy.h"
#include "classic_plot/launch/tvm_treo.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using tvm_test::slurp;

using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string golden(const std::string& name) { return slurp(std::string(KV_TEST_DATA) + "/indexing/" + name); }

// The points of the goldens.
const float auto_pos[] = {20.8541f, 26.6393f, 36.544f, 39.4642f};
const float auto_int[] = {1520.3f, 9870.1f, 812.25f, 433.5f};
const float auto_bg[] = {101.5f, 99.0f, 97.125f, 96.0f};
const float mouse_x[] = {20.86f, 26.64f, 50.1399f};
const float mouse_y[] = {1500.0f, 9800.5f, 640.25f};
const float curve_x[] = {12.345f, 25.0f, 47.777f};

enum class Source { automatic, mouse, curve };

class Indexing : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    p.MaxCourbes = 5, p.MaxPoints = 60, p.MaxRefl = 10;
    tvm::allocate_arrays();
    tvm::launch_state().reset();
    tvm::lomerine_module().reset();
    p.eps = 1e-6f;
    p.wave_cu_Ka = {1.540598f, 1.544390f};
    p.wave_mo_Ka = {0.709260f, 0.713540f};
    p.wave_co_Ka = {1.788970f, 1.792850f};
    p.wave_fe_Ka = {1.936040f, 1.939980f};
    p.num_file_on_screen = 1;
    p.nb_pattern_to_plot = 1;
    p.data_file(1).title = "quartz.old.xy";
    p.data_file(1).name = "quartz.old.xy";
    p.legend_main.text = "quartz";
    p.KV_format(1) = 1;
    p.longueur_d_onde(1) = 1.540598f;
    p.X_space = 1;
    p.data_2theta = true;
    p.peak_search_jobtyp = 2;
    p.data_directory = dir.dir().string() + "/";
    p.dicvol = "/opt/idx/wdicvol06", p.num_dicvol = 1, p.version(1) = "Windows version";
    p.treor = "/opt/idx/wtreor90", p.num_treor = 2, p.version(2) = "Windows version";
    p.my_editor = "/usr/bin/ed it", p.num_edit = 3, p.version(3) = "Windows version";
    it::play_script("");
  }

  // The store holding the points of one source.
  void fill(Source s) {
    p.peak_search = s != Source::curve;
    p.auto_peak_search = s == Source::automatic;
    if (s == Source::automatic) {
      p.Npat = 2, p.nombre_de_points(2) = 4, p.npeak = 4, p.selected_points_number = 25;
      for (auto* v : {&p.position_pic, &p.intensite_pic, &p.background_pic}) v->allocate_extents({4});
      for (int32_t i = 1; i <= 4; ++i) {
        p.position_pic(i) = auto_pos[i - 1];
        p.intensite_pic(i) = auto_int[i - 1];
        p.background_pic(i) = auto_bg[i - 1];
      }
    } else if (s == Source::mouse) {
      p.Npat = 2, p.nombre_de_points(2) = 3, p.npeak = 0, p.selected_points_number = 3;
      p.select_point_X.allocate_extents({3});
      p.select_point_Y.allocate_extents({3});
      for (int32_t i = 1; i <= 3; ++i) p.select_point_X(i) = mouse_x[i - 1], p.select_point_Y(i) = mouse_y[i - 1];
    } else {
      p.Npat = 1, p.nombre_de_points(2) = 3, p.npeak = 0, p.selected_points_number = 5;
      for (int32_t i = 1; i <= 3; ++i) p.X(i, 2) = curve_x[i - 1];
    }
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.path(name)); }
  std::string written(const std::string& name) const { return slurp(dir.path(name)); }
  static const it::DialogItems& items(tvm::Index_box b) { return tvm::index_box_items(b); }

  murv_test::ScratchDir dir{"tvm_indexing", true};
  tvm::Tavimore_params& p = tvm::tavimore_params();
  fio::ProcessRecorder recorder;
};

// --- DICVOL06 --------------------------------------------------------------------------

TEST_F(Indexing, DicvolFileFromEachSourceThenEditAndRun) {
  struct Case {
    Source source;
    const char* golden;
    std::function<void(tvm::Tavimore_params&)> setup;
    std::string script;  // the dialog's steps, ended by OK
  };
  const Case cases[] = {
      // First use, nothing changed: the 2theta button, JC for no symmetry box, 20 of 25.
      {Source::automatic, "quartz_auto.dic", [](tvm::Tavimore_params&) {}, "click 51\n"},
      {Source::mouse, "quartz_mouse.dic", [](tvm::Tavimore_params& q) { q.peak_search_jobtyp = 1; },
       "type 2 \"quartz mouse picks\"\ntype 4 \"3\"\ncheck 8 1\ncheck 11 1\ncheck 13 1\ntype 19 \"30\"\n"
       "type 23 \"12.5\"\ntype 25 \"95\"\ntype 27 \"120\"\ntype 29 \"10\"\ntype 31 \"3000.5\"\ntype 34 \"1.5406\"\n"
       "type 36 \"60.08\"\ntype 38 \"2.65\"\ntype 40 \"0.01\"\ntype 43 \"0.02\"\ntype 45 \"5\"\ntype 47 \"-2\"\n"
       "check 48 1\ncheck 49 0\ncheck 50 1\nclick 51\n"},
      // No wave line outside jobtyp 1-5; a blank title; Q chosen in Q space.
      {Source::curve, "quartz_curve.dic",
       [](tvm::Tavimore_params& q) {
         q.peak_search_jobtyp = 6;
         q.X_space = 2;
         q.KV_format(1) = 4;
       },
       "type 2 \"\"\ncheck 9 1\ncheck 16 1\nclick 51\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    tvm::launch_state().reset();
    fill(c.source);
    p.longueur_d_onde(1) = 1.540598f;
    c.setup(p);
    script(c.script + "answer 1\nanswer 6\nanswer 6\n");
    tvm::dialog_box_dicvol06();
    done();
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_EQ(written("quartz.dic"), golden(c.golden));
    EXPECT_EQ(p.file_name.DIC.trim(), "quartz.dic");
    const Lines b = boxes();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ((Lines{b.end() - 3, b.end()}),
              (Lines{"Tavimore message: | quartz.dic file has been created | style 0",
                     " | Edit DICVOL06 input file ? | style 36", " | Run DICVOL06 ? | style 36"}));
  }
  // The editor, then DICVOL06, each on the file just written and not waited for.
  ASSERT_EQ(recorder.calls().size(), 6u);
  EXPECT_EQ(recorder.calls()[0].argv, (Lines{"/usr/bin/ed it", "quartz.dic"}));
  EXPECT_EQ(recorder.calls()[1].argv, (Lines{"/opt/idx/wdicvol06", "quartz.dic"}));
  EXPECT_FALSE(recorder.calls()[1].options.wait);
  // The typed wavelength went to the curve; the kept set is offered next time.
  EXPECT_EQ(p.longueur_d_onde(1), 1.540598f);
  EXPECT_EQ(tvm::launch_state().dicvol.ITYPE, 4);
}

TEST_F(Indexing, DicvolCountsImpuritiesSpacingAndFailures) {
  tvm::Dicvol_set& d = tvm::launch_state().dicvol;
  // 35 points show 20; 50 typed stores 35.
  fill(Source::automatic);
  p.selected_points_number = 35;
  script("click 51\nanswer 1\nanswer 7\nanswer 7\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(items(tvm::Index_box::dicvol)[3].text, "20");
  EXPECT_EQ(d.N, 20);
  script("type 4 \"50\"\nclick 51\nanswer 1\nanswer 7\nanswer 7\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(d.N, 35);
  EXPECT_TRUE(recorder.calls().empty());

  // |N_IMP| >= N: -3 with 3 refused (N and the cell stored), -2 accepted and written " -2".
  const std::string refused = "Tavimore message: DICVOL input file | ! Number of impurity lines = Number of peaks ! | style 0";
  std::filesystem::remove(dir.path("quartz.dic"));
  fill(Source::mouse);
  script("type 47 \"-3\"\ntype 19 \"31\"\nclick 51\nanswer 1\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(boxes().back(), refused);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_FALSE(exists("quartz.dic"));
  EXPECT_EQ(d.N, 3);
  EXPECT_EQ(d.AMAX, 31.0f);
  script("type 47 \"-2\"\nclick 51\nanswer 1\nanswer 7\nanswer 7\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_NE(written("quartz.dic").find("\n    0.030   10.000  -2   0   1   0   1 "), std::string::npos);

  // No mouse point but peaks: the field shows 0 and every OK ends in the impurity message.
  p.selected_points_number = 0;
  p.npeak = 4;
  script("type 47 \"0\"\nclick 51\nanswer 1\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(items(tvm::Index_box::dicvol)[3].text, "0");
  EXPECT_EQ(boxes().back(), refused);

  // In Q space the stored spacing type is kept when no other is chosen.
  d.ITYPE = 3;
  p.X_space = 2;
  fill(Source::mouse);
  script("click 51\nanswer 1\nanswer 7\nanswer 7\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(d.ITYPE, 3);

  // A field that does not read ends silently, what was read before stays stored.
  const std::size_t shown = boxes().size();
  std::filesystem::remove(dir.path("quartz.dic"));
  script("type 4 \"2\"\ntype 19 \"\"\nclick 51\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(boxes().size(), shown);
  EXPECT_EQ(d.N, 2);
  EXPECT_FALSE(exists("quartz.dic"));
  // Cancel: nothing written, nothing asked.
  script("click 52\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_FALSE(exists("quartz.dic"));
  EXPECT_TRUE(recorder.calls().empty());
}

// --- TREOR90 ---------------------------------------------------------------------------

TEST_F(Indexing, TreorFileFromEachSourceThenEditAndRun) {
  struct Case {
    Source source;
    const char* golden;
    std::function<void(tvm::Tavimore_params&)> setup;
    std::string script;
  };
  const Case cases[] = {
      {Source::automatic, "quartz_auto.inp", [](tvm::Tavimore_params&) {}, "click 22\n"},
      // A wavelength of 0, MONO 0, CEM 0, MERIT -1 and a blank title; d space gives CHOICE 4.
      {Source::mouse, "quartz_mouse.inp",
       [](tvm::Tavimore_params& q) {
         q.peak_search_jobtyp = 1;
         q.X_space = 3;
       },
       "type 2 \"  \"\ntype 9 \"999.4\"\ntype 11 \"0\"\ntype 13 \"0\"\ntype 16 \"0\"\ntype 21 \"-1\"\nclick 22\n"},
      // Q space keeps the previous CHOICE; the zero shift is read but not written.
      {Source::curve, "quartz_curve.inp",
       [](tvm::Tavimore_params& q) {
         q.peak_search_jobtyp = 0;
         q.X_space = 2;
         q.KV_format(1) = 4;
         tvm::launch_state().treor_choice = 2;
       },
       "type 2 \"quartz curve\"\ntype 9 \"800\"\ntype 11 \"110.5\"\ntype 13 \"15\"\ntype 16 \"0.7093\"\n"
       "type 18 \"0.5\"\ntype 21 \"30\"\nclick 22\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    fill(c.source);
    c.setup(p);
    script(c.script + "answer 1\nanswer 7\nanswer 6\n");
    tvm::dialog_box_treor();
    done();
    EXPECT_EQ(written("quartz.inp"), golden(c.golden));
    EXPECT_EQ(boxes().back(), " | Run WTREOR90 ? | style 36");
    EXPECT_EQ(recorder.calls().back().argv, (Lines{"/opt/idx/wtreor90", "quartz.inp"}));
    tvm::launch_state().treor_choice = 0;
  }
  EXPECT_EQ(recorder.calls().size(), 3u);
  // A wavelength typed as 0 became the Cu line in the curve (the last case typed 0.7093).
  fill(Source::mouse);
  script("type 16 \"0\"\ntype 18 \"x\"\nclick 22\n");
  std::filesystem::remove(dir.path("quartz.inp"));
  tvm::dialog_box_treor();
  done();
  EXPECT_EQ(p.longueur_d_onde(1), 1.5405981f);
  EXPECT_FALSE(exists("quartz.inp"));
  EXPECT_FALSE(p.click_on_ok);
}

// --- ITO and McMaille ------------------------------------------------------------------

TEST_F(Indexing, ItoAndMcMailleFilesFromEachSource) {
  struct Case {
    bool ito;
    Source source;
    const char* golden;
    std::string script;
    float wavelength_after;
  };
  const Case cases[] = {
      {true, Source::automatic, "sample_auto.ito", "click 8\n", 1.540598f},
      // A wavelength of 0 tells ITO the data are spacings: "9" as the second line.
      {true, Source::mouse, "sample_mouse.ito", "type 2 \"\"\ntype 5 \"0\"\ntype 7 \"0.05\"\nclick 8\n", 0.0f},
      {true, Source::curve, "sample_curve.ito", "type 2 \"sample curve\"\ntype 5 \"0.7093\"\ntype 7 \"-0.02\"\nclick 8\n",
       0.7093f},
      {false, Source::automatic, "sample_auto_mcmy.dat", "click 8\n", 1.540598f},
      // McMaille with 0 takes the Cu line; without a peak list every intensity is 100.0.
      {false, Source::mouse, "sample_mouse_mcmy.dat", "type 2 \"\"\ntype 5 \"0\"\ntype 7 \"0.012\"\nclick 8\n",
       1.540598f},
      {false, Source::curve, "sample_curve_mcmy.dat",
       "type 2 \"sample curve\"\ntype 5 \"1.5406\"\ntype 7 \"-0.125\"\nclick 8\n", 1.5406f},
  };
  p.data_file(1).title = "sample.raw.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    fill(c.source);
    p.longueur_d_onde(1) = 1.540598f;
    script(c.script + "answer 1\n");
    c.ito ? tvm::dialog_box_ito() : tvm::dialog_box_mcmaille();
    done();
    const std::string name = c.ito ? "sample.ito" : "sample_mcmy.dat";
    EXPECT_EQ(written(name), golden(c.golden));
    EXPECT_EQ(boxes().back(), "Tavimore message: | " + name + " file has been created | style 0");
    EXPECT_EQ((c.ito ? p.file_name.ITO : p.file_name.MCMY).trim(), name);
    EXPECT_EQ(p.longueur_d_onde(1), c.wavelength_after);
  }
  // Each builder keeps its own zero shift; a bad field writes nothing and asks nothing.
  EXPECT_EQ(tvm::launch_state().ito_zero_shift, -0.02f);
  EXPECT_EQ(tvm::launch_state().mcmaille_zero_shift, -0.125f);
  EXPECT_EQ(items(tvm::Index_box::mcmaille)[6].text, "-0.125");
  std::filesystem::remove(dir.path("sample.ito"));
  script("type 7 \"\"\nclick 8\n");
  tvm::dialog_box_ito();
  done();
  EXPECT_FALSE(exists("sample.ito"));
  EXPECT_TRUE(recorder.calls().empty());
}

// --- shared rules ----------------------------------------------------------------------

TEST_F(Indexing, NamesStopAtTheFirstDotAndUnwritableFilesRunNothing) {
  const std::string long_name(254, 'q');  // the title's field is full: the name takes its ending whole
  const std::pair<std::string, std::string> names[] = {{"quartz.old.xy", "quartz.dic"},
                                                       {"no dot here", "no dot here.dic"},
                                                       {"a.b", "a.dic"},
                                                       {long_name + ".xy", long_name + ".dic"}};
  for (const auto& [title, name] : names) {
    p.data_file(1).title = title;
    EXPECT_EQ(tvm::index_file_name(".dic"), name);
  }
  // A folder where the file should go: one message naming it, no question, no program.
  p.data_file(1).title = "quartz.old.xy";
  std::filesystem::create_directory(dir.path("quartz.dic"));
  std::filesystem::create_directory(dir.path("quartz.inp"));
  fill(Source::automatic);
  script("click 51\nanswer 1\n");
  tvm::dialog_box_dicvol06();
  done();
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | ! quartz.dic cannot be written: nothing is created and nothing is run ! (Is a "
            "directory) | style 48");
  EXPECT_FALSE(p.click_on_ok);
  script("click 22\nanswer 1\n");
  tvm::dialog_box_treor();
  done();
  EXPECT_NE(boxes().back().find("quartz.inp cannot be written"), std::string::npos);
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(Indexing, WaveCommentFollowsTheSearchedDoublet) {
  const std::pair<int32_t, const char*> rows[] = {
      {1, "! WAVE:   1.54100  1.54100  1.0"},   {2, "! WAVE:   1.54060  1.54439   0.5"},
      {3, "! WAVE:   0.70926  0.71354   0.5"}, {4, "! WAVE:   1.78897  1.79285   0.5"},
      {5, "! WAVE:   1.93604  1.93998   0.5"}, {0, ""}, {6, ""}};
  for (const auto& [job, line] : rows) {
    p.peak_search_jobtyp = job;
    EXPECT_EQ(tvm::wave_comment(1.541f), line) << job;
  }
}

// Through the commands: the background file copied after the pattern's name, the guards,
// and the builders opened.
TEST_F(Indexing, CommandsCopyTheBackgroundAndOpenTheBuilders) {
  tvm::menu_definition();
  std::ofstream(dir.path("background.xy")) << "1 2\n";
  fill(Source::automatic);
  p.npeak = 25, p.selected_points_number = 3;
  script("click 52\n");
  tvm::rw_control(410, 0, 0, 0);
  done();
  EXPECT_EQ(written("quartz.old_background.xy"), "1 2\n");
  // The name is cut at the dot of the pattern file's own name: a folder's dot is none.
  std::filesystem::create_directory(dir.path("set.v2"));
  using Copy = std::pair<std::string, std::string>;
  for (const auto& [data, copy] :
       {Copy{"set.v2/quartz.xy", "set.v2/quartz_background.xy"}, Copy{"set.v2/quartz", ""}}) {
    SCOPED_TRACE(data);
    p.data_file(1).name = data;
    script("click 52\n");
    tvm::rw_control(410, 0, 0, 0);
    done();
    if (!copy.empty()) {
      EXPECT_EQ(written(copy), "1 2\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("set_background.xy")));
  }
  p.data_file(1).name = "quartz.old.xy";
  // 25 peaks and 3 points pass the 20-peak guard of ITO and McMaille.
  script("click 9\nclick 9\n");
  tvm::rw_control(412, 0, 0, 0);
  tvm::rw_control(413, 0, 0, 0);
  done();
  // McMaille is offered in 2theta only; peaks without mouse points reach the finder's box.
  p.X_space = 3;
  script("answer 1\nclick 36\n");
  tvm::rw_control(413, 0, 0, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! Data have to be displayed in 2theta! | style 48");
  p.selected_points_number = 0;
  tvm::rw_control(414, 0, 0, 0);
  done();
  EXPECT_EQ(it::log().of("dialog").back(), "close Input parameters for Lomerine | 2");
  EXPECT_FALSE(exists("quartz.dic"));
}

// The guide opens beside the dialog and closes after Cancel or a written file; a field that
// does not read leaves it open.
TEST_F(Indexing, GuidesBesideDicvolAndTreor) {
  std::filesystem::create_directories(dir.path("tav/docs"));
  for (const char* f : {"wdicvol04.ins", "treor.ins"}) std::ofstream(dir.path(std::string("tav/docs/") + f)) << "guide\n";
  p.tavimore_path_name = dir.path("tav");
  p.help_files = true;
  fill(Source::automatic);
  const tvm::Launch_state& s = tvm::launch_state();
  struct Step {
    std::function<void()> builder;
    const int32_t& window;
    std::string script;
    bool open_after;
  };
  const Step steps[] = {
      {tvm::dialog_box_dicvol06, s.windic_ins_window, "type 19 \"x\"\nclick 51\n", true},
      {tvm::dialog_box_dicvol06, s.windic_ins_window, "click 52\n", false},
      {tvm::dialog_box_dicvol06, s.windic_ins_window, "click 51\nanswer 1\nanswer 7\nanswer 7\n", false},
      {tvm::dialog_box_treor, s.treor_ins_window, "type 9 \"\"\nclick 22\n", true},
      {tvm::dialog_box_treor, s.treor_ins_window, "click 23\n", false},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.script);
    script(st.script);
    st.builder();
    done();
    EXPECT_NE(st.window, 0);
    EXPECT_EQ(it::window_exists(st.window), st.open_after);
  }
}

// --- the supercell finder --------------------------------------------------------------

TEST_F(Indexing, SatFilesForBothSearchesAndTheChooserFolder) {
  struct Case {
    const char* golden;
    std::function<void(tvm::Tavimore_params&)> setup;
    std::string first, second;  // the two dialogs' steps, each ended by OK
  };
  const Case cases[] = {
      // 12 + NOBS lines; an emptied i_Bmax gives 1, the sixth system button 6.
      {"supercell.SAT", [](tvm::Tavimore_params&) {},
       "type 2 \"Supercell search by 2theta\"\ntype 5 \"3\"\ntype 7 \"0.05\"\ntype 9 \"12\"\ncheck 15 1\n"
       "type 22 \"5.431\"\ntype 24 \"5.431\"\ntype 26 \"7.12\"\ntype 30 \"101.5\"\ntype 34 \"1.5406\"\nclick 35\n",
       "type 4 \"3\"\ntype 6 \"\"\ntype 8 \"2\"\ntype 11 \"4\"\ncheck 18 1\ntype 22 \"0.05\"\ntype 24 \"0.05\"\n"
       "type 26 \"0.1\"\ntype 28 \"0.5\"\ntype 30 \"1\"\ntype 32 \"\"\nclick 33\n"},
      // Incommensurate without ranges: the limits typed are not taken.
      {"kvector.SAT", [](tvm::Tavimore_params& q) { q.X_space = 5; },
       "type 2 \"k search by d*\"\ntype 5 \"2\"\ntype 7 \"0.002\"\ncheck 19 1\ntype 22 \"4.2\"\ntype 24 \"4.2\"\n"
       "type 26 \"6\"\ntype 32 \"120\"\ntype 34 \"1.5406\"\nclick 35\n",
       "check 6 1\ntype 10 \"2\"\ncheck 14 1\ncheck 17 1\ncheck 21 1\ntype 31 \"0.7\"\ntype 38 \"9\"\ntype 45 \"5\"\n"
       "click 46\n"},
      // With ranges: an emptied Kx_max reads 1.0, an unreadable division 1.
      {"kvector_ranges.SAT", [](tvm::Tavimore_params& q) { q.X_space = 5; },
       "type 2 \"k ranges\"\ntype 5 \"3\"\ncheck 16 1\ncheck 19 1\ntype 22 \"4.5\"\ntype 24 \"5.2\"\ntype 26 \"6.1\"\n"
       "type 34 \"1.5406\"\nclick 35\n",
       "type 10 \"1\"\ncheck 19 1\ncheck 22 1\ntype 31 \"\"\ntype 27 \"0\"\ntype 33 \"0.5\"\ntype 38 \"10\"\n"
       "type 40 \"20\"\ntype 42 \"x\"\ntype 45 \"\"\nclick 46\n"},
  };
  std::filesystem::create_directory(dir.path("out"));
  const float positions[][3] = {{12.345f, 25.0f, 47.777f}, {0.119f, 0.241f, 0}, {0.09502639f, 0.16589496f, 0.24168726f}};
  for (std::size_t k = 0; k < 3; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.golden);
    tvm::lomerine_module().reset();
    p.X_space = 1;
    fill(Source::curve);
    p.sup = true;  // the selected points are the calculated-curve slot
    for (int32_t i = 1; i <= 3; ++i) p.X(i, 2) = positions[k][i - 1];
    c.setup(p);
    const std::string folder = dir.dir().string() + "/out/";
    script(c.first + c.second + "answer 1 \"" + folder + c.golden + "\"\nanswer 1\n");
    tvm::save_as_lomerine_file();
    done();
    EXPECT_EQ(slurp(folder + c.golden), golden(c.golden));
    EXPECT_EQ(boxes().back(), std::string("Tavimore message: | ") + c.golden + " has been created | style 0");
    EXPECT_EQ(p.data_directory.trim(), folder);
  }
  EXPECT_EQ(tvm::lomerine_module().Kx_max, 1.0f);
  EXPECT_EQ(tvm::lomerine_module().N_div_c, 1);
  // A cancelled chooser writes nothing.
  script(cases[0].first + cases[0].second + "answer 0\n");
  tvm::save_as_lomerine_file();
  done();
}

TEST_F(Indexing, SupercellFirstUseDefaultsAndRefusals) {
  tvm::Lomerine_module& m = tvm::lomerine_module();
  fill(Source::curve);
  p.sup = true;
  p.longueur_d_onde(1) = 0.0f;
  // First use: the cell 5 5 5 90 90 90, TOL and NSOL 0 (then 0.03 and 5), a missing
  // wavelength offered as 1; NOBS 0 becomes 1.
  script("type 5 \"0\"\nclick 35\nclick 34\n");
  tvm::save_as_lomerine_file();
  done();
  const it::DialogItems& first = items(tvm::Index_box::lomerine);
  ASSERT_EQ(first.size(), 36u);
  Lines shown;
  for (std::size_t k : {6, 8, 21, 23, 25, 27, 29, 31, 33}) shown.push_back(first[k].text);
  EXPECT_EQ(shown, (Lines{"0", "0", "5", "5", "5", "90", "90", "90", "1"}));
  EXPECT_EQ(m.TOL, 0.03f);
  EXPECT_EQ(m.NSOL, 5);
  EXPECT_EQ(m.NOBS, 1);
  EXPECT_EQ(m.IDAT, 1);
  EXPECT_EQ(items(tvm::Index_box::kvt_0).size(), 34u);
  EXPECT_EQ(items(tvm::Index_box::kvt_0)[5].text, "5");  // i_Bmax 0 shown as 5

  // Refusals: the first refused of the seven boxes, the counts the finder can take and a
  // position too wide for its columns. A refusal stores no cell and writes no file.
  struct Row {
    const char* steps;
    float second_position;
    const char* message;
  };
  const Row rows[] = {
      {"type 34 \"0\"\n", 25.0f, "! Erroneous Wavelength value !"},
      {"type 22 \"0.00005\"\ntype 24 \"x\"\n", 25.0f, "! Erroneous A parameter value !"},
      {"type 22 \"0.0001\"\ntype 32 \"\"\n", 25.0f, "! Erroneous Gamma parameter value !"},
      {"type 5 \"4\"\n", 25.0f, "! NOBS = 4 is more than the 3 points of the selected points curve !"},
      {"type 5 \"41\"\n", 25.0f, "! NOBS = 41: Lomerine reads at most 40 positions !"},
      {"", 1234.5f, "! Position 2 (1234.500) does not fit the 9 columns of the .SAT file !"},
  };
  p.selected_points_number = 3;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    p.X(2, 2) = r.second_position;
    script(std::string(r.steps) + "click 35\nanswer 1\n");
    tvm::save_as_lomerine_file();
    done();
    EXPECT_EQ(boxes().back(), std::string("Tavimore message: | ") + r.message + " | style 48");
    EXPECT_FALSE(p.click_on_ok);
    EXPECT_EQ(m.a, 5.0f);
  }
  // 0.0001 is accepted; a negative NOBS stays and writes no position.
  p.X(2, 2) = 25.0f;
  // A title longer than the file's 80 characters is cut there.
  const std::string long_title = std::string(78, 't') + "end of it";
  script("type 2 \"" + long_title + "\"\ntype 5 \"-2\"\ntype 22 \"0.0001\"\nclick 35\nclick 34\n");
  tvm::save_as_lomerine_file();
  done();
  EXPECT_EQ(m.a, 0.0001f);
  EXPECT_EQ(m.NOBS, -2);
  EXPECT_EQ(m.title, long_title.substr(0, 80));
  int32_t error = 0;
  for (const auto& [text, refused] : std::vector<std::pair<std::string, int32_t>>{
           {"", 1}, {"   ", 1}, {"abc", 1}, {"0.00009", 1}, {"0.0001", 0}, {"7, 8", 0}}) {
    tvm::verif_edit_box(text, error);
    EXPECT_EQ(error, refused) << text;
  }
}

TEST_F(Indexing, SupercellDialogsAtTheirPositions) {
  fill(Source::curve);
  p.sup = true;
  script("type 5 \"1\"\ncheck 19 1\nclick 35\nclick 47\n");
  tvm::save_as_lomerine_file();
  done();
  struct Place {
    tvm::Index_box box;
    std::size_t item;  // from 1
    int32_t kind, x, y;
    const char* label;
  };
  namespace k = it::item_kind;
  const Place places[] = {
      {tvm::Index_box::lomerine, 1, k::text, 10, 10, "* line_1: TITLE"},
      {tvm::Index_box::lomerine, 10, k::group, 20, 54, "IDAT:"},
      {tvm::Index_box::lomerine, 16, k::radio, 180, 85, "orthorhombic"},
      {tvm::Index_box::lomerine, 30, k::edit, 170, 129, ""},
      {tvm::Index_box::lomerine, 36, k::cancel, 250, 165, ""},
      {tvm::Index_box::kvt_1, 1, k::text, 10, 10, "=> Input parameters for a incommensurate supercell search:"},
      {tvm::Index_box::kvt_1, 8, k::radio, 50, 94, "5. C-centered lattice"},
      {tvm::Index_box::kvt_1, 17, k::check, 100, 146, "Ky = Kz"},
      {tvm::Index_box::kvt_1, 21, k::check, 150, 156, "Kz = 0."},
      {tvm::Index_box::kvt_1, 22, k::check, 225, 125, "ICOND"},
      {tvm::Index_box::kvt_1, 45, k::edit, 50, 265, ""},
      {tvm::Index_box::kvt_1, 46, k::ok, 100, 290, ""},
  };
  EXPECT_EQ(items(tvm::Index_box::kvt_1).size(), 47u);
  for (const Place& pl : places) {
    const it::DialogItem& i = items(pl.box)[pl.item - 1];
    EXPECT_EQ((Lines{std::to_string(i.kind), std::to_string(i.x), std::to_string(i.y), i.label}),
              (Lines{std::to_string(pl.kind), std::to_string(pl.x), std::to_string(pl.y), pl.label}))
        << pl.item;
  }
  // The incommensurate header shown, the second dialog's Cancel storing nothing more.
  EXPECT_EQ(tvm::lomerine_module().search_header, "=> Input parameters for a incommensurate supercell search:");
  EXPECT_FALSE(p.click_on_ok);
}

}  // namespace
