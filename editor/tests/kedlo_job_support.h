// The editor's tests over an open job: a scratch folder with the data files the engine's
// round-trip control files name, the kit started offscreen with the editor's resources and
// its engine binding, the main window open, and a control file opened as the editor opens it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"

namespace kedlo_test {

namespace fs = std::filesystem;

// The normal forms of the engine's control-file round trips.
inline const std::vector<std::string>& round_trip_fixtures() {
  static const std::vector<std::string> v = {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy",
                                             "laue",           "single_search",   "integrated",        "single_profile",
                                             "anneal_basis",   "single_crystal",  "magnetic_centred",
                                             "profile_models"};
  return v;
}

inline std::string fixture(const std::string& name) {
  return murv_test::slurp(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr" / ("rt_" + name + ".pcr"));
}

inline void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The file with automatic numbering of its codes switched on (the Aut column), as every job
// the editor writes has it.
inline std::string with_aut(std::string text) {
  const auto head = text.find("Opt Aut\n");
  if (head == std::string::npos) return text;
  const auto start = head + 8, end = text.find('\n', start);
  const auto last = text.find_last_not_of(' ', end - 1);
  text[last] = char('0' + ((text[last] - '0') | 1));
  return text;
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<murv_test::ScratchDir>("kedlo_codes", true);
    home_ = scratch_->dir() / "home";
    fs::create_directories(home_);
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    setenv("HOME", home_.c_str(), 1);
    kv::reset_program_state();
    murv::string_utilities_state.reset();
    kedlo::editor().reset();
    kedlo::editor_dialogs() = {};
    kedlo::dialog_probe() = nullptr;
    kit::res::start(kedlo::kedlo_resources());
    kit::res::bind_window_messages();
    kedlo::bind_editor_engine();
    kit::res::play_script("");
    for (const char* n : {"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "lx.int", "lx1.int",
                          "lx2.int", "spec.his", "sx1.int", "job.dat", "an.dat", "sx.int"})
      write(n, "x\n");
    write("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    kedlo::Read_Editor_Settings();
    kedlo::Open_Main_Window();
    kit::res::select_dialog(kedlo::Main_Dialog);
  }
  void TearDown() override {
    kedlo::dialog_probe() = nullptr;
    kit::res::finish();
    kv::pcr_reading_defaults() = nullptr;
    kv::pattern_irf_reader() = nullptr;
    kv::reset_program_state();
    if (old_home_.empty()) unsetenv("HOME");
    else setenv("HOME", old_home_.c_str(), 1);
    scratch_.reset();
  }

  // Opens the text as job.pcr the way the editor opens a file.
  void open_text(const std::string& text) {
    write("job.pcr", text);
    kedlo::set_job_code("job");
    kedlo::Open_PCR_File();
    ASSERT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    ASSERT_EQ(kedlo::job_code(), "job");
  }
  void open_fixture(const std::string& name) { open_text(with_aut(fixture(name))); }

  // What the plain engine writes of job.pcr as the editor's reading leaves the model, under
  // the editor's rules for every file it writes: Pcr 1, the codes numbered.
  static std::string engine_text() {
    kedlo::Set_Editor_Defaults();
    kedlo::set_job_code("job");
    EXPECT_TRUE(kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok());
    kv::Read_Pcr_File(0);
    kv::front().Units.close(kv::Unit_Pcr);
    EXPECT_EQ(murv::findfmt_error_code, 0) << murv::findfmt_messages.txt[0].view();
    kv::runc().Pcr = 1;
    kv::Set_Codewords();
    kv::PcrOutput out;
    kv::write_pcr_text(out, 0, 0);
    EXPECT_FALSE(out.failed());
    return out.text();
  }

  static std::vector<std::string> boxes() { return kit::res::log().of("box"); }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  fs::path home_;
  std::string old_home_;
};

}  // namespace kedlo_test
