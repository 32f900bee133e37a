// nelvin's settings file (against layouts written by gfortran, read back into the palette),
// the reader's tolerance of damaged files, where the files live, and the start directory
// taken from the toolbar's tkv.set or nelvin's directory file.
#include <gtest/gtest.h>

#include <filesystem>

#include "density_maps/nelvin.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace {

using murv_test::data_path;
using murv_test::slurp;

// The settings the goldens were written from: level k has type k mod 5, width 1 + k mod 3
// and user colour (10k, 255 - 10k, 7k).
nelvin::Fourier_Gui_Settings golden_settings(int32_t set) {
  nelvin::Fourier_Gui_Settings st;
  nelvin::start_fourier_gui_settings(st);
  st.background = 16777215;
  st.foreground = 65280;
  st.level_set = set;
  for (int32_t k = 1; k <= 20; ++k) {
    st.user[std::size_t(k - 1)] = {10 * k, 255 - 10 * k, 7 * k};
    st.styles[std::size_t(k - 1)].type = k % 5;
    st.styles[std::size_t(k - 1)].width = 1 + k % 3;
  }
  st.browser = "firefox --new-window";
  return st;
}

nelvin::Fourier_Gui_Settings read_back(const nelvin::NelvinEnv& env) {
  nelvin::Fourier_Gui_Settings st;
  nelvin::Fourier_Gui_State gs;
  nelvin::start_fourier_gui_settings(st);
  nelvin::Read_Fourier_Gui_Settings(st, gs, env);
  return st;
}

TEST(NelvinSettings, WrittenInTheGoldenLayoutAndReadBackIntoThePalette) {
  murv_test::ScratchDir dir("nelvin_set");
  struct Case {
    int32_t set;
    bool windows;
    std::string golden;
  };
  for (const Case& c : std::vector<Case>{{3, false, "nelvin_set3_unix.set"}, {1, true, "nelvin_set1_wind.set"},
                                         {2, false, ""}}) {
    SCOPED_TRACE(c.set);
    nelvin::Fourier_Gui_Settings st = golden_settings(c.set);
    nelvin::NelvinEnv env;
    env.windows = c.windows;
    env.home = dir.path("home" + std::to_string(c.set));  // HOME/.kvh does not exist yet
    env.nelvin = dir.path("");
    if (!c.golden.empty()) {
      EXPECT_EQ(nelvin::fourier_gui_settings_text(st, c.windows), slurp(data_path(c.golden)));
    }
    ASSERT_TRUE(nelvin::Write_Fourier_Gui_Settings(st, env));
    EXPECT_TRUE(std::filesystem::exists(c.windows ? dir.path("nelvin.set") : env.home + "/.kvh/nelvin.set"));

    const nelvin::Fourier_Gui_Settings back = read_back(env);
    EXPECT_EQ(back.level_set, c.set);
    EXPECT_EQ(back.palette[0], 16777215);
    EXPECT_EQ(back.palette[120], 65280);
    for (int32_t k = 1; k <= 20; ++k) {
      const auto& want = c.set == 1 ? nelvin::level_colours_set1 : c.set == 2 ? nelvin::level_colours_set2 : st.user;
      EXPECT_EQ(back.palette[std::size_t(196 + k)], nelvin::rgb_value(want[std::size_t(k - 1)])) << k;
      EXPECT_EQ(back.styles[std::size_t(k - 1)].type, k % 5);
      EXPECT_EQ(back.styles[std::size_t(k - 1)].width, 1 + k % 3);
      EXPECT_EQ(back.styles[std::size_t(k - 1)].colour, 196 + k);
    }
    EXPECT_EQ(back.browser.trimmed(), c.windows ? "" : " firefox --new-window");
  }
  // A file where HOME/.kvh should be: the write fails, its failure naming the file with the
  // reason.
  nelvin::NelvinEnv env;
  env.home = dir.path("home_file");
  std::filesystem::create_directory(env.home);
  dir.file("home_file/.kvh", "a file\n");
  nelvin::Fourier_Gui_Settings st = golden_settings(3);
  fio::Status failure;
  EXPECT_FALSE(nelvin::Write_Fourier_Gui_Settings(st, env, &failure));
  EXPECT_EQ(fio::failure_reason(failure), "Not a directory");
  EXPECT_NE(failure.message.find(env.home + "/.kvh/nelvin.set"), std::string::npos) << failure.message;
}

