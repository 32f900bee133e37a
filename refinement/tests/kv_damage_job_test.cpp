// Seeded damage of whole jobs run through kv2k: the control file of the PbSO4 example and of each
// whole-job test (and the example's data file), damaged a few hundred times (lines cut, dropped, doubled, swapped, characters
// replaced, numbers replaced by values beyond their field or type), each mutant run by the
// program itself, eight at a time. None may crash (a signal, a sanitizer report, an uncaught
// exception) or hang, and none may end normally (status 0) having lost the model (neither the
// control file nor a .new written) or having printed a number that is not finite.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "refinement/tests/kv_damage_support.h"
#include "refinement/tests/kv_test_support.h"
#include "runtime/process.h"

namespace {

#if defined(KV2K_PATH)

namespace fs = std::filesystem;

struct DamagedJob {
  const char* folder;             // relative to the repository root
  const char* pcr;                // the control file
  std::vector<std::string> args;  // after the program's path
  int mutants;
  const char* damaged = nullptr;  // the file damaged: the control file unless named
};

const DamagedJob Jobs[] = {
    {"examples/pbso4", "pbso4.pcr", {"pbso4", "pbso4n.dat"}, 100},
    {"examples/pbso4", "pbso4x.pcr", {"pbso4x", "pbso4x.dat"}, 40},
    {"refinement/tests/data/whole_jobs/tof_pbso4", "tof.pcr", {"tof", "tof.dat"}, 40},
    {"refinement/tests/data/whole_jobs/two_phases", "mix.pcr", {"mix", "mix.dat"}, 40},
    {"refinement/tests/data/whole_jobs/sxtal", "sx.pcr", {"sx", "sx1.int"}, 40},
    {"refinement/tests/data/whole_jobs/magnetic", "mag.pcr", {"mag", "mag.dat"}, 20},
    {"refinement/tests/data/whole_jobs/energy", "ed.pcr", {"ed", "ed.dat"}, 20},
    {"refinement/tests/data/whole_jobs/energy_nobkg", "ed0.pcr", {"ed0", "ed0.dat"}, 20},
    {"refinement/tests/data/whole_jobs/layer", "layer.pcr", {"layer", "layer.dat"}, 20},
    // The example's free-format data file.
    {"examples/pbso4", "pbso4.pcr", {"pbso4", "pbso4n.dat"}, 60, "pbso4n.dat"},
    {"refinement/tests/data/whole_jobs/sequential", "seq.pcr", {"seq", "seq", "seq", "1", "2", "nnnnn", "n"}, 40},
};

constexpr int Parallel_Runs = 8;
constexpr auto Longest_Run = std::chrono::seconds(120);

struct Mutant {
  fs::path dir;
  std::string pcr_name, damaged_name, what;
  std::vector<std::string> args;
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  fs::file_time_type pcr_time;
};

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Whether the (damaged) control file asks for its model to be written back: the Pcr column of
// the line after "!Mat Pcr" is not 0. False when that line cannot be told.
bool asks_for_the_model(const std::string& pcr) {
  std::istringstream in(pcr);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("!Mat Pcr", 0) != 0) continue;
    std::string values;
    if (!std::getline(in, values)) return false;
    std::istringstream v(values);
    int mat = 0, flag = 0;
    return bool(v >> mat >> flag) && flag != 0;
  }
  return false;
}

std::string read_if(const fs::path& p) { return fs::exists(p) ? kv_test::read_text(p) : std::string(); }

// The fault of a finished mutant, empty when it behaved.
std::string fault_of(const Mutant& m, const fio::ProcessResult& r, bool hung) {
  if (hung) return "hang";
  if (!r.finished || r.signal != 0) return "killed by signal " + std::to_string(r.signal);
  const std::string log = read_if(m.dir / "run.log");
  for (const char* crash : {"runtime error", "AddressSanitizer", "LeakSanitizer", "terminate called", "Format fault"})
    if (has(log, crash)) return std::string("crash: ") + crash + "\n" + log;
  if (r.exit_code != 0) return r.exit_code == 1 ? "" : "status " + std::to_string(r.exit_code) + "\n" + log;
  // A normal end: the model was written, and nothing printed a number that is not finite.
  const std::string code = m.args[0];
  const bool sequential = code == "seq";
  const bool written = fs::last_write_time(m.dir / m.pcr_name) != m.pcr_time || fs::exists(m.dir / (code + ".new"));
  if (!sequential && !written && asks_for_the_model(read_if(m.dir / m.pcr_name)))
    return "normal end without a saved model\n" + log;
  for (const std::string& name : {std::string("run.log"), code + ".out", code + ".sum"}) {
    const std::string text = read_if(m.dir / name);
    for (const char* bad : {"NaN", "Infinity"})
      if (has(text, bad)) return "normal end printing " + std::string(bad) + " in " + name;
  }
  return "";
}

