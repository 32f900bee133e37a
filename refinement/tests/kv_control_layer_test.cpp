// The control layer (records, run core, codes, control-file reader and writer, store, names)
// stands on its own: this program links kv_control alone, so a call from those folders into a
// computing module fails to link here, and an include of a computing module's header fails
// the scan below. It also checks that every run-scoped record is reset through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_state.h"
#include "runtime/state_registry.h"

namespace {

namespace fs = std::filesystem;

const char* const Control_Folders[] = {"state", "run", "codes", "control_file", "store", "names"};
const char* const Compute_Folders[] = {"setup",   "data",     "integrated", "reflections", "kernels",
                                       "cycle",   "listings", "exports",    "search",      "console",
                                       "gui"};

TEST(Control_Layer, IncludesNoComputingModule) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "refinement";
  int scanned = 0;
  for (const char* folder : Control_Folders) {
    for (const auto& e : fs::directory_iterator(root / folder)) {
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::size_t at = line.find("#include \"refinement/");
        if (at == std::string::npos) continue;
        const std::size_t from = at + 21, slash = line.find('/', from);
        const std::string folder = line.substr(from, slash == std::string::npos ? 0 : slash - from);
        for (const char* bad : Compute_Folders)
          EXPECT_NE(folder, bad) << e.path().string() << ":" << n << ": " << line;
      }
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 60);
}

class Control_Layer_File : public kv_test::Pcr_Round_Trip_Test {
 protected:
  void SetUp() override {
    Pcr_Round_Trip_Test::SetUp();
    kv::Bind_Phase_Readers(kv::pcr_phase_readers());
    kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    make_files({"p1.dat", "p2.dat"});
  }
};

// Read, write and read again with nothing but the control layer linked.
TEST_F(Control_Layer_File, ReadsAndWritesBackAlone) {
  const std::string f0 = kv_test::fixture("rt_phases_integrated.pcr");
  kv_test::expect_same_lines(round_trip(f0), f0, "written file against the file read");
}

// A state of this test, registered as every run-scoped record is.
struct Probe_State {
  int value = 0;
};
Probe_State probe;
const fio::Registered_State probe_registration{"test::probe", fio::State_Scope::Run, [] { probe = {}; }};

TEST(Control_Layer, RunResetWalksTheRegistry) {
  std::vector<std::string> names;
  for (const fio::State_Entry& e : fio::registered_states())
    if (e.scope == fio::State_Scope::Run) names.emplace_back(e.name);
  for (const char* record : {"kv::run", "kv::codes", "kv::setup", "kv::params", "kv::model", "kv::dims",
                             "kv::arrays", "kv::data", "test::probe"})
    EXPECT_NE(std::find(names.begin(), names.end(), record), names.end()) << record;

  probe.value = 7;
  kv::model().Run.Pcr_Title = "dirty";
  kv::data().Irf_Two_Theta(1) = 90.0f;
  kv::reset_run_state();
  EXPECT_EQ(probe.value, 0);
  EXPECT_EQ(kv::model().Run.Pcr_Title.trimmed(), "");
  EXPECT_EQ(kv::data().Irf_Two_Theta(1), 0.0f);
}

TEST(Control_Layer, ProgramScopeOutlivesTheRun) {
  kv::front().Numfile = 3;
  kv::program().Codes_Decoded = true;
  kv::reset_run_state();
  EXPECT_EQ(kv::front().Numfile, 3);
  EXPECT_TRUE(kv::program().Codes_Decoded);
  kv::reset_program_state();
  EXPECT_EQ(kv::front().Numfile, 0);
  EXPECT_FALSE(kv::program().Codes_Decoded);
}

}  // namespace