TEST(NelvinSettings, DamagedAndMissingFiles) {
  murv_test::ScratchDir dir("nelvin_set");
  nelvin::NelvinEnv env;
  env.home = dir.path("");
  const std::string levels20 = [] {
    std::string s;
    for (int k = 1; k <= 20; ++k) s += "    2    3\n";
    return s;
  }();
  struct Case {
    std::string text;  // "" = no file
    int32_t set, background, foreground, type1, type20;
    std::string browser;
  };
  const std::vector<Case> cases{
      {"", 1, 0, 0, 0, 0, ""},
      // A level-set line of two numbers keeps set 1; the 20 lines after it are still levels.
      {"1 2\n2 3\n" + levels20 + "Browser=x\n", 1, 1, 2, 2, 2, "x"},
      // One colour: the foreground is 0. Comments and blanks before it are skipped.
      {"! c\n\n   77\n2\n" + levels20, 2, 77, 0, 2, 2, ""},
      // The file ends after two level lines: the others keep their start values.
      {"5 6\n 2\n4 5\n4 5\n", 2, 5, 6, 4, 0, ""},
      // An unknown set reads no level lines; the browser line may have no "=".
      {"5 6\n9\n4 5\n! x\nBrowse-me\n", 9, 5, 6, 0, 0, "Browse-me"},
      // A blank line among the level lines is a level line of zeros.
      {"5 6\n1\n\n" + levels20, 1, 5, 6, 0, 2, ""},
      {"not numbers at all\n", 1, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(dir.path(".kvh"));
    if (!c.text.empty()) {
      dir.file(".kvh/", "");
      dir.file(".kvh/nelvin.set", c.text);
    }
    const nelvin::Fourier_Gui_Settings st = read_back(env);
    EXPECT_EQ(st.level_set, c.set);
    EXPECT_EQ(st.background, c.background);
    EXPECT_EQ(st.foreground, c.foreground);
    EXPECT_EQ(st.styles[0].type, c.type1);
    EXPECT_EQ(st.styles[19].type, c.type20);
    EXPECT_EQ(st.browser.trimmed(), c.browser);
    if (c.set == 1 || c.set == 9) {  // Set #1 stays in the level entries
      EXPECT_EQ(st.palette[197], nelvin::rgb_value(nelvin::level_colours_set1[0]));
    }
  }
}

TEST(NelvinSettings, FilePlaces) {
  nelvin::NelvinEnv win;
  win.windows = true;
  win.separator = '\\';
  EXPECT_EQ(nelvin::fourier_settings_path(win), "nelvin.set");
  win.korvalin = "C:\\kv";
  EXPECT_EQ(nelvin::fourier_settings_path(win), "C:\\kv\\nelvin.set");
  win.nelvin = "D:\\nv";
  EXPECT_EQ(nelvin::fourier_settings_path(win), "D:\\nv\\nelvin.set");
  nelvin::NelvinEnv unix_env;
  unix_env.home = "/home/u";
  unix_env.korvalin = "/opt/kv";
  EXPECT_EQ(nelvin::fourier_settings_path(unix_env), "/home/u/.kvh/nelvin.set");
}

TEST(NelvinSettings, StartDirectory) {
  murv_test::ScratchDir dir("nelvin_dir", true);
  dir.file("target/", "");
  const std::string target = dir.path("target");
  nelvin::NelvinEnv env;
  env.home = dir.path("");
  struct Case {
    std::string tkv, dirfile;  // "-" = no file
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {"! Last Working Directory\n  LastDirectory = " + target + "\nLastD = /elsewhere\n", "/x\n", target},
      {"  LastDirectory =   \n", target + "\n", std::nullopt},  // tkv.set wins even without one
      {"-", "  " + target + "  \n", target},
      {"-", "\n", std::nullopt},
      {"-", "-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tkv + "|" + c.dirfile);
    std::filesystem::remove_all(dir.path(".kvh"));
    std::filesystem::remove(dir.path(".nelvin_dir"));
    if (c.tkv != "-") {
      dir.file(".kvh/", "");
      dir.file(".kvh/tkv.set", c.tkv);
    }
    if (c.dirfile != "-") dir.file(".nelvin_dir", c.dirfile);
    EXPECT_EQ(nelvin::fourier_gui_start_directory(env), c.want);
  }

  // Written on exit, taken at the next start.
  std::filesystem::remove(dir.path(".nelvin_dir"));
  std::filesystem::remove_all(dir.path(".kvh"));
  nelvin::Fourier_Gui_State gs;
  std::filesystem::current_path(target);
  nelvin::Read_Fourier_Gui_Directory(gs, env, "write");
  std::filesystem::current_path(dir.path(""));
  nelvin::Read_Fourier_Gui_Directory(gs, env);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(target));
  EXPECT_EQ(gs.working_directory.trimmed(), std::filesystem::path(target).string());

  // Windows without KORVALIN and NELVIN does nothing.
  nelvin::NelvinEnv win;
  win.windows = true;
  nelvin::Fourier_Gui_State gs2;
  nelvin::Read_Fourier_Gui_Directory(gs2, win, "w");
  EXPECT_FALSE(std::filesystem::exists(dir.path("target/nelvin.dir")));
}

TEST(NelvinSettings, ResetKeepsTheSuiteDirectory) {
  nelvin::Fourier_Gui_State gs;
  nelvin::Fourier_Job job;
  const std::string suite = "/opt/" + std::string(600, 'k');  // deeper than any field
  gs.suite_directory = suite;
  gs.err = gs.modified = gs.map_shown = nelvin::mark_true;
  gs.kind = nelvin::file_kind::binary_map;
  gs.input_file = "a.inp";
  job.title = "x";
  job.grid = {4, 4, 4};
  job.scale = 3.0f;
  job.reflection_file = "a.fou";
  nelvin::NelvinEnv win;
  win.windows = true;
  win.separator = '\\';
  nelvin::Reset_Fourier_Gui_State(gs, job, win);
  EXPECT_EQ(gs.system_word.view(), "WIND");
  EXPECT_EQ(gs.separator, '\\');
  EXPECT_EQ(gs.suite_directory, suite);
  EXPECT_EQ(gs.err | gs.modified | gs.map_shown | gs.kind, 0);
  EXPECT_EQ(gs.input_file.trimmed(), "");
  EXPECT_EQ(job.title.trimmed(), "****---- Nelvin Program ----****");
  EXPECT_EQ(job.grid, (std::array<int32_t, 3>{}));
  EXPECT_EQ(job.scale, 1.0f);
  EXPECT_EQ(job.reflection_file.trimmed(), "");
}

}  // namespace
