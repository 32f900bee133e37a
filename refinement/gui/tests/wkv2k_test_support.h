// What the tests of the windowed program share: a scratch home and working directory, the kit
// started headless, stand-in stages of the run that record what each run was given, and a
// pattern put into the refinement arrays as a run would leave it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

// The platform's font and display libraries keep what they allocate until the process ends:
// not leaks of the program's. (One test program includes this header once.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace wkv2k_test {

namespace fs = std::filesystem;

// What one run was given.
struct RunSeen {
  std::string job, data, ext, directory;
};

struct StandIns {
  std::vector<RunSeen> runs;
  std::function<void()> on_read;    // after the record, inside the reader's stand-in
  std::function<void()> on_cycles;  // the cycles' stand-in
};
inline StandIns& stand_ins() {
  static StandIns s;
  return s;
}

inline void bind_stand_in_stages() {
  kv::RunStages& st = kv::stages();
  st = {};
  st.Read_Pcr_File = [](std::optional<int32_t>) {
    const kv::Front_State& f = kv::front();
    stand_ins().runs.push_back({f.File_Code(0).trim(), f.File_Code(1).trim(), f.Data_File_Ext(1).trim(),
                                fs::current_path().string()});
    if (stand_ins().on_read) stand_ins().on_read();
  };
  st.Conditions_Of_Run = [] {};
  st.Refinement_Cycles = [](int32_t&, int32_t) {
    if (stand_ins().on_cycles) stand_ins().on_cycles();
  };
  st.End_Of_Run_Output = [](int32_t) {};
}

// A pattern of n points from x0 in steps of dx as pattern 1, with the observed and calculated
// counts and background of each point; the range line from lo to hi.
struct Pattern {
  int32_t n = 0;
  float x0 = 0, dx = 1;
  std::function<float(float)> y = [](float) { return 0.0f; };
  std::function<float(float)> yc = [](float) { return 0.0f; };
  float background = 0;
  float lo = 0, hi = 0;
};

inline void put_pattern(const Pattern& p) {
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t n = std::max(p.n, 1);
  a.TXV.allocate_extents({n + 1, 1});
  a.Y.allocate_extents({n, 1});
  a.YC.allocate_extents({n, 1});
  a.BK.allocate_extents({n, 1});
  for (int32_t i = 1; i <= p.n; ++i) {
    const float x = p.x0 + float(i - 1) * p.dx;
    a.TXV(i, 1) = x;
    a.Y(i, 1) = p.y(x);
    a.YC(i, 1) = p.yc(x);
    a.BK(i, 1) = p.background;
  }
  kv::data().NPTS(1) = p.n;
  kv::runc().Range_Pattern = 1;
  kv::pat(1).Range_Low = p.lo;
  kv::pat(1).Range_High = p.hi;
}

// Reflections of pattern 1: (position, phase) pairs, the counts per phase set from them.
inline void put_reflections(const std::vector<std::pair<float, int32_t>>& refl) {
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t r = std::max<int32_t>(int32_t(refl.size()), 1);
  a.REFS.allocate_extents({r, 6, 1});
  a.IREFS.allocate_extents({r, 1});
  for (int32_t ph = 1; ph <= kv::NPHT; ++ph) kv::NREF(ph, 1) = 0;
  for (std::size_t i = 0; i < refl.size(); ++i) {
    a.REFS(int32_t(i) + 1, 2, 1) = refl[i].first;
    a.IREFS(int32_t(i) + 1, 1) = kv::irefs_code(refl[i].second, 1, 1, 0, 0);
    ++kv::NREF(refl[i].second, 1);
  }
}

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("wkv2k", false);
    home_ = scratch_->dir() / "home";
    fs::create_directories(home_);
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    old_dir_ = fs::current_path();
    setenv("HOME", home_.c_str(), 1);
    unsetenv("KORVALIN");
    fresh_directory();
  }
  void TearDown() override {
    kit::res::finish();
    kv::reset_program_state();
    kv::stages() = {};
    stand_ins() = {};
    wkv2k::gui_links() = {};
    fs::current_path(old_dir_);
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
  }

  // A new, empty working directory made current, the program's state as at its start.
  void fresh_directory() {
    kit::res::finish();
    work_ = scratch_->dir() / ("work" + std::to_string(++directories_));
    fs::create_directories(work_);
    fs::current_path(work_);
    fs::remove(home_ / ".korvalin_dir");
    kv::reset_program_state();
    stand_ins().runs.clear();
    bind_stand_in_stages();
    kit::res::start(wkv2k::wkv2k_resources());
  }

  // The program run to its exit under a script.
  int32_t run(const std::vector<std::string>& args, const std::string& script) {
    kit::res::play_script(script);
    return wkv2k::Refinement_Gui_Main(args);
  }

  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::vector<std::string> boxes() { return kit::res::log().of("box"); }
  static const std::vector<RunSeen>& runs() { return stand_ins().runs; }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path home_, work_, old_dir_;
  std::string old_home_;
  int32_t directories_ = 0;
};

}  // namespace wkv2k_test
