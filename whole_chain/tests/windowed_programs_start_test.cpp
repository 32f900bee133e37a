// Every windowed program, through its executable on the offscreen platform with a short script
// that opens its window and ends it, with less memory than it needs. Each run ends with status 0,
// or with status 1 and the program's own lines about memory or its window; never by a signal,
// a hang or a sanitizer report. Under a limit of the address space the sweep takes the issue's
// old crash window (80,400 to 81,000 kB), limits the start-up check refuses and limits just
// above what it says the window needs; in the sanitizer build, which cannot run under such a
// limit, budgets of operator new (new_budget.cpp, loaded first) along a whole run. fontconfig
// gets a configuration and a cache folder of its own in each run's scratch folder, and the
// machine's font caches must be as they were: a run short of memory once wrote empty ones.
// Also each program's start with a script file that cannot be read (status 3, one line).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "limited_run.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;

struct WindowedProgram {
  const char* name;
  const char* path;
  const char* script;  // the user's steps: the window opens, then the program is ended
  std::vector<std::string> args;
};

const std::vector<WindowedProgram>& windowed_programs() {
  static const std::vector<WindowedProgram> programs = {
      {"kedlo", KEDLO_PATH, "menu 40005", {}},
      {"wkv2k", WKV2K_PATH, "menu 40004", {}},
      {"tavimore-2006", TAVIMORE_2006_PATH, "answer 1\nmenu 40005\nanswer 1", {}},
      {"tavimore", TAVIMORE_PATH, "menu 16385\nanswer 1", {}},
      {"kv_studio", KV_STUDIO_PATH, "menu 40007", {}},
      {"kiprel", KIPREL_PATH, "menu 40113", {}},
      {"selvora", SELVORA_PATH, "menu 40008", {}},
      {"zentova", ZENTOVA_PATH, "click 1029", {}},
      {"symcalc", SYMCALC_PATH, "close", {}},
      {"sabrot", SABROT_PATH, "menu 40011", {}},
      {"tervosin", TERVOSIN_PATH, "menu 40004", {}},
      {"gpilvore", GPILVORE_PATH, "menu 40007", {}},
      {"gvandrosk", GVANDROSK_PATH, "menu 40004", {}},
      {"lomerine", LOMERINE_PATH, "windows\nanswer \"\"", {"doubled_cell.sat"}},
      {"nelvin", NELVIN_PATH, "menu 40024", {}},
      {"tkv", TKV_PATH, "menu 40009", {}},
  };
  return programs;
}

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The font caches of the machine and of the user running the test: each entry's name, size and
// time of change, only listed.
std::map<std::string, std::string> font_caches() {
  std::vector<fs::path> folders = {"/var/cache/fontconfig"};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
    folders.push_back(fs::path(home) / ".cache" / "fontconfig");
    folders.push_back(fs::path(home) / ".fontconfig");
  }
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache)
    folders.push_back(fs::path(cache) / "fontconfig");
  std::map<std::string, std::string> entries;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code size_ec, time_ec;
      const auto size = it->is_regular_file() ? it->file_size(size_ec) : 0;
      const auto changed = it->last_write_time(time_ec).time_since_epoch().count();
      entries[it->path().string()] = std::to_string(size) + " " + std::to_string(changed);
    }
  }
  return entries;
}

