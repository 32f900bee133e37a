// Every console program on its shipped example, through its executable, with less memory than
// it needs: from none at all (it cannot make its first start-up record) up to enough for the
// whole job. Each run ends with status 0, or with status 1 and a message about memory among the
// console's " => " lines; never by a signal or a sanitizer report, and never leaving a
// temporary file. In the sanitizer build the memory is limited by a budget of operator new
// (new_budget.cpp, loaded first), elsewhere by a limit on the address space.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "limited_run.h"
#include "runtime/process.h"
#include "runtime/program_main.h"

namespace {

namespace fs = std::filesystem;

struct ConsoleProgram {
  const char* name;
  const char* path;
  const char* example;  // its folder in examples/
  std::vector<std::string> args;
};

const std::vector<ConsoleProgram>& console_programs() {
  static const std::vector<ConsoleProgram> programs = {
      {"kv2k", KV2K_PATH, "pbso4", {"pbso4", "pbso4n.dat"}},
      {"hoskarin", HOSKARIN_PATH, "hoskarin", {"mono"}},
      {"quendale", QUENDALE_PATH, "rutile", {"rutile"}},
      {"hadrixon", HADRIXON_PATH, "water", {"water"}},
      {"orvast", ORVAST_PATH, "rutile", {"rutile"}},
      {"pilvore", PILVORE_PATH, "p21c", {"p21c"}},
      {"vandrosk", VANDROSK_PATH, "mnf2", {"mnf2"}},
  };
  return programs;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_limited = false;

// The program under a budget of bytes of operator new (none: no budget), the bytes it took
// written to report.
std::vector<std::string> limited(const std::string& program, long long limit, const std::string& report) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options = asan != nullptr && *asan ? std::string(asan) + ":" : "";
  std::vector<std::string> argv = {"/usr/bin/env", "ASAN_OPTIONS=" + options + "verify_asan_link_order=0",
                                   "LD_PRELOAD=" NEW_BUDGET_PATH, "KV_TEST_NEW_REPORT=" + report};
  if (limit >= 0) argv.push_back("KV_TEST_NEW_BUDGET=" + std::to_string(limit));
  argv.push_back(program);
  return argv;
}
#else
constexpr bool address_space_limited = true;

// The program under a limit of KiB of address space (none: no limit).
std::vector<std::string> limited(const std::string& program, long long limit, const std::string&) {
  if (limit < 0) return {program};
  return {"/bin/sh", "-c", "ulimit -v \"$1\" && shift && exec \"$@\"", "sh", std::to_string(limit), program};
}
#endif

// log holds the standard output alone, the console, and errors the standard error.
struct Ran : limited_run::Ended {
  std::string errors;
  std::vector<std::string> left;  // temporary files and locks left in the folder
};

Ran run_limited(const ConsoleProgram& p, long long limit, long long* took = nullptr) {
  murv_test::ScratchDir dir(std::string(p.name) + "_memory");
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "examples" / p.example))
    fs::copy_file(e.path(), dir.dir() / e.path().filename());
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", dir.path("errors.txt")};
  for (const std::string& w : limited(p.path, limit, dir.path("took.txt"))) argv.push_back(w);
  argv.insert(argv.end(), p.args.begin(), p.args.end());
  Ran ran;
  static_cast<limited_run::Ended&>(ran) = limited_run::run_in(dir, argv);
  ran.errors = dir.read("errors.txt");
  if (took != nullptr) *took = std::atoll(dir.read("took.txt").c_str());
  for (const fs::directory_entry& e : fs::directory_iterator(dir.dir())) {
    const std::string n = e.path().filename().string();
    if (n.ends_with(".tmp") || n.ends_with(".lock")) ran.left.push_back(n);
  }
  return ran;
}

// The fault of a run under a limit, empty when it behaved.
std::string memory_fault(const Ran& r) {
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  const std::string all = r.log + r.errors;
  for (const char* crash : {"terminate called", "AddressSanitizer", "LeakSanitizer", "runtime error"})
    if (has(all, crash)) return std::string("crash: ") + crash;
  if (!r.left.empty()) return "left behind: " + r.left.front();
  // Below what the dynamic loader needs to map the program there is no program yet.
  if (address_space_limited && r.status == 127 &&
      (has(all, "error while loading shared libraries") || has(all, "cannot allocate TLS data structures")))
    return "";
  if (r.status == 0) return "";
  if (r.status != 1) return "status " + std::to_string(r.status);
  // The reason stands among the message lines of the console (the standard output), as the
  // program's other messages do.
  for (std::size_t at = 0; at < r.log.size();) {
    const std::size_t end = std::min(r.log.find('\n', at), r.log.size());
    const std::string line = r.log.substr(at, end - at);
    if (line.starts_with(" => ") && (has(line, "memory") || has(line, "Memory"))) return "";
    at = end + 1;
  }
  return "no line of the console says a word of memory";
}

// The limits of the sweep: with a budget of operator new, none and fortieths of what the whole
// job takes (each refusal falls at another point of the run); with a limit of the address space,
// from below what the dynamic loader needs up to a whole job.
std::vector<long long> limits_for(const ConsoleProgram& p) {
  if (address_space_limited)
    return {2000,  3000,  4000,  5000,  6000,  7000,  8000,  10000,  12000,  14000, 16000,
            20000, 24000, 32000, 40000, 48000, 56000, 64000, 96000, 160000, 400000, 1000000};
  long long whole = 0;
  const Ran r = run_limited(p, -1, &whole);
  EXPECT_EQ(r.status, 0) << p.name << " without a limit:\n" << r.log.substr(0, 4000) << r.errors.substr(0, 2000);
  std::vector<long long> limits = {0, 64, 4096};
  for (int k = 1; k < 40; ++k) limits.push_back(whole / 40 * k);
  return limits;
}

TEST(ProgramStart, ALackOfMemoryEndsEveryConsoleProgramWithItsMessage) {
  for (const ConsoleProgram& p : console_programs()) {
    bool refused = false, started = false;
    for (const long long limit : limits_for(p)) {
      const Ran r = run_limited(p, limit);
      // Below what the kernel needs to map the executable, execve itself ends the process
      // by SIGSEGV before any of its code runs (the smallest limits of the sweep only).
      if (address_space_limited && !started && r.signal == SIGSEGV && (r.log + r.errors).empty()) continue;
      started = true;
      const std::string fault = memory_fault(r);
      EXPECT_EQ(fault, "") << p.name << " under a limit of " << limit << ":\n"
                        << r.log.substr(0, 4000) << "standard error:\n" << r.errors.substr(0, 2000);
      // With a budget, none at all leaves the program without its start-up records; under a
      // limit of the address space, the step above the loader's may give it those and fail later.
      if (r.status == 1 && fault.empty() &&
          (address_space_limited || has(r.log, std::string(fio::out_of_memory_message) + "\n")))
        refused = true;
    }
    EXPECT_TRUE(refused) << p.name << " never said that it had not enough memory";
  }
}

}  // namespace