TEST(Damage_Job, MutantsNeverCrashNorEndNormallyWithoutTheirModel) {
  kv_test::Temp_Dir scratch;
  std::vector<Mutant> pending;
  for (const DamagedJob& job : Jobs) {
    const fs::path folder = fs::path(KV_SOURCE_DIR) / job.folder;
    const std::string target = job.damaged ? job.damaged : job.pcr;
    const std::string original = kv_test::read_text(folder / target);
    ASSERT_FALSE(original.empty()) << target;
    std::mt19937 rng(20261228u + uint32_t(job.mutants) + uint32_t(target.size()));
    for (int k = 0; k < job.mutants; ++k) {
      Mutant m;
      m.dir = fs::path(scratch.dir()) / (target + "_" + std::to_string(k));
      fs::create_directories(m.dir);
      for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != target && e.path().extension() != ".tsv" &&
            (e.path().extension() != ".pcr" || e.path().filename() == job.pcr))
          fs::copy_file(e.path(), m.dir / e.path().filename());
      const std::string damaged = k % 2 == 0 ? kv_test::damage(original, rng) : kv_test::damage_value(original, rng);
      kv_test::write_text(m.dir / target, damaged);
      // An hour back, so that a rewrite of the control file shows in its time.
      fs::last_write_time(m.dir / job.pcr, fs::file_time_type::clock::now() - std::chrono::hours(1));
      m.pcr_time = fs::last_write_time(m.dir / job.pcr);
      m.pcr_name = job.pcr;
      m.damaged_name = target;
      m.args = job.args;
      m.what = target + " mutant " + std::to_string(k);
      pending.push_back(std::move(m));
    }
  }
  ASSERT_GE(pending.size(), 440u);
  std::vector<Mutant> running;
  std::vector<std::string> faults;
  std::size_t next = 0;
  while (next < pending.size() || !running.empty()) {
    while (running.size() < Parallel_Runs && next < pending.size()) {
      Mutant m = pending[next++];
      std::vector<std::string> argv{KV2K_PATH};
      argv.insert(argv.end(), m.args.begin(), m.args.end());
      fio::ProcessOptions o;
      o.wait = false;
      o.stdout_path = (m.dir / "run.log").string();
      o.stderr_to_stdout = true;
      const fs::path old = fs::current_path();
      fs::current_path(m.dir);
      const fio::ProcessResult r = fio::start_process(argv, o);
      fs::current_path(old);
      ASSERT_TRUE(r.status.ok()) << m.what;
      m.pid = r.pid;
      m.start = std::chrono::steady_clock::now();
      running.push_back(std::move(m));
    }
    bool any = false;
    for (std::size_t i = 0; i < running.size();) {
      const Mutant& m = running[i];
      fio::ProcessResult r = fio::poll_process(m.pid);
      const bool hung = !r.finished && std::chrono::steady_clock::now() - m.start > Longest_Run;
      if (hung) {
        ::kill(m.pid, SIGKILL);
        r = fio::wait_process(m.pid);
      }
      if (!r.finished && !hung) {
        ++i;
        continue;
      }
      any = true;
      const std::string fault = fault_of(m, r, hung);
      if (!fault.empty())
        faults.push_back(m.what + ": " + fault + "\n--- " + m.damaged_name + ":\n" +
                         read_if(m.dir / m.damaged_name).substr(0, 4000));
      else fs::remove_all(m.dir);
      running.erase(running.begin() + std::ptrdiff_t(i));
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults; the first:\n" << (faults.empty() ? "" : faults[0]);
}

#endif

}  // namespace