// A configuration of fontconfig that reads the machine's fonts and rules but keeps its cache in
// the run's folder only.
std::string fontconfig_file(const murv_test::ScratchDir& dir) {
  fs::create_directories(dir.dir() / "fontconfig-cache");
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n  <dir>/usr/share/fonts</dir>\n  <dir>/usr/local/share/fonts</dir>\n"
                           "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n  <cachedir>" +
                           dir.path("fontconfig-cache") + "</cachedir>\n</fontconfig>\n";
  return dir.file("fonts.conf", text);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_limited = false;

// The budget of bytes of operator new (none: no budget), the bytes taken written to report. A
// run stopped by a lack of memory ends without giving back what it held: no leak check.
std::vector<std::string> limit_words(long long limit, const std::string& report) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = asan != nullptr && *asan ? std::string(asan) + ":" : "";
  std::vector<std::string> words = {"ASAN_OPTIONS=" + options + "verify_asan_link_order=0:detect_leaks=0",
                                    "LD_PRELOAD=" NEW_BUDGET_PATH, "KV_TEST_NEW_REPORT=" + report};
  if (limit >= 0) words.push_back("KV_TEST_NEW_BUDGET=" + std::to_string(limit));
  return words;
}
#else
constexpr bool address_space_limited = true;
std::vector<std::string> limit_words(long long, const std::string&) { return {}; }
#endif

struct Ran : limited_run::Ended {
  long long took = 0;          // bytes of operator new, with a budget
  bool font_cache_made = false;  // fontconfig wrote its cache into the run's folder
};

// The program's job folder in dir and the words that start it there (after the limit's):
// a guard against a hang, the environment of its own, and the script of its steps (steps: the
// file's path, or empty for the program's script).
std::vector<std::string> program_start(const murv_test::ScratchDir& dir, const WindowedProgram& p,
                                       const std::string& platform, std::string steps = "") {
  for (const char* sub : {"home", "cache", "config", "suite"}) fs::create_directories(dir.dir() / sub);
  if (steps.empty()) steps = dir.file("steps.txt", std::string(p.script) + "\n");
  if (!p.args.empty())
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "supercell_finder" / "tests" / "core" / "data" / "doubled_cell.sat",
                  dir.dir() / "doubled_cell.sat");
  const std::string supp = dir.file("lsan.supp", "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\n");
  // A hang is a fault of its own: the guard ends it long after any run of the sweep is over.
  return {"/usr/bin/timeout", "600", "/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
          "HOME=" + dir.path("home"), "XDG_CACHE_HOME=" + dir.path("cache"), "XDG_CONFIG_HOME=" + dir.path("config"),
          "FONTCONFIG_FILE=" + fontconfig_file(dir), "QT_QPA_PLATFORM=" + platform, "KIT_SCRIPT=" + steps,
          "KORVALIN=" + dir.path("suite"), "TAVIMORE=" + dir.path("suite"),
          "LSAN_OPTIONS=suppressions=" + supp + ":print_suppressions=0"};
}

Ran run_limited(const WindowedProgram& p, long long limit, const std::string& platform = "offscreen") {
  murv_test::ScratchDir dir(std::string(p.name) + "_window_memory");
  std::vector<std::string> argv;
  if (address_space_limited && limit >= 0)
    argv = {"/bin/sh", "-c", "ulimit -v \"$1\" && shift && exec \"$@\"", "sh", std::to_string(limit)};
  const std::vector<std::string> start = program_start(dir, p, platform);
  argv.insert(argv.end(), start.begin(), start.end());
  for (const std::string& w : limit_words(limit, dir.path("took.txt"))) argv.push_back(w);
  argv.push_back(p.path);
  argv.insert(argv.end(), p.args.begin(), p.args.end());
  Ran ran;
  static_cast<limited_run::Ended&>(ran) = limited_run::run_in(dir, argv);
  if (!address_space_limited) ran.took = std::atoll(dir.read("took.txt").c_str());
  ran.font_cache_made = !fs::is_empty(dir.dir() / "fontconfig-cache");
  return ran;
}

