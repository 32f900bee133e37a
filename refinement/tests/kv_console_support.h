// Shared set-up of the console build's tests: kv2k's main routine run in the test process, in
// a scratch folder, with its standard output kept, answers given as lines and a stand-in run
// bound through the run job's stage table. The stand-in records what each run was given,
// reads the control file as the real reader would (it must be there), sets the run's Chi2
// and writes the outputs the end-of-run output leaves for the sequential mode to keep.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "refinement/console/kv2k_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/clock.h"
#include "runtime/errors.h"

namespace kv_test {

// What one run of the stand-in was given.
struct ConsoleJob {
  std::string code, data, ext;
  int32_t unit = 0, seq_flag = 0, numfile = 0;
  bool calc = false;
};

// The console banner as the message lines write it, by the system's line.
inline std::string console_banner(const std::string& platform = "                     (Multi_Pattern: Linux-version)") {
  return " =>         **********************************************************\n"
         " =>         ** PROGRAM Korvalin.2k (Version 5.30 - Mar2012-KVR MKT) **\n"
         " =>         **********************************************************\n"
         " =>                        M U L T I -- P A T T E R N\n"
         " =>             Rietveld, Profile Matching & Integrated Intensity\n"
         " =>                  Refinement of X-ray and/or Neutron Data\n"
         " => " + platform + "\n"
         "  \n";
}

class ConsoleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fio::set_console(out_.rdbuf());
    bind_stand_in_stages();
  }
  // The program's state as at its start, with the stand-in stages bound again (the reset
  // empties the stage table, which the program binds after it).
  void restart_program() {
    kv::reset_program_state();
    bind_stand_in_stages();
  }
  void bind_stand_in_stages() {
    kv::RunStages& s = kv::stages();
    s.Read_Pcr_File = [this](std::optional<int32_t>) { read_stand_in(); };
    s.Conditions_Of_Run = [this] {
      if (fail_run) kv::Stop_Warning_Box(" => The stand-in job failed", 1);
    };
    s.Refinement_Cycles = [this](int32_t&, int32_t) {
      clock.advance(2.0);
      kv::cycle().Chi2_Global = chi2_now;
    };
    s.End_Of_Run_Output = [this](int32_t) { write_outputs(); };
  }
  void TearDown() override {
    fio::set_console(nullptr);
    kv::stages() = kv::RunStages{};
    kv::console_state().reset();
    EngineTest::TearDown();
  }

  // kv2k with these arguments and these lines typed; its exit status.
  int run(const std::vector<std::string>& args, const std::string& keys = "") {
    fio::LineReader keyboard = fio::LineReader::from_text(keys);
    std::ostringstream err;
    return fio::run_main([&] { return kv::Refinement_Console_Main(args, keyboard); }, err);
  }
  std::string out() const { return out_.str(); }
  // A control file for the job code.
  void job(const std::string& code) { dir.file(code + ".pcr", "COMM stand-in job\n"); }

  Temp_Dir dir;
  fio::FixedClock clock{fio::DateTime{2026, 12, 27, 13, 5, 9, 123, 60}};
  std::vector<ConsoleJob> jobs;
  // The Chi2 of each run in turn (the last one repeats); patterns and phases of the job.
  std::vector<float> chi2{1.5f};
  float chi2_now = 0;
  int32_t npatt = 1, nph = 1;
  // The phases whose per-phase outputs the run writes.
  std::vector<int32_t> phase_outputs{1};
  bool fail_run = false;

 private:
  void read_stand_in() {
    kv::Front_State& f = kv::front();
    jobs.push_back({f.File_Code(0).trim(), f.File_Code(1).trim(), f.Data_File_Ext(1).trim(), f.Message_Unit,
                    f.Sequential_Flag, f.Numfile, f.Calc_File_Switch});
    kv::dims().npatt = npatt;
    kv::runc().Nph = nph;
    for (int32_t i = 2; i <= npatt; ++i) {
      f.File_Code(i) = "pattern" + std::to_string(i);
      f.Data_File_Ext(i) = ".xy";
    }
    chi2_now = chi2[std::min(jobs.size(), chi2.size()) - 1];
    kv::Write_Message_Line(" stand-in run of " + f.File_Code(0).trim());
  }
  void write_outputs() {
    const std::string c(kv::front().Job_Code());
    write_text(c + ".prf", "prf");
    for (int32_t i : phase_outputs) {
      const std::string p = std::to_string(i);
      write_text(c + p + ".hkl", "hkl");
      write_text(c + p + ".mic", "mic");
      write_text(c + "_strain_" + p + ".str", "str");
      write_text(c + "_size_" + p + ".siz", "siz");
      write_text(c + "_" + p + ".dis", "dis");
    }
  }
  std::ostringstream out_;
};

}  // namespace kv_test
