// The editor's benchmarks over an open job: the kit started offscreen in a scratch folder of
// the benchmark's own, the editor's resources and engine binding, the main window, and the
// one-pattern round-trip control file opened as the editor opens it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "refinement/state/kv_model.h"

namespace kedlo_bench {

// True when the job is open with at least one phase; `tag` names the scratch folder.
inline bool Open_Round_Trip_Job(const std::string& tag) {
  namespace fs = std::filesystem;
  namespace res = kit::res;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir = fs::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  {
    std::ifstream in(fs::path(KV_SOURCE_DIR) / "refinement/tests/data/pcr/rt_single_profile.pcr", std::ios::binary);
    std::ofstream out("job.pcr", std::ios::binary);
    out << in.rdbuf();
  }
  std::ofstream("cw.dat") << "x\n";
  setenv("HOME", dir.c_str(), 1);
  res::start(kedlo::kedlo_resources());
  res::bind_window_messages();
  kedlo::bind_editor_engine();
  kedlo::Read_Editor_Settings();
  kedlo::Open_Main_Window();
  res::play_script("");
  kedlo::set_job_code("job");
  kedlo::Open_PCR_File();
  return kedlo::job_code() == "job" && kv::runc().Nph >= 1;
}

}  // namespace kedlo_bench