// The fault of a run under a limit, empty when it behaved.
std::string memory_fault(const WindowedProgram& p, const Ran& r) {
  const std::string name = p.name;
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (r.status == 124) return "hung";
  for (const char* crash : {"terminate called", "AddressSanitizer", "LeakSanitizer", "runtime error"})
    if (has(r.log, crash)) return std::string("crash: ") + crash;
  // Below what the dynamic loader needs to map the program there is no program yet; just above
  // it the OpenMP runtime, set up by the loader too, may find no memory and end the process
  // with its own line, also before any code of the program runs.
  if (address_space_limited && r.status == 127 && has(r.log, "error while loading shared libraries")) return "";
  if (address_space_limited && r.status == 1 && has(r.log, "libgomp: Out of memory")) return "";
  if (r.status == 0) return "";
  if (r.status != 1) return "status " + std::to_string(r.status);
  if (!has(r.log, "\n" + name + ": not enough memory") && !has(r.log, "\n" + name + ": cannot start its window: ") &&
      !has(r.log, "Not enough memory for this job") && r.log.rfind(name + ": not enough memory", 0) != 0)
    return "no line of the program about memory or its window";
  return "";
}

// What the start-up check says the window needs, in kB, from a refused run's line; 0 if none.
long long window_need(const Ran& r) {
  const std::string mark = "and the window needs ";
  const std::size_t at = r.log.find(mark);
  return at == std::string::npos ? 0 : std::atoll(r.log.c_str() + at + mark.size());
}

void expect_behaved(const WindowedProgram& p, long long limit, const Ran& r) {
  EXPECT_EQ(memory_fault(p, r), "") << p.name << " under a limit of " << limit << ":\n" << r.log.substr(0, 4000);
}

// Under a limit of the address space: the old crash window and two limits well below the window's
// need, which the check refuses naming the limit and the need (or the loader or the program's
// first allocations fail first); then just below the need said (refused) and above it (the
// window starts, or the run ends with its lines).
void sweep_address_space(const WindowedProgram& p) {
  long long need = 0;
  for (const long long limit : {80400LL, 80700LL, 81000LL, 120000LL, 200000LL}) {
    const Ran r = run_limited(p, limit);
    expect_behaved(p, limit, r);
    if (const long long said = window_need(r)) {
      EXPECT_TRUE(has(r.log, "the address space is limited to " + std::to_string(limit) + " kB"))
          << p.name << ":\n" << r.log.substr(0, 2000);
      need = said;
    }
  }
  ASSERT_GT(need, 0) << p.name << " was never refused by the start-up check";
  // A few kB under the need said, which is rounded up and varies by a page or two between runs.
  const Ran below = run_limited(p, need - 4000);
  expect_behaved(p, need - 4000, below);
  EXPECT_GT(window_need(below), 0) << p.name << " started its window below what it says it needs";
  for (const long long limit : {need + 1000, need + 30000, need + 150000})
    expect_behaved(p, limit, run_limited(p, limit));
}

// With a budget of operator new: none at all, a few bytes, then eighths of a whole run.
void sweep_budgets(const WindowedProgram& p, long long whole) {
  std::vector<long long> budgets = {0, 64, 4096};
  for (int k = 1; k < 8; ++k) budgets.push_back(whole / 8 * k);
  for (const long long budget : budgets) expect_behaved(p, budget, run_limited(p, budget));
}

TEST(ProgramStart, ALackOfMemoryEndsEveryWindowedProgramWithItsLinesAndLeavesTheFontCaches) {
  const std::map<std::string, std::string> caches_before = font_caches();
  for (const WindowedProgram& p : windowed_programs()) {
    const Ran whole = run_limited(p, -1);
    ASSERT_EQ(whole.status, 0) << p.name << " without a limit:\n" << whole.log.substr(0, 4000);
    EXPECT_TRUE(whole.font_cache_made) << p.name << ": fontconfig did not use the run's own cache folder";
    if (address_space_limited) sweep_address_space(p);
    else sweep_budgets(p, whole.took);
  }
  EXPECT_EQ(font_caches(), caches_before) << "a font cache outside the runs' folders changed";
}

// The X platform without a display: Qt's fatal message (no platform plugin could be initialized)
// ends each program with its own line, which says why (no box can), and status 1 instead of an
// abort.
TEST(ProgramStart, AWindowThatCannotStartEndsEveryWindowedProgramWithItsLines) {
  for (const WindowedProgram& p : windowed_programs()) {
    const Ran r = run_limited(p, -1, "xcb");
    EXPECT_EQ(r.signal, 0) << p.name << ":\n" << r.log.substr(0, 4000);
    EXPECT_EQ(r.status, 1) << p.name << ":\n" << r.log.substr(0, 4000);
    const std::string reason = ": cannot start its window: could not connect to display (";
    EXPECT_TRUE(has(r.log, "\n" + std::string(p.name) + reason)) << p.name << ":\n" << r.log.substr(0, 4000);
    EXPECT_FALSE(has(r.log, "the run failed")) << p.name << ":\n" << r.log.substr(0, 4000);
  }
}

// Where the address space leaves the loader its room but not the window its need, the start-up
// check is the first to find the lack and says the limit and the need: no start-up of the
// program's own takes the memory before it (wkv2k's engine state once did, and the run said
// only "not enough memory").
TEST(ProgramStart, BelowTheWindowsNeedTheStartUpCheckSaysTheLimitAndTheNeed) {
  if (!address_space_limited) GTEST_SKIP() << "the sanitizers keep the address space from being limited";
  for (const WindowedProgram& p : windowed_programs()) {
    if (std::string_view(p.name) != "wkv2k" && std::string_view(p.name) != "kedlo" &&
        std::string_view(p.name) != "tavimore-2006" && std::string_view(p.name) != "lomerine")
      continue;
    for (const long long limit : {105000LL, 125000LL}) {
      const Ran r = run_limited(p, limit);
      EXPECT_EQ(r.status, 1) << p.name << " under a limit of " << limit << ":\n" << r.log.substr(0, 2000);
      EXPECT_TRUE(has(r.log, std::string(p.name) + ": not enough memory: the address space is limited to " +
                                 std::to_string(limit) + " kB (ulimit -v), and the window needs "))
          << p.name << " under a limit of " << limit << ":\n" << r.log.substr(0, 2000);
      EXPECT_GT(window_need(r), limit) << p.name;
    }
  }
}

// KIT_SCRIPT naming a file that cannot be read (a name that does not stand, or a folder, which
// opens but gives no bytes), a misuse of the kit: every windowed program ends with status 3 and
// one line on standard error, which names the file and the system's reason;
// never with an abort (the kit's start, before the program's run, once let the stop escape),
// and never with a window played from an empty script.
TEST(ProgramStart, AnUnreadableScriptEndsEveryWindowedProgramWithStatus3AndOneLine) {
  const struct {
    const char* name;
    bool folder;
    const char* reason;
  } scripts[] = {{"no_such_steps.txt", false, "No such file or directory"}, {"steps_folder", true, "Is a directory"}};
  for (const WindowedProgram& p : windowed_programs())
    for (const auto& s : scripts) {
      SCOPED_TRACE(std::string(p.name) + " with " + s.name);
      murv_test::ScratchDir dir(std::string(p.name) + "_unreadable_script");
      const std::string script = dir.path(s.name);
      if (s.folder) fs::create_directories(script);
      // Qt's own warning about a missing runtime folder would be a line of standard error too.
      fs::create_directories(dir.dir() / "runtime");
      fs::permissions(dir.dir() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
      std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" 2>errors.txt", "sh"};
      const std::vector<std::string> start = program_start(dir, p, "offscreen", script);
      argv.insert(argv.end(), start.begin(), start.end());
      argv.push_back("XDG_RUNTIME_DIR=" + dir.path("runtime"));
      argv.push_back(p.path);
      argv.insert(argv.end(), p.args.begin(), p.args.end());
      const limited_run::Ended r = limited_run::run_in(dir, argv);
      const std::string errors = dir.read("errors.txt");
      EXPECT_EQ(r.signal, 0) << r.log << errors;
      EXPECT_EQ(r.status, 3) << r.log << errors;
      EXPECT_EQ(errors, "the script file " + script + " (KIT_SCRIPT) cannot be read: " + s.reason + "\n");
    }
}

}  // namespace
